// The developer views over a live scene: the input-mask overlay placed
// where the hit test applies the mask, and the deep-level map with its
// rectangles, hover lists and the objects sticking out of the screen.

#include <gtest/gtest.h>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/engine/DeepLevelMapControl.h"
#include "game/engine/objects/MaterialSceneObject.h"
#include "game/engine/renderables/ImageRenderable.h"
#include "game/engine/renderables/MaterialObjectInputMaskRenderable.h"
#include "objects_fixture.h"
#include "talvo/kiln/gui/controls/Events.h"
#include "talvo/kiln/gui/controls/Input.h"

namespace {

using namespace objectstest;
using kv::DeepLevelMapControl;
using kv::MaterialObjectInputMaskRenderable;
using kv::MaterialSceneObject;

// Builds small scenes from plain and masked pictures and holds two developer tools against them.
// The overlay is drawn through the software rasterizer into a canvas in memory, and its tint is
// compared pixel by pixel with the object's own hit test. The map is asked directly for its
// entries, its hover names and its text lines. Pictures and positions are registered under an
// object's name before that object is made.
constexpr float quarter_turn = 3.14159265f / 2.0f;

// A cleared canvas and a graphics drawing into it.
struct Canvas {
    Canvas(int width, int height)
    {
        image.Create(width, height);
        image.ClearBits();
        graphics = std::make_unique<Kiln::ImageGraphics>(&image);
        graphics->SetLinearBlend(false);
    }
    // Alpha sits in the top byte, and the canvas starts cleared, so a non-zero alpha means
    // something was drawn there. The index is not checked: x and y must lie inside the image.
    bool covered(int x, int y) { return (image.GetBits()[y * image.GetWidth() + x] >> 24) != 0; }

    // Declared before the graphics, which points to it, so that the image is destroyed last.
    Kiln::MemoryImage image;
    std::unique_ptr<Kiln::ImageGraphics> graphics;
};

class DeveloperViews : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        Kiln::InstallSoftwareRasterizer();
    }
    std::shared_ptr<kv::RenderableSceneObject> object(const std::string& name, const std::string& position, int width,
                                                      int height)
    {
        pictures->images[name] = solid(width, height);
        set_value(path_of(name), "position", position);
        return add(std::make_shared<kv::RenderableSceneObject>(name, 0));
    }
};

TEST_F(DeveloperViews, TheMaskOverlayCoversExactlyWhatTheHitTestAccepts)
{
    // A 6 x 4 mask with a clear column, 10 pixels right of the object.
    pictures->images["inputs/door_input"] =
        a3d_scene::texture(6, 4, [](int x, int) { return x == 2 ? 0x00000000u : 0xFF000000u; });
    pictures->images["door"] = solid(8, 8);
    set_value(path_of("door"), "position", "20; 30");
    // The offset of 10 is wider than the 8 pixel picture, so the mask does not overlap the picture
    // at all. Testing or tinting the picture's own area would fail the counts below.
    set_value(path_of("door"), "input_offset", "10; 0");
    auto door = add(std::make_shared<MaterialSceneObject>("door", 3));
    MaterialObjectInputMaskRenderable overlay(door);
    ASSERT_TRUE(overlay.mask_picture());

    // The quarter turn swaps the mask's width and height around a pivot, which shows up an overlay
    // that handles the angle differently from the hit test. Each angle gets a fresh canvas, so no
    // tint carries over.
    for (const float angle : {0.0f, quarter_turn}) {
        door->set_angle(angle, {5.0f, 2.0f});
        Canvas canvas(64, 64);
        overlay.draw(*canvas.graphics);
        const auto hit = [&](int x, int y) { return door->inside({x, y}); };
        int accepted = 0, drawn = 0, stray = 0, inner_missed = 0;
        // The loop stays one pixel away from the edge, so the neighbours probed for the border
        // test also lie within the 64 x 64 canvas.
        for (int y = 1; y < 63; ++y)
            for (int x = 1; x < 63; ++x) {
                accepted += hit(x, y);
                drawn += canvas.covered(x, y);
                stray += canvas.covered(x, y) && !hit(x, y);
                // A turned picture is sampled between pixels, so the ring of
                // pixels on the shape's border may stay untinted; inside it
                // the tint and the hit test agree.
                const bool border = !hit(x - 1, y) || !hit(x + 1, y) || !hit(x, y - 1) || !hit(x, y + 1);
                // Unturned, each accepted pixel must be tinted. Turned, only inner ones count: the
                // clear column splits the mask into blocks 2 and 3 pixels wide and 4 tall, so just
                // the 2 pixels in the middle of the wider block have four accepted neighbours.
                inner_missed += hit(x, y) && !canvas.covered(x, y) && (angle == 0.0f || !border);
            }
        // The mask has 6 x 4 = 24 pixels and the clear column takes 4, which leaves 20. Turning
        // must not change the count.
        EXPECT_EQ(accepted, 20) << angle;
        // Without this, an overlay that draws nothing would pass the stray check.
        EXPECT_GT(drawn, 0) << angle;
        EXPECT_EQ(stray, 0) << "tint outside the clickable area at " << angle;
        EXPECT_EQ(inner_missed, 0) << angle;
    }

    overlay.update(0.0f);
    EXPECT_EQ(overlay.deep_level(), door->renderable()->deep_level() + 1);
}

