/*
 * Stands in for the engine under Lua scripts by keeping state in plain public fields, which a test
 * sets beforehand and reads afterwards. A script's owner hands out its scene, layers, named
 * objects and listener sets, and logs capture and rotation requests as text. Packets take another
 * path: they go to a globally installed executor, which a recorder replaces while it lives.
 * Actions flow the other way, from the test through the dispatcher into the script's listeners.
 * Ownership matters throughout, because the dispatcher holds its listener sets weakly and objects
 * point to their scene without owning it.
 */
#pragma once
// Doubles of the engine's game, scenes and scene objects as the script
// bindings reach them, and an action executor that records its packets.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scripting/bindings/LuaActions.h"
#include "scripting/bindings/LuaEngineFaces.h"
#include "scripting/bindings/LuaRenderableWrapper.h"
#include "scripting/wrappers/LuaScriptFaces.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln_game/GameHelpers.h"
#include "studio/kiln_gui/controls/TextMarkup.h"

namespace scripting_test {

namespace kv = talvo::kiln_game::kv_engine;

struct FakeScene : kv::LuaSceneFace {
    std::string name;
    // Inside the initializer's parentheses the name means the parameter, which hides the member,
    // so the argument is moved into the field.
    explicit FakeScene(std::string name) : name(std::move(name)) {}
};

struct FakeGame : kv::LuaGameFace {
    std::shared_ptr<kv::LuaSceneFace> scene;
    std::shared_ptr<kv::LuaSceneFace> current_scene() override { return scene; }
};

struct FakeObject : kv::LuaSceneObjectFace {
    std::string object_name = "cup";
    // Not owned: the test keeps the scene alive for as long as a script may ask the object for it.
    kv::LuaSceneFace* owner = nullptr;
    talvo::math::Point2<float> at;
    float opacity = 1;
    float size = 1;
    float turn = 0;
    talvo::math::Point2<float> centre;
    bool visible = true;
    talvo::math::Point2<int> hit_from{0, 0};
    talvo::math::Point2<int> hit_to{-1, -1}; // an empty box: no hit

    // Appended to on every call, so order and repeats can be checked.
    std::vector<Saveable> saveable;
    int level = 0;

    void set_saveable(Saveable which) override { saveable.push_back(which); }
    talvo::math::Point2<float> rotation_center() const override { return centre; }
    int deep_level() const override { return level; }
    void set_deep_level(int l) override { level = l; }
    bool shown() const override { return visible; }
    bool hit_test(const talvo::math::Point2<int>& p) const override
    {
        // Both corners belong to the box: from {0, 0} to {9, 9}, the point (9, 9) hits and (10, 9)
        // misses. With the default corners x would have to be at least 0 and at most -1, so
        // nothing hits.
        return p.x >= hit_from.x && p.y >= hit_from.y && p.x <= hit_to.x && p.y <= hit_to.y;
    }
    const std::string& name() const override { return object_name; }
    kv::LuaSceneFace* scene() override { return owner; }
    talvo::math::Point2<float> position() const override { return at; }
    void set_position(const talvo::math::Point2<float>& p) override { at = p; }
    float alpha() const override { return opacity; }
    void set_alpha(float a) override { opacity = a; }
    float scale() const override { return size; }
    void set_scale(float s) override { size = s; }
    float angle() const override { return turn; }
    // Replaces the centre as well as the angle, so rotation_center() afterwards returns the point
    // passed here.
    void set_angle(float radians, const talvo::math::Point2<float>& c) override
    {
        turn = radians;
        centre = c;
    }
};

// One packet as sent: the scene's name, the kind and the parameters.
struct SentPacket {
    std::string scene;
    std::string kind;
    std::map<std::string, std::string> parameters;
};

// Installs itself as the executor for its lifetime.
class RecordingExecutor {
public:
    RecordingExecutor()
        : previous_(kv::set_lua_action_executor([this](const kv::LuaPacketList& packets, kv::LuaSceneFace& scene) {
              for (const auto& packet : packets)
                  sent.push_back({static_cast<FakeScene&>(scene).name, packet->name(), packet->properties()});
          }))
    {
    }
    // Puts back the executor found at construction, so nested recorders have to end in reverse
    // order of their creation.
    ~RecordingExecutor() { kv::set_lua_action_executor(std::move(previous_)); }
    RecordingExecutor(const RecordingExecutor&) = delete;
    RecordingExecutor& operator=(const RecordingExecutor&) = delete;

