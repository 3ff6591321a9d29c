#pragma once
// The pipes boards that the seed writer makes and the fuzz target reads:
// an empty board, a small one with chains and the largest one.

#include <sstream>
#include <string>
#include <vector>

#include "game/engine/mini_games/PipesBoard.h"
#include "talvo/io/Stream.h"

namespace fuzz::pipes_board {

inline std::string write(const talvo::kiln_game::pipes::PipesBoard& board)
{
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    board.write(out);
    return buffer.str();
}

inline std::vector<std::string> seeds()
{
    namespace pipes = talvo::kiln_game::pipes;
    pipes::PipesBoard small;
    small.resize(3, 2);
    small.cell(0, 0) = pipes::PipeConnectors(0, 1, 0, 1);
    small.cell(1, 0) = pipes::PipeConnectors(0, 1, 1, 1);
    small.cell(2, 1) = pipes::PipeConnectors(2, 0, -1, 2);
    small.add_chain({1, {0, 0}, {2, 1}});
    small.add_chain({0, {1, 1}, {1, 1}});
    pipes::PipesBoard large;
    large.resize(pipes::max_board_size, pipes::max_board_size);
    for (std::uint32_t x = 0; x < pipes::max_board_size; ++x)
        for (std::uint32_t y = 0; y < pipes::max_board_size; ++y)
            large.cell(x, y) = pipes::PipeConnectors(1, 1, 1, 1);
    for (std::int32_t i = 0; i < 5; ++i)
        large.add_chain({i, {i, 0}, {19, 19 - i}});
    return {write(pipes::PipesBoard()), write(small), write(large)};
}

} // namespace fuzz::pipes_board
