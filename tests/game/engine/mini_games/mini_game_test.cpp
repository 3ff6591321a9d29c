// The framework mini game: the base record and every older version read
// back, the road of one game under explicit steps (fade-in, play, complete
// or leave, begin-leave actions once, fade-out), the exit rectangle's edges
// and cursor, the exit where each kind's control draws it on the wide and
// the 4:3 layout, items used on the game and clicks before it is ready, the
// resources by short name, and the placeholder's layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "game/engine/mini_games/BaseMiniGameSceneObject.h"
#include "game/engine/mini_games/BeeRondoMiniGame.h"
#include "game/engine/mini_games/DefaultMiniGame.h"
#include "game/engine/mini_games/FindDifferenciesMiniGame.h"
#include "game/engine/mini_games/InventoryItemLockMiniGame.h"
#include "game/engine/mini_games/MiniGameCallback.h"
#include "game/engine/mini_games/MiniGameClasses.h"
#include "game/engine/mini_games/MiniGameResources.h"
#include "game/engine/mini_games/MonolithMiniGame.h"
#include "game/engine/mini_games/MoveBlocksMiniGame.h"
#include "game/engine/mini_games/PipesMiniGame.h"
#include "game/engine/mini_games/ShootBatsMiniGame.h"
#include "game/engine/mini_games/ShyupMiniGame.h"
#include "game/engine/mini_games/StarSkyMiniGame.h"
#include "game/engine/mini_games/SwapBlocksMiniGame.h"
#include "game/logic/MiniGameCreation.h"
#include "game/logic/PersistentFactories.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/engine/mini_game_doubles.h"
#include "support/game/world/interface_harness.h"
#include "talvo/io/Stream.h"

namespace mini_game_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace mg = talvo::kiln::mini_games;
using namespace guidetest;

// Builds a record's bytes by hand, so the tests compare against the layout itself and not against
// the code that writes it. The order is version, the optional zero word, name length, name, flags.
// The caller must match kv_word and the number of flags to the version.
std::string record(std::int32_t version, const std::string& name, std::vector<std::uint8_t> flags, bool kv_word)
{
    std::string out;
    // Numbers go out as four bytes with the lowest first, on any machine.
    const auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    u32(static_cast<std::uint32_t>(version));
    if (kv_word)
        u32(0);
    u32(static_cast<std::uint32_t>(name.size()));
    out += name;
    // Flags are copied as raw bytes and not limited to 0 and 1, which lets a test feed in values
    // such as 2 or 0xFF.
    for (std::uint8_t f : flags)
        out.push_back(static_cast<char>(f));
    return out;
}

TEST(MiniGameRecord, WritesVersionFourAndReadsEveryOlderVersion)
{
    kv::BaseMiniGameSceneObject game("lock");
    // Both flags are moved away from what a new game has, so the expected bytes 1, 0, 0, 0
    // (leaving, complete, ready, shown) cannot come from defaults alone.
    game.set_leave(true);
    game.set_ready(false);
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    game.save(stream);
    EXPECT_EQ(out.str(), record(4, "lock", {1, 0, 0, 0}, true));

    struct Case {
        std::int32_t version;
        std::string bytes;
        bool leave, complete, ready, shown;
    };
    // Version 0 has no flags, 1 brings leaving and complete, 2 adds the zero word before the name,
    // 3 adds ready and 4 adds shown. A flag that the version lacks takes its default: ready is
    // true, the others false. A new version needs a new row here, with the older rows still
    // passing.
    const Case cases[] = {
        {0, record(0, "g", {}, false), false, false, true, false},
        {1, record(1, "g", {1, 1}, false), true, true, true, false},
        {2, record(2, "g", {0, 1}, true), false, true, true, false},
        {3, record(3, "g", {1, 0, 0}, true), true, false, false, false},
        {4, record(4, "g", {0, 0, 1, 1}, true), false, false, true, true},
    };
    for (const Case& c : cases) {
        kv::BaseMiniGameSceneObject loaded;
        std::stringbuf in(c.bytes, std::ios::in | std::ios::binary);
        talvo::io::IStream s(&in, nullptr);
        loaded.load(s);
        EXPECT_EQ(loaded.name(), "g") << c.version;
        EXPECT_EQ(loaded.is_leaving(), c.leave) << c.version;
        EXPECT_EQ(loaded.is_complete(), c.complete) << c.version;
        EXPECT_EQ(loaded.is_ready(), c.ready) << c.version;
        EXPECT_EQ(loaded.is_shown(), c.shown) << c.version;
    }
    kv::BaseMiniGameSceneObject newer;
    // The record is long enough for one more flag, so the failure comes from the version number
    // and not from missing bytes.
    std::stringbuf in(record(5, "g", {0, 0, 0, 0, 0}, true), std::ios::in | std::ios::binary);
    talvo::io::IStream s(&in, nullptr);
    EXPECT_THROW(newer.load(s), talvo::io::IOVersionException);
}

