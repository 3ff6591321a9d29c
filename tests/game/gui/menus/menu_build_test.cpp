// The main menus built whole: the plain menu's 3-D start button and image
// buttons, the engine menu's 3-D buttons (credits included), each wired to
// its handler, the log-off button's name, and the property window's editor
// commands registered only in design mode.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/gui/menus/MainMenuScreen.h"
#include "game/gui/menus/OptionsScreen.h"
#include "game/logic/ConfigOptions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "game/logic/User.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/properties/PropertyWnd.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "support/game/gui/game_gui_fixture.h"
#include "support/game/gui/menu_engine_double.h"

namespace menu_build_test {

namespace {

using namespace gamegui;
namespace kv = talvo::kiln_game::kv_engine;
using Index = kv::MainMenuScreen::ButtonIndex;

// Builds whole menus against a recording engine and checks the controls they leave behind. A test
// constructs a menu on the fixture's screen stack, calls build_menu() with the shared parent
// control, then reads the buttons back through their records. A click reaches the stack through
// the menu's handler, and games->calculate() has to run before the new top screen can be checked.
// SetUp puts a base screen and a logged-in user in place and swaps in a quiet options application;
// TearDown undoes the process-wide settings before the base fixture goes.
class MenuBuild : public GameGuiFixture {
protected:
    void SetUp() override
    {
        GameGuiFixture::SetUp();
        RegisterManagers();
        MakeTexts("<root/>");
        kv::register_config_values();
        // The previous application is kept because the setting outlives this fixture, while quiet_
        // dies with it.
        previous_options_ = kv::set_options_application(&quiet_);
        games->push(std::make_shared<talvo::kiln::BasicScreen>());
        games->calculate();
        Session().set_user(std::make_shared<logic::User>(L"Anna", "0"));
    }
    // Goes backwards through the set-up: the user and the options application are taken out first
    // and the base fixture last. Design mode is switched off here too, so a test that turned it on
    // doesn't pass it to the next.
    void TearDown() override
    {
        Session().set_user(nullptr);
        kv::set_options_application(previous_options_);
        kv::config_options_testing::reset();
        SetDesignMode(false);
        talvo::kiln::PropertyWnd::destroy_instance();
        GameGuiFixture::TearDown();
    }
    // The order matters: the new text goes into the store, the switches are reset and registered
    // afresh, and the sync comes last so that it covers the newly registered ones.
    static void SetDesignMode(bool on)
    {
        talvo::kiln::app_config().set_value<std::string>("debug/@design_mode", on ? "true" : "false");
        kv::config_switches_testing::reset();
        kv::register_config_switches();
        talvo::kiln::app_config().sync_values();
    }
    template <class Button>
    static Button* As(const kv::MainMenuScreen& menu, Index index)
    {
        // Null stands for two cases, a record without a button and a button of another class, so a
        // non-null result proves both presence and type.
        return dynamic_cast<Button*>(menu.button_record(index).button.get());
    }

    // Declared before the object that installs it, so the engine is still alive when the
    // installation is destroyed.
    RecordingEngine engine;
    InstalledEngine installed{engine};
    talvo::kiln::Control parent;

private:
    kv::OptionsApplication quiet_;
    kv::OptionsApplication* previous_options_ = nullptr;
};

TEST_F(MenuBuild, ThePlainMenuHasAThreeDStartButtonImageButtonsAndNoCredits)
{
    kv::MainMenuScreen menu(*games);
    menu.build_menu(parent);
    EXPECT_NE(As<talvo::kiln::Animation3dButtonProp>(menu, kv::MainMenuScreen::start_button), nullptr);
    for (Index index :
         {kv::MainMenuScreen::high_scores_button, kv::MainMenuScreen::options_button, kv::MainMenuScreen::exit_button}) {
        auto* button = As<talvo::kiln::ImagePushButton>(menu, index);
        ASSERT_NE(button, nullptr) << index;
        EXPECT_EQ(button->parent(), &parent) << index;
        EXPECT_NE(menu.button_record(index).holder, nullptr) << index;
    }
    EXPECT_EQ(menu.button_record(kv::MainMenuScreen::credits_button).button, nullptr);
    EXPECT_NE(menu.logoff_button(), nullptr);
    EXPECT_NE(menu.version_control(), nullptr);

    menu.button_record(kv::MainMenuScreen::options_button).button->on_click();
    games->calculate();
    EXPECT_NE(dynamic_cast<kv::OptionsScreen*>(games->top().get()), nullptr) << "the options button opens the options";
}

TEST_F(MenuBuild, TheEngineMenuMakesEveryButtonAThreeDButtonUnderTheParent)
{
    kv::Ambrith3MainMenu menu(*games);
    menu.build_menu(parent);
    for (Index index :
         {kv::MainMenuScreen::start_button, kv::MainMenuScreen::high_scores_button, kv::MainMenuScreen::options_button,
          kv::MainMenuScreen::exit_button, kv::MainMenuScreen::credits_button}) {
        auto* button = As<talvo::kiln::Animation3dButtonProp>(menu, index);
        ASSERT_NE(button, nullptr) << index;
        EXPECT_EQ(button->parent(), &parent) << index;
    }
    EXPECT_EQ(menu.create_difficulty_screen(), nullptr) << "no background, no difficulty screen";
    // Building the menu and asking for the difficulty screen must leave the engine untouched; the
    // one entry compared below then belongs to create_game() alone.
    EXPECT_TRUE(engine.log.empty());
    EXPECT_NE(std::dynamic_pointer_cast<TestGame>(menu.create_game()), nullptr);
    EXPECT_EQ(engine.log, std::vector<std::string>{"create ambrith3 game"});
}

TEST_F(MenuBuild, TheLogOffButtonCutsALongNameAsThePlayerListDoes)
{
    // Replaces the empty texts from SetUp, and does so before the menu is built, so the label
    // pattern is there when the log-off button is made.
    MakeTexts("<root><main_menu logoff=\"NOT %name%? LOG OFF\"/></root>");
    kv::MainMenuScreen menu(*games);
    menu.build_menu(parent);
    const struct {
        std::wstring name;
        std::wstring label;
    } cases[] = {{std::wstring(300, L'B'), L"NOT BBBBBBBBBBBB? LOG OFF"}, {L"Anna", L"NOT Anna? LOG OFF"}};
    for (const auto& c : cases) {
        Session().set_user(std::make_shared<logic::User>(c.name, "0"));
        // The button was built for the user of the moment, so a change of user shows in its label
        // after this call. 300 letters come out as 12.
        menu.refresh_logoff_button();
        ASSERT_NE(menu.logoff_button(), nullptr);
        EXPECT_EQ(menu.logoff_button()->label(), c.label);
    }
}

TEST_F(MenuBuild, TheEditorCommandsAreRegisteredOnlyInDesignMode)
{
    SetDesignMode(false);
    EXPECT_EQ(kv::MainMenuScreen(*games).editor_commands(), -1);
    SetDesignMode(true);
    auto menu = std::make_unique<kv::MainMenuScreen>(*games);
    const int id = menu->editor_commands();
    EXPECT_GE(id, 0);
    // The first menu is destroyed before the second is built, so the ids must differ even when no
    // two menus live at once; the id was copied for that reason.
    menu.reset();
    auto next = std::make_unique<kv::MainMenuScreen>(*games);
    EXPECT_GE(next->editor_commands(), 0);
    EXPECT_NE(next->editor_commands(), id) << "each menu registers its own pair";
}

} // namespace

} // namespace menu_build_test
