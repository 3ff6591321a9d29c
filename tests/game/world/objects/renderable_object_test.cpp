// Renderable scene objects: the saved body and its version gates, the
// setters' limits and texts, the design values read through updaters, the
// switch of states, the animation's play-over rules, particles, waves,
// and phantom owners.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "game/logic/FileLayout.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/objects/LuaRenderableSceneObject.h"
#include "game/world/objects/PhantomOwnerSceneObject.h"
#include "support/game/world/objects_fixture.h"
#include "talvo/LeftOutFiles.h"

namespace renderable_object_test {

namespace {

using namespace objectstest;
using kv::ParticlesDescription;
using kv::RenderableSceneObject;

::testing::Environment* const world_classes = worldtest::world_classes_environment();

// Returns the raw bytes of one description, so the tests can compare the exact layout and not just
// a round trip that would hide a matching change in both write and read.
std::string saved_description(const ParticlesDescription& description)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    kv::write(s, description);
    return buffer.str();
}

TEST(ParticlesDescription, StreamFormIsVersionTwoStringsAndTheOffset)
{
    const ParticlesDescription empty;
    // An empty description still takes its full form: version 0, two strings of length 0, and both
    // halves of the offset, written even when they are zero.
    EXPECT_EQ(saved_description(empty), std::string(Bytes().i32(0).u32(0).u32(0).i32(0).i32(0)));

    const ParticlesDescription full("sparks", "fire", -3, 7);
    const std::string bytes = saved_description(full);
    EXPECT_EQ(bytes, std::string(Bytes().i32(0).str("sparks").str("fire").i32(-3).i32(7)));

    // Starts from a default description, so equality with the full one can only come from what the
    // stream delivered.
    ParticlesDescription back;
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&buffer, nullptr);
    EXPECT_TRUE(kv::read(s, back));
    EXPECT_EQ(back, full);

    // Any version is taken; a length of 0xFFFFFFFF reads as empty; a cut
    // offset fails with the texts kept.
    const std::string odd = Bytes().i32(9).u32(0xFFFFFFFF).str("p").i32(1);
    std::stringbuf odd_buffer(odd, std::ios::in | std::ios::binary);
    talvo::io::IStream odd_stream(&odd_buffer, nullptr);
    // Both texts start non-empty to tell a field that was read from one left alone: image_id goes
    // from "x" to "" through the 0xFFFFFFFF length, psi from "y" to "p". The stream then holds one
    // int32 where the offset needs two, and the read fails there.
    ParticlesDescription partial("x", "y", 5, 5);
    EXPECT_FALSE(kv::read(odd_stream, partial));
    EXPECT_EQ(partial.image_id, "");
    EXPECT_EQ(partial.psi, "p");
}

// The body a fresh object of the builder writes, field by field.
Bytes fresh_body(const std::string& name, bool initialised = false)
{
    // The name is written twice: near the front as the name and at the end as the resource id,
    // which falls back to the name while none is set. A clear flag means its value is left out,
    // except for the deep level, whose int32 follows a clear flag too.
    return Bytes()
        .i32(11)
        .i32(0)
        .str(name)
        .u8(1)
        .u32(0)
        .u8(0) // position
        .u8(initialised ? 1 : 0)
        .str("") // sub-scene
        .str("normal")
        .u8(0) // angle
        .u8(0)
        .i32(4) // deep level, always written
        .u8(0)  // alpha
        .u8(0)  // scale
        .u8(0)  // animation time
        .u8(0)  // paused
        .str(name);
}

TEST(RenderableSceneObject, GoldenBodies)
{
    RenderableSceneObject fresh("lamp", 4);
    EXPECT_EQ(hex(saved(fresh)), hex(fresh_body("lamp")));

    RenderableSceneObject full("vase", 7);
    full.set_resource_id("pictures/vase");
    full.set_sub_scene("shelf");
    full.set_position({1.5f, -2.0f});
    full.set_position_saveable(true);
    full.set_angle(0.5f, {3.0f, 4.0f});
    full.set_angle_saveable(true);
    full.set_deep_level_saveable(true);
    full.set_alpha(0.25f);
    full.set_alpha_saveable(true);
    full.set_scale(2.0f);
    full.set_scale_saveable(true);
    // Setting the time also turns on its saving: no separate call asks for it, yet the expected
    // body has a set flag followed by 1.25.
    full.set_animation_time(1.25f);
    full.pause_animation(true);
    full.hide();
    // The entry "b" goes in before "a", but the expected body lists "a" first. Entries are written
    // in key order, so the bytes do not depend on the order in which particles were added.
    full.add_particles("b", ParticlesDescription("spark", "fire", 1, 2));
    full.add_particles("a", ParticlesDescription("dust", "smoke", -1, 0));
    // Each set flag here is followed by its value: position 1, then 1.5 and -2; angle 1, then 0.5
    // and the rotation centre 3, 4. The 0 right after the name comes from hide(), and the 0 after
    // the position is the initialised flag, still clear because this object never entered a scene.
    const Bytes expected = Bytes()
                               .i32(11)
                               .i32(0)
                               .str("vase")
                               .u8(0)
                               .u32(2)
                               .str("a")
                               .i32(0)
                               .str("dust")
                               .str("smoke")
                               .i32(-1)
                               .i32(0)
                               .str("b")
                               .i32(0)
                               .str("spark")
                               .str("fire")
                               .i32(1)
                               .i32(2)
                               .u8(1)
                               .f32(1.5f)
                               .f32(-2.0f)
                               .u8(0)
                               .str("shelf")
                               .str("normal")
                               .u8(1)
                               .f32(0.5f)
                               .f32(3.0f)
                               .f32(4.0f)
                               .u8(1)
                               .i32(7)
                               .u8(1)
                               .f32(0.25f)
                               .u8(1)
                               .f32(2.0f)
                               .u8(1)
                               .f32(1.25f)
                               .u8(1)
                               .str("pictures/vase");
    EXPECT_EQ(hex(saved(full)), hex(expected));

    // Built without a name or a level, so the bytes it writes afterwards have to come from the
    // loaded body.
    RenderableSceneObject back;
    EXPECT_TRUE(load(back, saved(full)));
    EXPECT_EQ(hex(saved(back)), hex(expected)) << "a loaded object writes the same body";
}

