/*
 * Fits the engine's game to this product, mostly through factory overrides: OVGame makes the
 * scenario, inventory, tasks and info objects, the scenario makes the scenes and supplies the
 * hidden-objects builder, and that builder makes the by-name task. The saved classes that override
 * save and load put a version number ahead of their base class's data, so both sides must keep
 * that order. bind_product_classes registers the classes by name with the persistent factories.
 */
#include "game/product/ProductGame.h"

#include "game/engine/interface/GuideGameObject.h"
#include "game/engine/interface/InventoryItemTaskGameObject.h"
#include "game/engine/interface/TasksGameObject.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/PersistentFactories.h"
#include "game/product/ProductScreens.h"
#include "game/world/common/InterfaceParts.h"
#include "game/world/inventory/InventoryControl.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::orvelle {
namespace {

void write_version(talvo::io::OStream& stream) { stream.write_value(product_version); }

// Reads the number only to move the stream past it; the value is dropped and no load here branches
// on it. The read takes an int32, so product_version must be written at that width, or the base
// class would start reading at the wrong byte.
void skip_version(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    stream.read_value(version);
}

} // namespace

OVGame::OVGame() = default;
OVGame::~OVGame() = default;

void OVGame::save(talvo::io::OStream& stream) const
{
    write_version(stream);
    Ambrith3Game::save(stream);
}

void OVGame::load(talvo::io::IStream& stream)
{
    skip_version(stream);
    Ambrith3Game::load(stream);
}

// The engine's objects, then the guide book when the skin places its button
// (the player's visited scenes are kept for it, and without the object
// nothing opens it), and the collect-items task.
void OVGame::create_game_objects()
{
    Ambrith3Game::create_game_objects();
    const talvo::properties::PropertyManager* common = talvo::kiln::common_property_manager();
    if (common && common->find(kv_engine::GuideGameObject::button_path()))
        add_game_object(std::make_shared<kv_engine::GuideGameObject>());
    add_game_object(std::make_shared<kv_engine::InventoryItemTaskGameObject>());
}

// Undoes create_game_objects: the base class removes its own objects first, then the two kinds
// added here go. The guide may be absent, since it is added only when its button is found, hence
// the test on the pointer.
void OVGame::remove_game_objects()
{
    Ambrith3Game::remove_game_objects();
    if (const auto guide = logic::find_game_object_of<kv_engine::GuideGameObject>(*this))
        remove_game_object(guide.get());
    for (std::size_t i = 0; i < object_count(); ++i)
        if (dynamic_cast<kv_engine::InventoryItemTaskGameObject*>(object_at(i).get())) {
            // The loop ends at the first match because create_game_objects adds one such object,
            // and because a removal changes the collection that i and object_count() refer to.
            remove_game_object(object_at(i).get());
            break;
        }
}

std::shared_ptr<logic::BaseGameObject> OVGame::create_tasks_object()
{
    return std::make_shared<kv_engine::TasksGameObject>();
}

std::shared_ptr<logic::BaseGameObject> OVGame::create_inventory() { return std::make_shared<OVInventoryGameObject>(); }

std::shared_ptr<kv_engine::KelvaneGameScenario> OVGame::create_scenario() { return std::make_shared<OVGameScenario>(); }

std::shared_ptr<logic::BaseGameObject> OVGame::create_info_object() { return std::make_shared<OVInfoGameObject>(); }

OVGameScenario::~OVGameScenario() = default;

std::shared_ptr<logic::BaseScene> OVGameScenario::create_scene_object(const talvo::kiln::xml::Node& entry) const
{
    return std::make_shared<OVScene>(entry.name);
}

void OVGameScenario::register_builders(Builders& builders)
{
    // Assigning through the key puts this builder in place of one already registered as
    // "hidden_objects"; other keys are left as they are.
    builders["hidden_objects"] = std::make_shared<OVHiddenObjectsSceneBuilder>();
}

