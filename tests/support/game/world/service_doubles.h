/*
 * Stands in for the parts of a scene that the services touch, and builds the surroundings they run
 * in. Levels, Statistics and LiveSceneOf replace process-wide hooks or settings when they start
 * and undo that when they end, so their lifetimes must nest. In LiveSceneOf, SetUp installs the
 * levels, makes the scene, puts it into a game and attaches that game to the session, whose
 * dispatcher then feeds the recorded actions; TearDown takes this apart from the session down to
 * the levels. The free helpers turn bodies, objects and writer callbacks into byte strings and
 * feed such strings back, each through a stream of its own.
 */
#pragma once
// What the scene services' tests share: a renderable scene object with a
// picture and its own controllers, saved by a persistent name of the test
// program; services of this layer inside the scene doubles' factory; a
// live scene in a game held by a session; byte streams.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionReader.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/PropertyLevels.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/scene/KVSceneObjectTesting.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/services/EngineSceneServices.h"
#include "game/world/services/ObjectControllers.h"
#include "game/world/services/StatisticsEvents.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_game/Controllers.h"
#include "support/game/world/scene_doubles.h"
#include "support/game/world/world_fixture.h"
#include "support/held_session.h"
#include "support/property_managers_bridge.h"
#include "talvo/Factory.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/PropertySet.h"

namespace servicetest {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
using worldtest::Bytes;

// Only position and alpha are stored. Colour, scale, rotation, draw mode and the two operations
// are accepted and dropped, and their getters return fixed values, so a test can't observe those
// setters here. The visibility that Target uses comes from the base interface.
class Picture : public kv::SceneObjectRenderableInterface {
public:
    void set_position(const Kiln::IntPoint& p) override { at = {float(p.x), float(p.y)}; }
    void set_position(const kv::FloatPoint& p) override { at = p; }
    void set_alpha(float a) override { alpha_ = a; }
    void set_color(const Kiln::Color&) override {}
    void set_scale(float) override {}
    void set_rotation(float, float, float) override {}
    void set_draw_mode(int) override {}
    void set_color_op(int) override {}
    void set_alpha_op(int) override {}
    // The casts cut towards zero: a picture at (2.7, -2.7) reports (2, -2) here, while
    // position_f() keeps the fractions.
    Kiln::IntPoint position() const override { return {int(at.x), int(at.y)}; }
    kv::FloatPoint position_f() const override { return at; }
    kv::IntSize dimensions() const override { return {}; }
    float alpha() const override { return alpha_; }
    Kiln::Color color() const override { return {}; }
    float scale() const override { return 1.0f; }
    float angle() const override { return 0.0f; }
    bool has_image() const override { return true; }
    bool inside(const Kiln::IntPoint&) const override { return false; }
    void draw(Kiln::Graphics&) override {}

    kv::FloatPoint at;
    float alpha_ = 1.0f;
};

// A renderable scene object as the services see it. Its save writes its
// name, so that references in records can be told apart.
class Target : public kv::KVSceneObject, public kv::RenderableSceneObjectTarget, public kv::SceneObjectResourceFace {
public:
    Target() : picture(std::make_shared<Picture>()) {}
    // Without a picture renderable() returns null and shown() is false whatever the visibility
    // flag says, which gives services the case of an object that has nothing to draw.
    explicit Target(std::string name, bool with_picture = true) : object_name(std::move(name))
    {
        if (with_picture)
            picture = std::make_shared<Picture>();
    }

    // The name is the whole record. Position, alpha, angle and the saveable flags don't survive a
    // save and load, so a test that needs them must set them again.
    void save(talvo::io::OStream& s) const override { s.write_string(object_name); }
    void load(talvo::io::IStream& s) override { s.read_string(object_name); }
    void on_update(float dt) override { controllers.update(dt); }

    const std::string& name() const override { return object_name; }
    std::int32_t deep_level() const override { return 0; }
    int render_layer() const override { return 0; }
    bool visible() const override { return is_visible; }
    // Asks the picture, whereas visible() reads the object's own flag. The two agree as long as
    // visibility changes go through set_visible(); changing the picture directly separates them.
    bool shown() const override { return picture && picture->is_visible(); }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return picture; }
    Kiln::IntPoint rounded_position() const override
    {
        // Halves go away from zero, unlike the cut in Picture: 2.5 becomes 3 and -2.5 becomes -3.
        return {talvo::kiln_game::round_half_away(at.x), talvo::kiln_game::round_half_away(at.y)};
    }
    const std::string& state_name() const override { return object_name; }