TEST(MiniGameRecord, FlagBytesReadAsFlagsAndShortRecordsFail)
{
    kv::BaseMiniGameSceneObject game;
    // Any byte other than 0 reads as true: 2, 0xFF and 7 set leaving, ready and shown, and only
    // complete, at 0, stays off.
    std::stringbuf in(record(4, "g", {2, 0, 0xFF, 7}, true), std::ios::in | std::ios::binary);
    talvo::io::IStream s(&in, nullptr);
    game.load(s);
    EXPECT_TRUE(game.is_leaving());
    EXPECT_FALSE(game.is_complete());
    EXPECT_TRUE(game.is_ready());
    EXPECT_TRUE(game.is_shown());
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream o(&out, nullptr);
    game.save(o);
    EXPECT_EQ(out.str(), record(4, "g", {1, 0, 1, 1}, true)) << "written back as 0 and 1";

    const std::string full = record(4, "g", {0, 0, 1, 1}, true);
    // The full record has 17 bytes. The cuts leave nothing, half of the version, one byte of the
    // name's length (which starts at byte 8), and everything but the last flag.
    for (std::size_t cut : {std::size_t{0}, std::size_t{2}, std::size_t{9}, full.size() - 1}) {
        kv::BaseMiniGameSceneObject broken;
        std::stringbuf part(full.substr(0, cut), std::ios::in | std::ios::binary);
        talvo::io::IStream p(&part, nullptr);
        EXPECT_THROW(broken.load(p), talvo::io::Failure) << cut;
    }
}

TEST(MiniGameKinds, AnUnknownKindPlaysAsThePlaceholder)
{
    kv::MiniGameCreators creators;
    // Only the placeholder is bound, so the misspelt kind has nothing else to match. The object
    // keeps the name it was asked for, not the kind's.
    creators.bind<kv::DefaultMiniGameSceneObject>("DefaultMiniGameSceneObject");
    const auto made = creators.create("pipez", "door");
    auto* placeholder = dynamic_cast<kv::DefaultMiniGameSceneObject*>(made.get());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->name(), "door");
    // An empty name gives null even though the placeholder could stand in for the kind.
    EXPECT_EQ(creators.create("pipez", ""), nullptr);
}

