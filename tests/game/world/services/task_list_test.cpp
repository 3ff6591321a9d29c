// The find-by-name list: which objects may be listed, the window's fill
// (pushed objects first, then scripted draws), the take path from a click to
// the object's removal over fixed steps, takes without a slot, the end of
// the task sent once, task contexts across save and load, the record's
// bytes, the busy query and the lookups.

#include <gtest/gtest.h>

#include "game/world/common/NotInstalled.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "support/core_fixture.h"
#include "support/game/world/task_list_doubles.h"

namespace task_list_test {

namespace {

using namespace tasktest;

// Each test builds a small scene of findable objects, attaches one by-name list to it and drives
// both with dispatched actions, clicks and fixed update steps. An update fills the window, using
// the indices queued in draws, so these must be set before that update. A click on a listed object
// normally adds an effect to effects. When the effect ends, the take is dispatched, and the object
// itself leaves the scene at a later update. heard() hands over the messages collected so far and
// forgets them, so each check sees only what happened since the previous one.
class TaskList : public TaskScene {};

TEST_F(TaskList, OnlyEligibleObjectsAreListed)
{
    // One row of the table: arrange changes the cup or the mark holder before the list is
    // attached, and listed says whether the cup must then show up.
    struct Case {
        const char* what;
        std::function<void(Findable&, kv::KeyHolderSceneObject&)> arrange;
        bool listed;
    };
    // The rows cover the conditions one at a time. All of with_marks must be set, and one set mark
    // from without_marks is enough to refuse. A name in depends_on holds the cup back only while a
    // takeable object of that name is in the scene: "lid" is there, "ghost" is not.
    const Case cases[] = {
        {"a plain object", [](Findable&, kv::KeyHolderSceneObject&) {}, true},
        {"not takeable", [](Findable& f, kv::KeyHolderSceneObject&) { f.can_take = false; }, false},
        {"of another task context", [](Findable& f, kv::KeyHolderSceneObject&) { f.context = "cellar"; }, false},
        {"a needed mark missing",
         [](Findable& f, kv::KeyHolderSceneObject&) {
             // Neither mark is set in this row, while the next row sets both. A row with only one
             // of the two set is not covered.
             f.with_marks = {"lit", "open"};
         },
         false},
        {"every needed mark set",
         [](Findable& f, kv::KeyHolderSceneObject& marks) {
             f.with_marks = {"lit", "open"};
             marks.add_mark("lit");
             marks.add_mark("open");
         },
         true},
        {"a forbidden mark set",
         [](Findable& f, kv::KeyHolderSceneObject& marks) {
             f.without_marks = {"dark"};
             marks.add_mark("dark");
         },
         false},
        {"a forbidden mark not set", [](Findable& f, kv::KeyHolderSceneObject&) { f.without_marks = {"dark"}; }, true},
        {"a dependency still in the scene", [](Findable& f, kv::KeyHolderSceneObject&) { f.depends_on = {"lid"}; }, false},
        {"a dependency on no takeable object", [](Findable& f, kv::KeyHolderSceneObject&) { f.depends_on = {"ghost"}; },
         true},
    };
    // All cases share one scene, so each builds its own objects and takes them out again at the
    // end. A leftover cup or mark would change the result of the next row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto marks = std::make_shared<kv::KeyHolderSceneObject>();
        scene->push_back_object(marks);
        auto lid = add("lid", "elsewhere"); // takeable, never listable here
        auto cup = add("cup");
        c.arrange(*cup, *marks);
        auto made = attach_list();
        // Attaching alone shows nothing; the window is filled by this update.
        scene->on_update(0.1f);
        EXPECT_EQ(shown(), c.listed ? Lines{"cup"} : Lines{});
        for (const auto& object : std::vector<std::shared_ptr<logic::BaseSceneObject>>{made, cup, lid, marks})
            scene->remove_object(object.get());
        // Drops the fixture's own pointer to the list, so that the next case starts with a new
        // one.
        list.reset();
    }
}

// The group's need caps the window: five coins are candidates and the size is 10, but need_objects
// is 2, so two names are shown.
TEST_F(TaskList, AGroupShowsNoMoreNamesThanItStillNeeds)
{
    levels->set("root/scenes/hall/collect_in_groups/by_name/coins", "need_objects", "2");
    auto groups = std::make_shared<kv::ItemsByNameGroupManagerSceneObject>();
    scene->push_back_object(groups);
    for (const char* name : {"c1", "c2", "c3", "c4", "c5"})
        add(name)->group_name = "coins";
    // This object's group is never enabled, so it must stay out although the window has plenty of
    // room. The check on the first letter below would catch it.
    add("idle")->group_name = "never_enabled";
    attach_list();
    send("enable_group", {{"name", "coins"}});
    send("task_list_size", {{"size", "10"}});
    scene->on_update(0.1f);
    EXPECT_EQ(shown().size(), 2u) << "two needed, however large the window";
    for (const auto& name : shown())
        EXPECT_EQ(name.front(), 'c');
}

// Covers the two sources of names and their order, then an emptied list, a size of zero and the
// return to the default size.
TEST_F(TaskList, PushedObjectsComeFirstThenScriptedDrawsFillTheWindow)
{
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        add(name);
    attach_list();
    // The list of names is split at semicolons and the blank before a name does not count. The
    // repeated "e" adds nothing, nor does the second action, and "ghost" names no object.
    send("push_item_in_task", {{"name", "e; e;ghost"}});
    send("push_item_in_task", {{"name", "e"}});
    // Candidates a..f: 2 -> c (f moves in), 0 -> a (e moves in), 3 -> d.
    draws = {2, 0, 3};
    // The window holds 4: the pushed "e" takes one place and three draws fill the rest. A drawn
    // candidate is replaced by the last one, so the range of valid indices shrinks by one with
    // each draw. The pushed "e" still counts among the candidates, which is why it moves in at the
    // second draw.
    scene->on_update(0.1f);
    EXPECT_EQ(shown(), (Lines{"e", "c", "a", "d"})) << "pushed once, then the draws in order";
    // The fill uses up the queue, so a pushed object is not put first again by a later fill.
    EXPECT_TRUE(list->pushed_items().empty());

    send("clear_task_list");
    // 5 -> f, 0 -> a (e moves in), 0 -> e (d moves in), 0 -> d.
    draws = {5, 0, 0, 0};
    // Nothing is pushed this time, so all four places need a draw.
    scene->on_update(0.1f);
    EXPECT_EQ(shown(), (Lines{"f", "a", "e", "d"})) << "refilled with a new random choice";

    // Zero is a real size and empties a full window at the next update. A negative size means the
    // default, which is 4 here.
    send("task_list_size", {{"size", "0"}});
    scene->on_update(0.1f);
    EXPECT_TRUE(shown().empty());
    send("task_list_size", {{"size", "-1"}});
    EXPECT_TRUE(list->size_follows_default());
    EXPECT_EQ(list->list_size(), 4);
}

// Follows one take from start to end: the click hides the object and starts the flight, the end of
// the flight dispatches the take, and the next update removes the object and refills the window.
TEST_F(TaskList, AClickFliesTheObjectIntoItsSlotThenItIsTakenAndRemoved)
{
    // The ampersand checks that the name is escaped in the statistics line, where it would
    // otherwise start a new parameter. The take actions further down carry the name unescaped.
    auto cup = add("cup&saucer");
    auto pot = add("pot");
    auto made = attach_list();
    // With one place and draw 0 the cup is listed and the pot is not, which gives the test an
    // unlisted object to click.
    send("task_list_size", {{"size", "1"}});
    draws = {0};
    scene->on_update(0.1f);
    ASSERT_EQ(shown(), (Lines{"cup&saucer"}));

    click(pot); // not listed
    EXPECT_TRUE(effects.empty());
    click(cup);
    EXPECT_EQ(statistics.taken(), (Lines{"take_item_by_name&name=cup%26saucer"}));
    EXPECT_EQ(sounds, (Lines{"take_item_by_name"}));
    EXPECT_FALSE(cup->is_visible) << "only the effect shows it now";
    ASSERT_EQ(effects.size(), 1u);
    auto flight = std::dynamic_pointer_cast<kv::TakeObjectRenderable>(effects[0]);
    ASSERT_TRUE(flight);
    // The expected position comes from kv::flight_target itself. The test therefore checks that
    // the list passes the right slot geometry on, not the formula.
    const kv::FlightTarget expected = kv::flight_target({510, 605}, {80, 20}, {0, 0}, {0, 0});
    EXPECT_EQ(flight->target_position().x, expected.position.x);
    EXPECT_EQ(flight->target_position().y, expected.position.y);
    EXPECT_TRUE(made->is_in_flight(cup.get()));
    click(cup);
    EXPECT_EQ(effects.size(), 1u) << "a second click during the take is ignored";

    float elapsed = 0;
    // The limit of 3 seconds keeps a flight that does not end from hanging the test. As long as
    // the flight runs, no take may be dispatched.
    while (!flight->is_removed() && elapsed < 3.0f) {
        flight->call_update(0.05f);
        elapsed += 0.05f;
        if (!flight->is_removed()) {
            EXPECT_TRUE(heard().empty());
        }
    }
    // Six pulses give 6 * 0.15 = 0.9 s and the whirl adds 0.5 s, so 1.4 s in all. The small
    // tolerance covers the rounding of the summed float steps.
    EXPECT_GE(elapsed, 1.4f - 1e-3f);
    // A phase can end only on a 0.05 s step, so each may run over a little. Eight steps allow 0.4
    // s, which puts the upper limit at 1.8 s.
    EXPECT_LE(elapsed, 1.4f + 8 * 0.05f) << "six pulses of 0.15 s and a whirl of 0.5 s";
    EXPECT_EQ(heard(), (Lines{"take_object:cup&saucer", "take_object_by_name:cup&saucer"}));
    // The take is announced but the cup is still in the scene until the next update, and the list
    // counts as busy for that time.
    EXPECT_TRUE(made->busy());
    EXPECT_TRUE(made->is_being_removed(cup.get()));

    // Index 0 is now the pot, because an object being removed is no longer a candidate.
    draws = {0};
    scene->on_update(0.1f);
    EXPECT_EQ(shown(), (Lines{"pot"})) << "the window refills in the same update";
    // The test still holds the cup, so it can ask for its scene after the removal.
    EXPECT_EQ(cup->scene(), nullptr);
    EXPECT_FALSE(made->busy());
    EXPECT_TRUE(heard().empty()) << "the pot remains";
}

// The end of the flight is not yet the end of the take: the slot first strikes out the name, and
// the take is dispatched when the slot reports back.
TEST_F(TaskList, NamesStrikingOutKeepTheListBusy)
{
    // Makes the slot keep its callback instead of calling it, so the test can look at the state
    // between flight and take.
    hold_strikes = true;
    auto cup = add("cup");
    auto made = attach_list();
    scene->on_update(0.1f);
    click(cup);
    ASSERT_EQ(effects.size(), 1u);
    effects[0]->remove(); // the flight ends
    EXPECT_TRUE(made->busy());
    EXPECT_TRUE(heard().empty());
    auto slot = std::dynamic_pointer_cast<HeldSlot>(panel->slots.at(0));
    ASSERT_TRUE(slot && slot->held);
    // Calling the kept callback stands for the end of the strike, and the take is dispatched
    // inside this call.
    slot->held();
    EXPECT_EQ(heard(), (Lines{"take_object:cup", "take_object_by_name:cup"}));
    scene->on_update(0.1f);
    EXPECT_FALSE(made->busy());
    // The cup was the only object, so the update that removes it also announces the end of the
    // task.
    EXPECT_EQ(heard(), (Lines{"taked"}));
}

TEST_F(TaskList, ATakeWithoutASlotFinishesWithoutAFlight)
{
    auto cup = add("cup");
    attach_list();
    scene->on_update(0.1f);
    // The slots must go after the fill, since the entry has to be listed for the click to count.
    // The click then finds no slot to fly to and finishes the take within the same call.
    panel->slots.clear(); // the panel shows no slot for the entry
    click(cup);
    EXPECT_TRUE(effects.empty());
    EXPECT_EQ(heard(), (Lines{"take_object:cup", "take_object_by_name:cup"}));
    EXPECT_EQ(statistics.taken(), (Lines{"take_item_by_name&name=cup"}));
}

// The list shows the whole, but the player clicks a part. The list must resolve the part to its
// entry for the slot, yet take the part and not the whole.
TEST_F(TaskList, APartOfAMultiObjectFliesToItsEntrysSlotAndFinishesWhenTheFlightEnds)
{
    auto part = add("shard_1");
    // A part that is not takeable cannot be listed under its own name, so "vase" is the only
    // entry.
    part->can_take = false;
    auto whole = std::make_shared<MultiFindable>("vase");
    whole->part_list = {part};
    scene->push_back_object(whole);
    auto made = attach_list();
    scene->on_update(0.1f);
    ASSERT_EQ(shown(), (Lines{"vase"}));
    click(part);
    EXPECT_TRUE(part->can_take) << "a part of a listed entry becomes takeable";
    ASSERT_EQ(effects.size(), 1u);
    auto flight = std::dynamic_pointer_cast<kv::TakeObjectRenderable>(effects[0]);
    EXPECT_EQ(flight->target_position().x, kv::flight_target({510, 605}, {80, 20}, {}, {}).position.x);
    // Removing the effect early counts as its end, so the take follows without waiting out the
    // animation.
    flight->remove();
    EXPECT_EQ(heard(), (Lines{"take_object:shard_1", "take_object_by_name:shard_1"}));
    // After its take, the part still resolves to the vase's entry.
    EXPECT_EQ(made->find_listed_entry(part.get()), whole);
}

// Two dishes exist and one is needed, so the task ends with an object left over. That makes it
// possible to check that a later take does not end the task again.
TEST_F(TaskList, TheEndOfTheTaskIsSentOnce)
{
    auto groups = std::make_shared<kv::ItemsByNameGroupManagerSceneObject>();
    scene->push_back_object(groups);
    auto cup = add("cup");
    cup->group_name = "dishes";
    auto spare = add("spare");
    spare->group_name = "dishes";
    levels->set("root/scenes/hall/collect_in_groups/by_name/dishes", "need_objects", "1");
    attach_list();
    send("enable_group", {{"name", "dishes"}});
    draws = {0};
    scene->on_update(0.1f);
    ASSERT_EQ(shown(), (Lines{"cup"}));
    // An instant take skips the flight. The object is removed at the next update, and that update
    // sends "taked" last.
    send("take_object", {{"name", "cup"}, {"instantly", "true"}});
    scene->on_update(0.1f);
    EXPECT_EQ(heard(), (Lines{"take_object:cup", "take_object_by_name:cup", "taked"}));
    // The spare, no longer needed, is taken by an action: nothing remains
    // still, and the end is not announced again.
    send("take_object", {{"name", "spare"}, {"instantly", "false"}});
    // The spare is not listed, so even without "instantly" its take needs no click and no flight.
    scene->on_update(0.1f);
    EXPECT_EQ(heard(), (Lines{"take_object:spare", "take_object_by_name:spare"}));
    // The cheat does not look at whether the end was already sent, and it needs no update.
    session.dispatcher().dispatch(logic::BaseAction(actions::cheat_start_next_scene));
    EXPECT_EQ(heard(), (Lines{"taked"})) << "the cheat announces it at once";
}

TEST_F(TaskList, ANotInstantTakeOfAListedObjectGoesThroughTheClick)
{
    auto cup = add("cup");
    attach_list();
    scene->on_update(0.1f);
    // For a listed object "false" behaves like a click: one effect and one statistics line. The
    // unknown "ghost" is skipped without stopping the rest.
    send("take_object", {{"name", "cup; ghost"}, {"instantly", "false"}});
    EXPECT_EQ(effects.size(), 1u);
    EXPECT_EQ(statistics.taken(), (Lines{"take_item_by_name&name=cup"}));
    // Without the parameter the whole action is ignored, so the cup just keeps flying.
    send("take_object", {{"name", "cup"}}); // "instantly" missing
    EXPECT_TRUE(heard().empty());
    // An instant take overrides the running flight and dispatches at once. The flight itself is
    // not removed, so its end must not take the cup a second time.
    send("take_object", {{"name", "cup"}, {"instantly", "true"}});
    EXPECT_EQ(heard(), (Lines{"take_object:cup", "take_object_by_name:cup"}));
    effects[0]->remove();
    EXPECT_TRUE(heard().empty()) << "the late flight finds the object taken";
}

TEST_F(TaskList, TaskContextsSwitchAndComeBackAcrossSaveAndLoad)
{
    add("a");
    add("b");
    add("x", "cellar");
    attach_list();
    // The single place goes to the pushed "b", although draw 0 would have picked "a".
    send("push_item_in_task", {{"name", "b"}});
    send("task_list_size", {{"size", "1"}});
    draws = {0};
    scene->on_update(0.1f);
    ASSERT_EQ(shown(), (Lines{"b"}));
    EXPECT_EQ(list->pushed_items().size(), 0u);
    // The window is full and no update follows, so "a" stays in the queue. This gives the context
    // both a shown and a pushed object to keep.
    send("push_item_in_task", {{"name", "a"}});
    // Switching puts the shown and pushed objects away under the old context's name at once. The
    // new context starts empty and is filled by the next update.
    send("set_task_context", {{"name", "cellar"}});
    EXPECT_TRUE(shown().empty());
    scene->on_update(0.1f);
    EXPECT_EQ(shown(), (Lines{"x"})) << "only the context's objects";

    const std::string bytes = saved_object(*list);
    auto loaded = std::make_shared<kv::NecessaryObjectsByNameSceneObject>();
    read(bytes, [&](talvo::io::IStream& s) { loaded->load(s); });
    // Saving the loaded list again must give the same bytes, which covers the stored context as
    // well as the current one.
    EXPECT_EQ(saved_object(*loaded), bytes) << "reads back to the same bytes";
    ASSERT_EQ(loaded->stored_contexts().count(""), 1u);
    EXPECT_EQ(kv::item_name(*loaded->stored_contexts().at("").shown.at(0)), "b");
    EXPECT_EQ(kv::item_name(*loaded->stored_contexts().at("").pushed.front()), "a");

    // Coming back restores the stored lists without an update, and the stored copy is then
    // dropped.
    send("set_task_context", {{"name", ""}});
    EXPECT_EQ(shown(), (Lines{"b"}));
    EXPECT_EQ(list->pushed_items().size(), 1u) << "exactly its shown and pushed objects";
    EXPECT_EQ(list->stored_contexts().count(""), 0u);
}

// Compares a saved list byte for byte with a record written by hand, so a change in field order,
// width or version shows up here.
TEST_F(TaskList, TheRecordHoldsEveryFieldInOrder)
{
    auto cup = add("cup");
    auto pot = add("pot");
    auto made = attach_list();
    send("task_list_size", {{"size", "1"}});
    send("push_item_in_task", {{"name", "pot"}});
    scene->on_update(0.1f);
    ASSERT_EQ(shown(), (Lines{"pot"}));
    click(pot);
    // The switch comes after the click on purpose. It moves the shown pot into the stored context
    // but leaves the flight with the list, so the pot occurs twice in the record: once in flight
    // and once in the stored context.
    send("set_task_context", {{"name", "attic"}});
    const std::string bytes = saved_object(*made);
    const std::string expected = written([&](talvo::io::OStream& s) {
        // The record version. The fields after the size flag exist only from version 1 on.
        s.write_uint32(1);
        s.write_uint32(0); // shown
        s.write_uint32(0); // pushed
        s.write_uint32(0); // taken
        s.write_uint32(1); // in flight
        reference(s, pot);
        // The done flag of the flight, 0 because the pot is still in the air.
        s.write_value(std::uint8_t{0});
        s.write_value(std::int32_t{1});
        s.write_value(std::uint8_t{0}); // size set by an action
        s.write_string("attic");
        s.write_uint32(1);
        s.write_string("");
        s.write_uint32(0);
        s.write_uint32(1);
        reference(s, pot);
        s.write_uint32(0);
        s.write_value(std::uint8_t{1}); // the interface modes leave it off screen
    });
    EXPECT_EQ(bytes, expected);

    // Every cut is refused; a huge count never reserves room.
    kv::NecessaryObjectsByNameSceneObject other;
    // Each length from 0 up to one byte short of the whole must throw. The same object is loaded
    // again after each failure, so a failed load must leave it usable for the next one.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(read(bytes.substr(0, cut), [&](talvo::io::IStream& s) { other.load(s); }), talvo::io::Failure) << cut;
    // The record claims 0x7FFFFFFF shown objects and holds none. The load must fail on the missing
    // data instead of allocating for the count first.
    EXPECT_THROW(read(std::string(Bytes().u32(1).u32(0x7FFFFFFF)), [&](talvo::io::IStream& s) { other.load(s); }),
                 talvo::io::Failure);
    // Version 0 stops after the size flag.
    read(std::string(Bytes().u32(0).u32(0).u32(0).u32(0).u32(0).i32(-1).u8(1)),
         [&](talvo::io::IStream& s) { other.load(s); });
    // This list is not attached to a scene, so the size reads back as the stored -1 and not as the
    // default of 4.
    EXPECT_EQ(other.list_size(), -1);
    EXPECT_TRUE(other.just_loaded());
}

TEST_F(TaskList, ObjectsInFlightAreSavedInTheOrderOfTheClicks)
{
    // Whatever the objects' addresses, the record lists them as clicked.
    for (const Lines& order : {Lines{"jar", "cup", "pot"}, Lines{"pot", "jar", "cup"}}) {
        // Neither order is alphabetical, and two different orders are tried, so sorting by name or
        // a lucky memory layout cannot pass both.
        SCOPED_TRACE(order.front());
        std::map<std::string, std::shared_ptr<Findable>> objects;
        for (const char* name : {"cup", "pot", "jar"})
            objects[name] = add(name);
        auto made = attach_list();
        scene->on_update(0.1f);
        for (const auto& name : order)
            click(objects[name]);
        auto loaded = std::make_shared<kv::NecessaryObjectsByNameSceneObject>();
        read(saved_object(*made), [&](talvo::io::IStream& s) { loaded->load(s); });
        Lines flying;
        for (const auto& [item, done] : loaded->items_in_flight())
            flying.push_back(std::dynamic_pointer_cast<Findable>(item)->name());
        EXPECT_EQ(flying, order);
        // Removing the list ends the three running flights and sends their takes. The call to
        // heard() at the end of the round throws those messages away.
        scene->remove_object(made.get());
        for (const auto& [name, object] : objects)
            scene->remove_object(object.get());
        list.reset();
        heard();
    }
}

// The timeline after loading: the first update skips the saved flights, the second takes both
// objects, and the third removes them and announces the end.
TEST_F(TaskList, ObjectsInFlightWhenSavedFinishAtTheSecondUpdateAfterLoading)
{
    auto cup = add("cup");
    auto pot = add("pot");
    auto made = attach_list();
    scene->on_update(0.1f);
    click(cup);
    click(pot);
    const std::string bytes = saved_object(*made);
    scene->remove_object(made.get());
    list.reset();
    heard(); // detaching ended both flights
    auto loaded = std::make_shared<kv::NecessaryObjectsByNameSceneObject>();
    read(bytes, [&](talvo::io::IStream& s) { loaded->load(s); });
    // The fixture's pointer now follows the loaded list in place of the saved one.
    list = loaded;
    EXPECT_EQ(loaded->items_in_flight().size(), 2u);
    // The loaded scene holds the objects the record refers to.
    scene->remove_object(cup.get());
    scene->remove_object(pot.get());
    // Loading made its own copies of the objects. These go into the scene in place of the
    // originals, because the loaded list works on the copies.
    for (const auto& item : loaded->shown_items())
        scene->push_back_object(item);
    scene->push_back_object(loaded);
    scene->on_update(0.1f);
    EXPECT_TRUE(heard().empty()) << "the first update skips them";
    EXPECT_EQ(loaded->entries_count(), 2u);
    scene->on_update(0.1f);
    // Four messages are two for each of the two objects.
    EXPECT_EQ(heard().size(), 4u) << "both taken at once, without a flight";
    EXPECT_EQ(loaded->entries_count(), 2u);
    scene->on_update(0.1f);
    EXPECT_EQ(loaded->entries_count(), 0u);
    EXPECT_EQ(heard(), (Lines{"taked"}));
}

// A record may list one object more than once. Its removal must clear all of its entries, as a
// remaining one would refer to an object that is gone.
TEST_F(TaskList, ATakenObjectLeavesEveryEntryItHad)
{
    auto cup = add("cup");
    auto made = attach_list();
    const std::string twice = written([&](talvo::io::OStream& s) {
        s.write_uint32(1);
        // The same cup is written as two shown entries and then once as taken, which marks it for
        // removal at the next update.
        s.write_uint32(2);
        reference(s, cup);
        reference(s, cup);
        s.write_uint32(0);
        s.write_uint32(1);
        reference(s, cup);
        s.write_uint32(0);
        // With size 0 the window is not filled again, so the count of 0 at the end comes from the
        // removal alone.
        s.write_value(std::int32_t{0}); // no refill
        s.write_value(std::uint8_t{0});
        s.write_string("");
        s.write_uint32(0);
        s.write_value(std::uint8_t{1});
    });
    read(twice, [&](talvo::io::IStream& s) { made->load(s); });
    ASSERT_EQ(made->entries_count(), 2u);
    scene->on_update(0.1f);
    EXPECT_EQ(made->entries_count(), 0u);
}

TEST_F(TaskList, DetachingEndsARunningFlightAtOnce)
{
    auto cup = add("cup");
    attach_list();
    scene->on_update(0.1f);
    click(cup);
    ASSERT_EQ(effects.size(), 1u);
    // Leaving the scene finishes the take instead of dropping it: the messages arrive inside this
    // call, without another update.
    scene->remove_object(list.get());
    EXPECT_TRUE(effects[0]->is_removed());
    EXPECT_EQ(heard(), (Lines{"take_object:cup", "take_object_by_name:cup"}));
    list.reset();
}

// The panel is on screen only while "item_by_name" is among the modes of the last switch.
TEST_F(TaskList, TheInterfaceModeAttachesAndDetachesThePanel)
{
    attach_list();
    EXPECT_TRUE(list->panel_detached());
    send("switch_interface_mode", {{"mode", "inventory; item_by_name"}});
    EXPECT_FALSE(list->panel_detached());
    send("switch_interface_mode", {{"mode", "inventory"}});
    EXPECT_TRUE(list->panel_detached());
    // The panel is detached from the start, but only the change from attached to detached counts,
    // so the total is 1.
    EXPECT_EQ(panel->detaches, 1);
    session.dispatcher().dispatch(logic::TextAction(actions::item_by_name_change_title, "vase"));
    EXPECT_EQ(panel->titles, (Lines{"vase"}));
}

TEST_F(TaskList, TheEditorOffersTheThreeControlLayers)
{
    core_test::TempFolder folder;
    core_test::write_file(folder / "common.xml", "<root/>");
    talvo::kiln::PropertyManagerSelecter managers;
    talvo::kiln::PropertyManagerSelecter::set_instance(&managers);
    managers.register_property_manager(talvo::kiln::common_property_manager_id, folder / "common.xml");
    // The registry has to exist before the list is attached, since attaching fills in the choices
    // that are looked up below.
    talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::create();
    attach_list();
    auto* layers = dynamic_cast<talvo::properties::StringListPropertyValueSelecter*>(
        registry->find("root/gui/items_by_name", "control_layer"));
    // Stops the test here if the property or its type is missing, as the loop below would use a
    // null pointer.
    ASSERT_NE(layers, nullptr);
    std::vector<std::string> offered;
    for (std::size_t i = 0; i < layers->count(); ++i)
        offered.emplace_back(layers->value(i));
    EXPECT_EQ(offered, (Lines{"below_interface", "interface", "above_interface"}));
    // The teardown runs in reverse: first the list, then the registry, then the managers.
    scene->remove_object(list.get());
    list.reset();
    talvo::kiln::PropertyValueSelecterRegistry::destroy();
    managers.close_all();
    // The selecter lives on this test's stack, so the global pointer must be cleared before it
    // goes out of scope.
    talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
}

TEST_F(TaskList, WithoutAPanelMakerTheListSaysThePanelIsNotBuilt)
{
    // The maker is set on the class and not on one list. With an empty maker, creating the panel
    // throws and does not return null.
    kv::NecessaryObjectsByNameSceneObject::set_panel_maker({});
    kv::NecessaryObjectsByNameSceneObject lone;
    EXPECT_THROW(lone.create_control(), kv::NotInstalled);
}

TEST_F(TaskList, LookupsFindTheScenesFindableObjects)
{
    auto cup = add("cup");
    // An object of another kind between the two findable ones: the collection skips it and keeps
    // the scene's order, and a search by its name finds nothing.
    scene->push_back_object(std::make_shared<Target>("plain"));
    auto pot = add("pot");
    EXPECT_EQ(kv::collect_findable_objects(*scene), (std::vector<std::shared_ptr<logic::BaseSceneObject>>{cup, pot}));
    EXPECT_EQ(kv::find_findable_object(*scene, "pot"), pot);
    EXPECT_EQ(kv::find_findable_object(*scene, "plain"), nullptr);
    EXPECT_TRUE(kv::items_by_name_remaining(*scene));
    attach_list();
    // No update has run since the list was attached, so even index 0 is out of range.
    EXPECT_THROW(list->entry_at(0), std::out_of_range);
}

} // namespace

} // namespace task_list_test
