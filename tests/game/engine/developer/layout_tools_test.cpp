// The designer's crop and glue tools over a live scene: pictures and
// shadows cut to the screen, runs of plain pictures glued, settings and
// deep levels adjusted, and a failed write leaving everything as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/graphics/image/ImageLoader.h"
#include "game/engine/developer/SceneLayoutTools.h"
#include "game/logic/FileLayout.h"
#include "game/world/objects/LampSceneObjects.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "support/game/engine/engine_objects_fixture.h"

namespace layout_tools_test {

namespace {

using namespace objectstest;
namespace fs = std::filesystem;

// The screen covers x 0 to 99 and y 0 to 79. The expected cuts in the tests are worked out against
// these bounds, so another size changes the numbers in their tables.
const kv::ScreenRect screen{100, 80};

// Opaque, each pixel telling its own place: 0xFF00xxyy.
std::shared_ptr<Kiln::MemoryImage> pattern(int width, int height, std::uint32_t base = 0xFF000000u)
{
    std::vector<std::uint32_t> bits;
    // Rows go outermost so that a pixel lands at y * width + x, the order Png::at reads. Each
    // coordinate has eight bits, so a pixel names its place exactly up to 255; past that x runs
    // into the red bits and y into those of x, which the 300 wide darkness picture can bear
    // because its file is compared whole.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits.push_back(base | static_cast<std::uint32_t>(x) << 8 | static_cast<std::uint32_t>(y));
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    image->SetBits(bits.data(), width, height);
    return image;
}

std::string bytes_of(const fs::path& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The file's pixel, or 0 outside; the size in the out values.
struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> bits;
    // The index is not checked, so a test makes sure that the picture was read, or has the size it
    // expects, before asking for a pixel.
    std::uint32_t at(int x, int y) const { return bits[static_cast<std::size_t>(y * width + x)]; }
};

Png read_png(const fs::path& path)
{
    Png png;
    // A file that does not load comes back with zero sizes and no bits, and the tests turn that
    // into a failed expectation instead of reading through a null pointer.
    const std::unique_ptr<ImageLib::Image> image = ImageLib::LoadImageFile(path.string(), true);
    if (!image || !image->Bits())
        return png;
    png.width = image->mWidth;
    png.height = image->mHeight;
    png.bits.assign(image->Bits(), image->Bits() + png.width * png.height);
    return png;
}

class LayoutTools : public EngineObjectsFixture {
protected:
    void TearDown() override
    {
        // The writer hook outlives a single test, and one test installs a lambda that refers to
        // its own local counter. An empty function brings back the normal writer.
        kv::testing::set_layout_picture_writer({});
        EngineObjectsFixture::TearDown();
    }

    static fs::path file_of(const std::string& name) { return kv::scene_objects_folder("hall") + "/" + name + ".png"; }
    static fs::path shadow_file_of(const std::string& name)
    {
        return kv::scene_objects_folder("hall") + "/shadows/" + name + "_shadow.png";
    }

