/*
 * Runs a scene called "hall" inside an attached game and records what it sends out. SetUp()
 * installs the factories and probes, makes the scene and the game, registers small XML files, and
 * attaches the game before listening on the session's dispatcher. Tests write properties, add
 * objects to the hall, and then read the added, sent and clicked lists or the doubles kept by the
 * factories. TearDown() releases the game and the scene while the services are still installed,
 * and then puts the earlier ones back. Two free templates save and load a single object through
 * memory.
 */
#pragma once
// The renderable scene objects in a live hidden-object scene: the held
// session, the world fixture's game (or the engine's) and the world's scene,
// the scene's property manager "hall" with a file of its own, pictures by resource id, and a record of what reaches
// the game screen. Particle emitters and waves are doubles made by an
// installed factory; the scene's input handler counts its input locks.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionReader.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/PropertyLevels.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/objects/RenderableSceneObjectTesting.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/scene/KVSceneObjectTesting.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "game/world/services/EngineSceneServices.h"
#include "game/world/services/SceneExitRectsHolder.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "support/game/world/scene_doubles.h"
#include "support/game/world/world_fixture.h"
#include "support/held_session.h"
#include "support/property_managers_bridge.h"
#include "support/studio/a3d/a3d_scene.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/PropertySet.h"

namespace objectstest {

using namespace worldtest;
using namespace enginetest;
namespace actions = talvo::kiln_game::actions;

// Looks pictures up in maps the test fills. An id that was not entered gives null, which lets a
// test cover a missing resource without any file.
class Pictures : public kv::ScenePictures {
public:
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override
    {
        const auto found = images.find(id);
        return found == images.end() ? nullptr : found->second;
    }
    std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string& id) const override
    {
        const auto found = animations.find(id);
        return found == animations.end() ? nullptr : found->second;
    }
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
    std::map<std::string, std::shared_ptr<talvo::kiln::a3d::Animation>> animations;
};

inline std::shared_ptr<Kiln::MemoryImage> solid(int width, int height)
{
    return a3d_scene::texture(width, height, 0xFFFFFFFFu);
}

// A quad moved over [0, length]; repeating when looped.
inline std::shared_ptr<talvo::kiln::a3d::Animation> animation(float length, bool looped)
{
    // The keys run from {0, 0, 0} at time 0 to {4, 0, 0} at time length: with length 2 the quad
    // has moved 4 along x at time 2.
    talvo::kiln::a3d::Animation made;
    auto quad = a3d_scene::quad("q", 0.5f, -8.5f, 8.5f, -0.5f);
    a3d_scene::move(*quad, {{0.0f, {0, 0, 0}}, {length, {4, 0, 0}}}, 0.0f, length);
    // Set before the round trip, so the loop mode is part of what round_trip() is given.
    if (looped)
        quad->transformation.loop_mode = talvo::g::Controller::repeat;
    made.objects.push_back(quad);
    std::shared_ptr<talvo::kiln::a3d::Animation> a = a3d_scene::round_trip(made);
    // Textures are given to the objects of the returned animation, the one the caller receives,
    // and not to the quad built above.
    for (auto& object : a->objects)
        object->material.map.texture = solid(2, 2);
    return a;
}

// Draws nothing and remembers how it was made and what it was attached to. The target is held
// weakly, so the double does not keep a scene object alive and a test can see it expire.
class ParticlesDouble : public kv::ParticlesRenderableFace {
public:
    ParticlesDouble(std::string image_id, std::string psi) : image_id(std::move(image_id)), psi(std::move(psi)) {}
    void draw(Kiln::Graphics&) override {}
    void attach(std::weak_ptr<kv::SceneObjectRenderableInterface> to, int x, int y) override
    {
        target = std::move(to);
        offset = {x, y};
    }
    std::string image_id;
    std::string psi;
    std::weak_ptr<kv::SceneObjectRenderableInterface> target;
    // Stays {0, 0} until attach() is called, so the target is what shows that an attachment took
    // place.
    std::pair<int, int> offset;
};

