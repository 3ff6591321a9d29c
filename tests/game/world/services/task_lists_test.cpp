// The find-by-type and find-by-silhouette task lists in a live scene with
// the completion condition: clicks, flights and fades, takes, stored
// actions, refills, task contexts, the saved flights, and the path from the
// last take to "scene_complete". The level is a property file written by
// the test; sounds are recorded instead of played.

#include <gtest/gtest.h>

#include <fstream>

#include "game/logic/EngineAccess.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/services/CompleteConditionSceneObject.h"
#include "game/world/services/NecessaryObjectsByContourSceneObject.h"
#include "game/world/services/NecessaryObjectsByTypeSceneObject.h"
#include "support/game/world/objects_fixture.h"

namespace task_lists_test {

namespace {

using namespace objectstest;

// The tests run the type and contour lists in the scene "hall" on real takeable objects described
// by the properties below. item() adds an object of the level, and custom() dispatches an action
// as a script would. A click puts a flight or fade into added, and the test updates that
// renderable by hand to make the object arrive. The take is then recorded in keys, and an update
// of the scene removes the object. The recorders only grow, so a test clears them before it
// compares what comes next.
const char* const level = R"(<root><scenes><hall>
  <params contour_task_list_size="3"/>
  <collect_in_groups><by_type><leaves need_objects="2"/></by_type></collect_in_groups>
  <stored_actions>
    <necessary_objects_by_name_taked actions="take_object_1"><take_object_1 name="leaf_1; leaf_2" instantly="true"/></necessary_objects_by_name_taked>
    <necessary_objects_by_type_taked actions="set_mark_1"><set_mark_1 name="types_done"/>
      <types><leaves actions="set_mark_1"><set_mark_1 name="leaves_done"/></leaves></types>
    </necessary_objects_by_type_taked>
  </stored_actions>
  <objects>
    <leaf_1 type_name="leaves"/><leaf_2 type_name="leaves"/><leaf_3 type_name="leaves"/>
    <bell_1 contour_group="brass"/><bell_2 contour_group="brass"/><bell_3 contour_group="brass"/>
    <bell_4 contour_group="brass"/><bell_5 contour_group="brass"/>
    <gong contour_group="iron"/><lamp contour_group="brass" task_context="cellar"/>
  </objects>
</hall></scenes></root>)";

// Replaces the level of the hall and records takes, ends of tasks and sounds. Two of the three
// leaves are needed, five bells and the lamp are brass, and the lamp belongs to the context
// "cellar".
class TaskLists : public ObjectsFixture {
protected:
    // The base set-up has to run first, as it provides the folder, the managers and the session
    // used here. The level must be in place before a test adds an object or a list that reads it.
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // The base fixture has already registered a manager for the hall, so that one goes before
        // the same name is registered again.
        managers.unregister_property_manager("hall");
        // The stream is a temporary, so it is closed at the end of this statement and the file is
        // complete before it is registered.
        std::ofstream(folder / "level.xml") << level;
        managers.register_property_manager("hall", folder / "level.xml");
        // The probe is global. The previous one is kept so that TearDown can put it back, as this
        // one captures the fixture.
        previous_sounds_ = kv::testing::set_play_sound_probe([this](const std::string& name) { sounds.push_back(name); });
        listeners_ = std::make_unique<logic::PacketActionRegistrator>(&session.dispatcher());
        for (const auto& key : {actions::take_object, actions::take_object_by_type, actions::take_object_by_contour})
            listeners_->add(key, [this](const logic::BaseAction& action) {
                // The cast is unchecked and relies on the three take keys being dispatched with an
                // ObjectAction.
                const auto& taken = static_cast<const logic::ObjectAction&>(action);
                // The name comes from the renderable base. An object of another kind, or none, is
                // recorded as "?", so a wrong take still shows up in a comparison.
                const auto* object = dynamic_cast<const kv::RenderableSceneObject*>(taken.object.get());
                keys.push_back(action.key().name() + ":" + (object ? object->name() : std::string("?")));
            });
        // These keys have no object to name, so only the key itself is recorded. They share one
        // vector with the takes, which lets the tests check the order between the two.
        for (const auto& key : {actions::necessary_objects_by_type_taked, actions::necessary_objects_by_contour_taked,
                                actions::scene_complete})
            listeners_->add(key, [this](const logic::BaseAction& action) { keys.push_back(action.key().name()); });
    }
    // The listeners go first, while the session's dispatcher still exists; the base tear-down
    // comes last.
    void TearDown() override
    {
        listeners_.reset();
        kv::testing::set_play_sound_probe(previous_sounds_);
        ObjectsFixture::TearDown();
    }

