/*
 * Keeps an extra control directly in front of a screen's root and, while another screen covers
 * that one, fades in a grey still picture of it. Each on_update first corrects the drawer's place
 * in the widget manager; then the black-and-white drawer either drops its picture or captures it
 * once and raises alpha_, and on_draw paints the result. The factory asks the common skin whether
 * a screen gets a drawer at all.
 */
#include "studio/kiln_gui/screens/InactiveScreenDrawer.h"

#include <algorithm>
#include <cstdint>

#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {

namespace {

constexpr float opaque = 255.0f;

}  // namespace

// InactiveScreenDrawer -----------------------------------------------------------

InactiveScreenDrawer::InactiveScreenDrawer(BasicScreen* screen)
    : Control(std::string(), lang_property_manager_id), screen_(screen) {
  follow_screen();
}

void InactiveScreenDrawer::on_update(float) { follow_screen(); }

void InactiveScreenDrawer::follow_screen() {
  Kiln::Widget* own = widget();
  Kiln::Widget* root = screen_->control().widget();
  Kiln::WidgetManager* manager = root->manager;
  if (!manager || root->parent != manager) {
    // The drawer leaves together with the root; testing its own parent makes repeated calls do
    // nothing once it is out.
    if (own->manager && own->parent == own->manager) own->manager->RemoveChild(own);
    return;
  }
  if (own->parent != manager) manager->AddChild(own);
  auto at = std::find(manager->children.begin(), manager->children.end(), root);
  // The first test keeps ++at from moving past the end. With children root, dialog, drawer the
  // neighbour of the root is the dialog, so the drawer is moved between them; when it is already
  // there nothing is reordered.
  if (at == manager->children.end() || ++at == manager->children.end() || *at != own)
    manager->PlaceInFront(own, root);
}

// InactiveScreenDrawer_BlackAndWhite ---------------------------------------------------

InactiveScreenDrawer_BlackAndWhite::InactiveScreenDrawer_BlackAndWhite(BasicScreen* screen,
                                                                       const std::string& skin_path)
    : InactiveScreenDrawer(screen) {
  if (Skin* common = common_skin())
    alpha_inc_time_ = common->float_variator_or(skin_path, "alpha_inc_time", 1.0f);
}

InactiveScreenDrawer_BlackAndWhite::InactiveScreenDrawer_BlackAndWhite(BasicScreen* screen,
                                                                       float alpha_inc_time)
    : InactiveScreenDrawer(screen), alpha_inc_time_(alpha_inc_time) {}

void InactiveScreenDrawer_BlackAndWhite::on_update(float seconds) {
  InactiveScreenDrawer::on_update(seconds);
  BasicScreen& covered = *screen();
  // Dropping the picture here makes the next covering take a new one and fade from zero.
  if (!covered.in_system() || !covered.active() || covered.is_top()) {
    picture_.reset();
    return;
  }
  // Captured once per covering, so the picture stays still even if the screen beneath goes on
  // changing. With a fade-in of 2 s, updates adding up to 0.5 s, the capturing one included, bring
  // alpha_ to 63.75.
  if (!picture_) {
    ProfileBlock block("InactiveScreenDrawer_BlackAndWhite: capture");
    picture_ = create_screen_image(covered);
    convert_to_grey(*picture_);
    alpha_ = 0;
  }
  // A fade-in time of 0 (or less) shows the picture whole at once.
  alpha_ =
      alpha_inc_time_ > 0 ? std::min(alpha_ + seconds * opaque / alpha_inc_time_, opaque) : opaque;
}

void InactiveScreenDrawer_BlackAndWhite::on_draw(Kiln::Graphics* g) {
  InactiveScreenDrawer::on_draw(g);
  if (!picture_) return;
  const Kiln::Color previous = g->GetColor();
  const Kiln::ImageGraphics* graphics = Kiln::ImageGraphics::Of(g);
  // Graphics that are not ImageGraphics count as untinted, so the flag is left off for them at the
  // end.
  const bool tinted = graphics && graphics->GetColorizeImages();
  g->SetColor(Kiln::Color(255, 255, 255, static_cast<int>(alpha_)));
  g->SetColorizeImages(true);
  g->DrawImage(picture_.get(), 0, 0);
  g->SetColor(previous);
  g->SetColorizeImages(tinted);
}

// Free functions ------------------------------------------------------------------

std::shared_ptr<InactiveScreenDrawer> create_inactive_screen_drawer(BasicScreen& screen) {
  const std::string path = screen.skin_path() + "/InactiveScreenDrawer" + "/BlackAndWhite";
  std::shared_ptr<InactiveScreenDrawer> drawer;
  Skin* common = common_skin();
  // The common skin has no text document of its own to hold the switch:
  // it is a value of the property files.
  if (common && common->value_exist(path, "enabled") && common->get_bool(path, "enabled", false))
    drawer = std::make_shared<InactiveScreenDrawer_BlackAndWhite>(&screen, path);
  if (drawer) {
    drawer->set_position(screen.control().position());
    drawer->set_dimensions(screen.control().dimensions());
  }
  return drawer;
}

void convert_to_grey(Kiln::MemoryImage& image) {
  ProfileBlock block("convert_to_grey");
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  if (width > 0 && height > 0) {
    std::uint32_t* bits = image.GetBits();
    // Widened before multiplying, so the product of a large image is not computed in int.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t pixel = bits[i];
      const double r = (pixel >> 16) & 0xFF;
      const double g = (pixel >> 8) & 0xFF;
      const double b = pixel & 0xFF;
      // Pure red 0x80FF0000 gives 0.3 * 255, cut to 76 (0x4C), and is stored as 0x804C4C4C.
      const auto grey = static_cast<std::uint32_t>(static_cast<int>(0.6 * g + 0.3 * r + 0.1 * b));
      bits[i] = (pixel & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }
  }
  // The pixels were written through the raw pointer, so the image has to be told.
  image.MarkBitsChanged();
}

}  // namespace talvo::kiln
