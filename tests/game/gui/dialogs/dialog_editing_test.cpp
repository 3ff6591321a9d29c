// Dialog page editing in design mode: the page path rule, the subtree copy
// of the default dialog, page insertion and deletion with renumbering in
// the dialog's and the language manager, the page menu and the editing
// step.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/gui/dialogs/DialogPageEditing.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/PropertyWndBridge.h"
#include "support/studio/kiln/skin_fixture.h"
#include "talvo/properties/PropertySet.h"

namespace dialog_editing_test {

namespace {

namespace gui = talvo::kiln_game::gui;
namespace props = talvo::properties;

// The id under which Register files the scene's manager. It matches the scene's node name in base,
// but the two are separate strings and have to be changed together.
constexpr const char* scene_id = "hall";
// Page nodes below this path are numbered from 1, while the editing functions take an index from
// 0: index 1 means base + "/page_2".
const std::string base = "root/scenes/hall/dialogs/talk";

// Three pages; spots carried on with die_on_page; "page_N_actions" nodes.
const char* three_pages = R"(<root><scenes><hall><dialogs><talk pages_count="3">
  <page_1 spots="baloon"><baloon die_on_page="2"><page_2_actions show="1"/></baloon></page_1>
  <page_2 spots="image"><image die_on_page="3"><page_3_actions hide="1"/></image></page_2>
  <page_3 spots="text"><text die_on_page="0"/></page_3>
</talk></dialogs></hall></scenes></root>)";
// The language half of the same dialog. It has no pages_count, so the count is checked in the
// scene alone. The fonts a, b and c mark the pages, which lets a test tell after renumbering which
// old page now stands under a number.
const char* three_pages_lang = R"(<root><scenes><hall><dialogs><talk>
  <page_1 title="1"><baloon font="a"/></page_1>
  <page_2 title="2"><image font="b"/></page_2>
  <page_3 title="3"><text font="c"/></page_3>
</talk></dialogs></hall></scenes></root>)";

// Runs each test with message boxes answered by a hook instead of a user. Tests that touch
// properties call Register first; those that only look at paths and requests do without it.
class DialogEditingTest : public kilntest::SkinFixture {
protected:
    void SetUp() override
    {
        SkinFixture::SetUp();
        // The hook holds a pointer to this fixture, so it must not outlive it; TearDown puts the
        // previous hook back for that reason.
        previous_hook_ = platform::set_message_box_hook([this](const platform::message_box_request& request) {
            asked.push_back(request);
            // Read at the moment of the question, so a test can change the answer between two
            // commands.
            return answer;
        });
    }
    void TearDown() override
    {
        platform::set_message_box_hook(previous_hook_);
        // The window double holds a reference to a vector inside the test body's host, which is
        // already destroyed here. Destroying the instance is fine because its destructor does not
        // touch that vector, but no refresh or select may reach it any more.
        talvo::kiln::PropertyWndBridge::destroy_instance();
        SkinFixture::TearDown();
    }
    // The defaults give managers with a bare root, so a test spells out just the trees it needs.
    // The scene file has to be written before its path is registered and looked up.
    void Register(const std::string& scene, const std::string& common = "<root/>", const std::string& lang = "<root/>")
    {
        RegisterManagers(common, lang);
        Write("props/hall.xml", scene);
        selecter.register_property_manager(scene_id, "props/hall.xml");
    }
    props::PropertyManager& Scene() { return *selecter.find_property_manager(scene_id); }
    props::PropertyManager& Lang() { return *talvo::kiln::lang_property_manager(); }
    static std::string Value(props::PropertyManager& manager, const std::string& id, const std::string& name)
    {
        props::Properties* set = manager.find(id);
        props::Property* property = set ? set->own_property(name) : nullptr;
        return property ? property->value() : "<none>";
    }
    // Returns what follows the prefix, in the order of the manager's sets. With base + "/page_"
    // the id ".../page_1/baloon" becomes "1/baloon". The match is on plain characters, not on path
    // segments, so "root/talk" would also pick up a node "root/talk_x" as "_x"; the copy test
    // relies on that to catch strays.
    static std::vector<std::string> Ids(props::PropertyManager& manager, const std::string& prefix)
    {
        std::vector<std::string> ids;
        for (const auto& [id, set] : manager.sets())
            if (id.compare(0, prefix.size(), prefix) == 0)
                ids.push_back(id.substr(prefix.size()));
        return ids;
    }

