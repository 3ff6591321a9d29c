// The engine's game screen: the layer balances, the keys, the in-game menu,
// the loading of a scene's resources on its thread and its routine.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "game/engine/screen/MessageBoxQuestions.h"
#include "game/engine/session/SavedGames.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/gui/menus/GameMenuScreen.h"
#include "game/gui/menus/OptionsScreen.h"
#include "game/logic/ConfigOptions.h"
#include "game/logic/FileLayout.h"
#include "game/logic/FileLayoutTesting.h"
#include "game/logic/User.h"
#include "platform/posix/file.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln_gui/controls/Events.h"
#include "support/ErrorLogCapture.h"
#include "support/core_fixture.h"
#include "support/game/engine/saved_game_double.h"
#include "support/game/engine/screen_fixture_engine.h"

namespace game_screen_test {

namespace {

using namespace enginescreen;

// Layer balances. ------------------------------------------------------------------------

struct LayerCase {
    // Printed with each failed check, so a failure points to its row.
    const char* name;
    std::vector<int> requests; // +1 show, -1 hide
    // The balance expected on layer 1 once the row's requests are sent in order.
    int count;
    // Whether the control layer, which follows the balance of layer 1, is expected to show.
    bool visible;
};

// Each row runs on a freshly attached game and sends its requests to layer 1. The balance on the
// screen and the visibility of the control layer are then compared with the row.
TEST_F(EngineScreenFixture, ShowAndHideRequestsAreBalancedPerLayer)
{
    // The balance starts at 0, a show adds one and a hide takes one away. In the first row 0 - 1 -
    // 1 + 1 leaves -1, so one show does not undo two hides. At 0 or above the layer shows, and a
    // show without a hide is kept as 1 instead of being cut back to 0.
    const LayerCase cases[] = {
        {"two hides, one show", {-1, -1, 1}, -1, false},
        {"two hides, two shows", {-1, -1, 1, 1}, 0, true},
        {"a show without a hide", {1}, 1, true},
        {"a show, then a hide", {1, -1}, 0, true},
        {"one hide", {-1}, -1, false},
    };
    for (const LayerCase& c : cases) {
        AttachGame(); // "attach_game" clears both maps
        for (int layer : {0, 1, 2})
            EXPECT_EQ(Game().shown_count(layer), 0) << c.name;
        // Turns the row's +1 and -1 into the flag that Show takes: true for a show, false for a
        // hide.
        for (int request : c.requests)
            Show(1, request > 0);
        EXPECT_EQ(Game().shown_count(1), c.count) << c.name;
        EXPECT_EQ(Game().control_layer().visible(), c.visible) << c.name;
        EXPECT_EQ(Game().shown_count(0), 0) << c.name << ": other layers keep their count";
        // Ends this row's game so that the next row attaches a new one. Without it the balance of
        // one row would have to be cleared by an attach over a running game, which the next test
        // covers.
        Session().detach_game();
        games->calculate();
    }
}

// Counts are left below zero on two layers, then a second game is attached without detaching the
// first, and later the scene is restarted. Both must bring the counts back to 0.
TEST_F(EngineScreenFixture, AttachingAGameResetsHiddenAndFrozenLayers)
{
    AttachGame();
    Show(0, false);
    // Freezing counts like hiding: one request with true takes the layer's balance from 0 to -1.
    // The frozen balance is kept apart from the shown one, so layer 2 is frozen here while layer 0
    // is the hidden one.
    Session().dispatcher().dispatch(logic::ControlLayerAction(actions::freeze_control_layer, 2, true));
    EXPECT_EQ(Game().frozen_count(2), -1);
    EXPECT_EQ(Game().shown_count(0), -1);
    EXPECT_EQ(Game().panels_made, 1);
    EXPECT_NE(Game().interface_control(), nullptr);

    Session().attach_game(std::make_shared<TestGame>(), true);
    games->calculate();
    EXPECT_EQ(Game().shown_count(0), 0);
    EXPECT_EQ(Game().frozen_count(2), 0);
    // One hide after the second attach must give -1. A count kept from the first game would give
    // -2.
    Show(0, false);
    EXPECT_EQ(Game().shown_count(0), -1) << "counting starts afresh";

    // The first restart comes before the hides and the second after them. The two hides take layer
    // 1 to -2, so a restart that merely added one show would leave it at -1 and hidden.
    Session().dispatcher().dispatch(logic::FlagAction(actions::restart_current_scene, false));
    Show(1, false);
    Show(1, false);
    Session().dispatcher().dispatch(logic::FlagAction(actions::restart_current_scene, false));
    EXPECT_EQ(Game().shown_count(1), 0) << "a restart sets the balance to 0";
    EXPECT_TRUE(Game().control_layer().visible()) << "and shows the layer";
}

// Keys. ---------------------------------------------------------------------------------

struct KeyCase {
    // The key code that is put in the press event.
    int key;
    // The value given to debug/@cheat_enabled before the press.
    bool cheats;
    // The value given to debug/@design_mode before the press.
    bool design;
    // Whether key 17 is reported as held during the press.
    bool control;
    // Whether key 18 is reported as held during the press.
    bool alt;
    // The lines the log must hold after the press, with the action's argument after its name.
    // Empty means that the key does nothing under these switches.
    std::vector<std::string> actions;
};

// Presses each row's key under its switches and held keys and compares everything the log
// recorded, so an extra action fails a row just as a missing one does.
TEST_F(EngineScreenFixture, KeysSendTheirActionsOnlyWithTheirSwitches)
{
    // Rows for the same key differ in one switch or held key to show which of them matters. Key 83
    // saves with cheats on but not with design mode alone, keys 75 and 77 need both switches, and
    // key 80 sends three different requests for no held key, control, and control with alt. The
    // last row turns everything on for a key without an action.
    const KeyCase cases[] = {
        {27, false, false, false, false, {"want_game_menu"}},
        {85, false, false, false, false, {}},
        {85, false, true, false, false, {"user_defined"}},
        {83, false, true, false, false, {}},
        {83, true, false, false, false, {"save_game"}},
        {76, true, false, false, false, {"load_game"}},
        {82, true, false, false, false, {"restart_current_scene 0"}},
        {82, true, false, true, false, {"restart_current_scene 1"}},
        {73, true, false, false, false, {"draw_input_masks"}},
        {73, true, false, true, false, {"draw_deep_level_map"}},
        {75, true, false, false, false, {}},
        {75, true, true, false, false, {"draw_marks"}},
        {77, true, false, false, false, {}},
        {77, true, true, false, false, {"reread_layer_positions"}},
        {78, true, false, false, false, {"make_scene_objects_name_html"}},
        {80, true, false, false, false, {"make_psd_from_scene 0"}},
        {80, true, false, true, false, {"glue_scene_objects 0"}},
        {80, true, false, true, true, {"glue_scene_objects 1"}},
        {84, true, false, false, false, {"make_psd_from_scene 1"}},
        {84, true, false, true, false, {"import_scene_from_psd"}},
        {122, true, false, false, false, {"cheat_start_next_scene"}},
        {122, false, true, false, false, {}},
        {65, true, true, true, true, {}},
    };
    AttachGame();
    // The log records the actions listed here and no others, so a row that expects a new action
    // also needs that action in this list.
    ActionLog log(Session().dispatcher(),
                  {actions::want_game_menu, actions::user_defined, actions::save_game, actions::load_game,
                   actions::restart_current_scene, actions::draw_input_masks, actions::draw_deep_level_map,
                   actions::draw_marks, actions::reread_layer_positions, actions::make_scene_objects_name_html,
                   actions::make_psd_from_scene, actions::glue_scene_objects, actions::import_scene_from_psd,
                   actions::cheat_start_next_scene});
    for (const KeyCase& c : cases) {
        SetSwitch("debug/@cheat_enabled", c.cheats);
        SetSwitch("debug/@design_mode", c.design);
        // Stands in for the held keys with the answers of the current row. It is set anew in each
        // pass because the lambda refers to that pass's row.
        kv::KelvaneGameScreen::InputHandler::key_held() = [&c](int key) {
            return (key == 17 && c.control) || (key == 18 && c.alt);
        };
        // Cleared right before the press, so that the comparison sees this row's actions and
        // nothing from earlier rows or from setting the switches.
        log.lines.clear();
        talvo::kiln::KeyPressEvent press(nullptr, c.key);
        Game().key_handler().process_event(press);
        EXPECT_EQ(log.lines, c.actions) << "key " << c.key << " cheats " << c.cheats << " design " << c.design;
    }
}

// Covers a press that another control has already handled and the release of a key. The wait
// during loading is checked in AnAttachedSceneLoadsBehindTheAnimationAndKeysWaitForIt.
TEST_F(EngineScreenFixture, KeysAreIgnoredWhileLoadingOrHandledElsewhere)
{
    AttachGame();
    ActionLog log(Session().dispatcher(), {actions::want_game_menu});
    talvo::kiln::KeyPressEvent handled(nullptr, 27);
    // The mark must be set before the event is processed, since the handler looks at it to decide
    // whether the key is still free. The same key without the mark opens the menu.
    handled.set_handled_by(&Game().control_layer());
    Game().key_handler().process_event(handled);
    EXPECT_TRUE(log.lines.empty());

    talvo::kiln::KeyReleaseEvent release(nullptr, 27);
    // False means that the handler does not take the release for itself.
    EXPECT_FALSE(Game().key_handler().filter_event(release).get());
}

// The in-game menu. -----------------------------------------------------------------------

TEST_F(EngineScreenFixture, TheMenuOpensOnEscapeAndItsResultIsCarriedOut)
{
    // Follows a menu request through its stages: the request is noted, the menu is made, and its
    // result is read when the game screen gets the focus back. The menu double's chosen value
    // plays the player's click: 1 resumes, 2 opens the options, and 3 saves and exits.
    AttachGame();
    SetSwitch("debug/@pause_on_lost_focus", false);
    Session().dispatcher().dispatch(logic::BaseAction(actions::app_lost_focus));
    games->calculate();
    EXPECT_EQ(Game().menus_made, 0) << "with the switch off a lost focus does nothing";

    SetSwitch("debug/@pause_on_lost_focus", true);
    Session().dispatcher().dispatch(logic::BaseAction(actions::app_lost_focus));
    // A lost focus leaves a request on the screen, and the next calculate turns it into a menu.
    EXPECT_TRUE(Game().want_game_menu());
    games->calculate();
    EXPECT_EQ(Game().menus_made, 1);
    ASSERT_NE(Game().game_menu(), nullptr);

    Game().menu->chosen = 2;
    // Getting the focus back is what makes the screen read the menu's result and drop the menu.
    // Without this call the chosen value would have no effect.
    Game().on_focus();
    EXPECT_EQ(Game().game_menu(), nullptr);
    EXPECT_EQ(Game().options_made, 1);
    Game().on_focus();
    EXPECT_EQ(Game().options_screen(), nullptr) << "the options go at the next focus";

    Session().dispatcher().dispatch(logic::BaseAction(actions::want_game_menu));
    Game().menu->chosen = 1;
    Game().on_focus();
    // Still 1 from the earlier choice, so resuming has not opened the options a second time.
    EXPECT_EQ(Game().options_made, 1);
    EXPECT_NE(Session().game(), nullptr) << "resume keeps the game";

    Session().dispatcher().dispatch(logic::BaseAction(actions::want_game_menu));
    Game().menu->chosen = 3;
    Game().on_focus();
    EXPECT_EQ(Session().game(), nullptr) << "save and exit detaches the game";
}

// Save and exit whose save cannot be written tells the player before the
// game goes: the game stays, or leaves on the player's word; the save on
// disk stays as it was.
TEST_F(EngineScreenFixture, SaveAndExitThatCannotSaveAsksBeforeLeaving)
{
    // The profiles folder is this test's, not one kept from an earlier test.
    kv::file_layout_testing::reset();
    // The id "0" is also the first argument of save_file_path below, which is how the test finds
    // this player's file.
    const auto player = std::make_shared<logic::User>(L"Ann", "0");
    Session().set_user(player);
    const auto game = std::make_shared<enginetest::SavedGameDouble>();
    Session().attach_game(game, true);
    games->calculate();
    // A good save is written before the failure is switched on. Its bytes are the reference for
    // the check that failed saves leave the file alone.
    ASSERT_TRUE(kv::save_game(game, player));
    const std::string saved = core_test::read_file(kv::save_file_path("0", 0));

    std::vector<std::u16string> boxes;
    // The hook returns this variable by reference, so changing it later changes the answer to the
    // next box without installing a new hook.
    int answer = platform::IDYES;
    const auto previous = platform::set_message_box_hook([&](const platform::message_box_request& r) {
        boxes.push_back(r.text);
        return answer;
    });
    // The questions must go through message boxes, otherwise the hook above would see none of
    // them.
    kv::PlayerQuestionsFace* const previous_questions = kv::set_player_questions(&kv::message_box_questions());
    // From here until it is set back to 0 a write fails as if the disk were full, so both attempts
    // to save and exit run into the same error.
    platform::set_write_failure_for_tests(ENOSPC);
    // Opens the menu, picks save and exit, and gives the focus back, which carries the choice out.
    // An ASSERT inside a lambda leaves the lambda alone, so the test itself would go on after it.
    const auto save_and_exit = [&] {
        Session().dispatcher().dispatch(logic::BaseAction(actions::want_game_menu));
        games->calculate();
        ASSERT_NE(Game().menu, nullptr);
        Game().menu->chosen = 3;
        Game().on_focus();
    };
    // The answer is still IDYES, which keeps the player in the game. The box must name the reason
    // for the failure and say what No does.
    save_and_exit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"No space left on device"), std::u16string::npos);
    EXPECT_NE(boxes[0].find(u"With No the game returns to the menu"), std::u16string::npos);
    EXPECT_EQ(Session().game(), game) << "the player goes on";
    EXPECT_EQ(Game().game_menu(), nullptr);

