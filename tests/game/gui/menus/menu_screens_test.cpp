// The menu popups: the pause menu's pause and resume, the options applied
// and taken back, the player list's order and selection, the new-player
// rules, the image fader under explicit steps and the difficulty choice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/widgets/WidgetManager.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/gui/menus/GameMenuScreen.h"
#include "game/gui/menus/HighScores.h"
#include "game/gui/menus/MenuButton.h"
#include "game/gui/menus/MenuPopups.h"
#include "game/gui/menus/OptionsScreen.h"
#include "game/gui/menus/PlayerScreens.h"
#include "game/logic/ConfigOptions.h"
#include "game/logic/FileLayout.h"
#include "game/logic/User.h"
#include "platform/posix/process.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/controls/EditBox.h"
#include "studio/kiln_gui/controls/ImageCheckButton.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "studio/kiln_gui/controls/Slidebar.h"
#include "support/game/gui/game_gui_fixture.h"
#include "support/game/gui/menu_engine_double.h"
#include "support/studio/kiln_gui/gui_probes.h"
#include "support/studio/kiln_gui/text_fonts.h"

namespace menu_screens_test {

namespace {

using namespace gamegui;
namespace kv = talvo::kiln_game::kv_engine;

// Runs the menu popups on a screen stack, with a recording engine behind them and player profiles
// in a temporary folder. A test pushes a popup, calls games->calculate() to let the stack take it
// in, triggers a handler or sends input, and calculates again before it looks at the top screen,
// the session, the player list or the disk. OptionsTest adds an application that logs what the
// options apply; NewPlayerTest adds hooks for the user name and message boxes. Both put the
// earlier ones back in TearDown before the base part runs.
class MenuScreens : public GameGuiFixture {
protected:
    void SetUp() override
    {
        GameGuiFixture::SetUp();
        // Three player lines of 100 x 20 under one another.
        RegisterManagers("<root><gui><select_player><slots>"
                         "<slot_1 position=\"0; 0\" dimensions=\"100; 20\"/>"
                         "<slot_2 position=\"0; 20\" dimensions=\"100; 20\"/>"
                         "<slot_3 position=\"0; 40\" dimensions=\"100; 20\"/>"
                         "</slots></select_player>"
                         "<new_player><ok position=\"160; 170\" dimensions=\"160; 50\" text_key=\"root/buttons/@ok\"/>"
                         "</new_player></gui></root>");
        // The blanks around OK are part of the label and count in its width, which the click test
        // relies on.
        MakeTexts("<root><buttons ok=\" OK \"/></root>");
        kv::register_config_values();
        // Points the player list into the fixture's own folder; it has to be set before the first
        // use of Users().
        engine.profiles = folder / "profiles";
        // A base screen lies under the popups, so a test can tell a popped screen by a changed
        // top.
        games->push(std::make_shared<talvo::kiln::BasicScreen>());
        games->calculate();
    }
    void TearDown() override
    {
        kv::config_options_testing::reset();
        GameGuiFixture::TearDown();
    }
    logic::Users& Users() { return *kv::session_users(*games); }

    // The engine stands before its installer, so it is destroyed after it.
    RecordingEngine engine;
    InstalledEngine installed{engine};
    template <class T>
    T* Top()
    {
        return dynamic_cast<T*>(games->top().get());
    }
};

TEST_F(MenuScreens, TheGameMenuPausesWhileFocusedAndRecordsTheChoice)
{
    // The value none stands for leaving with Escape; the other three go through their buttons. All
    // four must pop the menu and lift the pause.
    for (auto choice : {kv::GameMenuScreen::none, kv::GameMenuScreen::resume, kv::GameMenuScreen::options,
                        kv::GameMenuScreen::save_and_exit}) {
        auto menu = std::make_shared<kv::GameMenuScreen>(*games);
        games->push_popup(menu);
        games->calculate();
        EXPECT_EQ(games->pause_count(), 1);
        if (choice == kv::GameMenuScreen::none)
            menu->on_escape();
        else
            menu->button(choice).on_click();
        games->calculate();
        EXPECT_EQ(games->pause_count(), 0) << "resumed when popped";
        EXPECT_NE(games->top(), menu);
        // The menu is off the stack by now; the test's own shared pointer keeps it alive so that
        // the choice can still be read.
        EXPECT_EQ(menu->choice(), choice);
    }
}

// Answers the mode questions from two flags the tests can set, and logs the calls that change
// something, in order. A switch also updates is_windowed, so later questions see the new mode.
class RecordingOptionsApp : public kv::OptionsApplication {
public:
    bool windowed() override { return is_windowed; }
    bool wide_screen() override { return is_wide; }
    void set_wants_4x3_area(bool wants) override { log.push_back(std::string("4x3 ") + (wants ? "1" : "0")); }
    void switch_screen_mode(bool to_windowed) override
    {
        log.push_back(std::string("switch windowed ") + (to_windowed ? "1" : "0"));
        is_windowed = to_windowed;
    }
    void set_custom_cursors_enabled(bool enabled) override
    {
        log.push_back(std::string("cursors ") + (enabled ? "1" : "0"));
    }
    void set_sfx_volume(int percent) override { log.push_back("sfx " + std::to_string(percent)); }
    void set_music_volume(int percent) override { log.push_back("music " + std::to_string(percent)); }

