// The hint search's chooser over the candidate groups of one scene, the
// script chooser, and the breadth-first search for the nearest scene with
// something to do.

#include "game/engine/interface/Hinter.h"

#include <algorithm>

#include "game/engine/interface/HintRenderables.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/PictureTests.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/ObjectInHandSceneObject.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/ScriptSceneObject.h"
#include "game/world/services/NecessaryObjectsByContourSceneObject.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/ObjectsCoverMask.h"
#include "game/world/services/SceneExitRectsHolder.h"
#include "studio/kiln/NamedProperties.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {
namespace {

using Face = std::shared_ptr<RenderableSceneObjectFace>;

// Five of Hinter's builders end here. The hint carries nothing but the object's name, so it does
// not record which step of the search chose it.
std::shared_ptr<BaseHintData> simple_hint(const std::string& name)
{
    auto hint = std::make_shared<SimpleHintData>();
    hint->add_name(name);
    return hint;
}

// The kind becomes the packet's own name and the object's name travels inside it as a property.
// The hint's text is the object's name too, so a description of this hint does not show the kind.
std::shared_ptr<BaseHintData> lua_hint(const std::string& kind, const std::string& name)
{
    auto packet = std::make_shared<NamedProperties>(kind);
    packet->set_string_unchecked("name", name);
    auto hint = std::make_shared<DispatchActionsHintData>();
    hint->set_packets(ActionPackets{packet});
    hint->set_text(name);
    return hint;
}

// A neighbour that was never visited.
class EmptyHintData : public BaseHintData {
public:
    // Applying has nothing to do and reports success. In the search of other scenes this hint
    // counts by being non-null, which stops the search, and by its text, which the returned marker
    // hint takes over.
    bool apply(KelvaneSceneFace&) override { return true; }
    std::string describe() override { return "not_visited_scene"; }
};

// Actions wait for the scene to start.
class PrestartActionsHintData : public BaseHintData {
public:
    bool apply(KelvaneSceneFace&) override { return true; }
    std::string describe() override { return "prestart_actions"; }
};

// A mini game of the scene can be completed.
class ActiveMiniGameInOtherSceneHintData : public BaseHintData {
public:
    explicit ActiveMiniGameInOtherSceneHintData(std::string name) : name_(std::move(name)) {}
    bool apply(KelvaneSceneFace&) override { return true; }
    std::string describe() override { return "minigame(" + name_ + ")"; }

private:
    std::string name_;
};

// The markers on the way towards another scene.
class HintRenderableHintData : public BaseHintData {
public:
    HintRenderableHintData(std::string text, std::vector<std::shared_ptr<BaseHintRenderable>> markers)
        : text_(std::move(text)), markers_(std::move(markers))
    {
    }
    bool apply(KelvaneSceneFace& scene) override
    {
        // The markers go to the game's hint object; without one nothing is shown and the result is
        // false. Empty markers are skipped singly: of two markers with one empty, the other is
        // still added and the result is true.
        HintGameObject* owner = find_hint_object(scene.game());
        bool shown = false;
        for (const auto& marker : markers_) {
            if (!marker || !owner)
                continue;
            owner->add_hint_renderable(marker, 1, false, false);
            shown = true;
        }
        // Played after the loop, so several markers still make one sound, and none is heard when
        // nothing was added.
        if (shown)
            play_sound("hint_exits");
        return shown;
    }
    std::string describe() override { return text_; }

private:
    std::string text_;
    std::vector<std::shared_ptr<BaseHintRenderable>> markers_;
};

// What the groups share about one scene while it is searched.
class SceneView {
public:
    // The view keeps a reference, so it must not outlive the scene. The draw order and the open
    // container are read once here, and later changes in the scene do not reach them. kelvane_ is
    // null for other kinds of scene, so its users have to test it.
    explicit SceneView(KelvaneSceneFace& scene) : scene_(scene), kelvane_(dynamic_cast<KelvaneScene*>(&scene))
    {
        copy_ordered_objects_to_vector(ordered_, scene);
        open_ = open_container(scene);
        if (!scene.game() && kelvane_ && kelvane_->has_services())
            mask_ = dynamic_cast<const ObjectsCoverMask*>(&kelvane_->cover_mask());
    }

    KelvaneSceneFace& scene() const { return scene_; }
    KelvaneScene* kelvane() const { return kelvane_; }
    const std::vector<Face>& ordered() const { return ordered_; }
    bool container_open() const { return open_ != nullptr; }

