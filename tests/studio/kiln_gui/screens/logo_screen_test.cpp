// Logo screens: each logo's fade-in, show and fade-out with the screen's
// defaults or its own times, one step per drawn frame, the end of the
// queue, skipping, the picture, 3-D and Flash logos, and the logos found in
// the logo folders with their resource group.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "A3dFixtureWriter.h"
#include "framework/graphics/ImageLinkRegistry.h"
#include "framework/graphics/ResourceImage.h"
#include "framework/graphics/image/ImageWriter.h"
#include "studio/a3d/AnimationLoader.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/screens/DefaultLogoScreen.h"
#include "studio/kiln_gui/screens/LogoFaderScreen.h"
#include "support/ErrorLogCapture.h"
#include "support/studio/kiln_gui/a3d_parts.h"
#include "support/studio/kiln_gui/screen_fixture.h"

namespace logo_screen_test {

namespace {

using namespace guitest;
using talvo::kiln::LogoFaderObject;
using talvo::kiln::LogoFaderScreen;

// Logs "<name>(<opacity>)" for each draw and counts its updates.
class RecordingLogo : public LogoFaderObject {
 public:
  RecordingLogo(std::string name, std::vector<std::string>& draws, float fade_in = -1,
                float show = -1, float fade_out = -1)
      : name_(std::move(name)),
        draws_(draws),
        fade_in_(fade_in),
        show_(show),
        fade_out_(fade_out) {}
  void update(float seconds) override {
    ++updates;
    clock += seconds;
  }
  void draw(Kiln::Graphics*, float opacity) override {
    char text[32];
    std::snprintf(text, sizeof text, "%s(%.3f)", name_.c_str(), opacity);
    draws_.push_back(text);
  }
  float show_time() override { return show_; }
  float fade_in_time() override { return fade_in_; }
  float fade_out_time() override { return fade_out_; }

  int updates = 0;
  float clock = 0;

 private:
  std::string name_;
  std::vector<std::string>& draws_;
  float fade_in_, show_, fade_out_;
};

// Every channel within 1 of the expected one (the blits' rounding).
::testing::AssertionResult Near(std::uint32_t pixel, std::uint32_t expected) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((expected >> shift) & 0xFF);
    if (a - b > 1 || b - a > 1)
      return ::testing::AssertionFailure() << std::hex << pixel << " is not " << expected;
  }
  return ::testing::AssertionSuccess();
}

class LogoScreenTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    app->Clock().SetUpdateStep(250);
  }

  std::shared_ptr<LogoFaderScreen> Pushed() {
    auto screen = std::make_shared<LogoFaderScreen>();
    below = std::make_shared<ProbeScreen>("menu", log);
    system->push(below);
    system->push(screen);
    return screen;
  }
  // One screen update and one drawing of the screen.
  void Frame(LogoFaderScreen& screen) {
    Step();
    auto image = BlankImage(800, 600);
    Kiln::ImageGraphics g(image.get());
    screen.draw(&g);
  }
  static std::vector<std::string> Repeat(const std::string& entry, int times) {
    return std::vector<std::string>(static_cast<std::size_t>(times), entry);
  }

  std::vector<std::string> draws;
  std::shared_ptr<ProbeScreen> below;
};

TEST_F(LogoScreenTest, EachPictureFadesInShowsAndFadesOutThenTheScreenCloses) {
  auto screen = Pushed();
  screen->set_default_fade_in_time(1.5f);
  screen->set_default_fade_out_time(2.0f);
  screen->add_logo(std::make_shared<RecordingLogo>("a", draws));
  screen->add_logo(std::make_shared<RecordingLogo>("b", draws));
  EXPECT_EQ(screen->phase(), 0);
  for (int i = 0; i < 20; ++i) Frame(*screen);
  // Fade-in from 0.25 (1.5 s against the 2 s divisor), one step of 0.25 s
  // per frame, then 1.5 s at full opacity, then 2 s of fade-out.
  std::vector<std::string> expected = {"a(0.375)", "a(0.500)", "a(0.625)",
                                       "a(0.750)", "a(0.875)", "a(1.000)"};
  for (const std::string& entry : Repeat("a(1.000)", 6)) expected.push_back(entry);
  for (const char* entry :
       {"a(0.875)", "a(0.750)", "a(0.625)", "a(0.500)", "a(0.375)", "a(0.250)", "a(0.125)"})
    expected.push_back(entry);
  EXPECT_EQ(draws, expected);
  EXPECT_EQ(screen->logos().size(), 1u);
  EXPECT_EQ(screen->phase(), 1);
  EXPECT_EQ(system->top(), screen);

  draws.clear();
  for (int i = 0; i < 20; ++i) Frame(*screen);
  EXPECT_EQ(draws.size(), 19u);
  EXPECT_EQ(draws.front(), "b(0.375)");
  EXPECT_TRUE(screen->logos().empty());
  EXPECT_EQ(screen->phase(), 0);
  Step();
  EXPECT_EQ(system->top(), below);
}

