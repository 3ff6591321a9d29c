#pragma once
// Pictures, animations and texts that scripts draw over a scene or the game
// screen. A wrapper remembers every value the script sets and passes each
// to its renderable when there is one, so the renderable can be dropped
// when the script detaches and rebuilt with the same look when it attaches
// again. The scene layers' renderables and the game screen that inserts
// them are reached through the faces below.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "scripting/bindings/LuaEngineFaces.h"
#include "scripting/bindings/LuaValueTypes.h"

namespace talvo::kiln_game::kv_engine {

// A renderable of the scene layers as a wrapper drives it.
class LuaRenderableTarget {
public:
    virtual ~LuaRenderableTarget() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void set_deep_level(int level) = 0;
    virtual void set_position(const math::PositionF& position) = 0;
    virtual void set_alpha(float alpha) = 0;
    virtual void set_color(const LuaColor& color) = 0;
    virtual void set_scale(float scale) = 0;
    virtual void set_angle(float radians, float centre_x, float centre_y) = 0;
    virtual void set_draw_mode(int mode) = 0;
    virtual void set_colorop(int operation) = 0;
    virtual void set_alphaop(int operation) = 0;
    virtual math::DimensionsI dimensions() const = 0;
    virtual bool hit_test(const math::Point2<int>& point) const = 0;
    // Takes the renderable out of its layer.
    virtual void remove() = 0;

    // A 3-D animation renderable answers these; any other keeps the
    // defaults (0, nothing).
    virtual float animation_time() const { return 0; }
    virtual float animation_play_time() const { return 0; }
    virtual void set_animation_time(float) {}
    virtual void set_animation_speed(float) {}
    virtual void pause_animation(bool) {}
};

// Where renderables are put: the render layers (placement 1 above the
// interface panel, 0 in the scene) or the interface as a control.
class LuaRenderableHost {
public:
    virtual ~LuaRenderableHost() = default;
    virtual void add_renderable(const std::shared_ptr<LuaRenderableTarget>& renderable, int placement) = 0;
    virtual void attach_control(const std::shared_ptr<LuaRenderableTarget>& renderable, int interface_layer) = 0;
};

// Raised by a wrapper that its script has already dropped.
class LuaRenderableGone : public std::runtime_error {
public:
    LuaRenderableGone() : std::runtime_error("renderable used after its script dropped it") {}
};

class LuaRenderableWrapperBase : public LuaControllerTarget {
public:
    LuaRenderableWrapperBase() = default;
    ~LuaRenderableWrapperBase() override;
    LuaRenderableWrapperBase(const LuaRenderableWrapperBase&) = delete;
    LuaRenderableWrapperBase& operator=(const LuaRenderableWrapperBase&) = delete;

    void show();
    void hide();
    // Drops the interface layer and re-inserts the renderable.
    void set_above_interface(bool above);
    void attach_to_interface(int layer);
    // Detaches and marks the wrapper removed: it is never attached again.
    void remove();
    void set_deep_level(int level);
    void set_position(const math::PositionF& position) override;
    // White with the alpha; only the alpha reaches the renderable.
    void set_alpha(float alpha) override;
    void set_color(const LuaColor& color);
    void set_scale(float scale) override;
    void set_angle(float radians, const math::PositionF& centre) override;
    void set_draw_mode(int mode);
    void set_colorop(int operation);
    void set_alphaop(int operation);

    int deep_level() const;
    math::PositionF position() const override;
    float alpha() const override;
    LuaColor color() const;
    float scale() const override;
    float angle() const override;
    math::PositionF rotation_center() const;
    bool visible() const;
    // (0, 0) without a renderable.
    math::DimensionsI dimensions() const;
    // The renderable's hit test of the rounded point; false without one.
    bool inside(const math::PositionF& point) const;
    bool exist() const;
    // The animation of the renderable: 0 or nothing without one.
    float time() const;
    float play_time() const;
    void set_time(float seconds);
    void set_play_k(float factor);
    void pause();
    void resume();

    // Makes the renderable, passes it the stored values and inserts it.
    void attach();
    // Takes the renderable out; the stored values stay.
    void detach();

    bool removed() const { return removed_; }
    // Called by the owning script as it drops the wrapper: a script still
    // holding it gets errors from now on.
    void drop();

protected:
    virtual std::shared_ptr<LuaRenderableTarget> create_renderable() = 0;
    virtual LuaRenderableHost* host() = 0;
    // The live renderable, or null.
    std::shared_ptr<LuaRenderableTarget> renderable() const { return renderable_.lock(); }
    void check() const;

private:
    int deep_level_ = 2147483647;
    math::PositionF position_;
    float alpha_ = 1.0f;
    LuaColor color_{255, 255, 255, 255};
    float scale_ = 1.0f;
    float angle_ = 0.0f;
    math::PositionF rotation_center_;
    int draw_mode_ = 0;
    int colorop_ = 4;
    int alphaop_ = 4;
    bool above_interface_ = false;
    std::shared_ptr<int> interface_layer_;
    bool removed_ = false;
    bool visible_ = true;
    bool dropped_ = false;
    // The layers own the renderable.
    std::weak_ptr<LuaRenderableTarget> renderable_;
};

// The wrappers of one script: each attached when added, all detached and
// attached again with the script, the removed ones dropped at its update.
class LuaRenderableList {
public:
    void add(const std::shared_ptr<LuaRenderableWrapperBase>& wrapper);
    void attach_all();
    void detach_all();
    // Drops the removed wrappers.
    void purge();
    // Drops every wrapper (the script ends).
    void clear();
    ~LuaRenderableList() { clear(); }

    std::size_t size() const { return wrappers_.size(); }

private:
    std::vector<std::shared_ptr<LuaRenderableWrapperBase>> wrappers_;
};

// The Lua names of draw modes and texture-stage operations: exact,
// case-sensitive; anything else gives the default.
int lua_draw_mode(const std::string& name);
int lua_colorop(const std::string& name);
int lua_alphaop(const std::string& name);

} // namespace talvo::kiln_game::kv_engine
