// The alpha fade of a control's showing and hiding: the control's picture
// stands for the control and its children while the opacity moves, the
// control's own update and drawing wait, the opacity carries over from one
// change to the next, and a fade time of 0 ends in one update.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/AlphaFadeControlVisibilityChangeEffect.h"
#include "support/studio/a3d/a3d_device_fixture.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace visibility_effects_test {

namespace {

using namespace guitest;
using talvo::kiln::AlphaFadeControlVisibilityChangeEffect;

// Drives a fade by hand: the clock advances a fixed step, the panel's widget is updated directly,
// and the effect's opacity and picture are checked after each step. The panel and its child log
// their calls, which shows when the picture replaces them. With a step of 100 ms and a fade time
// of 0.5 s, each update moves the opacity by 0.2. No widget manager takes part, so nothing changes
// between two calls of Update.
constexpr std::uint32_t red = 0xFFFF0000;

class AlphaFadeTest : public a3d_scene::A3dPixelTest {
 protected:
  // The base sets up the application first; the device and the clock step build on it.
  void SetUp() override {
    A3dPixelTest::SetUp();
    Kiln::InstallD3DImages();
    StartDevice();
    app->Clock().SetUpdateStep(100);
    panel = std::make_unique<Probe>("panel", log, Point2<int>{0, 0}, Dimensions2<int>{4, 4});
    panel->fill_on_draw = red;
    child = std::make_unique<Probe>("child", log, Point2<int>{1, 1}, Dimensions2<int>{1, 1});
    panel->add_control(child.get());
  }
  // The controls go before the base takes down the device, since the panel holds the effect and
  // its picture.
  void TearDown() override {
    child.reset();
    panel.reset();
    A3dPixelTest::TearDown();
  }

  // Tests choose whether the panel is visible before or after this call: a change made earlier
  // happens at once, a later one fades. The callback counts the hides that ran to their end.
  std::shared_ptr<AlphaFadeControlVisibilityChangeEffect> Install(float show, float hide) {
    auto effect =
        std::make_shared<AlphaFadeControlVisibilityChangeEffect>(show, hide, [this] { ++hidden; });
    panel->set_visibility_change_effect(effect);
    return effect;
  }
  void Update(int times = 1) {
    for (int i = 0; i < times; ++i) panel->widget()->Update();
  }
  // Starts from a blank image on each call, so a pixel of 0 means that nothing was drawn there.
  std::shared_ptr<Kiln::MemoryImage> Draw() {
    auto image = BlankImage(4, 4);
    Kiln::ImageGraphics g(image.get());
    panel->draw_at(&g, 0, 0);
    return image;
  }

