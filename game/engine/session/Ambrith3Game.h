#pragma once
// The intermediate game layer between the engine's game and the product's:
// its game objects (diary, info, scene-exits shine besides the engine's),
// three change-of-scene effects chosen by exact name ("default", "fade",
// "zoom"), the change of scene on the main thread, the ambients' fade-out
// time as a property, and the balance of the interface panel's show and hide
// requests, saved with the game so that the panel's visibility survives a
// save and a load.

#include <cstdint>
#include <memory>
#include <string>

#include "game/engine/session/KelvaneGame.h"
#include "game/world/common/InterfaceParts.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game::kv_engine {

// The effect renderables of the scene layers that the intermediate game picks.
class Ambrith3EffectParts {
public:
    virtual ~Ambrith3EffectParts() = default;
    virtual std::shared_ptr<BaseChangeSceneRenderable> make_fade_out(float seconds) = 0;
    virtual std::shared_ptr<BaseChangeSceneRenderable> make_fade_in(float seconds) = 0;
    // The new scene zooms in from the centre over the old one.
    virtual std::shared_ptr<BaseChangeSceneRenderable>
    make_zoom_in(logic::BaseGame& game, std::shared_ptr<Kiln::Image> scene, std::shared_ptr<Kiln::Image> interface,
                 int centre_x, int centre_y, int width, float time, float fade_time) = 0;
};

// Installs the parts (null: none) and returns the ones before.
Ambrith3EffectParts* set_ambrith3_effect_parts(Ambrith3EffectParts* parts);
Ambrith3EffectParts* ambrith3_effect_parts();
// The parts that make the fade and zoom renderables; the composition
// installs them.
Ambrith3EffectParts& scene_change_effect_parts();

class Ambrith3Game : public KelvaneGame, public InterfaceCounterFace {
public:
    static constexpr std::int32_t body_version = 1;

    Ambrith3Game();
    ~Ambrith3Game() override;

    // int32 1, the engine's body, the interface balance.
    void save(talvo::io::OStream& stream) const override;
    // A body of version 0 keeps the balance at 0.
    void load(talvo::io::IStream& stream) override;

    void create_game_objects() override;
    void remove_game_objects() override;
    // The intermediate layer's inventory.
    std::shared_ptr<logic::BaseGameObject> create_inventory() override;
    std::shared_ptr<logic::BaseGameObject> create_hint_object() override;

    void interface_shown() { ++interface_balance_; }
    void interface_hidden() { --interface_balance_; }
    int interface_balance() const { return interface_balance_; }
    int interface_counter() const override { return interface_balance_; }
    void set_interface_counter(int counter) override { interface_balance_ = counter; }

    float ambients_fade_out_time() override { return ambients_fade_out_time_; }
    const std::string& change_effect_name() const { return change_effect_name_; }
    // For a pending change (the game sets it when a change is asked for).
    void set_change_effect_name(const std::string& name) { change_effect_name_ = name; }

    std::shared_ptr<BaseChangeSceneRenderable> create_change_scene_effect(const std::shared_ptr<logic::BaseScene>& current,
                                                                          const std::shared_ptr<logic::BaseScene>& next,
                                                                          int& layer, int& sub_layer) override;
    std::shared_ptr<BaseChangeSceneRenderable>
    create_scene_change_renderable(const std::shared_ptr<logic::BaseScene>& current,
                                   const std::shared_ptr<logic::BaseScene>& next) override;

protected:
    bool use_scene_change_thread() override { return false; }
    // An Ambrith3GameScenario.
    std::shared_ptr<KelvaneGameScenario> create_scenario() override;
    // The info object; the product's game replaces it.
    virtual std::shared_ptr<logic::BaseGameObject> create_info_object();
    // The journal.
    virtual std::shared_ptr<logic::BaseGameObject> create_diary_object();
    virtual std::shared_ptr<logic::BaseGameObject> create_scene_exits_shine_object();

private:
    std::shared_ptr<BaseChangeSceneRenderable> create_zoom_in();

    std::int32_t interface_balance_ = 0;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> params_;
    float ambients_fade_out_time_ = 1.0f;
};

// The first game object of the class; empty when none.
std::shared_ptr<logic::BaseGameObject> find_diary_object(const logic::BaseGame& game);
std::shared_ptr<logic::BaseGameObject> find_info_object(const logic::BaseGame& game);
std::shared_ptr<logic::BaseGameObject> find_scene_exits_shine_object(const logic::BaseGame& game);

// The journal game object, found by find_diary_object.
class DiaryGameObjectFace {
public:
    virtual ~DiaryGameObjectFace() = default;
};

} // namespace talvo::kiln_game::kv_engine
