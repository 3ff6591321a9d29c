// The bee rondo: ready at once with the defaults, a press pushes a roll out
// and then turns the ring, presses wait while anything moves, the game is
// solved after the last turn that leaves every roll out; bee items and
// buttons brought from the inventory; leaving on a clear pixel of the
// background; and the host: items stay in the inventory until the game
// completes, because a leave, a return or a save starts it afresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "game/engine/mini_games/BeeRondoMiniGame.h"
#include "game/world/inventory/InventoryFaces.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "support/game/engine/mini_game_doubles.h"
#include "support/game/world/interface_harness.h"
#include "talvo/io/Stream.h"

namespace bee_rondo_test {

namespace {

using namespace guidetest;
using namespace minigametest;
using BeeControl = mg::BeeRondoMiniGameControl;
using Flags = std::vector<bool>;

// Plays the bee rondo at two levels: the control alone against a host double that records what it
// is told, and the scene object that owns such a control inside a game with a real inventory. Flag
// patterns such as 11011111 describe the eight places, place 0 first, and are compared with the
// state object shared by the test and the control. Time passes only through on_update and update,
// so a press does its full work after the test has stepped the roll's move and then the ring's
// turn. Building a control again over the same state continues it; a new state starts afresh.
Flags flags(const char* pattern)
{
    Flags out;
    for (const char* c = pattern; *c; ++c)
        out.push_back(*c == '1');
    return out;
}

class BeeRondo : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        app->mWidth = 800, app->mHeight = 600;
        pictures = std::make_shared<Pictures>();
    }
    void TearDown() override
    {
        // The control goes first, ahead of the host, the settings and the pictures it was given to
        // work with.
        bee.reset();
        host.reset();
        settings.reset();
        pictures.reset();
        InterfaceHarness::TearDown();
    }
    // Builds a control over the given settings node. With kept, the control continues that state;
    // without it, a new empty state is made and filled from the settings. Call bee.reset() before
    // playing a second time in one test.
    void Play(const std::string& node = "<bee/>", std::shared_ptr<BeeControl::SaveableData> kept = nullptr)
    {
        Properties("<root/>", "<root/>",
                   {{"hall", "<root><scenes><hall><mini_games>" + node + "</mini_games></hall></scenes></root>"}});
        settings = std::make_shared<talvo::kiln::KilnPropertyHolder>("root/scenes/hall/mini_games/bee", "hall");
        state = kept ? kept : std::make_shared<BeeControl::SaveableData>();
        bee = std::make_shared<BeeControl>();
        // The state has to be in place before set_callback: the host hears nothing before that
        // call, and readiness is worked out from the placed flags.
        bee->set_saveable_data(state);
        host = std::make_shared<Host>(pictures, settings, "bee");
        bee->set_callback(host);
        // Borrowed from the control, so it dangles once bee is reset and is renewed by the next
        // Play.
        ring = bee->circle().get();
    }
    // A press on bee button i, the roll's move and the ring's turn.
    void Turn(int i)
    {
        ring->on_bee_button(i);
        // Two steps are needed, because the ring does not start in the update that ends the roll's
        // move. The roll takes one second; the turn is about 0.785 radians at one radian per
        // second, so the second step covers it with time to spare.
        ring->on_update(1.0f);
        ring->on_update(1.0f);
    }

    std::shared_ptr<Pictures> pictures;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> settings;
    std::shared_ptr<Host> host;
    std::shared_ptr<BeeControl::SaveableData> state;
    std::shared_ptr<BeeControl> bee;
    // Not owned; valid while bee lives.
    BeeControl::CircleControl* ring = nullptr;
    Pointer pointer;
};

