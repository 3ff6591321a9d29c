// The program's composition: every part this build implements is installed
// by one call, again by a second call, removed by the reset, and the
// application starts on the composed stack and draws through it.

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "compose/Compose.h"
#include "compose/MenuEngineParts.h"
#include "framework/core/resources/ResourceManager.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/core/sound/DSoundManager.h"
#include "framework/core/util/Paths.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/d3d/D3d.h"
#include "framework/d3d/Shaders.h"
#include "framework/d3d_interface/D3DImage.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"
#include "framework/d3d_interface/DXError.h"
#include "framework/d3d_interface/RenderTargetImage.h"
#include "framework/d3d_interface/ScreenImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/font/SysFont.h"
#include "framework/graphics/image/ImageWriter.h"
#include "game/engine/screen/KVDialogManager.h"
#include "game/engine/screen/MessageBoxQuestions.h"
#include "game/engine/session/Ambrith3Game.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/MusicPlaylist.h"
#include "game/engine/session/PlayerQuestions.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionLists.h"
#include "game/logic/ActionNames.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/EngineSelecters.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/SelecterRegistry.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/objects/CirclesSceneObject.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/renderables/InputMasks.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneLua.h"
#include "game/world/services/KeyHolderSceneObject.h"
#include "game/world/services/TriggerSceneObject.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/present.h"
#include "platform/posix/process.h"
#include "platform/win/win_dialogs.h"
#include "platform/win/win_registry.h"
#include "scripting/bindings/CoreBindings.h"
#include "scripting/bindings/LuaActions.h"
#include "scripting/bindings/LuaProperties.h"
#include "scripting/host/LuaHost.h"
#include "scripting/wrappers/EngineBindings.h"
#include "scripting/wrappers/LuaSceneCalls.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/gui/SkinParts.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "support/AppTestDoubles.h"
#include "support/held_session.h"
#include "talvo/Exception.h"
#include "talvo/Factory.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace compose_test {
namespace {

namespace d3d9 = platform::d3d9;

// Installed parts are shared by the whole process, so this fixture empties them before and after
// each test; none can lean on what an earlier one left behind. The tests call InstallParts
// themselves and look at the result through getters, factories and real objects, then often call
// ResetParts to see the same parts go. ScriptActions adds a held game and a Lua state on top of
// this fixture, while ComposedApp builds a whole application on the composed parts. ComposedParts
// lists the parts with a check for each, so one list serves both the installed and the emptied
// state.
class Compose : public ::testing::Test {
protected:
    void SetUp() override { compose::ResetParts(); }
    void TearDown() override { compose::ResetParts(); }

