#include "game/product/ProgramEntry.h"

#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/util/Strings.h"
#include "framework/graphics/image/ImageDecoders.h"
#include "framework/pak/PakArchive.h"
#include "framework/pak/PakFileAccess.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/gui/dialogs/BaloonSettings.h"
#include "game/gui/dialogs/DialogPageBaloonSpot.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/gui/menus/SurveyScreen.h"
#include "game/logic/ActionNames.h"
#include "game/logic/ActionReader.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigOptions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineSelecters.h"
#include "game/logic/FileLayout.h"
#include "game/logic/GameResources.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/PropertyPaths.h"
#include "game/logic/SurveyMode.h"
#include "game/product/ProductMenu.h"
#include "game/product/ProductScreens.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "platform/win/win_title.h"
#include "scripting/bindings/CoreBindings.h"
#include "scripting/host/LuaHost.h"
#include "scripting/host/LuaScriptsLoader.h"
#include "scripting/wrappers/EngineBindings.h"
#include "studio/kiln/AppConfigValues.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/PugiXmlNodeReader.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/app/App.h"
#include "talvo/CrashDump.h"
#include "talvo/DefaultLog.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"
#include "talvo/Text.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::orvelle {
namespace {

constexpr const char* studio_name = "Talvorin";
constexpr const char* product_name = "Orvelle";

// The fixed 32-byte text fields of the version record.
struct VersionRecord {
    char version[32] = "1.000";
    char build[32] = "172";
};
const VersionRecord version_record;

std::string language_properties_file(const std::string& lang) { return "xml_" + lang + "/properties_" + lang + ".xml"; }

// The archives that were not there at the start, for the box that names
// what is missing.
std::vector<std::string> missing_archives;

// Mounts the start-up's archives. One that is not there is skipped (the
// language and logo archives may well be absent); one that is there but
// cannot be used ends the start.
void mount_archives(PakInterface& pak, const std::string& lang)
{
    missing_archives.clear();
    for (const std::string& archive :
         {std::string("packages/xml.pak"), "packages/xml_" + lang + ".pak", std::string("packages/lua.pak"),
          std::string("packages/data.pak"), "packages/data_" + lang + ".pak", std::string("packages/data_logo.pak")}) {
        std::string damage;
        if (pak.MountArchive(archive, damage))
            continue;
        if (!damage.empty())
            TALVO_THROW(talvo::ContentError(archive, "the archive is damaged: " + damage));
        missing_archives.push_back(archive);
    }
}

// The documents the program cannot start without, wherever they come from:
// each must be there and parse.
void require_documents(const std::vector<std::string>& documents)
{
    for (const std::string& file : documents)
        talvo::kiln::xml::require_xml_file(file);
}

// The box that ends a run on an error: what could not be used and why.
void show_fatal_error_box(const std::exception& error)
{
    std::string text;
    if (dynamic_cast<const talvo::ContentError*>(&error)) {
        text = std::string(error.what()) + ".";
        if (!missing_archives.empty()) {
            text += "\n\nMissing:";
            for (const std::string& archive : missing_archives)
                text += " " + archive;
        }
        text += "\n\nInstalling the game again may mend it.";
    } else {
        text = std::string("The program ends on an error: ") + error.what();
    }
    std::wstring wide;
    talvo::to_wide(text.data(), text.size(), wide);
    platform::message_box(nullptr, Kiln::WideToUtf16(wide), Kiln::WideToUtf16(Kiln::StringToWString(product_name)),
                          platform::MB_OK | platform::MB_ICONERROR);
}

// Every "xml/levels/*.xml" becomes a property level named after the file.
void load_all_property_levels()
{
    const std::string folder = "xml/levels";
    std::vector<std::string> names;
    PakFindData data{};
    PakFindHandle* handle = Kiln::FindFirstPakOrDisk(folder + "/*.xml", data);
    if (!handle)
        return;
    do {
        names.emplace_back(data.cFileName);
    } while (Kiln::FindNextPakOrDisk(handle, data));
    Kiln::CloseFindPakOrDisk(handle);
    // A level that does not parse is named by the box, as it is at PLAY.
    for (const std::string& name : names)
        require_documents({folder + "/" + name});
    for (const std::string& name : names) {
        const std::size_t dot = name.rfind('.');
        kv_engine::ensure_property_level_loaded(dot == std::string::npos ? name : name.substr(0, dot), folder + "/" + name);
    }
}

void set_window_icon(platform::hwnd window)
{
    const std::unique_ptr<ImageLib::Image> icon = ImageLib::DecodePngFile("icon.png");
    if (!icon || !platform::set_window_icon(window, icon->mWidth, icon->mHeight, icon->Bits()))
        talvo::log_warning << "The window keeps the desktop's icon: \"icon.png\" is missing or unreadable" << std::endl;
}

// Shut-down steps 2 and 3: the screen options that disagree with the mode in use.
void store_screen_options(const OVApp& app)
{
    const bool windowed = app.mWindowed;
    if (windowed == kv_engine::full_screen_option())
        kv_engine::set_full_screen_option(!windowed);
    if (kv_engine::is_wide_screen() != kv_engine::wide_screen_option())
        kv_engine::set_wide_screen_option(kv_engine::is_wide_screen());
}

int run(void* instance)
{
    // 1. The version text names the crash dumps.
    const std::string version = product_version_text();
    talvo::make_minidump_path("-" + version);
    // 2. The Lua state and the bindings, before the application object.
    kv_engine::create_lua_state();
    kv_engine::register_core_lua_bindings(kv_engine::lua_state());
    kv_engine::register_engine_lua_bindings();
    // 3. Every message kind at the lowest threshold: the log settings decide.
    // Without them errors and warnings go to the player's log.
    talvo::log_init(7, -2147483647);
    talvo::start_default_log();
    // A box waits for the player: the log is written out before it shows.
    platform::set_message_box_notice(&talvo::flush_log);

    // 4. The application object lives in this frame until the end.
    std::optional<OVApp> app;
    app.emplace();
    // 5.-7. Identity and defaults.
    app->set_grm_data_version(2);
    app->mCompanyName = studio_name;
    app->mProductName = product_name;
    app->mProductVersion = version;
    app->mTitle = Kiln::StringToWString(product_name);
    app->mRegKey = std::string(studio_name) + "\\" + product_name;
    talvo::kiln::set_dt_default(0.01f);
    talvo::kiln::set_dt_fixed_default(false);
    talvo::kiln::set_allow_sleep_default(true);
    kv_engine::set_sfx_volume_default(100);
    // 8. Publisher, user-data folder and the configuration files.
    app->load_config();
    // Without a user-data folder the log goes to the standard error.
    const std::string folder = talvo::kiln::product_path();
    talvo::set_default_log_file(folder.empty() ? std::string() : folder + talvo::log_file_name());
    // Placeholder sounds go into the game's folder: for its authors only.
    talvo::kiln::set_sound_placeholders(kv_engine::design_mode());
    const std::string lang = app->language();
    // 9. The archives; a missing one is skipped.
    PakInterface* pak = Kiln::SharedPakInterfacePtr();
    if (!pak) {
        // Published by its making when none is.
        static PakInterface archives;
        pak = &archives;
    }
    mount_archives(*pak, lang);
    // 10. The scripts; Yes at "Terminate?" ends the run before any window.
    if (!load_lua_scripts()) {
        app.reset();
        kv_engine::close_lua_state();
        return exit_scripts_failed;
    }
    require_documents({"xml/properties.xml", kv_engine::scenario_xml_path()});
    // The level every scene shares: the global items and common dialogs.
    require_documents({"xml/levels/" + kv_engine::common_scene_name() + ".xml"});
    // 11.-13. Instance, user folder, screen geometry and property files.
    // The framework finds its instance through the platform layer.
    (void)instance;
    talvo::kiln::set_user_folder_postfix(std::string(studio_name) + "/" + product_name + "/" + app->publisher());
    app->mWidth = 1280;
    app->mHeight = 768;
    app->mNarrowWidth = 1024;
    app->mNarrowHeight = 768;
    const std::string common_properties = "xml/properties.xml";
    const std::string language_properties = language_properties_file(lang);
    app->set_language_properties_file(language_properties);
    app->set_properties_file(common_properties);
    app->mUseNarrowSize = !kv_engine::wide_screen_option();
    // 14. Skins.
    talvo::kiln::set_language_properties_path(language_properties);
    talvo::kiln::set_language_texts_path("xml_" + lang + "/" + lang + ".xml");
    // The language's files hold every text the screens show.
    talvo::kiln::require_language_files();
    talvo::kiln::set_resources_list_path("xml/resources.xml");
    talvo::kiln::set_skin_screen_size(app->GetWidth(), app->GetHeight());
    talvo::kiln::create_main_skin(app->resource_manager());
    talvo::kiln::skin()->load_resources("Common");
    talvo::kiln::set_common_properties_path(common_properties);
    talvo::kiln::create_common_skin(app->resource_manager());
    // 15. Window, device, property managers, screen system and session.
    app->Init();
    // No display or no 3-D device (said already): nothing can be shown.
    if (app->mNoDevice) {
        app.reset();
        kv_engine::close_lua_state();
        return exit_failure;
    }
    // 16. Statistics.
    talvo::kiln::WebStatistics& statistics = talvo::kiln::WebStatistics::instance();
    statistics.set_enabled(!app->IsPlayingDemo() && talvo::kiln::check_for_patches());
    statistics.set_title(product_name);
    statistics.set_publisher(app->publisher());
    statistics.set_language(lang);
    statistics.set_version(version);
    statistics.start(talvo::kiln::user_file_path("ws/ws.dat"));
    // 17.-20. Survey mode, screen mode, volumes, triangle fillers.
    if (talvo::kiln::survey_mode())
        gui::set_survey_mode(true);
    app->SwitchScreenMode(!kv_engine::full_screen_option(), true, false);
    talvo::kiln::set_sfx_volume(static_cast<int>(kv_engine::sfx_volume_option()));
    talvo::kiln::set_music_volume(static_cast<int>(kv_engine::music_volume_option()));
    Kiln::InitTriangleFillers();
    // 21. The window's icon: "icon.png" of the archives or beside the program.
    set_window_icon(app->mMainWindow.load());
    // 22. The title from the skin.
    app->mTitle = talvo::kiln::skin()->text("root/app/@title");
    platform::set_window_text(app->mMainWindow.load(), Kiln::WideToUtf16(app->mTitle));
    // 23.-25. Property levels.
    if (talvo::kiln::load_all_property_levels())
        load_all_property_levels();
    // 24. The property editor's registries in design mode; otherwise the
    // property managers are closed.
    set_up_property_editing(kv_engine::design_mode());
    kv_engine::ensure_property_level_loaded(kv_engine::common_scene_name(),
                                            "xml/levels/" + kv_engine::common_scene_name() + ".xml");
    // 26. The game resources, handed to the session.
    auto resources = std::make_shared<GameResources>("data", "data_" + lang, "fonts", "gui", "sounds");
    resources->load();
    // Every text of the game is drawn in these: a font that cannot be read
    // ends the start.
    resources->check_fonts();
    gui::GameScreenSystem& screens = *app->screen_system();
    screens.session()->set_game_resources(resources);
    // 27. The fonts' value selecter of the property editor.
    if (kv_engine::design_mode())
        register_fonts_value_selecter(resources);
    // 28.-29. The main menu, pushed at the first update.
    auto menu = std::make_shared<OVMainMenu>(screens);
    screens.push(menu);
    if (kv_engine::show_logo())
        menu->enable_intro(kv_engine::language_data_folder() + "/animations/intro/intro.a3d");
    // 30. The custom action "set_scene_objects_offset".
    kv_engine::register_action_name_lister(&kv_engine::list_set_scene_objects_offset);
    kv_engine::register_custom_action_reader(&kv_engine::read_set_scene_objects_offset);
    // 31. The dialog balloons' common settings, and the dialog spot kinds
    // built beside the balloon.
    gui::register_dialog_page_menu_spot_kinds();
    gui::load_common_baloon_settings(gui::common_baloon_settings_path);
    // 32. The main loop.
    app->Start();

    // Shut-down.
    screens.session()->detach_game();
    store_screen_options(*app);
    if (kv_engine::design_mode() && talvo::kiln::skin())
        talvo::kiln::skin()->save_document();
    kv_engine::close_lua_state();
    if (gui::is_survey_mode())
        gui::open_survey_url();
    menu.reset();
    resources.reset();
    const bool no_device = app->mNoDevice;
    app.reset();
    return no_device ? exit_failure : exit_normal;
}

} // namespace

