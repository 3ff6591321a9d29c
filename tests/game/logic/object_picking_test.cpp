/*
 * Tests how scene objects are picked with the mouse and keyboard through a selecter and its
 * on-screen control. The fixture builds a 320 by 240 game with two overlapping visible objects and
 * a hidden one, and its helpers turn moves, clicks and keys into events for the control. The tests
 * then read the selecter's state, the control's highlight and choice, the values left in the
 * objects' renderables and, for drawing, single pixels of a memory image. The helpers go through
 * the control, so a selection has to be started successfully before they are used.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/ObjectPicking.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/logic/tool_doubles.h"
#include "support/game/logic/tool_fixture.h"

namespace object_picking_test {

namespace {

// The doubles by name: a batched build meets other doubles of the same names.
namespace kv = talvo::kiln_game::kv_engine;
using tooltest::MaterialObject;
using tooltest::RunningGame;
using tooltest::ToolFixture;
using Selecter = kv::SelectMaterialObjectPropertyValueSelecter;

// The cup covers x 40 to 60 and y 20 to 40, inside the table's 10 to 110 and 10 to 60. So (45, 25)
// hits both and the greater depth, 5 against 1, decides, while (15, 15) hits the table alone.
class ObjectPicking : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        world = std::make_unique<RunningGame>();
        world->app.mWidth = 320;
        world->app.mHeight = 240;
        // Draw order: the table is at the back, the cup in front of it.
        table =
            world->scene->add(std::make_shared<MaterialObject>("table", Kiln::IntPoint{10, 10}, kv::IntSize{100, 50}, 1));
        cup = world->scene->add(std::make_shared<MaterialObject>("cup", Kiln::IntPoint{40, 20}, kv::IntSize{20, 20}, 5));
        ghost =
            world->scene->add(std::make_shared<MaterialObject>("ghost", Kiln::IntPoint{200, 100}, kv::IntSize{20, 20}, 9));
        ghost->is_shown = false;
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the game goes while the base fixture it was built on still
        // stands.
        world.reset();
        ToolFixture::TearDown();
    }

    void Move(Selecter& selecter, int x, int y)
    {
        // The coordinates reach the control only through the input's cursor position, since the
        // event itself carries a constant {0, 0}. It must therefore be set before the event is
        // processed.
        input.set_cursor_position({x, y});
        selecter.control()->process(talvo::kiln::PositionEvent(&input, {0, 0}));
    }
    void Click(Selecter& selecter) { selecter.control()->process(talvo::kiln::SelectPressEvent(&input)); }
    void Key(Selecter& selecter, int key) { selecter.control()->process(talvo::kiln::KeyPressEvent(&input, key)); }

    std::unique_ptr<RunningGame> world;
    talvo::kiln::Input input;
    std::shared_ptr<MaterialObject> table, cup, ghost;
};

TEST_F(ObjectPicking, OneClickCompletesASingleChoice)
{
    Selecter selecter(false);
    EXPECT_TRUE(selecter.cancelled()); // not picking
    selecter.start_selection("");
    ASSERT_NE(selecter.control(), nullptr);
    EXPECT_TRUE(world->app.mWidgetManager->HasChild(selecter.control()->widget()));
    EXPECT_FALSE(world->app.mCustomCursorsEnabled);
    Move(selecter, 45, 25);
    EXPECT_EQ(selecter.control()->highlighted.lock(), cup);
    EXPECT_FALSE(selecter.selected());
    Click(selecter);
    EXPECT_TRUE(selecter.selected());
    EXPECT_FALSE(selecter.cancelled());
    EXPECT_EQ(selecter.selected_value(), "cup");
    // Completing the choice also takes the enlargement back.
    EXPECT_EQ(cup->renderable_->scale_value, 1.0f);
    // After the choice the mouse highlights nothing.
    Move(selecter, 15, 15);
    EXPECT_EQ(selecter.control()->highlighted.lock(), nullptr);
    selecter.end_selection();
    EXPECT_EQ(selecter.control(), nullptr);
    EXPECT_EQ(selecter.selected_value(), "");
}

TEST_F(ObjectPicking, TheHighlightedObjectIsEnlargedAndRestoredWhenTheMouseMovesOn)
{
    Selecter selecter(false);
    selecter.start_selection("");
    Move(selecter, 45, 25);
    // The 20 pixel cup is drawn 26 wide, three more on each side, so its corner moves from (40,
    // 20) to (37, 17). The largest depth puts it in front of everything else.
    EXPECT_FLOAT_EQ(cup->renderable_->scale_value, 26.0f / 20.0f);
    EXPECT_EQ(cup->renderable_->at.x, 37);
    EXPECT_EQ(cup->renderable_->at.y, 17);
    EXPECT_EQ(cup->renderable_->deep, INT_MAX);
    Move(selecter, 15, 15);
    EXPECT_EQ(selecter.control()->highlighted.lock(), table);
    EXPECT_EQ(cup->renderable_->scale_value, 1.0f);
    EXPECT_EQ(cup->renderable_->at.x, 40);
    EXPECT_EQ(cup->renderable_->at.y, 20);
    EXPECT_EQ(cup->renderable_->deep, 5);
    // A hidden object is never highlighted.
    Move(selecter, 205, 105);
    // The point lies inside the ghost, which starts at (200, 100), and to the right of the table's
    // edge at 110, so a highlight here could only be the hidden object.
    EXPECT_EQ(selecter.control()->highlighted.lock(), nullptr);
    EXPECT_EQ(table->renderable_->deep, 1);
}

TEST_F(ObjectPicking, SeveralChoicesToggleAndEnterCompletesThem)
{
    Selecter selecter(true);
    selecter.start_selection("table; nothing");
    EXPECT_EQ(selecter.control()->chosen.size(), 1u); // unknown names are dropped
    Move(selecter, 45, 25);
    Click(selecter);
    EXPECT_FALSE(selecter.selected());
    Move(selecter, 15, 15);
    Click(selecter); // the table was chosen: it leaves the choice
    // With the cup clicked earlier, the choice runs {table, cup}, {cup}, {table, cup}, {cup} over
    // the three clicks on the table, and Enter (13) completes what is left.
    Click(selecter);
    Click(selecter);
    Key(selecter, 13);
    EXPECT_TRUE(selecter.selected());
    EXPECT_EQ(selecter.selected_value(), "cup");
    selecter.end_selection();

    // Names are accepted without a space after the separator, though the result is joined with ";
    // ". The order of the result is not fixed, so both orders pass.
    selecter.start_selection("cup;table");
    Key(selecter, 13);
    const std::string value = selecter.selected_value();
    EXPECT_TRUE(value == "cup; table" || value == "table; cup") << value;
}

TEST_F(ObjectPicking, EscapeCancelsAndARemovedObjectLeavesTheCandidates)
{
    Selecter selecter(false);
    selecter.start_selection("");
    world->scene->remove_object(cup.get());
    Move(selecter, 45, 25);
    EXPECT_EQ(selecter.control()->highlighted.lock(), table);
    // Three objects less the cup: the hidden ghost stays a candidate although it cannot be
    // highlighted.
    EXPECT_EQ(selecter.control()->candidates.size(), 2u);
    Key(selecter, 27);
    EXPECT_TRUE(selecter.cancelled());
    EXPECT_FALSE(selecter.selected());
    // After Escape (27) the selection is over, so a click on the table that is still under the
    // cursor chooses nothing.
    Click(selecter);
    EXPECT_FALSE(selecter.selected());
}

TEST_F(ObjectPicking, WithoutACurrentSceneNothingStartsAndTheEditorIsHiddenFirst)
{
    world->game->scene.reset();
    Selecter selecter(false);
    selecter.start_selection("cup");
    EXPECT_EQ(selecter.control(), nullptr);
    EXPECT_TRUE(selecter.cancelled());

    // The same selecter can start once a scene is there; the earlier refusal leaves nothing behind
    // that prevents it.
    world->game->scene = world->scene;
    talvo::kiln::KilnVisualHoldersManager editor;
    talvo::kiln::KilnVisualHoldersManager::set_instance(&editor);
    editor.show();
    selecter.start_selection("cup");
    EXPECT_FALSE(editor.visible());
    EXPECT_EQ(selecter.control()->chosen.size(), 1u);
    // The instance was set to a local object, so it is cleared before that object goes out of
    // scope.
    talvo::kiln::KilnVisualHoldersManager::set_instance(nullptr);
}

TEST_F(ObjectPicking, TheControlVeilsTheScreenUntilAnObjectIsHighlighted)
{
    Selecter selecter(true);
    selecter.start_selection("table");
    Kiln::MemoryImage image;
    image.Create(320, 240);
    image.ClearBits();
    {
        Kiln::ImageGraphics g(&image);
        selecter.control()->on_draw(&g);
    }
    // The bottom right pixel, (319, 239), lies outside all three objects, so only the veil can
    // colour it.
    const std::uint32_t veil = image.GetBits()[239 * 320 + 319];
    EXPECT_NE(veil, 0u);
    // The chosen table is outlined in white.
    EXPECT_EQ(image.GetBits()[10 * 320 + 10] & 0x00FFFFFFu, 0x00FFFFFFu);

    Move(selecter, 45, 25);
    image.ClearBits();
    {
        Kiln::ImageGraphics g(&image);
        selecter.control()->on_draw(&g);
    }
    EXPECT_EQ(image.GetBits()[239 * 320 + 319], 0u);                      // no veil
    // Pixel (40, 30) is on the cup's left edge at its normal place: the outline follows the
    // object's own bounds, not the enlarged picture that starts at 37. The mask drops the alpha
    // byte before colours are compared.
    EXPECT_EQ(image.GetBits()[30 * 320 + 40] & 0x00FFFFFFu, 0x0000FF00u); // green outline of the cup
    EXPECT_EQ(image.GetBits()[40 * 320 + 10] & 0x00FFFFFFu, 0x00FFFFFFu); // the table's white outline
}

} // namespace

} // namespace object_picking_test
