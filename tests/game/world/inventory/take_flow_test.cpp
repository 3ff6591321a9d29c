// The inventory's takes over doubles with fixed steps: by click (the flight,
// the panel request, the sound, the scene removal one update later, the
// arrival's actions in order), by script (instantly or through a click),
// from the item dialog with and without its picture, the global item added
// by an action, every panel request released exactly once, a take whose
// scene is left while it flies, and a game saved during a flight that
// completes the take after loading.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ObjectRefs.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/DialogFlyRenderable.h"
#include "game/world/inventory/FlyRenderables.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/services/StatisticsEvents.h"
#include "studio/kiln/NamedProperties.h"
#include "support/game/world/inventory_fixture.h"

namespace take_flow_test {

namespace {

using namespace invtest;

// Just the lamp has take actions. Items with other names therefore log "take" and "stats" without
// a "custom" line in front.
const char* const hall_xml = R"(<root><scenes><hall><objects>
  <lamp><inventory_take_actions actions="set_mark_1"><set_mark_1 name="lamp taken"/></inventory_take_actions></lamp>
</objects></hall></scenes></root>)";

// A session with the inventory and the scene "hall"; what the take sends is
// logged in order: "custom set_mark:NAME", "take NAME", "stats TEXT",
// "sound NAME", "flight GROUP", "click NAME".
class TakeWorld {
public:
    // Connects the log to everything a take sends and attaches the game last, so that whatever is
    // sent while attaching already finds its listeners in place.
    TakeWorld()
    {
        inventory->places = 4;
        scene = std::make_shared<ActionListScene>("hall");
        game->enter(scene);
        game->add_game_object(inventory);
        // A take carries the inventory entry, whereas the click below carries the scene object
        // itself. This is why the two listeners cast to different types to get at a name.
        listeners.add(actions::take_inventory_item, [this](const logic::BaseAction& action) {
            const auto& record = static_cast<const logic::ObjectAction&>(action);
            log.push_back("take " + std::dynamic_pointer_cast<kv::InventorySlotGameObject>(record.object)->name());
        });
        listeners.add(actions::click_inventory_item, [this](const logic::BaseAction& action) {
            const auto* named = dynamic_cast<const kv::RenderableSceneObjectFace*>(
                static_cast<const logic::ObjectAction&>(action).object.get());
            log.push_back("click " + (named ? named->name() : "?"));
        });
        listeners.add(actions::add_renderable, [this](const logic::BaseAction& action) {
            const auto& record = static_cast<const talvo::kiln_game::AddRenderableAction&>(action);
            log.push_back("flight " + std::to_string(record.layer) + " " + std::to_string(record.priority));
            // The flights are kept so that a test can update or draw them itself and decide when
            // an item arrives. Game updates in these tests move the release timers and the scene
            // removal, not the flights.
            flights.push_back(record.renderable);
        });
        listeners.add(actions::custom_action, [this](const logic::BaseAction& action) {
            const auto& packet = static_cast<const kv::ActionPacket&>(action).packet;
            std::string name;
            packet.get_string("name", name);
            if (packet.name() == "set_mark") // the take actions, not the takes' own packets
                log.push_back("custom " + packet.name() + ":" + name);
        });
        // The sink is global and its function captures this object. The setter returns the sink
        // that was there before; it is stored and put back in the destructor, as is the sound
        // probe, so that neither can call into a destroyed log.
        previous_sink = kv::set_statistics_sink([this](const std::string& text) { log.push_back("stats " + text); });
        previous_probe =
            kv::testing::set_play_sound_probe([this](const std::string& name) { log.push_back("sound " + name); });
        session.attach_game(game, false);
    }
    ~TakeWorld()
    {
        // The game is detached while the sink and the probe are still this object's own, so
        // anything sent during detaching still goes to the log.
        session.detach_game();
        kv::testing::set_play_sound_probe(previous_probe);
        kv::set_statistics_sink(previous_sink);
    }

