/*
 * Keeps a board of pipe cells, turns them, saves and restores them, and decides whether the
 * required chains are joined. A cell holds one number per side, and two neighbours are linked when
 * the sides that face each other carry the same non-zero number. The chain checks run a
 * breadth-first search over such links and keep no result, so they follow each turn of a cell at
 * once. Reading builds a whole new board before replacing the current one. The search relies on
 * columns of equal height, which both resizing and reading provide.
 */
#include "game/engine/mini_games/PipesBoard.h"

#include <stdexcept>

#include "framework/graphics/MemoryImage.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::pipes {
namespace {

// The sides are numbered clockwise, and these numbers are written into saved games, so renumbering
// them would turn the pipes of existing saves. The range checks below also rely on left being the
// highest.
constexpr std::uint8_t top = 0;
constexpr std::uint8_t right = 1;
constexpr std::uint8_t bottom = 2;
constexpr std::uint8_t left = 3;

[[noreturn]] void refuse(talvo::io::IStream& stream)
{
    // The stream is failed before the throw, so code that catches the exception still finds the
    // stream unusable.
    stream.fail_();
    throw talvo::io::Failure("The pipes board of a saved game is damaged");
}

template <class T>
T read_plain(talvo::io::IStream& stream)
{
    T value{};
    if (!stream.read_value(value))
        refuse(stream);
    return value;
}

// A count in the stream's container form, at most limit.
std::uint32_t read_count(talvo::io::IStream& stream, std::uint32_t limit)
{
    std::uint32_t count = read_plain<std::uint32_t>(stream);
    // The escape value in the first word means that the real count follows in a second word.
    if (count == talvo::io::long_count_escape)
        count = read_plain<std::uint32_t>(stream);
    // The limit applies to whichever word supplied the count, and it is checked before a caller
    // sizes a vector by it, so a damaged count cannot cause a huge allocation.
    if (count > limit)
        refuse(stream);
    return count;
}

void write_position(talvo::io::OStream& stream, const PipeNodePosition& p)
{
    stream.write_value(std::uint32_t{0});
    stream.write_value(p.x);
    stream.write_value(p.y);
}

PipeNodePosition read_position(talvo::io::IStream& stream)
{
    // The leading word is consumed only to keep the stream in step with write_position; its value
    // is not checked.
    read_plain<std::uint32_t>(stream);
    PipeNodePosition p;
    p.x = read_plain<std::int32_t>(stream);
    p.y = read_plain<std::int32_t>(stream);
    return p;
}

// The side of a facing b and the side of b facing a; false when they are
// not neighbours.
bool facing_sides(const PipeNodePosition& a, const PipeNodePosition& b, std::uint8_t& side_a, std::uint8_t& side_b)
{
    // With equal y the cells can only touch left to right. For a = (2,1) and b = (3,1), a looks
    // through its right side and b through its left. A cell paired with itself matches neither
    // case and gives false.
    if (a.y == b.y) {
        if (b.x == a.x - 1) {
            side_a = left, side_b = right;
            return true;
        }
        if (b.x == a.x + 1) {
            side_a = right, side_b = left;
            return true;
        }
        return false;
    }
    if (a.x == b.x) {
        // y grows downwards, so the cell with the smaller y lies above and is reached through the
        // top side.
        if (b.y == a.y - 1) {
            side_a = top, side_b = bottom;
            return true;
        }
        if (b.y == a.y + 1) {
            side_a = bottom, side_b = top;
            return true;
        }
    }
    return false;
}

// The candidates of linked_neighbours, in its order.
PipeNodePosition candidate(const PipeNodePosition& p, int index)
{
    switch (index) {
    case 0:
        return {p.x - 1, p.y};
    case 1:
        return {p.x + 1, p.y};
    case 2:
        return {p.x, p.y - 1};
    default:
        return {p.x, p.y + 1};
    }
}

} // namespace

// --- a cell ----------------------------------------------------------------------------

PipeConnectors::PipeConnectors() : PipeConnectors(0, 0, 0, 0) {}

PipeConnectors::PipeConnectors(std::int32_t top_value, std::int32_t right_value, std::int32_t bottom_value,
                               std::int32_t left_value)
    : sides_{{top, top_value}, {right, right_value}, {bottom, bottom_value}, {left, left_value}}
{
}

std::int32_t PipeConnectors::value(std::uint8_t side) const { return sides_.at(side); }

void PipeConnectors::set_value(std::uint8_t side, std::int32_t value)
{
    // Checked here because operator[] on the map would quietly add a fifth side, and read()
    // refuses a cell whose side count is not four.
    if (side > left)
        throw std::out_of_range("invalid pipe side");
    sides_[side] = value;
}