OVHiddenObjectsSceneBuilder::~OVHiddenObjectsSceneBuilder() = default;

std::shared_ptr<logic::BaseSceneObject> OVHiddenObjectsSceneBuilder::create_by_name_task()
{
    return std::make_shared<OVNecessaryObjectsByNameSceneObject>();
}

OVScene::OVScene() = default;
// create_scene_object uses this constructor with the entry's name, while bind<OVScene> is given a
// class name only and so has no scene name to pass.
OVScene::OVScene(const std::string& name) : Ambrith3Scene(name) {}
OVScene::~OVScene() = default;

void OVScene::save(talvo::io::OStream& stream) const
{
    write_version(stream);
    Ambrith3Scene::save(stream);
}

void OVScene::load(talvo::io::IStream& stream)
{
    skip_version(stream);
    Ambrith3Scene::load(stream);
}

OVInventoryGameObject::OVInventoryGameObject() = default;
OVInventoryGameObject::~OVInventoryGameObject() = default;

void OVInventoryGameObject::save(talvo::io::OStream& stream) const
{
    write_version(stream);
    Ambrith3InventoryGameObject::save(stream);
}

void OVInventoryGameObject::load(talvo::io::IStream& stream)
{
    skip_version(stream);
    Ambrith3InventoryGameObject::load(stream);
}

std::shared_ptr<kv_engine::InventoryControl> OVInventoryGameObject::create_control()
{
    return std::make_shared<OVInventoryControl>(this);
}

// Locks nest: each call raises the count and takes one hold, and each needs its own unlock_panel.
// After two locks and one unlock the count is 1, with two holds taken and one released.
void OVInventoryGameObject::lock_panel()
{
    ++lock_count_;
    hold_open();
}

void OVInventoryGameObject::unlock_panel()
{
    // An unlock without a matching lock does nothing, so the count cannot drop below zero and no
    // hold is released that lock_panel did not take.
    if (lock_count_ == 0)
        return;
    --lock_count_;
    release_hold();
}

OVInfoGameObject::OVInfoGameObject() = default;
OVInfoGameObject::~OVInfoGameObject() = default;

void OVInfoGameObject::save(talvo::io::OStream& stream) const
{
    write_version(stream);
    InfoGameObject::save(stream);
}

void OVInfoGameObject::load(talvo::io::IStream& stream)
{
    skip_version(stream);
    InfoGameObject::load(stream);
}

// Adds both info buttons to the inventory's control. Without a game, an inventory object of the
// expected class or a control already made, it returns quietly and adds neither, so the inventory
// control has to exist before this call.
void OVInfoGameObject::attach_controls(kv_engine::SpotsButtonFace& info_button, kv_engine::SpotsButtonFace& disabled_button)
{
    if (!game())
        return;
    auto* inventory = dynamic_cast<kv_engine::InventoryGameObject*>(kv_engine::find_inventory_game_object(*game()).get());
    if (!inventory || !inventory->control())
        return;
    inventory->control()->add_control(&info_button.control());
    inventory->control()->add_control(&disabled_button.control());
}

OVNecessaryObjectsByNameSceneObject::OVNecessaryObjectsByNameSceneObject() = default;
OVNecessaryObjectsByNameSceneObject::~OVNecessaryObjectsByNameSceneObject() = default;

// Each text is the name its class is registered under, kept apart from the C++ type name: renaming
// a class leaves the registered name as it was.
void bind_product_classes(PersistentFactories& factories)
{
    factories.bind<OVGame>("OVGame");
    factories.bind<OVScene>("OVScene");
    factories.bind<OVInventoryGameObject>("OVInventoryGameObject");
    factories.bind<OVInfoGameObject>("OVInfoGameObject");
    factories.bind<OVNecessaryObjectsByNameSceneObject>("OVNecessaryObjectsByNameSceneObject");
}

} // namespace talvo::kiln_game::orvelle
