// Material scene objects: the hit test through the input mask, the state's
// action lists on over, leave and click, the contour highlight fading in
// and out, blinks, and the saved body with its version gates.

#include <gtest/gtest.h>

#include <cmath>

#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/ImageEffects.h"
#include "support/game/world/objects_fixture.h"

namespace material_object_test {

namespace {

using namespace objectstest;
using kv::MaterialSceneObject;

// A width x height picture, opaque except where clear says otherwise.
std::shared_ptr<Kiln::MemoryImage> mask(int width, int height, const std::function<bool(int, int)>& clear = {})
{
    // An empty std::function tests false, so without a clear argument each pixel is opaque. Where
    // clear returns true the pixel has alpha 0 and only its colour is left.
    return a3d_scene::texture(width, height, [&](int x, int y) { return clear && clear(x, y) ? 0x00FFFFFFu : 0xFF000000u; });
}

class MaterialObjects : public ObjectsFixture {
protected:
    std::shared_ptr<MaterialSceneObject> door(const std::string& name = "door")
    {
        pictures->images[name] = solid(10, 10);
        return add(std::make_shared<MaterialSceneObject>(name, 1));
    }
};

TEST_F(MaterialObjects, HitTestThroughTheMask)
{
    // A 4 x 3 mask, its pixel (1, 1) transparent, 10 pixels right of the
    // object at (20, 30).
    pictures->images["inputs/door_input"] = mask(4, 3, [](int x, int y) { return x == 1 && y == 1; });
    // The mask starts at 20 + 10 = 30 across and 30 + 0 = 30 down. Being 4 x 3, it covers x 30 to
    // 33 and y 30 to 32, so 34 and 33 are already outside, and the point (31, 31) falls on the
    // clear pixel (1, 1).
    set_value(path_of("door"), "position", "20; 30");
    set_value(path_of("door"), "input_offset", "10; 0");
    auto object = door();
    ASSERT_TRUE(object->input_mask());
    struct Case {
        int x, y;
        bool hit;
        const char* what;
    };
    const Case cases[] = {
        {30, 30, true, "top-left pixel"},       {33, 32, true, "bottom-right pixel"},
        {34, 30, false, "right edge"},          {30, 33, false, "bottom edge"},
        {29, 30, false, "left of the mask"},    {30, 29, false, "above the mask"},
        {31, 31, false, "a transparent pixel"}, {20, 30, false, "the picture without mask"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(object->inside({c.x, c.y}), c.hit) << c.what;

    // Rotated a quarter turn about the object's position: the point is
    // turned back before the mask is asked.
    object->set_angle(3.14159265f / 2.0f, {0.0f, 0.0f});
    // Point (20, 43) lies (0, 13) from the position and turns back to (13, 0). Less the offset of
    // 10 that is mask pixel (3, 0), a hit, while (20, 44) gives column 4, just past the edge. The
    // old corner (30, 30) turns back to (0, -10) and misses.
    struct Turned {
        int x, y;
        bool hit;
    };
    for (const Turned& t : {Turned{20, 40, true}, Turned{20, 43, true}, Turned{20, 44, false}, Turned{30, 30, false}})
        EXPECT_EQ(object->inside({t.x, t.y}), t.hit) << t.x << "," << t.y;

    // Without a mask the renderable answers; without a renderable nothing
    // is hit.
    auto plain = door("plain");
    // The 10 x 10 picture now covers 5 to 14 in both directions, so 6 is inside and 16 is not.
    plain->set_position({5.0f, 5.0f});
    EXPECT_TRUE(plain->inside({6, 6}));
    EXPECT_FALSE(plain->inside({16, 6}));
    // This object never joins a scene, so it has no renderable to ask.
    MaterialSceneObject loose("loose", 0);
    EXPECT_FALSE(loose.inside({0, 0}));
}

TEST_F(MaterialObjects, OverLeaveAndClickRunTheStatesLists)
{
    // The lists of the normal state sit directly under the object's node; those of another state
    // sit under states and its name. Semicolons separate the actions of a list.
    set_value(path_of("door") + "/on_over_actions", "actions", "set_mark");
    set_value(path_of("door") + "/on_leave_actions", "actions", "reset_mark");
    set_value(path_of("door") + "/actions", "actions", "show_object; hide_object");
    set_value(path_of("door") + "/states/open/on_over_actions", "actions", "play_sound");
    auto object = door();
    ASSERT_EQ(object->current_state_actions().size(), 2u);
    EXPECT_EQ(object->current_state_actions()[1]->name(), "hide_object");

    object->on_over();
    object->on_leave();
    object->click();
    // The live scene answers the click with the current state's list.
    EXPECT_EQ(sent, (std::vector<std::string>{"set_mark", "reset_mark", "show_object", "hide_object"}));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], object) << "the scene's own reference";

    // Another state's lists are read when first needed.
    object->set_state("open");
    // The open state has no click list in the level and does not borrow the two actions of the
    // normal state.
    EXPECT_TRUE(object->current_state_actions().empty());
    sent.clear();
    object->on_over();
    EXPECT_EQ(sent, (std::vector<std::string>{"play_sound"}));
    EXPECT_TRUE(object->state_actions().count("open"));

    // An edit of a list applies at once.
    object->set_state("normal");
    // The list of two actions has already been read for this state, so a size of 1 shows that the
    // edit replaces it.
    set_value(path_of("door") + "/actions", "actions", "hide_object");
    ASSERT_EQ(object->current_state_actions().size(), 1u);
}

TEST_F(MaterialObjects, TheContourFadesInAndOut)
{
    // The contour key is the name of a style node under root/gui/contours in the common set, not a
    // picture.
    set_value(path_of("door"), "contour", "glow");
    set_common("root/gui/contours/glow", "depth", "2");
    auto object = door();
    // Forgets the renderables recorded while the door was added, so that only the highlight is
    // counted below.
    added.clear();
    object->on_over();
    auto fade_in = object->contour_renderable();
    ASSERT_TRUE(fade_in);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].renderable, fade_in);
    EXPECT_EQ(fade_in->deep_level(), 2);
    // The door is 10 pixels wide and the depth of 2 is added on both sides: 10 + 2 * 2 = 14. The
    // picture moves 2 pixels left to stay centred on the door.
    EXPECT_EQ(fade_in->image()->GetWidth(), 14) << "outside outline padded by the depth";
    EXPECT_EQ(fade_in->position().x, -2);
    EXPECT_EQ(value("root/gui/contours/glow", "min_alpha"), "") << "the common set is not the level's";
    fade_in->update(0.1f);
    // A full fade-in lasts 0.25 seconds, so 0.1 seconds reach 0.1 / 0.25 = 0.4.
    EXPECT_NEAR(fade_in->alpha(), 0.4f, 0.01f);

