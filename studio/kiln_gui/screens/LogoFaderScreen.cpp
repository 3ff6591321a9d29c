/*
 * Plays a list of logos one after another over a plain background, each fading in, staying and
 * fading out. update spends the time: it lowers the timer by one step and animates the front logo,
 * but only after a draw has set the drawn flag. draw paints the front logo and then moves the
 * phase on when the timer has run out, so the two must alternate for playback to advance. When the
 * list is empty and fill_logos adds nothing, or the user cancels, end runs the finish callback or
 * closes the screen, once.
 */
#include "studio/kiln_gui/screens/LogoFaderScreen.h"

#include <utility>

#include "framework/core/app/App.h"
#include "framework/core/widgets/FlashWidget.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln_gui/controls/Events.h"

namespace talvo::kiln {

namespace {

// The back buffer: the application's configured size.
math::Dimensions2<int> back_buffer_size() {
  const Kiln::KilnAppBase* application = app();
  return application ? math::Dimensions2<int>{application->mWidth, application->mHeight}
                     : math::Dimensions2<int>{};
}

std::shared_ptr<Kiln::MemoryImage> filled_image(const math::Dimensions2<int>& size,
                                                const Kiln::Color& color) {
  auto image = std::make_shared<Kiln::MemoryImage>();
  image->Create(size.width, size.height);
  image->ClearBits();
  // An empty size, as when there is no application, gives an image without a fill instead of null.
  if (size.width > 0 && size.height > 0)
    image->FillRectangle(Kiln::IntRect(0, 0, size.width, size.height), color, 0);
  return image;
}

// The colour (255, 255, 255, a) with a = opacity * 255 rounded.
Kiln::Color white_of(float opacity) {
  return Kiln::Color(255, 255, 255, static_cast<int>(opacity * 255.0f + 0.5f));
}

Kiln::Image* destination_of(Kiln::Graphics* g) {
  Kiln::ImageGraphics* graphics = Kiln::ImageGraphics::Of(g);
  return graphics ? graphics->GetDestImage() : nullptr;
}

}  // namespace

// ImageLogoFaderObject --------------------------------------------------------------

ImageLogoFaderObject::ImageLogoFaderObject(std::shared_ptr<Kiln::Image> image)
    : image_(std::move(image)) {}

void ImageLogoFaderObject::draw(Kiln::Graphics* g, float opacity) {
  const Kiln::KilnAppBase* application = app();
  Kiln::Image* target = destination_of(g);
  if (!application || !target || !image_) return;
  const int play_width = application->GetWidth();
  const int play_height = application->GetHeight();
  const math::Dimensions2<int> buffer = back_buffer_size();
  // The picture is stretched over the play area, which is centred in the back buffer: 1024 by 768
  // in 1280 by 800 starts at (128, 16). Its own proportions are not kept.
  const Kiln::IntRect destination((buffer.width - play_width) / 2,
                                  (buffer.height - play_height) / 2, play_width, play_height);
  const Kiln::IntRect source(0, 0, image_->GetWidth(), image_->GetHeight());
  const Kiln::IntRect clip(0, 0, buffer.width, buffer.height);
  target->BltImageStretched(image_.get(), destination, source, clip, white_of(opacity), 0, true);
}

// A3DLogoFaderObject ----------------------------------------------------------------

A3DLogoFaderObject::A3DLogoFaderObject(std::shared_ptr<a3d::Animation> animation)
    : render_(std::make_shared<a3d::AnimationRender>()) {
  render_->set_animation(std::move(animation));
  const math::Point2<std::int32_t> offset = wide_screen_offset();
  render_->set_position(a3d::Point2f{-static_cast<float>(offset.x), -static_cast<float>(offset.y)});
}

A3DLogoFaderObject::~A3DLogoFaderObject() = default;

void A3DLogoFaderObject::update(float seconds) { render_->update(seconds); }

// The opacity is ignored, so the screen's fades do not dim a 3-D logo. Once the animation has
// finished nothing is rendered and the background shows.
void A3DLogoFaderObject::draw(Kiln::Graphics* g, float) {
  if (!render_->finished()) render_->render(*g);
}

float A3DLogoFaderObject::show_time() { return render_->play_time(); }

// FlashLogoFaderObject --------------------------------------------------------------

// Covers the movie with black as the logo fades.
class FlashLogoFaderObject::Fader : public Kiln::Widget {
 public:
  explicit Fader(const math::Dimensions2<int>& size)
      : black_(filled_image(size, Kiln::Color(0, 0, 0, 255))) {
    Resize(0, 0, size.width, size.height);
  }

  void Draw(Kiln::Graphics* g) override {
    Kiln::Image* target = destination_of(g);
    if (!target) return;
    const Kiln::IntRect source(0, 0, black_->GetWidth(), black_->GetHeight());
    // The cover is the inverse of the logo: at opacity 0.25 the black is drawn with an alpha of
    // 191.
    target->BltImage(black_.get(), 0, 0, source, white_of(1.0f - opacity), 0);
  }

