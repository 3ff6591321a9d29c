// Global inventory item chapters: the walk of "data/gui/inventory/" from the
// disk and from an archive, the lookups, the duplicate report and the
// design-mode copy of flat settings into the chapter paths.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "game/logic/InventoryChapters.h"
#include "game/logic/PropertyLevels.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/ConfigStore.h"
#include "support/core_fixture.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace inventory_chapters_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using Chapters = std::map<std::string, std::string>;

// A tree of empty files: mixed case, nested chapters, a double extension,
// hidden entries and one item name twice.
const std::vector<std::string> kTree = {
    "data/gui/inventory/box.png",
    "data/gui/inventory/Chapter1/Key.PNG",
    "data/gui/inventory/ch1/Extra/Lamp.png",
    "data/gui/inventory/ch1/archive.tar.png",
    "data/gui/inventory/ch1/readme",
    "data/gui/inventory/.hidden.png",
    "data/gui/inventory/.secret/ring.png",
    "data/gui/inventory/ch2/box.jpg",
    "data/gui/other/coin.png",
};

// The walk lower-cases names and folders and cuts only the last extension, so
// "ch1/archive.tar.png" gives "archive.tar" in "ch1". A chapter is the folder path below
// "inventory/", so "ch1/Extra/Lamp.png" gives "ch1/extra". Hidden entries and "data/gui/other/"
// are left out. "box" occurs twice; the value here is that of the later entry in kTree.
const Chapters kExpected = {
    {"key", "chapter1"}, {"lamp", "ch1/extra"}, {"archive.tar", "ch1"}, {"readme", "ch1"}, {"box", "ch2"},
};

// Keeps the property managers in memory, so a test can fill them by hand and look at what the
// resolver changed.
class SelecterDouble : public kv::PropertyManagerSelecterFace {
public:
    talvo::properties::PropertyManager* find_property_manager(const std::string& id) override
    {
        // The map keeps ownership. The raw pointer holds only until its id is unregistered or
        // registered again.
        auto it = managers.find(id);
        return it == managers.end() ? nullptr : it->second.get();
    }
    void register_property_manager(const std::string& id, const std::string& path) override
    {
        registered.push_back(id + " " + path);
        managers[id] = std::make_unique<talvo::properties::PropertyManager>();
    }
    void unregister_property_manager(const std::string& id) override
    {
        // The holders were built from a raw pointer to the manager, so they go first, while it
        // still exists.
        holders.erase(id);
        managers.erase(id);
    }
    std::shared_ptr<talvo::properties::PropertyHolder> holder(const std::string& path, const std::string& id) override
    {
        talvo::properties::PropertyManager* manager = find_property_manager(id);
        if (!manager)
            return nullptr;
        // The index operator makes an empty slot on the first request and the reference fills it,
        // so the same id and path share one holder. The check for a manager comes before it, so an
        // unknown id leaves no entry behind.
        auto& cached = holders[id][path];
        if (!cached)
            cached = std::make_shared<talvo::properties::PropertyHolder>(manager, path);
        return cached;
    }

    // Declared before holders on purpose: members are destroyed in reverse order, so the holders
    // go while their managers are still alive.
    std::map<std::string, std::unique_ptr<talvo::properties::PropertyManager>> managers;
    std::map<std::string, std::map<std::string, std::shared_ptr<talvo::properties::PropertyHolder>>> holders;
    // One "id path" string for each registration, in call order; an empty path leaves a trailing
    // space, as in "common_scene ".
    std::vector<std::string> registered;
};

// Gives each test an empty working folder, because the tree is written and looked up by relative
// paths. It also resets the process-wide state that the lookups, the switches and the message
// boxes share, so that tests don't depend on their order.
class InventoryChaptersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_folder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        // The lambda captures the fixture, so the hook must be taken out again in TearDown, before
        // boxes is destroyed.
        previous_box_ = platform::set_message_box_hook([this](const platform::message_box_request& request) {
            boxes.push_back(request);
            return 1;
        });
        // The free lookup functions share one resolver that is built once. Without this reset a
        // test could get chapters from another test's tree.
        kv::chapter_resolver_testing::reset();
        kv::config_switches_testing::reset();
        talvo::kiln::app_config().clear();
    }
    void TearDown() override
    {
        // The selecter of a derived fixture is a member that dies right after TearDown; the global
        // pointer to it must be gone by then.
        kv::set_property_manager_selecter(nullptr);
        kv::chapter_resolver_testing::reset();
        kv::config_switches_testing::reset();
        talvo::kiln::app_config().clear();
        platform::set_message_box_hook(previous_box_);
        // The process has to leave the temporary folder before folder_ is destroyed.
        std::filesystem::current_path(previous_folder_);
    }

    void write_tree()
    {
        for (const std::string& name : kTree) {
            // Several names share a parent; create_directories accepts a folder that is already
            // there.
            std::filesystem::create_directories(std::filesystem::path(name).parent_path());
            core_test::write_file(name, "");
        }
    }

    // Call this before building a resolver: the duplicate report and the copying both happen in
    // its constructor. The steps have an order too: the switch is registered, its value goes into
    // the store, and sync_values then carries the stored value over to the switch.
    void set_design_mode(bool on)
    {
        kv::register_config_switches();
        talvo::kiln::app_config().set_value("debug/@design_mode", on);
        talvo::kiln::app_config().sync_values();
    }

    // Every item except "box", whose chapter depends on the order in which
    // the disk lists its folders.
    static Chapters without_box(Chapters chapters)
    {
        // The map is a copy made for the parameter, so the caller's result keeps its "box".
        chapters.erase("box");
        return chapters;
    }

    std::vector<platform::message_box_request> boxes;
    core_test::TempFolder folder_;