TEST(RenderableSceneObject, OlderBodiesReadByTheirGates)
{
    // Version 4: no deep-level flag, no deep level; the constructed level
    // stays. Version 5 without the flag skips the int32; with it reads it.
    // Version 8 has no resource id: it is the name.
    struct Case {
        const char* what;
        std::string bytes;
        // The objects are constructed with level 3, so a 3 here means that the body supplied no
        // level, and 9 or 12 that it did.
        std::int32_t deep_level;
        std::string resource_id;
        std::string state;
        bool paused;
        // Zero also stands for a body that does not save the time.
        float animation_time;
    };
    // Builds the part the versions share: the name "cup", visible, no particles, no saved
    // position, and the initialised flag set. The rows append whatever their own version adds
    // after that.
    const auto head = [](std::int32_t version) {
        Bytes b;
        b.i32(version);
        // The second int32 exists from version 2 on. Writing it for version 0 would shift the name
        // and what follows by four bytes.
        if (version >= 2)
            b.i32(0);
        return b.str("cup").u8(1).u32(0).u8(0).u8(1);
    };
    // Version 0 ends after the shared part, so the state stays "normal"; version 3 adds the
    // sub-scene and the state, version 4 the angle flag. Version 8 has one flag fewer than version
    // 11 between the deep level and the animation time. In version 5 a clear deep-level flag means
    // no int32 follows, while version 11 carries it regardless, which is why that row ends at 12
    // with its flag clear.
    const std::vector<Case> cases = {
        {"version 0", head(0), 3, "cup", "normal", false, 0.0f},
        {"version 3", head(3).str("sub").str("open"), 3, "cup", "open", false, 0.0f},
        {"version 4", head(4).str("").str("open").u8(0), 3, "cup", "open", false, 0.0f},
        {"version 5, flag clear", head(5).str("").str("s").u8(0).u8(0), 3, "cup", "s", false, 0.0f},
        {"version 5, flag set", head(5).str("").str("s").u8(0).u8(1).i32(9), 9, "cup", "s", false, 0.0f},
        {"version 8", head(8).str("").str("s").u8(0).u8(0).u8(0).u8(1).f32(0.5f).u8(1), 3, "cup", "s", true, 0.5f},
        {"version 11, flag clear", head(11).str("").str("s").u8(0).u8(0).i32(12).u8(0).u8(0).u8(0).u8(0).str("pic"), 12,
         "pic", "s", false, 0.0f},
    };
    for (const Case& c : cases) {
        // Name and level differ from those in the bodies, so a field that was not read shows up as
        // "other" or 3.
        RenderableSceneObject object("other", 3);
        load(object, c.bytes);
        EXPECT_EQ(object.name(), "cup") << c.what;
        EXPECT_EQ(object.deep_level(), c.deep_level) << c.what;
        EXPECT_EQ(object.resource_id(), c.resource_id) << c.what;
        EXPECT_EQ(object.state(), c.state) << c.what;
        EXPECT_EQ(object.animation_paused(), c.paused) << c.what;
        EXPECT_TRUE(object.initialised()) << c.what;
        // The time is only asked for when the body marked it as saved; otherwise the row's 0 is
        // compared with 0.
        EXPECT_FLOAT_EQ(object.save_animation_time() ? object.animation_time() : 0.0f, c.animation_time) << c.what;
    }

    // A cut body keeps the particle entries read before the cut.
    const std::string cut =
        Bytes().i32(11).i32(0).str("cup").u8(1).u32(3).str("a").i32(0).str("i").str("p").i32(0).i32(0).str("b");
    // The body announces three entries, completes "a", and stops right after the name "b". The
    // load fails, and the half-read "b" must not appear among the descriptions.
    RenderableSceneObject object;
    EXPECT_FALSE(load(object, cut));
    ASSERT_EQ(object.particles_descriptions().size(), 1u);
    EXPECT_EQ(object.particles_descriptions().begin()->first, "a");
}

TEST(RenderableSceneObject, SettersKeepTheirLimitsAndKnownTexts)
{
    RenderableSceneObject o("o", 0);
    struct Limit {
        float given;
        float alpha;
        float scale;
    };
    // Alpha is held between 0 and 1, scale only from below: 3 gives alpha 1 but scale 3, and -0.5
    // gives 0 for both.
    for (const Limit& l :
         {Limit{-0.5f, 0.0f, 0.0f}, Limit{3.0f, 1.0f, 3.0f}, Limit{0.5f, 0.5f, 0.5f}, Limit{-2.0f, 0.0f, 0.0f}}) {
        o.set_alpha(l.given);
        o.set_scale(l.given);
        EXPECT_FLOAT_EQ(o.alpha(), l.alpha) << l.given;
        EXPECT_FLOAT_EQ(o.scale(), l.scale) << l.given;
    }
    struct Text {
        const char* text;
        int layer;
    };
    for (const Text& t :
         {Text{"above_interface", 2}, Text{"below_interface", 0}, Text{"Above_interface", 0}, Text{"", 0}, Text{"2", 0}}) {
        // Starting from layer 2 shows that an unknown text does not leave the layer alone but puts
        // it back to 0. The match is exact: "Above_interface" and the number "2" count as unknown.
        o.set_render_layer("above_interface");
        o.set_render_layer(t.text);
        EXPECT_EQ(o.render_layer(), t.layer) << t.text;
    }
    struct Mode {
        const char* text;
        int mode;
    };
    // Unknown texts leave the mode as it was.
    for (const Mode& m : {Mode{"additive", 1}, Mode{"normal", 0}, Mode{"multiplicative", 2}, Mode{"Additive", 2},
                          Mode{"replace", 2}, Mode{"", 2}}) {
        // Starting from mode 2 separates the two outcomes: "normal" must move it to 0, while
        // "Additive" or an empty text must leave the 2 standing. This is the opposite of the
        // render layer, where unknown texts reset the value.
        o.set_draw_mode("multiplicative");
        o.set_draw_mode(m.text);
        EXPECT_EQ(o.draw_mode(), m.mode) << m.text;
    }
    struct Round {
        float x, y;
        int rx, ry;
    };
    // Halves round away from zero on both sides: 1.5 gives 2, -1.5 gives -2 and -0.5 gives -1.
    // Adding a half and taking the floor would give -1 and 0 for the two negative ones.
    for (const Round& r : {Round{1.5f, -1.5f, 2, -2}, Round{2.49f, -2.51f, 2, -3}, Round{-0.5f, 0.5f, -1, 1}}) {
        o.set_position({r.x, r.y});
        EXPECT_EQ(o.rounded_position().x, r.rx);
        EXPECT_EQ(o.rounded_position().y, r.ry);
    }
}

// The tests above work on bare objects. From here on objects enter the scene "hall", which is when
// they read their design values and create their renderables, so pictures and keys have to be in
// place before add() is called.
class RenderableObjects : public ObjectsFixture {};

