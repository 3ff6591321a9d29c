// Lists and maps of shared objects saved by reference: their bytes, the
// sharing that comes back on reading, classes without a factory, and counts
// that a damaged or crafted stream makes up.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ObjectRefs.h"
#include "support/game/logic/logic_fixture.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace object_refs_test {

namespace {

using logictest::Bytes;
using logictest::hex;
using logictest::memory;
using talvo::io::IStream;
using talvo::io::OStream;
using talvo::io::Stream;
namespace logic = talvo::kiln_game::logic;
using GameObjects = std::vector<std::shared_ptr<logic::BaseGameObject>>;
using SceneObjects = std::vector<std::shared_ptr<logic::BaseSceneObject>>;

// Shared by the registration below and the expected bytes. It has to be defined before item_class,
// which takes its c_str() during static initialization; objects in one source file are initialized
// in the order of their definitions.
const std::string item_name = "class logic_test::Item";

// Counts its living instances, so that the fixture can tell whether reading and writing release
// what they create. The payload is a single 4-byte value, which is the size that first_item()
// writes.
struct Item : logic::BaseGameObject {
    std::int32_t value = 0;
    static int live;
    Item() { ++live; }
    explicit Item(std::int32_t v) : value(v) { ++live; }
    ~Item() override { --live; }
    void save(OStream& s) const override { s.write_value(value); }
    void load(IStream& s) override { s.read_value(value); }
};
int Item::live = 0;

// A scene object that shares an item with the game and holds other scene
// objects of its own.
struct Holder : logic::BaseSceneObject {
    // load() must read the item and then the peers, in the order save() writes them. The peers are
    // owning pointers, so two holders that list each other would never be freed; the tests keep
    // the graph free of cycles.
    std::shared_ptr<logic::BaseGameObject> item;
    SceneObjects peers;
    void save(OStream& s) const override
    {
        talvo::io::write_shared_ref(s, item);
        logic::write_scene_object_refs(s, peers);
    }
    void load(IStream& s) override
    {
        talvo::io::read_shared_ref(s, item);
        logic::read_scene_object_refs(s, peers);
    }
};

const talvo::PersistentClass<Item> item_class(item_name.c_str());
const talvo::PersistentClass<Holder> holder_class("class logic_test::Holder");

// A full record of an Item seen for the first time, with its count block.
Bytes first_item(std::uint32_t object, std::uint32_t block, std::int32_t value, bool names_known = false)
{
    // The object record is its id, class name, payload size and value; the count block after it is
    // its own id, the type name "long", size 4 and a stored count of 0. Object and block draw
    // their ids from one sequence, so the first item of a stream takes 2 and 3 and the next one 4
    // and 5.
    Bytes b;
    b.head(object);
    // A name is spelled out the first time and referred to by number afterwards: 1 for the item
    // class and 2 for "long", in the order they appeared.
    names_known ? b.u32(1) : b.name(item_name);
    b.u32(4).u32(static_cast<std::uint32_t>(value)).head(block);
    names_known ? b.u32(2) : b.name("long");
    return b.u32(4).u32(0);
}

class ObjectRefs : public ::testing::Test {
protected:
    // Compares against the number alive at the start, not against zero, so a test is judged by its
    // own items alone.
    void SetUp() override { live_ = Item::live; }
    void TearDown() override { EXPECT_EQ(Item::live, live_) << "items leaked or lost"; }

private:
    int live_ = 0;
};

TEST_F(ObjectRefs, AnEmptyListIsOneZeroWord)
{
    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    logic::write_game_object_refs(out, {});
    EXPECT_EQ(hex(buffer->str()), hex(Bytes().u32(0)));

    IStream in(buffer.get(), nullptr);
    // Starts with an element in it, to show that reading an empty list clears what the caller
    // passed in.
    GameObjects read{std::make_shared<Item>(1)};
    logic::read_game_object_refs(in, read);
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(in.good());
}

TEST_F(ObjectRefs, AnEmptyPointerIsANullObjectRecordAndANullValueRecord)
{
    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    logic::write_game_object_refs(out, GameObjects{nullptr});
    // One element, then a zero id for the object and another for its count block: an empty pointer
    // still takes both records.
    EXPECT_EQ(hex(buffer->str()), hex(Bytes().u32(1).head(0).head(0)));

    IStream in(buffer.get(), nullptr);
    GameObjects read;
    logic::read_game_object_refs(in, read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], nullptr);
    EXPECT_TRUE(in.good());
}

