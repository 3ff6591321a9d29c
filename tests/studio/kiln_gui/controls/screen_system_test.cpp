// The application's screen system beyond routing: tooltips shown on hover
// (which control's, where, and when they go), frame moves, the cursor and
// the screen mode through the application, hover tracking after the
// configured time, and the key-message bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/WidgetManager.h"
#include "platform/win/win_time.h"
#include "studio/kiln/AppConfigValues.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln_gui/controls/KilnInputProcessor.h"
#include "studio/kiln_gui/controls/Tooltip.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"
#include "support/AppTestDoubles.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace screen_system_test {

namespace {

using namespace guitest;
using talvo::kiln::Tooltip;

// Drives a ScreenSystem through its hover, move and message calls and reads back the current
// tooltip, the manager's tooltip widget and one shared log. The fixture pushes a probe screen and
// runs calculate(), because a pushed screen waits for that call, then empties the log so that a
// test sees its own events. Tests hang probes on the screen and give them logging tooltips: a
// hover can show a tooltip, a later move keeps or hides it. Cursor, screen mode and hover time go
// through a ModeApp, which records mode switches instead of performing them.
class LoggingTooltip : public Tooltip {
 public:
  // The base class is built before the members, so "root/" + name is read before std::move takes
  // the name. The log is held by reference and has to outlive the tooltip.
  LoggingTooltip(std::string name, Log& log, Dimensions2<int> size)
      : Tooltip("root/" + name, talvo::kiln::lang_property_manager_id),
        name_(std::move(name)),
        log_(log) {
    set_dimensions(size);
  }
  void on_hide() override { log_.push_back(name_ + ".on_hide"); }

 private:
  std::string name_;
  Log& log_;
};

// Overriding one overload of SwitchScreenMode hides the others of that name, so the using
// declaration brings them back. The override does not call the base, so a recorded switch leaves
// the application's mode as the test set it.
class ModeApp : public apptest::TestApp {
 public:
  using KilnAppBase::SwitchScreenMode;
  void SwitchScreenMode(bool windowed, bool is3d, bool force) override {
    switches.push_back({windowed, is3d, force});
  }
  struct Switch {
    bool windowed, is3d, force;
    friend bool operator==(const Switch&, const Switch&) = default;
  };
  std::vector<Switch> switches;
};

class ScreenSystemTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<ModeApp>();
    // Tooltips are kept inside this 800 x 600 area: one 120 wide can start no further right than
    // 800 - 120 = 680.
    app->mWidth = 800;
    app->mHeight = 600;
    system = std::make_unique<talvo::kiln::ScreenSystem>(&manager, 0);
    screen = std::make_shared<ProbeScreen>("S", log);
    system->push(screen);
    system->calculate();
    log.clear();
  }
  // The system is destroyed before the screen and the application it works with. The configuration
  // is shared by the whole process, so it is emptied and synced here; otherwise the hover time of
  // 300 set by one test would reach the next.
  void TearDown() override {
    system.reset();
    screen.reset();
    app.reset();
    talvo::kiln::app_config().clear();
    talvo::kiln::app_config().sync_values();
    AppFixture::TearDown();
  }

  std::shared_ptr<LoggingTooltip> Tip(const std::string& name, Dimensions2<int> size = {120, 40}) {
    return std::make_shared<LoggingTooltip>(name, log, size);
  }
  // The parent receives a raw pointer and the returned unique_ptr owns the probe, so a test has to
  // keep the result in a local while it uses the control. Without a parent the probe goes straight
  // onto the screen's control.
  std::unique_ptr<Probe> Add(const std::string& name, Point2<int> at, Dimensions2<int> size,
                             talvo::kiln::Control* parent = nullptr) {
    auto probe = std::make_unique<Probe>(name, log, at, size);
    (parent ? parent : &screen->control())->add_control(probe.get());
    return probe;
  }

  // Time moves only when a test advances this clock. As the first member it is constructed before
  // the manager, application and system, and destroyed after them.
  platform::manual_clock clock{10000};
  Log log;
  Kiln::WidgetManager manager;
  std::unique_ptr<ModeApp> app;
  std::unique_ptr<talvo::kiln::ScreenSystem> system;
  std::shared_ptr<ProbeScreen> screen;
};

