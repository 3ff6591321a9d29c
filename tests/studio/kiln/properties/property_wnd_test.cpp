// The property window bridge against modules built by the tests, which
// record each call they receive through property_wnd_test_record.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/posix/process.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/PropertyWnd.h"
#include "studio/kiln/properties/PropertyWndBridge.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "support/ErrorLogCapture.h"
#include "support/studio/kiln/kiln_fixture.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace property_wnd_test {

namespace {

// The list is a function-local static, so it is built at its first use, whichever comes first: the
// fixture clearing it or a module recording its load.
std::vector<std::string>& records() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

// Found by the module in the program's exported symbols.
extern "C" __attribute__((visibility("default"))) void property_wnd_test_record(const char* line) {
  // Stores a copy of the text, so the line outlives the module's own buffers and can still be
  // compared after the module is unloaded.
  records().emplace_back(line);
}

namespace {

using talvo::kiln::PropertyManagerSelecter;
using talvo::kiln::PropertyWnd;
using talvo::properties::Properties;
using Lines = std::vector<std::string>;

// Sets up a common and a language manager over small files in the working folder. A test picks the
// module with program_folder() before the first call that loads it, acts through wnd(), and
// compares what taken() returns with the calls it expects the module to have received.
class PropertyWndTest : public kilntest::KilnFixture {
 protected:
  void SetUp() override {
    KilnFixture::SetUp();
    // Drops what the previous teardown recorded: destroying the window there can add lines such as
    // "unload" after that test's last taken().
    records().clear();
    PropertyWnd::destroy_instance();
    PropertyManagerSelecter::set_instance(&selecter);
    // Elements without attributes are not listed as sets, so this file yields root/a/b,
    // root/a/b.00001/c, root/bb and root/menu. The names b, b. and bb begin alike, so that code
    // matching ids by leading letters instead of whole steps would pick up the wrong sets.
    Write("common.xml",
          "<root><menu size=\"1\"/><a><b x=\"1\"/><b.><c y=\"2\"/></b.></a><bb z=\"3\"/></root>");
    Write("lang.xml", "<root><menu title=\"Menu\"/></root>");
    selecter.register_property_manager(talvo::kiln::common_property_manager_id, "common.xml");
    selecter.register_property_manager(talvo::kiln::lang_property_manager_id, "lang.xml");
  }
  void TearDown() override {
    // The window goes first, while the managers whose sets it lists are still open.
    PropertyWnd::destroy_instance();
    PropertyManagerSelecter::set_instance(nullptr);
    // The managers go after the working folder is back: none may save.
    selecter.close_all();
    platform::set_executable_path_override({});
    KilnFixture::TearDown();
  }

  // The folder the bridge takes for the program's folder.
  void program_folder(const std::string& folder) {
    // The override is the path of an executable, so a file name is appended to leave the wanted
    // folder as its directory.
    platform::set_executable_path_override(folder + "/program");
  }

  // The records since the last call.
  Lines taken() {
    // A moved-from vector is only guaranteed to be valid, not empty, so the clear() below is what
    // makes the next call start from nothing.
    Lines lines = std::move(records());
    records().clear();
    return lines;
  }

  // instance() makes a new object after destroy_instance(), so this may be called right after a
  // destroy. References taken from the old object, such as its callback, must not be used any
  // more.
  static PropertyWnd& wnd() { return *PropertyWnd::instance(); }
  static talvo::properties::PropertyManager& common() {
    return *talvo::kiln::common_property_manager();
  }
  static talvo::properties::PropertyManager& lang() {
    return *talvo::kiln::lang_property_manager();
  }

  std::vector<std::string> listed_ids() {
    std::vector<std::string> ids;
    // Goes through the callback's count and index, the same way in which a module's window gets at
    // the sets.
    auto& callback = wnd().callback();
    for (int i = 0; i < callback.properties_count(); ++i)
      ids.push_back(callback.properties_at(i)->id());
    return ids;
  }

