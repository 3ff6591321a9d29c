/*
 * Runs a board of picture blocks which the player fills from the inventory and then sorts by
 * swapping neighbours until each cell holds the type it needs. The saveable table, indexed by
 * column and then row, is the state shared by the control, the board, the property updaters and
 * the scene object; the board keeps a parallel grid of images and movers for drawing. Cursor moves
 * choose a pair, a press swaps it in the table at once, and updates then run the movers and
 * afterwards test for the solution. The table must be filled before the board is rebuilt from it.
 */
#include "game/engine/mini_games/SwapBlocksMiniGame.h"

#include <cstdint>
#include <utility>

#include "framework/graphics/Image.h"
#include "game/engine/mini_games/MiniGameCallback.h"
#include "game/engine/mini_games/MiniGameResources.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln::mini_games {
namespace {

namespace service_io = kiln_game::kv_engine::service_io;

// A cell's smallest record: the word, two empty strings and the byte.
constexpr std::uint32_t cell_record_bytes = 13;

} // namespace

// --- the record ----------------------------------------------------------------------

bool SwapBlocksMiniGameControl::SaveableData::all_placed() const
{
    // An empty table counts as placed, since no cell speaks against it.
    for (const auto& column : table)
        for (const Cell& cell : column)
            if (!cell.placed)
                return false;
    return true;
}

// Compares what lies in each cell now with what the cell asks for; one mismatch is enough to fail.
bool SwapBlocksMiniGameControl::SaveableData::solved() const
{
    for (const auto& column : table)
        for (const Cell& cell : column)
            if (cell.type != cell.need_type)
                return false;
    return true;
}

// Layout: a zero word, the column count, then for each column its row count and its cells; a cell
// is a zero word, type, need_type and the placed byte. load() reads in exactly this order, so both
// must change together.
void SwapBlocksMiniGameControl::SaveableData::save(io::OStream& stream) const
{
    stream.write_value(std::uint32_t{0});
    stream.write_value(static_cast<std::uint32_t>(table.size()));
    for (const auto& column : table) {
        stream.write_value(static_cast<std::uint32_t>(column.size()));
        for (const Cell& cell : column) {
            stream.write_value(std::uint32_t{0});
            stream.write_string(cell.type);
            stream.write_string(cell.need_type);
            service_io::write_byte(stream, cell.placed);
        }
    }
}

void SwapBlocksMiniGameControl::SaveableData::load(io::IStream& stream)
{
    // The leading word is read only to step over it; its value is not looked at, and the same goes
    // for the word before each cell.
    service_io::read<std::uint32_t>(stream);
    const std::uint32_t columns = read_board_count(stream, 4, max_board_side);
    // Filled on the side and moved into the table after the last cell, so an exception on the way
    // leaves the old table whole.
    std::vector<std::vector<Cell>> read_table(columns);
    for (auto& column : read_table) {
        // While the first column is read, front() is still empty and the count is compared with
        // itself; from the second column on it is compared with the first one's size. Counts of 3
        // and then 2 are therefore refused.
        const std::uint32_t rows = read_board_count(stream, cell_record_bytes, max_board_side);
        // Every column as long as the first, and none empty.
        if (rows == 0 || rows != (read_table.front().empty() ? rows : read_table.front().size()))
            refuse_board_record(stream);
        column.resize(rows);
        for (Cell& cell : column) {
            service_io::read<std::uint32_t>(stream);
            cell.type = service_io::read_string(stream);
            cell.need_type = service_io::read_string(stream);
            cell.placed = service_io::read_byte(stream);
        }
    }
    table = std::move(read_table);
}

// --- the board ----------------------------------------------------------------------------

SwapBlocksMiniGameControl::BoardControl::BoardControl(SwapBlocksMiniGameControl& owner) : owner_(owner) {}

SwapBlocksMiniGameControl::BoardControl::~BoardControl() = default;

// Passes on cursor events alone; the result is false for every other kind.
EventFilterResult SwapBlocksMiniGameControl::BoardControl::filter_event(const events::Event& event)
{
    EventFilterResult result;
    result.set(dynamic_cast<const events::CursorEvent*>(&event) != nullptr);
    return result;
}