TEST_F(ScreenSystemTest, ATooltipSitsCentredAboveTheCursorAndStaysOnTheScreen) {
  auto area = Add("area", {0, 0}, {800, 600});
  struct Case {
    Point2<int> hover;
    Dimensions2<int> size;
    Point2<int> offset;
    Point2<int> expected;
  };
  // The left edge is the cursor minus half the width, the top is the cursor minus the height plus
  // 2, and the offset is subtracted from both. At (400, 300) with 120 x 40 that gives (340, 262);
  // the offset (5, -7) makes it (335, 269). A width of 121 halves to 60, and results such as 30 -
  // 60 are clamped to the screen.
  const Case cases[] = {
      {{400, 300}, {120, 40}, {0, 0}, {340, 262}}, {{30, 300}, {120, 40}, {0, 0}, {0, 262}},
      {{790, 300}, {120, 40}, {0, 0}, {680, 262}}, {{400, 10}, {120, 40}, {0, 0}, {340, 0}},
      {{400, 300}, {121, 40}, {0, 0}, {340, 262}}, {{400, 300}, {120, 40}, {5, -7}, {335, 269}},
  };
  for (const Case& c : cases) {
    auto tip = Tip("tip", c.size);
    tip->set_offset(c.offset);
    area->set_tooltip(tip);
    system->on_mouse_hover(c.hover.x, c.hover.y);
    EXPECT_EQ(system->current_tooltip(), tip);
    EXPECT_EQ(manager.tooltipWidget, tip->widget());
    EXPECT_EQ(manager.children.back(), tip->widget());
    EXPECT_EQ(tip->position(), c.expected) << c.hover.x << "," << c.hover.y;
    // Without this the next hover could fall inside the old tooltip and keep it: the sixth case
    // hovers at (400, 300), which the fifth case's tooltip covers.
    system->hide_tooltip();
  }
}

TEST_F(ScreenSystemTest, AControlWithoutATooltipShowsItsParents) {
  auto panel = Add("panel", {100, 100}, {200, 200});
  // In screen coordinates the button covers (110, 110) to (160, 160), so a hover at (120, 120)
  // hits it inside the panel. The panel's tooltip then stands at (60, 82) to (180, 122) and still
  // contains that point, which is why the second hover does not switch to the button's.
  auto button = Add("button", {10, 10}, {50, 50}, panel.get());
  auto panel_tip = Tip("panel_tip");
  panel->set_tooltip(panel_tip);
  system->on_mouse_hover(120, 120);
  EXPECT_EQ(system->current_tooltip(), panel_tip);

  // A hover inside the shown tooltip keeps it.
  auto button_tip = Tip("button_tip");
  button->set_tooltip(button_tip);
  system->on_mouse_hover(120, 120);
  EXPECT_EQ(system->current_tooltip(), panel_tip);

  system->on_mouse_hover(500, 500);
  EXPECT_EQ(Only(log, "panel_tip"), Log{"panel_tip.on_hide"});
  system->on_mouse_hover(120, 120);
  EXPECT_EQ(system->current_tooltip(), button_tip);
  EXPECT_EQ(manager.tooltipWidget, button_tip->widget());

  // A hidden control shows nothing; its parent's shows instead.
  button->hide();
  // The button's tooltip has to go first, since a hover inside it would keep it and the hidden
  // button would never be looked up.
  system->on_mouse_hover(500, 500);
  system->on_mouse_hover(120, 120);
  EXPECT_EQ(system->current_tooltip(), panel_tip);
}

TEST_F(ScreenSystemTest, ControlsOfScreensBehindThePopupShowNoTooltips) {
  auto below = Add("below", {400, 400}, {100, 100});
  below->set_tooltip(Tip("below_tip"));
  auto popup = std::make_shared<ProbeScreen>("P", log, Dimensions2<int>{100, 100});
  system->push_popup(popup);
  system->calculate();
  system->on_mouse_hover(450, 450);
  EXPECT_EQ(system->current_tooltip(), nullptr);

  // A top-level control in front of the screens still shows its own.
  Probe front("front", log, {400, 400}, {20, 20});
  auto front_tip = Tip("front_tip");
  front.set_tooltip(front_tip);
  manager.AddChild(front.widget());
  system->on_mouse_hover(405, 405);
  EXPECT_EQ(system->current_tooltip(), front_tip);
}