    // A scene object of the scene.
    std::shared_ptr<ItemObject> object(const std::string& name, const std::string& slot)
    {
        auto made = std::make_shared<ItemObject>(name, slot);
        scene->push_back_object(made);
        return made;
    }
    void click(const std::shared_ptr<logic::BaseSceneObject>& object)
    {
        session.dispatcher().dispatch(logic::ObjectAction(actions::click_inventory_item, object));
    }
    // The extra key is left out when it is empty. The scripted test needs this to send a
    // take_object packet with no "instantly" key at all.
    void run(const std::string& kind, const std::string& name, const std::string& key = {}, const std::string& value = {})
    {
        talvo::kiln_game::NamedProperties packet(kind);
        packet.set_string("name", name);
        if (!key.empty())
            packet.set_string(key, value);
        session.dispatcher().dispatch(kv::ActionPacket(packet));
    }
    bool in_scene(const logic::BaseSceneObject* object) const
    {
        for (std::size_t i = 0; i < scene->object_count(); ++i)
            if (scene->object_at(i).get() == object)
                return true;
        return false;
    }
    int requests() const { return inventory->controller()->requests(); }
    // Returns the lines gathered since the last call and leaves the log empty, so each check sees
    // just the events of its own step.
    std::vector<std::string> take_log() { return std::exchange(log, {}); }

    HeldSession session;
    std::shared_ptr<GameDouble> game = std::make_shared<GameDouble>();
    std::shared_ptr<ActionListScene> scene;
    std::shared_ptr<Inventory> inventory = std::make_shared<Inventory>();
    // Registers with the session's dispatcher. Members are destroyed in reverse order, so it has
    // to be declared after the session in order to go before the dispatcher does.
    logic::PacketActionRegistrator listeners{&session.dispatcher()};
    std::vector<std::string> log;
    std::vector<std::shared_ptr<talvo::kiln_game::BaseRenderable>> flights;

private:
    kv::StatisticsSink previous_sink;
    std::function<void(const std::string&)> previous_probe;
};

class TakeFlowTest : public InventoryFixture {
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        level("hall", hall_xml);
    }
};

using Log = std::vector<std::string>;

// Follows one take from the click to the release of the panel. The item passes through three
// places: its scene until the next game update, items_in_flight() until the flight ends, and then
// its slot.
TEST_F(TakeFlowTest, AClickFliesTheItemWhichArrivesWithItsActionsInOrder)
{
    TakeWorld world;
    const auto lamp = world.object("lamp", "lamp");
    world.click(lamp);
    EXPECT_EQ(world.take_log(), (Log{"click lamp", "flight 1 0", "sound take_inventory_item"}));
    EXPECT_EQ(world.inventory->items_in_flight().size(), 1u);
    EXPECT_TRUE(world.inventory->slots().empty()) << "the item joins its slot on arrival";
    EXPECT_EQ(world.requests(), 1);
    EXPECT_TRUE(world.in_scene(lamp.get())) << "listeners of the click still reach the object";

    world.game->update(0.01f);
    EXPECT_FALSE(world.in_scene(lamp.get())) << "it leaves its scene at the next update";

    ASSERT_EQ(world.flights.size(), 1u);
    ASSERT_NE(std::dynamic_pointer_cast<kv::FlyToInventorySlotRenderable>(world.flights[0]), nullptr);
    world.flights[0]->update(0.4f); // no picture: it arrives at its first update
    // The item's own take actions run first, then the take is announced, and the statistics event
    // comes last. Listeners may depend on this order.
    EXPECT_EQ(world.take_log(),
              (Log{"custom set_mark:lamp taken", "take lamp", "stats inventory_item&name=lamp&action=get"}));
    EXPECT_EQ(world.inventory->find_item_index("lamp"), 0);
    EXPECT_TRUE(world.inventory->items_in_flight().empty());
    EXPECT_TRUE(world.flights[0]->is_removed());

    // The request of the click is released once, a second after arrival.
    world.game->update(0.9f);
    EXPECT_EQ(world.requests(), 1);
    world.game->update(0.2f);
    EXPECT_EQ(world.requests(), 0);
    world.game->update(2.0f);
    EXPECT_EQ(world.requests(), 0);
    EXPECT_TRUE(world.inventory->release_timers().empty());
    EXPECT_EQ(log_text().find("released without"), std::string::npos) << "no release without a request";
}

