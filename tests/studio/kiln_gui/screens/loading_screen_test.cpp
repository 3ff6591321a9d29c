// The loading screen: the groups handed to the group resource manager, the
// estimate, the shown progress that follows the real one smoothly and never
// runs ahead of it, the end of loading (at once when nothing is to load),
// the completion function called once, the bars it draws, and what it does
// to input recording and the main thread.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/win/win_time.h"
#include "studio/kiln_gui/screens/GrmLoadingScreen.h"
#include "studio/kiln_gui/screens/ScreenEffect.h"
#include "support/studio/kiln_gui/screen_fixture.h"

namespace loading_screen_test {

namespace {

using namespace guitest;
using talvo::kiln::GrmLoadingScreen;

class LoggingLoadingScreen : public GrmLoadingScreen {
 public:
  explicit LoggingLoadingScreen(Log& log) : log_(log) {}
  void on_estimate(float seconds, int jobs) override {
    log_.push_back("estimate(" + std::to_string(seconds) + "," + std::to_string(jobs) + ")");
  }
  void on_progress(float shown) override { progress.push_back(shown); }
  std::shared_ptr<talvo::kiln::ScreenEffect> create_pop_effect() override { return pop; }

  std::vector<float> progress;
  std::shared_ptr<talvo::kiln::ScreenEffect> pop;

 private:
  Log& log_;
};

// Runs while its count lasts.
class CountedEffect : public talvo::kiln::ScreenEffect {
 public:
  CountedEffect(talvo::kiln::BasicScreen* screen, int runs) : ScreenEffect(screen), runs_(runs) {}
  bool running() override { return runs_-- > 0; }

 private:
  int runs_;
};

class LoadingScreenTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    app->Clock().SetUpdateStep(100);
  }

  // A group of count members, each 1 ms by estimate.
  void MakeGroup(const std::string& name, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string file = name + std::to_string(i);
      loader->files[file] = 10;
      grm->get_group(name)->add_resource(grmtest::kType, file, "");
    }
  }
  std::shared_ptr<LoggingLoadingScreen> Loading(const std::set<std::string>& groups) {
    auto screen = std::make_shared<LoggingLoadingScreen>(log);
    screen->set_groups(groups);
    screen->set_done([this] { log.push_back("done"); });
    return screen;
  }
  // Takes count jobs off the urgent queue.
  void Load(int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(grm->loader(*flags));
  }

  platform::manual_clock clock{10000};
  std::shared_ptr<grmtest::ManualGrm::LoaderFlags> flags =
      std::make_shared<grmtest::ManualGrm::LoaderFlags>();
};

TEST_F(LoadingScreenTest, LoadedGroupsCloseTheScreenAndCallDoneAtTheStartBeforeTheEstimate) {
  UseGrm();
  auto below = std::make_shared<ProbeScreen>("below", log);
  system->push(below);
  auto loading = Loading({"empty", "never_named"});
  system->push(loading);
  Step();
  EXPECT_EQ(log,
            (Log{"below.before_show", "below.start_push_effect", "done", "estimate(0.000000,0)"}));
  EXPECT_EQ(system->top(), below);
  EXPECT_TRUE(loading->progress.empty());
}

TEST_F(LoadingScreenTest, TheEstimateIsTheManagersTimePerThreadInSeconds) {
  UseGrm(1);
  MakeGroup("g", 2000);
  auto loading = Loading({"g"});
  system->push(loading);
  Step();
  EXPECT_EQ(Only(log, "estimate"), Log{"estimate(2.000000,2000)"});
  EXPECT_FLOAT_EQ(loading->duration(), 2.0f);
  EXPECT_EQ(loading->load_groups(), std::set<std::string>{"g"});
}

TEST_F(LoadingScreenTest, TheShownProgressCatchesUpWithAJumpAndNeverRunsAhead) {
  UseGrm(1);
  grm->register_flags(flags);
  MakeGroup("g", 2000);
  auto loading = Loading({"g"});
  system->push(loading);
  Step();
  ASSERT_FLOAT_EQ(loading->shown(), 0.0f);  // the first update saw nothing loaded
  Load(1000);
  Step();
  // 0.5 > 0 * 1.2: the display speeds up, then takes one step.
  const float duration = 2.0f / 1.1f;
  EXPECT_FLOAT_EQ(loading->duration(), duration);
  EXPECT_FLOAT_EQ(loading->shown(), 0.1f / duration);

  bool caught_up = false;
  for (int i = 0; i < 100 && !caught_up; ++i) {
    const float shown_before = loading->shown();
    const float duration_before = loading->duration();
    Step();
    if (loading->shown() != 0.5f) continue;
    caught_up = true;
    const float sped_up = 0.5f > shown_before * 1.2f ? duration_before / 1.1f : duration_before;
    EXPECT_FLOAT_EQ(loading->duration(), sped_up * 1.1f);
  }
  ASSERT_TRUE(caught_up);
  Step(3);
  EXPECT_FLOAT_EQ(loading->shown(), 0.5f);
  EXPECT_FLOAT_EQ(loading->progress.back(), 0.5f);
  EXPECT_TRUE(Only(log, "done").empty());
}