// A press carries no position here: it acts on the pair chosen by the last move. Events another
// control has handled are left alone, so they change neither the pair nor the cursor.
EventProcessResult SwapBlocksMiniGameControl::BoardControl::process_event(const events::Event& event)
{
    EventProcessResult result;
    if (event.handled_by())
        return result;
    if (const auto* move = dynamic_cast<const PositionEvent*>(&event))
        on_move(move->position(), result);
    else if (dynamic_cast<const SelectPressEvent*>(&event))
        on_press();
    return result;
}

// Works out which neighbour the block under the cursor would be swapped with and stores the pair
// for on_press().
void SwapBlocksMiniGameControl::BoardControl::on_move(const math::Point2<int>& cursor, EventProcessResult& result)
{
    // -1 means no pair. It is cleared before any return, so a press after a move that found
    // nothing does not act on an older pair.
    swap_from_x_ = swap_from_y_ = swap_to_x_ = swap_to_y_ = -1;
    if (!all_placed_)
        return;
    const std::shared_ptr<BaseMiniGameCallback>& callback = owner_.callback();
    const char* cursor_name = nullptr;
    if (!moving())
        if (const std::optional<math::Point2<int>> cell = cell_at(cursor)) {
            const int x = cell->x;
            const int y = cell->y;
            const int width = static_cast<int>(cell_width_);
            const int height = static_cast<int>(cell_height_);
            const math::Point2<int> board = absolute_position();
            // Offset of the cursor inside its cell. The outer quarter at each side offers the
            // neighbour on that side: in an 80 by 80 cell, ox 5 and oy 40 offer the left one, ox
            // 61 the right one, and ox 60 neither, because 80 - 60 is not below 20.
            const int ox = cursor.x - board.x - x * width;
            const int oy = cursor.y - board.y - y * height;
            const int qw = width / 4;
            const int qh = height / 4;
            const auto offer = [&](int to_x, int to_y, const char* name) {
                swap_from_x_ = x, swap_from_y_ = y, swap_to_x_ = to_x, swap_to_y_ = to_y;
                cursor_name = name;
            };
            // More than 10 pixels must remain to the top and bottom edges, which keeps the corners
            // neutral: at (5, 5) neither this test nor the vertical one passes.
            if (oy > 10 && height - oy > 10) {
                if (x > 0 && ox < qw)
                    offer(x - 1, y, "swap_blocks_hor");
                else if (x < static_cast<int>(columns_) - 1 && width - ox < qw)
                    offer(x + 1, y, "swap_blocks_hor");
            }
            // Tried only when no sideways neighbour was found, so sideways wins where the bands
            // overlap. At (15, 15) in an 80 by 80 cell the left block is offered, but in column 0,
            // which has none, the upper one is.
            if (!cursor_name && ox > 10 && width - ox > 10) {
                if (y > 0 && oy < qh)
                    offer(x, y - 1, "swap_blocks_ver");
                else if (y < static_cast<int>(rows_) - 1 && height - oy < qh)
                    offer(x, y + 1, "swap_blocks_ver");
            }
        }
    if (cursor_name) {
        if (callback)
            callback->set_cursor(cursor_name);
        cursor_set_ = true;
        result.set(true);
    } else if (cursor_set_) {
        // The normal cursor is put back once, and only if this board had changed it; otherwise
        // each move would overwrite a cursor set elsewhere.
        if (callback)
            callback->set_cursor("normal");
        cursor_set_ = false;
    }
}

// Start and end are cell numbers turned into pixels from the board's corner. The time is read anew
// for each mover and is 1.0 when the property or the holder is absent.
std::shared_ptr<SwapBlocksRenderable> SwapBlocksMiniGameControl::BoardControl::make_mover(int from_x, int from_y, int to_x,
                                                                                          int to_y,
                                                                                          std::shared_ptr<Kiln::Image> image)
{
    const int width = static_cast<int>(cell_width_);
    const int height = static_cast<int>(cell_height_);
    const float time = board_holder_ ? board_holder_->get_float("time", 1.0f) : 1.0f;
    return std::make_shared<SwapBlocksRenderable>(math::Point2<int>{width * from_x, height * from_y},
                                                  math::Point2<int>{width * to_x, height * to_y}, std::move(image), time);
}

