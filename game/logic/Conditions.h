#pragma once
// The conditions of actions: a ";"-separated list of named tests on the
// game, the scene and its objects, all of which must hold for the action to
// run. The list is a conjunction evaluated from left to right that stops at
// the first item that fails; each item's kind is its name without its
// trailing number, and its parameters are read from the property set
// B + "/" + item at every evaluation (a missing parameter is added to the
// set with its default). A kind the evaluator does not know holds.
//
// The game G of a scene is its owner game, or the running game for a scene
// that has none. Conditions that need G, or an object of the scene or of G
// that is not there, fail; the exceptions are the kinds that compare a test
// with an expected outcome (the test is then false), "blink_enabled" and
// "skipable_block_entered" with an empty name, "blink_enabled" in a scene
// without blinks, and "lua_function" with an empty name.
//
// Sound behaviour where content could otherwise end the game:
// - a "lua_function" whose script fails or answers with something else
//   than a boolean fails; the error is shown in the "Lua Error" box and
//   logged, and nothing is thrown;
// - a "random" percent that is not a number counts as 0;
// - when the property manager id names no registered manager, every
//   parameter takes its default; the case is logged once per id.

#include <string>
#include <vector>

#include "game/logic/EngineFaces.h"

namespace talvo::kiln_game::kv_engine {

// Whether the packet's conditions ("conditions", "conditions_prop_base",
// "property_manager_id") hold in the scene; true when any key is missing.
bool is_action_active(const NamedProperties& packet, KelvaneSceneFace* scene);
// The same for the marking for the hint ("marked_for_hint_conditions",
// "marked_for_hint_conditions_prop_base", "property_manager_id").
bool is_action_marked_for_hint(const NamedProperties& packet, KelvaneSceneFace* scene);
// Whether every condition of the list holds. A null scene is a scene
// without objects: the scene's conditions fail and G is the running game.
bool check_conditions(KelvaneSceneFace* scene, const std::string& conditions, const std::string& prop_base,
                      const std::string& property_manager_id);

// The 27 condition kinds in the evaluator's order, for the editor.
const std::vector<std::string>& condition_kinds();

} // namespace talvo::kiln_game::kv_engine
