// The collect-items panel: the name view's texts with counts and their
// grid, the image view's square pictures, complete records left out, no
// columns from content placing nothing, and the opaque background taking
// the cursor.

#include <gtest/gtest.h>

#include <fstream>

#include "framework/graphics/Font.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/interface/InventoryItemTaskControl.h"
#include "game/engine/interface/InventoryItemTaskGameObject.h"
#include "game/logic/ActionExecutor.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/core_fixture.h"
#include "tables/StringKeys.h"

namespace item_task_panel_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;

// Each letter counts as 10 pixels, so a text's width is ten times its length: "Lamp" is 40 wide
// and "Key 3/5 (2)" is 110. The expected positions in the tests are worked out from this.
class LetterFont : public Kiln::Font {
public:
    int GetAscent() override { return 8; }
    int GetHeight() override { return 10; }
    int StringWidth(const std::wstring& text) override { return int(text.size()) * 10; }
    void DrawString(Kiln::Graphics&, int, int, const std::wstring& text, const Kiln::Color&, const Kiln::IntRect&) override
    {
        // Texts are kept in the order they are drawn, so a test can compare both the wording and
        // the order of the grid.
        drawn.push_back(text);
    }
    // A copy starts with its own empty list; texts drawn through it would not show up in the font
    // the panel holds.
    std::unique_ptr<Kiln::Font> Duplicate() override { return std::make_unique<LetterFont>(); }
    std::vector<std::wstring> drawn;
};

// Answers the control's font and picture lookups from members, so a test can register pictures by
// name and read back what was drawn.
class Panel : public kv::InventoryItemTaskControl {
public:
    using InventoryItemTaskControl::InventoryItemTaskControl;
    std::shared_ptr<LetterFont> font = std::make_shared<LetterFont>();
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;

protected:
    std::shared_ptr<Kiln::Font> find_font(const std::string& name) const override
    {
        // "items" is the name settings() writes as items_font. Any other name gives null.
        return name == "items" ? font : nullptr;
    }
    std::shared_ptr<Kiln::Image> find_image(const std::string& name) const override
    {
        // The keys carry the "inventory/" prefix under which the control asks. An unregistered
        // name gives null, which is how "ghost" gets no picture.
        const auto found = images.find(name);
        return found == images.end() ? nullptr : found->second;
    }
};

// Makes a picture of one colour. The pixel has alpha in its top byte, then red, green and blue, so
// 0xFFFF0000 is opaque red.
std::shared_ptr<Kiln::MemoryImage> image(int width, int height, std::uint32_t pixel)
{
    auto made = std::make_shared<Kiln::MemoryImage>();
    made->Create(width, height);
    std::uint32_t* bits = made->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = pixel;
    // The pixels were written straight into the buffer, so the image has to be told that they
    // changed.
    made->MarkBitsChanged();
    return made;
}

class ItemTaskPanel : public ::testing::Test {
protected:
    // The level and language files live here, not in the working folder.
    core_test::TempFolder folder;

    void SetUp() override
    {
        core_test::write_file(
            folder / "item_texts.xml",
            R"x(<root><inventory_item_task key="Key" lamp="Lamp" multi_item_slot="%item% %current%/%total% (%left%)"/></root>)x");
        core_test::write_file(folder / "item_properties.xml", "<root/>");
        // Both language paths are set before the skin is created, so the skin starts with these
        // files in force.
        talvo::kiln::set_language_properties_path(folder / "item_properties.xml");
        talvo::kiln::set_language_texts_path(folder / "item_texts.xml");
        talvo::kiln::create_main_skin(nullptr);
        talvo::kiln::PropertyManagerSelecter::set_instance(&selecter);
    }
    void TearDown() override
    {
        // The panel goes first, while the property managers and the skin it works with still
        // exist.
        panel.reset();
        selecter.close_all();
        talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
        talvo::kiln::destroy_main_skin();
    }
    // Writes and registers both property documents, then builds the panel on them. It has to run
    // before set_task(), which uses the panel.
    void settings(const std::string& attributes)
    {
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before the next line registers it.
        std::ofstream(folder / "item_common.xml") << "<root><gui><inventory_item_task " << attributes << "/></gui></root>";
        selecter.register_property_manager(std::string(tables::common_property_manager_id), folder / "item_common.xml");
        std::ofstream(folder / "item_lang.xml") << R"(<root><gui><inventory_item_task items_font="items"/></gui></root>)";
        selecter.register_property_manager(std::string(tables::lang_property_manager_id), folder / "item_lang.xml");
        panel = std::make_unique<Panel>(task);
    }
    // Sends the task its list as one packet. The panel is marked dirty by hand and updated, so its
    // items are ready when this returns.
    void set_task(const std::string& names, const std::string& view)
    {
        talvo::kiln_game::NamedProperties packet("inventory_item_task");
        packet.set_string("item_names", names);
        packet.set_string("view_type", view);
        task.on_action(kv::ActionPacket(packet));
        panel->mark_dirty();
        panel->on_update(0.01f);
    }
    // Looking up a name the panel left out throws, so a wrong name fails the test instead of
    // giving a position.
    talvo::math::Point2<int> at(const std::string& name) const { return panel->items().at(name).second->position(); }
    talvo::math::Dimensions2<int> size(const std::string& name) const
    {
        return panel->items().at(name).second->image_dimensions();
    }

    // Declared before the panel, as is the task, so both outlive it if members are destroyed in
    // reverse order.
    talvo::kiln::PropertyManagerSelecter selecter;
    kv::InventoryItemTaskGameObject task;
    std::unique_ptr<Panel> panel;
};