    bool is_windowed = false;
    bool is_wide = false;
    std::vector<std::string> log;
};

class OptionsTest : public MenuScreens {
protected:
    void SetUp() override
    {
        MenuScreens::SetUp();
        // The application is a member of this fixture, so the previous one is kept and put back
        // before the member dies.
        previous_ = kv::set_options_application(&application);
    }
    void TearDown() override
    {
        kv::set_options_application(previous_);
        MenuScreens::TearDown();
    }
    std::shared_ptr<kv::OptionsScreen> Open()
    {
        auto screen = std::make_shared<kv::OptionsScreen>(*games);
        games->push_popup(screen);
        games->calculate();
        // Whatever opening the screen applied is dropped, so the log holds what the test does
        // afterwards.
        application.log.clear();
        return screen;
    }
    RecordingOptionsApp application;

private:
    kv::OptionsApplication* previous_ = nullptr;
};

TEST_F(OptionsTest, ConstructionShowsTheActualModeAndLiveChangesApplyAtOnce)
{
    // The stored option is made to disagree with the running mode on purpose. Opening the screen
    // must settle it in favour of the mode in use.
    kv::set_full_screen_option(false);
    application.is_windowed = false;
    auto screen = Open();
    EXPECT_TRUE(kv::full_screen_option()) << "the mode in use is stored first";
    EXPECT_TRUE(screen->full_screen_box().checked());
    // The percentage is cut, not rounded: 0.379 gives 37, where rounding would give 38.
    screen->sfx_slider().set_value(0.379f);
    EXPECT_EQ(screen->sfx_slider().percent(), 37);
    screen->on_sfx_changed(screen->sfx_slider().percent());
    ASSERT_FALSE(application.log.empty());
    EXPECT_EQ(application.log.back(), "sfx 37");
}

TEST_F(OptionsTest, OkStoresAndSwitchesOnlyWhatChanged)
{
    // The entries of applied are the exact calls in order. A stored change brings the 4x3 and the
    // cursor call together, while the mode switch comes with a changed full-screen box alone. An
    // sfx of -1 leaves the slider untouched.
    const struct {
        const char* what;
        bool uncheck_full_screen;
        bool toggle_cursor;
        int sfx;
        std::vector<std::string> applied;
    } cases[] = {
        {"nothing changed", false, false, -1, {}},
        {"custom cursor only", false, true, -1, {"4x3 1", "cursors 0"}},
        {"a volume", false, false, 37, {"4x3 1", "cursors 1"}},
        {"to a window", true, false, -1, {"4x3 1", "switch windowed 1", "cursors 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same stored options and mode, because the one before it may
        // have stored others or switched to a window.
        kv::set_custom_cursor_option(true);
        kv::set_sfx_volume_option(75);
        application.is_windowed = false;
        auto screen = Open();
        if (c.uncheck_full_screen)
            screen->full_screen_box().set_checked(false);
        if (c.toggle_cursor)
            screen->custom_cursor_box().set_checked(false);
        // The extra 0.009 keeps the value clear of the boundary: 37 becomes 0.379, which is cut
        // back to 37, whereas a bare 0.37 could land just below in float arithmetic.
        if (c.sfx >= 0)
            screen->sfx_slider().set_value(c.sfx / 100.0f + 0.009f);
        // Cleared once more so that live changes made by the controls above don't mix with what
        // on_enter() applies.
        application.log.clear();
        screen->on_enter();
        EXPECT_EQ(application.log, c.applied);
        EXPECT_EQ(kv::sfx_volume_option(), c.sfx >= 0 ? static_cast<unsigned>(c.sfx) : 75u);
        EXPECT_EQ(kv::full_screen_option(), !c.uncheck_full_screen);
        games->calculate();
        EXPECT_NE(games->top(), screen);
    }
}

TEST_F(OptionsTest, CancelPutsTheStoredValuesBack)
{
    kv::set_sfx_volume_option(60);
    kv::set_music_volume_option(40);
    kv::set_custom_cursor_option(true);
    application.is_windowed = false;
    auto screen = Open();
    screen->sfx_slider().set_value(0.1f);
    screen->full_screen_box().set_checked(false);
    application.log.clear();
    screen->on_escape();
    // Both volumes and the cursor are applied again from the stored options. No mode switch
    // appears, because unchecking the box changed nothing until it was accepted.
    EXPECT_EQ(application.log, (std::vector<std::string>{"sfx 60", "music 40", "cursors 1"}));
    EXPECT_EQ(kv::sfx_volume_option(), 60u);
    EXPECT_TRUE(kv::full_screen_option());
}

TEST_F(MenuScreens, PlayersAreListedInCodeUnitOrderAndDeletingMovesTheSelection)
{
    // Added out of order on purpose. Capital A is 0x41 and small b is 0x62, so Anna sorts before
    // bob in code units.
    for (const wchar_t* name : {L"bob", L"Anna", L"carl"})
        Users().add_user(name);
    auto screen = std::make_shared<kv::SelectPlayerScreen>(*games, false);
    std::vector<std::wstring> order;
    for (const auto& entry : screen->slots())
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"Anna", L"bob", L"carl"}));
    EXPECT_FALSE(screen->ok_button().enabled()) << "nothing selected";
    EXPECT_FALSE(screen->delete_button().enabled());