    // The same path with the other answer: a second box appears, and this time the game is
    // detached although nothing was saved.
    answer = platform::IDNO;
    save_and_exit();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Session().game(), nullptr) << "the player leaves";
    // The failure, the questions and the hook are shared by the whole program, so each is put back
    // before later tests run.
    platform::set_write_failure_for_tests(0);
    kv::set_player_questions(previous_questions);
    platform::set_message_box_hook(previous);
    EXPECT_EQ(core_test::read_file(kv::save_file_path("0", 0)), saved);
    // No file with the second number may appear either, so the failed attempts left nothing beside
    // the first save.
    EXPECT_FALSE(std::filesystem::exists(kv::save_file_path("0", 1)));
    Session().set_user(nullptr);
    kv::file_layout_testing::reset();
}

// Repeats the menu's three choices with the real menu and options screens instead of doubles,
// clicking their buttons and letting the games pass the focus around.
TEST_F(EngineScreenFixture, TheMenusOwnScreensCarryOutTheChoiceClickedOnThem)
{
    RegisterManagers("<root/>");
    MakeTexts("<root/>");
    kv::register_config_values();
    kv::OptionsApplication quiet;
    // The options screen is given an application object that belongs to this test. The previous
    // one is kept and put back at the end, because quiet is destroyed with the test.
    kv::OptionsApplication* previous = kv::set_options_application(&quiet);
    AttachGame();
    // Held, since save and exit takes the game screen down with the game.
    const std::shared_ptr<gui::BaseGameScreen> held = games->game_screen();
    auto& screen = static_cast<ScreenDouble&>(*held);
    screen.real_menus = true;
    // The menu exists as soon as the action is dispatched. The first calculate lets it become the
    // running screen, and the one after the click hands the focus back to the game screen, which
    // reads the choice and drops the menu.
    const auto open_and_click = [&](kv::GameMenuScreen::Choice choice) {
        Session().dispatcher().dispatch(logic::BaseAction(actions::want_game_menu));
        auto* menu = dynamic_cast<kv::GameMenuScreen*>(screen.game_menu().get());
        ASSERT_NE(menu, nullptr);
        games->calculate();
        menu->button(choice).on_click();
        games->calculate();
        EXPECT_EQ(screen.game_menu(), nullptr) << "read and dropped when the game screen has the focus again";
    };

    open_and_click(kv::GameMenuScreen::options);
    EXPECT_NE(dynamic_cast<kv::OptionsScreen*>(screen.options_screen().get()), nullptr);
    EXPECT_EQ(games->top(), screen.options_screen());
    // Escape closes the options, and the calculate after it returns the focus so that the game
    // screen lets go of them.
    static_cast<kv::OptionsScreen&>(*screen.options_screen()).on_escape();
    games->calculate();
    EXPECT_EQ(screen.options_screen(), nullptr);

    open_and_click(kv::GameMenuScreen::resume);
    EXPECT_NE(Session().game(), nullptr);
    // Counts the options screen opened above. A resume that opened another one would make it 2.
    EXPECT_EQ(screen.options_made, 1);

    open_and_click(kv::GameMenuScreen::save_and_exit);
    EXPECT_EQ(Session().game(), nullptr);
    kv::set_options_application(previous);
    kv::config_options_testing::reset();
}

