// The scene's action handler: the clicks and takes of its objects and the
// custom actions of the scene's kinds. Parameters that a kind requires make
// it do nothing when missing (or empty, where a name is needed); objects are
// looked up when the action runs and a missing one is skipped.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionLists.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/logic/InventoryChapters.h"
#include "game/logic/MiniGameCreation.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/scene/ChangeableSpots.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/scene/SceneUtilities.h"
#include "game/world/scene/ScriptSceneObject.h"
#include "scripting/wrappers/LuaSceneCalls.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/controls/EditorSelecters.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The lock covers reading and replacing the pointer, not the use of what it points to, so whoever
// installs the parts must keep them alive while scene actions can still run.
std::mutex parts_lock;
SceneActionParts* action_parts = nullptr;

using ObjectPtr = std::shared_ptr<logic::BaseSceneObject>;

// The parameter's text when the packet has it (and, with non_empty, when it
// is not empty).
bool text(const NamedProperties& packet, const char* key, std::string& out, bool non_empty = false)
{
    // With non_empty an empty value is refused, yet out has been handed over for writing by then,
    // so a caller that needs the name must go by the result and not by out.
    return packet.get_string(key, out) && !(non_empty && out.empty());
}

// When the packet lacks the key, out keeps its value. Callers rely on this: they preset 0 and
// ignore the result for an optional time, or test the result for a required one.
bool number(const NamedProperties& packet, const char* key, float& out)
{
    std::string value;
    if (!packet.get_string(key, value))
        return false;
    // A text that is present counts as a number whatever it holds; text_to_float alone decides
    // what a malformed one becomes.
    out = talvo::properties::text_to_float(value);
    return true;
}

bool flag(const NamedProperties& packet, const char* key, bool& out) { return packet.get_bool(key, out); }

// As with number, out is written only after the whole pair was read, so a failed read never leaves
// half a point.
bool point(const NamedProperties& packet, const char* key, Kiln::IntPoint& out)
{
    std::pair<int, int> pair;
    if (!get_int_pair(packet, key, pair))
        return false;
    out = {pair.first, pair.second};
    return true;
}

SceneDeveloperActions scene_developer_actions = nullptr;

// The face of the service; NotInstalled naming what without it.
template <class Face, class Service>
Face& service_face(Service* service, const char* what)
{
    // A cast of a null pointer gives null, so an absent service and a service without this face
    // end the same way, in NotInstalled, and the reference returned is never to null.
    auto* face = dynamic_cast<Face*>(service);
    if (!face)
        not_installed(what);
    return *face;
}

// Gives null for an empty pointer as well as for an object without the face, so a lookup result
// can go straight in. The result owns nothing: use it at once and do not store it.
template <class Face>
Face* face_of(const ObjectPtr& object)
{
    return dynamic_cast<Face*>(object.get());
}

// Fetched when an action needs it, so a scene without installed parts fails just in the kinds that
// use them; what names the feature in the failure.
SceneActionParts& parts(const char* what)
{
    SceneActionParts* installed = scene_action_parts();
    if (!installed)
        not_installed(what);
    return *installed;
}

// The shared scene object of the renderable object of the name; empty when
// none.
ObjectPtr renderable(const logic::BaseScene& scene, const std::string& name)
{
    // The cast goes from the renderable face across to the scene object and shares ownership, so
    // the object stays alive while the caller holds the result, even if it leaves the scene
    // meanwhile.
    return std::dynamic_pointer_cast<logic::BaseSceneObject>(find_renderable_object(scene, name));
}

// "owner_phantom_1; owner_phantom_2; ...".
std::string phantom_name_list(const std::string& owner, int count)
{
    std::vector<std::string> names;
    // Phantoms are numbered from 1: owner "door" with count 2 gives "door_phantom_1" and
    // "door_phantom_2". The objects are found by these names, so the pattern must match how
    // phantoms are named.
    for (int i = 1; i <= count; ++i)
        names.push_back(owner + "_phantom_" + std::to_string(i));
    return join_list(names);
}

