#pragma once
// A scene object with a picture: a still image with an optional shadow, or
// a 3-D animation, one per state. The object keeps the picture's placement
// (position, angle and rotation centre, scale, alpha, deep level, render
// layer, visibility), its state, the flags that decide what a saved game
// keeps, and the settings of its animation, particle emitters and waves.
// Its design values are read from the scene's property tree when the
// scene's resources are ready, each through a value updater, so edits in
// the property window apply live.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/logic/ActionLists.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineFaces.h"
#include "game/world/objects/ParticlesDescription.h"
#include "game/world/objects/SceneObjectEffects.h"
#include "game/world/scene/KVSceneObject.h"
#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneServices.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln_game/Controllers.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"
#include "talvo/math/Vector2.h"

namespace talvo::kiln::a3d {
class Animation;
}

namespace talvo::kiln {
class KilnVisualHoldersEventListener;
class PositionOnWindowPropertyValueSelecter;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class Animation3dSceneObjectRenderable;
class RenderableSceneObject;

// The pictures of a scene by resource id.
class ScenePictures {
public:
    virtual ~ScenePictures() = default;
    // Empty when the scene has none of the id.
    virtual std::shared_ptr<Kiln::Image> image(const std::string& id) const = 0;
    virtual std::shared_ptr<kiln::a3d::Animation> animation(const std::string& id) const = 0;
};

// The rectangle holder of a renderable object, bound to the object's set in
// the scene's property manager; its rectangle is the object's rounded
// position and dimensions.
class RenderableSceneObjectPropHolder : public kiln::RectanglePropertyHolderBase {
public:
    explicit RenderableSceneObjectPropHolder(RenderableSceneObject& object);
    ~RenderableSceneObjectPropHolder() override;

