#pragma once
// Swap blocks: a board of square cells, each holding a block of a type.
// Pointing at the edge between two neighbours offers their swap; a click
// glides both blocks to each other's places. Solved when every cell holds
// the type it needs. A missing block is brought from the inventory; until
// every cell is filled the game is not ready and no swap is offered.

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/engine/mini_games/BlockBoards.h"
#include "game/engine/mini_games/ControlMiniGameSceneObject.h"
#include "game/engine/mini_games/ScreenMiniGameControl.h"

namespace Kiln {
class Graphics;
class Image;
} // namespace Kiln

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln {
class PropertyControlHolder;
}

namespace talvo::kiln::mini_games {

class SwapBlocksRenderable : public BlockGlideRenderable {
public:
    using BlockGlideRenderable::BlockGlideRenderable;
};

class SwapBlocksMiniGameControl : public LayeredMiniGameControl {
public:
    struct Cell {
        std::string type;
        std::string need_type;
        bool placed = true;
    };

    // The board, table[x][y]; empty until built. Shared by the scene object
    // and its control, saved with the scene object.
    struct SaveableData {
        std::vector<std::vector<Cell>> table;

        // Every cell placed (an empty table too).
        bool all_placed() const;
        // Every cell holds the type it needs (an empty table too).
        bool solved() const;
        // uint32 0, the column count, each column's cell count and cells
        // (uint32 0, type, need_type, the placed byte).
        void save(io::OStream& stream) const;
        // Replaces the table; columns of unequal length, more than 20
        // columns or rows, or counts the bytes left cannot hold fail the
        // stream with talvo::io::Failure.
        void load(io::IStream& stream);
    };

    class BoardControl : public Control {
    public:
        struct Entry {
            std::shared_ptr<Kiln::Image> image;
            std::weak_ptr<SwapBlocksRenderable> mover;
        };

        explicit BoardControl(SwapBlocksMiniGameControl& owner);
        ~BoardControl() override;

        // Every cursor event.
        EventFilterResult filter_event(const events::Event& event) override;
        // Offers pairs under the cursor and swaps the offered pair on a press.
        EventProcessResult process_event(const events::Event& event) override;
        // Glides the movers; once none is left, tests the solution.
        void on_update(float seconds) override;
        void on_draw(Kiln::Graphics* g) override;

        // Entries and the cell size from the table, the readiness.
        void rebuild();
        // An inventory item that fills the unplaced cell of its type under
        // the point.
        bool place_block(const std::string& item_name, const math::Point2<int>& point);
        // The cell under the point (screen coordinates).
        std::optional<math::Point2<int>> cell_at(const math::Point2<int>& point);

        bool all_placed() const noexcept { return all_placed_; }
        unsigned columns() const noexcept { return columns_; }
        unsigned rows() const noexcept { return rows_; }
        unsigned cell_width() const noexcept { return cell_width_; }
        unsigned cell_height() const noexcept { return cell_height_; }
        // The offered pair, -1 each when none.
        int swap_from_x() const noexcept { return swap_from_x_; }
        int swap_from_y() const noexcept { return swap_from_y_; }
        int swap_to_x() const noexcept { return swap_to_x_; }
        int swap_to_y() const noexcept { return swap_to_y_; }
        const std::vector<std::vector<Entry>>& entries() const noexcept { return entries_; }
        const std::shared_ptr<SwapBlocksRenderable>& mover_a() const noexcept { return mover_a_; }
        const std::shared_ptr<SwapBlocksRenderable>& mover_b() const noexcept { return mover_b_; }
        bool check_pending() const noexcept { return check_pending_; }

    private:
        void on_move(const math::Point2<int>& cursor, EventProcessResult& result);
        void on_press();
        bool moving() const noexcept { return mover_a_ || mover_b_; }
        std::shared_ptr<SwapBlocksRenderable> make_mover(int from_x, int from_y, int to_x, int to_y,
                                                         std::shared_ptr<Kiln::Image> image);

        SwapBlocksMiniGameControl& owner_;
        bool all_placed_ = false;
        unsigned columns_ = 0;
        unsigned rows_ = 0;
        unsigned cell_width_ = 0;
        unsigned cell_height_ = 0;
        int swap_from_x_ = -1;
        int swap_from_y_ = -1;
        int swap_to_x_ = -1;
        int swap_to_y_ = -1;
        std::vector<std::vector<Entry>> entries_;
        std::shared_ptr<SwapBlocksRenderable> mover_a_;
        std::shared_ptr<SwapBlocksRenderable> mover_b_;
        std::shared_ptr<PropertyControlHolder> board_holder_;
        bool cursor_set_ = false;
        bool check_pending_ = true;
    };

    SwapBlocksMiniGameControl();
    ~SwapBlocksMiniGameControl() override;

    void set_saveable_data(std::shared_ptr<SaveableData> data) { saveable_data_ = std::move(data); }
    const std::shared_ptr<SaveableData>& saveable_data() const noexcept { return saveable_data_; }
    // False without a board.
    bool place_block(const std::string& item_name, const math::Point2<int>& point);
    // The change function of "table_dim": the table made anew from the cell
    // nodes, each side held to 1..20.
    void build_table(const math::Dimensions2<int>& dimensions);

    const std::shared_ptr<BoardControl>& board() const noexcept { return board_; }

protected:
    // Screen-sized; the board and the foreground; the table from the
    // settings when it is empty.
    void create_content() override;

private:
    std::shared_ptr<SaveableData> saveable_data_;
    std::shared_ptr<BoardControl> board_;
    std::list<std::shared_ptr<properties::PropertyHolder>> cell_holders_;
};

} // namespace talvo::kiln::mini_games

namespace talvo::kiln_game::kv_engine {

// The record: uint32 0, the base record, the board.
class SwapBlocksMiniGameSceneObject : public ControlMiniGameSceneObject<talvo::kiln::mini_games::SwapBlocksMiniGameControl> {
public:
    using ControlMiniGameSceneObject::ControlMiniGameSceneObject;

    // Builds and shows the control; a first build is ready when every cell
    // is placed.
    void on_resources_ready() override;
    // A block that fills its cell leaves the inventory and runs the
    // "/on_place_block/" + name actions. Always true: the item flies back.
    bool use_inventory_item(const std::shared_ptr<InventorySlotGameObjectFace>& item,
                            const math::Point2<int>& cursor) override;
};

} // namespace talvo::kiln_game::kv_engine