    std::vector<platform::message_box_request> asked;
    int answer = platform::IDYES;

private:
    platform::message_box_hook previous_hook_;
};

TEST(DialogPagePath, SplitsNumberAndRest)
{
    // One row per path. A match means that the prefix fits, not that a page is named: "d/page_"
    // and "d/page_x/y" match with number 0, so callers have to check the number as well.
    struct Case {
        const char* path;
        bool matches;
        int number;
        const char* rest;
    };
    const Case cases[] = {
        {"d/page_2", true, 2, ""},    {"d/page_12/baloon/x", true, 12, "/baloon/x"},
        {"d/page_", true, 0, ""},     {"d/page_x/y", true, 0, "/y"},
        {"d/page_3abc", true, 3, ""}, {"d/pages_count", false, 0, ""},
        {"e/page_1", false, 0, ""},
    };
    for (const Case& c : cases) {
        // The rest starts at the first slash after the prefix. In "d/page_3abc" the digits give 3,
        // the letters behind them are dropped, and with no slash the rest is empty.
        const gui::PagePath page = gui::parse_page_path(c.path, "d/page_");
        EXPECT_EQ(page.matches, c.matches) << c.path;
        EXPECT_EQ(page.number, c.number) << c.path;
        EXPECT_EQ(page.rest, c.rest) << c.path;
    }
}

TEST_F(DialogEditingTest, SubtreeCopyTakesThePathAndItsDescendantsOnly)
{
    // The target already has keep="mine" while the source says "theirs", to show that the copy
    // fills in missing properties and never overwrites one. The common tree also holds two
    // siblings whose names start like the source's.
    Register(
        R"(<root><talk keep="mine"/></root>)",
        R"(<root><common><default_dialog pages_count="1" keep="theirs"><page_1 spots="baloon"><baloon x="1"/></page_1></default_dialog>
               <default_dialog_old stale="1"/><default_dialogue stale="1"/></common></root>)");
    // Collects the source paths that were copied and is also read as the list of paths to skip, so
    // passing the same set to a second call changes what that call does.
    std::set<std::string> copied;
    gui::copy_properties_subtree(gui::default_dialog_path, talvo::kiln::common_property_manager_id, "root/talk", scene_id,
                                 copied);
    EXPECT_EQ(Value(Scene(), "root/talk", "pages_count"), "1");
    EXPECT_EQ(Value(Scene(), "root/talk", "keep"), "mine");
    EXPECT_EQ(Value(Scene(), "root/talk/page_1", "spots"), "baloon");
    EXPECT_EQ(Value(Scene(), "root/talk/page_1/baloon", "x"), "1");
    // Siblings whose names begin with the source's name are not below it.
    EXPECT_EQ(Ids(Scene(), "root/talk"), (std::vector<std::string>{"", "/page_1", "/page_1/baloon"}));
    // The default dialog, its page_1 and the baloon below it.
    EXPECT_EQ(copied.size(), 3u);
    EXPECT_EQ(copied.count("root/common/default_dialog_old"), 0u);

    // Paths already copied are skipped; a missing manager copies nothing.
    gui::copy_properties_subtree(gui::default_dialog_path, talvo::kiln::common_property_manager_id, "root/again", scene_id,
                                 copied);
    EXPECT_EQ(Scene().find("root/again"), nullptr);
    // An empty set, so that the missing manager is the sole reason why nothing is copied; with the
    // used set the paths would be skipped anyway.
    std::set<std::string> fresh;
    gui::copy_properties_subtree(gui::default_dialog_path, "no_such_manager", "root/x", scene_id, fresh);
    EXPECT_EQ(Scene().find("root/x"), nullptr);
}

