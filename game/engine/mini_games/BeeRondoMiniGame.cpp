/*
 * Runs a ring puzzle on two flag lists: rolls_closed travels with the ring and is shifted by one
 * place after a turn, while rolls_opened stays fixed to the screen. A click flips both flags at
 * once and sets a target angle; updates then play the roll's slide, the turn, and finally the
 * shift and the solution test, while drawing derives positions from the same progress values.
 * Inventory items go from the scene object through the game control to the ring, which raises
 * readiness once nothing is missing. The scene object remembers accepted items and removes them
 * from the inventory only on completion.
 */
#include "game/engine/mini_games/BeeRondoMiniGame.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "framework/graphics/Image.h"
#include "game/engine/mini_games/MiniGameCallback.h"
#include "game/engine/mini_games/MiniGameResources.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/GameHelpers.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln::mini_games {
namespace {

// Indices run from 0 to 7, while image and setting names count from 1, so index 0 goes with
// "bee_1_normal" and "button_1".
constexpr std::size_t places = 8;

// A bee button lets the event through to the game behind it.
class BeeButton : public ImagePushButton {
public:
    EventProcessResult process_event(const events::Event& event) override
    {
        // The base runs first so the button still reacts to the event; only the result handed back
        // is overwritten.
        EventProcessResult result = ImagePushButton::process_event(event);
        result.set(false);
        return result;
    }
};

// With false it asks whether all flags are set, with true whether all are clear. An empty list
// passes both ways, so the lists must be sized before all_placed or is_solved means anything.
bool none_of(const std::vector<bool>& flags, bool value)
{
    return std::find(flags.begin(), flags.end(), value) == flags.end();
}

} // namespace

// --- the ring ----------------------------------------------------------------------------

BeeRondoMiniGameControl::CircleControl::CircleControl(BeeRondoMiniGameControl& owner) : owner_(owner)
{
    set_position({0, 0});
    set_dimensions(owner.dimensions());
    const std::shared_ptr<BaseMiniGameCallback>& callback = owner.callback();
    const std::shared_ptr<BaseMiniGameResources> resources = callback ? callback->resources() : nullptr;
    if (resources) {
        circle_image_ = resources->image("circle");
        roll_image_ = resources->image("roll");
        decor_image_ = resources->image("circle_decor");
    }
    // Without settings the members keep their in-class values, which equal the defaults passed
    // here.
    const std::shared_ptr<properties::PropertyHolder> settings = owner.settings();
    if (settings) {
        properties::get_position(*settings, "circle_pos", {0, 0}, properties::make_point_value_updater(&circle_pos_));
        properties::get_position(*settings, "decor_pos", {0, 0}, properties::make_point_value_updater(&decor_pos_));
        settings->get_float("rotate_speed", 1.0f, properties::make_float_value_updater(&rotate_speed_));
        settings->get_float("roll_speed", 1.0f, properties::make_float_value_updater(&roll_speed_));
        settings->get_int("closed_roll_from_center_distance", 100,
                          properties::make_int_value_updater(&closed_roll_from_center_distance_));
        settings->get_int("opened_roll_from_center_distance", 120,
                          properties::make_int_value_updater(&opened_roll_from_center_distance_));
        settings->get_float("roll_angle_offset", 0.0f, properties::make_float_value_updater(&roll_angle_offset_));
    }
    SaveableData& state = data();
    // A state that already holds eight item flags is kept, and its flags win over the
    // "item_placed" and "button_placed" settings below.
    const bool first_build = state.item_placed.size() != places;
    if (first_build) {
        state.item_placed.resize(places, true);
        state.button_placed.resize(places, true);
    }
    // Also covers a kept state whose button list is shorter: the added places count as placed.
    state.button_placed.resize(places, true);
    const std::string base = (settings ? settings->id() : std::string()) + "/bee_buttons/button_";
    const std::string manager = owner.settings_manager_id();
    const bool design = callback && callback->design_mode();
    for (std::size_t i = 0; i < places; ++i) {
        const std::string n = std::to_string(i + 1);
        BeeButtonData entry;
        entry.button = std::make_shared<BeeButton>();
        entry.holder = std::make_shared<PropertyControlHolder>(*entry.button, base + n, manager);
        if (first_build) {
            state.item_placed[i] = entry.holder->get_bool("item_placed", true);
            state.button_placed[i] = entry.holder->get_bool("button_placed", true);
        }
        if (!state.button_placed[i])
            entry.button->hide();
        std::shared_ptr<Kiln::Image> normal, active, selected;
        if (resources) {
            normal = resources->image("bee_" + n + "_normal");
            active = resources->image("bee_" + n + "_active");
            selected = resources->image("bee_" + n + "_selected");
        }
        // The order matters: active falls back to normal first, so a bee with only a normal image
        // uses it for selected too.
        if (!active)
            active = normal;
        if (!selected)
            selected = active;
        if (design && normal)
            entry.holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
        // The index is captured by value, since the loop variable is gone by the time of a click.
        const int index = static_cast<int>(i);
        entry.button->set_click_handler([this, index] { on_bee_button(index); });
        entry.button->set_normal_image(normal);
        entry.button->set_active_image(active);
        entry.button->set_selected_image(selected);
        entry.button->set_disabled_image(normal);
        // The control is added by raw pointer; buttons_ shares ownership of the button, and moving
        // the entry there leaves the button's address unchanged.
        add_control(entry.button.get());
        buttons_.push_back(std::move(entry));
    }
    // New places start with a roll on the ring and none outside; places a kept state already has
    // are not changed.
    state.rolls_closed.resize(places, true);
    state.rolls_opened.resize(places, false);
}

