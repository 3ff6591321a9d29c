#include "studio/kiln_game/WayPoints.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "talvo/Profiler.h"

namespace talvo::kiln_game {
namespace {

constexpr float unknown = FLT_MAX;

WayRecord* find_record(WaySearchCache& cache, PointKey p) {
  for (WayRecord& r : cache.records)
    if (r.point == p) return &r;
  return nullptr;
}

}  // namespace

void WayPointGraph::add_point(PointKey p) { points_.insert(p); }

void WayPointGraph::remove_point(PointKey p) {
  points_.erase(p);
  excluded_.erase(p);
  auto it = adjacency_.find(p);
  if (it == adjacency_.end()) return;
  for (const auto& [n, weight] : it->second) {
    auto other = adjacency_.find(n);
    if (other != adjacency_.end()) other->second.erase(p);
  }
  adjacency_.erase(p);
}

bool WayPointGraph::connect(PointKey a, PointKey b, float weight) {
  // Edges only ever join points, so removing a point removes all of its.
  if (!points_.count(a) || !points_.count(b)) return false;
  adjacency_[a][b] = weight;
  adjacency_[b][a] = weight;
  return true;
}

void WayPointGraph::disconnect(PointKey a, PointKey b) {
  if (auto it = adjacency_.find(a); it != adjacency_.end()) it->second.erase(b);
  if (auto it = adjacency_.find(b); it != adjacency_.end()) it->second.erase(a);
}

void WayPointGraph::exclude(PointKey p) { excluded_.insert(p); }

void WayPointGraph::include(PointKey p) { excluded_.erase(p); }

bool WayPointGraph::are_connected(PointKey a, PointKey b) const {
  auto it = adjacency_.find(a);
  return it != adjacency_.end() && it->second.count(b) != 0;
}

const WayPointGraph::Neighbours* WayPointGraph::neighbours(PointKey a) const {
  auto it = adjacency_.find(a);
  return it == adjacency_.end() ? nullptr : &it->second;
}

void fill_points(WaySearchCache& cache, const WayPointGraph& graph, PointKey start,
                 PointKey target) {
  ProfileBlock block("fill_points");
  cache.drop();
  // Reserved first: the records' addresses must not move.
  cache.records.reserve(graph.points().size());
  for (PointKey p : graph.points()) {
    if (graph.is_excluded(p)) continue;
    WayRecord& r = cache.records.emplace_back();
    r.point = p;
    r.distance = p == start ? 0 : unknown;
    if (p == start) cache.start = &r;
    if (p == target && p != start) cache.target = &r;
  }
  // The records are in key order: a neighbour's record is found by halving.
  const auto record_of = [&cache](PointKey p) -> WayRecord* {
    auto it = std::lower_bound(cache.records.begin(), cache.records.end(), p,
                               [](const WayRecord& r, PointKey k) { return r.point < k; });
    return it != cache.records.end() && it->point == p ? &*it : nullptr;
  };
  for (WayRecord& r : cache.records) {
    const WayPointGraph::Neighbours* neighbours = graph.neighbours(r.point);
    if (!neighbours) continue;
    r.neighbours.reserve(neighbours->size());
    r.weights.reserve(neighbours->size());
    for (const auto& [n, weight] : *neighbours) {
      WayRecord* other = record_of(n);
      if (!other) continue;  // excluded
      r.neighbours.push_back(other);
      r.weights.push_back(weight);
    }
  }
}

void find_shortest_distances(WaySearchCache& cache) {
  // Records are settled in the order a scan for the smallest distance
  // would take them (on equal distances the first record), from a heap
  // keyed by (distance, record) whose outdated entries are skipped.
  struct Entry {
    float distance;
    std::size_t index;
  };
  // A later entry: larger distance (NaN after every number), then index.
  const auto later = [](const Entry& a, const Entry& b) {
    if (a.distance != b.distance) {
      if (std::isnan(a.distance)) return !std::isnan(b.distance);
      if (std::isnan(b.distance)) return false;
      return a.distance > b.distance;
    }
    return a.index > b.index;
  };
  // Records of no known distance change nothing when settled: they join
  // the heap once a distance reaches them, and are marked at the end.
  std::vector<Entry> heap;
  WayRecord* const first = cache.records.data();
  for (std::size_t i = 0; i < cache.records.size(); ++i)
    if (!first[i].visited && first[i].distance != unknown) heap.push_back({first[i].distance, i});
  std::make_heap(heap.begin(), heap.end(), later);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    const Entry e = heap.back();
    heap.pop_back();
    WayRecord& r = first[e.index];
    const bool current =
        e.distance == r.distance || (std::isnan(e.distance) && std::isnan(r.distance));
    if (r.visited || !current) continue;
    if (r.distance != unknown) {
      for (std::size_t i = 0; i < r.neighbours.size(); ++i) {
        WayRecord& n = *r.neighbours[i];
        const float d = r.distance + r.weights[i];
        if (n.distance > d) {
          n.distance = d;
          if (!n.visited) {
            heap.push_back({d, static_cast<std::size_t>(&n - first)});
            std::push_heap(heap.begin(), heap.end(), later);
          }
        }
      }
    }
    r.visited = true;
  }
  for (WayRecord& r : cache.records) r.visited = true;
}

bool collect_way_back(WayRecord& record, std::vector<WayRecord*>& list) {
  // Depth first with a stack of its own (ways may be long). A branch that
  // ends without reaching the start is taken out of the list again, and
  // its records are not tried twice: what leads back from a record does
  // not depend on how it was reached.
  struct Step {
    WayRecord* record;
    std::size_t next;  // the neighbour to try next
  };
  list.push_back(&record);
  if (record.distance <= 0) return false;
  std::vector<Step> stack{{&record, 0}};
  std::set<const WayRecord*> dead;
  while (!stack.empty()) {
    WayRecord& r = *stack.back().record;
    WayRecord* down = nullptr;
    while (!down && stack.back().next < r.neighbours.size()) {
      const std::size_t i = stack.back().next++;
      WayRecord& n = *r.neighbours[i];
      const float d = r.distance - n.distance;
      if (d > 0 && std::fabs(d - r.weights[i]) < 0.01f && !dead.count(&n)) down = &n;
    }
    if (down) {
      list.push_back(down);
      if (down->distance <= 0) return false;
      stack.push_back({down, 0});
      continue;
    }
    dead.insert(&r);
    list.pop_back();
    stack.pop_back();
  }
  return true;
}

bool create_subject_way(std::vector<PointKey>& out, const WayPointGraph& graph, PointKey start,
                        PointKey target, WaySearchCache* cache) {
  ProfileBlock block("create_subject_way");
  out.clear();
  WaySearchCache temporary;
  WaySearchCache& c = cache ? *cache : temporary;
  if (!c.start || c.start->point != start) c.drop();
  bool fresh = false;
  if (c.records.empty()) {
    fill_points(c, graph, start, target);
    fresh = true;
  } else {
    ProfileBlock find("create_subject_way::cached_find_point_to");
    c.target = find_record(c, target);
  }
  // A way to the start itself is the start alone, fresh or cached.
  if (c.start && start == target) c.target = c.start;
  if (!c.start || !c.target) return false;
  if (fresh) find_shortest_distances(c);
  std::vector<WayRecord*> way;
  collect_way_back(*c.target, way);
  if (way.empty() || way.back()->distance != 0) return false;
  for (auto it = way.rbegin(); it != way.rend(); ++it) out.push_back((*it)->point);
  return true;
}

}  // namespace talvo::kiln_game
