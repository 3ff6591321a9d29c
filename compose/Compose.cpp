#include "compose/Compose.h"

#include "compose/ApplicationParts.h"
#include "compose/MenuEngineParts.h"
#include "framework/core/app/App.h"
#include "framework/core/app/AppParts.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/core/sound/SoundParts.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/d3d/Shaders.h"
#include "framework/d3d_interface/Install.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageLinkRegistry.h"
#include "framework/graphics/ResourceImage.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/font/FontParts.h"
#include "framework/graphics/font/ResourceFont.h"
#include "framework/graphics/image/J2kCodec.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/engine/EngineClasses.h"
#include "game/engine/interface/CirclesControl.h"
#include "game/engine/screen/MessageBoxQuestions.h"
#include "game/engine/screen/PlaySceneServices.h"
#include "game/engine/session/MusicPlaylist.h"
#include "game/logic/ActionKey.h"
#include "game/logic/ConfigOptions.h"
#include "game/logic/PersistentFactories.h"
#include "game/logic/SelecterRegistry.h"
#include "game/product/ProductGame.h"
#include "game/product/ProductInterfaceParts.h"
#include "game/world/renderables/EffectRenderables.h"
#include "game/world/renderables/InputMasks.h"
#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneLua.h"
#include "platform/posix/process.h"
#include "resources/GroupResourceManager.h"
#include "scripting/bindings/LuaProperties.h"
#include "scripting/wrappers/LuaProfileBlocks.h"
#include "studio/a3d/Registry.h"

