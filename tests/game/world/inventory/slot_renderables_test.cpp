// The slot pictures: pictures fitted into places on memory images (wide,
// tall, missing), the red placeholder, the picture that follows the item's
// state, the count text of multi slots with its fallback and alignment,
// the global item's picture that follows its property until removed, and
// the items-by-type counter band.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/world/scene/ItemsByType.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "support/game/world/panel_doubles.h"

namespace slot_renderables_test {

namespace {

using namespace invtest;

constexpr std::uint32_t red = 0xFFFF0000u;
constexpr std::uint32_t blue = 0xFF0000FFu;

// The width is widened to size_t before the multiplication, so the pixel count is not computed in
// int. The colour is written as given, alpha in the top byte, so 0 makes a fully clear image.
std::shared_ptr<Kiln::MemoryImage> solid(int width, int height, std::uint32_t colour)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, colour);
    image->SetBits(pixels.data(), width, height);
    return image;
}

// Draws the picture into a clear 100 x 100 image.
std::shared_ptr<Kiln::MemoryImage> draw(kv::InventorySlotRenderable& picture)
{
    // Starting from zero pixels lets a test read "nothing was drawn here" as a plain 0. The image
    // is declared before the graphics object that works on it, so it also outlives that object.
    auto target = solid(100, 100, 0);
    Kiln::ImageGraphics graphics(target.get());
    picture.draw_if_visible(graphics);
    return target;
}

// Pixels lie row by row, so (40, 50) in an image 100 wide is index 50 * 100 + 40 = 5040. There is
// no range check; callers must keep x and y inside the image.
std::uint32_t at(const std::shared_ptr<Kiln::MemoryImage>& image, int x, int y)
{
    return image->GetBits()[static_cast<std::size_t>(y) * image->GetWidth() + x];
}

// Opaque blue or red, up to the filtering of the scaled draw.
bool blue_at(const std::shared_ptr<Kiln::MemoryImage>& image, int x, int y)
{
    // The mask demands full alpha and no red or green, and the second test lets blue drop to 0xF0.
    // So 0xFF0000F4 passes, while 0xFE0000FF fails because its alpha is not full.
    const std::uint32_t pixel = at(image, x, y);
    return (pixel & 0xFFFFFF00u) == 0xFF000000u && (pixel & 0xFFu) >= 0xF0u;
}
// Works like blue_at, but the mask leaves out the red byte, which is shifted down by 16 and tested
// on its own: 0xFFF50000 passes and 0xFFE00000 does not.
bool red_at(const std::shared_ptr<Kiln::MemoryImage>& image, int x, int y)
{
    const std::uint32_t pixel = at(image, x, y);
    return (pixel & 0xFF00FFFFu) == 0xFF000000u && ((pixel >> 16) & 0xFFu) >= 0xF0u;
}

// The lit state alone names a picture. In the normal state the lamp has no image key, and the test
// expects the picture stored under "inventory/lamp", that is, under the item's own name.
const char* const hall_xml = R"(<root><scenes><hall><objects>
  <lamp><states><lit image="inventory/lamp_lit"/></states></lamp>
</objects></hall></scenes></root>)";

class SlotRenderablesTest : public InventoryFixture {
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        // The triangle drawer is shared by the whole process rather than owned by the fixture. It
        // is installed before each test draws, and TearDown sets it back to null so that no later
        // test inherits it.
        Kiln::InstallSoftwareRasterizer();
        level("hall", hall_xml);
        // The common and language trees start empty, so a test that does not fill them sees the
        // built-in defaults instead of values from another test.
        level(tables::common_property_manager_id, "<root/>");
        level(tables::lang_property_manager_id, "<root/>");
    }

    void TearDown() override
    {
        Kiln::SetSoftwareTriangleDrawer(nullptr);
        InventoryFixture::TearDown();
    }

    // Pictures of scene items and of items by type are looked up in scene_images, those of global
    // items in images. A picture put into the wrong one counts as missing, and a red placeholder
    // is drawn.
    Resources resources;
};