// Loading. --------------------------------------------------------------------------------

TEST(SceneResourcesThread, StepsUntilDoneOrStoppedAndEndsOnAThrow)
{
    std::atomic<bool> stop{false};
    int steps = 0;
    // The step returns true while more work is left. The counter goes to 1 and 2 with true and to
    // 3 with false, so three steps run and the routine returns 0.
    EXPECT_EQ(kv::scene_resources_thread(stop, [&] { return ++steps < 3; }), 0u);
    EXPECT_EQ(steps, 3);

    steps = 0;
    stop = true;
    kv::scene_resources_thread(stop, [&] { return ++steps < 3; });
    EXPECT_EQ(steps, 0) << "a set flag stops before the next step";

    stop = false;
    steps = 0;
    testsupport::ErrorLogCapture errors;
    // The exception must be caught and logged within the routine. Let out of a std::thread it
    // would end the whole program.
    kv::scene_resources_thread(stop, [&]() -> bool {
        if (++steps == 2)
            throw std::runtime_error("disk gone");
        return true;
    });
    EXPECT_EQ(steps, 2) << "the routine ends at the failing step";
    EXPECT_NE(errors.Text().find("disk gone"), std::string::npos);
}

} // namespace

namespace {

using namespace enginescreen;

// Takes one scene through both ways of attaching, first with nothing to load and then with a
// loading that the test itself ends through the idle flag.
TEST_F(EngineScreenFixture, AnAttachedSceneLoadsBehindTheAnimationAndKeysWaitForIt)
{
    AttachGame();
    ActionLog log(Session().dispatcher(), {actions::start_resources_loading, actions::resources_loaded,
                                           actions::show_control_layer, actions::want_game_menu});
    auto scene = std::make_shared<SceneDouble>("hall");
    scene->resources = std::make_shared<ScriptedResources>();

    Game().idle = true;
    Session().dispatcher().dispatch(logic::ObjectAction(actions::attach_scene, scene));
    EXPECT_FALSE(Game().is_loading()) << "nothing to load: the scene shows at once";
    // Detached so that the same scene can be attached again below, this time with something to
    // load.
    Session().dispatcher().dispatch(logic::ObjectAction(actions::detach_scene, scene));

    Game().idle = false;
    Game().progress_value = 0.25f;
    Session().dispatcher().dispatch(logic::ObjectAction(actions::attach_scene, scene));
    ASSERT_TRUE(Game().is_loading());
    EXPECT_FALSE(Game().may_enter_game_music()) << "no game music while a scene loads";
    ASSERT_NE(Game().progress(), nullptr);
    // The log has not been cleared since before the first attach, so this also shows that the
    // attach with nothing to load sent neither of these actions. The interface is hidden first and
    // the loading announced second.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"show_control_layer 1 0", "start_resources_loading"}));
    EXPECT_FALSE(Game().control_layer().visible()) << "the interface hides while loading";

    log.lines.clear();
    talvo::kiln::KeyPressEvent escape(nullptr, 27);
    Game().key_handler().process_event(escape);
    EXPECT_TRUE(log.lines.empty()) << "keys wait for the loading";
    // Sent while loading, so that the request has to wait. It is remembered and opens the menu
    // after the loading has ended.
    Session().dispatcher().dispatch(logic::BaseAction(actions::app_lost_focus));
    // The screen passes the value on to its progress panel at each calculate: 0.25 at the attach,
    // 0.5 now.
    Game().progress_value = 0.5f;
    games->calculate();
    EXPECT_FLOAT_EQ(dynamic_cast<ProgressDouble&>(*Game().progress()).progress(), 0.5f);
    EXPECT_EQ(Game().menus_made, 0) << "the menu waits for the loading";

    // Reports that nothing is left to load, and the next calculate ends the loading.
    Game().idle = true;
    // Held by the test because the screen lets go of its panel when the loading ends, and
    // is_removed is read after that.
    auto progress = Game().progress();
    games->calculate();
    EXPECT_FALSE(Game().is_loading());
    EXPECT_TRUE(Game().may_enter_game_music());
    EXPECT_EQ(Game().progress(), nullptr);
    EXPECT_TRUE(progress->is_removed());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"show_control_layer 1 1", "resources_loaded"}));
    // The hide at the start and the show at the end cancel out: 0 - 1 + 1 = 0.
    EXPECT_EQ(Game().shown_count(1), 0);
    EXPECT_EQ(Game().menus_made, 1) << "the waiting request opens the menu once";

    log.lines.clear();
    Game().finish_scene_resources_loading();
    EXPECT_TRUE(log.lines.empty()) << "finishing twice does nothing";
}