    // Declared before previous_, so it already exists when that member's initializer installs the
    // lambda that writes to it.
    std::vector<SentPacket> sent;

private:
    kv::LuaActionExecutor previous_;
};

// An action dispatcher: listeners made through it hear the actions it is
// given, in registration order, until they are dropped.
class FakeDispatcher {
public:
    struct Listeners : kv::LuaActionListeners {
        // A list of pairs and not a map, so one action can have several listeners and they keep
        // their order.
        std::vector<std::pair<std::string, kv::LuaActionListener>> entries;
        void listen(const std::string& action, kv::LuaActionListener listener) override
        {
            entries.emplace_back(action, std::move(listener));
        }
    };

    std::shared_ptr<kv::LuaActionListeners> make()
    {
        auto made = std::make_shared<Listeners>();
        // Only a weak reference is kept; the caller's pointer decides how long the listeners live,
        // and releasing it unregisters them all at once.
        made_.push_back(made);
        return made;
    }

    void dispatch(const kv::LuaHeardAction& action)
    {
        // Listeners are copied out before any is called, because a callback may add or drop
        // listeners and so change the lists being walked. One added during the dispatch first
        // hears the next action; one dropped during it is still called this time. Sets are visited
        // in the order they were made, then entries in the order they were added.
        std::vector<kv::LuaActionListener> hearing;
        for (const auto& weak : made_) {
            if (const auto listeners = weak.lock()) {
                for (const auto& [name, listener] : listeners->entries)
                    if (name == action.name)
                        hearing.push_back(listener);
            }
        }
        for (const auto& listener : hearing)
            listener(action);
    }

    // Listeners of the action still registered.
    int listening(const std::string& action) const
    {
        // Counts entries, not sets: a set that listens twice to the same action adds 2, and a
        // released set adds nothing.
        int count = 0;
        for (const auto& weak : made_) {
            if (const auto listeners = weak.lock())
                count += static_cast<int>(std::count_if(listeners->entries.begin(), listeners->entries.end(),
                                                        [&](const auto& entry) { return entry.first == action; }));
        }
        return count;
    }

private:
    // Expired entries stay in the list and are skipped when lock() returns null.
    std::vector<std::weak_ptr<Listeners>> made_;
};

// A renderable of the layers that only keeps its values.
template <class Face>
struct PlainRenderableOf : Face {
    // Filled in for renderables made from a resource id; those made for images and texts leave it
    // empty.
    std::string id;
    talvo::math::PositionF at;
    float opacity = 1;
    bool removed = false;
    void show() override {}
    void hide() override {}
    void set_deep_level(int) override {}
    void set_position(const talvo::math::PositionF& p) override { at = p; }
    void set_alpha(float a) override { opacity = a; }
    void set_color(const talvo::kiln_game::LuaColor&) override {}
    void set_scale(float) override {}
    void set_angle(float, float, float) override {}
    void set_draw_mode(int) override {}
    void set_colorop(int) override {}
    void set_alphaop(int) override {}
    talvo::math::DimensionsI dimensions() const override { return {4, 4}; }
    bool hit_test(const talvo::math::Point2<int>&) const override { return false; }
    // Sets the flag only; a layer that holds the renderable keeps it in its list.
    void remove() override { removed = true; }
};
using PlainRenderable = PlainRenderableOf<kv::LuaRenderableTarget>;

// A text renderable over the markup its wrapper made.
struct PlainTextRenderable : PlainRenderableOf<kv::LuaTextRenderableTarget> {
    // Must be set before markup() is called, which dereferences it; create_text_renderable does
    // so.
    std::shared_ptr<talvo::kiln::TextMarkup> text;
    // Keeps the level given at creation, since the inherited set_deep_level ignores its argument.
    int deep_level = 0;
    int h_align = 0;
    int v_align = 0;
    talvo::math::DimensionsI box;
    int dirty = 0; // times the text was marked for a new layout
    talvo::kiln::TextMarkup& markup() override { return *text; }
    void set_h_align(int align) override { h_align = align; }
    void set_v_align(int align) override { v_align = align; }
    void set_box_size(const talvo::math::DimensionsI& size) override { box = size; }
    void mark_text_dirty() override { ++dirty; }
};

// The game's fonts by name.
struct FakeFonts : talvo::kiln_game::GameFontSource {
    std::map<std::string, std::shared_ptr<Kiln::Font>> fonts;
    std::shared_ptr<Kiln::Font> font(const std::string& name) override
    {
        const auto found = fonts.find(name);
        return found == fonts.end() ? nullptr : found->second;
    }
};

// A scene's or the game's layers: they make plain renderables and hold
// what is inserted.
struct FakeLayers : kv::LuaRenderableOwner {
    std::string where;
    // Logs creation, while held logs insertion: a renderable that was made but never added appears
    // only here. With where "scene" and id "lamp" the entry is "scene lamp".
    std::vector<std::string> made;
    std::vector<std::shared_ptr<kv::LuaRenderableTarget>> held;
    explicit FakeLayers(std::string where) : where(std::move(where)) {}
    void add_renderable(const std::shared_ptr<kv::LuaRenderableTarget>& r, int) override { held.push_back(r); }
    void attach_control(const std::shared_ptr<talvo::kiln::Control>&, int) override {}
    std::shared_ptr<kv::LuaRenderableTarget> create_resource_renderable(const std::string& id) override
    {
        made.push_back(where + " " + id);
        auto renderable = std::make_shared<PlainRenderable>();
        renderable->id = id;
        return renderable;
    }
    std::shared_ptr<kv::LuaRenderableTarget> create_image_renderable(const std::shared_ptr<Kiln::Image>&) override
    {
        made.push_back(where + " image");
        return std::make_shared<PlainRenderable>();
    }
    std::shared_ptr<kv::LuaTextRenderableTarget> create_text_renderable(std::shared_ptr<talvo::kiln::TextMarkup> markup,
                                                                        int deep_level) override
    {
        made.push_back(where + " text");
        auto renderable = std::make_shared<PlainTextRenderable>();
        renderable->text = std::move(markup);
        renderable->deep_level = deep_level;
        return renderable;
    }
    // The caller gets a weak reference, so the fonts expire with these layers unless the test
    // holds font_source too.
    std::weak_ptr<talvo::kiln_game::GameFontSource> fonts() override { return font_source; }
    std::shared_ptr<FakeFonts> font_source = std::make_shared<FakeFonts>();
};

// The scene object that owns a scene script.
struct FakeScriptOwner : kv::LuaScriptOwner {
    // A test may reset this to null to act out a lost scene: scene_name() then returns an empty
    // string and scene_listeners() a null pointer.
    std::shared_ptr<FakeScene> scene = std::make_shared<FakeScene>("harbour");
    FakeDispatcher dispatcher;
    std::shared_ptr<FakeLayers> scene_layers = std::make_shared<FakeLayers>("scene");
    std::shared_ptr<FakeLayers> game_layers = std::make_shared<FakeLayers>("game");
    std::map<std::string, std::shared_ptr<FakeObject>> objects;
    bool removed = false;
    std::vector<std::string> calls;

