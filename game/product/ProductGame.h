#pragma once
// The product's game-side classes: thin subclasses of the engine's last
// layer that change what the engine creates (the product's inventory, info
// object, scenario, scenes, scene builder and find-by-name list, and the
// text task list and collect-items task, which the engine leaves out). The saved
// ones write an int32 product version (0) before their base's record and
// read it back unchecked.

#include <cstdint>
#include <memory>

#include "game/engine/interface/InfoGameObject.h"
#include "game/engine/session/Ambrith3Game.h"
#include "game/engine/session/KelvaneGameScenario.h"
#include "game/world/inventory/Ambrith3InventoryGameObject.h"
#include "game/world/scene/Ambrith3Scene.h"
#include "game/world/scene/HiddenObjectsSceneBuilder.h"
#include "game/world/services/Ambrith3NecessaryObjectsByNameSceneObject.h"

namespace talvo::kiln_game {
class PersistentFactories;
}

namespace talvo::kiln_game::orvelle {

// The product layer's record version.
inline constexpr std::int32_t product_version = 0;

class OVGame : public kv_engine::Ambrith3Game {
public:
    OVGame();
    ~OVGame() override;

    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    void create_game_objects() override;
    void remove_game_objects() override;

    // Public faces of the creation slots, for the checks of the product.
    std::shared_ptr<logic::BaseGameObject> make_inventory() { return create_inventory(); }
    std::shared_ptr<kv_engine::KelvaneGameScenario> make_scenario() { return create_scenario(); }
    std::shared_ptr<logic::BaseGameObject> make_info_object() { return create_info_object(); }
    std::shared_ptr<logic::BaseGameObject> make_tasks_object() { return create_tasks_object(); }

protected:
    std::shared_ptr<logic::BaseGameObject> create_inventory() override;
    // The text task list's keeper: the product's scenes activate tasks.
    std::shared_ptr<logic::BaseGameObject> create_tasks_object() override;
    std::shared_ptr<kv_engine::KelvaneGameScenario> create_scenario() override;
    std::shared_ptr<logic::BaseGameObject> create_info_object() override;
};

class OVGameScenario : public kv_engine::Ambrith3GameScenario {
public:
    ~OVGameScenario() override;

    std::shared_ptr<logic::BaseScene> make_scene_object(const talvo::kiln::xml::Node& entry) const
    {
        return create_scene_object(entry);
    }

protected:
    std::shared_ptr<logic::BaseScene> create_scene_object(const talvo::kiln::xml::Node& entry) const override;
    // Only "hidden_objects", with the product's builder.
    void register_builders(Builders& builders) override;
};

class OVHiddenObjectsSceneBuilder : public kv_engine::Ambrith3HiddenObjectsSceneBuilder {
public:
    ~OVHiddenObjectsSceneBuilder() override;
    std::shared_ptr<logic::BaseSceneObject> create_by_name_task() override;
};

class OVScene : public kv_engine::Ambrith3Scene {
public:
    OVScene();
    explicit OVScene(const std::string& name);
    ~OVScene() override;

    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
};

class OVInventoryGameObject : public kv_engine::Ambrith3InventoryGameObject {
public:
    OVInventoryGameObject();
    ~OVInventoryGameObject() override;

    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    // An OVInventoryControl over this inventory.
    std::shared_ptr<kv_engine::InventoryControl> create_control() override;

    // The panel's lock: each lock holds the panel open (it opens at once);
    // an unlock lets it go (it closes unless the cursor is over it). The
    // count is not saved.
    void lock_panel();
    void unlock_panel();
    bool panel_locked() const noexcept { return lock_count_ > 0; }
    int lock_count() const noexcept { return lock_count_; }

private:
    int lock_count_ = 0;
};

class OVInfoGameObject : public kv_engine::InfoGameObject {
public:
    OVInfoGameObject();
    ~OVInfoGameObject() override;

    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    // The two controls become children of the inventory panel, in order;
    // without an inventory or its panel they are placed nowhere.
    void attach_controls(kv_engine::SpotsButtonFace& info_button, kv_engine::SpotsButtonFace& disabled_button) override;
};

class OVNecessaryObjectsByNameSceneObject : public kv_engine::Ambrith3NecessaryObjectsByNameSceneObject {
public:
    OVNecessaryObjectsByNameSceneObject();
    ~OVNecessaryObjectsByNameSceneObject() override;
};

// Binds the product's saved classes to their persistent names; the program
// calls it before the persistent factories are registered.
void bind_product_classes(PersistentFactories& factories);

} // namespace talvo::kiln_game::orvelle