TEST_F(DialogEditingTest, SubtreeCopyWithinOneManagerBelowItsSource)
{
    // Here the target lies inside the source, so the copy adds nodes below the very path it is
    // reading.
    Register("<root/>", "<root/>", R"(<root><a v="1"><b w="2"/></a></root>)");
    std::set<std::string> copied;
    gui::copy_properties_subtree("root/a", talvo::kiln::lang_property_manager_id, "root/a/copy",
                                 talvo::kiln::lang_property_manager_id, copied);
    // Had the new nodes been taken as sources too, "/copy/copy" would turn up here, and the
    // copying might not end.
    EXPECT_EQ(Ids(Lang(), "root/a"), (std::vector<std::string>{"", "/b", "/copy", "/copy/b"}));
    EXPECT_EQ(Value(Lang(), "root/a/copy/b", "w"), "2");
}

TEST_F(DialogEditingTest, MissingDialogIsMadeFromTheDefaultInBothManagers)
{
    // The scene manager knows another dialog but not talk, while the language manager already has
    // a talk page with its own text. Creation is thus decided by the scene's node, and the
    // language side is merged.
    Register(R"(<root><scenes><hall><dialogs><old a="1"/></dialogs></hall></scenes></root>)",
             R"(<root><common><default_dialog pages_count="1"><page_1 spots="baloon"/></default_dialog></common></root>)",
             R"(<root><common><default_dialog><page_1><baloon text_key="k"/></page_1></default_dialog></common>
               <scenes><hall><dialogs><talk><page_1><baloon text_key="own"/></page_1></talk></dialogs></hall></scenes></root>)");
    EXPECT_TRUE(gui::create_dialog_from_default(base, scene_id));
    EXPECT_EQ(Value(Scene(), base, "pages_count"), "1");
    EXPECT_EQ(Value(Scene(), base + "/page_1", "spots"), "baloon");
    // The language manager's own value stays.
    EXPECT_EQ(Value(Lang(), base + "/page_1/baloon", "text_key"), "own");

    // An existing node copies nothing; neither does a missing manager.
    EXPECT_FALSE(gui::create_dialog_from_default("root/scenes/hall/dialogs/old", scene_id));
    // The old dialog has no pages at all, yet it exists, and that is enough to leave it as it is.
    EXPECT_EQ(Scene().find("root/scenes/hall/dialogs/old/page_1"), nullptr);
    EXPECT_FALSE(gui::create_dialog_from_default(base, "no_such_manager"));
}

TEST_F(DialogEditingTest, InsertPageMovesLaterPagesUp)
{
    Register(three_pages, "<root/>", three_pages_lang);
    // Index 1 puts the new page in as number 2, so the old pages 2 and 3 become 3 and 4.
    ASSERT_TRUE(gui::insert_dialog_page(base, scene_id, 1));
    EXPECT_EQ(Value(Scene(), base, "pages_count"), "4");
    // There is a gap at 2: the insertion raises the count and frees the number but makes no node
    // for the new page. The numbers inside "page_N_actions" names move along with the pages they
    // refer to.
    EXPECT_EQ(Ids(Scene(), base + "/page_"), (std::vector<std::string>{"1", "1/baloon", "1/baloon/page_3_actions", "3",
                                                                       "3/image", "3/image/page_4_actions", "4", "4/text"}));
    // The baloon pointed at page 2, which is now page 3, so the link still leads to the same
    // content.
    EXPECT_EQ(Value(Scene(), base + "/page_1/baloon", "die_on_page"), "3");
    EXPECT_EQ(Value(Scene(), base + "/page_1/baloon/page_3_actions", "show"), "1");
    EXPECT_EQ(Value(Scene(), base + "/page_3", "spots"), "image");
    EXPECT_EQ(Value(Scene(), base + "/page_3/image", "die_on_page"), "4");
    // Zero refers to no page and must not be shifted with the others.
    EXPECT_EQ(Value(Scene(), base + "/page_4/text", "die_on_page"), "0");
    EXPECT_EQ(Ids(Lang(), base + "/page_"), (std::vector<std::string>{"1", "1/baloon", "3", "3/image", "4", "4/text"}));
    // The font b belonged to the old page 2, which shows that the language nodes moved with their
    // values.
    EXPECT_EQ(Value(Lang(), base + "/page_3/image", "font"), "b");
    EXPECT_EQ(Value(Lang(), base + "/page_1/baloon", "font"), "a");
}

