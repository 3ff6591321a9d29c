// The small saved records of the engine: the difficulty rules, the
// items-by-type line, the guide's profile object and action packets.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/engine/session/GuideUnlockedScenesProfileObject.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/world/common/GameDifficultRules.h"
#include "game/world/scene/ItemsByType.h"
#include "studio/kiln/NamedProperties.h"
#include "support/game/engine/engine_fixture.h"
#include "support/held_session.h"
#include "talvo/io/SharedPtr.h"

namespace records_test {

namespace {

using enginetest::Bytes;
using enginetest::hex;
using enginetest::memory;
namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
namespace actions = talvo::kiln_game::actions;
using talvo::io::IStream;
using talvo::io::OStream;

// Registered once for the test program.
::testing::Environment* const engine_classes = enginetest::engine_classes_environment();

// Works for any class with a save(OStream&) member. The buffer is declared before the stream, so
// it outlives it, and the bytes are taken while the stream is still open: the comparisons below
// count on save having put everything in the buffer by the time it returns.
template <class T>
std::string saved(const T& object)
{
    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    object.save(out);
    return buffer->str();
}

TEST(DifficultyRules, EachModeAnswersTheFourQuestions)
{
    // Modes 2 and -1 stand for values outside the two named ones. They share the factor 2.0 with
    // expert but keep the plain key of casual: the factor depends on the mode not being 0, the
    // suffix on its being exactly 1.
    const struct {
        std::int32_t mode;
        const char* name;
        bool casual;
        float factor;
        const char* key;
    } cases[] = {
        {0, "casual", true, 1.0f, "root/common/click_penalty"},
        {1, "expert", false, 2.0f, "root/common/click_penalty_expert"},
        {2, "unknown", false, 2.0f, "root/common/click_penalty"},
        {-1, "unknown", false, 2.0f, "root/common/click_penalty"},
    };
    for (const auto& c : cases) {
        const kv::KVGameDifficultRules rules(c.mode);
        EXPECT_EQ(rules.mode_name(), c.name) << c.mode;
        EXPECT_EQ(rules.is_casual(), c.casual) << c.mode;
        EXPECT_EQ(rules.time_factor(), c.factor) << c.mode;
        EXPECT_EQ(rules.add_key_suffix("root/common/click_penalty"), c.key) << c.mode;
    }
    EXPECT_EQ(kv::KVGameDifficultRules().mode(), 0);
}

TEST(DifficultyRules, TheModeIsSavedAfterAZeroVersionAndComesBackByReference)
{
    // A mode without a name is written as it is: 2 stays 2 and is not brought back to 0 or 1.
    EXPECT_EQ(hex(saved(kv::KVGameDifficultRules(2))), hex(Bytes().i32(0).i32(2)));

    // The inner scope destroys the stream before the buffer is read, so anything it writes on
    // closing is part of the compared bytes.
    auto buffer = memory();
    {
        OStream out(buffer.get(), nullptr);
        std::shared_ptr<kv::GameDifficultRules> rules = std::make_shared<kv::KVGameDifficultRules>(1);
        talvo::io::write_shared_ref(out, rules);
    }
    // The 8 matches the size of the two four-byte integers after it, version 0 and mode 1.
    EXPECT_EQ(hex(buffer->str()), hex(Bytes().head(2).name(enginetest::rules_class).u32(8).i32(0).i32(1).block(3, 0)));
    IStream in(buffer.get(), nullptr);
    // The pointer has the base type, so the concrete class has to come from the name in the bytes.
    // That works only with the class registered, which engine_classes sees to.
    std::shared_ptr<kv::GameDifficultRules> read;
    talvo::io::read_shared_ref(in, read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mode_name(), "expert");
}

TEST(ItemsByType, TheNeededCountIsTheLimitWhenThereAreEnough)
{
    // Needed is the smaller of total and limit, and a limit of 0 means no limit: 5 with limit 3
    // gives 3, 2 with limit 3 gives 2, 5 with limit 0 gives 5. Before anything is taken, remaining
    // equals needed.
    const struct {
        std::uint32_t total;
        std::uint32_t limit;
        std::uint32_t needed;
    } cases[] = {{5, 3, 3}, {2, 3, 2}, {5, 0, 5}, {3, 3, 3}, {0, 0, 0}};
    for (const auto& c : cases) {
        const kv::ItemsByType items("coin", c.total, c.limit);
        EXPECT_EQ(items.needed(), c.needed) << c.total << "/" << c.limit;
        EXPECT_EQ(items.remaining(), c.needed) << c.total << "/" << c.limit;
        EXPECT_EQ(items.total(), c.total);
    }
}

TEST(ItemsByType, TakingCountsDownToZeroAndTheRecordRoundTrips)
{
    // Two of the five are needed, so remaining goes 2, 1, 0. The third take finds 0 and must leave
    // it there, since an unsigned count would wrap round to a huge number. Needed stays at 2
    // throughout.
    kv::ItemsByType items("coin", 5, 2);
    items.take_one();
    EXPECT_EQ(items.remaining(), 1u);
    items.take_one();
    items.take_one();
    EXPECT_EQ(items.remaining(), 0u);
    EXPECT_EQ(items.needed(), 2u);

    const std::string bytes = saved(items);
    // The remaining count is stored beside the others, so a half-finished collection comes back as
    // it was instead of starting again from needed.
    EXPECT_EQ(hex(bytes), hex(Bytes().i32(0).str("coin").u32(5).u32(2).u32(0)));
    auto buffer = memory(bytes);
    IStream in(buffer.get(), nullptr);
    kv::ItemsByType read;
    read.load(in);
    EXPECT_EQ(read.type_name(), "coin");
    EXPECT_EQ(read.total(), 5u);
    EXPECT_EQ(read.needed(), 2u);
    EXPECT_EQ(read.remaining(), 0u);
    EXPECT_EQ(kv::ItemsByType().needed(), 0u);
}

TEST(GuideUnlockedScenes, ItKeepsEachSceneEnteredOnceWhileItsPlayerIsCurrent)
{
    testsupport::HeldSession session;
    auto user = std::make_shared<logic::User>(L"Anna", "0");
    auto guide = std::make_shared<kv::GuideUnlockedScenesProfileObject>();
    EXPECT_EQ(guide->key_name(), "guide_unlocked_scenes");
    user->add_profile_object(guide);
    auto hall = std::make_shared<enginetest::Scene>("hall");
    auto attic = std::make_shared<enginetest::Scene>("attic");

    // No user is set yet, so the guide owned by the user does not hear this action, and entering
    // the hall leaves no trace in it.
    session.dispatcher().dispatch(logic::ObjectAction(actions::attach_scene, hall));
    EXPECT_TRUE(guide->is_scene_locked("hall")) << "not attached yet";
    session.set_user(user);
    // The hall is entered twice and the attic between. The names go into a set, so the repeat adds
    // nothing and the result is in alphabetical order, not in order of entry.
    for (const auto& scene : {hall, attic, hall})
        session.dispatcher().dispatch(logic::ObjectAction(actions::attach_scene, scene));
    EXPECT_EQ(guide->unlocked_scenes(), (std::set<std::string>{"attic", "hall"}));
    EXPECT_FALSE(guide->is_scene_locked("attic"));
    EXPECT_TRUE(guide->is_scene_locked("cellar"));

    // Taking the user away stops the recording but not the record: the crypt is not added, while
    // the attic and hall are still there to be saved below.
    session.set_user(nullptr);
    session.dispatcher().dispatch(logic::ObjectAction(actions::attach_scene, std::make_shared<enginetest::Scene>("crypt")));
    EXPECT_TRUE(guide->is_scene_locked("crypt")) << "detached with its player";

    const std::string bytes = saved(*guide);
    // Version 0, then the number of names, then the names in the order of the set.
    EXPECT_EQ(hex(bytes), hex(Bytes().i32(0).u32(2).str("attic").str("hall")));
    auto buffer = memory(bytes);
    IStream in(buffer.get(), nullptr);
    kv::GuideUnlockedScenesProfileObject read;
    read.load(in);
    EXPECT_EQ(read.unlocked_scenes(), guide->unlocked_scenes());
}

TEST(ActionPackets, TheRecordAndTheSharedFormRoundTrip)
{
    talvo::kiln_game::NamedProperties packet("show_object");
    // An empty packet shows the bare record by itself: version 0, the name and a property count of
    // 0.
    EXPECT_EQ(hex([&] {
                  auto b = memory();
                  OStream out(b.get(), nullptr);
                  talvo::kiln_game::NamedProperties::write(out, packet);
                  return b->str();
              }()),
              hex(Bytes().i32(0).str("show_object").u32(0)));

    // Set in the order object, alpha, but expected in the file as alpha, object: the record is
    // sorted by key, so equal packets give equal bytes whatever the order of the calls.
    packet.set_string("object", "box");
    packet.set_string("alpha", "0.50");
    auto buffer = memory();
    {
        OStream out(buffer.get(), nullptr);
        talvo::kiln_game::NamedProperties::write_shared(out, nullptr);
        talvo::kiln_game::NamedProperties::write_shared(out, std::make_shared<talvo::kiln_game::NamedProperties>(packet));
        talvo::kiln_game::NamedProperties::write(out, packet); // a bare record
    }
    const std::string record = Bytes().i32(0).str("show_object").u32(2).str("alpha").str("0.50").str("object").str("box");
    // The shared form puts a 1 and a presence byte in front: 0 for a null pointer with nothing
    // after it, 1 when the record follows. The last record stands without them and so begins with
    // its own version 0.
    EXPECT_EQ(hex(buffer->str()), hex(Bytes().i32(1).u8(0).i32(1).u8(1).raw(record).raw(record)));

    IStream in(buffer.get(), nullptr);
    // Starts out non-null, so the null read first proves that read_shared clears the pointer and
    // does not merely leave it alone.
    std::shared_ptr<talvo::kiln_game::NamedProperties> read = std::make_shared<talvo::kiln_game::NamedProperties>();
    talvo::kiln_game::NamedProperties::read_shared(in, read);
    EXPECT_EQ(read, nullptr);
    // The first pass reads the shared form and the second the bare record. read_shared has to take
    // both, and the leading integer, 1 or 0, is what differs between them.
    for (int i = 0; i < 2; ++i) {
        talvo::kiln_game::NamedProperties::read_shared(in, read);
        ASSERT_NE(read, nullptr) << i;
        EXPECT_EQ(*read, packet) << i;
    }
    EXPECT_TRUE(in.good());
}

TEST(ActionPackets, ACountBeyondTheBytesLeftFailsTheStreamWithNoPacket)
{
    // The count claims 2147483647 properties while the bytes hold a single pair. The reader must
    // fail the stream and hand out no packet, not even one with the pair it could read.
    auto buffer = memory(Bytes().i32(1).u8(1).i32(0).str("x").u32(0x7FFFFFFF).str("k").str("v"));
    IStream in(buffer.get(), nullptr);
    std::shared_ptr<talvo::kiln_game::NamedProperties> read;
    talvo::kiln_game::NamedProperties::read_shared(in, read);
    EXPECT_EQ(read, nullptr);
    EXPECT_FALSE(in.good());
}

} // namespace

} // namespace records_test
