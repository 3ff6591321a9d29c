/*
 * Turns pointer events on a scene into hovering, clicking, carrying objects and using inventory
 * items. An unhandled event that passes the gates goes first to Lua and the script listeners,
 * which can cancel a move or a press, and then to the built-in handling. The hand holds either an
 * inventory item, drawn by its own renderable, or a scene object lifted from its place. Moves keep
 * the hovered object and the item's target current, a press acts on what moves have found, and a
 * release ends a drag. Emptying the hand of an item is mostly deferred through a flag to the next
 * update, so the rest of the click still sees it.
 */
#include "game/world/scene/KelvaneSceneInputHandler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "framework/graphics/Image.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionNames.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/Actions.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/PictureTests.h"
#include "game/world/common/GamePlayFaces.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/ObjectInHandSceneObject.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/ItemInHandRenderables.h"
#include "game/world/scene/KVSceneObject.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/services/NecessaryObjectsByContourSceneObject.h"
#include "game/world/services/NecessaryObjectsByTypeSceneObject.h"
#include "game/world/services/StatisticsEvents.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Selects both the Lua pointer call and the listener method in dispatch_to_listeners.
enum Listening { move_event, press_event, release_event };

talvo::LogChannel& channel()
{
    // A function-local static is built on first use, so logging does not depend on the order in
    // which static objects are initialised.
    static talvo::LogChannel log("kv_engine.input_handler", talvo::log_error_flag);
    return log;
}

// Puts a single packet into the list form that dispatch_custom_actions takes.
ActionPackets one_packet(NamedProperties packet) { return {std::make_shared<NamedProperties>(std::move(packet))}; }

// Whether the scene's drops, turns or fades move the object.
bool object_busy(const KelvaneSceneFace* scene, const logic::BaseSceneObject* object, bool only_unclickable_drops)
{
    // A null object, another kind of scene or a scene without services counts as not busy, so
    // callers may pass a target they have not checked.
    const auto* kelvane = dynamic_cast<const KelvaneScene*>(scene);
    if (!kelvane || !kelvane->has_services() || !object)
        return false;
    // is_dropping reports through click_enabled whether the falling object takes clicks. A press
    // passes true for only_unclickable_drops and may hit such an object in mid-fall; target
    // tracking passes false and waits for the drop to end. Rotation and fading block in both
    // cases.
    bool click_enabled = false;
    if (kelvane->drop_manager().is_dropping(object, &click_enabled) && !(only_unclickable_drops && click_enabled))
        return true;
    return kelvane->rotations().is_rotating(object) || kelvane->show_hide_manager().is_busy(object);
}

// A container that a click or an item in hand can open now.
template <class Object>
bool enabled_container(const Object* object)
{
    // The cast yields null for a null pointer as well as for other types, so both give false.
    const auto* container = dynamic_cast<const ContainerSceneObject*>(object);
    return container && container->enabled();
}

SceneExitHitFace* exit_hits(KelvaneSceneFace* scene)
{
    // Null stands for "no exits here"; callers then go on to look for an object under the cursor.
    auto* kelvane = dynamic_cast<KelvaneScene*>(scene);
    return kelvane && kelvane->has_services() ? dynamic_cast<SceneExitHitFace*>(&kelvane->exit_rects()) : nullptr;
}

} // namespace

// Finds the object a pointer at this point would hit. The list is ordered from bottom to top, so
// it is walked from the end and the first shown object containing the point wins.
std::shared_ptr<MaterialSceneObject> top_object_at(const KelvaneSceneFace& scene, const math::Point2<int>& point,
                                                   const logic::BaseSceneObject* excluded, bool above_interface_only)
{
    // Counting down from the size and reading i - 1 keeps the unsigned index from wrapping, and an
    // empty scene never enters the loop.
    for (std::size_t i = scene.ordered_objects_count(); i > 0; --i) {
        const auto object = std::dynamic_pointer_cast<MaterialSceneObject>(scene.ordered_object(i - 1).lock());
        if (!object || object.get() == excluded)
            continue;
        // Used for events already marked as handled: objects in render layer 0 are then left out.
        if (above_interface_only && object->render_layer() == 0)
            continue;
        if (object->shown() && object->inside(point))
            return object;
    }
    return {};
}

bool item_image_overlaps_object(Kiln::Image& image, const Kiln::IntPoint& position, const MaterialSceneObject& object)
{
    // An input mask takes precedence over the drawn picture. It lies at the object's rounded
    // position plus the mask offset: position (100, 50) with offset (5, -3) puts it at (105, 47).
    if (const std::shared_ptr<Kiln::Image> mask = object.input_mask()) {
        const Kiln::IntPoint at{object.rounded_position().x + object.mask_offset().x,
                                object.rounded_position().y + object.mask_offset().y};
        return images_overlap(&image, {position.x, position.y}, mask.get(), {at.x, at.y}, 8, 1);
    }
    const std::shared_ptr<SceneObjectRenderableInterface> renderable = object.renderable();
    if (!renderable)
        return false;
    // An animation is met where its frame is drawn, not at its position.
    if (auto* animation = dynamic_cast<AnimationRenderableFace*>(renderable.get()))
        return image_overlaps_animation(image, position, *animation, 1);
    // An object that has neither a mask nor a picture can't be met by the item.
    const std::shared_ptr<Kiln::Image> picture = object_renderable_image(renderable.get());
    const Kiln::IntPoint at = renderable->position();
    return picture && images_overlap(&image, {position.x, position.y}, picture.get(), {at.x, at.y}, 8, 1);
}

