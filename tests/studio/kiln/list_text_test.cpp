// Content list texts and numbered names, and the action packet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/kiln/ListText.h"
#include "studio/kiln/NamedProperties.h"

namespace list_text_test {

namespace {

using Items = std::vector<std::string>;

TEST(SplitList, SkipsBlanksAfterSeparatorsAndKeepsEmptyMiddleItems) {
  const struct {
    const char* text;
    Items items;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"show_object_1; play_sound; fake", {"show_object_1", "play_sound", "fake"}},
      {"a;;b", {"a", "", "b"}},
      {"a; ;b", {"a", "", "b"}},
      {"a;", {"a"}},
      {"a; \t\n", {"a"}},
      {";", {""}},
      {";a", {"", "a"}},
      {"  a  ;  b c  ", {"a", "b c"}},
      {" ", {""}},  // no separator: the whole text is the first item
      {"a;\x01\x1f b", {"a", "b"}},
      {"a;\x7f b",
       {"a", "\x7f b"}},  // only codes up to 32 are skipped, and trimming is white space only
  };
  for (const auto& c : cases) {
    // A leftover item shows that the list is replaced and not appended to, even when the text is
    // empty.
    Items items = {"old"};
    talvo::kiln::split_list(items, c.text);
    EXPECT_EQ(items, c.items) << '"' << c.text << '"';
  }
}

// Digits go first, then a single underscore: "a__7" loses 7 and one underscore and becomes "a_".
// Without trailing digits nothing changes, so "hint_object_" keeps its underscore. A name of
// digits alone stays whole, yet "_5" is stripped down to nothing.
TEST(StripIndexSuffix, RemovesTheTrailingNumberAndOneUnderscore) {
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {
      {"show_object", "show_object"},
      {"show_object_2", "show_object"},
      {"show_object12", "show_object"},
      {"hint_object_", "hint_object_"},
      {"123", "123"},
      {"a__7", "a_"},
      {"", ""},
      {"_5", ""},
      {"x9y", "x9y"},
      {"object_state_2", "object_state"},
  };
  for (const auto& c : cases) {
    std::string text = c.name;
    talvo::kiln_game::strip_index_suffix(text);
    EXPECT_EQ(text, c.kind) << c.name;
  }
}

TEST(NamedProperties, GettersLeaveTheOutputWithoutTheKey) {
  talvo::kiln_game::NamedProperties packet("change_scene");
  EXPECT_EQ(packet.name(), "change_scene");
  EXPECT_TRUE(packet.properties().empty());
  packet.set_string("name", "cellar");
  packet.set_bool("active", true);
  // Stored as a string with a capital T, to be read as a bool further down.
  packet.set_string("execute_once", "True");
  packet.set_string("name", "attic");  // replaced

  // A known value beforehand tells an untouched output from one that was cleared.
  std::string text = "before";
  EXPECT_FALSE(packet.get_string("missing", text));
  EXPECT_EQ(text, "before");
  EXPECT_TRUE(packet.get_string("name", text));
  EXPECT_EQ(text, "attic");

  bool flag = true;
  EXPECT_FALSE(packet.get_bool("missing", flag));
  EXPECT_TRUE(flag);
  // The key exists, so the call reports success although the value comes out false. The flag was
  // true before, which proves that it was written.
  EXPECT_TRUE(packet.get_bool("execute_once", flag));  // only exactly "true" is true
  EXPECT_FALSE(flag);
  EXPECT_TRUE(packet.get_bool("active", flag));
  EXPECT_TRUE(flag);
  packet.set_bool("active", false);
  EXPECT_EQ(packet.properties().at("active"), "false");
  // "name" was set twice but counts once, beside "active" and "execute_once".
  EXPECT_EQ(packet.properties().size(), 3u);
}

}  // namespace

}  // namespace list_text_test
