// Input to events and their routing: which events each framework input
// becomes, who is asked and in which order, the recorded handler, the
// liveness of the targets, the input state around a delivery, and the
// inputs dropped while a screen change waits.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/widgets/WidgetManager.h"
#include "studio/kiln_gui/controls/KilnInputProcessor.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace routing_test {

namespace {

using namespace guitest;
using talvo::kiln::Control;

// Serves as a probe's wants filter. Casting a pointer gives null for other event types, where a
// reference cast would throw.
bool IsPress(const talvo::kiln::events::Event& e) {
  return dynamic_cast<const talvo::kiln::SelectPressEvent*>(&e) != nullptr;
}

class RoutingTest : public ::testing::Test {
 protected:
  // A pushed screen is only queued; calculate() carries out the change. The closing Take() throws
  // away what showing the screen logged, so each test starts with an empty log.
  void SetUp() override {
    screen = std::make_shared<ProbeScreen>("S", log);
    system.push(screen);
    system.calculate();
    Take();
  }

  // The events and screen hooks logged since the last call (the raw
  // mouse callbacks and the tree and geometry hooks left out).
  Log Take() {
    static const char* const skipped[] = {"mouse_",
                                          "left_",
                                          "right_",
                                          "correct_",
                                          "dimensions_changed",
                                          "position_changed",
                                          "attached",
                                          "control_added",
                                          "visibility_changed",
                                          "enabled_changed",
                                          "activate",
                                          "deactivate",
                                          "update",
                                          "draw"};
    Log taken;
    for (const std::string& entry : log) {
      // Entries read name.hook, so "p.move(10,10)" is matched as "move(10,10)". An entry without a
      // dot is matched whole, since npos + 1 wraps to 0.
      const std::string hook = entry.substr(entry.find('.') + 1);
      bool skip = false;
      // rfind with position 0 can match only at the start, which makes this a prefix test: "draw"
      // also drops any hook whose name merely begins with it.
      for (const char* prefix : skipped) skip = skip || hook.rfind(prefix, 0) == 0;
      if (!skip) taken.push_back(entry);
    }
    log.clear();
    return taken;
  }
  // A probe on the screen's root control.
  std::unique_ptr<Probe> Add(const std::string& name, Point2<int> at, Dimensions2<int> size,
                             Control* parent = nullptr) {
    // The parent gets a raw pointer and the caller keeps ownership, so the returned probe has to
    // be held for as long as the test needs it. Probes added later lie in front of earlier ones.
    auto probe = std::make_unique<Probe>(name, log, at, size);
    (parent ? parent : &screen->control())->add_control(probe.get());
    return probe;
  }
  // Goes through the widget manager, as framework input does; other tests call the input processor
  // directly.
  void Click(int x, int y) {
    manager.HandleMouseMove(x, y);
    manager.HandleMouseDown(x, y, 1);
    manager.HandleMouseUp(x, y, 1);
  }

