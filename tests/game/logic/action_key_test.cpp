// Action keys: interning, order, the registry's ids and the stream form.

#include <gtest/gtest.h>

#include <string>

#include "game/logic/ActionKey.h"
#include "game/logic/ActionVocabulary.h"
#include "support/game/logic/logic_fixture.h"
#include "talvo/io/Stream.h"

namespace action_key_test {

namespace {

using logictest::Bytes;
using logictest::hex;
using logictest::memory;
using talvo::io::IStream;
using talvo::io::OStream;
using talvo::kiln_game::logic::ActionKey;
using talvo::kiln_game::logic::ActionKeyRegistry;
namespace actions = talvo::kiln_game::actions;

// A name made at start-up by this unit, before any test and in whatever
// order the units of the program start: it cannot take a vocabulary id.
const ActionKey made_at_start_up("key_test.made_at_start_up");

TEST(ActionKey, ANameMadeAtStartUpTakesAnIdAfterTheVocabulary)
{
    // The unit's place in the start-up order is open, so the id is only bounded from below: 0 to
    // 67 belong to the vocabulary, with attach_game at 0.
    EXPECT_GE(made_at_start_up.id(), 68u);
    EXPECT_EQ(made_at_start_up.name(), "key_test.made_at_start_up");
    EXPECT_EQ(ActionKey("attach_game").id(), 0u);
}

TEST(ActionKey, AFreshRegistryHandsOutIdsInOrderOfFirstUse)
{
    // A registry of the test's own, not instance(), so exact ids can be checked whatever the other
    // tests have interned. It starts with the vocabulary already in place.
    ActionKeyRegistry registry;
    ASSERT_EQ(registry.next_id(), 68u);
    EXPECT_EQ(registry.intern("first new"), 68u);
    EXPECT_EQ(registry.intern("second new"), 69u);
    // A repeated name gets its old id back and leaves the counter alone. Five calls with four
    // distinct names therefore move next_id from 68 to 72.
    EXPECT_EQ(registry.intern("first new"), 68u);
    EXPECT_EQ(registry.intern("FIRST NEW"), 70u);
    EXPECT_EQ(registry.intern(""), 71u);
    EXPECT_EQ(registry.next_id(), 72u);
    EXPECT_EQ(registry.name(69), "second new");
    EXPECT_EQ(registry.name(71), "");
}

TEST(ActionKey, AnIdNeverHandedOutHasTheEmptyName)
{
    ActionKeyRegistry registry;
    // 68 is the next id due here and 0xFFFFFFFF the largest 32-bit value. An interned "" has the
    // same name, so an empty answer does not tell whether an id was handed out.
    EXPECT_EQ(registry.name(68), "");
    EXPECT_EQ(registry.name(0xFFFFFFFFu), "");
}

TEST(ActionKey, KeysOfOneNameAreEqualAndInternOnce)
{
    const ActionKey a("key_test.same");
    // Taken after the first key exists, so a second interning of the same name would show as a
    // higher next_id below.
    const std::uint32_t next = ActionKeyRegistry::instance().next_id();
    const ActionKey b(std::string("key_test.same"));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_EQ(ActionKeyRegistry::instance().next_id(), next);
    EXPECT_EQ(&a.name(), &b.name()) << "the name is held once, by the registry";
}

TEST(ActionKey, LetterCaseAndTheEmptyNameMakeKeysOfTheirOwn)
{
    const ActionKey lower("key_test.case");
    const ActionKey upper("KEY_TEST.CASE");
    const ActionKey empty;
    EXPECT_NE(lower, upper);
    EXPECT_EQ(empty, ActionKey(""));
    EXPECT_EQ(empty.name(), "");
    EXPECT_NE(empty, lower);
    for (const auto& entry : tables::action_vocabulary)
        EXPECT_NE(empty, ActionKey(entry.name)) << entry.name;
}

TEST(ActionKey, OrderFollowsTheIdsNotTheLetters)
{
    // The order of these two declarations matters: zebra is interned first and gets the lower id,
    // although its name sorts last.
    const ActionKey zebra("key_test.order.zebra");
    const ActionKey apple("key_test.order.apple");
    EXPECT_TRUE(zebra < apple);
    EXPECT_FALSE(apple < zebra);
    EXPECT_FALSE(actions::resume < actions::attach_game);
    EXPECT_TRUE(actions::attach_game < actions::resume);
}

TEST(ActionKey, AKeyIsWrittenAsAVersionWordAndItsName)
{
    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    talvo::kiln_game::logic::write_action_key(out, actions::lb_down);
    talvo::kiln_game::logic::write_action_key(out, ActionKey(""));
    ASSERT_TRUE(out.good());
    // A name is a length word and its letters, so lb_down takes 4 + 4 + 7 = 15 bytes and the empty
    // name 8. The id is not written, since ids outside the vocabulary depend on the order of first
    // use.
    EXPECT_EQ(hex(buffer->str()), hex(Bytes().u32(0).str("lb_down").u32(0).u32(0)));
}

TEST(ActionKey, KeysReadBackEqualTheKeysWritten)
{
    const ActionKey keys[] = {actions::attach_game, actions::item_by_name_change_title, ActionKey("key_test.rt"),
                              ActionKey("")};
    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    for (const ActionKey& key : keys)
        talvo::kiln_game::logic::write_action_key(out, key);
    IStream in(buffer.get(), nullptr);
    for (const ActionKey& key : keys) {
        // Starts as a key that is not in the list, so a read that left its output alone would fail
        // the comparison.
        ActionKey read(actions::pause);
        talvo::kiln_game::logic::read_action_key(in, read);
        EXPECT_EQ(read, key) << key.name();
    }
    EXPECT_TRUE(in.good());
}

TEST(ActionKey, AStoredVersionIsNotLookedAt)
{
    // The version word must still be consumed: the name's length begins four bytes later.
    auto buffer = memory(Bytes().u32(7).str("take_object").u32(0xFFFFFFFF).str("survey"));
    IStream in(buffer.get(), nullptr);
    ActionKey first, second;
    talvo::kiln_game::logic::read_action_key(in, first);
    talvo::kiln_game::logic::read_action_key(in, second);
    EXPECT_EQ(first, actions::take_object);
    EXPECT_EQ(second, actions::survey);
    EXPECT_TRUE(in.good());
}

TEST(ActionKey, ANameNeverSeenIsInternedOnReading)
{
    ActionKey read(actions::pause);
    // Must be taken before the read, and the name must not be made into a key earlier, or the read
    // would find it interned with a lower id.
    const std::uint32_t next = ActionKeyRegistry::instance().next_id();
    auto buffer = memory(Bytes().u32(0).str("key_test.only_in_a_stream"));
    IStream in(buffer.get(), nullptr);
    talvo::kiln_game::logic::read_action_key(in, read);
    EXPECT_EQ(read.id(), next);
    EXPECT_EQ(ActionKey("key_test.only_in_a_stream"), read);
}

TEST(ActionKey, AFailedReadGivesTheKeyOfTheEmptyName)
{
    // Each case stops at a different point: before the version, two bytes into it, before the
    // length, after five of ten letters, and at a length with no letters behind it.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"a short version", Bytes().raw("\1\2")},
        {"no name", Bytes().u32(0)},
        {"a name cut short", Bytes().u32(0).u32(10).raw("lb_do")},
        {"a length past the end", Bytes().u32(0).u32(0xFFFFFFF0)},
    };
    for (const auto& c : cases) {
        auto buffer = memory(c.bytes);
        IStream in(buffer.get(), nullptr);
        // Starts as a real key to show that a failed read overwrites it, and that the partial name
        // "lb_do" is not kept.
        ActionKey read(actions::lb_down);
        talvo::kiln_game::logic::read_action_key(in, read);
        EXPECT_EQ(read, ActionKey("")) << c.what;
        EXPECT_FALSE(in.good()) << c.what;
    }
}

TEST(ActionKey, AFailureSelectedByTheMaskThrowsFromTheRead)
{
    auto buffer = memory(Bytes().u32(0).u32(3).raw("ab"));
    IStream in(buffer.get(), nullptr);
    // The mask goes on before the read. The name promises three letters and has two, a failure
    // that without the mask shows only in the stream's state.
    in.exceptions(talvo::io::Stream::badbit | talvo::io::Stream::failbit);
    ActionKey read(actions::lb_down);
    EXPECT_THROW(talvo::kiln_game::logic::read_action_key(in, read), talvo::io::Failure);
}

} // namespace

} // namespace action_key_test