    // Adds an object with a solid 10 by 10 picture. The picture is entered under the object's name
    // before the object is made, so it can be found from the start.
    template <class T>
    std::shared_ptr<T> item(const std::string& name)
    {
        pictures->images[name] = objectstest::solid(10, 10);
        return add(std::make_shared<T>(name, 1));
    }
    // All values go in as strings, including "true" and "false", and the packet is dispatched at
    // once. Any effect that does not wait for an update is visible as soon as this returns.
    void custom(const std::string& kind, const std::map<std::string, std::string>& parameters)
    {
        talvo::kiln_game::NamedProperties packet(kind);
        for (const auto& [key, value] : parameters)
            packet.set_string(key, value);
        session.dispatcher().dispatch(kv::ActionPacket(packet));
    }
    // Updates the scene and its objects only. The renderables in added do not move unless a test
    // updates them itself.
    void update(float seconds = 0.1f) { hall->on_update(seconds); }
    // A taken object stays in the scene until an update, so this can still be true after its take
    // was recorded.
    bool in_scene(const std::string& name) const { return static_cast<bool>(kv::find_renderable_object(*hall, name)); }

    // Takes appear as "take_object:leaf_1", the ends of tasks as the bare key, in the order of
    // dispatch.
    std::vector<std::string> keys;
    std::vector<std::string> sounds;

private:
    std::function<void(const std::string&)> previous_sounds_;
    // Held by pointer so that TearDown can drop the registrations before the base class ends the
    // session.
    std::unique_ptr<logic::PacketActionRegistrator> listeners_;
};

// Goes from activating a type to the end of the scene without an inventory, so the takes come from
// actions and not from clicks.
TEST_F(TaskLists, ATypeCompletesWithItsNeededObjectsAndTheSceneCompletesAfter)
{
    auto condition = std::make_shared<kv::CompleteConditionSceneObject>();
    // The scene is complete once this one key has arrived and been dealt with.
    condition->add_key(actions::necessary_objects_by_type_taked);
    add(condition);
    for (const char* name : {"leaf_1", "leaf_2", "leaf_3"})
        item<kv::ItemByTypeSceneObject>(name);
    auto list = add(std::make_shared<kv::NecessaryObjectsByTypeSceneObject>());

    // A type without objects is not activated; one activated twice is one entry.
    custom("items_by_type_task", {{"name", "stones"}});
    // "stones" has no objects in the level, so the single entry checked below can only come from
    // "leaves".
    custom("items_by_type_task", {{"name", "leaves"}});
    custom("items_by_type_task", {{"name", "leaves"}});
    ASSERT_EQ(list->entries().size(), 1u);
    // The total counts the objects in the scene and the need comes from the level: 3 and 2. The
    // difference is what leaves leaf_3 behind at the end.
    EXPECT_EQ(list->entries()[0]->total(), 3u);
    EXPECT_EQ(list->entries()[0]->needed(), 2u) << "need_objects";
    // The entry waits here for an inventory to hold its slot. Clicks need that slot, which is why
    // the next one does nothing.
    EXPECT_EQ(list->new_entries().size(), 1u) << "no inventory to hold its slot";

    // Without an inventory (so without the type's slot) a click is ignored.
    auto leaf = std::dynamic_pointer_cast<kv::ItemByTypeSceneObject>(kv::find_renderable_object(*hall, "leaf_1"));
    ASSERT_TRUE(leaf);
    leaf->click();
    EXPECT_TRUE(list->in_flight().empty());
    EXPECT_TRUE(leaf->visible());
    EXPECT_TRUE(sounds.empty());

    // "take_object" needs "instantly".
    custom("take_object", {{"name", "leaf_1"}});
    EXPECT_TRUE(keys.empty());
    sent.clear();
    // Two takes meet the need of 2, so the type completes inside this call, without an update. The
    // unknown third name is skipped.
    custom("take_object", {{"name", "leaf_1; leaf_2; nothing"}, {"instantly", "true"}});
    // Each object gives its two keys before the next one is taken, and the end of the task comes
    // after the last take.
    EXPECT_EQ(keys, (std::vector<std::string>{"take_object:leaf_1", "take_object_by_type:leaf_1", "take_object:leaf_2",
                                              "take_object_by_type:leaf_2", "necessary_objects_by_type_taked"}));
    // The type's actions ran before the completion key.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "set_mark:leaves_done"), sent.end());
    EXPECT_TRUE(list->entries().empty());

    // The taken objects leave at the next update, when the key's stored
    // actions run; the scene completes one update later, once.
    std::weak_ptr<kv::ItemByTypeSceneObject> gone = leaf;
    // Drops the test's own pointer, so that the weak pointer shows whether anything else still
    // keeps the object alive.
    leaf.reset();
    clicked.clear();
    sent.clear();
    keys.clear();
    update();
    EXPECT_FALSE(in_scene("leaf_1"));
    EXPECT_FALSE(in_scene("leaf_2"));
    EXPECT_TRUE(in_scene("leaf_3")) << "not needed";
    EXPECT_TRUE(gone.expired()) << "freed once the scene's walk was over";
    // Only the task's own action is left: "leaves_done" was sent with the takes, before sent was
    // cleared.
    EXPECT_EQ(sent, (std::vector<std::string>{"set_mark:types_done"}));
    EXPECT_TRUE(keys.empty());
    // The first of these updates completes the scene. The second is there to show that the key is
    // not sent again.
    update();
    update();
    EXPECT_EQ(keys, (std::vector<std::string>{"scene_complete"}));
}