    // Leaving during the fade-in fades out from where it was, in alpha x
    // 0.25 seconds.
    object->on_leave();
    EXPECT_TRUE(fade_in->is_removed());
    auto fade_out = object->contour_renderable();
    ASSERT_TRUE(fade_out);
    EXPECT_NEAR(fade_out->alpha(), 0.4f, 0.01f);
    // From 0.4 the way out lasts 0.4 * 0.25 = 0.1 seconds. Half of that leaves half the alpha,
    // 0.2, and the picture is still in the scene.
    fade_out->update(0.05f);
    EXPECT_NEAR(fade_out->alpha(), 0.2f, 0.01f);
    EXPECT_FALSE(fade_out->is_removed());

    // Entering again removes the fading picture at once and starts from 0.
    object->on_over();
    EXPECT_TRUE(fade_out->is_removed());
    EXPECT_NEAR(object->contour_renderable()->alpha(), 0.0f, 0.01f);
    // Nothing has updated the new fade-in, so its alpha is still 0 and the fade-out has a length
    // of 0 seconds. The first update removes it.
    object->on_leave();
    object->contour_renderable()->update(0.01f);
    EXPECT_TRUE(object->contour_renderable()->is_removed()) << "a fade from 0 ends at once";

    // No contour name, no highlight.
    set_value(path_of("door"), "contour", "");
    // The style name is read again at each entry, so clearing it takes effect without attaching
    // the object anew.
    object->on_over();
    EXPECT_FALSE(object->contour_renderable());
}