// A phantom owner with phantoms gets the packet again with its phantoms'
// names in place of its own; true when it did.
bool pass_to_phantoms(const ObjectPtr& object, const std::string& name, const NamedProperties& packet,
                      KelvaneSceneFace& scene)
{
    // An object that is no phantom owner, or has no phantoms yet, returns false and the caller
    // treats it as an ordinary object.
    const auto* owner = face_of<PhantomOwnerFace>(object);
    if (!owner || owner->phantoms_count() < 1)
        return false;
    // The caller's packet is const and may name further objects, so a copy is changed. Its other
    // parameters, such as the time, carry over, and the phantoms come back through the same kind
    // of action as a list of names.
    auto copy = std::make_shared<NamedProperties>(packet);
    copy->set_string_unchecked("name", phantom_name_list(name, owner->phantoms_count()));
    dispatch_custom_actions(ActionPackets{copy}, &scene);
    return true;
}

// Reads the list text of the path in the manager and runs it against the
// scene.
void run_stored_list(const std::string& path, const std::string& manager_id, KelvaneSceneFace& scene)
{
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    // The path serves twice: the list text is read from its "actions" property here, and
    // enum_actions gets it below as the base path of the packets it makes.
    talvo::properties::PropertyHolder holder(selecter ? selecter->find_property_manager(manager_id) : nullptr, path);
    const std::string actions = holder.get_string("actions", "");
    ActionPackets packets;
    enum_actions(actions, path, manager_id, packets);
    dispatch_custom_actions(packets, &scene);
}

// The result also identifies a dialog: it is compared with the current dialog's base path to tell
// whether the same one is open. Build such paths here, or that comparison stops matching.
std::string dialogs_path(const std::string& scene, const std::string& dialog)
{
    return scene_dialogs_path(scene) + "/" + dialog;
}

} // namespace

SceneDeveloperActions set_scene_developer_actions(SceneDeveloperActions actions)
{
    return std::exchange(scene_developer_actions, actions);
}

SceneActionParts* set_scene_action_parts(SceneActionParts* installed)
{
    // The earlier pointer is returned so that a caller can put it back later; ownership does not
    // change hands.
    std::lock_guard hold(parts_lock);
    return std::exchange(action_parts, installed);
}

SceneActionParts* scene_action_parts()
{
    // Returns the bare pointer after releasing the lock, so a caller may go on using parts that
    // have just been replaced.
    std::lock_guard hold(parts_lock);
    return action_parts;
}

void KelvaneScene::register_action_handler()
{
    // The old registrator goes before the new one is built, so the two never exist side by side
    // and an action is not handled twice after a second call.
    action_registrator_.reset();
    action_registrator_ = std::make_unique<logic::PacketActionRegistrator>(&logic::game_object_dispatcher(*this));
    // The listener holds a bare pointer to the scene. This works because the scene owns the
    // registrator, so the registrations must not be moved anywhere that outlives it.
    const auto listener = [this](const logic::BaseAction& action) { handle_action(action); };
    // A key needs both an entry here and a branch in handle_action: without the entry the action
    // never arrives, without the branch it is silently ignored.
    for (const logic::ActionKey& key :
         {actions::click_material_object, actions::take_object, actions::draw_deep_level_map, actions::draw_input_masks,
          actions::create_input_mask, actions::make_psd_from_scene, actions::glue_scene_objects,
          actions::make_scene_objects_name_html, actions::reread_layer_positions, actions::custom_action})
        action_registrator_->add(key, listener);
    // The user-defined list is a design-mode tool; in normal play the key is not registered, so
    // its branch in handle_action is not reached through this registrator.
    if (design_mode())
        action_registrator_->add(actions::user_defined, listener);
}

