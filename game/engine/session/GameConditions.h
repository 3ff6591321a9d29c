#pragma once
// The conditions a scene's level file tests, gathered for the developer's
// conditions dialog after a restart with Ctrl, and put into effect when the
// dialog is confirmed.

#include <functional>
#include <string>
#include <vector>

#include "game/logic/DeveloperModules.h"

namespace talvo::kiln_game::kv_engine {

class KelvaneGame;
class KelvaneScene;
class InventoryGameObjectFace;
class KeyHolderSceneObjectFace;

using GameCondition = mfc_extentions::GameConditionEntry;
using GameConditions = std::vector<GameCondition>;

// Each appends one condition per name found in the level file
// ("xml/levels/" + scene + ".xml") or in the scene's "/ctrl_r" list, in
// name order, with its current value.
void collect_local_mark_conditions(const KelvaneScene& scene, const KeyHolderSceneObjectFace& marks, GameConditions& out);
void collect_global_mark_conditions(const KelvaneScene& scene, const KelvaneGame& game, GameConditions& out);
void collect_global_inventory_item_conditions(const KelvaneScene& scene, const InventoryGameObjectFace& inventory,
                                              GameConditions& out);
void collect_object_visibility_conditions(const KelvaneScene& scene, GameConditions& out);

// Shows the conditions for editing; true when confirmed. The game asks the
// developer module's dialog; absent, nothing is edited.
using GameConditionsEditor = std::function<bool(GameConditions&)>;

namespace testing {
// Replaces the dialog (an empty editor restores it); returns the previous one.
GameConditionsEditor set_game_conditions_editor(GameConditionsEditor editor);
} // namespace testing

// The editor in use: the test's, else the module dialog's when it is
// loaded, else empty.
GameConditionsEditor game_conditions_editor();

} // namespace talvo::kiln_game::kv_engine
