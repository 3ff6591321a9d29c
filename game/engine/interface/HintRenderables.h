#pragma once
// The hint markers: renderables of the game screen that point at a scene
// object or an inventory slot, fade in, hold and fade out by time, or fade
// out at one unit of opacity per second once told to finish; the hint
// point of a scene object; and the controller that slides a marker onto an
// object that showed up after its container was hinted.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/DrawTypes.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/world/services/ObjectControllers.h"
#include "studio/kiln_game/Controllers.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln::a3d {
class Animation;
class AnimationRender;
} // namespace talvo::kiln::a3d

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::kiln_game::logic {
class BaseGame;
}

namespace talvo::kiln_game::kv_engine {

class InventorySlotGameObject;
class RenderableSceneObject;

// The point a hint shows for an object: the centre of its input mask (a
// material object with one) or of its rectangle, plus its "hint_offset".
math::Point2<int> scene_object_hint_point(const RenderableSceneObject& object);

class BaseHintRenderable : public HintMarkerFace, public BaseHintRenderableFace {
public:
    // Runs the marker's controllers.
    void update(float dt) override;
    void add_controller(std::shared_ptr<BaseController> controller) { controllers_.add(std::move(controller)); }
    void set_position(const math::Point2<int>& position) override;
    void set_position(const Kiln::IntPoint& position) override { set_position(math::Point2<int>{position.x, position.y}); }
    const math::Point2<int>& position() const noexcept { return position_; }
    // From then on the marker fades out and removes itself.
    void finish() override { finishing_ = true; }
    bool is_finishing() const noexcept { return finishing_; }

protected:
    virtual void on_position_changed() {}

private:
    ControllerManager controllers_;
    bool finishing_ = false;
    math::Point2<int> position_{0, 0};
};

// A ring of small images turning around the point: 2 s of fade-in, full
// until 15 s, faded out at 20 s; an infinite ring holds at full.
class HintRenderable : public BaseHintRenderable {
public:
    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;
    void set_image(std::shared_ptr<Kiln::Image> image) override { image_ = std::move(image); }
    void set_infinite(bool infinite) noexcept { infinite_ = infinite; }
    bool infinite() const noexcept { return infinite_; }
    float alpha() const noexcept { return alpha_; }
    float time_left() const noexcept { return time_left_; }
    float angle() const noexcept { return angle_; }

protected:
    void set_radius(int radius) noexcept { radius_ = radius; }

private:
    float life_ = 20.0f;
    float time_left_ = 20.0f;
    bool infinite_ = false;
    float angle_ = 0.0f;
    float alpha_ = 0.0f;
    std::shared_ptr<Kiln::Image> image_;
    int radius_ = 125;
    int count_ = 20;
    float scale_ = 0.25f;
};

// A ring on a scene object; it finishes once the object is gone, hidden, out
// of its scene, or below the interface while a mini game runs. It does not
// follow the object.
class RenderableSceneObjectHintRenderable : public HintRenderable {
public:
    // At the object's hint point, with the "game/hint" picture of its game.
    explicit RenderableSceneObjectHintRenderable(std::weak_ptr<RenderableSceneObject> object);
    void update(float dt) override;
    void set_object(std::weak_ptr<RenderableSceneObject> object) { object_ = std::move(object); }
    std::shared_ptr<RenderableSceneObject> object() const { return object_.lock(); }

private:
    std::weak_ptr<RenderableSceneObject> object_;
};

// A small ring on the inventory slot holding the item; it finishes once the
// item is gone and stays in place while the item is in no slot.
class InventoryItemSceneObjectHintRenderable : public HintRenderable {
public:
    explicit InventoryItemSceneObjectHintRenderable(std::weak_ptr<InventorySlotGameObject> item);
    void update(float dt) override;

private:
    void place();