// The scene is left while the item flies: the flight belongs to the
// inventory, so it goes on in the next scene and the item arrives and
// counts there; the click's request is released once.
TEST_F(TakeFlowTest, AFlightUnderWayWhenItsSceneIsLeftArrivesInTheNext)
{
    TakeWorld world;
    const auto lamp = world.object("lamp", "lamp");
    world.click(lamp);
    world.take_log();
    ASSERT_EQ(world.flights.size(), 1u);

    // Plays a scene change by hand in the order detach action, removal, new current scene, attach
    // action. No game update has run since the click, so the taken object leaves through the
    // detaching and not through the usual removal at the next update.
    world.session.dispatcher().dispatch(logic::ObjectAction(actions::detach_scene, world.scene));
    EXPECT_FALSE(world.in_scene(lamp.get())) << "the taken object leaves with its scene";
    world.game->remove_game_object(world.scene.get());
    auto attic = std::make_shared<ActionListScene>("attic");
    world.game->current_scene_ = attic;
    world.game->add_game_object(attic);
    world.session.dispatcher().dispatch(logic::ObjectAction(actions::attach_scene, attic));
    EXPECT_FALSE(world.flights[0]->is_removed()) << "the flight ends with the scene";

    // The lamp's actions are still read from the "hall" level although "attic" is the current
    // scene by now, because the entry keeps the scene it was taken from.
    world.flights[0]->update(0.4f);
    EXPECT_EQ(world.take_log(),
              (Log{"custom set_mark:lamp taken", "take lamp", "stats inventory_item&name=lamp&action=get"}));
    EXPECT_EQ(world.inventory->find_item_index("lamp"), 0);
    EXPECT_TRUE(world.inventory->items_in_flight().empty());
    world.game->update(1.1f);
    EXPECT_EQ(world.requests(), 0);
    EXPECT_EQ(log_text().find("released without"), std::string::npos);
}

// The name holds the two characters that separate the fields of the event text. They must arrive
// as %26 and %3D; otherwise the name would add an action field of its own in front of the real
// "action=get".
TEST_F(TakeFlowTest, TheStatisticsEventEncodesTheItemName)
{
    TakeWorld world;
    world.click(world.object("key&action=lost", "key"));
    world.take_log();
    world.flights.at(0)->update(0.4f);
    EXPECT_EQ(world.take_log().back(), "stats inventory_item&name=key%26action%3Dlost&action=get");
}

TEST_F(TakeFlowTest, ASecondItemOfTheSameNewSlotTargetsThePlaceAfterTheFirstUntilItArrives)
{
    TakeWorld world;
    // The map fills the first place, so the coins' slot will be the second one and its position
    // differs from that of an empty panel.
    world.inventory->add_item(std::make_shared<kv::InventoryItemGameObject>(world.object("map", "map")));
    const auto first = world.object("coin 1", "coins");
    const auto second = world.object("coin 2", "coins");
    world.click(first);
    world.click(second);
    ASSERT_EQ(world.flights.size(), 2u);
    const auto fly_first = std::dynamic_pointer_cast<kv::FlyToInventorySlotRenderable>(world.flights[0]);
    const auto fly_second = std::dynamic_pointer_cast<kv::FlyToInventorySlotRenderable>(world.flights[1]);
    // Places are 60 pixels apart from x 10 on a panel at x 100; without a
    // picture the flight ends at the centre of the 50 x 50 place.
    const int centre = 25;
    // The first coin aims at the next free place, x = 100 + 10 + 60 + 25 = 195. Its slot does not
    // exist yet, so the second coin aims one place further, at 255, even though both end up in the
    // same slot.
    EXPECT_EQ(fly_first->target_position().x, 100 + 10 + 60 + centre);
    EXPECT_EQ(fly_second->target_position().x, 100 + 10 + 120 + centre);
    // The second coin lands first on purpose: it opens the slot and the first coin joins it. The
    // slot then answers with "coin 1", the one that arrived last.
    fly_second->update(0.4f);
    fly_first->update(0.4f);
    ASSERT_EQ(world.inventory->slots().size(), 2u);
    EXPECT_EQ(world.inventory->slot_size(1), 2u) << "both stack in one slot";
    EXPECT_EQ(world.inventory->item_at(1)->name(), "coin 1");

    // Once arrived, the same slot name targets that slot.
    world.click(world.object("coin 3", "coins"));
    EXPECT_EQ(std::dynamic_pointer_cast<kv::FlyToInventorySlotRenderable>(world.flights[2])->target_position().x,
              100 + 10 + 60 + centre);
}

