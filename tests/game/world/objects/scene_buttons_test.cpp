// Scene buttons and objects carried in hand: the button's pictures and its
// release over itself, the carried object's decision at the release over
// its targets by picture overlap, and their saved records.

#include <gtest/gtest.h>

#include "game/logic/ActionDispatcher.h"
#include "game/world/objects/ButtonSceneObject.h"
#include "game/world/objects/ObjectInHandSceneObject.h"
#include "support/game/world/objects_fixture.h"

namespace scene_buttons_test {

namespace {

using namespace objectstest;
namespace math = talvo::math;
using kv::ButtonSceneObject;
using kv::ObjectInHandSceneObject;

// The top byte of argb is the alpha, which decides whether a pixel counts for an overlap. The
// colours matter little, since the tests compare pictures by pointer and not by content.
std::shared_ptr<Kiln::MemoryImage> filled(int width, int height, std::uint32_t argb)
{
    return a3d_scene::texture(width, height, argb);
}

// Gives one button, "lever", a picture for each of its three looks. Its own actions and its
// announcement both end up in the sent list, so a test can check their order as well as their
// presence.
class Buttons : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        pictures->images["lever"] = normal;
        // The hover and pressed pictures are looked up in the buttons folder by the object's name
        // plus a suffix, while the normal one goes by the bare name.
        pictures->images["buttons/lever_active"] = active;
        pictures->images["buttons/lever_selected"] = selected;
        set_value(path_of("lever") + "/button/actions", "actions", "set_mark");
        set_value(path_of("lever"), "position", "10; 10");
        opened = std::make_unique<logic::PacketActionRegistrator>(&session.dispatcher());
        // Writes the announcement into the same list as the ordinary actions, with an "open:"
        // prefix to tell it apart.
        opened->add(actions::game_button_open, [this](const logic::BaseAction& action) {
            sent.push_back("open:" + static_cast<const logic::TextAction&>(action).text);
        });
    }
    void TearDown() override
    {
        // Goes before the base TearDown because it was built on the session's dispatcher and its
        // callback captures this fixture.
        opened.reset();
        ObjectsFixture::TearDown();
    }
    // The cast is unchecked, so the button must already have a renderable of this type.
    std::shared_ptr<Kiln::Image> shown(const ButtonSceneObject& button)
    {
        return static_cast<kv::SceneObjectRenderable&>(*button.renderable()).image();
    }

    std::shared_ptr<Kiln::MemoryImage> normal = filled(10, 10, 0xFF000001u);
    std::shared_ptr<Kiln::MemoryImage> active = filled(10, 10, 0xFF000002u);
    std::shared_ptr<Kiln::MemoryImage> selected = filled(10, 10, 0xFF000003u);
    std::unique_ptr<logic::PacketActionRegistrator> opened;
};

// Follows two independent states, the pointer being over the button and the press. Pictures alone
// don't show the press, because a pressed button that the pointer has left looks normal.
TEST_F(Buttons, ActsOnlyWhenReleasedOverItselfAfterAPress)
{
    auto lever = add(std::make_shared<ButtonSceneObject>("lever", 1));
    ASSERT_EQ(lever->actions().size(), 1u);
    // The lever stands at 10; 10 with a 10 x 10 picture, so 12, 12 falls inside it and 40, 40 well
    // outside.
    const math::Point2<int> on{12, 12};
    const math::Point2<int> off{40, 40};

    lever->on_over();
    EXPECT_EQ(shown(*lever), active);
    lever->click();
    EXPECT_EQ(shown(*lever), selected);
    // Leaving changes the picture but keeps the press, which is why coming back shows the selected
    // picture and not the active one.
    lever->on_leave();
    EXPECT_EQ(shown(*lever), normal);
    lever->on_over();
    EXPECT_EQ(shown(*lever), selected) << "still pressed";
    // Drops anything recorded while pressing and hovering, so that the check below sees the
    // release alone.
    sent.clear();
    lever->on_lb_up(on);
    // The announcement comes before the button's own actions.
    EXPECT_EQ(sent, (std::vector<std::string>{"open:lever", "set_mark"}));
    EXPECT_EQ(shown(*lever), active);
    EXPECT_FALSE(lever->pressed());

    // Pressed, moved off, released: nothing.
    lever->click();
    sent.clear();
    lever->on_lb_up(off);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(shown(*lever), normal);

    // Released over it without a press on it: nothing.
    lever->on_lb_up(on);
    // The release outside has already ended the press, so this one finds none to complete. The
    // active picture still appears because the pointer is over the button.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(shown(*lever), active);
}