KelvaneSceneInputHandler::KelvaneSceneInputHandler() = default;
KelvaneSceneInputHandler::~KelvaneSceneInputHandler() = default;

// Only the script lock count goes into the save; locks taken by code are not kept. The version
// comes first because load reads it to decide whether a count follows, so both must keep this
// order.
void KelvaneSceneInputHandler::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    stream.write_value(script_lock_count_);
}

void KelvaneSceneInputHandler::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    // A failed read leaves the current lock count as it was.
    if (!stream.read_value(version))
        return;
    std::int32_t count = 0;
    if (version > 0 && stream.read_value(count))
        // A negative count from an old or damaged save would leave input
        // unlocked after a later disable.
        script_lock_count_ = std::max<std::int32_t>(count, 0);
}

KelvaneSceneFace* KelvaneSceneInputHandler::kelvane_scene() const { return dynamic_cast<KelvaneSceneFace*>(scene()); }

// Locks nest: each disable adds one to its counter and each enable takes one away, so after two
// disables a single enable still leaves a count of 1. A zero counter argument picks the code locks
// and any other value the script locks, so neither side can undo the other's.
void KelvaneSceneInputHandler::enable_input(bool enable, int counter)
{
    const bool script_counter = counter != 0;
    std::int32_t& count = script_counter ? script_lock_count_ : code_lock_count_;
    if (!enable) {
        ++count;
        return;
    }
    // An enable without a matching disable is logged and dropped. Letting the count go below zero
    // would cancel out the next disable.
    if (count <= 0) {
        channel() << "error: input enabled without a matching disable (" << (script_counter ? "script" : "code")
                  << " counter)" << std::endl;
        return;
    }
    --count;
}

// Dispatches only when the name changes, since moves call this constantly. Code that clears
// current_cursor_ forces the next named cursor to be sent again, even if it is the same one.
void KelvaneSceneInputHandler::set_cursor(const std::string& name)
{
    if (name != current_cursor_ && scene())
        logic::scene_object_dispatcher(*this).dispatch(logic::SetCursorAction(name));
    current_cursor_ = name;
}

void KelvaneSceneInputHandler::cancel_input_event()
{
    // Counts only while a move or press is being passed to the listeners. Set at another time, the
    // flag would linger and swallow the next event.
    if (dispatching_)
        event_cancelled_ = true;
}

// Held weakly, so the result is null once the hovered object has been destroyed.
std::shared_ptr<logic::BaseSceneObject> KelvaneSceneInputHandler::overed_object() const { return hovered_object_.lock(); }

std::string KelvaneSceneInputHandler::item_in_hand_target() const
{
    const std::shared_ptr<MaterialSceneObject> target = item_target_.lock();
    return target ? target->name() : std::string();
}

// The lock always applies; the two arguments add further conditions. Moves skip the resource check
// and releases skip the scene change check, while presses need both.
bool KelvaneSceneInputHandler::gates_pass(bool resources, bool scene_change) const
{
    if (input_locked())
        return false;
    if (resources && !resources_idle())
        return false;
    if (scene_change && scene()) {
        const auto* game = dynamic_cast<const GameInPlayFace*>(scene()->game());
        // A game that doesn't implement GameInPlayFace is treated as not changing scene.
        if (game && game->is_changing_scene())
            return false;
    }
    return true;
}

void KelvaneSceneInputHandler::on_game_attached()
{
    logic::BaseInputHandler::on_game_attached();
    listeners_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    // The callback captures this, so the registrations must end with the handler's stay in the
    // game; on_game_detached drops listeners_ for that reason.
    const auto listener = [this](const logic::BaseAction& action) { on_action(action); };
    listeners_->add(actions::take_item_from_inventory, listener);
    listeners_->add(actions::custom_action, listener);
    talvo::kiln::KilnPropertyHolder settings("root/common/input_handler",
                                             std::string(talvo::kiln::common_property_manager_id));
    contour_for_item_in_hand_ = settings.get_bool("contour_for_item_in_hand", false);
    hovered_exit_.clear();
    // The necessary-object lists are looked up once, in the next on_update, rather than here.
    lists_pending_ = true;
}

void KelvaneSceneInputHandler::on_game_detached()
{
    logic::BaseInputHandler::on_game_detached();
    current_cursor_.clear();
    hovered_exit_.clear();
    // The hint, the held item and both kinds of flight go at once, without a fly-back, since no
    // update will follow here to finish an animation.
    show_target_hint(true);
    reset_item_in_hand(false);
    if (fly_back_renderable_) {
        fly_back_renderable_->remove();
        fly_back_renderable_.reset();
    }
    if (object_fly_back_renderable_) {
        object_fly_back_renderable_->remove();
        object_fly_back_renderable_.reset();
    }
    listeners_.reset();
}

void KelvaneSceneInputHandler::on_update(float)
{
    if (lists_pending_) {
        lists_pending_ = false;
        if (scene()) {
            by_name_list_ = find_necessary_objects_by_name(*scene());
            by_contour_list_ = find_necessary_objects_by_contour(*scene());
            by_type_list_ = find_scene_object_of<NecessaryObjectsByTypeSceneObject>(*scene());
        }
    }
    // Runs a reset asked for during an earlier event or action. The flag is cleared before the
    // call, so a new request made meanwhile is kept for the next update.
    if (reset_pending_) {
        reset_pending_ = false;
        reset_item_in_hand(reset_fly_back_);
    }
    // A flight marks its own end by being removed. Forgetting it here also lets go of the item
    // that was shown as flying back.
    if (fly_back_renderable_ && fly_back_renderable_->is_removed()) {
        fly_back_renderable_.reset();
        flying_back_item_.reset();
    }
    if (object_fly_back_renderable_ && object_fly_back_renderable_->is_removed())
        object_fly_back_renderable_.reset();
    if (target_hint_renderable_ && target_hint_renderable_->is_removed())
        target_hint_renderable_.reset();
}