BeeRondoMiniGameControl::CircleControl::~CircleControl() = default;

// The owner must have its saveable data set before the ring is constructed, because the
// constructor already dereferences it here.
BeeRondoMiniGameControl::SaveableData& BeeRondoMiniGameControl::CircleControl::data() const
{
    return *owner_.saveable_data_;
}

// One place in radians: 6.2831855 / 8 is about 0.785. The fallback to eight avoids a division by
// zero while no buttons exist.
float BeeRondoMiniGameControl::CircleControl::step() const
{
    return full_turn / static_cast<float>(buttons_.empty() ? places : buttons_.size());
}

bool BeeRondoMiniGameControl::CircleControl::all_placed() const
{
    return none_of(data().item_placed, false) && none_of(data().button_placed, false);
}

bool BeeRondoMiniGameControl::CircleControl::is_solved() const
{
    return none_of(data().rolls_opened, false) && none_of(data().rolls_closed, true);
}

// Exactly one of the two flags must be set at the place, so a push moves one roll and the total
// stays eight. From the start, pushing place 0 and turning leaves place 0 with both rolls and
// place 1 with none; both then ignore clicks until a later turn changes that.
void BeeRondoMiniGameControl::CircleControl::on_bee_button(int index)
{
    SaveableData& state = data();
    const auto i = static_cast<std::size_t>(index);
    const std::shared_ptr<BaseMiniGameCallback>& callback = owner_.callback();
    if (!all_placed() || (callback && callback->is_complete()) || angle_ != target_angle_ || rolling_index_ != -1 ||
        i >= state.rolls_closed.size() || i >= state.rolls_opened.size() || state.rolls_closed[i] == state.rolls_opened[i])
        return;
    // The flags flip before the slide is shown, so during it they describe where the roll will
    // end; on_draw relies on this.
    state.rolls_closed[i] = !state.rolls_closed[i];
    state.rolls_opened[i] = !state.rolls_opened[i];
    rolling_index_ = index;
    roll_progress_ = 0.0f;
    // The target moves now, but on_update holds the turn back until the slide is over. Until then
    // the unequal angles also block further clicks.
    target_angle_ += step();
}

void BeeRondoMiniGameControl::CircleControl::on_update(float seconds)
{
    // The slide has priority over the turn. The update that ends it returns as well, so the turn
    // starts with the next one.
    if (rolling_index_ != -1) {
        roll_progress_ += seconds * roll_speed_;
        if (roll_progress_ >= 1.0f)
            rolling_index_ = -1;
        return;
    }
    if (angle_ == target_angle_)
        return;
    angle_ += seconds * rotate_speed_;
    if (target_angle_ > angle_)
        return;
    // Snapping to the target drops any overshoot and makes the exact float comparisons with
    // target_angle_ work as the test for rest.
    angle_ = target_angle_;
    std::vector<bool>& closed = data().rolls_closed;
    // Shifts the flags up by one, with the last wrapping to place 0: a roll at place 7 is now at
    // place 0. rolls_opened is left alone because outer rolls do not travel.
    if (!closed.empty())
        std::rotate(closed.rbegin(), closed.rbegin() + 1, closed.rend());
    if (is_solved() && owner_.callback())
        owner_.callback()->set_complete(true);
}