// Detaches the game in the middle of a loading and reads the screen afterwards.
TEST_F(EngineScreenFixture, DetachingTheGameEndsTheLoadingAndDropsThePanel)
{
    AttachGame();
    auto scene = std::make_shared<SceneDouble>("hall");
    scene->resources = std::make_shared<ScriptedResources>();
    Game().idle = false;
    Session().dispatcher().dispatch(logic::ObjectAction(actions::attach_scene, scene));
    ASSERT_TRUE(Game().is_loading());
    auto& screen = Game();
    // Keeps the screen alive through the detach. Without it the reference above could refer to a
    // destroyed screen.
    auto held = games->game_screen();
    Session().detach_game();
    EXPECT_FALSE(screen.is_loading());
    EXPECT_EQ(screen.progress(), nullptr);
    EXPECT_EQ(screen.interface_control(), nullptr);
}

// The first attach and detach run with design mode off and must leave no title. The second pair
// runs with it on and sets one title with the scene's name and then one without it.
TEST_F(EngineScreenFixture, DesignModeTitlesTheWindowWithTheScene)
{
    AttachGame();
    auto scene = std::make_shared<SceneDouble>("hall");
    Session().dispatcher().dispatch(logic::ObjectAction(actions::attach_scene, scene));
    Session().dispatcher().dispatch(logic::ObjectAction(actions::detach_scene, scene));
    EXPECT_TRUE(Game().titles.empty());
    SetSwitch("debug/@design_mode", true);
    Session().dispatcher().dispatch(logic::ObjectAction(actions::attach_scene, scene));
    Session().dispatcher().dispatch(logic::ObjectAction(actions::detach_scene, scene));
    EXPECT_EQ(Game().titles, (std::vector<std::wstring>{L"Orvelle - hall", L"Orvelle"}));
}

} // namespace

} // namespace game_screen_test
