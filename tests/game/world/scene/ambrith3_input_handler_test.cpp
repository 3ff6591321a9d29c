// The game layer's input handler: the miss sound only where a task list
// runs, its record around the engine's, and the cursor of an item held over
// nothing taken from the item's own node.

#include <gtest/gtest.h>

#include "game/logic/ActionExecutor.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/scene/Ambrith3InputHandler.h"
#include "game/world/services/NecessaryObjectsByTypeSceneObject.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "support/game/world/objects_fixture.h"

namespace ambrith3_input_handler_test {

namespace {

using namespace objectstest;
using kv::Ambrith3InputHandler;
using Lines = std::vector<std::string>;

// Collects played sounds and "set_cursor" actions in one list in the order they happen, so a
// single comparison checks what was sent, how often and in which order.
class Ambrith3Handler : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // The probe is set through a free function and captures this fixture, so TearDown has to
        // replace it with an empty one before the fixture goes away.
        kv::testing::set_play_sound_probe([this](const std::string& name) { events.push_back("sound " + name); });
        records_ = std::make_unique<logic::PacketActionRegistrator>(&session.dispatcher());
        records_->add(actions::set_cursor, [this](const logic::BaseAction& action) {
            events.push_back("cursor " + static_cast<const logic::SetCursorAction&>(action).cursor);
        });
    }
    void TearDown() override
    {
        // The registrator was built on the session's dispatcher, so it is released before the base
        // fixture tears down.
        records_.reset();
        kv::testing::set_play_sound_probe({});
        ObjectsFixture::TearDown();
    }
    // Moves first so the handler knows where the press falls, then clears the list: cursors set by
    // the move are not counted, only what the press and release cause. The exchange leaves the
    // list empty for the next call.
    Lines press_at(Ambrith3InputHandler& handler, int x, int y)
    {
        handler.mouse_move(x, y, false);
        events.clear();
        handler.on_lb_down(false);
        handler.on_lb_up(false);
        return std::exchange(events, {});
    }
    Lines events;

private:
    std::unique_ptr<logic::PacketActionRegistrator> records_;
};

TEST_F(Ambrith3Handler, MissSoundOnlyWhereATaskListRuns)
{
    auto handler = add(std::make_shared<Ambrith3InputHandler>());
    handler->update(0.0f);
    EXPECT_EQ(press_at(*handler, 100, 100), Lines{}) << "no task list: silent";

    hall->remove_object(handler.get());
    add(std::make_shared<kv::NecessaryObjectsByTypeSceneObject>());
    auto listed = add(std::make_shared<Ambrith3InputHandler>());
    // As with the silent handler above, one update runs before the press; the only difference
    // between the two halves is the task list now in the scene.
    listed->update(0.0f);
    EXPECT_EQ(press_at(*listed, 100, 100), Lines{"sound variant miss_click"});
}

TEST_F(Ambrith3Handler, RecordWrapsTheEngineHandlers)
{
    Ambrith3InputHandler handler;
    handler.enable_input(false, 1);
    const std::string bytes = saved(handler);
    // Three little-endian 32-bit numbers: 0 is written by the game layer, and the remaining eight
    // bytes are the engine handler's own record, ending in its script lock count of 1. The
    // explicit length 12 is needed because a plain literal would stop at the first zero byte.
    EXPECT_EQ(bytes, std::string("\0\0\0\0\1\0\0\0\1\0\0\0", 12));
    Ambrith3InputHandler back;
    ASSERT_TRUE(load(back, bytes));
    EXPECT_EQ(back.script_lock_count(), 1);
}

TEST_F(Ambrith3Handler, ItemOverNothingTakesItsOwnCursor)
{
    auto handler = add(std::make_shared<Ambrith3InputHandler>());
    auto key = add(std::make_shared<kv::InventoryItemSceneObject>("key&1", 1));
    auto item = std::make_shared<kv::InventoryItemGameObject>(key);
    session.dispatcher().dispatch(logic::ObjectAction(actions::take_item_from_inventory, item));
    ASSERT_TRUE(handler->item_in_hand());

    // Written after the item was taken, so the cursor must be looked up when the hint is shown and
    // not remembered from the moment of taking.
    set_value(item->properties_path(), "cursor", "hand_key");
    events.clear();
    handler->show_target_hint(false);
    EXPECT_EQ(events, Lines{"cursor hand_key"}) << "the item's own value wins";
    EXPECT_FALSE(handler->target_contour());
}

// A game-layer hand whose item shows a 10 x 10 picture.
class PictureHand3 : public Ambrith3InputHandler {
public:
    // Gives the hand a picture of known size to meet the door with, whatever the item itself would
    // show.
    std::shared_ptr<Kiln::Image> in_hand_image() const override { return solid(10, 10); }
};

TEST_F(Ambrith3Handler, AContouredTargetOffersTheContourKinds)
{
    // Created before the handler joins the scene, so selecters offered later have a registry to go
    // into.
    talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::create();
    auto handler = add(std::make_shared<PictureHand3>());
    const std::string actions = path_of("key") + "/inventory_actions";
    set_value(actions, "objects", "door");
    set_value(actions + "/door", "actions", "set_mark");
    set_value(actions + "/door", "need_contour", "true");
    pictures->images["door"] = solid(10, 10);
    set_value(path_of("door"), "position", "0; 0");
    set_value(path_of("door"), "dimensions", "10; 10");
    add(std::make_shared<kv::MaterialSceneObject>("door", 1));
    auto key = add(std::make_shared<kv::InventoryItemSceneObject>("key", 1));
    auto item = std::make_shared<kv::InventoryItemGameObject>(key);
    game->add_game_object(item);
    handler->set_item_in_hand(item);

    // (5, 5) is the middle of the door, which covers 0 to 10 on both axes. This move is what picks
    // the target and its contour.
    handler->mouse_move(5, 5, false);
    auto* kinds = dynamic_cast<talvo::properties::StringListPropertyValueSelecter*>(
        registry->find("root/gui/contours/item_in_hand_over_object", "contour_type"));
    // The count is copied out while the registry is alive, and the registry is destroyed before
    // the assertions: a failing ASSERT leaves the test at once and would skip the cleanup.
    const std::size_t choices = kinds ? kinds->count() : 0;
    talvo::kiln::PropertyValueSelecterRegistry::destroy();
    ASSERT_TRUE(handler->item_target());
    EXPECT_TRUE(handler->target_contour());
    EXPECT_EQ(choices, 3u) << "inside; outside; both";
}

} // namespace

} // namespace ambrith3_input_handler_test
