/*
 * Gathers the engine's class registrations into one call: the world's classes go first, then the
 * session and dialog classes, then the interface and mini-game ones. Only part of this lands in
 * the factories passed in; the rest goes to shared creator registries and to install functions
 * that take no argument.
 */
#include "game/engine/EngineClasses.h"

#include "game/engine/developer/SceneDeveloperActions.h"
#include "game/engine/interface/InterfaceClasses.h"
#include "game/engine/interface/NecessaryObjectsByNameControl.h"
#include "game/engine/mini_games/MiniGameClasses.h"
#include "game/engine/screen/KVDialogs.h"
#include "game/engine/session/Ambrith3Game.h"
#include "game/engine/session/GuideUnlockedScenesProfileObject.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/TutorialProfileObject.h"
#include "game/logic/MiniGameCreation.h"
#include "game/logic/PersistentFactories.h"
#include "game/world/WorldClasses.h"
#include "game/world/scene/SceneObjectCreation.h"

namespace talvo::kiln_game::kv_engine {

void bind_engine_classes(PersistentFactories& factories)
{
    bind_world_classes(factories);
    // The string, not the C++ type, is the persistent name, so renaming a class must leave its
    // string unchanged for existing saves to be found.
    factories.bind<KelvaneGame>("KelvaneGame");
    factories.bind<DialogPageSceneActionDispatcher>("DialogPageSceneActionDispatcher");
    factories.bind<DialogPageInventoryItemActionDispatcher>("DialogPageInventoryItemActionDispatcher");
    factories.bind<DialogResources>("DialogResources");
    factories.bind<GuideUnlockedScenesProfileObject>("GuideUnlockedScenesProfileObject");
    factories.bind<TutorialProfileObject>("TutorialProfileObject");
    factories.bind<Ambrith3Game>("Ambrith3Game");
    bind_interface_classes(factories);
    // The creators are reached through instance(), so they are shared whichever factories object
    // the caller passes.
    bind_mini_game_classes(factories, MiniGameCreators::instance());
    bind_mini_game_scene_objects(SceneObjectCreators::instance());
    install_task_panels();
    install_scene_developer_actions();
}

} // namespace talvo::kiln_game::kv_engine
