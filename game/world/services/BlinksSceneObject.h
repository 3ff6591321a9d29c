#pragma once
// Sparkles on the scene's clickable objects: at random intervals one object
// whose blink is "small" plays "blinks/small" once, taken in turn in the
// drawing order (where the difficulty allows random blinks); an object with
// any other blink name loops "blinks/" + name while it is shown.
//
// Main thread only.

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/EngineFaces.h"
#include "game/world/scene/KVSceneObject.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game {
class AddedRenderables;
class Animation3DRenderable;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class MaterialSceneObject;

class BlinksSceneObject : public KVSceneObject, public BlinksSceneObjectFace {
public:
    BlinksSceneObject();
    ~BlinksSceneObject() override;

    // Version 1 and the base record; no blink state is kept.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;

    // A shown object of the name in the drawing order with blink settings.
    bool blink_enabled(const std::string& object_name) const;
    void on_action(const logic::BaseAction& action);
    // The blink for the object, added to the screen; empty when the
    // difficulty forbids it or its animation is missing.
    std::shared_ptr<Animation3DRenderable> make_blink(MaterialSceneObject& object);

    float time_left() const { return time_left_; }
    std::int32_t min_deep_level() const { return min_deep_level_; }
    std::size_t permanent_count() const { return permanent_.size(); }
    const AddedRenderables* added() const { return added_.get(); }

private:
    float next_interval() const;
    void random_blink();
    void update_permanent();

    float delay_min_ = 5.0f;
    float delay_max_ = 10.0f;
    float time_left_ = 0.0f;
    bool timer_started_ = false;
    std::int32_t min_deep_level_ = INT32_MIN;
    std::shared_ptr<kiln::KilnPropertyHolder> settings_holder_;
    std::int32_t next_candidate_ = 0;
    std::vector<std::weak_ptr<MaterialSceneObject>> candidates_;
    std::map<std::weak_ptr<MaterialSceneObject>, std::shared_ptr<Animation3DRenderable>,
             std::owner_less<std::weak_ptr<MaterialSceneObject>>>
        permanent_;
    bool candidates_dirty_ = true;
    std::int32_t permanent_countdown_ = 2;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
    std::shared_ptr<AddedRenderables> added_;
};

} // namespace talvo::kiln_game::kv_engine