    std::shared_ptr<kv::LuaSceneFace> lua_scene() override { return scene; }
    std::string scene_name() override { return scene ? scene->name : std::string(); }
    void set_removed() override { removed = true; }
    std::string param(int number) override { return "p" + std::to_string(number); }
    // Makes a new set on each call, so listeners registered through separate calls can be dropped
    // independently.
    std::shared_ptr<kv::LuaActionListeners> scene_listeners() override { return scene ? dispatcher.make() : nullptr; }
    std::shared_ptr<kv::LuaRenderableOwner> scene_renderables() override { return scene_layers; }
    std::shared_ptr<kv::LuaRenderableOwner> game_renderables() override { return game_layers; }
    std::shared_ptr<kv::LuaSceneObjectFace> renderable_object(const std::string& name) override
    {
        const auto found = objects.find(name);
        // An unknown name gives null, and the lookup adds no entry to the map.
        return found == objects.end() ? nullptr : found->second;
    }
    void capture_object(kv::LuaSceneObjectFace& o) override { calls.push_back("capture " + o.name()); }
    void release_capture(kv::LuaSceneObjectFace& o) override { calls.push_back("release " + o.name()); }
    void begin_rotate(kv::LuaSceneObjectFace& o, const talvo::math::Point2<float>& p) override
    {
        // Only x of the point is logged, and std::to_string writes six decimals: x = 1.5 on the
        // default object gives "begin_rotate cup 1.500000".
        calls.push_back("begin_rotate " + o.name() + " " + std::to_string(p.x));
    }
    void end_rotate(kv::LuaSceneObjectFace& o) override { calls.push_back("end_rotate " + o.name()); }
    void set_angle_target(kv::LuaSceneObjectFace& o, float angle, const talvo::math::Point2<float>&, float speed) override
    {
        // Logs the angle, then the speed, and leaves out the centre; the object's own angle does
        // not change.
        calls.push_back("angle_target " + o.name() + " " + std::to_string(angle) + " " + std::to_string(speed));
    }
    void reset_angle_target(kv::LuaSceneObjectFace& o) override { calls.push_back("reset_angle " + o.name()); }
    // Constant, so it stays true even after reset_angle_target.
    bool have_angle_target(kv::LuaSceneObjectFace&) override { return true; }
};

} // namespace scripting_test