// With an inventory in the game the type gets a slot, and a click makes the object fly there. Two
// leaves are added and two are needed, so the first take leaves the type open and the second
// completes it.
TEST_F(TaskLists, AClickedObjectFliesToItsSlotAndIsTakenOnArrival)
{
    auto inventory = std::make_shared<kv::InventoryGameObject>();
    game->add_game_object(inventory);
    auto leaf = item<kv::ItemByTypeSceneObject>("leaf_1");
    auto last = item<kv::ItemByTypeSceneObject>("leaf_2");
    auto list = add(std::make_shared<kv::NecessaryObjectsByTypeSceneObject>());
    custom("items_by_type_task", {{"name", "leaves"}});
    // The slot is made by an update and not by the activation, so this has to come before the
    // click.
    update();
    ASSERT_TRUE(list->new_entries().empty());
    ASSERT_EQ(inventory->find_item_index("leaves"), 0) << "the type's counting slot";

    // Leaves only this click's renderables in the recorder, so that index 0 is the flight.
    added.clear();
    leaf->click();
    ASSERT_EQ(list->in_flight().size(), 1u);
    // The second value tells whether the object has arrived; false means it is still in the air.
    EXPECT_FALSE(list->in_flight()[0].second);
    EXPECT_FALSE(leaf->visible());
    EXPECT_EQ(sounds, (std::vector<std::string>{"take_item_by_type"}));
    ASSERT_EQ(added.size(), 2u) << "the flight and its stars";
    auto flight = std::dynamic_pointer_cast<talvo::kiln_game::ImageRenderable>(added[0].renderable);
    ASSERT_TRUE(flight);
    leaf->click();
    EXPECT_EQ(list->in_flight().size(), 1u) << "a second click on a flying object";

    // A flight saved in the air is taken at the first update after loading.
    {
        // Saves in the middle of the flight into memory. The writer has its own block, so it is
        // finished before the reader starts on the same buffer.
        std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
        {
            talvo::io::OStream out(&buffer, nullptr);
            list->save(out);
        }
        talvo::io::IStream in(&buffer, nullptr);
        kv::NecessaryObjectsByTypeSceneObject loaded;
        loaded.load(in);
        ASSERT_EQ(loaded.in_flight().size(), 1u);
        // The loaded list has no flight to wait for, so it counts the object as arrived and has
        // only the take left to do.
        EXPECT_TRUE(loaded.in_flight()[0].second);
        EXPECT_EQ(loaded.in_flight()[0].first->name(), "leaf_1");
        EXPECT_EQ(loaded.entries().size(), 1u);
    }

    // The panel has no places: the flight arrives at its first update.
    flight->update(0.1f);
    // The arrival runs inside the flight's own update, so the take is recorded although the scene
    // was not updated.
    EXPECT_TRUE(list->in_flight().empty());
    EXPECT_EQ(keys, (std::vector<std::string>{"take_object:leaf_1", "take_object_by_type:leaf_1"}));
    // The arrival starts a timer that keeps the panel up for a moment longer.
    EXPECT_EQ(list->hold_timers().size(), 1u);
    EXPECT_EQ(list->entries()[0]->remaining(), 1u);
    // This second removes the leaf and uses up half of the timer. The next one brings the sum to 2
    // seconds and ends it.
    update(1.0f);
    EXPECT_FALSE(in_scene("leaf_1"));
    EXPECT_EQ(list->hold_timers().size(), 1u);
    update(1.0f);
    EXPECT_TRUE(list->hold_timers().empty()) << "given back 2 seconds after arrival";

    // The last object replaces the type's slot by the collected item.
    list->take(last);
    // take() is called directly, with no click or flight. As 1 of 2 was remaining, this take
    // completes the type, and the collected item gets the same index 0.
    EXPECT_EQ(inventory->find_item_index("leaves"), -1);
    EXPECT_EQ(inventory->find_item_index("leaves_collected"), 0);
    EXPECT_EQ(keys.back(), "necessary_objects_by_type_taked");
}