private:
    std::filesystem::path previous_folder_;
    platform::message_box_hook previous_box_;
};

TEST_F(InventoryChaptersTest, TheDiskWalkFindsEveryVisibleItemWithItsChapter)
{
    write_tree();
    kv::GlobalInventoryItemChapterResolver resolver;
    const Chapters found = resolver.chapters();
    EXPECT_EQ(without_box(found), without_box(kExpected));
    // Two files share the name, yet the map holds one entry for it.
    ASSERT_EQ(found.count("box"), 1u);
    // The file directly in "inventory/" gives an empty chapter and "ch2/box.jpg" gives "ch2". The
    // one listed last stays, and the disk promises no order.
    EXPECT_TRUE(found.at("box") == "" || found.at("box") == "ch2") << found.at("box");
    EXPECT_TRUE(boxes.empty()) << "repetitions are reported in design mode only";
}

TEST_F(InventoryChaptersTest, TheArchiveWalkFindsTheSameItemsAndTheLastRepetitionWins)
{
    Kiln::PakWriter writer;
    for (const std::string& name : kTree)
        ASSERT_TRUE(writer.AddFile(name, "")) << writer.GetError();
    // Only the archive is written here, not the tree itself, so whatever the resolver finds must
    // come from the archive.
    ASSERT_TRUE(writer.Write("content.pak")) << writer.GetError();
    PakInterface pak;
    PakInterface* previous = Kiln::SetSharedPakInterface(&pak);
    ASSERT_TRUE(pak.MountArchive("content.pak"));

    kv::GlobalInventoryItemChapterResolver resolver;
    // The walk is over once the constructor returns, so the shared pointer can go back to its
    // former value before pak leaves scope.
    Kiln::SetSharedPakInterface(previous);
    // Unlike on the disk, "box" can be compared as well: its entries come in a fixed order,
    // "box.png" before "ch2/box.jpg", so "ch2" wins.
    EXPECT_EQ(resolver.chapters(), kExpected);
}

TEST_F(InventoryChaptersTest, AMissingFolderGivesFlatPathsAndUnchangedIds)
{
    EXPECT_EQ(kv::global_inventory_item_path("key"), "root/scenes/common_scene/objects/key");
    EXPECT_EQ(kv::global_inventory_item_image_id("inventory/key"), "inventory/key");
}

TEST_F(InventoryChaptersTest, LookupsGivePathsAndIdsInsideTheChapters)
{
    write_tree();
    // A known chapter goes between "objects/" and the name. A name without one keeps the flat
    // path, like "ring", which lies in a hidden folder.
    const struct {
        const char* name;
        const char* path;
    } paths[] = {
        {"key", "root/scenes/common_scene/objects/chapter1/key"},
        {"lamp", "root/scenes/common_scene/objects/ch1/extra/lamp"},
        {"archive.tar", "root/scenes/common_scene/objects/ch1/archive.tar"},
        {"Key", "root/scenes/common_scene/objects/Key"}, // lookups do not lower-case
        {"ring", "root/scenes/common_scene/objects/ring"},
    };
    for (const auto& c : paths)
        EXPECT_EQ(kv::global_inventory_item_path(c.name), c.path);

    // An id changes only if the whole text after "inventory/" is a known item name. "chapter1/key"
    // is no such name, so converting an id twice does no harm. Other prefixes and an empty name
    // pass through unchanged.
    const struct {
        const char* id;
        const char* chaptered;
    } ids[] = {
        {"inventory/key", "inventory/chapter1/key"},
        {"inventory/lamp", "inventory/ch1/extra/lamp"},
        {"inventory/chapter1/key", "inventory/chapter1/key"},
        {"gui/key", "gui/key"},
        {"inventory/", "inventory/"},
    };
    for (const auto& c : ids)
        EXPECT_EQ(kv::global_inventory_item_image_id(c.id), c.chaptered);
}

