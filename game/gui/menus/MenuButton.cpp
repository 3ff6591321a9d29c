/*
 * Turns a button node and its style node into a centred text button. The constructor creates the
 * layout control and the property holders, then registers updaters for the style, text and layout
 * keys, so their values reach the button through its setters. Font names are only remembered until
 * set_font_loader supplies a loader, from which apply_font then fetches the fonts. A new label,
 * normal font or layout ends in center(), which reads the layout control.
 */
#include "game/gui/menus/MenuButton.h"

#include "framework/graphics/Font.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/FontLoader.h"

namespace talvo::kiln_game::gui {

StringPushButtonProp::StringPushButtonProp(talvo::kiln::Control* parent, const std::string& path,
                                           const std::string& default_style, const std::string& manager_id)
    : StringPushButton(parent), layout_(std::make_unique<talvo::kiln::Control>())
{
    // A new control's rectangle (0 0, 0 0) serves for missing keys, so a
    // node without "dimensions" centres the button on its "position".
    layout_holder_ = std::make_unique<talvo::kiln::ControlPropertyHolder>(*layout_, path, manager_id);
    // The same path is opened a second time in the language set: "button_style" is read from
    // there, while the text key, position and dimensions come from the set named by manager_id.
    button_holder_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(path, talvo::kiln::lang_property_manager_id);
    if (parent)
        parent->add_control(layout_.get());

    // Read once, without an updater, so a later edit of "button_style" does not move the button to
    // another style node; edits inside the chosen node do arrive.
    const std::string style = button_holder_->get_string("button_style", default_style);
    style_holder_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(style, talvo::kiln::lang_property_manager_id);
    talvo::kiln::KilnPropertyHolder& s = *style_holder_;
    // No font loader is set yet, so during construction the four font updaters only store their
    // names.
    s.get_string("normal_font", "",
                 properties::make_string_property_value_updater([this](const std::string& name) { set_normal_font(name); }));
    s.get_string("active_font", "",
                 properties::make_string_property_value_updater([this](const std::string& name) { set_active_font(name); }));
    s.get_string("selected_font", "", properties::make_string_property_value_updater([this](const std::string& name) {
                     set_selected_font(name);
                 }));
    s.get_string("disabled_font", "", properties::make_string_property_value_updater([this](const std::string& name) {
                     set_disabled_font(name);
                 }));
    const Kiln::Color white(255, 255, 255, 255);
    properties::get_color(
        s, "normal_color", white,
        properties::make_color_property_value_updater([this](const Kiln::Color& c) { set_normal_color(c); }));
    properties::get_color(
        s, "active_color", white,
        properties::make_color_property_value_updater([this](const Kiln::Color& c) { set_active_color(c); }));
    properties::get_color(
        s, "selected_color", white,
        properties::make_color_property_value_updater([this](const Kiln::Color& c) { set_selected_color(c); }));
    properties::get_color(
        s, "disabled_color", white,
        properties::make_color_property_value_updater([this](const Kiln::Color& c) { set_disabled_color(c); }));
    s.get_float("on_select_scale", 0.95f,
                properties::make_float_property_value_updater([this](float scale) { set_on_select_scale(scale); }));
    s.get_string("sound", "",
                 properties::make_string_property_value_updater([this](const std::string& name) { set_sound(name); }));

    // These keys belong to the button itself, not to the shared style. The two layout updaters
    // ignore the text they are given, as center() takes the numbers from layout_.
    layout_holder_->get_string(
        "text_key", "",
        properties::make_string_property_value_updater([this](const std::string& key) { set_text_key(key); }));
    layout_holder_->get_string("position", "0 0", properties::make_string_property_value_updater([this](const std::string&) {
                                   on_layout_changed();
                               }));
    layout_holder_->get_string(
        "dimensions", "0 0",
        properties::make_string_property_value_updater([this](const std::string&) { on_layout_changed(); }));
}

StringPushButtonProp::~StringPushButtonProp()
{
    // The holders go before layout_, because their updaters capture this and layout_holder_ was
    // built on a reference to *layout_.
    style_holder_.reset();
    button_holder_.reset();
    layout_holder_.reset();
    layout_.reset();
}

const std::string& StringPushButtonProp::style_id() const { return style_holder_->id(); }

void StringPushButtonProp::apply_font(int state)
{
    // Without a loader the name stays in font_names_ for set_font_loader to apply later, and the
    // current font is kept.
    if (!font_loader_)
        return;
    // The state must be 0 to 3, as it indexes font_names_ directly: 0 normal, 1 active, 2
    // selected, 3 disabled.
    std::shared_ptr<Kiln::Font> font = font_loader_->load(font_names_[state]);
    switch (state) {
    case 0:
        StringPushButton::set_font(std::move(font));
        break;
    case 1:
        StringPushButton::set_active_font(std::move(font));
        break;
    case 2:
        StringPushButton::set_selected_font(std::move(font));
        break;
    default:
        StringPushButton::set_disabled_font(std::move(font));
        break;
    }
}

void StringPushButtonProp::set_normal_font(const std::string& name)
{
    font_names_[0] = name;
    apply_font(0);
    // The other three font setters leave the position alone; a new normal font centres the button
    // again.
    center();
}

void StringPushButtonProp::set_active_font(const std::string& name)
{
    font_names_[1] = name;
    apply_font(1);
}

void StringPushButtonProp::set_selected_font(const std::string& name)
{
    font_names_[2] = name;
    apply_font(2);
}

void StringPushButtonProp::set_disabled_font(const std::string& name)
{
    font_names_[3] = name;
    apply_font(3);
}

void StringPushButtonProp::set_font_loader(std::shared_ptr<talvo::kiln::FontLoader> loader)
{
    font_loader_ = std::move(loader);
    // Each stored name goes back through its own setter, which assigns the string to itself
    // harmlessly and then loads the font.
    set_normal_font(font_names_[0]);
    set_active_font(font_names_[1]);
    set_selected_font(font_names_[2]);
    set_disabled_font(font_names_[3]);
}

void StringPushButtonProp::set_text_key(const std::string& key)
{
    set_label(skin_text_of(key));
    center();
}

void StringPushButtonProp::on_layout_changed() { center(); }

void StringPushButtonProp::center()
{
    if (!layout_)
        return;
    // A layout at (100, 50) of 200 by 40 puts a button of 120 by 30 at (140, 55). With a 0 by 0
    // layout the same button lands at (40, 35), its middle on the position. A button larger than
    // the area gets a negative offset and sticks out on both sides.
    const math::Point2<int> at = layout_->position();
    const math::Dimensions2<int> area = layout_->dimensions();
    const math::Dimensions2<int> size = dimensions();
    set_position({at.x + (area.width - size.width) / 2, at.y + (area.height - size.height) / 2});
}

std::unique_ptr<StringPushButtonProp> make_menu_button(talvo::kiln::Control* parent, const std::string& path,
                                                       const std::string& default_style, const std::string& manager_id)
{
    return std::make_unique<StringPushButtonProp>(parent, path, default_style, manager_id);
}

} // namespace talvo::kiln_game::gui
