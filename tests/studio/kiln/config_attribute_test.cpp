// Conversions of configuration texts and the texts written for values.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "studio/kiln/ConfigAttribute.h"
#include "support/studio/kiln/kiln_fixture.h"

namespace config_attribute_test {

namespace {

using talvo::kiln::ConfigAttribute;

// Checks how ConfigAttribute converts texts to bool, int, unsigned and float, and which text it
// holds after a value is assigned. Convert turns the std::domain_error of a refused text into
// nullopt and passes on its message, so good and bad texts can share one table. A separate fixture
// with access to the log checks that a failed conversion is reported as well as thrown.
template <class T>
std::optional<T> Convert(const std::string& text, std::string* message = nullptr) {
  try {
    return static_cast<T>(ConfigAttribute(text));
  } catch (const std::domain_error& e) {
    if (message) *message = e.what();
    return std::nullopt;
  }
}

// The match is exact and case-sensitive, and a text that matches neither form gives false instead
// of an exception.
TEST(ConfigAttribute, BoolIsTrueOnlyForTrueAndOne) {
  const struct {
    const char* text;
    bool value;
  } cases[] = {{"true", true}, {"1", true},     {"false", false}, {"0", false},
               {"yes", false}, {"True", false}, {"", false},      {" true", false}};
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<bool>(ConfigAttribute(c.text)), c.value) << c.text;
}

TEST(ConfigAttribute, IntReadsTheWholeTextWithinThirtyTwoBits) {
  // The table steps over both limits: 2147483647 converts and 2147483648 does not, and likewise
  // one below the minimum. Spaces on either side count as part of the text and make it fail.
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"0", 0},
      {"+7", 7},
      {"-12", -12},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5x", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"1.5", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(Convert<int>(c.text, &message), c.value) << c.text;
    if (!c.value) {
      EXPECT_EQ(message, "Cannot convert value to Int") << c.text;
    }
  }
}

TEST(ConfigAttribute, UnsignedNegatesModuloTwoToTheThirtyTwo) {
  // A minus sign is accepted and wraps: -1 becomes 4294967296 - 1 = 4294967295, and -4294967295
  // becomes 1.
  const struct {
    const char* text;
    std::optional<unsigned> value;
  } cases[] = {
      {"75", 75u},
      {"+75", 75u},
      {"-1", 4294967295u},
      {"-4294967295", 1u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(Convert<unsigned>(c.text, &message), c.value) << c.text;
    if (!c.value) {
      EXPECT_EQ(message, "Cannot convert value to UInt") << c.text;
    }
  }
}

TEST(ConfigAttribute, FloatReadsTheWholeText) {
  const struct {
    const char* text;
    std::optional<float> value;
  } cases[] = {
      {"0.032", 0.032f},     {"+1.5", 1.5f},           {"-2", -2.0f},
      {"1e-3", 0.001f},      {"0.00999999978", 0.01f}, {"", std::nullopt},
      {" 1", std::nullopt},  {"1 ", std::nullopt},     {"1,5", std::nullopt},
      {"abc", std::nullopt}, {"1e99", std::nullopt},   {"+-1", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string message;
    // Compared exactly, so "0.00999999978" must give the very same float as 0.01f. 1e99 is refused
    // because it is beyond the range of a float.
    EXPECT_EQ(Convert<float>(c.text, &message), c.value) << c.text;
    if (!c.value) {
      EXPECT_EQ(message, "Cannot convert value to float") << c.text;
    }
  }
}

TEST(ConfigAttribute, ValuesAreWrittenInTheirFixedForms) {
  ConfigAttribute a;
  // Nine significant digits are enough to read any finite float back unchanged. Trailing zeros are
  // dropped, so 100.0f is written as "100".
  EXPECT_EQ((a = 0.01f).text(), "0.00999999978");
  EXPECT_EQ((a = 0.032f).text(), "0.0320000015");
  EXPECT_EQ((a = 100.0f).text(), "100");
  EXPECT_EQ((a = 1e10f).text(), "1e+10");
  EXPECT_EQ((a = -5).text(), "-5");
  EXPECT_EQ((a = 4294967295u).text(), "4294967295");
  EXPECT_EQ((a = true).text(), "true");
  EXPECT_EQ((a = false).text(), "false");
  EXPECT_EQ((a = std::string("a \"b\"")).text(), "a \"b\"");
  EXPECT_EQ(talvo::bool_to_string(true), "true");
  // This form has two fixed decimals and is not meant to be read back exactly: 0.032 becomes
  // "0.03".
  EXPECT_EQ(talvo::kiln::float_to_string(0.032f), "0.03");
  EXPECT_EQ(talvo::kiln::float_to_string(0.035f), "0.04");
  EXPECT_EQ(talvo::kiln::float_to_string(-1.0f), "-1.00");
}

class ConfigAttributeReport : public kilntest::KilnFixture {};

TEST_F(ConfigAttributeReport, AFailedConversionIsReportedWithItsPlaceBeforeTheThrow) {
  EXPECT_THROW((void)static_cast<unsigned>(ConfigAttribute(" 5")), std::domain_error);
  const std::string log = log_text();
  // The place is matched literally, number included, so this text has to change together with the
  // place that the conversion reports.
  EXPECT_NE(log.find("src/talvo/kiln/ConfigAttribute(61)"), std::string::npos) << log;
  EXPECT_NE(log.find("talvo::kiln::ConfigAttribute::operator unsigned int"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Cannot convert value to UInt"), std::string::npos) << log;
}

}  // namespace

}  // namespace config_attribute_test
