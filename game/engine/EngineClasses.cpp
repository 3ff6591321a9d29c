#include "game/engine/EngineClasses.h"

#include "game/engine/session/Ambrith3Game.h"
#include "game/engine/scene/Ambrith3Scene.h"
#include "game/engine/session/GameDifficultRules.h"
#include "game/engine/session/GuideUnlockedScenesProfileObject.h"
#include "game/engine/scene/ItemsByType.h"
#include "game/engine/screen/KVDialogs.h"
#include "game/engine/scene/KVSceneObject.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/engine/scene/KelvaneScene.h"
#include "game/engine/scene/SceneResourcesObject.h"
#include "game/engine/session/TutorialProfileObject.h"
#include "game/engine/inventory/Ambrith3InventoryGameObject.h"
#include "game/engine/inventory/InventoryGameObject.h"
#include "game/engine/inventory/InventoryItemGameObjects.h"
#include "game/engine/interface/InterfaceClasses.h"
#include "game/engine/interface/NecessaryObjectsByNameControl.h"
#include "game/engine/services/DynamicSceneObject.h"
#include "game/engine/objects/CirclesSceneObject.h"
#include "game/engine/objects/ButtonSceneObject.h"
#include "game/engine/objects/CameraSceneObject.h"
#include "game/engine/objects/ContainerSceneObjects.h"
#include "game/engine/objects/GrassCutterSceneObject.h"
#include "game/engine/objects/LampSceneObjects.h"
#include "game/engine/services/BlinksSceneObject.h"
#include "game/engine/services/ClickPenaltySceneObject.h"
#include "game/engine/objects/InventoryItemSceneObjects.h"
#include "game/engine/objects/ObjectInHandSceneObject.h"
#include "game/engine/objects/TakeableSceneObjects.h"
#include "game/engine/objects/MaterialSceneObject.h"
#include "game/engine/objects/PhantomOwnerSceneObject.h"
#include "game/engine/objects/RenderableSceneObject.h"
#include "game/engine/objects/TextSceneObject.h"
#include "game/engine/scene/ScriptSceneObject.h"
#include "game/engine/mini_games/MiniGameClasses.h"
#include "game/logic/MiniGameCreation.h"
#include "game/engine/services/CompleteConditionSceneObject.h"
#include "game/engine/services/Ambrith3NecessaryObjectsByNameSceneObject.h"
#include "game/engine/services/ItemsByNameGroupManagerSceneObject.h"
#include "game/engine/services/KeyHolderSceneObject.h"
#include "game/engine/services/SoundsSceneObject.h"
#include "game/engine/services/NecessaryObjectsByContourSceneObject.h"
#include "game/engine/services/NecessaryObjectsByTypeSceneObject.h"
#include "game/engine/services/TriggerSceneObject.h"
#include "game/logic/PersistentFactories.h"
#include "game/engine/scene/SceneObjectCreation.h"
#include "game/engine/scene/KelvaneSceneInputHandler.h"
#include "game/engine/scene/CameraInputHandler.h"
#include "game/engine/scene/Ambrith3InputHandler.h"