TEST_F(InventoryChaptersTest, TheResolverIsBuiltOnceAndAnUnknownNameGainsAnEmptyChapter)
{
    write_tree();
    // This first lookup builds the shared resolver, which freezes its view of the folder.
    EXPECT_EQ(kv::global_inventory_item_path("Key"), "root/scenes/common_scene/objects/Key");
    // Added after the first lookup: not seen any more.
    core_test::write_file("data/gui/inventory/Chapter1/coin.png", "");
    EXPECT_EQ(kv::global_inventory_item_path("coin"), "root/scenes/common_scene/objects/coin");

    // A resolver made directly walks the disk again, so it does find the new "coin".
    kv::GlobalInventoryItemChapterResolver resolver;
    EXPECT_EQ(resolver.chapter("Key"), "");
    // The walk stores lower-case names only, so this "Key" entry can only come from the chapter()
    // call above. Asking for an unknown name therefore makes the map grow.
    EXPECT_EQ(resolver.chapters().count("Key"), 1u);
    EXPECT_EQ(resolver.chapter("coin"), "chapter1");
}

TEST_F(InventoryChaptersTest, DesignModeReportsEveryRepetitionOfANameInAMessageBox)
{
    write_tree();
    // Differs from "Chapter1/Key.PNG" in folder and extension, but both reduce to "key".
    core_test::write_file("data/gui/inventory/ch1/Key.jpg", "");
    set_design_mode(true);
    kv::GlobalInventoryItemChapterResolver resolver;
    // Each repetition gives one box, not each file: "box" and "key" occur twice each, so two boxes
    // for four files.
    ASSERT_EQ(boxes.size(), 2u);
    std::vector<std::u16string> texts;
    for (const auto& box : boxes) {
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.caption, u"Error");
        EXPECT_EQ(box.flags, 0x10u);
        texts.push_back(box.text);
    }
    // The disk order decides which repetition is met first, so the texts are sorted before they
    // are compared.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts[0], u"Не уникальное имя глобального инвентарного предмета: box");
    EXPECT_EQ(texts[1], u"Не уникальное имя глобального инвентарного предмета: key");
}

TEST_F(InventoryChaptersTest, AFolderTooDeepIsNotWalked)
{
    std::string path = "data/gui/inventory";
    // The item of a level lies one folder deeper than its number: "item0" is in "d", "item1" in
    // "d/d". The loop goes on past the limit so that there is something to leave out.
    for (int level = 0; level <= kv::GlobalInventoryItemChapterResolver::max_walk_depth + 1; ++level) {
        path += "/d";
        std::filesystem::create_directories(path);
        core_test::write_file(path + "/item" + std::to_string(level) + ".png", "");
    }
    kv::GlobalInventoryItemChapterResolver resolver;
    const Chapters found = resolver.chapters();
    // The last item found lies max_walk_depth folders below "inventory". With a limit of 3 that
    // would be "item2" in "d/d/d", while "item3" would be missed.
    const int deepest = kv::GlobalInventoryItemChapterResolver::max_walk_depth - 1;
    EXPECT_EQ(found.count("item" + std::to_string(deepest)), 1u);
    EXPECT_EQ(found.count("item" + std::to_string(deepest + 1)), 0u);
}

TEST_F(InventoryChaptersTest, ALinkBackUpTheTreeEndsTheWalk)
{
    write_tree();
    // The target is relative to the link's own folder, so "ch1/up" leads back to "inventory" and
    // the path could repeat without end. That the constructor returns at all is the main check.
    std::filesystem::create_directory_symlink("..", "data/gui/inventory/ch1/up");
    kv::GlobalInventoryItemChapterResolver resolver;
    EXPECT_EQ(resolver.chapters().count("key"), 1u);
}

// Adds the item tree and one property manager, found through the global selecter, to which the
// resolver copies settings.
class ChapterMigrationTest : public InventoryChaptersTest {
protected:
    void SetUp() override
    {
        // Must run first: it switches to the temporary folder into which write_tree writes.
        InventoryChaptersTest::SetUp();
        write_tree();
        selecter.register_property_manager("common_scene", "");
        manager = selecter.find_property_manager("common_scene");
        kv::set_property_manager_selecter(&selecter);
    }

