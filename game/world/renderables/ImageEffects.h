#pragma once
// The plain drawable renderables besides ImageRenderable: a 3-D animation
// that may remove itself when it has played, an image fading between two
// opacities, an image growing out of a point while it moves to a target,
// and the white silhouette of a picture.

#include <functional>
#include <memory>

#include "game/world/renderables/ImageRenderable.h"
#include "studio/a3d/AnimationRender.h"

namespace Kiln {
class MemoryImage;
}

namespace talvo::kiln_game {

class Animation3DRenderable : public BaseRenderable {
public:
    Animation3DRenderable() = default;

    // Advances the render; removes itself once played when asked to.
    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    // Starts it from time 0.
    void set_animation(std::shared_ptr<kiln::a3d::Animation> animation);
    void set_position(const PointI& position);
    void remove_when_finished() { remove_when_finished_ = true; }
    kiln::a3d::AnimationRender& render() { return render_; }

private:
    kiln::a3d::AnimationRender render_;
    bool remove_when_finished_ = false;
};

} // namespace talvo::kiln_game

namespace talvo::kiln_game::kv_engine {

class AlphaFaderImageRenderable : public ImageRenderable {
public:
    // The opacities are held to 0..1.
    AlphaFaderImageRenderable(std::shared_ptr<Kiln::Image> image, int deep_level, float start_alpha, float end_alpha,
                              float time, bool remove_at_end);

    void update(float dt) override;

    // Runs before the fader removes itself at its end.
    std::function<void()> on_complete;

private:
    float start_;
    float end_;
    float total_;
    float remaining_;
    bool remove_at_end_;
};

class ComeUpFromPointImageRenderable : public BaseRenderable {
public:
    // Speed in pixels per second. A start equal to the target ends at the
    // first update, at full size.
    ComeUpFromPointImageRenderable(std::shared_ptr<Kiln::Image> image, const PointI& start, const PointI& target,
                                   float speed);

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    void set_acceleration(float acceleration) { acceleration_ = acceleration; }
    void set_on_complete(std::function<void()> callback) { on_complete_ = std::move(callback); }
    const PointI& current() const { return current_; }
    float progress() const { return progress_; }

private:
    std::shared_ptr<Kiln::Image> image_;
    PointI start_;
    PointI target_;
    PointI current_;
    float progress_ = 0.0f;
    float speed_;
    float acceleration_ = 0.0f;
    std::function<void()> on_complete_;
};

// A width x height picture with the image fitted in, keeping its shape and
// centred, every pixel made white with its alpha kept.
std::shared_ptr<Kiln::MemoryImage> make_silhouette_image(Kiln::Image* image, int width, int height);

} // namespace talvo::kiln_game::kv_engine
