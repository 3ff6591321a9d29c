/*
 * Arranges the list's names in a grid of fixed cells, numbered by each name's place in the list
 * and not by its order among the live slots. The constructor reads the layout once, while colours
 * and the hidden font stay bound to the language properties. The base control's slots get their
 * size and target through the overridden hooks, and names whose place is no longer active are
 * drawn here from a cache, in the cells they belong to. A row length of 0 turns off both the grid
 * placement and the drawing of those names.
 */
#include "game/engine/interface/Ambrith3NecessaryObjectsByNameControl.h"

#include <algorithm>

#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/dialogs/SpotsPanel.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/services/Ambrith3NecessaryObjectsByNameSceneObject.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "tables/StringKeys.h"

namespace talvo::kiln_game::kv_engine {

Ambrith3NecessaryObjectsByNameControl::Ambrith3NecessaryObjectsByNameControl(Ambrith3NecessaryObjectsByNameSceneObject& list)
    : NecessaryObjectsByNameControl(list), entries_list_(list)
{
    namespace props = talvo::properties;
    const std::string path = properties_path();
    grid_language_holder_ =
        std::make_unique<talvo::kiln::KilnPropertyHolder>(path, std::string(tables::lang_property_manager_id));

    // A scene may lay the grid out on its own (a scene that lists one name
    // at a time centres its one column); what it leaves out comes from the
    // common node.
    const std::string scene_name = list.scene() ? list.scene()->name() : std::string();
    // Lives only until the constructor ends, so the layout values below are read as plain copies
    // with no updaters attached.
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> own;
    if (!scene_name.empty()) {
        own = std::make_unique<talvo::kiln::KilnPropertyHolder>(scene_grid_path(scene_name), scene_name);
        talvo::kiln::set_prop_base(*own, path, std::string(tables::common_property_manager_id));
    }
    talvo::properties::PropertyHolder& layout =
        own ? static_cast<talvo::properties::PropertyHolder&>(*own) : *control_holder();
    first_pos_offset_ = props::get_offset(layout, "first_pos_offset", first_pos_offset_);
    slot_offset_ = props::get_offset(layout, "slot_offset", slot_offset_);
    // Content may give 0 or less: no cells then, rather than a division by 0.
    max_in_row_ = static_cast<unsigned>(std::max(layout.get_int("max_in_row", 4), 0));
    col_width_ = layout.get_int("col_width", 200);
    row_height_ = layout.get_int("row_height", 25);
    name_multiline_ = layout.get_bool("name_multiline", false);
    name_lines_y_offset_ = layout.get_int("name_lines_y_offset", 0);

    // Unlike the layout, the colours and font are given updaters that write into this panel, which
    // is why their holder is a member.
    taken_color_ = props::get_color(*grid_language_holder_, "taked_color", {255, 255, 255, 255},
                                    props::make_color_value_updater(&taken_color_));
    hidden_color_ = props::get_color(*grid_language_holder_, "hidden_color", {255, 255, 255, 255},
                                     props::make_color_value_updater(&hidden_color_));
    // Called once with the present value and again by the updater, so both ways go through the
    // same font lookup.
    set_hidden_font(grid_language_holder_->get_string(
        "hidden_font", "",
        props::make_string_property_value_updater([this](const std::string& name) { set_hidden_font(name); })));
    make_title();
}

Ambrith3NecessaryObjectsByNameControl::~Ambrith3NecessaryObjectsByNameControl()
{
    // The holder's updaters point at this panel.
    grid_language_holder_.reset();
}

// For a scene called "attic" on a wide screen this gives
// "root/scenes/attic/gui/necessary_objects_by_name_wide".
std::string Ambrith3NecessaryObjectsByNameControl::scene_grid_path(const std::string& scene)
{
    std::string path = "root/scenes/" + scene + "/gui/necessary_objects_by_name";
    if (is_wide_screen())
        path += "_wide";
    return path;
}

void Ambrith3NecessaryObjectsByNameControl::make_title()
{
    const std::string common(tables::common_property_manager_id);
    const std::string path = properties_path() + "/title";
    title_panel_ = std::make_shared<gui::StaticSpotsPanel>();
    add_control(title_panel_.get());
    title_panel_->set_property_holder(std::make_shared<talvo::kiln::PropertyControlHolder>(*title_panel_, path, common));
    // Stays null when the list has no scene or the scene no game; the font loader is then made
    // from a null pointer.
    std::shared_ptr<GameResources> resources;
    if (list().scene() && list().scene()->game())
        resources = scene_game_resources(*list().scene());
    auto text =
        std::make_shared<gui::SpotsPanelTextSpot>(path + "/text", common, gui::make_game_resources_font_loader(resources));
    // Has to come before the move below, after which this pointer must not be used.
    text->bind();
    title_panel_->add_spot(std::move(text));
}

void Ambrith3NecessaryObjectsByNameControl::set_hidden_font(const std::string& name) { hidden_font_ = resource_font(name); }

GridSlotSettings Ambrith3NecessaryObjectsByNameControl::slot_settings() const
{
    // The values are matched to the fields by position, so their order must follow the declaration
    // of GridSlotSettings.
    return GridSlotSettings{font(),       small_font(), hidden_font_,    hidden_color_,
                            taken_color_, col_width_,   name_multiline_, name_lines_y_offset_};
}

NecessaryObjectsByNameControl::Slot Ambrith3NecessaryObjectsByNameControl::make_slot(const Object& object)
{
    return std::make_shared<Ambrith3NecessaryObjectByNameSlot>(object, slot_settings());
}

// Every slot gets the row height whatever its picture's height. Width is only capped: with a
// column of 200, a picture 250 wide gives 200, and one 120 wide leaves the incoming width alone.
void Ambrith3NecessaryObjectsByNameControl::adjust_slot_size(const Slot& slot, math::Dimensions2<int>& size)
{
    size.height = row_height_;
    if (slot->image_size().width > col_width_)
        size.width = col_width_;
}

// The target goes in as the starting point, so it comes back unchanged when the grid has no cells.
void Ambrith3NecessaryObjectsByNameControl::place_slot_target(const Slot& slot, SlotTarget& target)
{
    math::Point2<int> point{target.x, target.y};
    grid_position(slot, point);
    target.x = point.x;
    target.y = point.y;
}

// Needs max_in_row_ above 0, which both callers check. Cells fill from left to right, then
// downwards, and the name is centred in its column. With 4 in a row, columns of 200, rows of 25, a
// slot offset of (10, 5) and a first position of (0, 0), index 5 at width 120 lies in column 1,
// row 1, at (250, 30).
math::Point2<int> Ambrith3NecessaryObjectsByNameControl::cell_position(std::size_t index, int width) const
{
    const auto column = static_cast<int>(index % max_in_row_);
    const auto row = static_cast<int>(index / max_in_row_);
    return {first_pos_offset_.x + column * (col_width_ + slot_offset_.x) + (col_width_ - width) / 2,
            first_pos_offset_.y + row * (row_height_ + slot_offset_.y)};
}

// Centring uses the slot's present size, so the size must be settled before the position is asked
// for.
void Ambrith3NecessaryObjectsByNameControl::grid_position(const Slot& slot, math::Point2<int>& point)
{
    if (max_in_row_ == 0)
        return;
    point = cell_position(entries_list_.place_of(*slot), slot->size().width);
}

void Ambrith3NecessaryObjectsByNameControl::on_draw(Kiln::Graphics* g)
{
    // The base draws first, so the taken names land on top of its output.
    NecessaryObjectsByNameControl::on_draw(g);
    if (!font() || max_in_row_ == 0)
        return;
    for (std::size_t i = 0; i < entries_list_.places_count(); ++i) {
        const auto& place = entries_list_.place_at(i);
        if (place.active)
            continue;
        // A reference into the map: the first visit inserts an empty pointer and the assignment
        // below fills it. Keyed by name and positioned only at creation, the cache relies on one
        // place per name and on places keeping their index.
        auto& taken = taken_slots_[place.name];
        if (!taken) {
            taken =
                std::make_shared<Ambrith3NecessaryObjectByNameSlot>(place.context, place.name, place.title, slot_settings());
            // Applies the same limits as adjust_slot_size(), so a taken name fills its cell just
            // as a live one does.
            const math::Dimensions2<int> size{std::min(taken->image_size().width, col_width_), row_height_};
            taken->set_size(size);
            taken->set_position(cell_position(i, size.width));
            taken->mark_taken();
        }
        taken->draw(*g);
    }
}

} // namespace talvo::kiln_game::kv_engine