    // The picture in the resources and in its file, with its settings.
    template <class T = kv::RenderableSceneObject>
    std::shared_ptr<T> object(const std::string& name, int deep, const std::string& position, int width, int height,
                              const std::string& type = "image")
    {
        // One picture serves as both the loaded resource and the file on disk, so a test can check
        // that a tool changes the two together. The settings are written before the object is
        // constructed, and the dimensions use the same "width; height" text that the tests compare
        // with.
        auto picture = pattern(width, height);
        pictures->images[name] = picture;
        EXPECT_TRUE(talvo::kiln_game::save_image_as_png(file_of(name).string(), picture.get()));
        set_value(path_of(name), "position", position);
        set_value(path_of(name), "dimensions", std::to_string(width) + "; " + std::to_string(height));
        set_value(path_of(name), "deep_level", std::to_string(deep));
        set_value(path_of(name), "object_type", type);
        return add(std::make_shared<T>(name, deep));
    }
    void shadow(const std::string& name, const std::string& offset, int width, int height)
    {
        // Half-transparent pixels let a test tell a shadow from an opaque picture by the alpha
        // alone, while the low bits still tell the place.
        auto picture = pattern(width, height, 0x80000000u);
        pictures->images["shadows/" + name + "_shadow"] = picture;
        EXPECT_TRUE(talvo::kiln_game::save_image_as_png(shadow_file_of(name).string(), picture.get()));
        set_value(path_of(name), "shadow_offset", offset);
    }
    bool removed(const std::string& name)
    {
        // The property set of an object that was glued away can still be found, with its old
        // values, so removal is read from its changed flag. A path without a set counts as not
        // removed.
        talvo::properties::Properties* set = manager()->find(path_of(name));
        return set && set->is_changed();
    }
    // Every file below the working folder with its bytes.
    static std::map<std::string, std::string> files()
    {
        // Two snapshots are equal only if the same files exist with the same bytes, so a leftover
        // temporary file shows up as surely as a damaged picture.
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator("."))
            if (entry.is_regular_file())
                all[entry.path().string()] = bytes_of(entry.path());
        return all;
    }
};

TEST_F(LayoutTools, CropCutsPicturesToTheScreenKeepingEveryPixelInPlace)
{
    struct Case {
        const char* name;
        const char* position;
        int width;
        int height;
        // Expected: position, dimensions, the file's size and its (0, 0) pixel.
        const char* new_position;
        const char* new_dimensions;
        // This pixel tells which source pixel became the new corner. For "left", x = -20 drops 20
        // columns, and 20 is 0x14, hence 0xFF001400.
        std::uint32_t first_pixel;
    };
    // Dot, thin and away lie wholly outside the screen and keep everything. Corner loses 2 columns
    // at the left and 4 rows at the top, which makes its first pixel 0xFF000204, and what reaches
    // beyond 100 x 80 is cut as well.
    const Case cases[] = {
        {"inside", "10; 10", 20, 20, "10; 10", "20; 20", 0xFF000000u},
        {"dot", "-5; -5", 1, 1, "-5; -5", "1; 1", 0xFF000000u},
        {"thin", "-5; 5", 1, 30, "-5; 5", "1; 30", 0xFF000000u},
        {"left", "-20; 5", 50, 10, "0; 5", "30; 10", 0xFF001400u},
        {"top", "5; -3", 10, 10, "5; 0", "10; 7", 0xFF000003u},
        {"right", "90; 0", 20, 10, "90; 0", "10; 10", 0xFF000000u},
        {"bottom", "0; 75", 10, 10, "0; 75", "10; 5", 0xFF000000u},
        {"corner", "-2; -4", 200, 100, "0; 0", "100; 80", 0xFF000204u},
        // Wholly off the screen: nothing would remain, so it stays.
        {"away", "150; 10", 10, 10, "150; 10", "10; 10", 0xFF000000u},
    };
    std::shared_ptr<kv::RenderableSceneObject> left;
    for (const Case& c : cases) {
        auto made = object(c.name, 1, c.position, c.width, c.height);
        if (std::string(c.name) == "left")
            left = made;
    }
    // At (-50, -50) with 300 x 300 pixels this covers the whole screen, so an ordinary picture
    // here would be cut to 100 x 80. Only its class keeps it whole.
    object<kv::DarknessSceneObject>("dark", 5, "-50; -50", 300, 300);
    const std::string dark_before = bytes_of(file_of("dark"));

    EXPECT_TRUE(kv::crop_scene_objects(*hall, screen));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(value(path_of(c.name), "position"), c.new_position);
        EXPECT_EQ(value(path_of(c.name), "dimensions"), c.new_dimensions);
        const Png png = read_png(file_of(c.name));
        EXPECT_EQ(std::to_string(png.width) + "; " + std::to_string(png.height), c.new_dimensions);
        // The test stops here if the file could not be read, since the next line indexes into its
        // bits.
        ASSERT_FALSE(png.bits.empty());
        EXPECT_EQ(png.at(0, 0), c.first_pixel);
    }
    // The renderable draws the cut picture at once.
    auto drawn = std::dynamic_pointer_cast<kv::SceneObjectRenderable>(left->renderable());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->image()->GetWidth(), 30);
    EXPECT_EQ(left->rounded_position().x, 0);
    EXPECT_EQ(bytes_of(file_of("dark")), dark_before) << "a darkness object is never cropped";
    EXPECT_EQ(value(path_of("dark"), "position"), "-50; -50");

    EXPECT_FALSE(kv::crop_scene_objects(*hall, screen)) << "a second crop finds nothing to cut";
}

TEST_F(LayoutTools, CropMovesTheShadowOffsetAndTheInputMaskWithTheCut)
{
    pictures->images["inputs/door_input"] = solid(4, 4);
    set_value(path_of("door"), "input_offset", "2; 3");
    auto door = object<kv::MaterialSceneObject>("door", 1, "-10; 20", 30, 10, "material");
    shadow("lamp", "-8; 4", 10, 10);
    object("lamp", 2, "3; 3", 10, 10);
    // Without a loaded mask the later check of mask_offset() would say nothing about the crop.
    ASSERT_TRUE(door->input_mask());

    EXPECT_TRUE(kv::crop_scene_objects(*hall, screen));

    EXPECT_EQ(value(path_of("door"), "position"), "0; 20");
    // The mask keeps its screen place: 2 + (-10) - 0.
    EXPECT_EQ(value(path_of("door"), "input_offset"), "-8; 3");
    // The live object has to follow the changed setting, not only the stored text.
    EXPECT_EQ(door->mask_offset().x, -8);
    // The shadow at (-5, 7) loses 5 columns; the picture stays.
    EXPECT_EQ(value(path_of("lamp"), "position"), "3; 3");
    // The shadow starts at 3 + (-8) = -5 and is cut to 0. Its offset counts from the picture,
    // which stays at 3, so it becomes 0 - 3 = -3.
    EXPECT_EQ(value(path_of("lamp"), "shadow_offset"), "-3; 4");
    const Png shadow_png = read_png(shadow_file_of("lamp"));
    EXPECT_EQ(shadow_png.width, 5);
    ASSERT_FALSE(shadow_png.bits.empty());
    // The alpha is masked off because only the place matters: the new corner is source column 5,
    // row 0.
    EXPECT_EQ(shadow_png.at(0, 0) & 0x00FFFFFFu, 0x000500u);
}