void PipeConnectors::rotate(std::int32_t n)
{
    if (n >= 1) {
        // Each step is a quarter turn clockwise: the top takes what the left side had. Four steps
        // restore the cell, so n = 5 does one step, and n = 0 enters neither branch.
        for (std::int32_t step = 0; step < n % 4; ++step) {
            const std::int32_t kept = sides_[left];
            sides_[left] = sides_[bottom];
            sides_[bottom] = sides_[right];
            sides_[right] = sides_[top];
            sides_[top] = kept;
        }
    } else if (n <= -1) {
        // -n overflows for the lowest value; its remainder does not.
        const std::int32_t steps = -(n % 4);
        // The same turn the other way, the top taking what the right side had. For n = -5 the
        // remainder is -1, which makes one step.
        for (std::int32_t step = 0; step < steps; ++step) {
            const std::int32_t kept = sides_[top];
            sides_[top] = sides_[right];
            sides_[right] = sides_[bottom];
            sides_[bottom] = sides_[left];
            sides_[left] = kept;
        }
    }
}

// --- the board ------------------------------------------------------------------------

PipeConnectors& PipesBoard::cell(std::uint32_t x, std::uint32_t y)
{
    // The board is stored column by column, so x selects the vector and y the cell within it. A
    // negative coordinate converted to unsigned becomes huge and is caught here too.
    if (x >= columns_.size() || y >= columns_[x].size())
        throw std::out_of_range("invalid vector<T> subscript");
    return columns_[x][y];
}

const PipeConnectors& PipesBoard::cell(std::uint32_t x, std::uint32_t y) const
{
    if (x >= columns_.size() || y >= columns_[x].size())
        throw std::out_of_range("invalid vector<T> subscript");
    return columns_[x][y];
}

void PipesBoard::resize(std::uint32_t width, std::uint32_t height)
{
    // Cells that stay inside the new size keep their values, and added ones start with four zeros,
    // which link to nothing. The chains are not touched.
    columns_.resize(width);
    for (auto& column : columns_)
        column.resize(height);
}

