#pragma once
// A renderable object as scripts reach it (Lua "Object"): the face the
// script bindings call, over an object it does not keep alive. Angles are
// radians here; the bindings convert from degrees. Once the object is gone
// every read answers as an object without renderable and every setter does
// nothing.

#include <memory>
#include <string>

#include "scripting/bindings/LuaEngineFaces.h"

namespace talvo::kiln_game::kv_engine {

class RenderableSceneObject;

class LuaRenderableSceneObject : public LuaSceneObjectFace {
public:
    explicit LuaRenderableSceneObject(const std::shared_ptr<RenderableSceneObject>& object);

    const std::string& name() const override { return name_; }
    // The Lua face of the object's engine scene; null without one.
    LuaSceneFace* scene() override;
    bool shown() const override;
    bool hit_test(const math::Point2<int>& point) const override;

    math::Point2<float> position() const override;
    void set_position(const math::Point2<float>& position) override;
    float alpha() const override;
    void set_alpha(float alpha) override;
    float scale() const override;
    void set_scale(float scale) override;
    float angle() const override;
    void set_angle(float radians, const math::Point2<float>& centre) override;

    void set_saveable(Saveable which) override;
    math::Point2<float> rotation_center() const override;
    int deep_level() const override;
    void set_deep_level(int level) override;
    std::string state() const override;
    bool visible() const override { return shown(); }
    math::Dimensions2<int> dimensions() const override;
    math::Point2<int> hint_offset() const override;
    void set_animation_time(float time) override;
    bool animation_paused() const override;
    float animation_time() const override;
    float animation_play_time() const override;
    bool is_animation() const override;
    math::Point2<int> renderable_position() const override;
    std::shared_ptr<Kiln::Image> renderable_image() const override;
    kiln::a3d::AnimationRender* animation_render() const override;

    std::shared_ptr<RenderableSceneObject> object() const { return object_.lock(); }

private:
    std::weak_ptr<RenderableSceneObject> object_;
    std::string name_;
};

} // namespace talvo::kiln_game::kv_engine
