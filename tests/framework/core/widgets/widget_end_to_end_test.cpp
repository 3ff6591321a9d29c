// A click made with the SDL mouse reaches a button's listener through the
// window layer, the application's queued input and the widget manager, and
// the pressed button is what the next frame draws.

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/ButtonWidget.h"
#include "framework/core/widgets/EditWidget.h"
#include "platform/win/win_caret.h"
#include "support/AppTestDoubles.h"
#include "support/framework/core/widget_test_support.h"

namespace widget_end_to_end_test {

using namespace widgettest;

namespace {

// Each test drives a whole TestApp holding one button: the helpers below push raw SDL events, and
// nothing reaches the widgets until Pump is called. The expectations then read the listener's log,
// the manager's state or the recorded drawing.
class WidgetEndToEnd : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Kiln::InstallWidgetManagerMaker();
        app = std::make_unique<apptest::TestApp>();
        app->Init();
        app->mRunning = true;
        // The pushed events carry this id to say which window they belong to. SDL_GetWindowID
        // returns 0 on failure, so the assertion below stops a run whose events would name no
        // window.
        windowId = SDL_GetWindowID(static_cast<SDL_Window*>(platform::sdl_window_of(app->mMainWindow.load())));
        ASSERT_NE(windowId, 0u);
        button.Resize(100, 100, 40, 20);
        app->mWidgetManager->AddChild(&button);
        Pump(*app);
    }
    void TearDown() override
    {
        // The button belongs to the fixture and outlives the application, so it is detached while
        // the manager still exists.
        app->mWidgetManager->RemoveChild(&button);
        app.reset();
        AppFixture::TearDown();
    }

    void Motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = x;
        e.motion.y = y;
        // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a
        // negative value on error. A failed assertion leaves only this helper, not the test that
        // called it.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // The caller supplies the click count that SDL would normally work out from timing, so a
    // double click needs no clock.
    void Button(bool down, Uint8 which, int clicks, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = which;
        e.button.clicks = static_cast<Uint8>(clicks);
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // Only the key symbol and the modifier state are filled in; the scancode stays zero. No text
    // input event follows, as SDL would send for real typing.
    void Key(bool down, SDL_Keycode key, Uint16 mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    platform::manual_clock clock{5000};
    RecordingParts graphics;
    widgettest::ButtonLog listener;
    Kiln::ButtonWidget button{5, &listener};
    std::unique_ptr<apptest::TestApp> app;
    Uint32 windowId = 0;
};

} // namespace

TEST_F(WidgetEndToEnd, AnSdlClickReachesTheButtonsListenerAndThePressShowsInTheFrame)
{
    // The button covers x 100 to 139 and y 100 to 119, so this point lies 10,5 inside it.
    Motion(110, 105);
    Button(true, SDL_BUTTON_LEFT, 1, 110, 105);
    Pump(*app);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"press 5 n1"}));
    ASSERT_TRUE(button.IsButtonDown());

    // The frame drawn while the button is held shows the pressed bevel: the
    // light edges at the bottom and the right.
    graphics.screen->ops.clear();
    app->DrawDirtyStuff();
    const auto& ops = graphics.screen->ops;
    // The lambda reads through a reference to the recorder's own vector, so after the later clear
    // and redraw it searches the new frame, not the pressed one.
    const auto has = [&](const std::string& op) { return std::find(ops.begin(), ops.end(), op) != ops.end(); };
    // The last row is 100 + 20 - 1 = 119 and the last column 100 + 40 - 1 = 139. The dark top edge
    // is 39 wide, one short of the full 40, which leaves the corner to the light right edge.
    EXPECT_TRUE(has("fill 100,119,40,1 255,255,255,255 clip 100,100,40,20"));
    EXPECT_TRUE(has("fill 139,100,1,20 255,255,255,255 clip 100,100,40,20"));
    EXPECT_TRUE(has("fill 100,100,39,1 0,0,0,255 clip 100,100,40,20"));

    Button(false, SDL_BUTTON_LEFT, 1, 110, 105);
    Pump(*app);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"press 5 n1", "click 5"}));

    graphics.screen->ops.clear();
    app->DrawDirtyStuff();
    // The top edge that was black while the button was held is white once it is released.
    EXPECT_TRUE(has("fill 100,100,39,1 255,255,255,255 clip 100,100,40,20"));
}

