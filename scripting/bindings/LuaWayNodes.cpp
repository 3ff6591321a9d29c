/*
 * Keeps a graph of way points keyed by node id beside a map from the same ids to shared node
 * copies, and answers a search by turning the keys of the path back into nodes. Each change to the
 * graph drops the search cache; adds and removals also mark the node snapshot stale. Links are
 * listed in two steps: links_count() builds the list and get_link() only reads it.
 */
#include "scripting/bindings/LuaWayNodes.h"

#include <cmath>
#include <stdexcept>

#include "scripting/bindings/LuaGraphicsWrapper.h"
#include "scripting/bindings/LuaInterpolators.h"

namespace talvo::kiln_game::kv_engine {

namespace {

int g_next_way_node_id = 0;

// Lookups in nodes_ cast the key back to int, so an id has to survive the trip both ways.
PointKey key_of(const LuaWayNode& node) { return static_cast<PointKey>(node.id); }

float distance(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

template <class List>
const typename List::value_type& entry(const List& list, unsigned index)
{
    // The index is unsigned, so a -1 converted to it becomes a huge value and fails here too; an
    // empty list throws for every index.
    if (index >= list.size())
        throw std::out_of_range(lua_subscript_error);
    return list[index];
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int rounded(float v) { return static_cast<int>(std::lround(v)); }

void draw_link(LuaGraphicsWrapper& graphics, const LuaWayNode& a, const LuaWayNode& b)
{
    graphics.draw_line(rounded(a.x), rounded(a.y), rounded(b.x), rounded(b.y));
}

} // namespace

int next_way_node_id() { return g_next_way_node_id; }
void set_next_way_node_id(int id) { g_next_way_node_id = id; }

LuaWayNode::LuaWayNode(const math::PositionF& position) : LuaWayNode(position.x, position.y) {}

// The node takes the counter's value before it advances: from 0, the first node gets 0 and the
// next 1. The other constructor delegates here, so it also spends just one id.
LuaWayNode::LuaWayNode(float x, float y) : id(g_next_way_node_id++), x(x), y(y) {}

void LuaWayNodeWay::append(std::shared_ptr<LuaWayNode> node)
{
    nodes_.push_back(std::move(node));
    // A negative length marks the sum as unknown; 0 can't serve, being the true length of a way
    // with fewer than two nodes.
    length_ = -1;
}

std::shared_ptr<LuaWayNode> LuaWayNodeWay::node(unsigned index) const { return entry(nodes_, index); }

float LuaWayNodeWay::length() const
{
    if (length_ >= 0)
        return length_;
    float sum = 0;
    // For nodes at (0,0), (3,4) and (3,10) the sum is 5 + 6 = 11.
    for (std::size_t i = 1; i < nodes_.size(); ++i)
        sum += distance(nodes_[i - 1]->x, nodes_[i - 1]->y, nodes_[i]->x, nodes_[i]->y);
    length_ = sum;
    return length_;
}

void LuaWayNodeWay::debug_draw(LuaGraphicsWrapper& graphics) const
{
    for (std::size_t i = 1; i < nodes_.size(); ++i)
        draw_link(graphics, *nodes_[i - 1], *nodes_[i]);
}

LuaWayNodesMap::LuaWayNodesMap() = default;
LuaWayNodesMap::~LuaWayNodesMap() = default;

void LuaWayNodesMap::add_node(const LuaWayNode& node)
{
    graph_.add_point(key_of(node));
    // The copy keeps the id without advancing the counter, and later changes to the caller's node
    // do not reach the map.
    nodes_[node.id] = std::make_shared<LuaWayNode>(node);
    node_list_dirty_ = true;
    search_cache_.reset();
}

void LuaWayNodesMap::remove_node(const LuaWayNode& node)
{
    graph_.remove_point(key_of(node));
    nodes_.erase(node.id);
    node_list_dirty_ = true;
    link_list_node_ = nullptr;
    search_cache_.reset();
}

void LuaWayNodesMap::changed_links()
{
    // Only the marker is cleared: the next links_count() rebuilds the list, and until then
    // get_link() still reads the old entries.
    link_list_node_ = nullptr;
    search_cache_.reset();
}

void LuaWayNodesMap::link(const LuaWayNode& a, const LuaWayNode& b)
{
    // The weight comes from the positions passed in, not from the stored copies, and is fixed at
    // this moment: (0,0) and (3,4) give 5.
    graph_.connect(key_of(a), key_of(b), distance(a.x, a.y, b.x, b.y));
    changed_links();
}

void LuaWayNodesMap::unlink(const LuaWayNode& a, const LuaWayNode& b)
{
    graph_.disconnect(key_of(a), key_of(b));
    changed_links();
}

void LuaWayNodesMap::occupy(const LuaWayNode& node)
{
    graph_.exclude(key_of(node));
    // Occupancy changes which ways can be found, so cached searches go; the link list stays, since
    // links_count() makes no occupancy test.
    search_cache_.reset();
}

void LuaWayNodesMap::free(const LuaWayNode& node)
{
    graph_.include(key_of(node));
    search_cache_.reset();
}

bool LuaWayNodesMap::occupied(const LuaWayNode& node) const { return graph_.is_excluded(key_of(node)); }

bool LuaWayNodesMap::linked(const LuaWayNode& a, const LuaWayNode& b) const
{
    return graph_.are_connected(key_of(a), key_of(b));
}

unsigned LuaWayNodesMap::links_count(const LuaWayNode& node)
{
    if (&node == link_list_node_)
        return static_cast<unsigned>(link_list_.size());
    link_list_.clear();
    if (const WayPointGraph::Neighbours* neighbours = graph_.neighbours(key_of(node))) {
        for (const auto& [key, weight] : *neighbours) {
            (void)weight;
            // link() does not check that its nodes were added, so a neighbour without an entry in
            // nodes_ is left out, and the count covers only nodes that get_link() can return.
            const auto found = nodes_.find(static_cast<int>(key));
            if (found != nodes_.end())
                link_list_.push_back(found->second);
        }
    }
    link_list_node_ = &node;
    return static_cast<unsigned>(link_list_.size());
}

std::shared_ptr<LuaWayNode> LuaWayNodesMap::get_link(const LuaWayNode&, unsigned index) const
{
    return entry(link_list_, index);
}

void LuaWayNodesMap::rebuild_node_list()
{
    node_list_.clear();
    node_list_.reserve(nodes_.size());
    // The map iterates by ascending id, which fixes the indexes: ids 4, 1 and 3 put node 1 at
    // index 0 and node 4 at index 2.
    for (const auto& [id, node] : nodes_) {
        (void)id;
        node_list_.push_back(node);
    }
    node_list_dirty_ = false;
}

unsigned LuaWayNodesMap::nodes_count()
{
    if (node_list_dirty_)
        rebuild_node_list();
    return static_cast<unsigned>(node_list_.size());
}

std::shared_ptr<LuaWayNode> LuaWayNodesMap::node(unsigned index)
{
    if (node_list_dirty_)
        rebuild_node_list();
    return entry(node_list_, index);
}

std::shared_ptr<LuaWayNodeWay> LuaWayNodesMap::find_way(const LuaWayNode& from, const LuaWayNode& to)
{
    // Made on the first search after a change and then shared by later searches, until the next
    // change to the graph resets it.
    if (!search_cache_)
        search_cache_ = std::make_shared<WayNodesCachedData>();
    std::vector<PointKey> points;
    if (!create_subject_way(points, graph_, key_of(from), key_of(to), &search_cache_->cache))
        return nullptr;
    auto way = std::make_shared<LuaWayNodeWay>();
    for (const PointKey key : points) {
        const auto found = nodes_.find(static_cast<int>(key));
        // Keys unknown to nodes_ are skipped, so the way can hold fewer nodes than the search
        // returned points. Its nodes are shared with the map, not copied.
        if (found != nodes_.end())
            way->append(found->second);
    }
    return way;
}

void LuaWayNodesMap::debug_draw(LuaGraphicsWrapper& graphics) const
{
    for (const auto& [id, node] : nodes_) {
        const PointKey key = key_of(*node);
        if (graph_.is_excluded(key))
            continue;
        const WayPointGraph::Neighbours* neighbours = graph_.neighbours(key);
        if (!neighbours)
            continue;
        for (const auto& [other, weight] : *neighbours) {
            (void)weight;
            const auto found = nodes_.find(static_cast<int>(other));
            if (found != nodes_.end() && !graph_.is_excluded(other))
                draw_link(graphics, *node, *found->second);
        }
        (void)id;
    }
}

} // namespace talvo::kiln_game::kv_engine
