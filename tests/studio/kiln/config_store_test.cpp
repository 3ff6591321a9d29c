// The configuration store: keys, queries, loading and the exact saved text.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/posix/file.h"
#include "studio/kiln/ConfigStore.h"
#include "support/studio/kiln/kiln_fixture.h"

namespace config_store_test {

namespace {

using talvo::kiln::ConfigStore;

// Tests ConfigStore, which keeps texts under keys of the form node/@attribute and moves them to
// and from XML files. Most tests fill the fixture's store or write a small file, then look at the
// nodes, the converted values or the saved text. Tests of saving often load the file into a second
// store, so that the values compared come from the disk and not from memory. Failures are checked
// in three places: the return value, load_error() and the log.
class ConfigStoreTest : public kilntest::KilnFixture {
 protected:
  ConfigStore store;
};

// The character before the last @ is dropped whatever it is, so "app@dt" gives the node "ap". A
// key is valid only when both the node and the attribute are non-empty after the split: "/@dt"
// leaves an empty node.
TEST_F(ConfigStoreTest, KeysSplitAtTheirLastAt) {
  const struct {
    const char* key;
    bool valid;
    const char* node;
    const char* attribute;
  } cases[] = {
      {"app/@dt", true, "app", "dt"},   {"a/b/@c", true, "a/b", "c"},
      {"a/b@c/@d", true, "a/b@c", "d"}, {"app@dt", true, "ap", "dt"},
      {"@dt", false, "", ""},           {"/@dt", false, "", ""},
      {"app/@", false, "", ""},         {"app", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string node, attribute;
    EXPECT_EQ(talvo::kiln::split_config_key(c.key, node, attribute), c.valid) << c.key;
    if (c.valid) {
      EXPECT_EQ(node, c.node) << c.key;
      EXPECT_EQ(attribute, c.attribute) << c.key;
    }
  }
}

TEST_F(ConfigStoreTest, SetValueReplacesInPlaceAndAppendsNewKeysAtTheEnd) {
  store.set("app/@a", "1");
  store.set("app/@b", "2");
  // Replacing keeps the position: "a" stays at index 0 with the text "5", while c, d and e follow
  // b in the order they were set.
  store.set_value("app/@a", 5);
  store.set_value("app/@c", true);
  store.set_value("app/@d", 0.01f);
  store.set_value("app/@e", std::string("x"));
  store.set_value("options/@v", 75u);
  const ConfigStore::Attributes& app = store.nodes().at("app");
  // Asserted, not just expected, because the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(app.size(), 5u);
  EXPECT_EQ(app[0].first, "a");
  EXPECT_EQ(app[0].second.text(), "5");
  EXPECT_EQ(app[1].first, "b");
  EXPECT_EQ(app[2].second.text(), "true");
  EXPECT_EQ(app[3].second.text(), "0.00999999978");
  EXPECT_EQ(app[4].second.text(), "x");
  EXPECT_EQ(store.get_value<unsigned>("options/@v", 0u), 75u);
}

TEST_F(ConfigStoreTest, SetReplacesTheValueOfAKeyInsteadOfAddingASecondAttribute) {
  store.set("app/@a", "1");
  store.set("app/@b", "2");
  store.set("app/@a", "3");
  // The same attribute name under another node is a separate key and must not disturb app/@a.
  store.set("debug/@a", "4");
  const ConfigStore::Attributes& app = store.nodes().at("app");
  ASSERT_EQ(app.size(), 2u);
  EXPECT_EQ(app[0].first, "a");
  EXPECT_EQ(app[0].second.text(), "3");
  EXPECT_EQ(store.get_value<int>("app/@a", 0), 3);
  EXPECT_EQ(store.get_value<int>("debug/@a", 0), 4);
  ASSERT_TRUE(store.save(folder / "config.cfg.xml"));
  ConfigStore reloaded;
  ASSERT_TRUE(reloaded.load(folder / "config.cfg.xml"));
  EXPECT_EQ(reloaded.get_value<int>("app/@a", 0), 3) << "the saved file keeps the new value";
}

TEST_F(ConfigStoreTest, LookupsTakeTheFirstMatchAndMissingKeysGiveTheDefault) {
  // Two elements of one path in a file give two attributes of one name.
  Write("twice.xml", "<root><app a=\"1\"/><app a=\"2\"/></root>");
  ASSERT_TRUE(store.load(folder / "twice.xml"));
  ASSERT_EQ(store.nodes().at("app").size(), 2u);
  store.set("app/@a", "5");
  EXPECT_EQ(store.nodes().at("app")[1].second.text(), "2") << "set changes the first only";
  bool found = false;
  EXPECT_EQ(store.find("app/@a", found).text(), "5");
  EXPECT_TRUE(found);
  // found is still true from the lookup before, so a miss has to set it to false itself.
  store.find("app/@missing", found);
  EXPECT_FALSE(found);
  EXPECT_FALSE(store.has("other/@a"));
  EXPECT_EQ(store.get_value<int>("app/@missing", 42), 42);
  EXPECT_EQ(store.get_value<std::string>("app/@a", "d"), "5");
  store.set("app/@bad", "x");
  // The default stands in for a missing key only. A key that is present with an unreadable text
  // throws.
  EXPECT_THROW(store.get_value<float>("app/@bad", 1.0f), std::domain_error);
}

TEST_F(ConfigStoreTest, AKeyWithoutNodeOrAttributeIsRefusedAndLogged) {
  store.set("@dt", "1");
  store.set_value("nothing", 1);
  EXPECT_TRUE(store.nodes().empty());
  EXPECT_NE(log_text().find("Not a configuration key: \"nothing\""), std::string::npos);
}

TEST_F(ConfigStoreTest, SavesTheExactText) {
  // Set first but saved last: nodes are written in the order of their names, while the attributes
  // of a node keep the order in which they were set.
  store.set_value("debug/@design_mode", false);
  store.set_value("app/@dt", 0.01f);
  store.set_value("app/@dt_fixed", false);
  store.set_value("app/@start", std::string("a&b \"c\" <d>"));
  ASSERT_TRUE(store.save(folder / "config.cfg.xml"));
  EXPECT_EQ(Read("config.cfg.xml"),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
            "<root>\n"
            "  <app\n"
            "    dt=\"0.00999999978\"\n"
            "    dt_fixed=\"false\"\n"
            "    start=\"a&amp;b &quot;c&quot; &lt;d&gt;\"/>\n"
            "  <debug\n"
            "    design_mode=\"false\"/>\n"
            "</root>\n");
}

TEST_F(ConfigStoreTest, LoadReadsAttributesByNameOrderUnderTheirNodePaths) {
  Write("c.xml",
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
        "<root version=\"2\">\n"
        "  <app z=\"1\" a=\"2\">text is ignored</app>\n"
        "  <empty/>\n"
        "  <a><b c=\"3\"/></a>\n"
        "  <app m=\"4\"/>\n"
        "</root>\n");
  // Present only in memory, to show that a load replaces the contents instead of merging into
  // them.
  store.set("old/@x", "1");
  ASSERT_TRUE(store.load(folder / "c.xml"));
  EXPECT_FALSE(store.has("old/@x"));
  const ConfigStore::Attributes& app = store.nodes().at("app");
  // The first app element gives a and z, sorted by name although the file has z first. The second
  // element's m is added after them, so the order is a, z, m and not a, m, z.
  ASSERT_EQ(app.size(), 3u);
  EXPECT_EQ(app[0].first, "a");
  EXPECT_EQ(app[1].first, "z");
  EXPECT_EQ(app[2].first, "m");
  EXPECT_EQ(store.get_value<int>("a/b/@c", 0), 3);
  // Attributes of the root element itself are kept under the node "root", while the paths of its
  // children leave that name out.
  EXPECT_EQ(store.get_value<int>("root/@version", 0), 2);
  EXPECT_EQ(store.nodes().count("empty"), 0u);
}

TEST_F(ConfigStoreTest, AMissingFileFailsAndEmptiesTheStore) {
  store.set("app/@a", "1");
  EXPECT_FALSE(store.load(folder / "missing.xml"));
  EXPECT_TRUE(store.nodes().empty());
}

TEST_F(ConfigStoreTest, AMalformedFileKeepsWhatWasReadBeforeTheFaultAndGivesTheFault) {
  Write("bad.xml", "<root>\n<app a=\"1\"/>\n<debug b=\"2\">\n</app>\n<late c=\"3\"/></root>");
  EXPECT_TRUE(store.load(folder / "bad.xml"));
  EXPECT_EQ(store.get_value<int>("app/@a", 0), 1);
  EXPECT_EQ(store.get_value<int>("debug/@b", 0), 2);
  EXPECT_FALSE(store.has("late/@c"));
  // The caller that reads the file names it.
  EXPECT_EQ(store.load_error().rfind("line 4: ", 0), 0u) << store.load_error();
  EXPECT_EQ(log_text(), "");
  Write("good.xml", "<root><app a=\"1\"/></root>");
  // A later load without a fault has to clear the message of the earlier one.
  EXPECT_TRUE(store.load(folder / "good.xml"));
  EXPECT_EQ(store.load_error(), "");
}

TEST_F(ConfigStoreTest, SavedValuesLoadBackTheSame) {
  // Texts that escaping could damage: "&amp;" must come back as those five characters and not as a
  // single &, and the line break and the outer spaces must not be normalised away.
  const std::string tricky[] = {
      "a&b",    "&amp;", "&lt;",       "\"quoted\"",          "<tag/>", "it's", "line\nbreak",
      "&nbsp;", "&cr;",  "  spaced  ", "\xC0\xE1\xE2 cp1251", "50%"};
  int i = 0;
  for (const std::string& value : tricky) store.set_value("app/@v" + std::to_string(i++), value);
  // Node a gets both an attribute of its own and a child node, so its element has to carry the two
  // together.
  store.set_value("a/b/@nested", std::string("deep"));
  store.set_value("a/@flat", 1);
  ASSERT_TRUE(store.save(folder / "round.xml"));
  ConfigStore loaded;
  ASSERT_TRUE(loaded.load(folder / "round.xml"));
  i = 0;
  for (const std::string& value : tricky)
    EXPECT_EQ(loaded.get_value<std::string>("app/@v" + std::to_string(i++), "?"), value);
  EXPECT_EQ(loaded.get_value<std::string>("a/b/@nested", "?"), "deep");
  EXPECT_EQ(loaded.get_value<int>("a/@flat", 0), 1);
}

TEST_F(ConfigStoreTest, ANestedNodeIsWrittenAsNestedElements) {
  // Node a has no attributes of its own and is still written, as the element that encloses b.
  store.set_value("a/b/@c", 1);
  EXPECT_EQ(store.save_text(),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
            "<root>\n"
            "  <a>\n"
            "    <b\n"
            "      c=\"1\"/>\n"
            "  </a>\n"
            "</root>\n");
}

TEST_F(ConfigStoreTest, AFailedSaveLeavesThePreviousFileWholeAndIsLogged) {
  Write("keep.xml", "previous contents");
  store.set_value("app/@a", 1);
  // The temporary file cannot be made.
  std::filesystem::create_directories(folder / "keep.xml.tmp");
  // Saving writes to a .tmp file beside the target first. A folder of that name blocks this step,
  // so the target is never touched.
  EXPECT_FALSE(store.save(folder / "keep.xml"));
  EXPECT_EQ(Read("keep.xml"), "previous contents");
  EXPECT_NE(
      log_text().find("Cannot save configuration file " + folder / "keep.xml" + ": cannot create"),
      std::string::npos)
      << log_text();
  // Clears the obstacle so that the next failure can come from the writing alone.
  std::filesystem::remove(folder / "keep.xml.tmp");

  // The disk fills up while the file is written (the log cannot write either).
  platform::set_write_failure_for_tests(ENOSPC);
  const bool saved = store.save(folder / "keep.xml");
  // Switched off before the expectations, since the simulated failure is not limited to this one
  // file.
  platform::set_write_failure_for_tests(0);
  EXPECT_FALSE(saved);
  EXPECT_EQ(Read("keep.xml"), "previous contents");
  // The unfinished temporary file must be removed after the failure too.
  EXPECT_FALSE(core_test::exists(folder / "keep.xml.tmp"));

  // Saving does not create missing parent folders.
  EXPECT_FALSE(store.save(folder / "no/such/folder/c.xml"));
}

TEST_F(ConfigStoreTest, BackslashesInThePathReachTheFile) {
  std::filesystem::create_directories(folder / "config");
  store.set_value("app/@a", 1);
  ASSERT_TRUE(store.save(folder.path() + "/config\\c.cfg.xml"));
  ConfigStore loaded;
  // Loading uses the same mixed separators as saving, so both have to resolve the path to one
  // file.
  ASSERT_TRUE(loaded.load(folder.path() + "/config\\c.cfg.xml"));
  EXPECT_EQ(loaded.get_value<int>("app/@a", 0), 1);
}

TEST_F(ConfigStoreTest, ByteOrderMarkedFilesAreConvertedToCodePage1251) {
  // After the three bytes of the mark, each Cyrillic letter takes two bytes in UTF-8 and one in
  // code page 1251: D0 90 becomes C0 and D0 B1 becomes E1.
  Write("utf8.xml", "\xEF\xBB\xBF<root><app name=\"\xD0\x90\xD0\xB1\"/></root>");
  ASSERT_TRUE(store.load(folder / "utf8.xml"));
  EXPECT_EQ(store.get_value<std::string>("app/@name", ""), "\xC0\xE1");
}

}  // namespace

}  // namespace config_store_test