TEST_F(DialogEditingTest, DeletePageDropsItAndMovesLaterPagesDown)
{
    Register(three_pages, "<root/>", three_pages_lang);
    // Index 1 removes page 2; page 3 takes its number.
    ASSERT_TRUE(gui::delete_dialog_page(base, scene_id, 1));
    EXPECT_EQ(Value(Scene(), base, "pages_count"), "2");
    // The page_2_actions node went with its page; page_3_actions follows.
    EXPECT_EQ(Ids(Scene(), base + "/page_"), (std::vector<std::string>{"1", "1/baloon", "2", "2/text"}));
    // The value named the deleted page itself. It is lowered by one like the later numbers, so it
    // names page 1 and not the old page 3 that now carries the number 2.
    EXPECT_EQ(Value(Scene(), base + "/page_1/baloon", "die_on_page"), "1");
    EXPECT_EQ(Ids(Lang(), base + "/page_"), (std::vector<std::string>{"1", "1/baloon", "2", "2/text"}));
    EXPECT_EQ(Value(Lang(), base + "/page_2/text", "font"), "c");
}

TEST_F(DialogEditingTest, DeletedPageRenamesLaterActionNodes)
{
    // Page 1 has an action node for the page to be deleted and one for the page after it. The
    // second has to take over the first one's name, so the old node must be gone before the
    // renaming.
    Register(R"(<root><scenes><hall><dialogs><talk pages_count="3">
      <page_1><baloon die_on_page="3"><page_2_actions a="2"/><page_3_actions a="3"/></baloon></page_1>
      <page_2/><page_3/></talk></dialogs></hall></scenes></root>)");
    ASSERT_TRUE(gui::delete_dialog_page(base, scene_id, 1));
    EXPECT_EQ(Ids(Scene(), base + "/page_1/"), (std::vector<std::string>{"baloon", "baloon/page_2_actions"}));
    // The value tells the two apart: 3 comes from the former page_3_actions, 2 would mean that the
    // deleted page's node survived.
    EXPECT_EQ(Value(Scene(), base + "/page_1/baloon/page_2_actions", "a"), "3");
    // 3 becomes 2 in step with the action node's name.
    EXPECT_EQ(Value(Scene(), base + "/page_1/baloon", "die_on_page"), "2");
}

