// Controls: geometry with its corrections, hit tests with masks and
// parents, the tree of controls over the widget tree, activation,
// visibility with and without an effect, updates and drawing through the
// widget manager, drawing into another surface, the event front ends and
// the raw mouse callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/widgets/WidgetManager.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace control_test {

namespace {

using namespace guitest;
using talvo::kiln::Control;

// Checks controls through Probe, which logs each hook as it is called, so that most tests compare
// a list of calls and its order. Take empties the log, and calling it after the setup leaves only
// the calls of the step under test. Some tests call the control directly; others put its widget
// into the manager and run frames. Controls do not own their children here: the tests hold them as
// locals, and a destroyed control has to leave its parent or the manager by itself.
class ControlTest : public ::testing::Test {
 protected:
  Log Take() {
    Log taken;
    taken.swap(log);
    return taken;
  }

  Log log;
  Kiln::WidgetManager manager;
};

TEST_F(ControlTest, DimensionsAreClampedAndAnUnchangedSizeCallsNoHook) {
  Probe p("p", log, {0, 0}, {10, 10});
  Take();
  // The negative width becomes 0 before the corrector and the change hook run.
  p.set_dimensions({-5, 20});
  EXPECT_EQ(p.dimensions(), Dimensions2<int>(0, 20));
  EXPECT_EQ(Take(), (Log{"p.correct_dimensions", "p.dimensions_changed"}));
  // Clamping comes before the comparison: {-1, 20} becomes {0, 20}, which is the current size, so
  // not even the corrector is asked.
  p.set_dimensions({-1, 20});
  EXPECT_TRUE(Take().empty());

  // Here the request differs, so the corrector runs, but its result equals the current size and
  // the change hook is left out.
  p.dimensions_corrector = [](Dimensions2<int>& d) { d = {0, 20}; };
  p.set_dimensions({7, 7});
  EXPECT_EQ(Take(), Log{"p.correct_dimensions"});
  EXPECT_EQ(p.dimensions(), Dimensions2<int>(0, 20));
}

TEST_F(ControlTest, APositionCorrectedBackToTheCurrentOneMovesNothing) {
  Probe p("p", log, {3, 4}, {10, 10});
  Take();
  // The same rule as for sizes: the corrector has the last word, and the change hook runs only if
  // the corrected position is a new one.
  p.position_corrector = [](Point2<int>& at) { at = {3, 4}; };
  p.set_position({9, 9});
  EXPECT_EQ(Take(), Log{"p.correct_position"});
  EXPECT_EQ(p.position(), Point2<int>(3, 4));
  // An unchanged request returns before the corrector.
  p.set_position({3, 4});
  EXPECT_TRUE(Take().empty());

  // (5, 5) is corrected to (6, 5), and that is what is stored.
  p.position_corrector = [](Point2<int>& at) { at.x += 1; };
  p.set_position({5, 5});
  EXPECT_EQ(Take(), (Log{"p.correct_position", "p.position_changed"}));
  EXPECT_EQ(p.position(), Point2<int>(6, 5));
}

TEST_F(ControlTest, TheHitTestIsHalfOpenAndNeverOutsideTheParent) {
  Probe parent("parent", log, {10, 10}, {50, 50});
  Probe child("child", log, {40, 40}, {30, 30});
  parent.add_control(&child);
  // Positions are relative to the parent: 10 + 40 = 50 on both axes.
  EXPECT_EQ(child.absolute_position(), Point2<int>(50, 50));

  struct Case {
    Point2<int> at;
    bool parent_hit;
    bool child_hit;
  };
  // The parent covers 10 to 59. The child would cover 50 to 79, but only its part up to 59 counts,
  // so (60, 55) and (70, 70) miss it although they lie in its own rectangle.
  const Case cases[] = {
      {{10, 10}, true, false},  {{59, 59}, true, true},   {{60, 55}, false, false},
      {{55, 60}, false, false}, {{70, 70}, false, false}, {{9, 30}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parent.inside(c.at), c.parent_hit) << c.at.x << "," << c.at.y;
    EXPECT_EQ(child.inside(c.at), c.child_hit) << c.at.x << "," << c.at.y;
  }
}

TEST_F(ControlTest, AMaskPixelCountsWhenItsAlphaIsNotZero) {
  Probe p("p", log, {100, 100}, {10, 10});
  auto mask = BlankImage(4, 2);
  // Pixels are stored row by row, 4 to a row, so index 4 is the first pixel of the second row.
  mask->GetBits()[1] = 0x01000000;  // (1, 0): alpha 1
  mask->GetBits()[2] = 0x00FFFFFF;  // (2, 0): white, alpha 0
  mask->GetBits()[4] = 0xFF000000;  // (0, 1)
  p.set_input_mask(mask);

  EXPECT_FALSE(p.inside({100, 100}));
  EXPECT_TRUE(p.inside({101, 100}));
  // Only alpha counts: white with alpha 0 is a miss, while the pixel beside it is a hit with alpha
  // 1.
  EXPECT_FALSE(p.inside({102, 100}));
  EXPECT_TRUE(p.inside({100, 101}));
  // In the control but beyond the smaller mask.
  EXPECT_FALSE(p.inside({105, 100}));
  EXPECT_FALSE(p.inside({100, 105}));

  // Without a mask the whole rectangle is hit again.
  p.set_input_mask(nullptr);
  EXPECT_TRUE(p.inside({105, 105}));
}

TEST_F(ControlTest, AMaskMadeFromAnImageCopiesItsPixels) {
  auto picture = BlankImage(3, 1);
  picture->GetBits()[0] = 0xFF102030;
  picture->GetBits()[2] = 0xFFFFFFFF;
  // Tells the image that its bits were written directly.
  picture->MarkBitsChanged();
  Probe p("p", log, {0, 0}, {3, 1});
  // A raw image pointer makes the control build its own mask, unlike the shared one in the test
  // above, so the mask is a different object from the picture.
  p.set_input_mask(picture.get());
  ASSERT_TRUE(p.input_mask());
  EXPECT_NE(p.input_mask(), picture);
  EXPECT_TRUE(p.inside({0, 0}));
  EXPECT_FALSE(p.inside({1, 0}));
  EXPECT_TRUE(p.inside({2, 0}));
  p.set_input_mask(static_cast<Kiln::Image*>(nullptr));
  EXPECT_FALSE(p.input_mask());
}

TEST_F(ControlTest, AddingAControlWithAParentMovesIt) {
  Probe a("a", log);
  Probe b("b", log);
  Probe c("c", log);
  a.add_control(&c);
  EXPECT_EQ(Take(), (Log{"a.control_added", "c.attached"}));
  b.add_control(&c);
  // The old parent is left before the new one is entered. The new parent's hook runs before the
  // child's own.
  EXPECT_EQ(Take(), (Log{"c.detached", "b.control_added", "c.attached"}));
  EXPECT_EQ(c.parent(), &b);
  EXPECT_TRUE(a.widget()->children.empty());
  ASSERT_EQ(b.widget()->children.size(), 1u);
  EXPECT_EQ(Control::control_of(b.widget()->children.front()), &c);
}

// Children are kept from back to front. Adding an ancestor would close a loop in the tree, so the
// call is refused and both parents stay as they were.
TEST_F(ControlTest, LaterChildrenComeInFrontAndAControlCannotContainItsAncestor) {
  Probe a("a", log);
  Probe b("b", log);
  Probe c("c", log);
  a.add_control(&b);
  a.add_control(&c);
  EXPECT_EQ(Control::control_of(a.widget()->children.back()), &c);
  Take();
  b.add_control(&a);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(b.parent(), &a);
  EXPECT_TRUE(Only(Take(), "b.control_added").empty());
}

TEST_F(ControlTest, DestroyingAParentLeavesItsChildrenAliveAndDetached) {
  Probe c1("c1", log);
  Probe c2("c2", log);
  {
    Probe parent("parent", log);
    parent.add_control(&c1);
    parent.add_control(&c2);
    Take();
  }
  // The parent reports its own end first and then lets go of the children in the order they were
  // added.
  EXPECT_EQ(Take(), (Log{"parent.destroyed", "c1.detached", "c2.detached"}));
  EXPECT_EQ(c1.parent(), nullptr);
  EXPECT_EQ(c2.widget()->parent, nullptr);
}

TEST_F(ControlTest, ADestroyedControlLeavesTheWidgetManagerAndItsParent) {
  Probe parent("parent", log);
  auto top = std::make_unique<Probe>("top", log);
  auto child = std::make_unique<Probe>("child", log);
  // One control hangs directly in the manager and the other in a parent, so both ways of leaving
  // are covered.
  manager.AddChild(top->widget());
  parent.add_control(child.get());
  top.reset();
  child.reset();
  EXPECT_TRUE(manager.children.empty());
  EXPECT_TRUE(parent.widget()->children.empty());
}

TEST_F(ControlTest, AddingATopLevelControlToAParentTakesItOutOfTheManager) {
  Probe parent("parent", log);
  Probe top("top", log);
  manager.AddChild(parent.widget());
  manager.AddChild(top.widget());
  parent.add_control(&top);
  // A widget is in one list only: it leaves the manager's children, yet still knows the manager
  // through its new parent. Detaching clears that as well.
  ASSERT_EQ(manager.children.size(), 1u);
  EXPECT_EQ(top.widget()->manager, &manager);
  top.detach();
  EXPECT_EQ(top.widget()->manager, nullptr);
  EXPECT_EQ(top.parent(), nullptr);
}

TEST_F(ControlTest, CenteringInTheParentHalvesTowardZero) {
  Probe parent("parent", log, {0, 0}, {100, 50});
  Probe child("child", log, {0, 0}, {31, 61});
  // Without a parent there is nothing to centre in, and the position stays.
  child.center_in_parent();
  EXPECT_EQ(child.position(), Point2<int>(0, 0));
  parent.add_control(&child);
  child.center_in_parent();
  // (100 - 31) / 2 = 34 and (50 - 61) / 2 = -5: integer division cuts -5.5 toward zero, not down
  // to -6.
  EXPECT_EQ(child.position(), Point2<int>(34, -5));
}

TEST_F(ControlTest, ActivationRunsOnceWhicheverWayItComes) {
  Probe parent("parent", log, {0, 0}, {10, 10});
  Probe child("child", log, {0, 0}, {5, 5});
  parent.add_control(&child);
  manager.AddChild(parent.widget());
  Take();

  // The first frame activates the control and its child. An explicit call or a further frame then
  // finds it active and does nothing.
  manager.UpdateFrame();
  EXPECT_EQ(Only(Take(), "parent.activate").size(), 1u);
  EXPECT_TRUE(parent.activated());
  EXPECT_TRUE(child.activated());
  parent.activate();
  manager.UpdateFrame();
  EXPECT_TRUE(Only(Take(), "parent.activate").empty());

  // Deactivation goes down to the children too.
  parent.deactivate();
  EXPECT_EQ(Only(Take(), "child.deactivate").size(), 1u);
  EXPECT_FALSE(child.activated());
}

TEST_F(ControlTest, UpdatesReachEnabledControlsOnly) {
  Probe p("p", log, {0, 0}, {10, 10});
  manager.AddChild(p.widget());
  manager.UpdateFrame();
  EXPECT_EQ(Only(Take(), "p.update").size(), 1u);
  p.disable();
  EXPECT_EQ(Only(Take(), "p.enabled_changed").size(), 1u);
  // Both calls ask for the state that already holds, so no hook runs.
  p.disable();
  p.set_enabled(false);
  EXPECT_TRUE(Take().empty());
  manager.UpdateFrame();
  EXPECT_TRUE(Only(Take(), "p.update").empty());
}

TEST_F(ControlTest, ShowingAVisibleControlCallsNoHook) {
  Probe p("p", log);
  // A new control is visible, so this changes nothing.
  p.set_visible(true);
  EXPECT_TRUE(Take().empty());
  p.hide();
  EXPECT_EQ(Take(), Log{"p.visibility_changed"});
  EXPECT_FALSE(p.visible());
}

TEST_F(ControlTest, HidingThroughAnEffectKeepsTheControlVisibleUntilTheEffectEnds) {
  Probe p("p", log, {0, 0}, {8, 8});
  Probe child("child", log, {0, 0}, {4, 4});
  p.add_control(&child);
  auto effect = std::make_shared<StepEffect>(2, log);
  p.set_visibility_change_effect(effect);
  EXPECT_EQ(effect->control, &p);
  manager.AddChild(p.widget());
  // One frame before hiding gets the activation over, so its calls do not mix with those checked
  // below.
  manager.UpdateFrame();
  Take();

  p.hide();
  // The effect is prepared and started before the control reports the change, although the control
  // stays visible for now.
  EXPECT_EQ(Take(), (Log{"effect.prepare(hide)", "effect.start", "p.visibility_changed"}));
  EXPECT_TRUE(p.visible());
  EXPECT_TRUE(effect->hiding);

  auto screen = BlankImage(8, 8);
  Kiln::ImageGraphics g(screen.get());
  // First of the effect's two steps: the effect is still running when the widgets are drawn, and
  // it stands in for the control. The second frame ends it and hides the control.
  manager.UpdateFrame();
  manager.DrawDirtyWidgets(&g);
  // Neither the control's update and drawing nor its child's drawing.
  EXPECT_EQ(Only(Take(), "p."), Log{});
  manager.UpdateFrame();
  EXPECT_FALSE(p.visible());
  EXPECT_FALSE(effect->hiding);
  EXPECT_FALSE(effect->showing);
}

TEST_F(ControlTest, ShowingAgainWhileFadingOutTurnsTheEffectRound) {
  Probe p("p", log, {0, 0}, {8, 8});
  auto effect = std::make_shared<StepEffect>(2, log);
  p.set_visibility_change_effect(effect);
  manager.AddChild(p.widget());
  p.hide();
  Take();
  // The control is still visible at this point, but the running hide makes this a real change, so
  // the effect is prepared again for showing.
  p.set_visible(true);
  EXPECT_EQ(Take(), (Log{"effect.prepare(show)", "effect.start", "p.visibility_changed"}));
  manager.UpdateFrame();
  manager.UpdateFrame();
  EXPECT_TRUE(p.visible());
  EXPECT_FALSE(effect->showing);
}

TEST_F(ControlTest, AFinishedEffectIsBypassed) {
  Probe p("p", log);
  // With 0 steps the effect counts as finished from the start, so the control hides at once and
  // the effect is neither prepared nor started.
  auto effect = std::make_shared<StepEffect>(0, log);
  p.set_visibility_change_effect(effect);
  p.hide();
  EXPECT_EQ(Take(), Log{"p.visibility_changed"});
  EXPECT_FALSE(p.visible());
}

TEST_F(ControlTest, AnEffectThatDrawsTheControlLetsItAndItsChildrenDraw) {
  Probe p("p", log, {0, 0}, {8, 8});
  Probe child("child", log, {0, 0}, {4, 4});
  p.add_control(&child);
  auto effect = std::make_shared<StepEffect>(5, log);
  effect->draws = true;
  p.set_visibility_change_effect(effect);
  manager.AddChild(p.widget());
  // No frame is updated in this test, so the control is activated by hand.
  p.activate();
  p.hide();
  Take();
  auto screen = BlankImage(8, 8);
  Kiln::ImageGraphics g(screen.get());
  manager.DrawDirtyWidgets(&g);
  // The effect is asked first and lets the control and then the child draw, so the order of the
  // log matters.
  EXPECT_EQ(Take(), (Log{"effect.draw", "p.draw", "child.draw"}));
}

TEST_F(ControlTest, DrawingIntoAnotherSurfacePlacesTheSubtreeAndRestoresEverything) {
  Probe p("p", log, {50, 50}, {4, 4});
  Probe child("child", log, {2, 2}, {2, 2});
  p.add_control(&child);
  p.fill_on_draw = 0xFFFF0000;
  child.fill_on_draw = 0xFF0000FF;
  // The control is hidden, inactive and barred from drawing, and draw_at has to draw it all the
  // same.
  p.widget()->flagsClear = Kiln::WIDGETFLAGS_DRAW;  // as for an inactive screen
  p.hide();
  Take();

  auto picture = BlankImage(8, 8);
  Kiln::ImageGraphics g(picture.get());
  // Settings that differ from the defaults, so that it shows if they are not put back.
  g.SetTranslation(1, 1);
  g.SetFastStretch(true);
  p.draw_at(&g, 3, 3);
  EXPECT_EQ(Take(), (Log{"p.activate", "child.activate", "p.draw", "child.draw"}));
  // The target (3, 3) is absolute: neither the translation (1, 1) nor the control's own position
  // (50, 50) is added. The child at (2, 2) lands on (5, 5), and the 4 x 4 area ends at 6.
  EXPECT_EQ(PixelAt(*picture, 3, 3), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(*picture, 5, 5), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(*picture, 2, 2), 0u);
  EXPECT_EQ(PixelAt(*picture, 7, 7), 0u);
  EXPECT_EQ(g.GetTranslateX(), 1.0f);
  EXPECT_EQ(g.GetTranslateY(), 1.0f);
  EXPECT_TRUE(g.GetFastStretch());
  EXPECT_EQ(p.widget()->flagsClear, Kiln::WIDGETFLAGS_DRAW);
  EXPECT_EQ(p.widget()->flagsSet, 0);
}

TEST_F(ControlTest, InstalledFunctionsReplaceTheVirtualFrontEnds) {
  Probe p("p", log);
  talvo::kiln::Input input;
  const talvo::kiln::SelectPressEvent press(&input);
  // Makes the probe refuse the event, so a true result further down can only come from the
  // installed functions.
  p.wants = [](const auto&) { return false; };
  EXPECT_FALSE(p.filter(press));
  EXPECT_FALSE(p.process(press));
  EXPECT_EQ(Take(), Log{"p.select_press"});

  Control* seen = nullptr;
  p.set_event_filter([&](const talvo::kiln::events::Event&, Control& c) {
    seen = &c;
    talvo::kiln::EventFilterResult r;
    r.set();
    return r;
  });
  p.set_event_handler([](const talvo::kiln::events::Event&, Control&) {
    talvo::kiln::EventProcessResult r;
    r.set();
    return r;
  });
  EXPECT_TRUE(p.filter(press));
  EXPECT_EQ(seen, &p);
  EXPECT_TRUE(p.process(press));
  // An empty log shows that the probe's own virtual methods were not called at all.
  EXPECT_TRUE(Take().empty());

  // Null takes the functions out, and the virtual methods answer again.
  p.set_event_filter(nullptr);
  p.set_event_handler(nullptr);
  EXPECT_FALSE(p.filter(press));
}

TEST_F(ControlTest, RawMouseCallbacksReachTheMatchingHooks) {
  Probe p("p", log);
  struct Case {
    bool down;
    int button;
    int count;
    std::string expected;
  };
  // Button 0 is left and 1 is right. A press counts once or twice, a release only once; other
  // buttons and counts reach no hook.
  const Case cases[] = {
      {true, 0, 1, "p.left_down(1,2)"},
      {true, 0, 2, "p.left_double_down(1,2)"},
      {true, 1, 1, "p.right_down(1,2)"},
      {true, 1, 2, "p.right_double_down(1,2)"},
      {true, 2, 1, ""},
      {true, 0, 3, ""},
      {false, 0, 1, "p.left_up(1,2)"},
      {false, 1, 1, "p.right_up(1,2)"},
      {false, 0, 2, ""},
      {false, 2, 1, ""},
  };
  for (const Case& c : cases) {
    if (c.down)
      p.widget()->OnMouseDown(1, 2, c.button, c.count);
    else
      p.widget()->OnMouseUp(1, 2, c.button, c.count);
    // An empty expectation stands for an empty log, not for a log with an empty entry.
    EXPECT_EQ(Take(), c.expected.empty() ? Log{} : Log{c.expected}) << c.button << " " << c.count;
  }
  p.widget()->OnMouseEnter();
  p.widget()->OnMouseMove(4, 5);
  p.widget()->OnMouseLeave();
  EXPECT_EQ(Take(), (Log{"p.mouse_enter", "p.mouse_move(4,5)", "p.mouse_leave"}));
}

TEST_F(ControlTest, OnlyAControlUnderAFocusedTopScreenIsOnTheTopScreen) {
  talvo::kiln::ScreenSystem system(&manager, 0);
  auto a = std::make_shared<ProbeScreen>("A", log);
  auto b = std::make_shared<ProbeScreen>("B", log);
  Probe on_a("on_a", log);
  Probe on_b("on_b", log);
  a->control().add_control(&on_a);
  b->control().add_control(&on_b);
  Probe loose("loose", log);
  // One control has no screen at all, the other sits on a screen that was not pushed; neither
  // counts as on top.
  EXPECT_FALSE(loose.is_on_top_screen());
  EXPECT_FALSE(on_a.is_on_top_screen());

  system.push(a);
  // A push only takes effect when the system calculates, so the focus is checked after that.
  system.calculate();
  EXPECT_TRUE(on_a.is_on_top_screen());
  EXPECT_TRUE(a->control().is_on_top_screen());
  system.push_popup(b);
  system.calculate();
  // A popup takes the focus even though the screen below it stays on the stack.
  EXPECT_FALSE(on_a.is_on_top_screen());
  EXPECT_TRUE(on_b.is_on_top_screen());
}

}  // namespace

}  // namespace control_test
