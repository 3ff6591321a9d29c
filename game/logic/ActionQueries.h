#pragma once
// Questions about action lists that run nothing: whether a list would leave
// the scene, still holds an action the hint may point at, or has anything
// pending; which parts of the in-game interface are enabled; and the
// design-mode check that every dependency of the find-by-name objects
// exists. They change no packet, scene or game, apart from what evaluating
// conditions does (a "random" draw, a "lua_function" call, missing
// parameters added to their sets with their defaults).

#include <set>
#include <string>

#include "game/logic/EngineFaces.h"

namespace talvo::kiln_game::kv_engine {

// Whether the packet, switched on ("active" missing or exactly "true"),
// changes the scene: its conditions hold and its kind begins with
// "change_scene" (the target, its "name", goes to the output when given
// and present); or they fail and its else list (the "actions" of the set
// prop_base + "/else_actions", which must exist) holds such a packet.
// Scene binding, delays and once-only marks are not looked at.
bool have_change_scene_action(const NamedProperties& packet, KelvaneSceneFace* scene, std::string* target = nullptr);
// Whether a packet of the object's current state changes the scene.
bool any_change_scene_action(const MaterialSceneObjectFace& object, KelvaneSceneFace* scene, std::string* target = nullptr);
// Whether a packet is marked for the hint, active, and not an execute-once
// packet that has run in the scene (tested in that order).
bool has_hint_action(const ActionPackets& packets, KelvaneSceneFace* scene);
bool has_hint_action(const ActionPacketList& packets, KelvaneSceneFace* scene);
// Whether a packet has not run once in the scene and is active; the "active"
// switch is not looked at.
bool has_pending_action(const ActionPackets& packets, KelvaneSceneFace* scene);

// Whether the interface mode ("inventory", "tasks", "item_by_name",
// "item_by_contour", "inventory_item_task") is enabled: one of the names of
// "enabled_interface_modes" of "root/common/params" in the common property
// manager, default "inventory; tasks". Read at the first question, and at
// every question while the set is empty or design mode is on. Main thread.
bool read_enabled_interface_modes(const std::string& mode);
// Replaces the set by the items of the ";"-separated text.
void split_into_set(std::set<std::string>& names, const std::string& text);

// The first object (by name) of the scene's find-by-name objects, and the
// first of its dependencies (by name), that no takeable object of the scene
// has the name of; false when every dependency exists (outputs untouched).
bool find_missing_dependency(const logic::BaseScene& scene, std::string& object_name, std::string& dependency);

} // namespace talvo::kiln_game::kv_engine