  // Members are destroyed in reverse order, so the log outlives the screen that writes to it and
  // the manager outlives the system that holds its address.
  Log log;
  Kiln::WidgetManager manager;
  talvo::kiln::ScreenSystem system{&manager, 7};
  std::shared_ptr<ProbeScreen> screen;
};

TEST_F(RoutingTest, TheSystemRegistersItsProcessorAndShowsItsScreensRootControls) {
  EXPECT_EQ(manager.inputProcessor, system.input_processor());
  EXPECT_EQ(system.value(), 7);
  ASSERT_EQ(manager.children.size(), 1u);
  EXPECT_EQ(manager.children.front(), screen->control().widget());

  auto popup = std::make_shared<ProbeScreen>("P", log);
  system.push_popup(popup);
  system.calculate();
  // The filter keeps entries that start with "P.b", which leaves the show hook. The popup's widget
  // comes last among the children, in front of the screen's.
  EXPECT_EQ(Only(Take(), "P.b"), Log{"P.before_show"});
  EXPECT_EQ(manager.children.back(), popup->control().widget());
  // Like a push, the pop takes effect only in calculate().
  system.pop();
  system.calculate();
  EXPECT_EQ(Only(Take(), "P.a"), Log{"P.after_hide"});
  EXPECT_EQ(manager.children.size(), 1u);

  system.relayout_screens();
  EXPECT_EQ(Take(), Log{"S.layout"});
}

TEST_F(RoutingTest, EachInputBecomesItsEvents) {
  auto p = Add("p", {0, 0}, {100, 100});
  struct Case {
    std::function<void()> input;
    Log expected;
  };
  auto& processor = *system.input_processor();
  // The cases run in order on one input state, and the moves depend on it: an event carries the
  // distance from the last position, so going from (10, 10) to (7, 15) gives (-3, 5). For the
  // buttons, the sign tells select from context and a size of 2 adds an open event on the way down
  // but gives no release. One wheel step counts as 120.
  const Case cases[] = {
      {[&] { processor.OnMouseMove(10, 10); }, {"p.move(10,10)"}},
      {[&] { processor.OnMouseMove(7, 15); }, {"p.move(-3,5)"}},
      {[&] { processor.OnMouseDown(7, 15, 1); }, {"p.select_press"}},
      {[&] { processor.OnMouseDown(7, 15, 2); }, {"p.select_press", "p.open"}},
      {[&] { processor.OnMouseDown(7, 15, -1); }, {"p.context_press"}},
      {[&] { processor.OnMouseDown(7, 15, -2); }, {"p.context_press", "p.context_open"}},
      {[&] { processor.OnMouseDown(7, 15, 3); }, {"p.middle_press"}},
      {[&] { processor.OnMouseDown(7, 15, 4); }, {}},
      {[&] { processor.OnMouseUp(7, 15, 1); }, {"p.select_release"}},
      {[&] { processor.OnMouseUp(7, 15, 2); }, {}},
      {[&] { processor.OnMouseUp(7, 15, -1); }, {"p.context_release"}},
      {[&] { processor.OnMouseUp(7, 15, -2); }, {}},
      {[&] { processor.OnMouseUp(7, 15, 3); }, {"p.middle_release"}},
      {[&] { processor.OnMouseWheel(-1); }, {"p.wheel(-120)"}},
      {[&] { processor.OnMouseWheel(2); }, {"p.wheel(240)"}},
      {[&] { processor.OnKeyDown(65); }, {"p.key_press(65)"}},
      {[&] { processor.OnKeyUp(65); }, {"p.key_release(65)"}},
      {[&] { processor.OnKeyChar(L'x'); }, {"p.char(x)"}},
      {[&] { processor.OnKeyChar(L'\u0416'); }, {std::string("p.char(") + char(0xC6) + ")"}},
      {[&] { processor.OnMouseHover(7, 15); }, {}},
      {[&] { processor.OnMouseLeftWindow(); }, {}},
  };
  int index = 0;
  for (const Case& c : cases) {
    c.input();
    EXPECT_EQ(Only(Take(), "p."), c.expected) << index;
    ++index;
  }
  // The position is kept in absolute coordinates, although the move events carry distances.
  EXPECT_EQ(system.input().cursor_position(), Point2<int>(7, 15));
}

TEST_F(RoutingTest, ChildrenComeBeforeTheirParentAndTheFrontMostFirst) {
  auto back = Add("back", {0, 0}, {50, 50});
  auto front = Add("front", {0, 0}, {50, 50});
  auto inner = Add("inner", {0, 0}, {10, 10}, back.get());
  // No probe handles anything, so each event visits all three: the front one, then the back one's
  // child, then the back one. The screen's click hook comes after the controls, and on the press
  // rather than the release.
  Click(5, 5);
  EXPECT_EQ(Take(), (Log{"front.move(5,5)", "inner.move(5,5)", "back.move(5,5)",
                         "front.select_press", "inner.select_press", "back.select_press", "S.click",
                         "front.select_release", "inner.select_release", "back.select_release"}));
}

TEST_F(RoutingTest, TheFirstControlThatHandlesIsRecordedAndTheOthersSeeIt) {
  auto back = Add("back", {0, 0}, {50, 50});
  auto front = Add("front", {0, 0}, {50, 50});
  front->handles = true;
  // Both want to handle the event, but the front one is asked first and stays recorded. The back
  // one is still called and sees the event as handled, which the log marks with a star. The
  // screen's click hook does not run.
  back->handles = true;
  talvo::kiln::Control* recorded = nullptr;
  back->on_event = [&](const talvo::kiln::events::Event& e) { recorded = e.handled_by(); };
  manager.HandleMouseDown(5, 5, 1);
  EXPECT_EQ(Take(), (Log{"front.select_press", "back.select_press*"}));
  EXPECT_EQ(recorded, front.get());
}

TEST_F(RoutingTest, TheRootOfTheFocusedTopScreenHandlesWhatItsControlsLeave) {
  auto button = Add("button", {0, 0}, {50, 50});
  // The filter keeps the keys sent further down away from this probe, so they reach the root even
  // once handles is set.
  button->wants = IsPress;
  // The point (80, 80) lies outside the 50 x 50 button, yet the button is asked: routing does not
  // test the position, that is left to the control.
  manager.HandleMouseDown(80, 80, 1);
  EXPECT_EQ(Take(), (Log{"button.select_press", "S.click"}));
  button->handles = true;
  manager.HandleMouseDown(80, 80, 1);
  EXPECT_EQ(Take(), Log{"button.select_press"});
  system.input_processor()->OnKeyDown(27);
  system.input_processor()->OnKeyDown(13);
  // Keys 27 and 13 have screen hooks; 32 has none and leaves no entry.
  system.input_processor()->OnKeyDown(32);
  EXPECT_EQ(Take(), (Log{"S.escape", "S.enter"}));
}

TEST_F(RoutingTest, APopupTakesTheEventsFromTheScreenBelow) {
  auto below = Add("below", {0, 0}, {50, 50});
  auto popup = std::make_shared<ProbeScreen>("P", log, Dimensions2<int>{20, 20});
  Probe on_popup("on_popup", log, {0, 0}, {20, 20});
  popup->control().add_control(&on_popup);
  system.push_popup(popup);
  system.calculate();
  // Drops the entries from showing the popup.
  Take();
  below->handles = true;
  system.input_processor()->OnKeyDown(27);
  // The popup's root handles first, so the lower screen's control sees it
  // handled and the lower screen's hooks do not run.
  EXPECT_EQ(Take(), (Log{"on_popup.key_press(27)", "P.escape", "below.key_press(27)*"}));
}

TEST_F(RoutingTest, HiddenAndDisabledSubtreesAreNotAsked) {
  auto panel = Add("panel", {0, 0}, {50, 50});
  auto inner = Add("inner", {0, 0}, {10, 10}, panel.get());
  // Only the parent is hidden, and later disabled; the inner probe's own state is never changed.
  // It must be left out because of its parent.
  panel->hide();
  Take();
  manager.HandleMouseDown(5, 5, 1);
  EXPECT_TRUE(Only(Take(), "inner").empty());
  // Made visible again before it is disabled, so that the second check depends on the disabled
  // state alone.
  panel->set_visible(true);
  panel->disable();
  manager.HandleMouseDown(5, 5, 1);
  EXPECT_TRUE(Only(Take(), "inner").empty());
  panel->set_enabled(true);
  manager.HandleMouseDown(5, 5, 1);
  EXPECT_EQ(Only(Take(), "inner"), Log{"inner.select_press"});
}

TEST_F(RoutingTest, AControlDestroyedDuringTheDeliveryIsSkipped) {
  auto victim = Add("victim", {0, 0}, {50, 50});
  // Added second, so it is in front and is asked first. It destroys the other probe before that
  // one's turn, and the delivery has to notice this instead of calling a dead control.
  auto killer = Add("killer", {0, 0}, {50, 50});
  killer->on_event = [&](const talvo::kiln::events::Event&) { victim.reset(); };
  manager.HandleMouseDown(5, 5, 1);
  EXPECT_EQ(Only(Take(), "killer"), Log{"killer.select_press"});
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(system.current_event(), nullptr);
}

TEST_F(RoutingTest, AHandlerThatThrowsLeavesNoCurrentEvent) {
  auto p = Add("p", {0, 0}, {50, 50});
  p->on_event = [&](const talvo::kiln::events::Event&) {
    EXPECT_NE(system.current_event(), nullptr);
    throw std::runtime_error("handler");
  };
  // The exception passes through to the caller, but the current event is cleared on the way out.
  // Otherwise it would keep pointing to an event that no longer exists.
  EXPECT_THROW(system.input_processor()->OnMouseDown(1, 1, 1), std::runtime_error);
  EXPECT_EQ(system.current_event(), nullptr);
}

TEST_F(RoutingTest, AKeyReadsHeldOnlyAfterItsPressWasDelivered) {
  auto p = Add("p", {0, 0}, {50, 50});
  std::vector<bool> seen;
  p->on_event = [&](const talvo::kiln::events::Event& e) {
    // The reference cast throws for anything but a key event, so a wrong event type would fail the
    // test.
    seen.push_back(dynamic_cast<const talvo::kiln::KeyEvent&>(e).key_down(27));
  };
  system.input_processor()->OnKeyDown(27);
  EXPECT_TRUE(system.input().key_down(27));
  system.input_processor()->OnKeyUp(27);
  EXPECT_FALSE(system.input().key_down(27));
  // The input state changes after the delivery in both directions: the press handler still sees
  // the key up, and the release handler still sees it down.
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(RoutingTest, AQueuedScreenChangeDropsInputButNotReleases) {
  auto button = Add("button", {0, 0}, {50, 50});
  button->handles = true;
  manager.HandleMouseMove(5, 5);
  // This press and the key below start before the change, so their releases are still owed to the
  // button.
  manager.HandleMouseDown(5, 5, 1);
  system.input_processor()->OnKeyDown(32);
  Take();

  // calculate() is not called in this test, so the change stays queued to the end and the old
  // screen is still the one that gets the releases.
  system.push(std::make_shared<ProbeScreen>("next", log));
  manager.HandleMouseMove(6, 6);
  manager.HandleMouseDown(6, 6, 1);
  manager.HandleMouseWheel(1);
  system.input_processor()->OnKeyChar(L'a');
  EXPECT_TRUE(Only(Take(), "button").empty());
  // The move still moved the input state's cursor.
  EXPECT_EQ(system.input().cursor_position(), Point2<int>(6, 6));

  // Releases end the press that began before the change.
  manager.HandleMouseUp(6, 6, 1);
  system.input_processor()->OnKeyUp(32);
  EXPECT_EQ(Only(Take(), "button"), (Log{"button.select_release", "button.key_release(32)"}));
}

TEST_F(RoutingTest, AfterTheSystemIsGoneItsProcessorIsUnregisteredAndInert) {
  auto own = std::make_unique<talvo::kiln::ScreenSystem>(&manager, 0);
  // This shared pointer keeps the processor alive after its system is destroyed, so that it can be
  // called afterwards.
  std::shared_ptr<talvo::kiln::KilnInputProcessor> processor = own->input_processor();
  EXPECT_EQ(manager.inputProcessor, processor);
  own.reset();
  // The second system had taken the place of the fixture's processor. Its end leaves the slot
  // empty and does not bring the former one back.
  EXPECT_EQ(manager.inputProcessor, nullptr);
  processor->OnMouseDown(1, 1, 1);
  processor->OnKeyDown(5);
  // With no system left to deliver to, the processor still records the key in its input state.
  EXPECT_TRUE(processor->input().key_down(5));
}

}  // namespace

}  // namespace routing_test
