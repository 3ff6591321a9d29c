// Property files: how elements become set ids (counted elements included),
// how a manager writes its file back so that it reads the same, the backup
// and the failed write, the registry of managers by id and the moving of a
// property between the common and the language managers.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/file.h"
#include "platform/posix/utf.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "support/studio/kiln/kiln_fixture.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/properties/PropertySet.h"

namespace property_files_test {

namespace {

using talvo::kiln::KilnPropertyManager;
using talvo::kiln::PropertyManagerSelecter;
using talvo::properties::Properties;
using talvo::properties::Property;

// The ids and their properties as "name=value" in set order.
std::map<std::string, std::vector<std::string>> Contents(
    const talvo::properties::PropertyManager& manager) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [id, set] : manager.sets()) {
    // Naming the id here makes its entry even when the set has no properties, so an empty set
    // shows up in a comparison instead of vanishing from it.
    std::vector<std::string>& list = out[id];
    for (const Property* property : set->order())
      list.push_back(property->name() + "=" + property->value());
  }
  return out;
}

// Every test runs with message boxes caught in `boxes`, so a save that fails can be checked by its
// text and no window waits for an answer.
class PropertyFilesTest : public kilntest::KilnFixture {
 protected:
  void SetUp() override {
    KilnFixture::SetUp();
    // The lambda holds `this`, so the hook must not outlive the fixture object; the hook it
    // replaces is kept for TearDown to put back.
    previousHook_ =
        platform::set_message_box_hook([this](const platform::message_box_request& request) {
          // Text and caption are joined with "|" so that a single string comparison checks both.
          boxes.push_back(platform::utf8_from_utf16(request.text) + "|" +
                          platform::utf8_from_utf16(request.caption));
          return 1;
        });
  }
  void TearDown() override {
    platform::set_message_box_hook(previousHook_);
    // Tests point the instance at a selecter on their own stack. One that ends early, by an
    // exception say, never reaches its own reset, and the next test would find a dangling pointer.
    PropertyManagerSelecter::set_instance(nullptr);
    KilnFixture::TearDown();
  }

  // An exception from load() passes through to the caller; the half-loaded manager is destroyed on
  // the way.
  std::unique_ptr<KilnPropertyManager> Load(const std::string& name) {
    auto manager = std::make_unique<KilnPropertyManager>();
    manager->load(name);
    return manager;
  }

  // One entry for each box shown, in order, as "text|caption"; empty means that no box came up.
  std::vector<std::string> boxes;

 private:
  platform::message_box_hook previousHook_;
};

// An element whose name ends in a dot is counted from 1 among those of the same name under the
// same parent, and the number is added in five digits. The three under list become item.00001 to
// item.00003, and the one under other starts again at item.00001. Elements without attributes,
// such as list, give no set.
TEST_F(PropertyFilesTest, CountedElementsAreNumberedPerPath) {
  Write("p.xml",
        "<root><list><item. a=\"1\"/><item. a=\"2\"><sub. b=\"x\"/></item.><item. a=\"3\"/></list>"
        "<other><item. a=\"4\"/></other><empty. /><empty. c=\"5\"/></root>");
  const auto manager = Load("p.xml");
  EXPECT_EQ(Contents(*manager), (std::map<std::string, std::vector<std::string>>{
                                    {"root/list/item.00001", {"a=1"}},
                                    {"root/list/item.00002", {"a=2"}},
                                    {"root/list/item.00002/sub.00001", {"b=x"}},
                                    {"root/list/item.00003", {"a=3"}},
                                    {"root/other/item.00001", {"a=4"}},
                                    // the first empty. made no set but took its number
                                    {"root/empty.00002", {"c=5"}},
                                }));
  // Filling the sets from a file does not count as a change.
  EXPECT_FALSE(manager->is_changed());
}