void SwapBlocksMiniGameControl::BoardControl::on_press()
{
    const auto inside = [this](int x, int y) {
        // The cast turns -1 into the largest unsigned value, so one comparison rejects both a
        // missing pair and a cell past the end.
        return static_cast<unsigned>(x) < columns_ && static_cast<unsigned>(y) < rows_;
    };
    if (!all_placed_ || moving() || !inside(swap_from_x_, swap_from_y_) || !inside(swap_to_x_, swap_to_y_))
        return;
    auto& table = owner_.saveable_data_->table;
    // Image grid and table are separate containers, so the cell has to exist in both before either
    // is indexed.
    const auto fits = [&](int x, int y) {
        return static_cast<std::size_t>(x) < entries_.size() && static_cast<std::size_t>(y) < entries_[x].size() &&
               static_cast<std::size_t>(x) < table.size() && static_cast<std::size_t>(y) < table[x].size();
    };
    if (!fits(swap_from_x_, swap_from_y_) || !fits(swap_to_x_, swap_to_y_))
        return;
    Entry& from = entries_[swap_from_x_][swap_from_y_];
    Entry& to = entries_[swap_to_x_][swap_to_y_];
    // Each mover takes the image of the cell it starts from, so both must be made before the
    // entries are swapped.
    mover_a_ = make_mover(swap_from_x_, swap_from_y_, swap_to_x_, swap_to_y_, from.image);
    mover_b_ = make_mover(swap_to_x_, swap_to_y_, swap_from_x_, swap_from_y_, to.image);
    from.mover = mover_a_;
    to.mover = mover_b_;
    // Image and mover travel together to the destination entry. Swapping (0, 0) with (1, 0) at
    // width 80 leaves entry (1, 0) with the first image and a mover running from 0 to 80.
    std::swap(from, to);
    if (owner_.callback())
        owner_.callback()->play_sound("swap_blocks");
    Cell& first = table[swap_from_x_][swap_from_y_];
    Cell& second = table[swap_to_x_][swap_to_y_];
    // need_type stays behind: it belongs to the cell, while type and placed belong to the block.
    std::swap(first.type, second.type);
    std::swap(first.placed, second.placed);
    // The table is already final here, but the test for the solution waits until both movers have
    // arrived.
    check_pending_ = true;
}

void SwapBlocksMiniGameControl::BoardControl::on_update(float seconds)
{
    // Goes through pointers to the two members so that reset() clears the members themselves. They
    // own the movers and the entries only watch them, so a reset also ends the moving picture in
    // on_draw().
    for (std::shared_ptr<SwapBlocksRenderable>* mover : {&mover_a_, &mover_b_}) {
        if (!*mover)
            continue;
        (*mover)->update(seconds);
        if ((*mover)->finished())
            mover->reset();
    }
    if (!check_pending_ || moving())
        return;
    check_pending_ = false;
    // Runs once per request, after a swap or a rebuild, so a table loaded already solved is
    // reported by the first update with no mover running.
    if (owner_.saveable_data_ && owner_.saveable_data_->solved() && owner_.callback())
        owner_.callback()->set_complete(true);
}

void SwapBlocksMiniGameControl::BoardControl::on_draw(Kiln::Graphics* g)
{
    if (!g || !owner_.saveable_data_)
        return;
    const auto& table = owner_.saveable_data_->table;
    for (std::size_t x = 0; x < entries_.size() && x < table.size(); ++x)
        for (std::size_t y = 0; y < entries_[x].size() && y < table[x].size(); ++y) {
            // A block still to be placed is left out, though its image is already loaded.
            if (!table[x][y].placed)
                continue;
            const Entry& entry = entries_[x][y];
            // While the mover lives, the block is drawn along its way; once it has expired, at its
            // own cell.
            if (const std::shared_ptr<SwapBlocksRenderable> mover = entry.mover.lock())
                draw_image(mover->image().get(), g, mover->position().x, mover->position().y);
            else
                draw_image(entry.image.get(), g, static_cast<int>(cell_width_ * x), static_cast<int>(cell_height_ * y));
        }
}

