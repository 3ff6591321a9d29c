// Triggers fired by their conditions or by name, once, removing themselves
// inside the scene's update; objects removing themselves and each other
// during one update (run under AddressSanitizer); dynamic chains advanced
// by clicks; the records of both.

#include <gtest/gtest.h>

#include "game/world/services/DynamicSceneObject.h"
#include "game/world/services/KeyHolderSceneObject.h"
#include "game/world/services/TriggerSceneObject.h"
#include "support/game/world/service_doubles.h"

namespace triggers_test {

namespace {

using namespace servicetest;
using Lines = std::vector<std::string>;

// The packet's own name carries the kind and its "name" property the target, the same two values
// the "stop_trigger" listener below reads back. custom("do_trigger", "b") shows up in taken() as
// "do_trigger:b".
kv::ActionPacket custom(const std::string& kind, const std::string& name)
{
    talvo::kiln_game::NamedProperties packet(kind);
    packet.set_string("name", name);
    return kv::ActionPacket(packet);
}

// The fixture puts a key holder into the live scene, so a test makes the "have_marks_1" condition
// hold by adding the "door" mark to it.
class Triggers : public LiveScene {
protected:
    void SetUp() override
    {
        LiveScene::SetUp();
        // The base set-up has to run first, since it provides the scene. The holder then counts
        // among the scene's objects, which matters to the count in the removal test.
        scene->push_back_object(marks);
    }
    // The returned pointer is an owner of its own, so a test that checks for freeing has to reset
    // it first.
    std::shared_ptr<kv::TriggerSceneObject> start(const std::string& name)
    {
        auto trigger = std::make_shared<kv::TriggerSceneObject>(name);
        scene->push_back_object(trigger);
        return trigger;
    }
    // Writes the node a trigger reads by its name. The action's target is the trigger's name too,
    // so "a" firing is recorded as "show_object:a" and the lines tell the triggers apart. The
    // "door" key is written whatever the conditions list says.
    void define(const std::string& name, const std::string& conditions)
    {
        const std::string node = "root/scenes/hall/triggers/" + name;
        levels->set(node + "/actions", "actions", "show_object_1");
        levels->set(node + "/actions/show_object_1", "name", name);
        levels->set(node + "/conditions", "conditions", conditions);
        levels->set(node + "/conditions/have_marks_1", "keys", "door");
    }
    // Asks the trigger and not the scene's list, so the caller must still own the trigger after it
    // has left.
    bool holds(const std::shared_ptr<kv::TriggerSceneObject>& trigger) const { return trigger->scene() == scene.get(); }

