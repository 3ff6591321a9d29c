/*
 * Pins how talvo reports files it leaves out and which names from content it accepts. Claims,
 * reports and their reasons live in a memory outside the test objects, keyed by the folded path
 * and a sense, so the fixture empties it around each test. The later tests send a name and the
 * folder it starts from through the resolving calls and compare fault, words and path, with the
 * log as a second witness. Most tables run top to bottom on purpose: what one row claims or logs
 * decides what later calls may still do.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/core_fixture.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"

namespace left_out_files_test {

class LeftOutFiles : public core_test::LogFixture {
 protected:
  // Without the reset a path claimed by an earlier test would count as taken, and a row that
  // expects the first claim would fail. Both resets run while the base fixture is in place: after
  // its set-up here, before its tear-down below.
  void SetUp() override {
    LogFixture::SetUp();
    talvo::left_out_testing::reset();
  }
  void TearDown() override {
    talvo::left_out_testing::reset();
    LogFixture::TearDown();
  }
};

// The rows build on each other. The first claims the apple as seen; the next three spell the same
// file without extension, with backslashes, capitals and .jpg, and with "./" and a doubled slash,
// so their claims return false.
TEST_F(LeftOutFiles, AFileIsClaimedOnceWhateverItsSeparatorsCaseOrExtension) {
  struct Case {
    const char* path;
    talvo::FileSense sense;
    // What the claim returns: true just for the first claim of this file in this sense.
    bool first;
  };
  const Case cases[] = {
      {"data/objects/garden/apple.png", talvo::FileSense::seen, true},
      {"data/objects/garden/apple", talvo::FileSense::seen, false},
      {"data\\Objects\\garden\\APPLE.jpg", talvo::FileSense::seen, false},
      {"./data//objects/garden/apple", talvo::FileSense::seen, false},
      // Heard, the same name is another file.
      {"data/objects/garden/apple.wav", talvo::FileSense::heard, true},
      {"data/objects/garden/apple2.png", talvo::FileSense::seen, true},
      // A dot in a folder's name is no extension.
      {"data/v1.2/apple", talvo::FileSense::seen, true},
      {"data/v1.2/apple.png", talvo::FileSense::seen, false},
      {"data/v1/2/apple", talvo::FileSense::seen, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(talvo::claim_left_out_file(c.path, c.sense), c.first);
    // Holds for the rows that expect false as well, since an earlier row has claimed the file by
    // then.
    EXPECT_TRUE(talvo::left_out_file_named(c.path, c.sense));
  }
  EXPECT_FALSE(talvo::left_out_file_named("data/objects/garden/pear", talvo::FileSense::seen));
  // The apple was claimed by the first row, so a true claim after this shows that the memory was
  // emptied.
  talvo::left_out_testing::reset();
  EXPECT_TRUE(talvo::claim_left_out_file("data/objects/garden/apple", talvo::FileSense::seen));
}

// Each file is reported twice. The first report returns true, writes the line and stores the
// reason; the second returns false and changes neither.
TEST_F(LeftOutFiles, TheLineNamesTheFileItsOwnerAndWhyOnce) {
  struct Case {
    const char* path;
    bool missing;
    const char* owner;
    // The whole text both reports together may add, with its line end. An empty owner drops the
    // "of the ..." part.
    const char* line;
  };
  const Case cases[] = {
      {"data/a.png", true, "", "[] error: The picture \"data/a.png\" is left out: it is missing\n"},
      {"data/b", false, "the object \"b\"",
       "[] error: The picture \"data/b\" of the object \"b\" is left out: it cannot be read as a "
       "picture (it is damaged)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The log keeps growing over the rows, so the comparison starts at the length it had before
    // this row.
    const std::size_t before = log_text().size();
    EXPECT_TRUE(talvo::report_left_out_file(talvo::log_error, "picture", c.path,
                                            talvo::FileSense::seen, c.missing,
                                            "a picture (it is damaged)", c.owner));
    // Passes the opposite of missing, so a second report that replaced the first would show in the
    // reason below: for data/a.png it would turn from "it is missing" to "it cannot be read as a
    // picture".
    EXPECT_FALSE(talvo::report_left_out_file(talvo::log_error, "picture", c.path,
                                             talvo::FileSense::seen, !c.missing, "a picture"));
    EXPECT_EQ(log_text().substr(before), c.line);
    EXPECT_EQ(talvo::left_out_file_reason(c.path, talvo::FileSense::seen),
              c.missing ? "it is missing" : "it cannot be read as a picture (it is damaged)");
  }
  EXPECT_EQ(talvo::left_out_file_reason("data/a.png", talvo::FileSense::read), "")
      << "read is another sense";
  // Claiming marks the file but stores no reason, which is why a claimed file can still answer
  // with an empty text.
  EXPECT_TRUE(talvo::claim_left_out_file("data/c", talvo::FileSense::read));
  EXPECT_EQ(talvo::left_out_file_reason("data/c", talvo::FileSense::read), "")
      << "claimed without a line";
  // Builds the words alone, without a path or a claim; the kind plays no part when the file is
  // missing.
  EXPECT_EQ(talvo::left_out_reason(true, "music"), "it is missing");
  EXPECT_EQ(talvo::left_out_reason(false, "music"), "it cannot be read as music");
}

// Every row goes through the quiet resolver, the fault text, the resolver that takes a log channel
// and the plain refusal, which must all agree.
TEST_F(LeftOutFiles, ANameFromContentThatHoldsAControlOrLeadsOutsideIsRefusedOnce) {
  constexpr const char* outside = "it leads outside the game's folders";
  struct Case {
    // A std::string and not a pointer, because a name with a NUL inside needs its length given:
    // "reel", the NUL and "x" make 6.
    std::string name;
    const char* folder;
    const char* fault;  // empty: the name may be looked up
    const char* path;   // what it names then
  };
  // Steps are counted from the folder. From data/objects/garden, three steps up reach the top and
  // "../../../x" gives "x"; a fourth leads outside. "data/../../outside/evil" goes down one and up
  // two, so it is outside too. A leading slash or backslash and a drive letter, even in "c:evil",
  // count as outside, while the colon in "with:colon" passes. Bytes above 0x7F are no control
  // characters.
  const Case cases[] = {
      {std::string("reel\0x", 6), "", "it holds a NUL character", ""},
      {"reel\x01x", "", "it holds a control character", ""},
      {"reel\tx", "", "it holds a control character", ""},
      {"reel\x7F", "", "it holds a control character", ""},
      {"../outside/evil", "", outside, ""},
      {"../../../../../../../outside/evil", "data/objects/garden", outside, ""},
      {"data/../../outside/evil", "", outside, ""},
      {"data\\..\\..\\outside", "", outside, ""},
      {"/outside/evil", "", outside, ""},
      {"\\outside\\evil", "", outside, ""},
      {"C:\\outside\\evil", "", outside, ""},
      {"c:evil", "", outside, ""},
      {"a/../b", "", "", "b"},
      {"./a//b/.", "", "", "a/b"},
      {"../hall/door", "data/objects/garden", "", "data/objects/hall/door"},
      {"../../../x", "data/objects/garden", "", "x"},
      {"../../../../x", "data/objects/garden", outside, ""},
      {"data/objects/garden/apple", "", "", "data/objects/garden/apple"},
      {"\xE0\xE1 name; with:colon", "", "", "\xE0\xE1 name; with:colon"},
      {"", "", "", ""},
      // A name without steps is joined as written.
      {"sub\\apple", "data/objects/garden", "", "data/objects/garden/sub\\apple"},
      {"apple", "data/", "", "data/apple"},
      {"", "data/objects", "", "data/objects"},
      // A screen's animation in another folder of the game's data.
      {"../../mini_games/lock/open_lock", "data/objects/studio", "",
       "data/mini_games/lock/open_lock"},
      {"a/../../x", "data/objects/studio", "", "data/objects/x"},
      {"../../mini_games/lock/open_lock", "data", outside, ""},
      {"sounds/../../hall/sounds/hum", "data/objects/garden", "", "data/objects/hall/sounds/hum"},
      {"sounds/h\x01um", "data/objects/garden", "it holds a control character", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " from " + c.folder);
    const talvo::ContentName resolved = talvo::resolve_content_name(c.name, c.folder);
    EXPECT_EQ(resolved.reason(), c.fault);
    // An accepted name has an empty fault text, whose first character is the terminating zero.
    // Acceptance has to be read from this conversion, not from the path: the row with an empty
    // name and folder is accepted with an empty path.
    EXPECT_EQ(static_cast<bool>(resolved), *c.fault == 0);
    EXPECT_EQ(resolved.path, c.path);
    EXPECT_EQ(talvo::content_name_fault(c.name, c.folder), c.fault);
    // This overload also takes the channel, the kind of file and the file that holds the name; a
    // refused name comes back as no value, which value_or turns into the empty path of the table.
    const std::optional<std::string> named = talvo::resolve_content_name(
        talvo::log_error, "level", "data/levels/a.xml", c.name, c.folder);
    EXPECT_EQ(named.has_value(), *c.fault == 0);
    EXPECT_EQ(named.value_or(""), c.path);
    EXPECT_EQ(talvo::refuse_content_name(talvo::log_error, "level", "data/levels/a.xml", c.name,
                                         c.folder),
              *c.fault != 0);
  }
  // The loop has already refused this NUL name for data/levels/a.xml. "data\\levels\\A.xml" is the
  // same file, so the next call still returns true but adds no line; the resource list is another
  // file and gets one.
  const std::size_t before = log_text().size();
  EXPECT_TRUE(talvo::refuse_content_name(talvo::log_error, "level", "data\\levels\\A.xml",
                                         std::string("reel\0x", 6)));
  EXPECT_TRUE(talvo::refuse_content_name(talvo::log_error, "resource list", "data/b/common.xml",
                                         std::string("reel\0x", 6)));
  EXPECT_EQ(log_text().substr(before),
            "[] error: The resource list \"data/b/common.xml\" names \"reel\\x00x\", which is "
            "left out: it holds a NUL character\n")
      << "each file is named once for each name";
  // Searched for instead of compared whole, since the loop left lines for the other refused names
  // as well.
  EXPECT_NE(log_text().find("[] error: The level \"data/levels/a.xml\" names "
                            "\"../outside/evil\", which is left out: it leads outside the "
                            "game's folders\n"),
            std::string::npos);
}

// Rules a caller adds for names that become more than a path to look up:
// the one check comes first, then each rule.
TEST_F(LeftOutFiles, RulesOfTheCallerComeOnTopOfTheOneCheck) {
  using Fault = talvo::ContentNameFault;
  const talvo::ContentNameRules one_name{.one_name = true};
  // Two rules at once; the rows show that the name "data/../x.wav", which stays inside, fails on
  // the step, and "../x.wav" on leading outside before the step is looked at.
  const talvo::ContentNameRules written{.no_step_up = true, .no_colon = true};
  struct Case {
    std::string name;
    const char* folder;
    talvo::ContentNameRules rules;
    Fault fault;
    const char* reason;
  };
  // Dots inside a name are no step, so "hall..2" is a single name. ".." from data/objects stays
  // inside and fails the caller's rule, but from the empty folder it already fails the check
  // before it. The "gar\x01" literal is split because the hex escape would otherwise take the "de"
  // of "den" as further digits.
  const Case cases[] = {
      {"garden", "data/objects", one_name, Fault::none, ""},
      {"hall..2", "data/objects", one_name, Fault::none, ""},
      {"garden/shed", "data/objects", one_name, Fault::not_one_name, "it is not a single name"},
      {"garden\\shed", "data/objects", one_name, Fault::not_one_name, "it is not a single name"},
      {"", "data/objects", one_name, Fault::not_one_name, "it is not a single name"},
      {".", "data/objects", one_name, Fault::not_one_name, "it is not a single name"},
      {"..", "data/objects", one_name, Fault::not_one_name, "it is not a single name"},
      {"..", "", one_name, Fault::outside, "it leads outside the game's folders"},
      {"gar\x01"
       "den",
       "data/objects", one_name, Fault::control, "it holds a control character"},
      {"data/sounds/x.wav", "", written, Fault::none, ""},
      {"data/../x.wav", "", written, Fault::step_up, "it steps up a folder"},
      {"data/sounds/a:b.wav", "", written, Fault::colon, "it holds a colon"},
      {"../x.wav", "", written, Fault::outside, "it leads outside the game's folders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const talvo::ContentName resolved = talvo::resolve_content_name(c.name, c.folder, c.rules);
    EXPECT_EQ(resolved.fault, c.fault);
    EXPECT_EQ(resolved.reason(), c.reason);
    // Works in both directions here because no accepted row resolves to an empty path.
    EXPECT_EQ(resolved.path.empty(), c.fault != Fault::none);
  }
}

}  // namespace left_out_files_test