    std::weak_ptr<InventorySlotGameObject> item_;
};

// One 3-D animation played once at the point; after finish it fades out at
// one unit of opacity per second.
class Animation3DHintRenderable : public BaseHintRenderable {
public:
    explicit Animation3DHintRenderable(std::shared_ptr<talvo::kiln::a3d::Animation> animation);
    ~Animation3DHintRenderable() override;
    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;
    void set_image(std::shared_ptr<Kiln::Image>) override {}
    const talvo::kiln::a3d::AnimationRender& render() const noexcept { return *render_; }

protected:
    void on_position_changed() override;

private:
    std::unique_ptr<talvo::kiln::a3d::AnimationRender> render_;
};

// A star flying in a second from its start to the point and leaving a
// track, then the main animation at the point for five seconds, then a
// fade of one second.
class Ambrith3HintRenderable : public BaseHintRenderable, public Ambrith3HintRenderableFace {
public:
    Ambrith3HintRenderable();
    ~Ambrith3HintRenderable() override;
    using BaseHintRenderable::set_position;
    void set_position(const Kiln::IntPoint& position) override { BaseHintRenderable::set_position(position); }
    void finish() override { BaseHintRenderable::finish(); }
    // The slot follower moves the start.
    void set_target(const FloatPoint& point) override { start_ = {point.x, point.y}; }
    // Keeps what its controllers look through alive as long as itself.
    void keep(std::shared_ptr<void> held) { held_.push_back(std::move(held)); }
    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;
    void set_image(std::shared_ptr<Kiln::Image>) override {}
    void set_start(const math::Point2<float>& start) { start_ = start; }
    const math::Point2<float>& start() const noexcept { return start_; }
    // The main animation's scale, when there is one.
    void set_scale(float scale);
    // "game/hint_anim" at the point, "game/hint_anim_star" flying and
    // "game/hint_anim_track" for the track; a missing one stays empty.
    void load_animations(GameResources& resources);
    bool flying() const noexcept { return flight_left_ > 0.0f; }
    float fade_left() const noexcept { return fade_left_; }
    std::size_t track_size() const noexcept { return track_.size(); }

protected:
    virtual void load_extra_animations(GameResources&) {}
    void paint_fade(talvo::kiln::a3d::AnimationRender& render) const;

private:
    math::Point2<float> start_{0.0f, 0.0f};
    float flight_time_ = 1.0f;
    float flight_left_ = 1.0f;
    float show_time_ = 5.0f;
    float show_left_ = 5.0f;
    float track_interval_ = 0.05f;
    float track_timer_ = 0.05f;
    float fade_left_ = 1.0f;
    std::unique_ptr<talvo::kiln::a3d::AnimationRender> main_;
    std::unique_ptr<talvo::kiln::a3d::AnimationRender> star_;
    std::shared_ptr<talvo::kiln::a3d::Animation> track_animation_;
    std::list<std::unique_ptr<talvo::kiln::a3d::AnimationRender>> track_;
    std::vector<std::shared_ptr<void>> held_;
};

// The same with a second animation that stays at the start point.
class Ambrith3DoubleHintRenderable : public Ambrith3HintRenderable {
public:
    ~Ambrith3DoubleHintRenderable() override;
    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

protected:
    void load_extra_animations(GameResources& resources) override;

private:
    std::unique_ptr<talvo::kiln::a3d::AnimationRender> second_;
};

// The marker of an exit or a scene-changing object at the point: the
// animation of the cursor's way, else of the side of the screen, else the
// hint ring.
std::shared_ptr<BaseHintRenderable> make_exit_marker(logic::BaseGame& game, const math::Point2<int>& point,
                                                     const std::string& cursor);

// Slides a marker in half a second from where it stands onto the centre of
// the object's rectangle; ends early when the marker or the object goes.
class MoveHintRenderableToObject : public BaseController {
public:
    MoveHintRenderableToObject(std::weak_ptr<BaseHintRenderable> marker, std::weak_ptr<RenderableSceneObject> object);
    void update(float dt) override;

private:
    math::Point2<float> from_;
    std::weak_ptr<BaseHintRenderable> marker_;
    std::weak_ptr<RenderableSceneObject> object_;
    float progress_ = 0.0f;
};

} // namespace talvo::kiln_game::kv_engine
