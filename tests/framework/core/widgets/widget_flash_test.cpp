// The Flash widget without a Flash player: loading fails and is logged, the
// movie is reported ended once at the first unpaused update, pausing nests,
// and the widget keeps its drawing and mouse behaviour.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/widgets/FlashWidget.h"
#include "support/ErrorLogCapture.h"
#include "support/framework/core/widget_test_support.h"
#include "talvo/File.h"
#include "talvo/Log.h"

namespace widget_flash_test {

using namespace widgettest;
using Kiln::FlashWidget;

namespace {

// Turns each callback into one line, such as "ended 5", so that a test can check order, id and
// number of calls together.
class RecordingFlashListener : public Kiln::FlashListener {
public:
    void OnFlashAnimEnded(int id) override { log.push_back("ended " + std::to_string(id)); }
    void OnFlashCommand(int id, const std::string& command, const std::string& args) override
    {
        log.push_back("command " + std::to_string(id) + " " + command + " " + args);
    }
    std::vector<std::string> log;
};

// The movie is driven only through the manager's UpdateFrame, so each test decides when the widget
// may report its end. The destructor detaches the widget before the members are destroyed.
class Flash : public ::testing::Test {
protected:
    Flash()
    {
        manager.SetMouseMapping({0, 0, 400, 300}, {0, 0, 400, 300});
        flash.Resize(10, 20, 100, 50);
        manager.AddChild(&flash);
    }
    ~Flash() override { manager.RemoveChild(&flash); }