TEST(MiniGameKinds, EachBuiltKindMakesItsClass)
{
    talvo::kiln_game::PersistentFactories factories;
    kv::MiniGameCreators creators;
    kv::bind_mini_game_classes(factories, creators);
    // An unknown kind comes back as the placeholder and not as null, so a missing binding shows
    // only when the class is checked, as each line below does.
    const auto made = [&](const char* kind) { return creators.create(kind, "g"); };
    EXPECT_NE(std::dynamic_pointer_cast<kv::InventoryItemLockMiniGameSceneObject>(made("inventory_item_lock")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::PipesMiniGameSceneObject>(made("pipes")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::FindDifferenciesMiniGameSceneObject>(made("find_differencies")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::StarSkyMiniGameSceneObject>(made("star_sky")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::BeeRondoMiniGameSceneObject>(made("bee_rondo")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::SwapBlocksMiniGameSceneObject>(made("swap_blocks")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::MoveBlocksMiniGameSceneObject>(made("move_blocks")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::MonolithMiniGameSceneObject>(made("monolith_plate")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::ShyupMiniGameSceneObject>(made("shyup")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::ShootBatsMiniGameSceneObject>(made("shoot_bats")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::DefaultMiniGameSceneObject>(made("Pipes")), nullptr) << "kinds are exact";
}

// The scene's input handler with an item in hand.
class HandDouble : public logic::BaseSceneObject,
                   public kv::KelvaneSceneInputHandlerFace,
                   public kv::InventoryHandInterface {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    // What the hand holds is a public field that a test fills in; an empty pointer means an empty
    // hand.
    std::shared_ptr<kv::InventorySlotGameObjectFace> item_in_hand() const override { return item; }
    std::shared_ptr<kv::InventorySlotGameObjectFace> item_flying_back() const override { return nullptr; }
    // Does nothing: items reach the mini game through its callback in these tests, and the hand is
    // only asked for its item and told to reset.
    void use_item_in_hand(const std::shared_ptr<kv::InventorySlotGameObjectFace>&,
                          const std::shared_ptr<logic::BaseSceneObject>&) override
    {
    }
    void reset_item_in_hand(bool) override
    {
        // Counts the call and empties the hand, so a press after an accepted item would find
        // nothing in hand.
        ++resets;
        item.reset();
    }
    std::shared_ptr<kv::InventorySlotGameObjectFace> item;
    int resets = 0;
};

class Item : public kv::InventorySlotGameObjectFace {
public:
    std::string item_name() const override { return "key"; }
    std::string slot_name() const override { return "slot"; }
};

// A mini game without a control of its own that notes each item used on it and answers with
// accept. Tests use it where only the flags, the exit and the items matter.
class RecordingGame : public kv::BaseMiniGameSceneObject {
public:
    using BaseMiniGameSceneObject::BaseMiniGameSceneObject;
    bool use_inventory_item(const std::shared_ptr<kv::InventorySlotGameObjectFace>& item,
                            const talvo::math::Point2<int>&) override
    {
        // The name is noted before the answer is given, so refused items appear in the list too.
        used.push_back(item->item_name());
        return accept;
    }
    std::vector<std::string> used;
    bool accept = true;
};

// Gives each test a game that has entered the scene "hall" and a cursor to drive. A test first
// sets the properties, then calls Play, and then makes the callback from the object in play when
// it wants to send events.
class MiniGames : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        game = std::make_shared<GameDouble>();
        scene = std::make_shared<SceneDouble>("hall");
        game->enter(scene);
    }
    void TearDown() override
    {
        // The callback was made from a reference to the game object, so it is dropped first, while
        // that object and the harness still stand.
        callback.reset();
        InterfaceHarness::TearDown();
    }
    void Settings(const std::string& game_node)
    {
        // The path root, scenes, hall, mini_games has to match the scene's name in SetUp, and the
        // node passed in has to bear the mini game's own name.
        Properties("<root/>", "<root/>",
                   {{"hall", "<root><scenes><hall><mini_games>" + game_node + "</mini_games></hall></scenes></root>"}});
    }
    template <class T>
    std::shared_ptr<T> Play(std::shared_ptr<T> object, bool active = true)
    {
        // The scene must know its active game before the object is added and started, since that
        // decides whether the game fades in or shows at once beneath. Each caller sets its
        // properties before coming here.
        if (active)
            scene->mini_game = object;
        scene->add(object);
        Start(game);
        return object;
    }
    void Move(int x, int y)
    {
        // The position is put in the input and the event itself carries only (0, 0), so the
        // coordinates reach the callback through the input.
        input.set_cursor_position({x, y});
        callback->on_event(talvo::kiln::PositionEvent(&input, {0, 0}));
    }
    void Press(int x, int y)
    {
        // A press is sent without a move before it, so the exit is tested at the pressed point and
        // not by the cursor that was last shown.
        input.set_cursor_position({x, y});
        callback->on_event(talvo::kiln::SelectPressEvent(&input));
    }

    std::shared_ptr<GameDouble> game;
    std::shared_ptr<SceneDouble> scene;
    std::shared_ptr<mg::BaseMiniGameCallback> callback;
    talvo::kiln::Input input;
};

TEST_F(MiniGames, TheExitRectangleItsCursorAndItsEdges)
{
    Settings(R"(<door exit_rect_pos="10; 20" exit_rect_dim="30; 40"/>)");
    auto door = Play(std::make_shared<RecordingGame>("door"));
    callback = kv::make_mini_game_callback(*door);
    // The rectangle covers x from 10 to 39 and y from 20 to 59. The rows depend on their order,
    // because a cursor is sent only when it changes: (39, 59) is still inside and sends nothing,
    // (40, 59) is the first x outside and sends "normal", and (39, 60) is still outside and sends
    // nothing.
    const struct {
        int x, y;
        const char* cursor; // "" when nothing is sent
    } moves[] = {{5, 5, "normal"}, {10, 20, "leave_mini_game"}, {39, 59, ""}, {40, 59, "normal"},
                 {39, 60, ""},     {20, 30, "leave_mini_game"}};
    for (const auto& m : moves) {
        // The count before the move is needed to tell a cursor that was not sent from one sent
        // again with the same name.
        const std::size_t before = screen->cursors.size();
        Move(m.x, m.y);
        if (*m.cursor) {
            ASSERT_EQ(screen->cursors.size(), before + 1) << m.x << "," << m.y;
            EXPECT_EQ(screen->cursors.back(), m.cursor) << m.x << "," << m.y;
        } else {
            EXPECT_EQ(screen->cursors.size(), before) << m.x << "," << m.y;
        }
    }
    Press(40, 30);
    EXPECT_FALSE(door->is_leaving()) << "the right edge is outside";
    // The last pixel inside, at 10 + 30 - 1 and 20 + 40 - 1. Leaving also puts the cursor back to
    // "normal", as the last move had left it on the exit's cursor.
    Press(39, 59);
    EXPECT_TRUE(door->is_leaving());
    EXPECT_EQ(screen->cursors.back(), "normal");
    // Leaving: moves change nothing and the cursor memory is emptied.
    const std::size_t sent = screen->cursors.size();
    Move(20, 30);
    EXPECT_EQ(screen->cursors.size(), sent);
    EXPECT_EQ(dynamic_cast<kv::MiniGameCallback&>(*callback).current_cursor(), "");
}

// The host of a kind's control in the scene, serving the kind's pictures
// from memory.
class PicturesCallback : public kv::MiniGameCallback {
public:
    // Replaces the resources alone; the exit, the cursor and the leave flag are still handled by
    // the real callback, which is what the layout test is about.
    PicturesCallback(kv::BaseMiniGameSceneObject& game, std::shared_ptr<minigametest::Pictures> pictures)
        : MiniGameCallback(game), pictures_(std::move(pictures))
    {
    }
    std::shared_ptr<mg::BaseMiniGameResources> resources() override { return pictures_; }

private:
    std::shared_ptr<minigametest::Pictures> pictures_;
};

// The sample's exit: a red square at the top right of the screen-wide
// picture, in every framework game's background (sample/minigame_room.py),
// and the exit rectangle its settings give there.
constexpr int exit_left = 1052, exit_top = 80, exit_width = 80, exit_height = 60;
// The colour must stay further from the background's than the tolerance in near, or the search
// would take in the whole picture. The reds, 0xA0 and 0x18, are 136 apart against a tolerance of
// 8.
constexpr std::uint32_t exit_red = 0xFFA02020;

std::shared_ptr<Kiln::MemoryImage> background_with_exit()
{
    // The picture is screen-wide at 1280 pixels, and the same 1280 is the row length used when the
    // square is written below.
    auto background = solid_image(1280, 768, 0xFF181828);
    for (int y = exit_top; y < exit_top + exit_height; ++y)
        for (int x = exit_left; x < exit_left + exit_width; ++x)
            background->GetBits()[y * 1280 + x] = exit_red;
    // The pixels were written straight into the buffer, so the image has to be told before it is
    // drawn.
    background->MarkBitsChanged();
    return background;
}

// The box around the pixels of a colour in a picture (within the rounding
// of the drawing's colour conversions): left, top, right and bottom
// (exclusive); right is -1 when there are none.
struct Box {
    // The box starts inside out, with left and top beyond the pictures used here and right and
    // bottom at -1, so the first matching pixel sets all four sides without a special case.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

bool near(std::uint32_t a, std::uint32_t b)
{
    // Each of the four channels, alpha included, may differ by up to 8: 0xA0 matches 0xA8 but not
    // 0xA9.
    for (int shift : {0, 8, 16, 24})
        if (std::abs(static_cast<int>((a >> shift) & 255u) - static_cast<int>((b >> shift) & 255u)) > 8)
            return false;
    return true;
}

Box pixels_of(Kiln::MemoryImage& image, std::uint32_t colour)
{
    Box box;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (near(image.GetBits()[y * image.GetWidth() + x], colour)) {
                box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                // One is added because right and bottom are exclusive: the last red column, 1131,
                // gives a right side of 1132, and right minus left is then the width of 80.
                box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// On the wide layout (a desktop of 16:9) the window shows the whole
// screen-wide picture; on the 4:3 layout it shows the play area, the
// picture's middle 1024 pixels. The game screen's root lies at the negated
// wide-screen offset and a game's control at (0, 0) in it; cursor events
// carry the window's coordinates. Each framework kind, with the exit at the
// sample's place, leaves by a press on the red square where its control
// draws it (or, for kinds that draw no background, where the room draws the
// square as a scene object: the item lock's and the placeholder's), just
// inside each corner, and by no press just outside it: not at the spot 128
// pixels to its left either.
TEST_F(MiniGames, EveryKindLeavesByAPressOnTheExitWhereItIsDrawnOnBothLayouts)
{
    // On the 4:3 row the window is 256 pixels narrower than the screen, 128 on each side, so the
    // square at 1052 shows at 1052 - 128 = 924 and ends before 1004.
    const struct Layout {
        const char* name;
        int app_width, window_width, offset;
    } layouts[] = {{"wide", 1280, 1280, 0}, {"4:3", 1280, 1024, 128}};
    // Each kind is given as a function because every layout needs a new control. Those with
    // saveable data receive an empty set before the callback is set; the last flag tells whether
    // the square can be looked for in the control's own drawing.
    const struct Kind {
        const char* name;
        std::function<std::shared_ptr<mg::BaseMiniGameControl>()> make;
        bool draws_background;
    } kinds[] = {
        {"swap_blocks",
         [] {
             auto c = std::make_shared<mg::SwapBlocksMiniGameControl>();
             c->set_saveable_data(std::make_shared<mg::SwapBlocksMiniGameControl::SaveableData>());
             return c;
         },
         true},
        {"move_blocks",
         [] {
             auto c = std::make_shared<mg::MoveBlocksMiniGameControl>();
             c->set_saveable_data(std::make_shared<mg::MoveBlocksMiniGameControl::SaveableData>());
             return c;
         },
         true},
        {"bee_rondo",
         [] {
             auto c = std::make_shared<mg::BeeRondoMiniGameControl>();
             c->set_saveable_data(std::make_shared<mg::BeeRondoMiniGameControl::SaveableData>());
             return c;
         },
         true},
        {"inventory_item_lock",
         [] {
             auto c = std::make_shared<mg::InventoryItemLockMiniGameControl>();
             c->set_saveable_data(std::make_shared<mg::InventoryItemLockMiniGameControl::SaveableData>());
             return c;
         },
         false},
        {"default", [] { return std::make_shared<mg::DefaultMiniGameControl>("door"); }, false},
    };
    // Written once for all rounds: every round's game is again called "door" and finds the same
    // rectangle.
    Settings(R"(<door exit_rect_pos="1052; 80" exit_rect_dim="80; 60"/>)");
    Start(game);
    for (const Layout& layout : layouts)
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(layout.name) + " layout, " + kind.name);
            // The screen and window sizes are set before the control is made and hosted, so it is
            // laid out for this round's layout from the start.
            app->mAppWidth = layout.app_width;
            app->mAppHeight = 768;
            app->mWidth = layout.window_width;
            app->mHeight = 768;
            app->mScreenOffsetX = layout.offset;
            // A new game each round starts with the leaving flag off, whatever the round before
            // did to its own.
            auto door = scene->add(std::make_shared<RecordingGame>("door"));
            scene->mini_game = door;
            auto pictures = std::make_shared<minigametest::Pictures>();
            pictures->images["background"] = background_with_exit();
            talvo::kiln::Control screen_root;
            screen_root.set_position({-layout.offset, 0});
            screen_root.set_dimensions({1280, 768});
            const std::shared_ptr<mg::BaseMiniGameControl> control = kind.make();
            // The root gets a plain pointer and does not own the control, so the shared pointer
            // here must keep it alive until it is detached at the end of the round.
            screen_root.add_control(control.get());
            control->set_callback(std::make_shared<PicturesCallback>(*door, pictures));

            // Where the square shows on the window.
            Box drawn{exit_left, exit_top, exit_left + exit_width, exit_top + exit_height};
            // This start value suits the kinds without a background, whose square belongs to the
            // room and moves with the root. On the 4:3 layout it puts the left edge at -128 + 1052
            // = 924.
            talvo::math::Point2<int> origin{-layout.offset, 0};
            if (kind.draws_background) {
                const std::shared_ptr<Kiln::MemoryImage> picture = talvo::kiln::create_control_image(*control);
                // The square is found in the control's picture, whose coordinates begin at the
                // control's own corner.
                drawn = pixels_of(*picture, exit_red);
                ASSERT_GT(drawn.right, 0) << "the control draws no exit";
                // The control may have its own place within the root, so its absolute position,
                // not the root's, carries the square to the window.
                origin = control->absolute_position();
            }
            const int left = origin.x + drawn.left, top = origin.y + drawn.top;
            const int right = origin.x + drawn.right, bottom = origin.y + drawn.bottom;
            // The full size shows that the square was found whole. A clipped one would move the
            // corners tested below.
            EXPECT_EQ(right - left, exit_width);
            EXPECT_EQ(bottom - top, exit_height);
            EXPECT_GE(left, 0) << "the square lies off the window";
            EXPECT_LE(right, layout.window_width) << "the square lies off the window";

            // Each press uses a new pointer, so no state is carried from one to the next. The
            // game's leaving flag does carry over, so after a hit it has to be cleared.
            const auto press = [&](int x, int y) {
                minigametest::Pointer pointer;
                pointer.press(*control, x, y);
                return door->is_leaving();
            };
            // On the 4:3 layout these are (923, 90), (1004, 90), (934, 79), (934, 140) and (836,
            // 110). The right and bottom values are used as they are, being exclusive. The misses
            // come before the hits, while the flag is still off.
            for (const auto& [x, y] :
                 {std::pair{left - 1, top + 10}, std::pair{right, top + 10}, std::pair{left + 10, top - 1},
                  std::pair{left + 10, bottom}, std::pair{left + 40 - 128, top + 30}}) {
                EXPECT_FALSE(press(x, y)) << "a press beside the square at " << x << "," << y << " left";
            }
            for (const auto& [x, y] :
                 {std::pair{left, top}, std::pair{right - 1, bottom - 1}, std::pair{left + 40, top + 30}}) {
                // Without this the first hit would leave the flag set, and the other two presses
                // would pass whatever they did.
                door->set_leave(false);
                EXPECT_TRUE(press(x, y)) << "a press on the square at " << x << "," << y << " did not leave";
            }
            // The root and the control end with this round, so the link between them is undone
            // first. The game is then taken out, because the next round adds another of the same
            // name.
            control->detach();
            scene->remove_object(door.get());
            scene->mini_game.reset();
        }
}

TEST_F(MiniGames, AnItemInHandIsUsedOnTheGameEvenInTheExitRectangle)
{
    // The exit covers the pressed point (50, 50), so with an empty hand this press would leave;
    // the item is what changes the outcome.
    Settings(R"(<door exit_rect_pos="0; 0" exit_rect_dim="100; 100"/>)");
    auto hand = scene->add(std::make_shared<HandDouble>());
    hand->item = std::make_shared<Item>();
    auto door = Play(std::make_shared<RecordingGame>("door"));
    callback = kv::make_mini_game_callback(*door);
    Move(50, 50);
    EXPECT_EQ(screen->cursors.back(), "normal") << "with an item in hand";
    // A refused item stays in hand: it was offered to the game once, the hand was not reset, and
    // the press went no further.
    door->accept = false;
    Press(50, 50);
    EXPECT_EQ(door->used, (std::vector<std::string>{"key"}));
    EXPECT_EQ(hand->resets, 0);
    EXPECT_FALSE(door->is_leaving()) << "a refused item does not test the exit";
    door->accept = true;
    Press(50, 50);
    // The accepted item empties the hand, yet the same press does not go on to the exit; leaving
    // would take another press.
    EXPECT_EQ(hand->resets, 1);
    EXPECT_FALSE(door->is_leaving());
}

TEST_F(MiniGames, ClicksBeforeTheGameIsReadyRunTheNotReadyActions)
{
    Settings(R"(<door><not_ready actions="execute_1"><execute_1 name="wait"/></not_ready></door>)");
    auto door = Play(std::make_shared<RecordingGame>("door"));
    callback = kv::make_mini_game_callback(*door);
    // The flag is turned off by hand, as a game is ready by default.
    door->set_ready(false);
    Press(5, 5);
    Press(6, 6);
    // The actions run for each press and not just for the first, so two presses send two packets.
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"execute", "execute"}));
    door->set_ready(true);
    Press(5, 5);
    // Once the game is ready the same press sends nothing, so the count stays at two.
    EXPECT_EQ(screen->packets.size(), 2u);
}

TEST_F(MiniGames, TheRoadOfOneGame)
{
    Settings(
        R"(<door overed_objects="lamp"><on_begin_leave actions="execute_1"><execute_1 name="x"/></on_begin_leave></door>)");
    Properties(
        "<root/>", "<root/>",
        {{"hall",
          R"(<root><scenes><hall><mini_games><door overed_objects="lamp"><on_begin_leave actions="execute_1"><execute_1 name="x"/></on_begin_leave></door></mini_games></hall></scenes></root>)"}});
    auto door = Play(std::make_shared<kv::DefaultMiniGameSceneObject>("door"));
    auto control = door->control();
    ASSERT_NE(control, nullptr);
    // Shown: the control at order -1, hidden behind its fading snapshot.
    ASSERT_EQ(screen->attached.size(), 2u);
    // Order -1 is the active game's place; a game that is not active goes to -2, beneath it.
    EXPECT_EQ(screen->attached[0].control, control.get());
    EXPECT_EQ(screen->attached[0].order, -1);
    EXPECT_EQ(screen->attached[1].control, door->fade_control().get());
    EXPECT_FALSE(control->visible());
    // The one packet so far shows "lamp", the object listed in overed_objects; it is hidden again
    // when the game begins to leave.
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"show_object"}));

    // One step of the road: an act, the seconds that then pass, and the state expected afterwards.
    // The kinds are all packets since the start and not just this step's, so an action that ran
    // twice would show as an extra entry.
    struct Step {
        const char* what;
        std::function<void()> act;
        float seconds;
        bool fading;
        bool visible;
        std::vector<std::string> kinds;
    };
    // Both fades are given 0.25 and then 0.3 seconds: still running after the first step, over
    // after the second at 0.55. Complete comes with no time passing, so leaving, its action, the
    // hiding of the lamp and the start of the fade-out all fall in one update, with the action
    // sent before the hiding.
    const Step steps[] = {
        {"half of the fade-in", [] {}, 0.25f, true, false, {"show_object"}},
        {"the fade-in ends", [] {}, 0.3f, false, true, {"show_object"}},
        {"Complete",
         [&] { control->complete_button().on_click(); },
         0.0f,
         true,
         false,
         {"show_object", "execute", "hide_object"}},
        {"the fade-out runs", [] {}, 0.25f, true, false, {"show_object", "execute", "hide_object"}},
        {"the fade-out ends", [] {}, 0.3f, false, false, {"show_object", "execute", "hide_object"}},
        {"later frames run nothing again", [] {}, 0.1f, false, false, {"show_object", "execute", "hide_object"}},
    };
    for (const Step& s : steps) {
        s.act();
        // There may be no fade control between and after the fades. When there is one, its time
        // runs before the game's update, so the game can notice the end of a fade within the same
        // step.
        if (door->fade_control())
            door->fade_control()->on_update(s.seconds);
        door->update(s.seconds);
        EXPECT_EQ(door->is_fading(), s.fading) << s.what;
        // A control counts as seen only when it is also attached, since its own visible flag says
        // nothing about whether it still has a parent.
        EXPECT_EQ(control->visible() && control->parent() != nullptr, s.visible) << s.what;
        EXPECT_EQ(screen->kinds(), s.kinds) << s.what;
    }
    EXPECT_TRUE(door->is_complete());
    EXPECT_TRUE(door->is_leaving());
}

TEST_F(MiniGames, LeavingWithoutAControlStillRunsTheBeginLeaveActionsOnce)
{
    Properties(
        "<root/>", "<root/>",
        {{"hall",
          R"(<root><scenes><hall><mini_games><door overed_objects="lamp"><on_begin_leave actions="execute_1"><execute_1 name="x"/></on_begin_leave></door></mini_games></hall></scenes></root>)"}});
    auto door = Play(std::make_shared<RecordingGame>("door"));
    // Drops what starting the game sent, so the list below holds only what leaving causes.
    screen->packets.clear();
    door->set_leave(true);
    door->update(0.1f);
    // The second update finds the game still leaving and must not run the actions or hide the lamp
    // again.
    door->update(0.1f);
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"execute", "hide_object"}));
    EXPECT_FALSE(door->is_fading()) << "nothing to fade: the scene ends the game at once";
}

