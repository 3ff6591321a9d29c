#pragma once
// Scene objects whose behaviour is a script. The scene keeps a list of them
// and its input handler hands each the mouse. ScriptSceneObject does
// nothing with the mouse; LuaScriptSceneObject runs an instance of a Lua
// class derived from "Script", lets it drag and turn the scene's objects
// with the mouse and towards target angles, and saves its state with the
// Lua object's.
//
// The objects a script drags, turns or aims are held weakly: an entry whose
// object has gone is dropped at the next update or mouse move and is not
// saved. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/world/scene/KVSceneObject.h"
#include "game/world/scene/SceneServices.h"
#include "scripting/wrappers/LuaScriptFaces.h"

namespace talvo::kiln_game::kv_engine {

class LuaDebugDrawRenderable;
class LuaSceneScriptHandle;
class LuaScriptRenderablesOwner;

class ScriptSceneObject : public KVSceneObject, public virtual ScriptSceneObjectFace {
public:
    // int32 0, then the base body.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    void on_mouse_move(const Kiln::IntPoint& cursor) override;
    void on_lb_down(const Kiln::IntPoint& cursor) override;
    void on_lb_up(const Kiln::IntPoint& cursor) override;
};

class LuaScriptSceneObject : public ScriptSceneObject, public LuaScriptSceneObjectFace, public LuaScriptOwner {
public:
    // The version its save writes.
    static constexpr std::int32_t body_version = 3;

    LuaScriptSceneObject();
    // class_name: the Lua class to instantiate.
    LuaScriptSceneObject(std::string name, std::string class_name);
    ~LuaScriptSceneObject() override;

    void set_params(std::string param_1, std::string param_2, std::string param_3);
    // Makes the Lua object when there is none and the object is not removed.
    // A class that makes no "Script" leaves the object without one.
    void create_script();

    void save(talvo::io::OStream& stream) const override;
    // Reads a body of version 0 to 3; a newer one throws
    // talvo::io::IOVersionException, a damaged one talvo::io::Failure. A
    // saved Lua state whose class cannot be made again throws
    // talvo::io::Failure, as its bytes cannot be passed over.
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;
    void on_mouse_move(const Kiln::IntPoint& cursor) override;
    void on_lb_down(const Kiln::IntPoint& cursor) override;
    void on_lb_up(const Kiln::IntPoint& cursor) override;

    const std::string& script_name() const override { return name_; }
    const std::string& class_name() const { return class_name_; }
    bool created() const { return created_; }
    bool attached() const { return attached_; }
    bool removed() const { return removed_; }
    // Whether the script is a mini game that is not complete and may
    // complete now (a failing "can_complete" counts as yes); its name goes
    // to the output.
    bool mini_game_can_complete(std::string& name) const;
    bool has_script() const { return script_ != nullptr; }
    std::size_t captures_count() const { return captures_.size(); }
    std::size_t rotations_count() const { return rotations_.size(); }
    std::size_t angle_targets_count() const { return angle_targets_.size(); }

    // What the script reaches through its owner.
    std::shared_ptr<LuaSceneFace> lua_scene() override;
    std::string scene_name() override;
    void set_removed() override { removed_ = true; }
    std::string param(int number) override;
    std::shared_ptr<LuaActionListeners> scene_listeners() override;
    // The script's renderables in the scene's and in the game's layers,
    // each made on first use.
    std::shared_ptr<LuaRenderableOwner> scene_renderables() override;
    std::shared_ptr<LuaRenderableOwner> game_renderables() override;
    std::shared_ptr<LuaSceneObjectFace> renderable_object(const std::string& name) override;
    void capture_object(LuaSceneObjectFace& object) override;
    void release_capture(LuaSceneObjectFace& object) override;
    void begin_rotate(LuaSceneObjectFace& object, const math::Point2<float>& centre) override;
    void end_rotate(LuaSceneObjectFace& object) override;
    void set_angle_target(LuaSceneObjectFace& object, float angle, const math::Point2<float>& centre, float speed) override;
    void reset_angle_target(LuaSceneObjectFace& object) override;
    bool have_angle_target(LuaSceneObjectFace& object) override;

protected:
    void on_resources_ready() override;

private:
    struct Capture {
        std::weak_ptr<logic::BaseSceneObject> object;
        std::int32_t offset_x = 0;
        std::int32_t offset_y = 0;
        bool mark_saveable = false;
    };
    struct Rotation {
        std::weak_ptr<logic::BaseSceneObject> object;
        math::Point2<float> centre;
        math::Point2<float> start_cursor;
        float start_angle = 0.0f;
        bool mark_saveable = false;
    };
    struct AngleTarget {
        std::weak_ptr<logic::BaseSceneObject> object;
        float target = 0.0f;
        float speed = 0.0f;
        math::Point2<float> centre;
        bool mark_saveable = false;
    };
    using Key = const logic::BaseSceneObject*;

    // The object as a shared scene object of this object's scene; empty when
    // it is none.
    std::shared_ptr<logic::BaseSceneObject> shared_of(LuaSceneObjectFace& object) const;
    math::Point2<float> cursor() const;
    void drop_gone_entries();
    void step_angle_targets(float elapsed);
    void release_script();

    std::string name_;
    std::string class_name_;
    bool created_ = false;
    bool attached_ = false;
    bool removed_ = false;
    std::string params_[3];
    std::shared_ptr<LuaSceneScriptHandle> script_;
    std::shared_ptr<LuaDebugDrawRenderable> debug_renderable_;
    // Made on first use; the script's renderable wrappers hold them weakly.
    std::shared_ptr<LuaScriptRenderablesOwner> scene_renderables_;
    std::shared_ptr<LuaScriptRenderablesOwner> game_renderables_;
    std::map<Key, Capture> captures_;
    std::map<Key, Rotation> rotations_;
    std::map<Key, AngleTarget> angle_targets_;
};

} // namespace talvo::kiln_game::kv_engine
