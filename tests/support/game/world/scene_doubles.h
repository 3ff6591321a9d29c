/*
 * Stands in for a scene's services, input handler and objects, so that a scene can run with
 * answers chosen by the test. While an InstalledServicesOf object lives, its factory is the one
 * registered for making services. Most service doubles write what happens to them into
 * service_log(), a single list shared by all scenes, so the order across services can be compared.
 * The object doubles return plain fields or fixed values, and Selecter keeps the property
 * managers. Some of the types are registered as persistent classes at the end.
 */
#pragma once
// Doubles of what the world's hidden-object scene (KelvaneScene) reaches
// through the faces of its own layer: its services and input handler, made
// by a factory the test installs (each service writes one tagged word into
// the scene's save and records its detach), the scene objects by role
// (material objects with a deep level, key holder, group manager, blinks,
// scripts, triggers, multi-part items, containers, mini games) and property
// managers made on request. The world's tests and the engine's session tests
// use them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/ActionLists.h"
#include "game/logic/PropertyLevels.h"
#include "game/world/scene/KVSceneObject.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneServices.h"
#include "studio/kiln/NamedProperties.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace enginetest {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

// What the service doubles of all scenes did, in order.
inline std::vector<std::string>& service_log()
{
    // One vector for the whole program, even when several source files include the header. Nothing
    // here empties it, so a test has to clear it before comparing.
    static std::vector<std::string> log;
    return log;
}

// Writes its tag; reads a word back into loaded.
template <class Face>
class ServiceDouble : public Face {
public:
    // The tag is chosen by each derived service and differs between them, which makes the words in
    // a save recognisable.
    explicit ServiceDouble(std::uint32_t tag) : tag(tag) {}
    // Saving and loading each handle exactly one 32-bit word, so a service that loads out of turn
    // shows another's tag: 0xD1 in the loaded field of DropDouble would be the dialog double's
    // word.
    void save(talvo::io::OStream& s) const override { s.write_uint32(tag); }
    void load(talvo::io::IStream& s) override { s.read_uint32(loaded); }

    std::uint32_t tag;
    // Zero until a load; no service here uses zero as its tag, so zero means nothing was read.
    std::uint32_t loaded = 0;
};

// Not built on ServiceDouble, so it has no tag and no loaded word to compare.
class ZoomDouble : public kv::ZoomObjectsManagerFace {
public:
    void on_game_detached() override { service_log().push_back("zoom detached"); }
    void update(float) override { service_log().push_back("zoom update"); }
    bool hints_allowed() const override { return allow_hints; }
    // Hints are allowed by default; a test clears this to see the scene refuse them.
    bool allow_hints = true;
};

class DialogDouble : public ServiceDouble<kv::KVDialogManagerFace> {
public:
    DialogDouble() : ServiceDouble(0xD1) {}
    void on_game_detached() override { service_log().push_back("dialog detached"); }
    talvo::kiln::Control* current_dialog_control() const override { return control; }
    void update(float) override { service_log().push_back("dialog update"); }
    // Not owned. The test keeps the control alive for as long as it is set here.
    talvo::kiln::Control* control = nullptr;
};

// Showing and hiding do nothing and leave no line, and both queries answer false, so to a caller
// no transition is ever under way.
class ShowHideDouble : public ServiceDouble<kv::ShowHideObjectManagerFace> {
public:
    ShowHideDouble() : ServiceDouble(0x5E) {}
    void on_game_detached() override { service_log().push_back("show_hide detached"); }
    void forget_object(const logic::BaseSceneObject*) override { service_log().push_back("show_hide forget"); }
    void show(const std::shared_ptr<logic::BaseSceneObject>&, float) override {}
    void hide(const std::shared_ptr<logic::BaseSceneObject>&, float, bool) override {}
    void update(float) override { service_log().push_back("show_hide update"); }
    bool is_showing(const logic::BaseSceneObject*) const override { return false; }
    bool is_hiding(const logic::BaseSceneObject*) const override { return false; }
};