TEST(SlotFit, APictureIsFittedIntoItsSlotKeepingItsShape)
{
    struct Case {
        Dimensions2<float> slot;
        float width;
        float height;
        Point2<float> offset;
        Dimensions2<float> size;
    };
    // The scale is the smaller of the two ratios of slot to picture, and the rest is split evenly.
    // For 100 x 50 in 60 x 60 it is min(0.6, 1.2) = 0.6, which gives 60 x 30 and an offset of (60
    // - 30) / 2 = 15 from the top. The 3 x 2 case has to keep its fractions, and a width of 0 must
    // give zeros instead of a division by zero.
    const Case cases[] = {
        {{60, 60}, 100, 50, {0, 15}, {60, 30}},             // wide
        {{60, 60}, 50, 100, {15, 0}, {30, 60}},             // tall
        {{60, 40}, 30, 20, {0, 0}, {60, 40}},               // grows
        {{50, 50}, 3, 2, {0, 8.333333f}, {50, 33.333333f}}, // unrounded
        {{50, 50}, 0, 20, {0, 0}, {0, 0}},                  // no pixels
    };
    for (const Case& c : cases) {
        const kv::SlotFit fit = kv::fit_into_slot(c.slot, c.width, c.height);
        EXPECT_NEAR(fit.offset.x, c.offset.x, 1e-4f) << c.width << "x" << c.height;
        EXPECT_NEAR(fit.offset.y, c.offset.y, 1e-4f) << c.width << "x" << c.height;
        EXPECT_NEAR(fit.size.width, c.size.width, 1e-4f) << c.width << "x" << c.height;
        EXPECT_NEAR(fit.size.height, c.size.height, 1e-4f) << c.width << "x" << c.height;
    }
}

// Uses one renderable through three states, so it also checks that the picture is looked up again
// when the state changes. Each sample lies just inside or just outside the expected rectangle,
// with a small margin because the scaled draw filters the edges.
TEST_F(SlotRenderablesTest, ThePictureOfTheItemsStateIsDrawnFittedIntoTheSlot)
{
    PanelWorld world;
    auto lamp = world.add("lamp");
    resources.scene_images["inventory/lamp"] = solid(100, 50, blue);
    resources.scene_images["inventory/lamp_lit"] = solid(50, 100, blue);
    kv::InventorySlotItemRenderable picture(lamp, false);
    picture.set_position({10, 20});
    picture.set_size({60, 60});

    // The wide picture lands at (10, 35) with size 60 x 30.
    auto image = draw(picture);
    EXPECT_TRUE(blue_at(image, 40, 50));
    EXPECT_TRUE(blue_at(image, 11, 36));
    EXPECT_TRUE(blue_at(image, 68, 63));
    EXPECT_EQ(at(image, 40, 33), 0u);
    EXPECT_EQ(at(image, 40, 66), 0u);
    EXPECT_EQ(at(image, 8, 50), 0u);

    // The next state's picture (tall) after the state changed.
    lamp->set_state("lit");
    // The new state counts for the picture once the item has been updated, even by zero seconds.
    lamp->update(0.0f);
    image = draw(picture);
    // The tall picture is scaled by 0.6 to 30 x 60 and centred, so it covers x from 25 to 55. The
    // samples at x 20 and x 60 were blue with the wide picture and must be clear now.
    EXPECT_TRUE(blue_at(image, 40, 50));
    EXPECT_EQ(at(image, 20, 50), 0u);
    EXPECT_EQ(at(image, 60, 50), 0u);

    // A state without a picture: a red square fitted into the slot.
    resources.scene_images.clear();
    lamp->set_state("gone");
    lamp->update(0.0f);
    image = draw(picture);
    // The placeholder fills the square slot from (10, 20) to (70, 80), so the two red samples lie
    // near opposite corners and y 85 falls below it.
    EXPECT_TRUE(red_at(image, 11, 21));
    EXPECT_TRUE(red_at(image, 68, 78));
    EXPECT_EQ(at(image, 40, 85), 0u);
}

