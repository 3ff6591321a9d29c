// Buttons: the state machine of hovering, pressing and clicking, hit masks,
// the hand cursor, sound events, disabling and hiding, and the skin data a
// button reads.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "studio/kiln_gui/controls/BasicButton.h"
#include "studio/kiln_gui/controls/Input.h"
#include "studio/kiln_gui/controls/Tooltip.h"
#include "support/AppTestDoubles.h"
#include "support/studio/kiln_gui/control_doubles.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace buttons_test {

namespace {

using namespace guitest;
using talvo::kiln::BasicButton;

// Logs every hook as "<hook> <state>" and still runs the base's.
class LoggingButton : public BasicButton {
 public:
  // The button covers x 10 to 49 and y 10 to 29; the points used by the tests are chosen against
  // this rectangle.
  explicit LoggingButton(Log& log) : log_(log) {
    set_position({10, 10});
    set_dimensions({40, 20});
    set_sound_handler([this](const std::string& name) { sounds.push_back(name); });
  }
  void on_selected() override {
    // In each hook the note comes before the base call, so the log shows the state on entry,
    // before the base runs handlers or plays a sound.
    Note("selected");
    BasicButton::on_selected();
  }
  void on_deselected() override {
    Note("deselected");
    BasicButton::on_deselected();
  }
  void on_activated() override {
    Note("activated");
    BasicButton::on_activated();
  }
  void on_deactivated() override {
    Note("deactivated");
    BasicButton::on_deactivated();
  }
  void on_click() override {
    // The order matters most here: a click handler may destroy the button, and afterwards neither
    // the state nor the log reference could be used.
    Note("click");
    BasicButton::on_click();
  }

  Log sounds;

 private:
  // The state is written as its number: 0 normal, 1 active, 2 selected, 3 disabled. "deactivated
  // 2", for example, is a button that the cursor leaves while it is still pressed.
  void Note(const std::string& hook) {
    log_.push_back(hook + " " + std::to_string(static_cast<int>(state())));
  }
  // Only a reference, since the log has to outlive the button: one test reads it after the button
  // has been destroyed.
  Log& log_;
};

class ButtonTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<apptest::TestApp>();
    // The hook is global and captures this fixture, so it must not stay installed after the test.
    // It records each cursor number the app applies.
    Kiln::GetAppParts().applyCursor = [this](Kiln::KilnAppBase& a) {
      cursors.push_back(a.mCursorNum);
    };
    button = std::make_unique<LoggingButton>(log);
  }
  void TearDown() override {
    // The button goes first because its destructor may still restore the pointer, which needs the
    // app and the cursor hook. The hook is cleared next, and the app follows.
    button.reset();
    Kiln::GetAppParts().applyCursor = nullptr;
    app.reset();
    AppFixture::TearDown();
  }

  // Offers the event the way the screen system does, with the control
  // that handled it first (if any) already recorded.
  bool Offer(talvo::kiln::events::Event&& event, talvo::kiln::Control* before = nullptr) {
    event.set_handled_by(before);
    // An event offered here has to pass the filter, so events the button does not want are tested
    // without this helper.
    EXPECT_TRUE(button->filter(event).get());
    return button->process(event).get();
  }
  // The pointer moves where the widget manager sees it; the button hears
  // of it only by the event.
  void PointAt(Point2<int> to, bool in_window = true) {
    // Sets only what the widget manager knows. Tests use it alone to move the pointer without the
    // button noticing.
    app->mWidgetManager->lastMouseX = to.x;
    app->mWidgetManager->lastMouseY = to.y;
    app->mWidgetManager->mouseInWindow = in_window;
  }
  bool Move(Point2<int> to, talvo::kiln::Control* before = nullptr) {
    // The old position is read before it is overwritten, as the event carries the distance moved.
    const Point2<int> from = input.cursor_position();
    input.set_cursor_position(to);
    PointAt(to);
    return Offer(talvo::kiln::PositionEvent(&input, to - from), before);
  }
  bool Press(talvo::kiln::Control* before = nullptr) {
    return Offer(talvo::kiln::SelectPressEvent(&input), before);
  }
  bool Release(talvo::kiln::Control* before = nullptr) {
    return Offer(talvo::kiln::SelectReleaseEvent(&input), before);
  }

  std::unique_ptr<apptest::TestApp> app;
  std::vector<int> cursors;
  talvo::kiln::Input input;
  Log log;
  std::unique_ptr<LoggingButton> button;
  const Point2<int> in{20, 15};
  const Point2<int> out{100, 100};
};