void KelvaneSceneInputHandler::on_action(const logic::BaseAction& action)
{
    // The key decides which record type the action really is, so it must be compared before the
    // unchecked static_cast.
    if (action.key() == actions::take_item_from_inventory) {
        const auto& record = static_cast<const logic::ObjectAction&>(action);
        if (const auto item = std::dynamic_pointer_cast<InventoryItemGameObject>(record.object))
            set_item_in_hand(item);
        return;
    }
    if (action.key() != actions::custom_action)
        return;
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    if (packet.name() == "reset_item_in_hand") {
        // Without need_fly_back in the packet the item flies back. The reset itself waits for
        // on_update, so the hand is not emptied in the middle of a click that is still being
        // handled.
        bool fly_back = true;
        packet.get_bool("need_fly_back", fly_back);
        reset_pending_ = true;
        reset_fly_back_ = fly_back;
    } else if (packet.name() == "enable_input") {
        bool enable = false;
        // A packet without the enable value changes nothing. The 1 picks the script counter, the
        // one that is saved.
        if (packet.get_bool("enable", enable))
            enable_input(enable, 1);
    } else if (packet.name() == "set_permanent_cursor") {
        std::string cursor;
        // An empty name lifts the permanent cursor, because on_mouse_move overrides its own choice
        // only when this string is not empty.
        if (packet.get_string("cursor_name", cursor))
            permanent_cursor_ = cursor;
    }
}

void KelvaneSceneInputHandler::dispatch_to_listeners(int kind)
{
    const KelvaneScene* scene = dynamic_cast<const KelvaneScene*>(this->scene());
    if (!scene)
        return;
    // Lua hears of the event before the script objects do.
    if (auto* game = dynamic_cast<GameInPlayFace*>(scene->game()))
        game->pointer_to_lua(kind == move_event    ? GameInPlayFace::Pointer::move
                             : kind == press_event ? GameInPlayFace::Pointer::press
                                                   : GameInPlayFace::Pointer::release);
    const Kiln::IntPoint point{x(), y()};
    // A listener may change the list: walk a copy.
    const WeakSceneObjects listeners = scene->script_objects();
    for (const std::weak_ptr<logic::BaseSceneObject>& entry : listeners) {
        // Expired entries and objects without the script interface are skipped. The locked pointer
        // keeps a listener alive for the length of its own call.
        const auto listener = std::dynamic_pointer_cast<ScriptSceneObjectFace>(entry.lock());
        if (!listener)
            continue;
        if (kind == move_event)
            listener->on_mouse_move(point);
        else if (kind == press_event)
            listener->on_lb_down(point);
        else
            listener->on_lb_up(point);
    }
}

void KelvaneSceneInputHandler::on_mouse_move(bool handled)
{
    hovered_exit_.clear();
    // When something else took the move, the target and hover are forgotten even if input is
    // locked. Clearing the cursor name makes the next set_cursor dispatch, since the other side
    // may have changed the cursor.
    if (handled) {
        current_cursor_.clear();
        item_target_.reset();
        hovered_object_.reset();
    }
    if (!gates_pass(false, true))
        return;
    KelvaneSceneFace* scene = kelvane_scene();
    if (!scene)
        return;
    const math::Point2<int> point{x(), y()};
    // With an item in hand only the hint is taken down; otherwise an object outside layer 0 may
    // still set its cursor.
    if (handled) {
        if (item_in_hand_)
            show_target_hint(true);
        else if (const auto object = top_object_at(*scene, point, nullptr, true))
            set_cursor(object->cursor());
        return;
    }
    dispatching_ = true;
    dispatch_to_listeners(move_event);
    dispatching_ = false;
    // The flag is used up here so that it affects this move alone. The hovered object stays as it
    // was, without on_leave or on_over.
    if (event_cancelled_) {
        event_cancelled_ = false;
        return;
    }
    // track_target has to come first, because show_target_hint reads the target it stores.
    // Hovering and ordinary cursors are skipped while an item is held.
    if (item_in_hand_) {
        track_target();
        show_target_hint(false);
        return;
    }
    std::string cursor = "normal";
    const std::shared_ptr<ObjectInHandSceneObject> carried = object_in_hand_.lock();
    if (resources_idle() && carried) {
        // Moves only the picture, keeping it at the offset from the cursor that pick_up chose.
        if (const auto renderable = carried->renderable())
            renderable->set_position(Kiln::IntPoint{point.x - grab_offset_.x, point.y - grab_offset_.y});
        cursor = carried->cursor();
    } else if (resources_idle()) {
        // An exit rectangle wins over any object beneath the cursor. hovered then stays null, so
        // the object hovered before gets its on_leave below.
        std::shared_ptr<MaterialSceneObject> hovered;
        SceneExitHitFace* exits = exit_hits(scene);
        const std::string exit = exits ? exits->exit_rect_inside(point, true) : std::string();
        if (!exit.empty()) {
            hovered_exit_ = exit;
            cursor = exits->cursor(exit);
        } else if ((hovered = top_object_at(*scene, point, nullptr, false))) {
            cursor = hovered->cursor();
            // Only the plain cursor is replaced, so a container with a cursor of its own keeps it.
            if (cursor == "normal" && enabled_container(hovered.get()))
                cursor = "open_container";
        }
        // The old object is told of leaving before the new one is told of being entered, and
        // staying on the same object triggers neither.
        const std::shared_ptr<MaterialSceneObject> previous = hovered_object_.lock();
        if (previous && previous != hovered)
            previous->on_leave();
        if (hovered && hovered != previous)
            hovered->on_over();
        hovered_object_ = hovered;
    }
    // Overrides whatever was chosen above. While resources are still loading the choice is
    // "normal" and the hovered object is left unchanged.
    if (!permanent_cursor_.empty())
        cursor = permanent_cursor_;
    set_cursor(cursor);
}

