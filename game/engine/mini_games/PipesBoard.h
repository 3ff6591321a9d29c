#pragma once
// The board of the pipes game: cells with one connector value per side
// (0 top, 1 right, 2 bottom, 3 left; 0 closed), the target chains the
// player must connect, the turning of a piece, the linking of two cells,
// the path search and the board's form in a saved game. Plain values.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Kiln {
class Image;
}

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln_game::pipes {

// The content limits, applied to boards read from content and from saves.
inline constexpr std::uint32_t max_board_size = 20;
inline constexpr std::uint32_t max_chains = 5;

class PipeConnectors {
public:
    // Every side closed.
    PipeConnectors();
    // Sides top, right, bottom, left.
    PipeConnectors(std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t left);

    std::int32_t value(std::uint8_t side) const;
    void set_value(std::uint8_t side, std::int32_t value);
    // n quarter turns: clockwise for n > 0 (top goes right), else
    // counter-clockwise.
    void rotate(std::int32_t n);
    const std::map<std::uint8_t, std::int32_t>& sides() const noexcept { return sides_; }

    // Sides 0 to 3 compared in order as signed values.
    friend bool operator<(const PipeConnectors& a, const PipeConnectors& b) { return a.sides_ < b.sides_; }
    friend bool operator==(const PipeConnectors& a, const PipeConnectors& b) { return a.sides_ == b.sides_; }

private:
    std::map<std::uint8_t, std::int32_t> sides_;
};

struct PipeNodePosition {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const PipeNodePosition& a, const PipeNodePosition& b) { return a.x == b.x && a.y == b.y; }
    // Rows first.
    friend bool operator<(const PipeNodePosition& a, const PipeNodePosition& b)
    {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    }
};

struct PipeTargetChain {
    std::int32_t type = 0;
    PipeNodePosition start;
    PipeNodePosition end;
};

class PipesBoard {
public:
    std::uint32_t width() const noexcept { return static_cast<std::uint32_t>(columns_.size()); }
    std::uint32_t height() const noexcept
    {
        return columns_.empty() ? 0 : static_cast<std::uint32_t>(columns_.front().size());
    }
    bool contains(const PipeNodePosition& p) const noexcept
    {
        return static_cast<std::uint32_t>(p.x) < width() && static_cast<std::uint32_t>(p.y) < height();
    }
    // Throw std::out_of_range outside the board.
    PipeConnectors& cell(std::uint32_t x, std::uint32_t y);
    const PipeConnectors& cell(std::uint32_t x, std::uint32_t y) const;
    // Columns first: w columns of h cells; surviving cells keep their
    // values, new ones are closed.
    void resize(std::uint32_t width, std::uint32_t height);

    std::size_t chain_count() const noexcept { return chains_.size(); }
    // Throws std::out_of_range past the last chain.
    const PipeTargetChain& chain(std::size_t index) const;
    void clear_chains() { chains_.clear(); }
    void add_chain(const PipeTargetChain& chain) { chains_.push_back(chain); }

    // Every chain connected, tested in order; true without chains.
    bool all_chains_connected() const;
    // The start or the end of a chain.
    bool is_chain_endpoint(const PipeNodePosition& p) const;

    void write(talvo::io::OStream& stream) const;
    // Replaces the board with the one of the stream. A board that breaks
    // the form (a cell without exactly its four sides, columns of unequal
    // length) or the content limits fails the stream with
    // talvo::io::Failure.
    void read(talvo::io::IStream& stream);

private:
    std::vector<std::vector<PipeConnectors>> columns_;
    std::vector<PipeTargetChain> chains_;
};

// Neighbours whose facing sides are open with the same value; false when
// either lies outside the board or they are not neighbours.
bool cells_linked(const PipeNodePosition& a, const PipeNodePosition& b, const PipesBoard& board);
// Left, right, above, below: those linked to p, in that order.
std::vector<PipeNodePosition> linked_neighbours(const PipeNodePosition& p, const PipesBoard& board);
// Whether a linked neighbour of a cell reachable from `from` through linked
// cells is `to`. Each cell is visited once, so a rich board answers at
// once; a chain whose start is its end is thus connected as soon as that
// cell is linked to any neighbour.
bool find_path(const PipeNodePosition& from, const PipeNodePosition& to, const PipesBoard& board);
bool chain_connected(const PipeTargetChain& chain, const PipesBoard& board);

// A copy turned a quarter turn clockwise; a non-square source gives a blank
// copy of the swapped size.
std::shared_ptr<Kiln::Image> rotate_image_clockwise(const Kiln::Image& source);

} // namespace talvo::kiln_game::pipes