// Global items and items by type fill the whole slot with red and keep no shape: a 30 x 40 slot
// gives a 30 x 40 block. Nothing is scaled, so the colour can be compared exactly.
TEST_F(SlotRenderablesTest, MissingPicturesOfGlobalItemsAndTypesDrawTheRedPlaceholder)
{
    PanelWorld world;
    auto key = std::make_shared<kv::GlobalInventoryItemGameObject>(std::make_shared<GlobalItemObject>("key", "key"));
    world.inventory->add_item(key);
    auto coins =
        std::make_shared<kv::InventoryItemsByTypeGameObject>("hall", std::make_shared<kv::ItemsByType>("coins", 5, 0));
    world.inventory->add_item(coins);

    kv::GlobalInventorySlotItemRenderable global(key, false);
    kv::InventorySlotItemsByTypeRenderable by_type(coins);
    for (kv::InventorySlotRenderable* picture :
         {static_cast<kv::InventorySlotRenderable*>(&global), static_cast<kv::InventorySlotRenderable*>(&by_type)}) {
        // The fractions check the rounding. The corner (10.4, 20.6) becomes (10, 21), so the block
        // covers x 10 to 39 and y 21 to 60, and x 40 and y 61 are the first clear pixels after it.
        picture->set_position({10.4f, 20.6f});
        picture->set_size({30.0f, 40.0f});
        const auto image = draw(*picture);
        EXPECT_EQ(at(image, 10, 21), red);
        EXPECT_EQ(at(image, 39, 60), red);
        EXPECT_EQ(at(image, 9, 30), 0u);
        EXPECT_EQ(at(image, 40, 30), 0u);
        EXPECT_EQ(at(image, 20, 61), 0u);
    }
}

// Compares image pointers, so the colours do not matter. Neither a draw nor an update stands
// between an edit and its check: the renderable has to react to the property itself. After
// remove() the old picture stays, which shows that the link to the property is cut while the
// renderable still exists.
TEST_F(SlotRenderablesTest, AGlobalItemsPictureFollowsItsPropertyUntilRemoved)
{
    level("common_scene", R"(<root/>)");
    PanelWorld world;
    auto key = std::make_shared<kv::GlobalInventoryItemGameObject>(std::make_shared<GlobalItemObject>("key", "key"));
    world.inventory->add_item(key);
    const auto first = solid(2, 2, blue);
    const auto second = solid(2, 2, red);
    resources.images["inventory/key"] = first;
    resources.images["inventory/key2"] = second;

    kv::GlobalInventorySlotItemRenderable picture(key, false);
    EXPECT_EQ(picture.image(), first);
    const std::string path = key->properties_path() + "/states/normal";
    edit("common_scene", path, "image", "inventory/key2");
    EXPECT_EQ(picture.image(), second);
    picture.remove();
    edit("common_scene", path, "image", "inventory/key");
    EXPECT_EQ(picture.image(), second) << "no longer follows once removed";
}

TEST_F(SlotRenderablesTest, MultiSlotsShowTheirCountWithTheDefaultTextAsFallback)
{
    resources.texts["root/inventory_multi_slot/@default"] = L"%count% of %total_count%";
    resources.texts["root/inventory_multi_slot/@keys"] = L"keys: %count%";
    resources.texts["root/inventory_multi_slot/@blank"] = L"";
    PanelWorld world;
    // The lamp is alone in its slot while three keys share one. This gives the counts 1 and 3 that
    // the table expects.
    auto lamp = world.add("lamp", "lamps");
    auto key = world.add("key", "keys");
    world.add("key2", "keys");
    world.add("key3", "keys");
    auto blank = world.add("b", "blank");

    struct Case {
        const char* what;
        std::shared_ptr<kv::InventoryItemGameObject> item;
        bool multi;
        std::string total_count; // empty: absent
        unsigned stacked;
        std::wstring text;
    };
    // A multi slot without a total_count counts as having a total of 2, hence "1 of 2". With a
    // total of 1 and a single item there is nothing to count and the text is empty. An empty text
    // for the slot is treated like an absent one and falls back to the default.
    const Case cases[] = {
        {"alone, not a multi slot", lamp, false, "", 1, L""},
        {"alone in a multi slot without its own text", lamp, true, "", 1, L"1 of 2"},
        {"a total count of 1 and one item", lamp, true, "1", 1, L""},
        {"its own text", key, true, "5", 3, L"keys: 3"},
        {"its own text is empty", blank, true, "", 1, L"1 of 2"},
    };
    for (const Case& c : cases) {
        const std::string slot_path = "root/gui/inventory_multi_slot/slots/" + c.item->slot_name();
        // The common level is replaced for each case before the renderable is built. An empty
        // total_count leaves the attribute out altogether, which is not the same as writing an
        // empty value.
        level(tables::common_property_manager_id,
              "<root><gui><inventory_multi_slot><slots><" + c.item->slot_name() +
                  (c.total_count.empty() ? "" : " total_count=\"" + c.total_count + "\"") +
                  "/></slots></inventory_multi_slot></gui></root>");
        kv::InventorySlotItemRenderable picture(c.item, c.multi);
        EXPECT_EQ(picture.stacked_count(), c.stacked) << c.what;
        EXPECT_EQ(picture.count_text(picture.stacked_count()), c.text) << c.what;
    }
}

