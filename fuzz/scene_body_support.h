#pragma once
// The scene bodies that the seed writer makes and the fuzz target reads:
// the engine's scene with its own services and stand-ins that each keep
// one word of the body for the services of later layers,
// objects of the engine's own classes (scene objects, the resource set).

#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/scene/KVSceneObject.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/scene/SceneServices.h"
#include "game/world/scene/ScriptSceneObject.h"
#include "game/world/services/CompleteConditionSceneObject.h"
#include "game/world/services/EngineSceneServices.h"
#include "game/world/services/ItemsByNameGroupManagerSceneObject.h"
#include "game/world/services/NecessaryObjectsByContourSceneObject.h"
#include "game/world/services/NecessaryObjectsByTypeSceneObject.h"
#include "game/world/services/ObjectControllers.h"
#include "game/world/services/TriggerSceneObject.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace fuzz {

namespace scene_body {

namespace kv = talvo::kiln_game::kv_engine;

// Implements the saved part of an interface as a single 32-bit value. The value is kept as read
// and written back unchanged, so a loaded body keeps it on the next save. Derived classes fill in
// the other methods without adding saved state; changing the width here changes the record of each
// of them.
template <class Face>
class Word : public Face {
public:
    void save(talvo::io::OStream& s) const override { s.write_uint32(word); }
    void load(talvo::io::IStream& s) override { s.read_uint32(word); }
    std::uint32_t word = 0;
};

class Zoom : public kv::ZoomObjectsManagerFace {
public:
    void on_game_detached() override {}
    void update(float) override {}
    bool hints_allowed() const override { return true; }
};
class Dialogs : public Word<kv::KVDialogManagerFace> {
public:
    void on_game_detached() override {}
    // Null reports that no dialog is open.
    talvo::kiln::Control* current_dialog_control() const override { return nullptr; }
    void update(float) override {}
};
class Exits : public Word<kv::SceneExitRectsHolderFace> {
public:
    void on_game_detached() override {}
    std::vector<std::string> exit_scene_names() const override { return {}; }
    // Ignores the text, so exit_scene_names stays empty whatever is read and the word remains the
    // only state added here.
    void read(const std::string&) override {}
};
class Cover : public Word<kv::ObjectsCoverMaskFace> {
public:
    void make(const kv::KelvaneScene&) override {}
};

class Services : public kv::SceneServicesFactory {
public:
    kv::SceneServices make_services(kv::KelvaneScene& scene) override
    {
        kv::SceneServices services;
        // The engine's own services read their records.
        kv::make_engine_scene_services(services, scene);
        services.zoom_manager = std::make_unique<Zoom>();
        services.dialog_manager = std::make_unique<Dialogs>();
        services.exit_rects = std::make_unique<Exits>();
        services.cover_mask = std::make_unique<Cover>();
        return services;
    }
    std::shared_ptr<talvo::kiln_game::logic::BaseInputHandler> make_input_handler(kv::KelvaneScene&) override
    {
        // The scene gets no input handler, so code using the result must accept null.
        return nullptr;
    }
    // Plays nothing and returns 0 for any sound name.
    std::uint32_t play_sound(const std::string&) override { return 0; }
    std::uint32_t play_scene_sound(const std::string&, kv::KelvaneScene&, bool) override { return 0; }
};

// A renderable object without a picture, for the services' records.
class Renderable : public kv::KVSceneObject, public kv::RenderableSceneObjectTarget {
public:
    // Every instance reports the same fixed name, here and as its state name, so the stone and the
    // wheel in full_scene cannot be told apart by name.
    const std::string& name() const override { return name_; }
    std::int32_t deep_level() const override { return 0; }
    int render_layer() const override { return 0; }
    bool visible() const override { return visible_; }
    bool shown() const override { return false; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    // The conversion to int drops the fraction toward zero: 2.7 becomes 2 and -2.7 becomes -2.
    Kiln::IntPoint rounded_position() const override { return {int(at_.x), int(at_.y)}; }
    const std::string& state_name() const override { return name_; }
    kv::FloatPoint position() const override { return at_; }
    void set_position(const kv::FloatPoint& p) override { at_ = p; }
    void set_int_position(const Kiln::IntPoint& p) override { at_ = {float(p.x), float(p.y)}; }
    float alpha() const override { return 1.0f; }
    // Ignored, so alpha stays at 1 however far a fade has run; hiding shows only through the
    // visible flag.
    void set_alpha(float) override {}
    float scale() const override { return 1.0f; }
    void set_scale(float) override {}
    float angle() const override { return angle_; }
    kv::FloatPoint rotation_centre() const override { return {}; }
    // Keeps the angle but drops the other two arguments, so rotation_centre goes on returning its
    // default point.
    void set_angle(float angle, float, float) override { angle_ = angle; }
    void set_visible(bool visible) override { visible_ = visible; }
    void hide() override { visible_ = false; }
    void set_position_saveable(bool) override {}
    void set_angle_saveable(bool) override {}
    // The controller is not stored, so this object never holds a reference to it or calls it.
    void add_controller(const std::shared_ptr<kv::RenderableSceneObjectController>&) override {}

private:
    // This class overrides neither save nor load, so it writes none of these fields itself. They
    // only give the drop, rotation and hide services something to read and change.
    std::string name_ = "renderable";
    kv::FloatPoint at_;
    float angle_ = 0.0f;
    bool visible_ = true;
};

// An inline variable, so all source files that include this header share one registration.
inline const talvo::PersistentClass<Renderable> renderable_factory("class fuzz::scene_body::Renderable");

inline void install()
{
    // Static because the factory is registered by address and has to outlive this call. Calling
    // install again registers the same object.
    static Services services;
    kv::set_scene_services_factory(&services);
}

// A scene with something in most of its fields.
inline std::shared_ptr<kv::KelvaneScene> full_scene()
{
    auto scene = std::make_shared<kv::KelvaneScene>("hall");
    scene->push_back_object(std::make_shared<kv::KVSceneObject>());
    auto resources = std::make_shared<kv::SceneResourcesObject>();
    scene->add_object(resources, 0);
    scene->push_back_object(std::make_shared<kv::KVSceneObject>());
    talvo::kiln_game::NamedProperties packet("show_object");
    packet.set_string("name", "box");
    packet.set_string("prop_base", "root/scenes/hall/objects/box/on_click");
    // The same packet is queued with a 0.5 delay and marked as executed once, so it appears in two
    // separate lists of the scene.
    scene->add_delayed_action(packet, 0.5f);
    scene->mark_executed_once(packet);
    scene->add_event("container_opening_event");
    // This object was never added to the scene, so the pending removal refers to one that is not
    // among its objects.
    scene->remove_object_later(std::make_shared<kv::KVSceneObject>());
    // Skippable blocks: one entered, one left half-run.
    kv::SkipableBlocksManagerBody& blocks = scene->skipable_blocks_manager();
    blocks.enter("intro", 4.0f);
    blocks.enter("mini_game_lock", 10.0f);
    // Runs while both blocks are entered, and 2.5 is less than either 4 or 10. Leaving the second
    // block before this step would give it no elapsed time.
    blocks.update(2.5f);
    blocks.leave("mini_game_lock");
    // Objects in the middle of a drop and a turn, one leaving, sorted into
    // sub-scenes.
    auto stone = std::make_shared<Renderable>();
    auto wheel = std::make_shared<Renderable>();
    // Both objects join the scene before the managers below start working on them.
    scene->push_back_object(stone);
    scene->push_back_object(wheel);
    scene->drop_manager().drop_object(stone, {5, 6}, 1.0f, 2.0f, {}, {}, -3.0f, true);
    scene->rotations().rotate(wheel, 1.5f, {2, 2}, 3.0f);
    // The wheel is already turning, so one object is held by two managers at once.
    scene->show_hide_manager().hide(wheel, 1.0f, true);
    // A zero step runs the update without passing any time. It comes after the pushes above so
    // that it sees both objects; those added further down arrive after it.
    scene->sub_scenes().update(0.0f);
    // The scene objects with records of their own: a fired trigger, the
    // completion keys, the item groups.
    auto trigger = std::make_shared<kv::TriggerSceneObject>("door");
    talvo::kiln_game::NamedProperties fire("do_trigger");
    // Matches the name the trigger was built with. The action is handed straight to the trigger,
    // before the scene holds it.
    fire.set_string("name", "door");
    trigger->on_action(kv::ActionPacket(fire));
    scene->push_back_object(trigger);
    auto condition = std::make_shared<kv::CompleteConditionSceneObject>();
    condition->add_key(talvo::kiln_game::actions::necessary_objects_by_name_taked);
    condition->add_key(talvo::kiln_game::actions::necessary_objects_by_type_taked);
    scene->push_back_object(condition);
    auto groups = std::make_shared<kv::ItemsByNameGroupManagerSceneObject>();
    talvo::kiln_game::NamedProperties enable("enable_group");
    // No item below is put in this group; the shards use "pottery".
    enable.set_string("name", "tools");
    groups->on_action(kv::ActionPacket(enable));
    scene->push_back_object(groups);
    auto script = std::make_shared<kv::LuaScriptSceneObject>("door", "Door");
    script->set_params("a", "b", "c");
    scene->push_back_object(script);
    // The findable items, inventory items and the find-by-type and
    // find-by-silhouette lists.
    auto coin = std::make_shared<kv::TakeableSceneObject>("coin", 2);
    coin->set_takeable(false);
    scene->push_back_object(coin);
    auto vase = std::make_shared<kv::MultiItemByNameSceneObject>("vase", 3);
    for (const char* name : {"shard_1", "shard_2"}) {
        auto shard = std::make_shared<kv::ItemByNameSceneObject>(name, 3);
        shard->set_group("pottery");
        scene->push_back_object(shard);
        // Each shard is shared by the scene and the vase. The shards are pushed inside the loop
        // and the vase after it, so they come before the object that refers to them.
        vase->add_part(shard);
    }
    scene->push_back_object(vase);
    scene->push_back_object(std::make_shared<kv::ItemByTypeSceneObject>("leaf", 4));
    scene->push_back_object(std::make_shared<kv::ItemByContourSceneObject>("bell", 5));
    scene->push_back_object(std::make_shared<kv::InventoryItemSceneObject>("key", 6));
    scene->push_back_object(std::make_shared<kv::GlobalInventoryItemSceneObject>("map", 7));
    auto by_type = std::make_shared<kv::NecessaryObjectsByTypeSceneObject>();
    // Pushed before add_type, the other way round from the trigger, condition and groups above, so
    // the list already belongs to the scene when it gets its type.
    scene->push_back_object(by_type);
    by_type->add_type("");
    scene->push_back_object(std::make_shared<kv::NecessaryObjectsByContourSceneObject>());
    return scene;
}

} // namespace scene_body

} // namespace fuzz
