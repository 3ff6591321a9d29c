// The grid form of the word list: names in the cells of their places,
// found names kept in their cells in the taken colour, clicks that ask for
// no hint, and a row count from content below 1 that places nothing.

#include <gtest/gtest.h>

#include <fstream>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/interface/Ambrith3NecessaryObjectsByNameControl.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/engine/engine_fixture.h"
#include "support/game/world/task_list_doubles.h"
#include "tables/StringKeys.h"

namespace grid_panel_test {

namespace {

using namespace tasktest;
// The live scene held by the engine's game.
using EngineTaskScene = TaskSceneOf<enginetest::GameDouble>;
using Grid = kv::Ambrith3NecessaryObjectsByNameControl;

// Each character is ten pixels wide whatever it is, so the tests do not depend on a real font
// file. Drawing does nothing because the tests look at positions, colours and progress, not at
// pixels.
class LetterFont : public Kiln::Font {
public:
    int GetAscent() override { return 8; }
    int GetHeight() override { return 10; }
    int StringWidth(const std::wstring& text) override { return int(text.size()) * 10; }
    int CharWidth(wchar_t) override { return 10; }
    void DrawString(Kiln::Graphics&, int, int, const std::wstring&, const Kiln::Color&, const Kiln::IntRect&) override {}
    std::unique_ptr<Kiln::Font> Duplicate() override { return std::make_unique<LetterFont>(); }
};

// A test writes its grid settings first and attaches the list afterwards, because the control
// takes its layout from the properties that are registered by then.
class GridPanel : public EngineTaskScene {
protected:
    void grid_settings(const std::string& attributes)
    {
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file. The registration on the next line can therefore read it complete.
        std::ofstream("grid_common.xml") << "<root><gui><necessary_objects_by_name " << attributes << "/></gui></root>";
        levels->selecter.register_property_manager(std::string(tables::common_property_manager_id), "grid_common.xml");
    }
    void attach(const Lines& names)
    {
        // The maker has to be set before the list is attached, since the list calls it to get its
        // control. The local made in the lambda is the control and hides the fixture's member of
        // that name, which is the scene object.
        kv::Ambrith3NecessaryObjectsByNameSceneObject::set_grid_panel_maker(
            [this](kv::NecessaryObjectsByNameSceneObject& owner) {
                auto made = std::make_shared<Grid>(dynamic_cast<kv::Ambrith3NecessaryObjectsByNameSceneObject&>(owner));
                made->set_dimensions({800, 100});
                made->set_font(font);
                // The fixture keeps only a plain pointer for its checks. Ownership goes to the
                // caller with the returned pointer, so grid is valid only while that owner holds
                // the control.
                grid = made.get();
                return made;
            });
        for (const auto& name : names)
            add(name);
        // The objects are put in the scene before the list is attached, and their names are pushed
        // only once the list is there to receive them.
        made = attach_list<kv::Ambrith3NecessaryObjectsByNameSceneObject>();
        for (const auto& name : names)
            send("push_item_in_task", {{"name", name}});
        send("task_list_size", {{"size", std::to_string(names.size())}});
        scene->on_update(0.0f);
        // The slots are rebuilt by hand after an update of zero seconds, so that a test can read
        // slots and targets straight after attach, with no time passed.
        grid->rebuild_slots();
    }
    void draw()
    {
        // The picture has the size given to the control in attach. The tests look at the taken
        // slots only after such a drawing pass.
        auto target = std::make_shared<Kiln::MemoryImage>();
        target->Create(800, 100);
        Kiln::ImageGraphics graphics(target.get());
        grid->on_draw(&graphics);
    }