class DropDouble : public ServiceDouble<kv::DropManagerFace> {
public:
    DropDouble() : ServiceDouble(0xD2) {}
    void on_game_detached() override { service_log().push_back("drop detached"); }
    void drop_object(const std::weak_ptr<logic::BaseSceneObject>&, const Kiln::IntPoint&, float, std::optional<float>,
                     std::optional<float>, std::optional<float>, std::optional<float>, bool) override
    {
    }
    void break_drop(const logic::BaseSceneObject*) override {}
    // Leaves the bool behind the pointer as it was, so the caller must not count on it being
    // written.
    bool is_dropping(const logic::BaseSceneObject*, bool*) const override { return false; }
    void update(float) override { service_log().push_back("drop update"); }
};

// Accepts a rotation and forgets it; is_rotating stays false, so nothing that asks will find a
// turn in progress.
class RotationsDouble : public ServiceDouble<kv::SceneRotationsFace> {
public:
    RotationsDouble() : ServiceDouble(0x20) {}
    void on_game_detached() override { service_log().push_back("rotations detached"); }
    void rotate(const std::weak_ptr<logic::BaseSceneObject>&, float, const kv::FloatPoint&, float) override {}
    bool is_rotating(const logic::BaseSceneObject*) const override { return false; }
    void update(float) override { service_log().push_back("rotations update"); }
};

// Tracks the entered blocks by name and logs each request. Leaving and closing both remove the
// name and differ only in their log line.
class BlocksDouble : public ServiceDouble<kv::SkipableBlocksManagerBody> {
public:
    BlocksDouble() : ServiceDouble(0xB1) {}
    void on_game_detached() override { service_log().push_back("blocks detached"); }
    bool has_block(const std::string& name) const override { return entered.count(name) != 0; }
    void attach(kv::KelvaneScene&) override { service_log().push_back("blocks attached"); }
    void enter(const std::string& name, float) override
    {
        service_log().push_back("enter " + name);
        // A set, so entering the same block twice logs two lines but keeps one name, and a single
        // leave then removes it.
        entered.insert(name);
    }
    void leave(const std::string& name) override
    {
        service_log().push_back("leave " + name);
        // Erasing a name that was never entered does nothing, but the line above is still logged.
        entered.erase(name);
    }
    void close(const std::string& name) override
    {
        service_log().push_back("close " + name);
        entered.erase(name);
    }
    // Has no effect and no log line: a skipped block stays in entered until it is left or closed.
    void skip(const std::string&) override {}
    bool can_skip(const std::string&) const override { return false; }
    float progress(const std::string&) const override { return 0.0f; }
    float skip_time(const std::string&) const override { return 0.0f; }
    // Empty even while entered holds names; use has_block() to see what was entered.
    std::string current_block() const override { return {}; }
    void update(float) override { service_log().push_back("blocks update"); }
    std::set<std::string> entered;
};

class SubScenesDouble : public ServiceDouble<kv::SubSceneManagerFace> {
public:
    SubScenesDouble() : ServiceDouble(0x55) {}
    std::string current_sub_scene() const override { return sub_scene; }
    // Takes effect at once, with no transition and no log line; the result is read back through
    // current_sub_scene(). Of its calls only update is logged.
    void show_sub_scene(const std::string& name) override { sub_scene = name; }
    void update(float) override { service_log().push_back("sub_scenes update"); }
    std::string sub_scene;
};

class ExitsDouble : public ServiceDouble<kv::SceneExitRectsHolderFace> {
public:
    ExitsDouble() : ServiceDouble(0xE1) {}
    void on_game_detached() override { service_log().push_back("exits detached"); }
    std::vector<std::string> exit_scene_names() const override { return exits; }
    // Logs the path and opens nothing, so exit_scene_names() keeps giving what the test put in
    // exits.
    void read(const std::string& path) override { service_log().push_back("exits read " + path); }
    std::vector<std::string> exits;
};

class CoverDouble : public ServiceDouble<kv::ObjectsCoverMaskFace> {
public:
    CoverDouble() : ServiceDouble(0xC0) {}
    void make(const kv::KelvaneScene& scene) override
    {
        // The count is taken at the moment of the call, so the line also shows how many objects
        // the scene held by then: "cover made of 3" for three.
        service_log().push_back("cover made of " + std::to_string(scene.object_count()));
    }
};