// A level's names of pictures, animations, sounds and particles are kept as
// written, whatever they hold: the reader does not know the folder each is
// looked up from, so each is judged where it is resolved (a save keeps it).
TEST_F(PropertyFilesTest, NamesAreKeptAsWrittenForWhereTheyAreResolved) {
  struct Case {
    // The attribute as XML source, with its character references still unresolved.
    const char* attribute;
    std::string value;  // as read
  };
  // References are resolved by the XML reader, so `&#1;` is expected as the single byte 0x01. The
  // last value is split into two literals because "\x01b" would be taken as one longer hex escape,
  // the b being a hex digit.
  const Case cases[] = {
      {"image=\"reel&#1;x\"", "reel\x01x"},
      {"image_id=\"spark&#x7F;\"", "spark\x7F"},
      {"anim=\"../../outside/evil\"", "../../outside/evil"},
      {"resource_id=\"../../mini_games/lock/open_lock\"", "../../mini_games/lock/open_lock"},
      {"animation=\"reel&#9;\"", "reel\t"},
      {"sound=\"/outside/evil\"", "/outside/evil"},
      {"psi=\"C:\\outside\\evil.psi\"", "C:\\outside\\evil.psi"},
      {"image=\"reel\"", "reel"},
      {"text=\"a&#1;b\"",
       "a\x01"
       "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    talvo::left_out_testing::reset();
    Write("xml/levels/a.xml", std::string("<root><scenes><a><objects><o ") + c.attribute +
                                  "/></objects></a></scenes></root>");
    // Only the log text added after this point is compared, so what earlier cases logged does not
    // matter.
    const std::size_t before = log_text().size();
    const auto manager = Load("xml/levels/a.xml");
    EXPECT_EQ(log_text().substr(before), "");
    // This has to be a fatal check: the next lines dereference begin() and front(), which is
    // undefined on an empty container. A failure here ends the whole test, not just this case.
    ASSERT_EQ(manager->sets().size(), 1u);
    const auto& order = manager->sets().begin()->second->order();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order.front()->value(), c.value) << "kept as written";
  }
}

TEST_F(PropertyFilesTest, ASecondElementOfTheSameIdGivesNoPropertiesButItsChildrenAreRead) {
  // Both x elements have the id root/x. The first one fills the set, a="9" is dropped, and y still
  // gets its set under the shared path.
  Write("p.xml", "<root><x a=\"1\" b=\"2\"/><x a=\"9\"><y c=\"3\"/></x></root>");
  const auto manager = Load("p.xml");
  EXPECT_EQ(Contents(*manager), (std::map<std::string, std::vector<std::string>>{
                                    {"root/x", {"a=1", "b=2"}},
                                    {"root/x/y", {"c=3"}},
                                }));
  // Nothing was edited since the load, so the change is marked by hand before saving.
  manager->set_changed();
  manager->save();
  EXPECT_EQ(Contents(*Load("p.xml")), Contents(*manager));
  // What was dropped on reading is gone from the file after a save, since the file is written from
  // the sets.
  EXPECT_EQ(Read("p.xml").find("a=\"9\""), std::string::npos);
}

// The two cases differ on purpose: a file that does not exist is a normal start with no sets,
// while one that exists but cannot be parsed is an error the caller has to handle.
TEST_F(PropertyFilesTest, AMissingFileLeavesTheManagerEmptyAndAMalformedOneThrows) {
  EXPECT_TRUE(Load("missing.xml")->sets().empty());
  Write("bad.xml", "<root><x a=\"1\"></root>");
  try {
    Load("bad.xml");
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    // rfind with position 0 can only match at the start, so this checks the prefix; the offset
    // that follows it is left open.
    EXPECT_EQ(std::string(error.what()).rfind("Error loading bad.xml error offset: ", 0), 0u)
        << error.what();
  }
}

TEST_F(PropertyFilesTest, AManagerThatCannotReadItsFileNeverWritesOverIt) {
  Write("good.xml", "<root><x a=\"1\"/></root>");
  Write("bad.xml", "<root><x a=\"2\">");
  {
    // The inner scope destroys the manager before the files are read back, so a write made by its
    // destructor would be noticed as well.
    KilnPropertyManager manager;
    manager.load("good.xml");
    EXPECT_THROW(manager.load("bad.xml"), std::runtime_error);  // the sets it had are dropped
    // The failed load itself turns the manager read-only. This protects good.xml too, although
    // that file was loaded without trouble before.
    EXPECT_TRUE(manager.is_read_only());
  }
  EXPECT_EQ(Read("bad.xml"), "<root><x a=\"2\">");
  EXPECT_EQ(Read("good.xml"), "<root><x a=\"1\"/></root>");
}

