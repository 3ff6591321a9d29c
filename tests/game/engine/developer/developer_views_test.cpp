// The developer views over a live scene: the input-mask overlay placed
// where the hit test applies the mask, and the deep-level map with its
// rectangles, hover lists and the objects sticking out of the screen.

#include <gtest/gtest.h>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/engine/developer/DeepLevelMapControl.h"
#include "game/engine/developer/SceneLayoutTools.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/renderables/MaterialObjectInputMaskRenderable.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/engine/engine_objects_fixture.h"

namespace developer_views_test {

namespace {

using namespace objectstest;
using kv::DeepLevelMapControl;
using kv::MaterialObjectInputMaskRenderable;
using kv::MaterialSceneObject;
using talvo::math::Point2;

constexpr float quarter_turn = 3.14159265f / 2.0f;

// A cleared canvas and a graphics drawing into it.
struct Canvas {
    // Linear blending is switched off so that a drawn pixel is not mixed with its neighbours and
    // covered() can answer with a plain yes or no.
    Canvas(int width, int height)
    {
        image.Create(width, height);
        image.ClearBits();
        graphics = std::make_unique<Kiln::ImageGraphics>(&image);
        graphics->SetLinearBlend(false);
    }
    // Any alpha above zero counts as drawn, since the overlay's tint need not be opaque. The place
    // is not checked against the size, so callers stay on the canvas.
    bool covered(int x, int y) { return (image.GetBits()[y * image.GetWidth() + x] >> 24) != 0; }

    // Declared before the graphics, which keeps a pointer to it: members are destroyed in reverse
    // order, so the graphics goes first.
    Kiln::MemoryImage image;
    std::unique_ptr<Kiln::ImageGraphics> graphics;
};

class DeveloperViews : public EngineObjectsFixture {
protected:
    void SetUp() override
    {
        EngineObjectsFixture::SetUp();
        Kiln::InstallSoftwareRasterizer();
    }
    // Adds an object at level 0 with a solid picture of the given size. No "dimensions" are
    // stored, so the size the tests rely on is the picture's. The object is returned for a caller
    // that wants to hide it.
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
    // The picture has another size than the mask, so an overlay drawn from the wrong one would not
    // match the hit test.
    pictures->images["door"] = solid(8, 8);
    set_value(path_of("door"), "position", "20; 30");
    // The mask lands at 30, 30 and covers 30 to 35 across, while the door's picture ends at 27. An
    // overlay that forgot the offset would tint pixels the hit test refuses.
    set_value(path_of("door"), "input_offset", "10; 0");
    auto door = add(std::make_shared<MaterialSceneObject>("door", 3));
    MaterialObjectInputMaskRenderable overlay(door);
    ASSERT_TRUE(overlay.mask_picture());

    for (const float angle : {0.0f, quarter_turn}) {
        // The door turns while the same overlay goes on being used, so the overlay has to follow
        // the object's present angle and not the one it was made with.
        door->set_angle(angle, {5.0f, 2.0f});
        Canvas canvas(64, 64);
        overlay.draw(*canvas.graphics);
        const auto hit = [&](int x, int y) { return door->inside({x, y}); };
        int accepted = 0, drawn = 0, stray = 0, inner_missed = 0;
        // The outermost ring of the canvas is left out, so the neighbours looked at below stay
        // within 0 to 63. The counters add up booleans, one for each pixel that meets the
        // condition.
        for (int y = 1; y < 63; ++y)
            for (int x = 1; x < 63; ++x) {
                accepted += hit(x, y);
                drawn += canvas.covered(x, y);
                stray += canvas.covered(x, y) && !hit(x, y);
                // A turned picture is sampled between pixels, so the ring of
                // pixels on the shape's border may stay untinted; inside it
                // the tint and the hit test agree.
                const bool border = !hit(x - 1, y) || !hit(x + 1, y) || !hit(x, y - 1) || !hit(x, y + 1);
                // At angle 0 there is no allowance: an accepted pixel left untinted counts as
                // missed, even on the border. When turned, only those with all four neighbours
                // accepted count.
                inner_missed += hit(x, y) && !canvas.covered(x, y) && (angle == 0.0f || !border);
            }
        // 6 x 4 is 24 pixels, less the 4 of the clear column. The quarter turn must keep the same
        // count.
        EXPECT_EQ(accepted, 20) << angle;
        // Without this an overlay that draws nothing would pass the check for stray tint.
        EXPECT_GT(drawn, 0) << angle;
        EXPECT_EQ(stray, 0) << "tint outside the clickable area at " << angle;
        EXPECT_EQ(inner_missed, 0) << angle;
    }