// Ignores the mouse and saves nothing. Its one adjustable answer is the forced cursor name,
// returned by reference, so a change to cursor is seen by the next query.
class InputHandlerDouble : public logic::BaseInputHandler, public kv::KelvaneSceneInputHandlerCursorFace {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    void on_game_attached() override {}
    void on_game_detached() override {}
    void on_mouse_move(bool) override {}
    void on_lb_down(bool) override {}
    void on_lb_up(bool) override {}
    const std::string& forced_cursor_name() const override { return cursor; }
    std::string cursor;
};

// Makes new doubles at each call, so scenes do not share service objects, though their lines all
// go to the same service_log(). Sounds are not played but listed in sounds.
class ServicesFactoryDouble : public kv::SceneServicesFactory {
public:
    kv::SceneServices make_services(kv::KelvaneScene&) override
    {
        kv::SceneServices services;
        services.zoom_manager = std::make_unique<ZoomDouble>();
        services.dialog_manager = std::make_unique<DialogDouble>();
        services.show_hide_manager = std::make_unique<ShowHideDouble>();
        services.drop_manager = std::make_unique<DropDouble>();
        services.rotations = std::make_unique<RotationsDouble>();
        services.skipable_blocks = std::make_unique<BlocksDouble>();
        services.sub_scene_manager = std::make_unique<SubScenesDouble>();
        services.exit_rects = std::make_unique<ExitsDouble>();
        services.cover_mask = std::make_unique<CoverDouble>();
        return services;
    }
    std::shared_ptr<logic::BaseInputHandler> make_input_handler(kv::KelvaneScene&) override
    {
        return std::make_shared<InputHandlerDouble>();
    }
    std::uint32_t play_sound(const std::string& name) override
    {
        // Common sounds start with "common" and return 7, scene sounds start with the scene's name
        // and return 9, so both the line and the number tell which call was made.
        sounds.push_back("common " + name);
        return 7;
    }
    std::uint32_t play_scene_sound(const std::string& name, kv::KelvaneScene& scene, bool loop) override
    {
        // A looping "rain" in the scene "hall" is listed as "hall rain loop".
        sounds.push_back(scene.name() + " " + name + (loop ? " loop" : ""));
        return 9;
    }
    std::vector<std::string> sounds;
};

// A packet of the kind with the given string parameters.
using Parameters = std::vector<std::pair<std::string, std::string>>;
// The kind becomes the name of the property set, and the pairs are set in the order given. Each
// call returns a new object, so changing one packet does not affect another.
inline std::shared_ptr<talvo::kiln_game::NamedProperties> packet(const std::string& kind, const Parameters& parameters = {})
{
    auto made = std::make_shared<talvo::kiln_game::NamedProperties>(kind);
    for (const auto& [key, value] : parameters)
        made->set_string(key, value);
    return made;
}

// Installs the factory for the lifetime of the object.
template <class Factory>
class InstalledServicesOf {
public:
    // The factory member is already constructed when this body runs, so the registered pointer is
    // valid from the start.
    InstalledServicesOf() { previous_ = kv::set_scene_services_factory(&factory); }
    // Puts the earlier factory back before the member is destroyed. Objects that overlap must end
    // in reverse order, or a factory that is gone would be registered again.
    ~InstalledServicesOf() { kv::set_scene_services_factory(previous_); }
    // Copying is ruled out because the registration holds the address of this object's own
    // factory, and a copy would put back the previous one a second time.
    InstalledServicesOf(const InstalledServicesOf&) = delete;
    InstalledServicesOf& operator=(const InstalledServicesOf&) = delete;

    // Must outlive any scene whose services refer into it, as those made by ActionServicesFactory
    // refer to its log.
    Factory factory;

private:
    kv::SceneServicesFactory* previous_ = nullptr;
};
using InstalledServices = InstalledServicesOf<ServicesFactoryDouble>;

// A scene object of no role that saves nothing.
class PlainObject : public kv::KVSceneObject {
public:
    // With nothing written, nothing can come back: an object rebuilt from a save has default
    // fields, so a derived double that was named "lamp" returns with an empty name unless its
    // class overrides both methods.
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};