// The names are indexed by the state's number; numbers outside 0 to 3 give an empty name and do
// not fail.
TEST(BasicButtonStates, NamesAndStates) {
  const char* names[] = {"normal", "active", "selected", "disabled"};
  for (int state = 0; state < 4; ++state) EXPECT_EQ(BasicButton::state_name(state), names[state]);
  EXPECT_EQ(BasicButton::state_name(4), "");
  EXPECT_EQ(BasicButton::state_name(-1), "");
}

// The order of the hooks is the point: the click comes while the button still counts as selected,
// and only then is it deselected.
TEST_F(ButtonTest, APressAndAReleaseInsideClickBetweenSelectedAndDeselected) {
  int clicks = 0;
  button->set_click_handler([&] { ++clicks; });
  EXPECT_TRUE(Move(in));
  EXPECT_EQ(button->state(), BasicButton::State::active);
  EXPECT_TRUE(Press());
  EXPECT_EQ(button->state(), BasicButton::State::selected);
  EXPECT_TRUE(Release());
  EXPECT_EQ(button->state(), BasicButton::State::active);
  // The release still reports the pressed state to on_deselected.
  EXPECT_EQ(log, (Log{"activated 1", "selected 2", "click 2", "deselected 2"}));
  EXPECT_EQ(clicks, 1);
  // A click has no sound of its own: four hooks ran but only three sounds were played.
  EXPECT_EQ(button->sounds, (Log{"activated", "selected", "deselected"}));
}

// The press survives the move out, so "deactivated" still reports state 2. The release then ends
// the press and is taken although the cursor is outside, but it makes no click.
TEST_F(ButtonTest, AReleaseOutsideEndsThePressWithoutAClick) {
  Move(in);
  Press();
  EXPECT_FALSE(Move(out));
  EXPECT_TRUE(Release()) << "the button takes the end of its own press";
  EXPECT_EQ(log, (Log{"activated 1", "selected 2", "deactivated 2", "deselected 2"}));
  EXPECT_EQ(button->state(), BasicButton::State::normal);
}

TEST_F(ButtonTest, EventsHandledByAControlInFrontAreNotTaken) {
  // This button never receives an event; it only stands for the control that took them. It shares
  // the log, so an empty log covers both buttons.
  LoggingButton front(log);
  EXPECT_FALSE(Move(in, &front));
  EXPECT_FALSE(Press(&front));
  EXPECT_TRUE(log.empty());

  Move(in);
  Press();
  log.clear();
  // A control in front took the move: the button leaves the active state.
  EXPECT_FALSE(Move(in, &front));
  // The release belongs to the control in front, so the button reports it as not handled, yet it
  // still drops its own press and does not stay stuck in it.
  EXPECT_FALSE(Release(&front));
  EXPECT_EQ(log, (Log{"deactivated 2", "deselected 2"}));
  EXPECT_FALSE(button->selected());
}

// The second press ends the first without a click. The hook reports state 1 here, not 2 as after a
// release, because the press is already over when it runs.
TEST_F(ButtonTest, ASecondPressInsideTogglesThePressOff) {
  Move(in);
  Press();
  EXPECT_TRUE(Press());
  EXPECT_FALSE(button->selected());
  EXPECT_FALSE(Release()) << "nothing is pressed any more";
  EXPECT_EQ(log, (Log{"activated 1", "selected 2", "deselected 1"}));
}

TEST_F(ButtonTest, OnlyCursorEventsAreWanted) {
  talvo::kiln::KeyPressEvent key(&input, 13);
  EXPECT_FALSE(button->filter(key).get());
  EXPECT_FALSE(button->process(key).get());
  talvo::kiln::WheelEvent wheel(&input, 120);
  // The filter lets the wheel through as a cursor event, but processing leaves it unhandled even
  // with the cursor on the button, so it stays free for others.
  EXPECT_TRUE(button->filter(wheel).get());
  input.set_cursor_position(in);
  EXPECT_FALSE(button->process(wheel).get());
}

// set_selected(true) counts as a click even without a cursor, and repeating it or ending an ended
// press adds nothing. The deselected hook reports 0 because the pointer was never over the button.
TEST_F(ButtonTest, SetSelectedClicksAndDeselectEndsAPressQuietly) {
  button->set_selected(true);
  button->set_selected(true);
  button->set_selected(false);
  button->deselect();
  button->set_selected(true);
  button->deselect();
  EXPECT_EQ(
      log, (Log{"selected 2", "click 2", "deselected 0", "selected 2", "click 2", "deselected 0"}));
}

