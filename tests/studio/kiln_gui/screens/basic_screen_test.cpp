// Basic screens: where the root and effect controls sit, the root's widget
// flags while the screen is active, popups centred as they get the focus,
// the key and click hooks of the top screen, the resource group pushed with
// the screen, the background from the skins, the dimming behind a popup,
// the blocked mouse and the heat-map clicks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "A3dFixtureWriter.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/core/widgets/FaderEffect.h"
#include "framework/graphics/ImageLinkRegistry.h"
#include "framework/graphics/ResourceImage.h"
#include "framework/graphics/image/ImageWriter.h"
#include "resources/GroupResourceManager.h"
#include "studio/a3d/AnimationLoader.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln/gui/SkinParts.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "studio/kiln_gui/screens/ScreenEffect.h"
#include "support/studio/kiln_gui/a3d_parts.h"
#include "support/studio/kiln_gui/screen_fixture.h"

namespace basic_screen_test {

namespace {

using namespace guitest;
using talvo::kiln::BasicScreen;

// Runs screens through a real screen system and widget manager and checks positions, flags and the
// hooks that HookScreen logs. A push or a pop takes effect in a following Step, while Frame
// updates and draws what is then on the stack. Keys and clicks are handed to the system as events.
// The background tests add skins, image and animation loaders on top of this and load files
// written into the test's folder.
constexpr int kAllFlags = 63;

// Logs the hooks of the top screen as "<name>.<hook>".
class HookScreen : public BasicScreen {
 public:
  // Has no skin path, so the size has to be given here. The default fills the 800 x 600 screen;
  // popups pass a smaller one.
  HookScreen(std::string name, Log& log, Dimensions2<int> size = {800, 600})
      : name_(std::move(name)), log_(log) {
    control().set_dimensions(size);
  }
  // A tag that tells the two constructors apart: without it, a string and a log would match both,
  // because the size above has a default.
  struct WithPath {};
  // Leaves the root's size alone, so a background may set it.
  HookScreen(WithPath, const std::string& path, Log& log)
      : BasicScreen(path), name_("S"), log_(log) {}

  void on_escape() override { note("escape"); }
  void on_enter() override { note("enter"); }
  void on_click() override { note("click"); }
  // Logs and then passes the call on, so that listening does not replace the work of BasicScreen.
  void on_resources_ready() override {
    note("resources_ready");
    BasicScreen::on_resources_ready();
  }

 private:
  void note(const std::string& what) { log_.push_back(name_ + "." + what); }