// A renderable object: name, deep level and resource id.
class RenderableDouble : public PlainObject,
                         public virtual kv::RenderableSceneObjectFace,
                         public kv::SceneObjectResourceFace {
public:
    RenderableDouble() = default;
    RenderableDouble(std::string name, std::int32_t deep) : object_name(std::move(name)), deep(deep) {}

    const std::string& name() const override { return object_name; }
    std::int32_t deep_level() const override { return deep; }
    int render_layer() const override { return 0; }
    bool visible() const override { return true; }
    bool shown() const override { return true; }
    // There is never a picture, although visible() and shown() answer true, so callers have to
    // cope with null.
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    Kiln::IntPoint rounded_position() const override { return {}; }
    // The object's name also serves as its state name and its resource id, so a test can find the
    // same object by any of the three.
    const std::string& state_name() const override { return object_name; }
    std::string resource_id() const override { return object_name; }
    std::string sub_scene() const override { return sub; }

    // The deep level changes and the scene is told, as the object does.
    void set_deep_level(std::int32_t level)
    {
        // Stored before the scene is told, so that a scene reading deep_level() during the call
        // gets the new value.
        deep = level;
        // this-> is needed because the new variable scene hides the method of that name in its own
        // initialiser. Outside a KelvaneScene the cast gives null and only the field changes.
        if (auto* scene = dynamic_cast<kv::KelvaneScene*>(this->scene()))
            scene->object_deep_level_changed(this);
    }

    std::string object_name;
    // Writing this field directly does not tell the scene; use set_deep_level() once the object is
    // in one.
    std::int32_t deep = 0;
    std::string sub;
};

class MaterialDouble : public RenderableDouble, public kv::MaterialSceneObjectFace {
public:
    using RenderableDouble::RenderableDouble;
    // No mask is ever supplied, so the offset below is always the zero point.
    std::shared_ptr<Kiln::Image> input_mask() const override { return nullptr; }
    Kiln::IntPoint mask_offset() const override { return {}; }
    bool blink_attached() const override { return false; }
    // The same list whatever the state; the test fills actions with what a click should find.
    const kv::ActionPackets& current_state_actions() const override { return actions; }
    kv::ActionPackets actions;
};

class ContainerDouble : public MaterialDouble, public kv::OpenableContainerFace {
public:
    using MaterialDouble::MaterialDouble;
    // Holds at most one item, compared by name, and answers the same whether open or closed. While
    // held is empty, asking for an empty name gives true.
    bool contains_item(const std::string& item) const override { return item == held; }
    bool is_hidden_item(const std::string&) const override { return false; }
    bool is_open() const override { return open; }
    std::string held;
    bool open = false;
};

// A holder with no marks: every name gets false.
class KeyHolderDouble : public PlainObject, public kv::KeyHolderSceneObjectFace {
public:
    bool have_mark(const std::string&) const override { return false; }
};

// Follows no group, so every group is untracked, not collected and has a count of zero.
class GroupManagerDouble : public PlainObject, public kv::ItemsByNameGroupManagerSceneObjectFace {
public:
    bool tracks_group(const std::string&) const override { return false; }
    bool group_collected(const std::string&) const override { return false; }
    std::int32_t collected_count(const std::string&) const override { return 0; }
};

class BlinksDouble : public PlainObject, public kv::BlinksSceneObjectFace {};

class ScriptDouble : public PlainObject, public kv::LuaScriptSceneObjectFace {
public:
    // The default argument also lets the object be made without a name. The name cannot change
    // afterwards.
    explicit ScriptDouble(std::string name = {}) : name_(std::move(name)) {}
    const std::string& script_name() const override { return name_; }
    // Mouse events are accepted and dropped, leaving no trace for a test to read.
    void on_mouse_move(const Kiln::IntPoint&) override {}
    void on_lb_down(const Kiln::IntPoint&) override {}
    void on_lb_up(const Kiln::IntPoint&) override {}

private:
    std::string name_;
};

class TriggerDouble : public PlainObject, public kv::TriggerSceneObjectFace {
public:
    // The name is set here once and for all; without one it is empty.
    explicit TriggerDouble(std::string name = {}) : name_(std::move(name)) {}
    const std::string& trigger_name() const override { return name_; }

private:
    std::string name_;
};

