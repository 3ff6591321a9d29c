// Inactive-screen drawers: the grey conversion, the skin's switch per
// screen, the grey copy captured once per covering and faded in, dropped
// when the screen is on top again, and the drawer kept in front of its
// screen's root control.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/gui/SkinParts.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "studio/kiln_gui/screens/InactiveScreenDrawer.h"
#include "support/studio/kiln_gui/screen_fixture.h"

namespace inactive_drawer_test {

namespace {

using namespace guitest;
using talvo::kiln::BasicScreen;
using talvo::kiln::InactiveScreenDrawer;
using talvo::kiln::InactiveScreenDrawer_BlackAndWhite;

class SkinAnimations : public talvo::kiln::SkinAnimationParts {
 public:
  std::shared_ptr<talvo::kiln::a3d::AnimationRender> create_render(
      const std::shared_ptr<talvo::kiln::a3d::Animation>&) override {
    return nullptr;
  }
};

std::string Settings(const std::string& attributes) {
  return "<root><menu><InactiveScreenDrawer><BlackAndWhite " + attributes +
         "/></InactiveScreenDrawer></menu></root>";
}

class InactiveDrawerTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    talvo::kiln::set_skin_animation_parts(std::make_shared<SkinAnimations>());
    talvo::kiln::set_on_demand_resources(true);
    app->Clock().SetUpdateStep(10);
  }
  void TearDown() override {
    talvo::kiln::set_on_demand_resources(false);
    talvo::kiln::set_skin_animation_parts(nullptr);
    ScreenFixture::TearDown();
  }

  // The screen of "root/menu", red all over, pushed and updated once.
  std::shared_ptr<BasicScreen> Menu() {
    auto screen = std::make_shared<BasicScreen>("root/menu");
    screen->control().set_dimensions({800, 600});
    fill = std::make_unique<Probe>("fill", log, Point2<int>{0, 0}, Dimensions2<int>{800, 600});
    fill->fill_on_draw = 0xFFFF0000;
    screen->control().add_control(fill.get());
    system->push(screen);
    Step();
    Update();
    return screen;
  }
  std::shared_ptr<BasicScreen> Dialog() {
    auto dialog = std::make_shared<BasicScreen>();
    dialog->control().set_dimensions({100, 100});
    dialog->control().set_dims_background(false);
    return dialog;
  }
  InactiveScreenDrawer_BlackAndWhite* DrawerOf(BasicScreen& screen) {
    return dynamic_cast<InactiveScreenDrawer_BlackAndWhite*>(
        screen.control().inactive_screen_drawer().get());
  }
  void Update(int times = 1) {
    for (int i = 0; i < times; ++i) manager.UpdateFrame();
  }
  bool RightInFrontOfRoot(BasicScreen& screen, InactiveScreenDrawer& drawer) {
    auto at =
        std::find(manager.children.begin(), manager.children.end(), screen.control().widget());
    return at != manager.children.end() && ++at != manager.children.end() && *at == drawer.widget();
  }

  std::unique_ptr<Probe> fill;
};

TEST(ConvertToGrey, EachPixelBecomesItsWeightedGreyWithItsAlpha) {
  struct Case {
    std::uint32_t pixel;
    std::uint32_t grey;
  };
  const Case cases[] = {
      {0x80FF0000, 0x804C4C4C},  // 76.5 is rounded down
      {0xFF00FF00, 0xFF999999},  // 153
      {0x0A0000FF, 0x0A191919},  // 25.5
      {0x40070309, 0x40040404},  // 4.8
      {0x00000000, 0x00000000},
  };
  auto image = BlankImage(static_cast<int>(std::size(cases)), 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) image->GetBits()[i] = cases[i].pixel;
  talvo::kiln::convert_to_grey(*image);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(image->GetBits()[i], cases[i].grey) << std::hex << cases[i].pixel;

  Kiln::MemoryImage empty;
  empty.Create(0, 3);
  talvo::kiln::convert_to_grey(empty);
  EXPECT_EQ(empty.GetWidth(), 0);
}

TEST_F(InactiveDrawerTest, TheCommonSkinsSwitchDecidesWhetherAScreenGetsADrawer) {
  struct Case {
    std::string settings;
    bool drawer;
  };
  const Case cases[] = {
      {"<root/>", false},
      {Settings("enabled=\"false\""), false},
      {Settings("alpha_inc_time=\"3\""), false},
      {Settings("enabled=\"true\""), true},
  };
  for (const Case& c : cases) {
    MakeSkins(c.settings);
    auto screen = std::make_shared<BasicScreen>("root/menu");
    screen->control().set_position({3, 4});
    screen->control().set_dimensions({50, 60});
    std::shared_ptr<InactiveScreenDrawer> drawer =
        talvo::kiln::create_inactive_screen_drawer(*screen);
    ASSERT_EQ(drawer != nullptr, c.drawer) << c.settings;
    if (!drawer) continue;
    EXPECT_EQ(drawer->screen(), screen.get());
    EXPECT_EQ(drawer->position(), Point2<int>(3, 4));
    EXPECT_EQ(drawer->dimensions(), Dimensions2<int>(50, 60));
    auto* grey = dynamic_cast<InactiveScreenDrawer_BlackAndWhite*>(drawer.get());
    ASSERT_NE(grey, nullptr);
    EXPECT_FLOAT_EQ(grey->alpha_inc_time(), 1.0f);
  }
}

