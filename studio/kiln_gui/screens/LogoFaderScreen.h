#pragma once

// The start-up logos: a screen that plays a queue of logos, each fading in
// from the background, showing and fading out, and ends when the queue is
// empty or the player skips it with a click or a key (while skipping is
// allowed). Each logo's clock advances by at most one update step per drawn
// frame.
//
// Main thread only.

#include <functional>
#include <list>
#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "studio/kiln_gui/screens/BasicScreen.h"

namespace Kiln {
class FlashWidget;
class Graphics;
class Image;
class MemoryImage;
}  // namespace Kiln

namespace talvo::kiln {

namespace a3d {
class Animation;
class AnimationRender;
}  // namespace a3d

// One logo. A negative time means the screen's default.
class LogoFaderObject {
 public:
  virtual ~LogoFaderObject() = default;
  // Advances the logo's own clock.
  virtual void update(float) {}
  // Draws the logo with the opacity (0 to 1).
  virtual void draw(Kiln::Graphics* g, float opacity) = 0;
  virtual float show_time() { return -1; }
  virtual float fade_in_time() { return -1; }
  virtual float fade_out_time() { return -1; }
};

// A picture stretched over the play area, centred in the back buffer.
class ImageLogoFaderObject : public LogoFaderObject {
 public:
  explicit ImageLogoFaderObject(std::shared_ptr<Kiln::Image> image);
  void draw(Kiln::Graphics* g, float opacity) override;
  const std::shared_ptr<Kiln::Image>& image() const { return image_; }

 private:
  std::shared_ptr<Kiln::Image> image_;
};

// A 3-D animation played once at full opacity for its play time, without
// fades.
class A3DLogoFaderObject : public LogoFaderObject {
 public:
  explicit A3DLogoFaderObject(std::shared_ptr<a3d::Animation> animation);
  ~A3DLogoFaderObject() override;
  void update(float seconds) override;
  void draw(Kiln::Graphics* g, float opacity) override;
  float show_time() override;
  float fade_in_time() override { return 0; }
  float fade_out_time() override { return 0; }
  const std::shared_ptr<a3d::AnimationRender>& render() const { return render_; }

 private:
  std::shared_ptr<a3d::AnimationRender> render_;
};

// A Flash movie under a black cover that fades with the logo. No Flash
// player exists here: the movie does not load (the Flash widget logs it),
// so the logo shows the cover fading in and out for the default times.
class FlashLogoFaderObject : public LogoFaderObject {
 public:
  explicit FlashLogoFaderObject(const std::string& movie_path);
  ~FlashLogoFaderObject() override;
  void draw(Kiln::Graphics* g, float opacity) override;
  // Whether the movie started.
  bool playing() const { return playing_; }

 private:
  class Fader;

  std::unique_ptr<Kiln::FlashWidget> flash_;
  std::unique_ptr<Fader> fader_;
  bool playing_ = false;
};

class LogoFaderScreen : public BasicScreen {
 public:
  // At (0, 0) with the back buffer's size, over a black background.
  LogoFaderScreen();
  ~LogoFaderScreen() override;

  // Input recording and playback timing are suspended while the screen is
  // on the stack.
  void on_pushed() override;
  void on_popped() override;
  // Fills the first logo when there is none.
  void on_start() override;
  void update() override;
  // The background, the front logo with its opacity, then the next phase
  // when the current one has run out.
  void draw(Kiln::Graphics* g) override;
  // Called whenever the list is empty and a logo is wanted.
  virtual void fill_logos() {}

  // The default fade-in and show time, and the default fade-out time (also
  // the divisor of the fade opacity); 2 seconds each.
  void set_default_fade_in_time(float seconds);
  void set_default_fade_out_time(float seconds);
  void set_background_color(const Kiln::Color& color);
  // Run when the logos end, in place of closing the screen.
  void set_on_finished(std::function<void()> on_finished);
  void set_skippable(bool skippable);
  void clear_skippable() { set_skippable(false); }
  bool skippable() const;

  // Appended at the end of the list.
  void add_logo(std::shared_ptr<LogoFaderObject> logo);
  void add_logo(std::shared_ptr<Kiln::Image> image);
  void add_logo(std::shared_ptr<a3d::Animation> animation);

  // Ends the logos when skipping is allowed.
  void cancel();

  const std::list<std::shared_ptr<LogoFaderObject>>& logos() const;
  // 0 not started, 1 fade-in, 2 show, 3 fade-out.
  int phase() const;
  float timer() const;
  const std::shared_ptr<Kiln::MemoryImage>& background() const;

 private:
  struct Impl;
  class CancelControl;

  // Calls on finished or closes the screen, once until logos come again.
  void end();
  void advance_phase();

  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::kiln