  std::string name_;
  // Held by reference, so the log must outlive the screens, including those still on the system's
  // stack.
  Log& log_;
};

class BasicScreenTest : public ScreenFixture {
 protected:
  std::shared_ptr<HookScreen> Screen(const std::string& name, Dimensions2<int> size = {800, 600}) {
    return std::make_shared<HookScreen>(name, log, size);
  }
  // All bits of the mask must be in the set flags and none in the cleared ones.
  static bool FlagsOn(talvo::kiln::Control& root) {
    return (root.widget()->flagsSet & kAllFlags) == kAllFlags &&
           (root.widget()->flagsClear & kAllFlags) == 0;
  }
  // The exact opposite of FlagsOn, not its negation: a root with only some flags changed, such as
  // one with the mouse blocked, satisfies neither.
  static bool FlagsOff(talvo::kiln::Control& root) {
    return (root.widget()->flagsSet & kAllFlags) == 0 &&
           (root.widget()->flagsClear & kAllFlags) == kAllFlags;
  }
  void Press(int key) {
    talvo::kiln::KeyPressEvent event(&system->input(), key);
    system->process_event(event);
  }
  // The cursor is moved first, because the event is built from the input's state. Returns the
  // control that handled the click.
  talvo::kiln::Control* Click(Point2<int> at) {
    system->input().set_cursor_position(at);
    talvo::kiln::SelectPressEvent event(&system->input());
    system->process_event(event);
    return event.handled_by();
  }
};

TEST_F(BasicScreenTest, TheRootAndTheEffectControlSitAtTheNegatedWideScreenOffset) {
  app->mScreenOffsetX = 112;
  app->mScreenOffsetY = 4;
  BasicScreen screen;
  EXPECT_EQ(screen.control().position(), Point2<int>(-112, -4));
  EXPECT_EQ(screen.effect_control().position(), Point2<int>(-112, -4));
  EXPECT_EQ(screen.effect_control().dimensions(), Dimensions2<int>(800, 600));
  EXPECT_EQ(screen.control().screen(), &screen);
  EXPECT_TRUE(screen.skin_path().empty());
  // The screen was never pushed, so its root is still inactive.
  EXPECT_TRUE(FlagsOff(screen.control()));
  // A root of the caller's is given the screen.
  BasicScreen given("", std::make_unique<talvo::kiln::ScreenControl>("", nullptr));
  EXPECT_EQ(given.control().screen(), &given);
}

TEST_F(BasicScreenTest, TheRootTakesPartInUpdatesDrawingAndTheMouseOnlyWhileActive) {
  auto first = Screen("A");
  // Belongs to the test and not to the screen; it is declared after the screen and so is destroyed
  // first.
  Probe inner("inner", log, {0, 0}, {10, 10});
  first->control().add_control(&inner);
  system->push(first);
  Step();
  // Without groups the root is activated in the frame the screen starts.
  EXPECT_EQ(Only(log, "A."), Log{"A.resources_ready"});
  EXPECT_TRUE(first->control().activated());
  EXPECT_TRUE(FlagsOn(first->control()));
  log.clear();
  Frame();
  EXPECT_EQ(Only(log, "inner.update"), Log{"inner.update"});
  EXPECT_EQ(Only(log, "inner.draw"), Log{"inner.draw"});

  system->push(Screen("B"));
  Step();
  // B is a full screen, so A stops updating and drawing altogether and its children with it.
  // Popping B brings A's flags back.
  EXPECT_TRUE(FlagsOff(first->control()));
  log.clear();
  Frame();
  EXPECT_TRUE(Only(log, "inner.").empty());

  system->pop();
  Step();
  EXPECT_TRUE(FlagsOn(first->control()));
}

TEST_F(BasicScreenTest, APopupIsCentredWhenFocusedAndAnOpaqueScreenSitsAtTheNegatedOffset) {
  app->mScreenOffsetX = 112;
  auto below = Screen("A");
  auto popup = Screen("P", {200, 101});
  system->push(below);
  system->push_popup(popup);
  Step();
  // The popup's x is 400 - 100 - 112 = 188. Its height of 101 is halved to 50, so y is 300 - 50 =
  // 250.
  EXPECT_EQ(popup->control().position(), Point2<int>(400 - 100 - 112, 300 - 50));
  EXPECT_TRUE(popup->control().centered());
  EXPECT_FALSE(below->control().centered());
  // Both positions are spoiled on purpose to show that the layout sets them again and not merely
  // keeps them.
  popup->control().set_position({0, 0});
  below->control().set_position({0, 0});
  system->relayout_screens();
  EXPECT_EQ(popup->control().position(), Point2<int>(188, 250));
  // An opaque screen is not centred; the vertical offset was left at 0.
  EXPECT_EQ(below->control().position(), Point2<int>(-112, 0));
}

TEST_F(BasicScreenTest, KeysAndUnhandledClicksReachOnlyTheTopScreensHooks) {
  auto below = Screen("A");
  auto popup = Screen("P", {200, 100});
  Probe button("button", log, {0, 0}, {50, 50});
  button.handles = true;
  // Restricts the button to select presses, so the keys below pass it by.
  button.wants = [](const talvo::kiln::events::Event& event) {
    return dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event) != nullptr;
  };
  popup->control().add_control(&button);
  system->push(below);
  system->push_popup(popup);
  Step();
  log.clear();
  // 27 and 13 reach the escape and enter hooks; 65 has no hook and leaves no entry.
  Press(27);
  Press(13);
  Press(65);
  EXPECT_EQ(Only(log, "A."), Log{});
  EXPECT_EQ(Only(log, "P."), (Log{"P.escape", "P.enter"}));