TEST_F(LogoScreenTest, ALogoWithoutFadesShowsAtFullOpacityForItsTimeAndTheNextFollows) {
  auto screen = Pushed();
  screen->add_logo(std::make_shared<RecordingLogo>("a3d", draws, 0.0f, 0.5f, 0.0f));
  screen->add_logo(std::make_shared<RecordingLogo>("next", draws));
  for (int i = 0; i < 5; ++i) Frame(*screen);
  EXPECT_EQ(draws,
            (std::vector<std::string>{"a3d(1.000)", "a3d(1.000)", "a3d(1.000)", "next(0.125)"}));
}

TEST_F(LogoScreenTest, SeveralUpdatesBetweenTwoFramesAdvanceTheLogoByOneStep) {
  auto screen = Pushed();
  auto logo = std::make_shared<RecordingLogo>("a", draws);
  screen->add_logo(logo);
  Frame(*screen);
  EXPECT_FLOAT_EQ(screen->timer(), 1.75f);
  Step(3);
  auto image = BlankImage(800, 600);
  Kiln::ImageGraphics g(image.get());
  screen->draw(&g);
  EXPECT_FLOAT_EQ(screen->timer(), 1.5f);
  EXPECT_EQ(logo->updates, 2);
  EXPECT_FLOAT_EQ(logo->clock, 0.5f);
}

TEST_F(LogoScreenTest, APressOrAKeyEndsTheLogosOnlyWhileSkippingIsAllowed) {
  for (const bool key : {false, true}) {
    system->reset();
    auto screen = Pushed();
    screen->add_logo(std::make_shared<RecordingLogo>("a", draws));
    screen->add_logo(std::make_shared<RecordingLogo>("b", draws));
    Frame(*screen);
    screen->clear_skippable();
    const auto send = [&] {
      if (key) {
        talvo::kiln::KeyPressEvent event(&system->input(), 32);
        system->process_event(event);
      } else {
        talvo::kiln::SelectPressEvent event(&system->input());
        system->process_event(event);
      }
    };
    send();
    EXPECT_EQ(screen->logos().size(), 2u);
    screen->set_skippable(true);
    send();
    EXPECT_TRUE(screen->logos().empty());
    Step();
    EXPECT_EQ(system->top(), below) << key;
  }
}

TEST_F(LogoScreenTest, TheFinishingFunctionRunsOnceInPlaceOfClosing) {
  auto screen = Pushed();
  int finished = 0;
  screen->set_on_finished([&] { ++finished; });
  screen->add_logo(std::make_shared<RecordingLogo>("a", draws, 0.0f, 0.0f, 0.0f));
  for (int i = 0; i < 6; ++i) Frame(*screen);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(system->top(), screen);
  screen->cancel();
  EXPECT_EQ(finished, 1);
}

TEST_F(LogoScreenTest, AScreenWithoutLogosClosesAtItsFirstUpdateAndRecordingWaitsMeanwhile) {
  auto screen = Pushed();
  ASSERT_FALSE(app->Demo().IsSuspended());
  Step();
  EXPECT_EQ(system->top(), below);
  EXPECT_FALSE(app->Demo().IsSuspended());
  EXPECT_EQ(screen->control().position(), Point2<int>(0, 0));
  EXPECT_EQ(screen->control().dimensions(), Dimensions2<int>(800, 600));
}