TEST_F(SlotRenderablesTest, TheCountTextIsPlacedByItsOffsetAndAligns)
{
    PanelWorld world;
    auto lamp = world.add("lamp");
    struct Case {
        const char* h;
        const char* v;
        Point2<int> corner;
    };
    // Slot at (10.5, 20.4), offset (3, 4), text 21 x 9.
    const Case cases[] = {
        {"left", "top", {14, 24}},
        {"center", "center", {4, 20}},
        {"right", "bottom", {-7, 15}},
        {"Center", "BOTTOM", {14, 24}}, // letter case counts: left and top
    };
    for (const Case& c : cases) {
        level(tables::lang_property_manager_id,
              std::string("<root><gui><inventory_multi_slot text_pos=\"3; 4\" text_h_align=\"") + c.h +
                  "\" text_v_align=\"" + c.v + "\"/></gui></root>");
        kv::InventorySlotItemRenderable picture(lamp, false);
        picture.set_position({10.5f, 20.4f});
        EXPECT_EQ(picture.text_corner(21, 9), c.corner) << c.h << " " << c.v;
    }
    edit(tables::lang_property_manager_id, "root/gui/inventory_multi_slot", "text_h_align", "right");
    // Built while the tree says "right", so the "left" seen after the next edit cannot be a value
    // read during construction.
    kv::InventorySlotItemRenderable picture(lamp, false);
    edit(tables::lang_property_manager_id, "root/gui/inventory_multi_slot", "text_h_align", "left");
    EXPECT_EQ(picture.text_h_align(), "left") << "an edit applies at once";
}

// The record is shared between the entry and the test, so take_one() changes it behind the
// renderable's back. The next draw has to notice the change and rewrite the text.
TEST_F(SlotRenderablesTest, TheTypeCounterShowsCollectedOfNeededAndChangesWithTheRecord)
{
    resources.texts["root/tasks/by_type/@counter"] = L"%current%/%total%";
    PanelWorld world;
    auto record = std::make_shared<kv::ItemsByType>("coins", 5, 0);
    record->take_one();
    record->take_one();
    auto coins = std::make_shared<kv::InventoryItemsByTypeGameObject>("hall", record);
    world.inventory->add_item(coins);
    resources.scene_images["inventory/coins"] = solid(4, 4, blue);

    kv::InventorySlotItemsByTypeRenderable picture(coins);
    picture.set_position({10, 20});
    picture.set_size({60, 60});
    // The counter is asked for after a draw, here and for the second picture. The null check uses
    // ASSERT because the lines below it use the pointer.
    draw(picture);
    ASSERT_NE(picture.counter(), nullptr);
    EXPECT_EQ(picture.counter()->text(), L"2/5");
    // Two of the five coins have been taken, so 5 - 2 = 3 are left.
    EXPECT_EQ(picture.shown_remaining(), 3);
    record->take_one();
    draw(picture);
    EXPECT_EQ(picture.counter()->text(), L"3/5");

    resources.texts.clear();
    kv::InventorySlotItemsByTypeRenderable plain(coins);
    draw(plain);
    EXPECT_EQ(plain.counter()->text(), L"root/tasks/by_type/@counter") << "a missing text is its path";
}

} // namespace

} // namespace slot_renderables_test