    math::Point2<int> position() override;
    math::Dimensions2<int> dimensions() override;
    // Write the pair into "position" / "dimensions".
    void set_position(const math::Point2<int>& position) override;
    void set_dimensions(const math::Dimensions2<int>& dimensions) override;
    // Where the editor shows the rectangle: the position less the wide
    // screen's offset.
    math::Point2<int> editor_position();
    math::Point2<int> absolute_position() override { return editor_position(); }
    // The editor offers the rectangles of shown objects only.
    bool visible_in_editor() override;

protected:
    RenderableSceneObject* object() const;

private:
    std::weak_ptr<RenderableSceneObject* const> object_;
};

class RenderableSceneObject : public KVSceneObject,
                              public virtual RenderableSceneObjectFace,
                              public SceneObjectResourceFace,
                              public RenderableSceneObjectTarget,
                              public RenderableObjectActionsFace,
                              public PickableSceneObjectFace {
public:
    static constexpr std::int32_t body_version = 11;

    // The factory's: name empty, deep level 0.
    RenderableSceneObject();
    // The scene builder's: the resource id is the name.
    RenderableSceneObject(const std::string& name, std::int32_t deep_level);
    ~RenderableSceneObject() override;

    // Always version 11 with every field.
    void save(talvo::io::OStream& stream) const override;
    // Versions 0 to 11 by their gates; stops at the first stream failure.
    void load(talvo::io::IStream& stream) override;

    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;

    // Made for each state and on attachment; subclasses make their own.
    virtual std::shared_ptr<SceneObjectRenderableInterface> create_renderable(const ScenePictures& pictures);
    virtual std::shared_ptr<RenderableSceneObjectPropHolder> create_prop_holder();

    // RenderableSceneObjectFace.
    const std::string& name() const override { return name_; }
    std::int32_t deep_level() const override { return deep_level_; }
    int render_layer() const override { return render_layer_; }
    bool visible() const override { return visible_; }
    bool shown() const override;
    std::shared_ptr<SceneObjectRenderableInterface> renderable() const override { return renderable_; }
    Kiln::IntPoint rounded_position() const override;
    const std::string& state_name() const override { return state_; }
    talvo::properties::PropertyHolder* prop_holder() const override { return prop_holder_.get(); }
    // SceneObjectResourceFace.
    std::string resource_id() const override { return resource_id_; }
    std::string sub_scene() const override { return sub_scene_; }
    // PickableSceneObjectFace.
    IntSize object_dimensions() const override { return {dimensions_.width, dimensions_.height}; }
    // The picture's own hit test.
    bool picked_at(const Kiln::IntPoint& point) const override;

    const std::string& state() const { return state_; }
    float alpha() const override { return alpha_; }
    float scale() const override { return scale_; }
    float angle() const override { return angle_; }
    FloatPoint rotation_centre() const override { return {rotation_center_.x, rotation_center_.y}; }
    const math::Point2<float>& rotation_center() const { return rotation_center_; }
    FloatPoint position() const override { return {position_.x, position_.y}; }
    const math::Dimensions2<int>& dimensions() const { return dimensions_; }
    const math::Vector2<int>& hint_offset() const { return hint_offset_; }
    bool animation_paused() const { return animation_paused_; }
    bool initialised() const { return initialised_; }
    bool input_locked() const { return input_locked_; }
    int draw_mode() const { return draw_mode_; }
    const std::shared_ptr<RenderableSceneObjectPropHolder>& object_prop_holder() const { return prop_holder_; }
    // The object's own property set: root/scenes/{scene}[/{sub}]/objects/{name}.
    std::string property_path() const;
    // The scene's name, or empty without a scene.
    std::string scene_name() const;
    // The picture id of the current state (its "resource_id" under
    // "states/", else the object's own under its sub-scene); the state's
    // holder goes to the out pointer when there is one.
    std::string state_resource_id(std::shared_ptr<talvo::properties::PropertyHolder>* state_holder = nullptr) const;

    void set_resource_id(const std::string& id) { resource_id_ = id; }
    void set_sub_scene(const std::string& name) { sub_scene_ = name; }
    void set_position(const FloatPoint& position) override;
    void set_int_position(const math::Point2<int>& position);
    void set_int_position(const Kiln::IntPoint& position) override
    {
        set_int_position(math::Point2<int>(position.x, position.y));
    }
    void set_angle(float radians, const math::Point2<float>& centre);
    void set_angle(float radians, float centre_x, float centre_y) override
    {
        set_angle(radians, math::Point2<float>(centre_x, centre_y));
    }
    void set_angle(float radians);
    void set_rotation_center(const math::Point2<int>& centre);
    // Held to 0..1.
    void set_alpha(float alpha) override;
    // A negative scale is stored as 0.
    void set_scale(float scale) override;
    // Also puts the object in its place of the scene's draw order.
    void set_deep_level(std::int32_t level);
    void set_dimensions(const math::Dimensions2<int>& dimensions) { dimensions_ = dimensions; }
    void set_hint_offset(const math::Vector2<int>& offset) { hint_offset_ = offset; }
    void set_visible(bool visible) override;
    void hide() override { set_visible(false); }
    // "above_interface" gives 2, every other text 0.
    void set_render_layer(const std::string& text);
    // "normal", "additive" or "multiplicative"; other texts change nothing.
    void set_draw_mode(const std::string& text);
    void set_position_saveable(bool saveable) override { position_saveable_ = saveable; }
    void set_angle_saveable(bool saveable) override { angle_saveable_ = saveable; }
    void set_alpha_saveable(bool saveable) { alpha_saveable_ = saveable; }
    void set_scale_saveable(bool saveable) { scale_saveable_ = saveable; }
    void set_deep_level_saveable(bool saveable) { deep_level_saveable_ = saveable; }
    bool position_saveable() const { return position_saveable_; }
    bool angle_saveable() const { return angle_saveable_; }
    bool alpha_saveable() const { return alpha_saveable_; }
    bool scale_saveable() const { return scale_saveable_; }
    bool deep_level_saveable() const { return deep_level_saveable_; }

    // Switches to the picture of another state; the placement, visibility,
    // angle and draw mode carry over.
    void set_state(const std::string& name) override;
    // Hands one of the object's renderables to the game screen in the
    // object's render layer.
    void add_renderable(const std::shared_ptr<BaseRenderable>& renderable);

    // Animation (the time is 0 while it is not saved).
    float animation_time() const;
    void set_animation_time(float time) override;
    void pause_animation(bool paused) override;
    void make_animation_time_saveable();
    float play_k() const { return play_k_; }
    bool save_animation_time() const { return save_animation_time_; }
    bool remove_after_play_over() const { return remove_after_play_over_; }
    bool hide_after_play_over() const { return hide_after_play_over_; }
    bool disable_input_while_playing() const { return disable_input_while_playing_; }
    const ActionPackets& actions_after_play_over() const { return actions_after_play_over_; }
    // Takes or gives back the scene's first input-lock counter.
    void update_input_lock(bool shown);

    // Effects.
    void add_controller(const std::shared_ptr<RenderableSceneObjectController>& controller) override;
    const kiln_game::ControllerManager& controllers() const { return controllers_; }
    void add_particles(const std::string& name, const ParticlesDescription& description);
    // The "add_particles" action's form: the picture and settings by name at
    // the offset from the object.
    void add_particles(const std::string& name, const std::string& image_id, const std::string& psi,
                       const Kiln::IntPoint& offset) override;
    void remove_particles(const std::string& name) override;
    const std::map<std::string, ParticlesDescription>& particles_descriptions() const { return particles_descriptions_; }
    const std::map<std::string, std::shared_ptr<ParticlesRenderableFace>>& particles() const { return particles_; }
    std::size_t live_wave_count() const;

    // Lets controllers and renderables refer to the object without keeping
    // it: empty once the object is destroyed.
    std::weak_ptr<RenderableSceneObject* const> weak_self() const { return self_; }

protected:
    void on_resources_ready() override;

    // The scene's pictures; empty without a scene.
    std::shared_ptr<ScenePictures> scene_pictures() const;
    // A design-mode picker of window positions for the property at path,
    // measured from the object's position (from its middle when centred); it
    // measures from (0, 0) once the object is gone.
    std::shared_ptr<kiln::PositionOnWindowPropertyValueSelecter> position_picker(const std::string& path,
                                                                                 bool centred) const;
    // A value updater calling the member on this object while it lives.
    template <class Arg>
    std::shared_ptr<talvo::properties::PropertyValueUpdaterBase> updater(void (RenderableSceneObject::*member)(Arg));

    // A picture in design mode, a renderable that draws nothing otherwise.
    std::shared_ptr<SceneObjectRenderableInterface> missing_picture() const;
    // The id of the scene's resource that a picture's name read from the
    // level names: the name taken from the scene's objects folder, below
    // which the resources are named. None when the name names nothing: the
    // level is named once with why.
    std::optional<std::string> picture_resource_id(const std::string& name) const;
    // Names the picture of the id, which the scene does not have, in the log.
    void report_missing_picture(const std::string& id) const;

    std::string name_;
    std::string resource_id_;
    std::string sub_scene_;
    std::string state_ = "normal";
    std::int32_t deep_level_ = 0;
    int render_layer_ = 0;
    float alpha_ = 1.0f;
    float scale_ = 1.0f;
    float angle_ = 0.0f;
    math::Point2<float> rotation_center_{0.0f, 0.0f};
    std::shared_ptr<SceneObjectRenderableInterface> renderable_;
    std::weak_ptr<Animation3dSceneObjectRenderable> state_animation_;
    math::Point2<float> position_{0.0f, 0.0f};
    math::Dimensions2<int> dimensions_{0, 0};
    math::Vector2<int> hint_offset_{0, 0};
    bool visible_ = true;
    bool position_saveable_ = false;
    bool angle_saveable_ = false;
    bool alpha_saveable_ = false;
    bool scale_saveable_ = false;
    bool deep_level_saveable_ = false;
    bool animation_paused_ = false;
    float play_k_ = 1.0f;
    bool save_animation_time_ = false;
    bool remove_after_play_over_ = false;
    bool disable_input_while_playing_ = false;
    bool hide_after_play_over_ = false;
    ActionPackets actions_after_play_over_;
    float animation_time_ = 0.0f;
    bool input_locked_ = false;
    bool initialised_ = false;
    // The last draw mode set, passed on to the picture of a new state.
    int draw_mode_ = 0;
    kiln_game::ControllerManager controllers_;
    std::map<std::string, ParticlesDescription> particles_descriptions_;
    std::map<std::string, std::shared_ptr<ParticlesRenderableFace>> particles_;
    std::vector<std::weak_ptr<RenderableSceneObjectController>> wave_controllers_;
    // Every controller attached, so that those kept elsewhere forget the
    // object when it goes.
    std::vector<std::weak_ptr<RenderableSceneObjectController>> attached_controllers_;
    std::shared_ptr<RenderableSceneObjectPropHolder> prop_holder_;
    // The holder of the current state's set, while the picture follows it.
    std::shared_ptr<talvo::properties::PropertyHolder> state_holder_;

private:
    void apply_animation_settings(Animation3dSceneObjectRenderable& animation);
    std::shared_ptr<ParticlesRenderableFace> make_particles(const ParticlesDescription& description);
    void on_waves_changed(const std::string& waves);
    void remove_live_particles();
    void read_design_dimensions(const std::shared_ptr<SceneObjectRenderableInterface>& picture);
    void register_design_aids();
    void load_body(talvo::io::IStream& stream);

    std::shared_ptr<RenderableSceneObject* const> self_;
    std::unique_ptr<kiln::KilnVisualHoldersEventListener> deep_level_listener_;
};

// The rounded point, halves away from zero.
Kiln::IntPoint round_position(const math::Point2<float>& position);
// The pictures the scene's objects are made from; empty for a scene
// without a resource set.
std::shared_ptr<ScenePictures> scene_pictures_of(const logic::BaseScene& scene);

} // namespace talvo::kiln_game::kv_engine
