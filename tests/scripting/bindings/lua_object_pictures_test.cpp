// The "Object" members over the objects' pictures: overlap tests of masks
// and renderable pictures, alpha combining and stamping of scene images,
// pixel reads with rounded points, and animation textures.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "scripting/bindings/EngineClasses.h"
#include "scripting/bindings/LuaObjectPictures.h"
#include "studio/a3d/AnimationRender.h"
#include "support/scripting/core_bindings_fixture.h"
#include "support/scripting/lua_engine_doubles.h"

namespace lua_object_pictures_test {

namespace {

using namespace scripting_test;
using talvo::math::Point2;

// A w x h image of one ARGB value.
std::shared_ptr<Kiln::MemoryImage> filled(int w, int h, std::uint32_t argb)
{
    // Pixels are written straight through the bits pointer, which the image cannot notice by
    // itself, so MarkBitsChanged has to follow the loop.
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(w, h);
    std::uint32_t* bits = image->GetBits();
    for (int i = 0; i < w * h; ++i)
        bits[i] = argb;
    image->MarkBitsChanged();
    return image;
}

std::uint32_t at(const std::shared_ptr<Kiln::MemoryImage>& image, int x, int y)
{
    // Pixels lie row by row without padding: (3, 2) in an image 16 wide is entry 2 * 16 + 3 = 35.
    return image->GetBits()[y * image->GetWidth() + x];
}

// Opaque red as the framework's blending leaves it (within one step).
bool reddish(std::uint32_t argb) { return (argb >> 24) == 0xFF && ((argb >> 16) & 0xFF) >= 0xFE && (argb & 0xFFFF) == 0; }

// An object with a picture of its own, an optional mask and scene images.
struct PictureObject : FakeObject {
    std::shared_ptr<Kiln::MemoryImage> picture;
    Point2<int> picture_at;
    std::shared_ptr<Kiln::MemoryImage> mask;
    Point2<int> mask_offset;
    // When false, renderable_image() gives null while renderable_picture() still gives the
    // picture, so a test can take away the editable image without touching the pixels.
    bool image_renderable = true;
    std::map<std::string, std::shared_ptr<Kiln::Image>> scene_images;
    // Counts how often a script call handed the picture back, which tells a call that did nothing
    // from one that ran without changing a pixel.
    int image_sets = 0;
    std::shared_ptr<talvo::kiln::a3d::AnimationRender> render;

    std::shared_ptr<Kiln::Image> input_mask() const override { return mask; }
    Point2<int> input_offset() const override { return mask_offset; }
    Point2<int> renderable_position() const override { return picture_at; }
    std::shared_ptr<Kiln::Image> renderable_picture() const override { return picture; }
    std::shared_ptr<Kiln::Image> renderable_image() const override { return image_renderable ? picture : nullptr; }
    void set_renderable_image(const std::shared_ptr<Kiln::Image>& image) override
    {
        // The image handed back has to be the very one that was read, since the script members
        // edit the picture in place.
        EXPECT_EQ(image, picture);
        ++image_sets;
    }
    std::shared_ptr<Kiln::Image> scene_image(const std::string& id) const override
    {
        const auto found = scene_images.find(id);
        return found == scene_images.end() ? nullptr : found->second;
    }
    // The object keeps ownership; the pointer is null as long as no animation has been set.
    talvo::kiln::a3d::AnimationRender* animation_render() const override { return render.get(); }
};

class ObjectPictures : public CoreBindingsFixture {
protected:
    void SetUp() override
    {
        CoreBindingsFixture::SetUp();
        luabind::module(L)[kv::lua_object_class()];
        // Only the first object gets a picture here. The second has none until a test gives it
        // one, so crossing tests must set it up first.
        a->picture = filled(16, 16, 0x80102030u);
        b->object_name = "other";
        // The script globals refer to the same objects the tests hold, so changes made in C++
        // between two script calls are seen by the next call.
        set_global("a", std::static_pointer_cast<kv::LuaSceneObjectFace>(a));
        set_global("b", std::static_pointer_cast<kv::LuaSceneObjectFace>(b));
    }

