#pragma once
// The mini-game kinds that the engine builds itself, in the order in which a
// kind is matched, each with the class that plays it. Any other kind is the
// default mini game's (after the creation hook, which the program leaves
// empty).

#include <array>
#include <string_view>

namespace tables {

struct MiniGameKind {
    std::string_view kind;       // the "type" of "start_mini_game", exact
    std::string_view class_name; // the scene object class it makes
};

inline constexpr auto mini_game_kinds = std::to_array<MiniGameKind>({
    {"find_differencies", "FindDifferenciesMiniGameSceneObject"},
    {"pipes", "PipesMiniGameSceneObject"},
    {"monolith_plate", "MonolithMiniGameSceneObject"},
    {"star_sky", "StarSkyMiniGameSceneObject"},
    {"shoot_bats", "ShootBatsMiniGameSceneObject"},
    {"shyup", "ShyupMiniGameSceneObject"},
    {"bee_rondo", "BeeRondoMiniGameSceneObject"},
    {"swap_blocks", "SwapBlocksMiniGameSceneObject"},
    {"move_blocks", "MoveBlocksMiniGameSceneObject"},
    {"inventory_item_lock", "InventoryItemLockMiniGameSceneObject"},
});

// The class of every other kind, the empty kind included.
inline constexpr std::string_view default_mini_game_class = "DefaultMiniGameSceneObject";

} // namespace tables
