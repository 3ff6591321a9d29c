#pragma once

// A value slider over the framework's slider widget: built from two images
// or from the skin, with the value in percent and a change callback with
// the percentage. One listener serves every slidebar and finds it by its
// id. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "framework/core/widgets/Slider.h"

namespace Kiln {
class Graphics;
class Image;
class WidgetContainer;
}  // namespace Kiln

namespace talvo::kiln {

namespace impl {
class Listener;
}

class Slidebar : public Kiln::Slider {
 public:
  using ChangeCallback = std::function<void(int)>;

  // Registers the slidebar under a new id and adds it to the parent (which
  // may be null).
  Slidebar(Kiln::WidgetContainer* parent, std::shared_ptr<Kiln::Image> track,
           std::shared_ptr<Kiln::Image> thumb);
  // The skin's images path + "/thumb" (which must exist) and path +
  // "/track" (optional), placed at the path's position and dimensions.
  // Throws std::logic_error without a main skin.
  Slidebar(Kiln::WidgetContainer* parent, const std::string& path);
  ~Slidebar() override;

  void Draw(Kiln::Graphics* g) override;

  // p / 100.
  void set_percent(int percent);
  // The value x 100, truncated toward zero.
  int percent() const;
  void set_value(float value);
  void set_change_callback(ChangeCallback callback);
  const std::string& path() const;

  // The slidebar registered under the id, or null.
  static Slidebar* find(int id);
  // The listener every slidebar reports to.
  static Kiln::SliderListener& listener();

 private:
  friend class impl::Listener;
  struct Images {
    std::shared_ptr<Kiln::Image> track;
    std::shared_ptr<Kiln::Image> thumb;
  };
  struct Record;
  static Images skin_images(const std::string& path);
  Slidebar(Kiln::WidgetContainer* parent, Images images, const std::string& path);

  std::unique_ptr<Record> record_;
};

}  // namespace talvo::kiln