    bool fits(const std::string& name) const { return in_open_container(open_, name); }
    bool reachable(const Face& object) const { return object_reachable(scene_, object); }
    // The live test of the draw order on an attached scene, the cover mask
    // recorded when it was left otherwise.
    bool uncovered(const Face& object) const
    {
        // A scene without a game and without a recorded mask counts every object as uncovered;
        // with a mask, only the names it holds pass.
        if (scene_.game())
            return is_above_in_draw_order(ordered_, object);
        return !mask_ || mask_->contains(object->name());
    }
    // The first visible, enabled container in draw order that shows the
    // name among its items.
    Face holding_container(const std::string& name) const
    {
        for (const Face& object : ordered_) {
            const auto* container = dynamic_cast<const ContainerSceneObjectFace*>(object.get());
            if (!container || !object->visible())
                continue;
            // The enabled test applies just to the engine's own container class. A container known
            // only by its interface is accepted on visibility and contents alone.
            const auto* engine = dynamic_cast<const ContainerSceneObject*>(object.get());
            if (engine && !engine->enabled())
                continue;
            if (container->contains_item(name) && !container->is_hidden_item(name))
                return object;
        }
        return nullptr;
    }
    // The object in the scene's object order.
    template <class T>
    std::vector<std::shared_ptr<T>> objects_of() const
    {
        // The scene's object order is kept and objects of other classes are dropped. The pointers
        // share ownership, so candidates stay alive while they are being tried.
        std::vector<std::shared_ptr<T>> out;
        for (std::size_t i = 0; i < scene_.object_count(); ++i)
            if (auto typed = std::dynamic_pointer_cast<T>(scene_.object_at(i)))
                out.push_back(std::move(typed));
        return out;
    }

private:
    KelvaneSceneFace& scene_;
    KelvaneScene* kelvane_;
    std::vector<Face> ordered_;
    std::shared_ptr<ContainerSceneObjectFace> open_;
    const ObjectsCoverMask* mask_ = nullptr;
};

// Draws candidates at random until one qualifies; each is tried once.
template <class T, class Test>
std::shared_ptr<T> random_trial(std::vector<std::shared_ptr<T>> candidates, Test qualifies)
{
    // The vector was taken by value, so erasing leaves the caller's list alone, and the loop
    // condition keeps the size given to random_index at 1 or more. With three candidates where one
    // qualifies, the test runs one to three times; the first success ends the draw, so a side
    // effect of that test belongs to the returned candidate.
    while (!candidates.empty()) {
        const std::size_t index = random_index(candidates.size());
        if (qualifies(candidates[index]))
            return candidates[index];
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return nullptr;
}

bool is_placeholder(const RenderableSceneObjectFace& object)
{
    // An input mask settles the matter first: a 1 by 1 object with a mask can still be clicked
    // through it and is no placeholder. Without a mask, exactly 1 by 1 counts, so 1 by 2 does not.
    // An object without known dimensions is not a placeholder either.
    const auto* material = dynamic_cast<const MaterialSceneObjectFace*>(&object);
    if (material && material->input_mask())
        return false;
    const auto* renderable = dynamic_cast<const RenderableSceneObject*>(&object);
    return renderable && renderable->dimensions().width == 1 && renderable->dimensions().height == 1;
}

std::shared_ptr<logic::BaseSceneObject> as_object(const Face& face)
{
    return std::dynamic_pointer_cast<logic::BaseSceneObject>(face);
}

} // namespace

// --- Hinter --------------------------------------------------------------------------

std::shared_ptr<BaseHintData> Hinter::find_hint(KelvaneSceneFace& scene, InventoryGameObject* inventory)
{
    // The steps below are ordered by priority, and the first one with a match returns at once, so
    // moving a step changes which hint wins. What the builder gives is returned as it is: a
    // chooser whose builder answers null ends the search there, and later steps are not tried.
    // Steps 1, 2, 3 and 5 choose at random, while the others take the first match in their order.
    const SceneView view(scene);
    KelvaneSceneFace* const here = &scene;

    // 1. The objects of the find-by-name list.
    if (const auto list =
            std::dynamic_pointer_cast<NecessaryObjectsByNameSceneObject>(find_necessary_objects_by_name(scene))) {
        // An item qualifies when it is still on the list, can be reached and is either visible
        // itself or shown as an item by a visible container. Items of the multi kind are left out
        // even when their name is listed.
        const auto found = random_trial(view.objects_of<ItemByNameSceneObject>(), [&](const auto& item) {
            const Face face = item;
            return !dynamic_cast<const MultiItemByNameSceneObject*>(item.get()) && view.fits(item->name()) &&
                   view.reachable(face) && list->find_listed_entry(item.get()) && view.uncovered(face) &&
                   (item->visible() || view.holding_container(item->name()));
        });
        if (found)
            return item_by_name_hint(found->name());
    }

    // 2. The objects of the find-by-silhouette list.
    if (const auto list =
            std::dynamic_pointer_cast<NecessaryObjectsByContourSceneObject>(find_necessary_objects_by_contour(scene))) {
        const auto found = random_trial(view.objects_of<ItemByContourSceneObject>(), [&](const auto& item) {
            const Face face = item;
            return view.fits(item->name()) && view.reachable(face) && find_listed_contour_object(*list, item) != nullptr &&
                   view.uncovered(face);
        });
        if (found)
            return item_by_contour_hint(found->name());
    }

    // 3. Inventory items lying in the scene.
    {
        // Being takeable is not enough: the item must also be visible or shown by a container, and
        // a placeholder is refused because pointing at it would show the player nothing to pick
        // up.
        const auto found = random_trial(view.objects_of<InventoryItemSceneObjectFace>(), [&](const auto& item) {
            const Face face = item;
            const bool takeable = item->can_take() && (item->visible() || view.holding_container(item->name()) != nullptr);
            return takeable && !is_placeholder(*item) && view.fits(item->name()) && view.reachable(face) &&
                   view.uncovered(face);
        });
        if (found)
            return inventory_item_on_scene_hint(found->name());
    }

    // 4. The inventory's items on their targets.
    if (inventory) {
        // Slots are tried from 0 upwards and empty ones are skipped. The first slot with a usable
        // target wins, so an item in slot 0 hides a match in slot 3.
        for (std::size_t slot = 0; slot < inventory->slots_count(); ++slot) {
            const InventoryGameObject::Item item = inventory->item_at(static_cast<int>(slot));
            if (!item)
                continue;
            for (const auto& [target_name, packets] : item->target_actions()) {
                if (!view.fits(target_name))
                    continue;
                const Face target = find_ordered_object(scene, target_name);
                // A target named by the item may be absent from this scene, which the null test
                // covers. The packets belong to the inventory item, not to the target, and are
                // checked against the scene being searched.
                if (!target || !view.reachable(target) || !has_hint_action(packets, here))
                    continue;
                if (const auto* takeable = dynamic_cast<const InventoryItemSceneObjectFace*>(target.get())) {
                    // The guard empties the name on every way out, a throwing
                    // condition included.
                    const AssumedItemInHand assumed(item->name());
                    // A target that can itself be taken is asked while the inventory item counts
                    // as the one in hand, so a condition that depends on the held item can pass.
                    // The guard ends with this block, and the checks below run without that
                    // assumption.
                    if (!takeable->can_take())
                        continue;
                }
                const Face shown = target->visible() ? target : view.holding_container(target_name);
                if (!shown || !view.uncovered(shown))
                    continue;
                return inventory_item_on_target_hint(static_cast<int>(slot), as_object(shown));
            }
        }
    }

    // 5. Objects to carry to their targets; an open close-up is not looked at.
    {
        // Filled by the test below, because random_trial returns the carried object alone. It is
        // written just before the test succeeds and a success stops the draw, so it always matches
        // the object found.
        Face use_target;
        const auto found = random_trial(view.objects_of<ObjectInHandSceneObject>(), [&](const auto& object) {
            if (!object->visible() || !object->can_take())
                return false;
            std::vector<std::string> names;
            object->target_names(names);
            // The names are tried in the order the object lists them. One without a hint action,
            // or whose target is missing or invisible, is passed over, and the next may still
            // qualify the object.
            for (const std::string& name : names) {
                if (!object->has_hint_action(name))
                    continue;
                const Face target = find_ordered_object(scene, name);
                if (target && target->visible()) {
                    use_target = target;
                    return true;
                }
            }
            return false;
        });
        if (found)
            return object_in_hand_hint(found, as_object(use_target));
    }

    // 6. Objects that lead to another scene and blink to say so.
    for (const Face& object : view.ordered()) {
        const auto* material = dynamic_cast<const MaterialSceneObject*>(object.get());
        // Objects of other classes get a null blink here and are dropped by the next test, which
        // is why material can be dereferenced further down without a check.
        const auto blink = material ? material->blink_data() : nullptr;
        if (!blink || blink->blink_type != "hos" || !object->visible() || !view.fits(object->name()) ||
            !view.reachable(object) || !view.uncovered(object))
            continue;
        // The blink alone is not enough: the object must also have an action that changes the
        // scene. If it has none the loop goes on, and the object may still be chosen in step 8.
        if (any_change_scene_action(*material, here))
            return scene_change_object_hint(object->name());
    }

    // 7. The scene's own hint actions.
    if (const KelvaneScene* kelvane = view.kelvane()) {
        // An active mini game silences these actions, since they speak for the scene as a whole.
        if (!scene.active_mini_game() && has_hint_action(kelvane->on_hint_actions(), here)) {
            auto hint = std::make_shared<DispatchActionsHintData>();
            const ActionPacketList& list = kelvane->on_hint_actions();
            // The list is copied into the hint's own container, so the hint does not depend on the
            // scene's list staying unchanged.
            hint->set_packets(ActionPackets(list.begin(), list.end()));
            hint->set_text("on_hint_actions");
            return hint;
        }
    }

    // 8. Objects whose current state has an action to point at.
    for (const Face& object : view.ordered()) {
        // Containers are left out as candidates of their own, but one can still be the object
        // pointed at when it holds the candidate.
        const auto* material = dynamic_cast<const MaterialSceneObjectFace*>(object.get());
        if (!material || dynamic_cast<const ContainerSceneObjectFace*>(object.get()) || !view.fits(object->name()) ||
            !view.reachable(object) || !has_hint_action(material->current_state_actions(), here))
            continue;
        const Face shown = object->visible() ? object : view.holding_container(object->name());
        if (!shown || !view.uncovered(shown))
            continue;
        // A visible object is named directly. For a hidden one the hint names both: a coin shown
        // by an open box gives the container "box" and the item "coin".
        if (shown == object)
            return object_actions_hint(object->name());
        return item_in_container_hint(shown->name(), object->name());
    }
    return nullptr;
}

std::shared_ptr<BaseHintData> Hinter::item_by_name_hint(const std::string& name) { return simple_hint(name); }

std::shared_ptr<BaseHintData> Hinter::item_by_contour_hint(const std::string& name) { return simple_hint(name); }

std::shared_ptr<BaseHintData> Hinter::inventory_item_on_scene_hint(const std::string& name) { return simple_hint(name); }

std::shared_ptr<BaseHintData> Hinter::inventory_item_on_target_hint(int slot, std::shared_ptr<logic::BaseSceneObject> target)
{
    auto hint = std::make_shared<InventoryItemOnTargetHintData>();
    hint->set_slot(slot);
    hint->set_target(std::move(target));
    return hint;
}

std::shared_ptr<BaseHintData> Hinter::object_in_hand_hint(std::shared_ptr<logic::BaseSceneObject> object,
                                                          std::shared_ptr<logic::BaseSceneObject> target)
{
    auto hint = std::make_shared<UseObjectInHandHintData>();
    hint->set_object(std::move(object));
    hint->set_target(std::move(target));
    return hint;
}

std::shared_ptr<BaseHintData> Hinter::scene_change_object_hint(const std::string& name) { return simple_hint(name); }

std::shared_ptr<BaseHintData> Hinter::item_in_container_hint(const std::string& container, const std::string& name)
{
    auto hint = std::make_shared<ItemInContainerHintData>();
    // The container goes in as the hint's name, because it is what can be seen, and the hidden
    // item is kept apart. Swapping the two would point at an object that is not visible.
    hint->add_name(container);
    hint->set_item_name(name);
    return hint;
}

std::shared_ptr<BaseHintData> Hinter::object_actions_hint(const std::string& name) { return simple_hint(name); }

std::shared_ptr<BaseHintData> Hinter::find_hint_in_nearest_scene(KelvaneSceneFace& scene, InventoryGameObject* inventory,
                                                                 std::string& found_scene)
{
    // The namespace is spelled out because the bare name would find this method instead of the
    // free function. Passing *this makes the other scenes be searched with the builders of this
    // same chooser.
    return kv_engine::find_hint_in_nearest_scene(scene, inventory, *this, found_scene);
}

// --- LuaHinter -----------------------------------------------------------------------

std::shared_ptr<BaseHintData> LuaHinter::item_by_name_hint(const std::string& name)
{
    return lua_hint("lua_item_by_name_hint", name);
}

// This chooser answers two kinds of hint, and the builders that return null produce nothing for
// theirs.
std::shared_ptr<BaseHintData> LuaHinter::item_by_contour_hint(const std::string&) { return nullptr; }

std::shared_ptr<BaseHintData> LuaHinter::inventory_item_on_scene_hint(const std::string& name)
{
    return lua_hint("lua_inventory_item_on_scene_hint", name);
}

std::shared_ptr<BaseHintData> LuaHinter::inventory_item_on_target_hint(int, std::shared_ptr<logic::BaseSceneObject>)
{
    return nullptr;
}

std::shared_ptr<BaseHintData> LuaHinter::object_in_hand_hint(std::shared_ptr<logic::BaseSceneObject>,
                                                             std::shared_ptr<logic::BaseSceneObject>)
{
    return nullptr;
}

std::shared_ptr<BaseHintData> LuaHinter::scene_change_object_hint(const std::string&) { return nullptr; }

std::shared_ptr<BaseHintData> LuaHinter::item_in_container_hint(const std::string&, const std::string&) { return nullptr; }

std::shared_ptr<BaseHintData> LuaHinter::object_actions_hint(const std::string&) { return nullptr; }

// --- the nearest scene ---------------------------------------------------------------

void get_next_scenes(KelvaneSceneFace& scene, NextScenes& next, KelvaneGame& game, const std::set<std::string>& visited,
                     bool with_markers)
{
    talvo::ProfileBlock block("get_next_scenes");
    const SceneView view(scene);
    for (const Face& object : view.ordered()) {
        const auto* material = dynamic_cast<const MaterialSceneObject*>(object.get());
        if (!material || !object->visible())
            continue;
        std::string target;
        bool leads = false;
        // The first packet that changes the scene decides the target; later packets of the same
        // state are not looked at, so one object gives at most one way out.
        for (const auto& packet : material->current_state_actions()) {
            if (packet && have_change_scene_action(*packet, &scene, &target)) {
                leads = true;
                break;
            }
        }
        // Tested after the packets because the target must be known before it can be compared with
        // the visited names. The caller's set is only read here, and adding the new names to it is
        // left to the caller.
        if (!leads || visited.count(target) || !view.fits(object->name()) || !view.reachable(object) ||
            !is_above_in_draw_order(view.ordered(), object))
            continue;
        auto entry = std::make_shared<NextSceneData>();
        entry->scene_name = target;
        // Without markers the entry still records the scene, which is all the search needs beyond
        // the first step. The marker sits at the object's hint point and uses its cursor.
        if (with_markers)
            if (const auto* renderable = dynamic_cast<const RenderableSceneObject*>(object.get()))
                entry->marker = make_exit_marker(game, scene_object_hint_point(*renderable), material->cursor());
        next[target] = entry;
    }

    KelvaneScene* kelvane = view.kelvane();
    // An open container or an active mini game stands in front of the scene's exits, so then only
    // the objects found above count. The null test of kelvane must come before its services and
    // exits are used.
    if (view.container_open() || scene.active_mini_game() || !kelvane || !kelvane->has_services())
        return;
    const auto* exits = dynamic_cast<const SceneExitRectsHolder*>(&kelvane->exit_rects());
    if (!exits)
        return;
    for (const auto& [name, data] : exits->rects()) {
        // An exit without a target scene leads nowhere and is skipped, as is one that is not live
        // at the moment.
        if (!data || data->exit_to_scene.empty() || visited.count(data->exit_to_scene) || !exits->is_live(name))
            continue;
        auto entry = std::make_shared<NextSceneData>();
        entry->scene_name = data->exit_to_scene;
        if (with_markers) {
            const Rect rect = exits->rect(name);
            // The marker sits at the middle of the exit rectangle, shifted by the exit's own
            // offset. With left 100, right 201 and an offset of -10, x is 301 / 2 = 150 in whole
            // numbers, then 140.
            const math::Point2<int> at{(rect.left + rect.right) / 2 + data->hint_offset.x,
                                       (rect.top + rect.bottom) / 2 + data->hint_offset.y};
            entry->marker = make_exit_marker(game, at, data->cursor);
        }
        next[data->exit_to_scene] = entry;
    }
}

std::shared_ptr<BaseHintData> hint_for_scene(const std::string& name, KelvaneGame& game, InventoryGameObject* inventory,
                                             Hinter& hinter)
{
    // A scene missing from the visited ones counts as something to do, so the search stops at the
    // first such neighbour. The tests that follow can therefore rely on an existing scene.
    const auto scene = std::dynamic_pointer_cast<KelvaneSceneFace>(game.visited_scene(name));
    if (!scene)
        return std::make_shared<EmptyHintData>();
    KelvaneGame::Packets waiting;
    // Stored actions alone are not enough: at least one must qualify as a hint action for that
    // scene, otherwise the checks go on.
    if (game.stored_actions(name, waiting) && has_hint_action(waiting, scene.get()))
        return std::make_shared<PrestartActionsHintData>();
    if (const auto* kelvane = dynamic_cast<const KelvaneScene*>(scene.get())) {
        for (const auto& weak : kelvane->script_objects()) {
            // Script objects are held weakly, so one that has gone yields null and is skipped. The
            // first script whose mini game can complete gives the hint, with the name it wrote.
            const auto script = std::dynamic_pointer_cast<LuaScriptSceneObject>(weak.lock());
            std::string mini_game;
            if (script && script->mini_game_can_complete(mini_game))
                return std::make_shared<ActiveMiniGameInOtherSceneHintData>(mini_game);
        }
    }
    return hinter.find_hint(*scene, inventory);
}

std::shared_ptr<BaseHintData> find_hint_in_nearest_scene(KelvaneSceneFace& current, InventoryGameObject* inventory,
                                                         Hinter& hinter, std::string& found_scene)
{
    talvo::ProfileBlock block("find_hint_in_nearest_scene");
    // The scene must belong to a running game, since visited scenes and markers come from it.
    // Otherwise the result is null and found_scene stays as it was.
    auto* game = dynamic_cast<KelvaneGame*>(current.game());
    if (!game)
        return nullptr;
    std::set<std::string> visited{current.name()};
    NextScenes next;
    // Markers are made for this first step only, because the player can follow nothing but the
    // ways out of the current scene.
    get_next_scenes(current, next, *game, visited, true);

    std::shared_ptr<BaseHintData> hint;
    std::shared_ptr<NextSceneData> entry;
    // The scenes reached so far, grouped by the first step that led to them, so a hit far away can
    // be traced back to an exit of the current scene.
    std::map<std::string, std::vector<std::string>> frontiers;
    // Direct neighbours are asked in name order. A hit breaks off with frontiers half filled,
    // which does no harm because the loop below is then skipped.
    for (const auto& [name, data] : next) {
        hint = hint_for_scene(name, *game, inventory, hinter);
        if (hint) {
            found_scene = name;
            entry = data;
            break;
        }
        frontiers[name] = {name};
    }

    // Each round carries every branch one step further and asks the new scenes at once. If the
    // current scene leads to B and C, B to D and C to E, the first round asks D, then E, and a hit
    // in E is shown by the marker towards C.
    while (!hint) {
        bool grew = false;
        for (auto& [first, list] : frontiers) {
            std::vector<std::string> expanded;
            for (const std::string& name : list) {
                const auto scene = std::dynamic_pointer_cast<KelvaneSceneFace>(game->visited_scene(name));
                if (!scene)
                    continue;
                NextScenes further;
                get_next_scenes(*scene, further, *game, visited, false);
                for (const auto& [further_name, data] : further) {
                    // Marked as soon as it is found, so the next scene expanded, in this branch or
                    // another, does not add it again. This also ends the search where scenes lead
                    // back to each other.
                    visited.insert(further_name);
                    expanded.push_back(further_name);
                }
            }
            list = std::move(expanded);
            // A branch that ran dry stays in the map with an empty list and costs nothing in later
            // rounds.
            if (list.empty())
                continue;
            grew = true;
            for (const std::string& name : list) {
                hint = hint_for_scene(name, *game, inventory, hinter);
                if (hint) {
                    found_scene = name;
                    // The entry comes from the first step, not from the scene with the hint:
                    // entries made further out carry no marker.
                    entry = next[first];
                    break;
                }
            }
            if (hint)
                break;
        }
        // No branch found a new scene, so everything within reach was asked without result. After
        // a hit grew is already true, so this return cannot discard one.
        if (!grew)
            return nullptr;
    }
    // found_scene is already written at this point, so a caller can receive a scene name together
    // with a null hint.
    if (!entry || !entry->marker)
        return nullptr;
    // The text describes what there is to do in the scene found, while the marker shows the way
    // out of the current one.
    return std::make_shared<HintRenderableHintData>(hint->describe(),
                                                    std::vector<std::shared_ptr<BaseHintRenderable>>{entry->marker});
}

} // namespace talvo::kiln_game::kv_engine
