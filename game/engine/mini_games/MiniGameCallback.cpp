/*
 * Connects a mini game's control to its scene object: state changes and queries pass straight
 * through to the game, while on_event turns mouse events into cursor changes, item use, leaving or
 * the not-ready actions. The exit rectangle that decides between these is read from the game's
 * properties in the constructor. The game is held by reference, so it must outlive this object.
 */
#include "game/engine/mini_games/MiniGameCallback.h"

#include "game/engine/mini_games/BaseMiniGameSceneObject.h"
#include "game/engine/mini_games/MiniGameResources.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/Events.h"

namespace talvo::kiln_game::kv_engine {

MiniGameCallback::MiniGameCallback(BaseMiniGameSceneObject& game) : game_(game)
{
    // In a scene of another type the resources and the input handler stay empty; item_in_hand then
    // returns null and play_sound does nothing.
    const auto* scene = dynamic_cast<const KelvaneSceneFace*>(game.scene());
    if (scene) {
        resources_ = make_mini_game_resources(*scene, game.name());
        input_handler_ = find_scene_input_handler(*scene);
    }
    if (kv_engine::design_mode()) {
        talvo::kiln::KilnPropertyHolder common("root/common/mini_games", true);
        talvo::properties::get_position(common, "exit_rect_pos", {0, 0});
        talvo::properties::get_dimensions(common, "exit_rect_dim", {0, 0});
        common.get_string("exit_rect_cursor", "leave_mini_game");
    }
    // The updaters are given the addresses of the members, so this object must stay where it is
    // for as long as they can run.
    if (const auto& holder = game.properties()) {
        exit_rect_pos_ = talvo::properties::get_position(*holder, "exit_rect_pos", {0, 0},
                                                         talvo::properties::make_point_value_updater(&exit_rect_pos_));
        exit_rect_dim_ = talvo::properties::get_dimensions(
            *holder, "exit_rect_dim", {0, 0}, talvo::properties::make_dimensions_value_updater(&exit_rect_dim_));
        exit_rect_cursor_ = holder->get_string("exit_rect_cursor", "leave_mini_game",
                                               talvo::properties::make_string_value_updater(&exit_rect_cursor_));
    }
}

MiniGameCallback::~MiniGameCallback() = default;

void MiniGameCallback::set_complete(bool complete) { game_.set_complete(complete); }

void MiniGameCallback::set_leave(bool leave) { game_.set_leave(leave); }

void MiniGameCallback::set_ready(bool ready) { game_.set_ready(ready); }

void MiniGameCallback::set_cursor(const std::string& name)
{
    // Dispatches only on a change, so a stream of mouse moves does not repeat the same action.
    // Clearing current_cursor_ beforehand forces the next non-empty name through.
    if (name != current_cursor_)
        logic::scene_object_dispatcher(game_).dispatch(logic::SetCursorAction(name));
    current_cursor_ = name;
}

void MiniGameCallback::play_sound(const std::string& name)
{
    if (const auto* scene = dynamic_cast<const KelvaneSceneFace*>(game_.scene()))
        play_scene_sound(name, *scene, false);
}

std::shared_ptr<talvo::properties::PropertyHolder> MiniGameCallback::properties() { return game_.properties(); }

std::string MiniGameCallback::name() { return game_.name(); }

bool MiniGameCallback::is_complete() { return game_.is_complete(); }

bool MiniGameCallback::is_leaving() { return game_.is_leaving(); }

bool MiniGameCallback::is_ready() { return game_.is_ready(); }

bool MiniGameCallback::design_mode() { return kv_engine::design_mode(); }

math::Point2<int> MiniGameCallback::on_screen(const math::Point2<int>& cursor)
{
    const math::Point2<std::int32_t> offset = talvo::kiln::wide_screen_offset();
    return {cursor.x + offset.x, cursor.y + offset.y};
}

bool MiniGameCallback::in_exit_rect(const math::Point2<int>& cursor) const
{
    // The rectangle is in screen coordinates, hence the shift. Left and top edges belong to it,
    // right and bottom do not: x 900 with width 100 covers 900 to 999. A zero size contains no
    // point, and an empty cursor name switches the exit off.
    const math::Point2<int> point = on_screen(cursor);
    return !exit_rect_cursor_.empty() && point.x >= exit_rect_pos_.x && point.x < exit_rect_pos_.x + exit_rect_dim_.width &&
           point.y >= exit_rect_pos_.y && point.y < exit_rect_pos_.y + exit_rect_dim_.height;
}

std::shared_ptr<InventorySlotGameObjectFace> MiniGameCallback::item_in_hand() const
{
    return input_handler_ ? input_handler_->item_in_hand() : nullptr;
}

talvo::kiln::EventProcessResult MiniGameCallback::on_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult handled;
    handled.set(true);
    // Such events are swallowed, and the remembered cursor is forgotten because it may be changed
    // elsewhere meanwhile; the next move then sets it anew.
    if (event.handled_by() || game_.is_leaving() || game_.is_complete()) {
        current_cursor_.clear();
        return handled;
    }
    if (const auto* move = dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        // An item in hand hides the exit cursor, matching the press branch, where the item is used
        // and the exit rectangle is not consulted.
        const bool exit = in_exit_rect(move->position()) && !item_in_hand();
        set_cursor(exit ? exit_rect_cursor_ : "normal");
    } else if (const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)) {
        if (const std::shared_ptr<InventorySlotGameObjectFace> item = item_in_hand()) {
            const auto* handler = dynamic_cast<const logic::BaseInputHandler*>(input_handler_.get());
            // The handler's own position is preferred; without one the event's position is shifted
            // to the screen.
            const math::Point2<int> cursor =
                handler ? math::Point2<int>{handler->x(), handler->y()} : on_screen(press->position());
            // True means the game has dealt with the item, even if it did not fit, so the hand is
            // emptied. The cursor name is cleared first to make "normal" go out even if it was the
            // last one set. On false both hand and cursor are left alone.
            if (game_.use_inventory_item(item, cursor)) {
                if (auto* hand = dynamic_cast<InventoryHandInterface*>(input_handler_.get()))
                    hand->reset_item_in_hand(false);
                current_cursor_.clear();
                set_cursor("normal");
            }
        } else if (in_exit_rect(press->position())) {
            set_leave(true);
            set_cursor("normal");
        } else if (!game_.is_ready()) {
            game_.run_not_ready_actions();
        }
    }
    return handled;
}

std::shared_ptr<talvo::kiln::mini_games::BaseMiniGameCallback> make_mini_game_callback(BaseMiniGameSceneObject& game)
{
    return std::make_shared<MiniGameCallback>(game);
}

} // namespace talvo::kiln_game::kv_engine