    // Deleting selects the next name, else the new last one, else nothing.
    const struct {
        // From Anna, bob, carl, deleting bob selects carl, who moves up into his place. Deleting
        // carl, now the last, falls back to Anna, and deleting her leaves no selection.
        std::wstring deleted;
        std::wstring selected;
    } steps[] = {{L"bob", L"carl"}, {L"carl", L"Anna"}, {L"Anna", L""}};
    for (const auto& step : steps) {
        // The list is rebuilt first, so the line counted below matches the one on the screen after
        // the previous deletion.
        screen->update_slots(&Users());
        int line = 0;
        for (const auto& entry : screen->slots()) {
            if (entry.first == step.deleted)
                break;
            ++line;
        }
        screen->on_select_press({5, line * 20 + 5});
        EXPECT_EQ(screen->selected_name(), step.deleted);
        screen->on_select_press({500, 500});
        EXPECT_EQ(screen->selected_name(), step.deleted) << "a press on empty space keeps it";
        screen->delete_player();
        EXPECT_EQ(screen->selected_name(), step.selected);
        EXPECT_FALSE(Users().has_user(step.deleted));
    }
    screen->update_slots(&Users());
    EXPECT_FALSE(screen->ok_button().enabled());
    EXPECT_TRUE(screen->new_button().enabled());
}

TEST_F(MenuScreens, InDesignModeTheSlotsOfferTheirThreeAlignments)
{
    Users().add_user(L"Anna");
    {
        auto screen = std::make_shared<kv::SelectPlayerScreen>(*games, false);
        ASSERT_EQ(screen->slots().size(), 1u);
    }
    // The registry must exist before the screen is built, since the slots enter their choices
    // during construction. The screen built without it above shows that they also do without one.
    talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::create();
    auto screen = std::make_shared<kv::SelectPlayerScreen>(*games, false);
    ASSERT_EQ(screen->slots().size(), 1u);
    // A reference into the slot's holder, so the screen has to stay alive while the id is in use.
    const std::string& id = screen->slots().begin()->second->holder->id();
    talvo::properties::PropertyValueSelecter* selecter = registry->find(id, "h_align");
    ASSERT_NE(selecter, nullptr);
    EXPECT_EQ(registry->find(id, "v_align"), nullptr);
    // The registry is shared by the whole process and would otherwise remain for the tests that
    // follow.
    talvo::kiln::PropertyValueSelecterRegistry::destroy();
}

TEST_F(MenuScreens, LoggingInMakesThePlayerCurrentAndLast)
{
    Users().add_user(L"Anna");
    // Set before the screen is constructed, which is when the last player is looked up for the
    // selection.
    Users().set_last_user(L"Anna");
    auto screen = std::make_shared<kv::SelectPlayerScreen>(*games, true);
    games->push_popup(screen);
    games->calculate();
    EXPECT_EQ(screen->selected_name(), L"Anna") << "the last player is selected";
    EXPECT_TRUE(screen->ok_button().enabled());
    screen->log_in();
    games->calculate();
    ASSERT_NE(Session().user(), nullptr);
    EXPECT_EQ(Session().user()->name(), L"Anna");
    EXPECT_NE(games->top(), screen);
}

TEST(UserNameCut, KeepsWholeCodePoints)
{
    EXPECT_EQ(kv::cut_to_utf16_units(L"abcdefghijklmnopqrst", 12), L"abcdefghijkl");
    // Eleven letters and a surrogate pair make 13 units. A cut at 12 would split the pair, so the
    // result stops at 11. The count is in UTF-16 units even where wchar_t holds a whole code
    // point.
    EXPECT_EQ(kv::cut_to_utf16_units(L"abcdefghijk\U0001F600x", 12), L"abcdefghijk") << "no half pair";
    // Two letters and a pair are exactly 4 units, so the limit itself still fits.
    EXPECT_EQ(kv::cut_to_utf16_units(L"ab\U0001F600", 4), L"ab\U0001F600");
    EXPECT_EQ(kv::cut_to_utf16_units(L"", 12), L"");
}

class NewPlayerTest : public MenuScreens {
protected:
    void SetUp() override
    {
        MenuScreens::SetUp();
        previous_name_ = platform::set_user_name_hook([this] { return user_name; });
        // Counts the boxes and gives a fixed answer. That answer must not be taken as a retry, or
        // an accept that cannot be saved would ask again.
        previous_box_ = platform::set_message_box_hook([this](const platform::message_box_request&) {
            ++boxes;
            return 1;
        });
    }
    // Both hooks capture this fixture, so they are taken out before its members are destroyed.
    void TearDown() override
    {
        platform::set_message_box_hook(previous_box_);
        platform::set_user_name_hook(previous_name_);
        MenuScreens::TearDown();
    }
    std::shared_ptr<kv::NewPlayerScreen> Open(bool may_cancel)
    {
        auto screen = std::make_shared<kv::NewPlayerScreen>(*games, may_cancel);
        games->push_popup(screen);
        games->calculate();
        return screen;
    }
    // Longer than the name field allows: its first twelve characters are operator-wit, the name
    // the tests expect.
    std::string user_name = "operator-with-a-long-name";
    int boxes = 0;

private:
    platform::user_name_hook previous_name_;
    platform::message_box_hook previous_box_;
};

TEST_F(NewPlayerTest, ProposesTheUserNameCutToTheLimitAndAcceptsOnce)
{
    auto screen = Open(true);
    EXPECT_EQ(screen->edit_box().text(), L"operator-wit");
    // The state of the OK button is brought up to date by the screen's update, so it is read after
    // a calculate().
    games->calculate();
    EXPECT_TRUE(screen->ok_button().enabled());
    // The argument is not the name taken; the player gets the text of the edit box. The call below
    // tries the same name again and must leave a single entry.
    screen->on_text_entered(L"");
    screen->on_enter();
    EXPECT_EQ(Users().names().size(), 1u) << "the second accept finds the name taken";
    ASSERT_NE(Session().user(), nullptr);
    EXPECT_EQ(Session().user()->name(), L"operator-wit");
    EXPECT_EQ(Users().last_user(), L"operator-wit");
}

TEST_F(NewPlayerTest, EmptyAndTakenNamesAreRefusedButSpacesAreNot)
{
    Users().add_user(L"Anna");
    auto screen = Open(false);
    const struct {
        const wchar_t* text;
        bool enabled;
    } cases[] = {{L"", false}, {L"Anna", false}, {L" ", true}};
    for (const auto& c : cases) {
        screen->edit_box().set_text(c.text);
        // Without this update the button would still show the state for the previous text.
        games->calculate();
        EXPECT_EQ(screen->ok_button().enabled(), c.enabled) << std::string(c.text, c.text + wcslen(c.text));
    }
    screen->on_escape();
    games->calculate();
    EXPECT_EQ(games->top(), screen) << "may not be cancelled";
}

// A name is taken when the list would show a player's name like it: the
// same but for letter case (its fonts may draw one case for both), blanks
// at the end, a line's escapes, or what the list cuts off a long name.
// A taken name leaves ok disabled, and Enter makes no player.
TEST_F(NewPlayerTest, ANameTheListWouldShowLikeAPlayersIsTaken)
{
    const struct {
        // The players listed before the name is typed. In the first group the shown forms match:
        // A&quot;B is drawn as A"B, and the first twelve characters of Boris the Great are Boris
        // the Gr. In the second they differ, if just by a leading blank, an extra letter, or
        // eleven characters in place of twelve.
        std::vector<std::wstring> players;
        std::wstring typed;
        bool accepted;
    } cases[] = {
        {{L"BORIS"}, L"boris", false},
        {{L"BORIS"}, L"Boris", false},
        {{L"boris", L"Anna"}, L"BORIS", false},
        {{L"Anna"}, L"Anna ", false},
        {{L"Anna  "}, L"ANNA", false},
        {{L"\u0411\u043E\u0440\u0438\u0441"}, L"\u0411\u041E\u0420\u0418\u0421", false}, // Cyrillic
        {{L"\u0451\u0436"}, L"\u0401\u0416", false},
        {{L"\u045E\u0457\u0491"}, L"\u040E\u0407\u0490", false},
        {{L"\u00E9lan"}, L"\u00C9LAN", false}, // Latin-1
        {{L"A&quot;B"}, L"a\"b", false},
        {{L"Boris the Great"}, L"BORIS THE GR", false}, // the list shows twelve characters
        {{L"BORIS"}, L" BORIS", true},
        {{L"BORIS"}, L"BORIS2", true},
        {{L"Boris the Great"}, L"BORIS THE G", true},
        {{L"\u0411\u043E\u0440\u0438\u0441"}, L"\u0411\u043E\u0440\u0438", true},
        {{L"Anna", L"BORIS"}, L"carl", true},
    };
    for (const auto& c : cases) {
        // The name is turned into UTF-8 for the trace message, so that a failing Cyrillic case can
        // be read.
        std::string typed;
        for (wchar_t ch : c.typed)
            platform::append_utf8(typed, static_cast<char32_t>(ch));
        SCOPED_TRACE(typed);
        // The folder, the engine's list and the current user are cleared together; a name left
        // from the case before would change which names are taken and the count checked below.
        std::filesystem::remove_all(engine.profiles);
        engine.players.reset();
        Session().set_user(nullptr);
        for (const std::wstring& name : c.players)
            Users().add_user(name);
        // The screen is opened after the players were added, so the name is judged against the
        // full list of the case.
        auto screen = Open(true);
        screen->edit_box().set_text(c.typed);
        games->calculate();
        EXPECT_EQ(screen->ok_button().enabled(), c.accepted);
        // Goes past the disabled button and accepts as Enter in the field does, so the refusal has
        // to hold here too.
        screen->on_text_entered(c.typed);
        games->calculate();
        // has_user() compares the exact name, so for a refused name it is false even though a
        // similar one is listed.
        EXPECT_EQ(Users().has_user(c.typed), c.accepted);
        EXPECT_EQ(Users().names().size(), c.players.size() + (c.accepted ? 1 : 0));
        EXPECT_EQ(games->top() == screen, !c.accepted) << "a refused name keeps the screen";
        // A refused name leaves the screen up; it is popped so that the next case starts on the
        // base screen.
        if (games->top() == screen) {
            games->pop();
            games->calculate();
        }
    }
}

// A name longer than the name field takes, read from the list, is drawn
// cut as a typed one is, on one line; the list keeps it whole.
TEST_F(MenuScreens, ALongNameFromTheListIsDrawnCutAndKeptWhole)
{
    std::wstring long_name;
    // The letters run from A to Z and over again, so a cut in the wrong place shows up in the
    // text. The name begins with AB, which sorts before Anna and puts it on the first line.
    for (int i = 0; i < 300; ++i)
        long_name.push_back(static_cast<wchar_t>(L'A' + i % 26));
    Users().add_user(L"Anna");
    Users().add_user(long_name);
    const std::filesystem::path list = std::filesystem::path(engine.profiles) / "user_names.dat";
    // Time and size are taken before the screen exists, to show later that listing and selecting
    // don't rewrite the file.
    const auto written = std::filesystem::last_write_time(list);
    const auto size = std::filesystem::file_size(list);

    auto screen = std::make_shared<kv::SelectPlayerScreen>(*games, false);
    games->push_popup(screen);
    games->calculate();
    // Five pixels a letter: twenty letters to the 100 pixels of a line.
    auto font = std::make_shared<guitest::TestFont>(20, 15, 5);
    // The font records the lines it draws. It is set on the slots alone, so the text of other
    // controls doesn't enter the comparison.
    for (const auto& entry : screen->slots())
        entry.second->spot->set_font(font);
    auto image = guitest::BlankImage(800, 600);
    Kiln::ImageGraphics g(image.get());
    screen->draw(&g);
    std::vector<std::wstring> drawn;
    for (const auto& line : font->drawn)
        drawn.push_back(line.text);
    // Twelve letters of 5 pixels take 60 of the 100 in a line, so the cut name needs no second
    // line.
    EXPECT_EQ(drawn, (std::vector<std::wstring>{long_name.substr(0, 12), L"Anna"}));

    ASSERT_EQ(screen->slots().count(long_name), 1u) << "the line stands for the whole name";
    screen->on_select_press({5, 5});
    EXPECT_EQ(screen->selected_name(), long_name);
    EXPECT_EQ(std::filesystem::last_write_time(list), written);
    EXPECT_EQ(std::filesystem::file_size(list), size);
    // A second list read from the disk, so the check doesn't rest on what the first holds in
    // memory.
    logic::Users reread(engine.profiles);
    EXPECT_TRUE(reread.has_user(long_name));
}

// The OK is a text button as large as its label, centred in its layout
// rectangle (here 160, 170, 160 x 50 in a 480 x 240 panel, centred on the
// 800 x 600 screen). Through the widget manager a click on the label makes
// the player; a click beside it, or a press and a release of which only one
// falls on it, makes none. A button that renders no label (no font) has
// no size and so takes no click anywhere.
TEST_F(NewPlayerTest, OkTakesAClickOnItsLabelOnly)
{
    // " OK " in a font of 10 x 20 cells: 40 x 20 at (160 + 60, 170 + 15) in
    // the panel, whose corner lies at (160, 180).
    constexpr int label_x = 160 + 220, label_y = 180 + 185, label_w = 40, label_h = 20;
    // The far corner is given with - 1 because the label's last pixel is at width - 1 and height -
    // 1: (419, 384) is still on it. In the case released beside, label_y + label_h is the first
    // row below the label.
    const struct {
        const char* what;
        bool font;
        int press_x, press_y, release_x, release_y;
        bool made;
    } cases[] = {
        {"top left", true, label_x, label_y, label_x, label_y, true},
        {"bottom right", true, label_x + label_w - 1, label_y + label_h - 1, label_x + label_w - 1, label_y + label_h - 1,
         true},
        {"beside", true, label_x - 1, label_y + 5, label_x - 1, label_y + 5, false},
        {"released beside", true, label_x + 5, label_y + 5, label_x + 5, label_y + label_h, false},
        {"pressed beside", true, label_x + 5, label_y - 1, label_x + 5, label_y + 5, false},
        {"no label", false, 160 + 240, 180 + 195, 160 + 240, 180 + 195, false},
    };
    Kiln::WidgetManager& manager = *app->mWidgetManager;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(engine.profiles);
        engine.players.reset();
        Session().set_user(nullptr);
        auto screen = std::make_shared<kv::NewPlayerScreen>(*games, false);
        // The size is set by hand: 480 x 240 on the 800 x 600 screen puts the panel's corner at
        // (160, 180), on which the expected coordinates are built.
        screen->control().set_dimensions({480, 240});
        if (c.font)
            screen->ok_button().set_font(std::make_shared<guitest::TestFont>(20, 15, 10));
        // Comes after the font, because the button is as large as its label and can be centred
        // once that size is known. Four characters of 10 pixels give a width of 40.
        screen->ok_button().center();
        games->push_popup(screen);
        // The panel takes clicks once it has faded in.
        for (int step = 0; step < 30; ++step)
            games->calculate();
        if (c.font) {
            EXPECT_EQ(screen->ok_button().absolute_position(), (Point2<int>{label_x, label_y}));
        }
        // The widget manager's own handling, past the test application's
        // recording double.
        manager.Kiln::WidgetManager::HandleMouseMove(c.press_x, c.press_y);
        manager.Kiln::WidgetManager::HandleMouseDown(c.press_x, c.press_y, 1);
        manager.Kiln::WidgetManager::HandleMouseMove(c.release_x, c.release_y);
        manager.Kiln::WidgetManager::HandleMouseUp(c.release_x, c.release_y, 1);
        games->calculate();
        // The name made is the proposed one, as the field is not touched in this test.
        EXPECT_EQ(Users().has_user(L"operator-wit"), c.made);
        EXPECT_EQ(games->top() != screen, c.made);
        // A case that made no player leaves its panel up, which would take the clicks of the next
        // case.
        if (games->top() == screen) {
            games->pop();
            games->calculate();
        }
    }
}