    // Creates the set if needed. The tests rely on this not marking anything as changed, since
    // they later read is_changed to see what the resolver touched.
    void add(const std::string& path, const std::string& name, const std::string& value)
    {
        talvo::properties::Properties* set = manager->find(path);
        if (!set)
            set = manager->create(path);
        set->add_property(std::make_shared<talvo::properties::Property>(name, value));
    }

    // The two marker strings tell a missing set from a missing property in a failure message and
    // avoid following a null pointer.
    std::string value(const std::string& path, const std::string& name)
    {
        talvo::properties::Properties* set = manager->find(path);
        if (!set)
            return "<no set>";
        talvo::properties::Property* property = set->own_property(name);
        return property ? property->value() : "<no property>";
    }

    SelecterDouble selecter;
    talvo::properties::PropertyManager* manager = nullptr;
};

TEST_F(ChapterMigrationTest, FlatSettingsWithInventoryActionsAreCopiedIntoTheChapterPath)
{
    const std::string flat = "root/scenes/common_scene/objects/key";
    const std::string chaptered = "root/scenes/common_scene/objects/chapter1/key";
    add(flat, "image", "key_image");
    add(flat, "slot_name", "keys");
    add(flat + "/inventory_actions", "count", "1");
    add(flat + "/inventory_actions/use_1", "target", "door");
    // The chapter path already has this property. The copy may add what is missing, such as
    // "image", but must not overwrite it.
    add(chaptered, "slot_name", "kept");
    // Another item whose name begins with this one's.
    add("root/scenes/common_scene/objects/keyring", "image", "ring");
    set_design_mode(true);

    // Building the resolver does the copying; no further call is needed.
    kv::GlobalInventoryItemChapterResolver resolver;

    EXPECT_EQ(value(chaptered, "image"), "key_image");
    EXPECT_EQ(value(chaptered, "slot_name"), "kept");
    EXPECT_EQ(value(chaptered + "/inventory_actions", "count"), "1");
    EXPECT_EQ(value(chaptered + "/inventory_actions/use_1", "target"), "door");
    // The flat sets remain in place, but they are marked as changed too, down to the nested ones.
    EXPECT_TRUE(manager->find(flat)->is_changed());
    EXPECT_TRUE(manager->find(flat + "/inventory_actions/use_1")->is_changed());
    EXPECT_TRUE(manager->is_changed());
    EXPECT_EQ(manager->find("root/scenes/common_scene/objects/chapter1/keyring"), nullptr);
    EXPECT_FALSE(manager->find("root/scenes/common_scene/objects/keyring")->is_changed());
}

TEST_F(ChapterMigrationTest, NothingIsCopiedWithoutInventoryActionsOrOutsideDesignMode)
{
    const std::string flat = "root/scenes/common_scene/objects/key";
    add(flat, "image", "key_image");
    set_design_mode(true);
    {
        // Design mode is on here, so the missing "inventory_actions" set alone prevents the copy.
        kv::GlobalInventoryItemChapterResolver resolver;
    }
    EXPECT_EQ(manager->find("root/scenes/common_scene/objects/chapter1/key"), nullptr);
    EXPECT_FALSE(manager->find(flat)->is_changed());

    // Now the set exists and only the switch is off, so each condition is tested by itself.
    add(flat + "/inventory_actions", "count", "1");
    set_design_mode(false);
    // Makes sure the switch really went back; otherwise the last check would not test what it
    // claims.
    ASSERT_FALSE(kv::design_mode());
    kv::GlobalInventoryItemChapterResolver resolver;
    EXPECT_EQ(manager->find("root/scenes/common_scene/objects/chapter1/key"), nullptr);
}

TEST_F(ChapterMigrationTest, AChapterNamedAfterItsItemDoesNotCopyItsOwnCopies)
{
    // Both other "box" files go, so that the item has exactly one chapter, which is also called
    // "box".
    std::filesystem::remove("data/gui/inventory/box.png");
    std::filesystem::remove("data/gui/inventory/ch2/box.jpg");
    std::filesystem::create_directories("data/gui/inventory/box");
    core_test::write_file("data/gui/inventory/box/box.png", "");
    const std::string flat = "root/scenes/common_scene/objects/box";
    add(flat, "image", "b");
    add(flat + "/inventory_actions", "count", "1");
    set_design_mode(true);
    kv::GlobalInventoryItemChapterResolver resolver;
    EXPECT_EQ(value(flat + "/box", "image"), "b");
    EXPECT_EQ(value(flat + "/box/inventory_actions", "count"), "1");
    // The chapter path "objects/box/box" lies below the flat path "objects/box". If the copying
    // also took in the sets it has just made, they would turn up one level deeper, here.
    EXPECT_EQ(manager->find(flat + "/box/box"), nullptr);
}

} // namespace

} // namespace inventory_chapters_test
