// Showing and hiding scene objects: fades over fixed steps, shows and hides
// meeting each other, removals at the update after a fade-out, objects
// removed or freed mid-fade, leaving the game, and the saved record.

#include <gtest/gtest.h>

#include "game/world/services/ShowHideObjectManager.h"
#include "support/game/logic/logic_doubles.h"
#include "support/game/world/service_doubles.h"

namespace show_hide_test {

namespace {

using namespace servicetest;
using logictest::TestScene;

class ShowHide : public ::testing::Test {
protected:
    std::shared_ptr<Target> add(const std::string& name, bool with_picture = true)
    {
        auto object = std::make_shared<Target>(name, with_picture);
        scene.push_back_object(object);
        return object;
    }
    // The objects' controllers, then the manager.
    void step(float dt)
    {
        // The objects come first because their controllers end the fades. The manager's update
        // then sees the outcome, so a fade-out and the removal it asks for fit in one step.
        for (std::size_t i = 0; i < scene.object_count(); ++i)
            scene.object_at(i)->on_update(dt);
        manager.update(dt);
    }
    // Asks the object which scene it is in, so a removal shows even while the test still holds the
    // pointer.
    bool in_scene(const std::shared_ptr<Target>& object) const { return object->scene() == &scene; }

    TestScene scene{"hall"};
    kv::ShowHideObjectManager manager;
};

TEST_F(ShowHide, ShowsFromTheCurrentAlphaToTheObjectsAlpha)
{
    auto lamp = add("lamp");
    lamp->hide();
    manager.show(lamp, 0.0f);
    EXPECT_TRUE(lamp->shown());
    EXPECT_EQ(lamp->picture->alpha(), 1.0f) << "at once, with the object's alpha";

    auto vase = add("vase");
    vase->own_alpha = 0.5f;
    vase->hide();
    // The time is per whole alpha unit, as in the fade controller. Reaching the object's own alpha
    // of 0.5 therefore takes 0.5 s of the given second.
    manager.show(vase, 1.0f);
    EXPECT_TRUE(manager.is_showing(vase.get()));
    EXPECT_EQ(vase->picture->alpha(), 0.0f) << "a hidden object starts from 0";
    step(0.25f);
    EXPECT_EQ(vase->picture->alpha(), 0.25f);
    step(0.25f);
    EXPECT_EQ(vase->picture->alpha(), 0.5f);
    EXPECT_FALSE(manager.is_showing(vase.get())) << "the fade reached 0.5 after 0.5 s";

    auto bare = add("bare", false);
    // Set directly, as there is no picture to hide; show() must still turn this flag on.
    bare->is_visible = false;
    manager.show(bare, 1.0f);
    EXPECT_TRUE(bare->is_visible);
    EXPECT_FALSE(manager.is_showing(bare.get())) << "no picture: at once";
}

TEST_F(ShowHide, ShowsAndHidesMeetingEachOther)
{
    auto lamp = add("lamp");
    manager.hide(lamp, 1.0f, false);
    step(0.5f);
    EXPECT_EQ(lamp->picture->alpha(), 0.5f);
    // Replaces the fade-out, which was not meant to remove the lamp. Its alpha of 0.5 is kept as
    // the starting point.
    manager.show(lamp, 1.0f);
    EXPECT_FALSE(manager.is_hiding(lamp.get()));
    EXPECT_TRUE(manager.is_showing(lamp.get()));
    EXPECT_TRUE(lamp->shown());
    step(0.25f);
    EXPECT_EQ(lamp->picture->alpha(), 0.75f) << "the fade-in resumes from the current alpha";

    manager.hide(lamp, 1.0f, false);
    EXPECT_FALSE(manager.is_showing(lamp.get()));
    step(0.25f);
    EXPECT_EQ(lamp->picture->alpha(), 0.5f) << "the fade-out starts where the fade-in stopped";
    // Asks for removal this time, but the running fade-out keeps its own flag. That is why the
    // lamp is still in the scene at the end.
    manager.hide(lamp, 1.0f, true);
    EXPECT_FALSE(manager.removal_flag(lamp.get())) << "a second hide is ignored";
    // The alpha goes from 0.5 to 0. The object is then hidden and its picture set back to 1, so
    // the alpha alone does not tell whether it is hidden.
    step(0.5f);
    EXPECT_FALSE(lamp->shown());
    EXPECT_EQ(lamp->picture->alpha(), 1.0f) << "the picture is clean for the next show";
    EXPECT_TRUE(in_scene(lamp));
}

TEST_F(ShowHide, ObjectsFadingOutToLeaveGoAtTheNextUpdate)
{
    auto lamp = add("lamp");
    manager.hide(lamp, 1.0f, true);
    manager.show(lamp, 1.0f);
    EXPECT_TRUE(manager.is_hiding(lamp.get())) << "a show cannot stop a leaving object";
    // Calls the object's update alone, not step(), to see the moment between the end of the fade
    // and the manager's update.
    lamp->on_update(1.0f); // the fade ends inside the object's update
    EXPECT_TRUE(in_scene(lamp)) << "never inside the completion";
    EXPECT_EQ(manager.pending_removals_count(), 1u);
    // A time of 0 is enough: the removal waits for the next call, not for time to pass.
    manager.update(0.0f);
    EXPECT_FALSE(in_scene(lamp));

    struct Case {
        const char* what;
        float time;
        float alpha;
    };
    // Neither case has anything to fade, so the hiding is immediate, but the removal still waits
    // for the update as after a real fade.
    for (const Case& c : {Case{"no time", 0.0f, 1.0f}, Case{"already transparent", 1.0f, 0.0f}}) {
        auto vase = add("vase");
        vase->picture->set_alpha(c.alpha);
        manager.hide(vase, c.time, true);
        EXPECT_FALSE(vase->shown()) << c.what << ": hidden at once";
        EXPECT_TRUE(in_scene(vase)) << c.what << ": not before the update";
        manager.update(0.0f);
        EXPECT_FALSE(in_scene(vase)) << c.what;
    }
}

TEST_F(ShowHide, AnObjectRemovedOrFreedMidFadeIsForgotten)
{
    auto lamp = add("lamp");
    manager.hide(lamp, 1.0f, true);
    scene.remove_object(lamp.get());
    manager.forget_object(lamp.get()); // what the engine's scene does on removal
    EXPECT_FALSE(manager.is_hiding(lamp.get()));
    // Forgetting does not leave a half-faded object on view: it is hidden, and no removal is
    // queued for it.
    EXPECT_FALSE(lamp->shown());
    EXPECT_EQ(manager.pending_removals_count(), 0u);

    auto vase = add("vase");
    manager.show(vase, 1.0f);
    manager.hide(vase, 1.0f, true);
    // The test and the scene both let go of the vase. If the manager or the fade's completion
    // owned it, it would stay alive, in the second case through a ring of object, controller and
    // object.
    std::weak_ptr<Target> watch = vase;
    scene.remove_object(vase.get());
    vase.reset();
    EXPECT_TRUE(watch.expired()) << "the fade does not keep its object";
    // The object has been freed, so this update must neither reach for it nor queue it.
    manager.update(0.0f);
    EXPECT_EQ(manager.pending_removals_count(), 0u);
}

TEST_F(ShowHide, LeavingTheGameHidesTheFadingObjects)
{
    auto lamp = add("lamp");
    auto vase = add("vase");
    auto box = add("box");
    manager.hide(lamp, 1.0f, true);
    manager.hide(vase, 1.0f, false);
    manager.show(box, 1.0f);
    step(0.5f);
    // Cuts all three fades short. Both fade-outs end hidden and the fade-in ends shown, while the
    // lamp's removal is still left to the next update.
    manager.on_game_detached();
    EXPECT_FALSE(lamp->shown());
    EXPECT_FALSE(vase->shown());
    EXPECT_TRUE(box->shown());
    EXPECT_TRUE(in_scene(lamp));
    manager.update(0.0f);
    EXPECT_FALSE(in_scene(lamp));
    EXPECT_TRUE(in_scene(vase));
}

TEST_F(ShowHide, TheRecordCarriesFadeOutsAndPendingRemovals)
{
    auto lamp = add("lamp");
    auto vase = add("vase");
    auto box = add("box");
    auto jar = add("jar");
    // One object for each state: leaving, just hiding, showing, and hidden but waiting for
    // removal. The jar gets there at once because its time is 0.
    manager.hide(lamp, 1.0f, true);
    manager.hide(vase, 1.0f, false);
    manager.show(box, 1.0f);
    manager.hide(jar, 0.0f, true);
    const std::string bytes = saved(manager);
    // First the two fade-outs, each ending with its removal flag, then the list of pending
    // removals. The box appears in neither, as a running fade-in is not saved.
    EXPECT_EQ(bytes, written([&](talvo::io::OStream& s) {
                  s.write_value(std::int32_t{1});
                  s.write_uint32(2);
                  reference(s, lamp).write_value(std::int32_t{0});
                  s.write_value(std::uint8_t{1});
                  reference(s, vase).write_value(std::int32_t{0});
                  s.write_value(std::uint8_t{0});
                  s.write_uint32(1);
                  reference(s, jar);
              }));

    // Read back in a fresh stream: the fading objects come back hidden, the
    // flagged ones and the pending one wait for the first update.
    std::vector<std::shared_ptr<logic::BaseSceneObject>> kept;
    kv::ShowHideObjectManager loaded;
    read(bytes, [&](talvo::io::IStream& s) {
        loaded.load(s);
        // Keeps the loaded objects alive after the stream has gone, so they can be put into a
        // scene.
        for (const auto& held : s.held_objects())
            kept.push_back(std::dynamic_pointer_cast<logic::BaseSceneObject>(held));
    });
    ASSERT_EQ(kept.size(), 3u);
    TestScene restored{"hall"};
    for (const auto& object : kept)
        restored.push_back_object(object);
    for (const auto& object : kept) {
        const auto* target = dynamic_cast<Target*>(object.get());
        // Loading hides the two fading objects but leaves the pending jar as it came from the
        // stream.
        EXPECT_EQ(target->shown(), target->object_name == "jar") << target->object_name;
    }
    // The lamp, for its removal flag, and the jar. Both go at the update below, and the vase is
    // what remains.
    EXPECT_EQ(loaded.pending_removals_count(), 2u);
    EXPECT_FALSE(loaded.is_hiding(kept[0].get())) << "fades do not resume";
    loaded.update(0.0f);
    EXPECT_EQ(restored.object_count(), 1u);
    EXPECT_EQ(dynamic_cast<Target*>(restored.object_at(0).get())->object_name, "vase");

    // Version 0: one list of objects fading out, none to leave.
    kv::ShowHideObjectManager old;
    // Starts as true, so the check below can pass only if the callback ran and found the box
    // hidden.
    bool box_shown = true;
    read(written([&](talvo::io::OStream& s) {
             s.write_value(std::int32_t{0});
             s.write_uint32(1);
             reference(s, box);
         }),
         [&](talvo::io::IStream& s) {
             old.load(s);
             box_shown = dynamic_cast<Target&>(**s.held_objects().begin()).shown();
         });
    EXPECT_FALSE(box_shown);
    EXPECT_EQ(old.pending_removals_count(), 0u);

    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // A new manager for each length, so that whatever a failed load leaves behind cannot
        // affect the next one.
        kv::ShowHideObjectManager damaged;
        EXPECT_THROW(read(bytes.substr(0, cut), [&](talvo::io::IStream& s) { damaged.load(s); }), talvo::io::Failure) << cut;
    }
}

} // namespace

} // namespace show_hide_test