    // The level is taken over in update(), one above the door's 3, so the tint is drawn over the
    // object it belongs to.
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
    auto plain = add(std::make_shared<MaterialSceneObject>("plain", 0));
    MaterialObjectInputMaskRenderable without(plain);
    EXPECT_FALSE(without.mask_picture()) << "the object had no mask when the overlay was made";

    // Hiding the object stops the drawing but is not a removal, so the overlay can show again when
    // the object does.
    door->set_visible(false);
    Canvas canvas(16, 16);
    overlay->draw(*canvas.graphics);
    EXPECT_FALSE(canvas.covered(1, 1));
    overlay->update(0.0f);
    EXPECT_FALSE(overlay->is_removed()) << "a hidden object keeps its overlay";

    // The scene and the test both let go of the door. Drawing comes before the update on purpose:
    // the overlay has to bear being drawn when its object is gone and it has not yet been marked
    // removed.
    hall->remove_object(door.get());
    door.reset();
    overlay->draw(*canvas.graphics);
    overlay->update(0.0f);
    EXPECT_TRUE(overlay->is_removed());
}

TEST_F(DeveloperViews, TheMapHoldsShownObjectsAndListsThoseStickingOut)
{
    object("table", "10; 10", 20, 10);
    object("edge", "80; 0", 20, 10);    // ends exactly at the right edge
    object("beyond", "81; 50", 20, 10); // one pixel further
    // One pixel above the top is enough to count as sticking out, even with the rest of the object
    // on the screen.
    object("above", "5; -1", 4, 4);
    object("hidden", "0; 0", 4, 4)->set_visible(false);

    DeepLevelMapControl map(*hall, 100, 80);
    std::vector<std::string> names;
    for (const auto& entry : map.entries())
        names.push_back(entry.name);
    // Entries keep the order in which the objects were added, and the hidden one is left out
    // although its place is on the screen. The edge object is held but not listed as outside: 80 +
    // 20 is 100, the map's width, while 81 + 20 is 101.
    EXPECT_EQ(names, (std::vector<std::string>{"table", "edge", "beyond", "above"}));
    EXPECT_EQ(map.outside_names(), (std::vector<std::string>{"beyond", "above"}));
    const auto& table = map.entries()[0].rectangle;
    EXPECT_EQ(table->position().x, 10);
    EXPECT_EQ(table->image()->GetWidth(), 20);
    const Kiln::Color tint = table->image()->ReadPixel(3, 3);
    EXPECT_TRUE(tint.mAlpha > 0 && tint.mAlpha < 255) << "translucent: " << tint.mAlpha;
    EXPECT_GT(tint.mRed, 0);
    EXPECT_EQ(tint.mGreen + tint.mBlue, 0) << "red";

    // A scene without any objects, not even a hidden one, gives an empty map.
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
    // The width grows by the same 7 for each character, with no kerning, so the places of
    // right-aligned lines can be worked out by hand.
    int StringWidth(const std::wstring& text) override { return 7 * static_cast<int>(text.size()); }
    std::unique_ptr<Kiln::Font> Duplicate() override { return std::make_unique<FixedFont>(*this); }
};

TEST_F(DeveloperViews, HoveringListsOverlappingObjectsInOrderAndSwallowsInput)
{
    // The cat at 20 to 29 lies wholly on the rug at 0 to 39. The lamp reaches from 95 to 104 and
    // so sticks out of a map 100 wide.
    object("rug", "0; 0", 40, 40);
    object("cat", "20; 20", 10, 10);
    object("lamp", "95; 0", 10, 10);
    DeepLevelMapControl map(*hall, 100, 80);
    talvo::kiln::Input input;
    // The map takes the place from the cursor held by the input; the pair in the event stays the
    // same for both moves, yet the hovered list changes.
    const auto move_to = [&](int x, int y) {
        input.set_cursor_position({x, y});
        return map.process_event(talvo::kiln::PositionEvent(&input, {1, 1}));
    };

    EXPECT_TRUE(move_to(25, 25).get());
    // The names come in the order the objects were added, the rug first.
    EXPECT_EQ(map.hovered_names(), (std::vector<std::string>{"rug", "cat"}));
    // The cat's last column and row are 29, so at 30, 30 just the rug is left. This is also the
    // hover the text lines below are built from.
    move_to(30, 30);
    EXPECT_EQ(map.hovered_names(), (std::vector<std::string>{"rug"})) << "the right edge is outside";
    EXPECT_TRUE(map.process_event(talvo::kiln::SelectPressEvent(&input)).get()) << "clicks do not reach the scene";
    // The map takes the click in the filtering step as well as in the processing step.
    EXPECT_TRUE(map.filter_event(talvo::kiln::SelectPressEvent(&input)).get());

    FixedFont font;
    std::vector<std::string> lines;
    // Each line becomes "x,baseline text". Characters are cut to one byte, which suits the plain
    // names of the objects, so the title is compared by its place alone.
    for (const auto& line : map.text_lines(font, {5, 3}))
        lines.push_back(std::to_string(line.x) + "," + std::to_string(line.baseline) + " " +
                        std::string(line.text.begin(), line.text.end()));
    // The title is 18 characters: 100 - 5 - 126.
    EXPECT_EQ(lines[0], "5,13 rug");
    EXPECT_EQ(lines[1].substr(0, lines[1].find(' ')), "-31,13");
    // The names sticking out are aligned to the right under the title: 100 - 5 - 4 x 7 is 67, and
    // the baseline is one font height lower, 13 + 14.
    EXPECT_EQ(lines[2], "67,27 lamp");
    EXPECT_EQ(lines.size(), 3u);

    // At 200 wide the lamp fits, and this second map has had no cursor event, so it hovers over
    // nothing.
    DeepLevelMapControl inside(*hall, 200, 80);
    EXPECT_TRUE(inside.text_lines(font, {0, 0}).empty()) << "no hover and nothing sticking out: no text";
}

TEST_F(DeveloperViews, AScenesInputMaskOverlayGoesWhenTheSceneLeavesTheGame)
{
    pictures->images["inputs/door_input"] = solid(4, 4);
    pictures->images["door"] = solid(8, 8);
    add(std::make_shared<MaterialSceneObject>("door", 1));
    // Adding the door records its own renderable; clearing the list leaves the overlay as the one
    // entry, at index 0.
    added.clear();
    hall->handle_developer_action(logic::BaseAction(actions::draw_input_masks));
    ASSERT_TRUE(hall->input_mask_renderables());
    ASSERT_EQ(added.size(), 1u);
    // Two things have to happen on leaving: the scene lets go of its list, and the drawing is
    // marked removed so that whoever else holds it can drop it.
    session.detach_game();
    EXPECT_FALSE(hall->input_mask_renderables());
    EXPECT_TRUE(added[0].renderable->is_removed());
    // Puts the game back, so the session is attached again when the fixture is torn down.
    session.attach_game(game, false);
}

// The scene's developer commands: the overlays toggle, and the commands that
// change files ask first and do nothing on No.
TEST_F(DeveloperViews, TheScenesDeveloperCommandsToggleTheirViewsAndAskFirst)
{
    // Catches the names of five actions, to show that none of them is sent during the whole test.
    // The list is declared before the registrator because the handlers keep a reference to it.
    std::vector<std::string> heard;
    logic::PacketActionRegistrator listening(&session.dispatcher());
    for (const logic::ActionKey& key :
         {actions::attach_control, actions::set_cursor, actions::pause, actions::resume, actions::restart_current_scene})
        listening.add(key, [&heard](const logic::BaseAction& action) { heard.push_back(action.key().name()); });
    std::vector<std::string> boxes;
    // The hook answers No in place of a real dialog and notes caption and text. The earlier hook
    // is kept and has to be put back at the end, since this one refers to a local list.
    auto previous = platform::set_message_box_hook([&boxes](const platform::message_box_request& request) {
        boxes.push_back(platform::utf8_from_utf16(request.caption) + ": " + platform::utf8_from_utf16(request.text));
        return platform::IDNO;
    });
    const auto command = [&](const logic::ActionKey& key) { hall->handle_developer_action(logic::BaseAction(key)); };

    // With no mask to draw, the command must not count as switched on; otherwise the next one
    // would switch off instead of drawing.
    pictures->images["plain"] = solid(8, 8);
    add(std::make_shared<MaterialSceneObject>("plain", 0));
    added.clear();
    command(actions::draw_input_masks);
    EXPECT_FALSE(hall->input_mask_renderables()) << "no object has a mask";
    pictures->images["inputs/door_input"] = solid(4, 4);
    pictures->images["door"] = solid(8, 8);
    add(std::make_shared<MaterialSceneObject>("door", 1));
    added.clear();
    command(actions::draw_input_masks);
    ASSERT_TRUE(hall->input_mask_renderables()) << "the next one tries again";
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<MaterialObjectInputMaskRenderable>(added[0].renderable));
    // The first update keeps the live drawing. Once that drawing is marked removed, the second
    // drops it but leaves the list itself in place, empty.
    hall->on_update(0.0f);
    EXPECT_FALSE(hall->input_mask_renderables()->empty());
    added[0].renderable->remove();
    hall->on_update(0.0f);
    EXPECT_TRUE(hall->input_mask_renderables()->empty()) << "the update drops the drawings marked removed";
    // An empty list still counts as switched on, so this command switches the view off and does
    // not draw anew.
    command(actions::draw_input_masks);
    EXPECT_FALSE(hall->input_mask_renderables());
    EXPECT_TRUE(added[0].renderable->is_removed());
    // Switched on once more, so that there are drawings for the mask command to drop.
    command(actions::draw_input_masks);
    command(actions::create_input_mask);
    EXPECT_FALSE(hall->input_mask_renderables()) << "a new mask drops the old drawings";

