/*
 * Plays a sliding-block puzzle in which a block moves only along its own direction and the user
 * block must reach the target cell. The game control fills the shared record from the settings, or
 * keeps a loaded one, and the board builds one piece per item from it. Presses and moves then
 * shift items cell by cell, and an arrival starts a glide whose end reports the game complete.
 * Items and pieces are matched by index, so a change of the item list or a length asks for a
 * rebuild, which the next update carries out.
 */
#include "game/engine/mini_games/MoveBlocksMiniGame.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "framework/graphics/Image.h"
#include "game/engine/mini_games/MiniGameCallback.h"
#include "game/engine/mini_games/MiniGameResources.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Log.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln::mini_games {
namespace {

namespace service_io = kiln_game::kv_engine::service_io;

// An item's smallest record: the word, an empty name, the length, an
// empty dir and the cell.
constexpr std::uint32_t item_record_bytes = 24;

// Gives 1, 0 or -1, the direction of a step along one axis.
int sign(int value) { return (value > 0) - (value < 0); }

// The unsigned casts fold both bounds into one comparison: -1 becomes a huge number and fails like
// a cell past the far edge. A side of 0 contains no cell.
bool inside_board(const math::Dimensions2<int>& board, int x, int y)
{
    return static_cast<unsigned>(x) < static_cast<unsigned>(board.width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(board.height);
}

// What a block needs to be played: its first cell on the board and a
// length the board can hold.
bool playable(const MoveBlocksMiniGameControl::Item& item, const math::Dimensions2<int>& board)
{
    // Only the first cell is tested, so a horizontal block of length 2 at column 2 of a 3 by 3
    // board passes; build_occupancy cuts off the part beyond the edge.
    return inside_board(board, item.ix, item.iy) && item.length >= 1 && item.length <= max_board_side;
}

} // namespace

// --- the record ----------------------------------------------------------------------

void MoveBlocksMiniGameControl::SaveableData::save(io::OStream& stream) const
{
    // The record and each item start with a zero word that load reads and drops. A drag's pixel
    // offset and the glide are not saved, just the cells.
    stream.write_value(std::uint32_t{0});
    stream.write_value(static_cast<std::uint32_t>(items.size()));
    for (const Item& item : items) {
        stream.write_value(std::uint32_t{0});
        stream.write_string(item.name);
        stream.write_value(item.length);
        stream.write_string(item.dir);
        stream.write_value(item.ix);
        stream.write_value(item.iy);
    }
    stream.write_value(static_cast<std::int32_t>(table_dim.width));
    stream.write_value(static_cast<std::int32_t>(table_dim.height));
    stream.write_string(user_block);
    stream.write_value(static_cast<std::int32_t>(target.x));
    stream.write_value(static_cast<std::int32_t>(target.y));
}

void MoveBlocksMiniGameControl::SaveableData::load(io::IStream& stream)
{
    service_io::read<std::uint32_t>(stream);
    const std::uint32_t count = read_board_count(stream, item_record_bytes, UINT32_MAX);
    // Everything is read into locals and reaches the members only after the checks below, so the
    // board and its blocks change together.
    std::vector<Item> read_items;
    for (std::uint32_t i = 0; i < count; ++i) {
        Item& item = read_items.emplace_back();
        service_io::read<std::uint32_t>(stream);
        item.name = service_io::read_string(stream);
        item.length = service_io::read<std::int32_t>(stream);
        item.dir = service_io::read_string(stream);
        item.ix = service_io::read<std::int32_t>(stream);
        item.iy = service_io::read<std::int32_t>(stream);
    }
    math::Dimensions2<int> board;
    board.width = service_io::read<std::int32_t>(stream);
    board.height = service_io::read<std::int32_t>(stream);
    std::string user = service_io::read_string(stream);
    math::Point2<int> goal;
    goal.x = service_io::read<std::int32_t>(stream);
    goal.y = service_io::read<std::int32_t>(stream);
    // A board not built yet may have no size; a built one is 1..20 a side
    // with every block's first cell on it.
    const int least = read_items.empty() ? 0 : 1;
    if (board.width < least || board.width > max_board_side || board.height < least || board.height > max_board_side)
        refuse_board_record(stream);
    // The blocks are checked here, not while they are read, because the board's size comes after
    // them in the record.
    for (const Item& item : read_items)
        if (!playable(item, board))
            refuse_board_record(stream);
    items = std::move(read_items);
    table_dim = board;
    user_block = std::move(user);
    target = goal;
}

// --- the board ----------------------------------------------------------------------------

MoveBlocksMiniGameControl::BoardControl::BoardControl(MoveBlocksMiniGameControl& owner) : owner_(owner) {}

MoveBlocksMiniGameControl::BoardControl::~BoardControl() = default;

// The index is checked against both lists, since build_items can change the items before the
// pieces are rebuilt. A result that is not null therefore also allows pieces_[index]. The value
// -1, no piece, turns huge in the cast and gives null.
MoveBlocksMiniGameControl::Item* MoveBlocksMiniGameControl::BoardControl::item(int index) const
{
    auto& items = owner_.saveable_data_->items;
    if (static_cast<std::size_t>(index) >= items.size() || static_cast<std::size_t>(index) >= pieces_.size())
        return nullptr;
    return &items[static_cast<std::size_t>(index)];
}

EventFilterResult MoveBlocksMiniGameControl::BoardControl::filter_event(const events::Event& event)
{
    EventFilterResult result;
    result.set(dynamic_cast<const events::CursorEvent*>(&event) != nullptr);
    return result;
}

EventProcessResult MoveBlocksMiniGameControl::BoardControl::process_event(const events::Event& event)
{
    EventProcessResult result;
    const std::shared_ptr<BaseMiniGameCallback>& callback = owner_.callback();
    if (const auto* press = dynamic_cast<const SelectPressEvent*>(&event)) {
        // Once the glide has begun the board takes no further press, so a solved board cannot be
        // changed.
        if (event.handled_by() || exit_mover_)
            return result;
        if (callback)
            callback->play_sound("move_blocks_click");
        drag_index_ = piece_at(press->position() - absolute_position());
        // The anchor keeps the cursor's own coordinates, as drag compares it with later cursor
        // positions; only the hit test needs the position relative to the board.
        anchor_ = press->position();
        if (drag_index_ != -1)
            build_occupancy();
    } else if (dynamic_cast<const SelectReleaseEvent*>(&event)) {
        // end_drag resets drag_index_ to -1, so the index is kept for the target check, which has
        // to come after the block has snapped to its cell. A release counts even when something
        // else handled it, so no drag stays stuck.
        const int index = drag_index_;
        end_drag();
        if (index != -1)
            check_target(index);
    } else if (const auto* move = dynamic_cast<const PositionEvent*>(&event)) {
        if (!event.handled_by())
            on_move(move->position(), result);
    }
    return result;
}

void MoveBlocksMiniGameControl::BoardControl::on_move(const math::Point2<int>& cursor, EventProcessResult& result)
{
    const std::shared_ptr<BaseMiniGameCallback>& callback = owner_.callback();
    const bool dragging = drag_index_ != -1;
    // Hovering over a block claims the event just as dragging does. cursor_set_ makes the change
    // back to "normal" happen once on leaving, not on each later move.
    if (dragging || (!exit_mover_ && piece_at(cursor - absolute_position()) != -1)) {
        if (callback)
            callback->set_cursor("hand");
        cursor_set_ = true;
        result.set(true);
    } else if (cursor_set_) {
        if (callback)
            callback->set_cursor("normal");
        cursor_set_ = false;
    }
    if (dragging && !exit_mover_)
        drag(cursor);
}

// Moves the block by whole cells and keeps the rest as a pixel offset. With cells of 40 and the
// cursor 90 to the right of the anchor, the block goes two cells on, the anchor moves by 80 and
// the offset is 10. If the second cell is taken, it stops one cell on with offset 0.
void MoveBlocksMiniGameControl::BoardControl::drag(const math::Point2<int>& cursor)
{
    Item* dragged = item(drag_index_);
    if (!dragged)
        return;
    Piece& piece = pieces_[static_cast<std::size_t>(drag_index_)];
    const bool across = dragged->horizontal();
    int& offset = piece.offset;
    offset = across ? cursor.x - anchor_.x : cursor.y - anchor_.y;
    if (offset == 0)
        return;
    const int cell = across ? cell_width_ : cell_height_;
    // This covers the first step; the loop tests each further one after it has moved. The cell
    // size is 0 when no picture was found, and the loop would then never end.
    if (cell <= 0 || !can_move(drag_index_, offset > 0)) {
        offset = 0;
        return;
    }
    const int step = sign(offset);
    while (std::abs(offset) >= cell) {
        (across ? dragged->ix : dragged->iy) += step;
        offset -= step * cell;
        (across ? anchor_.x : anchor_.y) += step * cell;
        // The block has moved, so the grid must be marked anew before the next cell is tested.
        build_occupancy();
        if (offset != 0 && !can_move(drag_index_, offset > 0))
            offset = 0;
    }
    check_target(drag_index_);
}

// Advances the glide and, once it is finished, compares the user block's cell with the target
// again before it reports. The pending flag is cleared first, so one request gives at most one
// report.
void MoveBlocksMiniGameControl::BoardControl::on_update(float seconds)
{
    if (exit_mover_ && !exit_finished_) {
        exit_mover_->update(seconds);
        exit_finished_ = exit_mover_->finished();
    }
    if (!check_pending_ || !exit_finished_)
        return;
    check_pending_ = false;
    const SaveableData& data = *owner_.saveable_data_;
    for (const Item& block : data.items)
        if (block.name == data.user_block && block.ix == data.target.x && block.iy == data.target.y) {
            if (owner_.callback())
                owner_.callback()->set_complete(true);
            return;
        }
}

void MoveBlocksMiniGameControl::BoardControl::on_draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        const Item* block = item(static_cast<int>(i));
        // A piece that is gliding out is left to the game control's on_draw; drawing it here as
        // well would show it twice.
        if (!block || !piece.image || piece.exit_mover.lock())
            continue;
        const int x = block->ix * cell_width_;
        const int y = block->iy * cell_height_;
        if (block->horizontal())
            draw_image(piece.image.get(), g, x + piece.offset, y);
        else
            draw_image_rotated_alpha(piece.image.get(), g, static_cast<float>(x),
                                     static_cast<float>(y - cell_height_ + piece.offset), 1.0f, 1.5707964f, 0.0f,
                                     static_cast<float>(cell_height_), 0);
    }
}

