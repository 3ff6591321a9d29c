/*
 * Chooses the spread to open on, creates two side controls and three buttons, and then works by
 * index: each change of current_ is followed by update_side_indices(), which tells the sides which
 * records to show. A side that is drawn while its slot in side_data_ is empty calls create_side(),
 * whose "spots" updater runs build_spots() to make the spots. A filled slot is kept, so turning
 * back to a record reuses its side. Closing merely sets closed_ and restores the cursor; the
 * control lives on until its owner sees the flag and releases it.
 */
#include "game/engine/interface/DiaryControl.h"

#include <algorithm>
#include <utility>

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"
#include "game/engine/interface/DiaryGameObject.h"
#include "game/engine/interface/DiarySpots.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/EditorSelecters.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

namespace {

math::Dimensions2<int> app_screen_size()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return app ? math::Dimensions2<int>{app->GetWidth(), app->GetHeight()} : math::Dimensions2<int>{0, 0};
}

// Null while the owner has no game or the game has no session; the constructor and
// set_spot_image() test for that before they ask for an image.
std::shared_ptr<GameResources> resources_of(const DiaryGameObject& owner)
{
    return owner.game() && owner.game()->session() ? game_resources(*owner.game()) : nullptr;
}

} // namespace

// --- the sides -----------------------------------------------------------------------

DiaryControl::SideControl::SideControl(DiaryControl& owner, const std::string& path)
    : holder_(*this, path, {0, 0}, {400, 300}, talvo::kiln::common_property_manager_id), owner_(owner)
{
    widget()->clip = false;
}

DiaryControl::SideControl::~SideControl() = default;

void DiaryControl::SideControl::on_draw(Kiln::Graphics* g)
{
    // -1 counts as past the end.
    const auto index = static_cast<std::size_t>(static_cast<unsigned int>(record_index_));
    // This also covers the half-empty last spread: with 3 records and current_ at 2, the second
    // side has index 3 and draws nothing.
    if (index >= owner_.side_data_.size())
        return;
    if (!owner_.side_data_[index])
        owner_.create_side(record_index_);
    // A null slot means "not built yet", so the build above happens once per record, whichever
    // spread is shown in between.
    const std::shared_ptr<SideData> side = owner_.side_data_[index];
    if (!side || !side->spots)
        return;
    for (const std::shared_ptr<SpotData>& data : *side->spots)
        if (data->spot)
            data->spot->draw(g, data->rectangle.rect().left, data->rectangle.rect().top);
}

// --- the journal ---------------------------------------------------------------------