class WaveDouble : public kv::RenderableSceneObjectController {
public:
    explicit WaveDouble(std::string name) : name(std::move(name)) {}
    // The cast gives null when the controlled object is not a RenderableSceneObject, so a non-null
    // started_on means the wave was applied to one. The pointer does not own the object and is
    // only good while that object lives.
    void apply() override { started_on = dynamic_cast<kv::RenderableSceneObject*>(object()); }
    void update(float) override {}
    std::string name;
    kv::RenderableSceneObject* started_on = nullptr;
};

// Each double is both returned and kept here, so a test can still examine it after the scene has
// let it go. The lists follow creation order, with the newest at the back.
class EffectsDouble : public kv::SceneObjectEffectsFactory {
public:
    std::shared_ptr<kv::ParticlesRenderableFace> make_particles(const std::string& image_id, const std::string& psi) override
    {
        auto made = std::make_shared<ParticlesDouble>(image_id, psi);
        particles.push_back(made);
        return made;
    }
    std::shared_ptr<kv::RenderableSceneObjectController> make_wave_controller(const std::string& name) override
    {
        auto made = std::make_shared<WaveDouble>(name);
        waves.push_back(made);
        return made;
    }
    std::vector<std::shared_ptr<ParticlesDouble>> particles;
    std::vector<std::shared_ptr<WaveDouble>> waves;
};

// Records the locks taken and given back.
class LockingHandler : public InputHandlerDouble, public kv::SceneInputLockFace {
public:
    void enable_input(bool enable, int counter) override
    {
        // A different counter fails the test without stopping it, and the lock is still counted.
        EXPECT_EQ(counter, 0);
        // Disabling input adds one and enabling takes one away: two disables and one enable leave
        // 1. Zero means that locks and releases balance, and a negative number means more releases
        // than locks.
        locks += enable ? -1 : 1;
    }
    int locks = 0;
};

inline const talvo::PersistentClass<LockingHandler> locking_handler_factory("class objects_test::LockingHandler");

class LockingServices : public ServicesFactoryDouble {
public:
    // With the engine's own show, hide, drop and sub-scene services.
    kv::SceneServices make_services(kv::KelvaneScene& scene) override
    {
        // The doubles come first and the flags then replace parts of them, so with both flags off
        // the scene runs on doubles alone. The exit rectangles are set last, so the engine's
        // holder stays whatever the earlier steps put there.
        kv::SceneServices made = ServicesFactoryDouble::make_services(scene);
        if (engine_services)
            kv::make_engine_scene_services(made, scene);
        if (engine_exits)
            made.exit_rects = std::make_unique<kv::SceneExitRectsHolder>(scene);
        return made;
    }
    // The flags are read when a scene asks for its services or its handler, so changing one
    // afterwards has no effect on what was already made.
    bool engine_services = false;
    bool engine_exits = false;
    // The scene makes the engine's own input handler.
    bool engine_handler = false;
    std::shared_ptr<logic::BaseInputHandler> make_input_handler(kv::KelvaneScene&) override
    {
        // The engine's handler is not stored in handler, so the fixture's handler() does not
        // return it.
        if (engine_handler)
            return std::make_shared<kv::KelvaneSceneInputHandler>();
        auto made = std::make_shared<LockingHandler>();
        handler = made;
        return made;
    }
    // Weak, so the scene's own reference decides how long the handler lives.
    std::weak_ptr<LockingHandler> handler;
};

using Managers = testsupport::PropertyManagersBridge;

// Holding the renderable by shared pointer keeps it available to the test even after the screen
// has dropped it.
struct Added {
    std::shared_ptr<talvo::kiln_game::BaseRenderable> renderable;
    int layer;
};