TEST_F(RenderableObjects, ReadsItsDesignValuesAndFollowsEdits)
{
    pictures->images["lamp"] = solid(4, 3);
    // The shadow is found by name alone: "shadows/", then the object's name, then "_shadow". No
    // key points to it.
    pictures->images["shadows/lamp_shadow"] = solid(4, 3);
    set_value(path_of("lamp"), "position", "10; 20");
    set_value(path_of("lamp"), "render_layer", "above_interface");
    set_value(path_of("lamp"), "alpha", "0.5");
    // No deep_level key was written, so the level 2 given here becomes the default that the
    // missing key is created with.
    auto lamp = add(std::make_shared<RenderableSceneObject>("lamp", 2));

    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].layer, 2);
    auto picture = std::dynamic_pointer_cast<kv::SceneObjectRenderable>(lamp->renderable());
    ASSERT_TRUE(picture);
    EXPECT_EQ(added[0].renderable, picture);
    EXPECT_TRUE(picture->shadow_image());
    EXPECT_EQ(picture->position().x, 10);
    EXPECT_EQ(picture->position().y, 20);
    EXPECT_NEAR(picture->alpha(), 0.5f, 0.01f);
    EXPECT_EQ(picture->deep_level(), 2);
    EXPECT_TRUE(lamp->initialised());
    // Missing keys are created with their defaults.
    EXPECT_EQ(value(path_of("lamp"), "deep_level"), "2");
    EXPECT_EQ(value(path_of("lamp"), "visible"), "true");
    EXPECT_EQ(value(path_of("lamp"), "draw_mode"), "normal");
    EXPECT_EQ(value(path_of("lamp"), "render_layer"), "above_interface");

    // Edits apply live, each through its setter.
    struct Edit {
        const char* key;
        const char* text;
    };
    // The texts include values outside the limits to show that edits pass through the same setters
    // as code does: alpha "7" ends as 1 and scale "-1" as 0.
    for (const Edit& e : {Edit{"position", "-4; 6"}, Edit{"alpha", "7"}, Edit{"scale", "-1"}, Edit{"deep_level", "9"},
                          Edit{"visible", "false"}, Edit{"angle", "0.25"}, Edit{"rotation_center", "2; 3"},
                          Edit{"hint_offset", "5; -5"}, Edit{"dimensions", "30; 40"}, Edit{"draw_mode", "additive"}})
        set_value(path_of("lamp"), e.key, e.text);
    EXPECT_EQ(picture->position().x, -4);
    EXPECT_EQ(picture->position().y, 6);
    EXPECT_FLOAT_EQ(lamp->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(picture->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(lamp->scale(), 0.0f);
    // One edit has to arrive in two places: the picture, which is drawn at that level, and the
    // object, which saves it.
    EXPECT_EQ(picture->deep_level(), 9);
    EXPECT_EQ(lamp->deep_level(), 9);
    EXPECT_FALSE(picture->is_visible());
    EXPECT_FALSE(lamp->shown());
    EXPECT_FLOAT_EQ(picture->angle(), 0.25f);
    EXPECT_FLOAT_EQ(lamp->rotation_center().x, 2.0f);
    EXPECT_EQ(lamp->hint_offset().x, 5);
    EXPECT_EQ(lamp->dimensions().height, 40);
    EXPECT_EQ(lamp->draw_mode(), 1);

    // Once the object leaves, edits reach nothing.
    hall->remove_object(lamp.get());
    // The test still holds the picture, so it can see that it was marked as removed while the
    // object itself let go of it.
    EXPECT_TRUE(picture->is_removed());
    EXPECT_FALSE(lamp->renderable());
    // The key still changes in the settings, but the object stays at the alpha of 1 it had when it
    // left.
    set_value(path_of("lamp"), "alpha", "0.1");
    EXPECT_FLOAT_EQ(lamp->alpha(), 1.0f);
    // Frees the object and then edits its key once more. An updater left behind by the object
    // would now run on freed memory; there is no value left to check, so getting through the edit
    // is the result.
    lamp.reset();
    set_value(path_of("lamp"), "alpha", "0.2");
}

TEST_F(RenderableObjects, SavedValuesWinOverTheLevelsOnceInitialised)
{
    pictures->images["cup"] = solid(2, 2);
    // The level's values differ from those in the saved bodies below, so each check shows which
    // side supplied the value.
    set_value(path_of("cup"), "visible", "false");
    set_value(path_of("cup"), "position", "50; 50");
    set_value(path_of("cup"), "deep_level", "1");

    auto loaded = std::make_shared<RenderableSceneObject>();
    // The body is initialised and visible, its position is not saved, and its deep level 4 stands
    // behind a clear flag.
    load(*loaded, fresh_body("cup", true));
    add(loaded);
    EXPECT_TRUE(loaded->shown()) << "the saved visibility, not the level's";
    EXPECT_EQ(loaded->renderable()->position().x, 50) << "a position that is not saveable is the level's";
    // The body carries a 4, but with its flag clear the level's key wins and the result is 1.
    EXPECT_EQ(loaded->deep_level(), 1);
    // The first object leaves so that the next one has the name "cup" and its keys in the scene to
    // itself.
    hall->remove_object(loaded.get());

    // This object never enters a scene, so its body says "not initialised", while the position and
    // the deep level are marked as saved. Each value thus follows its own rule: 7 and 6 come from
    // the body, the visibility from the level.
    RenderableSceneObject original("cup", 6);
    original.set_position({7.0f, 8.0f});
    original.set_position_saveable(true);
    original.set_deep_level_saveable(true);
    auto cup = std::make_shared<RenderableSceneObject>();
    load(*cup, saved(original));
    add(cup);
    EXPECT_EQ(cup->renderable()->position().x, 7);
    EXPECT_EQ(cup->deep_level(), 6);
    EXPECT_EQ(cup->renderable()->deep_level(), 6);
    EXPECT_FALSE(cup->shown()) << "not initialised: the level's visibility";
}

TEST_F(RenderableObjects, AStateSwitchKeepsPlacementAngleAndDrawMode)
{
    pictures->images["box"] = solid(2, 2);
    pictures->images["box_open"] = solid(3, 3);
    pictures->images["shadows/box_shadow"] = solid(2, 2);
    pictures->images["open_shadow"] = solid(3, 3);
    // Values of a named state live under the object's own path in "states" and the state's name.
    set_value(path_of("box") + "/states/open", "resource_id", "box_open");
    auto box = add(std::make_shared<RenderableSceneObject>("box", 3));
    // The fractions show the rounding on the way to the new picture: 10.4 arrives as 10 and 20.6
    // as 21.
    box->set_position({10.4f, 20.6f});
    box->set_angle(0.75f, {1.0f, 2.0f});
    box->set_alpha(0.5f);
    box->set_scale(2.0f);
    box->set_draw_mode("additive");
    box->hide();
    // Forgets the renderable created on entry, so that the count of one further down covers the
    // state switch alone.
    added.clear();

    box->set_state("open");
    // The switch replaces the renderable, so it has to be fetched again. A pointer taken earlier
    // would still name the old picture, and whatever was set on that one must have been applied to
    // the new one.
    auto picture = std::dynamic_pointer_cast<kv::SceneObjectRenderable>(box->renderable());
    ASSERT_TRUE(picture);
    // The widths tell the pictures apart: 3 is "box_open", 2 is the normal "box".
    EXPECT_EQ(picture->image()->GetWidth(), 3);
    EXPECT_TRUE(picture->shadow_image()) << "no shadow_id in the state: the object's own shadow";
    EXPECT_EQ(box->state(), "open");
    EXPECT_EQ(picture->position().x, 10);
    EXPECT_EQ(picture->position().y, 21);
    EXPECT_FALSE(picture->is_visible());
    EXPECT_NEAR(picture->alpha(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(picture->scale(), 2.0f);
    EXPECT_FLOAT_EQ(picture->angle(), 0.75f);
    EXPECT_EQ(picture->picture().draw_mode(), 1);
    EXPECT_EQ(picture->deep_level(), 3);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].renderable, picture);

    // A state without its own picture shows the normal one; its shadow_id
    // is read.
    set_value(path_of("box") + "/states/broken", "shadow_id", "open_shadow");
    box->set_state("broken");
    picture = std::dynamic_pointer_cast<kv::SceneObjectRenderable>(box->renderable());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->image()->GetWidth(), 2);
    EXPECT_EQ(picture->shadow_image(), pictures->images["open_shadow"]);
    set_value(path_of("box") + "/states/bare", "shadow_id", "none");
    // The text "none" switches the shadow off, although "shadows/box_shadow" exists and would
    // otherwise be used as the fallback.
    box->set_state("bare");
    EXPECT_FALSE(std::dynamic_pointer_cast<kv::SceneObjectRenderable>(box->renderable())->shadow_image());

    // An unknown picture draws nothing outside design mode.
    pictures->images.erase("box");
    // With "box" erased, the fallback for a state without a picture finds nothing either. The
    // object then holds an empty renderable, not a null one.
    box->set_state("gone");
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::EmptySceneObjectRenderable>(box->renderable()));
}