// Needs saveable_data_ to be set. Makes the image grid afresh from the table and derives the cell
// size, the counts and the placed state.
void SwapBlocksMiniGameControl::BoardControl::rebuild()
{
    const std::shared_ptr<properties::PropertyHolder> settings = owner_.settings();
    board_holder_ = std::make_shared<PropertyControlHolder>(*this, (settings ? settings->id() : std::string()) + "/board",
                                                            owner_.settings_manager_id());
    cell_width_ = cell_height_ = 0;
    entries_.clear();
    const std::shared_ptr<BaseMiniGameCallback>& callback = owner_.callback();
    const std::shared_ptr<BaseMiniGameResources> resources = callback ? callback->resources() : nullptr;
    const auto& table = owner_.saveable_data_->table;
    columns_ = static_cast<unsigned>(table.size());
    rows_ = 0;
    for (const auto& column : table) {
        rows_ = static_cast<unsigned>(column.size());
        std::vector<Entry>& entries = entries_.emplace_back();
        for (const Cell& cell : column) {
            Entry& entry = entries.emplace_back();
            entry.image = resources ? resources->image(cell.type) : nullptr;
            // The first image found gives the size for all cells. With no image it stays zero, and
            // cell_at() then finds no cell.
            if (entry.image && (cell_width_ == 0 || cell_height_ == 0)) {
                cell_width_ = static_cast<unsigned>(entry.image->GetWidth());
                cell_height_ = static_cast<unsigned>(entry.image->GetHeight());
            }
        }
    }
    // In design mode the control is fitted to the grid: 3 by 3 cells of 80 by 80 give 240 by 240.
    if (callback && callback->design_mode())
        board_holder_->set_dimensions({static_cast<int>(columns_ * cell_width_), static_cast<int>(rows_ * cell_height_)});
    all_placed_ = owner_.saveable_data_->all_placed();
    if (all_placed_ && callback)
        callback->set_ready(true);
    check_pending_ = true;
}

// Turns a cursor point into column and row, or nothing when it lies off the grid.
std::optional<math::Point2<int>> SwapBlocksMiniGameControl::BoardControl::cell_at(const math::Point2<int>& point)
{
    const math::Point2<int> board = absolute_position();
    // A point left of or above the board gives a negative difference, which the cast makes huge,
    // so the upper bound test rejects it too. The zero sizes are tested first because they are
    // divisors below; with a width of 80, dx 170 is column 2.
    const auto dx = static_cast<unsigned>(point.x - board.x);
    const auto dy = static_cast<unsigned>(point.y - board.y);
    if (cell_width_ == 0 || cell_height_ == 0 || dx >= columns_ * cell_width_ || dy >= rows_ * cell_height_)
        return std::nullopt;
    return math::Point2<int>{static_cast<int>(dx / cell_width_), static_cast<int>(dy / cell_height_)};
}

// Accepts an item only on an empty cell whose current type has the item's name; need_type plays no
// part, as sorting comes later. False means nothing was changed, and the caller then keeps the
// item.
bool SwapBlocksMiniGameControl::BoardControl::place_block(const std::string& item_name, const math::Point2<int>& point)
{
    if (!inside(point) || all_placed_)
        return false;
    const std::optional<math::Point2<int>> cell = cell_at(point);
    auto& table = owner_.saveable_data_->table;
    if (!cell || static_cast<std::size_t>(cell->x) >= table.size() ||
        static_cast<std::size_t>(cell->y) >= table[cell->x].size())
        return false;
    Cell& target = table[cell->x][cell->y];
    if (target.placed || target.type != item_name)
        return false;
    target.placed = true;
    all_placed_ = owner_.saveable_data_->all_placed();
    if (all_placed_ && owner_.callback())
        owner_.callback()->set_ready(true);
    return true;
}

// --- the game control ----------------------------------------------------------------------

SwapBlocksMiniGameControl::SwapBlocksMiniGameControl() = default;

SwapBlocksMiniGameControl::~SwapBlocksMiniGameControl()
{
    // The cell updaters write into the table: they go first.
    cell_holders_.clear();
}

void SwapBlocksMiniGameControl::create_content()
{
    add_layers(*this, fill_screen(saveable_data_), board_);
    // A table that already has cells is shown as it is. Building it from the properties would
    // overwrite the swaps and placements it holds.
    if (!saveable_data_->table.empty()) {
        board_->rebuild();
        return;
    }
    math::Dimensions2<int> dimensions{3, 3};
    if (const std::shared_ptr<properties::PropertyHolder> holder = settings())
        dimensions = properties::get_dimensions(
            *holder, "table_dim", dimensions,
            make_dimensions_value_updater([this](const math::Dimensions2<int>& value) { build_table(value); }));
    // A value the updater could not take leaves the table to the default.
    if (saveable_data_->table.empty())
        build_table(dimensions);
}

