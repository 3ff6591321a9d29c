// The jump dialog of a playing recording: the typed time, the target it
// sets, the time kept in the registry, and input that reaches the dialog
// but never the replayed run's widgets.

#include <algorithm>
#include <limits>

#include "framework/core/demo/DemoJumpDialog.h"
#include "support/AppTestDoubles.h"
#include "support/FakeRegistry.h"
#include "support/framework/core/widget_test_support.h"

namespace demo_jump_dialog_test {

using namespace apptest;
using namespace platform;

namespace {

// The fixture gives the app only the part after SOFTWARE in mRegKey, so the two have to change
// together.
constexpr char kKey[] = "SOFTWARE\\Studio\\Product";

TEST(DemoJumpTime, PartsFoldIntoSeconds)
{
    // The total so far is multiplied by 60 before each part is added, however many parts there
    // are: 1:2:3:4 is ((1 * 60 + 2) * 60 + 3) * 60 + 4 = 223384. Blanks in front are skipped, a
    // sign is taken, and a part ends at its first character that is no digit, so 7x counts as 7
    // and a as 0.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"0:10", 10},  {"1:30", 90}, {"2:0:5", 7205}, {"45", 45},          {"", 0}, {"::", 0}, {" 7x:3", 423},
        {"-1:0", -60}, {"+2", 2},    {"a:b", 0},      {"1:2:3:4", 223384},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(Kiln::ParseDemoJumpTime(text), seconds) << text;
    // Saturates instead of overflowing.
    EXPECT_GT(Kiln::ParseDemoJumpTime("99999999999999999999999"), 0);
    // Fifteen parts reach about 9 * 60^14, far beyond 64 bits, so the multiplying has to saturate
    // as well as the reading of digits.
    EXPECT_GT(Kiln::ParseDemoJumpTime("9:9:9:9:9:9:9:9:9:9:9:9:9:9:9"), 0);
}

TEST(DemoJumpTime, TheTargetLiesTheTimePlusASecondBeforeTheEnd)
{
    // The length minus (time + 1) * 1000 / milliseconds a step: 5000 - 11000 / 10 = 3900. The
    // division drops its remainder, and a step time of 0 counts as 1.
    EXPECT_EQ(Kiln::DemoJumpTarget(5000, 10, 10), 3900);
    EXPECT_EQ(Kiln::DemoJumpTarget(5000, 0, 10), 4900);
    EXPECT_EQ(Kiln::DemoJumpTarget(100000, 90, 16), 100000 - 91 * 1000 / 16);
    EXPECT_EQ(Kiln::DemoJumpTarget(5000, 10, 0), 5000 - 11000); // no division by zero
    // The target may go below zero, but it is held at the smallest 32-bit number.
    EXPECT_EQ(Kiln::DemoJumpTarget(5000, std::int64_t{1} << 40, 1), std::numeric_limits<std::int32_t>::min());
}

class JumpDialog : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app = std::make_unique<TestApp>();
        app->Demo().SetFileName(Folder() + "/unused.dmo");
        app->Init();
        app->mRegKey = "Studio\\Product";
        PlayOfLength(5000);
        app->Clock().SetFrameTime(10);
    }
    void TearDown() override
    {
        // Playback ends while the app still exists, and the app goes before the base fixture takes
        // down what it set up.
        app->Demo().EndPlayback();
        app.reset();
        AppFixture::TearDown();
    }

    // A recording of this many update steps plays.
    void PlayOfLength(std::int32_t length)
    {
        Kiln::DemoFileContents recording;
        recording.demoLength = length;
        app->Demo().StartPlaying(Kiln::Buffer(), recording);
    }
    // Input has to be queued before ShowDemoJumpDialog is called, as that call returns only when
    // the dialog is done.
    void Post(std::uint32_t message, wparam_t wparam = 0, lparam_t lparam = 0)
    {
        post_message(app->mMainWindow.load(), message, wparam, lparam);
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            Post(WM_CHAR, static_cast<wparam_t>(c));
    }
    void Key(int key) { Post(WM_KEYDOWN, static_cast<wparam_t>(key)); }
    std::string Stored()
    {
        auto it = registry.values.find({kKey, "DemoJumpTime"});
        return it == registry.values.end() ? "(none)" : std::string(it->second.data.begin(), it->second.data.end());
    }
    // Looks for the text with its quotes, as drawing operations are recorded, so "Ok" does not
    // match a longer text that contains it.
    bool ScreenShows(const std::string& text) const
    {
        const auto& ops = graphics.screen->ops;
        return std::any_of(ops.begin(), ops.end(),
                           [&](const std::string& op) { return op.find("\"" + text + "\"") != std::string::npos; });
    }

    platform::manual_clock clock{5000};
    widgettest::RecordingParts graphics;
    FakeRegistry registry;
    // Declared last and so destroyed first, while the doubles above still exist.
    std::unique_ptr<TestApp> app;
};

} // namespace