TEST_F(RenderableObjects, DesignModeMarksAMissingPictureAndTakesTheImagesSize)
{
    // Has to come before the objects are added, because they create their pictures and missing
    // keys on entry.
    set_design_mode(true);
    pictures->images["pot"] = solid(12, 9);
    auto pot = add(std::make_shared<RenderableSceneObject>("pot", 0));
    // In design mode the missing dimensions key is created from the image, here 12 by 9.
    EXPECT_EQ(value(path_of("pot"), "dimensions"), "12; 9");
    EXPECT_EQ(value(path_of("pot"), "shadow_offset"), "0; 0");
    auto ghost = add(std::make_shared<RenderableSceneObject>("ghost", 0));
    auto placeholder = std::dynamic_pointer_cast<kv::SceneObjectRenderable>(ghost->renderable());
    ASSERT_TRUE(placeholder) << "a picture in design mode";
    ASSERT_TRUE(placeholder->image());
    // The pixels are only reachable through the memory image. The expected value is opaque red,
    // with alpha in the highest byte.
    auto* bits = dynamic_cast<Kiln::MemoryImage*>(placeholder->image().get());
    ASSERT_TRUE(bits);
    EXPECT_EQ(bits->GetBits()[0], 0xFFFF0000u) << "filled red";
}

// An object whose picture the scene does not have draws nothing; the
// picture it needs is named in the log once, with the object. A file that
// is there but cannot be read was named by the scene's loader already.
TEST_F(RenderableObjects, AnObjectWithoutItsPictureIsLoggedOnceWithTheFile)
{
    const std::string objects = talvo::kiln_game::kv_engine::scene_objects_folder("hall");
    std::filesystem::create_directories(objects);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before an object asks for it. The fixture's pictures do not know it, which gives a file that
    // exists but yields no picture.
    std::ofstream(objects + "/cracked_urn.png") << "not a picture";
    pictures->images["pot"] = solid(2, 2);
    add(std::make_shared<RenderableSceneObject>("pot", 0));
    auto ghost = add(std::make_shared<RenderableSceneObject>("unpainted_urn", 0));
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::EmptySceneObjectRenderable>(ghost->renderable()));
    add(std::make_shared<RenderableSceneObject>("cracked_urn", 0));
    // Asked for again: no second line.
    ghost->set_state("normal");
    // A second object with the same name asks for the same picture, so a repeated report would
    // have exactly the same text and be caught by the second search below.
    add(std::make_shared<RenderableSceneObject>("unpainted_urn", 1));
    const std::string text = log_text();
    const std::string line =
        "The picture \"" + objects +
        "/unpainted_urn\" of the scene object \"unpainted_urn\" of the scene \"hall\" is left out: it is missing\n";
    const std::size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
    // This looks for the bare letters anywhere in the log, so another logged name that contains
    // "pot" would fail it too.
    EXPECT_EQ(text.find("pot"), std::string::npos) << text;
    EXPECT_EQ(text.find("cracked_urn"), std::string::npos) << text;
}