TEST_F(PropertyFilesTest, WritingPutsEmptyElementsWhereCountedOnesAreMissing) {
  KilnPropertyManager manager;
  // The file does not exist yet; loading it gives the manager the name that save() writes to.
  manager.load("out.xml");
  // Only the second b. is created. Reading numbers such elements by counting them, so an empty
  // first one has to be written or this set would come back as b.00001.
  Properties* set = manager.create("root/a/b.00002/c");
  set->add_property(std::make_shared<Property>("k", "v"));
  set->add_property(std::make_shared<Property>("j", "w"));
  manager.save();
  const std::string text = Read("out.xml");
  // The file starts with the UTF-8 byte order mark, directly followed by the XML declaration.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF<?xml", 0), 0u) << text;
  // Comparing from the root element on leaves the rest of the declaration unchecked. The
  // attributes stand in the order they were added, k before j, not sorted.
  EXPECT_EQ(text.substr(text.find("<root>")),
            "<root>\n"
            "  <a>\n"
            "    <b. />\n"
            "    <b.>\n"
            "      <c k=\"v\" j=\"w\" />\n"
            "    </b.>\n"
            "  </a>\n"
            "</root>\n");
  EXPECT_EQ(Contents(*Load("out.xml")), Contents(manager));
}

TEST_F(PropertyFilesTest, ReadingWhatWasWrittenGivesTheSameIdsPropertiesAndOrder) {
  // The attributes name, b, a are out of alphabetical order so that sorting would show, and the
  // bare second scene. is there to be lost if the writer skipped it.
  Write("p.xml",
        "<root z=\"0\"><scenes><scene. name=\"one\" b=\"1\" a=\"2\"><object. id=\"o\"/></scene.>"
        "<scene. /><scene. name=\"three\"/></scenes><gui><menu pos=\"1; 2\"/></gui></root>");
  const auto first = Load("p.xml");
  first->set_changed();
  first->save();
  const auto second = Load("p.xml");
  EXPECT_EQ(Contents(*second), Contents(*first));
  // The scene named three keeps number 3 only if the empty second element was written again;
  // otherwise it would be scene.00002.
  EXPECT_EQ(Contents(*second).count("root/scenes/scene.00003"), 1u);
}

TEST_F(PropertyFilesTest, UnsavedSetsAndPropertiesAndUnwritableNamesAreLeftOut) {
  KilnPropertyManager manager;
  manager.load("out.xml");
  Properties* hidden = manager.create("root/hidden");
  hidden->add_property(std::make_shared<Property>("k", "v"));
  hidden->add_property(std::make_shared<Property>("k2", "v"));
  // The flag on a property keeps that property out of the file. This is unlike an edit through
  // set_value(), which the other tests expect to be written.
  hidden->own_property("k")->set_changed(true);
  hidden->own_property("k2")->set_changed(true);
  // A set without any properties gets no element at all, in contrast to root/hidden, which has
  // some but none that are written.
  manager.create("root/nothing");
  Properties* run_time = manager.create("root/runtime");
  run_time->add_property(std::make_shared<Property>("k", "v"));
  // Flagging the set instead of its properties keeps out the whole set, element included.
  run_time->set_changed();
  // An XML name cannot start with a digit, so writing this element would make a file that no
  // longer parses.
  Properties* bad = manager.create("root/1bad");
  bad->add_property(std::make_shared<Property>("k", "v"));
  Properties* good = manager.create("root/good");
  // A blank cannot stand in an attribute name. Only this property is skipped; its neighbour in the
  // same set is still written.
  good->add_property(std::make_shared<Property>("bad name", "v"));
  good->add_property(std::make_shared<Property>("fine", "v"));
  manager.save();

  const auto back = Load("out.xml");
  EXPECT_EQ(Contents(*back),
            (std::map<std::string, std::vector<std::string>>{{"root/good", {"fine=v"}}}));
  // A set whose properties are all kept out still gets its element.
  EXPECT_NE(Read("out.xml").find("<hidden />"), std::string::npos);
  EXPECT_EQ(Read("out.xml").find("nothing"), std::string::npos);
}