TEST_F(LayoutTools, GlueJoinsRunsAroundBarriersAndRenumbersTheDeepLevels)
{
    // Drawn bottom first: a and c glue (c sinks below the material object
    // it does not touch); d lies on the material object and stays above it.
    shadow("a", "2; 2", 10, 10);
    object("a", 10, "10; 10", 10, 10);
    object<kv::MaterialSceneObject>("m", 20, "50; 50", 10, 10, "material");
    object("c", 30, "15; 15", 10, 10);
    object("d", 40, "55; 55", 10, 10);
    // Barriers: hidden, named in a setting of the scene or of the common scene.
    object("hidden", 50, "70; 0", 5, 5);
    set_value(path_of("hidden"), "visible", "false");
    object("named", 60, "80; 0", 5, 5);
    object("common", 70, "90; 0", 5, 5);
    // The name is one entry of a list, so the search for named objects has to split the value at
    // the semicolons.
    set_value(path_of("lever"), "targets", "x; named");
    core_test::write_file(folder / "common_scene.xml", "<root/>");
    managers.register_property_manager("common_scene", folder / "common_scene.xml");
    ASSERT_TRUE(manager("common_scene"));
    manager("common_scene")
        ->create("root/scenes/common_scene/objects/key")
        ->add_property(std::make_shared<talvo::properties::Property>("targets", "common"));

    EXPECT_TRUE(kv::glue_scene_objects(*hall, screen));

    // a's shadow at (12, 12) and c at (15, 15) widen the picture to 15 x 15.
    EXPECT_EQ(value(path_of("a"), "position"), "10; 10");
    // The joined picture runs from a's corner at 10 to c's far edge at 15 + 10 = 25, so it is 15
    // wide and high. The shadow ends earlier, at 22.
    EXPECT_EQ(value(path_of("a"), "dimensions"), "15; 15");
    const Png glued = read_png(file_of("a"));
    ASSERT_EQ(glued.width, 15);
    ASSERT_EQ(glued.height, 15);
    EXPECT_EQ(glued.at(0, 0), 0xFF000000u) << "a's own pixel";
    EXPECT_EQ(glued.at(14, 14), 0xFF000909u) << "c's last pixel, drawn over the rest";
    // Picture pixel (11, 3) is screen pixel (21, 13): right of a, which ends at 19, above c, which
    // starts at row 15, and inside the shadow. Its alpha survives the gluing unchanged.
    EXPECT_EQ(glued.at(11, 3) >> 24, 0x80u) << "a's shadow alone";
    EXPECT_TRUE(removed("c"));
    EXPECT_FALSE(fs::exists(file_of("c")));
    EXPECT_FALSE(fs::exists(shadow_file_of("a")));
    for (const char* kept : {"m", "d", "hidden", "named", "common"}) {
        EXPECT_FALSE(removed(kept)) << kept;
        EXPECT_TRUE(fs::exists(file_of(kept))) << kept;
    }
    // The objects that remain are numbered from 0 in steps of 10 in drawing order. The glued
    // picture takes the lowest place, and c no longer counts.
    const std::pair<const char*, const char*> levels[] = {{"a", "0"},       {"m", "10"},     {"d", "20"},
                                                          {"hidden", "30"}, {"named", "40"}, {"common", "50"}};
    for (const auto& [name, level] : levels)
        EXPECT_EQ(value(path_of(name), "deep_level"), level) << name;
    EXPECT_EQ(value(path_of("c"), "deep_level"), "30") << "a removed set keeps its value";

    // The working copies beside the picture must be gone after a successful run.
    EXPECT_FALSE(fs::exists(file_of("a").string() + ".new"));
    EXPECT_FALSE(fs::exists(file_of("a").string() + ".old"));
}

