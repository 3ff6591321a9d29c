#pragma once
// The wrappers the game and each scene embed for scripts: they turn script
// questions into lookups of the game's and the scene's objects, caching
// what they find. The game and the scene answer through the source faces
// below.

#include <memory>
#include <string>
#include <vector>

#include "scripting/bindings/LuaControlWrapper.h"
#include "scripting/bindings/LuaEngineFaces.h"
#include "scripting/bindings/LuaSoundWrapper.h"

namespace talvo::kiln_game::kv_engine {

// The game's hint object as scripts read and charge it.
class LuaHintSource {
public:
    virtual ~LuaHintSource() = default;
    // 0..1; 1 when the hint is ready.
    virtual float charge() const = 0;
    virtual void set_charge(float charge) = 0;
    // The seconds of a full recharge under the game's difficulty.
    virtual float effective_charge_time() const = 0;
    virtual bool hidden_mode() const = 0;
};

class LuaInfoSource {
public:
    virtual ~LuaInfoSource() = default;
    virtual std::string text() const = 0;
};

// The game as its wrapper asks it.
class LuaGameSource {
public:
    virtual ~LuaGameSource() = default;
    // The current scene's wrapper, null between scenes.
    virtual std::shared_ptr<LuaSceneFace> current_scene() = 0;
    // The first game object of the kind, null when there is none.
    virtual std::shared_ptr<LuaHintSource> find_hint_object() = 0;
    virtual std::shared_ptr<LuaInfoSource> find_info_object() = 0;
    // The inventory panel's control of the game's inventory object; null
    // without one.
    virtual kiln::Control* inventory_control() { return nullptr; }
    // Dispatches "hint_button_pressed" through the game's dispatcher.
    virtual void press_hint_button() {}
    // Whether a slot of the inventory object holds an item of the name.
    virtual bool item_in_inventory(const std::string&) { return false; }
    virtual bool have_global_mark(const std::string&) { return false; }
    // 0 for a counter that does not exist.
    virtual int counter_value(const std::string&) { return 0; }
};

// Answers as a game without scene or objects once the game is gone.
class LuaGameWrapper : public LuaGameFace {
public:
    explicit LuaGameWrapper(std::weak_ptr<LuaGameSource> game) : game_(std::move(game)) {}

    std::shared_ptr<LuaSceneFace> current_scene() override;
    void charge_hint(float amount) override;
    float hint_energy() override;
    float hint_charge_time() override;
    bool hint_hidden_mode() override;
    std::string game_info() override;
    LuaControlWrapper control(const std::string& name) override;
    void press_hint_button() override;
    bool item_in_inventory(const std::string& name) override;
    bool have_global_mark(const std::string& name) override;
    int counter_value(const std::string& name) override;

private:
    // The cached object; a game without one is searched once.
    std::shared_ptr<LuaHintSource> hint();
    std::shared_ptr<LuaInfoSource> info();

    std::weak_ptr<LuaGameSource> game_;
    std::weak_ptr<LuaHintSource> hint_;
    std::weak_ptr<LuaInfoSource> info_;
    bool hint_searched_ = false;
    bool info_searched_ = false;
};

// The scene as its wrapper asks it.
class LuaSceneSource : public LuaSoundScene {
public:
    virtual math::Point2<int> cursor_position() = 0;
    virtual std::shared_ptr<LuaSceneObjectFace> overed_object() = 0;
    // The renderable objects in the scene's order.
    virtual std::vector<std::shared_ptr<LuaSceneObjectFace>> objects() = 0;
    virtual std::shared_ptr<LuaSceneObjectFace> object(const std::string& name) = 0;
    // The objects in draw order, back to front.
    virtual std::vector<std::shared_ptr<LuaSceneObjectFace>> draw_order() = 0;
    virtual std::string item_in_hand() = 0;
    virtual std::string item_in_hand_target() = 0;
    virtual void reset_item_in_hand(bool flag) = 0;
    // The game's wrapper, null without a game.
    virtual std::shared_ptr<LuaGameFace> game() { return nullptr; }
    virtual std::string name() { return {}; }
    // Whether one of its objects is a NecessaryObjectsByNameSceneObject.
    virtual bool has_necessary_objects_by_name() { return false; }
    // The input handler's: the press cancel and the cursor change.
    virtual void cancel_input_event() {}
    virtual void set_cursor(const std::string&) {}
    // The key holder's marks (false without one) and the game's.
    virtual bool have_mark(const std::string&) { return false; }
    virtual bool have_global_mark(const std::string&) { return false; }
};

// Answers as an empty scene once the scene is gone; Lua may keep it longer.
class LuaSceneWrapper : public LuaSceneFace {
public:
    explicit LuaSceneWrapper(std::weak_ptr<LuaSceneSource> scene) : scene_(std::move(scene)) {}

    bool open() const override { return !scene_.expired(); }
    math::Point2<float> cursor_position() override;
    std::shared_ptr<LuaSceneObjectFace> overed_object() override;
    unsigned objects_count() override;
    std::shared_ptr<LuaSceneObjectFace> object_at(int index) override;
    std::shared_ptr<LuaSceneObjectFace> object_named(const std::string& name) override;
    std::shared_ptr<LuaSceneObjectFace> object_under(const math::Point2<float>& point) override;
    std::string item_in_hand() override;
    std::string item_in_hand_target() override;
    void reset_item_in_hand(bool flag) override;
    std::shared_ptr<LuaSoundWrapper> sound(const std::string& name) override;
    std::shared_ptr<LuaGameFace> game() override;
    std::string name() override;
    bool is_hos() override;
    void cancel_input_event() override;
    void set_cursor(const std::string& cursor) override;
    bool have_mark(const std::string& name) override;
    bool have_global_mark(const std::string& name) override;
    // Fades every sound out; the scene calls it when it leaves the game.
    void stop_sounds() { sounds_.stop_sounds(); }
    // The scene's source while the scene lives, null once it is gone; the
    // custom-action executor finds the scene through it.
    std::shared_ptr<LuaSceneSource> source() const { return scene_.lock(); }

private:
    std::weak_ptr<LuaSceneSource> scene_;
    LuaSceneSounds sounds_;
    std::vector<std::weak_ptr<LuaSceneObjectFace>> objects_;
};

} // namespace talvo::kiln_game::kv_engine
