#pragma once
// The clickable scene object: a renderable object with per-state action
// lists run on a click, when the cursor enters and when it leaves, a cursor
// shown over it, an optional input mask that decides where it is hit, a
// contour highlight that fades in and out, and blink data for the scene's
// blinks and the hint search.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/logic/ActionLists.h"
#include "game/logic/EngineFaces.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/scene/SceneActionFaces.h"

namespace talvo::kiln_game::kv_engine {

class AlphaFaderImageRenderable;
class MaterialSceneObject;

// The designer rectangle of a material object: while the object has an
// input mask, the mask's place and size; moving it moves the object so that
// its mask lands on the point, or, for an object of size 1 x 1, moves only
// the mask ("input_offset"). Without a mask, the object's rectangle.
class MaterialSceneObjectPropHolder : public RenderableSceneObjectPropHolder {
public:
    explicit MaterialSceneObjectPropHolder(MaterialSceneObject& object);
    math::Point2<int> position() override;
    math::Dimensions2<int> dimensions() override;
    void set_position(const math::Point2<int>& position) override;

private:
    const MaterialSceneObject* masked() const;
};

class MaterialSceneObject : public RenderableSceneObject, public MaterialSceneObjectFace, public ObjectCursorFace {
public:
    static constexpr std::int32_t body_version = 4;

    // The bound action lists of one state.
    struct StateData {
        ActionPackets actions;
        std::shared_ptr<kiln::KilnPropertyHolder> actions_holder;
        ActionPackets on_over_actions;
        std::shared_ptr<kiln::KilnPropertyHolder> on_over_holder;
        ActionPackets on_leave_actions;
        std::shared_ptr<kiln::KilnPropertyHolder> on_leave_holder;
    };
    struct BlinkData {
        std::string blink_type = "small";
        math::Vector2<int> offset{0, 0};
        math::Dimensions2<int> area_dim{0, 0};
    };
    struct BlinkDataProp {
        std::shared_ptr<BlinkData> data;
        std::shared_ptr<kiln::KilnPropertyHolder> holder;
    };

    MaterialSceneObject();
    MaterialSceneObject(const std::string& name, std::int32_t deep_level);
    ~MaterialSceneObject() override;

    // Version 4: the renderable body, the cursor when it was set, the hover
    // and blink flags and the click lists by state.
    void save(talvo::io::OStream& stream) const override;
    // Versions 0 to 4; stops at the first stream failure.
    void load(talvo::io::IStream& stream) override;

    void on_game_attached() override;
    void on_game_detached() override;
    std::shared_ptr<RenderableSceneObjectPropHolder> create_prop_holder() override;

    // The scene's input handler calls these.
    virtual void on_over();
    virtual void on_leave();
    virtual void click();
    virtual void on_lb_up(const math::Point2<int>& point);
    virtual const std::string& cursor() const { return cursor_; }
    virtual bool inside(const math::Point2<int>& point) const;
    virtual std::string default_cursor() const { return "normal"; }

    // MaterialSceneObjectFace.
    std::shared_ptr<Kiln::Image> input_mask() const override { return input_mask_; }
    Kiln::IntPoint mask_offset() const override { return {input_offset_.x, input_offset_.y}; }
    bool blink_attached() const override { return blink_ != nullptr; }
    // The click list of the current state; empty when it has none.
    const ActionPackets& current_state_actions() const override;
    // PickableSceneObjectFace: the input-mask test.
    bool picked_at(const Kiln::IntPoint& point) const override { return inside(math::Point2<int>(point.x, point.y)); }

    void set_cursor(const std::string& cursor);
    // "set_object_cursor".
    void set_cursor_name(const std::string& cursor) override { set_cursor(cursor); }
    bool cursor_saved() const { return cursor_saved_; }
    bool over() const { return over_; }
    const std::string& contour() const { return contour_; }
    const std::shared_ptr<AlphaFaderImageRenderable>& contour_renderable() const { return contour_renderable_; }
    const std::map<std::string, ActionPackets>& state_actions() const { return state_actions_; }

    void enable_blink();
    void disable_blink();
    // Null while blinking is off.
    std::shared_ptr<BlinkData> blink_data() const { return blink_ ? blink_->data : nullptr; }
    bool blink_enabled() const { return blink_enabled_; }
    bool blink_disabled() const { return blink_disabled_; }

    // The lists of the current state, read on first use; null without a
    // scene.
    std::shared_ptr<StateData> state_data();

protected:
    void on_resources_ready() override;
    void run_leave_actions();
    // Runs the packets against the owning scene; nothing without one.
    void run_actions(const ActionPackets& packets);
    // Hands a renderable to the game screen below the interface.
    void show_renderable(const std::shared_ptr<BaseRenderable>& renderable);
    // The owning scene's shared pointer to this object; empty outside one.
    std::shared_ptr<logic::BaseSceneObject> shared_self() const;

    std::string cursor_ = "normal";
    std::map<std::string, ActionPackets> state_actions_;
    std::map<std::string, std::shared_ptr<StateData>> state_cache_;
    bool cursor_saved_ = false;
    bool over_ = false;
    std::shared_ptr<Kiln::Image> input_mask_;
    math::Vector2<int> input_offset_{0, 0};
    std::shared_ptr<BlinkDataProp> blink_;
    bool blink_disabled_ = false;
    bool blink_enabled_ = false;
    std::string contour_;
    std::shared_ptr<AlphaFaderImageRenderable> contour_renderable_;

private:
    void fill_state_data(const std::string& state, const std::shared_ptr<StateData>& data);
    void load_input_mask();
    void set_contour(const std::string& contour) { contour_ = contour; }
    void set_input_offset(const math::Vector2<int>& offset) { input_offset_ = offset; }
};

// The resource name of an object's input mask in its scene's pictures:
// "inputs/" + the name made one path component + "_input", the name that
// the designer's mask tool writes.
std::string input_mask_resource(const std::string& object);

// The contour style of the name under "root/gui/contours/".
struct ContourStyle {
    Kiln::Color color{255, 200, 100, 255};
    int min_alpha = 150;
    int depth = 10;
    bool colorize_min_alpha = true;
    // 0 inside, 1 outside, 2 both.
    int kind = 1;
};
ContourStyle read_contour_style(const std::string& name);
// Seconds a contour takes to fade in, and at full strength to fade out.
inline constexpr float contour_fade_time = 0.25f;

} // namespace talvo::kiln_game::kv_engine