    kv::FloatPoint position() const override { return at; }
    void set_position(const kv::FloatPoint& p) override { at = p; }
    // Integer moves are logged in order as well as applied. Moves through set_position() change
    // the place but leave no entry, so the log tells which of the two ways a service used.
    void set_int_position(const Kiln::IntPoint& p) override
    {
        at = {float(p.x), float(p.y)};
        moves.push_back(p);
    }
    float alpha() const override { return own_alpha; }
    // Values outside 0 to 1 are pulled to the nearer end, so 1.4 is kept as 1 and -0.2 as 0. The
    // picture's alpha isn't touched.
    void set_alpha(float a) override { own_alpha = std::clamp(a, 0.0f, 1.0f); }
    float scale() const override { return own_scale; }
    void set_scale(float s) override { own_scale = s < 0 ? 0 : s; }
    float angle() const override { return own_angle; }
    kv::FloatPoint rotation_centre() const override { return centre; }
    // The centre is kept exactly as passed and has no effect on the position, so tests can read
    // back both arguments of the last call.
    void set_angle(float a, float cx, float cy) override
    {
        own_angle = a;
        centre = {cx, cy};
    }
    // The flag is passed on to the picture, if there is one, so that shown() follows visible().
    // hide() takes the same path.
    void set_visible(bool v) override
    {
        is_visible = v;
        if (picture)
            picture->set_visible(v);
    }
    void hide() override { set_visible(false); }
    void set_position_saveable(bool s) override { position_saveable = s; }
    void set_angle_saveable(bool s) override { angle_saveable = s; }
    void add_controller(const std::shared_ptr<kv::RenderableSceneObjectController>& c) override
    {
        // The controller goes into this object's own manager, which advances it from on_update();
        // without scene updates an attached controller stays where it is.
        kv::attach_object_controller(controllers, *this, c);
    }
    std::string resource_id() const override { return object_name; }
    std::string sub_scene() const override { return sub; }

    std::string object_name;
    std::string sub;
    std::shared_ptr<Picture> picture;
    talvo::kiln_game::ControllerManager controllers;
    // The object's own place. Moving the object doesn't move its picture, which has a separate
    // position.
    kv::FloatPoint at;
    kv::FloatPoint centre;
    float own_alpha = 1.0f;
    float own_scale = 1.0f;
    float own_angle = 0.0f;
    bool is_visible = true;
    bool position_saveable = false;
    bool angle_saveable = false;
    std::vector<Kiln::IntPoint> moves;
};

// Must stay above the factory below: inline variables defined in the same order in each source
// file are initialised in that order, and the factory reads this string while it is being
// constructed.
inline const std::string target_class = "class services_test::Target";
inline const talvo::PersistentClass<Target> target_factory(target_class.c_str());

// The scene doubles' factory with the services of this layer.
class Services : public enginetest::ServicesFactoryDouble {
public:
    kv::SceneServices make_services(kv::KelvaneScene& scene) override
    {
        kv::SceneServices services = ServicesFactoryDouble::make_services(scene);
        // The base call comes first because this one receives the already filled set by reference
        // and works on it before it is returned.
        kv::make_engine_scene_services(services, scene);
        return services;
    }
};

using InstalledServices = enginetest::InstalledServicesOf<Services>;

// Records the statistics events.
class Statistics {
public:
    Statistics()
    {
        // The sink captures this object, so the recorder must stay at its address while installed.
        // The sink that was there before is kept and put back by the destructor; nested recorders
        // must therefore end in reverse order.
        previous_ = kv::set_statistics_sink([this](const std::string& e) { events.push_back(e); });
    }
    ~Statistics() { kv::set_statistics_sink(std::move(previous_)); }
    // Hands over the events and leaves the list empty, so two calls in a row give the events once
    // and then nothing.
    std::vector<std::string> taken() { return std::exchange(events, {}); }
    std::vector<std::string> events;

private:
    kv::StatisticsSink previous_;
};

inline std::string saved(const kv::SceneServiceBody& body)
{
    // The buffer is declared before the stream because the stream writes through its address and
    // must be destroyed first. The same order is kept in the other stream helpers.
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    body.save(s);
    return buffer.str();
}

inline std::string saved_object(const talvo::io::Object& object)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    object.save(s);
    return buffer.str();
}

template <class Body>
void load(Body& body, const std::string& bytes)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&buffer, nullptr);
    // Loads into the body the caller already has; whatever the body's load() doesn't overwrite
    // keeps its earlier value.
    body.load(s);
}

} // namespace servicetest

namespace servicetest {

// A level file of its own for this process below the temporary folder, so
// that runs never write into the working folder.
inline std::string scratch_xml(const std::string& name)
{
    // Builds a path and creates nothing. For the name "hall" in process 1234 the file is
    // orvelle-hall-1234.xml; the same name within one process gives the same path again.
    return (std::filesystem::temp_directory_path() / ("orvelle-" + name + "-" + std::to_string(::getpid()) + ".xml"))
        .string();
}

// The level file "hall" of the property managers, read by the holders of
// the services and by the action-list reader.
class Levels {
public:
    Levels()
    {
        talvo::kiln::PropertyManagerSelecter::set_instance(&selecter);
        const std::string file = scratch_xml("hall");
        // The temporary stream is closed at the end of this statement, so the complete file is on
        // disk before the manager is registered with it on the next line.
        std::ofstream(file) << "<root/>";
        selecter.register_property_manager("hall", file);
        previous_managers_ = kv::set_property_manager_selecter(&managers_);
        previous_reader_ = kv::set_action_list_reader(&kv::property_action_list_reader());
    }
    ~Levels()
    {
        // The hooks go back in the reverse order of their installation, before the managers behind
        // them are closed. The selecter instance is set to null rather than to an earlier one, so
        // two Levels can't be nested.
        kv::set_action_list_reader(previous_reader_);
        kv::set_property_manager_selecter(previous_managers_);
        selecter.close_all();
        talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
    }
    // A copy would restore the hooks a second time, and its address would not be the one that was
    // registered.
    Levels(const Levels&) = delete;
    Levels& operator=(const Levels&) = delete;

