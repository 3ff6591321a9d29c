#pragma once
// The hint search beyond the current scene: the scenes one scene leads to
// now (through objects whose state changes the scene and through its live
// exits), the hint of another scene, and the breadth-first search for the
// nearest scene with something to do, which points at the way there. The
// choosers themselves (Hinter, LuaHinter) are declared with the hint game
// object.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/engine/interface/HintGameObject.h"

namespace talvo::kiln_game::kv_engine {

class KelvaneGame;

// One scene the searched scene leads to, and the marker on the way there
// (empty when markers were not asked for).
struct NextSceneData {
    std::string scene_name;
    std::shared_ptr<BaseHintRenderable> marker;
};

using NextScenes = std::map<std::string, std::shared_ptr<NextSceneData>>;

// Adds an entry for every scene the scene leads to now and that is not in
// the visited set; a later way to the same scene replaces an earlier one,
// the exits (in name order) coming after the objects (back to front).
void get_next_scenes(KelvaneSceneFace& scene, NextScenes& next, KelvaneGame& game, const std::set<std::string>& visited,
                     bool with_markers);
// The hint of another scene: a scene never visited, actions waiting for its
// start, a mini game that can complete, else the chooser's hint there.
std::shared_ptr<BaseHintData> hint_for_scene(const std::string& name, KelvaneGame& game, InventoryGameObject* inventory,
                                             Hinter& hinter);
// The marker on the first step towards the nearest scene with a hint;
// found_scene receives that scene's name. Empty when no scene reached has
// one, or when the way there has no marker.
std::shared_ptr<BaseHintData> find_hint_in_nearest_scene(KelvaneSceneFace& current, InventoryGameObject* inventory,
                                                         Hinter& hinter, std::string& found_scene);

} // namespace talvo::kiln_game::kv_engine