TEST_F(DialogEditingTest, EditsThatCannotRunChangeNothing)
{
    // Three dialogs that cannot be edited: talk has a single page, which may not be deleted,
    // nocount lacks pages_count, and empty claims two pages but has no page node.
    Register(R"(<root><scenes><hall><dialogs><talk pages_count="1"><page_1 a="1"/></talk>
      <nocount><page_1 a="1"/></nocount><empty pages_count="2"/></dialogs></hall></scenes></root>)");
    EXPECT_FALSE(gui::delete_dialog_page(base, scene_id, 0));
    // A refused edit must leave both the count and the nodes alone, since a half-done renumbering
    // would break the links between pages.
    EXPECT_EQ(Value(Scene(), base, "pages_count"), "1");
    EXPECT_EQ(Value(Scene(), base + "/page_1", "a"), "1");
    EXPECT_FALSE(gui::insert_dialog_page("root/scenes/hall/dialogs/nocount", scene_id, 0));
    EXPECT_NE(Scene().find("root/scenes/hall/dialogs/nocount/page_1"), nullptr);
    EXPECT_FALSE(gui::insert_dialog_page("root/scenes/hall/dialogs/empty", scene_id, 0));
    EXPECT_EQ(Value(Scene(), "root/scenes/hall/dialogs/empty", "pages_count"), "2");
    EXPECT_FALSE(gui::insert_dialog_page(base, "no_such_manager", 0));
    {
        // A live holder below the base blocks the edit.
        talvo::kiln::KilnPropertyHolder live(base + "/page_1", scene_id);
        // The same call succeeds below once the holder has gone out of scope, so the refusal comes
        // from the holder and not from the arguments.
        EXPECT_FALSE(gui::insert_dialog_page(base, scene_id, 0));
        EXPECT_EQ(Value(Scene(), base, "pages_count"), "1");
    }
    EXPECT_TRUE(gui::insert_dialog_page(base, scene_id, 0));
    // Inserting at index 0 moves even the first page: its value is now found under page_2.
    EXPECT_EQ(Value(Scene(), base + "/page_2", "a"), "1");
}

// The dialog manager's side, as the editor sees it.
class HostDouble : public gui::DialogPageEditingHost {
public:
    // Reads a public flag, so that a test can hide the dialog between two calls on the same
    // editor.
    bool control_showing() const override { return showing; }
    std::string control_path() const override { return base; }
    std::string control_property_manager_id() const override { return scene_id; }
    void drop_current_control() override { calls.push_back("drop"); }
    void restart_current_request() override { calls.push_back("restart"); }
    void on_page_inserted(const std::string&, const std::string&, int index) override
    {
        calls.push_back("inserted " + std::to_string(index));
    }
    void on_page_deleted(const std::string&, const std::string&, int index) override
    {
        calls.push_back("deleted " + std::to_string(index));
    }
    bool showing = true;
    // Shared with WindowDouble, so that the calls on the host and on the property window land in
    // one list and their order relative to each other can be checked.
    std::vector<std::string> calls;
};

// Stands in for the property window and writes into the host's list. It keeps a reference, so the
// host has to live as long as calls may arrive.
class WindowDouble : public talvo::kiln::PropertyWndBridge {
public:
    explicit WindowDouble(std::vector<std::string>& calls) : calls_(calls) {}
    void refresh() override { calls_.push_back("refresh"); }
    void select(const std::string& id) override { calls_.push_back("select " + id); }

private:
    std::vector<std::string>& calls_;
};