TEST_F(BeeRondo, APressPushesARollOutThenTheRingTurnsOnePlace)
{
    Play();
    EXPECT_EQ(host->readies, (Flags{true})) << "everything is placed by default";
    ASSERT_EQ(ring->buttons().size(), 8u);
    EXPECT_EQ(state->rolls_closed, flags("11111111"));
    EXPECT_EQ(state->rolls_opened, flags("00000000"));

    // Goes through the button itself, which shows that its click is wired to on_bee_button. The
    // flags change at the press, before the roll has visibly moved.
    ring->buttons()[2].button->on_click();
    EXPECT_EQ(state->rolls_closed, flags("11011111"));
    EXPECT_EQ(state->rolls_opened, flags("00100000"));
    EXPECT_EQ(ring->rolling_index(), 2);
    ring->on_bee_button(3);
    EXPECT_EQ(state->rolls_closed, flags("11011111")) << "presses wait while a roll moves";

    ring->on_update(0.5f);
    EXPECT_FLOAT_EQ(ring->roll_progress(), 0.5f);
    ring->on_update(0.5f);
    EXPECT_EQ(ring->rolling_index(), -1);
    EXPECT_EQ(ring->angle(), 0.0f) << "the ring waits for the roll";
    ring->on_update(0.5f);
    EXPECT_FLOAT_EQ(ring->angle(), 0.5f);
    ring->on_bee_button(4);
    EXPECT_EQ(state->rolls_opened, flags("00100000")) << "presses wait while the ring turns";
    // 0.5 + 0.3 would be 0.8, past the eighth of a turn at about 0.785. The angle stops exactly on
    // the target, hence the exact comparison.
    ring->on_update(0.3f);
    EXPECT_EQ(ring->angle(), ring->target_angle());
    EXPECT_FLOAT_EQ(ring->target_angle(), 6.2831855f / 8);
    // The gap left at place 2 has moved to place 3 with the ring, while the flag for the roll
    // outside stays at place 2.
    EXPECT_EQ(state->rolls_closed, flags("11101111")) << "the ring's rolls move on by one place";
    EXPECT_EQ(state->rolls_opened, flags("00100000")) << "the roll outside stays";

    // Place 2 now has both rolls and place 3 none: neither reacts.
    ring->on_bee_button(2);
    ring->on_bee_button(3);
    EXPECT_EQ(ring->rolling_index(), -1);
    EXPECT_FALSE(host->complete);
}

TEST_F(BeeRondo, SolvedAfterTheTurnThatLeavesEveryRollOut)
{
    Play();
    // Twelve presses with the one below, for eight rolls. The fourth and seventh hit a place whose
    // roll is outside while the ring's place is empty, and bring it back in: ten out less two in
    // leaves eight. The order matters, as the ring moves on by one place after each press.
    const int presses[] = {0, 2, 1, 2, 2, 4, 4, 3, 5, 7, 4};
    for (int i : presses)
        Turn(i);
    EXPECT_FALSE(host->complete);
    // The eleven turns leave one roll in the ring, at place 6, which is also the one place with
    // nothing outside. The two updates are written out here to look at the host between them.
    ring->on_bee_button(6);
    ring->on_update(1.0f);
    EXPECT_EQ(state->rolls_opened, flags("11111111"));
    EXPECT_FALSE(host->complete) << "after the last turn, not the last press";
    ring->on_update(1.0f);
    EXPECT_TRUE(ring->is_solved());
    EXPECT_TRUE(host->complete);
    // Place 0 now has a roll outside and an empty ring place, a press a running game would take,
    // so it is the completion that refuses it.
    const float angle = ring->target_angle();
    ring->on_bee_button(0);
    EXPECT_EQ(ring->target_angle(), angle) << "a complete game takes no press";
}

