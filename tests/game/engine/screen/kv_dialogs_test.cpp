// The engine's halves of scene dialogs: the saved forms of the dialog's
// dispatchers and resources, resources whose scene has gone, and the
// scene's dialog manager turning requests into queued dialogs shown by the
// engine's control.

#include <gtest/gtest.h>

#include <sstream>

#include "game/engine/screen/KVDialogManager.h"
#include "game/engine/screen/KVDialogs.h"
#include "game/gui/dialogs/DialogSpotChanges.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "support/ErrorLogCapture.h"
#include "support/game/engine/engine_objects_fixture.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace kv_dialogs_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace gui = talvo::kiln_game::gui;

// Gives the value's four bytes in the machine's own order, as they lie in memory.
std::string U32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// A string is saved as its length and then its bytes, without a closing zero. "key" becomes the
// number 3 followed by three characters.
std::string Str(const std::string& text) { return U32(static_cast<std::uint32_t>(text.size())) + text; }

// Saves into memory and returns the raw bytes, so that the tests can compare whole saved forms
// instead of single fields.
std::string Saved(const talvo::io::Object& object)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    object.save(s);
    return buffer.str();
}

// Lets the library write the empty reference, so the expected forms below do not repeat how a null
// pointer is encoded.
std::string NullRef()
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    talvo::io::write_shared_ref(s, std::shared_ptr<kv::DialogResources>());
    return buffer.str();
}

// Pins the saved bytes down, since a change in them would make saves written earlier unreadable.
TEST(KVDialogs, SavedFormsOfTheDispatchersAndResourcesWithoutAScene)
{
    EXPECT_EQ(Saved(kv::DialogPageSceneActionDispatcher()), U32(0) + NullRef());
    EXPECT_EQ(Saved(kv::DialogResources()), U32(0) + NullRef());
    // Built by hand in the order of saving: a number of the item dispatcher's own, then the
    // complete form of the plain scene dispatcher (a number and the reference), then the item's
    // name and one byte for the taken flag, here 1.
    const std::string item = U32(0) + U32(0) + NullRef() + Str("key") + std::string(1, '\1');
    kv::DialogPageInventoryItemActionDispatcher loaded;
    std::stringbuf buffer(item, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&buffer, nullptr);
    loaded.load(s);
    ASSERT_TRUE(s.good() || !s.bad());
    EXPECT_EQ(loaded.item(), "key");
    EXPECT_TRUE(loaded.taken()) << "an item handed over stays handed over";
    EXPECT_EQ(Saved(loaded), item);
    // A newly made dispatcher differs in the last byte alone: the item has not been handed over
    // yet.
    EXPECT_EQ(Saved(kv::DialogPageInventoryItemActionDispatcher(nullptr, "key")),
              U32(0) + U32(0) + NullRef() + Str("key") + std::string(1, '\0'));
}

// Asks for resources and releases them before and after the set is dropped. Each lookup must
// return null and each release must come back quietly, because a dialog can outlive the scene it
// was opened in.
TEST(KVDialogs, ResourcesOfAGoneSceneGiveNothingAndReleaseNothing)
{
    auto set = std::make_shared<kv::SceneResourcesObject>();
    kv::DialogResources resources(set);
    EXPECT_EQ(resources.font("arial12", false), nullptr) << "the scene's set holds no fonts";
    EXPECT_EQ(resources.image("missing", false), nullptr);
    EXPECT_EQ(resources.scene(), nullptr) << "a set outside a scene";
    // Drops the test's pointer to the set. The calls below then go through a resources object that
    // has no set to ask.
    set.reset();
    EXPECT_EQ(resources.image("a", true), nullptr);
    EXPECT_EQ(resources.animation("a", false), nullptr);
    resources.release("a", true);
    resources.release("a", false);
    EXPECT_TRUE(kv::DialogPageSceneActionDispatcher().check_conditions("root/x")) << "no scene, no conditions";
}