TEST(ContourStyle, DefaultsAndKinds)
{
    // No style of this name is set, so each field shows its default. Kind 1 is the outside
    // contour, as the test of the texts below shows.
    const kv::ContourStyle style = kv::read_contour_style("none");
    EXPECT_EQ(style.color.mRed, 255);
    EXPECT_EQ(style.color.mGreen, 200);
    EXPECT_EQ(style.color.mBlue, 100);
    EXPECT_EQ(style.color.mAlpha, 255);
    EXPECT_EQ(style.min_alpha, 150);
    EXPECT_EQ(style.depth, 10);
    EXPECT_TRUE(style.colorize_min_alpha);
    EXPECT_EQ(style.kind, 1);
}

TEST_F(MaterialObjects, ContourKindsByText)
{
    struct Case {
        const char* text;
        int kind;
    };
    int i = 0;
    // The match is exact and respects case, so "Inside" ends up as 2 along with the empty text. An
    // empty text differs from a missing key, which gives 1.
    for (const Case& c : {Case{"inside", 0}, Case{"outside", 1}, Case{"both", 2}, Case{"Inside", 2}, Case{"", 2}}) {
        // Each text gets a style node of its own, so no case sees the value set by the one before.
        const std::string name = "style" + std::to_string(i++);
        set_common("root/gui/contours/" + name, "contour_type", c.text);
        EXPECT_EQ(kv::read_contour_style(name).kind, c.kind) << c.text;
    }
    set_common("root/gui/contours/red", "color", "255; 0; 0");
    EXPECT_EQ(kv::read_contour_style("red").color.mGreen, 0);
}

TEST_F(MaterialObjects, BlinksFollowTheFlagsAcrossSaves)
{
    set_value(path_of("lamp"), "blink_enabled", "true");
    set_value(path_of("lamp"), "dimensions", "10; 6");
    auto lamp = door("lamp");
    ASSERT_TRUE(lamp->blink_data());
    EXPECT_EQ(lamp->blink_data()->blink_type, "small");
    // The blink sits in the middle of the dimensions: 10 / 2 = 5 and 6 / 2 = 3.
    EXPECT_EQ(lamp->blink_data()->offset.x, 5);
    EXPECT_EQ(lamp->blink_data()->offset.y, 3);
    // The data is already made at this point, so the new type shows that an edit of the level
    // reaches a blink in place.
    set_value(path_of("lamp") + "/blink", "blink_type", "hos");
    EXPECT_EQ(lamp->blink_data()->blink_type, "hos");

    // The level still enables this blink, so only the saved flag can keep it off after loading.
    // The vase below is the opposite case: the level has no blink for it, and the saved flag alone
    // turns it on.
    lamp->disable_blink();
    auto back = std::make_shared<MaterialSceneObject>();
    load(*back, saved(*lamp));
    hall->remove_object(lamp.get());
    add(back);
    EXPECT_FALSE(back->blink_attached()) << "switched off stays off";

    auto vase = door("vase");
    EXPECT_FALSE(vase->blink_attached());
    vase->enable_blink();
    auto vase_back = std::make_shared<MaterialSceneObject>();
    load(*vase_back, saved(*vase));
    hall->remove_object(vase.get());
    add(vase_back);
    EXPECT_TRUE(vase_back->blink_attached()) << "switched on stays on";
}

TEST_F(MaterialObjects, ASaveWhileOverRunsTheLeaveActionsOnceWhenShownAgain)
{
    set_value(path_of("door") + "/on_leave_actions", "actions", "reset_mark");
    auto object = door();
    object->on_over();
    // The record must be taken before the removal, because leaving the scene runs the leave
    // actions and ends the over state.
    const std::string bytes = saved(*object);
    hall->remove_object(object.get());
    EXPECT_EQ(sent, (std::vector<std::string>{"reset_mark"})) << "leaving the scene while over";
    sent.clear();

    auto back = std::make_shared<MaterialSceneObject>();
    load(*back, bytes);
    EXPECT_TRUE(back->over());
    // Attaching an object that was saved while over runs its leave list and clears the flag. The
    // update afterwards must not run the list a second time.
    add(back);
    EXPECT_FALSE(back->over());
    EXPECT_EQ(sent, (std::vector<std::string>{"reset_mark"}));
    back->update(0.0f);
    EXPECT_EQ(sent.size(), 1u);
}

