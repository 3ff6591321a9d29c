// The scene's completion: completion keys with their stored actions, one
// update later each, "scene_complete" once (also across a save and load),
// keys arriving while others run; the item groups: needed and collected
// counts, "need_objects" and the whole-group switch, completion actions run
// once from a held copy, enabling and moving groups, and both records.

#include <gtest/gtest.h>

#include "game/world/services/CompleteConditionSceneObject.h"
#include "game/world/services/ItemsByNameGroupManagerSceneObject.h"
#include "support/game/world/service_doubles.h"

namespace completion_test {

namespace {

using namespace servicetest;
using Lines = std::vector<std::string>;
namespace actions = talvo::kiln_game::actions;

class Completion : public LiveScene {
protected:
    void SetUp() override
    {
        LiveScene::SetUp();
        // "scene_complete" goes into the same list as the other recorded actions. taken() returns
        // that list and empties it, so each check sees only what was sent since the previous one.
        session.dispatcher().add_listener(actions::scene_complete,
                                          [this](const logic::BaseAction&) { sent.push_back("scene_complete"); });
    }
    void arrive(const logic::ActionKey& key) { session.dispatcher().dispatch(logic::BaseAction(key)); }
    // Not yet in the scene: a test adds its keys first and then pushes the object, because a
    // condition with no keys completes at its first update.
    std::shared_ptr<kv::CompleteConditionSceneObject> condition = std::make_shared<kv::CompleteConditionSceneObject>();
};

TEST_F(Completion, ASceneWithoutTaskListsCompletesAtItsFirstUpdateOnce)
{
    scene->push_back_object(condition);
    scene->on_update(0.1f);
    // The second update shows that completion is sent once and not at every update while the key
    // list is empty.
    scene->on_update(0.1f);
    EXPECT_EQ(taken(), (Lines{"scene_complete"}));
}

TEST_F(Completion, EachKeyRunsItsStoredActionsAndTheSceneCompletesOneUpdateLater)
{
    // The stored actions of a key sit under its name. "actions" lists the entries, each entry
    // keeps its parameters in a set of its own, and the numeric ending is dropped, so
    // show_object_1 is sent as show_object.
    levels->set("root/scenes/hall/stored_actions/necessary_objects_by_name_taked", "actions", "show_object_1");
    levels->set("root/scenes/hall/stored_actions/necessary_objects_by_name_taked/show_object_1", "name", "door");
    condition->add_key(actions::necessary_objects_by_name_taked);
    // This key has no stored actions, so striking it off sends nothing and the later checks see
    // the completion alone.
    condition->add_key(actions::necessary_objects_by_type_taked);
    scene->push_back_object(condition);
    arrive(actions::necessary_objects_by_name_taked);
    arrive(actions::necessary_objects_by_name_taked);
    arrive(actions::necessary_objects_by_contour_taked); // not outstanding
    // Three arrivals leave one key: the repeated one is not stored twice, and the contour key was
    // never required.
    EXPECT_EQ(condition->arrived_keys().size(), 1u);
    scene->on_update(0.1f);
    EXPECT_EQ(taken(), (Lines{"show_object:door"}));
    arrive(actions::necessary_objects_by_name_taked);
    EXPECT_TRUE(condition->arrived_keys().empty()) << "struck off: ignored";
    // The name key is gone but the type key is still outstanding, so this update neither runs
    // actions nor completes the scene.
    scene->on_update(0.1f);
    EXPECT_TRUE(taken().empty());
    arrive(actions::necessary_objects_by_type_taked);
    scene->on_update(0.1f);
    EXPECT_TRUE(taken().empty()) << "never in the update that strikes the last key";
    scene->on_update(0.1f);
    EXPECT_EQ(taken(), (Lines{"scene_complete"}));
}

TEST_F(Completion, AKeyArrivingWhileStoredActionsRunIsKeptForTheNextUpdate)
{
    // "finish_types" has a meaning only for the listener below, which answers it by sending the
    // second key from inside the run of the first key's actions.
    levels->set("root/scenes/hall/stored_actions/necessary_objects_by_name_taked", "actions", "finish_types_1");
    levels->set("root/scenes/hall/stored_actions/necessary_objects_by_type_taked", "actions", "show_object_1");
    levels->set("root/scenes/hall/stored_actions/necessary_objects_by_type_taked/show_object_1", "name", "chest");
    // The stored action completes the second list at once.
    session.dispatcher().add_listener(actions::custom_action, [this](const logic::BaseAction& action) {
        // The listener hears every custom action, so it picks out the one by its name; otherwise
        // the later show_object would send the key again.
        if (static_cast<const kv::ActionPacket&>(action).packet.name() == "finish_types")
            arrive(actions::necessary_objects_by_type_taked);
    });
    condition->add_key(actions::necessary_objects_by_name_taked);
    condition->add_key(actions::necessary_objects_by_type_taked);
    scene->push_back_object(condition);
    arrive(actions::necessary_objects_by_name_taked);
    scene->on_update(0.1f);
    EXPECT_EQ(taken(), (Lines{"finish_types"}));
    // Only the new key is left. Emptying the whole list after the run would have lost it, and the
    // scene would never complete.
    EXPECT_EQ(condition->arrived_keys(), (std::vector<logic::ActionKey>{actions::necessary_objects_by_type_taked}));
    // The kept key takes the normal path: this update runs its actions and strikes it off, and the
    // one after that completes the scene.
    scene->on_update(0.1f);
    EXPECT_EQ(taken(), (Lines{"show_object:chest"}));
    scene->on_update(0.1f);
    EXPECT_EQ(taken(), (Lines{"scene_complete"})) << "no key lost: the scene completes";
}

TEST_F(Completion, TheRecordKeepsTheKeysAndWhetherTheSceneWasComplete)
{
    condition->add_key(actions::necessary_objects_by_name_taked);
    condition->add_key(actions::necessary_objects_by_type_taked);
    scene->push_back_object(condition);
    arrive(actions::necessary_objects_by_type_taked);
    // The outstanding keys are written first, then the arrived ones, each list led by its count.
    // The type key is in both, since an arrived key is struck off only at the next update.
    const std::string bytes = saved_object(*condition);
    EXPECT_EQ(bytes, std::string(Bytes()
                                     .i32(0)
                                     .u32(2)
                                     .i32(0)
                                     .str("necessary_objects_by_name_taked")
                                     .i32(0)
                                     .str("necessary_objects_by_type_taked")
                                     .u32(1)
                                     .i32(0)
                                     .str("necessary_objects_by_type_taked")));
    // Saved between a key's arrival and the update: handled after the load.
    scene->remove_object(condition.get());
    auto loaded = std::make_shared<kv::CompleteConditionSceneObject>();
    load(*loaded, bytes);
    scene->push_back_object(loaded);
    scene->on_update(0.1f);
    EXPECT_EQ(loaded->required_keys(), (std::vector<logic::ActionKey>{actions::necessary_objects_by_name_taked}));
    arrive(actions::necessary_objects_by_name_taked);
    // Two updates are needed: the first strikes off the last key, the second sends the completion.
    scene->on_update(0.1f);
    scene->on_update(0.1f);
    EXPECT_EQ(taken(), (Lines{"scene_complete"}));

    // A completed scene writes its empty list in the long form and is not
    // completed again after a load.
    const std::string done = saved_object(*loaded);
    // Both forms hold no keys, but here the first list starts with 0xFFFFFFFE and its count of 0
    // follows. That difference is how a load tells a completed scene from one that has yet to
    // complete.
    EXPECT_EQ(done, std::string(Bytes().i32(0).u32(0xFFFFFFFE).u32(0).u32(0)));
    scene->remove_object(loaded.get());
    auto again = std::make_shared<kv::CompleteConditionSceneObject>();
    load(*again, done);
    EXPECT_TRUE(again->completed());
    scene->push_back_object(again);
    scene->on_update(0.1f);
    EXPECT_TRUE(taken().empty());
    // The plain empty form is a scene that has not completed yet.
    kv::CompleteConditionSceneObject fresh;
    load(fresh, Bytes().i32(0).u32(0).u32(0));
    EXPECT_FALSE(fresh.completed());
    // Every shorter piece of the record, from no bytes to all but the last, has to throw, so a
    // record cut at any point is never taken for a whole one.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(load(fresh, bytes.substr(0, cut)), talvo::io::Failure) << cut;
}

// An item of the find-by-name list as the group manager sees it.
class Item : public Target, public kv::ItemByNameSceneObjectFace, public kv::ItemByNameGroupFace {
public:
    // Joins a scene target with the two faces of a named item. A function inherited from Target
    // does not override the same function of another base class, so the overrides below forward to
    // Target by hand.
    Item(std::string name, std::string group) : Target(std::move(name)), group_(std::move(group)) {}
    const std::string& name() const override { return object_name; }
    std::int32_t deep_level() const override { return 0; }
    int render_layer() const override { return 0; }
    bool visible() const override { return is_visible; }
    bool shown() const override { return Target::shown(); }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return picture; }
    Kiln::IntPoint rounded_position() const override { return Target::rounded_position(); }
    const std::string& state_name() const override { return object_name; }
    const std::vector<std::string>& dependencies() const override { return none_; }
    const std::string& group() const override { return group_; }
    // The group can be changed after construction, which the action that moves items between
    // groups relies on.
    void set_group(const std::string& group) override { group_ = group; }

private:
    std::string group_;
    std::vector<std::string> none_;
};

class Groups : public LiveScene {
protected:
    void SetUp() override
    {
        LiveScene::SetUp();
        // The manager enters the scene before the items do. Adding items does not count them yet;
        // the needed counts are filled by rebuild() or by an update.
        scene->push_back_object(groups);
    }
    void TearDown() override
    {
        // The configuration is shared beyond this fixture and one test turns the switch on. Left
        // on, it would make later tests need whole groups.
        talvo::kiln::app_config().set_value("debug/@collect_whole_group", false);
        talvo::kiln::app_config().sync_values();
        LiveScene::TearDown();
    }
    std::shared_ptr<Item> add(const std::string& name, const std::string& group)
    {
        auto item = std::make_shared<Item>(name, group);
        scene->push_back_object(item);
        return item;
    }
    void take(const std::shared_ptr<Item>& item)
    {
        // The action is sent while the item is still in the scene, and then the item is removed.
        // After that a rebuild finds it only among the collected ones and does not count it twice.
        session.dispatcher().dispatch(logic::ObjectAction(actions::take_object_by_name, item));
        scene->remove_object(item.get());
    }
    void send(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& parameters)
    {
        talvo::kiln_game::NamedProperties packet(kind);
        for (const auto& [key, value] : parameters)
            packet.set_string(key, value);
        session.dispatcher().dispatch(kv::ActionPacket(packet));
    }
    void on_complete(const std::string& group, const std::string& actions)
    {
        // Only the list of entries is written here; the parameters of an entry go under the same
        // path and are set by the test that needs them.
        levels->set("root/scenes/hall/stored_actions/on_group_complete/" + group, "actions", actions);
    }

