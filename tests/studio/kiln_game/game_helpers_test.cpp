// Small game helpers: progress, the font loader over the game resources,
// clock parts and index suffixes.

#include <gtest/gtest.h>

#include <limits>

#include "studio/kiln_game/GameHelpers.h"

namespace game_helpers_test {

using namespace talvo::kiln_game;

namespace {

class Fonts : public GameFontSource {
 public:
  std::shared_ptr<Kiln::Font> font(const std::string& name) override {
    asked.push_back(name);
    return nullptr;
  }
  std::vector<std::string> asked;
};

}  // namespace

TEST(GameHelpers, ProgressIsHeldToItsRange) {
  BaseProgressRenderable progress;
  EXPECT_EQ(progress.progress(), 0);
  for (const auto& [in, out] : {std::pair<float, float>{1.5f, 1},
                                {-2, 0},
                                {0.25f, 0.25f},
                                {std::numeric_limits<float>::quiet_NaN(), 0}}) {
    progress.set_progress(in);
    EXPECT_EQ(progress.progress(), out) << in;
  }
}

TEST(GameHelpers, TheFontLoaderAsksTheGameResourcesWhileTheyLive) {
  auto fonts = std::make_shared<Fonts>();
  TextMarkupGameResourcesFontLoader loader(fonts);
  loader.load("title");
  EXPECT_EQ(fonts->asked, (std::vector<std::string>{"title"}));
  fonts.reset();
  EXPECT_EQ(loader.load("title"), nullptr);
}

TEST(GameHelpers, TimesSplitIntoClockParts) {
  struct Case {
    float seconds;
    ClockTime parts;
  };
  const Case cases[] = {
      {3725.5f, {1, 2, 5, 500}}, {0, {0, 0, 0, 0}},       {59.999f, {0, 0, 59, 999}},
      {60, {0, 1, 0, 0}},        {0.0004f, {0, 0, 0, 0}}, {-3, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_time(c.seconds), c.parts) << c.seconds;
}

TEST(GameHelpers, IndexSuffixesTable) {
  struct Case {
    const char* name;
    bool parsed;
    int index;
    const char* split;
    const char* separator;  // "?" when not set
  };
  const Case cases[] = {
      {"click_10", true, 10, "click", "_"},
      {"set_mark_2", true, 2, "set_mark", "_"},
      {"item7", true, 7, "item", ""},
      {"a_12", true, 12, "a", "_"},
      {"click", false, 0, "click", "?"},
      {"wait", false, 0, "wait", "?"},
      {"2024", false, 0, "2024", "?"},
      {"", false, 0, "", "?"},
      {"x_99999999999", true, std::numeric_limits<int>::max(), "x", "_"},
      {"v1_2", true, 2, "v1", "_"},
  };
  for (const Case& c : cases) {
    int index = 0;
    EXPECT_EQ(parse_index_suffix(c.name, index), c.parsed) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
    std::string name = c.name;
    std::string separator = "?";
    split_index_suffix(name, separator);
    EXPECT_EQ(name, c.split) << c.name;
    EXPECT_EQ(separator, c.separator) << c.name;
    std::string stripped = c.name;
    strip_index_suffix(stripped);
    EXPECT_EQ(stripped, c.split) << c.name;
  }
}

}  // namespace game_helpers_test
