// The tutorial profile object: its saved bytes, its completion and release,
// and the hole it punches into the darkened screen.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/TutorialProfileObject.h"
#include "game/logic/User.h"

namespace {

using enginetest::Bytes;
using enginetest::hex;
using enginetest::memory;
namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

// Serialises into a fresh memory buffer without writing a stream header, so the string holds just
// what save() emits and can be compared with bytes built by hand.
std::string saved(const kv::TutorialProfileObject& tutorial)
{
    auto buffer = memory();
    talvo::io::OStream out(buffer.get(), nullptr);
    tutorial.save(out);
    return buffer->str();
}

TEST(Tutorial, ANewPlayersTutorialStartsAtTheFirstStepsAndKeepsItsBytes)
{
    kv::TutorialProfileObject tutorial;
    EXPECT_EQ(tutorial.key_name(), "tutorial");
    // Order and widths matter here: a 32-bit zero, five one-byte flags of which the third starts
    // set, then a 32-bit 3, thirteen bytes in all.
    EXPECT_EQ(hex(saved(tutorial)), hex(Bytes().i32(0).u8(0).u8(0).u8(1).u8(0).u8(0).i32(3)));
    EXPECT_FALSE(tutorial.is_complete());

    const std::string done = Bytes().i32(0).u8(1).u8(1).u8(1).u8(1).u8(1).i32(0);
    kv::TutorialProfileObject loaded;
    auto buffer = memory(done);
    talvo::io::IStream in(buffer.get(), nullptr);
    loaded.load(in);
    EXPECT_TRUE(loaded.is_complete()) << "a completed profile's bytes";
    // Saving what was loaded must give the same bytes, so load() and save() have to agree on field
    // order and widths.
    EXPECT_EQ(hex(saved(loaded)), hex(done));
    loaded.inventory_holds = 1;
    EXPECT_FALSE(loaded.is_complete()) << "a hold still to release";
}

TEST(Tutorial, ACompletedTutorialReleasesItselfAndIsNotOfferedAgain)
{
    logic::BaseGameSession session;
    auto game = std::make_shared<enginetest::GameDouble>();
    auto hall = std::make_shared<enginetest::Scene>("hall");
    game->current_scene_ = hall;
    auto player = std::make_shared<logic::User>(L"Ann", "ann");
    auto tutorial = std::make_shared<kv::TutorialProfileObject>();
    // With these flags set and no hints left the object is complete before it joins the player, so
    // a single update is enough to release it.
    for (bool* flag : {&tutorial->dialog_seen, &tutorial->task_panel_done, &tutorial->inventory_done,
                       &tutorial->container_hint_done, &tutorial->battery_done})
        *flag = true;
    tutorial->item_hints_left = 0;
    player->add_profile_object(tutorial);
    session.set_user(player);
    session.attach_game(game, true);
    player->update_profile_objects(0.01f);
    // An assertion that stops the test, since at() below would throw on a missing key.
    ASSERT_EQ(player->profile_objects().count("tutorial"), 1u) << "the key stays";
    EXPECT_EQ(player->profile_objects().at("tutorial"), nullptr) << "without an object";
    // The null entry marks the tutorial as finished: the key is still taken, so adding another
    // object under it changes nothing.
    player->add_profile_object(std::make_shared<kv::TutorialProfileObject>());
    EXPECT_EQ(player->profile_objects().at("tutorial"), nullptr) << "and no new tutorial takes its place";
    session.detach_game();
}

// A 2x2 dodger is laid on a 4x4 image at x, y, and the changed pixels are counted. At 1,1 all four
// overlap; at -1,-1 just its last pixel falls on the image, at 3,3 just its first; at -2,0 and 4,4
// none does.
TEST(CutAlphaHole, ScalesTheAlphaUnderTheDodgerAndSkipsWhatLiesOutside)
{
    const struct {
        int x, y;
        int changed;
    } cases[] = {{1, 1, 4}, {-1, -1, 1}, {3, 3, 1}, {-2, 0, 0}, {4, 4, 0}};
    for (const auto& c : cases) {
        Kiln::MemoryImage image;
        image.Create(4, 4);
        std::uint32_t* bits = image.GetBits();
        for (int i = 0; i < 16; ++i)
            bits[i] = 0xC8102030; // alpha 200
        Kiln::MemoryImage dodger;
        dodger.Create(2, 2);
        for (int i = 0; i < 4; ++i)
            dodger.GetBits()[i] = 0x40FFFFFF; // alpha 64
        kv::cut_alpha_hole(image, dodger, c.x, c.y);
        int changed = 0;
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(bits[i] & 0x00FFFFFFu, 0x102030u) << "colours stay";
            if ((bits[i] >> 24) != 200) {
                ++changed;
                // The dodger's alpha 64 leaves 255 - 64 = 191 parts of 255, and 200 * 191 / 255 is
                // 149.8, so truncating instead of rounding would give 149.
                EXPECT_EQ(bits[i] >> 24, 150u) << "round(200 * 191 / 255)";
            }
        }
        EXPECT_EQ(changed, c.changed) << c.x << "," << c.y;
    }
}

} // namespace