TEST_F(LayoutTools, AGlueableObjectBetweenTwoBarriersItTouchesStays)
{
    object<kv::MaterialSceneObject>("low", 10, "0; 0", 20, 20, "material");
    // Middle covers 5 to 14 both ways. It overlaps low, which ends at 19, and high, which starts
    // at 10, so moving it past either would change what is seen.
    object("middle", 20, "5; 5", 10, 10);
    object<kv::MaterialSceneObject>("high", 30, "10; 10", 20, 20, "material");
    object("alone", 40, "50; 50", 5, 5);

    EXPECT_FALSE(kv::glue_scene_objects(*hall, screen));
    // When nothing is glued the levels are not renumbered either.
    EXPECT_EQ(value(path_of("middle"), "deep_level"), "20");
    EXPECT_EQ(read_png(file_of("middle")).width, 10);
}

TEST_F(LayoutTools, AnAnimationIsABarrierByTheBoxItCoversOverItsPlayTime)
{
    object("under", 10, "0; 0", 10, 10);
    pictures->animations["anim"] = animation(1.0f, false);
    set_value(path_of("anim"), "deep_level", "20");
    // No position, dimensions or picture is set for this object, so the box it blocks has to come
    // from the animation.
    add(std::make_shared<kv::RenderableSceneObject>("anim", 20));
    // Inside the box the quad sweeps, though not where it starts.
    object("over", 30, "10; 2", 2, 2);
    object("far", 40, "60; 60", 5, 5);

    EXPECT_TRUE(kv::glue_scene_objects(*hall, screen));
    EXPECT_TRUE(removed("far")) << "far sinks below the animation and joins under";
    EXPECT_FALSE(removed("over"));
    // Under starts at 0 and far ends at 60 + 5 = 65, so the joined picture spans both, with the
    // gap between them.
    EXPECT_EQ(value(path_of("under"), "dimensions"), "65; 65");
    EXPECT_EQ(value(path_of("over"), "deep_level"), "20");
}

TEST_F(LayoutTools, AFailedWriteLeavesEveryFileAndSettingAsItWas)
{
    // Crop writes three pictures, glue two runs split by the material object.
    object("left", 10, "-20; 5", 50, 10);
    object("top", 20, "5; -3", 10, 10);
    shadow("top", "1; 1", 4, 4);
    object<kv::MaterialSceneObject>("m", 25, "0; 0", 40, 40, "material");
    object("c", 30, "6; 6", 10, 10);
    object("e", 40, "8; 8", 10, 10);
    // The three crop writes are left, top and top's shadow, which starts at row -3 + 1 = -2. For
    // glue, left and top lie below the material object, while c and e overlap it and stay above.
    const auto before = files();
    const std::string top_position = value(path_of("top"), "position");

    // Both tools run on the same scene, so the glue pass also depends on the failed crop having
    // put everything back.
    for (const bool glue : {false, true}) {
        SCOPED_TRACE(glue ? "glue" : "crop");
        int writes = 0;
        // The second picture fails: the first was written already.
        kv::testing::set_layout_picture_writer([&](const std::string& path, Kiln::Image* picture) {
            // The first picture is really saved, and the second call returns false without
            // touching the disk. A tool that replaced files one by one would therefore leave a
            // changed file behind.
            return ++writes != 2 && talvo::kiln_game::save_image_as_png(path, picture);
        });
        try {
            glue ? kv::glue_scene_objects(*hall, screen) : kv::crop_scene_objects(*hall, screen);
            ADD_FAILURE() << "no failure reported";
        } catch (const kv::LayoutWriteError& error) {
            EXPECT_FALSE(error.path().empty());
        }
        // This proves that the failing second write was reached.
        EXPECT_GE(writes, 2);
        EXPECT_EQ(files(), before);
        EXPECT_EQ(value(path_of("left"), "position"), "-20; 5");
        EXPECT_EQ(value(path_of("top"), "position"), top_position);
        EXPECT_EQ(value(path_of("c"), "deep_level"), "30");
        EXPECT_FALSE(removed("c"));
    }

    // A writer that claims success but leaves a broken file is caught by
    // the check.
    kv::testing::set_layout_picture_writer([](const std::string& path, Kiln::Image*) {
        core_test::write_file(path, "not a picture");
        return true;
    });
    // The writer returns true here, so the error can come only from looking at what was written.
    EXPECT_THROW(kv::crop_scene_objects(*hall, screen), kv::LayoutWriteError);
    EXPECT_EQ(files(), before);

    kv::testing::set_layout_picture_writer({});
    // With the normal writer back, the same scene crops as usual, so the failed runs left nothing
    // that stands in the way.
    EXPECT_TRUE(kv::crop_scene_objects(*hall, screen));
    EXPECT_EQ(value(path_of("left"), "position"), "0; 5");
}

} // namespace

} // namespace layout_tools_test
