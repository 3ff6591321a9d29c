#pragma once

// One system font per face and point size, shared by the overlays that
// write plain text.

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Kiln {
class SysFont;
}  // namespace Kiln

namespace talvo::kiln {

class SysFontCache {
 public:
  using SizeMap = std::map<int, std::shared_ptr<Kiln::SysFont>>;
  using FaceMap = std::map<std::string, SizeMap>;

  // The process-wide cache, made on first use.
  static SysFontCache& instance();
  // The font of the face and size, made on the first request for the
  // application with the ANSI character set, not bold, italic or
  // underlined.
  static std::shared_ptr<Kiln::SysFont> get(const std::string& face, int size);

  // Forgets every font (the application does so when it ends).
  void clear();
  // A copy of the faces and sizes made so far.
  FaceMap fonts() const;

 private:
  mutable std::mutex lock_;
  FaceMap fonts_;
};

}  // namespace talvo::kiln