void KelvaneScene::handle_action(const logic::BaseAction& action)
{
    // The key decides which concrete type the static casts below assume. An action sent under one
    // of these keys must really be of that type, as nothing checks it.
    const logic::ActionKey key = action.key();
    if (key == actions::click_material_object) {
        const auto& clicked = static_cast<const logic::ObjectAction&>(action);
        const auto* material = dynamic_cast<const MaterialSceneObjectFace*>(clicked.object.get());
        if (!material)
            return;
        // Copied before the list runs, because the actions may change or remove the object, and
        // the name is still needed for the statistics event afterwards.
        const std::string name = material->name();
        const ActionPackets& list = material->current_state_actions();
        if (list.empty())
            return;
        dispatch_custom_actions(list, this);
        // Reached only for a click that had actions to run; a click on a material object with an
        // empty list is not counted.
        talvo::kiln::WebStatistics::instance().add_event("click_object&name=" + name);
    } else if (key == actions::take_object) {
        const auto& taken = static_cast<const logic::ObjectAction&>(action);
        if (const auto* takeable = dynamic_cast<const TakeableActionsFace*>(taken.object.get()))
            dispatch_custom_actions(takeable->take_actions(), this);
    } else if (key == actions::user_defined) {
        if (!user_defined_actions_.empty())
            dispatch_custom_actions(user_defined_actions_, this);
    } else if (key == actions::custom_action) {
        handle_custom_action(static_cast<const ActionPacket&>(action).packet);
    } else if (key == actions::draw_deep_level_map || key == actions::draw_input_masks ||
               key == actions::create_input_mask || key == actions::make_psd_from_scene ||
               key == actions::glue_scene_objects || key == actions::make_scene_objects_name_html ||
               key == actions::reread_layer_positions) {
        if (!scene_developer_actions)
            not_installed("SceneDeveloperActions");
        scene_developer_actions(*this, action);
    }
}

