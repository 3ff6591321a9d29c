// The re-import of the current scene from its layered picture through the
// outside export tool.

#include <filesystem>
#include <string>
#include <system_error>

#include "game/engine/developer/DeveloperExports.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/FileLayout.h"
#include "game/world/scene/KelvaneScene.h"
#include "platform/posix/process.h"
#include "platform/posix/shell.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/ResourceManager.h"
#include "talvo/Folder.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::kv_engine {

namespace {

namespace fs = std::filesystem;

// Brings a scene's layered picture back into the game: an outside export tool turns it into a
// folder of files, the folder is copied over the scene's object folder, and the scene is
// restarted. import_scene_from_psd drives the steps, psd_export_tool_path finds the tool and
// copy_folder_tree carries the files across. The tool must end with status 0 before the scene's
// folder is touched. The exported folder is deleted only after a copy that reports nothing left
// behind.
int import_box(const std::string& text, unsigned flags)
{
    return platform::message_box(nullptr, platform::utf16_from_utf8(text), platform::utf16_from_utf8("Import from PSD"),
                                 flags);
}

} // namespace

// Returns false only when the source folder cannot be opened. A skipped link, or a file or inner
// folder that did not come across whole, shows in all_copied instead, so a caller must look at
// both; the pointer may be null.
bool copy_folder_tree(const std::string& source, const std::string& destination, bool* all_copied)
{
    bool complete = true;
    std::error_code error;
    fs::directory_iterator entries(source, error);
    if (error) {
        if (all_copied)
            *all_copied = false;
        return false;
    }
    talvo::create_folders((destination + "/fake.txt").c_str());
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) {
            complete = false;
            break;
        }
        const fs::path& path = entries->path();
        const std::string name = path.filename().string();
        std::error_code status_error;
        // Links are not followed out of the exported folder.
        if (entries->is_symlink(status_error)) {
            complete = false;
            continue;
        }
        if (entries->is_directory(status_error)) {
            bool inner = true;
            // The copying call stands first in the && chain here and below, so it runs even after
            // an earlier failure; with complete in front, one bad file would stop the copying of
            // the later ones.
            complete = copy_folder_tree(path.string(), destination + "/" + name, &inner) && inner && complete;
        } else {
            complete = talvo::copy_file(path.string().c_str(), (destination + "/" + name).c_str(), true) && complete;
        }
    }
    if (all_copied)
        *all_copied = complete;
    return true;
}

// A relative name is taken from the executable's folder, not from the working folder: with the
// program at /opt/game/run the default becomes /opt/game/psd_scene_export. An empty setting comes
// back empty, and the caller refuses it.
std::string psd_export_tool_path()
{
    const std::string tool = talvo::kiln::app_config().get_value<std::string>("debug/@psd_export_tool", "psd_scene_export");
    if (tool.empty() || fs::path(tool).is_absolute())
        return tool;
    return (fs::path(platform::executable_path()).parent_path() / tool).string();
}

void KelvaneGame::import_scene_from_psd()
{
    if (!current_scene_)
        return;
    const std::string scene = current_scene_->name();
    const std::string source = "psd_scenes/" + scene + ".psd";
    const std::string tool = psd_export_tool_path();
    std::error_code error;
    if (!fs::is_regular_file(source, error)) {
        import_box("Исходный файл не найден: " + source, platform::MB_OK);
        return;
    }
    if (tool.empty() || !fs::is_regular_file(tool, error)) {
        import_box("Экспортер не найден: " + tool, platform::MB_OK);
        return;
    }
    if (import_box("Перечитать из " + source, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    // The path goes to the tool as one argument, never through a shell.
    const int status = platform::run_program_and_wait(tool, {source});
    if (status != 0) {
        talvo::log_error << "The scene export tool " << tool << " ended with " << status << std::endl;
        import_box("The export tool failed (status " + std::to_string(status) + "); nothing was imported",
                   platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    const std::string exported = "psd_scenes/" + scene;
    std::string sub_scene;
    // A current scene of another type leaves the sub-scene name empty.
    if (const auto* engine_scene = dynamic_cast<const KelvaneScene*>(current_scene_.get()))
        sub_scene = engine_scene->current_sub_scene();
    bool all_copied = false;
    if (copy_folder_tree(exported, scene_objects_folder(scene, sub_scene), &all_copied)) {
        if (all_copied)
            talvo::delete_tree(exported.c_str());
        else
            talvo::log_error << "Not every file of " << exported << " was copied; the folder is kept" << std::endl;
    }
    if (talvo::resources::GroupResourceManager* grm = talvo::kiln::group_resource_manager())
        grm->check_and_reload();
    // Set before the dispatch, so the flag already stands if the restart is handled within that
    // call.
    reread_layout_after_restart_ = true;
    logic::game_dispatcher(*this).dispatch(logic::FlagAction(actions::restart_current_scene, false));
}

} // namespace talvo::kiln_game::kv_engine