// Another scene drops the type's slot from the inventory; the scene come
// back to, its type still active, counts it in a slot again, once.
TEST_F(TaskLists, AnActiveTypeGetsItsSlotBackWhenItsSceneIsComeBackTo)
{
    // The type stays active throughout this test. Only its slot is lost, so the list has to notice
    // that and ask for a new one.
    auto inventory = std::make_shared<kv::InventoryGameObject>();
    game->add_game_object(inventory);
    item<kv::ItemByTypeSceneObject>("leaf_1");
    auto leaf = item<kv::ItemByTypeSceneObject>("leaf_2");
    auto list = add(std::make_shared<kv::NecessaryObjectsByTypeSceneObject>());
    custom("items_by_type_task", {{"name", "leaves"}});
    update();
    ASSERT_EQ(inventory->find_item_index("leaves"), 0);

    // The order matters: the list is detached first, then the other scene's clean-up removes the
    // slot, and the list finds it missing when it comes back.
    list->on_game_detached();
    inventory->drop_foreign_items("library");
    ASSERT_EQ(inventory->slots_count(), 0u);
    list->on_game_attached();
    // One update brings the slot back. The second shows that a further one does not add another.
    update();
    update();
    EXPECT_EQ(inventory->find_item_index("leaves"), 0) << "the type's slot is not back";
    EXPECT_EQ(inventory->slots_count(), 1u);
    EXPECT_TRUE(list->new_entries().empty());

    // Its objects fly to it again; a come-back that finds the slot adds none.
    leaf->click();
    EXPECT_EQ(list->in_flight().size(), 1u);
    // Leaves again with the leaf in the air, this time without dropping the slot. The leaf is only
    // one of the two needed, so the type stays open and keeps its single slot.
    list->on_game_detached();
    list->on_game_attached();
    update();
    EXPECT_EQ(inventory->slots_count(), 1u);
}