namespace talvo::kiln_game::kv_engine {

void bind_engine_classes(PersistentFactories& factories)
{
    factories.bind<KVGameDifficultRules>("KVGameDifficultRules");
    factories.bind<KelvaneGame>("KelvaneGame");
    factories.bind<KelvaneScene>("KelvaneScene");
    factories.bind<KelvaneSceneInputHandler>("KelvaneSceneInputHandler");
    factories.bind<CameraInputHandler>("CameraInputHandler");
    factories.bind<Ambrith3InputHandler>("Ambrith3InputHandler");
    factories.bind<KVSceneObject>("KVSceneObject");
    factories.bind<SceneResourcesObject>("SceneResourcesObject");
    factories.bind<DialogPageSceneActionDispatcher>("DialogPageSceneActionDispatcher");
    factories.bind<DialogPageInventoryItemActionDispatcher>("DialogPageInventoryItemActionDispatcher");
    factories.bind<DialogResources>("DialogResources");
    factories.bind<GuideUnlockedScenesProfileObject>("GuideUnlockedScenesProfileObject");
    factories.bind<TutorialProfileObject>("TutorialProfileObject");
    factories.bind<Ambrith3Game>("Ambrith3Game");
    factories.bind<Ambrith3Scene>("Ambrith3Scene");
    factories.bind<ItemsByType>("ItemsByType");
    factories.bind<KeyHolderSceneObject>("KeyHolderSceneObject");
    factories.bind<SoundsSceneObject>("SoundsSceneObject");
    factories.bind<InventoryGameObject>("InventoryGameObject");
    factories.bind<InventoryItemGameObject>("InventoryItemGameObject");
    factories.bind<GlobalInventoryItemGameObject>("GlobalInventoryItemGameObject");
    factories.bind<InventoryItemsByTypeGameObject>("InventoryItemsByTypeGameObject");
    factories.bind<Ambrith3InventoryGameObject>("Ambrith3InventoryGameObject");
    bind_interface_classes(factories);
    factories.bind<TriggerSceneObject>("TriggerSceneObject");
    factories.bind<DynamicSceneObject>("DynamicSceneObject");
    factories.bind<RenderableSceneObject>("RenderableSceneObject");
    factories.bind<PhantomOwnerSceneObject>("PhantomOwnerSceneObject");
    factories.bind<MaterialSceneObject>("MaterialSceneObject");
    factories.bind<TextSceneObject>("TextSceneObject");
    factories.bind<ScriptSceneObject>("ScriptSceneObject");
    factories.bind<LuaScriptSceneObject>("LuaScriptSceneObject");
    bind_mini_game_classes(factories, MiniGameCreators::instance());
    bind_mini_game_scene_objects(SceneObjectCreators::instance());
    factories.bind<CompleteConditionSceneObject>("CompleteConditionSceneObject");
    factories.bind<ItemsByNameGroupManagerSceneObject>("ItemsByNameGroupManagerSceneObject");
    factories.bind<NecessaryObjectsByNameSceneObject>("NecessaryObjectsByNameSceneObject");
    factories.bind<Ambrith3NecessaryObjectsByNameSceneObject>("Ambrith3NecessaryObjectsByNameSceneObject");
    factories.bind<CirclesSceneObject>("CirclesSceneObject");
    factories.bind<TakeableSceneObject>("TakeableSceneObject");
    factories.bind<ItemByNameSceneObject>("ItemByNameSceneObject");
    factories.bind<MultiItemByNameSceneObject>("MultiItemByNameSceneObject");
    factories.bind<ItemByTypeSceneObject>("ItemByTypeSceneObject");
    factories.bind<ItemByContourSceneObject>("ItemByContourSceneObject");
    factories.bind<InventoryItemSceneObject>("InventoryItemSceneObject");
    factories.bind<GlobalInventoryItemSceneObject>("GlobalInventoryItemSceneObject");
    factories.bind<ObjectInHandSceneObject>("ObjectInHandSceneObject");
    factories.bind<ButtonSceneObject>("ButtonSceneObject");
    factories.bind<CameraSceneObject>("CameraSceneObject");
    factories.bind<GrassCutterSceneObject>("GrassCutterSceneObject");
    factories.bind<BlinksSceneObject>("BlinksSceneObject");
    factories.bind<ClickPenaltySceneObject>("ClickPenaltySceneObject");
    factories.bind<LanternSceneObject>("LanternSceneObject");
    factories.bind<UltraVioletLanternSceneObject>("UltraVioletLanternSceneObject");
    factories.bind<DarknessSceneObject>("DarknessSceneObject");
    factories.bind<UltraVioletSceneObject>("UltraVioletSceneObject");
    factories.bind<ContainerSceneObject>("ContainerSceneObject");
    factories.bind<ClickNotifyMaterialSceneObject>("ClickNotifyMaterialSceneObject");
    factories.bind<ContainerFaderSceneObject>("ContainerFaderSceneObject");
    factories.bind<ContainerFrameSceneObject>("ContainerFrameSceneObject");
    factories.bind<NecessaryObjectsByTypeSceneObject>("NecessaryObjectsByTypeSceneObject");
    factories.bind<NecessaryObjectsByContourSceneObject>("NecessaryObjectsByContourSceneObject");
    install_task_panels();
}

} // namespace talvo::kiln_game::kv_engine