// Makes the pieces anew from the record and drops any drag, whose index would point into the old
// list. It runs after the items are in place, from create_content and from the game control's
// update.
void MoveBlocksMiniGameControl::BoardControl::rebuild()
{
    const std::shared_ptr<properties::PropertyHolder> settings = owner_.settings();
    board_holder_ = std::make_shared<PropertyControlHolder>(*this, (settings ? settings->id() : std::string()) + "/board",
                                                            owner_.settings_manager_id());
    cell_width_ = cell_height_ = 0;
    pieces_.clear();
    drag_index_ = -1;
    occupancy_.clear();
    SaveableData& data = *owner_.saveable_data_;
    columns_ = data.table_dim.width;
    rows_ = data.table_dim.height;
    // A block off the board could only be indexed out of it.
    const std::size_t before = data.items.size();
    std::erase_if(data.items, [&](const Item& block) {
        if (playable(block, data.table_dim))
            return false;
        log_warning.write("MoveBlocksMiniGameControl: the block ")
            << block.name << " at " << block.ix << ", " << block.iy << " of length " << block.length
            << " does not fit the board and is dropped\n";
        return true;
    });
    // The item nodes' updaters are bound by place: they go with a dropped
    // block.
    if (data.items.size() != before)
        owner_.item_holders_.clear();
    const std::shared_ptr<BaseMiniGameCallback>& callback = owner_.callback();
    const std::shared_ptr<BaseMiniGameResources> resources = callback ? callback->resources() : nullptr;
    for (const Item& block : data.items) {
        // The piece is added before its picture is known to exist, so that pieces and items keep
        // the same indices.
        Piece& piece = pieces_.emplace_back();
        // The length is part of the picture's name: block "red" of length 3 asks for "red_3".
        piece.image = resources ? resources->image(block.name + "_" + std::to_string(block.length)) : nullptr;
        if (!piece.image)
            continue;
        // Every block picture is a strip one cell high, an upright block's
        // too (it is drawn turned): its width would be the whole block.
        if (cell_width_ == 0 && cell_height_ == 0)
            cell_width_ = cell_height_ = piece.image->GetHeight();
        // The direction of the glide is taken while the block is still away from its target; on
        // arrival the difference is 0. A block at column 0 with its target at column 4 and a
        // picture 80 wide gets 80 to the right.
        if (block.name == data.user_block)
            exit_offset_ = {((data.target.x > block.ix) - (data.target.x < block.ix)) * piece.image->GetWidth(),
                            ((data.target.y > block.iy) - (data.target.y < block.iy)) * piece.image->GetHeight()};
    }
    if (callback && callback->design_mode())
        board_holder_->set_dimensions({columns_ * cell_width_, rows_ * cell_height_});
    // Asks on_update to look at the target once for the new board too, as a loaded one may already
    // be solved.
    check_pending_ = true;
}

