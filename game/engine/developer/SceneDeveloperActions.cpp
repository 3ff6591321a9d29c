// The scene's developer commands.

#include "game/engine/developer/SceneDeveloperActions.h"

#include <filesystem>
#include <string>

#include "game/engine/developer/DeepLevelMapControl.h"
#include "game/engine/developer/DeveloperExports.h"
#include "game/engine/developer/ObjectNamesReport.h"
#include "game/engine/developer/SceneLayoutTools.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseObjects.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/renderables/MaterialObjectInputMaskRenderable.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "platform/posix/shell.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// A design-mode message box without owner; the texts are UTF-8.
int developer_box(const std::string& text, const std::string& caption, unsigned flags)
{
    // The platform call takes UTF-16, so both texts are converted here and callers can pass plain
    // UTF-8 literals.
    return platform::message_box(nullptr, platform::utf16_from_utf8(text), platform::utf16_from_utf8(caption), flags);
}

// Only an explicit Yes counts as consent; any other result is a no.
bool developer_asks(const std::string& text, const std::string& caption, unsigned icon)
{
    return developer_box(text, caption, platform::MB_YESNO | icon) == platform::IDYES;
}

} // namespace

// Runs the command named by the action's key and ignores unknown keys. The PSD and glue commands
// cast the action to FlagAction without a check, so they must be dispatched as that type.
void KelvaneScene::handle_developer_action(const logic::BaseAction& action)
{
    const logic::ActionKey key = action.key();
    ActionDispatcher& dispatcher = logic::game_object_dispatcher(*this);
    if (key == actions::draw_deep_level_map) {
        // The command is a toggle: a second call drops the map and resumes the game that the first
        // one paused.
        if (deep_level_map_) {
            deep_level_map_.reset();
            dispatcher.dispatch(logic::BaseAction(actions::resume));
            return;
        }
        auto map = std::make_shared<DeepLevelMapControl>(*this);
        // Checked before anything is attached or paused, so an empty map does not leave the game
        // paused.
        if (map->empty())
            return;
        // The action below receives a raw pointer, so the scene takes shared ownership first;
        // otherwise the control would die at the end of this block.
        deep_level_map_ = map;
        dispatcher.dispatch(logic::AttachControlAction(map.get(), 2, 0));
        dispatcher.dispatch(logic::SetCursorAction("normal"));
        dispatcher.dispatch(logic::BaseAction(actions::pause));
    } else if (key == actions::draw_input_masks) {
        if (input_mask_renderables_) {
            input_mask_renderables_.reset();
            return;
        }
        auto overlay = std::make_shared<AddedRenderables>(&dispatcher);
        for (const std::weak_ptr<logic::BaseSceneObject>& entry : ordered_) {
            // Objects that have expired, or are of another type, give a null pointer here and are
            // skipped.
            auto material = std::dynamic_pointer_cast<MaterialSceneObject>(entry.lock());
            if (material && material->input_mask())
                overlay->add(std::make_shared<MaterialObjectInputMaskRenderable>(material), 0, 0, "");
        }
        // An empty overlay is not kept; if it were, the next call would only switch it off instead
        // of looking for masks again.
        if (!overlay->empty())
            input_mask_renderables_ = std::move(overlay);
    } else if (key == actions::create_input_mask) {
        input_mask_renderables_.reset();
    } else if (key == actions::make_psd_from_scene) {
        const std::string path = export_scene_to_psd(*this);
        // The export returns a relative path, which is joined to the current folder before the
        // shell opens it. The flag decides only whether to open the file, not whether to write it.
        if (!path.empty() && static_cast<const logic::FlagAction&>(action).flag)
            platform::shell_open((std::filesystem::current_path() / path).string());
    } else if (key == actions::glue_scene_objects) {
        // True crops only; false crops first and then glues.
        const bool crop = static_cast<const logic::FlagAction&>(action).flag;
        if (!developer_asks(crop ? "Обрезать объекты сцены?" : "Склеить объекты сцены?", "Question",
                            platform::MB_ICONQUESTION))
            return;
        bool changed = false;
        try {
            changed = crop_scene_objects(*this);
            // The glue call stands on the left of the operator, so it runs even when cropping has
            // already changed something; the other order would skip it.
            if (!crop)
                changed = glue_scene_objects(*this) || changed;
        } catch (const LayoutWriteError& error) {
            developer_box(error.what(), "Error", platform::MB_OK | platform::MB_ICONERROR);
            // If cropping succeeded and gluing then threw, changed is still true and the scene is
            // reloaded to match the files. If cropping itself threw, changed is false and the
            // command ends here.
            if (!changed)
                return;
        }
        if (!changed) {
            developer_box("Нет эффекта", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
            return;
        }
        // The resources object is replaced before the restart is dispatched, so the restarted
        // scene does not go on with the one from before the change.
        if (resources_)
            remove_object(resources_.get());
        add_object(std::make_shared<SceneResourcesObject>(), 0);
        dispatcher.dispatch(logic::FlagAction(actions::restart_current_scene, false));
    } else if (key == actions::make_scene_objects_name_html) {
        make_scene_objects_name_html();
    } else if (key == actions::reread_layer_positions) {
        if (developer_asks("Перечитать параметры объектов из layer_positions.xml?", "Confirm reread layer_positions.xml", 0))
            reread_layer_positions();
    }
}

// The function pointer or callable handed over only forwards to the scene it is given and captures
// nothing, so it does not depend on any scene's lifetime.
void install_scene_developer_actions()
{
    set_scene_developer_actions(
        [](KelvaneScene& scene, const logic::BaseAction& action) { scene.handle_developer_action(action); });
}

} // namespace talvo::kiln_game::kv_engine