    // One command with two meanings: the flag true asks about cropping the objects, false about
    // gluing them, as the order of the questions below shows.
    hall->handle_developer_action(logic::FlagAction(actions::glue_scene_objects, true));
    hall->handle_developer_action(logic::FlagAction(actions::glue_scene_objects, false));
    command(actions::reread_layer_positions);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Question: Обрезать объекты сцены?", "Question: Склеить объекты сцены?",
                                               "Confirm reread layer_positions.xml: Перечитать параметры объектов из "
                                               "layer_positions.xml?"}));
    EXPECT_TRUE(heard.empty()) << "No changes nothing and sends nothing";
    platform::set_message_box_hook(std::move(previous));
}

TEST(SceneLayoutTools, CroppingKeepsTheOnScreenPartOfAPictureInPlace)
{
    const kv::ScreenRect screen{100, 80};
    // The case gives the place and size going in, whether a cut is expected, and the place and
    // size that must come out.
    struct Case {
        const char* what;
        Point2<int> at;
        int width, height;
        bool cut;
        Point2<int> new_at;
        int new_width, new_height;
    };
    // Worked through for the left side: a picture 30 wide at -20 loses its first 20 columns and is
    // left 10 wide at 0. One wholly off to the right keeps its place and height but ends up with
    // width 0.
    const Case cases[] = {
        {"on the screen", {10, 10}, 20, 10, false, {10, 10}, 20, 10},
        {"filling it exactly", {0, 0}, 100, 80, false, {0, 0}, 100, 80},
        {"one pixel on it", {99, 79}, 1, 1, false, {99, 79}, 1, 1},
        {"20 pixels out on the left", {-20, 5}, 30, 10, true, {0, 5}, 10, 10},
        {"out at the top", {5, -3}, 10, 10, true, {5, 0}, 10, 7},
        {"out on the right", {95, 0}, 10, 10, true, {95, 0}, 5, 10},
        {"out at the bottom", {0, 75}, 10, 10, true, {0, 75}, 10, 5},
        {"wholly off the screen", {120, 10}, 10, 10, true, {120, 10}, 0, 10},
    };
    for (const Case& c : cases) {
        // Each pixel holds its own screen place.
        auto memory = std::make_shared<Kiln::MemoryImage>();
        memory->Create(c.width, c.height);
        // The colour carries the pixel's own screen place: x + 100 in the second byte and y + 100
        // in the lowest. Adding 100 keeps negative places above zero, and the largest here, 129 +
        // 100, still fits a byte.
        std::vector<std::uint32_t> bits;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                bits.push_back(0xFF000000u | static_cast<std::uint32_t>((c.at.x + x + 100) << 8) |
                               static_cast<std::uint32_t>(c.at.y + y + 100));
        memory->SetBits(bits.data(), c.width, c.height);
        std::shared_ptr<Kiln::Image> picture = memory;
        // Both the place and the picture are handed over to be changed. Copies are used, so the
        // case's own values and the original picture stay for comparison.
        Point2<int> at = c.at;
        EXPECT_EQ(kv::crop_to_screen(at, picture, screen), c.cut) << c.what;
        EXPECT_EQ(at.x, c.new_at.x) << c.what;
        EXPECT_EQ(at.y, c.new_at.y) << c.what;
        // The sizes stop the test when they differ, because the loops below index the pixels by
        // them.
        ASSERT_EQ(picture->GetWidth(), c.new_width) << c.what;
        ASSERT_EQ(picture->GetHeight(), c.new_height) << c.what;
        if (!c.cut) {
            // An uncut picture has to be the very same object, not an equal copy.
            EXPECT_EQ(picture, memory) << c.what;
            continue;
        }
        auto* cut = dynamic_cast<Kiln::MemoryImage*>(picture.get());
        ASSERT_NE(cut, nullptr);
        // The same formula with the new place must give the colours: for the left case the first
        // pixel left came from column 20 and carries 0 + 100. With width 0 the inner loop does not
        // run, so that case rests on its size.
        for (int y = 0; y < c.new_height; ++y)
            for (int x = 0; x < c.new_width; ++x)
                EXPECT_EQ(cut->GetBits()[y * c.new_width + x], 0xFF000000u |
                                                                   static_cast<std::uint32_t>((at.x + x + 100) << 8) |
                                                                   static_cast<std::uint32_t>(at.y + y + 100))
                    << c.what << " at " << x << ", " << y;
    }
}

} // namespace

} // namespace developer_views_test