// Decides whether a click that did hit an object still counts as a miss. The argument must not be
// null. Things to be collected are misses unless the matching list currently asks for them.
bool KelvaneSceneInputHandler::miss_of(const std::shared_ptr<MaterialSceneObject>& clicked) const
{
    // An object whose current state has actions responds to the click, and the container fader is
    // never a miss.
    if (!clicked->current_state_actions().empty() || clicked->name() == container_fader_name())
        return false;
    if (dynamic_cast<const ItemByNameSceneObjectFace*>(clicked.get())) {
        const auto list = by_name_list_.lock();
        // Without a list nothing is being asked for, so the click is a miss; the type and contour
        // cases below follow the same rule.
        if (!list)
            return true;
        for (std::size_t i = 0; i < list->task_objects_count(); ++i)
            if (list->task_object_name(i) == clicked->name())
                return false;
        return true;
    }
    if (const auto* typed = dynamic_cast<const ItemByTypeSceneObject*>(clicked.get())) {
        const auto list = by_type_list_.lock();
        return !list || !find_items_by_type_entry(list->entries(), typed->type_name());
    }
    if (dynamic_cast<const ItemByContourSceneObject*>(clicked.get())) {
        const auto list = std::dynamic_pointer_cast<NecessaryObjectsByContourSceneObject>(by_contour_list_.lock());
        return !list || !find_listed_contour_object(*list, clicked);
    }
    // Reached only by objects that are none of the three kinds above. An inventory item lying in
    // the scene is a miss while it can't be taken.
    if (const auto* item = dynamic_cast<const InventoryItemSceneObjectFace*>(clicked.get()))
        return !item->can_take();
    return true;
}

void KelvaneSceneInputHandler::on_lb_down(bool handled)
{
    if (!gates_pass(true, true))
        return;
    KelvaneSceneFace* scene = kelvane_scene();
    if (!scene)
        return;
    // The click's actions may take this handler out of its scene (a game
    // that replaces it); "lb_down" still goes to the session it came from.
    ActionDispatcher& dispatcher = logic::scene_object_dispatcher(*this);
    const math::Point2<int> point{x(), y()};
    // A press handled elsewhere sends the held item away on the next update, yet the topmost
    // object outside layer 0 still gets its click.
    if (handled) {
        if (item_in_hand_)
            reset_pending_ = true;
        if (const auto object = top_object_at(*scene, point, nullptr, true))
            object->click();
        return;
    }
    dispatching_ = true;
    dispatch_to_listeners(press_event);
    dispatching_ = false;
    // press_cancelled_ carries the cancellation over to the matching release, which on_lb_up then
    // ignores too.
    if (event_cancelled_) {
        event_cancelled_ = false;
        press_cancelled_ = true;
        return;
    }
    pressed_object_.reset();
    std::shared_ptr<MaterialSceneObject> clicked;
    bool put_down = false;
    // Something is already carried, so this press tries to put it down. If that fails,
    // object_kept_ stops the release of the same click from trying again. On success the pointer
    // is cleared only after lb_down is dispatched, so its receivers can still see the object in
    // hand.
    if (!object_in_hand_.expired()) {
        if (release_object_in_hand())
            put_down = true;
        else
            object_kept_ = true;
    } else if (!item_in_hand_ || reset_pending_) {
        // An item already waiting to be reset counts as an empty hand. maybe_miss is switched off
        // when the click did something of its own, while miss marks a hit that was refused.
        bool maybe_miss = true;
        bool miss = false;
        SceneExitHitFace* exits = exit_hits(scene);
        const std::string exit = exits ? exits->exit_rect_inside(point, false) : std::string();
        if (!exit.empty()) {
            // Following an exit is not a miss.
            maybe_miss = false;
            exits->follow_exit(exit, *scene);
        } else if ((clicked = top_object_at(*scene, point, nullptr, false))) {
            // A moving or fading object doesn't receive the click and the player hears a miss,
            // except in a fall that allows clicks.
            if (object_busy(scene, clicked.get(), true)) {
                miss = true;
            } else {
                clicked->click();
                pressed_object_ = clicked;
                if (const auto carried = std::dynamic_pointer_cast<ObjectInHandSceneObject>(clicked)) {
                    if (carried->can_take()) {
                        pick_up(carried);
                        maybe_miss = false;
                    } else if (carried->run_cant_take_actions()) {
                        // Actions that explain why the object can't be taken replace the miss
                        // sound; when none ran, the usual miss test decides.
                        maybe_miss = false;
                    }
                }
            }
        }
        // clicked is tested for null before miss_of, which dereferences it.
        if (maybe_miss && (miss || !clicked || miss_of(clicked)))
            on_miss_click();
    } else {
        // Tells the release of this click that the item has been used, so one click doesn't use it
        // twice.
        used_on_press_ = true;
        use_item_on_target();
    }
    // clicked is null here when the press hit nothing, followed an exit, put down an object or
    // used an item.
    dispatcher.dispatch(logic::ObjectAction(actions::lb_down, clicked));
    if (put_down)
        object_in_hand_.reset();
}

