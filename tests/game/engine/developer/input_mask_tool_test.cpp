// The designer's input-mask tool driven by clicks and keys: the polygon's
// picture written where the scene loads masks and read back through the
// mask loader, the object's "input_offset", the cases that write nothing,
// a name holding "/" (and the scene finding that mask under the name it
// walks the file to), a folder that cannot be written, and the outline.

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/developer/CreateInputMaskControl.h"
#include "game/logic/FileLayout.h"
#include "game/logic/ResourcesWalker.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/InputMasks.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/AppTestDoubles.h"
#include "support/game/engine/engine_objects_fixture.h"

namespace input_mask_tool_test {

namespace {

using namespace objectstest;
namespace fs = std::filesystem;
using talvo::math::Point2;

// Lets the test tell the object that the scene's pictures are ready.
class Reloading : public kv::MaterialSceneObject {
public:
    using MaterialSceneObject::MaterialSceneObject;
    using MaterialSceneObject::on_resources_ready;
};

class MaskTool : public EngineObjectsFixture {
protected:
    void SetUp() override
    {
        EngineObjectsFixture::SetUp();
        parts = std::make_unique<apptest::FakeParts>();
        app = std::make_unique<apptest::TestApp>();
        app->mWidth = 320;
        app->mHeight = 240;
        // Both start at values the tool has to change, custom cursors on and cursor 3, so that a
        // tool which left them alone would be noticed.
        app->mCustomCursorsEnabled = true;
        app->mCursorNum = 3;
    }
    void TearDown() override
    {
        // The tool goes first, while the object, the scene and the application it works with still
        // stand.
        tool.reset();
        // Pictures go before the application that made them.
        EngineObjectsFixture::TearDown();
        pictures->images.clear();
        pictures->animations.clear();
        added.clear();
        app.reset();
        parts.reset();
    }

    // The default place 5; 40 enters the expected offsets: an "input_offset" is the polygon's left
    // top corner on the screen less this position.
    std::shared_ptr<kv::MaterialSceneObject> object(const std::string& name, const std::string& position = "5; 40")
    {
        pictures->images[name] = solid(10, 10);
        set_value(path_of(name), "position", position);
        return add(std::make_shared<kv::MaterialSceneObject>(name, 1));
    }
    void open(const std::shared_ptr<kv::MaterialSceneObject>& target)
    {
        // The new tool is built before the assignment lets the old one go, so for a moment both
        // exist. The test that opens several ends each with a key first.
        tool = std::make_shared<kv::CreateInputMaskControl>(target);
    }
    // The press carries no place of its own; the tool reads it from the cursor in the input, which
    // must therefore be moved first.
    void click(int x, int y)
    {
        input.set_cursor_position({x, y});
        EXPECT_TRUE(tool->process_event(talvo::kiln::SelectPressEvent(&input)).get());
    }
    void key(int code) { EXPECT_TRUE(tool->process_event(talvo::kiln::KeyPressEvent(&input, code)).get()); }

    // The file name depends on the scene as well as the object, and the fixture's scene is "hall".
    static std::string mask_file(const std::string& name) { return kv::input_mask_file("hall", name); }

