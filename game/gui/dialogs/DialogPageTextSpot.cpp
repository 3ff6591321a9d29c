/*
 * Turns a property-driven, marked-up text into a picture as large as the spot's rectangle. The
 * picture is made lazily: property updaters and setters only throw it away, and the next draw or
 * hit test renders it again. Position, alpha and angle are applied when the picture is put on the
 * screen, so they are not part of its pixels. In design mode the text comes from an in-place
 * editor instead of the skin, and its callback drops the picture too.
 */
#include "game/gui/dialogs/DialogPageTextSpot.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/dialogs/DialogResources.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "studio/kiln_gui/controls/TextMarkup.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "studio/kiln_gui/controls/TextSpotProp.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::gui {

DialogPageTextSpot::DialogPageTextSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                                       const std::string& property_manager_id, bool design_mode)
    : resources_(resources), spot_holder_(&rect_, spot_frame(control), path, property_manager_id),
      language_holder_(path, talvo::kiln::lang_property_manager_id)
{
    // The editor has to exist before "text_key" is bound below, because set_text_key hands each
    // key on to it. A spot at path "a/b" gets its editor at "for_remove/a/b/text_fake".
    if (design_mode) {
        text_editor_ = std::make_unique<talvo::kiln::TextSpotProp>(spot_frame(control), "for_remove/" + path + "/text_fake",
                                                                   std::string(), talvo::kiln::lang_property_manager_id,
                                                                   talvo::kiln::lang_property_manager_id);
        text_editor_->set_callback([this] { drop_picture(); });
        // Never written to the property files.
        if (properties::Properties* set = text_editor_->property_holder().properties())
            set->set_changed();
        if (properties::Properties* set = text_editor_->text_property_holder().properties())
            set->set_changed();
    }
    // Shared by the values that end up in the pixels without a setter of their own, the colour and
    // the line offset. "die_on_page" and "angle" do without it, since render() uses neither.
    auto drop = [this] { drop_picture(); };
    spot_holder_.get_int("die_on_page", 1, properties::make_uint_value_updater(&die_on_page_));
    // Bound ahead of "font", because set_font passes this flag on when it looks the font up.
    spot_holder_.get_bool("common_resource", true, properties::make_bool_value_updater(&common_resource_));
    spot_holder_.get_int("deep_level", 0, talvo::kiln::make_int_value_updater([this](int level) { set_deep_level(level); }));
    language_holder_.get_string(
        "font", "", properties::make_string_property_value_updater([this](const std::string& name) { set_font(name); }));
    properties::get_color(language_holder_, "color", Kiln::Color(0, 0, 0, 255),
                          properties::make_color_value_updater(&color_, drop));
    language_holder_.get_int("line_offset", 0, properties::make_int_value_updater(&line_offset_, drop));
    spot_holder_.get_string("text_key", "", properties::make_string_property_value_updater([this](const std::string& key) {
                                set_text_key(key);
                            }));
    properties::get_dimensions(spot_holder_, "dimensions", {0, 0},
                               talvo::kiln::make_dimensions_value_updater([this](const math::Dimensions2<int>& size) {
                                   // The picture is created at the rectangle's size and the text
                                   // is wrapped and centred in it, so a new size makes the old
                                   // picture useless.
                                   rect_.set_dimensions(size);
                                   drop_picture();
                               }));
    properties::get_position(spot_holder_, "position", {0, 0},
                             talvo::kiln::make_point_value_updater([this](const math::Point2<int>& p) { set_position(p); }));
    spot_holder_.get_float("angle", 0, properties::make_float_value_updater(&angle_));
}

DialogPageTextSpot::~DialogPageTextSpot() = default;

void DialogPageTextSpot::set_font(const std::string& name)
{
    // Without resources the font is null; the name is looked up in the common or the scene's set
    // according to common_resource_.
    font_ = resources_ ? resources_->font(name, common_resource_) : nullptr;
    drop_picture();
}

void DialogPageTextSpot::set_text_key(const std::string& key)
{
    // Kept even if there is an editor or no skin yet; render() reads it whenever the spot has no
    // editor.
    text_key_ = key;
    // The editor reads its text through the main skin.
    if (text_editor_ && talvo::kiln::skin())
        text_editor_->set_text_key(key);
    drop_picture();
}

std::shared_ptr<Kiln::MemoryImage> DialogPageTextSpot::render()
{
    const math::Dimensions2<int> size = rect_.dimensions();
    // With the default dimensions of {0, 0} there is no picture, so draw() shows nothing and
    // inside() is false until a real size arrives.
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    auto picture = std::make_shared<Kiln::MemoryImage>();
    picture->Create(size.width, size.height);
    // Pixels the text does not touch must stay empty, because inside() looks for hits in this
    // picture.
    picture->ClearBits();
    Kiln::ImageGraphics g(picture.get());
    talvo::kiln::TextMarkup markup;
    markup.set_font_loader(std::make_shared<DialogResourcesTextMarkupFontLoader>(resources_, common_resource_));
    markup.set_font(font_);
    markup.set_color(color_);
    markup.set_max_width(size.width);
    markup.set_line_offset(line_offset_);
    markup.set_text(text_editor_ ? text_editor_->spot()->text() : skin_text_of(text_key_));
    // Measured only after font, width, line offset and text are set, as the centring below depends
    // on all of them.
    const math::Dimensions2<int> text = markup.dimensions();
    // A text of 120x20 in a spot of 200x60 starts at (40, 20). A text 80 high in the same spot
    // starts at -10 and loses as much at the top as at the bottom.
    markup.set_position({(size.width - text.width) / 2, (size.height - text.height) / 2});
    markup.draw(&g);
    picture->MarkBitsChanged();
    // Lays the editor over the spot. The call takes corners, not a size: a 200x60 spot at (10, 20)
    // gives 10, 20, 210, 80.
    if (text_editor_)
        text_editor_->spot()->set_rect(position().x, position().y, position().x + size.width, position().y + size.height);
    return picture;
}

void DialogPageTextSpot::draw(Kiln::Graphics& graphics)
{
    // Rendered even while the spot is fully transparent; alpha only decides whether the picture is
    // then drawn.
    if (!picture_)
        picture_ = render();
    if (!picture_ || !(alpha() > 0))
        return;
    if (angle_ == 0)
        talvo::kiln::draw_image_alpha(picture_.get(), &graphics, position().x, position().y, alpha(), 0);
    else
        talvo::kiln::draw_image_rotated_centered_alpha(picture_.get(), &graphics, static_cast<float>(position().x),
                                                       static_cast<float>(position().y), alpha(), angle_, 0);
}

bool DialogPageTextSpot::inside(const math::Point2<int>& point)
{
    if (!picture_)
        picture_ = render();
    if (!picture_)
        return false;
    // The hit test works in picture coordinates: the point (15, 30) on a spot at (10, 20) tests
    // the pixel (5, 10).
    return talvo::kiln::image_pixel_hit(picture_.get(), {point.x - position().x, point.y - position().y});
}

} // namespace talvo::kiln_game::gui