  PropertyManagerSelecter selecter;
};

// Covers three ways to end up without a window: no module in the folder, and two modules that load
// but never give the callback a window. In each case the calls return null or false and do not
// throw.
TEST_F(PropertyWndTest, WithoutAModuleOrItsWindowEveryOperationIsSilent) {
  for (const char* folder :
       {"/nonexistent", ORVELLE_PROPERTY_WND_NULL, ORVELLE_PROPERTY_WND_NOENTRY}) {
    SCOPED_TRACE(folder);
    // The module is looked up once per instance, so a new folder takes effect only with a new
    // instance.
    PropertyWnd::destroy_instance();
    program_folder(folder);
    wnd().show();
    EXPECT_FALSE(wnd().is_shown());
    EXPECT_EQ(wnd().hide(), nullptr);
    EXPECT_EQ(wnd().update_style("root/menu"), nullptr);
    std::vector<Properties*> sets;
    EXPECT_FALSE(wnd().selection(sets));
    wnd().select(common().find("root/menu"));
    EXPECT_FALSE(wnd().available());
    EXPECT_EQ(wnd().callback().window, nullptr);
    // Destroyed before the records are read, because "unload" is written only at this point.
    PropertyWnd::destroy_instance();
    // The module loaded and unloaded, and nothing else reached it.
    const Lines lines = taken();
    if (std::string(folder) == "/nonexistent")
      EXPECT_TRUE(lines.empty());
    else
      EXPECT_EQ(lines, (Lines{"load", "unload"}));
  }
}

// Follows one instance through its whole life. show() is what loads the module here, while
// add_manager() and update_style() before it leave it unloaded.
TEST_F(PropertyWndTest, TheModuleLoadsOnceGetsTheCallbackAndIsDetachedAtTheEnd) {
  program_folder(ORVELLE_PROPERTY_WND_WINDOW);
  // Announcements before any load do not load the module.
  wnd().add_manager(&common());
  EXPECT_EQ(wnd().update_style("root/menu"), nullptr);
  EXPECT_TRUE(taken().empty());

  wnd().show();
  EXPECT_TRUE(wnd().is_shown());
  // The callback is handed over before the window is shown, so the window can already ask it for
  // the sets while it opens.
  EXPECT_EQ(taken(), (Lines{"load", "set_callback", "show"}));
  // A non-null result means that a window took the call; the same call gives null when there is
  // none.
  EXPECT_NE(wnd().hide(), nullptr);
  EXPECT_FALSE(wnd().is_shown());
  EXPECT_NE(wnd().update_style("root/menu"), nullptr);
  EXPECT_EQ(taken(), (Lines{"hide", "update_style root/menu"}));

  // A registration is announced once the module is there.
  Write("level.xml", "<root><scene n=\"1\"/></root>");
  selecter.register_property_manager("level", "level.xml");
  selecter.unregister_property_manager("level");
  EXPECT_EQ(taken(), (Lines{"add_manager", "remove_manager"}));

  PropertyWnd::destroy_instance();
  // The module is given a null callback before it is unloaded, so it does not keep a pointer to a
  // callback that is about to go away.
  EXPECT_EQ(taken(), (Lines{"set_callback null", "unload"}));
}

TEST_F(PropertyWndTest, TheBridgeOfTheKeysAndEditorsReachesTheModulesWindow) {
  // The bridge is a singleton of its own, so it is destroyed before and after the test to keep its
  // state from passing between tests.
  talvo::kiln::PropertyWndBridge::destroy_instance();
  program_folder(ORVELLE_PROPERTY_WND_WINDOW);
  talvo::kiln::PropertyWndBridge& bridge = talvo::kiln::PropertyWndBridge::instance();
  EXPECT_FALSE(bridge.is_shown());
  EXPECT_TRUE(taken().empty()) << "asking loads nothing";

  testsupport::ErrorLogCapture log;
  bridge.show();
  EXPECT_TRUE(bridge.is_shown());
  // The bridge takes ids instead of set pointers, and its names differ from the module's:
  // hand_set_id() arrives as update_style, refresh() as reload and select() as show_path.
  bridge.hand_set_id("root/menu");
  bridge.refresh();
  bridge.select("root/menu");
  bridge.hide();
  EXPECT_FALSE(bridge.is_shown());
  EXPECT_EQ(taken(), (Lines{"load", "set_callback", "show", "update_style root/menu", "reload",
                            "show_path root/menu", "hide"}));
  EXPECT_EQ(log.Text(), "");
  talvo::kiln::PropertyWndBridge::destroy_instance();
}

// show() is the call that reports the missing window. The calls after it must get through without
// a module.
TEST_F(PropertyWndTest, WithoutTheModuleTheBridgeSaysTheWindowIsNotAvailable) {
  talvo::kiln::PropertyWndBridge::destroy_instance();
  program_folder("/nonexistent");
  testsupport::ErrorLogCapture log;
  talvo::kiln::PropertyWndBridge& bridge = talvo::kiln::PropertyWndBridge::instance();
  bridge.show();
  EXPECT_FALSE(bridge.is_shown());
  EXPECT_NE(log.Text().find("The property window is not available"), std::string::npos)
      << log.Text();
  bridge.hand_set_id("root/menu");
  bridge.refresh();
  bridge.select("root/menu");
  bridge.hide();
  EXPECT_TRUE(taken().empty());
  talvo::kiln::PropertyWndBridge::destroy_instance();
}

// Calling show() twice must not list a set twice.
TEST_F(PropertyWndTest, ShowRebuildsTheListsWithoutDuplicatesAndFollowsTheManagers) {
  program_folder(ORVELLE_PROPERTY_WND_WINDOW);
  wnd().show();
  wnd().show();
  // root/menu appears twice because each manager has its own set with that id: four sets from the
  // common file and one from the language file make five.
  const std::vector<std::string> all = {"root/a/b", "root/a/b.00001/c", "root/bb", "root/menu",
                                        "root/menu"};
  std::vector<std::string> ids = listed_ids();
  // Sorted because the order in which the managers' sets are listed is not what is tested.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, all);
  // Throws away the lines of loading and showing, so that the next comparison sees only the
  // additions.
  taken();

  // A set added after show is listed and announced; removing its id takes
  // it out of every manager.
  common().create("root/new");
  lang().create("root/new");
  EXPECT_EQ(taken(), (Lines{"properties_added root/new", "properties_added root/new"}));
  // The five sets from the files plus one new set in each manager. The single removal below works
  // by id and takes both away again.
  EXPECT_EQ(wnd().callback().properties_count(), 7);
  wnd().callback().remove_properties("root/new");
  EXPECT_EQ(wnd().callback().properties_count(), 5);
  EXPECT_EQ(common().find("root/new"), nullptr);
  EXPECT_EQ(lang().find("root/new"), nullptr);

  // Changes are forwarded.
  wnd().callback().set_value(common().find("root/menu")->own_property("size"), "9");
  EXPECT_EQ(taken(), (Lines{"property_changed size=9"}));
  // Five sets are left, so 5 is the first index past the end.
  EXPECT_THROW(wnd().callback().properties_at(5), std::out_of_range);
  EXPECT_THROW(wnd().callback().properties_at(-1), std::out_of_range);
}

// The first holder exists before the module is loaded, so no holder_added is recorded for it, yet
// it is counted once the window is shown. That is why one addition stands against two removals at
// the end.
TEST_F(PropertyWndTest, HoldersAreCountedPerSetWhileTheyLive) {
  program_folder(ORVELLE_PROPERTY_WND_WINDOW);
  Properties* menu = common().find("root/menu");
  auto early = std::make_unique<talvo::properties::PropertyHolder>(&common(), "root/menu");
  wnd().show();
  auto& callback = wnd().callback();
  EXPECT_TRUE(callback.has_holders(menu));
  {
    talvo::properties::PropertyHolder second(&common(), "root/menu");
    EXPECT_TRUE(callback.has_holders(menu));
    // The count goes from two to one here, so the set still has a holder until the inner scope
    // ends.
    early.reset();
    EXPECT_TRUE(callback.has_holders(menu));
  }
  EXPECT_FALSE(callback.has_holders(menu));
  const Lines lines = taken();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "holder_added root/menu"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "holder_removed root/menu"), 2);
}