TEST_F(BeeRondo, BeeItemsAndButtonsComeFromTheInventory)
{
    // Settings and item names count from one, the flags from zero: button_3 clears flag 2 and
    // button_2 clears flag 1. Attributes that are left out count as placed.
    Play(R"(<bee><bee_buttons><button_3 item_placed="false"/><button_2 button_placed="false"/></bee_buttons></bee>)");
    EXPECT_EQ(host->readies, (Flags{false}));
    EXPECT_EQ(state->item_placed, flags("11011111"));
    EXPECT_EQ(state->button_placed, flags("10111111"));
    EXPECT_FALSE(ring->buttons()[1].button->visible());
    EXPECT_TRUE(ring->buttons()[2].button->visible()) << "a missing item hides nothing";
    ring->on_bee_button(0);
    EXPECT_EQ(ring->rolling_index(), -1) << "not ready: presses do nothing";

    // Refused are names without a number, numbers outside 1 to 8, wrong prefixes, and
    // bee_button_1, which is well formed but already in place.
    for (const char* refused : {"bee_item", "bee_item_9", "bee_item_0", "wasp_item_3", "bee_button_1", "bee_3"})
        EXPECT_FALSE(bee->place_item(refused, {0, 0})) << refused;
    EXPECT_TRUE(bee->place_item("bee_item_3", {0, 0}));
    EXPECT_FALSE(bee->place_item("bee_item_3", {0, 0})) << "placed already";
    // One thing is still missing, so the host gets no second report; it is told again when the
    // last piece makes the game ready.
    EXPECT_EQ(host->readies, (Flags{false}));
    EXPECT_TRUE(bee->place_item("bee_button_2", {0, 0}));
    EXPECT_TRUE(ring->buttons()[1].button->visible());
    EXPECT_EQ(host->readies, (Flags{false, true}));

    // A control built again over the same state keeps its places.
    bee.reset();
    // The settings still say that item 3 is missing, but the kept state says it is placed, and the
    // state wins. The host is new, so its list starts again with a single true.
    Play(R"(<bee><bee_buttons><button_3 item_placed="false"/></bee_buttons></bee>)", state);
    EXPECT_EQ(state->item_placed, flags("11111111"));
    EXPECT_EQ(host->readies, (Flags{true}));
}