TEST_F(JumpDialog, ATypedTimeSetsTheTargetAndIsKept)
{
    Type("0:10");
    Key(13);
    EXPECT_EQ(Kiln::ShowDemoJumpDialog(), Kiln::DemoJumpDialog::kOk);
    EXPECT_EQ(app->Demo().FastForwardTarget(), 3900);
    EXPECT_EQ(Stored(), std::string("0:10", 5)); // with its terminating zero
    const auto kept = registry.values.find({kKey, "DemoJumpTime"});
    ASSERT_NE(kept, registry.values.end());
    EXPECT_EQ(kept->second.type, Kiln::REGISTRY_SZ);
    EXPECT_TRUE(ScreenShows("Jump To Time"));
    EXPECT_TRUE(ScreenShows("Ok"));
    EXPECT_TRUE(ScreenShows("Cancel"));
    // The replayed run's widgets saw none of it, and the tool is closed.
    EXPECT_TRUE(parts.widgets->chars.empty());
    EXPECT_TRUE(parts.widgets->keysDown.empty());
    EXPECT_FALSE(app->Demo().IsToolOpen());
    EXPECT_TRUE(app->IsPlayingDemo());
}

TEST_F(JumpDialog, TheKeptTimeIsOfferedSelected)
{
    registry.SetString(kKey, "DemoJumpTime", std::string("1:30", 5));
    PlayOfLength(20000);
    // Enter alone accepts the offered 1:30; 91 seconds at 10 ms a step are 9100 steps.
    Key(13);
    EXPECT_EQ(Kiln::ShowDemoJumpDialog(), Kiln::DemoJumpDialog::kOk);
    EXPECT_EQ(app->Demo().FastForwardTarget(), 20000 - 9100);

    // Typing replaces the whole offered text.
    Type("5");
    Key(13);
    EXPECT_EQ(Kiln::ShowDemoJumpDialog(), Kiln::DemoJumpDialog::kOk);
    // Six seconds at 10 ms a step are 600 steps. Had the 5 been added to 1:30 instead of replacing
    // it, the target would lie elsewhere.
    EXPECT_EQ(app->Demo().FastForwardTarget(), 20000 - 600);
    EXPECT_EQ(Stored(), std::string("5", 2));
}

TEST_F(JumpDialog, EscapeCancelsAndClosingEndsTheProgram)
{
    Type("0:10");
    Key(27);
    EXPECT_EQ(Kiln::ShowDemoJumpDialog(), Kiln::DemoJumpDialog::kCancel);
    EXPECT_EQ(app->Demo().FastForwardTarget(), 0);
    EXPECT_EQ(Stored(), "(none)");

    Type("0:10");
    // Closing returns the same result as cancelling, so the two flags on the app are what tells
    // them apart here.
    Post(WM_CLOSE);
    EXPECT_EQ(Kiln::ShowDemoJumpDialog(), Kiln::DemoJumpDialog::kCancel);
    EXPECT_EQ(app->Demo().FastForwardTarget(), 0);
    EXPECT_TRUE(app->mCloseRequested);
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(JumpDialog, TheOkButtonTakesAClick)
{
    // A dialog laid out like the one shown finds the button.
    Kiln::DemoJumpDialog twin;
    // Has to be the size the shown dialog is centred in, or the button would lie elsewhere and the
    // click would miss.
    twin.Center(640, 480);
    const Kiln::IntRect ok(twin.yesButton->x, twin.yesButton->y, twin.yesButton->width, twin.yesButton->height);
    ASSERT_GT(ok.width, 0);
    ASSERT_GT(ok.height, 0);
    const lparam_t at = make_lparam(ok.x + ok.width / 2, ok.y + ok.height / 2);
    Type("0:10");
    Post(WM_MOUSEMOVE, 0, at);
    Post(WM_LBUTTONDOWN, 0, at);
    Post(WM_LBUTTONUP, 0, at);
    Post(WM_CLOSE); // ends the wait should the click go astray
    app->mCursorNum = 7;
    EXPECT_EQ(Kiln::ShowDemoJumpDialog(), Kiln::DemoJumpDialog::kOk);
    EXPECT_EQ(app->Demo().FastForwardTarget(), 3900);
    EXPECT_TRUE(parts.widgets->downs.empty());
    EXPECT_EQ(app->mCursorNum, 7); // the replayed run's cursor, whatever the dialog showed
}

TEST_F(JumpDialog, OnlyAPlayingRecordingJumps)
{
    app->Demo().EndPlayback();
    Type("0:10");
    Key(13);
    // Without playback the call returns -1 and draws no dialog, although an accepting key is
    // waiting.
    EXPECT_EQ(Kiln::ShowDemoJumpDialog(), -1);
    EXPECT_EQ(app->Demo().FastForwardTarget(), 0);
    EXPECT_FALSE(ScreenShows("Jump To Time"));
}

} // namespace demo_jump_dialog_test