    // Sets or adds the property; holders that read it hear the change.
    void set(const std::string& path, const std::string& key, const std::string& value)
    {
        talvo::properties::PropertyManager* manager = selecter.find_property_manager("hall");
        talvo::properties::Properties* set = manager->find(path);
        // A path that doesn't exist yet is created on first use, so tests needn't prepare the
        // file's structure.
        if (!set)
            set = manager->create(path);
        // An existing property is changed in place, so it remains the same object for whoever
        // reads it; a new one is added only when the set has none under this key.
        if (talvo::properties::Property* property = set->own_property(key))
            property->set_value(value);
        else
            set->add_property(std::make_shared<talvo::properties::Property>(key, value));
    }

    // Declared before managers_, which is built from a reference to it: members are initialised in
    // this order and destroyed in reverse.
    talvo::kiln::PropertyManagerSelecter selecter;

private:
    using Managers = testsupport::PropertyManagersBridge;

    Managers managers_{selecter};
    kv::PropertyManagerSelecterFace* previous_managers_ = nullptr;
    kv::ActionListReader* previous_reader_ = nullptr;
};

// The engine's scene "hall" with this layer's services, live in a game held
// by a session; every custom action sent is recorded as kind:name. The game
// is the world's double or, for the engine's tests, the engine's.
template <class Game>
class LiveSceneOf : public worldtest::WorldFixture {
protected:
    // The levels are in place before the scene is constructed, and the scene is in the game before
    // the session takes the game. The configuration is emptied first so that values left by an
    // earlier test don't carry over.
    void SetUp() override
    {
        WorldFixture::SetUp();
        talvo::kiln::app_config().clear();
        kv::register_config_switches();
        // Resources are reported as idle on every query, so nothing that asks this probe has to
        // wait for loading.
        kv::testing::set_resources_idle_probe([] { return true; });
        levels = std::make_unique<Levels>();
        scene = std::make_shared<kv::KelvaneScene>("hall");
        game->add_game_object(scene);
        session.attach_game(game, false);
        session.dispatcher().add_listener(talvo::kiln_game::actions::custom_action, [this](const logic::BaseAction& action) {
            // The cast is unchecked and relies on actions under this key being packets;
            // dispatching another type with it would be undefined behaviour.
            const auto& record = static_cast<const kv::ActionPacket&>(action);
            std::string name;
            record.packet.get_string("name", name);
            // A packet of kind "open" with the name "door" is recorded as "open:door"; without a
            // name, or with an empty one, it is just "open".
            sent.push_back(record.packet.name() + (name.empty() ? "" : ":" + name));
        });
    }
    void TearDown() override
    {
        // The session lets go first, then the fixture drops its game and scene, and the levels end
        // last, because the scene was made while their hooks were installed.
        session.detach_game();
        game.reset();
        scene.reset();
        levels.reset();
        kv::testing::set_resources_idle_probe({});
        talvo::kiln::app_config().clear();
        WorldFixture::TearDown();
    }

    std::vector<std::string> taken() { return std::exchange(sent, {}); }

    // Being a member, this is constructed before SetUp() runs, so the factory is already installed
    // when the scene is made there.
    InstalledServices services;
    std::unique_ptr<Levels> levels;
    testsupport::HeldSession session;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<kv::KelvaneScene> scene;
    std::vector<std::string> sent;
};

using LiveScene = LiveSceneOf<worldtest::GameDouble>;

} // namespace servicetest

namespace servicetest {

// The bytes a writer puts into a fresh stream.
template <class Write>
std::string written(Write write)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    write(s);
    return buffer.str();
}

template <class T>
talvo::io::OStream& reference(talvo::io::OStream& s, const std::shared_ptr<T>& object)
{
    // The reference is written as one to the common scene object base, whatever type the caller
    // holds. Returning the stream lets a writer go on with further fields.
    talvo::io::write_shared_ref(s, std::static_pointer_cast<logic::BaseSceneObject>(object));
    return s;
}

// Reads the bytes with a fresh stream, which lives while the reader runs.
template <class Read>
void read(const std::string& bytes, Read reader)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&buffer, nullptr);
    reader(s);
}

} // namespace servicetest