  float opacity = 0;

 private:
  std::shared_ptr<Kiln::MemoryImage> black_;
};

FlashLogoFaderObject::FlashLogoFaderObject(const std::string& movie_path) {
  const math::Dimensions2<int> size = back_buffer_size();
  flash_ = std::make_unique<Kiln::FlashWidget>(0, nullptr);
  flash_->Resize(0, 0, size.width, size.height);
  playing_ = flash_->LoadMovie(movie_path);
  fader_ = std::make_unique<Fader>(size);
  // As a child of the movie the fader is drawn with it by DrawTree. The tree gets a plain pointer;
  // fader_ keeps the ownership.
  flash_->AddChild(fader_.get());
}

// Detached first, because the members are destroyed after this body and the movie must not keep a
// pointer to a deleted child.
FlashLogoFaderObject::~FlashLogoFaderObject() { flash_->RemoveChild(fader_.get()); }

void FlashLogoFaderObject::draw(Kiln::Graphics* g, float opacity) {
  // Set before DrawTree, since the fader reads it while the tree is drawn.
  fader_->opacity = opacity;
  Kiln::TraversalFlags flags;
  flags.aboveModalFlags = flags.belowModalFlags = Kiln::WIDGETFLAGS_DRAW;
  flash_->DrawTree(flags, g);
}

// LogoFaderScreen -------------------------------------------------------------------

// Reports every press and key to the screen without taking it.
class LogoFaderScreen::CancelControl : public Control {
 public:
  CancelControl(Control* parent, LogoFaderScreen& screen)
      : Control(parent, std::string(), lang_property_manager_id), screen_(screen) {}

  EventFilterResult filter_event(const events::Event& event) override {
    EventFilterResult result;
    if (dynamic_cast<const SelectPressEvent*>(&event) || dynamic_cast<const KeyPressEvent*>(&event))
      result.set();
    return result;
  }
  EventProcessResult process_event(const events::Event&) override {
    screen_.cancel();
    return {};
  }

 private:
  LogoFaderScreen& screen_;
};

struct LogoFaderScreen::Impl {
  std::list<std::shared_ptr<LogoFaderObject>> logos;
  std::shared_ptr<Kiln::MemoryImage> background;
  float fade_in_time = 2.0f;
  float fade_out_time = 2.0f;
  // Seconds left in the current phase; it may fall below zero between an update and the next draw.
  float timer = 0.0f;
  // Starts true so that the first update can begin the first logo without waiting for a draw.
  bool drawn = true;
  // 0 before the first logo and after the last, 1 fading in, 2 fully shown, 3 fading out.
  int phase = 0;
  bool skippable = true;
  float step = 0.032f;
  std::function<void()> on_finished;
  std::unique_ptr<CancelControl> cancel_control;
  // The logos have ended; the screen plays nothing more.
  bool ended = false;