namespace compose {
namespace {

// ORVELLE_DRAW_EVERY_FRAME=1 draws and presents every frame, a still one
// too, as a way to tell a stale picture from a shortcut's fault.
Kiln::D3DInterfaceSettings D3DInterfaceSettingsFromEnvironment()
{
    Kiln::D3DInterfaceSettings settings;
    settings.drawEveryFrame = platform::environment_variable("ORVELLE_DRAW_EVERY_FRAME") == "1";
    return settings;
}

// Picture files, image links, image resources and the group resource
// manager the application makes, with the image and font loaders.
void InstallImageParts()
{
    Kiln::InstallImageLinkRegistry();
    Kiln::InstallImageResourceParts();
    Kiln::AppParts& parts = Kiln::GetAppParts();
    parts.makeResourceRegistry = [] { return std::make_shared<talvo::resources::GroupResourceManager>(); };
    parts.registerResourceLoaders = [](Kiln::KilnAppBase& app) {
        if (!app.mResourceRegistry)
            return;
        Kiln::RegisterImageResourceLoader(*app.mResourceRegistry);
        Kiln::RegisterFontResourceLoader(*app.mResourceRegistry);
        RegisterApplicationLoaders(*app.mResourceRegistry);
        talvo::kiln_game::kv_engine::register_input_mask_loader(*app.mResourceRegistry);
    };
    parts.loadImageCodecs = [] { ImageLib::LoadJ2kCodec(); };
    parts.freeImageCodecs = [] { ImageLib::FreeJ2kCodec(); };
    parts.clearImageLinks = [] { Kiln::GetImageLinkRegistry().Clear(); };
}

// Scripts' actions run in their scenes through the engine's action-list
// executor, and their value choosers reach the editors' registry while it
// exists.
void InstallScriptParts()
{
    talvo::kiln_game::kv_engine::set_lua_action_executor(&talvo::kiln_game::kv_engine::run_lua_actions);
    talvo::kiln_game::set_lua_selecter_sink(
        [](const std::string& set_id, const std::string& name, const std::string& items, const std::array<bool, 3>& flags) {
            if (auto* registry = talvo::kiln_game::kv_engine::selecter_registry())
                registry->set_strings_selecter(set_id, name, items, flags);
        });
}

} // namespace

void ResetScriptParts()
{
    talvo::kiln_game::kv_engine::set_lua_action_executor(nullptr);
    talvo::kiln_game::set_lua_selecter_sink(nullptr);
}

void InstallParts()
{
    // The key registry first: it interns the action vocabulary before any
    // other name, on the thread that starts the program.
    talvo::kiln_game::logic::intern_action_vocabulary();
    talvo::g::d3d::register_persistent_classes();
    talvo::kiln::a3d::register_animation_classes();
    // The engine's and the product's saved classes, each bound by its
    // library before this point.
    static const bool engine_classes_bound = [] {
        talvo::kiln_game::kv_engine::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
        talvo::kiln_game::orvelle::bind_product_classes(talvo::kiln_game::PersistentFactories::instance());
        return true;
    }();
    (void)engine_classes_bound;
    talvo::kiln_game::register_persistent_factories();
    // Before the configuration loads, so missing keys get their defaults;
    // the wide-screen default asks for the screen (the video system starts
    // for it when it has not yet).
    talvo::kiln_game::kv_engine::register_config_values();
    talvo::kiln_game::kv_engine::register_lua_profile_switch();
    Kiln::InstallWidgetManagerMaker();
    Kiln::InstallGraphicsParts();
    Kiln::InstallD3DInterface(D3DInterfaceSettingsFromEnvironment());
    Kiln::InstallSoftwareRasterizer();
    Kiln::InstallSoundParts();
    InstallImageParts();
    Kiln::InstallFontParts();
    Kiln::InstallRegistryParts();
    InstallApplicationParts();
    InstallScriptParts();
    // The scenes' services built so far; the rest fail with NotInstalled.
    static talvo::kiln_game::kv_engine::PlaySceneServicesFactory scene_services;
    talvo::kiln_game::kv_engine::set_scene_services_factory(&scene_services);
    static talvo::kiln_game::kv_engine::EngineSceneObjectEffects object_effects;
    talvo::kiln_game::kv_engine::set_scene_object_effects_factory(&object_effects);
    static talvo::kiln_game::kv_engine::EngineSceneActionParts action_parts;
    talvo::kiln_game::kv_engine::set_scene_action_parts(&action_parts);
    talvo::kiln_game::kv_engine::set_music_playlist_maker(
        [] { return std::make_shared<talvo::kiln_game::kv_engine::MusicPlaylist>(); });
    static talvo::kiln_game::kv_engine::ApplicationInputMasks input_masks;
    talvo::kiln_game::kv_engine::set_input_mask_loader(&input_masks);
    talvo::kiln_game::kv_engine::set_circles_control_factory([](talvo::kiln_game::kv_engine::CirclesSceneObject& owner) {
        return std::make_shared<talvo::kiln_game::kv_engine::CirclesControl>(&owner);
    });
    InstallMenuEngine();
    talvo::kiln_game::kv_engine::set_player_questions(&talvo::kiln_game::kv_engine::message_box_questions());
    static talvo::kiln_game::orvelle::ProductInterfaceParts interface_parts;
    talvo::kiln_game::kv_engine::set_interface_parts(&interface_parts);
}

void ResetParts()
{
    talvo::kiln_game::kv_engine::set_interface_parts(nullptr);
    Kiln::GetAppParts() = {};
    Kiln::GetGraphicsParts() = {};
    Kiln::SetScreenImageTest(nullptr);
    Kiln::SetImageLinkReleaser(nullptr);
    Kiln::SetImageResourceParts(nullptr);
    Kiln::SetFontResourceParts(nullptr);
    Kiln::SetSoundResourceParts(nullptr);
    Kiln::SetSoftwareTriangleDrawer(nullptr);
    Kiln::UninstallD3DReportHooks();
    ResetApplicationParts();
    ResetScriptParts();
    talvo::kiln_game::kv_engine::set_scene_services_factory(nullptr);
    talvo::kiln_game::kv_engine::set_scene_object_effects_factory(nullptr);
    talvo::kiln_game::kv_engine::set_scene_action_parts(nullptr);
    talvo::kiln_game::kv_engine::set_music_playlist_maker(nullptr);
    talvo::kiln_game::kv_engine::set_input_mask_loader(nullptr);
    talvo::kiln_game::kv_engine::set_circles_control_factory(nullptr);
    ResetMenuEngine();
    talvo::kiln_game::kv_engine::set_player_questions(nullptr);
}

} // namespace compose