TEST_F(ButtonTest, TheMasksTransparentPixelsAreOutside) {
  // Left half clear, right half solid.
  auto mask = BlankImage(40, 20);
  // Rows are stored one after another, 40 pixels each. An alpha of 1 is enough to count as solid;
  // only alpha 0 is outside.
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x) mask->GetBits()[y * 40 + x] = 0x01000000;
  // The pixels were written straight into the buffer, so the image has to be told that they
  // changed.
  mask->MarkBitsChanged();
  button->set_input_mask(mask);
  // The mask starts at the button's corner (10, 10): x 15 is mask column 5, in the clear half, and
  // x 35 is column 25, in the solid half.
  EXPECT_FALSE(Move({15, 15}));
  EXPECT_FALSE(Press());
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(Move({35, 15}));
  EXPECT_TRUE(Press());
  EXPECT_FALSE(button->inside({49, 30})) << "outside the mask's rows";
  EXPECT_FALSE(button->inside({60, 15})) << "outside the control";
  EXPECT_EQ(log, (Log{"activated 1", "selected 2"}));
}

// The hand cursor has two sources, the widget's flag and the button's own handling. Setting a mask
// moves it from the first to the second, since the widget knows only the rectangle. Removing the
// mask gives the flag back but leaves the button's own handling on until use_widget_hand_cursor is
// called.
TEST_F(ButtonTest, AMaskTakesTheHandCursorFromTheWidget) {
  EXPECT_TRUE(button->widget()->wantsHandCursor);
  EXPECT_FALSE(button->uses_hand_cursor());
  button->set_input_mask(BlankImage(4, 4));
  EXPECT_FALSE(button->widget()->wantsHandCursor);
  EXPECT_TRUE(button->uses_hand_cursor());
  button->set_input_mask(nullptr);
  EXPECT_TRUE(button->widget()->wantsHandCursor);
  EXPECT_TRUE(button->uses_hand_cursor()) << "left as it was";
  EXPECT_EQ(button->button_input_mask(), nullptr);
  button->use_widget_hand_cursor();
  EXPECT_FALSE(button->uses_hand_cursor());
}

TEST_F(ButtonTest, TheButtonsOwnHandCursorIsSelectedOnceAndPutBackOnLeaving) {
  button->use_hand_cursor();
  Move(in);
  Move({22, 15});
  // The second move inside adds nothing, because the hand (1) is already the app's cursor.
  EXPECT_EQ(cursors, (std::vector<int>{1}));
  app->mCursorNum = 5;  // someone else changed it meanwhile
  Move({23, 15});
  // The button goes by the app's current cursor and not by a memory of its own, so the changed
  // cursor is replaced at the next move inside.
  EXPECT_EQ(cursors, (std::vector<int>{1, 1}));
  Move(out);
  Move({101, 100});
  // The pointer (0) is put back once, on leaving. Further moves outside must not touch a cursor
  // that other controls may have set.
  EXPECT_EQ(cursors, (std::vector<int>{1, 1, 0}));
}

// The hook reports 3 because the button is already disabled when it runs. Disabled also wins over
// the kept press when the state is worked out.
TEST_F(ButtonTest, DisablingAHoveredButtonDeactivatesItAndRestoresThePointer) {
  button->use_hand_cursor();
  Move(in);
  Press();
  log.clear();
  button->disable();
  EXPECT_EQ(log, (Log{"deactivated 3"}));
  EXPECT_EQ(cursors, (std::vector<int>{1, 0}));
  EXPECT_TRUE(button->selected()) << "the press is kept";
  EXPECT_EQ(button->state(), BasicButton::State::disabled);
}

TEST_F(ButtonTest, HidingOrDestroyingTheButtonRestoresThePointer) {
  button->use_hand_cursor();
  Move(in);
  button->hide();
  EXPECT_EQ(cursors, (std::vector<int>{1, 0}));
  button->set_visible(true);
  Move({21, 15});
  // Destroying a hovered button adds the last 0. Without it the hand would stay with nothing
  // underneath.
  button.reset();
  EXPECT_EQ(cursors, (std::vector<int>{1, 0, 1, 0}));
}