void KelvaneSceneInputHandler::on_lb_up(bool handled)
{
    // A release taken by something else still matters to the object that got the press, which
    // would otherwise never see on_lb_up.
    if (handled && pressed_object_.expired())
        return;
    // Read and cleared ahead of the gates; if a locked release left it set, the next click's
    // release would wrongly skip using the item.
    const bool used = used_on_press_;
    used_on_press_ = false;
    if (!gates_pass(true, false))
        return;
    if (press_cancelled_) {
        press_cancelled_ = false;
        return;
    }
    KelvaneSceneFace* scene = kelvane_scene();
    if (!scene)
        return;
    dispatch_to_listeners(release_event);
    const math::Point2<int> point{x(), y()};
    const std::shared_ptr<ObjectInHandSceneObject> carried = object_in_hand_.lock();
    bool release_it = false;
    if (!item_in_hand_ || reset_pending_) {
        // The pressed object gets the release even when the cursor has moved off it. Failing that,
        // the topmost object under the cursor gets it, leaving out the carried one, which would
        // always be in the way.
        std::shared_ptr<MaterialSceneObject> target = pressed_object_.lock();
        if (!target)
            target = top_object_at(*scene, point, carried.get(), false);
        if (target)
            target->on_lb_up(point);
        if (carried) {
            // Closer than 20 pixels the object stays carried: click, move,
            // click again puts it down; a longer drag puts it down here.
            const float dx = static_cast<float>(point.x - press_point_.x);
            const float dy = static_cast<float>(point.y - press_point_.y);
            // From a press at (100, 100) to a release at (112, 116) the distances are 12 and 16,
            // which makes exactly 20, so the object is put down.
            if (!object_kept_ && std::sqrt(dx * dx + dy * dy) >= 20.0f)
                release_it = release_object_in_hand();
        } else {
            release_it = true;
        }
    } else {
        // Reached unused when the item came into the hand after the press, as in a drag out of the
        // inventory; the release then uses it.
        if (!used)
            use_item_on_target();
        release_it = true;
    }
    object_kept_ = false;
    pressed_object_.reset();
    if (release_it)
        object_in_hand_.reset();
}

// Starts carrying a scene object. The state name is stored before the in-hand state replaces it,
// because release_object_in_hand restores the object from it.
void KelvaneSceneInputHandler::pick_up(const std::shared_ptr<ObjectInHandSceneObject>& object)
{
    object_state_before_take_ = object->state_name();
    object->set_state(ObjectInHandSceneObject::in_hand_state());
    object_in_hand_ = object;
    press_point_ = {x(), y()};
    const Kiln::IntPoint at = object->rounded_position();
    // This offset stays in use only without a renderable. With one it becomes half the picture's
    // size: a 60 by 40 picture gives (30, 20), and with the cursor at (200, 100) it is drawn at
    // (170, 80).
    grab_offset_ = {x() - at.x, y() - at.y};
    if (const auto renderable = object->renderable()) {
        // Drawn above everything in its layer and centred on the cursor.
        renderable->set_deep_level(std::numeric_limits<std::int32_t>::max());
        const IntSize size = renderable->dimensions();
        grab_offset_ = {size.width / 2, size.height / 2};
        renderable->set_position(Kiln::IntPoint{x() - grab_offset_.x, y() - grab_offset_.y});
    }
}

// Returns true once the object has left the carried state and false if it must stay in hand. The
// caller clears object_in_hand_, since this method leaves it set.
bool KelvaneSceneInputHandler::release_object_in_hand()
{
    if (object_fly_back_renderable_) {
        object_fly_back_renderable_->remove();
        object_fly_back_renderable_.reset();
    }
    const std::shared_ptr<ObjectInHandSceneObject> object = object_in_hand_.lock();
    // use_on_objects goes first and can refuse the release; the object's state is not touched in
    // that case.
    if (!object || !object->use_on_objects())
        return false;
    const std::shared_ptr<SceneObjectRenderableInterface> renderable = object->renderable();
    if (!renderable) {
        // Nothing to move or fly; it still leaves the carried state.
        object->set_state(object_state_before_take_);
        return true;
    }
    // Taken before the state changes, while the renderable is still the one that followed the
    // cursor.
    const Kiln::IntPoint from = renderable->position();
    // An object that needn't go back stays where it was dropped, and that position is marked to be
    // saved.
    if (!object->place_back()) {
        object->set_int_position(math::Point2<int>{from.x, from.y});
        object->set_position_saveable(true);
        object->set_state(object_state_before_take_);
        return true;
    }
    // Carrying moved only the renderable, so the object's own position still says where it came
    // from and serves as the end of the flight.
    const Kiln::IntPoint home = object->rounded_position();
    const int level = renderable->deep_level();
    object->set_state(object_state_before_take_);
    // The change of state may have made a new renderable.
    const std::shared_ptr<SceneObjectRenderableInterface> now = object->renderable();
    if (!now || !now->is_visible())
        return true;
    object_fly_back_renderable_ = std::make_shared<ObjectInHandFlyBackRenderable>(now, math::Point2<int>{from.x, from.y},
                                                                                  math::Point2<int>{home.x, home.y});
    // The flight may already be over when it is built, and then it is not added to the scene.
    // Otherwise it takes the carried picture's deep level, so it stays above its layer on the way
    // home.
    if (!object_fly_back_renderable_->is_removed()) {
        object_fly_back_renderable_->set_deep_level(level);
        logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(object_fly_back_renderable_, 2, 3));
    }
    return true;
}