  log.clear();
  // Taken from the popup's absolute position, since the popup has been centred and the button sits
  // at its top left corner.
  const Point2<int> on_button = popup->control().absolute_position() + Point2<int>{5, 5};
  EXPECT_EQ(Click(on_button), &button);
  // The button is asked before the root, which then sees the click handled.
  EXPECT_TRUE(Only(log, "P.").empty());
  // The button still sees the click but leaves it unhandled, so it goes on to the root, which
  // becomes the handler and calls the click hook.
  button.handles = false;
  EXPECT_EQ(Click(on_button), &popup->control());
  EXPECT_EQ(Only(log, "P."), Log{"P.click"});
  EXPECT_TRUE(Only(log, "A.").empty());
}

TEST_F(BasicScreenTest, TheResourceGroupIsPushedWithTheScreenAndSwappedWhileItIsOnTheStack) {
  grmtest::ManualGrm& groups = UseGrm();
  auto screen = Screen("A");
  screen->set_resource_group("menu");
  system->push(screen);
  // Two steps here, against one for a screen without a group: the group has to be loaded before
  // the screen is ready.
  Step(2);
  EXPECT_EQ(groups.current_group()->name(), "menu");
  EXPECT_EQ(system->top(), screen);
  EXPECT_EQ(screen->groups(), std::set<std::string>{"menu"});
  EXPECT_EQ(Only(log, "A."), Log{"A.resources_ready"});
  // On the stack the new group replaces the old one at once, without a step.
  screen->set_resource_group("options");
  EXPECT_EQ(groups.current_group()->name(), "options");
  system->pop();
  Step();
  // Popping the screen takes its group away too, which leaves the unnamed one.
  EXPECT_EQ(groups.current_group()->name(), "");
}

TEST_F(BasicScreenTest, TheMouseCanBeBlockedForTheRootsSubtree) {
  auto screen = Screen("A");
  system->push(screen);
  Step();
  screen->set_mouse_blocked(true);
  // The bit has to move from the set flags to the cleared ones; in both at once it would
  // contradict itself.
  EXPECT_EQ(screen->control().widget()->flagsClear & Kiln::WIDGETFLAGS_ALLOW_MOUSE,
            Kiln::WIDGETFLAGS_ALLOW_MOUSE);
  EXPECT_EQ(screen->control().widget()->flagsSet & Kiln::WIDGETFLAGS_ALLOW_MOUSE, 0);
  screen->set_mouse_blocked(false);
  // Unblocking gives the bit back because the screen is active.
  EXPECT_TRUE(FlagsOn(screen->control()));
  screen->hide_control();
  EXPECT_FALSE(screen->control().visible());
  screen->show_control();
  EXPECT_TRUE(screen->control().visible());
}

TEST_F(BasicScreenTest, ADimmingPopupOnTopDarkensTheScreensBehindIt) {
  auto below = Screen("A");
  auto popup = Screen("P", {200, 100});
  system->push(below);
  system->push_popup(popup);
  Step();
  Frame();
  EXPECT_EQ(manager.fadedWidget, popup->control().widget());
  // Kept to compare the pointer after another frame: a new fader in each frame would start its
  // darkening over.
  auto fader = manager.faderEffect;
  EXPECT_NE(std::dynamic_pointer_cast<Kiln::BlackWidgetsFaderEffect>(fader), nullptr);
  Frame();
  EXPECT_EQ(manager.faderEffect, fader);  // stays while it is on top

  system->pop();
  Step();
  EXPECT_EQ(manager.fadedWidget, nullptr);

  auto plain = Screen("Q", {200, 100});
  // Turned off before the push, so no frame sees this popup as a dimming one.
  plain->control().set_dims_background(false);
  system->push_popup(plain);
  Step();
  Frame();
  EXPECT_EQ(manager.fadedWidget, nullptr);
}

TEST_F(BasicScreenTest, AClickOnTheTopScreenWithALocationIsRecordedInTheHeatMap) {
  talvo::kiln::WebStatistics& statistics = talvo::kiln::WebStatistics::instance();
  // The instance is shared by the whole process, so recording is switched off again right after
  // the click.
  statistics.set_enabled(true);
  statistics.set_service_url("http://127.0.0.1:9/ws/ws.php");
  app->mScreenOffsetX = 112;
  auto below = Screen("A");
  below->control().set_heatmap_names("menus", "below");
  auto screen = Screen("B");
  screen->control().set_heatmap_names("menus", "main");
  system->push(below);
  system->push_popup(screen);
  Step();
  // The recorded x is 30 + 112 = 142, as the screen offset is added; y stays 40 with an offset of
  // 0. Only the top screen is recorded, although the one below has names as well.
  Click({30, 40});
  statistics.set_enabled(false);
  const std::list<std::string> queue = statistics.queue();
  // Looks for a part of a line, because the queue may hold other entries and more text in each
  // line.
  const auto has = [&](const std::string& text) {
    return std::any_of(queue.begin(), queue.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  };
  EXPECT_TRUE(has("#heatmap&group=menus&location=main&x=142&y=40"));
  EXPECT_FALSE(has("location=below"));
}

// Backgrounds from the skins. -------------------------------------------------

// The animation and picture parts the program's composition installs.
class SkinAnimations : public talvo::kiln::SkinAnimationParts {
 public:
  std::shared_ptr<talvo::kiln::a3d::AnimationRender> create_render(
      const std::shared_ptr<talvo::kiln::a3d::Animation>& animation) override {
    // No animation gives no render, so a caller has to expect null.
    if (!animation) return nullptr;
    auto render = std::make_shared<talvo::kiln::a3d::AnimationRender>();
    render->set_animation(animation);
    return render;
  }
};

class BackgroundTest : public BasicScreenTest {
 protected:
  // The parts and loaders must be in place before a screen is pushed, since its background is
  // loaded through them.
  void SetUp() override {
    BasicScreenTest::SetUp();
    Kiln::InstallImageLinkRegistry();
    Kiln::InstallImageResourceParts();
    talvo::kiln::set_skin_animation_parts(std::make_shared<SkinAnimations>());
    talvo::kiln::set_a3d_resource_parts(std::make_shared<A3dParts>());
    talvo::kiln::set_on_demand_resources(true);
    grmtest::ManualGrm& groups = UseGrm();
    Kiln::RegisterImageResourceLoader(groups);
    groups.register_loader(talvo::kiln::ResourceA3d::type_name(),
                           std::make_shared<talvo::kiln::ResourceA3dLoader>());
  }
  // The parts are global, so each is reset here; otherwise later tests would find them still
  // installed.
  void TearDown() override {
    talvo::kiln::set_on_demand_resources(false);
    talvo::kiln::set_a3d_resource_parts(nullptr);
    talvo::kiln::set_skin_animation_parts(nullptr);
    Kiln::SetImageResourceParts(nullptr);
    Kiln::GetImageLinkRegistry().Clear();
    BasicScreenTest::TearDown();
  }

  void WritePicture(const std::string& name, int width, int height) {
    std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
    // Every pixel is opaque. The row length passed below is in bytes, 4 for each pixel.
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width * height), 0xFF204080);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(ImageLib::WritePngRows(folder / name, bits.data(), width, height, width * 4));
  }
  void WriteAnimation(const std::string& name) {
    // An empty animation is enough, as the tests only ask whether one was loaded.
    talvo::kiln::a3d::Animation animation;
    Write(name, a3d_fixture::write_a3d(animation));
  }
  // A screen of the path, pushed and activated.
  std::shared_ptr<HookScreen> Shown(const std::string& path) {
    auto screen = std::make_shared<HookScreen>(HookScreen::WithPath{}, path, log);
    system->push(screen);
    Step();
    return screen;
  }
};