TEST_F(PropertyWndTest, ASetOfTheCommonManagerGoesWithItsLanguageTwin) {
  program_folder(ORVELLE_PROPERTY_WND_WINDOW);
  wnd().select(common().find("root/menu"));
  wnd().select(common().find("root/bb"));
  // The pairing works in both directions: a language set brings its common twin along. root/bb has
  // no twin and goes alone.
  wnd().add_to_selection(lang().find("root/menu"));
  wnd().show_at(common().find("root/menu"), 10, 20);
  const Lines lines = taken();
  // The first two lines are "load" and "set_callback". There is no "show" among them, since
  // select() loads the module without showing it.
  EXPECT_EQ(Lines(lines.begin() + 2, lines.end()),
            (Lines{"select root/menu,root/menu", "select root/bb",
                   "add_to_selection root/menu,root/menu", "show_at root/menu,root/menu 10 20"}));
  std::vector<Properties*> sets{nullptr};
  EXPECT_TRUE(wnd().selection(sets));
  // One null entry from the caller, then root/bb, then the two root/menu sets. The second select()
  // replaced the first selection, and show_at() did not change it.
  ASSERT_EQ(sets.size(), 4u);  // appended after what the caller had
  EXPECT_EQ(sets[1], common().find("root/bb"));
  EXPECT_EQ(sets[2], lang().find("root/menu"));  // the set first, then its twin
  EXPECT_EQ(sets[3], common().find("root/menu"));
  wnd().clear_selection();
  EXPECT_FALSE(wnd().selection(sets));
}