TEST_F(PropertyFilesTest, AManagerWithNothingToWriteWritesAFileThatReadsBack) {
  Write("p.xml", "<root><x a=\"1\"/></root>");
  auto manager = Load("p.xml");
  // Removing the last set must still leave a root element in the file, because a document without
  // one is malformed and the next load would throw.
  manager->remove("root/x");
  manager->save();
  EXPECT_NE(Read("p.xml").find("<root />"), std::string::npos) << Read("p.xml");
  EXPECT_TRUE(Load("p.xml")->sets().empty());
}

TEST_F(PropertyFilesTest, SavingKeepsABackupAndMakesAReadOnlyFileWritable) {
  Write("cfg/p.xml", "<root><x a=\"1\"/></root>");
  const std::filesystem::path path(folder / "cfg/p.xml");
  // Taking away the owner's write permission makes the file read-only before the manager ever sees
  // it.
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  auto manager = Load("cfg/p.xml");
  manager->find("root/x")->own_property("a")->set_value("2");
  manager->save();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Contents(*Load("cfg/p.xml")).at("root/x"), std::vector<std::string>{"a=2"});
  // The backup holds the exact bytes from before the save, not a rewritten form of them.
  EXPECT_EQ(Read("cfg/p.xml.bak"), "<root><x a=\"1\"/></root>");
  EXPECT_FALSE(std::filesystem::exists(folder / "cfg/p.xml.tmp"));
}

TEST_F(PropertyFilesTest, AFailedWriteKeepsTheFilesAndShowsTheMessage) {
  Write("p.xml", "<root><x a=\"1\"/></root>");
  Write("p.xml.bak", "old backup");
  auto manager = Load("p.xml");
  // The edit marks the manager as changed, so the save below has something to write.
  manager->find("root/x")->own_property("a")->set_value("2");
  // The temporary file cannot be made where a folder stands.
  std::filesystem::create_directories(folder / "p.xml.tmp/inside");
  manager->save();
  EXPECT_EQ(boxes, std::vector<std::string>{"Properties was not saved: p.xml|Error"});
  // The temporary file comes before any step that touches the real ones, so a failure there leaves
  // both the file and its older backup as they were.
  EXPECT_EQ(Read("p.xml"), "<root><x a=\"1\"/></root>");
  EXPECT_EQ(Read("p.xml.bak"), "old backup");
  // Still changed: the next save tries again, and succeeds once it can.
  EXPECT_TRUE(manager->is_changed());
  std::filesystem::remove_all(folder / "p.xml.tmp");
  manager->save();
  // The count is still one, from the first attempt: the save that worked shows no box.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(manager->is_changed());
  EXPECT_NE(Read("p.xml").find("a=\"2\""), std::string::npos);
  // Only the successful save replaces "old backup", and it does so with the file's content from
  // before that save.
  EXPECT_EQ(Read("p.xml.bak"), "<root><x a=\"1\"/></root>");
}

TEST_F(PropertyFilesTest, AWriteFailingPartWayKeepsFileBackupAndChange) {
  const std::string original = "<root><x a=\"1\"/></root>";
  Write("cfg/p.xml", original);
  Write("cfg/p.xml.bak", "old backup");
  auto manager = Load("cfg/p.xml");
  manager->find("root/x")->own_property("a")->set_value("2");
  // ENOSPC is the error of a full disk; here the write itself fails, whereas the test above stops
  // at making the temporary file.
  platform::set_write_failure_for_tests(ENOSPC);
  manager->save();
  // Set back before any check, so that a failing check cannot leave later writes broken.
  platform::set_write_failure_for_tests(0);
  EXPECT_EQ(boxes, std::vector<std::string>{"Properties was not saved: cfg/p.xml|Error"});
  EXPECT_EQ(Read("cfg/p.xml"), original);
  EXPECT_EQ(Read("cfg/p.xml.bak"), "old backup");
  EXPECT_TRUE(manager->is_changed());
  // Walking the folder catches a leftover temporary file under whatever name it was given.
  for (const auto& entry : std::filesystem::directory_iterator(folder / "cfg"))
    EXPECT_TRUE(entry.path().filename() == "p.xml" || entry.path().filename() == "p.xml.bak")
        << entry.path();
}

