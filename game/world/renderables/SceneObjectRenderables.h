#pragma once
// The pictures of scene objects: a picture with an optional shadow, laid-out
// text turned into a picture, a 3-D animation, nothing at all, and the two
// light effects (a picture shown only in the ultra-violet beam, and the
// darkness lit by the lantern at the cursor).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/EditorFaces.h"
#include "game/logic/EngineFaces.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/a3d/AnimationRender.h"
#include "talvo/math/Vector2.h"

namespace Kiln {
class MemoryImage;
}

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game::logic {
class BaseInputHandler;
}

namespace talvo::kiln_game::kv_engine {

// Gives the holder of the object's own properties, or null.
using PropHolderSource = std::function<properties::PropertyHolder*()>;

class SceneObjectRenderable : public ImageRenderableFace, public ScalableRenderableFace {
public:
    // Reads and follows the object's "shadow_offset" when there is a shadow
    // image and a holder.
    SceneObjectRenderable(std::shared_ptr<Kiln::Image> picture, std::shared_ptr<Kiln::Image> shadow,
                          const PropHolderSource& holder_source, int deep_level);
    SceneObjectRenderable(std::shared_ptr<Kiln::Image> picture, int deep_level);
    ~SceneObjectRenderable() override;

    void draw(Kiln::Graphics& graphics) override;

    void set_position(const Kiln::IntPoint& position) override;
    void set_position(const FloatPoint& position) override;
    void set_alpha(float alpha) override;
    void set_color(const Kiln::Color& color) override;
    void set_scale(float scale) override;
    void set_deep_level(std::int32_t level) override { BaseRenderable::set_deep_level(level); }
    void set_rotation(float angle, float centre_x, float centre_y) override;
    void set_draw_mode(int mode) override;
    void set_color_op(int operation) override;
    void set_alpha_op(int operation) override;
    Kiln::IntPoint position() const override;
    FloatPoint position_f() const override;
    IntSize dimensions() const override;
    float alpha() const override { return picture_.alpha(); }
    Kiln::Color color() const override { return picture_.color(); }
    float scale() const override { return picture_.scale(); }
    float angle() const override { return picture_.angle(); }
    bool has_image() const override { return picture_.image() != nullptr; }
    bool inside(const Kiln::IntPoint& point) const override;
    std::shared_ptr<Kiln::Image> image() const override { return picture_.image(); }

    void set_image(std::shared_ptr<Kiln::Image> image);
    void set_shadow_image(std::shared_ptr<Kiln::Image> image) { shadow_.set_image(std::move(image)); }
    const std::shared_ptr<Kiln::Image>& shadow_image() const { return shadow_.image(); }
    void set_shadow_visible(bool shown) { shadow_shown_ = shown; }
    bool shadow_visible() const { return shadow_shown_; }
    void set_shadow_offset(const math::Vector2<int>& offset);
    const math::Vector2<int>& shadow_offset() const { return shadow_offset_; }

    // The two images as drawn, for the light effects and the tests.
    ImageRenderable& picture() { return picture_; }
    const ImageRenderable& picture() const { return picture_; }
    const ImageRenderable& shadow() const { return shadow_; }

private:
    ImageRenderable picture_;
    ImageRenderable shadow_;
    bool shadow_shown_ = true;
    mutable IntSize dimensions_;
    math::Vector2<int> shadow_offset_;
    // Lets the property updater outlive the renderable harmlessly.
    std::shared_ptr<SceneObjectRenderable*> self_;
};

// What the text renderable needs of a text layout (the text markup).
class TextLayout {
public:
    virtual ~TextLayout() = default;
    virtual math::Dimensions2<int> dimensions() = 0;
    // Draws with the layout's top-left at the point.
    virtual void draw(Kiln::Graphics& graphics, int x, int y) = 0;
};

class TextSceneObjectRenderable : public SceneObjectRenderable {
public:
    TextSceneObjectRenderable(std::shared_ptr<TextLayout> layout, int deep_level);

    // Renders the text when it changed.
    void update(float dt) override;
    using SceneObjectRenderable::set_position;
    // Places the text inside its box by the alignments.
    void set_position(const FloatPoint& position) override;
    FloatPoint position_f() const override { return requested_; }
    Kiln::IntPoint position() const override;
    IntSize dimensions() const override { return box_; }
    bool inside(const Kiln::IntPoint& point) const override;

    // 0 left or top, 1 centre, 2 right or bottom.
    void set_h_align(int align);
    void set_v_align(int align);
    void set_box_size(int width, int height) { box_ = {width, height}; }
    void mark_dirty() { dirty_ = true; }
    const Kiln::IntPoint& align_offset() const { return offset_; }

private:
    void render_text();

    std::shared_ptr<TextLayout> layout_;
    bool dirty_ = true;
    IntSize box_;
    int h_align_ = 0;
    int v_align_ = 0;
    FloatPoint requested_;
    Kiln::IntPoint offset_;
};

class Animation3dSceneObjectRenderable : public AnimationRenderableFace, public ScalableRenderableFace {
public:
    Animation3dSceneObjectRenderable(std::shared_ptr<kiln::a3d::Animation> animation, int deep_level);

    // Plays while shown; hidden, it waits at time 0.
    void update(float dt) override;
    void on_visibility_changed() override;
    void draw(Kiln::Graphics& graphics) override;

