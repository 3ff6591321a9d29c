// Way-node maps: node ids, links weighted by distance, link lists and
// snapshots across changes, occupied nodes and the ways found.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "scripting/bindings/LuaWayNodes.h"

namespace lua_way_nodes_test {

namespace {

using namespace talvo::kiln_game::kv_engine;
using talvo::math::PositionF;

class WayNodes : public ::testing::Test {
protected:
    // The id counter lives outside the maps and survives a test, so it is set back for the exact
    // ids expected below.
    void SetUp() override { set_next_way_node_id(0); }
};

TEST_F(WayNodes, EachConstructionTakesTheNextIdAndCopiesKeepIt)
{
    LuaWayNode a(PositionF(1, 2));
    // Both constructors draw from the same counter, while the copy below takes no number, so the
    // next id is 2 after three objects.
    LuaWayNode b(1, 2);
    LuaWayNode copy = a;
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(b.id, 1);
    EXPECT_EQ(copy.id, 0);
    EXPECT_EQ(next_way_node_id(), 2);
    LuaWayNodesMap map;
    map.add_node(a);
    // Indexes start at 0 here in C++, unlike in the Lua members. The map's copy keeps the id,
    // which is how the map recognizes a node.
    EXPECT_EQ(map.node(0)->id, 0);
    EXPECT_EQ(map.node(0)->position(), PositionF(1, 2));
}

TEST_F(WayNodes, LinksWeighTheDistanceAndFindTheShortestWay)
{
    // Over b the way is 5 + 5 = 10. Over d both links are the root of 3 * 3 + 1 * 1, together
    // about 6.32, so d wins until it is occupied.
    LuaWayNode a(0, 0), b(3, 4), c(6, 0), d(3, -1);
    LuaWayNodesMap map;
    for (const LuaWayNode* n : {&a, &b, &c, &d})
        map.add_node(*n);
    map.link(a, b);
    map.link(b, c);
    map.link(a, d);
    map.link(d, c);
    // A link works in both directions, but being reachable over another node does not count as
    // linked.
    EXPECT_TRUE(map.linked(b, a));
    EXPECT_FALSE(map.linked(a, c));

    std::shared_ptr<LuaWayNodeWay> way = map.find_way(a, c);
    ASSERT_TRUE(way);
    ASSERT_EQ(way->nodes_count(), 3u);
    EXPECT_EQ(way->node(1)->id, d.id);
    EXPECT_FLOAT_EQ(way->length(), 2 * std::sqrt(10.0f));

    map.occupy(d);
    EXPECT_TRUE(map.occupied(d));
    way = map.find_way(a, c);
    ASSERT_TRUE(way);
    EXPECT_EQ(way->node(1)->id, b.id);
    EXPECT_FLOAT_EQ(way->length(), 10.0f);

    map.occupy(b);
    EXPECT_FALSE(map.find_way(a, c));
    map.free(b);
    EXPECT_TRUE(map.find_way(a, c));
    // d is still occupied at this point, so taking away the link between a and b leaves no way at
    // all.
    map.unlink(a, b);
    EXPECT_FALSE(map.find_way(a, c));
}

TEST_F(WayNodes, TheLinkListBelongsToTheNodeLastCounted)
{
    LuaWayNode a(0, 0), b(1, 0), c(0, 1);
    LuaWayNodesMap map;
    map.add_node(a);
    map.add_node(b);
    map.add_node(c);
    map.link(a, b);
    map.link(a, c);
    // Counting is what builds the list that get_link reads, so links_count has to come first, and
    // counting another node replaces the list.
    EXPECT_EQ(map.links_count(a), 2u);
    EXPECT_EQ(map.get_link(b, 0)->id, b.id) << "the node argument is not consulted";
    EXPECT_EQ(map.get_link(c, 1)->id, c.id);
    EXPECT_EQ(map.links_count(b), 1u);
    EXPECT_EQ(map.get_link(b, 0)->id, a.id);
    // The list now belongs to b and holds a alone, so index 1 is past its end.
    EXPECT_THROW(map.get_link(b, 1), std::out_of_range);
    map.unlink(a, b);
    EXPECT_EQ(map.links_count(b), 0u);
}

TEST_F(WayNodes, RemovalsBetweenSnapshotsNeverLeaveFreedNodes)
{
    LuaWayNode a(0, 0), b(1, 0), c(2, 0);
    LuaWayNodesMap map;
    map.add_node(a);
    map.add_node(b);
    map.add_node(c);
    map.link(a, b);
    // Counting takes a snapshot of the three nodes, which the removal of b then makes stale.
    EXPECT_EQ(map.nodes_count(), 3u);
    std::shared_ptr<LuaWayNode> held = map.node(1);
    EXPECT_EQ(map.links_count(a), 1u);

    map.remove_node(b);
    // With b gone the nodes are a and c, so c moves from index 2 to index 1 and index 2 is out of
    // range.
    EXPECT_EQ(map.node(1)->id, c.id) << "a stale snapshot is rebuilt before reading";
    EXPECT_THROW(map.node(2), std::out_of_range);
    // Removing a node takes its links with it, also from the neighbour's side.
    EXPECT_EQ(map.links_count(a), 0u);
    EXPECT_EQ(held->id, b.id) << "a node handed out stays alive";
    EXPECT_FALSE(map.find_way(a, b));
}

TEST_F(WayNodes, AddingANodeOfAKnownIdReplacesItsCopy)
{
    LuaWayNode a(0, 0);
    // The copy shares the id of a, and the id alone identifies a node in the map; a changed
    // position does not make it another node.
    LuaWayNode moved = a;
    moved.x = 5;
    LuaWayNodesMap map;
    map.add_node(a);
    map.add_node(moved);
    EXPECT_EQ(map.nodes_count(), 1u);
    EXPECT_EQ(map.node(0)->x, 5);
}

TEST_F(WayNodes, AWayOfOneNodeHasNoLength)
{
    LuaWayNode a(3, 3);
    LuaWayNodesMap map;
    map.add_node(a);
    std::shared_ptr<LuaWayNodeWay> way = map.find_way(a, a);
    ASSERT_TRUE(way);
    EXPECT_EQ(way->nodes_count(), 1u);
    EXPECT_EQ(way->length(), 0.0f);
    // The temporary node takes a new id, which the map does not know, and the answer is a null way
    // instead of an exception.
    EXPECT_FALSE(map.find_way(a, LuaWayNode(9, 9))) << "a node outside the map";
}

} // namespace

} // namespace lua_way_nodes_test
