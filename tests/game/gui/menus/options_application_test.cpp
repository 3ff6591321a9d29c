// The options' default side on the running application: the request for
// the 4:3 play area is the application's narrow-size switch, which the next
// screen mode switch applies.

#include <gtest/gtest.h>

#include <memory>

#include "game/gui/menus/OptionsScreen.h"
#include "platform/win/win_time.h"
#include "support/AppTestDoubles.h"

namespace options_application_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;

// Builds a real application per case and measures its window, so that the options are checked
// against what the switch really did. The fixture's wide and narrow sizes share the height 768,
// which leaves the width as the only difference between the two modes.
class OptionsApplicationOnApp : public apptest::AppFixture {
protected:
    std::unique_ptr<apptest::TestApp> MakeApp(bool narrow)
    {
        auto app = std::make_unique<apptest::TestApp>();
        app->mWidth = 1280;
        app->mHeight = 768;
        app->mNarrowWidth = 1024;
        app->mNarrowHeight = 768;
        // Set before Init(), so the first window already has the size that the case starts from.
        app->mUseNarrowSize = narrow;
        app->mWindowed = true;
        app->Init();
        return app;
    }
    static platform::rect Client(const Kiln::KilnAppBase& app)
    {
        platform::rect client;
        platform::get_client_rect(app.mMainWindow.load(), client);
        return client;
    }

    platform::manual_clock clock{5000};
};

TEST_F(OptionsApplicationOnApp, TheFourByThreeRequestTakesEffectAtTheNextModeSwitch)
{
    const struct {
        bool start_narrow;
        bool wants_4x3;
        platform::rect client;
        // The offset centres the narrow area in the full width: (1280 - 1024) / 2 = 128 across,
        // and 0 down because the heights are equal.
        std::pair<int, int> offset;
    } cases[] = {
        {false, true, {0, 0, 1024, 768}, {128, 0}},
        {true, false, {0, 0, 1280, 768}, {0, 0}},
        {true, true, {0, 0, 1024, 768}, {128, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start_narrow ? "from 4:3" : "from wide");
        auto app = MakeApp(c.start_narrow);
        kv::OptionsApplication& options = kv::options_application();
        EXPECT_EQ(options.wide_screen(), !c.start_narrow);
        options.set_wants_4x3_area(c.wants_4x3);
        EXPECT_EQ(options.wide_screen(), !c.start_narrow) << "nothing changes before the window is made again";
        options.switch_screen_mode(true);
        EXPECT_EQ(options.wide_screen(), !c.wants_4x3);
        EXPECT_EQ(Client(*app), c.client);
        EXPECT_EQ(app->GetScreenOffset(), c.offset);
        EXPECT_EQ(app->GetWidth(), 1280) << "the content keeps its full width";
    }
}

} // namespace

} // namespace options_application_test