TEST_F(ItemTaskPanel, TheNameViewShowsCountsOnlyWhenSeveralAreLeftInAGrid)
{
    settings(R"(content_pos="0; 0" content_dim="400; 100" items_offset="10; 5" columns="2")");
    // A repeated name adds to its total: five "key" entries make one record of 5, while lamp and
    // cup have a total of 1.
    set_task("key;key;key;key;key;lamp;cup", "name");
    for (int i = 0; i < 3; ++i)
        task.on_item_taken("key");
    task.on_item_taken("cup");
    // Drops what set_task() drew, leaving the texts of the next redraw alone in the list.
    panel->font->drawn.clear();
    panel->on_item_taken("cup"); // as the task tells its panel
    panel->on_update(0.01f);
    EXPECT_EQ(panel->items().count("cup"), 0u) << "a complete record is left out";
    // Three of five keys are taken, so %current% is 3, %total% 5 and %left% 2. One lamp is left to
    // find, so it shows its plain text.
    EXPECT_EQ(panel->font->drawn, (std::vector<std::wstring>{L"Key 3/5 (2)", L"Lamp"}));
    // Columns of (400 - 10) / 2 = 195; one row of 10 centred in 100.
    EXPECT_EQ(at("key"), (talvo::math::Point2<int>{98 - 55, 45}));
    // The second column starts at 195 + 10 = 205. "Lamp" is 40 wide and begins 20 left of the
    // column's middle, at 283.
    EXPECT_EQ(at("lamp"), (talvo::math::Point2<int>{205 + 98 - 20, 45}));

    // The fourth of five keys: one is left, and the counts disappear although the total is still
    // 5.
    task.on_item_taken("key");
    panel->font->drawn.clear();
    panel->on_item_taken("key");
    panel->on_update(0.01f);
    EXPECT_EQ(panel->font->drawn, (std::vector<std::wstring>{L"Key", L"Lamp"})) << "one left: the plain text";
}

TEST_F(ItemTaskPanel, NoColumnsFromContentPlacesNothing)
{
    // No column width can be worked out from 0 columns. Both items are still made, and stay at (0,
    // 0).
    settings(R"(content_dim="400; 100" columns="0")");
    set_task("key;lamp", "name");
    ASSERT_EQ(panel->items().size(), 2u);
    EXPECT_EQ(at("key"), (talvo::math::Point2<int>{0, 0}));
    EXPECT_EQ(at("lamp"), (talvo::math::Point2<int>{0, 0}));
}

TEST_F(ItemTaskPanel, TheImageViewFitsPicturesIntoSquaresAndCentresTheRow)
{
    settings(R"(content_dim="200; 100" items_offset="10; 0" item_image_height="40")");
    // At twice as wide as high, the key shrinks to 40 x 20 inside its 40 x 40 square and covers
    // rows 10 to 29.
    panel->images["inventory/key"] = image(100, 50, 0xFFFF0000u);
    panel->images["inventory/lamp"] = image(10, 20, 0xFF00FF00u);
    set_task("key;lamp;ghost", "image");
    EXPECT_EQ(size("key"), (talvo::math::Dimensions2<int>{40, 40}));
    EXPECT_EQ(size("ghost"), (talvo::math::Dimensions2<int>{0, 0})) << "no picture, still placed";
    // The cast gives null for another kind of image, so it is checked before the pixels are read.
    auto* key = dynamic_cast<Kiln::MemoryImage*>(panel->items().at("key").second->image().get());
    ASSERT_NE(key, nullptr);
    // The index is row * width + column, and the shift by 24 leaves the alpha. The bound is below
    // 0xFF so that scaling may lose a little.
    EXPECT_GT(key->GetBits()[20 * 40 + 20] >> 24, 0xF0u) << "the 40 x 20 picture in the middle";
    EXPECT_EQ(key->GetBits()[2 * 40 + 20] >> 24, 0u) << "above it stays clear";
    // 40 + 10 + 40 + 10 + 0 = 100 wide: the row starts at 50.
    EXPECT_EQ(at("key").x, 50);
    // The lamp follows at 50 + 40 + 10 = 100. Vertically, a square of 40 in a content height of
    // 100 starts at 30.
    EXPECT_EQ(at("lamp").x, 100);
    EXPECT_EQ(at("key").y, 30);
}

TEST_F(ItemTaskPanel, OnlyTheOpaqueBackgroundTakesTheCursor)
{
    settings(R"(position="0; 0" dimensions="20; 10")");
    auto back = image(20, 10, 0xFF000000u);
    // The pixel at (15, 5) is made half transparent; the rest of the picture stays opaque.
    back->GetBits()[5 * 20 + 15] = 0x80000000u;
    back->MarkBitsChanged();
    panel->set_background(back);
    talvo::kiln::Input input;
    // The points are an opaque pixel, the half transparent one, and one past the right edge of the
    // 20 wide panel. Partial alpha lets the cursor through just as a miss does.
    for (const auto& [point, taken] :
         std::vector<std::pair<talvo::math::Point2<int>, bool>>{{{2, 2}, true}, {{15, 5}, false}, {{25, 5}, false}}) {
        input.set_cursor_position(point);
        EXPECT_EQ(bool(panel->process_event(talvo::kiln::PositionEvent(&input, {0, 0}))), taken) << point.x;
    }
}

} // namespace

} // namespace item_task_panel_test