    std::unique_ptr<apptest::FakeParts> parts;
    std::unique_ptr<apptest::TestApp> app;
    talvo::kiln::Input input;
    std::shared_ptr<kv::CreateInputMaskControl> tool;
};

TEST_F(MaskTool, EnterWritesThePolygonAndPlacesTheMask)
{
    auto door = object("door");
    open(door);
    // The tool covers the application's whole 320 x 240, as it has to catch clicks anywhere.
    EXPECT_EQ(tool->dimensions(), (talvo::math::Dimensions2<int>{320, 240}));
    EXPECT_FALSE(app->mCustomCursorsEnabled);
    EXPECT_EQ(app->mCursorNum, 0) << "the arrow";
    EXPECT_TRUE(tool->filter_event(talvo::kiln::SelectPressEvent(&input)).get()) << "it takes every event";
    // A key without a meaning is swallowed too, and does not end the tool.
    EXPECT_TRUE(tool->process_event(talvo::kiln::KeyPressEvent(&input, 'A')).get());

    // A triangle with its right angle at the upper right; the long side runs from 10, 10 down to
    // 30, 20.
    click(10, 10);
    click(30, 10);
    click(30, 20);
    EXPECT_FALSE(tool->finished());
    key(13);
    EXPECT_TRUE(tool->finished());
    EXPECT_TRUE(app->mCustomCursorsEnabled) << "the setting comes back";
    // The setting is restored but the cursor number is not: it stays 0 and does not go back to 3.
    EXPECT_EQ(app->mCursorNum, 0);

    const std::string file = mask_file("door");
    EXPECT_EQ(file, kv::scene_objects_folder("hall") + "/inputs/door_input.png");
    ASSERT_TRUE(fs::exists(file));
    // The loader is given the path without its extension, so the four characters of ".png" are cut
    // off.
    kv::ResourceInputMask loaded(file.substr(0, file.size() - 4), "");
    ASSERT_NE(loaded.mask(), nullptr);
    // The far edge row and column fall outside: 20 x 10, not 21 x 11.
    EXPECT_EQ(loaded.mask()->GetWidth(), 20);
    EXPECT_EQ(loaded.mask()->GetHeight(), 10);
    // Pixel 18, 1 is 28, 11 on the screen, where the long side runs at y = 19, so it lies above
    // that side and inside. Pixel 1, 8 is 11, 18, well below the side, which is at 10.5 there.
    EXPECT_TRUE(loaded.mask()->solid(18, 1)) << "inside the triangle";
    EXPECT_FALSE(loaded.mask()->solid(1, 8)) << "outside it";
    // The polygon's corner 10, 10 less the door's position 5, 40.
    EXPECT_EQ(value(path_of("door"), "input_offset"), "5; -30");
}

TEST_F(MaskTool, NothingIsWrittenWithoutAnArea)
{
    struct Case {
        std::vector<Point2<int>> clicks;
        int key;
        const char* what;
    };
    // Three corners on one row span 40 pixels across but no height, so the number of clicks is not
    // enough to make an area. The last case has a proper triangle and writes nothing because of
    // the key alone.
    const Case cases[] = {
        {{}, 13, "no corner"},
        {{{10, 10}}, 13, "one click"},
        {{{10, 10}, {30, 10}, {50, 10}}, 13, "corners on one row"},
        {{{10, 10}, {10, 30}}, 13, "corners in one column"},
        {{{10, 10}, {30, 10}, {30, 20}}, 27, "Escape"},
    };
    auto door = object("door");
    // Read before the first case, so the check holds whatever value the property starts with.
    const std::string offset = value(path_of("door"), "input_offset");
    for (const Case& c : cases) {
        open(door);
        for (const Point2<int>& p : c.clicks)
            click(p.x, p.y);
        key(c.key);
        EXPECT_TRUE(tool->finished()) << c.what;
        EXPECT_TRUE(app->mCustomCursorsEnabled) << c.what;
        EXPECT_FALSE(fs::exists(mask_file("door"))) << c.what;
        EXPECT_EQ(value(path_of("door"), "input_offset"), offset) << c.what;
        // Makes the next case start with the setting on, even when the expectation above has
        // failed.
        app->mCustomCursorsEnabled = true;
    }
}

TEST_F(MaskTool, ANameHoldingASlashStaysOneFileInTheInputsFolder)
{
    auto cup = object("shelf/cup");
    open(cup);
    click(0, 0);
    click(4, 0);
    click(4, 4);
    click(0, 4);
    key(13);
    const fs::path inputs = fs::path(kv::scene_objects_folder("hall")) / "inputs";
    // The slash turns into an underscore in the file name, while the property path goes on using
    // the object's raw name.
    EXPECT_TRUE(fs::exists(inputs / "shelf_cup_input.png"));
    EXPECT_FALSE(fs::exists(inputs / "shelf")) << "no folder made of the name";
    // The left top corner is 0, 0, so the offset is just the position negated.
    EXPECT_EQ(value(path_of("shelf/cup"), "input_offset"), "-5; -40");
}

TEST_F(MaskTool, TheSceneFindsAMaskSavedForANameHoldingASlashAndStillTheRawNamesOfOlderContent)
{
    pictures->images["shelf/cup"] = solid(10, 10);
    set_value(path_of("shelf/cup"), "position", "5; 40");
    // Built by hand and not through object(), because the test needs the type that exposes
    // on_resources_ready. No mask exists yet when the object is made.
    auto cup = add(std::make_shared<Reloading>("shelf/cup", 1));
    open(cup);
    click(0, 0);
    click(4, 0);
    click(4, 4);
    key(13);

    // The scene names each file of its objects folder by its place there,
    // and loads those below "inputs/" ending in "_input" as masks.
    const fs::path inputs = fs::path(kv::scene_objects_folder("hall")) / "inputs";
    std::vector<std::string> names;
    // Plays the part of the scene's loading: the name comes from the lowered file name, but the
    // picture is read from the path as it is on disk, since lowering that could miss the file
    // where case matters.
    for (const auto& entry : fs::directory_iterator(inputs)) {
        const std::string file = talvo::kiln_game::ResourcesWalker::to_lower(entry.path().filename().string());
        const std::string name = talvo::kiln_game::ResourcesWalker::resource_name("inputs", file);
        EXPECT_TRUE(kv::KVResourcesLoader::is_input_mask_name(name)) << name;
        const std::string path = entry.path().string();
        kv::ResourceInputMask loaded(path.substr(0, path.size() - 4), "");
        pictures->images[name] = loaded.mask();
        names.push_back(name);
    }
    // Stops the test unless there is exactly one name, as names[0] is used from here on.
    ASSERT_EQ(names, std::vector<std::string>{"inputs/shelf_cup_input"});
    const auto saved = pictures->images[names[0]];
    ASSERT_NE(saved, nullptr);
    // Loading a picture into the map does not by itself change the object; it looks its mask up
    // again in this call.
    cup->on_resources_ready();
    EXPECT_EQ(cup->input_mask(), saved) << "the mask is used at once";

    // A mask stored under the raw name still loads; the tool's name wins.
    pictures->images.erase(names[0]);
    const auto older = solid(3, 3);
    pictures->images["inputs/shelf/cup_input"] = older;
    cup->on_resources_ready();
    EXPECT_EQ(cup->input_mask(), older);
    // Now both names are present, which is what shows the order of preference.
    pictures->images[names[0]] = saved;
    cup->on_resources_ready();
    EXPECT_EQ(cup->input_mask(), saved);
}

TEST_F(MaskTool, AFolderThatCannotBeWrittenLeavesTheOffsetAlone)
{
    auto door = object("door");
    set_value(path_of("door"), "input_offset", "1; 2");
    // A file where the "inputs" folder should be.
    const fs::path objects = kv::scene_objects_folder("hall");
    // The parent folder must exist before the file that blocks "inputs" can be put in it.
    fs::create_directories(objects);
    core_test::write_file(objects / "inputs", "not a folder");
    open(door);
    click(10, 10);
    click(30, 10);
    click(30, 20);
    key(13);
    EXPECT_TRUE(tool->finished());
    // On success this would have become 5; -30, so the offset is written only when the picture
    // was. The tool finishes all the same and leaves the reason in the log.
    EXPECT_EQ(value(path_of("door"), "input_offset"), "1; 2");
    EXPECT_NE(log_text().find("cannot be written"), std::string::npos) << log_text();
}

TEST_F(MaskTool, TheOutlineOnScreenStaysOpen)
{
    auto door = object("door");
    open(door);
    // Shrinks the tool from the application's size to that of the small picture it is drawn into.
    tool->set_dimensions({40, 40});
    click(2, 2);
    click(20, 2);
    click(20, 20);
    Kiln::MemoryImage screen;
    screen.Create(40, 40);
    screen.ClearBits();
    Kiln::ImageGraphics g(&screen);
    // An unlikely colour, so that one left over from the drawing could not be taken for it.
    g.SetColor(Kiln::Color(1, 2, 3, 4));
    tool->on_draw(&g);
    EXPECT_EQ(g.GetColor(), Kiln::Color(1, 2, 3, 4)) << "the colour comes back";
    // Compares with opaque black exactly, so a pixel darkened by the veil alone does not pass for
    // a line.
    const auto black = [&](int x, int y) {
        const Kiln::Color c = screen.ReadPixel(x, y);
        return c == Kiln::Color(0, 0, 0, 255);
    };
    // One pixel up and left of the corner at 2, 2, so it is the square round the corner that is
    // seen and not the side.
    EXPECT_TRUE(black(1, 1)) << "a corner's square";
    EXPECT_TRUE(black(11, 2)) << "the first side";
    EXPECT_TRUE(black(20, 11)) << "the second side";
    // The middle of the diagonal from 20, 20 to 2, 2, where a closing side would pass.
    EXPECT_FALSE(black(11, 11)) << "no line back to the first corner";
    EXPECT_FALSE(black(30, 30)) << "the veil";
}

} // namespace

} // namespace input_mask_tool_test