// A page's picture named by a name that names nothing is named with why,
// not as missing, and once.
TEST(KVDialogs, APictureNameThatNamesNothingIsNamedWithWhy)
{
    // One picture name and the complete log line it must produce.
    struct Case {
        std::string name;
        const char* line;
    };
    // In the first name the escape \x01 ends before the second x, which is not a hexadecimal
    // digit, so the name holds one control character followed by an x. The log must show that
    // character as an escape, not raw.
    const Case cases[] = {
        {"reel\x01x", "The picture \"reel\\x01x\" of the test is left out: it holds a control character\n"},
        {"../outside/evil",
         "The picture \"../outside/evil\" of the test is left out: it leads outside the game's folders\n"},
        {"gone", "The picture \"gone\" of the test is left out: it is missing\n"},
    };
    auto set = std::make_shared<kv::SceneResourcesObject>();
    kv::DialogResources resources(set);
    testsupport::ErrorLogCapture errors(talvo::log_error);
    // What was already reported is remembered across the whole program. It is cleared here so that
    // an earlier test cannot silence a line, and again at the end for the tests that follow.
    talvo::left_out_testing::reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture keeps growing over the rows, so each row compares just the text added after
        // this point.
        const std::size_t before = errors.Text().size();
        resources.report_missing_image(c.name, false, "the test");
        // The second report of the same name must add nothing. The comparison below expects
        // exactly one line and would fail on a repeat.
        resources.report_missing_image(c.name, false, "the test");
        EXPECT_EQ(errors.Text().substr(before), std::string("[] error: ") + c.line);
    }
    talvo::left_out_testing::reset();
}

// Pushes three kinds of request into a manager without a scene and looks at what each turned into.
// Nothing is updated in between, so all three stay in the queue and none becomes the current
// dialog.
TEST(KVDialogs, TheScenesRequestsQueueWithTheEnginesDispatchersAndControl)
{
    kv::KVDialogManager manager(nullptr, nullptr, nullptr, false);
    auto set = std::make_shared<kv::SceneResourcesObject>();
    kv::DialogRequest plain;
    plain.resources = set;
    plain.base_path = "root/scenes/hall/dialogs/intro";
    plain.property_manager_id = "hall";
    manager.push_dialog(plain);
    // Copied from the plain request, so the item and the spots set next are the whole difference
    // between the two entries.
    kv::DialogRequest item = plain;
    item.inventory_item = "key";
    item.spots = std::make_shared<gui::DialogPageChangeableSpots>();
    item.spots->set_text("text", "root/inventory_item_dialog/@key");
    manager.push_dialog(item);
    // This way of pushing gives the entry no dispatcher, and the text goes to the balloon spot.
    // The key "baloon" is spelled with one l, and a lookup has to use the same spelling.
    manager.push_dialog_with_texts(plain, "root/hints/@a");
    ASSERT_EQ(manager.queue().size(), 3u);
    // Refers to an entry inside the queue, so it must not be used after on_game_detached empties
    // the queue.
    const auto& first = manager.queue()[0];
    EXPECT_NE(dynamic_cast<kv::DialogPageSceneActionDispatcher*>(first.dispatcher.get()), nullptr);
    EXPECT_EQ(dynamic_cast<kv::DialogResources&>(*first.resources).resources_object(), set);
    auto* inventory = dynamic_cast<kv::DialogPageInventoryItemActionDispatcher*>(manager.queue()[1].dispatcher.get());
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->item(), "key");
    EXPECT_EQ(manager.queue()[1].changes.texts.at("text"), "root/inventory_item_dialog/@key");
    EXPECT_EQ(manager.queue()[2].dispatcher, nullptr);
    EXPECT_EQ(manager.queue()[2].changes.balloons.at("baloon"), "root/hints/@a");
    EXPECT_FALSE(manager.has_current_dialog());
    EXPECT_EQ(manager.current_dialog_base_path(), "");
    EXPECT_FALSE(manager.current_dialog_skip_to_end());

    // Made directly, since no dialog is current. The path has no page data behind it, so the
    // control must cope with an empty dialog, and its update must cope with having no scene.
    auto control =
        manager.create_control(nullptr, first.resources, nullptr, "root/none", "none", nullptr, nullptr, false, 0);
    auto* engine_control = dynamic_cast<kv::KVDialogControl*>(control.get());
    ASSERT_NE(engine_control, nullptr);
    engine_control->update(1);
    EXPECT_FALSE(engine_control->skip_cursor_shown()) << "no scene, no skip cursor";
    manager.on_game_detached();
    EXPECT_TRUE(manager.queue().empty());
}

} // namespace