TEST_F(LogoScreenTest, TheBackgroundIsDrawnUnderTheLogos) {
  auto screen = Pushed();
  EXPECT_EQ(PixelAt(*screen->background(), 0, 0), 0xFF000000u);
  screen->set_background_color(Kiln::Color(0, 0, 255, 255));
  auto image = BlankImage(800, 600);
  Kiln::ImageGraphics g(image.get());
  screen->draw(&g);
  EXPECT_TRUE(Near(PixelAt(*image, 799, 599), 0xFF0000FFu));
}

TEST_F(LogoScreenTest, APictureIsStretchedOverThePlayAreaInTheMiddleOfTheBackBuffer) {
  app->mWidth = 1000;
  app->mAppWidth = 800;
  auto picture = BlankImage(2, 2);
  std::fill(picture->GetBits(), picture->GetBits() + 4, 0xFFFF0000u);
  talvo::kiln::ImageLogoFaderObject logo(picture);
  auto image = BlankImage(1000, 600);
  Kiln::ImageGraphics g(image.get());
  g.Translate(50, 50);  // the picture goes straight onto the image
  logo.draw(&g, 1.0f);
  EXPECT_EQ(PixelAt(*image, 99, 0), 0u);
  EXPECT_TRUE(Near(PixelAt(*image, 100, 0), 0xFFFF0000u));
  EXPECT_TRUE(Near(PixelAt(*image, 899, 599), 0xFFFF0000u));
  EXPECT_EQ(PixelAt(*image, 900, 0), 0u);
  EXPECT_EQ(logo.show_time(), -1.0f);
}

TEST_F(LogoScreenTest, AFlashLogoShowsItsCoverSinceNoFlashPlayerExists) {
  testsupport::ErrorLogCapture errors;
  talvo::kiln::FlashLogoFaderObject logo("logo/intro.swf");
  EXPECT_FALSE(logo.playing());
  EXPECT_NE(errors.Text().find("Flash not available"), std::string::npos);
  struct Case {
    float opacity;
    std::uint32_t alpha;
  };
  for (const Case c : {Case{1.0f, 0u}, Case{0.5f, 128u}, Case{0.0f, 255u}}) {
    auto image = BlankImage(800, 600);
    Kiln::ImageGraphics g(image.get());
    logo.draw(&g, c.opacity);
    EXPECT_EQ(PixelAt(*image, 400, 300) >> 24, c.alpha) << c.opacity;
  }
  EXPECT_EQ(logo.fade_in_time(), -1.0f);
}

TEST_F(LogoScreenTest, AThreeDLogoPlaysAtTheNegatedOffsetForItsPlayTime) {
  app->mScreenOffsetX = 112;
  auto animation = std::make_shared<talvo::kiln::a3d::Animation>();
  talvo::kiln::A3DLogoFaderObject logo(animation);
  EXPECT_EQ(logo.render()->animation(), animation);
  EXPECT_EQ(logo.render()->position(), (talvo::kiln::a3d::Point2f{-112.0f, 0.0f}));
  EXPECT_FLOAT_EQ(logo.show_time(), logo.render()->play_time());
  EXPECT_EQ(logo.fade_in_time(), 0.0f);
  EXPECT_EQ(logo.fade_out_time(), 0.0f);
  logo.update(0.5f);
  EXPECT_FLOAT_EQ(logo.render()->time(), 0.5f);
}

// The logo folders. ------------------------------------------------------------

class DefaultLogoScreenTest : public LogoScreenTest {
 protected:
  void SetUp() override {
    LogoScreenTest::SetUp();
    Kiln::InstallImageLinkRegistry();
    talvo::kiln::set_a3d_resource_parts(std::make_shared<A3dParts>());
    grmtest::ManualGrm& groups = UseGrm();
    Kiln::RegisterImageResourceLoader(groups);
    groups.register_loader(talvo::kiln::ResourceA3d::type_name(),
                           std::make_shared<talvo::kiln::ResourceA3dLoader>());
  }
  void TearDown() override {
    talvo::kiln::set_a3d_resource_parts(nullptr);
    Kiln::GetImageLinkRegistry().Clear();
    LogoScreenTest::TearDown();
  }