    void set_position(const Kiln::IntPoint& position) override;
    void set_position(const FloatPoint& position) override;
    // White with the alpha.
    void set_alpha(float alpha) override;
    void set_color(const Kiln::Color& color) override;
    void set_scale(float scale) override;
    void set_deep_level(std::int32_t level) override { BaseRenderable::set_deep_level(level); }
    void set_rotation(float angle, float centre_x, float centre_y) override;
    void set_draw_mode(int) override {}
    void set_color_op(int operation) override { color_op_ = operation; }
    void set_alpha_op(int operation) override { alpha_op_ = operation; }
    Kiln::IntPoint position() const override;
    FloatPoint position_f() const override;
    IntSize dimensions() const override;
    float alpha() const override;
    Kiln::Color color() const override { return render_->color(); }
    float scale() const override { return render_->scale; }
    float angle() const override { return render_->rotation(); }
    bool has_image() const override { return render_->has_animation(); }
    bool inside(const Kiln::IntPoint& point) const override;
    // The screen box at the current time.
    FloatRect bounding_box() const override;
    void render_at(Kiln::Graphics& graphics, const FloatPoint& point) override;

    void set_speed(float speed) { speed_ = speed; }
    void set_paused(bool paused) { paused_ = paused; }
    void resume() { paused_ = false; }
    bool paused() const { return paused_; }
    void set_time(float time) { render_->set_time(time); }
    float time() const { return render_->time(); }
    float play_time() const { return render_->play_time(); }
    const std::shared_ptr<kiln::a3d::Animation>& animation() const { return render_->animation(); }
    kiln::a3d::AnimationRender& render() { return *render_; }
    // The names of the animation's objects, ascending; an index past the
    // end throws std::out_of_range.
    std::size_t object_names();
    const std::string& object_name(std::size_t index);
    // The animation drawn into a new render target whose sides are the
    // box's rounded up to powers of two, the box's corner at (0, 0); null
    // without an animation.
    std::shared_ptr<Kiln::Image> snapshot();

private:
    std::unique_ptr<kiln::a3d::AnimationRender> render_;
    float speed_ = 1.0f;
    bool paused_ = false;
    int color_op_ = 4;
    int alpha_op_ = 4;
    std::vector<std::string> names_;
};

// A scene object with a place and state but no picture.
class EmptySceneObjectRenderable : public SceneObjectRenderableInterface, public ScalableRenderableFace {
public:
    void draw(Kiln::Graphics&) override {}
    void set_position(const Kiln::IntPoint&) override {}
    void set_position(const FloatPoint&) override {}
    void set_alpha(float) override {}
    void set_color(const Kiln::Color&) override {}
    void set_scale(float) override {}
    void set_deep_level(std::int32_t level) override { BaseRenderable::set_deep_level(level); }
    void set_rotation(float, float, float) override {}
    void set_draw_mode(int) override {}
    void set_color_op(int) override {}
    void set_alpha_op(int) override {}
    Kiln::IntPoint position() const override { return {0, 0}; }
    FloatPoint position_f() const override { return {0.0f, 0.0f}; }
    IntSize dimensions() const override { return {1, 1}; }
    float alpha() const override { return 1.0f; }
    Kiln::Color color() const override { return Kiln::Color(255, 255, 255, 255); }
    float scale() const override { return 1.0f; }
    float angle() const override { return 0.0f; }
    bool has_image() const override { return true; }
    bool inside(const Kiln::IntPoint&) const override { return false; }
};

// Shows its picture only inside the light mask centred on the cursor of
// the light source.
class UltraVioletSceneObjectRenderable : public SceneObjectRenderable {
public:
    UltraVioletSceneObjectRenderable(std::shared_ptr<Kiln::Image> image, int deep_level);

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    void set_light_source(std::weak_ptr<logic::BaseInputHandler> source) { source_ = std::move(source); }
    void set_light_image(std::shared_ptr<Kiln::Image> image) { light_ = std::move(image); }
    bool lit() const { return lit_; }
    const std::shared_ptr<Kiln::MemoryImage>& work_image() const { return work_; }

private:
    bool enabled_ = false;
    bool lit_ = false;
    bool captured_ = false;
    std::shared_ptr<Kiln::Image> uv_picture_;
    std::shared_ptr<Kiln::MemoryImage> work_;
    std::shared_ptr<Kiln::Image> light_;
    std::weak_ptr<logic::BaseInputHandler> source_;
    Kiln::IntPoint last_light_{-1, -1};
    Rect lit_rect_;
};

// Covers the scene; while active only the light, scaled and centred on the
// cursor of the light source, shows through (the device combines the two
// textures).
class DarknessSceneObjectRenderable : public SceneObjectRenderable {
public:
    DarknessSceneObjectRenderable(std::shared_ptr<Kiln::Image> image, int deep_level);

    void draw(Kiln::Graphics& graphics) override;

    void set_active(bool active) { active_ = active; }
    bool active() const { return active_; }
    void set_light_source(std::weak_ptr<logic::BaseInputHandler> source) { source_ = std::move(source); }
    void set_light(std::shared_ptr<Kiln::Image> image, float scale);
    const std::shared_ptr<Kiln::Image>& light_image() const { return light_; }

private:
    bool active_ = false;
    std::shared_ptr<Kiln::Image> light_;
    float light_scale_ = 1.0f;
    std::weak_ptr<logic::BaseInputHandler> source_;
};

// The image itself when both sides are powers of two; otherwise (after a
// message box in design mode) a cleared copy padded to the next powers of
// two with the image at its top-left.
std::shared_ptr<Kiln::Image> to_power_of_two_image(const std::shared_ptr<Kiln::Image>& image, const std::string& message);

// The picture a scene object shows: the image of an image renderable, else
// a rendering of the renderable; empty without one.
std::shared_ptr<Kiln::Image> renderable_picture(const std::shared_ptr<SceneObjectRenderableInterface>& renderable);

} // namespace talvo::kiln_game::kv_engine