TEST_F(InactiveDrawerTest, ACoveredScreenFadesToGreyOverTheSkinsTimeAndStaysThere) {
  MakeSkins(Settings("enabled=\"true\" alpha_inc_time=\"2\""));
  auto menu = Menu();
  InactiveScreenDrawer_BlackAndWhite* drawer = DrawerOf(*menu);
  ASSERT_NE(drawer, nullptr);
  EXPECT_FLOAT_EQ(drawer->alpha_inc_time(), 2.0f);
  EXPECT_TRUE(RightInFrontOfRoot(*menu, *drawer));
  Update();
  EXPECT_EQ(drawer->picture(), nullptr);  // on top: nothing to draw

  system->push_popup(Dialog());
  Step();
  Update();
  ASSERT_NE(drawer->picture(), nullptr);
  EXPECT_EQ(PixelAt(*drawer->picture(), 10, 10), 0xFF4C4C4Cu);
  EXPECT_NEAR(drawer->alpha(), 0.01f * 255 / 2, 1e-3f);
  const Kiln::MemoryImage* captured = drawer->picture().get();
  Update(198);
  EXPECT_LT(drawer->alpha(), 255.0f);
  Update(2);
  EXPECT_FLOAT_EQ(drawer->alpha(), 255.0f);
  Update(10);
  EXPECT_FLOAT_EQ(drawer->alpha(), 255.0f);
  EXPECT_EQ(drawer->picture().get(), captured);  // captured once per covering
}

TEST_F(InactiveDrawerTest, UncoveringDropsThePictureAndTheNextCoveringFadesInAfresh) {
  MakeSkins(Settings("enabled=\"true\" alpha_inc_time=\"2\""));
  auto menu = Menu();
  InactiveScreenDrawer_BlackAndWhite* drawer = DrawerOf(*menu);
  ASSERT_NE(drawer, nullptr);
  system->push_popup(Dialog());
  Step();
  Update(50);
  ASSERT_NE(drawer->picture(), nullptr);
  system->pop();
  Step();
  Update();
  EXPECT_EQ(drawer->picture(), nullptr);

  fill->fill_on_draw = 0xFF0000FF;  // the screen changed meanwhile
  system->push_popup(Dialog());
  Step();
  Update();
  ASSERT_NE(drawer->picture(), nullptr);
  EXPECT_EQ(PixelAt(*drawer->picture(), 10, 10), 0xFF191919u);
  EXPECT_NEAR(drawer->alpha(), 0.01f * 255 / 2, 1e-3f);
}

TEST_F(InactiveDrawerTest, AFadeTimeOfZeroShowsThePictureWholeAtOnce) {
  MakeSkins(Settings("enabled=\"true\" alpha_inc_time=\"0\""));
  auto menu = Menu();
  InactiveScreenDrawer_BlackAndWhite* drawer = DrawerOf(*menu);
  ASSERT_NE(drawer, nullptr);
  app->Clock().SetUpdateStep(0);
  system->push_popup(Dialog());
  Step();
  Update();
  EXPECT_FLOAT_EQ(drawer->alpha(), 255.0f);
}

TEST_F(InactiveDrawerTest, TheDrawerLeavesWithItsScreenAndComesBackInFrontOfIt) {
  MakeSkins(Settings("enabled=\"true\""));
  auto menu = Menu();
  InactiveScreenDrawer_BlackAndWhite* drawer = DrawerOf(*menu);
  ASSERT_NE(drawer, nullptr);
  auto other = Dialog();
  system->push(other);
  system->pop(other.get());
  system->pop(menu.get());
  Step();
  system->pop();
  Step();
  ASSERT_TRUE(system->stack_empty());
  Update();
  EXPECT_FALSE(InManager(*drawer));

  auto first = Dialog();
  system->push(first);
  system->push(menu);
  Step();
  Update();
  EXPECT_TRUE(InManager(*drawer));
  EXPECT_TRUE(RightInFrontOfRoot(*menu, *drawer));
}

TEST_F(InactiveDrawerTest, ThePictureIsTintedWithTheOpacityAndTheGraphicsIsRestored) {
  MakeSkins(Settings("enabled=\"true\" alpha_inc_time=\"0\""));
  auto menu = Menu();
  InactiveScreenDrawer_BlackAndWhite* drawer = DrawerOf(*menu);
  ASSERT_NE(drawer, nullptr);
  system->push_popup(Dialog());
  Step();
  Update();
  auto image = BlankImage(800, 600);
  Kiln::ImageGraphics g(image.get());
  g.SetColor(Kiln::Color(1, 2, 3, 4));
  drawer->on_draw(&g);
  const std::uint32_t drawn = PixelAt(*image, 5, 5);
  EXPECT_EQ(drawn >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((drawn >> 16) & 0xFF), 0x4C, 1);  // the tint's rounding
  EXPECT_EQ(g.GetColor().ToInt(), Kiln::Color(1, 2, 3, 4).ToInt());
  EXPECT_FALSE(g.GetColorizeImages());
}

}  // namespace

}  // namespace inactive_drawer_test
