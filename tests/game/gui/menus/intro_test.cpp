// The main menu's frame: the control that shows an intro, a loading
// progress or the background (skips, the finished callback, the first
// frame), and the intro loader on the main thread and on its own thread.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/gui/menus/BaseMainMenuScreen.h"
#include "support/game/gui/game_gui_fixture.h"

namespace intro_test {

namespace {

using namespace gamegui;

// Drives a background-and-intro control and an intro loader with doubles that write to one string
// log. LoggedIntro and LoggedPicture hold the fixture's log by reference, so the order of its
// entries is the order in which the control drew and updated them. The tests hand the doubles to
// the control, step it by draws, advances or presses, then compare the log and the callback count.
// The loader test counts calls of a load function, first on the calling thread and then on the
// loader's own.
class LoggedIntro : public gui::BaseIntro {
public:
    LoggedIntro(float length, std::vector<std::string>& log) : length_(length), log_(log) {}
    void update(float seconds) override { time_ += seconds; }
    void draw(Kiln::Graphics&) override { log_.push_back("intro"); }
    // With a length of 0.05, 0.06 s of updates report a surplus of 0.01. past_end may be null when
    // the caller wants just the yes or no.
    bool is_finished(float* past_end) override
    {
        if (time_ < length_)
            return false;
        if (past_end)
            *past_end = time_ - length_;
        return true;
    }
    bool on_click(bool has_background) override { return has_background; }

private:
    float length_;
    float time_ = 0;
    std::vector<std::string>& log_;
};

// Both interfaces are implemented so that one object can be passed to set_progress() in both
// roles.
class LoggedPicture : public talvo::kiln_game::BaseRenderable, public talvo::kiln_game::BaseProgressRenderable {
public:
    LoggedPicture(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    // std::to_string rounds to six decimals before the cut to four characters, so a float surplus
    // of 0.0099999 is logged as 0.01, not 0.00.
    void update(float seconds) override { log_.push_back(name_ + " update " + std::to_string(seconds).substr(0, 4)); }
    void draw(Kiln::Graphics&) override { log_.push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class IntroControl : public GameGuiFixture {
protected:
    void DrawOnce()
    {
        auto picture = guitest::BlankImage(8, 8);
        Kiln::ImageGraphics g(picture.get());
        control.on_draw(&g);
    }
    // Members die in reverse order, so the log goes before the control and the doubles it may
    // still hold; those must not log from a destructor.
    gui::MenuIntroBackgoundControl control;
    std::vector<std::string> log;
    int finished = 0;
};

TEST_F(IntroControl, TheBackgroundIsDrawnOnceUnderTheIntroThenTheIntroEndsOnce)
{
    control.set_finished_callback([this] { ++finished; });
    control.set_intro(std::make_shared<LoggedIntro>(0.05f, log));
    control.set_background(std::make_shared<LoggedPicture>("background", log));
    EXPECT_EQ(finished, 0) << "an intro plays";
    DrawOnce();
    DrawOnce();
    EXPECT_EQ(log, (std::vector<std::string>{"background", "intro", "intro"}));
    log.clear();
    control.advance(0.04f);
    EXPECT_EQ(finished, 0);
    // 0.04 + 0.02 passes the intro's 0.05 s by 0.01, and that rest reaches the background within
    // the same call.
    control.advance(0.02f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(control.intro(), nullptr);
    EXPECT_TRUE(control.shows_background_only());
    EXPECT_EQ(log, (std::vector<std::string>{"background update 0.01"})) << "the time past the end";
}

TEST_F(IntroControl, ABackgroundWithoutAnIntroFinishesAtOnceAndAProgressOfZeroShowsIt)
{
    auto progress = std::make_shared<LoggedPicture>("progress", log);
    control.set_finished_callback([this] { ++finished; });
    control.set_progress(progress, progress);
    DrawOnce();
    EXPECT_TRUE(log.empty()) << "progress 0 and no background";
    control.set_background(std::make_shared<LoggedPicture>("background", log));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(control.shows_background_only()) << "the background drops the progress";
    DrawOnce();
    EXPECT_EQ(log, std::vector<std::string>{"background"});
}

TEST_F(IntroControl, AClickSkipsTheIntroOnlyOverABackground)
{
    control.set_finished_callback([this] { ++finished; });
    control.set_intro(std::make_shared<LoggedIntro>(10, log));
    talvo::kiln::SelectPressEvent press(nullptr);
    EXPECT_TRUE(control.filter_event(press).get());
    EXPECT_TRUE(control.process_event(press).get()) << "swallowed";
    EXPECT_NE(control.intro(), nullptr) << "no background: the intro goes on";
    // The background arrives while the intro plays, so the callback waits until the next press
    // ends it.
    control.set_background(std::make_shared<LoggedPicture>("background", log));
    EXPECT_EQ(finished, 0);
    control.process_event(press);
    EXPECT_EQ(control.intro(), nullptr);
    EXPECT_EQ(finished, 1);
}

TEST(IntroLoader, LoadsHereOrOnItsOwnThreadAndResets)
{
    int loads = 0;
    auto load = [&loads](const std::string& path) {
        ++loads;
        EXPECT_EQ(path, "data_en/animations/intro/intro.a3d");
        return std::shared_ptr<talvo::kiln::a3d::Animation>();
    };
    gui::MainIntroSimpleLoader here("data_en/animations/intro/intro.a3d", load);
    EXPECT_FALSE(here.is_loaded());
    EXPECT_EQ(here.intro(), nullptr);
    here.load();
    EXPECT_TRUE(here.is_loaded());
    ASSERT_NE(here.intro(), nullptr);
    EXPECT_TRUE(here.intro()->is_finished(nullptr)) << "a missing animation has a play time of 0";
    here.reset();
    EXPECT_FALSE(here.is_loaded());
    EXPECT_EQ(here.path(), "");

    gui::MainIntroSimpleLoader threaded("data_en/animations/intro/intro.a3d", load);
    threaded.start();
    threaded.start();
    // The load runs on the other thread, so the test polls until the result is there.
    while (!threaded.is_loaded())
        std::this_thread::yield();
    EXPECT_NE(threaded.intro(), nullptr);
    threaded.reset();
    // One load came from here.load(), the other from the pair of start() calls.
    EXPECT_EQ(loads, 2) << "a second start while running starts nothing";
}

} // namespace

} // namespace intro_test
