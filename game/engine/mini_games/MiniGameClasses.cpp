/*
 * Connects the mini-game classes to the strings they are made by, through three tables the caller
 * owns: the persistent factories, the mini-game creators and the scene object creators. A playable
 * game is bound under one string in both of the first two tables. The objects that belong to a
 * game but are not games themselves get a factory and, for two of them, a scene object creator.
 * The class and the string are separate arguments, so the compiler does not notice when they
 * disagree.
 */
#include "game/engine/mini_games/MiniGameClasses.h"

#include "game/engine/mini_games/BaseMiniGameSceneObject.h"
#include "game/engine/mini_games/BeeRondoMiniGame.h"
#include "game/engine/mini_games/DefaultMiniGame.h"
#include "game/engine/mini_games/FindDifferenciesMiniGame.h"
#include "game/engine/mini_games/InventoryItemLockMiniGame.h"
#include "game/engine/mini_games/MonolithMiniGame.h"
#include "game/engine/mini_games/MoveBlocksMiniGame.h"
#include "game/engine/mini_games/PasswordHolders.h"
#include "game/engine/mini_games/PipesMiniGame.h"
#include "game/engine/mini_games/ShootBatsMiniGame.h"
#include "game/engine/mini_games/ShyupMiniGame.h"
#include "game/engine/mini_games/StarSkyMiniGame.h"
#include "game/engine/mini_games/SwapBlocksMiniGame.h"
#include "game/logic/MiniGameCreation.h"
#include "game/logic/PersistentFactories.h"
#include "game/world/scene/SceneObjectCreation.h"

namespace talvo::kiln_game::kv_engine {

// A new game needs a line in each table, with the same string. Without the factory its persistent
// name is unknown; without the creator row a request for its kind ends at the table's fallback,
// the default game.
void bind_mini_game_classes(PersistentFactories& factories, MiniGameCreators& creators)
{
    // The base has a factory but no creator row, as it is no kind of its own to play.
    factories.bind<BaseMiniGameSceneObject>("BaseMiniGameSceneObject");
    factories.bind<DefaultMiniGameSceneObject>("DefaultMiniGameSceneObject");
    creators.bind<DefaultMiniGameSceneObject>("DefaultMiniGameSceneObject");
    factories.bind<InventoryItemLockMiniGameSceneObject>("InventoryItemLockMiniGameSceneObject");
    creators.bind<InventoryItemLockMiniGameSceneObject>("InventoryItemLockMiniGameSceneObject");
    factories.bind<PipesMiniGameSceneObject>("PipesMiniGameSceneObject");
    factories.bind<FindDifferenciesMiniGameSceneObject>("FindDifferenciesMiniGameSceneObject");
    creators.bind<FindDifferenciesMiniGameSceneObject>("FindDifferenciesMiniGameSceneObject");
    // These two are objects of the level, not games, so neither has a row among the mini-game
    // creators.
    factories.bind<FindDifferenciesSpotSceneObject>("FindDifferenciesSpotSceneObject");
    factories.bind<FindDifferenciesSceneObject>("FindDifferenciesSceneObject");
    creators.bind<PipesMiniGameSceneObject>("PipesMiniGameSceneObject");
    factories.bind<StarSkyMiniGameSceneObject>("StarSkyMiniGameSceneObject");
    creators.bind<StarSkyMiniGameSceneObject>("StarSkyMiniGameSceneObject");
    factories.bind<BeeRondoMiniGameSceneObject>("BeeRondoMiniGameSceneObject");
    creators.bind<BeeRondoMiniGameSceneObject>("BeeRondoMiniGameSceneObject");
    factories.bind<SwapBlocksMiniGameSceneObject>("SwapBlocksMiniGameSceneObject");
    creators.bind<SwapBlocksMiniGameSceneObject>("SwapBlocksMiniGameSceneObject");
    factories.bind<MoveBlocksMiniGameSceneObject>("MoveBlocksMiniGameSceneObject");
    creators.bind<MoveBlocksMiniGameSceneObject>("MoveBlocksMiniGameSceneObject");
    factories.bind<MonolithMiniGameSceneObject>("MonolithMiniGameSceneObject");
    creators.bind<MonolithMiniGameSceneObject>("MonolithMiniGameSceneObject");
    factories.bind<ShyupMiniGameSceneObject>("ShyupMiniGameSceneObject");
    creators.bind<ShyupMiniGameSceneObject>("ShyupMiniGameSceneObject");
    factories.bind<ShootBatsMiniGameSceneObject>("ShootBatsMiniGameSceneObject");
    creators.bind<ShootBatsMiniGameSceneObject>("ShootBatsMiniGameSceneObject");
    factories.bind<PasswordHolderSceneObject>("PasswordHolderSceneObject");
    factories.bind<NotePadPrintPasswordHolderSceneObject>("NotePadPrintPasswordHolderSceneObject");
}

// The same strings must stand in bind_mini_game_classes too, which gives both classes their
// factories; this table alone covers only their creation as scene objects.
void bind_mini_game_scene_objects(SceneObjectCreators& creators)
{
    creators.bind<FindDifferenciesSceneObject>("FindDifferenciesSceneObject");
    creators.bind<NotePadPrintPasswordHolderSceneObject>("NotePadPrintPasswordHolderSceneObject");
}

} // namespace talvo::kiln_game::kv_engine