// The scene is left while an object flies to its slot: the flight goes with
// the scene's renderables, the object counts as arrived (also in the saved
// record), the panel is no longer held for it, and the first update back in
// the scene takes it, so that the last object still completes the type.
TEST_F(TaskLists, AnObjectInTheAirWhenItsSceneIsLeftIsTakenOnComingBack)
{
    // The same two leaves as before, but the scene is left between the click and the arrival. The
    // object must neither be lost nor be taken twice.
    auto inventory = std::make_shared<kv::InventoryGameObject>();
    game->add_game_object(inventory);
    auto first = item<kv::ItemByTypeSceneObject>("leaf_1");
    auto last = item<kv::ItemByTypeSceneObject>("leaf_2");
    auto list = add(std::make_shared<kv::NecessaryObjectsByTypeSceneObject>());
    custom("items_by_type_task", {{"name", "leaves"}});
    update();
    ASSERT_EQ(inventory->find_item_index("leaves"), 0);
    const std::shared_ptr<kv::InventoryShowController> controller = inventory->show_controller();
    ASSERT_TRUE(controller);
    // Nothing asks for the panel before the click, so the request seen later belongs to the
    // flight.
    ASSERT_FALSE(controller->is_requested());

    added.clear();
    first->click();
    ASSERT_EQ(list->in_flight().size(), 1u);
    ASSERT_FALSE(added.empty());
    // Keeps the flight alive after the game drops it, so that the test can still update it.
    const std::shared_ptr<talvo::kiln_game::BaseRenderable> flight = added[0].renderable;
    EXPECT_TRUE(controller->is_requested());

    // The test keeps its own pointer to the hall, so the scene and the list outlive the removal
    // and can be added back.
    ASSERT_EQ(game->remove_game_object(hall.get()), hall);
    EXPECT_TRUE(flight->is_removed());
    // The object stays in the list of flights, only marked as arrived. This mark is what the first
    // update back in the scene acts on.
    ASSERT_EQ(list->in_flight().size(), 1u);
    EXPECT_TRUE(list->in_flight()[0].second) << "arrived";
    EXPECT_FALSE(controller->is_requested()) << "the panel held open for a flight that is gone";
    // An update long enough to end any flight: if the dropped one still reported its arrival, the
    // leaf would be taken here, outside its scene.
    flight->update(1.0f);
    EXPECT_TRUE(keys.empty()) << "the dropped flight takes nothing";
    {
        // Saving while the scene is away must keep the arrived mark, or a game loaded from this
        // record would lose the take.
        const std::string bytes = saved(*list);
        std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
        talvo::io::IStream in(&buffer, nullptr);
        kv::NecessaryObjectsByTypeSceneObject loaded;
        loaded.load(in);
        ASSERT_EQ(loaded.in_flight().size(), 1u);
        EXPECT_TRUE(loaded.in_flight()[0].second);
    }
    inventory->drop_foreign_items("library");
    ASSERT_EQ(inventory->slots_count(), 0u);

    game->add_game_object(hall);
    // One update has two jobs here: it takes the arrived leaf and makes the missing slot again.
    update();
    EXPECT_TRUE(list->in_flight().empty());
    EXPECT_EQ(keys, (std::vector<std::string>{"take_object:leaf_1", "take_object_by_type:leaf_1"}));
    ASSERT_EQ(list->entries().size(), 1u);
    // Two needed and one taken leaves 1, so the interrupted flight was counted exactly once.
    EXPECT_EQ(list->entries()[0]->remaining(), 1u);
    EXPECT_EQ(inventory->find_item_index("leaves"), 0) << "the slot back, counting the arrived object";
    // As with other takes, the object leaves the scene one update after it was taken.
    update();
    EXPECT_FALSE(in_scene("leaf_1"));

    added.clear();
    last->click();
    ASSERT_FALSE(added.empty());
    // The second leaf flies in the usual way. Its arrival brings the remaining count from 1 to 0
    // and replaces the slot by the collected item.
    added[0].renderable->update(1.0f);
    EXPECT_EQ(inventory->find_item_index("leaves"), -1);
    EXPECT_EQ(inventory->find_item_index("leaves_collected"), 0);
    EXPECT_EQ(keys.back(), "necessary_objects_by_type_taked");
}