TEST_F(NewPlayerTest, APlayerThatCannotBeSavedIsNotMadeCurrent)
{
    auto screen = Open(true);
    screen->edit_box().set_text(L"Zed");
    games->calculate();
    // The profiles folder is a file, so no profile can be written.
    const std::string profiles = engine.profiles;
    // The folder has to go first, since a file cannot be written where a directory of the same
    // name stands.
    std::filesystem::remove_all(profiles);
    core_test::write_file(profiles, "in the way");
    screen->accept();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Session().user(), nullptr);
    games->calculate();
    EXPECT_EQ(games->top(), screen) << "the screen stays for another try";
    // Removes the blocking file, so nothing is left standing in the folder's place.
    std::filesystem::remove(profiles);
}

// The box names the folder and the reason; Retry tries again, Cancel drops
// the player (the name stays free) and, for the first player, quits.
TEST_F(NewPlayerTest, AnUnsavablePlayerIsToldWhereAndWhyAndMayRetryOrQuit)
{
    const std::string profiles = engine.profiles;
    std::filesystem::remove_all(profiles);
    core_test::write_file(profiles, "in the way");
    std::vector<std::u16string> texts;
    std::vector<std::uint32_t> flags;
    std::function<int()> answer;
    // Takes the place of the hook from SetUp; TearDown restores the one from before that. It
    // refers to locals of this test, so no box may come up once the body has ended.
    platform::set_message_box_hook([&](const platform::message_box_request& r) {
        texts.push_back(r.text);
        flags.push_back(r.flags);
        return answer();
    });
    // The first player's profile goes into the subfolder 0, and the message has to name that full
    // path.
    const std::u16string where = platform::utf16_from_utf8(profiles + "/0");
    const struct {
        bool may_cancel;
        // Three ways through: cancelled at the first box; a retry that fails and one that
        // succeeds; a retry that fails, then a cancel. The last one shows that Cancel drops the
        // player even though a save would work by then.
        std::vector<int> answers; // the last one after the obstacle went
        bool made;
        const char16_t* cancel;
    } cases[] = {
        {true, {platform::IDCANCEL}, false, u"go back."},
        {false, {platform::IDRETRY, platform::IDRETRY}, true, u"quit the game."},
        {false, {platform::IDRETRY, platform::IDCANCEL}, false, u"quit the game."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.may_cancel << " " << c.answers.size() << " " << c.made);
        // Works for both leftovers of the case before, a blocking file or a real profiles folder,
        // and then blocks the path again.
        std::filesystem::remove_all(profiles);
        core_test::write_file(profiles, "in the way");
        Session().set_user(nullptr);
        texts.clear();
        flags.clear();
        std::size_t asked = 0;
        answer = [&] {
            // The obstacle goes just before the last answer is returned, so a retry given as that
            // answer finds a path it can write to.
            if (++asked == c.answers.size())
                std::filesystem::remove(profiles);
            return c.answers[asked - 1];
        };
        auto screen = Open(c.may_cancel);
        screen->edit_box().set_text(L"Zed");
        games->calculate();
        screen->accept();
        // An assertion that ends the test here, because the first entries are read below and must
        // exist.
        ASSERT_EQ(texts.size(), c.answers.size());
        EXPECT_EQ(texts[0], u"The new player could not be saved in the folder\n" + where +
                                u"\nNot a directory.\n\nRetry to try again, or Cancel to " + c.cancel);
        // The flags also carry other bits, so the button type is masked out before it is compared.
        EXPECT_EQ(flags[0] & platform::MB_TYPEMASK, platform::MB_RETRYCANCEL);
        EXPECT_EQ(platform::message_box_default_answer(flags[0]), platform::IDCANCEL) << "an unseen box does not loop";
        games->calculate();
        if (c.made) {
            ASSERT_NE(Session().user(), nullptr);
            EXPECT_EQ(Session().user()->name(), L"Zed");
            EXPECT_TRUE(std::filesystem::exists(profiles + "/0/user.dat"));
            EXPECT_EQ(Users().last_user(), L"Zed");
            EXPECT_NE(games->top(), screen);
        } else {
            EXPECT_EQ(Session().user(), nullptr);
            EXPECT_FALSE(Users().has_user(L"Zed")) << "the name stays free";
            EXPECT_FALSE(std::filesystem::exists(profiles + "/0")) << "the dropped player's folder stays";
            // Decides what Cancel means: with a way back the screen stays and may be used again,
            // without one the whole stack is emptied.
            if (c.may_cancel) {
                EXPECT_EQ(games->top(), screen) << "back to the screen, which may be cancelled";
                EXPECT_TRUE(screen->ok_button().enabled());
            } else {
                EXPECT_TRUE(games->stack_empty()) << "the game quits";
            }
        }
        // The cases end with different stacks: empty after quitting, or with screens still on it.
        // Emptying it and pushing a new base screen gives each case the same start.
        if (!games->stack_empty())
            games->clear();
        games->calculate();
        // In the case that made the player the name would be taken in the next one, where Zed is
        // typed again.
        Users().delete_user(L"Zed");
        games->push(std::make_shared<talvo::kiln::BasicScreen>());
        games->calculate();
    }
}