TEST_F(WidgetEndToEnd, SdlClickCountsBecomeTheButtonsClickCounts)
{
    Motion(120, 110);
    // All eight button events are queued before a single pump, so the log also proves that their
    // order survives. The second left press carries SDL's count 2 and logs n2; the right press
    // starts again at n1 and still ends in a click.
    Button(true, SDL_BUTTON_LEFT, 1, 120, 110);
    Button(false, SDL_BUTTON_LEFT, 1, 120, 110);
    Button(true, SDL_BUTTON_LEFT, 2, 120, 110);
    Button(false, SDL_BUTTON_LEFT, 2, 120, 110);
    Button(true, SDL_BUTTON_RIGHT, 1, 120, 110);
    Button(false, SDL_BUTTON_RIGHT, 1, 120, 110);
    Button(true, SDL_BUTTON_LEFT, 1, 300, 300); // elsewhere: nothing
    Button(false, SDL_BUTTON_LEFT, 1, 300, 300);
    Pump(*app);
    EXPECT_EQ(listener.log,
              (std::vector<std::string>{"press 5 n1", "click 5", "press 5 n2", "click 5", "press 5 n1", "click 5"}));
    EXPECT_EQ(app->mWidgetManager->heldButtons, 0);
    EXPECT_EQ(app->mWidgetManager->capturedWidget, nullptr);
}

TEST_F(WidgetEndToEnd, ControlKeysThroughTheWindowLayerAreTheEditCommands)
{
    TestClipboard clipboard;
    Kiln::EditWidget edit(2, nullptr);
    edit.Resize(10, 10, 200, 20);
    app->mWidgetManager->AddChild(&edit);
    app->mWidgetManager->SetFocusTo(&edit);
    clipboard.text = "pasted";

    // Control arrives as a key press of its own and also as the modifier on each letter.
    Key(true, SDLK_LCTRL, KMOD_LCTRL);
    Key(true, SDLK_v, KMOD_LCTRL);
    Key(false, SDLK_v, KMOD_LCTRL);
    Pump(*app);
    EXPECT_EQ(edit.text, L"pasted");

    edit.SetText(L"copy me");
    // Emptied so that the text found afterwards must come from the copy or the cut. Nothing
    // selects text in between, so the expected empty field relies on SetText leaving the whole
    // text selected.
    clipboard.text.clear();
    Key(true, SDLK_c, KMOD_LCTRL);
    Key(false, SDLK_c, KMOD_LCTRL);
    Key(true, SDLK_x, KMOD_LCTRL);
    Key(false, SDLK_x, KMOD_LCTRL);
    Pump(*app);
    EXPECT_EQ(clipboard.text, "copy me");
    EXPECT_EQ(edit.text, L"");
    Key(true, SDLK_z, KMOD_LCTRL);
    Key(false, SDLK_z, KMOD_LCTRL);
    Pump(*app);
    EXPECT_EQ(edit.text, L"copy me");
    // Released, Control makes letters letters again.
    Key(false, SDLK_LCTRL);
    Pump(*app);
    edit.SetText(L"");
    // The clipboard was last seen holding "copy me", so a paste set off by a Control key still
    // taken as held would show up in the field.
    Key(true, SDLK_v);
    Key(false, SDLK_v);
    Pump(*app);
    EXPECT_EQ(edit.text, L"");
    app->mWidgetManager->RemoveChild(&edit);
}

TEST_F(WidgetEndToEnd, OnATabletTheFocusedFieldDrivesTheSystemCaret)
{
    app->mTabletPC = true;
    Kiln::EditWidget edit(2, nullptr);
    edit.Resize(300, 2, 200, 20);
    app->mWidgetManager->AddChild(&edit);
    app->mWidgetManager->SetFocusTo(&edit);
    platform::caret_state caret = platform::get_caret_state();
    EXPECT_EQ(caret.owner, app->mMainWindow.load());
    EXPECT_TRUE(caret.visible);
    EXPECT_EQ(caret.position, (platform::point{300, 10})); // y clamped to 10

    edit.MoveTo(5000, 50);
    app->mWidgetManager->UpdateFrame();
    // The caret follows the move at the next UpdateFrame. An x of 5000 is held at 10 short of the
    // application's width, while y 50 passes unchanged.
    EXPECT_EQ(platform::get_caret_state().position, (platform::point{app->GetWidth() - 10, 50}));

    app->mWidgetManager->SetFocusTo(nullptr);
    // Giving up the focus also gives up the caret, which then has no owner.
    EXPECT_EQ(platform::get_caret_state().owner, nullptr);

    // Without a tablet the caret is left alone.
    app->mTabletPC = false;
    app->mWidgetManager->SetFocusTo(&edit);
    EXPECT_EQ(platform::get_caret_state().owner, nullptr);
    app->mWidgetManager->RemoveChild(&edit);
}

} // namespace widget_end_to_end_test