TEST_F(DeveloperViews, TheMaskOverlayShowsNothingWhileHiddenAndLeavesWithItsObject)
{
    pictures->images["inputs/door_input"] = solid(4, 4);
    pictures->images["door"] = solid(8, 8);
    auto door = add(std::make_shared<MaterialSceneObject>("door", 0));
    auto overlay = std::make_shared<MaterialObjectInputMaskRenderable>(door);
    pictures->images["plain"] = solid(8, 8);
    // The door's mask was registered as inputs/door_input. Nothing similar is registered for this
    // object, so its overlay gets no mask picture.
    auto plain = add(std::make_shared<MaterialSceneObject>("plain", 0));
    MaterialObjectInputMaskRenderable without(plain);
    EXPECT_FALSE(without.mask_picture()) << "the object had no mask when the overlay was made";

    door->set_visible(false);
    Canvas canvas(16, 16);
    overlay->draw(*canvas.graphics);
    EXPECT_FALSE(canvas.covered(1, 1));
    overlay->update(0.0f);
    EXPECT_FALSE(overlay->is_removed()) << "a hidden object keeps its overlay";

    // Both the scene's and the test's references to the door are dropped while the overlay lives
    // on. Drawing comes before the update on purpose: the overlay has to cope with a missing
    // object before it has had a chance to mark itself removed.
    hall->remove_object(door.get());
    door.reset();
    overlay->draw(*canvas.graphics);
    overlay->update(0.0f);
    EXPECT_TRUE(overlay->is_removed());
}

TEST_F(DeveloperViews, TheMapHoldsShownObjectsAndListsThoseStickingOut)
{
    object("table", "10; 10", 20, 10);
    object("edge", "80; 0", 20, 10);     // ends exactly at the right edge
    object("beyond", "81; 50", 20, 10);  // one pixel further
    object("above", "5; -1", 4, 4);
    object("hidden", "0; 0", 4, 4)->set_visible(false);

    DeepLevelMapControl map(*hall, 100, 80);
    std::vector<std::string> names;
    // Entries follow the order in which the objects were added. Objects sticking out are entries
    // too and are listed a second time by outside_names(), while the hidden one appears in neither
    // list.
    for (const auto& entry : map.entries())
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"table", "edge", "beyond", "above"}));
    EXPECT_EQ(map.outside_names(), (std::vector<std::string>{"beyond", "above"}));
    const auto& table = map.entries()[0].rectangle;
    EXPECT_EQ(table->position().x, 10);
    EXPECT_EQ(table->image()->GetWidth(), 20);
    const Kiln::Color tint = table->image()->ReadPixel(3, 3);
    EXPECT_TRUE(tint.mAlpha > 0 && tint.mAlpha < 255) << "translucent: " << tint.mAlpha;
    EXPECT_GT(tint.mRed, 0);
    // Channels are not negative, so a sum of zero means that both green and blue are zero.
    EXPECT_EQ(tint.mGreen + tint.mBlue, 0) << "red";

    // No object is ever added to this scene, so its map has nothing to show.
    auto hidden_only = std::make_shared<kv::KelvaneScene>("empty");
    EXPECT_TRUE(DeepLevelMapControl(*hidden_only, 100, 80).empty());
}