const PipeTargetChain& PipesBoard::chain(std::size_t index) const
{
    if (index >= chains_.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return chains_[index];
}

bool PipesBoard::all_chains_connected() const
{
    // The first unconnected chain ends the check; a board without chains counts as connected.
    for (const PipeTargetChain& chain : chains_)
        if (!chain_connected(chain, *this))
            return false;
    return true;
}

bool PipesBoard::is_chain_endpoint(const PipeNodePosition& p) const
{
    for (const PipeTargetChain& chain : chains_)
        if (chain.start == p || chain.end == p)
            return true;
    return false;
}

// The layout must stay in step with read(): two zero words, the columns with their cells, then the
// chains. Each cell, side value, chain and position also carries a zero word of its own, which
// read() has to consume at the same place.
void PipesBoard::write(talvo::io::OStream& stream) const
{
    stream.write_value(std::uint32_t{0});
    stream.write_value(std::uint32_t{0});
    stream.write_value(static_cast<std::uint32_t>(columns_.size()));
    for (const auto& column : columns_) {
        stream.write_value(static_cast<std::uint32_t>(column.size()));
        for (const PipeConnectors& cell : column) {
            stream.write_value(std::uint32_t{0});
            stream.write_value(static_cast<std::uint32_t>(cell.sides().size()));
            for (const auto& [side, value] : cell.sides()) {
                stream.write_value(side);
                stream.write_value(std::uint32_t{0});
                stream.write_value(value);
            }
        }
    }
    stream.write_value(static_cast<std::uint32_t>(chains_.size()));
    for (const PipeTargetChain& chain : chains_) {
        stream.write_value(std::uint32_t{0});
        stream.write_value(chain.type);
        write_position(stream, chain.start);
        write_position(stream, chain.end);
    }
}

void PipesBoard::read(talvo::io::IStream& stream)
{
    read_plain<std::uint32_t>(stream);
    read_plain<std::uint32_t>(stream);
    // Everything is read into locals and moved into the members at the end, so a refused record
    // leaves the current board as it was.
    std::vector<std::vector<PipeConnectors>> columns(read_count(stream, max_board_size));
    for (auto& column : columns) {
        column.resize(read_count(stream, max_board_size));
        // Every column must match the first in height, since find_path computes its cell indices
        // from a single height. The first column is compared with itself and passes.
        if (column.size() != columns.front().size())
            refuse(stream);
        for (PipeConnectors& cell : column) {
            read_plain<std::uint32_t>(stream);
            // Exactly the four sides, each once.
            if (read_plain<std::uint32_t>(stream) != 4)
                refuse(stream);
            std::map<std::uint8_t, std::int32_t> sides;
            for (int i = 0; i < 4; ++i) {
                const auto side = read_plain<std::uint8_t>(stream);
                read_plain<std::uint32_t>(stream);
                const auto value = read_plain<std::int32_t>(stream);
                // emplace reports false for a side already present. Four accepted entries within
                // 0..3 therefore cover every side, in whatever order they were stored.
                if (side > left || !sides.emplace(side, value).second)
                    refuse(stream);
            }
            for (const auto& [side, value] : sides)
                cell.set_value(side, value);
        }
    }
    std::vector<PipeTargetChain> chains(read_count(stream, max_chains));
    for (PipeTargetChain& chain : chains) {
        read_plain<std::uint32_t>(stream);
        chain.type = read_plain<std::int32_t>(stream);
        chain.start = read_position(stream);
        chain.end = read_position(stream);
    }
    columns_ = std::move(columns);
    chains_ = std::move(chains);
}

// --- the rules ------------------------------------------------------------------------

bool cells_linked(const PipeNodePosition& a, const PipeNodePosition& b, const PipesBoard& board)
{
    // Must come before the calls to cell(), which throws outside the board; candidate() readily
    // yields positions such as (-1, 0) at the edge.
    if (!board.contains(a) || !board.contains(b))
        return false;
    std::uint8_t side_a = 0;
    std::uint8_t side_b = 0;
    if (!facing_sides(a, b, side_a, side_b))
        return false;
    const std::int32_t value = board.cell(a.x, a.y).value(side_a);
    // Zero means no opening, so 0 facing 0 is no link; 2 facing 2 is one, and 2 facing 3 is not.
    return value != 0 && value == board.cell(b.x, b.y).value(side_b);
}

std::vector<PipeNodePosition> linked_neighbours(const PipeNodePosition& p, const PipesBoard& board)
{
    std::vector<PipeNodePosition> linked;
    for (int i = 0; i < 4; ++i) {
        const PipeNodePosition next = candidate(p, i);
        if (cells_linked(p, next, board))
            linked.push_back(next);
    }
    return linked;
}

bool find_path(const PipeNodePosition& from, const PipeNodePosition& to, const PipesBoard& board)
{
    if (!board.contains(from))
        return false;
    // Breadth first with a visited mark per cell: a cell reached once has
    // given all it can, so no cell is entered twice.
    const std::uint32_t height = board.height();
    // Numbers the cells column by column: with a height of 5, cell (2,3) gets 2 * 5 + 3 = 13.
    const auto index = [height](const PipeNodePosition& p) {
        return static_cast<std::size_t>(p.x) * height + static_cast<std::size_t>(p.y);
    };
    std::vector<std::uint8_t> visited(static_cast<std::size_t>(board.width()) * height, 0);
    std::vector<PipeNodePosition> queue;
    // Each cell enters the queue at most once, so this capacity is enough and the vector never
    // reallocates during the search.
    queue.reserve(visited.size());
    queue.push_back(from);
    visited[index(from)] = 1;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const PipeNodePosition p = queue[head];
        for (int i = 0; i < 4; ++i) {
            const PipeNodePosition next = candidate(p, i);
            if (!cells_linked(p, next, board))
                continue;
            // The goal is tested on arrival over a link, not when the search begins. If from and
            // to are the same cell, the result is true only when that cell has a linked neighbour
            // to come back from.
            if (next == to)
                return true;
            std::uint8_t& mark = visited[index(next)];
            if (!mark) {
                mark = 1;
                queue.push_back(next);
            }
        }
    }
    return false;
}

bool chain_connected(const PipeTargetChain& chain, const PipesBoard& board)
{
    return find_path(chain.start, chain.end, board);
}

std::shared_ptr<Kiln::Image> rotate_image_clockwise(const Kiln::Image& source)
{
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    auto copy = std::make_shared<Kiln::MemoryImage>();
    // Width and height are swapped for the turned image. It is cleared first, so when the copy
    // below is skipped (not square, empty, or not a MemoryImage) the caller still gets a blank
    // image of that size.
    copy->Create(height, width);
    copy->ClearBits();
    auto* pixels = dynamic_cast<Kiln::MemoryImage*>(const_cast<Kiln::Image*>(&source));
    if (width == height && width > 0 && pixels) {
        const std::uint32_t* from = pixels->GetBits();
        std::uint32_t* to = copy->GetBits();
        const int n = width;
        // Row y of the source becomes column n - 1 - y of the result. With n = 3, the top left
        // pixel (0,0) lands in row 0, column 2, the top right corner.
        if (from && to)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    to[static_cast<std::size_t>(x) * n + (n - 1 - y)] = from[static_cast<std::size_t>(y) * n + x];
    }
    return copy;
}

} // namespace talvo::kiln_game::pipes