TEST_F(DialogEditingTest, PageMenuOnlyForPageNodesOfTheShowingDialog)
{
    // No scene is registered in this test: the menu is offered by path and by what the host
    // reports, whether or not the page's node exists.
    HostDouble host;
    gui::DialogPageEditor editor(host);
    struct Case {
        std::string path;
        bool offered;
    };
    // Page numbers start at 1, so page_0 is refused. A node below a page, the dialog itself and a
    // page of another dialog are no pages of the showing dialog either.
    const Case cases[] = {
        {base + "/page_2", true},         {base + "/page_0", false},
        {base + "/page_2/baloon", false}, {base, false},
        {base + "/pages", false},         {"root/scenes/hall/dialogs/other/page_1", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> items;
        editor.on_page_menu(c.path, items);
        const std::vector<std::string> expected =
            c.offered ? std::vector<std::string>{"Insert Page", "Delete Page"} : std::vector<std::string>{};
        EXPECT_EQ(items, expected) << c.path;
    }
    host.showing = false;
    std::vector<std::string> items;
    editor.on_page_menu(base + "/page_2", items);
    EXPECT_TRUE(items.empty());
    // The command checks the host again rather than relying on the menu having been empty, and it
    // stops before asking the user.
    editor.on_page_menu_command("Insert Page", base + "/page_2");
    EXPECT_TRUE(asked.empty());
}

TEST_F(DialogEditingTest, ConfirmedCommandsStoreRequests)
{
    HostDouble host;
    gui::DialogPageEditor editor(host);
    // With No the question is asked but no request may be stored.
    answer = platform::IDNO;
    editor.on_page_menu_command("Insert Page", base + "/page_2");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, u"Вставить страницу?");
    EXPECT_EQ(asked[0].caption, u"Вставка страницы");
    EXPECT_EQ(asked[0].flags, platform::MB_YESNO | platform::MB_ICONQUESTION);
    EXPECT_FALSE(editor.insert_request());

    answer = platform::IDYES;
    editor.on_page_menu_command("Delete Page", base + "/page_3");
    EXPECT_EQ(asked.back().caption, u"Удаление страницы");
    ASSERT_TRUE(editor.delete_request());
    EXPECT_EQ(editor.delete_request()->base, base);
    EXPECT_EQ(editor.delete_request()->property_manager_id, scene_id);
    // The path says page 3, the request holds the index counted from 0.
    EXPECT_EQ(editor.delete_request()->index, 2);
    // A newer request of a kind replaces the older; other texts are ignored.
    editor.on_page_menu_command("Delete Page", base + "/page_1");
    EXPECT_EQ(editor.delete_request()->index, 0);
    editor.on_page_menu_command("Rename Page", base + "/page_1");
    // Insert and the two deletions asked one question each; the unknown command returned without
    // asking.
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(DialogEditingTest, TwoRequestsBeforeOneUpdateRunOnePerUpdate)
{
    Register(three_pages, "<root/>", three_pages_lang);
    HostDouble host;
    talvo::kiln::PropertyWndBridge::set_instance(std::make_unique<WindowDouble>(host.calls));
    gui::DialogPageEditor editor(host);
    // Deletion is requested first on purpose: the step below still runs the insertion before it.
    editor.on_page_menu_command("Delete Page", base + "/page_3");
    editor.on_page_menu_command("Insert Page", base + "/page_2");

    editor.editing_step();
    // The control is dropped before the edit because a live property holder below the base would
    // block it. The window is refreshed after the edit, and the restart comes last so that the
    // dialog is built from the changed properties.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"drop", "inserted 1", "refresh", "select " + base, "restart"}));
    EXPECT_EQ(Value(Scene(), base, "pages_count"), "4");
    EXPECT_FALSE(editor.insert_request());
    // The deletion waits for the next step with its index unchanged, although the pages have been
    // renumbered meanwhile.
    ASSERT_TRUE(editor.delete_request());

    host.calls.clear();
    editor.editing_step();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"drop", "deleted 2", "refresh", "select " + base, "restart"}));
    EXPECT_EQ(Value(Scene(), base, "pages_count"), "3");
    // The deletion names the page numbers after the insertion: the old
    // page 2, then page 3, goes, and the old page 3 is page 3 now.
    EXPECT_EQ(Ids(Scene(), base + "/page_"), (std::vector<std::string>{"1", "1/baloon", "3", "3/text"}));

    host.calls.clear();
    editor.editing_step();
    // Both requests were used up, so an idle step must not drop or restart the dialog.
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(DialogEditingTest, FailedEditStillRestartsTheDialog)
{
    Register(R"(<root><scenes><hall><dialogs><talk pages_count="1"><page_1/></talk></dialogs></hall></scenes></root>)");
    HostDouble host;
    talvo::kiln::PropertyWndBridge::set_instance(std::make_unique<WindowDouble>(host.calls));
    gui::DialogPageEditor editor(host);
    // The dialog has one page, so the edit is bound to be refused when the step runs it.
    editor.on_page_menu_command("Delete Page", base + "/page_1");
    editor.editing_step();
    // No "deleted 0" is reported, but the control was already dropped before the edit was tried.
    // Without the restart the dialog would stay gone.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"drop", "refresh", "select " + base, "restart"}));
    EXPECT_EQ(Value(Scene(), base, "pages_count"), "1");
}

} // namespace

} // namespace dialog_editing_test