// One Enter on a player that cannot be saved asks once: the name field's
// Enter and the screen's Enter are the same key. With the field unfocused,
// the screen's Enter still accepts.
TEST_F(NewPlayerTest, OneEnterAnswersTheBoxOnce)
{
    const std::string profiles = engine.profiles;
    std::filesystem::remove_all(profiles);
    core_test::write_file(profiles, "in the way");
    Kiln::WidgetManager& manager = *app->mWidgetManager;
    for (const bool field_focused : {true, false}) {
        SCOPED_TRACE(field_focused ? "in the name field" : "elsewhere");
        // The hook from SetUp does the counting here, so the number has to start at 0 for both
        // ways of pressing Enter.
        boxes = 0;
        auto screen = Open(true);
        screen->edit_box().set_font(std::make_shared<guitest::TestFont>(20, 15, 10));
        screen->edit_box().set_text(L"Zed");
        for (int step = 0; step < 30; ++step)
            games->calculate();
        // A null pointer takes the focus from the field, so the key reaches the screen without the
        // field handling it first.
        manager.SetFocusTo(field_focused ? &screen->edit_box() : nullptr);
        // The widget manager's own handling, past the test application's
        // recording double: the field, then the screens see the key.
        manager.Kiln::WidgetManager::HandleKeyDown(platform::VK_RETURN);
        manager.Kiln::WidgetManager::HandleKeyUp(platform::VK_RETURN);
        games->calculate();
        // Two boxes in the focused case would mean that field and screen each accepted for the
        // same key.
        EXPECT_EQ(boxes, 1);
        EXPECT_FALSE(Users().has_user(L"Zed")) << "Cancel drops the player";
        EXPECT_EQ(games->top(), screen);
        games->pop();
        games->calculate();
    }
    std::filesystem::remove(profiles);
}