  float fade_in_of(LogoFaderObject& logo) const {
    // A negative time from a logo stands for the screen's default; zero is a real value and ends
    // the phase at the next draw.
    const float time = logo.fade_in_time();
    return time < 0 ? fade_in_time : time;
  }
  float show_of(LogoFaderObject& logo) const {
    const float time = logo.show_time();
    return time < 0 ? fade_in_time : time;
  }
  float fade_out_of(LogoFaderObject& logo) const {
    const float time = logo.fade_out_time();
    return time < 0 ? fade_out_time : time;
  }
};

LogoFaderScreen::LogoFaderScreen() : impl_(std::make_unique<Impl>()) {
  const math::Dimensions2<int> size = back_buffer_size();
  ScreenControl& root = control();
  root.set_position({0, 0});
  root.set_dimensions(size);
  impl_->cancel_control = std::make_unique<CancelControl>(&root, *this);
  impl_->cancel_control->set_dimensions(size);
  impl_->background = filled_image(size, Kiln::Color(0, 0, 0, 255));
}

LogoFaderScreen::~LogoFaderScreen() = default;

void LogoFaderScreen::on_pushed() {
  if (Kiln::KilnAppBase* application = app()) application->SetDemoSuspended(true);
  BasicScreen::on_pushed();
}

void LogoFaderScreen::on_popped() {
  if (Kiln::KilnAppBase* application = app()) application->SetDemoSuspended(false);
  BasicScreen::on_popped();
}

void LogoFaderScreen::on_start() {
  if (impl_->logos.empty()) fill_logos();
}

void LogoFaderScreen::update() {
  // The base update runs even after the logos have ended, so that effects can still finish.
  BasicScreen::update();
  if (impl_->ended) return;
  impl_->step = update_step_seconds();
  if (impl_->logos.empty()) fill_logos();
  if (impl_->logos.empty()) {
    end();
    return;
  }
  // One step per drawn frame at most.
  if (!impl_->drawn) return;
  // While no frame is drawn the logo stands still instead of running out unseen.
  impl_->drawn = false;
  LogoFaderObject& front = *impl_->logos.front();
  // Only the first logo starts here; later ones are started by advance_phase, which goes straight
  // from phase 3 to 1.
  if (impl_->phase == 0) {
    impl_->phase = 1;
    impl_->timer = impl_->fade_in_of(front);
  }
  front.update(impl_->step);
  impl_->timer -= impl_->step;
}

void LogoFaderScreen::draw(Kiln::Graphics* g) {
  impl_->drawn = true;
  g->DrawImage(impl_->background.get(), 0, 0);
  if (impl_->phase == 0 || impl_->logos.empty()) return;
  const float fade = impl_->fade_out_time;
  LogoFaderObject& front = *impl_->logos.front();
  if (impl_->phase == 2) {
    front.draw(g, 1.0f);
  } else {
    const float rising = (fade - impl_->timer) / fade;
    const float opacity = impl_->phase == 1 ? rising : 1.0f - rising;
    if (opacity > 1.0f)
      front.draw(g, 1.0f);
    else if (opacity > 0.0f)
      front.draw(g, opacity);
  }
  // Comes last, because it may remove the logo that the reference above names. A 2 s phase with
  // 0.5 s steps gets four updates, and the draw after the fourth moves on, so the end of a phase
  // is still drawn.
  advance_phase();
}

void LogoFaderScreen::advance_phase() {
  // Time overrun is not carried over: the next phase starts with its full length.
  if (impl_->logos.empty() || impl_->timer > 0) return;
  switch (impl_->phase) {
    case 1:
      impl_->phase = 2;
      impl_->timer = impl_->show_of(*impl_->logos.front());
      break;
    case 2:
      impl_->phase = 3;
      impl_->timer = impl_->fade_out_of(*impl_->logos.front());
      break;
    case 3:
      impl_->logos.pop_front();
      // A subclass may supply logos one by one, so the list is refilled before the show is
      // declared over.
      if (impl_->logos.empty()) fill_logos();
      if (impl_->logos.empty()) {
        impl_->phase = 0;
        end();
        return;
      }
      impl_->phase = 1;
      impl_->timer = impl_->fade_in_of(*impl_->logos.front());
      break;
    default:
      break;
  }
}

void LogoFaderScreen::end() {
  if (impl_->ended) return;
  // Set before the callback, so that a callback that leads back here does not run twice.
  impl_->ended = true;
  // A callback replaces the closing, so it has to remove the screen itself if the screen should
  // go.
  if (impl_->on_finished)
    impl_->on_finished();
  else
    close();
}

void LogoFaderScreen::cancel() {
  if (!impl_->skippable || impl_->ended) return;
  // With the list empty, draw shows only the background, however far the current phase had come.
  impl_->logos.clear();
  end();
}

void LogoFaderScreen::set_default_fade_in_time(float seconds) { impl_->fade_in_time = seconds; }

void LogoFaderScreen::set_default_fade_out_time(float seconds) { impl_->fade_out_time = seconds; }

void LogoFaderScreen::set_background_color(const Kiln::Color& color) {
  impl_->background = filled_image(back_buffer_size(), color);
}

void LogoFaderScreen::set_on_finished(std::function<void()> on_finished) {
  impl_->on_finished = std::move(on_finished);
}

void LogoFaderScreen::set_skippable(bool skippable) { impl_->skippable = skippable; }

bool LogoFaderScreen::skippable() const { return impl_->skippable; }

void LogoFaderScreen::add_logo(std::shared_ptr<LogoFaderObject> logo) {
  // Null logos are dropped here, so the other methods can use the front one without a test.
  if (logo) impl_->logos.push_back(std::move(logo));
}

void LogoFaderScreen::add_logo(std::shared_ptr<Kiln::Image> image) {
  // The null test applies to the object made here, not to the picture: a null image still takes
  // its turn, drawing nothing.
  add_logo(std::make_shared<ImageLogoFaderObject>(std::move(image)));
}

void LogoFaderScreen::add_logo(std::shared_ptr<a3d::Animation> animation) {
  add_logo(std::make_shared<A3DLogoFaderObject>(std::move(animation)));
}

const std::list<std::shared_ptr<LogoFaderObject>>& LogoFaderScreen::logos() const {
  return impl_->logos;
}

int LogoFaderScreen::phase() const { return impl_->phase; }

float LogoFaderScreen::timer() const { return impl_->timer; }

const std::shared_ptr<Kiln::MemoryImage>& LogoFaderScreen::background() const {
  return impl_->background;
}

}  // namespace talvo::kiln