// Adds the seven objects with contours and their list. No group is enabled at first, so a test has
// to enable one or push an object before anything is listed.
class ContourList : public TaskLists {
protected:
    // The objects go in before the list, on top of the level that the base class has set up.
    void SetUp() override
    {
        TaskLists::SetUp();
        for (const char* name : {"bell_1", "bell_2", "bell_3", "bell_4", "bell_5", "gong", "lamp"})
            bells.push_back(item<kv::ItemByContourSceneObject>(name));
        list = add(std::make_shared<kv::NecessaryObjectsByContourSceneObject>());
    }
    // Copies the names, so a result taken before an update or a switch of context can be compared
    // with the list afterwards.
    std::vector<std::string> listed() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < list->objects_count(); ++i)
            names.push_back(list->object_name(i));
        return names;
    }
    // The names are kept in a local vector because both iterators must come from the same one; two
    // calls of listed() would give two.
    bool listed(const std::string& name) const
    {
        const auto names = listed();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // Holds all seven objects, the gong and the lamp included, and keeps them alive after they
    // leave the scene.
    std::vector<std::shared_ptr<kv::ItemByContourSceneObject>> bells;
    std::shared_ptr<kv::NecessaryObjectsByContourSceneObject> list;
};

// Covers the choice of candidates, a click that must be ignored, and the full path of a fade up to
// the refill.
TEST_F(ContourList, ListsEnabledGroupsOfTheContextAndRefillsAfterAFade)
{
    EXPECT_TRUE(list->control_detached()) << "\"item_by_contour\" is not an enabled mode";
    update();
    EXPECT_TRUE(listed().empty()) << "no group enabled";
    // Six brass objects exist, but the lamp belongs to another context, so five bells compete for
    // the three places.
    custom("enable_items_by_contour", {{"group", "brass"}});
    update();
    ASSERT_EQ(listed().size(), 3u);
    for (const std::string& name : listed())
        EXPECT_EQ(name.rfind("bell_", 0), 0u) << name << ": brass and of the current context";

    // An unlisted object ignores clicks; a listed one fades out.
    auto unlisted = std::find_if(bells.begin(), bells.end(), [this](const auto& bell) { return !listed(bell->name()); });
    (*unlisted)->click();
    // Three of the seven objects are listed, so the search above always finds one to click, and
    // its click must start nothing.
    EXPECT_TRUE(list->in_flight().empty());
    // The test does not depend on which bells were chosen. It copies the first name because the
    // list changes after the take.
    const std::string first = listed()[0];
    auto clicked = std::dynamic_pointer_cast<kv::ItemByContourSceneObject>(kv::find_renderable_object(*hall, first));
    added.clear();
    clicked->click();
    ASSERT_EQ(list->in_flight().size(), 1u);
    EXPECT_FALSE(clicked->visible());
    EXPECT_EQ(sounds, (std::vector<std::string>{"take_item_by_contour"}));
    // A contour take adds one renderable only, the fade. There is no slot to fly to.
    ASSERT_EQ(added.size(), 1u);
    auto fade = std::dynamic_pointer_cast<kv::AlphaFaderImageRenderable>(added[0].renderable);
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->deep_level(), 1);
    // Half a second is enough to finish the fade, and the take is dispatched from inside this
    // update.
    fade->update(0.5f);
    EXPECT_TRUE(list->in_flight().empty());
    EXPECT_EQ(keys, (std::vector<std::string>{"take_object:" + first, "take_object_by_contour:" + first}));
    // Removal and refill share one update: two bells stay listed and one of the two unlisted ones
    // moves up.
    update();
    EXPECT_FALSE(in_scene(first));
    EXPECT_EQ(listed().size(), 3u) << "refilled from the remaining four";
    EXPECT_FALSE(listed(first));
}

