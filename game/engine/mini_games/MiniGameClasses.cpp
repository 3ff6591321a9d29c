#include "game/engine/mini_games/MiniGameClasses.h"

#include "game/engine/mini_games/BaseMiniGameSceneObject.h"
#include "game/engine/mini_games/DefaultMiniGame.h"
#include "game/logic/MiniGameCreation.h"
#include "game/logic/PersistentFactories.h"

namespace talvo::kiln_game::kv_engine {

void bind_mini_game_classes(PersistentFactories& factories, MiniGameCreators& creators)
{
    factories.bind<BaseMiniGameSceneObject>("BaseMiniGameSceneObject");
    factories.bind<DefaultMiniGameSceneObject>("DefaultMiniGameSceneObject");
    creators.bind<DefaultMiniGameSceneObject>("DefaultMiniGameSceneObject");
}

} // namespace talvo::kiln_game::kv_engine