TEST_F(Buttons, MissingPicturesFallBackAndTheRecordKeepsNoPress)
{
    // Erased before the button is made, so a press finds no selected picture and the normal one
    // stays.
    pictures->images.erase("buttons/lever_selected");
    auto lever = add(std::make_shared<ButtonSceneObject>("lever", 1));
    lever->click();
    EXPECT_EQ(shown(*lever), normal);

    const std::string bytes = saved(*lever);
    ASSERT_GE(bytes.size(), 4u);
    // The button is pressed when saved, yet the leading word is zero. The explicit length is
    // needed because a plain literal would end at its first zero byte.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\0\0", 4));
    ButtonSceneObject loaded;
    ASSERT_TRUE(load(loaded, bytes));
    EXPECT_FALSE(loaded.pressed());
    EXPECT_EQ(loaded.name(), "lever");
    // Saving the loaded button again must give identical bytes, which catches a field that is
    // written but not read back.
    EXPECT_EQ(saved(loaded), bytes);
}

// A key carried to a lock and a door.
class CarriedObjects : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        pictures->images["key"] = filled(4, 4, 0xFF000000u);
        pictures->images["lock"] = filled(4, 4, 0xFF000000u);
        pictures->images["door"] = filled(4, 4, 0xFF000000u);
        // Each target and fallback gets its own action, so the recorded names tell which branch
        // the release took. The any_click entry runs after the chosen one in every case, hence the
        // "show_object" at the end of each expected list.
        set_value(path_of("key") + "/use_on_objects", "objects", "lock; door");
        set_value(path_of("key") + "/use_on_objects/lock", "actions", "set_mark");
        set_value(path_of("key") + "/use_on_objects/door", "actions", "play_sound");
        set_value(path_of("key") + "/use_on_objects/default", "actions", "reset_mark");
        set_value(path_of("key") + "/use_on_objects/any_click", "actions", "show_object");
    }
    // The settings are written before the object is made and added, so it starts with its position
    // and level in place.
    std::shared_ptr<kv::MaterialSceneObject> target(const std::string& name, int deep_level, const char* position)
    {
        set_value(path_of(name), "position", position);
        set_value(path_of(name), "deep_level", std::to_string(deep_level));
        return add(std::make_shared<kv::MaterialSceneObject>(name, deep_level));
    }
    // At the default position the 4 x 4 key covers pixels 0 to 3 on both axes. A target at 2; 2
    // therefore shares a 2 x 2 patch with it, and one at 20; 2 shares nothing.
    std::shared_ptr<ObjectInHandSceneObject> key(const char* position = "0; 0")
    {
        set_value(path_of("key"), "position", position);
        return add(std::make_shared<ObjectInHandSceneObject>("key", 9));
    }
    // What the release ran, and whether the key left the hand.
    std::pair<std::vector<std::string>, bool> release(ObjectInHandSceneObject& object)
    {
        sent.clear();
        // True means the key leaves the hand; a keep_in_hand setting on the chosen entry turns it
        // to false.
        const bool leaves = object.use_on_objects();
        return {sent, leaves};
    }
};