// Covers the scripted take_object packet. With "instantly" true the take completes inside the
// dispatch; with false it goes the way of a click, including the flight and the panel request.
TEST_F(TakeFlowTest, ScriptedTakesCompleteAtOnceOrGoThroughTheClick)
{
    TakeWorld world;
    const auto a = world.object("a", "a");
    const auto b = world.object("b", "b");
    // The names are a list split at the semicolons. The one in the middle matches no object and is
    // skipped without stopping the take of b.
    world.run("take_object", "a; nothing; b", "instantly", "true");
    EXPECT_EQ(world.take_log(),
              (Log{"take a", "stats inventory_item&name=a&action=get", "take b", "stats inventory_item&name=b&action=get"}))
        << "no flight, sound or panel request";
    EXPECT_EQ(world.requests(), 0);
    EXPECT_TRUE(world.in_scene(a.get()) && world.in_scene(b.get())) << "still there until the next update";
    world.game->update(0.01f);
    EXPECT_FALSE(world.in_scene(a.get()) || world.in_scene(b.get()));

    // Sent once before the object exists and once after, so the empty log of the first call is due
    // to the absent object and not to the packet.
    world.run("take_object", "c", "instantly", "false");
    EXPECT_TRUE(world.take_log().empty()) << "no object c";
    const auto c = world.object("c", "c");
    world.run("take_object", "c", "instantly", "false");
    EXPECT_EQ(world.take_log(), (Log{"click c", "flight 1 0", "sound take_inventory_item"}));
    EXPECT_EQ(world.requests(), 1);

    world.run("take_object", "d"); // no "instantly": a packet made elsewhere is ignored
    EXPECT_TRUE(world.take_log().empty());
}