TEST_F(MenuScreens, TheImageFaderFadesByTheStepAndCloses)
{
    // 0.05 s in steps of 0.01 s: the opacity falls by 0.2 a step, then the
    // screen closes; a time of 0 closes on the first update.
    for (float seconds : {0.05f, 0.0f}) {
        auto fader = std::make_shared<kv::ImageFaderScreen>(*games, Solid(4, 4, 0xFFFFFFFF), seconds);
        games->push_popup(fader);
        std::vector<float> alphas;
        int steps = 0;
        while (steps < 20) {
            ++steps;
            games->calculate();
            // The loop ends once the fader is off the top, so the samples come from updates that
            // left it there. The cap of 20 stops a fader that stays.
            if (games->top() != fader)
                break;
            alphas.push_back(fader->alpha());
        }
        EXPECT_NE(games->top(), fader) << seconds;
        if (seconds > 0) {
            // Needed before the differences are taken: with fewer samples the loop below would
            // compare little or nothing and still pass.
            ASSERT_GE(alphas.size(), 4u);
            // The last difference is left out, because the final step may be cut short at the end
            // of the fade.
            for (std::size_t i = 1; i + 1 < alphas.size(); ++i)
                EXPECT_NEAR(alphas[i - 1] - alphas[i], 0.2f, 0.01f) << i;
            // Five steps of 0.01 s make up the 0.05 s; the rest is room for the push, the pop and
            // rounding.
            EXPECT_LE(steps, 8);
        } else {
            EXPECT_LE(steps, 2);
        }
    }
}