    std::shared_ptr<kv::KeyHolderSceneObject> marks = std::make_shared<kv::KeyHolderSceneObject>();
};

TEST_F(Triggers, FireOnceWhenTheirConditionsHoldOrTheyAreNamed)
{
    define("a", "have_marks_1");
    define("b", "have_marks_1");
    define("c", "");
    auto a = start("a");
    auto b = start("b");
    auto c = start("c");
    scene->on_update(0.1f);
    EXPECT_EQ(taken(), (Lines{"show_object:c"})) << "no conditions: the first update";
    EXPECT_FALSE(holds(c));
    EXPECT_TRUE(holds(a));

    // Dispatching marks the trigger as fired at once, but its actions wait for the next update.
    // That is why "show_object:b" comes after both "do_trigger" lines.
    session.dispatcher().dispatch(custom("do_trigger", "B"));
    session.dispatcher().dispatch(custom("do_trigger", "b"));
    EXPECT_TRUE(b->fired());
    EXPECT_FALSE(a->fired()) << "names are exact";
    scene->on_update(0.1f);
    EXPECT_EQ(taken(), (Lines{"do_trigger:B", "do_trigger:b", "show_object:b"}))
        << "named: fires though its conditions fail";

    scene->on_update(0.1f);
    EXPECT_TRUE(taken().empty());
    marks->add_mark("door");
    scene->on_update(0.1f);
    EXPECT_EQ(taken(), (Lines{"show_object:a"}));
    EXPECT_FALSE(holds(a));
    // The mark is still there and the condition still holds, so what stops a second
    // "show_object:a" is that the trigger has left the scene.
    scene->on_update(0.1f);
    EXPECT_TRUE(taken().empty()) << "once";
}

// No node is defined for "lost", so its action list is empty. It must leave without sending
// anything instead of waiting in the scene.
TEST_F(Triggers, ATriggerWithoutSettingsLeavesAtItsFirstUpdate)
{
    auto lost = start("lost");
    EXPECT_TRUE(lost->actions().empty());
    scene->on_update(0.1f);
    EXPECT_FALSE(holds(lost));
    EXPECT_TRUE(taken().empty());
}

// Removes itself, or the others, in its update.
class Remover : public Target {
public:
    using Target::Target;
    // The victims go first and the object itself last, because its own scene() is needed for the
    // second step and is gone after it. A victim that has been freed or has already left its scene
    // is skipped.
    void on_update(float) override
    {
        ++updates;
        for (const auto& other : victims)
            if (auto alive = other.lock(); alive && alive->scene())
                alive->scene()->remove_object(alive.get());
        if (self && scene())
            scene()->remove_object(this);
        name_after = object_name; // touches the object after its removal
    }
    // Weak pointers, so that being listed here does not keep an object alive and hide an early
    // release.
    std::vector<std::weak_ptr<logic::BaseSceneObject>> victims;
    bool self = false;
    int updates = 0;
    std::string name_after;
};

// The update order is first, t, second, third. The first removes itself, t is removed by its own
// action, and the second removes the third before its turn and then itself.
TEST_F(Triggers, OneUpdateSurvivesObjectsRemovingThemselvesAndEachOther)
{
    define("t", "");
    // Replaces the list written by define(); the "show_object_1" node from there still names "t".
    // Stopping comes first, so the second action runs when the trigger has already left the scene.
    levels->set("root/scenes/hall/triggers/t/actions", "actions", "stop_trigger_1; show_object_1");
    levels->set("root/scenes/hall/triggers/t/actions/stop_trigger_1", "name", "t");
    auto first = std::make_shared<Remover>("first");
    auto second = std::make_shared<Remover>("second");
    auto third = std::make_shared<Remover>("third");
    first->self = true;
    second->victims = {third};
    second->self = true;
    scene->push_back_object(first);
    auto trigger = start("t");
    scene->push_back_object(second);
    scene->push_back_object(third);
    // The scene's handling of "stop_trigger": the trigger leaves in the
    // middle of its own list.
    session.dispatcher().add_listener(talvo::kiln_game::actions::custom_action, [this](const logic::BaseAction& action) {
        const auto& packet = static_cast<const kv::ActionPacket&>(action).packet;
        std::string name;
        if (packet.name() == "stop_trigger" && packet.get_string("name", name))
            if (const auto found = kv::find_trigger_object(*scene, name))
                scene->remove_object(found.get());
    });
    // With the test's own pointers reset before the update, these watches expire as soon as the
    // scene lets go. The second and third keep their local owners because their counters are read
    // afterwards.
    std::weak_ptr<kv::TriggerSceneObject> watch = trigger;
    std::weak_ptr<Remover> gone = first;
    first.reset();
    trigger.reset();
    scene->on_update(0.1f);
    EXPECT_EQ(taken(), (Lines{"stop_trigger:t", "show_object:t"})) << "the whole list runs";
    EXPECT_TRUE(watch.expired()) << "freed once the update is over";
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(second->updates, 1);
    EXPECT_EQ(third->updates, 0) << "removed before its turn: skipped";
    EXPECT_EQ(second->name_after, "second");
    // Six objects before the update: these two, the trigger and three removers. The last four have
    // left.
    EXPECT_EQ(scene->object_count(), 2u) << "the input handler and the marks";
}

TEST_F(Triggers, TheRecordKeepsTheNameAndTheFiredFlag)
{
    kv::TriggerSceneObject trigger("door");
    session.dispatcher().dispatch(custom("do_trigger", "door")); // not listening: not live
    EXPECT_FALSE(trigger.fired());
    // Calling the handler directly skips the dispatcher, so a trigger outside a scene can be set
    // to fired before it is saved.
    trigger.on_action(custom("do_trigger", "door"));
    const std::string bytes = saved_object(trigger);
    // A record is a leading number, the name and a flag byte. With 1 in front the flag follows;
    // the record with 0 below ends at the name.
    EXPECT_EQ(bytes, std::string(Bytes().i32(1).str("door").u8(1)));
    kv::TriggerSceneObject loaded;
    load(loaded, bytes);
    EXPECT_EQ(loaded.trigger_name(), "door");
    EXPECT_TRUE(loaded.fired());
    // The same object was loaded as fired just before, so a record without the flag must clear it
    // and not leave the old value.
    load(loaded, Bytes().i32(0).str("old"));
    EXPECT_EQ(loaded.trigger_name(), "old");
    EXPECT_FALSE(loaded.fired());
    // Tries every shorter prefix, from no bytes at all up to a record that lacks just its last
    // byte.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(load(loaded, bytes.substr(0, cut)), talvo::io::Failure) << cut;
}

class Chains : public LiveScene {
protected:
    // The new parts are appended to the shared list, so parts[i] is the chain's element i as long
    // as a test calls this once.
    std::shared_ptr<kv::DynamicSceneObject> chain_of(int length, std::int32_t current = 0)
    {
        std::vector<std::shared_ptr<logic::BaseSceneObject>> chain;
        for (int i = 0; i < length; ++i) {
            parts.push_back(std::make_shared<enginetest::MaterialDouble>("part" + std::to_string(i), 0));
            chain.push_back(parts.back());
        }
        auto dynamic = std::make_shared<kv::DynamicSceneObject>();
        dynamic->set_chain(chain, current);
        return dynamic;
    }
    void click(const std::shared_ptr<logic::BaseSceneObject>& object)
    {
        session.dispatcher().dispatch(logic::ObjectAction(talvo::kiln_game::actions::click_material_object, object));
    }
    // The index is not checked and must be below the length given to chain_of().
    bool in_scene(int index) const { return parts[index]->scene() == scene.get(); }