TEST_F(ObjectRefs, AnObjectInTwoListsIsWrittenOnceWithItsCountStoredAsZero)
{
    auto item = std::make_shared<Item>(7);
    const GameObjects list{item};
    auto buffer = memory();
    {
        OStream out(buffer.get(), nullptr);
        logic::write_game_object_refs(out, list);
        logic::write_game_object_refs(out, list);
        // The owners are the local pointer, the list and the stream, which holds the item once
        // although it is written twice.
        EXPECT_EQ(item.use_count(), 3) << "the stream holds it while it is written";
    }
    // The second list is its count followed by the bare ids 2 and 3, with no name, size or
    // payload.
    EXPECT_EQ(hex(buffer->str()), hex(Bytes().u32(1).raw(first_item(2, 3, 7)).u32(1).head(2).head(3)));
    EXPECT_EQ(item.use_count(), 2) << "the test and its list; the stream let go";

    IStream in(buffer.get(), nullptr);
    GameObjects first, second;
    logic::read_game_object_refs(in, first);
    logic::read_game_object_refs(in, second);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Equal pointers, not just equal values: the second list resolves to the object that the first
    // one created.
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(static_cast<Item&>(*first[0]).value, 7);
}

TEST_F(ObjectRefs, TheEscapedCountIsFollowedByTheRealOne)
{
    // The first word is the escape, so the next one, 2, is taken as the count. The second item
    // refers to both names by number, as they are known by then.
    auto buffer = memory(Bytes().u32(0xFFFFFFFE).u32(2).raw(first_item(2, 3, 5)).raw(first_item(4, 5, 6, true)));
    IStream in(buffer.get(), nullptr);
    GameObjects read;
    logic::read_game_object_refs(in, read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(static_cast<Item&>(*read[0]).value, 5);
    EXPECT_EQ(static_cast<Item&>(*read[1]).value, 6);
    EXPECT_TRUE(in.good());
}

TEST_F(ObjectRefs, AGraphWithSharedMembersComesBackSharedOnce)
{
    auto buffer = memory();
    {
        // The originals live only in this block, so nothing read back later can be one of them by
        // accident.
        auto a = std::make_shared<Item>(1);
        auto b = std::make_shared<Item>(2);
        auto h1 = std::make_shared<Holder>();
        auto h2 = std::make_shared<Holder>();
        h1->item = a;
        h1->peers = {h2};
        h2->item = b;
        OStream out(buffer.get(), nullptr);
        logic::write_game_object_refs(out, GameObjects{a, b});
        // h2 is first met inside h1's peers and written in full there; the scene list's own second
        // entry then only refers back to it. Likewise both holders refer to items already written
        // with the first list.
        logic::write_scene_object_refs(out, SceneObjects{h1, h2});
        ASSERT_TRUE(out.good());
    }
    GameObjects game;
    SceneObjects scene;
    {
        // The stream owns what it has read while it lives, so it has to be gone before the use
        // counts are checked.
        IStream in(buffer.get(), nullptr);
        logic::read_game_object_refs(in, game);
        logic::read_scene_object_refs(in, scene);
        ASSERT_TRUE(in.good());
    }
    ASSERT_EQ(game.size(), 2u);
    ASSERT_EQ(scene.size(), 2u);
    auto& h1 = static_cast<Holder&>(*scene[0]);
    auto& h2 = static_cast<Holder&>(*scene[1]);
    EXPECT_EQ(h1.item, game[0]);
    EXPECT_EQ(h2.item, game[1]);
    ASSERT_EQ(h1.peers.size(), 1u);
    EXPECT_EQ(h1.peers[0], scene[1]);
    EXPECT_TRUE(h2.peers.empty());
    EXPECT_EQ(static_cast<Item&>(*game[1]).value, 2);
    // One set of owners per object, the stream's own gone with it.
    EXPECT_EQ(game[0].use_count(), 2);
    // The scene list and h1's peers own it; for game[0] above it is the game list and h1's item.
    EXPECT_EQ(scene[1].use_count(), 2);
}

TEST_F(ObjectRefs, AClassWithoutAFactoryReadsAsAnEmptyPointer)
{
    struct Ghost : logic::BaseGameObject {
        std::int32_t payload = 99;
        void save(OStream& s) const override { s.write_value(payload); }
        void load(IStream& s) override { s.read_value(payload); }
    };
    auto buffer = memory();
    {
        // The registration ends with this block: the object is written under its class name, but
        // on reading there is no factory for that name.
        const talvo::PersistentClass<Ghost> ghost_class("class logic_test::Ghost");
        OStream out(buffer.get(), nullptr);
        logic::write_game_object_refs(
            out, GameObjects{std::make_shared<Item>(1), std::make_shared<Ghost>(), std::make_shared<Item>(2)});
    }
    IStream in(buffer.get(), nullptr);
    GameObjects read;
    logic::read_game_object_refs(in, read);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(static_cast<Item&>(*read[0]).value, 1);
    EXPECT_EQ(read[1], nullptr);
    EXPECT_EQ(static_cast<Item&>(*read[2]).value, 2);
    // The size stored before the payload lets the reader step over the unknown object, so the item
    // after it is still read correctly.
    EXPECT_EQ(in.rdstate(), Stream::skipbit) << "skipped, not failed";
}

TEST_F(ObjectRefs, ACountTheStreamCannotHoldFailsItBeforeAnythingIsReserved)
{
    const struct {
        const char* what;
        std::string bytes;
        // How many elements the list holds after the failure: none when the count itself is
        // refused, otherwise those that were read in full.
        std::size_t kept;
    } cases[] = {
        {"a huge count", Bytes().u32(0x7FFFFFFF).raw(first_item(2, 3, 1)), 0},
        {"a huge count after the escape", Bytes().u32(0xFFFFFFFE).u32(0xFFFFFFF0).raw(first_item(2, 3, 1)), 0},
        {"one word too few for the count", Bytes().u32(4).head(0).head(0).u32(0), 0},
        {"a count that fits but data that ends", Bytes().u32(3).raw(first_item(2, 3, 1)), 1},
    };
    for (const auto& c : cases) {
        auto buffer = memory(c.bytes);
        IStream in(buffer.get(), nullptr);
        GameObjects read;
        logic::read_game_object_refs(in, read);
        EXPECT_TRUE(in.bad()) << c.what;
        EXPECT_EQ(read.size(), c.kept) << c.what;
        // The claimed counts run into the billions; a small capacity shows that no memory was set
        // aside on the strength of the count alone.
        EXPECT_LT(read.capacity(), 1024u) << c.what;
    }
}

TEST_F(ObjectRefs, AStreamThatCannotTellItsSizeStopsAtTheFirstFailure)
{
    // Without a size there is nothing to check the count against, so reading starts, gets the one
    // complete item and stops at the next.
    logictest::UnseekableBuf buffer(Bytes().u32(0x7FFFFFFF).raw(first_item(2, 3, 4)));
    IStream in(&buffer, nullptr);
    GameObjects read;
    logic::read_game_object_refs(in, read);
    EXPECT_TRUE(in.bad());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(static_cast<Item&>(*read[0]).value, 4);
    // The limit itself is allowed here, as some space may be reserved before the failure, but
    // never in proportion to the claimed count.
    EXPECT_LE(read.capacity(), 1024u);
}

TEST_F(ObjectRefs, AMapIsAVersionWordACountAndKeyedReferencesInKeyOrder)
{
    auto item = std::make_shared<Item>(3);
    // The keys are listed out of order on purpose: std::map sorts "guide" before "tutorial", and
    // the bytes must follow that.
    const std::map<std::string, std::shared_ptr<Item>> map{{"tutorial", nullptr}, {"guide", item}};
    auto buffer = memory();
    {
        OStream out(buffer.get(), nullptr);
        logic::write_shared_ref_map(out, std::map<std::string, std::shared_ptr<Item>>{});
        logic::write_shared_ref_map(out, map);
    }
    // The empty map is two zero words, its version and its count. The second starts with 0 and 2,
    // and its empty pointer is written as two zero ids after the key.
    EXPECT_EQ(
        hex(buffer->str()),
        hex(Bytes().u32(0).u32(0).u32(0).u32(2).str("guide").raw(first_item(2, 3, 3)).str("tutorial").head(0).head(0)));

    IStream in(buffer.get(), nullptr);
    // The first target holds an entry beforehand, to show that reading replaces the contents and
    // does not add to them.
    std::map<std::string, std::shared_ptr<Item>> empty{{"x", item}}, read;
    logic::read_shared_ref_map(in, empty);
    logic::read_shared_ref_map(in, read);
    EXPECT_TRUE(empty.empty());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at("guide")->value, 3);
    EXPECT_EQ(read.at("tutorial"), nullptr);
}

TEST_F(ObjectRefs, AMapThatBreaksOffKeepsTheEntriesBeforeIt)
{
    // Unlike a list, a map is not refused for its huge count: entry "a" is read in full, then the
    // record of "b" breaks off.
    auto buffer = memory(Bytes().u32(0).u32(0xFFFFFFF0).str("a").raw(first_item(2, 3, 8)).str("b").u32(0xFFFFFF01));
    IStream in(buffer.get(), nullptr);
    std::map<std::string, std::shared_ptr<Item>> read;
    logic::read_shared_ref_map(in, read);
    EXPECT_TRUE(in.bad());
    // The key "b" was already read when its record failed, yet it must not stay behind as an empty
    // entry.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.at("a")->value, 8);
}

TEST_F(ObjectRefs, AFailedStreamStopsWritingAList)
{
    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    out.fail_();
    logic::write_game_object_refs(out, GameObjects{std::make_shared<Item>(1)});
    // Not even the count word is written, so a failed stream gains no list header without
    // elements.
    EXPECT_TRUE(buffer->str().empty());
}

} // namespace

} // namespace object_refs_test