    std::shared_ptr<Kiln::Font> font = std::make_shared<LetterFont>();
    std::shared_ptr<kv::Ambrith3NecessaryObjectsByNameSceneObject> made;
    Grid* grid = nullptr;
};

TEST_F(GridPanel, NamesSitInTheCellsOfTheirPlacesAndFoundOnesStayThere)
{
    grid_settings(R"(max_in_row="2" col_width="100" row_height="20" first_pos_offset="5; 7" slot_offset="2; 3")");
    attach({"a", "bb", "ccc", "dddd", "eeeee"});
    ASSERT_EQ(grid->max_in_row(), 2u);
    ASSERT_EQ(grid->slot_count(), 5u);
    for (std::uint32_t i = 0; i < grid->slot_count(); ++i) {
        const auto slot = grid->slot(i);
        // A slot's index and its place are separate numbers, and the cell follows from the place.
        // The expected position must not be worked out from i.
        const std::size_t place = made->place_of(*slot);
        const int width = slot->size().width;
        EXPECT_EQ(slot->size().height, 20);
        // Columns are 100 + 2 apart and rows 20 + 3 apart, starting at (5, 7), with each name
        // centred in its column. Place 3 is column 1 of row 1, so a name 40 wide lies at x = 5 +
        // 102 + 30 = 137 and y = 7 + 23 = 30.
        const int x = 5 + int(place % 2) * 102 + (100 - width) / 2;
        const int y = 7 + int(place / 2) * 23;
        EXPECT_EQ(grid->slot_target(i).x, x) << slot->name();
        EXPECT_EQ(grid->slot_target(i).y, y) << slot->name();
        EXPECT_EQ(slot->position().x, x) << "a new name appears in its cell";
    }

    // Name and place are copied before the object is taken, because the slot is no longer among
    // the live ones afterwards and slot_index then finds none for it.
    const std::string found = grid->slot(1)->name();
    const std::size_t place = made->place_of(*grid->slot(1));
    send("take_object", {{"name", found}, {"instantly", "true"}});
    scene->on_update(0.1f);
    // The place stays in the list as inactive, so the other names need not move up and the found
    // name can remain in its cell.
    EXPECT_FALSE(made->place_at(place).active);
    draw();
    ASSERT_EQ(grid->taken_slots().count(found), 1u);
    const auto& taken = grid->taken_slots().at(found);
    EXPECT_EQ(taken->color(), grid->taken_color());
    EXPECT_FLOAT_EQ(taken->progress(), 1.0f) << "a found name keeps its strike line";
    EXPECT_EQ(taken->position().y, 7 + int(place / 2) * 23) << "in the cell it had";
    EXPECT_EQ(grid->slot_index(kv::find_findable_object(*scene, found).get()),
              kv::NecessaryObjectsByNameControlFace::no_slot);
}

// A scene that lists one name at a time lays the grid out on its own: one
// column as wide as the list centres the name. What the scene leaves out
// comes from the common node, and a scene without a node of its own keeps
// the common layout.
TEST_F(GridPanel, ASceneOwnLayoutOverridesTheCommonOne)
{
    grid_settings(R"(max_in_row="3" col_width="100" row_height="20" first_pos_offset="5; 7")");
    // These two values are set on the scene's node before attach and differ from the common 3 and
    // 100, so each check below shows which node a value came from.
    levels->set("root/scenes/hall/gui/necessary_objects_by_name", "max_in_row", "1");
    levels->set("root/scenes/hall/gui/necessary_objects_by_name", "col_width", "300");
    attach({"cup"});
    EXPECT_EQ(grid->max_in_row(), 1u);
    EXPECT_EQ(grid->col_width(), 300);
    EXPECT_EQ(grid->row_height(), 20) << "from the common node";
    EXPECT_EQ(grid->first_pos_offset(), (talvo::math::Vector2<int>{5, 7})) << "from the common node";
    ASSERT_EQ(grid->slot_count(), 1u);
    const int width = grid->slot(0)->size().width;
    EXPECT_EQ(grid->slot_target(0).x, 5 + (300 - width) / 2) << "the name in the middle of the one column";
    EXPECT_EQ(grid->slot_target(0).y, 7);
}

TEST_F(GridPanel, WithoutASceneNodeTheCommonLayoutHolds)
{
    grid_settings(R"(max_in_row="3" col_width="100")");
    attach({"cup"});
    EXPECT_EQ(grid->max_in_row(), 3u);
    EXPECT_EQ(grid->col_width(), 100);
    ASSERT_EQ(grid->slot_count(), 1u);
    // No first_pos_offset is given, and the expected x has no added term, so a missing offset
    // counts as 0.
    EXPECT_EQ(grid->slot_target(0).x, (100 - grid->slot(0)->size().width) / 2);
}

TEST_F(GridPanel, AClickOnANameIsNotTakenAndAsksForNoHint)
{
    attach({"cup"});
    const auto slot = grid->slot(0);
    talvo::kiln::Input input;
    // One pixel inside the slot's top-left corner is on the name whatever its width.
    input.set_cursor_position({slot->position().x + 1, slot->position().y + 1});
    EXPECT_TRUE(grid->process_event(talvo::kiln::PositionEvent(&input, {0, 0})));
    EXPECT_EQ(grid->hovered(), slot);
    // The cursor is already on the name, as the hover check shows, so the refused press is not a
    // miss. Returning false leaves the press to others.
    EXPECT_FALSE(grid->process_event(talvo::kiln::SelectPressEvent(&input)));
}

TEST_F(GridPanel, NoCellsPerRowPlacesNothing)
{
    grid_settings(R"(max_in_row="0")");
    attach({"a", "bb"});
    // Zero is kept as read and not raised to 1. A place cannot be divided into rows of zero cells,
    // so this value has to be caught before the cell is worked out.
    EXPECT_EQ(grid->max_in_row(), 0u);
    // Only the placing is skipped: both names still have their slots. A found name has no cell to
    // stay in, so none is kept in the taken list below.
    EXPECT_EQ(grid->slot_count(), 2u);
    send("take_object", {{"name", "a"}, {"instantly", "true"}});
    scene->on_update(0.1f);
    draw();
    EXPECT_TRUE(grid->taken_slots().empty());
}

} // namespace

} // namespace grid_panel_test