    // Whether every part this build implements is there and makes the
    // classes of this build.
    static void ExpectAllInstalled()
    {
        // The checks are plain EXPECTs as far as the factory loop, so one run reports every part
        // that is absent. The ASSERT in that loop leaves only this helper, not the test that
        // called it.
        const Kiln::AppParts& app = Kiln::GetAppParts();
        EXPECT_TRUE(app.makeD3DInterface);
        EXPECT_TRUE(app.makeWidgetManager);
        EXPECT_TRUE(app.applyCursor);
        EXPECT_TRUE(app.reinitialiseImage);
        EXPECT_TRUE(app.dropDerivedBuffers);
        EXPECT_TRUE(app.dropBuffersAndTextures);
        EXPECT_TRUE(app.makeSoundManager);
        EXPECT_NE(Kiln::GetSoundResourceParts(), nullptr);
        EXPECT_TRUE(app.makeResourceRegistry);
        EXPECT_TRUE(app.registerResourceLoaders);
        EXPECT_TRUE(app.loadImageCodecs);
        EXPECT_TRUE(app.freeImageCodecs);
        EXPECT_TRUE(app.clearImageLinks);
        EXPECT_NE(Kiln::GetImageResourceParts(), nullptr);
        // The image operations are tested as one group: a single empty function among the five
        // fails the line without saying which one it was.
        EXPECT_TRUE(app.describeMemoryImage && app.makeMemoryImage && app.copyImagePixels && app.writePng && app.writeJpeg);
        EXPECT_TRUE(app.readRegistryValue && app.writeRegistryValue);

        // A part that is present could still make the wrong class, so the graphics makers are
        // called for real and their products cast to the classes expected here.
        Kiln::MemoryImage image(nullptr);
        image.Create(4, 4);
        const std::unique_ptr<Kiln::Graphics> g = Kiln::MakeGraphics(&image);
        EXPECT_NE(Kiln::ImageGraphics::Of(g.get()), nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<Kiln::RTImage>(Kiln::MakeRenderTarget(4, 4)), nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<Kiln::SysFont>(Kiln::MakeSysFont("Arial", 8, 0, false, false, false)), nullptr);
        EXPECT_NE(Kiln::GetFontResourceParts(), nullptr);
        EXPECT_NE(talvo::kiln::a3d_resource_parts(), nullptr);
        EXPECT_NE(talvo::kiln::skin_animation_parts(), nullptr);
        EXPECT_NE(talvo::kiln::frame_data_parts(), nullptr);
        namespace kv = talvo::kiln_game::kv_engine;
        // The reader has no getter in use here. Its setter answers the previous reader, so the
        // check takes it out with null and must put it back at once, or the action lists would
        // have no reader for the rest of the test.
        kv::ActionListReader* reader = kv::set_action_list_reader(nullptr);
        EXPECT_NE(reader, nullptr);
        kv::set_action_list_reader(reader);
        EXPECT_NE(kv::property_manager_selecter(), nullptr);
        EXPECT_NE(kv::selecter_registry(), nullptr);
        EXPECT_NE(dynamic_cast<kv::MessageBoxQuestions*>(&kv::player_questions()), nullptr);

        // The factories are looked up by their full class names as text, including the leading
        // word class, so renaming or moving one of these types means changing its string here too.
        for (const char* name :
             {"class talvo::g::d3d::ShaderType", "class talvo::g::d3d::ShaderPair", "class talvo::g::d3d::ShadersDictionary",
              "class talvo::kiln_game::kv_engine::KelvaneGame", "class talvo::kelvane::KelvaneGame",
              "class talvo::kiln_game::kv_engine::KVGameDifficultRules",
              "class talvo::kiln_game::kv_engine::GuideUnlockedScenesProfileObject",
              "class talvo::kiln_game::kv_engine::ItemsByType"}) {
            const talvo::AbstractFactory* factory = talvo::find_factory(name);
            ASSERT_NE(factory, nullptr) << name;
            // Factories of the same name are chained through next(). A null next() proves one
            // registration, which matters most when this helper runs after a second InstallParts:
            // a repeated install must not add a second link.
            EXPECT_EQ(factory->next(), nullptr) << name << " registered once";
        }
    }
};

TEST_F(Compose, InstallsEveryPartThisBuildImplements)
{
    compose::InstallParts();
    ExpectAllInstalled();
}

TEST_F(Compose, RegistersTheLuaProfileSwitch)
{
    // The configuration is shared by the process. It is emptied first so that the key can only
    // come from the composition, not from an earlier test.
    talvo::kiln::app_config().clear();
    compose::InstallParts();
    // A configuration without the key gains it with its default.
    talvo::kiln::app_config().sync_values();
    // The found flag is checked apart from the text, so the test tells a key that really exists
    // with the value false from a lookup that merely answers something.
    bool found = false;
    EXPECT_EQ(talvo::kiln::app_config().find("debug/@lua_profile", found).text(), "false");
    EXPECT_TRUE(found);
    // The synced key is removed again, since resetting the parts is not relied on to empty the
    // configuration for the tests that follow.
    talvo::kiln::app_config().clear();
    compose::ResetParts();
}

TEST_F(Compose, ScenesGetTheEnginesServicesAndTheRestFailsLoudly)
{
    namespace kv = talvo::kiln_game::kv_engine;
    compose::InstallParts();
    kv::SceneServicesFactory* factory = kv::scene_services_factory();
    ASSERT_NE(factory, nullptr);
    kv::KelvaneScene scene("hall");
    EXPECT_NO_THROW(scene.drop_manager());
    EXPECT_NO_THROW(scene.sub_scenes());
    EXPECT_NE(dynamic_cast<kv::KVDialogManager*>(&scene.dialog_manager()), nullptr);
    EXPECT_NE(factory->make_input_handler(scene), nullptr);
    // The scene actions' triggers and restored objects are the engine's.
    kv::SceneActionParts* parts = kv::scene_action_parts();
    ASSERT_NE(parts, nullptr);
    // The trigger is made through the installed parts and not directly, so the cast proves which
    // class the composition supplies and trigger_name() proves that the name is passed on.
    const auto trigger = parts->make_trigger("bell");
    const auto* made = dynamic_cast<kv::TriggerSceneObject*>(trigger.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->trigger_name(), "bell");
    EXPECT_NE(dynamic_cast<kv::ApplicationInputMasks*>(kv::input_mask_loader()), nullptr);
    // The reset is called inside the test so that its effect can be seen. TearDown resets once
    // more, so ResetParts has to bear being called with nothing installed.
    compose::ResetParts();
    EXPECT_EQ(kv::scene_services_factory(), nullptr);
    EXPECT_EQ(kv::scene_action_parts(), nullptr);
    EXPECT_EQ(kv::input_mask_loader(), nullptr);
}

TEST_F(Compose, TheMenusGetTheLayersGameAndTheSessionTheMenusHighScores)
{
    namespace kv = talvo::kiln_game::kv_engine;
    compose::InstallParts();
    // Each maker is called and its product cast to the concrete class, because the callers only
    // see a shared pointer to the interface.
    EXPECT_NE(std::dynamic_pointer_cast<compose::MenuHighScoreTable>(kv::make_high_score_table()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::MusicPlaylist>(kv::make_music_playlist()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::Ambrith3Game>(kv::menu_engine().create_game(kv::MenuEngine::GameKind::ambrith3)),
              nullptr);
    compose::ResetParts();
    // These two makers report an absent part by throwing NotInstalled, unlike the scene getters of
    // the test above, which answer null. Code that calls them has to be ready for the exception.
    EXPECT_THROW(kv::make_high_score_table(), kv::NotInstalled);
    EXPECT_THROW(kv::make_music_playlist(), kv::NotInstalled);
}

TEST_F(Compose, CirclesObjectsGetTheEnginesRingControl)
{
    namespace kv = talvo::kiln_game::kv_engine;
    compose::InstallParts();
    // Setting null hands back the installed factory, which is the way to look at it here. It is
    // put back before the reset, so that the last check shows the work of ResetParts and not of
    // this line.
    const kv::CirclesControlFactory installed = kv::set_circles_control_factory(nullptr);
    EXPECT_TRUE(installed) << "attaching a circles object no longer fails with NotInstalled";
    kv::set_circles_control_factory(installed);
    compose::ResetParts();
    EXPECT_FALSE(kv::set_circles_control_factory(nullptr));
}

TEST_F(Compose, InstallingAgainPutsBackWhatWasReplaced)
{
    compose::InstallParts();
    // One part is cleared in each of the two tables, the graphics one and the application one. The
    // second InstallParts therefore has to fill entries again even though it has already run,
    // rather than stop at a flag that says it is done.
    Kiln::GetGraphicsParts().makeGraphics = nullptr;
    Kiln::GetAppParts().reinitialiseImage = nullptr;
    compose::InstallParts();
    ExpectAllInstalled();
}

TEST_F(Compose, TheEngineReachesTheApplicationsManagersAndSelecters)
{
    namespace kv = talvo::kiln_game::kv_engine;
    compose::InstallParts();
    kv::SelecterRegistryFace* selecters = kv::selecter_registry();
    ASSERT_NE(selecters, nullptr);
    // Without the application's registries nothing is found or registered.
    EXPECT_EQ(kv::property_manager_selecter()->find_property_manager("common_property_manager_id"), nullptr);
    EXPECT_EQ(kv::property_manager_selecter()->holder("root/x", "common_property_manager_id"), nullptr);
    // Lookups without a selecter instance answer null, but registering throws: a level that could
    // not be registered must not go unnoticed.
    EXPECT_THROW(kv::property_manager_selecter()->register_property_manager("level", "level.xml"), std::logic_error);
    // With the registry destroyed, the next call has nowhere to put its selecter and must simply
    // return. The same call is repeated once the registry exists, where it has to take effect.
    talvo::kiln::PropertyValueSelecterRegistry::destroy();
    selecters->set_actions_selecter("root/x", "actions");

    auto* registry = talvo::kiln::PropertyValueSelecterRegistry::create();
    selecters->set_actions_selecter("root/x", "actions");
    // The items are one string split at the semicolon: "default; fade" gives the two entries
    // counted below.
    selecters->set_strings_selecter("root/x", "effect", "default; fade", {false, false, false});
    selecters->set_conditions_selecter("root/x/conditions", "conditions");
    selecters->set_scenes_selecter("root/x", "scene_name");
    // The flags travel by position. With {true, false, true} the first makes the selecter
    // multi-valued and the third turns up as third_option(), which the checks below read back.
    selecters->set_engine_selecter("root/x", "name", kv::EngineSelecter::containers, {true, false, true});
    // The actions and scenes selecters are single shared instances, so identity is compared; the
    // selecters for strings and containers are told by their class and contents.
    EXPECT_EQ(registry->find("root/x", "actions"), kv::ActionsPropertyValueSelecter::instance().get());
    auto* effect = dynamic_cast<talvo::properties::StringListPropertyValueSelecter*>(registry->find("root/x", "effect"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->count(), 2u);
    auto* conditions =
        dynamic_cast<talvo::properties::StringListPropertyValueSelecter*>(registry->find("root/x/conditions", "conditions"));
    ASSERT_NE(conditions, nullptr);
    EXPECT_TRUE(conditions->multi_value());
    // The number of conditions on offer is pinned, so a condition added to or taken from the
    // chooser has to be matched here.
    EXPECT_EQ(conditions->count(), 27u);
    EXPECT_EQ(registry->find("root/x", "scene_name"), kv::ScenesPropertyValueSelecter::instance().get());
    auto* containers = dynamic_cast<kv::ContainersSceneObjectsPropertyValueSelecter*>(registry->find("root/x", "name"));
    ASSERT_NE(containers, nullptr);
    EXPECT_TRUE(containers->multi_value());
    EXPECT_TRUE(containers->third_option());
    EXPECT_EQ(containers->count(), 0u); // no current scene
    talvo::kiln::PropertyValueSelecterRegistry::destroy();

    talvo::kiln::PropertyManagerSelecter managers;
    // The instance is set to a local object. It has to be cleared at the end of the test, before
    // managers goes out of scope, or the engine would keep a pointer to a dead object. The checks
    // in between are EXPECTs, so a failed one does not skip that step.
    talvo::kiln::PropertyManagerSelecter::set_instance(&managers);
    managers.close_all();
    kv::property_manager_selecter()->register_property_manager("level", "no_such_level.xml");
    // Two nulls would be equal as well; the holder lookup on the next line is what shows that the
    // level was registered, although its file does not exist.
    EXPECT_EQ(kv::property_manager_selecter()->find_property_manager("level"), managers.find_property_manager("level"));
    EXPECT_NE(kv::property_manager_selecter()->holder("root/x", "level"), nullptr);
    kv::property_manager_selecter()->unregister_property_manager("level");
    EXPECT_EQ(managers.find_property_manager("level"), nullptr);
    talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
}

// A scene with its marks in a game that a session holds, and the scripts'
// Lua state with one content function that marks the scene it is given.
class ScriptActions : public Compose {
protected:
    // The order matters: the base empties the parts, then they are installed, then the scene joins
    // the game and the game the session, and only then is the Lua state made and given its
    // bindings. The content functions come last because they are loaded into that state.
    void SetUp() override
    {
        Compose::SetUp();
        compose::InstallParts();
        // The hook keeps message boxes from stopping an unattended run: it notes the flags of each
        // request and gives the default answer. It captures this, so TearDown has to put the
        // former hook back before the fixture is destroyed.
        previous_box = platform::set_message_box_hook([this](const platform::message_box_request& request) {
            boxes.push_back(request.flags);
            return platform::message_box_default_answer(request.flags);
        });
        hall->push_back_object(marks);
        game->add_game_object(hall);
        session.attach_game(game, false);
        namespace kv = talvo::kiln_game::kv_engine;
        kv::create_lua_state();
        kv::register_core_lua_bindings(kv::lua_state());
        kv::register_engine_lua_bindings();
        // luaL_dostring answers 0 on success. A mistake in the script text stops the test here
        // instead of showing up later as a call to a function that does not exist.
        ASSERT_EQ(luaL_dostring(kv::lua_state(), R"(
            function mark_hall(scene)
                scene:set_mark('bell')
                scene:set_global_mark('met_guard')
            end
            function blink_fan(scene)
                scene:object('fan'):enable_blink()
            end)"),
                  0);
    }
    // SetUp is undone from the top down: the Lua state closes while the game and its parts are
    // still there, and the parts are reset last. One test has already detached the game by then,
    // so detach_game must also bear a second call.
    void TearDown() override
    {
        talvo::kiln_game::kv_engine::close_lua_state();
        session.detach_game();
        platform::set_message_box_hook(std::move(previous_box));
        Compose::TearDown();
    }

    // Answers the error text of the call, empty on success. It reads hall, so it cannot be used
    // once a test has let the scene go.
    std::string mark_hall() { return talvo::kiln_game::kv_engine::call_lua_scene_function("mark_hall", hall->lua_scene()); }

    // Members are destroyed in reverse order, so the session, declared first, outlives the game,
    // the scene and the marks that it may still refer to.
    testsupport::HeldSession session;
    std::shared_ptr<talvo::kiln_game::kv_engine::KelvaneGame> game =
        std::make_shared<talvo::kiln_game::kv_engine::KelvaneGame>();
    std::shared_ptr<talvo::kiln_game::kv_engine::KelvaneScene> hall =
        std::make_shared<talvo::kiln_game::kv_engine::KelvaneScene>("hall");
    std::shared_ptr<talvo::kiln_game::kv_engine::KeyHolderSceneObject> marks =
        std::make_shared<talvo::kiln_game::kv_engine::KeyHolderSceneObject>();
    std::vector<std::uint32_t> boxes;
    platform::message_box_hook previous_box;
};

TEST_F(ScriptActions, AScriptsActionReachesItsSceneThroughTheActionListExecutor)
{
    EXPECT_EQ(mark_hall(), "");
    EXPECT_TRUE(marks->have_mark("bell")) << "the scene's own listener took the packet";
    EXPECT_TRUE(game->have_global_mark("met_guard")) << "and the game's";
    EXPECT_TRUE(boxes.empty());

    // A Lua scene that stands for no scene of the engine cannot run one.
    namespace kv = talvo::kiln_game::kv_engine;
    // This face adds nothing to its base, so no engine scene can be found behind it. That is an
    // error of the caller and throws, whereas a face whose scene has since gone is passed over
    // silently, as a later test shows.
    class Elsewhere : public kv::LuaSceneFace {
    } elsewhere;
    const kv::LuaPacketList packets{std::make_shared<talvo::kiln_game::NamedProperties>("set_mark")};
    EXPECT_THROW(kv::run_lua_actions(packets, elsewhere), std::logic_error);
}

TEST_F(ScriptActions, AnObjectsActionGoesThroughItsScene)
{
    namespace kv = talvo::kiln_game::kv_engine;
    // The script reaches the fan by name through its scene, so the object must be in the hall
    // before the function runs.
    hall->push_back_object(std::make_shared<kv::RenderableSceneObject>("fan", 0));
    std::vector<std::string> heard;
    // The registrator listens on the session's dispatcher for as long as it lives. It is declared
    // after heard, which its function writes to, and is a local, so it goes before both heard and
    // the fixture's session.
    talvo::kiln_game::logic::PacketActionRegistrator listening(&session.dispatcher());
    listening.add(talvo::kiln_game::actions::custom_action, [&](const talvo::kiln_game::logic::BaseAction& action) {
        // The cast is unchecked: it relies on custom actions being dispatched as ActionPacket. For
        // blink_fan the packet is named enable_blink and carries object_name fan, which gives the
        // entry "enable_blink fan".
        const auto& packet = static_cast<const kv::ActionPacket&>(action).packet;
        std::string object;
        packet.get_string("object_name", object);
        heard.push_back(packet.name() + " " + object);
    });
    EXPECT_EQ(talvo::kiln_game::kv_engine::call_lua_scene_function("blink_fan", hall->lua_scene()), "");
    EXPECT_EQ(heard, std::vector<std::string>{"enable_blink fan"});
}

TEST_F(ScriptActions, WithoutTheCompositionTheActionIsALuaError)
{
    // The Lua state and its bindings stay as they are; with the script parts gone, the same call
    // that succeeded above now finds no executor.
    compose::ResetScriptParts();
    const std::string error = mark_hall();
    // The message is searched for and not compared whole, since an error raised in Lua may carry
    // more text around it.
    EXPECT_NE(error.find("No custom-action executor is installed: the action set_mark cannot run"), std::string::npos)
        << error;
    EXPECT_FALSE(marks->have_mark("bell"));
    EXPECT_EQ(boxes.size(), 1u) << "shown in the Lua error box";
}

TEST_F(ScriptActions, AnActionForASceneThatIsGoneDoesNothing)
{
    // The script side can hold on to its face of a scene longer than the engine holds the scene.
    // The game's and the fixture's references to the hall are dropped here while kept stays, and
    // marks is still held by the fixture, so it can be asked afterwards.
    const std::shared_ptr<talvo::kiln_game::kv_engine::LuaSceneFace> kept = hall->lua_scene();
    session.detach_game();
    game->remove_game_object(hall.get());
    hall.reset();
    // The face is passed directly because hall is now null. The empty answer means that no Lua
    // error was raised: both actions of the script were dropped, for the scene and for the game
    // alike.
    EXPECT_EQ(talvo::kiln_game::kv_engine::call_lua_scene_function("mark_hall", kept), "");
    EXPECT_FALSE(marks->have_mark("bell"));
    EXPECT_FALSE(game->have_global_mark("met_guard"));
}

// The editors' registry as the developer tools fill it.
class RecordingSelecters : public talvo::kiln_game::kv_engine::SelecterRegistryFace {
public:
    void set_conditions_selecter(const std::string&, const std::string&) override {}
    void set_scenes_selecter(const std::string&, const std::string&) override {}
    void set_strings_selecter(const std::string& set_id, const std::string& key, const std::string& items,
                              const std::array<bool, 3>& flags) override
    {
        // Only the first flag leaves a trace: level, mode, "a;b" and {true, false, false} are
        // recorded as "level/mode=a;b multi".
        calls.push_back(set_id + "/" + key + "=" + items + (flags[0] ? " multi" : ""));
    }
    std::vector<std::string> calls;
};

TEST_F(Compose, ScriptChoosersReachTheEditorsRegistryWhileItExists)
{
    talvo::properties::PropertyManager manager;
    talvo::kiln_game::LuaProperties properties(std::make_shared<talvo::properties::PropertyHolder>(&manager, "level"));
    compose::InstallParts();
    RecordingSelecters registry;
    // At this point the composition's own registry is still in place, so this call must not show
    // up in the recorder. The same key is set again below with another flag, so the two calls can
    // be told apart in the record.
    properties.set_selecter("mode", "a;b", {false, false, false});
    talvo::kiln_game::kv_engine::SelecterRegistryFace* previous =
        talvo::kiln_game::kv_engine::set_selecter_registry(&registry);
    properties.set_selecter("mode", "a;b", {true, false, false});
    compose::ResetParts();
    // ResetParts takes out the registry along with the Lua sink, so this chooser goes nowhere, and
    // the expected record holds the middle call alone.
    properties.set_selecter("gone", "c", {false, false, false});
    // The recorder is a local object, so the global pointer is set to something else before the
    // test ends.
    talvo::kiln_game::kv_engine::set_selecter_registry(previous);
    EXPECT_EQ(registry.calls, std::vector<std::string>{"level/mode=a;b multi"});
}

// Whether a part that has only its setter is installed: the setter takes it
// out, answers the one before, and puts it back.
template <class Set>
bool HeldBy(Set set)
{
    // Between the two calls of the setter the part is really absent, so nothing that needs it may
    // run meanwhile. If it was not installed, the second call puts the same empty value back.
    auto before = set(nullptr);
    // The answer is taken before the value is moved away, because a function object that has been
    // moved from no longer tells whether it held anything. The cast works for plain pointers and
    // function objects alike.
    const bool installed = static_cast<bool>(before);
    set(std::move(before));
    return installed;
}

// Whether a getter that throws Missing without its part answers.
template <class Missing = talvo::kiln_game::kv_engine::NotInstalled, class Get>
bool Answers(Get get)
{
    try {
        get();
        // The getter is really called and its result dropped; for the makers in the list this
        // builds an object each time. Only the Missing type counts as absent, so any other
        // exception passes through and fails the test.
        return true;
    } catch (const Missing&) {
        return false;
    }
}

// The check is a function and not a stored answer, so a list made at any time reports the state at
// the moment it is asked.
struct InstalledPart {
    const char* name;
    std::function<bool()> installed;
};

// Every part the composition installs.
std::vector<InstalledPart> ComposedParts()
{
    namespace kv = talvo::kiln_game::kv_engine;
    // These helpers keep a pointer to the member, not its value, and fetch the table anew on each
    // call. That way a check made while a part is installed still notices when it has been
    // cleared.
    const auto app = [](auto field) { return [field] { return static_cast<bool>(Kiln::GetAppParts().*field); }; };
    const auto graphics = [](auto field) { return [field] { return static_cast<bool>(Kiln::GetGraphicsParts().*field); }; };
    // The kind of check follows how each part shows its absence: a null getter, a getter that
    // throws, or a setter that hands back the former value. The menu engine is told by its class
    // instead, since its getter answers a reference that cannot be null. A newly composed part
    // needs an entry here, or the reset test will not cover it.
    return {
        {"makeD3DInterface", app(&Kiln::AppParts::makeD3DInterface)},
        {"makeWidgetManager", app(&Kiln::AppParts::makeWidgetManager)},
        {"makeResourceRegistry", app(&Kiln::AppParts::makeResourceRegistry)},
        {"registerResourceLoaders", app(&Kiln::AppParts::registerResourceLoaders)},
        {"makeSoundManager", app(&Kiln::AppParts::makeSoundManager)},
        {"makeMusicInterface", app(&Kiln::AppParts::makeMusicInterface)},
        {"reinitialiseImage", app(&Kiln::AppParts::reinitialiseImage)},
        {"dropDerivedBuffers", app(&Kiln::AppParts::dropDerivedBuffers)},
        {"dropBuffersAndTextures", app(&Kiln::AppParts::dropBuffersAndTextures)},
        {"applyCursor", app(&Kiln::AppParts::applyCursor)},
        {"loadImageCodecs", app(&Kiln::AppParts::loadImageCodecs)},
        {"freeImageCodecs", app(&Kiln::AppParts::freeImageCodecs)},
        {"clearImageLinks", app(&Kiln::AppParts::clearImageLinks)},
        {"readRegistryValue", app(&Kiln::AppParts::readRegistryValue)},
        {"writeRegistryValue", app(&Kiln::AppParts::writeRegistryValue)},
        {"describeMemoryImage", app(&Kiln::AppParts::describeMemoryImage)},
        {"makeMemoryImage", app(&Kiln::AppParts::makeMemoryImage)},
        {"copyImagePixels", app(&Kiln::AppParts::copyImagePixels)},
        {"writePng", app(&Kiln::AppParts::writePng)},
        {"writeJpeg", app(&Kiln::AppParts::writeJpeg)},
        {"makeGraphics", graphics(&Kiln::GraphicsParts::makeGraphics)},
        {"makeRenderTarget", graphics(&Kiln::GraphicsParts::makeRenderTarget)},
        {"makeSysFont", graphics(&Kiln::GraphicsParts::makeSysFont)},
        {"screen image test", [] { return Kiln::GetScreenImageTest() != nullptr; }},
        {"image link releaser", [] { return Kiln::GetImageLinkReleaser() != nullptr; }},
        {"image resource parts", [] { return Kiln::GetImageResourceParts() != nullptr; }},
        {"font resource parts", [] { return Kiln::GetFontResourceParts() != nullptr; }},
        {"sound resource parts", [] { return Kiln::GetSoundResourceParts() != nullptr; }},
        {"software triangle drawer", [] { return Answers<talvo::Exception>(&Kiln::GetSoftwareTriangleDrawer); }},
        {"D3D registry reports", [] { return static_cast<bool>(Kiln::GetD3DReportHooks().writeRegistryString); }},
        {"a3d resource parts", [] { return talvo::kiln::a3d_resource_parts() != nullptr; }},
        {"skin animation parts", [] { return talvo::kiln::skin_animation_parts() != nullptr; }},
        {"frame data parts", [] { return talvo::kiln::frame_data_parts() != nullptr; }},
        {"property manager selecter", [] { return kv::property_manager_selecter() != nullptr; }},
        {"selecter registry", [] { return kv::selecter_registry() != nullptr; }},
        {"design-mode level checks", [] { return HeldBy(&kv::set_design_mode_level_checks); }},
        {"action list reader", [] { return HeldBy(&kv::set_action_list_reader); }},
        {"game play parts", [] { return kv::game_play_parts() != nullptr; }},
        {"ambrith3 effect parts", [] { return kv::ambrith3_effect_parts() != nullptr; }},
        {"lua action executor", [] { return HeldBy(&kv::set_lua_action_executor); }},
        {"lua selecter sink", [] { return HeldBy(&talvo::kiln_game::set_lua_selecter_sink); }},
        {"scene services factory", [] { return kv::scene_services_factory() != nullptr; }},
        {"scene object effects factory", [] { return Answers(&kv::scene_object_effects_factory); }},
        {"scene action parts", [] { return kv::scene_action_parts() != nullptr; }},
        {"music playlist maker", [] { return Answers(&kv::make_music_playlist); }},
        {"input mask loader", [] { return kv::input_mask_loader() != nullptr; }},
        {"circles control factory", [] { return HeldBy(&kv::set_circles_control_factory); }},
        {"menu engine", [] { return dynamic_cast<compose::KelvaneMenuEngine*>(&kv::menu_engine()) != nullptr; }},
        {"high score table maker", [] { return Answers(&kv::make_high_score_table); }},
        {"player questions", [] { return Answers(&kv::player_questions); }},
        {"interface parts", [] { return kv::interface_parts() != nullptr; }},
    };
}

TEST_F(Compose, ResetLeavesNothingInstalled)
{
    compose::InstallParts();
    // Without this first pass a part that was never installed would count as properly reset in the
    // second.
    for (const InstalledPart& part : ComposedParts())
        EXPECT_TRUE(part.installed()) << part.name << " after InstallParts";
    compose::ResetParts();
    for (const InstalledPart& part : ComposedParts())
        EXPECT_FALSE(part.installed()) << part.name << " after ResetParts";
    Kiln::MemoryImage image(nullptr);
    // Once the reset has run, making a context has to end in an exception with this exact text.
    // ADD_FAILURE is reached only if nothing was thrown, and an exception of another type is not
    // caught here and fails the test as well.
    try {
        Kiln::MakeGraphics(&image);
        ADD_FAILURE() << "a context was made without a maker";
    } catch (const talvo::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "No maker registered for graphics contexts");
    }
}

// The application on the composed stack, with the test doubles only for what
// this build does not implement (music, the resource registry).
class ComposedApp : public apptest::AppFixture {
protected:
    // The base fixture goes first because Folder() is needed for the executable's path, and the
    // log files are reopened only after that path has changed. InstallParts comes last, so what it
    // installs stands over anything the base has put in the same places.
    void SetUp() override
    {
        AppFixture::SetUp();
        d3d9::reset_environment();
        platform::set_executable_path_override(Folder() + "/game");
        talvo::g::d3d::reopen_log_files();
        compose::InstallParts();
    }

    void TearDown() override
    {
        // The application goes first, while the parts and the Direct3D layer that its images and
        // managers use are still there. Resetting the parts before this would pull them away from
        // under its destructor.
        app.reset();
        compose::ResetParts();
        talvo::g::d3d::exit();
        platform::set_executable_path_override("");
        talvo::g::d3d::reopen_log_files();
        d3d9::reset_environment();
        AppFixture::TearDown();
    }

    // Each test makes the application itself, because names, size or registry key are set between
    // construction and Init. It is a member so that TearDown, and not the end of the test body,
    // decides when it goes; images local to a test are destroyed before it.
    std::unique_ptr<apptest::TestApp> app;
};

TEST_F(ComposedApp, StartsAndDrawsThroughTheWholeStack)
{
    app = std::make_unique<apptest::TestApp>();
    app->mCompanyName = "Studio";
    app->mProductName = "Compose";
    // The size is set before Init, as the window, the device and the screen image come out of that
    // call. Later checks count on 160 by 120.
    app->mWidth = 160;
    app->mHeight = 120;
    app->Init();
    ASSERT_TRUE(app->mInitialized);
    EXPECT_NE(dynamic_cast<Kiln::WidgetManager*>(app->mWidgetManager.get()), nullptr);
    auto* sound = dynamic_cast<Kiln::DSoundManager*>(app->mSoundManager.get());
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->IsInitialized()) << "on SDL's dummy audio driver";

    Kiln::D3DInterfaceImpl* d3d = Kiln::InterfaceOf(app.get());
    ASSERT_NE(d3d, nullptr);
    ASSERT_TRUE(d3d->HasDevice());
    Kiln::Image* screen = d3d->GetScreenImage();
    ASSERT_TRUE(Kiln::IsD3dScreenImage(screen));

    {
        std::unique_ptr<Kiln::Graphics> g = Kiln::MakeGraphics(screen);
        ASSERT_NE(Kiln::ImageGraphics::Of(g.get()), nullptr);
        EXPECT_TRUE(Kiln::ImageGraphics::Of(g.get())->IsDrawingToScreen());
        g->SetColor(Kiln::Color(0, 255, 0));
        g->FillRect(0, 0, 160, 120);
    }
    d3d->Flush();
    const d3d9::frame presented = d3d->GetDevice().d3d_device()->last_presented();
    // The frame may have another size than asked for. These two checks make sure that pixel (80,
    // 60), the centre of 160 by 120, lies inside it before it is read.
    ASSERT_GT(presented.width, 80u);
    ASSERT_GT(presented.height, 60u);
    // The mask drops the top byte, so only the colour counts: green 255 alone is 0x0000FF00.
    EXPECT_EQ(presented.at(80, 60) & 0x00FFFFFF, 0x0000FF00u);

    // Images follow the device through the composed image operations.
    Kiln::MemoryImage image;
    EXPECT_EQ(image.GetApp(), app.get());
    EXPECT_NO_THROW(app->RebindImagesToDevice());
    EXPECT_NO_THROW(app->DropImageBuffers());
    EXPECT_NO_THROW(app->ReleaseImageMemory());
}

TEST_F(ComposedApp, TheThreeDInterfaceRecordsItsFailuresInTheRegistry)
{
    app = std::make_unique<apptest::TestApp>();
    // Init is not called: the registry key alone decides where the failure is recorded, and the
    // value is read back below under that key with Test3D added.
    app->mRegKey = "Studio\\Compose";
    EXPECT_TRUE(Kiln::CheckDXError(d3d9::err_device_lost, "Present"));
    char text[128];
    // The length goes in as the size of the buffer and comes back as the number of bytes read,
    // which is why the text is built from both and not from the pointer alone.
    std::uint32_t type = 0, length = sizeof text;
    ASSERT_TRUE(platform::registry_query_value(platform::HKEY_CURRENT_USER, "SOFTWARE\\Studio\\Compose\\Test3D",
                                               "RuntimeError", type, text, length));
    // Searching backwards from position 0 can only match at the very start, so this tests for the
    // prefix; the description of the error after it is left open.
    EXPECT_EQ(std::string(text, length).rfind("Present: ", 0), 0u) << std::string(text, length);
    compose::ResetParts();
    EXPECT_FALSE(Kiln::GetD3DReportHooks().writeRegistryString);
}

TEST_F(ComposedApp, ManifestImagesComeThroughTheApplicationsImageResources)
{
    app = std::make_unique<apptest::TestApp>();
    app->mCompanyName = "Studio";
    app->mProductName = "Compose";
    app->Init();
    ASSERT_TRUE(app->mInitialized);
    ASSERT_NE(app->mResourceRegistry, nullptr);

    ImageLib::Image picture;
    ASSERT_TRUE(picture.Allocate(3, 2));
    // All 3 * 2 = 6 pixels get the same value, alpha 0xFF with red 0x20, green 0x40 and blue 0x60.
    // Three different channels would give away a swapped order when the pixel is read back.
    std::fill(picture.Bits(), picture.Bits() + 6, 0xFF204060u);
    const std::string door = Folder() + "/pics/door.png";
    std::filesystem::create_directories(Folder() + "/pics");
    ASSERT_TRUE(ImageLib::WritePngFile(door, picture));
    const std::string manifest = Folder() + "/res.xml";
    {
        std::ofstream out(manifest);
        out << "<ResourceManifest><Resources id=\"g\"><Image path=\"" << door << "\"/></Resources>"
            << "<Resources id=\"bad\"><Image path=\"" << Folder() << "/pics/none.png\"/></Resources>"
            << "</ResourceManifest>";
    }
    Kiln::ResourceManager& resources = *app->mResourceManager;
    ASSERT_TRUE(resources.ReadManifest(manifest)) << resources.GetErrorText();
    ASSERT_TRUE(resources.LoadGroup("g")) << resources.GetErrorText();
    // The manifest gives the image no id. It is found as door, the file name without its folder
    // and extension.
    const std::shared_ptr<Kiln::Image> image = resources.RequireImage("door");
    ASSERT_NE(dynamic_cast<Kiln::MemoryImage*>(image.get()), nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    // Pixel (2, 1) is the last one of the 3 by 2 picture, so a load that stopped short would show
    // here.
    EXPECT_EQ(image->ReadPixel(2, 1), Kiln::Color(0x20, 0x40, 0x60));

    std::shared_ptr<Kiln::Image> shared;
    app->FindSharedImage(shared, door, true);
    EXPECT_NE(shared, nullptr);

    // Reading the manifest succeeded although none.png does not exist: the file is only missed
    // when its group is loaded, and the good group is not affected.
    EXPECT_FALSE(resources.LoadGroup("bad"));
    EXPECT_EQ(resources.GetErrorText(), "Failed to load image: " + Folder() + "/pics/none.png");
}

TEST_F(ComposedApp, ManifestFontsComeFromDescriptorsWidthFilesAndTheSystem)
{
    app = std::make_unique<apptest::TestApp>();
    app->mCompanyName = "Studio";
    app->mProductName = "Compose";
    app->Init();
    ASSERT_TRUE(app->mInitialized);

    const std::string fonts = Folder() + "/fonts";
    std::filesystem::create_directories(fonts);
    ImageLib::Image picture;
    ASSERT_TRUE(picture.Allocate(8, 4));
    std::fill(picture.Bits(), picture.Bits() + 32, 0xFFFFFFFFu);
    ASSERT_TRUE(ImageLib::WritePngFile(fonts + "/glyphs.png", picture));
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // the fonts are loaded. The two glyph rectangles, A at x 0 with width 3 and B at x 3 with
    // width 5, fill the picture's 8 pixels exactly.
    std::ofstream(fonts + "/big.txt") << "CreateLayer Main;\n"
                                         "LayerSetImage Main 'glyphs.png';\n"
                                         "LayerSetImageMap Main ('A', 'B') ((0,0,3,4), (3,0,5,4));\n"
                                         "LayerSetCharWidths Main ('A', 'B') (4, 6);\n"
                                         "LayerSetAscent Main 3;\n"
                                         "CreateLayerFrom Glow Main;\n"
                                         "LayerRequireTags Glow ('glow');\n"
                                         "LayerSetCharWidths Glow ('A') (9);\n";
    std::ofstream(fonts + "/small.txt") << "2 4 A 3 B 5";
    const std::string manifest = Folder() + "/res.xml";
    std::ofstream(manifest) << "<ResourceManifest><Resources id=\"g\">"
                            << "<Font id=\"big\" path=\"" << fonts << "/big.txt\" tags=\"glow\"/>"
                            << "<Font id=\"small\" path=\"" << fonts << "/small.txt\" image=\"" << fonts << "/glyphs.png\"/>"
                            << "<Font id=\"sys\" path=\"!sys:Arial\" size=\"10\" bold=\"\"/>"
                            << "</Resources><Resources id=\"bad\"><Font path=\"" << fonts << "/none.txt\"/>"
                            << "</Resources></ResourceManifest>";
    Kiln::ResourceManager& resources = *app->mResourceManager;
    ASSERT_TRUE(resources.ReadManifest(manifest)) << resources.GetErrorText();
    ASSERT_TRUE(resources.LoadGroup("g")) << resources.GetErrorText();

    const std::shared_ptr<Kiln::Font> big = resources.FindFont("big");
    ASSERT_NE(big, nullptr);
    // A takes its width of 9 from Glow instead of the 4 in Main, and B keeps 6, as Glow is made
    // from Main and only changes A. Without the glow tag in the manifest the sum would be 4 + 6 =
    // 10.
    EXPECT_EQ(big->StringWidth(L"AB"), 9 + 6); // the glow layer is active
    EXPECT_EQ(big->GetAscent(), 3);
    const std::shared_ptr<Kiln::Font> small = resources.FindFont("small");
    ASSERT_NE(small, nullptr);
    // The width file names only A and B, so the lower-case letters take the widths of the
    // capitals, 3 and 5, and the space takes the leading 2, which makes 10.
    EXPECT_EQ(small->StringWidth(L"ab "), 3 + 5 + 2);
    auto* sys = dynamic_cast<Kiln::SysFont*>(resources.FindFont("sys").get());
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->GetDesc().mWeight, 700);
    EXPECT_EQ(sys->GetDesc().mCharSet, 204);

    // The descriptor font draws its glyphs from the picture.
    Kiln::MemoryImage target;
    // The text starts at x 1 with its baseline at 4, and the ascent of 3 puts the top of the glyph
    // at row 1. So (1, 1) is its first opaque pixel, and (0, 1), just left of it, must stay
    // untouched.
    target.Create(20, 8);
    Kiln::ImageGraphics g(&target);
    big->DrawString(g, 1, 4, L"A", Kiln::Color(255, 255, 255, 255), Kiln::IntRect());
    EXPECT_EQ(target.ReadPixel(1, 1).mAlpha, 255);
    EXPECT_EQ(target.ReadPixel(0, 1).mAlpha, 0);

    EXPECT_FALSE(resources.LoadGroup("bad"));
    EXPECT_EQ(resources.GetErrorText(), "Failed to load font: " + fonts + "/none.txt");
}

// A widget that fills itself with one colour.
class Swatch : public Kiln::Widget {
public:
    // The fill starts at 0, 0 wherever the widget stands: the context it is given is already moved
    // to the widget's corner, which the screenshot test proves.
    void Draw(Kiln::Graphics* g) override
    {
        g->SetColor(Kiln::Color(0, 0, 255));
        g->FillRect(0, 0, width, height);
    }
};

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // vector, so callers check the size before they look at single bytes.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ComposedApp, ScreenshotsAndTheImageDumpWriteRealPictures)
{
    app = std::make_unique<apptest::TestApp>();
    app->mCompanyName = "Studio";
    app->mProductName = "Compose";
    app->mWidth = 160;
    app->mHeight = 120;
    app->Init();
    ASSERT_TRUE(app->mInitialized);
    // The pictures and the dump are written below the application-data folder, so it is pointed
    // into the test's own folder before either is made.
    Kiln::SetAppDataFolder(Folder() + "/user/");

    Swatch swatch;
    swatch.Resize(40, 30, 20, 10);
    app->mWidgetManager->AddChild(&swatch);
    app->TakeScreenshot();
    // The manager was given a pointer to a local widget, so it has to let go of it before the
    // swatch is destroyed at the end of the test.
    app->mWidgetManager->RemoveChild(&swatch);

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
    std::string error;
    ASSERT_TRUE(d3d9::load_png(Folder() + "/user/_screenshots/image1.png", width, height, pixels, &error)) << error;
    ASSERT_EQ(width, 160u);
    ASSERT_EQ(height, 120u);
    // The swatch covers columns 40 to 59 and rows 30 to 39. Index 35 * 160 + 45 is row 35, column
    // 45, well inside it, and holds opaque blue.
    EXPECT_EQ(pixels[35 * 160 + 45], 0xFF0000FFu) << "the widget tree is in the picture";
    EXPECT_EQ(pixels[0], 0u) << "and nothing else";

    Kiln::MemoryImage image;
    image.Create(64, 48);
    std::fill_n(image.GetBits(), 64 * 48, 0xFF336699u);
    image.MarkBitsChanged();
    image.SetFilePath("pictures/tile.png");
    // Writing to the bits directly has to be announced with MarkBitsChanged; PurgeBits then leaves
    // the pixels only in packed form. The dump thus has to unpack them for its picture and still
    // leave the image packed.
    image.PurgeBits();
    ASSERT_TRUE(image.HasPackedBits());
    app->DumpImageList();
    ASSERT_TRUE(image.HasPackedBits()) << "dumping leaves packed pixels packed";

    const std::string dump = Folder() + "/user/_dump/";
    std::ifstream pageFile(dump + "imagelist.html");
    const std::string page((std::istreambuf_iterator<char>(pageFile)), {});
    const std::size_t row = page.find("<TD>pictures/tile.png</TD>");
    ASSERT_NE(row, std::string::npos) << page;
    // The link stands before the path in the page, so the search runs backwards from the path cell
    // to the nearest link. This finds the right entry even when other images are listed.
    const std::size_t link = page.rfind("<A HREF=img", row);
    ASSERT_NE(link, std::string::npos);
    // "<A HREF=img" is 11 characters long, so the four characters after it are the number, which
    // names both the full picture and its thumbnail.
    const std::string number = page.substr(link + 11, 4);
    ASSERT_TRUE(d3d9::load_png(dump + "img" + number + ".png", width, height, pixels, &error)) << error;
    EXPECT_EQ(width, 64u);
    // Comparing the whole vector also checks the height, as it must hold 64 * 48 = 3072 pixels,
    // and shows that packing and unpacking lost nothing.
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(64 * 48, 0xFF336699u));
    const std::vector<std::uint8_t> thumb = FileBytes(dump + "thumb" + number + ".jpg");
    ASSERT_GT(thumb.size(), 4u);
    // JPEG does not keep exact colours, so the thumbnail is only tested for the two bytes FF D8
    // with which every JPEG file starts.
    EXPECT_EQ(thumb[0], 0xFF);
    EXPECT_EQ(thumb[1], 0xD8);
}

} // namespace

} // namespace compose_test