TEST_F(PropertyWndTest, CopyTreeCopiesASetAndTheSetsBelowIt) {
  program_folder(ORVELLE_PROPERTY_WND_WINDOW);
  // The destination already holds x with another value, so the copy has to overwrite it.
  common()
      .create("root/a/c")
      ->add_property(std::make_shared<talvo::properties::Property>("x", "old"));
  // The language manager gets the source set but no destination, so the copy has to create one
  // there.
  lang()
      .create("root/a/b")
      ->add_property(std::make_shared<talvo::properties::Property>("t", "text"));
  wnd().show();
  wnd().callback().copy_tree("root/a/b", "root/a/c");
  // The common set keeps its property and takes the value.
  EXPECT_EQ(common().find("root/a/c")->own_property("x")->value(), "1");
  // The language set's copy stays in the language manager.
  ASSERT_NE(lang().find("root/a/c"), nullptr);
  EXPECT_EQ(lang().find("root/a/c")->own_property("t")->value(), "text");
  // The copied text also becomes the default of the new property, not just its current value.
  EXPECT_EQ(lang().find("root/a/c")->own_property("t")->default_text(), "text");
  // "root/a/b.00001/c" is not below "root/a/b"; "root/bb" stays alone.
  EXPECT_EQ(common().find("root/a/c.00001/c"), nullptr);
  EXPECT_EQ(common().find("root/cb"), nullptr);
  // Without a destination manager the common sets have nowhere to go.
  wnd().callback().copy_tree("root/menu", "nowhere");
  EXPECT_EQ(common().find("nowhere"), nullptr);
  // The language manager had no such set either, but its sets are copied within the manager
  // itself, so no existing destination is needed.
  EXPECT_NE(lang().find("nowhere"), nullptr);
}

