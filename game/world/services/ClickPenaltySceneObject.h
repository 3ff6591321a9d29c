#pragma once
// Punishes random clicking in a hidden-object scene: every press the scene's
// input handler reports is judged; misses are counted with a slow decay, and
// when the count reaches its limit input is locked, the cursor hidden and a
// fog animation covers the screen until it has played through.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "game/logic/RenderLayers.h"
#include "game/world/scene/KVSceneObject.h"

namespace talvo::kiln {
class KilnPropertyHolder;
namespace a3d {
class AnimationRender;
}
} // namespace talvo::kiln

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class KelvaneSceneInputHandler;
class MaterialSceneObject;
class NecessaryObjectsByNameSceneObject;
class NecessaryObjectsByTypeSceneObject;
class NecessaryObjectsByContourSceneObject;

// The fog over the screen and the cursor's vanishing where the cursor was;
// it removes itself once the fog has played, or at once without one.
class ClickPenaltyRenderable : public BaseRenderable {
public:
    explicit ClickPenaltyRenderable(const std::shared_ptr<KelvaneSceneInputHandler>& handler);
    ~ClickPenaltyRenderable() override;

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    const std::shared_ptr<kiln::a3d::AnimationRender>& fog_render() const { return fog_render_; }
    const std::shared_ptr<kiln::a3d::AnimationRender>& cursor_render() const { return cursor_render_; }

private:
    std::shared_ptr<kiln::a3d::AnimationRender> fog_render_;
    std::shared_ptr<kiln::a3d::AnimationRender> cursor_render_;
};

class ClickPenaltySceneObject : public KVSceneObject {
public:
    ClickPenaltySceneObject();
    ~ClickPenaltySceneObject() override;

    // Two int32 0: ours and the base's. Nothing of a count or penalty.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;

    // The penalty's drawing; empty when the handler is gone.
    virtual std::shared_ptr<BaseRenderable> create_renderable();
    // Whether a penalty hides the cursor and restores it at its end.
    virtual bool changes_cursor() const { return true; }
    virtual void on_penalty_started() {}
    virtual void on_penalty_finished() {}

    void on_action(const logic::BaseAction& action);
    void start_penalty();
    void stop_penalty();

    std::uint32_t miss_clicks() const noexcept { return miss_clicks_; }
    std::uint32_t max_miss_clicks() const noexcept { return max_miss_clicks_; }
    float dec_miss_click_time() const noexcept { return dec_miss_click_time_; }
    float dec_timer() const noexcept { return dec_timer_; }
    const std::shared_ptr<BaseRenderable>& penalty_renderable() const { return penalty_renderable_; }

private:
    bool is_miss(const std::shared_ptr<MaterialSceneObject>& object) const;
    void judge_press(const std::shared_ptr<MaterialSceneObject>& object);

    std::weak_ptr<KelvaneSceneInputHandler> input_handler_ref_;
    std::weak_ptr<NecessaryObjectsByNameSceneObject> by_name_list_ref_;
    std::weak_ptr<NecessaryObjectsByTypeSceneObject> by_type_list_ref_;
    std::weak_ptr<NecessaryObjectsByContourSceneObject> by_contour_list_ref_;
    std::shared_ptr<logic::PacketActionRegistrator> listeners_;
    std::shared_ptr<BaseRenderable> penalty_renderable_;
    std::uint32_t miss_clicks_ = 0;
    float dec_timer_ = 0.0f;
    unsigned int max_miss_clicks_ = 5;
    float dec_miss_click_time_ = 5.0f;
    std::shared_ptr<kiln::KilnPropertyHolder> settings_holder_;
};

} // namespace talvo::kiln_game::kv_engine
