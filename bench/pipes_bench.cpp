// The pipes game's path search on the largest board (20 x 20) of crosses
// whose end is closed, so every cell is searched, against Boost.Graph's
// breadth-first search on the same grid of linked cells.

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>

#include "game/engine/mini_games/PipesBoard.h"
#include "peer_support.h"

namespace {

namespace pipes = talvo::kiln_game::pipes;

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;

// Carries no data: being thrown is the whole message that the target was reached.
struct Found {};

// Stops the search at the target.
class TargetVisitor : public boost::default_bfs_visitor {
public:
    explicit TargetVisitor(std::size_t target) : target_(target) {}
    template <class Vertex, class G>
    void discover_vertex(Vertex v, const G&) const
    {
        // Boost's search has no return value that stops it, so an exception is the way out. The
        // visitor is passed by value, which is why the result is not kept in a member.
        if (v == target_)
            throw Found{};
    }

private:
    std::size_t target_;
};

pipes::PipesBoard crosses_with_closed_end()
{
    pipes::PipesBoard board;
    board.resize(pipes::max_board_size, pipes::max_board_size);
    for (std::uint32_t x = 0; x < board.width(); ++x)
        for (std::uint32_t y = 0; y < board.height(); ++y)
            board.cell(x, y) = pipes::PipeConnectors(1, 1, 1, 1);
    // Has to follow the loop, which would otherwise overwrite the corner with a cross.
    board.cell(board.width() - 1, board.height() - 1) = pipes::PipeConnectors();
    return board;
}

// The linked cells of the board as edges, vertex x * height + y.
Graph graph_of(const pipes::PipesBoard& board)
{
    Graph graph(board.width() * board.height());
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(board.width()); ++x)
        for (std::int32_t y = 0; y < static_cast<std::int32_t>(board.height()); ++y) {
            // On a board 20 high, cell (3, 5) is vertex 65, its right neighbour 85 and the one at
            // y + 1 is 66.
            const std::size_t v = static_cast<std::size_t>(x) * board.height() + y;
            // Looking only towards higher x and y meets a pair of neighbours once, and the
            // undirected edge serves both ways. At the border cells_linked has to answer false for
            // the position outside: from (0, 19), v + 1 would be vertex 20, which is cell (1, 0).
            if (pipes::cells_linked({x, y}, {x + 1, y}, board))
                boost::add_edge(v, v + board.height(), graph);
            if (pipes::cells_linked({x, y}, {x, y + 1}, board))
                boost::add_edge(v, v + 1, graph);
        }
    return graph;
}

void BM_PipesPathUnreachableEnd(benchmark::State& state)
{
    const pipes::PipesBoard board = crosses_with_closed_end();
    const Graph graph = graph_of(board);
    // This position and the target below name the same corner and assume a side of 20; they must
    // change together with max_board_size.
    const pipes::PipeNodePosition end{19, 19};
    const std::size_t target = 19 * board.height() + 19;
    bool ours = true;
    bool theirs = true;
    bench::run_against_peer(state, {[&] {
                                        ours = pipes::find_path({0, 0}, end, board);
                                    },
                                    [&] {
                                        // Reset for each iteration, because only the handler below
                                        // sets it.
                                        theirs = false;
                                        try {
                                            boost::breadth_first_search(graph, boost::vertex(0, graph),
                                                                        boost::visitor(TargetVisitor(target)));
                                        } catch (const Found&) {
                                            theirs = true;
                                        }
                                    },
                                    {}});
    // Both flags start as true, so this also reports a search that never ran.
    if (ours || theirs)
        state.SkipWithError("the closed end was reached");
}
BENCHMARK(BM_PipesPathUnreachableEnd)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