void KelvaneScene::handle_custom_action(const NamedProperties& packet)
{
    // The chain picks one branch by the packet's name, and an unknown kind falls through without
    // effect. Where a read's result is ignored, the parameter is optional and the value set just
    // before it is the default.
    const std::string& kind = packet.name();
    std::string name;
    if (kind == "lua_function") {
        if (text(packet, "name", name, true))
            call_lua_scene_function(name, lua_scene());
    } else if (kind == "show_object") {
        talvo::ProfileBlock block("action_show_object");
        if (!text(packet, "name", name))
            return;
        float seconds = 0.0f;
        number(packet, "show_time", seconds);
        // Only the presence of container_name matters; its value is not used. Without it the
        // scene's containers are gathered and an object lying in one of them is not shown. With it
        // the list stays empty, so nothing is held back.
        std::string container;
        std::vector<ObjectPtr> containers;
        if (!text(packet, "container_name", container))
            for (std::size_t i = 0; i < object_count(); ++i)
                if (face_of<ContainerSceneObjectFace>(object_at(i)))
                    containers.push_back(object_at(i));
        for (const std::string& item : name_list(name)) {
            const ObjectPtr object = renderable(*this, item);
            // The order counts: pass_to_phantoms dispatches actions as a side effect, so it must
            // come last, after the missing and the contained objects have been ruled out.
            if (!object || any_container_contains(containers, item) || pass_to_phantoms(object, item, packet, *this))
                continue;
            service_face<ShowHideActionsFace>(&show_hide_manager(), "Showing objects").show(object, seconds);
        }
    } else if (kind == "hide_object") {
        if (!text(packet, "name", name))
            return;
        float seconds = 0.0f;
        number(packet, "hide_time", seconds);
        bool remove = false;
        flag(packet, "remove_on_hide", remove);
        for (const std::string& item : name_list(name)) {
            const ObjectPtr object = renderable(*this, item);
            // Once the phantoms have received the packet the owner itself is left alone, and the
            // loop goes on with the next name.
            if (!object || pass_to_phantoms(object, item, packet, *this))
                continue;
            service_face<ShowHideActionsFace>(&show_hide_manager(), "Hiding objects").hide(object, seconds, remove);
        }
    } else if (kind == "remove_object") {
        // Removal is put off to the next update, whereas stop_script and stop_trigger call
        // remove_object at once.
        if (text(packet, "name", name))
            for (const std::string& item : name_list(name))
                if (const ObjectPtr object = renderable(*this, item))
                    remove_object_later(object);
    } else if (kind == "restore_object") {
        if (!text(packet, "name", name))
            return;
        for (const std::string& item : name_list(name)) {
            // A name that is still in the scene is skipped, so repeating the action does not add a
            // second copy. One name may give several level objects, and each of them is added.
            if (renderable(*this, item))
                continue;
            for (const ObjectPtr& made :
                 parts("Restoring objects from the level file").create_level_objects(this->name(), item))
                push_back_object(made);
        }
    } else if (kind == "set_animation_time") {
        float seconds = 0.0f;
        // Takes a list of names with one time for the lot; pause_animation below uses its name as
        // it stands, without splitting it.
        if (text(packet, "name", name) && number(packet, "time", seconds))
            for (const std::string& item : name_list(name))
                if (auto* object = face_of<RenderableObjectActionsFace>(renderable(*this, item)))
                    object->set_animation_time(seconds);
    } else if (kind == "pause_animation") {
        bool pause = false;
        if (text(packet, "name", name) && flag(packet, "pause", pause))
            if (auto* object = face_of<RenderableObjectActionsFace>(renderable(*this, name)))
                object->pause_animation(pause);
    } else if (handle_dialog_action(packet)) {
    } else if (kind == "add_particles") {
        std::string particles, image, psi;
        Kiln::IntPoint offset;
        // All five parameters are required, and one that is missing stops the action before the
        // object is looked up. An empty text is accepted here.
        if (text(packet, "obj_name", name) && text(packet, "particles_name", particles) && text(packet, "image_id", image) &&
            text(packet, "psi", psi) && point(packet, "offset", offset))
            if (auto* object = face_of<RenderableObjectActionsFace>(renderable(*this, name)))
                object->add_particles(particles, image, psi, offset);
    } else if (kind == "remove_particles") {
        std::string particles;
        if (text(packet, "obj_name", name) && text(packet, "particles_name", particles))
            if (auto* object = face_of<RenderableObjectActionsFace>(renderable(*this, name)))
                object->remove_particles(particles);
    } else if (kind == "hide_all_zoomed") {
        service_face<ZoomActionsFace>(services_.zoom_manager.get(), "Zoomed views").hide_all();
    } else if (kind == "set_takeable" || kind == "reset_takeable") {
        // Two kinds share the branch, and the comparison with "set_takeable" supplies the value:
        // true for it, false for "reset_takeable".
        if (text(packet, "name", name))
            for (const std::string& item : name_list(name))
                if (auto* takeable = dynamic_cast<TakeableActionsFace*>(find_takeable_object(*this, item).get()))
                    takeable->set_takeable(kind == "set_takeable");
    } else if (kind == "zoom_object") {
        std::string object;
        // The path includes the sub-scene current at this moment, so the same packet can address
        // another object after a sub-scene change.
        if (text(packet, "object", object, true))
            service_face<ZoomActionsFace>(services_.zoom_manager.get(), "Zoomed views")
                .zoom_object(scene_object_path(this->name(), current_sub_scene(), object));
    } else if (kind == "execute") {
        // The list is found by the scene's own name, which is also the property manager's id. For
        // name "intro" it is read at the scene's stored-actions path plus "/intro".
        if (text(packet, "name", name, true))
            run_stored_list(scene_stored_actions_path(this->name()) + "/" + name, this->name(), *this);
    } else if (kind == "start_script") {
        std::string class_name;
        // class_name has to be present but may be empty; the script's own name then stands for its
        // class.
        if (!text(packet, "name", name, true) || !text(packet, "class_name", class_name))
            return;
        // Three cases: a stopped script of the name comes back as the same object, and the class
        // and parameters of the packet are ignored; a running one is left as it is; otherwise a
        // new script is made.
        if (const auto stopped = stopped_scripts_.find(name); stopped != stopped_scripts_.end()) {
            // Copying the pointer first keeps the script alive across the erase. Erasing before
            // adding means that a script is not listed as stopped while it is in the scene.
            const ObjectPtr script = stopped->second;
            stopped_scripts_.erase(stopped);
            push_back_object(script);
        } else if (!find_lua_script_object(*this, name)) {
            auto script = std::make_shared<LuaScriptSceneObject>(name, class_name.empty() ? name : class_name);
            std::string params[3];
            text(packet, "param_1", params[0]);
            text(packet, "param_2", params[1]);
            text(packet, "param_3", params[2]);
            // The parameters are set before the script joins the scene, so whatever the add hooks
            // start already sees them.
            script->set_params(params[0], params[1], params[2]);
            push_back_object(script);
        }
    } else if (kind == "stop_script") {
        bool remove = false;
        if (!text(packet, "name", name, true) || !flag(packet, "remove", remove))
            return;
        // This reference keeps the script alive through remove_object. With remove false it then
        // moves to the stopped scripts, replacing an older entry of the same name; with remove
        // true it is let go.
        const ObjectPtr script = find_lua_script_object(*this, name);
        if (!script)
            return;
        remove_object(script.get());
        if (!remove)
            stopped_scripts_.insert_or_assign(name, script);
    } else if (kind == "attach_script") {
        if (!text(packet, "name", name, true))
            return;
        // Unlike start_script this only brings back a stopped script and never creates one, so it
        // needs no class name.
        if (const auto stopped = stopped_scripts_.find(name); stopped != stopped_scripts_.end()) {
            const ObjectPtr script = stopped->second;
            stopped_scripts_.erase(stopped);
            push_back_object(script);
        }
    } else if (kind == "start_trigger") {
        // The search comes first so that a second start of a running trigger makes nothing;
        // make_trigger may also return empty, and then nothing is added.
        if (text(packet, "name", name, true) && !find_trigger_object(*this, name))
            if (const ObjectPtr trigger = parts("Triggers").make_trigger(name))
                push_back_object(trigger);
    } else if (kind == "stop_trigger") {
        if (text(packet, "name", name, true))
            if (const ObjectPtr trigger = find_trigger_object(*this, name))
                remove_object(trigger.get());
    } else if (kind == "set_object_state") {
        std::string state;
        if (text(packet, "object_name", name, true) && text(packet, "state_name", state))
            if (auto* object = face_of<RenderableObjectActionsFace>(renderable(*this, name)))
                object->set_state(state);
    } else if (kind == "play_sound") {
        if (!text(packet, "name", name, true))
            return;
        SceneServicesFactory* factory = scene_services_factory();
        if (!factory)
            not_installed("The scene's sounds");
        factory->play_scene_sound(name, *this, false);
    } else if (kind == "set_sound_group_volume" || kind == "enable_sound_group") {
        float volume = 0.0f;
        float seconds = 0.0f;
        bool enable = false;
        if (!text(packet, "name", name))
            return;
        // What is required depends on the kind: a volume change needs both volume and time,
        // switching a group needs just the enable flag. The group name may be empty but must be
        // present.
        if (kind == "set_sound_group_volume" ? !number(packet, "volume", volume) || !number(packet, "time", seconds)
                                             : !flag(packet, "enable", enable))
            return;
        // A scene without a sounds object ignores both kinds.
        if (const auto sounds = find_scene_object_of<SoundsActionsFace>(*this)) {
            if (kind == "enable_sound_group")
                sounds->enable_group(name, enable);
            else
                sounds->set_group_volume(name, volume, seconds);
        }
    } else if (kind == "start_mini_game") {
        std::string type;
        // While a mini game is active a further start is dropped, not queued. The type is required
        // even when a stopped game is resumed, though only a new game uses it.
        if (!text(packet, "type", type, true) || !text(packet, "name", name, true) || active_mini_game_)
            return;
        ObjectPtr game;
        // A stopped game comes back as the same object with its progress, and leaves the map so
        // that it is not listed as stopped while it runs.
        if (const auto stopped = stopped_mini_games_.find(name); stopped != stopped_mini_games_.end()) {
            game = stopped->second;
            stopped_mini_games_.erase(stopped);
        } else {
            game = create_mini_game_object(type, name);
        }
        if (!game)
            return;
        // A framework game becomes the active one, driven through its flags;
        // a stand-alone game only joins the scene and ends by itself.
        if (auto* flags = face_of<MiniGameActionsFace>(game)) {
            active_mini_game_ = game;
            active_mini_game_name_ = name;
            // A resumed game that is already complete starts out leaving, so the next updates can
            // finish it; for any other game the flag is cleared.
            flags->set_leaving(flags->is_complete());
        }
        // Added last, so that the add hooks find active_mini_game_ and its name already set.
        push_back_object(game);
    } else if (kind == "drop_object") {
        Kiln::IntPoint target;
        bool click_enabled = false;
        float seconds = 0.0f, x_ra = 0.0f, x_rb = 0.0f, y_ra = 0.0f, y_rb = 0.0f;
        // Every parameter is checked before the object or the drop manager is touched, so an
        // incomplete packet never starts a partial drop.
        if (!text(packet, "name", name) || !point(packet, "position", target) ||
            !flag(packet, "click_enabled", click_enabled) || !number(packet, "time", seconds) ||
            !number(packet, "x_ra", x_ra) || !number(packet, "x_rb", x_rb) || !number(packet, "y_ra", y_ra) ||
            !number(packet, "y_rb", y_rb))
            return;
        if (const ObjectPtr object = renderable(*this, name))
            service_face<DropActionsFace>(&drop_manager(), "Dropping objects")
                .drop_object_action(object, target, seconds, x_ra, x_rb, y_ra, y_rb, click_enabled);
    } else if (kind == "break_drop") {
        if (text(packet, "name", name))
            if (const ObjectPtr object = renderable(*this, name))
                service_face<DropActionsFace>(&drop_manager(), "Dropping objects").break_drop_action(object);
    } else if (kind == "rotate_object") {
        float degrees = 0.0f, seconds = 0.0f;
        bool relative = false;
        Kiln::IntPoint centre;
        if (!text(packet, "name", name, true) || !number(packet, "angle", degrees) || !number(packet, "time", seconds) ||
            !flag(packet, "relative", relative) || !point(packet, "rotation_center", centre))
            return;
        const ObjectPtr object = renderable(*this, name);
        if (!object)
            return;
        // Packets give degrees, the rotation takes radians: 90 becomes about 1.571. With relative
        // set and the object already at 0.5, the target is about 2.071.
        float target = static_cast<float>(degrees * 3.1415927410125732 / 180.0);
        if (relative) {
            // Only a relative turn needs the present angle, so an object without this face can
            // still be turned to an absolute one.
            const auto* turned = face_of<RenderableObjectActionsFace>(object);
            if (!turned)
                not_installed("The angle of renderable objects");
            target += turned->angle();
        }
        service_face<RotationActionsFace>(&rotations(), "Rotating objects")
            .rotate(object, target, static_cast<float>(centre.x), static_cast<float>(centre.y), seconds);
    } else if (kind == "set_object_cursor") {
        std::string cursor;
        if (text(packet, "name", name) && text(packet, "cursor", cursor))
            for (const std::string& item : name_list(name))
                if (auto* object = dynamic_cast<ObjectCursorFace*>(find_ordered_object(*this, item).get()))
                    object->set_cursor_name(cursor);
    } else if (kind == "actions_group") {
        // The list text comes in the packet itself, unlike "execute", which reads a stored one.
        // The property base and manager may be empty but must be present.
        std::string actions, prop_base, manager;
        if (!text(packet, "actions_group_actions", actions, true) || !text(packet, "actions_group_prop_base", prop_base) ||
            !text(packet, "property_manager_id", manager))
            return;
        ActionPackets packets;
        enum_actions(actions, prop_base, manager, packets);
        dispatch_custom_actions(packets, this);
    } else if (kind == "show_sub_scene") {
        if (text(packet, "name", name))
            service_face<SubSceneActionsFace>(services_.sub_scene_manager.get(), "Sub-scenes").show(name);
    }
}