TEST_F(PropertyWndTest, CommandsComeFromEveryProviderInOrder) {
  auto& callback = wnd().callback();
  // The list is dereferenced at once, so commands() has to return an empty list and not null when
  // there is nothing to offer.
  EXPECT_TRUE(callback.commands("root/menu")->empty());  // nothing loaded, nothing registered
  program_folder(ORVELLE_PROPERTY_WND_WINDOW);
  Lines ran;
  const int first =
      wnd().add_commands([](const std::string& path,
                            std::vector<std::string>& names) { names.push_back("first " + path); },
                         [&](const std::string& path, const std::string& command) {
                           ran.push_back("1:" + path + ":" + command);
                         });
  // A provider may offer names without a function to run them. run_command() below has to pass
  // over it, since calling an empty std::function throws.
  wnd().add_commands(
      [](const std::string&, std::vector<std::string>& names) { names.push_back("second"); },
      nullptr);
  EXPECT_TRUE(callback.commands("p")->empty());  // bound only when the module loads
  // Asking for availability loads the module, and with that the providers registered so far become
  // reachable through the callback.
  EXPECT_TRUE(wnd().available());
  EXPECT_EQ(*callback.commands("p"), (Lines{"first p", "second"}));
  callback.run_command("p", "go");
  EXPECT_EQ(ran, Lines{"1:p:go"});
  // The number returned by add_commands() identifies the provider, so the other one stays
  // registered.
  wnd().remove_commands(first);
  EXPECT_EQ(*callback.commands("p"), Lines{"second"});
}

TEST_F(PropertyWndTest, TheCallbackAnswersFromTheRegistriesAndSavesEveryManager) {
  auto& callback = wnd().callback();
  EXPECT_EQ(callback.value_selecter("root/menu", "align"), nullptr);
  auto* registry = talvo::kiln::PropertyValueSelecterRegistry::create();
  auto selecter_made = talvo::properties::make_strings_selecter("a; b", false, false, false);
  registry->set("root/menu", "align", selecter_made);
  // The callback hands out a plain pointer to the registered object; it stays valid here because
  // the test holds a shared pointer too.
  EXPECT_EQ(callback.value_selecter("root/menu", "align"), selecter_made.get());
  talvo::kiln::PropertyValueSelecterRegistry::destroy();
  EXPECT_EQ(callback.value_selecter("root/menu", "align"), nullptr);

  EXPECT_FALSE(callback.save_window_pos());
  // The setting is read at each call, so a change shows without a new window or callback.
  talvo::kiln::app_config().set_value("app/@save_window_pos", true);
  EXPECT_TRUE(callback.save_window_pos());
  EXPECT_FALSE(callback.is_wide_screen());  // no application

  talvo::properties::PropertyWndStyleHolder::create();
  // The style holder exists but has no entry for this id, and the answer is null, not a default
  // style.
  EXPECT_EQ(callback.set_style("root/menu"), nullptr);
  talvo::properties::PropertyWndStyle style;
  style.text = "menu";
  talvo::properties::PropertyWndStyleHolder::instance()->set_style("root/menu", style);
  ASSERT_NE(callback.set_style("root/menu"), nullptr);
  EXPECT_EQ(callback.set_style("root/menu")->text, "menu");
  talvo::properties::PropertyWndStyleHolder::destroy();

  // save_all writes the changed managers that are open.
  common().find("root/menu")->own_property("size")->set_value("2");
  lang().find("root/menu")->own_property("title")->set_value("Title");
  // The title has been changed in memory, but a read-only manager is skipped by save_all(), so its
  // file must still say "Menu".
  lang().set_read_only();
  callback.save_all();
  EXPECT_NE(Read("common.xml").find("size=\"2\""), std::string::npos);
  EXPECT_EQ(Read("lang.xml"), "<root><menu title=\"Menu\"/></root>");
}

}  // namespace

}  // namespace property_wnd_test
