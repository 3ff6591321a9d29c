/*
 * Fills the given PersistentFactories with the scene world's savable classes, so that a stored
 * class name can lead back to the right C++ type. Each bind call pairs a type, given as the
 * template argument, with the string that stands for it in saved data. The function keeps no state
 * of its own and no call uses the result of another; everything it adds goes into the factories
 * passed in. It therefore has to run before data that uses these names is read.
 */
#include "game/world/WorldClasses.h"

#include "game/logic/PersistentFactories.h"
#include "game/world/common/GameDifficultRules.h"
#include "game/world/inventory/Ambrith3InventoryGameObject.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/objects/ButtonSceneObject.h"
#include "game/world/objects/CameraSceneObject.h"
#include "game/world/objects/CirclesSceneObject.h"
#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/objects/GrassCutterSceneObject.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/objects/LampSceneObjects.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/ObjectInHandSceneObject.h"
#include "game/world/objects/PhantomOwnerSceneObject.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/objects/TextSceneObject.h"
#include "game/world/scene/Ambrith3InputHandler.h"
#include "game/world/scene/Ambrith3Scene.h"
#include "game/world/scene/CameraInputHandler.h"
#include "game/world/scene/ItemsByType.h"
#include "game/world/scene/KVSceneObject.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/scene/ScriptSceneObject.h"
#include "game/world/services/Ambrith3NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/BlinksSceneObject.h"
#include "game/world/services/ClickPenaltySceneObject.h"
#include "game/world/services/CompleteConditionSceneObject.h"
#include "game/world/services/DynamicSceneObject.h"
#include "game/world/services/ItemsByNameGroupManagerSceneObject.h"
#include "game/world/services/KeyHolderSceneObject.h"
#include "game/world/services/NecessaryObjectsByContourSceneObject.h"
#include "game/world/services/NecessaryObjectsByTypeSceneObject.h"
#include "game/world/services/SoundsSceneObject.h"
#include "game/world/services/TriggerSceneObject.h"

namespace talvo::kiln_game::kv_engine {

// A scene object class that levels make is also bound to its creator in
// game/world/scene/SceneObjectCreation.cpp (SceneObjectCreators).
void bind_world_classes(PersistentFactories& factories)
{
    // The abstract base GameDifficultRules is left out because it has pure virtual methods and no
    // object of it can exist. KVGameDifficultRules::save writes two int32 values and no class
    // name, so a reader can learn the type only from the name bound here.
    factories.bind<KVGameDifficultRules>("KVGameDifficultRules");
    factories.bind<KelvaneScene>("KelvaneScene");
    factories.bind<KelvaneSceneInputHandler>("KelvaneSceneInputHandler");
    factories.bind<CameraInputHandler>("CameraInputHandler");
    factories.bind<Ambrith3InputHandler>("Ambrith3InputHandler");
    // The strings belong to the saved format, the template arguments to the code. A C++ class may
    // be renamed as long as its string stays as it is; a changed string would leave data saved
    // under the old name without a match.
    factories.bind<KVSceneObject>("KVSceneObject");
    factories.bind<SceneResourcesObject>("SceneResourcesObject");
    factories.bind<Ambrith3Scene>("Ambrith3Scene");
    factories.bind<ItemsByType>("ItemsByType");
    factories.bind<KeyHolderSceneObject>("KeyHolderSceneObject");
    factories.bind<SoundsSceneObject>("SoundsSceneObject");
    factories.bind<InventoryGameObject>("InventoryGameObject");
    // Names ending in GameObject and SceneObject can differ in that suffix alone:
    // InventoryItemGameObject here and InventoryItemSceneObject further down are two classes with
    // two names. The compiler does not compare a string with its type, so a mixed-up pair would
    // still build and show itself only when saved data is used.
    factories.bind<InventoryItemGameObject>("InventoryItemGameObject");
    factories.bind<GlobalInventoryItemGameObject>("GlobalInventoryItemGameObject");
    factories.bind<InventoryItemsByTypeGameObject>("InventoryItemsByTypeGameObject");
    factories.bind<Ambrith3InventoryGameObject>("Ambrith3InventoryGameObject");
    factories.bind<TriggerSceneObject>("TriggerSceneObject");
    factories.bind<DynamicSceneObject>("DynamicSceneObject");
    factories.bind<RenderableSceneObject>("RenderableSceneObject");
    factories.bind<PhantomOwnerSceneObject>("PhantomOwnerSceneObject");
    factories.bind<MaterialSceneObject>("MaterialSceneObject");
    factories.bind<TextSceneObject>("TextSceneObject");
    factories.bind<ScriptSceneObject>("ScriptSceneObject");
    factories.bind<LuaScriptSceneObject>("LuaScriptSceneObject");
    factories.bind<CompleteConditionSceneObject>("CompleteConditionSceneObject");
    factories.bind<ItemsByNameGroupManagerSceneObject>("ItemsByNameGroupManagerSceneObject");
    factories.bind<NecessaryObjectsByNameSceneObject>("NecessaryObjectsByNameSceneObject");
    // A variant class needs its own entry beside the general one. Data that names
    // NecessaryObjectsByNameSceneObject and data that names this class have to lead to different
    // types, so neither string can stand in for the other.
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
    // A new savable class of the scene world needs its header among the includes above and one
    // more bind call in this list, with a string that no other entry uses.
    factories.bind<NecessaryObjectsByContourSceneObject>("NecessaryObjectsByContourSceneObject");
}

} // namespace talvo::kiln_game::kv_engine