TEST_F(ContourList, PushedAndInstantlyTakenObjectsAndTheLastTake)
{
    // Never enabled: listed only when pushed; taken at once when not listed.
    custom("push_item_in_task", {{"name", "gong; nothing"}});
    // The unknown name is skipped. With no group enabled nothing else is a candidate, so the other
    // two places stay empty.
    update();
    EXPECT_EQ(listed(), (std::vector<std::string>{"gong"}));
    custom("take_object", {{"name", "gong"}});
    EXPECT_TRUE(keys.empty()) << "without \"instantly\"";
    // The gong is listed, so "false" starts a fade and the take has to wait for its end.
    custom("take_object", {{"name", "gong"}, {"instantly", "false"}});
    EXPECT_EQ(list->in_flight().size(), 1u) << "a listed object is clicked";
    // None of these six is listed, so they are taken without a fade. The lamp is among them: being
    // of another context does not protect it from a direct take.
    custom("take_object", {{"name", "bell_1; bell_2; bell_3; bell_4; bell_5; lamp"}, {"instantly", "false"}});
    EXPECT_EQ(list->taken().size(), 6u) << "not listed: taken at once";
    // This removes the six taken objects. The fading gong still counts as remaining and holds back
    // the end of the task.
    update();
    EXPECT_TRUE(keys.back() != "necessary_objects_by_contour_taked") << "the gong is still fading";

    // The last object leaves in the update that dispatches the key.
    auto fade = std::dynamic_pointer_cast<kv::AlphaFaderImageRenderable>(added.back().renderable);
    ASSERT_TRUE(fade);
    // Ends the fade and takes the gong. The keys are cleared afterwards, so the next check sees
    // the removal update alone.
    fade->update(0.5f);
    keys.clear();
    update();
    EXPECT_EQ(keys, (std::vector<std::string>{"necessary_objects_by_contour_taked"}));
}

TEST_F(ContourList, EachTaskContextKeepsItsListAndARecordKeepsTheFades)
{
    custom("enable_items_by_contour", {{"group", "brass"}});
    update();
    // Kept as a copy, because the switch of context empties the list.
    const std::vector<std::string> main = listed();
    custom("set_task_context", {{"name", "cellar"}});
    EXPECT_TRUE(listed().empty());
    update();
    // The group was enabled in the other context and still counts here, otherwise the lamp would
    // not be a candidate.
    EXPECT_EQ(listed(), (std::vector<std::string>{"lamp"}));
    custom("set_task_context", {{"name", ""}});
    // The stored list comes back without an update and in the same order, and it is not drawn
    // anew.
    EXPECT_EQ(listed(), main);
    custom("set_task_context", {{"name", ""}});
    EXPECT_EQ(listed(), main) << "the current context changes nothing";
    // Leaving "cellar" stored its list too, so the record saved below holds a second context.
    ASSERT_EQ(list->stored_contexts().count("cellar"), 1u);

    // A fade saved is taken at the second update after loading.
    auto clicked = std::dynamic_pointer_cast<kv::ItemByContourSceneObject>(kv::find_renderable_object(*hall, main[0]));
    // Starts a fade that is still running when the list is saved.
    clicked->click();
    const std::string bytes = saved(*list);
    auto loaded = std::make_shared<kv::NecessaryObjectsByContourSceneObject>();
    {
        std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
        talvo::io::IStream in(&buffer, nullptr);
        loaded->load(in);
        // The stream must still be good after the load, so the record was read without running
        // past its end.
        ASSERT_TRUE(in);
    }
    ASSERT_EQ(loaded->in_flight().size(), 1u);
    // A fade cannot go on after loading, so it is marked as done and only waits to be taken.
    EXPECT_TRUE(loaded->in_flight()[0].second);
    EXPECT_EQ(loaded->list_size(), 3);
    EXPECT_EQ(loaded->enabled_groups(), (std::set<std::string>{"brass"}));
    EXPECT_EQ(loaded->stored_contexts().count("cellar"), 1u);
    // Only the lengths are compared. The fade is still running in the first list and done in the
    // loaded one, so the two are not in the same state.
    EXPECT_EQ(saved(*loaded).size(), bytes.size());
    // The old list leaves before the loaded one is added, so the actions and updates that follow
    // reach a single list. Its running fade ends with it, and the keys are cleared for that
    // reason.
    hall->remove_object(list.get());
    // The loaded copies stand in for the scene's objects here.
    add(loaded);
    keys.clear();
    update();
    EXPECT_TRUE(keys.empty()) << "not at the first update";
    update();
    ASSERT_FALSE(keys.empty());
    // The order of the first two updates is what matters here, so the check asks for a take and
    // not for a certain name.
    EXPECT_EQ(keys[0].rfind("take_object:", 0), 0u);

    // A damaged record is refused.
    kv::NecessaryObjectsByContourSceneObject broken;
    // Three bytes short at the very end: the load must still throw and not accept what it has read
    // up to there.
    std::stringbuf cut(bytes.substr(0, bytes.size() - 3), std::ios::in | std::ios::binary);
    talvo::io::IStream in(&cut, nullptr);
    EXPECT_THROW(broken.load(in), talvo::io::Failure);
}