DiaryControl::DiaryControl(DiaryGameObject& owner) : owner_(owner), holder_(path, talvo::kiln::common_property_manager_id)
{
    set_dimensions(app_screen_size());
    const std::shared_ptr<GameResources> resources = resources_of(owner_);
    if (resources)
        background_ = resources->image("diary/background");

    // Kept in 64 bits, as is the sum below, so that adding 2 to a stored side cannot overflow.
    const auto records = static_cast<std::int64_t>(owner_.records().size());
    // -1 is the value the owner starts with, before the journal has been opened, so the first
    // opening begins at record 0.
    if (owner_.furthest_side() == -1) {
        current_ = 0;
        owner_.set_furthest_side(0);
        owner_.set_current_side(0);
    } else if (static_cast<std::int64_t>(owner_.furthest_side()) + 2 < records) {
        // Records exist beyond the furthest spread reached, so the journal opens one spread
        // further on. With 5 records and furthest side 0 it opens at 2, and the next opening moves
        // on to 4. With 2 records the test 0 + 2 < 2 fails and the saved current side is used
        // instead.
        current_ = owner_.furthest_side() + 2;
        owner_.set_furthest_side(current_);
        owner_.set_current_side(current_);
    } else {
        current_ = owner_.current_side();
    }
    // The owner loads its sides from a stream as they are, so a negative one can arrive here, for
    // example a current side of -1 beside a furthest side of 0. Reading then restarts at the first
    // record.
    if (current_ < 0) {
        current_ = 0;
        owner_.set_furthest_side(0);
        owner_.set_current_side(0);
    }

    // Slots match the owner's records by index and start out null.
    side_data_.resize(owner_.records().size());
    for (int side = 1; side <= 2; ++side) {
        sides_.push_back(std::make_shared<SideControl>(*this, holder_.id() + "/side_" + std::to_string(side)));
        // add_control() is given a raw pointer; sides_ holds the shared one that keeps the side
        // alive.
        add_control(sides_.back().get());
    }
    update_side_indices();

    // Must be set before a side is first drawn, because build_spots() hands it to each text spot
    // it makes.
    font_loader_ = gui::make_game_resources_font_loader(resources);
    prev_button_ = make_button("/prev_button", &DiaryControl::prev_spread);
    next_button_ = make_button("/next_button", &DiaryControl::next_spread);
    close_button_ = make_button("/close_button", &DiaryControl::close);

    // The updaters here hold the addresses of members, so holder_ has to be destroyed before those
    // members are.
    exit_position_ =
        properties::get_position(holder_, "exit_rect_pos", {0, 618}, properties::make_point_value_updater(&exit_position_));
    exit_dimensions_ = properties::get_dimensions(holder_, "exit_rect_dim", {1024, 150},
                                                  properties::make_dimensions_value_updater(&exit_dimensions_));
    exit_cursor_ = holder_.get_string("exit_rect_cursor", "", properties::make_string_value_updater(&exit_cursor_));
}

// Does nothing if close() has already put the cursor back, since that cleared inside_.
DiaryControl::~DiaryControl() { reset_cursor(); }

// Builds a button from one image spot at the node's "/back" path and ties its click to the given
// member function. The control gets a raw pointer, so the caller has to keep the returned one for
// as long as the button is in use.
std::shared_ptr<gui::ButtonWithSpots> DiaryControl::make_button(const std::string& node, void (DiaryControl::*handler)())
{
    const std::string button_path = holder_.id() + node;
    auto button = std::make_shared<gui::ButtonWithSpots>();
    button->add_spot(gui::make_image_button_spot(button_path + "/back", talvo::kiln::common_property_manager_id,
                                                 gui::make_game_resources_image_loader(resources_of(owner_))),
                     0);
    auto holder =
        std::make_shared<talvo::kiln::PropertyControlHolder>(*button, button_path, talvo::kiln::common_property_manager_id);
    button->set_property_holder(holder);
    // In design mode the button's size follows the bounds of its spots: corners (10, 20) and (110,
    // 60) give 100 x 40.
    if (design_mode()) {
        const math::Point2<int> top_left = button->spots_top_left();
        const math::Point2<int> bottom_right = button->spots_bottom_right();
        holder->set_dimensions({bottom_right.x - top_left.x, bottom_right.y - top_left.y});
    }
    button->set_click_handler([this, handler] { (this->*handler)(); });
    add_control(button.get());
    return button;
}

// Sets a flag instead of releasing anything, because this can run inside the close button's own
// click handler, and that button belongs to this control. The owner polls closed() in its update.
void DiaryControl::close()
{
    closed_ = 1;
    reset_cursor();
}

void DiaryControl::prev_spread()
{
    // From side 0 or 1 a step of 2 back would go below zero. The furthest side is left alone when
    // paging back.
    if (static_cast<unsigned int>(current_) < 2u)
        return;
    current_ -= 2;
    owner_.set_current_side(current_);
    update_side_indices();
}

void DiaryControl::next_spread()
{
    const std::int64_t next = static_cast<std::int64_t>(current_) + 2;
    // With 5 records the spreads start at 0, 2 and 4; from 4 the next would be 6, so the call
    // changes nothing.
    if (next >= static_cast<std::int64_t>(owner_.records().size()))
        return;
    current_ = static_cast<int>(next);
    // The maximum keeps the furthest side from dropping when the reader pages back and then
    // forward again.
    owner_.set_furthest_side(std::max(owner_.furthest_side(), current_));
    owner_.set_current_side(current_);
    update_side_indices();
}