// The fader leaves with the last frame that shows its picture: while it is
// on the stack every frame shows the picture over the screen below (white
// over black shows from the second level of opacity up), so that a click on
// the first frame that shows that screen alone reaches it. At the update
// steps of machines of many paces, which end the fade anywhere in its last
// step.
TEST_F(MenuScreens, AClickOnTheFirstFrameWithoutTheFadersPictureIsTaken)
{
    Kiln::WidgetManager& widgets = *app->mWidgetManager;
    // Draws into a new blank picture each time, so two frames can be compared pixel by pixel
    // without traces of an earlier one.
    const auto frame = [&widgets] {
        auto image = guitest::BlankImage(800, 600);
        Kiln::ImageGraphics g(image.get());
        widgets.DrawDirtyWidgets(&g);
        return image;
    };
    const auto same = [](Kiln::MemoryImage& a, Kiln::MemoryImage& b) {
        return std::equal(a.GetBits(), a.GetBits() + 800 * 600, b.GetBits());
    };
    // Milliseconds per update. 10 and 16 divide the 2000 ms of the fade evenly, the other three do
    // not, so the fade ends at different points of its last step.
    for (const int step : {10, 16, 17, 23, 33}) {
        SCOPED_TRACE(step);
        app->Clock().SetUpdateStep(step);
        Log log;
        auto below = std::make_shared<guitest::ProbeScreen>("below", log);
        guitest::Probe button("button", log, {0, 0}, {800, 600});
        // Opaque black over the whole screen makes a faint rest of the white picture visible in
        // the comparison.
        button.fill_on_draw = 0xFF000000;
        button.wants = [](const talvo::kiln::events::Event& event) {
            return dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event) != nullptr;
        };
        button.handles = true;
        below->control().add_control(&button);
        games->push_popup(below);
        games->calculate();
        // The reference frame, taken before the fader is pushed: the screen below on its own.
        const std::shared_ptr<Kiln::MemoryImage> alone = frame();

        auto fader = std::make_shared<kv::ImageFaderScreen>(*games, Solid(800, 600, 0xFFFFFFFF), 2.0f);
        games->push_popup(fader);
        int updates = 0;
        while (fader->in_system() && updates < 1000) {
            games->calculate();
            ++updates;
            // Its last frames are the ones that may show nothing.
            if (fader->in_system() && fader->alpha() < 0.05f) {
                ASSERT_FALSE(same(*frame(), *alone)) << "update " << updates << ": the fader is over a frame without it";
            }
        }
        EXPECT_FALSE(fader->in_system());
        // The division rounds up: at 17 ms, 2016 / 17 gives 118 updates, as 117 would cover just
        // 1989 of the 2000 ms.
        EXPECT_LE(updates, (2000 + step - 1) / step) << "it lasts its time at most";
        EXPECT_TRUE(same(*frame(), *alone));
        // Drops what the probes logged during the fade, so the one entry expected below must come
        // from the press.
        log.clear();
        talvo::kiln::Input input;
        input.set_cursor_position({400, 300});
        talvo::kiln::SelectPressEvent press(&input);
        // The fader has left the stack by now, so the press must reach the button below it and not
        // be swallowed.
        games->process_event(press);
        EXPECT_EQ(log, (Log{"button.select_press"}));
        EXPECT_EQ(press.handled_by(), &button);
        // The button is a local of this loop while the screen was given its address, so it is
        // taken out before it is destroyed.
        button.detach();
        games->pop();
        games->calculate();
    }
}