// Tests the cells where blocks stand, without a drag's offset, and returns the lowest index that
// matches. An upright block's picture lies flat, so its width and height change places. A block
// without a picture cannot be hit.
int MoveBlocksMiniGameControl::BoardControl::piece_at(const math::Point2<int>& point) const
{
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Item* block = item(static_cast<int>(i));
        const std::shared_ptr<Kiln::Image>& image = pieces_[i].image;
        if (!block || !image)
            continue;
        const int width = block->horizontal() ? image->GetWidth() : image->GetHeight();
        const int height = block->horizontal() ? image->GetHeight() : image->GetWidth();
        if (rectangle_contains({block->ix * cell_width_, block->iy * cell_height_}, {width, height}, point))
            return static_cast<int>(i);
    }
    return -1;
}

// Marks the taken cells as occupancy_[column][row], the dragged block's own included; can_move
// looks just past a block's ends, so they do not get in its way.
void MoveBlocksMiniGameControl::BoardControl::build_occupancy()
{
    occupancy_.assign(static_cast<std::size_t>(columns_), std::vector<bool>(static_cast<std::size_t>(rows_), false));
    for (const Item& block : owner_.saveable_data_->items) {
        // Edits of "ix" and "iy" reach the items without a rebuild, so a block may have left the
        // board since its piece was built.
        if (!playable(block, {columns_, rows_}))
            continue;
        for (int k = 0; k < block.length; ++k) {
            const int x = block.horizontal() ? block.ix + k : block.ix;
            const int y = block.horizontal() ? block.iy : block.iy + k;
            if (!inside_board({columns_, rows_}, x, y))
                break;
            occupancy_[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = true;
        }
    }
}

// Looks at the one cell the block would enter, which is enough for steps of one cell. A block at
// column 1 with length 2 looks at column 3 going forward and at column 0 going back; on a board 3
// wide the first is off the edge and refused. An empty grid, as end_drag leaves it, refuses every
// move.
bool MoveBlocksMiniGameControl::BoardControl::can_move(int index, bool forward) const
{
    const Item* block = item(index);
    if (!block || !playable(*block, {columns_, rows_}))
        return false;
    int x = block->ix;
    int y = block->iy;
    if (block->horizontal())
        x = forward ? x + block->length : x - 1;
    else
        y = forward ? y + block->length : y - 1;
    if (!inside_board({columns_, rows_}, x, y) || static_cast<std::size_t>(x) >= occupancy_.size() ||
        static_cast<std::size_t>(y) >= occupancy_[static_cast<std::size_t>(x)].size())
        return false;
    return !occupancy_[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
}

void MoveBlocksMiniGameControl::BoardControl::end_drag()
{
    if (drag_index_ == -1 || exit_mover_)
        return;
    if (Item* dragged = item(drag_index_)) {
        int& offset = pieces_[static_cast<std::size_t>(drag_index_)].offset;
        const int half = (dragged->horizontal() ? cell_width_ : cell_height_) / 2;
        // The block goes to the nearer cell: with cells of 40, an offset of 25 takes it one
        // further and 15 takes it back. No test for a free cell is needed, as drag leaves an
        // offset only when the next cell is free.
        if (offset != 0 && std::abs(offset) >= half)
            (dragged->horizontal() ? dragged->ix : dragged->iy) += sign(offset);
        offset = 0;
    }
    drag_index_ = -1;
    occupancy_.clear();
}

// Starts the winning glide when the user block stands on the target. It is called after each drag
// step as well as on release, so the block leaves as soon as it arrives, with the button still
// down.
void MoveBlocksMiniGameControl::BoardControl::check_target(int index)
{
    const SaveableData& data = *owner_.saveable_data_;
    bool arrived = false;
    for (const Item& block : data.items)
        arrived = arrived || (block.name == data.user_block && block.ix == data.target.x && block.iy == data.target.y);
    Item* moved = item(index);
    if (!arrived || !moved)
        return;
    check_pending_ = true;
    // The board's own position is added because the game control draws the glide, outside the
    // board's coordinates.
    const math::Point2<int> start = position() + math::Point2<int>{moved->ix * cell_width_, moved->iy * cell_height_};
    const math::Point2<int> end = start + math::Point2<int>{exit_offset_.x, exit_offset_.y};
    // The glide starts from the cell the block stands on: the drag's rest
    // must not snap it off the target.
    Piece& piece = pieces_[static_cast<std::size_t>(index)];
    piece.offset = 0;
    // Must come before exit_mover_ is set, since end_drag does nothing once a glide exists and
    // drag_index_ would stay set.
    end_drag();
    const std::shared_ptr<properties::PropertyHolder> settings = owner_.settings();
    const float time = settings ? settings->get_float("time", 1.0f) : 1.0f;
    exit_mover_ = std::make_shared<MoveBlocksRenderable>(start, end, piece.image, time);
    // Holds back the completion in on_update until the glide has run its time.
    exit_finished_ = false;
    piece.exit_mover = exit_mover_;
}

// --- the game control ----------------------------------------------------------------------

MoveBlocksMiniGameControl::MoveBlocksMiniGameControl() = default;

MoveBlocksMiniGameControl::~MoveBlocksMiniGameControl()
{
    // Their updaters write into the items.
    item_holders_.clear();
}

// Settings are read only when the record has no items, so a loaded game keeps its blocks where the
// player left them. The getters' results are unused: the values arrive through the updaters, which
// also follow later edits.
void MoveBlocksMiniGameControl::create_content()
{
    add_layers(*this, fill_screen(saveable_data_), board_);
    const std::shared_ptr<properties::PropertyHolder> holder = settings();
    if (saveable_data_->items.empty()) {
        SaveableData& data = *saveable_data_;
        data.table_dim = clamp_board_dimensions({3, 3});
        if (holder) {
            // Updaters that touch nothing but the record hold it weakly and do nothing once it is
            // gone; those that must also ask for a rebuild capture the control.
            const std::weak_ptr<SaveableData> weak = saveable_data_;
            holder->get_string("user_block", "",
                               properties::make_string_property_value_updater([weak](const std::string& v) {
                                   if (const auto state = weak.lock())
                                       state->user_block = v;
                               }));
            properties::get_position(*holder, "target", {0, 0}, make_point_value_updater([weak](const math::Point2<int>& v) {
                if (const auto state = weak.lock())
                    state->target = v;
            }));
            properties::get_dimensions(*holder, "table_dim", {3, 3},
                                       make_dimensions_value_updater([this](const math::Dimensions2<int>& v) {
                                           saveable_data_->table_dim = clamp_board_dimensions(v);
                                           rebuild_pending_ = true;
                                       }));
            holder->get_string("items", "", properties::make_string_property_value_updater([this](const std::string& v) {
                                   build_items(v);
                               }));
        }
    }
    board_->rebuild();
    // The updaters above may have raised the flag, but the board has just been built from their
    // values, so a second rebuild would be wasted.
    rebuild_pending_ = false;
}

void MoveBlocksMiniGameControl::build_items(const std::string& text)
{
    // The old updaters go first: they find their block by its place in the list and would write
    // into the new block at the same place.
    item_holders_.clear();
    saveable_data_->items.clear();
    std::vector<std::string> entries;
    split_list(entries, text);
    const std::shared_ptr<properties::PropertyHolder> holder = settings();
    const std::string base = (holder ? holder->id() : std::string()) + "/items/";
    const std::string manager = settings_manager_id();
    const std::weak_ptr<SaveableData> weak = saveable_data_;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const std::string& entry = entries[index];
        Item& block = saveable_data_->items.emplace_back();
        block.name = entry;
        // The settings node keeps the whole entry as its name, while the block carries the
        // stripped one that pictures and user_block are matched by.
        kiln_game::strip_index_suffix(block.name);
        auto node = std::make_shared<KilnPropertyHolder>(base + entry, manager);
        // Bound to the block by its place in the list.
        const auto bound = [weak, index]() -> Item* {
            const auto state = weak.lock();
            return state && index < state->items.size() ? &state->items[index] : nullptr;
        };
        node->get_int("length", 2, make_int_value_updater([this, bound](int v) {
                          if (Item* b = bound()) {
                              b->length = v;
                              // The length selects the picture, so it needs new pieces. The cell
                              // and the direction are read at each draw and take effect without a
                              // rebuild.
                              rebuild_pending_ = true;
                          }
                      }));
        node->get_string("dir", "hor", properties::make_string_property_value_updater([bound](const std::string& v) {
                             if (Item* b = bound())
                                 b->dir = v;
                         }));
        if (PropertyValueSelecterRegistry* registry = PropertyValueSelecterRegistry::instance())
            registry->set(base + entry, "dir", properties::make_strings_selecter("hor; ver", false, false, false));
        node->get_int("ix", 0, make_int_value_updater([bound](int v) {
                          if (Item* b = bound())
                              b->ix = v;
                      }));
        node->get_int("iy", 0, make_int_value_updater([bound](int v) {
                          if (Item* b = bound())
                              b->iy = v;
                      }));
        item_holders_.push_back(std::move(node));
    }
    rebuild_pending_ = true;
}

// Edits only raise the flag, so several of them between two updates cost one rebuild, and it never
// happens in the middle of an updater.
void MoveBlocksMiniGameControl::on_update(float seconds)
{
    BaseMiniGameControl::on_update(seconds);
    if (!rebuild_pending_ || !board_)
        return;
    rebuild_pending_ = false;
    board_->rebuild();
}

// The gliding block is drawn after the layers, so it passes over the board and whatever else they
// show.
void MoveBlocksMiniGameControl::on_draw(Kiln::Graphics* g)
{
    LayeredMiniGameControl::on_draw(g);
    if (board_ && board_->exit_mover())
        draw_image(board_->exit_mover()->image().get(), g, board_->exit_mover()->position().x,
                   board_->exit_mover()->position().y);
}

} // namespace talvo::kiln::mini_games