// Ascent 10, height 14, each character 7 wide.
class FixedFont : public Kiln::Font {
public:
    FixedFont()
    {
        mAscent = 10;
        mHeight = 14;
    }
    int StringWidth(const std::wstring& text) override { return 7 * static_cast<int>(text.size()); }
    std::unique_ptr<Kiln::Font> Duplicate() override { return std::make_unique<FixedFont>(*this); }
};

// The rug covers 0 to 39 on both axes and the cat 20 to 29, so the point 25, 25 lies in both. The
// lamp runs from 95 to 105 and sticks out of the map's width of 100, which gives the text
// something to list besides the hover.
TEST_F(DeveloperViews, HoveringListsOverlappingObjectsInOrderAndSwallowsInput)
{
    object("rug", "0; 0", 40, 40);
    object("cat", "20; 20", 10, 10);
    object("lamp", "95; 0", 10, 10);
    DeepLevelMapControl map(*hall, 100, 80);
    talvo::kiln::Input input;
    // The cursor is stored in the input before the event is built around that input, so the map
    // sees the new position while handling the event.
    const auto move_to = [&](int x, int y) {
        input.set_cursor_position({x, y});
        return map.process_event(talvo::kiln::PositionEvent(&input, {1, 1}));
    };

    EXPECT_TRUE(move_to(25, 25).get());
    EXPECT_EQ(map.hovered_names(), (std::vector<std::string>{"rug", "cat"}));
    move_to(30, 30);
    EXPECT_EQ(map.hovered_names(), (std::vector<std::string>{"rug"})) << "the right edge is outside";
    EXPECT_TRUE(map.process_event(talvo::kiln::SelectPressEvent(&input)).get()) << "clicks do not reach the scene";
    EXPECT_TRUE(map.filter_event(talvo::kiln::SelectPressEvent(&input)).get());

    FixedFont font;
    std::vector<std::string> lines;
    for (const auto& line : map.text_lines(font, {5, 3}))
        lines.push_back(std::to_string(line.x) + "," + std::to_string(line.baseline) + " " +
                        std::string(line.text.begin(), line.text.end()));
    // The title is 18 characters: 100 - 5 - 126.
    EXPECT_EQ(lines[0], "5,13 rug");
    // The comparison stops at the first space, so only the title's place is fixed here, not its
    // wording. The title shares the baseline 3 + 10 = 13 with the first hover line.
    EXPECT_EQ(lines[1].substr(0, lines[1].find(' ')), "-31,13");
    // Each line is aligned to the right edge by its own width: 4 characters take 28, and 100 - 5 -
    // 28 = 67. The baseline is one font height below the title: 13 + 14 = 27.
    EXPECT_EQ(lines[2], "67,27 lamp");
    EXPECT_EQ(lines.size(), 3u);

    // At a width of 200 the lamp's right edge at 105 fits, and this new map has received no cursor
    // event, so both sources of text are empty.
    DeepLevelMapControl inside(*hall, 200, 80);
    EXPECT_TRUE(inside.text_lines(font, {0, 0}).empty()) << "no hover and nothing sticking out: no text";
}

} // namespace