TEST_F(MenuScreens, ADifficultyButtonRecordsRulesOfItsMode)
{
    auto images = std::make_shared<MapImageLoader>();
    // The one picture the loader knows; its size becomes the size of the panel, as the check on
    // the dimensions shows.
    images->images["game_difficult/background"] = Solid(300, 200, 0xFF000000);
    auto screen = std::make_shared<kv::KVSelectDifficultScreen>(*games, images, std::make_shared<MapFontLoader>());
    EXPECT_TRUE(screen->has_background());
    EXPECT_EQ(screen->control().dimensions(), (Dimensions2<int>{300, 200}));
    EXPECT_EQ(screen->rules(), nullptr);
    screen->casual_button().on_click();
    // Asserted before the pointer is dereferenced for the mode name.
    ASSERT_NE(screen->rules(), nullptr);
    EXPECT_EQ(engine.difficulty_mode_name(*screen->rules()), "casual");
    // A second click replaces the rules of the first, so the last button pressed counts.
    screen->expert_button().on_click();
    EXPECT_EQ(engine.difficulty_mode_name(*screen->rules()), "expert");
    screen->on_escape();
    // Escape leaves the rules already recorded, so null means that no button was pressed, not that
    // the screen was left by Escape.
    EXPECT_NE(screen->rules(), nullptr);

    // The loader is empty here, so the screen reports no background but can still be constructed.
    auto without = std::make_shared<kv::KVSelectDifficultScreen>(*games, std::make_shared<MapImageLoader>(),
                                                                 std::make_shared<MapFontLoader>());
    EXPECT_FALSE(without->has_background());
}

} // namespace

} // namespace menu_screens_test