void SwapBlocksMiniGameControl::build_table(const math::Dimensions2<int>& dimensions)
{
    // The old holders go before the table is emptied, and new ones are made only once the new
    // cells exist.
    cell_holders_.clear();
    auto& table = saveable_data_->table;
    table.clear();
    const math::Dimensions2<int> size = clamp_board_dimensions(dimensions);
    // One vector per column, so the first index is x and the second y, as everywhere in this code.
    table.assign(static_cast<std::size_t>(size.width), std::vector<Cell>(static_cast<std::size_t>(size.height)));
    const std::shared_ptr<properties::PropertyHolder> holder = settings();
    const std::string base = holder ? holder->id() : std::string();
    const std::string manager = settings_manager_id();
    for (int x = 0; x < size.width; ++x)
        for (int y = 0; y < size.height; ++y) {
            // Property paths put the row first and count from 1: column 2, row 0 is read from
            // "/table/y_1/x_3" under the settings' id.
            auto holder = std::make_shared<KilnPropertyHolder>(
                base + "/table/y_" + std::to_string(y + 1) + "/x_" + std::to_string(x + 1), manager);
            // Bound to the cell by its place: a table made anew is not
            // written through an old updater.
            const std::weak_ptr<SaveableData> data = saveable_data_;
            // Looks the cell up at each write instead of keeping a pointer, which a reassigned
            // table would leave dangling. Null when the data is gone or the place is outside the
            // present table, and the updaters then do nothing.
            const auto cell = [data, x, y]() -> Cell* {
                const std::shared_ptr<SaveableData> state = data.lock();
                if (!state || static_cast<std::size_t>(x) >= state->table.size() ||
                    static_cast<std::size_t>(y) >= state->table[x].size())
                    return nullptr;
                return &state->table[x][y];
            };
            // The returned values are dropped here and below; the updaters alone carry them into
            // the cell.
            holder->get_string("type", "block_1",
                               properties::make_string_property_value_updater([cell](const std::string& v) {
                                   if (Cell* c = cell())
                                       c->type = v;
                               }));
            holder->get_string("need_type", "", properties::make_string_property_value_updater([cell](const std::string& v) {
                                   if (Cell* c = cell())
                                       c->need_type = v;
                               }));
            holder->get_bool("placed", true, std::make_shared<properties::PropertyValueUpdater<bool>>([cell](bool v) {
                                 if (Cell* c = cell())
                                     c->placed = v;
                             }));
            // Keeps the holder beyond this loop; the list is emptied on the next build and on
            // destruction.
            cell_holders_.push_back(std::move(holder));
        }
    // Comes after the loop because the board looks up its images by the types just read.
    board_->rebuild();
}

bool SwapBlocksMiniGameControl::place_block(const std::string& item_name, const math::Point2<int>& point)
{
    // False as well while there is no board yet.
    return board_ && board_->place_block(item_name, point);
}

} // namespace talvo::kiln::mini_games

namespace talvo::kiln_game::kv_engine {

void SwapBlocksMiniGameSceneObject::on_resources_ready()
{
    // Taken before the base call, during which the table may be filled; asked afterwards, a new
    // table could not be told from a loaded one.
    const bool first_build = state()->table.empty();
    ControlMiniGameSceneObject::on_resources_ready();
    // Reports false too, whereas the board's rebuild only ever reports true.
    if (first_build)
        set_ready(state()->all_placed());
}

// Returns true on every path, including a missing control or item and a refused placement; the
// result does not tell whether the block was placed.
bool SwapBlocksMiniGameSceneObject::use_inventory_item(const std::shared_ptr<InventorySlotGameObjectFace>& item,
                                                       const math::Point2<int>& cursor)
{
    if (!control() || !item)
        return true;
    const std::string item_name = item->item_name();
    if (!control()->place_block(item_name, cursor))
        return true;
    // Reached only after the board took the block, so a refused item stays in the inventory. For
    // "block_1" the actions run are those under "/on_place_block/block_1".
    remove_from_inventory(item_name);
    run_node_actions("/on_place_block/" + item_name);
    return true;
}

} // namespace talvo::kiln_game::kv_engine