void KelvaneSceneInputHandler::on_miss_click() { play_sound("miss_click"); }

// The item in hand.

std::shared_ptr<InventorySlotGameObjectFace> KelvaneSceneInputHandler::item_in_hand() const { return item_in_hand_; }

std::shared_ptr<InventorySlotGameObjectFace> KelvaneSceneInputHandler::item_flying_back() const
{
    // Checks for removal itself, because a finished flight is dropped only in the next on_update.
    if (fly_back_renderable_ && !fly_back_renderable_->is_removed())
        return flying_back_item_;
    return {};
}

std::shared_ptr<InventoryItemFlyBackRenderable> KelvaneSceneInputHandler::make_item_fly_back_renderable(
    const std::shared_ptr<Kiln::Image>& image, const math::Point2<int>& start,
    const std::shared_ptr<InventoryGameObject>& inventory, const std::string& item_name)
{
    return std::make_shared<InventoryItemFlyBackRenderable>(image, start, inventory, item_name);
}

std::shared_ptr<Kiln::Image> KelvaneSceneInputHandler::in_hand_image() const
{
    return in_hand_renderable_ ? in_hand_renderable_->in_hand_image() : nullptr;
}

// Replaces whatever was held. The old renderable is removed first so that two items are never
// drawn at the cursor.
void KelvaneSceneInputHandler::set_item_in_hand(const std::shared_ptr<InventoryItemGameObject>& item)
{
    if (in_hand_renderable_)
        in_hand_renderable_->remove();
    item_in_hand_ = item;
    if (std::dynamic_pointer_cast<GlobalInventoryItemGameObject>(item))
        in_hand_renderable_ = std::make_shared<GlobalInventoryItemInHandRenderable>(item, this, contour_for_item_in_hand_);
    else
        in_hand_renderable_ = std::make_shared<InventoryItemInHandRenderable>(item, this, contour_for_item_in_hand_);
    if (scene())
        logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(in_hand_renderable_, 2, 3));
}

void KelvaneSceneInputHandler::reset_item_in_hand(bool fly_back)
{
    // A new reset cuts short a flight still under way; at most one item flies back at a time.
    flying_back_item_.reset();
    if (fly_back_renderable_) {
        fly_back_renderable_->remove();
        fly_back_renderable_.reset();
    }
    if (in_hand_renderable_) {
        // The picture must be fetched before the renderable is removed below. Without a picture, a
        // game or an inventory to fly to, the item simply disappears from the cursor.
        const std::shared_ptr<Kiln::Image> image = fly_back ? in_hand_renderable_->in_hand_image() : nullptr;
        const logic::BaseGame* game = scene() ? scene()->game() : nullptr;
        const auto inventory =
            image && game ? std::dynamic_pointer_cast<InventoryGameObject>(find_inventory_game_object(*game)) : nullptr;
        if (inventory && item_in_hand_) {
            // Starts where the picture was drawn, centred on the cursor: at (300, 200) a 64 by 48
            // image starts at (268, 176).
            const math::Point2<int> start{x() - image->GetWidth() / 2, y() - image->GetHeight() / 2};
            fly_back_renderable_ = make_item_fly_back_renderable(image, start, inventory, item_in_hand_->name());
            // Only a flight that really starts is added, remembered and given its sound.
            if (fly_back_renderable_ && !fly_back_renderable_->is_removed()) {
                logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(fly_back_renderable_, 2, 3));
                flying_back_item_ = item_in_hand_;
                play_sound("item_in_hand_fly_back");
            }
        }
        in_hand_renderable_->remove();
        in_hand_renderable_.reset();
    }
    // Cleared last, since the flight above needs both the item and its name.
    item_in_hand_.reset();
    item_target_.reset();
}

void KelvaneSceneInputHandler::show_target_hint(bool remove)
{
    if (remove) {
        if (target_hint_renderable_) {
            target_hint_renderable_->remove();
            target_hint_renderable_.reset();
        }
        return;
    }
    // A hint already on show is left alone, so repeated moves over one target don't restart it or
    // its sound.
    if (target_hint_renderable_ || !item_in_hand_)
        return;
    const std::shared_ptr<MaterialSceneObject> target = item_target_.lock();
    if (!target)
        return;
    // Only a target for which the item has a non-empty action list of its own earns a hint.
    // Containers and exits that are targets merely by their kind get none.
    const auto entry = item_in_hand_->target_actions().find(target->name());
    if (entry == item_in_hand_->target_actions().end() || entry->second.empty())
        return;
    const logic::BaseGame* game = scene() ? scene()->game() : nullptr;
    std::shared_ptr<Kiln::Image> picture =
        game ? inventory_resources().game_image(*game, "game/item_in_hand_target_hint") : nullptr;
    target_hint_renderable_ =
        std::make_shared<ItemInHandTargetHintRenderable>(0.35f, math::Point2<int>{x(), y()}, std::move(picture));
    target_hint_renderable_->set_deep_level(2147483647);
    if (in_hand_renderable_)
        in_hand_renderable_->pulse();
    logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(target_hint_renderable_, 0, 0));
    play_sound("item_in_hand_target_hint");
}