TEST_F(TakeFlowTest, TheDialogTakeFliesFromItsPictureOrCompletesAtOnce)
{
    TakeWorld world;
    // No picture: at once, and nothing to release.
    world.session.dispatcher().dispatch(logic::TextAction(actions::take_inventory_item_from_dialog, "map"));
    EXPECT_EQ(world.take_log(), (Log{"take map", "stats inventory_item&name=map&action=get"}));
    // Stops the test if the item did not arrive, because the next line reads the entry at index 0.
    ASSERT_EQ(world.inventory->find_item_index("map"), 0);
    EXPECT_NE(std::dynamic_pointer_cast<kv::GlobalInventoryItemGameObject>(world.inventory->item_at(0)), nullptr);
    EXPECT_EQ(world.scene->object_count(), 0u) << "the item's scene object left the scene again";
    EXPECT_TRUE(world.inventory->items_in_flight().empty());
    EXPECT_EQ(world.requests(), 0);
    EXPECT_TRUE(world.inventory->release_timers().empty());

    // With the page's picture: the dialog's flight in group 2.
    auto picture = std::make_shared<Kiln::MemoryImage>();
    picture->Create(20, 20);
    world.inventory->dialog_image = picture;
    world.inventory->dialog_point = {300, 200};
    world.session.dispatcher().dispatch(logic::TextAction(actions::take_inventory_item_from_dialog, "ring"));
    // There is no "click" line here: the item comes from the dialog and no scene object was
    // clicked. The flight has its own group, 2, where a click uses 1.
    EXPECT_EQ(world.take_log(), (Log{"flight 2 0", "sound take_inventory_item"}));
    ASSERT_EQ(world.flights.size(), 1u);
    const auto flight = std::dynamic_pointer_cast<kv::FlyFromInventoryItemDialogRenderable>(world.flights[0]);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(world.requests(), 1);
    EXPECT_EQ(world.inventory->items_in_flight().size(), 1u);

    Kiln::MemoryImage canvas;
    // The canvas can be tiny because its pixels are not examined; the flight just needs something
    // to draw on in order to finish.
    canvas.Create(8, 8);
    Kiln::ImageGraphics graphics(&canvas);
    // The two updates carry the flight past its end, yet the log stays empty until draw() is
    // called. A dialog flight that is updated but not drawn does not deliver its item.
    flight->update(0.5f); // past its 0.4 seconds, no particles
    flight->update(0.01f);
    EXPECT_TRUE(world.take_log().empty()) << "the item arrives in the draw";
    flight->draw(graphics);
    EXPECT_EQ(world.take_log(), (Log{"take ring", "stats inventory_item&name=ring&action=get"}));
    EXPECT_EQ(world.inventory->find_item_index("ring"), 1);
    world.game->update(1.0f);
    EXPECT_EQ(world.requests(), 0);
    // Gives a second release the chance to happen, which the log check after it would then show.
    world.game->update(1.0f);
    EXPECT_EQ(log_text().find("released without"), std::string::npos) << "no release without a request";
}

TEST_F(TakeFlowTest, AGlobalItemAddedByAnActionIsTakenAtOnce)
{
    TakeWorld world;
    world.run("add_global_inventory_item", "");
    EXPECT_TRUE(world.take_log().empty()) << "an empty name is ignored";
    world.run("add_global_inventory_item", "compass");
    EXPECT_EQ(world.take_log(), (Log{"take compass", "stats inventory_item&name=compass&action=get"}));
    EXPECT_NE(std::dynamic_pointer_cast<kv::GlobalInventoryItemGameObject>(world.inventory->item_at(0)), nullptr);
    EXPECT_EQ(world.requests(), 0);
}

// Saves the inventory between the click and the arrival, then loads it into a new world. The
// flight is not restored: the item comes back in items_in_flight(), and the first game update
// completes the take without a renderable or a panel request.
TEST_F(TakeFlowTest, AGameSavedDuringAFlightCompletesTheTakeAtTheFirstUpdateAfterLoading)
{
    std::string bytes;
    {
        // The inner block ends the first world before the second begins, so the global sink and
        // probe are put back before they are replaced again. Just the saved bytes outlive it.
        TakeWorld world;
        world.click(world.object("lamp", "lamp"));
        auto buffer = memory();
        talvo::io::OStream out(buffer.get(), nullptr);
        world.inventory->save(out);
        bytes = buffer->str();
    }
    TakeWorld world;
    auto buffer = memory(bytes);
    talvo::io::IStream in(buffer.get(), nullptr);
    world.inventory->load(in);
    // A failed read would make the later checks meaningless, so the test stops here.
    ASSERT_FALSE(talvo::kiln_game::logic::detail::failed(in));
    ASSERT_EQ(world.inventory->items_in_flight().size(), 1u);
    // Drops whatever loading may have logged, so the next check shows the update's events alone.
    world.take_log();
    world.game->update(0.01f);
    EXPECT_EQ(world.take_log(),
              (Log{"custom set_mark:lamp taken", "take lamp", "stats inventory_item&name=lamp&action=get"}));
    EXPECT_EQ(world.inventory->find_item_index("lamp"), 0);
    EXPECT_TRUE(world.inventory->items_in_flight().empty());
    EXPECT_EQ(world.requests(), 0) << "no flight, no request";
}

} // namespace

} // namespace take_flow_test
