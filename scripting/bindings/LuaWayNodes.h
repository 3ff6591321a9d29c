#pragma once
// Way-point maps that scripts build: nodes with positions and ids, links
// weighted by distance, occupied nodes, and shortest ways between nodes.
// The map caches its node snapshot, the links of the last asked node and
// the search distances; every change drops what it invalidates.

#include <map>
#include <memory>
#include <vector>

#include "scripting/bindings/LuaValueTypes.h"
#include "studio/kiln_game/WayPoints.h"

namespace talvo::kiln_game {
// The search cache a map keeps between searches.
struct WayNodesCachedData {
    WaySearchCache cache;
};
} // namespace talvo::kiln_game

namespace talvo::kiln_game::kv_engine {

class LuaGraphicsWrapper;

// A copyable node: each construction takes the next id of the process-wide
// counter; copies keep it.
class LuaWayNode {
public:
    explicit LuaWayNode(const math::PositionF& position);
    LuaWayNode(float x, float y);

    math::PositionF position() const { return {x, y}; }

    int id;
    float x;
    float y;
};

// The counter's next id (starts at 0).
int next_way_node_id();
// Sets the counter (tests start from a known id).
void set_next_way_node_id(int id);

class LuaWayNodeWay {
public:
    void append(std::shared_ptr<LuaWayNode> node);
    unsigned nodes_count() const { return static_cast<unsigned>(nodes_.size()); }
    // 0-based; std::out_of_range with "invalid vector<T> subscript" outside.
    std::shared_ptr<LuaWayNode> node(unsigned index) const;
    // The summed distances of consecutive nodes (0 below two nodes), cached.
    float length() const;
    // Lines between consecutive nodes (rounded positions); nothing below
    // two nodes.
    void debug_draw(LuaGraphicsWrapper& graphics) const;

private:
    std::vector<std::shared_ptr<LuaWayNode>> nodes_;
    mutable float length_ = -1;
};

class LuaWayNodesMap {
public:
    LuaWayNodesMap();
    ~LuaWayNodesMap();

    // A copy of the node is kept under its id (replacing one of that id).
    void add_node(const LuaWayNode& node);
    void remove_node(const LuaWayNode& node);
    // Weighted by the distance of the two positions.
    void link(const LuaWayNode& a, const LuaWayNode& b);
    void unlink(const LuaWayNode& a, const LuaWayNode& b);
    void occupy(const LuaWayNode& node);
    void free(const LuaWayNode& node);
    bool occupied(const LuaWayNode& node) const;
    bool linked(const LuaWayNode& a, const LuaWayNode& b) const;

    // Builds the link list of the node (kept until another node is asked or
    // the links change) and returns its size.
    unsigned links_count(const LuaWayNode& node);
    // Entry index (0-based) of the last built link list; the node is not
    // consulted.
    std::shared_ptr<LuaWayNode> get_link(const LuaWayNode& node, unsigned index) const;
    // The nodes in id order; the snapshot is rebuilt after adds and removals.
    unsigned nodes_count();
    // Entry index (0-based) of the snapshot, rebuilt first when stale.
    std::shared_ptr<LuaWayNode> node(unsigned index);

    // Null when there is no way.
    std::shared_ptr<LuaWayNodeWay> find_way(const LuaWayNode& from, const LuaWayNode& to);

    // For every free node in id order, a line to each free linked node
    // (so once from each end), rounded positions, the current colour.
    void debug_draw(LuaGraphicsWrapper& graphics) const;

private:
    void rebuild_node_list();
    void changed_links();

    WayPointGraph graph_;
    std::map<int, std::shared_ptr<LuaWayNode>> nodes_;
    std::vector<std::shared_ptr<LuaWayNode>> node_list_;
    bool node_list_dirty_ = true;
    std::vector<std::shared_ptr<LuaWayNode>> link_list_;
    const LuaWayNode* link_list_node_ = nullptr;
    std::shared_ptr<WayNodesCachedData> search_cache_;
};

} // namespace talvo::kiln_game::kv_engine
