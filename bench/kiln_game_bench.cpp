// The way-point search over a grid of 300 points (20 x 15, four neighbours,
// uneven weights): ours (Dijkstra by linear scans, then the walk back)
// against Boost.Graph's Dijkstra with a heap on the same graph. Once with a
// new start every time, once with the cache of one start serving many
// targets.

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <vector>

#include "peer_support.h"
#include "studio/kiln_game/WayPoints.h"

namespace {

using talvo::kiln_game::PointKey;

// Builds one weighted grid in two graph types and times way searches over it. Graphs fills both
// with the same points, edges and weights, so the two sides solve the same problem. One benchmark
// changes start and target between rounds and gives ours an empty cache; the other holds the start
// and passes ours one cache for 20 targets. The Boost side runs a search for each target and walks
// the predecessors back.
constexpr int columns = 20;
constexpr int rows = 15;
constexpr int points = columns * rows;

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;

struct Graphs {
    talvo::kiln_game::WayPointGraph ours;
    BoostGraph theirs{points};

    Graphs()
    {
        for (int p = 0; p < points; ++p)
            ours.add_point(PointKey(p));
        std::uint32_t seed = 7;
        const auto weight = [&seed] {
            seed = seed * 214013u + 2531011u;
            // Fifteen random bits map to weights from 1.0 (for 0) to 5.0 (for 32767); Dijkstra
            // needs weights that are not negative.
            return 1.0f + float((seed >> 16) & 0x7FFF) / 32767.0f * 4.0f;
        };
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const int p = y * columns + x;
                // Linking just right and down adds each edge once: point 19, at the end of the
                // first row, is linked to 39 alone, and point 299 starts no edge.
                for (const int q : {x + 1 < columns ? p + 1 : -1, y + 1 < rows ? p + columns : -1}) {
                    if (q < 0)
                        continue;
                    // Drawn once for both graphs; a second call would give the peer a different
                    // weight.
                    const float w = weight();
                    ours.connect(PointKey(p), PointKey(q), w);
                    boost::add_edge(p, q, w, theirs);
                }
            }
    }
};

// The way from start to target with Boost: distances and predecessors,
// then the predecessors walked back.
std::vector<PointKey> boost_way(const BoostGraph& g, int start, int target, std::vector<int>& predecessors,
                                std::vector<float>& distances)
{
    // Both vectors need an entry for each vertex. Boost resets them at the start of a search, so
    // callers can reuse them without clearing.
    boost::dijkstra_shortest_paths(
        g, start,
        boost::predecessor_map(boost::make_iterator_property_map(predecessors.begin(), boost::get(boost::vertex_index, g)))
            .distance_map(boost::make_iterator_property_map(distances.begin(), boost::get(boost::vertex_index, g))));
    std::vector<PointKey> way;
    // Needs a target that start can reach: Boost leaves an unreached vertex as its own
    // predecessor, and the walk would not end. The grid is connected, so it does end here. The way
    // comes out target first and start last; if both are equal it is a single point.
    for (int v = target; v != start; v = predecessors[std::size_t(v)])
        way.push_back(PointKey(v));
    way.push_back(PointKey(start));
    return way;
}

void BM_WaySearchFromNewStarts(benchmark::State& state)
{
    Graphs graphs;
    std::vector<int> predecessors(points);
    std::vector<float> distances(points);
    std::vector<PointKey> way;
    // Moves on in the third step, apart from both searches, so ours and the peer work on the same
    // pair.
    int round = 0;
    std::size_t sink = 0;
    bench::run_against_peer(state, {[&] {
                                        // Round 0 goes from 0 to 150, round 1 from 37 to 251,
                                        // round 2 from 74 to 52. As 37 shares no factor with 300,
                                        // all points serve as start before one repeats. The peer
                                        // step repeats these formulas and must be changed along
                                        // with them.
                                        const int start = (round * 37) % points;
                                        const int target = (round * 101 + 150) % points;
                                        // Local to the step, so nothing carries over from an
                                        // earlier start.
                                        talvo::kiln_game::WaySearchCache cache;
                                        talvo::kiln_game::create_subject_way(way, graphs.ours, PointKey(start),
                                                                             PointKey(target), &cache);
                                        sink += way.size();
                                    },
                                    [&] {
                                        const int start = (round * 37) % points;
                                        const int target = (round * 101 + 150) % points;
                                        sink += boost_way(graphs.theirs, start, target, predecessors, distances).size();
                                    },
                                    [&] { ++round; }});
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_WaySearchFromNewStarts)->Unit(benchmark::kMicrosecond);

// One start, 20 targets: ours keeps the distances, the peer searches again
// for each target (as a user without a cache would).
void BM_WaySearchCachedStart(benchmark::State& state)
{
    Graphs graphs;
    std::vector<int> predecessors(points);
    std::vector<float> distances(points);
    std::vector<PointKey> way;
    std::size_t sink = 0;
    bench::run_against_peer(
        state, {[&] {
                    // Lives for one pass: the first target meets an empty cache, and the other 19
                    // are searched with what it holds by then.
                    talvo::kiln_game::WaySearchCache cache;
                    for (int t = 0; t < 20; ++t) {
                        // Targets run from 299 down to 166 in steps of 7; the peer's loop has to
                        // use the same ones.
                        talvo::kiln_game::create_subject_way(way, graphs.ours, 0, PointKey(points - 1 - t * 7), &cache);
                        sink += way.size();
                    }
                },
                [&] {
                    for (int t = 0; t < 20; ++t)
                        sink += boost_way(graphs.theirs, 0, points - 1 - t * 7, predecessors, distances).size();
                },
                {}});
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_WaySearchCachedStart)->Unit(benchmark::kMicrosecond);

} // namespace