// Has to follow every change of current_, or the sides go on drawing the old spread. With current_
// at 4 they show records 4 and 5.
void DiaryControl::update_side_indices()
{
    for (std::size_t i = 0; i < sides_.size(); ++i)
        sides_[i]->set_record_index(current_ + static_cast<int>(i));
}

void DiaryControl::create_side(int index)
{
    talvo::ProfileBlock block("DiaryControl::create_side");
    // at() raises before side_data_ is touched, so a bad index leaves the slots as they were.
    const std::string& name = owner_.records().at(static_cast<std::size_t>(index));
    auto side = std::make_shared<SideData>();
    side->name = name;
    side->spots = std::make_shared<SpotList>();
    side->holder =
        std::make_shared<talvo::kiln::KilnPropertyHolder>(holder_.id() + "/records/" + name, holder_.property_manager_id());
    // Stored before "spots" is read: the updater below runs build_spots(), which looks the side up
    // in this slot and returns without building if it is null.
    side_data_.at(static_cast<std::size_t>(index)) = side;
    side->holder->get_string("spots", "",
                             properties::make_string_property_value_updater(
                                 [this, index](const std::string& list) { build_spots(list, index); }));
    if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance())
        registry->set(side->holder->id(), "spots", properties::make_strings_selecter("image; text", false, false, false));
}

void DiaryControl::build_spots(const std::string& list, int index)
{
    const std::shared_ptr<SideData> side = side_data_.at(static_cast<std::size_t>(index));
    if (!side)
        return;
    // Page turns move by 2 and so keep the parity of current_. While it is even, record 5 appears
    // on sides_[1] and record 4 on sides_[0].
    SideControl* shown_by = sides_.at(static_cast<std::size_t>(index) % 2).get();
    // The updater can run again when the list changes, so the old spots go first; otherwise the
    // new ones would be added to them.
    side->spots->clear();
    std::vector<std::string> names;
    talvo::kiln::split_list(names, list);
    for (const std::string& name : names) {
        std::string kind = name;
        // The stripped name selects the kind, while the full name goes into the path, so several
        // images or texts of one record each have a node of their own. Names of other kinds are
        // skipped.
        strip_index_suffix(kind);
        if (kind != "image" && kind != "text")
            continue;
        const std::string spot_path = side->holder->id() + "/" + name;
        auto data = std::make_shared<SpotData>();
        data->holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(spot_path, talvo::kiln::common_property_manager_id);
        {
            // A spot without a stored size has none (a rectangle holder's
            // own default would be 50 x 50).
            talvo::kiln::KilnPropertyHolder language(spot_path, talvo::kiln::lang_property_manager_id);
            properties::get_dimensions(language, "dimensions", {0, 0});
        }
        data->rectangle_holder = std::make_shared<talvo::kiln::PropertySpotHolder>(
            &data->rectangle, shown_by, spot_path, math::Point2<int>{0, 0}, math::Dimensions2<int>{0, 0},
            talvo::kiln::lang_property_manager_id);
        if (kind == "image") {
            auto image = std::make_shared<ImageDiarySpot>();
            data->spot = image;
            // The updaters capture a raw pointer, which relies on the member order of SpotData:
            // spot is declared ahead of both holders and is therefore released after them.
            ImageDiarySpot* raw = image.get();
            data->holder->get_string("image", "",
                                     properties::make_string_property_value_updater(
                                         [this, raw](const std::string& image_name) { set_spot_image(raw, image_name); }));
            image->bind_properties(data->rectangle_holder);
        } else {
            auto text = std::make_shared<TextDiarySpot>(font_loader_);
            data->spot = text;
            TextDiarySpot* raw = text.get();
            // Font, color and line offset come from the language manager and can differ by
            // language; the maximum width and the text key come from the common manager and are
            // shared.
            talvo::kiln::KilnPropertyHolder& language = *data->rectangle_holder;
            language.get_string("font_id", "", properties::make_string_property_value_updater([raw](const std::string& id) {
                                    raw->set_font_id(id);
                                }));
            properties::get_color(
                language, "color", Kiln::Color(255, 255, 255, 255),
                properties::make_color_property_value_updater([raw](const Kiln::Color& color) { raw->set_color(color); }));
            language.get_int("lines_offset", 0,
                             talvo::kiln::make_int_value_updater([raw](int offset) { raw->set_line_offset(offset); }));
            data->holder->get_int("max_width", 1024, talvo::kiln::make_int_value_updater([raw](int width) {
                                      raw->set_max_width(static_cast<unsigned int>(width));
                                  }));
            // Without a stored key, the spot "text" of a record "day" uses "root/diary/day/@text".
            data->holder->get_string("text_key", "root/diary/" + side->name + "/@" + name,
                                     properties::make_string_property_value_updater(
                                         [raw](const std::string& key) { raw->set_text(gui::skin_text_of(key)); }));
            if (talvo::kiln::PropertyValueSelecterRegistry* registry =
                    talvo::kiln::PropertyValueSelecterRegistry::instance())
                registry->set(spot_path, "text_key",
                              talvo::kiln::SkinTextPropertyValueSelecter::create(
                                  [raw](const std::wstring& chosen) { raw->set_text(chosen); }));
        }
        // Done after the properties are bound, so that in design mode the rectangle takes the size
        // of the configured spot.
        if (design_mode())
            data->rectangle_holder->set_dimensions(data->spot->dimensions());
        side->spots->push_back(std::move(data));
    }
}