TEST_F(BeeRondo, AClickOnAClearPixelOfTheBackgroundLeaves)
{
    // Clear on the left half, opaque on the right.
    auto background = solid_image(100, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            background->GetBits()[y * 100 + x] = 0x00FFFFFF;
    // The pixels were written behind the image's back, so it has to be told that they changed.
    background->MarkBitsChanged();
    // Set before Play, because the control takes its background while it is built.
    pictures->images["background"] = background;
    Play(R"(<bee leave_on_transparent_pixel_click="true"/>)");
    pointer.press(*bee, 60, 10);
    EXPECT_FALSE(host->leave);
    EXPECT_EQ(host->events, 1) << "the host's rules come first";
    talvo::kiln::Control other;
    talvo::kiln::SelectPressEvent taken(&pointer.input);
    pointer.input.set_cursor_position({10, 10});
    // The event lies on a clear pixel, where an untaken press would leave, so the mark of the
    // other control is the one thing that can hold it back.
    taken.set_handled_by(&other);
    bee->process_event(taken);
    EXPECT_FALSE(host->leave) << "taken by another control";
    // The picture is 100 wide, so x 150 has no pixel at all, and that counts as clear.
    pointer.press(*bee, 150, 10);
    EXPECT_TRUE(host->leave) << "beyond the picture";
    // Cleared by hand so that the next press has to set it again.
    host->leave = false;
    pointer.press(*bee, 10, 10);
    EXPECT_TRUE(host->leave);

    bee.reset();
    Play("<bee/>");
    pointer.press(*bee, 10, 10);
    EXPECT_FALSE(host->leave) << "the switch is off by default";
}

// The clear pixel is tested where the control draws the background: at the
// control's corner, which the game screen's root puts 128 pixels left of
// the window on the 4:3 layout (the window shows the picture's middle) and
// at the window's corner on the wide one.
TEST_F(BeeRondo, AClickLeavesOnAClearPixelWhereTheBackgroundIsDrawnOnBothLayouts)
{
    // Opaque but for a clear band from 150 to 200.
    auto background = solid_image(300, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 150; x < 200; ++x)
            background->GetBits()[y * 300 + x] = 0x00FFFFFF;
    background->MarkBitsChanged();
    pictures->images["background"] = background;
    for (const int offset : {0, 128}) {
        SCOPED_TRACE(offset ? "4:3 layout" : "wide layout");
        Play(R"(<bee leave_on_transparent_pixel_click="true"/>)");
        talvo::kiln::Control screen_root;
        screen_root.set_position({-offset, 0});
        screen_root.add_control(bee.get());
        // Picture x is window x plus the offset. With 128 the three presses are at window 12, 92
        // and 32, which is picture 140, 220 and 160: opaque, opaque, clear. Testing the window's x
        // of 32 directly would find an opaque pixel and stay.
        pointer.press(*bee, 160 - offset - 20, 10);
        EXPECT_FALSE(host->leave) << "left on an opaque pixel";
        pointer.press(*bee, 160 - offset + 60, 10);
        EXPECT_FALSE(host->leave) << "left on an opaque pixel";
        pointer.press(*bee, 160 - offset, 10);
        EXPECT_TRUE(host->leave) << "stayed on the clear pixel";
        // The root is a local that still has the control as its child, so the control is taken out
        // before it is destroyed.
        bee->detach();
        bee.reset();
    }
}

// A scene's inventory item, enough for an entry of the inventory.
class SceneItem : public logic::BaseSceneObject, public virtual kv::InventoryItemSceneObjectInterface {
public:
    explicit SceneItem(std::string name) : name_(std::move(name)) {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    const std::string& name() const override { return name_; }
    std::int32_t deep_level() const override { return 0; }
    int render_layer() const override { return 0; }
    bool visible() const override { return true; }
    bool shown() const override { return true; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    Kiln::IntPoint rounded_position() const override { return {}; }
    const std::string& state_name() const override { return name_; }
    bool can_take() const override { return true; }
    std::string slot_name() const override { return name_; }
    std::string sub_scene_name() const override { return {}; }

private:
    std::string name_;
};

// The face of an item as the player holds it over the game. It is made apart from the inventory's
// own entry and is matched with it by name alone.
class Item : public kv::InventorySlotGameObjectFace {
public:
    explicit Item(std::string name) : name_(std::move(name)) {}
    std::string item_name() const override { return name_; }
    std::string slot_name() const override { return name_; }

private:
    std::string name_;
};

// Runs the scene object with its own control and state. Play is not called here, so the bee, host
// and ring of the base fixture stay null and must not be used in these tests.
class BeeRondoGame : public BeeRondo {
protected:
    void SetUp() override
    {
        BeeRondo::SetUp();
        // Item 1 starts as missing, and placing it runs an execute action, which makes a
        // successful placement visible on the screen double.
        Properties("<root/>", "<root/>",
                   {{"hall", R"(<root><scenes><hall><mini_games><bee><bee_buttons><button_1 item_placed="false"/>)"
                             R"(</bee_buttons><on_place_item><bee_item_1 actions="execute_1"><execute_1 name="in"/>)"
                             R"(</bee_item_1></on_place_item></bee></mini_games></hall></scenes></root>)"}});
        game = std::make_shared<GameDouble>();
        scene = std::make_shared<SceneDouble>("hall");
        game->enter(scene);
        inventory = std::make_shared<kv::InventoryGameObject>();
        game->add_game_object(inventory);
        object = std::make_shared<kv::BeeRondoMiniGameSceneObject>("bee");
        // The scene has the object both as its mini game and in its list of objects, and both are
        // set before the session starts.
        scene->mini_game = object;
        scene->add(object);
        Start(game);
        inventory->add_item(std::make_shared<kv::InventoryItemGameObject>(std::make_shared<SceneItem>("bee_item_1")));
        ASSERT_TRUE(inventory->contains_item("bee_item_1"));
        // A step of zero time is enough to bring the control up; no fade has to be waited for.
        object->update(0.0f);
        ASSERT_NE(object->control(), nullptr);
        // Drops whatever the start has sent, so the tests see the packets of their own actions
        // alone.
        screen->packets.clear();
    }
    void TearDown() override
    {
        object.reset();
        inventory.reset();
        scene.reset();
        game.reset();
        BeeRondo::TearDown();
    }
    // Gives the object's record as raw bytes. The stream is binary, and the string may hold zero
    // bytes, so compare it as a std::string with its length.
    std::string Saved() const
    {
        std::stringbuf out(std::ios::out | std::ios::binary);
        talvo::io::OStream stream(&out, nullptr);
        object->save(stream);
        return out.str();
    }
    std::shared_ptr<GameDouble> game;
    std::shared_ptr<SceneDouble> scene;
    std::shared_ptr<kv::InventoryGameObject> inventory;
    std::shared_ptr<kv::BeeRondoMiniGameSceneObject> object;
};

TEST_F(BeeRondoGame, ShownAtOnceWithoutTheEffect)
{
    // Searched by pointer, because other controls may be attached to the screen as well.
    const auto shown = std::find_if(screen->attached.begin(), screen->attached.end(),
                                    [&](const auto& a) { return a.control == object->control().get(); });
    ASSERT_NE(shown, screen->attached.end());
    EXPECT_EQ(shown->layer, 1);
    EXPECT_EQ(shown->order, -1);
    EXPECT_TRUE(object->control()->visible()) << "no fade-in";
    EXPECT_FALSE(object->is_fading());
    EXPECT_FALSE(object->is_ready()) << "bee item 1 is missing";
}

TEST_F(BeeRondoGame, PlacedItemsStayInTheInventoryOverALeaveAReturnAndASave)
{
    // The call returns true for a refused item and for an accepted one, so the result does not
    // tell them apart. The packets and placed_items do: a refusal sends nothing, a placement runs
    // the item's actions.
    EXPECT_TRUE(object->use_inventory_item(std::make_shared<Item>("bee_item_2"), {0, 0})) << "refused: given back";
    EXPECT_TRUE(screen->packets.empty());
    EXPECT_TRUE(object->use_inventory_item(std::make_shared<Item>("bee_item_1"), {0, 0}));
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"execute"}));
    EXPECT_TRUE(object->is_ready());
    EXPECT_TRUE(inventory->contains_item("bee_item_1")) << "it leaves only with the completed game";
    EXPECT_EQ(object->placed_items(), (std::vector<std::string>{"bee_item_1"}));

    // The record is the base's alone: a loaded game starts afresh.
    EXPECT_EQ(Saved(), word(0) + base_record("bee", "\0\0\1\0"));
    kv::BeeRondoMiniGameSceneObject loaded;
    std::stringbuf in(Saved(), std::ios::in | std::ios::binary);
    talvo::io::IStream input(&in, nullptr);
    loaded.load(input);
    EXPECT_EQ(loaded.name(), "bee");
    // Empty, not eight times false: the flags are filled in when a control is built over the
    // state.
    EXPECT_TRUE(loaded.state()->item_placed.empty());

    // Left and started again: a fresh state asks for the item again, and
    // the player still has it.
    object->on_game_detached();
    EXPECT_EQ(object->control(), nullptr);
    EXPECT_TRUE(object->state()->item_placed.empty());
    EXPECT_TRUE(inventory->contains_item("bee_item_1"));
    object->on_game_attached();
    object->update(0.0f);
    ASSERT_NE(object->control(), nullptr);
    EXPECT_FALSE(object->is_ready());
    EXPECT_TRUE(object->placed_items().empty());

    EXPECT_TRUE(object->use_inventory_item(std::make_shared<Item>("bee_item_1"), {0, 0}));
    // Completion is set directly instead of playing the twelve presses. By the end of the next
    // update the placed items have left the inventory and the list of them is empty, so they
    // cannot be taken out twice.
    object->set_complete(true);
    object->update(0.0f);
    EXPECT_FALSE(inventory->contains_item("bee_item_1")) << "the completed game keeps it";
    EXPECT_TRUE(object->placed_items().empty());
}

} // namespace

} // namespace bee_rondo_test