TEST_F(BackgroundTest, ANameWhoseFileIsMissingLoadsTheAnimationOfThatNameWithA3d) {
  WriteAnimation("bg/intro.a3d");
  // The path has no extension and no file has that exact name, so ".a3d" is added and bg/intro.a3d
  // is found.
  MakeSkins("<root><menu><backgroundA3D-image path=\"bg/intro\"/></menu></root>");
  auto screen = Shown("root/menu");
  EXPECT_TRUE(screen->control().background_render()->has_animation());
  EXPECT_EQ(screen->control().background_image(), nullptr);
}

TEST_F(BackgroundTest, AnExistingFileOfAnotherKindLoadsAsAPictureWhoseSizeTheRootTakes) {
  WritePicture("bg/menu.png", 8, 6);
  MakeSkins("<root><menu><backgroundA3D-image path=\"bg/menu.png\"/></menu></root>");
  auto screen = std::make_shared<HookScreen>(HookScreen::WithPath{}, "root/menu", log);
  // Clears the size before the push, so 8 x 6 can only come from the picture. This is why the test
  // does not use Shown.
  screen->control().set_dimensions({0, 0});
  system->push(screen);
  Step();
  EXPECT_FALSE(screen->control().background_render()->has_animation());
  ASSERT_NE(screen->control().background_image(), nullptr);
  EXPECT_EQ(screen->control().dimensions(), Dimensions2<int>(8, 6));
  // Drawn at its size where the root is.
  Frame();
}

TEST_F(BackgroundTest, WithoutACommonValueTheMainSkinsPictureIsTheBackground) {
  WritePicture("data/pics/options.png", 4, 4);  // in the skins' data folder
  // The first argument is the common skin, here without a value, and the second the main skin. The
  // path leaves out "data/", because it is relative to the skins' data folder.
  MakeSkins("<root/>",
            "<root><options><background-image path=\"pics/options.png\"/></options></root>");
  auto screen = Shown("root/options");
  ASSERT_NE(screen->control().background_image(), nullptr);
  EXPECT_EQ(screen->control().background_image()->GetWidth(), 4);
  // Nothing named anywhere leaves the background empty.
  auto bare = Shown("root/bare");
  EXPECT_EQ(bare->control().background_image(), nullptr);
  EXPECT_FALSE(bare->control().background_render()->has_animation());
}

TEST_F(BackgroundTest, AScreenWithASkinPathNeedsTheMainSkin) {
  // No skins were made in this test, so the constructor itself throws and no half-built screen
  // remains.
  EXPECT_THROW(HookScreen(HookScreen::WithPath{}, "root/menu", log), std::logic_error);
}

}  // namespace

}  // namespace basic_screen_test