  Log log;
  std::unique_ptr<Probe> panel;
  std::unique_ptr<Probe> child;
  int hidden = 0;
};

TEST_F(AlphaFadeTest, AShowFadesInOverFiveStepsAndThenTheControlDrawsItself) {
  // Hidden before the effect is installed, so this takes place at once and the show starts from
  // opacity 0.
  panel->set_visible(false);
  auto effect = Install(0.5f, 0.5f);
  panel->set_visible(true);
  EXPECT_TRUE(panel->widget()->visible);
  EXPECT_TRUE(effect->showing);
  ASSERT_NE(effect->picture(), nullptr);
  // The picture exists before the first update. Pixel (0, 0) lies outside the child at (1, 1), so
  // it shows the panel's own fill.
  EXPECT_EQ(effect->picture()->ReadPixel(0, 0).ToInt(), red);

  // Forgets the calls made while the picture was taken, so that the checks below see only those
  // made during the fade.
  log.clear();
  for (int step = 1; step <= 4; ++step) {
    Update();
    // Adding 0.2 repeatedly gathers rounding errors, hence the tolerance.
    EXPECT_NEAR(effect->alpha(), 0.2f * static_cast<float>(step), 1e-5f);
    EXPECT_TRUE(effect->running());
    Draw();
  }
  // The picture stands for the control and its children meanwhile.
  EXPECT_TRUE(Only(log, "panel.update").empty());
  EXPECT_TRUE(Only(log, "panel.draw").empty());
  EXPECT_TRUE(Only(log, "child.draw").empty());

  Update();
  EXPECT_FLOAT_EQ(effect->alpha(), 1.0f);
  EXPECT_FALSE(effect->showing);
  EXPECT_FALSE(effect->running());
  Draw();
  EXPECT_EQ(Only(log, "panel.draw"), Log{"panel.draw"});
  EXPECT_EQ(Only(log, "child.draw"), Log{"child.draw"});
  EXPECT_EQ(hidden, 0);
}

// A new effect starts at opacity 0 even if its control is visible. The hide therefore has nothing
// left to fade and ends at the first update, where the control is really hidden and the callback
// runs.
TEST_F(AlphaFadeTest, AVisibleControlWithANewFadeVanishesAtTheFirstUpdate) {
  auto effect = Install(0.5f, 0.5f);
  panel->set_visible(false);
  EXPECT_TRUE(panel->widget()->visible);  // until the fade ends
  EXPECT_TRUE(effect->hiding);
  Update();
  EXPECT_FLOAT_EQ(effect->alpha(), 0.0f);
  EXPECT_FALSE(panel->widget()->visible);
  EXPECT_FALSE(effect->hiding);
  EXPECT_EQ(hidden, 1);
}

TEST_F(AlphaFadeTest, AShowThatInterruptsAHideGoesOnFromTheCurrentOpacity) {
  panel->set_visible(false);
  auto effect = Install(0.5f, 0.5f);
  panel->set_visible(true);
  // Brings the opacity to 1 first; otherwise the hide would end at its first update.
  Update(5);
  ASSERT_FLOAT_EQ(effect->alpha(), 1.0f);
  panel->set_visible(false);
  Update(2);
  // 1 - 2 * 0.2 = 0.6, and the show then climbs from there through 0.8 to 1 in two updates instead
  // of five.
  EXPECT_NEAR(effect->alpha(), 0.6f, 1e-5f);
  EXPECT_FALSE(panel->visible() && !effect->hiding);
  panel->set_visible(true);
  EXPECT_TRUE(effect->showing);
  Update();
  EXPECT_NEAR(effect->alpha(), 0.8f, 1e-5f);
  Update();
  EXPECT_FLOAT_EQ(effect->alpha(), 1.0f);
  EXPECT_TRUE(panel->widget()->visible);
  // The hide never reached its end, so its callback must not have run.
  EXPECT_EQ(hidden, 0);
}

TEST_F(AlphaFadeTest, AFadeTimeOfZeroEndsInOneUpdateEvenWithoutElapsedTime) {
  // Elapsed time and fade time are both 0 here, so the step cannot be found by dividing one by the
  // other.
  app->Clock().SetUpdateStep(0);
  panel->set_visible(false);
  auto effect = Install(0.0f, 0.0f);
  panel->set_visible(true);
  Update();
  EXPECT_FLOAT_EQ(effect->alpha(), 1.0f);
  EXPECT_FALSE(effect->showing);
  panel->set_visible(false);
  Update();
  EXPECT_FLOAT_EQ(effect->alpha(), 0.0f);
  EXPECT_FALSE(panel->widget()->visible);
  EXPECT_EQ(hidden, 1);
}

TEST_F(AlphaFadeTest, ThePictureIsDrawnWithTheOpacity) {
  panel->set_visible(false);
  auto effect = Install(0.5f, 0.5f);
  panel->set_visible(true);
  EXPECT_EQ(PixelAt(*Draw(), 0, 0), 0u);  // opacity 0 draws nothing
  Update(4);
  // Four updates give an opacity of 0.8, so the pixel is neither blank nor the full red.
  const std::uint32_t faded = PixelAt(*Draw(), 0, 0);
  EXPECT_NE(faded, 0u);
  EXPECT_NE(faded, red);
  // Without a control the effect captures nothing.
  AlphaFadeControlVisibilityChangeEffect loose(1, 1, nullptr);
  loose.prepare(true);
  EXPECT_EQ(loose.picture(), nullptr);
}

}  // namespace

}  // namespace visibility_effects_test
