// A click made with the SDL mouse reaches a button's listener through the
// window layer, the application's queued input and the widget manager, and
// the pressed button is what the next frame draws.

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/AppTestDoubles.h"
#include "framework/core/widgets/ButtonWidget.h"
#include "widget_test_support.h"

using namespace widgettest;

namespace {

// Both callbacks write to one log, so a test checks the order of presses and clicks as well as
// their arguments: a press with id 5 and count 2 is logged as "press 5 n2".
class Listener : public Kiln::ButtonListener {
public:
    void OnButtonPressCount(int id, int count) override
    {
        log.push_back("press " + std::to_string(id) + " n" + std::to_string(count));
    }
    void OnButtonClick(int id) override { log.push_back("click " + std::to_string(id)); }
    std::vector<std::string> log;
};

class WidgetEndToEnd : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Kiln::InstallWidgetManagerMaker();
        app = std::make_unique<apptest::TestApp>();
        app->Init();
        app->mRunning = true;
        // The SDL events pushed below carry this id to name their target window. SDL_GetWindowID
        // gives 0 on failure, which the next line rules out.
        windowId = SDL_GetWindowID(static_cast<SDL_Window*>(platform::sdl_window_of(app->mMainWindow.load())));
        ASSERT_NE(windowId, 0u);
        // The button covers x 100 to 139 and y 100 to 119, so clicks at 110,105 and 120,110 hit it
        // and one at 300,300 misses.
        button.Resize(100, 100, 40, 20);
        app->mWidgetManager->AddChild(&button);
        Pump(*app);
    }
    void TearDown() override
    {
        // The button is a fixture member that outlives the app, so it is taken out of the manager
        // while the manager still exists.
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
        // SDL_PushEvent gives 1 when the event is queued, 0 when a filter drops it and a negative
        // number on error.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Button(bool down, Uint8 which, int clicks, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = which;
        // The caller gives the click count, so a double click here does not depend on the time
        // between two events.
        e.button.clicks = static_cast<Uint8>(clicks);
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    platform::manual_clock clock{5000};
    RecordingParts graphics;
    Listener listener;
    Kiln::ButtonWidget button{5, &listener};
    std::unique_ptr<apptest::TestApp> app;
    Uint32 windowId = 0;
};

} // namespace

TEST_F(WidgetEndToEnd, AnSdlClickReachesTheButtonsListenerAndThePressShowsInTheFrame)
{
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
    // ops refers to the recorder's own list and is captured by reference, so the lambda can be
    // used again after the list is cleared for the second frame.
    const auto has = [&](const std::string& op) { return std::find(ops.begin(), ops.end(), op) != ops.end(); };
    // The numbers are x, y, width and height: the bottom edge is row 100 + 20 - 1 = 119, the right
    // edge column 100 + 40 - 1 = 139.
    EXPECT_TRUE(has("fill 100,119,40,1 255,255,255,255 clip 100,100,40,20"));
    EXPECT_TRUE(has("fill 139,100,1,20 255,255,255,255 clip 100,100,40,20"));
    EXPECT_TRUE(has("fill 100,100,39,1 0,0,0,255 clip 100,100,40,20"));

    Button(false, SDL_BUTTON_LEFT, 1, 110, 105);
    Pump(*app);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"press 5 n1", "click 5"}));

    graphics.screen->ops.clear();
    app->DrawDirtyStuff();
    EXPECT_TRUE(has("fill 100,100,39,1 255,255,255,255 clip 100,100,40,20"));
}

TEST_F(WidgetEndToEnd, SdlClickCountsBecomeTheButtonsClickCounts)
{
    Motion(120, 110);
    Button(true, SDL_BUTTON_LEFT, 1, 120, 110);
    Button(false, SDL_BUTTON_LEFT, 1, 120, 110);
    Button(true, SDL_BUTTON_LEFT, 2, 120, 110);
    Button(false, SDL_BUTTON_LEFT, 2, 120, 110);
    Button(true, SDL_BUTTON_RIGHT, 1, 120, 110);
    Button(false, SDL_BUTTON_RIGHT, 1, 120, 110);
    Button(true, SDL_BUTTON_LEFT, 1, 300, 300); // elsewhere: nothing
    Button(false, SDL_BUTTON_LEFT, 1, 300, 300);
    Pump(*app);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"press 5 n1", "click 5", "press 5 n2", "click 5", "press 5 n1",
                                                       "click 5"}));
    // After the last release no button may stay held and no widget may keep the capture.
    EXPECT_EQ(app->mWidgetManager->heldButtons, 0);
    EXPECT_EQ(app->mWidgetManager->capturedWidget, nullptr);
}