namespace {

using namespace objectstest;

// The engine's saved classes, for the objects' tests of the engine's parts.
::testing::Environment* const engine_classes = enginetest::engine_classes_environment();

// A live scene and its dialog manager (the scene's dialogs double shows the
// manager's control): an inventory item is given when the dialog's
// next-to-last page is left, once.
class SceneDialogs : public EngineObjectsFixture {
protected:
    void SetUp() override
    {
        EngineObjectsFixture::SetUp();
        taker = std::make_unique<logic::PacketActionRegistrator>(&session.dispatcher());
        // Collects the name of each item given by a dialog, so the tests can check both which item
        // was given and how often.
        taker->add(actions::take_inventory_item_from_dialog, [this](const logic::BaseAction& action) {
            given.push_back(static_cast<const logic::TextAction&>(action).text);
        });
    }
    void TearDown() override
    {
        taker.reset();
        // The double holds a plain pointer to a control that belongs to the manager, so it is
        // cleared before the manager is destroyed. The manager goes before the base fixture takes
        // down the scene it was built on.
        Double().control = nullptr;
        manager.reset();
        EngineObjectsFixture::TearDown();
    }
    // The scene hands out its dialog manager as an interface. The cast reaches the double behind
    // it, whose control member the tests set.
    enginetest::DialogDouble& Double()
    {
        kv::KVDialogManagerFace& face = hall->dialog_manager();
        auto* found = dynamic_cast<enginetest::DialogDouble*>(&face);
        if (!found)
            ADD_FAILURE() << typeid(face).name();
        return *found;
    }
    // Made on first use, when the fixture's scene is ready, and then kept for the rest of the
    // test, so that the pushes and page turns of one test work on the same queue.
    kv::KVDialogManager& Manager()
    {
        if (!manager)
            manager = std::make_unique<kv::KVDialogManager>(*hall);
        return *manager;
    }
    // Writes the dialog's page count into the data first, since the manager reads it when the
    // dialog starts. The update then takes the request from the queue and makes it current, and
    // the new control is handed to the scene's double.
    void Push(const std::string& base, int pages)
    {
        set_value(base, "pages_count", std::to_string(pages).c_str());
        set_value(base, "deny_skip", "0");
        kv::DialogRequest request;
        request.scene = hall;
        request.base_path = base;
        request.property_manager_id = "hall";
        request.inventory_item = "key";
        Manager().push_dialog(request);
        Manager().update(0.1f);
        Double().control = Manager().current_control().get();
    }
    std::unique_ptr<kv::KVDialogManager> manager;
    std::unique_ptr<logic::PacketActionRegistrator> taker;
    std::vector<std::string> given;
};

// With two pages the next-to-last page is the first one, so the first turn gives the item. The
// second turn leaves the last page and must not give it again.
TEST_F(SceneDialogs, TheItemIsGivenWhenTheNextToLastPageIsLeftOnce)
{
    Push("root/scenes/hall/dialogs/two", 2);
    ASSERT_TRUE(Manager().has_current_dialog());
    EXPECT_NE(dynamic_cast<kv::KVDialogControl*>(Manager().current_control().get()), nullptr);
    Manager().current_dialog_next_page();
    EXPECT_EQ(given, (std::vector<std::string>{"key"}));
    Manager().current_dialog_next_page();
    EXPECT_EQ(given.size(), 1u);
}

// With three pages leaving page one gives nothing and leaving page two gives the item. A dialog of
// one page has no next-to-last page, so it never gives anything.
TEST_F(SceneDialogs, ThreePagesGiveItOnPageTwoAndOnePageNever)
{
    Push("root/scenes/hall/dialogs/three", 3);
    Manager().current_dialog_next_page();
    EXPECT_TRUE(given.empty());
    Manager().current_dialog_next_page();
    EXPECT_EQ(given.size(), 1u);
    // Cleared first because the manager's clear lets go of the control this pointer refers to.
    Double().control = nullptr;
    Manager().clear();
    given.clear();
    Push("root/scenes/hall/dialogs/one", 1);
    Manager().current_dialog_next_page();
    EXPECT_TRUE(given.empty());
}

// Saves the manager while a dialog is on screen and loads it into another one that has no scene.
// The dialog on screen must come back as an entry waiting in the queue.
TEST_F(SceneDialogs, TheSceneBodyKeepsTheQueueAndTheShowingPage)
{
    Push("root/scenes/hall/dialogs/three", 3);
    Manager().current_dialog_next_page();
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    Manager().save(out);
    kv::KVDialogManager loaded(nullptr, nullptr, nullptr, false);
    std::stringbuf in_buffer(buffer.str(), std::ios::in | std::ios::binary);
    talvo::io::IStream in(&in_buffer, nullptr);
    loaded.load(in);
    ASSERT_EQ(loaded.queue().size(), 1u);
    // Pages are counted from 0 here. One turn from the first page leaves the second one showing,
    // so the loaded entry starts at 1.
    EXPECT_EQ(loaded.queue()[0].start_page, 1);
    auto* dispatcher = dynamic_cast<kv::DialogPageInventoryItemActionDispatcher*>(loaded.queue()[0].dispatcher.get());
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_EQ(dispatcher->item(), "key");
    // Two of the three pages have been reached but the second has not been left, so the item is
    // still to be given after the load.
    EXPECT_FALSE(dispatcher->taken());
}

} // namespace

