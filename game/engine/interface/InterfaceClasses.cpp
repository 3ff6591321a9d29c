/*
 * Registers nine interface classes with the factories passed in, one bind call for each, and keeps
 * no state of its own.
 */
#include "game/engine/interface/InterfaceClasses.h"

#include "game/engine/interface/Ambrith3HintGameObject.h"
#include "game/engine/interface/DiaryGameObject.h"
#include "game/engine/interface/GuideGameObject.h"
#include "game/engine/interface/HintGameObject.h"
#include "game/engine/interface/InfoGameObject.h"
#include "game/engine/interface/InventoryItemTaskGameObject.h"
#include "game/engine/interface/SceneExitsShineGameObject.h"
#include "game/engine/interface/TasksGameObject.h"
#include "game/engine/interface/ZoomedContentFactory.h"
#include "game/logic/PersistentFactories.h"

namespace talvo::kiln_game::kv_engine {

void bind_interface_classes(PersistentFactories& factories)
{
    // The string is the persistent name, independent of the C++ identifier. If a class is renamed,
    // its string has to stay as it is, or data saved under that name no longer finds its class. A
    // further saved class needs its own line here and a string not yet used.
    factories.bind<TasksGameObject>("TasksGameObject");
    factories.bind<InfoGameObject>("InfoGameObject");
    factories.bind<DiaryGameObject>("DiaryGameObject");
    factories.bind<GuideGameObject>("GuideGameObject");
    factories.bind<InventoryItemTaskGameObject>("InventoryItemTaskGameObject");
    factories.bind<SceneExitsShineGameObject>("SceneExitsShineGameObject");
    factories.bind<HintGameObject>("HintGameObject");
    factories.bind<Ambrith3HintGameObject>("Ambrith3HintGameObject");
    factories.bind<ZoomedContentFactory>("ZoomedContentFactory");
}

} // namespace talvo::kiln_game::kv_engine