TEST_F(MiniGames, AGameThatIsNotActiveShowsAtOnceBeneath)
{
    Properties("<root/>");
    // Passing false leaves the scene's mini game unset, so this one is started as a game waiting
    // its turn.
    auto next = Play(std::make_shared<kv::DefaultMiniGameSceneObject>("next"), false);
    // A single attached control means that no fading snapshot was laid over it, unlike the active
    // game, which attaches two.
    ASSERT_EQ(screen->attached.size(), 1u);
    EXPECT_EQ(screen->attached[0].order, -2);
    EXPECT_TRUE(next->control()->visible());
    EXPECT_FALSE(next->is_fading());
}

TEST_F(MiniGames, ThePlaceholdersButtonsLieBelowTheMiddle)
{
    Properties("<root/>");
    app->mWidth = 1024;
    app->mHeight = 768;
    auto door = Play(std::make_shared<kv::DefaultMiniGameSceneObject>("door"));
    const auto& control = *door->control();
    EXPECT_EQ(control.dimensions(), (talvo::math::Dimensions2<int>{1024, 768}));
    // A button 100 wide is centred at (1024 - 100) / 2 = 462. Its top at 468 lies 84 pixels below
    // the window's middle, 384. The second button starts 35 lower, at 503, which leaves 5 pixels
    // below the first one's height of 30.
    EXPECT_EQ(door->control()->complete_button().position(), (talvo::math::Point2<int>{462, 468}));
    EXPECT_EQ(door->control()->leave_button().position(), (talvo::math::Point2<int>{462, 503}));
    EXPECT_EQ(door->control()->complete_button().caption(), "Complete");
    EXPECT_EQ(door->control()->leave_button().dimensions(), (talvo::math::Dimensions2<int>{100, 30}));
    // Leave ends the game without completing it, while Complete, in the road above, sets both
    // flags.
    door->control()->leave_button().on_click();
    EXPECT_TRUE(door->is_leaving());
    EXPECT_FALSE(door->is_complete());
}