namespace {

using talvo::math::Point2;

// The resources of a dialog shown outside the scene's set: one picture.
class PictureResources : public gui::DialogResources {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    // Answers to the one name "portrait" and ignores the second argument. Any other name counts as
    // missing.
    std::shared_ptr<Kiln::Image> image(const std::string& name, bool) override
    {
        return name == "portrait" ? picture : nullptr;
    }
    std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string&, bool) override { return nullptr; }
    std::shared_ptr<Kiln::Font> font(const std::string&, bool) override { return nullptr; }
    void release(const std::string&, bool) override {}
    // The size of 40 by 20 enters the expected position in the test below. It is public so that
    // the test can also take the picture away.
    std::shared_ptr<Kiln::Image> picture = solid(40, 20);
};

// The inventory reads the picture an item dialog hands over from the
// scene's current dialog control: the current page's "image" spot, placed
// on the screen after its alignment.
TEST_F(SceneDialogs, TheItemDialogsControlGivesItsPagesPictureAndWhereItIsDrawn)
{
    // Page one has an image spot and page two has only text, so the same control can be asked on a
    // page with a picture and on one without.
    const std::string base = "root/scenes/hall/dialogs/item";
    set_value(base, "pages_count", "2");
    set_value(base + "/page_1", "spots", "image; text");
    set_value(base + "/page_1/image", "image", "portrait");
    set_value(base + "/page_1/image", "position", "100; 10");
    set_value(base + "/page_1/image", "dimensions", "200; 40");
    set_value(base + "/page_1/image", "h_align", "right");
    set_value(base + "/page_1/image", "v_align", "center");
    set_value(base + "/page_2", "spots", "text");
    auto resources = std::make_shared<PictureResources>();
    auto control = Manager().create_control(nullptr, resources, nullptr, base, "hall", nullptr, nullptr, false, 0);
    // An offset that differs in x and y, so that a position that forgot the control's own place or
    // swapped the axes would not match.
    control->set_position({5, 7});
    Double().control = control.get();
    const auto* face =
        dynamic_cast<const kv::DialogPageImageSpotInterface*>(hall->dialog_manager().current_dialog_control());
    ASSERT_NE(face, nullptr);
    std::shared_ptr<Kiln::Image> image;
    Point2<int> at{-1, -1};
    ASSERT_TRUE(face->page_image_spot(image, at));
    EXPECT_EQ(image, resources->picture);
    // The spot is 200 by 40 and the picture 40 by 20. Aligned right it moves by 200 - 40 = 160,
    // centred vertically by (40 - 20) / 2 = 10. With the spot at 100, 10 and the control at 5, 7
    // the picture lands at 265, 27.
    EXPECT_EQ(at, (Point2<int>{5 + 100 + 160, 7 + 10 + 10}));

    // The next page has no image spot; a missing picture gives nothing either.
    control->next_page();
    image.reset();
    // Values that no check above would produce, so a call that fails but still writes its output
    // is noticed.
    at = {-1, -1};
    EXPECT_FALSE(face->page_image_spot(image, at));
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(at, (Point2<int>{-1, -1})) << "outputs untouched";
    // A second control is needed because the first has moved on to page two. This one stands on
    // page one, where the spot exists and the picture does not.
    auto missing = Manager().create_control(nullptr, std::make_shared<PictureResources>(), nullptr, base, "hall", nullptr,
                                            nullptr, false, 0);
    std::dynamic_pointer_cast<PictureResources>(missing->resources())->picture = nullptr;
    Double().control = missing.get();
    EXPECT_FALSE(dynamic_cast<const kv::DialogPageImageSpotInterface&>(*missing).page_image_spot(image, at));
    EXPECT_EQ(image, nullptr);
}

} // namespace

} // namespace kv_dialogs_test
