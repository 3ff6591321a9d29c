#pragma once
// The full-screen effects of a change of scene: a fade to black before it,
// a fade from black after it, the old scene's picture fading over a black
// veil, and a flight into the clicked point of the old scene. The last two
// hold their last phase while the next scene is still being prepared (the
// flag they are given answers true), and each of their frames then waits
// 15 ms so the preparing thread gets the processor. Those that end on the
// next scene end at the update after which they would be drawn at an alpha
// of 16 or less, so no frame before their end looks like the next scene
// within a level in the colours they move by 23 levels or more.

#include <functional>
#include <memory>
#include <utility>

#include "game/logic/RenderLayers.h"
#include "game/world/renderables/ImageEffects.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln_game::kv_engine {

// Whether the game is still preparing the next scene.
using ChangePending = std::function<bool()>;

// A renderable of a change of scene, as the game in play holds it.
class BaseChangeSceneRenderable : public BaseRenderable, public std::enable_shared_from_this<BaseChangeSceneRenderable> {
public:
    // What the game screen adds to its layer: the effect itself.
    virtual std::shared_ptr<BaseRenderable> renderable() const;
    virtual bool is_finished() const = 0;
    // Taken out of its layer (by the screen or by remove).
    virtual bool is_removed() const { return BaseRenderable::is_removed(); }
    virtual void remove() { BaseRenderable::remove(); }
    // Draws the effect; the first frame drawn finished shows the change's
    // end, and the handler runs once after it.
    void draw(Kiln::Graphics& graphics) final;
    // Empty: none.
    void set_seen_end_handler(std::function<void()> handler) { seen_end_ = std::move(handler); }

protected:
    virtual void draw_effect(Kiln::Graphics& graphics) = 0;

private:
    std::function<void()> seen_end_;
};

class FadeOutCurrentSceneRenderable : public BaseChangeSceneRenderable {
public:
    explicit FadeOutCurrentSceneRenderable(float time);
    void update(float dt) override;
    void draw_effect(Kiln::Graphics& graphics) override;
    bool is_finished() const override { return remaining_ <= 0.0f; }

private:
    float total_;
    float remaining_;
};

// Advances at most once per drawn frame, and only after one was drawn.
class FadeInCurrentSceneRenderable : public BaseChangeSceneRenderable {
public:
    explicit FadeInCurrentSceneRenderable(float time);
    void update(float dt) override;
    void draw_effect(Kiln::Graphics& graphics) override;
    bool is_finished() const override { return remaining_ <= 0.0f; }

private:
    float total_;
    float remaining_;
    bool drawn_ = false;
};

class ShowSceneRenderable : public BaseChangeSceneRenderable {
public:
    ShowSceneRenderable(std::shared_ptr<Kiln::Image> picture, ChangePending pending, float picture_time, float black_time);
    void set_position(const PointI& position) { picture_.set_position(position); }
    void update(float dt) override;
    void draw_effect(Kiln::Graphics& graphics) override;
    bool is_finished() const override;

private:
    ChangePending pending_;
    AlphaFaderImageRenderable picture_;
    float picture_time_;
    float black_total_;
    float black_remaining_;
};

class ShowSceneZoomInRenderable : public BaseChangeSceneRenderable {
public:
    // The point is on the screen; width is the zoom rectangle's width in
    // pixels of the picture.
    ShowSceneZoomInRenderable(ChangePending pending, std::shared_ptr<Kiln::Image> picture,
                              std::shared_ptr<Kiln::Image> overlay, const PointI& point, unsigned width, float duration,
                              float fade_time);
    void update(float dt) override;
    void draw_effect(Kiln::Graphics& graphics) override;
    bool is_finished() const override;

    const PointF& zoom_point() const noexcept { return zoom_point_; }
    float elapsed() const noexcept { return elapsed_; }
    // The picture's opacity in the next draw.
    float opacity() const;

private:
    ChangePending pending_;
    std::shared_ptr<Kiln::Image> picture_;
    std::shared_ptr<Kiln::Image> overlay_;
    PointF zoom_point_;
    unsigned width_;
    float duration_;
    float fade_time_;
    float elapsed_ = 0.0f;
};

// The screen's size: the application's, 800 x 600 without one.
PointI change_effect_screen_size();

} // namespace talvo::kiln_game::kv_engine
