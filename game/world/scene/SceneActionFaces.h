#pragma once
// What the scene's action handler asks of the classes of the layers above
// the engine: the operations of its services (showing and hiding, drops,
// rotations, zoomed views, sub-scenes, skippable blocks, dialogs), of the
// scene objects its kinds drive (renderable objects, takeable items, phantom
// owners, the cursor of clickable objects, the scene's sounds, mini games)
// and the objects it makes (triggers, objects restored from the level
// file). Each class implements its face when it lands; the handler finds a
// face with a dynamic cast of the service or object and, where a service
// lacks it, throws NotInstalled naming what is missing. An object without the
// face of a kind is skipped as an object of another class.

#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/DrawTypes.h"
#include "game/logic/ActionLists.h"

namespace talvo::kiln_game::gui {
struct DialogPageChangeableSpots;
}

namespace talvo::kiln_game::logic {
class BaseScene;
class BaseSceneObject;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class SceneResourcesObject;

using SceneObjectPtr = std::shared_ptr<logic::BaseSceneObject>;

// The show/hide manager: fades over the seconds.
class ShowHideActionsFace {
public:
    virtual ~ShowHideActionsFace() = default;
    virtual void show(const SceneObjectPtr& object, float seconds) = 0;
    // remove_on_hide: the object leaves the scene when hidden.
    virtual void hide(const SceneObjectPtr& object, float seconds, bool remove_on_hide) = 0;
};

// The drop manager: an object falling to a point along an arc of the radii.
class DropActionsFace {
public:
    virtual ~DropActionsFace() = default;
    virtual void drop_object_action(const SceneObjectPtr& object, const Kiln::IntPoint& target, float seconds, float x_ra,
                                    float x_rb, float y_ra, float y_rb, bool click_enabled) = 0;
    virtual void break_drop_action(const SceneObjectPtr& object) = 0;
};

// The rotation service: turns to the target (radians) about the centre; 0
// seconds or less at once.
class RotationActionsFace {
public:
    virtual ~RotationActionsFace() = default;
    virtual void rotate(const SceneObjectPtr& object, float target, float centre_x, float centre_y, float seconds) = 0;
};

class ZoomActionsFace {
public:
    virtual ~ZoomActionsFace() = default;
    // The zoomed view of the object at the property path.
    virtual void zoom_object(const std::string& object_path) = 0;
    virtual void hide_all() = 0;
};

class SubSceneActionsFace {
public:
    virtual ~SubSceneActionsFace() = default;
    virtual void show(const std::string& sub_scene) = 0;
};

class SkipableBlocksActionsFace {
public:
    virtual ~SkipableBlocksActionsFace() = default;
    // Skippable after the seconds (times the difficulty's time factor).
    virtual void enter(const std::string& name, float seconds) = 0;
    virtual void leave(const std::string& name) = 0;
    virtual void close(const std::string& name) = 0;
    virtual void skip(const std::string& name) = 0;
    virtual bool is_current(const std::string& name) const = 0;
};

// A dialog to push: its page actions go to the scene (or, with an inventory
// item, to that item's dispatcher) and its pictures come from the scene's
// resources; both are held weakly, so a dialog outliving the scene does no
// harm.
struct DialogRequest {
    std::weak_ptr<SceneResourcesObject> resources;
    std::weak_ptr<logic::BaseScene> scene;
    // Empty: the scene's page dispatcher.
    std::string inventory_item;
    std::string base_path;
    std::string property_manager_id;
    // May be empty.
    std::shared_ptr<gui::DialogPageChangeableSpots> spots;
};

// The dialog manager and its current dialog.
class SceneDialogsFace {
public:
    virtual ~SceneDialogsFace() = default;
    virtual bool has_current_dialog() const = 0;
    // Of the current dialog; "" without one.
    virtual std::string current_dialog_base_path() const = 0;
    virtual void current_dialog_next_page() = 0;
    // Runs the current dialog to its end at once: false while it is in its
    // timed phase or at the first remaining page that forbids skipping.
    virtual bool current_dialog_skip_to_end() = 0;
    virtual void push_dialog(const DialogRequest& request) = 0;
    // A dialog whose text spots take the text of the key.
    virtual void push_dialog_with_texts(const DialogRequest& request, const std::string& text_key) = 0;
};

// A renderable object as the actions drive it.
class RenderableObjectActionsFace {
public:
    virtual ~RenderableObjectActionsFace() = default;
    virtual void set_animation_time(float seconds) = 0;
    virtual void pause_animation(bool pause) = 0;
    // A particle emitter of the name from the image and the settings file,
    // placed at the offset from the object.
    virtual void add_particles(const std::string& name, const std::string& image_id, const std::string& psi,
                               const Kiln::IntPoint& offset) = 0;
    virtual void remove_particles(const std::string& name) = 0;
    virtual void set_state(const std::string& state) = 0;
    // Radians.
    virtual float angle() const = 0;
};

class TakeableActionsFace {
public:
    virtual ~TakeableActionsFace() = default;
    virtual void set_takeable(bool takeable) = 0;
    // Run against the scene when the object is taken.
    virtual const ActionPackets& take_actions() const = 0;
};

// An object shown and hidden through its phantoms: name + "_phantom_" + i.
class PhantomOwnerFace {
public:
    virtual ~PhantomOwnerFace() = default;
    virtual int phantoms_count() const = 0;
};

// A clickable object's cursor.
class ObjectCursorFace {
public:
    virtual ~ObjectCursorFace() = default;
    virtual void set_cursor_name(const std::string& cursor) = 0;
};

// The scene's sounds object.
class SoundsActionsFace {
public:
    virtual ~SoundsActionsFace() = default;
    virtual void enable_group(const std::string& group, bool enable) = 0;
    virtual void set_group_volume(const std::string& group, float volume, float seconds) = 0;
};

class MiniGameActionsFace {
public:
    virtual ~MiniGameActionsFace() = default;
    // The name its skippable block is made of.
    virtual const std::string& object_name() const = 0;
    virtual void set_leaving(bool leaving) = 0;
    virtual bool is_complete() const = 0;
    virtual void set_complete(bool complete) = 0;
};

// The objects the actions make.
class SceneActionParts {
public:
    virtual ~SceneActionParts() = default;
    virtual SceneObjectPtr make_trigger(const std::string& name) = 0;
    // The objects of the name made anew from the scene's level file.
    virtual std::vector<SceneObjectPtr> create_level_objects(const std::string& scene, const std::string& name) = 0;
};

// Installs the parts (null: none) and returns the ones before. Main thread.
SceneActionParts* set_scene_action_parts(SceneActionParts* parts);
SceneActionParts* scene_action_parts();

} // namespace talvo::kiln_game::kv_engine