    RecordingParts graphics;
    RecordingFlashListener listener;
    CursorManager manager;
    FlashWidget flash{5, &listener};
};

using testsupport::ErrorLogCapture;

} // namespace

TEST_F(Flash, LoadingAMovieFailsAsWithoutTheControlAndIsLogged)
{
    ErrorLogCapture capture;
    EXPECT_FALSE(flash.LoadMovie("intro.swf"));
    EXPECT_EQ(flash.state, FlashWidget::STATE_STOPPED);
    EXPECT_NE(capture.Text().find("Flash not available"), std::string::npos);
}

TEST_F(Flash, TheFirstUpdateReportsTheEndOnce)
{
    // The result is ignored on purpose of the scenario: the load fails, yet the end must still be
    // reported so that a listener waiting for it can go on.
    flash.LoadMovie("intro.swf");
    manager.UpdateFrame();
    EXPECT_EQ(listener.log, std::vector<std::string>{"ended 5"});
    EXPECT_EQ(flash.state, FlashWidget::STATE_FINISHED);
    manager.UpdateFrame();
    manager.UpdateFrame();
    EXPECT_EQ(listener.log.size(), 1u);

    // Finished stays finished across pausing.
    flash.Pause();
    // A pause counts up but must not move a finished movie to another state, or the unpause could
    // start it again and report a second end.
    EXPECT_EQ(flash.state, FlashWidget::STATE_FINISHED);
    flash.Unpause();
    EXPECT_EQ(flash.state, FlashWidget::STATE_FINISHED);
    manager.UpdateFrame();
    EXPECT_EQ(listener.log.size(), 1u);
}

TEST_F(Flash, WhilePausedTheEndWaitsForTheUnpause)
{
    // Two pauses need two unpauses. After the first one the count is still 1, so the update
    // reports nothing and the state stays stopped; the second brings it to 0 and sets playing, and
    // the end follows at the next update, not within Unpause.
    flash.Pause();
    flash.Pause();
    manager.UpdateFrame();
    flash.Unpause();
    manager.UpdateFrame();
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(flash.state, FlashWidget::STATE_STOPPED);
    flash.Unpause();
    EXPECT_EQ(flash.state, FlashWidget::STATE_PLAYING);
    manager.UpdateFrame();
    EXPECT_EQ(listener.log, std::vector<std::string>{"ended 5"});

    // More unpauses than pauses leave the count at zero.
    flash.Unpause();
    // The count stops at zero. Were it to fall to -1, the next Pause would only bring it back to 0
    // and pause nothing.
    EXPECT_EQ(flash.pauseCount, 0);
}

TEST_F(Flash, TheWidgetPausesItselfWhileTheApplicationLacksTheFocus)
{
    manager.appHasFocus = false;
    manager.UpdateFrame();
    // The second update without focus must not pause again. The flag pausedForFocus remembers that
    // the widget's own pause is already counted, so one returning focus can undo it.
    manager.UpdateFrame();
    EXPECT_EQ(flash.pauseCount, 1);
    EXPECT_TRUE(flash.pausedForFocus);
    EXPECT_TRUE(listener.log.empty());
    manager.appHasFocus = true;
    manager.UpdateFrame();
    // One update does both steps: it takes back the widget's own pause and, now unpaused, reports
    // the end.
    EXPECT_EQ(flash.pauseCount, 0);
    EXPECT_FALSE(flash.pausedForFocus);
    EXPECT_EQ(listener.log, std::vector<std::string>{"ended 5"});

    // Without auto pause the focus does not matter.
    FlashWidget other(6, &listener);
    // Set before the first update, so this widget reports its end although the application has no
    // focus.
    other.autoPause = false;
    manager.AddChild(&other);
    manager.appHasFocus = false;
    manager.UpdateFrame();
    EXPECT_EQ(listener.log.back(), "ended 6");
    manager.RemoveChild(&other);

    // Made while the application lacked the focus, the widget starts as
    // paused for it: the return of the focus unpauses nothing that was not
    // paused.
    FlashWidget late(7, &listener);
    // The flag is set while the count is 0. When the focus returns, the flag is cleared and the
    // count stays at 0.
    late.pausedForFocus = true;
    manager.AddChild(&late);
    manager.appHasFocus = true;
    manager.UpdateFrame();
    EXPECT_EQ(late.pauseCount, 0);
    EXPECT_FALSE(late.pausedForFocus);
    EXPECT_EQ(listener.log.back(), "ended 7");
    manager.RemoveChild(&late);
}

TEST_F(Flash, TheUpdateSkipsTheWidgetUpdateAndInvalidatesEveryTime)
{
    manager.UpdateFrame();
    // The widget's own update replaces the general one, so the fields that one would maintain keep
    // their initial values.
    EXPECT_EQ(flash.updateCount, 0);
    EXPECT_FALSE(flash.activated);
    // Cleared by hand so that the next update has to set it again, even though the movie has
    // already finished.
    flash.dirty = false;
    manager.UpdateFrame();
    EXPECT_TRUE(flash.dirty);

    EXPECT_EQ(Rect(flash.dirtyRect), "10,20,100,50");
    flash.Resize(0, 0, 30, 40);
    // The rectangle is replaced, not joined with the old one: the union of 10,20,100,50 and
    // 0,0,30,40 would be 0,0,110,70.
    EXPECT_EQ(Rect(flash.dirtyRect), "0,0,30,40");
    flash.dirtyRect = {};
    flash.SysColorsChangedTree();
    EXPECT_EQ(Rect(flash.dirtyRect), "0,0,30,40");
}

TEST_F(Flash, DrawContentPaintsTheBackgroundAndThePicture)
{
    auto log = std::make_shared<DrawLog>();
    RecordingGraphics g(log, nullptr, 1000, 1000);
    // With no image and the default background colour neither call records anything.
    flash.Draw(&g);
    flash.DrawContent(&g);
    EXPECT_TRUE(log->ops.empty());

    TestImage picture{"logo", 64, 32};
    flash.backgroundColor = Kiln::Color(1, 2, 3, 4);
    // The drawing doubles work with TestImage, hence the cast; the name "logo" is what identifies
    // the picture in the log. The background is filled before the image each time.
    flash.image = reinterpret_cast<Kiln::Image*>(&picture);
    flash.DrawContent(&g);
    flash.imageSrcRect = {8, 0, 16, 0}; // no height: the whole image
    flash.DrawContent(&g);
    flash.imageSrcRect = {8, 0, 16, 16};
    flash.DrawContent(&g);
    EXPECT_EQ(log->ops, (std::vector<std::string>{
                            "fill 0,0,100,50 1,2,3,4 clip 0,0,1000,1000",
                            "image logo at 0,0 clip 0,0,1000,1000",
                            "fill 0,0,100,50 1,2,3,4 clip 0,0,1000,1000",
                            "image logo at 0,0 clip 0,0,1000,1000",
                            "fill 0,0,100,50 1,2,3,4 clip 0,0,1000,1000",
                            "image logo [8,0,16,16] at 0,0 clip 0,0,1000,1000",
                        }));
}

TEST_F(Flash, LeavingTheWidgetRestoresThePointer)
{
    // The point 50,40 lies inside the widget, which covers 10,20 to 110,70. Moving and clicking
    // there sets no cursor; leaving for 300,200 sets cursor 0.
    manager.HandleMouseMove(50, 40);
    manager.HandleMouseDown(50, 40, -1);
    manager.HandleMouseUp(50, 40, -1);
    EXPECT_TRUE(manager.TakeCursors().empty());
    manager.HandleMouseMove(300, 200);
    EXPECT_EQ(manager.TakeCursors(), std::vector<int>{0});
    EXPECT_FALSE(flash.usingControlCursor);
}

} // namespace widget_flash_test