// Finds the target for the current cursor position and, when it changed, runs the item's leave
// actions for the old one and then its over actions for the new one.
void KelvaneSceneInputHandler::track_target()
{
    const std::shared_ptr<MaterialSceneObject> previous = item_target_.lock();
    const std::shared_ptr<MaterialSceneObject> next = find_object_for_use_item_in_hand();
    // Updated on every move, even when the target is unchanged or busy. A container counts as a
    // target for clicks but doesn't give the item its over-target look.
    if (in_hand_renderable_)
        in_hand_renderable_->set_over_target(next && !dynamic_cast<const ContainerSceneObjectFace*>(next.get()));
    if (next == previous)
        return;
    KelvaneSceneFace* scene = kelvane_scene();
    // While either object is moving or fading the stored target stays, so neither leave nor over
    // actions run; a later move compares again.
    if (object_busy(scene, next.get(), false) || object_busy(scene, previous.get(), false))
        return;
    item_target_ = next;
    const InventorySlotGameObject* item = item_in_hand_.get();
    if (!item || !scene)
        return;
    if (previous) {
        const auto found = item->leave_actions().find(previous->name());
        if (found != item->leave_actions().end())
            dispatch_custom_actions(found->second, scene);
    }
    // The hand is checked again because the leave actions just dispatched may have emptied it.
    if (next && item_in_hand_) {
        const auto found = item_in_hand_->over_actions().find(next->name());
        if (found != item_in_hand_->over_actions().end())
            dispatch_custom_actions(found->second, scene);
    }
}

// Gathers three kinds of candidates: objects named in the item's target actions, enabled
// containers, and objects whose actions change the scene. Of those that the item's picture touches
// and that aren't covered, the one with its centre nearest the cursor is chosen, with the item's
// own targets preferred.
std::shared_ptr<MaterialSceneObject> KelvaneSceneInputHandler::find_object_for_use_item_in_hand()
{
    talvo::ProfileBlock block("KelvaneSceneInputHandler::find_object_for_use_item_in_hand");
    KelvaneSceneFace* scene = kelvane_scene();
    if (!scene || !item_in_hand_)
        return {};
    const auto fader = find_default_container_fader(*scene);
    // Rejects null, hidden and unreachable objects, and those beneath the fader of an open
    // container.
    const auto usable = [&](const std::shared_ptr<RenderableSceneObjectFace>& object) {
        return object && object->shown() && above_container_fader(fader, object.get()) && object_reachable(*scene, object);
    };
    std::vector<std::shared_ptr<RenderableSceneObjectFace>> candidates;
    const auto& table = item_in_hand_->target_actions();
    for (const auto& [name, actions] : table) {
        std::shared_ptr<RenderableSceneObjectFace> object;
        // Names are resolved once and then kept as weak pointers, as this runs on every move with
        // an item in hand. A destroyed object is looked up again.
        const auto cached = target_cache_.find(name);
        if (cached != target_cache_.end() && !cached->second.expired()) {
            object = cached->second.lock();
        } else {
            // An empty answer is looked up again next time.
            object = find_ordered_object(*scene, name);
            target_cache_[name] = object;
        }
        // An inventory item lying in the scene is a target only while it can be taken. A null
        // object passes the cast harmlessly and is refused by usable.
        const auto* item = dynamic_cast<const InventoryItemSceneObjectFace*>(object.get());
        if (usable(object) && (!item || item->can_take()))
            candidates.push_back(object);
    }
    std::vector<std::shared_ptr<RenderableSceneObjectFace>> live;
    copy_ordered_objects_to_vector(live, *scene);
    for (const auto& object : live)
        if (enabled_container(object.get()) && usable(object))
            candidates.push_back(object);
    for (const auto& object : live) {
        const auto* material = dynamic_cast<const MaterialSceneObjectFace*>(object.get());
        std::string target_scene;
        if (material && usable(object) && any_change_scene_action(*material, scene, &target_scene))
            candidates.push_back(object);
    }
    if (candidates.empty())
        return {};
    const std::shared_ptr<Kiln::Image> image = in_hand_image();
    if (!image)
        return {};
    // Orders candidates from bottom to top. The sort is stable, so objects that rank equal keep
    // the order in which they were gathered.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        const auto* first = dynamic_cast<const logic::BaseSceneObject*>(a.get());
        const auto* second = dynamic_cast<const logic::BaseSceneObject*>(b.get());
        if (!first || !second)
            return a->deep_level() < b->deep_level();
        return scene_object_order_less(true, *first, *second);
    });
    const math::Point2<int> cursor{x(), y()};
    // The same centring that the fly-back uses, so the overlap is tested with the item's middle on
    // the cursor.
    const Kiln::IntPoint corner{cursor.x - image->GetWidth() / 2, cursor.y - image->GetHeight() / 2};
    std::shared_ptr<MaterialSceneObject> nearest;
    std::shared_ptr<MaterialSceneObject> nearest_own;
    float best = std::numeric_limits<float>::max();
    float best_own = std::numeric_limits<float>::max();
    // Walked from the top down. The distance tests below use a strict less-than, so of two equally
    // near objects the upper one wins.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const auto object = std::dynamic_pointer_cast<MaterialSceneObject>(*it);
        if (!object || !item_image_overlaps_object(*image, corner, *object) || !is_above_in_draw_order(live, *it))
            continue;
        Kiln::IntPoint top_left = object->rounded_position();
        int width = 0;
        int height = 0;
        if (const auto mask = object->input_mask()) {
            top_left = {top_left.x + object->mask_offset().x, top_left.y + object->mask_offset().y};
            width = mask->GetWidth();
            height = mask->GetHeight();
        } else {
            const auto size = object->dimensions();
            width = size.width;
            height = size.height;
        }
        // Measured from the centre of the mask or object: a 40 by 20 mask at (100, 50) has its
        // centre at (120, 60), and a cursor at (117, 56) is 5 away.
        const float dx = static_cast<float>(top_left.x + width / 2 - cursor.x);
        const float dy = static_cast<float>(top_left.y + height / 2 - cursor.y);
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < best) {
            best = distance;
            nearest = object;
        }
        // Kept apart from the overall best, so an own target at distance 30 beats a container at
        // distance 5.
        if (distance < best_own && table.count(object->name()) != 0) {
            best_own = distance;
            nearest_own = object;
        }
    }
    return nearest_own ? nearest_own : nearest;
}