void DiaryControl::set_spot_image(ImageDiarySpot* spot, const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_of(owner_);
    // An empty name or missing resources sets a null image, which replaces one set earlier.
    spot->set_image(resources && !name.empty() ? resources->image(name) : nullptr);
}

talvo::kiln::EventFilterResult DiaryControl::filter_event(const talvo::kiln::events::Event&)
{
    talvo::kiln::EventFilterResult result;
    result.set();
    return result;
}

talvo::kiln::EventProcessResult DiaryControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    // An event that another control has handled, such as a press on a button lying over the exit
    // rectangle, must not close the journal as well. The result goes back unset.
    if (event.handled_by())
        return result;
    // Set before the event's type is looked at, so events that are not cursor events are taken too
    // and do nothing.
    result.set();
    const auto* cursor = dynamic_cast<const talvo::kiln::CursorEvent*>(&event);
    if (!cursor)
        return result;
    const bool in_exit = talvo::kiln::rectangle_contains(exit_position_, exit_dimensions_, cursor->position());
    if (dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        // inside_ remembers the last side of the border, so a cursor action is sent on crossing it
        // and not on each move.
        if (in_exit && !inside_) {
            inside_ = 1;
            set_cursor(exit_cursor_);
        } else if (!in_exit && inside_) {
            reset_cursor();
        }
    } else if (dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event) && in_exit) {
        close();
    }
    return result;
}

void DiaryControl::on_update(float) {}

void DiaryControl::on_draw(Kiln::Graphics* g) { talvo::kiln::draw_image(background_.get(), g, 0, 0); }

void DiaryControl::set_cursor(const std::string& name)
{
    if (owner_.game() && owner_.game()->session())
        logic::game_object_dispatcher(owner_).dispatch(logic::SetCursorAction(name));
}

void DiaryControl::reset_cursor()
{
    // inside_ also records that the exit cursor is showing. Clearing it makes a later call return
    // here, so close() followed by the destructor sends "normal" once.
    if (!inside_)
        return;
    inside_ = 0;
    set_cursor("normal");
}

} // namespace talvo::kiln_game::kv_engine