// Places the roll to the right of the ring's center and turns it about that center. For a 200 by
// 200 ring at (0, 0), a roll 40 high and distance 100, the corner is (200, 80) and the pivot
// offset (-100, 20), which gives (100, 100). Both images must exist; on_draw checks them.
void BeeRondoMiniGameControl::CircleControl::draw_roll(Kiln::Graphics* g, int distance, float angle) const
{
    const float half_roll = static_cast<float>(roll_image_->GetHeight()) * 0.5f;
    const float x = static_cast<float>(circle_pos_.x) + static_cast<float>(circle_image_->GetWidth()) * 0.5f +
                    static_cast<float>(distance);
    const float y = static_cast<float>(circle_pos_.y) + static_cast<float>(circle_image_->GetHeight()) * 0.5f - half_roll;
    draw_image_rotated_alpha(roll_image_.get(), g, x, y, 1.0f, angle, -static_cast<float>(distance), half_roll, 0);
}

void BeeRondoMiniGameControl::CircleControl::on_draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    if (circle_image_ && roll_image_) {
        const SaveableData& state = data();
        const float turn = full_turn / static_cast<float>(state.rolls_closed.size());
        // The angle covered in the current turn: with a step of 0.785 and 0.585 still to go it is
        // 0.2. It is 0 during a slide, as the whole step is still ahead, and 0 again at rest, when
        // the shifted flags have taken over the movement.
        const float travel = angle_ != target_angle_ ? step() * (1.0f - (target_angle_ - angle_) / step()) : 0.0f;
        const int closed = closed_roll_from_center_distance_;
        const int opened = opened_roll_from_center_distance_;
        for (std::size_t i = 0; i < state.rolls_closed.size(); ++i) {
            if (i >= state.item_placed.size() || !state.item_placed[i])
                continue;
            const float base = turn * static_cast<float>(i) + roll_angle_offset_;
            const bool ring_roll = state.rolls_closed[i];
            const bool outer_roll = i < state.rolls_opened.size() && state.rolls_opened[i];
            if (static_cast<int>(i) == rolling_index_) {
                // A set ring flag means the roll is coming in, so progress runs backwards. With
                // distances 100 and 120, a roll moving out at progress 0.25 is drawn at 105; one
                // moving in starts at 120.
                const float t = ring_roll ? 1.0f - roll_progress_ : roll_progress_;
                draw_roll(g, static_cast<int>(static_cast<float>(opened - closed) * t + static_cast<float>(closed) + 0.5f),
                          base);
                continue;
            }
            if (ring_roll)
                draw_roll(g, closed, base + travel);
            if (outer_roll)
                draw_roll(g, opened, base);
        }
        draw_image_rotated_centered_alpha(circle_image_.get(), g, static_cast<float>(circle_pos_.x),
                                          static_cast<float>(circle_pos_.y), 1.0f, angle_, 0);
    }
    draw_image(decor_image_.get(), g, decor_pos_.x, decor_pos_.y);
}

bool BeeRondoMiniGameControl::CircleControl::place_item(const std::string& item_name)
{
    int number = 0;
    // A name ending in number 3 gives index 2. Without a number the index is -1, which becomes a
    // huge unsigned value below and fails the size tests.
    const int index = kiln_game::parse_index_suffix(item_name, number) ? number - 1 : -1;
    std::string base = item_name;
    kiln_game::strip_index_suffix(base);
    const std::string game = owner_.callback() ? owner_.callback()->name() : std::string();
    SaveableData& state = data();
    const auto i = static_cast<std::size_t>(index);
    if (base == game + "_item") {
        // A place that is already filled refuses the item, so the same piece is not accepted
        // twice.
        if (i >= state.item_placed.size() || state.item_placed[i])
            return false;
        state.item_placed[i] = true;
    } else if (base == game + "_button") {
        if (i >= state.button_placed.size() || state.button_placed[i])
            return false;
        state.button_placed[i] = true;
        if (i < buttons_.size())
            buttons_[i].button->set_visible(true);
    } else {
        return false;
    }
    if (all_placed() && owner_.callback())
        owner_.callback()->set_ready(true);
    return true;
}