TEST_F(ScreenSystemTest, MovesInsideTheTooltipKeepItAndMovesOutHideIt) {
  auto area = Add("area", {0, 0}, {800, 600});
  auto tip = Tip("tip");
  area->set_tooltip(tip);
  system->on_mouse_hover(400, 300);  // tooltip at (340, 262) .. (460, 302)
  system->input_processor()->OnMouseMove(345, 265);
  EXPECT_EQ(system->current_tooltip(), tip);
  // A hover inside the shown tooltip leaves it where it is.
  system->on_mouse_hover(350, 270);
  EXPECT_EQ(tip->position(), Point2<int>(340, 262));
  EXPECT_TRUE(Only(log, "tip.").empty());

  // The point is still over the area that owns the tooltip; leaving the tooltip's own rectangle is
  // enough to hide it, and a move alone does not bring it back.
  system->input_processor()->OnMouseMove(600, 500);
  EXPECT_EQ(system->current_tooltip(), nullptr);
  EXPECT_EQ(manager.tooltipWidget, nullptr);
  EXPECT_EQ(Only(log, "tip."), Log{"tip.on_hide"});
}

TEST_F(ScreenSystemTest, AHoverOverNothingTakesTheTooltipDown) {
  auto spot = Add("spot", {0, 0}, {50, 50});
  auto tip = Tip("tip", {10, 10});
  spot->set_tooltip(tip);
  system->on_mouse_hover(25, 25);
  ASSERT_EQ(system->current_tooltip(), tip);
  system->on_mouse_hover(700, 500);
  EXPECT_EQ(system->current_tooltip(), nullptr);
  EXPECT_EQ(Only(log, "tip."), Log{"tip.on_hide"});
}

TEST_F(ScreenSystemTest, ATooltipTakenOutOfTheManagerIsForgotten) {
  auto spot = Add("spot", {0, 0}, {50, 50});
  auto tip = Tip("tip", {10, 10});
  spot->set_tooltip(tip);
  system->on_mouse_hover(25, 25);
  // The widget is removed behind the system's back. The next hover has to notice this and drop its
  // record without calling on_hide.
  manager.RemoveTooltipWidget();
  system->on_mouse_hover(700, 500);
  EXPECT_EQ(system->current_tooltip(), nullptr);
  EXPECT_TRUE(Only(log, "tip.").empty());  // forgotten, not hidden

  system->on_mouse_hover(25, 25);
  // The control holds a reference too, so it gives its own up first; the reset then destroys the
  // tooltip. This works only because the system does not keep the shown tooltip alive.
  spot->set_tooltip(nullptr);
  tip.reset();  // destroyed while shown
  EXPECT_EQ(system->current_tooltip(), nullptr);
  EXPECT_EQ(manager.tooltipWidget, nullptr);
  // With nothing shown any more, hiding has to be harmless.
  system->hide_tooltip();
}

TEST_F(ScreenSystemTest, AMoveOverTheWindowFrameHidesATooltipItLeft) {
  auto area = Add("area", {0, 0}, {800, 600});
  auto tip = Tip("tip");
  area->set_tooltip(tip);
  struct Hook : talvo::kiln::ScreenSystem {
    using ScreenSystem::ScreenSystem;
    void process_message_hook(std::uint32_t message, platform::wparam_t,
                              platform::lparam_t) override {
      messages.push_back(message);
    }
    std::vector<std::uint32_t> messages;
  };
  // The fixture's system leaves the manager before a second one is built over it and takes the
  // same screen.
  system.reset();
  // Both rectangles are equal, so mouse positions pass through the mapping unchanged.
  manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
  auto hooked = std::make_unique<Hook>(&manager, 0);
  hooked->push(screen);
  hooked->calculate();
  log.clear();

  // The x goes into the low 16 bits and the y into the next 16. The masks keep a negative
  // coordinate within its half: (-5, -5) becomes 0xFFFBFFFB.
  const auto pack = [](int x, int y) {
    return static_cast<platform::lparam_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                           (x & 0xFFFF));
  };
  hooked->on_mouse_hover(400, 300);
  hooked->process_message(platform::WM_NCMOUSEMOVE, 0, pack(350, 270));  // inside
  EXPECT_EQ(hooked->current_tooltip(), tip);
  // The push is pending until calculate(), and meanwhile a frame move leaves the tooltip alone
  // even though (-5, -5) is outside it. The hook still receives that message, hence three entries
  // in the list below.
  hooked->push(std::make_shared<ProbeScreen>("next", log));
  hooked->process_message(platform::WM_NCMOUSEMOVE, 0, pack(-5, -5));  // a change waits
  EXPECT_EQ(hooked->current_tooltip(), tip);
  hooked->calculate();
  hooked->process_message(platform::WM_NCMOUSEMOVE, 0, pack(-5, -5));
  EXPECT_EQ(hooked->current_tooltip(), nullptr);
  EXPECT_EQ(hooked->messages,
            (std::vector<std::uint32_t>{platform::WM_NCMOUSEMOVE, platform::WM_NCMOUSEMOVE,
                                        platform::WM_NCMOUSEMOVE}));
  hooked->process_message(platform::WM_KEYDOWN, 65, 0);
  EXPECT_EQ(hooked->messages.back(), platform::WM_KEYDOWN);
}

