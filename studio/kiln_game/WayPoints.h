#pragma once

// Way-point graphs that scripts build for walking subjects, and the search
// of a shortest way between two of their points. Distances from a start
// point stay in a cache, so further searches from it only walk back; the
// owner drops the cache whenever the graph changes. Main thread only.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace talvo::kiln_game {

// An identity chosen by the graph's user.
using PointKey = std::uint32_t;

class WayPointGraph {
 public:
  using Neighbours = std::map<PointKey, float>;

  void add_point(PointKey p);
  // Also drops its edges and its exclusion.
  void remove_point(PointKey p);
  // Both ways, with the weight (a second connect replaces it); false, and
  // nothing connected, unless both are points of the graph.
  bool connect(PointKey a, PointKey b, float weight);
  void disconnect(PointKey a, PointKey b);
  // Searches skip excluded points.
  void exclude(PointKey p);
  void include(PointKey p);
  bool is_excluded(PointKey p) const { return excluded_.count(p) != 0; }
  bool are_connected(PointKey a, PointKey b) const;
  // Null for a point without edges.
  const Neighbours* neighbours(PointKey a) const;

  const std::set<PointKey>& points() const { return points_; }

 private:
  std::set<PointKey> points_;
  std::map<PointKey, Neighbours> adjacency_;
  std::set<PointKey> excluded_;
};

struct WayRecord {
  PointKey point = 0;
  bool visited = false;
  float distance = 0;  // from the start; the largest float while unknown
  std::vector<WayRecord*> neighbours;
  std::vector<float> weights;
};

struct WaySearchCache {
  std::vector<WayRecord> records;  // in the graph's key order
  WayRecord* start = nullptr;
  WayRecord* target = nullptr;

  void drop() {
    records.clear();
    start = nullptr;
    target = nullptr;
  }
};

// A shortest way from start to target into out (start first), through the
// cache (a temporary one when null); false, with out empty, when either is
// no searchable point or the target cannot be reached. A point's way to
// itself is the point alone.
bool create_subject_way(std::vector<PointKey>& out, const WayPointGraph& graph, PointKey start,
                        PointKey target, WaySearchCache* cache);

// Fills the records of the searchable points and their neighbours; sets
// the start record and the target record (none for a target that is the
// start).
void fill_points(WaySearchCache& cache, const WayPointGraph& graph, PointKey start,
                 PointKey target);
// Dijkstra's distances from the start record; records are settled by
// smallest distance, the first record on equal distances.
void find_shortest_distances(WaySearchCache& cache);
// Walks back from the record towards the start along edges whose weight
// is the difference of the distances (within 0.01), first qualifying
// neighbour first, appending the records of the way; dead ends are backed
// out of and leave nothing. False once the start is reached, true when
// there is no way back.
bool collect_way_back(WayRecord& record, std::vector<WayRecord*>& list);

}  // namespace talvo::kiln_game
