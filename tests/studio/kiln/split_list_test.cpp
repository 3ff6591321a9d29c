// The ";"-list splitter of property values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/kiln/SplitList.h"

namespace split_list_test {

namespace {

// Only a last piece that is empty after trimming is dropped: "a;" gives one piece, while ";" still
// gives one empty piece. Trimming removes control characters as well as blanks.
TEST(SplitList, PiecesAreTrimmedAndEmptyOnesKept) {
  using List = std::vector<std::string>;
  struct Case {
    const char* text;
    List expected;
  };
  const Case cases[] = {
      {"a; b;c", {"a", "b", "c"}},
      {"a;", {"a"}},
      {"a;;b", {"a", "", "b"}},
      {"", {}},
      {"single", {"single"}},
      {"  padded  ; x ", {"padded", "x"}},
      {"a;  \t ", {"a"}},
      {";", {""}},
      {"a;\x01\x1F"
       "b",
       {"a", "b"}},
  };
  // Starts filled to show that split_list replaces earlier contents.
  List out = {"stale"};
  for (const Case& c : cases) {
    talvo::kiln::split_list(out, c.text);
    EXPECT_EQ(out, c.expected) << '"' << c.text << '"';
  }
}

}  // namespace

}  // namespace split_list_test