// The game is the world's double or, for the engine's tests, the engine's.
template <class Game>
class ObjectsFixtureOf : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        talvo::kiln::app_config().clear();
        kv::register_config_switches();
        // Resources are reported as idle at every query, so tests need not wait for loading.
        kv::testing::set_resources_idle_probe([] { return true; });
        // Must come before the scene below is made, so that its services can come from this
        // factory. The earlier factory is kept for TearDown().
        previous_services_ = kv::set_scene_services_factory(&services);
        hall = std::make_shared<kv::KelvaneScene>("hall");
        game = std::make_shared<Game>();
        added.clear();
        sent.clear();
        clicked.clear();
        previous_effects_ = kv::set_scene_object_effects_factory(&effects);
        // The member is read at each call, so a test may fill or even replace pictures after
        // SetUp(). The scene argument is ignored: every scene gets the same set.
        kv::testing::set_scene_pictures_probe([this](const logic::BaseScene&) { return pictures; });
        talvo::kiln::PropertyManagerSelecter::set_instance(&managers);
        // An empty root is enough to start from, because set_value() and set_common() create the
        // sets they need. The three managers are registered before the scene joins the game, so
        // lookups made from then on find them.
        core_test::write_file(folder / "hall.xml", "<root/>");
        managers.register_property_manager("hall", folder / "hall.xml");
        core_test::write_file(folder / "common.xml", "<root/>");
        managers.register_property_manager(talvo::kiln::common_property_manager_id, folder / "common.xml");
        core_test::write_file(folder / "lang.xml", "<root/>");
        managers.register_property_manager(talvo::kiln::lang_property_manager_id, folder / "lang.xml");
        previous_reader_ = kv::set_action_list_reader(&kv::property_action_list_reader());
        // The engine's side reads the same managers through the bridge, so values written by
        // set_value() reach action lists as well.
        previous_selecter_ = kv::set_property_manager_selecter(&engine_managers);
        game->add_game_object(hall);
        session.attach_game(game, false);
        // Listening starts after the game is attached, so actions delivered during the attachment
        // are not in the lists.
        listeners_ = std::make_unique<logic::PacketActionRegistrator>(&session.dispatcher());
        listeners_->add(actions::add_renderable, [this](const logic::BaseAction& action) {
            // The cast is unchecked and relies on the action's id: this listener is registered for
            // add_renderable alone. The two below depend on their ids in the same way.
            const auto& record = static_cast<const talvo::kiln_game::AddRenderableAction&>(action);
            added.push_back({record.renderable, record.layer});
        });
        listeners_->add(actions::custom_action, [this](const logic::BaseAction& action) {
            const auto& packet = static_cast<const kv::ActionPacket&>(action).packet;
            std::string name;
            packet.get_string("name", name);
            // A packet "show" whose name string is "door" is recorded as "show:door"; with an
            // empty name it is just "show".
            sent.push_back(packet.name() + (name.empty() ? "" : ":" + name));
        });
        listeners_->add(actions::click_material_object, [this](const logic::BaseAction& action) {
            clicked.push_back(static_cast<const logic::ObjectAction&>(action).object);
        });
    }
    void TearDown() override
    {
        // Design mode is switched off and synced while the configuration still holds its values;
        // the later clear() is not followed by a sync.
        set_design_mode(false);
        // The game is detached first, then the fixture's references to it and to the scene are
        // dropped. Anything destroyed here can still reach the factories, managers and dispatcher
        // it was built with.
        session.detach_game();
        game.reset();
        hall.reset();
        listeners_.reset();
        // From here the globals get back what they held before SetUp(), or are emptied where
        // nothing was kept. The pictures probe captures this fixture, so it must not stay
        // installed.
        kv::set_property_manager_selecter(previous_selecter_);
        kv::set_action_list_reader(previous_reader_);
        managers.close_all();
        talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
        kv::testing::set_scene_pictures_probe({});
        kv::set_scene_object_effects_factory(previous_effects_);
        kv::set_scene_services_factory(previous_services_);
        kv::testing::set_resources_idle_probe({});
        talvo::kiln::app_config().clear();
        WorldFixture::TearDown();
    }

    static void set_design_mode(bool on)
    {
        talvo::kiln::app_config().set_value("debug/@design_mode", on);
        talvo::kiln::app_config().sync_values();
    }

    // The text of a key of the object's set (or a set below it); empty
    // when it is missing.
    std::string value(const std::string& path, const std::string& key)
    {
        // Uses the manager without a null check, which holds because SetUp() registered "hall".
        // Since a missing key gives an empty string, a key set to empty text looks the same.
        talvo::properties::Properties* set = manager()->find(path);
        talvo::properties::Property* property = set ? set->own_property(key) : nullptr;
        return property ? property->value() : std::string();
    }
    void set_value(const std::string& path, const std::string& key, const std::string& text)
    {
        talvo::properties::Properties* set = manager()->find(path);
        // The set is created on first use, so a test can write the properties of an object that
        // has no entry in the file yet.
        if (!set)
            set = manager()->create(path);
        if (talvo::properties::Property* property = set->own_property(key))
            property->set_value(text);
        else
            set->add_property(std::make_shared<talvo::properties::Property>(key, text));
    }
    // For "door" this gives "root/scenes/hall/objects/door"; the scene's name is part of the path,
    // so it fits only objects of the hall.
    static std::string path_of(const std::string& object) { return "root/scenes/hall/objects/" + object; }
    talvo::properties::PropertyManager* manager(const std::string& id = "hall")
    {
        return managers.find_property_manager(id);
    }
    void set_common(const std::string& path, const std::string& key, const std::string& text)
    {
        talvo::properties::PropertyManager* common = manager(talvo::kiln::common_property_manager_id);
        talvo::properties::Properties* set = common->find(path);
        if (!set)
            set = common->create(path);
        // The property is added without looking for an earlier one, so this is meant for keys not
        // yet present in the common file.
        set->add_property(std::make_shared<talvo::properties::Property>(key, text));
    }

    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> object)
    {
        // Returns the pointer it was given with its concrete type, so a test can create, add and
        // keep an object in one statement.
        hall->push_back_object(object);
        return object;
    }

    // Null when the engine's handler was chosen or when the scene has already released the double.
    std::shared_ptr<LockingHandler> handler() { return services.handler.lock(); }

    // The factories are installed by address, so they are declared before the game and the scene,
    // which are destroyed ahead of them.
    LockingServices services;
    EffectsDouble effects;
    std::shared_ptr<Pictures> pictures = std::make_shared<Pictures>();
    talvo::kiln::PropertyManagerSelecter managers;
    // Built from managers and therefore declared after it.
    Managers engine_managers{managers};
    testsupport::HeldSession session;
    std::shared_ptr<Game> game;
    // Made once the services are installed.
    std::shared_ptr<kv::KelvaneScene> hall;
    std::vector<Added> added;
    std::vector<std::string> sent;
    std::vector<std::shared_ptr<talvo::io::Object>> clicked;

private:
    kv::SceneServicesFactory* previous_services_ = nullptr;
    kv::SceneObjectEffectsFactory* previous_effects_ = nullptr;
    kv::ActionListReader* previous_reader_ = nullptr;
    kv::PropertyManagerSelecterFace* previous_selecter_ = nullptr;
    std::unique_ptr<logic::PacketActionRegistrator> listeners_;
};

using ObjectsFixture = ObjectsFixtureOf<worldtest::GameDouble>;

template <class T>
std::string saved(const T& object)
{
    // save() is called directly on the object, so the bytes hold just what that method writes. To
    // read them back, load() needs an existing object of a matching type.
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    object.save(s);
    return buffer.str();
}

template <class T>
bool load(T& object, const std::string& bytes)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&buffer, nullptr);
    object.load(s);
    // The result is the stream's state after reading. On false the object may already be partly
    // overwritten, because load() works on it in place.
    return static_cast<bool>(s);
}

} // namespace objectstest