// A state's picture is named from the scene's objects folder, where the
// scene's resources are: a name that names nothing from there (a control
// character, a way outside the game's folders) names the level once with
// why and is not looked for; one that stays inside the game's folders is
// looked for where it leads, and its file named there when it is none of
// the scene's resources.
TEST_F(RenderableObjects, APictureNameIsJudgedFromTheScenesFolder)
{
    constexpr const char* outside = "it leads outside the game's folders";
    const std::string objects = talvo::kiln_game::kv_engine::scene_objects_folder("hall");
    // The lines expected in the table spell this folder out, so the test stops here if it ever
    // differs.
    ASSERT_EQ(objects, "data/objects/hall");
    const std::string level = manager()->file_name();
    std::filesystem::create_directories("data/mini_games/lock");
    // The file really exists on disk, but no resource of the scene names it. That is what
    // separates the line about lying outside the scene's folder from the one about a missing file.
    std::ofstream("data/mini_games/lock/open_lock.a3d") << "an animation";
    pictures->images["lid"] = solid(3, 2);
    pictures->images["box"] = solid(2, 2);
    // Names are resolved from data/objects/hall, three folders deep. "../../../x" climbs exactly
    // to the top and is looked for as "x"; a fourth step up leaves the game's folders and is
    // refused. "a/../../x" goes in once and out twice, giving data/objects/x.
    const struct {
        // A full string and not a plain character pointer, since one name holds a NUL in the
        // middle and would be cut there. That entry passes its length of 4 explicitly.
        std::string id;
        const char* why;  // the level's line; none: looked for
        // When this and the reason are both empty, the name leads to the picture "lid" and nothing
        // may be logged.
        std::string line; // else the line that names the file, if any
    } cases[] = {
        {"../../../../outside/evil", outside, ""},
        {"/outside/evil", outside, ""},
        {"bo\x01x", "it holds a control character", ""},
        {std::string("bo\0x", 4), "it holds a NUL character", ""},
        {"../hall/gone", nullptr,
         "The picture \"data/objects/hall/gone\" of the scene object \"box\" of the scene "
         "\"hall\" is left out: it is missing"},
        {"a/../../x", nullptr,
         "The picture \"data/objects/x\" of the scene object \"box\" of the scene \"hall\" is "
         "left out: it is missing"},
        {"../../../x", nullptr,
         "The picture \"x\" of the scene object \"box\" of the scene \"hall\" is left out: it "
         "is missing"},
        {"../../mini_games/lock/open_lock", nullptr,
         "The 3-D animation \"data/mini_games/lock/open_lock.a3d\" of the scene object \"box\" of the scene \"hall\" "
         "is left out: it lies outside the scene's folder, and no resource list of the scene names it"},
        {"sub/../lid", nullptr, ""},
        {"./lid", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(talvo::shown_content_name(c.id));
        // Clears what was already reported, so that a case does not depend on the lines logged by
        // those before it.
        talvo::left_out_testing::reset();
        set_value(path_of("box") + "/states/open", "resource_id", c.id);
        auto box = add(std::make_shared<RenderableSceneObject>("box", 0));
        // Taken after the object has entered, so only the text logged by the state switches below
        // is compared.
        const std::size_t before = log_text().size();
        // Together with the switch after the loop, the state is entered three times, while the
        // expected text holds its line once. The last switch leaves the object in "open", so the
        // picture checked next belongs to that state.
        for (int round = 0; round < 2; ++round) {
            box->set_state("open");
            box->set_state("normal");
        }
        box->set_state("open");
        const auto picture = std::dynamic_pointer_cast<kv::SceneObjectRenderable>(box->renderable());
        // A state that names a picture which cannot be had does not fall back to "box", although
        // that one exists; the image must be null. Only a state without a resource_id of its own
        // gets the normal picture.
        EXPECT_EQ(picture ? picture->image() : nullptr, c.line.empty() && !c.why ? pictures->images["lid"] : nullptr);
        const std::string text = log_text().substr(before);
        // The whole new text is compared and not searched, so a second line or an additional
        // message fails as well.
        if (c.why)
            EXPECT_EQ(text, "[] error: The level \"" + level + "\" names \"" + talvo::shown_content_name(c.id) +
                                "\", which is left out: " + c.why + "\n");
        else if (!c.line.empty())
            EXPECT_EQ(text, "[] error: " + c.line + "\n");
        else
            EXPECT_EQ(text, "");
    }
}

TEST_F(RenderableObjects, PlayOverRules)
{
    struct Case {
        const char* what;
        // Keys and texts written below the object's "animation" path before it enters the scene.
        std::map<std::string, std::string> settings;
        bool visible;
        bool looped;
        // After the animation has played:
        bool in_scene;
        // Whether the object is both in the scene and visible at the end; a removed object counts
        // as not shown.
        bool shown;
        std::vector<std::string> sent;
        std::vector<int> locks; // before, after
    };
    // Removal wins over hiding when both are set. The input lock is taken only together with
    // removal and is given back when the animation ends. A hidden object takes no lock and is not
    // removed, so it cannot leave the input blocked.
    const std::vector<Case> cases = {
        {"nothing set", {}, true, false, true, true, {}, {0, 0}},
        {"hide", {{"hide_after_play_over", "true"}}, true, false, true, false, {}, {0, 0}},
        {"remove", {{"remove_after_play_over", "true"}}, true, false, false, false, {}, {0, 0}},
        {"remove and hide: removed",
         {{"remove_after_play_over", "true"}, {"hide_after_play_over", "true"}},
         true,
         false,
         false,
         false,
         {},
         {0, 0}},
        {"remove with input lock",
         {{"remove_after_play_over", "true"}, {"disable_input_while_playing", "true"}},
         true,
         false,
         false,
         false,
         {},
         {1, 0}},
        {"input lock alone blocks nothing", {{"disable_input_while_playing", "true"}}, true, false, true, true, {}, {0, 0}},
        {"a hidden object never plays over",
         {{"remove_after_play_over", "true"}, {"disable_input_while_playing", "true"}},
         false,
         false,
         true,
         false,
         {},
         {0, 0}},
        {"actions run before the removal",
         {{"remove_after_play_over", "true"}, {"actions_after_play_over_enabled", "true"}},
         true,
         false,
         false,
         false,
         {"set_mark", "show_object"},
         {0, 0}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A name of its own for each case (anim0, anim1 and so on) keeps the keys written for one
        // case from reaching the next.
        const std::string name = "anim" + std::to_string(index++);
        pictures->animations[name] = animation(1.0f, c.looped);
        for (const auto& [key, text] : c.settings)
            set_value(path_of(name) + "/animation", key, text);
        set_value(path_of(name), "visible", c.visible ? "true" : "false");
        // The action list is given in every case, so the cases without the enabling key show that
        // a list alone sends nothing.
        set_value(path_of(name) + "/animation/actions_after_play_over", "actions", "set_mark; show_object");
        sent.clear();
        auto object = add(std::make_shared<RenderableSceneObject>(name, 0));
        EXPECT_EQ(handler()->locks, c.locks[0]);
        auto picture = std::dynamic_pointer_cast<kv::Animation3dSceneObjectRenderable>(object->renderable());
        ASSERT_TRUE(picture);
        if (c.settings.count("remove_after_play_over")) {
            EXPECT_TRUE(object->save_animation_time()) << "removal saves the time";
        }
        // The picture's time is moved by hand, and the scene's update of 0 seconds then lets the
        // object look at the result. The animation lasts 1 second: after 0.5 it is still running,
        // after another 0.75 it is past its end.
        picture->update(0.5f);
        hall->update(0.0f);
        EXPECT_TRUE(object->scene()) << "half played";
        picture->update(0.75f);
        hall->update(0.0f);
        EXPECT_EQ(object->scene() != nullptr, c.in_scene);
        // For a removed object the visibility is not judged: in_scene is false and so is the whole
        // expression.
        EXPECT_EQ(object->visible() && c.in_scene, c.shown);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(handler()->locks, c.locks[1]);
        // Objects that stayed are taken out by hand, so they are not updated along with the next
        // case.
        if (object->scene())
            hall->remove_object(object.get());
    }
}

TEST_F(RenderableObjects, AnObjectRemovingItselfSurvivesItsUpdate)
{
    pictures->animations["once"] = animation(0.5f, false);
    set_value(path_of("once") + "/animation", "remove_after_play_over", "true");
    // A weak reference sees the object's end without keeping it alive.
    std::weak_ptr<RenderableSceneObject> watch;
    {
        auto once = add(std::make_shared<RenderableSceneObject>("once", 0));
        watch = once;
        // Plays past the end of the 0.5 second animation, so the removal is due at the object's
        // next update.
        std::dynamic_pointer_cast<kv::Animation3dSceneObjectRenderable>(once->renderable())->update(1.0f);
        // Added second, to give the walk an object to go on to after the first has removed itself.
        auto other = add(std::make_shared<PlainObject>());
    }
    // The scene holds the only reference; the object drops it from its own
    // update and the walk goes on to the next object.
    hall->update(0.0f);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(hall->object_count(), 1u + 1u) << "the input handler's and the plain object";
}

TEST_F(RenderableObjects, AOnceOnlyStateAnimationHandsOverToTheNextState)
{
    pictures->animations["door"] = animation(1.0f, false);
    pictures->animations["door_loop"] = animation(1.0f, true);
    pictures->images["door_open"] = solid(2, 2);
    // The normal state reads its next_state from the object's own path; other states read theirs
    // below "states", as "spin" does further down.
    set_value(path_of("door"), "next_state", "open");
    set_value(path_of("door") + "/states/open", "resource_id", "door_open");
    auto door = add(std::make_shared<RenderableSceneObject>("door", 0));
    // The state already names its destination while the old animation is still on display, so
    // state() does not tell which picture is being shown during the hand-over.
    EXPECT_EQ(door->state(), "open") << "named the next state from the start";
    auto animation_picture = std::dynamic_pointer_cast<kv::Animation3dSceneObjectRenderable>(door->renderable());
    ASSERT_TRUE(animation_picture);
    animation_picture->update(0.5f);
    door->update(0.0f);
    EXPECT_EQ(door->renderable(), animation_picture);
    // Brings the total to 1.1 seconds, past the animation's length of 1. The object's next update
    // drops the animation and puts up the still picture of "open".
    animation_picture->update(0.6f);
    door->update(0.0f);
    EXPECT_TRUE(animation_picture->is_removed());
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::SceneObjectRenderable>(door->renderable()));

    // A looping state never hands over.
    set_value(path_of("door") + "/states/spin", "resource_id", "door_loop");
    // The next state is given here too, so it is the looping alone that keeps the object in
    // "spin".
    set_value(path_of("door") + "/states/spin", "next_state", "open");
    door->set_state("spin");
    EXPECT_EQ(door->state(), "spin");
}

TEST_F(RenderableObjects, AnimationTimeAndPauseAreKept)
{
    pictures->animations["clock"] = animation(4.0f, false);
    pictures->images["still"] = solid(1, 1);
    auto still = add(std::make_shared<RenderableSceneObject>("still", 0));
    // On an image the call still turns on the saving of the time, but there is no animation to
    // carry it, so the time reads 0.
    still->set_animation_time(1.5f);
    EXPECT_TRUE(still->save_animation_time());
    EXPECT_FLOAT_EQ(still->animation_time(), 0.0f) << "an image has no time";

    auto clock = add(std::make_shared<RenderableSceneObject>("clock", 0));
    EXPECT_FLOAT_EQ(clock->animation_time(), 0.0f);
    clock->set_animation_time(1.5f);
    clock->pause_animation(true);
    auto picture = std::dynamic_pointer_cast<kv::Animation3dSceneObjectRenderable>(clock->renderable());
    EXPECT_TRUE(picture->paused());
    EXPECT_FLOAT_EQ(picture->time(), 1.5f);
    // Saved while still in the scene, so the time in the bytes is the one the running animation
    // had.
    const std::string bytes = saved(*clock);
    hall->remove_object(clock.get());
    // The animation has gone with the renderable by now, so the object must have taken the time
    // over before letting it go.
    EXPECT_FLOAT_EQ(clock->animation_time(), 1.5f) << "kept across the detachment";

    auto back = std::make_shared<RenderableSceneObject>();
    load(*back, bytes);
    // The level asks for the time to be kept as well, and the key has to be there before the
    // object enters, when the animation is created and given its time and pause.
    set_value(path_of("clock") + "/animation", "save_animation_time", "true");
    add(back);
    picture = std::dynamic_pointer_cast<kv::Animation3dSceneObjectRenderable>(back->renderable());
    ASSERT_TRUE(picture);
    EXPECT_FLOAT_EQ(picture->time(), 1.5f);
    EXPECT_TRUE(picture->paused());
}

TEST_F(RenderableObjects, ParticlesFollowThePictureAndComeBackFromTheirDescriptions)
{
    pictures->images["torch"] = solid(2, 2);
    auto torch = add(std::make_shared<RenderableSceneObject>("torch", 0));
    // On an object that is in the scene the emitter is created at once, and the name "fire"
    // becomes the path data/psi/fire.psi.
    torch->add_particles("flame", ParticlesDescription("spark", "fire", 3, -4));
    ASSERT_EQ(effects.particles.size(), 1u);
    auto flame = effects.particles[0];
    EXPECT_EQ(flame->psi, "data/psi/fire.psi");
    EXPECT_EQ(flame->image_id, "spark");
    // The emitter is given the picture to follow through a weak reference, and the offset applies
    // to that target.
    EXPECT_EQ(flame->target.lock(), torch->renderable());
    EXPECT_EQ(flame->offset, std::make_pair(3, -4));
    EXPECT_EQ(added.back().renderable, flame);

    torch->add_particles("flame", ParticlesDescription("spark", "blaze", 0, 0));
    EXPECT_TRUE(flame->is_removed()) << "a name added again replaces its emitter";
    torch->remove_particles("nothing");
    // Removing an unknown name changes nothing: the replaced "flame" is still the single emitter.
    EXPECT_EQ(torch->particles().size(), 1u);
    torch->add_particles("smoke", ParticlesDescription("puff", "smoke", 0, 0));

    const std::string bytes = saved(*torch);
    hall->remove_object(torch.get());
    // The index 1 is "blaze", the emitter that replaced the first one; the list in the fixture
    // keeps replaced ones too.
    EXPECT_TRUE(effects.particles[1]->is_removed());
    EXPECT_TRUE(torch->particles().empty());
    // Leaving the scene ends the emitters but keeps their descriptions, from which they can be
    // made again.
    EXPECT_EQ(torch->particles_descriptions().size(), 2u);

    auto back = std::make_shared<RenderableSceneObject>();
    load(*back, bytes);
    // Empties the fixture's list, so the indices below count only the emitters made for the loaded
    // object.
    effects.particles.clear();
    add(back);
    ASSERT_EQ(effects.particles.size(), 2u);
    // The emitter comes back as "blaze" and not "fire": adding the name again replaced the
    // description along with the emitter.
    EXPECT_EQ(effects.particles[0]->psi, "data/psi/blaze.psi");
    EXPECT_EQ(effects.particles[1]->psi, "data/psi/smoke.psi");
    EXPECT_EQ(effects.particles[0]->target.lock(), back->renderable());

    // A finished system leaves with its description.
    effects.particles[1]->remove();
    // The object notices the finished system in its own update. Without that step the description
    // would stay and be written into the next saved body.
    back->update(0.0f);
    EXPECT_EQ(back->particles_descriptions().count("smoke"), 0u);
    EXPECT_EQ(back->particles_descriptions().count("flame"), 1u);
}

// The scene's action lists reach real objects: states, animation time and
// pause, particles.
TEST_F(RenderableObjects, TheScenesActionsDriveTheObject)
{
    pictures->images["box"] = solid(2, 2);
    pictures->images["box_open"] = solid(3, 3);
    pictures->animations["clock"] = animation(4.0f, false);
    set_value(path_of("box") + "/states/open", "resource_id", "box_open");
    auto box = add(std::make_shared<RenderableSceneObject>("box", 0));
    auto clock = add(std::make_shared<RenderableSceneObject>("clock", 0));
    // Sends an action the way the scene receives it: a kind and a list of parameters, all of them
    // texts. Numbers, flags and offsets such as "2.5", "true" and "3; -4" are turned into values
    // on the receiving side.
    const auto act = [&](const std::string& kind, const std::vector<std::pair<std::string, std::string>>& parameters) {
        talvo::kiln_game::NamedProperties packet(kind);
        for (const auto& [key, text] : parameters)
            packet.set_string(key, text);
        session.dispatcher().dispatch(kv::ActionPacket(packet));
    };

    // The parameter that names the object differs between the actions: object_name here, name for
    // the two animation actions and obj_name for the particles.
    act("set_object_state", {{"object_name", "box"}, {"state_name", "open"}});
    EXPECT_EQ(box->state(), "open");
    EXPECT_EQ(std::dynamic_pointer_cast<kv::SceneObjectRenderable>(box->renderable())->image()->GetWidth(), 3);

    act("set_animation_time", {{"name", "clock"}, {"time", "2.5"}});
    act("pause_animation", {{"name", "clock"}, {"pause", "true"}});
    auto picture = std::dynamic_pointer_cast<kv::Animation3dSceneObjectRenderable>(clock->renderable());
    ASSERT_TRUE(picture);
    EXPECT_FLOAT_EQ(picture->time(), 2.5f);
    EXPECT_TRUE(picture->paused());

    act("add_particles",
        {{"obj_name", "box"}, {"particles_name", "glow"}, {"image_id", "spark"}, {"psi", "fire"}, {"offset", "3; -4"}});
    ASSERT_EQ(effects.particles.size(), 1u);
    EXPECT_EQ(box->particles_descriptions().at("glow"), ParticlesDescription("spark", "fire", 3, -4));
    act("remove_particles", {{"obj_name", "box"}, {"particles_name", "glow"}});
    EXPECT_TRUE(box->particles().empty());
}

TEST_F(RenderableObjects, WavesFollowTheirKeyAndStopWithTheObject)
{
    pictures->images["flag"] = solid(2, 2);
    set_value(path_of("flag"), "waves", "soft; strong");
    auto flag = add(std::make_shared<RenderableSceneObject>("flag", 0));
    // The key holds a list separated by semicolons, and one wave is started for each name when the
    // object enters.
    ASSERT_EQ(effects.waves.size(), 2u);
    EXPECT_EQ(effects.waves[0]->name, "soft");
    EXPECT_EQ(effects.waves[1]->started_on, flag.get());
    EXPECT_EQ(flag->live_wave_count(), 2u);
    // An edit replaces the whole list: the earlier waves end and "calm" is started as the third
    // one made, at index 2. The live count covers running waves only, so it drops to 1.
    set_value(path_of("flag"), "waves", "calm");
    EXPECT_TRUE(effects.waves[0]->finished());
    EXPECT_EQ(effects.waves[2]->name, "calm");
    EXPECT_EQ(flag->live_wave_count(), 1u);
    hall->remove_object(flag.get());
    EXPECT_TRUE(effects.waves[2]->finished());
    // Removal ends the wave but does not cut its link: it still finds the object for as long as
    // someone keeps that alive.
    EXPECT_EQ(effects.waves[2]->object(), flag.get());
    flag.reset();
    EXPECT_EQ(effects.waves[2]->object(), nullptr) << "the object gone, the controller sees no target";
}

TEST_F(RenderableObjects, WithoutEffectClassesParticlesAndWavesFailLoudly)
{
    // The factory is shared by the whole program. The call returns the previous one, which has to
    // be put back at the end, or later tests that use particles or waves would throw.
    kv::SceneObjectEffectsFactory* before = kv::set_scene_object_effects_factory(nullptr);
    pictures->images["flag"] = solid(2, 2);
    auto flag = add(std::make_shared<RenderableSceneObject>("flag", 0));
    EXPECT_THROW(flag->add_particles("x", ParticlesDescription()), kv::NotInstalled);
    // The updater runs inside set_value, so its exception comes out of the edit itself.
    EXPECT_THROW(set_value(path_of("flag"), "waves", "soft"), kv::NotInstalled);
    // The checks above use EXPECT, which does not leave the test on failure, so the factory is
    // restored either way.
    kv::set_scene_object_effects_factory(before);
}

TEST_F(RenderableObjects, TheSceneActionsCountAnOwnersPhantomsThroughItsFace)
{
    auto owner = add(std::make_shared<kv::PhantomOwnerSceneObject>("lamp", 0));
    // Held through the base type, as the scene's actions see it, so the face has to be found by a
    // cast at run time.
    std::shared_ptr<logic::BaseSceneObject> object = owner;
    const auto* face = dynamic_cast<const kv::PhantomOwnerFace*>(object.get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->phantoms_count(), 0) << "the show and hide actions act on the owner itself";
    for (std::size_t i = 0; i < 2; ++i)
        owner->add_phantom(add(std::make_shared<RenderableSceneObject>(kv::phantom_name("lamp", i), 0)));
    EXPECT_EQ(face->phantoms_count(), 2);
}

TEST_F(RenderableObjects, PhantomsLeaveWithTheirOwner)
{
    auto owner = add(std::make_shared<kv::PhantomOwnerSceneObject>("lamp", 0));
    std::vector<std::shared_ptr<RenderableSceneObject>> phantoms;
    for (std::size_t i = 0; i < 3; ++i) {
        phantoms.push_back(add(std::make_shared<RenderableSceneObject>(kv::phantom_name("lamp", i), 0)));
        phantoms.back()->set_resource_id("lamp");
        owner->add_phantom(phantoms.back());
    }
    // The index counts from 0 and the name from 1: index 2 gives "_phantom_3" and index 9 gives
    // "_phantom_10".
    EXPECT_EQ(phantoms[2]->name(), "lamp_phantom_3");
    EXPECT_EQ(kv::phantom_name("lamp", 9), "lamp_phantom_10");
    hall->remove_object(phantoms[1].get());
    // The owner keeps a place for each phantom it was given; the one that left the scene is still
    // counted, so the positions of the others do not shift.
    EXPECT_EQ(owner->phantom_count(), 3u);

    // The saved body refers to the phantoms; the removed one is an empty
    // reference.
    const std::string bytes = saved(*owner);
    // The owner writes a version of its own, 0, ahead of the renderable body, which starts with
    // version 11.
    EXPECT_EQ(bytes.substr(0, 8), std::string(Bytes().i32(0).i32(11)));
    kv::KelvaneScene copy("hall");
    // The whole scene is saved and loaded, since the owner's references can only lead to phantoms
    // that are restored in the same pass.
    EXPECT_TRUE(load(copy, saved(*hall)));
    std::shared_ptr<kv::PhantomOwnerSceneObject> owner_copy;
    std::map<std::string, std::shared_ptr<logic::BaseSceneObject>> by_name;
    for (std::size_t i = 0; i < copy.object_count(); ++i) {
        if (auto o = std::dynamic_pointer_cast<kv::PhantomOwnerSceneObject>(copy.object_at(i)))
            owner_copy = o;
        else if (auto r = std::dynamic_pointer_cast<RenderableSceneObject>(copy.object_at(i)))
            by_name[r->name()] = r;
    }
    ASSERT_TRUE(owner_copy);
    ASSERT_EQ(owner_copy->phantom_count(), 3u);
    EXPECT_EQ(owner_copy->phantoms()[0].lock(), by_name["lamp_phantom_1"]);
    EXPECT_TRUE(owner_copy->phantoms()[1].expired()) << "the removed phantom is an empty reference";
    EXPECT_EQ(owner_copy->phantoms()[2].lock(), by_name["lamp_phantom_3"]);

    auto renderable = owner->renderable();
    ASSERT_TRUE(renderable);
    owner->set_position({4.4f, 5.0f});
    owner->set_alpha(0.5f);
    EXPECT_EQ(renderable->position().x, 4);
    EXPECT_FLOAT_EQ(renderable->alpha(), 0.5f);
    // Half of 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(renderable->color().mAlpha, 128);
    // The point is the renderable's own position, so it is never hit even where it stands.
    EXPECT_FALSE(renderable->inside({4, 5}));

    // Three of the counted objects are bound to go: the owner at once, the two phantoms still in
    // the scene one update later. The phantom removed earlier is no longer part of this count.
    const std::size_t before = hall->object_count();
    hall->remove_object(owner.get());
    EXPECT_EQ(hall->object_count(), before - 1);
    hall->update(0.0f);
    EXPECT_EQ(hall->object_count(), before - 3) << "the two phantoms still there leave at the next update";

    // The owner freed before its renderable: the renderable reports the
    // origin and no alpha, and is never hit.
    owner.reset();
    EXPECT_EQ(renderable->position().x, 0);
    EXPECT_FLOAT_EQ(renderable->position_f().y, 0.0f);
    EXPECT_FLOAT_EQ(renderable->alpha(), 0.0f);
    EXPECT_EQ(renderable->color().mAlpha, 0);
    EXPECT_FALSE(renderable->inside({0, 0}));
}

} // namespace

