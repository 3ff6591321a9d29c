// The pipes board of a saved game: any bytes are read or refused with
// talvo::io::Failure, never a crash; a board that is read keeps the content
// limits and its four sides per cell, answers its chains at once, and is
// written again to bytes that read back to the same board.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "pipes_board_support.h"

namespace fuzz_pipes_board {
namespace {

namespace pipes = talvo::kiln_game::pipes;

bool read(const std::string& bytes, pipes::PipesBoard& board)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    try {
        board.read(in);
    } catch (const talvo::io::Failure&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_pipes_board)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_pipes_board)(const std::uint8_t* data, std::size_t size)
{
    pipes::PipesBoard board;
    if (!read(std::string(reinterpret_cast<const char*>(data), size), board))
        return 0;
    if (board.width() > pipes::max_board_size || board.height() > pipes::max_board_size ||
        board.chain_count() > pipes::max_chains)
        std::abort();
    for (std::uint32_t x = 0; x < board.width(); ++x)
        for (std::uint32_t y = 0; y < board.height(); ++y)
            if (board.cell(x, y).sides().size() != 4)
                std::abort();
    board.all_chains_connected();
    const std::string once = fuzz::pipes_board::write(board);
    pipes::PipesBoard again;
    if (!read(once, again) || fuzz::pipes_board::write(again) != once)
        std::abort();
    return 0;
}

} // namespace fuzz_pipes_board