TEST_F(ScreenSystemTest, TheCursorIsSetOnlyWhenItChanges) {
  int applied = 0;
  Kiln::GetAppParts().applyCursor = [&](Kiln::KilnAppBase&) { ++applied; };
  system->set_cursor(0);
  EXPECT_EQ(applied, 0);
  system->set_cursor(1);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(system->cursor(), 1);
  // Hiding switches to cursor 11 and showing returns to the remembered 1. Each is a change, so
  // with the first set_cursor(1) the count reaches 3.
  system->show_cursor(false);
  EXPECT_EQ(system->cursor(), 11);
  system->show_cursor(true);
  EXPECT_EQ(system->cursor(), 1);
  EXPECT_EQ(applied, 3);

  system->enable_custom_cursors(true);
  EXPECT_TRUE(system->custom_cursors_enabled());
  EXPECT_TRUE(app->mCustomCursorsEnabled);
}

TEST_F(ScreenSystemTest, TheScreenModeSwitchesOnlyWhenItDiffers) {
  app->mWindowed = true;
  EXPECT_TRUE(system->windowed());
  system->switch_screen_mode(true, true);
  EXPECT_TRUE(app->switches.empty());
  // The recorded switches never reach mWindowed, so both calls are compared with the same starting
  // mode: the first differs in windowed, the second only in 3D.
  system->switch_screen_mode(false, true);
  system->switch_screen_mode(true, false);
  EXPECT_EQ(app->switches,
            (std::vector<ModeApp::Switch>{{false, true, false}, {true, false, false}}));
}

TEST_F(ScreenSystemTest, HoverTrackingUsesTheConfiguredTime) {
  // The window procedure is a lambda without captures, as a plain function pointer requires, so it
  // can reach only static storage. The list outlives the test and is therefore cleared at the
  // start.
  static std::vector<std::uint32_t> seen;
  seen.clear();
  platform::register_class("HoverTest", 0,
                           [](platform::hwnd w, std::uint32_t m, platform::wparam_t p,
                              platform::lparam_t l) -> platform::lresult_t {
                             seen.push_back(m);
                             return platform::def_window_proc(w, m, p, l);
                           });
  const platform::hwnd window =
      platform::create_window(0, "HoverTest", u"hover", platform::WS_POPUP, 0, 0, 100, 100);
  app->mMainWindow = window;
  talvo::kiln::register_app_config_values();
  talvo::kiln::app_config().set_value("app/@mouse_hover_time", 300);
  talvo::kiln::app_config().sync_values();
  ASSERT_EQ(talvo::kiln::mouse_hover_time(), 300);

  const auto pump = [] {
    platform::msg m;
    while (platform::peek_message(m)) platform::dispatch_message(m);
  };
  // Messages left over from creating the window are drained and dropped before tracking starts.
  pump();
  seen.clear();
  system->track_mouse_hover();
  // One millisecond short of the configured 300 nothing may arrive; two more make 301 and the
  // hover message is due.
  clock.advance_ms(299);
  pump();
  EXPECT_TRUE(std::find(seen.begin(), seen.end(), platform::WM_MOUSEHOVER) == seen.end());
  clock.advance_ms(2);
  pump();
  EXPECT_TRUE(std::find(seen.begin(), seen.end(), platform::WM_MOUSEHOVER) != seen.end());
  app->mMainWindow = nullptr;
  platform::destroy_window(window);
}

// In a key message bit 30 holds the key's previous state. The low bits count repeats, so a value
// of 1 is a first press, and bit 31 marks a release and must not be mistaken for a repeat.
TEST_F(ScreenSystemTest, TheKeyMessageBitThirtyTellsARepeat) {
  EXPECT_TRUE(talvo::kiln::ScreenSystem::key_was_down(platform::lparam_t(1) << 30));
  EXPECT_FALSE(talvo::kiln::ScreenSystem::key_was_down(1));
  EXPECT_FALSE(talvo::kiln::ScreenSystem::key_was_down(platform::lparam_t(1) << 31));
}

}  // namespace

}  // namespace screen_system_test