    std::vector<std::shared_ptr<enginetest::MaterialDouble>> parts;
};

TEST_F(Chains, AClickOnTheShownObjectReplacesItByTheNext)
{
    auto dynamic = chain_of(3);
    // Adding the chain object also brings its current part into the scene, here part 0 of 0 to 2.
    scene->push_back_object(dynamic);
    EXPECT_TRUE(in_scene(0));
    click(parts[1]);
    EXPECT_EQ(dynamic->current(), 0) << "another object changes nothing";
    click(parts[0]);
    EXPECT_FALSE(in_scene(0));
    EXPECT_TRUE(in_scene(1));
    click(parts[1]);
    EXPECT_EQ(dynamic->current(), 2);
    // Position 2 is the end of a chain of three, so there is no next part and the click must
    // neither remove the part nor move the position.
    click(parts[2]);
    EXPECT_TRUE(in_scene(2)) << "the last one stays";
    EXPECT_EQ(dynamic->current(), 2);

    auto empty = std::make_shared<kv::DynamicSceneObject>();
    const std::size_t before = scene->object_count();
    scene->push_back_object(empty);
    EXPECT_EQ(scene->object_count(), before + 1) << "an empty chain adds nothing";
    // Sent while the empty chain is in the scene: a chain with no current part has to let a click
    // pass.
    click(parts[2]);
}

TEST_F(Chains, TheRecordKeepsTheChainAndItsPosition)
{
    auto dynamic = chain_of(2, 1);
    const std::string bytes = saved_object(*dynamic);
    // The expected body is a leading 0, the count 2, a reference to each part in chain order and
    // the position 1.
    EXPECT_EQ(bytes, written([&](talvo::io::OStream& s) {
                  s.write_value(std::int32_t{0});
                  s.write_uint32(2);
                  reference(s, parts[0]);
                  reference(s, parts[1]);
                  s.write_value(std::int32_t{1});
              }));
    kv::DynamicSceneObject loaded;
    load(loaded, bytes);
    EXPECT_EQ(loaded.chain().size(), 2u);
    EXPECT_EQ(loaded.current(), 1);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(load(loaded, bytes.substr(0, cut)), talvo::io::Failure) << cut;
}

} // namespace

} // namespace triggers_test