    std::shared_ptr<kv::ItemsByNameGroupManagerSceneObject> groups =
        std::make_shared<kv::ItemsByNameGroupManagerSceneObject>();
};

TEST_F(Groups, AGroupCompletesOnceWhenItsNeededItemsAreTaken)
{
    struct Case {
        // This text is also the name of the group, so each case has its own settings, counts and
        // completion.
        const char* what;
        bool whole_group;
        std::int32_t needed;
        int completes_at; // takes
    };
    const Case cases[] = {{"need_objects 3", false, 3, 3}, {"the whole-group switch", true, 5, 5}};
    for (const Case& c : cases) {
        talvo::kiln::app_config().set_value("debug/@collect_whole_group", c.whole_group);
        talvo::kiln::app_config().sync_values();
        // need_objects is 3 in both cases. In the second the switch overrides it, and all five
        // items are needed.
        levels->set("root/scenes/hall/collect_in_groups/by_name/" + std::string(c.what), "need_objects", "3");
        on_complete(c.what, "show_object_1");
        levels->set("root/scenes/hall/stored_actions/on_group_complete/" + std::string(c.what) + "/show_object_1", "name",
                    "prize");
        std::vector<std::shared_ptr<Item>> items;
        for (int i = 0; i < 5; ++i)
            items.push_back(add("item" + std::to_string(i), c.what));
        groups->rebuild();
        EXPECT_EQ(groups->needed_count(c.what), c.needed) << c.what;
        taken();
        for (int i = 0; i < 5; ++i) {
            take(items[i]);
            EXPECT_EQ(groups->group_collected(c.what), i + 1 >= c.completes_at) << c.what << " " << i;
            // With three needed, the third take sends the actions. The fourth and fifth still find
            // the group collected but send nothing more.
            EXPECT_EQ(taken(), (i + 1 == c.completes_at ? Lines{"show_object:prize"} : Lines{})) << c.what << " " << i;
        }
        // Items taken beyond the needed number are counted too: 5 collected against 3 needed in
        // the first case.
        EXPECT_EQ(groups->collected_count(c.what), 5) << c.what;
    }
}

TEST_F(Groups, QueriesEnablingAndMovingItems)
{
    // An unknown name gives 0 needed and 0 collected, and that is not a collected group, although
    // one collected item with none needed is, as the late item shows below.
    EXPECT_FALSE(groups->group_collected("none"));
    EXPECT_EQ(groups->needed_count("none"), 0);
    EXPECT_EQ(groups->collected_count("none"), 0);
    send("enable_group", {{"name", "empty"}});
    // Without a name the action enables nothing, so the count of enabled groups stays at one. The
    // group "empty" has no items and can be enabled all the same.
    send("enable_group", {});
    EXPECT_TRUE(groups->group_enabled("empty"));
    EXPECT_TRUE(groups->tracks_group("empty"));
    EXPECT_EQ(groups->enabled_groups().size(), 1u);

    auto late = add("late", "later");
    // No rebuild has run since the item was added, so its group has 1 collected and 0 needed.
    take(late);
    EXPECT_TRUE(groups->group_collected("later")) << "collected but never needed counts as collected";

    auto a = add("a", "g");
    auto b = add("b", "g");
    auto c = add("c", "done");
    groups->rebuild();
    take(c);
    EXPECT_TRUE(groups->completed_groups().count("done"));
    // Set only after the group has completed, so a second run for it would show up as a recorded
    // show_object.
    on_complete("done", "show_object_1");
    // No item is called "nobody"; that name is passed over and a is still moved. The counts follow
    // at once, without an update: g drops from 2 to 1.
    send("item_by_name_change_group", {{"items", "a; nobody"}, {"group_name", "done"}});
    EXPECT_EQ(a->group(), "done");
    EXPECT_EQ(groups->needed_count("done"), 2) << "the moved item and the one taken";
    EXPECT_EQ(groups->needed_count("g"), 1);
    taken();
    take(a);
    EXPECT_TRUE(taken().empty()) << "a completed group runs its actions once";
    send("item_by_name_change_group", {{"items", "b"}});
    EXPECT_EQ(b->group(), "g") << "no group_name: nothing";
}

TEST_F(Groups, CompletionActionsThatMoveItemsRunToTheirEnd)
{
    auto a = add("a", "g");
    add("b", "h");
    // The move comes first on purpose: it brings on the rebuild while show_object is still waiting
    // to run, which it must do even though the group's data has changed meanwhile.
    on_complete("g", "item_by_name_change_group_1; show_object_1");
    levels->set("root/scenes/hall/stored_actions/on_group_complete/g/item_by_name_change_group_1", "items", "b");
    levels->set("root/scenes/hall/stored_actions/on_group_complete/g/item_by_name_change_group_1", "group_name", "g");
    levels->set("root/scenes/hall/stored_actions/on_group_complete/g/show_object_1", "name", "prize");
    // The update counts one needed item in g, so taking a completes the group.
    scene->on_update(0.1f);
    taken();
    take(a); // the rebuild inside the run replaces the group's record
    EXPECT_EQ(taken(), (Lines{"item_by_name_change_group", "show_object:prize"}));
    // The group stays completed although b, which nobody has taken, now belongs to it.
    EXPECT_TRUE(groups->completed_groups().count("g"));
}

TEST_F(Groups, TheRecordKeepsProgressAndTheRebuildCountsTakenItemsAgain)
{
    std::vector<std::shared_ptr<Item>> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(add("item" + std::to_string(i), "g"));
    send("enable_group", {{"name", "g"}});
    scene->on_update(0.1f);
    take(items[0]);
    take(items[1]);
    const std::string bytes = saved_object(*groups);
    // The needed count is not written. Only g as an enabled group and its 2 collected items are
    // there, followed by an empty list.
    EXPECT_EQ(bytes, std::string(Bytes().i32(0).u32(1).str("g").u32(1).str("g").i32(2).u32(0)));
    scene->remove_object(groups.get());
    auto loaded = std::make_shared<kv::ItemsByNameGroupManagerSceneObject>();
    load(*loaded, bytes);
    scene->push_back_object(loaded);
    // The first update after the load works out the needed count again. Counting only the items
    // still in the scene would give 3 and forget the two already taken.
    scene->on_update(0.1f);
    EXPECT_EQ(loaded->needed_count("g"), 5) << "three in the scene and two collected";
    EXPECT_TRUE(loaded->group_enabled("g"));
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(load(*loaded, bytes.substr(0, cut)), talvo::io::Failure) << cut;
}

} // namespace

} // namespace completion_test
