/*
 * Draws buttons in two ways. ImagePushButton keeps four state pictures and a current one; its
 * selection and activation handlers run the BasicButton handler, then pass a picture to show(),
 * which makes it current and invalidates the button, and on_draw() stretches it over the button.
 * The disabled picture is the exception: on_draw() picks it by state() without making it current.
 * WinPushButton replaces on_draw() with filled rectangles and a caption, while its state changes
 * still go through the inherited handlers and so through show().
 */
#include "studio/kiln_gui/controls/ImagePushButton.h"

#include <stdexcept>

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/font/SysFont.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "talvo/Text.h"

namespace talvo::kiln {

namespace {

// The face of the classic push button.
constexpr const char* caption_face = "Courier New";
constexpr int caption_size = 12;

// Gives an empty pointer when skin() returns null, so a button built at that time starts without
// pictures instead of failing.
std::shared_ptr<Kiln::Image> skin_image(const std::string& name) {
  Skin* main = skin();
  return main ? main->find_image(name) : std::shared_ptr<Kiln::Image>();
}

}  // namespace

// Ownership is shared, so current stays valid even after a setter replaces the picture it was
// taken from.
struct ImagePushButton::Images {
  std::shared_ptr<Kiln::Image> normal;
  std::shared_ptr<Kiln::Image> active;
  std::shared_ptr<Kiln::Image> selected;
  std::shared_ptr<Kiln::Image> disabled;
  std::shared_ptr<Kiln::Image> current;
};

ImagePushButton::ImagePushButton() : images_(std::make_unique<Images>()) {}

ImagePushButton::ImagePushButton(Control* parent, const std::string& path,
                                 const std::string& manager_id)
    : BasicButton(parent, path, manager_id), images_(std::make_unique<Images>()) {
  if (path.empty()) return;
  images_->normal = skin_image(path + "/normal");
  images_->active = skin_image(path + "/active");
  images_->selected = skin_image(path + "/selected");
  images_->disabled = skin_image(path + "/disabled");
  images_->current = images_->normal;
}

// Defined here because destroying the unique_ptr needs the complete Images, which the header only
// declares.
ImagePushButton::~ImagePushButton() = default;

void ImagePushButton::set_normal_image(std::shared_ptr<Kiln::Image> image) {
  // The copy has to come before the move below, which empties the parameter.
  images_->normal = image;
  images_->current = std::move(image);
}

void ImagePushButton::set_active_image(std::shared_ptr<Kiln::Image> image) {
  images_->active = std::move(image);
}

void ImagePushButton::set_selected_image(std::shared_ptr<Kiln::Image> image) {
  images_->selected = std::move(image);
}

void ImagePushButton::set_disabled_image(std::shared_ptr<Kiln::Image> image) {
  images_->disabled = std::move(image);
}

const std::shared_ptr<Kiln::Image>& ImagePushButton::normal_image() const {
  return images_->normal;
}

const std::shared_ptr<Kiln::Image>& ImagePushButton::active_image() const {
  return images_->active;
}

const std::shared_ptr<Kiln::Image>& ImagePushButton::selected_image() const {
  return images_->selected;
}

const std::shared_ptr<Kiln::Image>& ImagePushButton::disabled_image() const {
  return images_->disabled;
}

const std::shared_ptr<Kiln::Image>& ImagePushButton::current_image() const {
  return images_->current;
}

bool ImagePushButton::editable() { return true; }

void ImagePushButton::on_draw(Kiln::Graphics* g) {
  Kiln::Image* image = state() == State::disabled && images_->disabled ? images_->disabled.get()
                                                                       : images_->current.get();
  // A button without a picture leaves before the graphics is checked, so the exception below
  // concerns only buttons that have something to draw.
  if (!image) return;
  Kiln::ImageGraphics* graphics = Kiln::ImageGraphics::Of(g);
  if (!graphics)
    throw std::logic_error("ImagePushButton: the graphics does not draw into an image");
  const math::Dimensions2<int> size = dimensions();
  // Width and height are stretched independently: a 32 by 32 picture on a 100 by 20 button fills
  // 100 by 20.
  graphics->DrawImageStretched(image, 0, 0, size.width, size.height);
}

void ImagePushButton::show(const std::shared_ptr<Kiln::Image>& image) {
  images_->current = image;
  invalidate();
}

void ImagePushButton::on_selected() {
  BasicButton::on_selected();
  show(images_->selected);
}

void ImagePushButton::on_deselected() {
  BasicButton::on_deselected();
  // A button that is still active goes back to the active picture, not to the normal one. active()
  // is asked after the base handler has run.
  show(active() ? images_->active : images_->normal);
}

void ImagePushButton::on_activated() {
  BasicButton::on_activated();
  // Selection outranks activation, so a button activated while selected keeps its selected
  // picture.
  show(selected() ? images_->selected : images_->active);
}

void ImagePushButton::on_deactivated() {
  BasicButton::on_deactivated();
  show(images_->normal);
}

// WinPushButton ---------------------------------------------------------------

WinPushButton::WinPushButton() = default;

WinPushButton::~WinPushButton() = default;

void WinPushButton::set_caption(const std::string& caption) { caption_ = caption; }

const std::string& WinPushButton::caption() const { return caption_; }

// Measures with the same face and size as on_draw(), so the two must change together. A caption 41
// pixels wide in a font 14 high asks for 45 by 18.
math::Dimensions2<int> WinPushButton::preferred_size() const {
  const std::shared_ptr<Kiln::SysFont> font = SysFontCache::get(caption_face, caption_size);
  return {font->StringWidth(to_wstring(caption_)) + 4, font->GetHeight() + 4};
}

void WinPushButton::on_draw(Kiln::Graphics* g) {
  const std::shared_ptr<Kiln::SysFont> font = SysFontCache::get(caption_face, caption_size);
  const math::Dimensions2<int> size = dimensions();
  const int w = size.width;
  const int h = size.height;
  const Kiln::Color saved = g->GetColor();
  const Kiln::Color dark(64, 64, 64);

  g->SetColor(Kiln::Color(212, 208, 200));
  g->FillRect(0, 0, w, h);
  g->SetColor(Kiln::Color(255, 255, 255));
  g->FillRect(0, 0, w, 1);
  g->FillRect(0, 0, 1, h);
  g->SetColor(dark);
  g->FillRect(w - 1, 0, 1, h);
  // Stops one pixel short because the right edge above already covers the corner.
  g->FillRect(0, h - 1, w - 1, 1);
  const State current = state();
  int shift = 0;
  if (current == State::selected) {
    // Pressed, the light top and left lines are painted over in the dark colour, which is still
    // set from the edges above.
    g->FillRect(0, 0, w, 1);
    g->FillRect(0, 0, 1, h);
    shift = 1;
  } else {
    g->SetColor(Kiln::Color(128, 128, 128));
    g->FillRect(1, h - 2, w - 2, 1);
    g->FillRect(w - 2, 1, 1, h - 2);
  }

  if (!caption_.empty()) {
    const std::wstring text = to_wstring(caption_);
    const Kiln::Color colour =
        current == State::disabled ? Kiln::Color(192, 192, 192) : Kiln::Color(0, 0, 0);
    // In a width of 100, a caption of 41 starts at (100 - 41) / 2 = 29, or at 30 when pressed.
    const int x = (w - font->StringWidth(text)) / 2 + shift;
    // Centres the font's height, then adds the ascent to get from the top of the text to its
    // baseline: height 20, font height 14 and ascent 11 give 3 + 11 = 14.
    const int y = (h - font->GetHeight()) / 2 + font->GetAscent() + shift;
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    // The clip spans the whole application, not the button; without an application it is empty.
    const Kiln::IntRect clip(0, 0, app ? app->GetWidth() : 0, app ? app->GetHeight() : 0);
    font->DrawString(*g, x, y, text, colour, clip);
  }
  g->SetColor(saved);
}

}  // namespace talvo::kiln
