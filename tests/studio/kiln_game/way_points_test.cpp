// Shortest ways over way-point graphs: the walk back along exact
// distances, ties, the cache per start point, excluded and unreachable
// points, and dead-end branches that never reach the way.

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "studio/kiln_game/WayPoints.h"

namespace way_points_test {

using namespace talvo::kiln_game;

namespace {

enum : PointKey { A = 1, B = 2, C = 3, D = 4, E = 5, F = 6 };

WayPointGraph triangle() {
  WayPointGraph g;
  for (PointKey p : {A, B, C}) g.add_point(p);
  g.connect(A, B, 1);
  g.connect(B, C, 1);
  g.connect(A, C, 5);
  return g;
}

std::vector<PointKey> way(const WayPointGraph& g, PointKey from, PointKey to,
                          WaySearchCache* cache = nullptr) {
  std::vector<PointKey> out{99};
  const bool found = create_subject_way(out, g, from, to, cache);
  EXPECT_EQ(found, !out.empty());
  return out;
}

}  // namespace

TEST(WayPoints, TheGraphKeepsSymmetricEdgesBetweenPoints) {
  WayPointGraph g = triangle();
  EXPECT_TRUE(g.are_connected(B, A));
  EXPECT_EQ(g.neighbours(A)->at(C), 5);
  g.connect(C, A, 2);
  EXPECT_EQ(g.neighbours(A)->at(C), 2) << "a second connect replaces the weight";
  EXPECT_FALSE(g.connect(A, D, 1)) << "D is no point";
  EXPECT_FALSE(g.are_connected(A, D));
  g.disconnect(A, B);
  EXPECT_FALSE(g.are_connected(B, A));
  g.exclude(C);
  EXPECT_TRUE(g.is_excluded(C));
  g.remove_point(C);
  EXPECT_FALSE(g.is_excluded(C));
  EXPECT_FALSE(g.are_connected(A, C));
  EXPECT_FALSE(g.are_connected(B, C));
  EXPECT_EQ(g.neighbours(C), nullptr);
}

TEST(WayPoints, ShortestWaysTable) {
  struct Case {
    const char* what;
    std::function<void(WayPointGraph&)> change;
    PointKey from, to;
    std::vector<PointKey> expected;
  };
  const Case cases[] = {
      {"around the long edge", [](WayPointGraph&) {}, A, C, {A, B, C}},
      {"backwards", [](WayPointGraph&) {}, C, A, {C, B, A}},
      {"B excluded", [](WayPointGraph& g) { g.exclude(B); }, A, C, {A, C}},
      {"the target excluded", [](WayPointGraph& g) { g.exclude(C); }, A, C, {}},
      {"the start excluded", [](WayPointGraph& g) { g.exclude(A); }, A, C, {}},
      {"an unconnected target", [](WayPointGraph& g) { g.add_point(D); }, A, D, {}},
      {"no such point", [](WayPointGraph&) {}, A, F, {}},
      {"to itself", [](WayPointGraph&) {}, B, B, {B}},
      {"equal ways take the first neighbour by key",
       [](WayPointGraph& g) {
         g.add_point(D);
         g.connect(A, D, 1);
         g.connect(D, C, 1);
         g.connect(A, C, 9);
       },
       A,
       C,
       {A, B, C}},
      {"equal ways backwards",
       [](WayPointGraph& g) {
         g.add_point(D);
         g.connect(A, D, 1);
         g.connect(D, C, 1);
       },
       C,
       A,
       {C, B, A}},
  };
  for (const Case& c : cases) {
    WayPointGraph g = triangle();
    c.change(g);
    EXPECT_EQ(way(g, c.from, c.to), c.expected) << c.what;
    WaySearchCache cache;
    EXPECT_EQ(way(g, c.from, c.to, &cache), c.expected) << c.what << ", with a cache";
    EXPECT_EQ(way(g, c.from, c.to, &cache), c.expected) << c.what << ", cached";
  }
}

TEST(WayPoints, TheCacheKeepsTheDistancesOfItsStart) {
  WayPointGraph g = triangle();
  g.add_point(D);
  g.connect(C, D, 2);
  WaySearchCache cache;
  EXPECT_EQ(way(g, A, C, &cache), (std::vector<PointKey>{A, B, C}));
  ASSERT_EQ(cache.records.size(), 4u);
  const WayRecord* records = cache.records.data();
  EXPECT_EQ(cache.records[3].distance, 4);

  // Another target from the same start walks back through the same
  // records; a change the owner did not report is not seen.
  cache.records[3].distance = 4;  // untouched
  g.disconnect(C, D);
  EXPECT_EQ(way(g, A, D, &cache), (std::vector<PointKey>{A, B, C, D}));
  EXPECT_EQ(cache.records.data(), records);

  // A new start builds it again.
  EXPECT_EQ(way(g, D, A, &cache), (std::vector<PointKey>{}));
  EXPECT_EQ(cache.start->point, D);
  cache.drop();
  EXPECT_EQ(way(g, B, A, &cache), (std::vector<PointKey>{B, A}));
}

TEST(WayPoints, TheWalkBackLeavesDeadEndsOut) {
  // Distances as a search could leave them: T (2) has the neighbours D
  // and M, both one step nearer; D leads nowhere, M leads to the start.
  WaySearchCache cache;
  cache.records.resize(4);
  WayRecord& s = cache.records[0];
  WayRecord& d = cache.records[1];
  WayRecord& m = cache.records[2];
  WayRecord& t = cache.records[3];
  s = {A, true, 0, {}, {}};
  d = {B, true, 1, {}, {}};
  m = {C, true, 1, {&s}, {1}};
  t = {D, true, 2, {&d, &m}, {1, 1}};
  std::vector<WayRecord*> list;
  EXPECT_FALSE(collect_way_back(t, list)) << "false: the start is reached";
  EXPECT_EQ(list, (std::vector<WayRecord*>{&t, &m, &s})) << "no record of the dead end";

  // With no way back at all, nothing stays in the list.
  m.neighbours.clear();
  m.weights.clear();
  list.clear();
  EXPECT_TRUE(collect_way_back(t, list));
  EXPECT_TRUE(list.empty());
}

TEST(WayPoints, LongWaysWalkBackWithoutDeepRecursion) {
  WayPointGraph g;
  const PointKey n = 20000;
  for (PointKey p = 0; p < n; ++p) {
    g.add_point(p);
    if (p > 0) g.connect(p - 1, p, 0.25f);
  }
  WaySearchCache cache;
  fill_points(cache, g, 0, n - 1);
  // A line needs no full Dijkstra: its distances are known.
  for (PointKey p = 0; p < n; ++p) cache.records[p].distance = 0.25f * float(p);
  std::vector<WayRecord*> list;
  EXPECT_FALSE(collect_way_back(*cache.target, list));
  EXPECT_EQ(list.size(), n);
}

}  // namespace way_points_test