TEST_F(LoadingScreenTest, AFullDisplayAndAnIdleManagerEndTheLoadingOnce) {
  UseGrm(4);
  grm->register_flags(flags);
  MakeGroup("g", 2);
  auto below = std::make_shared<ProbeScreen>("below", log);
  system->push(below);
  auto loading = Loading({"g"});
  loading->pop = std::make_shared<CountedEffect>(loading.get(), 3);
  system->push(loading);
  Step();
  grm->drain(*flags);
  ASSERT_TRUE(grm->is_idle());
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(Only(log, "done"), Log{"done"});
  EXPECT_EQ(system->top(), below);
  EXPECT_FLOAT_EQ(loading->shown(), 1.0f);
}

TEST_F(LoadingScreenTest, WhileOnTheStackInputRecordingWaitsAndEveryUpdateSleeps) {
  UseGrm(1);
  MakeGroup("g", 2000);
  auto below = std::make_shared<ProbeScreen>("below", log);
  system->push(below);
  auto loading = Loading({"g"});
  system->push(loading);
  Step();
  EXPECT_TRUE(app->Demo().IsSuspended());
  const std::uint64_t sleeps = clock.sleep_count();
  const std::uint64_t slept = clock.slept_ms();
  Step(3);
  EXPECT_EQ(clock.sleep_count() - sleeps, 3u);
  EXPECT_EQ(clock.slept_ms() - slept, 30u);
  loading->close();
  Step();
  EXPECT_FALSE(app->Demo().IsSuspended());
}

TEST_F(LoadingScreenTest, TheBarsShowTheShownAndTheRealProgress) {
  UseGrm(1);
  grm->register_flags(flags);
  MakeGroup("g", 2000);
  auto loading = Loading({"g"});
  system->push(loading);
  Step();
  EXPECT_EQ(loading->control().dimensions(), Dimensions2<int>(800, 600));
  Load(1000);
  Step();
  const float shown = loading->shown();
  auto image = BlankImage(800, 600);
  {
    Kiln::ImageGraphics g(image.get());
    loading->draw(&g);
  }
  const int white = static_cast<int>(800 * shown + 0.5f);
  EXPECT_EQ(PixelAt(*image, white - 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(*image, white, 0), 0xFF000000u);
  EXPECT_EQ(PixelAt(*image, 399, 10), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(*image, 399, 29), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(*image, 400, 10), 0xFF000000u);
  EXPECT_EQ(PixelAt(*image, 0, 30), 0xFF000000u);
  EXPECT_EQ(PixelAt(*image, 799, 599), 0xFF000000u);
}

TEST_F(LoadingScreenTest, AScreenWithGroupsStartsOnlyWhenTheLoadingScreenIsDone) {
  UseGrm(4);
  grm->register_flags(flags);
  MakeGroup("menu", 3);
  struct Waiting : talvo::kiln::BasicScreen {
    explicit Waiting(Log& log) : log(log) {}
    void on_resources_ready() override {
      log.push_back("waiting.ready");
      BasicScreen::on_resources_ready();
    }
    Log& log;
  };
  auto screen = std::make_shared<Waiting>(log);
  screen->set_resource_group("menu");
  system->push(screen);
  Step();
  ASSERT_NE(system->top(), screen);
  auto* loading = dynamic_cast<GrmLoadingScreen*>(system->top().get());
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->load_groups(), std::set<std::string>{"menu"});
  EXPECT_TRUE(Only(log, "waiting").empty());
  EXPECT_FALSE(screen->control().activated());
  grm->drain(*flags);
  for (int i = 0; i < 5 && system->top() != screen; ++i) Step();
  EXPECT_EQ(system->top(), screen);
  EXPECT_EQ(Only(log, "waiting"), Log{"waiting.ready"});
  EXPECT_TRUE(screen->control().activated());
  EXPECT_TRUE(grm->is_group_loaded("menu"));
}

}  // namespace

}  // namespace loading_screen_test
