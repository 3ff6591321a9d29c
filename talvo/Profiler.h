#pragma once
// The profiler: a tree of named blocks per thread, with the time spent in
// each, reported to "profile.log" in the user-data folder.
//
//   void KilnAppBase::UpdateAppStep() {
//       talvo::ProfileBlock block("KilnAppBase::UpdateAppStep");
//       ...
//   }

#include <string>
#include <string_view>

namespace talvo {

struct ProfileNode;
struct ProfileThread;

// Enters a block on the calling thread's tree for its lifetime. Blocks are
// told apart by their name text under the same parent; the name is copied
// when its node is created, so it need not outlive the block.
class ProfileBlock {
 public:
  // from_root attaches the block to the thread's top level instead of to
  // the current block.
  explicit ProfileBlock(std::string_view name, bool from_root = false);
  ~ProfileBlock();

  ProfileBlock(const ProfileBlock&) = delete;
  ProfileBlock& operator=(const ProfileBlock&) = delete;

 private:
  ProfileNode* node_;
  ProfileThread* thread_;
  ProfileNode* previous_;
};

class Profiler {
 public:
  // Clears the statistics of every thread; blocks entered at this moment
  // count once and go on measuring from now.
  static void reset();

  // Writes the report of every thread to "profile.log" in the report
  // folder, leaving out nodes whose share is below threshold percent.
  // Never in the working folder: without a report folder nothing is
  // written and one warning says so. False when nothing was written.
  static bool write_report(float threshold);
  static bool write_report(float threshold, const std::string& path);

  // The folder of "profile.log" (the user-data folder, ending with '/');
  // empty for none.
  static void set_report_folder(const std::string& folder);
  static std::string report_folder();

  // The report's text.
  static std::string report(float threshold);
};

}  // namespace talvo