  void WritePicture(const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
    const std::uint32_t bits[4] = {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030};
    ASSERT_TRUE(ImageLib::WritePngRows(folder / name, bits, 2, 2, 8));
  }
  void WriteAnimation(const std::string& name) {
    talvo::kiln::a3d::Animation animation;
    Write(name, a3d_fixture::write_a3d(animation));
  }
  std::set<std::string> Members() {
    std::set<std::string> keys;
    for (const auto& desc : grm->get_group(talvo::kiln::DefaultLogoScreen::group_name)->resources())
      keys.insert(desc.type + " " + desc.file);
    return keys;
  }
  int Level(const std::string& name) {
    for (const auto& [level, group] : grm->requests())
      if (group->name() == name) return level;
    return -1;
  }
};

TEST_F(DefaultLogoScreenTest, TopLevelFilesArePicturesAndSubfoldersGiveOnlyTheirAnimations) {
  WritePicture("publisher/logo/a.png");
  WritePicture("publisher/logo/pictures/b.png");
  WriteAnimation("publisher/logo/anim/c.a3d");
  WritePicture("data/logo/d.png");
  auto screen = std::make_shared<talvo::kiln::DefaultLogoScreen>();
  EXPECT_EQ(screen->resource_group(), talvo::kiln::DefaultLogoScreen::group_name);
  EXPECT_EQ(Level(talvo::kiln::DefaultLogoScreen::group_name), 3);
  screen->add_resource_group("menu");
  system->push(screen);
  Step();
  EXPECT_EQ(Members(), (std::set<std::string>{"a3d::animation publisher/logo/anim/c.a3d",
                                              "kiln::image data/logo/d.png",
                                              "kiln::image publisher/logo/a.png"}));
  EXPECT_EQ(Level("menu"), 2);
  // One logo at a time; the others wait.
  EXPECT_EQ(screen->logos().size(), 1u);
  EXPECT_EQ(screen->pending_logos().size(), 2u);
  EXPECT_EQ(grm->current_group()->name(), talvo::kiln::DefaultLogoScreen::group_name);
}

TEST_F(DefaultLogoScreenTest, WithoutLogoFoldersThePublisherFolderIsMadeAndTheScreenCloses) {
  auto below_screen = std::make_shared<ProbeScreen>("menu", log);
  system->push(below_screen);
  auto screen = std::make_shared<talvo::kiln::DefaultLogoScreen>();
  system->push(screen);
  Step(2);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "publisher/logo"));
  EXPECT_EQ(system->top(), below_screen);
  screen.reset();
  EXPECT_EQ(Level(talvo::kiln::DefaultLogoScreen::group_name), 0);
}

TEST_F(DefaultLogoScreenTest, AFileThatGivesNoLogoIsSkipped) {
  Write("publisher/logo/broken.png", "not a picture");
  auto screen = std::make_shared<talvo::kiln::DefaultLogoScreen>();
  system->push(screen);
  Step();
  EXPECT_TRUE(screen->logos().empty());
  EXPECT_TRUE(screen->pending_logos().empty());
}

TEST_F(DefaultLogoScreenTest, TheLogosCanBeSkippedOnlyOnceTheNamedGroupsAreLoaded) {
  WritePicture("data/logo/d.png");
  loader->files["menu.dat"] = 10;
  grm->get_group("menu")->add_resource(grmtest::kType, "menu.dat", "");
  auto screen = std::make_shared<talvo::kiln::DefaultLogoScreen>();
  screen->add_resource_group("menu");
  system->push(screen);
  Step(2);
  EXPECT_FALSE(screen->skippable());
  talvo::kiln::SelectPressEvent press(&system->input());
  system->process_event(press);
  EXPECT_EQ(screen->logos().size(), 1u);
  grm->load(grmtest::kType, "menu.dat", "");
  Step();
  EXPECT_TRUE(screen->skippable());
  system->process_event(press);
  EXPECT_TRUE(screen->logos().empty());
}

}  // namespace

}  // namespace logo_screen_test
