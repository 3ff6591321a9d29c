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

namespace Kiln {
class Graphics;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class Control;
class TextMarkup;
namespace a3d {
class AnimationRender;
}
} // namespace talvo::kiln

namespace talvo::kiln_game {
class GameFontSource;
}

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
    // Its player; null for other renderables and an animation renderable
    // without one.
    virtual kiln::a3d::AnimationRender* animation_render() { return nullptr; }

    // A scene-object renderable (an image or a text renderable) answers
    // true and shows its current image; a text renderable also says so and
    // lays its text out on request.
    virtual bool scene_object_renderable() const { return false; }
    virtual std::shared_ptr<Kiln::Image> image() const { return nullptr; }
    virtual bool text() const { return false; }
    virtual void update_text() {}

    // What a control showing the renderable calls.
    virtual math::PositionF current_position() const { return {}; }
    virtual void update(float) {}
    virtual void draw(Kiln::Graphics&) {}
};

// A text renderable of the layers over a text markup that its wrapper
// made: the markup holds the text, font, colour, wrapping and line
// alignment; the renderable places it in its box.
class LuaTextRenderableTarget : public LuaRenderableTarget {
public:
    virtual kiln::TextMarkup& markup() = 0;
    // 0 left, 1 centre, 2 right.
    virtual void set_h_align(int align) = 0;
    // 0 top, 1 centre, 2 bottom.
    virtual void set_v_align(int align) = 0;
    virtual void set_box_size(const math::DimensionsI& size) = 0;
    // Has the text laid out and rendered again.
    virtual void mark_text_dirty() = 0;
};

// Where renderables are put: the render layers (placement 1 above the
// interface panel, 0 in the scene) or the interface as a control.
class LuaRenderableHost {
public:
    virtual ~LuaRenderableHost() = default;
    virtual void add_renderable(const std::shared_ptr<LuaRenderableTarget>& renderable, int placement) = 0;
    virtual void attach_control(const std::shared_ptr<kiln::Control>& control, int interface_layer) = 0;
};

// A scene or the game as the home of script renderables: it makes the
// layers' renderables from its resources and inserts them.
class LuaRenderableOwner : public LuaRenderableHost {
public:
    // The image of the resource id, else its 3-D animation; null when the
    // resources have neither.
    virtual std::shared_ptr<LuaRenderableTarget> create_resource_renderable(const std::string& id) = 0;
    // An image renderable showing the image.
    virtual std::shared_ptr<LuaRenderableTarget> create_image_renderable(const std::shared_ptr<Kiln::Image>& image) = 0;
    // A text renderable over the markup at the deep level.
    virtual std::shared_ptr<LuaTextRenderableTarget> create_text_renderable(std::shared_ptr<kiln::TextMarkup> markup,
                                                                            int deep_level) = 0;
    // The fonts of the game's resources; empty without them.
    virtual std::weak_ptr<GameFontSource> fonts() = 0;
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

    // Replaces the texture of the name in this renderable's 3-D animation by
    // the source's picture (a text renderable drawn afresh).
    void set_animation_texture(const std::string& texture, LuaRenderableWrapperBase& source);

    bool removed() const { return removed_; }
    // Whether its renderable is still in the layers (no check: the list asks).
    bool inserted() const { return !renderable_.expired(); }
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
    std::shared_ptr<kiln::Control> interface_control_;
    std::shared_ptr<int> interface_layer_;
    bool removed_ = false;
    bool visible_ = true;
    bool dropped_ = false;
    // The layers own the renderable.
    std::weak_ptr<LuaRenderableTarget> renderable_;
};

// A renderable of a resource (its image, else its 3-D animation) over a
// scene's or the game's layers. Without the owner it makes nothing.
class LuaRenderableWrapper : public LuaRenderableWrapperBase {
public:
    LuaRenderableWrapper(std::weak_ptr<LuaRenderableOwner> owner, std::string id)
        : owner_(std::move(owner)), id_(std::move(id))
    {
    }
    const std::string& id() const { return id_; }

protected:
    std::shared_ptr<LuaRenderableTarget> create_renderable() override;
    LuaRenderableHost* host() override { return owner_.lock().get(); }

private:
    std::weak_ptr<LuaRenderableOwner> owner_;
    std::string id_;
};

// A renderable showing an image of its own (a control's snapshot, say).
class LuaImageRenderableWrapper : public LuaRenderableWrapperBase {
public:
    LuaImageRenderableWrapper(std::shared_ptr<Kiln::Image> image, std::weak_ptr<LuaRenderableOwner> owner)
        : image_(std::move(image)), owner_(std::move(owner))
    {
    }
    const std::shared_ptr<Kiln::Image>& image() const { return image_; }

protected:
    std::shared_ptr<LuaRenderableTarget> create_renderable() override;
    LuaRenderableHost* host() override { return owner_.lock().get(); }

private:
    std::shared_ptr<Kiln::Image> image_;
    std::weak_ptr<LuaRenderableOwner> owner_;
};

// The wrappers of one script: each attached when added, all detached and
// attached again with the script, the removed ones dropped at its update.
class LuaRenderableList {
public:
    void add(const std::shared_ptr<LuaRenderableWrapperBase>& wrapper);
    // Attaches the wrappers whose renderable is not in the layers; one still
    // inserted stays as it is (a re-insert would add it a second time and
    // drop a text's content).
    void attach_all();
    void detach_all();
    // Drops the removed wrappers.
    void purge();
    // Drops every wrapper (the script ends).
    void clear();
    ~LuaRenderableList() { clear(); }

    std::size_t size() const { return wrappers_.size(); }
    // The list's own pointer to the wrapper; null when it is not in the list.
    std::shared_ptr<LuaRenderableWrapperBase> find(const LuaRenderableWrapperBase* wrapper) const;

private:
    std::vector<std::shared_ptr<LuaRenderableWrapperBase>> wrappers_;
};

// The Lua names of draw modes and texture-stage operations: exact,
// case-sensitive; anything else gives the default.
int lua_draw_mode(const std::string& name);
int lua_colorop(const std::string& name);
int lua_alphaop(const std::string& name);

} // namespace talvo::kiln_game::kv_engine
