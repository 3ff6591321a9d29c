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
// NotBuilt naming it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/EngineFaces.h"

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
};

class KVDialogManagerFace : public SceneServiceBody {
public:
    virtual void on_game_detached() = 0;
    // The control of the dialog being shown; null when none.
    virtual talvo::kiln::Control* current_dialog_control() const = 0;
};

class ShowHideObjectManagerFace : public SceneServiceBody {
public:
    virtual void on_game_detached() = 0;
    // Stops and forgets any fade of the object.
    virtual void forget_object(const logic::BaseSceneObject* object) = 0;
};

class DropManagerFace : public SceneServiceBody {
public:
    virtual void on_game_detached() = 0;
};

class SceneRotationsFace : public SceneServiceBody {
public:
    // Drops every rotation.
    virtual void on_game_detached() = 0;
};

// The skippable blocks with their body; the conditions see the face.
class SkipableBlocksManagerBody : public SceneServiceBody, public SkipableBlocksManagerFace {
public:
    virtual void on_game_detached() = 0;
};

class SubSceneManagerFace : public SceneServiceBody {
public:
    // The empty name for the scene itself.
    virtual std::string current_sub_scene() const = 0;
};

class SceneExitRectsHolderFace : public SceneServiceBody {
public:
    virtual void on_game_detached() = 0;
    // The scene each exit leads to, in the exits' order (empty for an exit
    // that names none).
    virtual std::vector<std::string> exit_scene_names() const = 0;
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