// Each case runs three rounds: pointer moved off, pointer moved on, pointer position inside but
// the window left. The button cannot rely on its last event and has to ask the widget manager when
// it comes back.
TEST_F(ButtonTest, ComingBackTheButtonsFaceFollowsThePointerAsItIsThen) {
  // The button is taken away while pointed at and comes back with the
  // pointer moved (it saw no event meanwhile).
  struct Case {
    const char* what;
    void (*away)(BasicButton&);
    void (*back)(BasicButton&);
  };
  const Case cases[] = {
      {"hidden", [](BasicButton& b) { b.hide(); }, [](BasicButton& b) { b.set_visible(true); }},
      {"disabled", [](BasicButton& b) { b.disable(); },
       [](BasicButton& b) { b.set_enabled(true); }},
  };
  for (const Case& c : cases) {
    button->use_hand_cursor();
    Move(in);
    c.away(*button);
    // Changes the widget manager's position only; the input and the button still have the old one.
    PointAt(out);
    c.back(*button);
    EXPECT_EQ(button->state(), BasicButton::State::normal) << c.what;
    EXPECT_EQ(button->tooltip(), nullptr) << c.what;

    c.away(*button);
    PointAt({21, 16});
    // Cleared after the button was taken away, so that the logs hold only what its return causes.
    cursors.clear();
    log.clear();
    c.back(*button);
    EXPECT_EQ(button->state(), BasicButton::State::active) << c.what;
    EXPECT_EQ(log, (Log{"activated 1"})) << c.what;
    EXPECT_EQ(cursors, (std::vector<int>{1})) << c.what << ": the hand over it";

    // Nothing over it when the pointer has left the window.
    c.away(*button);
    // The coordinates are inside the button, so only the flag for the window can keep it from
    // becoming active.
    PointAt(in, false);
    c.back(*button);
    EXPECT_EQ(button->state(), BasicButton::State::normal) << c.what;
    // Ends each case with a real move outside, so the next one starts from a button that is not
    // hovered.
    Move(out);
  }
}

// Being visible itself is not enough: with the pointer right on it, the button stays normal
// because its parent is hidden.
TEST_F(ButtonTest, AButtonShownInAHiddenParentIsNotPointedAt) {
  talvo::kiln::Control parent;
  parent.set_dimensions({200, 200});
  parent.add_control(button.get());
  PointAt(in);
  parent.hide();
  button->hide();
  button->set_visible(true);
  EXPECT_EQ(button->state(), BasicButton::State::normal);
  EXPECT_TRUE(log.empty());
  // The parent is local and ends before the button, which belongs to the fixture, so the tie is
  // cut by hand.
  button->detach();
}

// "%state%" is replaced by the name of the event, so "button_%state%" plays "button_activated" on
// entering. A name without the mark is played unchanged for all four events.
TEST_F(ButtonTest, SoundNamesTakeTheEventsName) {
  struct Case {
    const char* sound;
    Log played;
  };
  const Case cases[] = {
      {"button_%state%",
       {"button_activated", "button_selected", "button_deselected", "button_deactivated"}},
      {"click", {"click", "click", "click", "click"}},
      {"", {"activated", "selected", "deselected", "deactivated"}},
  };
  for (const Case& c : cases) {
    button->sounds.clear();
    button->set_sound(c.sound);
    Move(in);
    Press();
    Release();
    Move(out);
    EXPECT_EQ(button->sounds, c.played) << c.sound;
  }
  // Without a handler and without a name nothing plays.
  button->set_sound_handler({});
  button->set_sound("");
  Move(in);
}

TEST_F(ButtonTest, TheActivationHandlerFollowsTheCursor) {
  std::vector<bool> seen;
  button->set_activation_handler([&](bool on) { seen.push_back(on); });
  Move(in);
  Move(out);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// A tooltip that is set is not handed out until the button is active, so callers can show whatever
// tooltip() returns.
TEST_F(ButtonTest, TheTooltipShowsOnlyWhileActive) {
  auto tip =
      std::make_shared<talvo::kiln::Tooltip>("root/tip", talvo::kiln::lang_property_manager_id);
  button->set_tooltip(tip);
  EXPECT_EQ(button->tooltip(), nullptr);
  Move(in);
  EXPECT_EQ(button->tooltip(), tip);
}

// The handler destroys the button in the middle of its own release. The event must still count as
// handled, and no deselected hook may follow, as it would run on a dead object.
TEST_F(ButtonTest, AClickThatDestroysTheButtonEndsTheRelease) {
  button->set_click_handler([this] { button.reset(); });
  Move(in);
  Press();
  EXPECT_TRUE(Offer(talvo::kiln::SelectReleaseEvent(&input)));
  EXPECT_EQ(button, nullptr);
  EXPECT_EQ(log, (Log{"activated 1", "selected 2", "click 2"}));
}

}  // namespace

}  // namespace buttons_test
