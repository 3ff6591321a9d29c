#pragma once
// Move blocks: a sliding-block puzzle on a board of square cells. Each
// block lies across or upright and is dragged only along its direction,
// into free cells, a cell at a time; a release snaps it to the nearer
// cell. When the user block rests on the target cell it glides out of the
// board by its own length, and the end of that glide solves the game.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/mini_games/BlockBoards.h"
#include "game/engine/mini_games/ControlMiniGameSceneObject.h"
#include "game/engine/mini_games/ScreenMiniGameControl.h"
#include "talvo/math/Vector2.h"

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

class MoveBlocksRenderable : public BlockGlideRenderable {
public:
    using BlockGlideRenderable::BlockGlideRenderable;
};

class MoveBlocksMiniGameControl : public LayeredMiniGameControl {
public:
    struct Item {
        std::string name;
        std::int32_t length = 2;
        // "hor" lies across; anything else stands upright.
        std::string dir = "hor";
        std::int32_t ix = 0;
        std::int32_t iy = 0;

        bool horizontal() const { return dir == "hor"; }
    };

    // The blocks and the board; no items: not built yet. Shared by the
    // scene object and its control, saved with the scene object.
    struct SaveableData {
        std::vector<Item> items;
        math::Dimensions2<int> table_dim{0, 0};
        std::string user_block;
        math::Point2<int> target{0, 0};

        // uint32 0, the items (uint32 0, name, length, dir, ix, iy each),
        // table_dim, user_block, target.
        void save(io::OStream& stream) const;
        // Replaces everything; a board outside 1..20, an item whose first
        // cell lies outside it or whose length is outside 1..20, or counts
        // the bytes left cannot hold fail the stream with
        // talvo::io::Failure.
        void load(io::IStream& stream);
    };

    class BoardControl : public Control {
    public:
        struct Piece {
            std::shared_ptr<Kiln::Image> image;
            std::weak_ptr<MoveBlocksRenderable> exit_mover;
            int offset = 0;
        };

        explicit BoardControl(MoveBlocksMiniGameControl& owner);
        ~BoardControl() override;

        // Every cursor event.
        EventFilterResult filter_event(const events::Event& event) override;
        // Presses pick a block, moves drag it, releases snap it.
        EventProcessResult process_event(const events::Event& event) override;
        // Glides the user block out; the glide's end solves the game.
        void on_update(float seconds) override;
        void on_draw(Kiln::Graphics* g) override;

        // The pieces and the cell size from the items; items whose first
        // cell lies outside the board are dropped with a warning.
        void rebuild();
        // The first item under the point (relative to the board), or -1.
        int piece_at(const math::Point2<int>& point) const;
        // The next cell forward or back is inside the board and free.
        bool can_move(int index, bool forward) const;
        void build_occupancy();
        // Snaps the dragged block to the nearer cell and ends the drag.
        void end_drag();
        // When the user block stands on the target: its glide out begins.
        void check_target(int index);

        int columns() const noexcept { return columns_; }
        int rows() const noexcept { return rows_; }
        int cell_width() const noexcept { return cell_width_; }
        int cell_height() const noexcept { return cell_height_; }
        int drag_index() const noexcept { return drag_index_; }
        const math::Point2<int>& anchor() const noexcept { return anchor_; }
        const math::Vector2<int>& exit_offset() const noexcept { return exit_offset_; }
        const std::vector<Piece>& pieces() const noexcept { return pieces_; }
        const std::shared_ptr<MoveBlocksRenderable>& exit_mover() const noexcept { return exit_mover_; }
        bool exit_finished() const noexcept { return exit_finished_; }

    private:
        void on_move(const math::Point2<int>& cursor, EventProcessResult& result);
        void drag(const math::Point2<int>& cursor);
        Item* item(int index) const;

        MoveBlocksMiniGameControl& owner_;
        int columns_ = 0;
        int rows_ = 0;
        int cell_width_ = 0;
        int cell_height_ = 0;
        int drag_index_ = -1;
        math::Point2<int> anchor_{0, 0};
        math::Vector2<int> exit_offset_{0, 0};
        std::vector<Piece> pieces_;
        std::vector<std::vector<bool>> occupancy_;
        std::shared_ptr<PropertyControlHolder> board_holder_;
        bool cursor_set_ = false;
        bool check_pending_ = true;
        bool exit_finished_ = false;
        std::shared_ptr<MoveBlocksRenderable> exit_mover_;
    };

    MoveBlocksMiniGameControl();
    ~MoveBlocksMiniGameControl() override;

    void set_saveable_data(std::shared_ptr<SaveableData> data) { saveable_data_ = std::move(data); }
    const std::shared_ptr<SaveableData>& saveable_data() const noexcept { return saveable_data_; }
    // The change function of "items": the items made anew from their nodes.
    void build_items(const std::string& text);
    // A pending rebuild of the board.
    void on_update(float seconds) override;
    // The background, then the block gliding out.
    void on_draw(Kiln::Graphics* g) override;

    const std::shared_ptr<BoardControl>& board() const noexcept { return board_; }
    bool rebuild_pending() const noexcept { return rebuild_pending_; }

protected:
    // Screen-sized; the board and the foreground; the settings when there
    // are no items yet.
    void create_content() override;

private:
    std::shared_ptr<SaveableData> saveable_data_;
    bool rebuild_pending_ = false;
    std::shared_ptr<BoardControl> board_;
    std::list<std::shared_ptr<properties::PropertyHolder>> item_holders_;
};

} // namespace talvo::kiln::mini_games

namespace talvo::kiln_game::kv_engine {

// The record: uint32 0, the base record, the blocks.
class MoveBlocksMiniGameSceneObject : public ControlMiniGameSceneObject<talvo::kiln::mini_games::MoveBlocksMiniGameControl> {
public:
    using ControlMiniGameSceneObject::ControlMiniGameSceneObject;
};

} // namespace talvo::kiln_game::kv_engine