// --- the game control ----------------------------------------------------------------------

BeeRondoMiniGameControl::BeeRondoMiniGameControl() = default;

BeeRondoMiniGameControl::~BeeRondoMiniGameControl() = default;

void BeeRondoMiniGameControl::create_content()
{
    if (const std::shared_ptr<properties::PropertyHolder> holder = settings())
        holder->get_bool("leave_on_transparent_pixel_click", false,
                         properties::make_bool_value_updater(&leave_on_transparent_pixel_click_));
    // circle_ is set nowhere else here and is dereferenced below, so it has to be filled by this
    // call.
    add_layers(*this, fill_screen(saveable_data_), circle_);
    if (callback())
        callback()->set_ready(circle_->all_placed());
}

bool BeeRondoMiniGameControl::place_item(const std::string& item_name, const math::Point2<int>&)
{
    return circle_ && circle_->place_item(item_name);
}

EventProcessResult BeeRondoMiniGameControl::process_event(const events::Event& event)
{
    // Read before the base call, so the test concerns what happened to the event earlier, not what
    // the base does with it.
    const bool handled_before = event.handled_by() != nullptr;
    const EventProcessResult result = BaseMiniGameControl::process_event(event);
    if (handled_before || !leave_on_transparent_pixel_click_ || !background() || !callback())
        return result;
    // The background is drawn at the control's corner: the press is tested
    // on it in the control's coordinates, wherever the screen shows the
    // control (the 4:3 layout shows the play area, the screen's middle).
    if (const auto* press = dynamic_cast<const SelectPressEvent*>(&event)) {
        // With the control at (100, 0), a press at (150, 40) tests background pixel (50, 40).
        const math::Point2<int> origin = absolute_position();
        const math::Point2<int> at{press->position().x - origin.x, press->position().y - origin.y};
        if (image_pixel_not_opaque(background().get(), at))
            callback()->set_leave(true);
    }
    return result;
}

} // namespace talvo::kiln::mini_games

namespace talvo::kiln_game::kv_engine {

void BeeRondoMiniGameSceneObject::take_placed_items()
{
    for (const std::string& item : placed_items_)
        remove_from_inventory(item);
    // Clearing makes repeated calls harmless: on_update comes here on each update while the game
    // stays complete.
    placed_items_.clear();
}

void BeeRondoMiniGameSceneObject::on_update(float elapsed)
{
    BaseMiniGameSceneObject::on_update(elapsed);
    if (is_complete())
        take_placed_items();
}

void BeeRondoMiniGameSceneObject::on_game_attached()
{
    BaseMiniGameSceneObject::on_game_attached();
    reset_state();
    placed_items_.clear();
}

void BeeRondoMiniGameSceneObject::on_game_detached()
{
    // Catches a game that was completed but got no further update before detaching. Otherwise the
    // names are just dropped and the items stay in the inventory.
    if (is_complete())
        take_placed_items();
    placed_items_.clear();
    ControlMiniGameSceneObject::on_game_detached();
    reset_state();
}

void BeeRondoMiniGameSceneObject::on_resources_ready()
{
    build_control();
    // Missing properties count as no effect, so the control is then attached directly.
    const bool effect = properties() && properties()->get_bool("need_attach_effect", false);
    if (effect)
        show_control(control());
    else
        logic::scene_object_dispatcher(*this).dispatch(logic::AttachControlAction(control().get(), 1, -1));
}

bool BeeRondoMiniGameSceneObject::use_inventory_item(const std::shared_ptr<InventorySlotGameObjectFace>& item,
                                                     const math::Point2<int>& cursor)
{
    if (!control() || !item)
        return true;
    const std::string item_name = item->item_name();
    // The control decides first: a refused item is neither remembered nor runs any actions, so
    // completion removes only items that were really placed.
    if (!control()->place_item(item_name, cursor))
        return true;
    placed_items_.push_back(item_name);
    run_node_actions("/on_place_item/" + item_name);
    return true;
}

} // namespace talvo::kiln_game::kv_engine
