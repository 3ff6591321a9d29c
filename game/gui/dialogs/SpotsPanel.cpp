/*
 * Keeps lists of drawable spots and passes time and drawing on to them, either directly or through
 * a control that stands in the control tree. A text spot is built in steps: construct it, give it
 * a text if there is one, then bind its properties; the two makers at the end keep this order.
 * Once bound, the updaters write into the markup or into the anchor and alignment fields, and the
 * place of the text is worked out from these at each draw.
 */
#include "game/gui/dialogs/SpotsPanel.h"

#include "framework/graphics/Font.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/FontLoader.h"
#include "talvo/Profiler.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::gui {

// SpotsPanel ------------------------------------------------------------------

void SpotsPanel::add_spot(std::shared_ptr<BaseSpot> spot)
{
    // Refusing empty pointers here lets update() and draw() call each spot without a check.
    if (spot)
        spots_.push_back(std::move(spot));
}

void SpotsPanel::update(float seconds)
{
    ProfileBlock block("SpotsPanel::update");
    for (const std::shared_ptr<BaseSpot>& spot : spots_)
        spot->update(seconds);
}

void SpotsPanel::draw(Kiln::Graphics* g)
{
    ProfileBlock block("SpotsPanel::draw");
    // Later spots are drawn over earlier ones where they overlap.
    for (const std::shared_ptr<BaseSpot>& spot : spots_)
        spot->draw(g, origin_);
}

// StaticSpotsPanel ------------------------------------------------------------

StaticSpotsPanel::StaticSpotsPanel() = default;

StaticSpotsPanel::StaticSpotsPanel(talvo::kiln::Control* parent)
{
    // Without a parent the panel stays outside the control tree until it is added to one.
    if (parent)
        parent->add_control(this);
}

StaticSpotsPanel::~StaticSpotsPanel() = default;

void StaticSpotsPanel::set_property_holder(std::shared_ptr<properties::PropertyHolder> holder)
{
    property_holder_ = std::move(holder);
}

void StaticSpotsPanel::on_update(float seconds) { panel_.update(seconds); }

void StaticSpotsPanel::on_draw(Kiln::Graphics* g) { panel_.draw(g); }

// SpotsPanelTextSpot ----------------------------------------------------------

SpotsPanelTextSpot::SpotsPanelTextSpot(const std::string& path, const std::string& manager_id,
                                       std::shared_ptr<talvo::kiln::FontLoader> font_loader)
    : holder_(path, manager_id), font_loader_(std::move(font_loader)), path_(path)
{
}

SpotsPanelTextSpot::~SpotsPanelTextSpot() = default;

void SpotsPanelTextSpot::set_text(const std::wstring& text)
{
    // Read by bind(), so the text has to be given before binding to keep the "text_key" binding
    // out.
    text_given_ = true;
    markup_.set_text(text);
}

// Meant to run once, after construction and any set_text(). Layout values come from the manager
// named in the constructor, colour and font from the language manager at the same path, so these
// two can differ by language.
void SpotsPanelTextSpot::bind()
{
    markup_.set_font_loader(std::make_shared<TextMarkup_FontLoader>(font_loader_));
    lang_holder_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(path_, talvo::kiln::lang_property_manager_id);
    // With a text given beforehand the key is not bound at all, and only the other properties
    // drive the spot.
    if (!text_given_)
        holder_.get_string("text_key", "", properties::make_string_property_value_updater([this](const std::string& key) {
                               markup_.set_text(skin_text_of(key));
                           }));
    properties::get_color(
        *lang_holder_, "color", Kiln::Color(255, 255, 255, 255),
        properties::make_color_property_value_updater([this](const Kiln::Color& color) { markup_.set_color(color); }));
    lang_holder_->get_string("font", "", properties::make_string_property_value_updater([this](const std::string& name) {
                                 // With no loader the markup gets a null font.
                                 markup_.set_font(font_loader_ ? font_loader_->load(name) : nullptr);
                             }));
    properties::get_position(holder_, "position", {0, 0}, properties::make_point_value_updater(&position_));
    holder_.get_string("h_align", "left", properties::make_string_value_updater(&h_align_));
    holder_.get_string("v_align", "top", properties::make_string_value_updater(&v_align_));
    holder_.get_string("lines_h_align", "left",
                       properties::make_string_property_value_updater(
                           [this](const std::string& word) { markup_.set_lines_h_align(lines_alignment(word)); }));
    holder_.get_int("line_offset", 0,
                    talvo::kiln::make_int_value_updater([this](int offset) { markup_.set_line_offset(offset); }));
    // The wrapping width is 1024 unless the property says otherwise.
    holder_.get_int("max_width", 1024,
                    talvo::kiln::make_int_value_updater([this](int width) { markup_.set_max_width(width); }));

    // Offers the alignment words for selection under this holder's id. The registry is optional:
    // without it the values above are still bound, only their lists of choices are absent.
    if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance()) {
        registry->set(holder_.id(), "h_align",
                      properties::make_strings_selecter("left; center; right", false, false, false));
        registry->set(holder_.id(), "v_align",
                      properties::make_strings_selecter("top; center; bottom", false, false, false));
        registry->set(holder_.id(), "lines_h_align",
                      properties::make_strings_selecter("left; center; right", false, false, false));
    }
}

math::Dimensions2<int> SpotsPanelTextSpot::dimensions()
{
    ProfileBlock block("SpotsPanelTextSpot::dimensions");
    return markup_.dimensions();
}

// Worked out on each call from the current size of the text, so a new text, font or wrapping width
// shifts a centred or right-aligned block without any notification.
math::Point2<int> SpotsPanelTextSpot::position() { return aligned_position(position_, dimensions(), h_align_, v_align_); }

void SpotsPanelTextSpot::draw(Kiln::Graphics* g, const math::Point2<int>& origin)
{
    ProfileBlock block("SpotsPanelTextSpot::draw");
    const math::Point2<int> at = position();
    // The markup needs a place on the screen, while position() is relative to the panel: a spot at
    // (30, 10) in a panel with origin (100, 50) is drawn at (130, 60). It is set before each draw
    // because the origin is the caller's and not stored here.
    markup_.set_position({at.x + origin.x, at.y + origin.y});
    markup_.draw(g);
}

std::shared_ptr<SpotsPanelTextSpot> make_spots_panel_text_spot(const std::string& path, const std::string& manager_id,
                                                               std::shared_ptr<talvo::kiln::FontLoader> font_loader)
{
    auto spot = std::make_shared<SpotsPanelTextSpot>(path, manager_id, std::move(font_loader));
    // The constructor binds nothing, so a spot made without this call would keep its defaults and
    // show no text.
    spot->bind();
    return spot;
}

std::shared_ptr<SpotsPanelTextSpot>
make_spots_panel_text_spot_with_text(const std::wstring& text, const std::string& path, const std::string& manager_id,
                                     std::shared_ptr<talvo::kiln::FontLoader> font_loader)
{
    auto spot = std::make_shared<SpotsPanelTextSpot>(path, manager_id, std::move(font_loader));
    // Must come before bind(), which checks whether a text was given.
    spot->set_text(text);
    spot->bind();
    return spot;
}

} // namespace talvo::kiln_game::gui
