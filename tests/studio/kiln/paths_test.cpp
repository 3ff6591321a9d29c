// Product folders, configuration file names, the localisation of resource
// paths and the publisher file.

#include "studio/kiln/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/posix/process.h"
#include "studio/kiln/XmlDocument.h"
#include "support/studio/kiln/kiln_fixture.h"
#include "talvo/Exception.h"
#include "talvo/LeftOutFiles.h"

namespace paths_test {

namespace {

namespace kiln = talvo::kiln;

// Each test drives the free functions of the kiln namespace against the fixture's folder, which
// stands for both the executable's folder and, through its "appdata" folder, the user-data folder.
// Those functions share state: the language, the postfix and the computed paths outlive a single
// call, so the order of calls inside a test matters. Expected values are built from Exe() and
// AppData(), and the checks go on to the disk and the log where a call creates, reads or reports
// something.
class PathsTest : public kilntest::KilnFixture {
 protected:
  // Both helpers end in a slash because process_path() and user_path() return their folders that
  // way. The expected strings can then be joined by plain concatenation.
  std::string Exe() { return folder.path() + "/"; }
  std::string AppData() { return folder / "appdata/"; }
};

TEST_F(PathsTest, ThePostfixGivesTheProductFolderWhichIsCreatedAndLogged) {
  // The postfix has no slash at its end, yet product_path() ends in one. The next test passes a
  // postfix that already has it and still gets a single slash.
  kiln::set_user_folder_postfix("Talvorin/Orvelle/talvorin");
  EXPECT_EQ(kiln::process_path(), Exe());
  EXPECT_EQ(kiln::user_path(), AppData());
  EXPECT_EQ(kiln::product_path(), AppData() + "Talvorin/Orvelle/talvorin/");
  EXPECT_TRUE(core_test::exists(AppData() + "Talvorin/Orvelle/talvorin"));
  EXPECT_EQ(kiln::user_file_path("grm.dat"), AppData() + "Talvorin/Orvelle/talvorin/grm.dat");
  EXPECT_EQ(kiln::user_config_path(),
            AppData() + "Talvorin/Orvelle/talvorin/config/config_user.cfg.xml");

  const std::string log = log_text();
  // The log is searched for fragments, so time stamps or other text around them do not matter. The
  // stream output prints the whole log if the first search fails.
  EXPECT_NE(log.find("[KilnWrapper.PathManager] Postfix: Talvorin/Orvelle/talvorin"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Process path: " + Exe()), std::string::npos);
  EXPECT_NE(log.find("System's user path: " + AppData()), std::string::npos);
  EXPECT_NE(log.find("System's product path: " + AppData() + "Talvorin/Orvelle/talvorin/"),
            std::string::npos);
}

TEST_F(PathsTest, PathsAreComputedOnceSoALaterPostfixChangesOnlyThePostfix) {
  kiln::set_user_folder_postfix("A/B/c/");
  EXPECT_EQ(kiln::product_path(), AppData() + "A/B/c/");
  kiln::set_user_folder_postfix("X/Y/z");
  // The getter returns the new postfix while product_path() keeps the folder computed from the
  // first one. A caller must therefore set the final postfix before the paths are first computed.
  EXPECT_EQ(kiln::user_folder_postfix(), "X/Y/z");
  EXPECT_EQ(kiln::product_path(), AppData() + "A/B/c/");
}

TEST_F(PathsTest, WithoutAPostfixFilesLandBesideTheExecutable) {
  kiln::init_paths();
  // The empty product path is what tells this state apart: user_file_path() then builds on the
  // executable's folder, so "ws/ws.dat" becomes Exe() + "ws/ws.dat".
  EXPECT_EQ(kiln::product_path(), "");
  EXPECT_EQ(kiln::user_file_path("ws/ws.dat"), Exe() + "ws/ws.dat");
}

TEST_F(PathsTest, ConfigurationFilesAreNamedAfterTheConfigurationName) {
  // These two names keep a back slash after "config", while user_config_path() uses a forward
  // slash. The comparison is on exact strings, so unifying the separators would fail here.
  EXPECT_EQ(kiln::app_config_path(), Exe() + "config\\config.cfg.xml");
  EXPECT_EQ(kiln::user_config_fallback_path(), Exe() + "config\\config_user.cfg.xml");
  EXPECT_EQ(kiln::user_config_path(""), Exe() + "config/game_user.cfg.xml");
  // In ".bin" nothing stands before the dot, so the executable gives no configuration name and
  // "config" takes the place of "game". The folder stays the same, which leaves only the file name
  // to change.
  platform::set_executable_path_override(folder / ".bin");
  EXPECT_EQ(kiln::user_config_path(""), Exe() + "config/config_user.cfg.xml");
}

// The function looks for a whole path segment "data", drops whatever stands before it and inserts
// "/" and the language right behind it. Thus "gui/data/x.png" loses "gui/" and becomes
// "data/en/x.png". The match ignores case and the result is in lower case. Separators that follow
// are kept, which is why "data\gui\a.png" comes out with mixed ones.
TEST_F(PathsTest, ResourcePathsGetTheLanguageFolderAfterTheirDataFolder) {
  kiln::set_language("en");
  const struct {
    std::string path;
    std::string local;
  } cases[] = {
      {"data/gui/x.png", "data/en/gui/x.png"},
      {"DATA/Gui/X.PNG", "data/en/gui/x.png"},
      {"data\\gui\\a.png", "data/en\\gui\\a.png"},
      {"c:\\games\\x\\data\\gui\\a.png", "data/en\\gui\\a.png"},
      {"gui/data/x.png", "data/en/x.png"},
      {"data", "data/en"},
      // No "data" segment: unchanged, also inside a longer word.
      {"gui/x.png", "gui/x.png"},
      {"database/x.png", "database/x.png"},
      {"gui/metadata/x.png", "gui/metadata/x.png"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kiln::resource_local_path(c.path), c.local) << c.path;
}

// The executable's folder, "/games/data/x/", itself holds a "data" segment. Taking the first one
// would turn the first path into "data/de/x/data/gui/a.png", so the part equal to the executable's
// folder has to be passed over before the search. The second path shows that this comparison
// ignores case too.
TEST_F(PathsTest, AnAbsolutePathBelowAnExecutableFolderWithDataTakesTheDataFolderAfterIt) {
  platform::set_executable_path_override("/games/data/x/game.bin");
  kiln::set_language("de");
  EXPECT_EQ(kiln::resource_local_path("/games/data/x/data/gui/a.png"), "data/de/gui/a.png");
  EXPECT_EQ(kiln::resource_local_path("/GAMES/Data/X/Data/gui/a.png"), "data/de/gui/a.png");
  // Only the folder's own "data" is there: that one.
  EXPECT_EQ(kiln::resource_local_path("/games/data/x/gui/a.png"), "data/de/x/gui/a.png");
}

// The folders are created from the weakest candidate to the strongest: "data-en", then "data_en",
// then "data/en". Each new one takes over although the earlier ones still exist, which fixes the
// order of preference. Every check builds a new localizer, so the folder is looked up with the
// disk as it is at that moment.
TEST_F(PathsTest, TheLocalizerTakesTheFirstLanguageFolderThatExists) {
  EXPECT_EQ(kiln::PathLocalizer("en").folder(), "");
  std::filesystem::create_directories(folder / "data-en");
  EXPECT_EQ(kiln::PathLocalizer("en").folder(), "data-en");
  std::filesystem::create_directories(folder / "data_en");
  EXPECT_EQ(kiln::PathLocalizer("en").folder(), "data_en");
  std::filesystem::create_directories(folder / "data/en");
  EXPECT_EQ(kiln::PathLocalizer("en").folder(), "data/en");
}

TEST_F(PathsTest, ALanguageFolderInsideAnArchiveCounts) {
  // No "data_fr" directory is made on disk. The folder exists only as the leading part of an
  // entry's name in the archive, and the archive has to be mounted before the localizer looks.
  kilntest::MountedPak pak(folder / "data_fr.pak", {{"data_fr/gui/a.png", "png"}});
  EXPECT_EQ(kiln::PathLocalizer("fr").folder(), "data_fr");
}

// Unlike resource_local_path(), localize() matches "data" only at the very start, only in lower
// case and only with a separator behind it, so a bare "data" stays. The separator is replaced
// along with the word: "data\gui\a.png" becomes "data_en/gui\a.png", with the later back slash
// untouched.
TEST_F(PathsTest, TheLocalizerReplacesOnlyALeadingDataFolder) {
  std::filesystem::create_directories(folder / "data_en");
  kiln::PathLocalizer localizer("en");
  const struct {
    const char* path;
    const char* local;
  } cases[] = {
      {"data/gui/a.png", "data_en/gui/a.png"},       {"data\\gui\\a.png", "data_en/gui\\a.png"},
      {"data/x/data/y.png", "data_en/x/data/y.png"}, {"mydata/x.png", "mydata/x.png"},
      {"gui/data/x.png", "gui/data/x.png"},          {"Data/x.png", "Data/x.png"},
      {"database/x.png", "database/x.png"},          {"data", "data"},
  };
  for (const auto& c : cases) EXPECT_EQ(localizer.localize(c.path), c.local) << c.path;
  // No folder exists for "zz", so there is nothing to put in place of "data" and the path comes
  // back as it was.
  EXPECT_EQ(kiln::PathLocalizer("zz").localize("data/gui/a.png"), "data/gui/a.png");
}

TEST_F(PathsTest, AMissingPublisherFileGivesTheDefaultsAndIsNotCreated) {
  std::string publisher;
  // The argument is both input and output: an empty string asks for a value, and a string that is
  // already filled is kept. The language is passed through the shared setting in the same way.
  kiln::read_publisher_file(publisher);
  EXPECT_EQ(kiln::language(), "en");
  EXPECT_EQ(publisher, "talvorin");
  EXPECT_FALSE(core_test::exists(folder / "publisher"));
}

TEST_F(PathsTest, ThePublisherFileFillsOnlyWhatIsEmptyAndIsNeverWritten) {
  // A file whose app element is not the top one has nothing to give; it
  // stays as it is.
  const std::string nested = "<root><app language=\"de\" publisher=\"x\"/></root>";
  // The attributes hold "de" and "x", so the defaults below prove that the nested element was
  // ignored and not merely that it held nothing.
  Write("publisher/app.xml", nested);
  std::string publisher;
  kiln::read_publisher_file(publisher);
  EXPECT_EQ(kiln::language(), "en");
  EXPECT_EQ(publisher, "talvorin");
  EXPECT_EQ(Read("publisher/app.xml"), nested);

  // The first read left "en" and "talvorin" behind. Both must be emptied again, or the next read
  // would have nothing to fill and "de" would never arrive.
  kiln::set_language("");
  publisher.clear();
  // The publisher attribute is absent, so that value alone falls back to its default while the
  // language comes from the file.
  Write("publisher/app.xml", "<app language=\"de\"/>");
  kiln::read_publisher_file(publisher);
  EXPECT_EQ(kiln::language(), "de");
  EXPECT_EQ(publisher, "talvorin");
  EXPECT_EQ(Read("publisher/app.xml"), "<app language=\"de\"/>");

  kiln::set_language("fr");
  std::string other = "big";
  Write("publisher/app.xml", "<app language=\"de\" publisher=\"x\"/>");
  kiln::read_publisher_file(other);  // both known: the file is not read
  EXPECT_EQ(kiln::language(), "fr");
  EXPECT_EQ(other, "big");
}

// A publisher file that is there but unusable ends the start, naming the
// file and the reason: its defaults would move the player's folder.
TEST_F(PathsTest, APublisherFileThatDoesNotParseEndsTheStartAndIsNotRewritten) {
  // The end tag does not match the start tag. The attributes stand before the damage and could be
  // picked up by a reader that stores values as it goes; the empty publisher checked below rules
  // that out.
  const std::string broken = "<app language=\"de\" publisher=\"x\"></apps>";
  Write("publisher/app.xml", broken);
  std::string publisher;
  try {
    kiln::read_publisher_file(publisher);
    ADD_FAILURE() << "no error";
  } catch (const talvo::ContentError& error) {
    EXPECT_EQ(error.file(), "publisher/app.xml");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The byte offset that follows is left open.
    EXPECT_EQ(error.reason().rfind("it does not parse: at byte ", 0), 0u) << error.reason();
  }
  EXPECT_EQ(publisher, "");
  EXPECT_EQ(Read("publisher/app.xml"), broken);
}

// The language names the language's folders and archives: one that cannot
// be a file name is named as the file's damage, before any file is looked
// for under it.
TEST_F(PathsTest, APublisherLanguageThatCannotBeAFileNameEndsTheStart) {
  // The reason is searched for as a part of the message, so "too long" need not repeat the 65
  // letters. An attribute that is present but empty is refused, whereas a missing file gives the
  // default "en". The control bytes stand raw in the XML and still have to reach the name check,
  // as the expected reason is about the name. The NUL case needs an explicit length, since a plain
  // literal would end at the NUL.
  const struct {
    const char* what;
    std::string language;
    const char* reason;
  } cases[] = {
      {"empty", "", "it names no language"},
      {"a separator", "en/../de", "its language \"en/../de\" cannot be a file name"},
      {"a back slash", "en\\x", "its language \"en\\x\" cannot be a file name"},
      {"a control byte", "e\x01n", "its language \"e?n\" cannot be a file name"},
      {"a NUL byte", std::string("e\0n", 3), "its language \"e?n\" cannot be a file name"},
      {"a reserved character", "en*", "its language \"en*\" cannot be a file name"},
      {"too long", std::string(65, 'a'), "too long to be a file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only an empty language is filled from the file, so a value left by an earlier call would
    // hide what this case reads.
    kiln::set_language("");
    Write("publisher/app.xml", "<app language=\"" + c.language + "\" publisher=\"x\"/>");
    std::string publisher;
    try {
      kiln::read_publisher_file(publisher);
      ADD_FAILURE() << "no error; the language is \"" << kiln::language() << "\"";
    } catch (const talvo::ContentError& error) {
      EXPECT_EQ(error.file(), "publisher/app.xml");
      EXPECT_NE(error.reason().find(c.reason), std::string::npos) << error.reason();
    }
    // The shared language must still be empty after a refusal; otherwise later lookups would go on
    // with a name that was turned down.
    EXPECT_EQ(kiln::language(), "");
  }
  kiln::set_language("");
  // The counterpart to the table: letters of both cases, a digit, a hyphen and an underscore are
  // all accepted.
  Write("publisher/app.xml", "<app language=\"pt-BR_2\"/>");
  std::string publisher;
  kiln::read_publisher_file(publisher);
  EXPECT_EQ(kiln::language(), "pt-BR_2");
}

// Every path below the folder, but the log the fixture keeps there.
std::set<std::string> tree_of(const std::filesystem::path& root) {
  // The set holds names, including those of empty folders, but no contents. Comparing two of them
  // shows whether anything was created or removed in between.
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.path().filename() != "game.log")
      paths.insert(std::filesystem::relative(entry.path(), root).string());
  return paths;
}

// The publisher names the player's folder below the product's folder in the
// user-data folder. A plain name, or folders that stay inside, keep the
// folder they give today; a name that leads elsewhere (a climb out, an
// absolute path, a drive, a share, a control character) ends the start
// with the file and why, before any folder is made.
TEST_F(PathsTest, ThePublisherNamesThePlayersFolderOnlyBelowTheProductFolder) {
  const std::string outside = "it leads outside the game's folders";
  const std::string control = "it holds a control character";
  // The climbs are counted from "Talvorin/Orvelle/". In "x/../../../../outside" the first ".."
  // cancels "x", the next two reach the user-data folder and the fourth leaves it, ending at
  // "outside" in the fixture's folder. A lone ".." is refused although it stays within the user
  // data. Back slashes count as separators here as well. The control-byte literal is split in two
  // because "\x01b" would be read as one escape.
  const struct {
    const char* what;
    std::string name;    // the folder below "Talvorin/Orvelle/"
    std::string reason;  // empty when the name is taken
  } cases[] = {
      {"the default", "talvorin", ""},
      {"with spaces and a dot", "Big Fish Games.", ""},
      {"two folders", "big/fish", ""},
      {"a climb that stays inside", "a/../b", ""},
      {"a climb out", "x/../../../../outside", outside},
      {"the product's own parent", "..", outside},
      {"back slashes", "x\\..\\..\\..\\..\\outside", outside},
      {"an absolute path", folder / "outside", outside},
      {"a drive", "C:x", outside},
      {"a share", "\\\\host\\share", outside},
      {"a control byte",
       "a\x01"
       "b",
       control},
      {"an escape", "a\x1B[2J", control},
      {"DEL", "a\x7F", control},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Paths are computed once, so without the reset product_path() would keep the folder of the
    // first accepted case.
    kiln::paths_testing::reset_paths();
    Write("publisher/app.xml", "<app language=\"en\" publisher=\"" + c.name + "\"/>");
    // The snapshot is taken after the publisher file is written, so that file is in both sets and
    // only what the calls below make can differ.
    const std::set<std::string> before = tree_of(folder.path());
    std::string publisher;
    try {
      kiln::read_publisher_file(publisher);
      kiln::set_user_folder_postfix("Talvorin/Orvelle/" + publisher);
      // This check and the one in the handler guard each other: a bad name that is taken fails
      // here, and a good name that is refused fails there.
      EXPECT_EQ(c.reason, "") << "taken";
      EXPECT_EQ(publisher, c.name);
      // The name goes into the path unchanged. For "a/../b" the product path still contains
      // "a/../b" and is not shortened to "b".
      EXPECT_EQ(kiln::product_path(), AppData() + "Talvorin/Orvelle/" + c.name + "/");
      EXPECT_TRUE(core_test::exists(AppData() + "Talvorin/Orvelle/" + c.name));
    } catch (const talvo::ContentError& error) {
      EXPECT_NE(c.reason, "") << error.what();
      EXPECT_EQ(error.file(), "publisher/app.xml");
      // The expected text sends the name through shown_content_name(), so the test follows the
      // form that function gives to control bytes.
      EXPECT_EQ(error.reason(), "its publisher \"" + talvo::shown_content_name(c.name) +
                                    "\" cannot be the player's folder: " + c.reason);
      // An empty publisher and an empty product path show that the refusal came before the postfix
      // took effect.
      EXPECT_EQ(publisher, "");
      EXPECT_EQ(kiln::product_path(), "");
      EXPECT_EQ(tree_of(folder.path()), before) << "nothing is made";
    }
  }
  // This is where the four-level climbs and the absolute path point, so it must not exist after
  // any of the cases.
  EXPECT_FALSE(core_test::exists(folder / "outside"));
}

// The language names folders below the game's "data" folder, "xml_" + code
// and others: one that climbs out of them is refused as one with a
// separator is.
TEST_F(PathsTest, APublisherLanguageThatClimbsOutOfItsFolderEndsTheStart) {
  // ".." contains no separator or reserved character, so it needs a check of its own and gets a
  // reason of its own.
  Write("publisher/app.xml", "<app language=\"..\" publisher=\"x\"/>");
  std::string publisher;
  try {
    kiln::read_publisher_file(publisher);
    ADD_FAILURE() << "no error; the language is \"" << kiln::language() << "\"";
  } catch (const talvo::ContentError& error) {
    EXPECT_EQ(error.file(), "publisher/app.xml");
    EXPECT_EQ(error.reason(),
              "its language \"..\" cannot be a folder: it leads outside the game's folders");
  }
  EXPECT_EQ(kiln::language(), "");
}

}  // namespace

}  // namespace paths_test
