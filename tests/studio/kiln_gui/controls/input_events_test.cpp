// The input state and the input events: key bytes, cursor moves, what the
// events read from the state, their handlers and copies, the modifier
// tests and which events count as releases.

#include <gtest/gtest.h>

#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"

namespace input_events_test {

namespace {

using namespace talvo::kiln;
using talvo::math::Point2;

TEST(Input, StartsAtTheOriginWithEveryKeyUp) {
  Input input;
  EXPECT_EQ(input.cursor_position(), Point2<int>(0, 0));
  for (int key = 0; key < 256; ++key) EXPECT_FALSE(input.key_down(key)) << key;
}

TEST(Input, AKeyReadsDownOnlyWhileItsByteIsOne) {
  Input input;
  input.set_key(27, 1);
  EXPECT_TRUE(input.key_down(27));
  input.set_key(27, 0);
  EXPECT_FALSE(input.key_down(27));
  input.set_key(65, 2);
  EXPECT_FALSE(input.key_down(65));
}

TEST(Input, KeyCodesOutsideTheTableAreIgnored) {
  Input input;
  for (int key : {-1, 256, 100000}) {
    input.set_key(key, 1);
    EXPECT_FALSE(input.key_down(key)) << key;
  }
  input.set_key(255, 1);
  EXPECT_TRUE(input.key_down(255));
  EXPECT_FALSE(input.key_down(0));
}

TEST(Input, MovesAddToThePosition) {
  Input input;
  input.set_cursor_position({10, 10});
  input.move_cursor({-3, 5});
  EXPECT_EQ(input.cursor_position(), Point2<int>(7, 15));
}

TEST(InputEvents, CursorEventsReadTheStateAtTheTimeOfAsking) {
  Input input;
  input.set_cursor_position({7, 15});
  PositionEvent move(&input, {-3, 5});
  EXPECT_EQ(move.position(), Point2<int>(7, 15));
  EXPECT_EQ(move.movement(), Point2<int>(-3, 5));
  input.set_cursor_position({1, 2});
  SelectPressEvent press(&input);
  EXPECT_EQ(press.position(), Point2<int>(1, 2));
  input.set_key(16, 1);
  EXPECT_TRUE(press.key_down(16));
  EXPECT_EQ(WheelEvent(&input, -120).delta(), -120);
}

TEST(InputEvents, TheHandlerStartsEmptyAndCopiesKeepIt) {
  Input input;
  KeyPressEvent press(&input, 13);
  EXPECT_EQ(press.handled_by(), nullptr);
  auto* somebody = reinterpret_cast<Control*>(&input);
  press.set_handled_by(somebody);
  const KeyPressEvent copy = press;
  EXPECT_EQ(copy.handled_by(), somebody);
  EXPECT_EQ(copy.key(), 13);
  EXPECT_TRUE(copy.down());
}

TEST(InputEvents, KeyAndCharacterEventsCarryTheirData) {
  Input input;
  const KeyReleaseEvent release(&input, 27);
  EXPECT_EQ(release.key(), 27);
  EXPECT_FALSE(release.down());
  const CharEvent typed(&input, 'q');
  EXPECT_EQ(typed.character(), 'q');
  EXPECT_TRUE(typed.down());
}

TEST(InputEvents, ModifierTestsAskTheSelectedKeys) {
  struct Case {
    int held;
    ModifierKeys asked;
    bool expected;
  };
  const ModifierKeys control_only{false, true, false, false};
  const ModifierKeys windows_only{false, false, false, true};
  const Case cases[] = {
      {-1, ModifierKeys::all(), false}, {16, ModifierKeys::all(), true},
      {17, ModifierKeys::all(), true},  {18, ModifierKeys::all(), true},
      {91, ModifierKeys::all(), true},  {92, ModifierKeys::all(), true},
      {65, ModifierKeys::all(), false}, {16, ModifierKeys::none(), false},
      {16, control_only, false},        {17, control_only, true},
      {92, windows_only, true},         {18, windows_only, false},
  };
  for (const Case& c : cases) {
    Input input;
    input.set_key(c.held, 1);
    const KeyPressEvent event(&input, 65);
    EXPECT_EQ(event.modifiers_down(c.asked), c.expected) << c.held;
    EXPECT_EQ(event.any_modifier_down(), c.held != -1 && c.held != 65) << c.held;
  }
}

TEST(InputEvents, ReleasesOfButtonsAndKeysAreTheReleaseEvents) {
  Input input;
  EXPECT_TRUE(is_release_event(SelectReleaseEvent(&input)));
  EXPECT_TRUE(is_release_event(ContextReleaseEvent(&input)));
  EXPECT_TRUE(is_release_event(MiddleReleaseEvent(&input)));
  EXPECT_TRUE(is_release_event(KeyReleaseEvent(&input, 27)));
  EXPECT_FALSE(is_release_event(SelectPressEvent(&input)));
  EXPECT_FALSE(is_release_event(OpenEvent_(&input)));
  EXPECT_FALSE(is_release_event(PositionEvent(&input, {1, 1})));
  EXPECT_FALSE(is_release_event(KeyPressEvent(&input, 27)));
  EXPECT_FALSE(is_release_event(CharEvent(&input, 'a')));
}

}  // namespace

}  // namespace input_events_test