// Uses the target stored by the last tracked move; the click itself doesn't search again.
void KelvaneSceneInputHandler::use_item_on_target() { use_item_in_hand(item_in_hand_, item_target_.lock()); }

// Applies the item to the target, or to empty space when the target is null. Containers and exits
// are dealt with first and return early; everything else runs the item's action table.
void KelvaneSceneInputHandler::use_item_in_hand(const std::shared_ptr<InventorySlotGameObjectFace>& held,
                                                const std::shared_ptr<logic::BaseSceneObject>& target)
{
    talvo::ProfileBlock block("KelvaneSceneInputHandler::use_item_in_hand");
    const auto item = std::dynamic_pointer_cast<InventorySlotGameObject>(held);
    KelvaneSceneFace* scene = kelvane_scene();
    if (!item || !scene)
        return;
    const auto* named = dynamic_cast<const RenderableSceneObjectFace*>(target.get());
    const std::string target_name = named ? named->name() : std::string();
    // The click on the scene's item is announced in addition to the use below, not in place of it.
    if (dynamic_cast<const InventoryItemSceneObjectFace*>(target.get())) {
        if (target->scene())
            logic::scene_object_dispatcher(*this).dispatch(logic::ObjectAction(actions::click_inventory_item, target));
    } else if (target) {
        if (dynamic_cast<const ContainerSceneObjectFace*>(target.get())) {
            // Opening a container is not a use: the item stays in hand, and a reset already
            // requested is called off.
            reset_pending_ = false;
            NamedProperties open("open_container");
            open.set_string_unchecked("name", target_name);
            dispatch_custom_actions(one_packet(open), scene);
            return;
        }
        const auto* material = dynamic_cast<const MaterialSceneObjectFace*>(target.get());
        std::string exit_scene;
        // An exit that the item has no actions for lets it travel along: it is taken from the
        // inventory with the exit's scene name, and then the exit's own actions run. An entry in
        // the item's table turns the exit into an ordinary target.
        if (material && any_change_scene_action(*material, scene, &exit_scene) &&
            item->target_actions().count(target_name) == 0) {
            NamedProperties take("take_from_inventory");
            take.set_string_unchecked("name", item->item_name());
            take.set_string_unchecked("scene_name", exit_scene);
            dispatch_custom_actions(one_packet(take), scene);
            // Held as a separate list, because running these actions may change the object's state
            // and with it the current actions.
            const ActionPackets exit_actions = material->current_state_actions();
            dispatch_custom_actions(exit_actions, scene);
            return;
        }
    }
    const auto game_object = std::static_pointer_cast<logic::BaseGameObject>(item);
    logic::scene_object_dispatcher(*this).dispatch(logic::UseItemAction(game_object, target));

    // Without a target the cursor position is added, so the text ends in "none&cursor_pos=120; 80"
    // for a click at (120, 80).
    std::string event = "inventory_item&name=" + statistics_name(item->item_name()) + "&action=use&on=";
    if (target)
        event += statistics_name(target_name);
    else
        event += "none&cursor_pos=" + std::to_string(x()) + "; " + std::to_string(y());
    send_statistics_event(event);

    // Set before the actions below are dispatched, so a reset_item_in_hand packet among them isn't
    // overwritten. A use on nothing always sends the item back with a flight; on a target the item
    // decides both whether it leaves the hand and whether it flies.
    reset_pending_ = !target || item->releases_after_use(target_name);
    reset_fly_back_ = reset_pending_ && (!target || item->flies_back_after_use(target_name));

    const auto& table = item->target_actions();
    // The target's own entry comes first and "default" stands in when there is none. With no
    // target, "default" is the only choice.
    auto entry = target ? table.find(target_name) : table.end();
    if (entry == table.end())
        entry = table.find("default");
    if (entry != table.end()) {
        // A copy, so the removal packet added below doesn't stay in the item's table. It goes at
        // the end, after the packets of the use itself.
        ActionPackets run = entry->second;
        if (target && item->removes_from_inventory(target_name)) {
            NamedProperties remove("remove_from_inventory");
            remove.set_string_unchecked("name", item->item_name());
            run.push_back(std::make_shared<NamedProperties>(remove));
        }
        dispatch_custom_actions(run, scene);
    }
    // Runs in addition to the entry above, with or without a target, but not for containers and
    // exits that returned early.
    const auto any_click = table.find("any_click");
    if (any_click != table.end()) {
        const ActionPackets run = any_click->second;
        dispatch_custom_actions(run, scene);
    }
}

} // namespace talvo::kiln_game::kv_engine