    std::shared_ptr<PictureObject> a = std::make_shared<PictureObject>();
    std::shared_ptr<PictureObject> b = std::make_shared<PictureObject>();
};

TEST_F(ObjectPictures, CrossingSamplesTheMaskOrThePictureOnItsGrid)
{
    // b: one solid pixel at (3, 3) of a clear picture placed at (0, 0).
    b->picture = filled(8, 8, 0x00000000u);
    // The pixel at index 27 is the only one with any alpha, so a crossing is found only if the
    // sampling lands exactly on (3, 3).
    b->picture->GetBits()[3 * 8 + 3] = 0xFF000000u;
    EXPECT_EQ(eval("b:is_crossing(a)"), "false") << "the coarse grid steps over (3, 3)";
    EXPECT_EQ(eval("b:is_crossing_accurate(a)"), "true");
    EXPECT_EQ(eval("a:is_crossing(a)"), "true") << "an object meets itself";

    // A material object's mask wins over its picture: a clear mask meets
    // nothing, and it lies at the rounded position plus the input offset.
    a->mask = filled(4, 4, 0x00FFFFFFu);
    EXPECT_EQ(eval("a:is_crossing_accurate(b)"), "false");
    a->mask = filled(4, 4, 0xFFFFFFFFu);
    // The position rounds to (1, 1). With the offset (10, 0) the 4 x 4 mask covers columns 11 to
    // 14, beyond the other picture's columns 0 to 7; with (1, 1) it starts at (2, 2) and takes in
    // the solid pixel at (3, 3).
    a->at = {0.6f, 1.4f};
    a->mask_offset = {10, 0};
    EXPECT_EQ(eval("a:is_crossing_accurate(b)"), "false") << "the mask lies at (11, 1)";
    a->mask_offset = {1, 1};
    EXPECT_EQ(eval("a:is_crossing_accurate(b)"), "true") << "the mask covers (2..5, 2..5)";

    b->picture = nullptr;
    EXPECT_EQ(eval("a:is_crossing_accurate(b)"), "false") << "no picture, no crossing";
}

TEST_F(ObjectPictures, AlphaCombinesByModeOverTheCoveredPartOnly)
{
    // The picture's alpha is 128 and the source's 64, so add gives 192 (0xC0), sub gives 64 (0x40)
    // and rep takes over the 64 as it is. The colour bytes 102030 stay untouched in each mode.
    a->scene_images["hole"] = filled(12, 12, 0x40FFFFFFu); // alpha 64
    const struct {
        const char* mode;
        std::uint32_t inside;
    } cases[] = {
        {"mul", 0x20102030u},                                                                   // 64 / 255 * 128 = 32.1
        {"add", 0xC0102030u}, {"sub", 0x40102030u}, {"rep", 0x40102030u}, {"MUL", 0x80102030u}, // unknown: only handed back
        {"", 0x80102030u},
    };
    for (const auto& c : cases) {
        // Each mode starts from a fresh picture, since the call before it changed the pixels in
        // place.
        a->picture = filled(16, 16, 0x80102030u);
        const int sets = a->image_sets;
        // The point rounds to (-10, -10), so the 12 x 12 source ends at (1, 1) and covers just the
        // four pixels of the picture's top left corner. The negative start also checks that the
        // part outside the picture is skipped.
        ASSERT_EQ(run(std::string("a:apply_alpha(Position(-9.6, -10.4), 'hole', '") + c.mode + "')"), "") << c.mode;
        EXPECT_EQ(a->image_sets, sets + 1) << c.mode;
        EXPECT_EQ(at(a->picture, 0, 0), c.inside) << c.mode;
        EXPECT_EQ(at(a->picture, 1, 1), c.inside) << c.mode << ": the source reaches (1, 1)";
        EXPECT_EQ(at(a->picture, 2, 0), 0x80102030u) << c.mode << ": outside the source";
        EXPECT_EQ(at(a->picture, 0, 2), 0x80102030u) << c.mode;
    }
}

TEST_F(ObjectPictures, StampingDrawsTheSceneImageAtTheRoundedPoint)
{
    a->picture = filled(8, 8, 0xFF000000u);
    a->scene_images["dot"] = filled(2, 2, 0xFFFF0000u);
    // The point rounds to (3, 3), with 2.5 going up, so the 2 x 2 dot covers (3, 3) to (4, 4) and
    // its neighbours stay black.
    ASSERT_EQ(run("a:apply_image(Position(2.5, 3.4), 'dot')"), "");
    EXPECT_TRUE(reddish(at(a->picture, 3, 3))) << std::hex << at(a->picture, 3, 3);
    EXPECT_TRUE(reddish(at(a->picture, 4, 4))) << std::hex << at(a->picture, 4, 4);
    EXPECT_EQ(at(a->picture, 2, 3), 0xFF000000u);
    EXPECT_EQ(at(a->picture, 5, 5), 0xFF000000u);
    EXPECT_EQ(a->image_sets, 1);

    // Nothing without the scene image or an image renderable.
    ASSERT_EQ(run("a:apply_image(Position(0, 0), 'none') a:apply_alpha(Position(0, 0), 'none', 'rep')"), "");
    // Now the scene image exists but there is no image to edit. Both calls end without an error
    // and hand nothing back, so the count stays at the 1 of the first stamp.
    a->image_renderable = false;
    ASSERT_EQ(run("a:apply_image(Position(0, 0), 'dot') a:apply_alpha(Position(0, 0), 'dot', 'rep')"), "");
    EXPECT_EQ(a->image_sets, 1);
    EXPECT_EQ(at(a->picture, 0, 0), 0xFF000000u);
}

TEST_F(ObjectPictures, PixelsAreReadAtRoundedPointsInsideTheImage)
{
    a->picture = filled(4, 2, 0x80102030u);
    // The first pixel differs from the rest, so a read at (0, 0) cannot be mistaken for a read
    // anywhere else.
    a->picture->GetBits()[0] = 0xFF0A0B0Cu;
    const struct {
        const char* point;
        const char* colour;
    } cases[] = {
        {"-0.4, 0", "255 10 11 12"},  {"-0.6, 0", "0 0 0 0"}, {"4, 0", "0 0 0 0"},
        {"3.4, 1.4", "128 16 32 48"}, {"0, 1.5", "0 0 0 0"},
    };
    for (const auto& c : cases) {
        const std::string p = std::string("a:pixel(Position(") + c.point + "))";
        EXPECT_EQ(eval(p + ":alpha() .. ' ' .. " + p + ":red() .. ' ' .. " + p + ":green() .. ' ' .. " + p + ":blue()"),
                  c.colour)
            << c.point;
    }
    // The picture is still there, but without an image renderable the read falls back to the zero
    // colour instead of raising.
    a->image_renderable = false;
    EXPECT_EQ(eval("a:pixel(Position(0, 0)):alpha()"), "0");
}

TEST_F(ObjectPictures, AnimationTexturesComeFromTheSceneImages)
{
    a->scene_images["skin"] = filled(2, 2, 0xFFFFFFFFu);
    // The script call must pass without an error even though the object has no animation to take
    // the texture.
    ASSERT_EQ(run("a:set_animation_texture('body.png', 'skin')"), "") << "nothing without an animation";
    a->render = std::make_shared<talvo::kiln::a3d::AnimationRender>();
    ASSERT_EQ(run("a:set_animation_texture('body.png', 'skin') a:set_animation_texture('eyes.png', 'none')"), "");
    const auto& textures = a->render->texture_overrides();
    // Both names are entered. The unknown scene image does not skip its entry but stores a null
    // one, so a maintainer reading the overrides has to expect null values.
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures.at("body.png"), a->scene_images["skin"]);
    EXPECT_EQ(textures.at("eyes.png"), nullptr) << "a missing image hands over an empty one";
}

TEST(ObjectPictureModes, AlphaModeNamesAreExact)
{
    // The lookup compares whole strings: a capital letter or a trailing space already gives -1.
    // The alpha test above shows that such a name leaves the pixels as they are.
    EXPECT_EQ(kv::lua_alpha_mode("mul"), 0);
    EXPECT_EQ(kv::lua_alpha_mode("add"), 1);
    EXPECT_EQ(kv::lua_alpha_mode("sub"), 2);
    EXPECT_EQ(kv::lua_alpha_mode("rep"), 3);
    EXPECT_EQ(kv::lua_alpha_mode("Rep"), -1);
    EXPECT_EQ(kv::lua_alpha_mode("rep "), -1);
}

} // namespace

} // namespace lua_object_pictures_test
