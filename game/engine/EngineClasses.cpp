#include "game/engine/EngineClasses.h"

#include "game/engine/GameDifficultRules.h"
#include "game/engine/GuideUnlockedScenesProfileObject.h"
#include "game/engine/ItemsByType.h"
#include "game/engine/KVSceneObject.h"
#include "game/engine/KelvaneGame.h"
#include "game/engine/KelvaneScene.h"
#include "game/engine/SceneResourcesObject.h"
#include "game/engine/objects/CirclesSceneObject.h"
#include "game/engine/objects/MaterialSceneObject.h"
#include "game/engine/objects/PhantomOwnerSceneObject.h"
#include "game/engine/objects/RenderableSceneObject.h"
#include "game/engine/objects/TextSceneObject.h"
#include "game/engine/services/KeyHolderSceneObject.h"
#include "game/logic/PersistentFactories.h"

namespace talvo::kiln_game::kv_engine {

void bind_engine_classes(PersistentFactories& factories)
{
    factories.bind<KVGameDifficultRules>("KVGameDifficultRules");
    factories.bind<KelvaneGame>("KelvaneGame");
    factories.bind<KelvaneScene>("KelvaneScene");
    factories.bind<KVSceneObject>("KVSceneObject");
    factories.bind<SceneResourcesObject>("SceneResourcesObject");
    factories.bind<GuideUnlockedScenesProfileObject>("GuideUnlockedScenesProfileObject");
    factories.bind<ItemsByType>("ItemsByType");
    factories.bind<KeyHolderSceneObject>("KeyHolderSceneObject");
    factories.bind<RenderableSceneObject>("RenderableSceneObject");
    factories.bind<PhantomOwnerSceneObject>("PhantomOwnerSceneObject");
    factories.bind<MaterialSceneObject>("MaterialSceneObject");
    factories.bind<TextSceneObject>("TextSceneObject");
    factories.bind<CirclesSceneObject>("CirclesSceneObject");
}

} // namespace talvo::kiln_game::kv_engine