namespace {

TEST_F(RenderableObjects, ScriptsReachTheObjectWhileItLives)
{
    pictures->animations["fan"] = animation(2.0f, false);
    auto fan = add(std::make_shared<RenderableSceneObject>("fan", 1));
    auto face = std::make_shared<kv::LuaRenderableSceneObject>(fan);
    face->set_angle(0.5f, {2.0f, 3.0f});
    face->set_position({4.0f, 5.0f});
    face->set_alpha(2.0f);
    face->set_deep_level(6);
    // Only two of the values are marked, so the check of the alpha below shows that one mark does
    // not spread to the others.
    for (auto which : {kv::LuaSceneObjectFace::Saveable::position, kv::LuaSceneObjectFace::Saveable::angle})
        face->set_saveable(which);
    EXPECT_FLOAT_EQ(fan->angle(), 0.5f);
    EXPECT_FLOAT_EQ(fan->renderable()->angle(), 0.5f);
    EXPECT_FLOAT_EQ(face->rotation_center().y, 3.0f);
    EXPECT_FLOAT_EQ(face->alpha(), 1.0f);
    EXPECT_EQ(face->deep_level(), 6);
    EXPECT_TRUE(fan->position_saveable() && fan->angle_saveable() && !fan->alpha_saveable());
    EXPECT_TRUE(face->is_animation());
    EXPECT_FLOAT_EQ(face->animation_play_time(), 2.0f);
    EXPECT_TRUE(face->animation_render());
    EXPECT_TRUE(face->visible());
    EXPECT_EQ(face->renderable_position().x, 4);
    EXPECT_EQ(face->scene(), hall->lua_scene().get()) << "the scene its actions go to";

    hall->remove_object(fan.get());
    // Drops the last reference held here; a face that owned the object would keep it alive and the
    // checks below would see the old values.
    fan.reset();
    // The face still answers with the name after the object is freed, so it cannot be asking the
    // object for it.
    EXPECT_EQ(face->name(), "fan");
    EXPECT_FALSE(face->visible());
    EXPECT_FALSE(face->hit_test({4, 5}));
    EXPECT_EQ(face->scene(), nullptr);
    // Without an object the time is -1, which cannot be mistaken for an animation standing at its
    // start.
    EXPECT_FLOAT_EQ(face->animation_time(), -1.0f);
    // A setter called on a dead object is ignored without an error, and the alpha reads 0, not the
    // 0.5 just given.
    face->set_alpha(0.5f);
    EXPECT_FLOAT_EQ(face->alpha(), 0.0f);
}

TEST_F(RenderableObjects, TheSceneHandsScriptsOneFacePerObjectWhileItLives)
{
    pictures->images["fan"] = solid(4, 3);
    auto fan = add(std::make_shared<RenderableSceneObject>("fan", 1));
    const std::shared_ptr<kv::LuaSceneFace> scene = hall->lua_scene();
    const std::shared_ptr<kv::LuaSceneObjectFace> face = scene->object_named("fan");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->name(), "fan");
    // The pointers themselves are compared: a new face for each request would carry the same name
    // but fail here.
    EXPECT_EQ(scene->object_named("fan"), face) << "the same face while the object lives";
    EXPECT_EQ(face->scene(), scene.get());
    const unsigned count = scene->objects_count();
    bool listed = false;
    // The script side counts from 1, so the loop runs from 1 up to and including the count.
    for (unsigned i = 1; i <= count; ++i)
        listed = listed || scene->object_at(static_cast<int>(i)) == face;
    EXPECT_TRUE(listed) << "and in the scene's list";

    hall->remove_object(fan.get());
    fan.reset();
    EXPECT_EQ(scene->object_named("fan"), nullptr);
    // The test keeps the old face alive, and it too must report that there is no scene any more.
    EXPECT_EQ(face->scene(), nullptr);
}

} // namespace

} // namespace renderable_object_test