class MultiItemDouble : public RenderableDouble, public kv::MultiItemByNameSceneObjectFace {
public:
    using RenderableDouble::RenderableDouble;
    std::vector<std::weak_ptr<logic::BaseSceneObject>> parts() const override { return items; }
    // Weak pointers: the double does not keep its parts alive, so the test must own them, and a
    // part that is gone remains in the list as an expired entry.
    std::vector<std::weak_ptr<logic::BaseSceneObject>> items;
};

// Each answer is a public field, starting as not ready, not complete and with no time to skip.
class MiniGameDouble : public PlainObject, public kv::BaseMiniGameSceneObjectFace {
public:
    std::string mini_game_name() const override { return name; }
    bool ready() const override { return is_ready; }
    bool complete() const override { return is_complete; }
    // Sets the flag regardless of is_ready, so a game can be completed without ever having been
    // ready.
    void set_complete(bool complete) override { is_complete = complete; }
    float time_to_skip() const override { return skip_time; }
    std::string name;
    bool is_ready = false;
    bool is_complete = false;
    float skip_time = 0.0f;
};

// Counts its readiness calls.
class ReadyCounter : public kv::KVSceneObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    // A count rather than a flag, so that a test can tell one call from a repeated one.
    int ready = 0;

protected:
    void on_resources_ready() override { ++ready; }
};

// Property managers by id, each set made on request.
class Selecter : public kv::PropertyManagerSelecterFace {
public:
    talvo::properties::PropertyManager* find_property_manager(const std::string& id) override
    {
        // An unknown id gives null and creates nothing. The pointer stays owned by managers and is
        // valid until the id is unregistered or registered again.
        const auto found = managers.find(id);
        return found == managers.end() ? nullptr : found->second.get();
    }
    void register_property_manager(const std::string& id, const std::string&) override
    {
        // Registering an id a second time replaces its manager with an empty one, and pointers to
        // the old one become invalid. The second argument is not used.
        managers[id] = std::make_unique<talvo::properties::PropertyManager>();
    }
    void unregister_property_manager(const std::string& id) override { managers.erase(id); }
    std::shared_ptr<talvo::properties::PropertyHolder> holder(const std::string& path, const std::string& id) override
    {
        talvo::properties::PropertyManager* manager = find_property_manager(id);
        // Null only when the id is unknown. The path is not checked, so a holder is also made for
        // a path that has no set yet.
        return manager ? std::make_shared<talvo::properties::PropertyHolder>(manager, path) : nullptr;
    }
    // Writes one property for a test. The id must have been registered before, as the manager is
    // used without a check.
    void set(const std::string& id, const std::string& path, const std::string& key, const std::string& value)
    {
        talvo::properties::PropertyManager* manager = find_property_manager(id);
        talvo::properties::Properties* set = manager->find(path);
        // The first value written under a path creates its set; later ones reuse it.
        if (!set)
            set = manager->create(path);
        // A key the set already has gets the new value instead of a second entry: setting "text"
        // to "a" and then to "b" leaves one property holding "b".
        if (talvo::properties::Property* property = set->own_property(key))
            property->set_value(value);
        else
            set->add_property(std::make_shared<talvo::properties::Property>(key, value));
    }

    std::map<std::string, std::unique_ptr<talvo::properties::PropertyManager>> managers;
};

// Inline variables, so all source files that include the header share one object for each
// registration. The strings are written out and do not follow the C++ names: MaterialDouble is
// registered as "class engine_test::Material", and renaming the type would leave that string as it
// is.
inline const talvo::PersistentClass<PlainObject> plain_object_factory("class engine_test::PlainObject");
inline const talvo::PersistentClass<MaterialDouble> material_factory("class engine_test::Material");
inline const talvo::PersistentClass<KeyHolderDouble> key_holder_factory("class engine_test::KeyHolder");
inline const talvo::PersistentClass<GroupManagerDouble> group_manager_factory("class engine_test::GroupManager");
inline const talvo::PersistentClass<BlinksDouble> blinks_factory("class engine_test::Blinks");
inline const talvo::PersistentClass<ScriptDouble> script_factory("class engine_test::Script");
inline const talvo::PersistentClass<MiniGameDouble> mini_game_factory("class engine_test::MiniGame");
inline const talvo::PersistentClass<InputHandlerDouble> input_handler_factory("class engine_test::InputHandler");

} // namespace enginetest