// Checks that the deep level picks among overlapped targets and the name settles a tie. In the tie
// the door overlaps more pixels (3 x 3 against 2 x 2) and stands last in the objects list, yet the
// lock wins, so neither area nor list order decides.
TEST_F(CarriedObjects, TheTopMostOverlappedTargetDecides)
{
    using Result = std::pair<std::vector<std::string>, bool>;
    struct Case {
        int lock_level, door_level;
        const char* lock_at;
        const char* door_at;
        Result result;
        const char* what;
    };
    const Case cases[] = {
        {5, 3, "2; 2", "1; 1", {{"set_mark", "show_object"}, true}, "the higher deep level"},
        {3, 5, "2; 2", "1; 1", {{"play_sound", "show_object"}, true}, "the door is higher"},
        {4, 4, "2; 2", "1; 1", {{"set_mark", "show_object"}, true}, "equal levels: the later name"},
        {5, 3, "20; 2", "1; 1", {{"play_sound", "show_object"}, true}, "only the door is touched"},
        {5, 3, "20; 2", "30; 1", {{"reset_mark", "show_object"}, true}, "nothing touched: default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto lock = target("lock", c.lock_level, c.lock_at);
        auto door = target("door", c.door_level, c.door_at);
        auto carried = key();
        EXPECT_EQ(release(*carried), c.result);
        // The next case reuses the same names, so this one's objects must leave the hall first.
        // The casts give the three different pointer types one common base for the list.
        for (auto* gone :
             {static_cast<logic::BaseSceneObject*>(lock.get()), static_cast<logic::BaseSceneObject*>(door.get()),
              static_cast<logic::BaseSceneObject*>(carried.get())})
            hall->remove_object(gone);
    }
}

TEST_F(CarriedObjects, KeepInHandHiddenTargetsAndFaintPixels)
{
    // Set for the lock and the default entry but not for the door, so the last release below
    // returns true.
    set_value(path_of("key") + "/use_on_objects/lock", "keep_in_hand", "true");
    set_value(path_of("key") + "/use_on_objects/default", "keep_in_hand", "true");
    // The door's pixels have alpha 7: never an overlap.
    pictures->images["door"] = filled(4, 4, 0x07000000u);
    auto lock = target("lock", 5, "2; 2");
    // The door is above the lock and would win by level, so a result from the lock proves that the
    // faint door was passed over.
    auto door = target("door", 6, "1; 1");
    auto carried = key();
    EXPECT_EQ(release(*carried), (std::pair<std::vector<std::string>, bool>{{"set_mark", "show_object"}, false}));
    // With the lock hidden and the door too faint, no target is left and the default entry runs,
    // with its own keep_in_hand.
    lock->hide();
    EXPECT_EQ(release(*carried), (std::pair<std::vector<std::string>, bool>{{"reset_mark", "show_object"}, false}));
    // Alpha 8 counts.
    pictures->images["door"] = filled(4, 4, 0x08000000u);
    // The old door is replaced by one made after the picture changed. The lock is still hidden, so
    // the door is the only candidate.
    hall->remove_object(door.get());
    target("door", 6, "1; 1");
    EXPECT_EQ(release(*carried), (std::pair<std::vector<std::string>, bool>{{"play_sound", "show_object"}, true}));
}

// The same key is released twice, so a target name that was not found the first time must not be
// remembered as missing.
TEST_F(CarriedObjects, ATargetAddedAfterTheFirstLookUpIsSeen)
{
    auto carried = key();
    EXPECT_EQ(release(*carried).first, (std::vector<std::string>{"reset_mark", "show_object"}));
    target("lock", 5, "1; 1");
    EXPECT_EQ(release(*carried).first, (std::vector<std::string>{"set_mark", "show_object"}));
}

TEST_F(CarriedObjects, ConditionsCursorAndRecords)
{
    set_value(path_of("key") + "/cant_take_actions", "actions", "play_sound");
    auto carried = key();
    EXPECT_TRUE(carried->can_take());
    // The qualified call bypasses the override, so this compares the key's cursor with the one the
    // base class would give.
    EXPECT_EQ(carried->cursor(), carried->MaterialSceneObject::cursor());
    std::vector<std::string> names;
    carried->target_names(names);
    // The names come in alphabetical order, and the any_click and default entries are listed
    // beside the real targets.
    EXPECT_EQ(names, (std::vector<std::string>{"any_click", "default", "door", "lock"}));
    EXPECT_EQ(carried->can_take_packet().properties().at("conditions_prop_base"), path_of("key") + "/can_take");
    sent.clear();
    EXPECT_TRUE(carried->run_cant_take_actions());
    EXPECT_EQ(sent, (std::vector<std::string>{"play_sound"}));

    // The record: version 1, the material record, the packet and the
    // targets; loading it back gives the same bytes.
    const std::string bytes = saved(*carried);
    // The length is given because the version word contains zero bytes.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\1\0\0\0", 4));
    ObjectInHandSceneObject loaded;
    ASSERT_TRUE(load(loaded, bytes));
    EXPECT_EQ(loaded.targets().size(), 4u);
    EXPECT_EQ(loaded.targets().at("lock")->actions.size(), 1u);
    EXPECT_EQ(saved(loaded), bytes);

    // A version-0 record ends after the material record.
    kv::MaterialSceneObject plain("key", 9);
    // A plain material object with the same name and level supplies the body that an old record
    // would hold.
    const std::string material = saved(plain);
    ObjectInHandSceneObject old;
    ASSERT_TRUE(load(old, std::string("\0\0\0\0", 4) + material));
    EXPECT_TRUE(old.targets().empty());
    // A damaged record stops without throwing.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        ObjectInHandSceneObject partial;
        load(partial, bytes.substr(0, cut));
    }
}

} // namespace

} // namespace scene_buttons_test