TEST_F(MiniGames, ThePlaceholderFillsThePlayAreaOfAWiderScreen)
{
    // The window shows the middle 1024 pixels of a screen 1280 wide.
    Properties("<root/>");
    app->mAppWidth = 1280;
    app->mAppHeight = 768;
    app->mWidth = 1024;
    app->mHeight = 768;
    // The offset is half the difference in width, (1280 - 1024) / 2 = 128, and the control begins
    // there.
    app->mScreenOffsetX = 128;
    auto door = Play(std::make_shared<kv::DefaultMiniGameSceneObject>("door"));
    const auto& control = *door->control();
    EXPECT_EQ(control.position(), (talvo::math::Point2<int>{128, 0}));
    EXPECT_EQ(control.dimensions(), (talvo::math::Dimensions2<int>{1024, 768}));
    // The buttons are placed relative to the control, so their positions are the same as on the
    // plain 1024 screen.
    EXPECT_EQ(door->control()->complete_button().position(), (talvo::math::Point2<int>{462, 468}));
}

TEST_F(MiniGames, ResourcesByShortNameAndNothingOnceTheSceneLetThemGo)
{
    Properties("<root/>");
    // The scene runs without any mini game object: the resources need just the scene and a name,
    // and the name alone makes the prefix.
    Start(game);
    const auto resources = kv::make_mini_game_resources(*scene, "door");
    EXPECT_EQ(dynamic_cast<kv::MiniGameSceneResources&>(*resources).prefix(), "mini_games/door/");
    // Each kind of resource comes back as null and nothing is thrown, so a control that asks when
    // the scene has none to give must be ready for null.
    EXPECT_EQ(resources->font("plain"), nullptr) << "fonts by their bare name: none here";
    EXPECT_EQ(resources->image("board"), nullptr) << "the scene has no resources object";
    EXPECT_EQ(resources->animation("open_lock"), nullptr);
}

} // namespace

} // namespace mini_game_test