TEST_F(PropertyFilesTest, ABackupThatCannotBeMadeLeavesTheFileInPlace) {
  const std::string original = "<root><x a=\"1\"/></root>";
  Write("p.xml", original);
  auto manager = Load("p.xml");
  manager->find("root/x")->own_property("a")->set_value("2");
  // The backup's next name is taken by a folder that cannot be removed.
  std::filesystem::create_directories(folder / "p.xml.bak.new/inside");
  manager->save();
  EXPECT_EQ(boxes, std::vector<std::string>{"Properties was not saved: p.xml|Error"});
  EXPECT_EQ(Read("p.xml"), original);
  EXPECT_FALSE(std::filesystem::exists(folder / "p.xml.bak"));
  // By the time the backup fails the new content may already be on disk, so the temporary file has
  // to be cleared away as well.
  EXPECT_FALSE(std::filesystem::exists(folder / "p.xml.tmp"));
  EXPECT_TRUE(manager->is_changed());
}

TEST_F(PropertyFilesTest, AFileInUtf16WithAByteOrderMarkReadsAndIsWrittenAsUtf8) {
  // <root><x a="Д"/></root> in UTF-16 little-endian after its mark.
  const std::u16string text = u"<root><x a=\"\u0414\"/></root>";
  std::string bytes = "\xFF\xFE";
  // The low byte goes first: U+0414 becomes 14 04, and a plain ASCII character is followed by a
  // zero byte.
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  Write("wide.xml", bytes);
  auto manager = Load("wide.xml");
  EXPECT_EQ(Contents(*manager).at("root/x"), std::vector<std::string>{"a=\xC4"});  // code page 1251
  // Values are held in code page 1251 in memory, so the two bytes C4 E0 are two letters. In the
  // file they become two bytes each in UTF-8, D0 94 and D0 B0.
  manager->find("root/x")->own_property("a")->set_value("\xC4\xE0");
  manager->save();
  const std::string written = Read("wide.xml");
  EXPECT_EQ(written.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(written.find("a=\"\xD0\x94\xD0\xB0\""), std::string::npos) << written;
  EXPECT_EQ(Contents(*Load("wide.xml")).at("root/x"), std::vector<std::string>{"a=\xC4\xE0"});
}

TEST_F(PropertyFilesTest, TheSelecterRegistersReplacesAndSavesChangedManagersWhenItEnds) {
  Write("a.xml", "<root><x a=\"1\"/></root>");
  Write("b.xml", "<root><x a=\"1\"/></root>");
  {
    PropertyManagerSelecter selecter;
    PropertyManagerSelecter::set_instance(&selecter);
    selecter.register_property_manager("levels", "a.xml");
    KilnPropertyManager* first = selecter.find_property_manager("levels");
    // Registering an id again makes lookups return the newer manager, but the older one stays in
    // the list. That keeps `first` usable and its change still to be saved.
    selecter.register_property_manager("levels", "b.xml");
    KilnPropertyManager* second = selecter.find_property_manager("levels");
    EXPECT_NE(first, second);
    EXPECT_EQ(selecter.managers().size(), 2u);
    first->find("root/x")->own_property("a")->set_value("first");
    second->find("root/x")->own_property("a")->set_value("second");
    EXPECT_EQ(talvo::kiln::property_manager_by_id("levels"), second);
    EXPECT_EQ(talvo::kiln::property_manager_by_id("other"), nullptr);
    EXPECT_EQ(selecter.property_holder("root/x", "other"), nullptr);
    const auto holder = selecter.property_holder("root/x", "levels");
    // Asking twice for the same id and manager returns the same holder, not a second one.
    EXPECT_EQ(selecter.property_holder("root/x", "levels"), holder);
    EXPECT_EQ(holder->get_string("a", ""), "second");
    // The selecter ends at the closing brace, so the instance must stop pointing at it first.
    PropertyManagerSelecter::set_instance(nullptr);
  }
  // No save() was called; both files were written as the selecter ended, including the one of the
  // replaced manager.
  EXPECT_NE(Read("a.xml").find("a=\"first\""), std::string::npos);
  EXPECT_NE(Read("b.xml").find("a=\"second\""), std::string::npos);
}

TEST_F(PropertyFilesTest, ClosedManagersNeverWriteAndAMalformedFileRegistersNothing) {
  Write("a.xml", "<root><x a=\"1\"/></root>");
  Write("bad.xml", "<root>");
  {
    PropertyManagerSelecter selecter;
    selecter.register_property_manager("one", "a.xml");
    // Closing covers "one", which is already registered, and also "two", which is registered only
    // afterwards.
    selecter.close_all();
    selecter.register_property_manager("two", "a.xml");
    for (const auto& manager : selecter.managers()) {
      EXPECT_TRUE(manager->is_read_only());
      EXPECT_FALSE(manager->holds_lock_file());
      // A closed manager still accepts edits in memory; they just never reach the file.
      manager->find("root/x")->own_property("a")->set_value("changed");
    }
    EXPECT_THROW(selecter.register_property_manager("three", "bad.xml"), std::runtime_error);
    EXPECT_EQ(selecter.find_property_manager("three"), nullptr);
    selecter.unregister_property_manager("one");
    selecter.unregister_property_manager("unknown");
    // One manager is left, "two". The failed "three" was therefore not kept in the list either,
    // and the unknown id removed nothing.
    EXPECT_EQ(selecter.managers().size(), 1u);
  }
  EXPECT_EQ(Read("a.xml"), "<root><x a=\"1\"/></root>");
  EXPECT_EQ(Read("bad.xml"), "<root>");
}

TEST_F(PropertyFilesTest, APropertyMovesToTheManagerThatReadsIt) {
  Write("common.xml", "<root><menu size=\"1\" only=\"c\"/></root>");
  Write("lang.xml", "<root><menu size=\"2\"/></root>");
  PropertyManagerSelecter selecter;
  PropertyManagerSelecter::set_instance(&selecter);
  selecter.register_property_manager(talvo::kiln::common_property_manager_id, "common.xml");
  selecter.register_property_manager(talvo::kiln::lang_property_manager_id, "lang.xml");
  // Closed managers keep the moves below in memory, so neither file is rewritten when the selecter
  // ends.
  selecter.close_all();
  auto& common = *talvo::kiln::common_property_manager();
  auto& lang = *talvo::kiln::lang_property_manager();

  // A language holder pulls "only" over; "size" stays as each had it.
  talvo::kiln::KilnPropertyHolder holder("root/menu", false);
  EXPECT_EQ(holder.get_string("only", "default"), "c");
  // The moved property is added at the end of the target set, after the ones already there.
  EXPECT_EQ(Contents(lang).at("root/menu"), (std::vector<std::string>{"size=2", "only=c"}));
  EXPECT_EQ(Contents(common).at("root/menu"), std::vector<std::string>{"size=1"});

  // Moving into a set that has the name keeps the target's value; the
  // emptied source set goes.
  talvo::kiln::move_property_between_managers("root/menu", "size", false);
  EXPECT_EQ(Contents(lang).at("root/menu"), (std::vector<std::string>{"size=2", "only=c"}));
  // The common value 1 is discarded, not merged: size was the last property of that set, so the
  // set is removed with it.
  EXPECT_EQ(common.find("root/menu"), nullptr);

  talvo::kiln::move_property_between_managers("root/new", "x", true);  // nothing to move
  // A move that finds no property must not leave an empty set behind in the target.
  EXPECT_EQ(common.find("root/new"), nullptr);
  PropertyManagerSelecter::set_instance(nullptr);
}

}  // namespace

}  // namespace property_files_test
