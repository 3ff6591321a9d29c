#pragma once
// What the hidden-object scene needs of the classes of the layers above the
// engine: its services (zoomed views, dialogs, showing and hiding, drops,
// rotations, skippable blocks, sub-scenes, exits, the cover mask), its input
// handler, and the scene objects that play a role in it (key holder, group
// manager, blinks, script and trigger objects, multi-part items, containers,
// mini games). Each class implements its face when it lands; the
// composition installs the factory of the services.
//
// Without an installed factory a scene has no services: an operation that
// needs one (saving, loading, an accessor, the input handler) throws
// NotInstalled naming it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/logic/EngineFaces.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln {
class Control;
}

namespace talvo::kiln_game::kv_engine {

class KelvaneScene;

// A service that writes its own body into the scene's save.
class SceneServiceBody {
public:
    virtual ~SceneServiceBody() = default;
    virtual void save(talvo::io::OStream& stream) const = 0;
    virtual void load(talvo::io::IStream& stream) = 0;
};

// Zoomed views of objects; not saved.
class ZoomObjectsManagerFace {
public:
    virtual ~ZoomObjectsManagerFace() = default;
    // Closes every zoomed view at once.
    virtual void on_game_detached() = 0;
    // Advances the views' effects.
    virtual void update(float elapsed) = 0;
    // False while an open view forbids hints.
    virtual bool hints_allowed() const = 0;
};

class KVDialogManagerFace : public SceneServiceBody {
public:
    virtual void on_game_detached() = 0;
    // The control of the dialog being shown; null when none.
    virtual talvo::kiln::Control* current_dialog_control() const = 0;
    // Advances the dialogs.
    virtual void update(float elapsed) = 0;
};

// Shows and hides renderable objects at once or through fades, and removes
// objects that faded out to leave.
class ShowHideObjectManagerFace : public SceneServiceBody {
public:
    // Hides every fading-out object at once (those to leave go at the next
    // update).
    virtual void on_game_detached() = 0;
    // Stops and forgets any fade of the object.
    virtual void forget_object(const logic::BaseSceneObject* object) = 0;
    // Objects that are not renderable scene objects are passed over.
    virtual void show(const std::shared_ptr<logic::BaseSceneObject>& object, float time) = 0;
    virtual void hide(const std::shared_ptr<logic::BaseSceneObject>& object, float time, bool remove) = 0;
    // Removes the objects whose fade-out to leave ended.
    virtual void update(float elapsed) = 0;
    virtual bool is_showing(const logic::BaseSceneObject* object) const = 0;
    virtual bool is_hiding(const logic::BaseSceneObject* object) const = 0;
    bool is_busy(const logic::BaseSceneObject* object) const { return is_showing(object) || is_hiding(object); }
};

// Moves objects to a target along curves.
class DropManagerFace : public SceneServiceBody {
public:
    // Ends every drop with its object on the target.
    virtual void on_game_detached() = 0;
    // Tangents not given make the coordinate move in a straight line.
    virtual void drop_object(const std::weak_ptr<logic::BaseSceneObject>& object, const Kiln::IntPoint& target, float time,
                             std::optional<float> x_ra, std::optional<float> x_rb, std::optional<float> y_ra,
                             std::optional<float> y_rb, bool click_enabled) = 0;
    // Leaves the object where it is.
    virtual void break_drop(const logic::BaseSceneObject* object) = 0;
    // The drop's click flag goes to click_enabled when it is given.
    virtual bool is_dropping(const logic::BaseSceneObject* object, bool* click_enabled = nullptr) const = 0;
    virtual void update(float elapsed) = 0;
};

// Turns objects to a new angle over a time.
class SceneRotationsFace : public SceneServiceBody {
public:
    // Ends every turn with its object on the target angle.
    virtual void on_game_detached() = 0;
    // A duration of 0 or less turns the object at once.
    virtual void rotate(const std::weak_ptr<logic::BaseSceneObject>& object, float angle, const FloatPoint& centre,
                        float duration) = 0;
    virtual bool is_rotating(const logic::BaseSceneObject* object) const = 0;
    virtual void update(float elapsed) = 0;
};

// The skippable blocks with their body; the conditions see the face.
class SkipableBlocksManagerBody : public SceneServiceBody, public SkipableBlocksManagerFace {
public:
    virtual void on_game_detached() = 0;
    // Reads the blocks' actions from the scene's properties.
    virtual void attach(KelvaneScene& scene) = 0;
    virtual void enter(const std::string& name, float time) = 0;
    virtual void leave(const std::string& name) = 0;
    virtual void close(const std::string& name) = 0;
    // Runs the block's actions and tells "skipable_block_skipped".
    virtual void skip(const std::string& name) = 0;
    virtual bool can_skip(const std::string& name) const = 0;
    // 0..1 of the block's skip time run.
    virtual float progress(const std::string& name) const = 0;
    virtual float skip_time(const std::string& name) const = 0;
    // The block entered last and not left; empty when none.
    virtual std::string current_block() const = 0;
    virtual void update(float elapsed) = 0;
};

class SubSceneManagerFace : public SceneServiceBody {
public:
    // The empty name for the scene itself.
    virtual std::string current_sub_scene() const = 0;
    // Hides the current sub-scene's objects and shows the named one's.
    virtual void show_sub_scene(const std::string& name) = 0;
    // Sorts the scene's objects into their sub-scenes once there are any.
    virtual void update(float elapsed) = 0;
};

class SceneExitRectsHolderFace : public SceneServiceBody {
public:
    virtual void on_game_detached() = 0;
    // Reads the exits from the property node of the path.
    virtual void read(const std::string& path) = 0;
    // The scene each exit leads to, in the exits' order (empty for an exit
    // that names none).
    virtual std::vector<std::string> exit_scene_names() const = 0;
};

// What the input handler asks of the scene's exit rectangles.
class SceneExitHitFace {
public:
    virtual ~SceneExitHitFace() = default;
    // The name of the live exit under the point; empty when none.
    virtual std::string exit_rect_inside(const math::Point2<int>& point, bool use_cache) = 0;
    virtual std::string cursor(const std::string& name) const = 0;
    // Runs the exit's actions, then its change of scene when it names one.
    virtual void follow_exit(const std::string& name, KelvaneSceneFace& scene) = 0;
};

class ObjectsCoverMaskFace : public SceneServiceBody {
public:
    // Rebuilds which objects cover which from the scene's objects.
    virtual void make(const KelvaneScene& scene) = 0;
};

// The services one scene owns.
struct SceneServices {
    std::unique_ptr<ZoomObjectsManagerFace> zoom_manager;
    std::unique_ptr<KVDialogManagerFace> dialog_manager;
    std::unique_ptr<ShowHideObjectManagerFace> show_hide_manager;
    std::unique_ptr<DropManagerFace> drop_manager;
    std::unique_ptr<SceneRotationsFace> rotations;
    std::unique_ptr<SkipableBlocksManagerBody> skipable_blocks;
    std::unique_ptr<SubSceneManagerFace> sub_scene_manager;
    std::unique_ptr<SceneExitRectsHolderFace> exit_rects;
    std::unique_ptr<ObjectsCoverMaskFace> cover_mask;
};

// Builds the services of a scene and its input handler. The scene is under
// construction when make_services runs: only its address may be kept.
class SceneServicesFactory {
public:
    virtual ~SceneServicesFactory() = default;
    virtual SceneServices make_services(KelvaneScene& scene) = 0;
    // A new KelvaneSceneInputHandler of the scene's kind.
    virtual std::shared_ptr<logic::BaseInputHandler> make_input_handler(KelvaneScene& scene) = 0;
    // Plays a sound of the common sounds folder, or the scene's own
    // "sounds/" + name (the common one when the scene has none); the handle
    // of the started sound, 0 when none started.
    virtual std::uint32_t play_sound(const std::string& name) = 0;
    virtual std::uint32_t play_scene_sound(const std::string& name, KelvaneScene& scene, bool loop) = 0;
};

// Installs the factory (null: none) and returns the one before. Main
// thread, before any scene is made.
SceneServicesFactory* set_scene_services_factory(SceneServicesFactory* factory);
SceneServicesFactory* scene_services_factory();

// The cursor the scene's input handler forces (an item in hand, a tool).
class KelvaneSceneInputHandlerCursorFace {
public:
    virtual ~KelvaneSceneInputHandlerCursorFace() = default;
    // Empty when it forces none.
    virtual const std::string& forced_cursor_name() const = 0;
};

// Reads input masks (resource names "inputs/..._input") into images.
class InputMaskLoaderFace {
public:
    virtual ~InputMaskLoaderFace() = default;
    // Empty when the file cannot be read. Called on loading threads.
    virtual std::shared_ptr<Kiln::Image> load_input_mask(const std::string& path) = 0;
};

InputMaskLoaderFace* set_input_mask_loader(InputMaskLoaderFace* loader);
InputMaskLoaderFace* input_mask_loader();

// Scene objects by the role they play in a scene.

// A script object of the scene (the script objects list); the scene's input
// handler hands it every mouse move, left-button press and release at the
// cursor.
class ScriptSceneObjectFace {
public:
    virtual ~ScriptSceneObjectFace() = default;
    virtual void on_mouse_move(const Kiln::IntPoint& cursor) = 0;
    virtual void on_lb_down(const Kiln::IntPoint& cursor) = 0;
    virtual void on_lb_up(const Kiln::IntPoint& cursor) = 0;
};

class LuaScriptSceneObjectFace : public virtual ScriptSceneObjectFace {
public:
    virtual const std::string& script_name() const = 0;
};

class TriggerSceneObjectFace {
public:
    virtual ~TriggerSceneObjectFace() = default;
    virtual const std::string& trigger_name() const = 0;
};

// A find-by-name object of several parts; a part stands for the whole.
class MultiItemByNameSceneObjectFace {
public:
    virtual ~MultiItemByNameSceneObjectFace() = default;
    virtual std::vector<std::weak_ptr<logic::BaseSceneObject>> parts() const = 0;
};

class OpenableContainerFace : public ContainerSceneObjectFace {
public:
    virtual bool is_open() const = 0;
};

class BaseMiniGameSceneObjectFace {
public:
    virtual ~BaseMiniGameSceneObjectFace() = default;
    // The mini game's object name, ready and complete flags and its skip
    // time ("time_to_skip", seconds); a skipped block sets it complete.
    virtual std::string mini_game_name() const = 0;
    virtual bool ready() const = 0;
    virtual bool complete() const = 0;
    virtual void set_complete(bool complete) = 0;
    virtual float time_to_skip() const = 0;
};

// A renderable object's picture in the scene's resource set.
class SceneObjectResourceFace {
public:
    virtual ~SceneObjectResourceFace() = default;
    virtual std::string resource_id() const = 0;
    // The sub-scene the object belongs to; empty for the scene itself.
    virtual std::string sub_scene() const = 0;
};

} // namespace talvo::kiln_game::kv_engine