// Builds the expected bytes of the renderable part, which follows the material version. Only the
// name varies; the rest are fixed values, so callers must build their objects with the same second
// argument, 2, and change nothing that this part stores.
Bytes renderable_body(const std::string& name)
{
    return Bytes()
        .i32(11)
        .i32(0)
        .str(name)
        .u8(1)
        .u32(0)
        .u8(0)
        .u8(0)
        .str("")
        .str("normal")
        .u8(0)
        .u8(0)
        .i32(2)
        .u8(0)
        .u8(0)
        .u8(0)
        .u8(0)
        .str(name);
}

TEST(MaterialSceneObject, GoldenBodyAndOlderVersions)
{
    MaterialSceneObject fresh("door", 2);
    // After the renderable part come the flag for a cursor, the over flag, the two blink flags and
    // a four-byte count of saved click lists. A cursor that was never set costs only its flag
    // byte.
    EXPECT_EQ(hex(saved(fresh)), hex(Bytes().i32(4).raw(renderable_body("door")).u8(0).u8(0).u8(0).u8(0).u32(0)));

    MaterialSceneObject set("door", 2);
    set.set_cursor("hand");
    set.disable_blink();
    // Setting the cursor inserts its text right after the flag, and disabling the blink sets the
    // first of the two blink flags. The other fields keep their places in the order.
    EXPECT_EQ(hex(saved(set)), hex(Bytes().i32(4).raw(renderable_body("door")).u8(1).str("hand").u8(0).u8(1).u8(0).u32(0)));

    struct Case {
        const char* what;
        std::string bytes;
        std::string cursor;
        bool over;
        bool blink_disabled;
        // The number of bytes load() should read. Each case ends with one byte too many for its
        // version, so a loader that reads a later version's field too early stops at the wrong
        // place.
        std::size_t consumed;
    };
    const std::string base = renderable_body("door");
    // In version 0 the 4 bytes after the cursor flag are skipped, so the cursor stays "normal". In
    // version 1 the text takes 4 + 4 = 8 bytes, and the byte after it, though 1, must not be read
    // as over. Version 2 adds 2 bytes, the cursor flag and over; version 3 adds 4, with both blink
    // flags.
    const std::vector<Case> cases = {
        {"version 0 skips four bytes for a saved cursor", Bytes().i32(0).raw(base).u8(1).i32(77).u8(1), "normal", false,
         false, 4 + base.size() + 1 + 4},
        {"version 1 reads the cursor", Bytes().i32(1).raw(base).u8(1).str("hand").u8(1), "hand", false, false,
         4 + base.size() + 1 + 8},
        {"version 2 reads over", Bytes().i32(2).raw(base).u8(0).u8(1).u8(1), "normal", true, false, 4 + base.size() + 2},
        {"version 3 reads the blink flags", Bytes().i32(3).raw(base).u8(0).u8(0).u8(1).u8(0).u8(9), "normal", false, true,
         4 + base.size() + 4},
    };
    for (const Case& c : cases) {
        MaterialSceneObject object;
        std::stringbuf buffer(c.bytes, std::ios::in | std::ios::binary);
        talvo::io::IStream s(&buffer, nullptr);
        object.load(s);
        EXPECT_TRUE(static_cast<bool>(s)) << c.what;
        EXPECT_EQ(object.cursor(), c.cursor) << c.what;
        EXPECT_EQ(object.over(), c.over) << c.what;
        EXPECT_EQ(object.blink_disabled(), c.blink_disabled) << c.what;
        // Seeking by 0 from the current place moves nothing and returns the read position of the
        // buffer.
        EXPECT_EQ(static_cast<std::size_t>(buffer.pubseekoff(0, std::ios::cur, std::ios::in)), c.consumed) << c.what;
    }
}

TEST_F(MaterialObjects, TheClickListsAreSavedByState)
{
    set_value(path_of("door") + "/actions", "actions", "show_object");
    auto object = door();
    const std::string bytes = saved(*object);
    // This object is never added to a scene, so its click list can only come from the record.
    MaterialSceneObject back;
    EXPECT_TRUE(load(back, bytes));
    ASSERT_EQ(back.state_actions().count("normal"), 1u);
    ASSERT_EQ(back.current_state_actions().size(), 1u);
    EXPECT_EQ(back.current_state_actions()[0]->name(), "show_object");
    // Saving the loaded object must give the same bytes, which also covers the fields not checked
    // one by one.
    EXPECT_EQ(hex(saved(back)), hex(bytes));
}

} // namespace

} // namespace material_object_test
