// The engine's halves of scene dialogs: the saved forms of the dialog's
// dispatchers and resources, resources whose scene has gone, and the
// scene's dialog manager turning requests into queued dialogs shown by the
// engine's control.

#include <gtest/gtest.h>

#include <sstream>

#include "game/engine/KVDialogManager.h"
#include "game/engine/KVDialogs.h"
#include "game/engine/SceneResourcesObject.h"
#include "game/gui/dialogs/DialogSpotChanges.h"
#include "tv/io/SharedPtr.h"
#include "tv/io/Stream.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace gui = talvo::kiln_game::gui;

// Checks saved dialog objects byte for byte against strings put together from small helpers, then
// looks at the queue that a dialog manager builds from requests. U32 yields the four bytes of a
// number in the machine's own order, and the other helpers build on it or on a stream in memory.
// The manager is made without its collaborators, which is enough for queueing, and its control is
// created by a direct call.
std::string U32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// A string is stored as its length followed by its characters, with no terminator: "key" becomes
// U32(3) and three bytes, seven in all.
std::string Str(const std::string& text) { return U32(static_cast<std::uint32_t>(text.size())) + text; }

std::string Saved(const talvo::io::Object& object)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    object.save(s);
    return buffer.str();
}

// Lets the stream library write the null reference instead of spelling out its bytes, so the
// expected strings follow whatever form the library uses.
std::string NullRef()
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    talvo::io::write_shared_ref(s, std::shared_ptr<kv::DialogResources>());
    return buffer.str();
}

TEST(KVDialogs, SavedFormsOfTheDispatchersAndResourcesWithoutAScene)
{
    EXPECT_EQ(Saved(kv::DialogPageSceneActionDispatcher()), U32(0) + NullRef());
    EXPECT_EQ(Saved(kv::DialogResources()), U32(0) + NullRef());
    // The layout is two zero numbers, a null resources reference, the item's name and one byte for
    // the taken flag. The flag is 1 here, while the freshly made dispatcher at the end of the test
    // saves 0.
    const std::string item = U32(0) + U32(0) + NullRef() + Str("key") + std::string(1, '\1');
    kv::DialogPageInventoryItemActionDispatcher loaded;
    std::stringbuf buffer(item, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&buffer, nullptr);
    loaded.load(s);
    ASSERT_TRUE(s.good() || !s.bad());
    EXPECT_EQ(loaded.item(), "key");
    EXPECT_TRUE(loaded.taken()) << "an item handed over stays handed over";
    // Saving what was loaded must give the same bytes back, which shows that no field is lost on
    // the way.
    EXPECT_EQ(Saved(loaded), item);
    EXPECT_EQ(Saved(kv::DialogPageInventoryItemActionDispatcher(nullptr, "key")),
              U32(0) + U32(0) + NullRef() + Str("key") + std::string(1, '\0'));
}

TEST(KVDialogs, ResourcesOfAGoneSceneGiveNothingAndReleaseNothing)
{
    auto set = std::make_shared<kv::SceneResourcesObject>();
    kv::DialogResources resources(set);
    EXPECT_EQ(resources.font("arial12", false), nullptr) << "the scene's set holds no fonts";
    EXPECT_EQ(resources.image("missing", false), nullptr);
    EXPECT_EQ(resources.scene(), nullptr) << "a set outside a scene";
    // The test lets go of the set while the resources object lives on. From here lookups must give
    // null and both kinds of release must return quietly.
    set.reset();
    EXPECT_EQ(resources.image("a", true), nullptr);
    EXPECT_EQ(resources.animation("a", false), nullptr);
    resources.release("a", true);
    resources.release("a", false);
    EXPECT_TRUE(kv::DialogPageSceneActionDispatcher().check_conditions("root/x")) << "no scene, no conditions";
}

TEST(KVDialogs, TheScenesRequestsQueueWithTheEnginesDispatchersAndControl)
{
    kv::KVDialogManager manager(nullptr, nullptr, nullptr, false);
    auto set = std::make_shared<kv::SceneResourcesObject>();
    kv::DialogRequest plain;
    plain.resources = set;
    plain.base_path = "root/scenes/hall/dialogs/intro";
    plain.property_manager_id = "hall";
    manager.push_dialog(plain);
    // A copy of the plain request with an item and spots added. The item name is what makes the
    // manager choose the inventory dispatcher over the scene action one.
    kv::DialogRequest item = plain;
    item.inventory_item = "key";
    item.spots = std::make_shared<gui::DialogPageChangeableSpots>();
    item.spots->set_text("text", "root/inventory_item_dialog/@key");
    manager.push_dialog(item);
    manager.push_dialog_with_texts(plain, "root/hints/@a");
    ASSERT_EQ(manager.queue().size(), 3u);
    // This is a reference into the queue, so it must not be used once the queue changes. Its last
    // use is in create_control, before the detach empties the queue.
    const auto& first = manager.queue()[0];
    EXPECT_NE(dynamic_cast<kv::DialogPageSceneActionDispatcher*>(first.dispatcher.get()), nullptr);
    // A cast to a reference throws when the type is wrong, so this line checks the type of the
    // resources as well as the set they hold.
    EXPECT_EQ(dynamic_cast<kv::DialogResources&>(*first.resources).resources_object(), set);
    auto* inventory = dynamic_cast<kv::DialogPageInventoryItemActionDispatcher*>(manager.queue()[1].dispatcher.get());
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->item(), "key");
    EXPECT_EQ(manager.queue()[1].changes.texts.at("text"), "root/inventory_item_dialog/@key");
    // A dialog pushed with a text gets no dispatcher, and its text goes under the balloon key,
    // spelled "baloon", rather than into the texts.
    EXPECT_EQ(manager.queue()[2].dispatcher, nullptr);
    EXPECT_EQ(manager.queue()[2].changes.balloons.at("baloon"), "root/hints/@a");
    // Pushing only queues. Nothing has been shown yet, so the questions about a current dialog
    // must give neutral answers instead of failing.
    EXPECT_FALSE(manager.has_current_dialog());
    EXPECT_EQ(manager.current_dialog_base_path(), "");
    EXPECT_FALSE(manager.current_dialog_skip_to_end());

    auto control = manager.create_control(nullptr, first.resources, nullptr, "root/none", "none", nullptr, nullptr,
                                          false, 0);
    auto* engine_control = dynamic_cast<kv::KVDialogControl*>(control.get());
    ASSERT_NE(engine_control, nullptr);
    engine_control->update(1);
    EXPECT_FALSE(engine_control->skip_cursor_shown()) << "no scene, no skip cursor";
    // Detaching the game discards the dialogs still waiting.
    manager.on_game_detached();
    EXPECT_TRUE(manager.queue().empty());
}

} // namespace