void create_property_editor_registries()
{
    talvo::kiln::PropertyValueSelecterRegistry::create();
    talvo::properties::PropertyViewHolder::enable();
    talvo::properties::PropertyWndStyleHolder::create();
}

void set_up_property_editing(bool design_mode)
{
    if (design_mode) {
        create_property_editor_registries();
        return;
    }
    if (talvo::kiln::PropertyManagerSelecter* selecter = talvo::kiln::PropertyManagerSelecter::instance())
        selecter->close_all();
}

void register_fonts_value_selecter(const std::shared_ptr<GameResources>& resources)
{
    FontsPropertyValueSelecter::create(resources);
}

const char* version_number() { return version_record.version; }
const char* build_number() { return version_record.build; }

std::string product_version_text() { return std::string(version_number()) + "(" + build_number() + ")"; }

int main(void* instance)
{
    try {
        return run(instance);
    } catch (const std::exception& e) {
        // Everything made so far is gone; the player is told why the game ends.
        talvo::log_error << "The program ends on an error: " << e.what() << std::endl;
        kv_engine::close_lua_state();
        show_fatal_error_box(e);
        return dynamic_cast<const talvo::ContentError*>(&e) ? exit_content_unusable : exit_failure;
    } catch (...) {
        talvo::log_error << "The program ends on an unknown error" << std::endl;
    }
    kv_engine::close_lua_state();
    return exit_failure;
}

} // namespace talvo::kiln_game::orvelle
