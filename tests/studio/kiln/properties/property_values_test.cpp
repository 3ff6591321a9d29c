// Text forms of pairs and colours, and the value updaters that carry a
// property's text to a live object.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"

namespace property_values_test {

namespace {

using talvo::math::Dimensions2;
using talvo::math::Point2;
using talvo::math::Vector2;

// The rows fit a reader that takes a number, skips blanks, then takes one character of whatever
// kind as the separator. So "12 34" loses its 3 and gives 12 and 4, while "1;;2" stops at the
// second semicolon because no number starts there.
TEST(PropertyValueText, ParseIntsReadsNumbersBetweenSeparators) {
  const struct {
    const char* text;
    std::vector<int> numbers;
  } cases[] = {
      {"10; 20", {10, 20}},
      {"10,20", {10, 20}},
      {"10 ;20", {10, 20}},
      {"  -5;+7", {-5, 7}},
      {"10;", {10}},
      {"10 20", {10, 0}},  // the 2 is taken as the separator
      {"12 34", {12, 4}},
      {"", {}},
      {"x1;2", {}},
      {"1;;2", {1}},
      {"2147483647; -2147483648", {2147483647, -2147483648}},
      {"1; 99999999999; 3", {1}},  // out of the int range: the list ends
      {"1; 2; 3; 4; 5", {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(talvo::kiln::parse_ints(c.text), c.numbers) << c.text;
}

// Each failing call runs while the output holds known start values, so a partly written result
// would show. Surplus numbers are accepted here: "1; 2; 3" gives the pair 1, 2.
TEST(PropertyValueText, PairsAndColoursNeedEnoughNumbersAndLeaveTheOutputOtherwise) {
  Point2<int> point(7, 8);
  EXPECT_FALSE(talvo::kiln::parse_int_pair("5", point));
  EXPECT_EQ(point, Point2<int>(7, 8));
  EXPECT_TRUE(talvo::kiln::parse_int_pair("1; 2; 3", point));
  EXPECT_EQ(point, Point2<int>(1, 2));

  Kiln::Color color(1, 2, 3, 4);
  EXPECT_FALSE(talvo::kiln::parse_color("10; 20", color));
  EXPECT_EQ(color, Kiln::Color(1, 2, 3, 4));
  // The alpha was 4 before this call, so the 255 comes from the parser, which fills in a missing
  // fourth number and does not keep the old one.
  EXPECT_TRUE(talvo::kiln::parse_color("10; 20; 30", color));
  EXPECT_EQ(color, Kiln::Color(10, 20, 30, 255));
  EXPECT_TRUE(talvo::kiln::parse_color("10; 20; 30; 40", color));
  EXPECT_EQ(color, Kiln::Color(10, 20, 30, 40));
}

// The joined form can be read back by parse_ints, which skips the blank after the semicolon. The
// alpha is written even when it is 255.
TEST(PropertyValueText, TextFormsJoinWithSemicolonAndBlank) {
  EXPECT_EQ(talvo::kiln::int_pair_text(Point2<int>(-3, 4)), "-3; 4");
  EXPECT_EQ(talvo::kiln::int_pair_text(Dimensions2<int>(50, 30)), "50; 30");
  EXPECT_EQ(talvo::kiln::int_pair_text(Vector2<int>(0, -1)), "0; -1");
  EXPECT_EQ(talvo::kiln::color_text(Kiln::Color(255, 0, 0, 255)), "255; 0; 0; 255");
}

TEST(ValueUpdaters, ScalarsConvertAsTheCLibraryDoes) {
  bool flag = true;
  const auto bool_updater = talvo::properties::make_bool_value_updater(&flag);
  for (const char* text : {"True", "1", "TRUE", " true", ""}) {
    // Starting from true proves that update() wrote false, since a text that was merely ignored
    // would leave the flag set.
    flag = true;
    bool_updater->update(text);
    EXPECT_FALSE(flag) << text;
  }
  bool_updater->update("true");
  EXPECT_TRUE(flag);

  float number = 5;
  int changes = 0;
  const auto float_updater =
      talvo::properties::make_float_value_updater(&number, [&] { ++changes; });
  // An empty text is not refused: it writes 0 and still runs the change callback, so this update
  // and the next one bring the count to 2.
  float_updater->update("");
  EXPECT_EQ(number, 0.0f);
  float_updater->update("2.5abc");
  EXPECT_EQ(number, 2.5f);
  EXPECT_EQ(changes, 2);

  int whole = 0;
  talvo::properties::make_int_value_updater(&whole)->update("  -42x");
  EXPECT_EQ(whole, -42);
  unsigned int bits = 0;
  // The negative number wraps around to the largest 32-bit value.
  talvo::properties::make_uint_value_updater(&bits)->update("-1");
  EXPECT_EQ(bits, 0xFFFFFFFFu);

  std::string text;
  talvo::properties::make_string_value_updater(&text)->update(" as is ");
  EXPECT_EQ(text, " as is ");
}

// Stricter than parse_int_pair: "5; 6; 7" is refused here instead of being cut to its first two
// numbers, and a refused text does not run the change callback.
TEST(ValueUpdaters, PairsApplyOnlyExactlyTwoNumbers) {
  Point2<int> point(1, 1);
  int changes = 0;
  const auto updater = talvo::properties::make_point_value_updater(&point, [&] { ++changes; });
  updater->update("5");
  updater->update("5; 6; 7");
  EXPECT_EQ(point, Point2<int>(1, 1));
  EXPECT_EQ(changes, 0);
  updater->update("5; 6");
  EXPECT_EQ(point, Point2<int>(5, 6));
  EXPECT_EQ(changes, 1);

  std::vector<Dimensions2<int>> set;
  const auto setter = talvo::kiln::make_dimensions_value_updater(
      [&](const Dimensions2<int>& value) { set.push_back(value); });
  setter->update("1; 2; 3");
  setter->update("30; 40");
  EXPECT_EQ(set, std::vector<Dimensions2<int>>{Dimensions2<int>(30, 40)});

  Vector2<int> offset;
  talvo::kiln::make_vector_value_updater(&offset)->update("-1, -2");
  EXPECT_EQ(offset, Vector2<int>(-1, -2));
}

TEST(ValueUpdaters, ColourTargetsTakeThreeOrFourLowBytesWhileSettersTakeTheFirstFour) {
  Kiln::Color color(9, 9, 9, 9);
  const auto target = talvo::properties::make_color_value_updater(&color);
  // Only the low byte of each number is kept: 300 - 256 = 44.
  target->update("300; 1; 2; 3");
  EXPECT_EQ(color, Kiln::Color(44, 1, 2, 3));
  target->update("1; 2; 3; 4; 5");
  EXPECT_EQ(color, Kiln::Color(44, 1, 2, 3));
  target->update("1; 2; 3");
  EXPECT_EQ(color, Kiln::Color(1, 2, 3, 255));

  std::vector<Kiln::Color> set;
  const auto setter = talvo::properties::make_color_property_value_updater(
      [&](const Kiln::Color& value) { set.push_back(value); });
  // The setter form cuts five numbers to four, where the target form above refuses them. "1; 2"
  // never reaches the setter, and -1 has the low byte 255, so three updates leave two colours.
  setter->update("1; 2; 3; 4; 5");
  setter->update("1; 2");
  setter->update("-1; 2; 3");
  EXPECT_EQ(set, (std::vector<Kiln::Color>{Kiln::Color(1, 2, 3, 4), Kiln::Color(255, 2, 3, 255)}));
}

// Building an updater around an empty std::function succeeds; the exception comes from calling it
// in update().
TEST(ValueUpdaters, AnEmptySetterFailsWhenApplied) {
  const auto updater = talvo::properties::make_float_property_value_updater({});
  EXPECT_THROW(updater->update("1"), std::bad_function_call);
}

TEST(ValueUpdaters, EventResultsStartFalse) {
  talvo::kiln::EventFilterResult wanted;
  talvo::kiln::EventProcessResult handled;
  EXPECT_FALSE(wanted);
  EXPECT_FALSE(handled);
  wanted.set();
  handled.set();
  EXPECT_TRUE(wanted.get());
  EXPECT_TRUE(handled.get());
}

}  // namespace

}  // namespace property_values_test