bool KelvaneScene::handle_dialog_action(const NamedProperties& packet)
{
    const std::string& kind = packet.name();
    // The kinds listed here must match the branches below: one with a branch but no entry would
    // return false and never run. For a listed kind the result is true even when a parameter is
    // missing, which ends the caller's chain.
    if (kind != "set_hint" && kind != "random_hint" && kind != "show_dialog" && kind != "show_inventory_item_dialog" &&
        kind != "show_game_info_dialog" && kind != "current_dialog_next_page" && kind != "enter_skipable_block" &&
        kind != "leave_skipable_block" && kind != "close_skipable_block" && kind != "skip_block")
        return false;
    // The services are asked for inside these helpers, so NotInstalled arises only when a kind
    // really reaches its service, after the parameter checks that come before it.
    const auto dialogs = [this]() -> SceneDialogsFace& {
        return service_face<SceneDialogsFace>(&dialog_manager(), "The scene's dialogs");
    };
    const auto blocks = [this]() -> SkipableBlocksActionsFace& {
        return service_face<SkipableBlocksActionsFace>(services_.skipable_blocks.get(), "Skippable blocks");
    };
    // Page actions go to the game's current scene (this one outside a game).
    const auto request = [this](std::string base_path, std::string manager_id) {
        DialogRequest made;
        made.resources = resources_;
        const auto* game = dynamic_cast<const KelvaneGameFace*>(this->game());
        std::shared_ptr<logic::BaseScene> current = game ? game->current_scene() : nullptr;
        made.scene = current;
        made.base_path = std::move(base_path);
        made.property_manager_id = std::move(manager_id);
        return made;
    };
    const std::string& common = common_scene_name();
    std::string name;
    if (kind == "set_hint") {
        if (!text(packet, "name", name, true))
            return true;
        // With no dialog open the hint is shown whatever the policy. Otherwise "push_back" adds
        // it, the two skip policies add it if the current dialog agrees to skip to its end, and
        // any other value drops it.
        std::string policy = "ignore";
        text(packet, "other_dialog_policy", policy);
        SceneDialogsFace& manager = dialogs();
        const std::string path = dialogs_path(common, "text_hint_dialog");
        bool push = !manager.has_current_dialog();
        // The path is compared first, because the skip call acts on the dialog: a dialog other
        // than the hint must not be skipped under this policy.
        if (!push && policy == "skip_current_if_same")
            push = manager.current_dialog_base_path() == path && manager.current_dialog_skip_to_end();
        else if (!push && policy == "skip_current")
            push = manager.current_dialog_skip_to_end();
        else if (!push && policy == "push_back")
            push = true;
        if (push)
            manager.push_dialog_with_texts(request(path, common), name);
        // Done whether or not the hint was shown, since it concerns the property the name came
        // from and not the dialog.
        std::string prop_base;
        if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance();
            registry && text(packet, "prop_base", prop_base))
            registry->set(prop_base, "name", talvo::kiln::SkinTextPropertyValueSelecter::create([](const std::wstring&) {}));
    } else if (kind == "random_hint") {
        std::string base;
        // A random hint never interrupts: with a dialog open, no key is even drawn.
        if (!text(packet, "text_key_base", base, true) || dialogs().has_current_dialog())
            return true;
        // Handed on as an ordinary "set_hint" without a policy, so the default "ignore" applies
        // should a dialog have opened in between.
        auto hint = std::make_shared<NamedProperties>("set_hint");
        hint->set_string_unchecked("name", random_text_key(base, "hint"));
        dispatch_custom_actions(ActionPackets{hint}, this);
    } else if (kind == "show_dialog") {
        if (!text(packet, "name", name, true))
            return true;
        bool in_common = false;
        bool changeable = false;
        flag(packet, "common", in_common);
        flag(packet, "changable_spots", changeable);
        // The chosen scene decides both the dialog's path and the property manager it is read
        // from, so the two must change together.
        const std::string scene = in_common ? common : this->name();
        const std::string path = dialogs_path(scene, name);
        SceneDialogsFace& manager = dialogs();
        // Repeating the action while its dialog is the current one does nothing; a dialog that is
        // waiting is not looked at.
        if (manager.has_current_dialog() && manager.current_dialog_base_path() == path)
            return true;
        DialogRequest made = request(path, scene);
        if (changeable)
            made.spots = build_changeable_spots(packet);
        manager.push_dialog(made);
    } else if (kind == "show_inventory_item_dialog") {
        std::string item;
        if (!text(packet, "inventory_item", item, true))
            return true;
        // The default is the reverse of show_dialog: without the flag the item dialog comes from
        // the common scene.
        bool in_common = true;
        flag(packet, "common", in_common);
        const std::string scene = in_common ? common : this->name();
        // The item's plain image is the fallback. If the game's resources also have that id with
        // "_dialog" added, the variant is used; without a game or resources the plain id stays.
        std::string image = global_inventory_item_image_id("inventory/" + item);
        if (const logic::BaseGame* game = this->game())
            if (const std::shared_ptr<GameResources> resources = game_resources(*game);
                resources && resources->image(image + "_dialog"))
                image += "_dialog";
        DialogRequest made = request(dialogs_path(scene, "inventory_item_dialog"), scene);
        made.inventory_item = item;
        made.spots = std::make_shared<gui::DialogPageChangeableSpots>();
        // The text is given as a key made from the item: "lamp" becomes
        // "root/inventory_item_dialog/@lamp".
        made.spots->texts["text"] = "root/inventory_item_dialog/@" + item;
        made.spots->images["image"] = image;
        dialogs().push_dialog(made);
    } else if (kind == "show_game_info_dialog") {
        std::string key;
        if (!text(packet, "text_key", key, true))
            return true;
        DialogRequest made = request(dialogs_path(common, "game_info_dialog"), common);
        made.spots = std::make_shared<gui::DialogPageChangeableSpots>();
        made.spots->texts["text"] = key;
        dialogs().push_dialog(made);
    } else if (kind == "current_dialog_next_page") {
        SceneDialogsFace& manager = dialogs();
        if (manager.has_current_dialog())
            manager.current_dialog_next_page();
    } else if (kind == "enter_skipable_block") {
        float seconds = 0.0f;
        if (text(packet, "name", name, true) && number(packet, "time", seconds))
            blocks().enter(name, seconds);
    } else if (kind == "leave_skipable_block") {
        if (text(packet, "name", name, true))
            blocks().leave(name);
    } else if (kind == "close_skipable_block") {
        if (text(packet, "name", name, true))
            blocks().close(name);
    } else if (kind == "skip_block") {
        bool forced = false;
        if (!text(packet, "name", name, true))
            return true;
        flag(packet, "forced", forced);
        SkipableBlocksActionsFace& manager = blocks();
        // An unforced skip counts only for the block that is current, so a late request for
        // another block has no effect.
        if (!forced && !manager.is_current(name))
            return true;
        manager.skip(name);
        // Skipping the block of the running mini game also completes the game. The block is
        // recognised by the name derived from the game's object name; with no active game the cast
        // gives null and nothing more happens.
        if (auto* game = face_of<MiniGameActionsFace>(active_mini_game_);
            game && name == mini_game_block_name(game->object_name()))
            game->set_complete(true);
    }
    return true;
}

} // namespace talvo::kiln_game::kv_engine