// The scene is left while a listed object fades: it is done, and the first
// update back in the scene takes it and refills the list.
TEST_F(ContourList, AnObjectFadingWhenItsSceneIsLeftIsTakenOnComingBack)
{
    // The contour version of leaving a scene in the middle of a take. There is no inventory here,
    // so only the take and the refill are at stake.
    custom("enable_items_by_contour", {{"group", "brass"}});
    update();
    const std::string first = listed()[0];
    auto clicked = std::dynamic_pointer_cast<kv::ItemByContourSceneObject>(kv::find_renderable_object(*hall, first));
    added.clear();
    clicked->click();
    ASSERT_EQ(added.size(), 1u);
    // Holds the fade so that it can be updated after the scene's renderables are gone.
    const std::shared_ptr<talvo::kiln_game::BaseRenderable> fade = added[0].renderable;

    ASSERT_EQ(game->remove_game_object(hall.get()), hall);
    EXPECT_TRUE(fade->is_removed());
    ASSERT_EQ(list->in_flight().size(), 1u);
    EXPECT_TRUE(list->in_flight()[0].second);
    // A full second, twice what the fade needs, so a callback still connected would show up as a
    // take.
    fade->update(1.0f);
    EXPECT_TRUE(keys.empty()) << "the dropped fade takes nothing";

    game->add_game_object(hall);
    // This update takes the object but does not yet remove it; the next one does that and fills
    // the free place.
    update();
    EXPECT_TRUE(list->in_flight().empty());
    EXPECT_EQ(keys, (std::vector<std::string>{"take_object:" + first, "take_object_by_contour:" + first}));
    update();
    EXPECT_FALSE(in_scene(first));
    EXPECT_FALSE(listed(first));
    EXPECT_EQ(listed().size(), 3u);
}

// The second key arrives while the condition is still busy with the first, and it must be kept for
// the next update.
TEST_F(TaskLists, AStoredActionThatCompletesAnotherListIsNotLost)
{
    auto condition = std::make_shared<kv::CompleteConditionSceneObject>();
    // Both keys are required, so the scene may not complete after the by-name list alone.
    condition->add_key(actions::necessary_objects_by_name_taked);
    condition->add_key(actions::necessary_objects_by_type_taked);
    add(condition);
    // The level needs two leaves, and the stored action takes exactly these two at once, which
    // completes the type.
    for (const char* name : {"leaf_1", "leaf_2"})
        item<kv::ItemByTypeSceneObject>(name);
    add(std::make_shared<kv::NecessaryObjectsByTypeSceneObject>());
    custom("items_by_type_task", {{"name", "leaves"}});

    // The by-name list is done; its stored action completes the type list
    // while the condition runs it.
    session.dispatcher().dispatch(logic::BaseAction(actions::necessary_objects_by_name_taked));
    // In this update the condition runs the actions of the by-name key. They take both leaves, and
    // the type list dispatches its own key from within that run.
    update();
    // The by-name key is settled. The type key is noted as arrived but still required, so its own
    // actions are yet to run.
    EXPECT_EQ(condition->required_keys(), (std::vector<logic::ActionKey>{actions::necessary_objects_by_type_taked}));
    EXPECT_EQ(condition->arrived_keys(), (std::vector<logic::ActionKey>{actions::necessary_objects_by_type_taked}));
    // The second update settles the noted key, and nothing is required any longer.
    update();
    EXPECT_TRUE(condition->required_keys().empty());
    keys.clear();
    // Two more updates, one to complete the scene and one to show that it happens once.
    update();
    update();
    EXPECT_EQ(keys, (std::vector<std::string>{"scene_complete"}));
}

} // namespace

} // namespace task_lists_test
