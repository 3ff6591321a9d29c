#pragma once
// The bee rondo: a ring turning in steps with eight places and a roll at
// each. Bee button i pushes the roll at place i out (or pulls an outer roll
// in), then the ring turns by one place and carries the rolls on it along.
// Solved when all eight rolls are out. Bee items and buttons may first have
// to come from the inventory; until all are placed the game is not ready.
//
// Fault built soundly: the game keeps no state over a leave or a save, so
// an item placed on it leaves the inventory only when the game completes;
// a game started again asks for the same items, which are still there.

#include <memory>
#include <string>
#include <vector>

#include "game/engine/mini_games/ControlMiniGameSceneObject.h"
#include "game/engine/mini_games/ScreenMiniGameControl.h"

namespace Kiln {
class Graphics;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class ImagePushButton;
class PropertyControlHolder;
} // namespace talvo::kiln

namespace talvo::kiln::mini_games {

class BeeRondoMiniGameControl : public LayeredMiniGameControl {
public:
    // Indexed by place, 0 to 7; empty until the ring is built. Shared by the
    // scene object and its control.
    struct SaveableData {
        std::vector<bool> rolls_closed;
        std::vector<bool> rolls_opened;
        std::vector<bool> item_placed;
        std::vector<bool> button_placed;
    };

    class CircleControl : public Control {
    public:
        struct BeeButtonData {
            std::shared_ptr<ImagePushButton> button;
            std::shared_ptr<PropertyControlHolder> holder;
        };

        // The full turn in single precision.
        static constexpr float full_turn = 6.2831855f;

        // Reads the ring's settings and builds the eight bee buttons; a
        // state already holding eight places keeps them.
        explicit CircleControl(BeeRondoMiniGameControl& owner);
        ~CircleControl() override;

        // A roll moving in or out, else the ring turning; the end of a turn
        // tests the solution.
        void on_update(float seconds) override;
        // The rolls under the ring, the ring, the decor.
        void on_draw(Kiln::Graphics* g) override;

        // Pushes the roll of the place out (or in) and starts the turn, when
        // everything is placed and nothing moves.
        void on_bee_button(int index);
        bool place_item(const std::string& item_name);
        bool all_placed() const;
        bool is_solved() const;

        float angle() const noexcept { return angle_; }
        float target_angle() const noexcept { return target_angle_; }
        int rolling_index() const noexcept { return rolling_index_; }
        float roll_progress() const noexcept { return roll_progress_; }
        const std::vector<BeeButtonData>& buttons() const noexcept { return buttons_; }
        const math::Point2<int>& circle_pos() const noexcept { return circle_pos_; }

    private:
        float step() const;
        void draw_roll(Kiln::Graphics* g, int distance, float angle) const;
        SaveableData& data() const;

        BeeRondoMiniGameControl& owner_;
        std::shared_ptr<Kiln::Image> circle_image_;
        std::shared_ptr<Kiln::Image> roll_image_;
        std::shared_ptr<Kiln::Image> decor_image_;
        math::Point2<int> circle_pos_{0, 0};
        math::Point2<int> decor_pos_{0, 0};
        int closed_roll_from_center_distance_ = 100;
        int opened_roll_from_center_distance_ = 120;
        float roll_angle_offset_ = 0.0f;
        float rotate_speed_ = 1.0f;
        float roll_speed_ = 1.0f;
        float angle_ = 0.0f;
        float target_angle_ = 0.0f;
        int rolling_index_ = -1;
        float roll_progress_ = 0.0f;
        std::vector<BeeButtonData> buttons_;
    };

    BeeRondoMiniGameControl();
    ~BeeRondoMiniGameControl() override;

    void set_saveable_data(std::shared_ptr<SaveableData> data) { saveable_data_ = std::move(data); }
    const std::shared_ptr<SaveableData>& saveable_data() const noexcept { return saveable_data_; }
    // An inventory item used on the game; false without a ring.
    bool place_item(const std::string& item_name, const math::Point2<int>& point);

    // The host's rules, then: a left press that nothing else took on a
    // pixel of the background that is not opaque (or beyond it) leaves the
    // game when "leave_on_transparent_pixel_click" is set.
    EventProcessResult process_event(const events::Event& event) override;

    const std::shared_ptr<CircleControl>& circle() const noexcept { return circle_; }
    bool leave_on_transparent_pixel_click() const noexcept { return leave_on_transparent_pixel_click_; }

protected:
    // Screen-sized; the ring, the foreground, the readiness.
    void create_content() override;

private:
    std::shared_ptr<SaveableData> saveable_data_;
    std::shared_ptr<CircleControl> circle_;
    bool leave_on_transparent_pixel_click_ = false;
};

} // namespace talvo::kiln::mini_games

namespace talvo::kiln_game::kv_engine {

// The record: uint32 0, then the base record: the game keeps no state of
// its own.
class BeeRondoMiniGameSceneObject : public ControlMiniGameSceneObject<talvo::kiln::mini_games::BeeRondoMiniGameControl> {
public:
    using ControlMiniGameSceneObject::ControlMiniGameSceneObject;

    // A completed game takes the items placed on it out of the inventory.
    void on_update(float elapsed) override;
    // A fresh state.
    void on_game_attached() override;
    // Releases the control; a fresh state. Items placed on a game that was
    // not completed stay in the inventory.
    void on_game_detached() override;
    // Builds the control and shows it: with the fade-in when
    // "need_attach_effect" is set, else placed at once.
    void on_resources_ready() override;
    // A placed item runs the "/on_place_item/" + name actions; it leaves
    // the inventory once the game completes. Always true: the item flies
    // back.
    bool use_inventory_item(const std::shared_ptr<InventorySlotGameObjectFace>& item,
                            const math::Point2<int>& cursor) override;

    // Items placed on the game and still in the inventory.
    const std::vector<std::string>& placed_items() const noexcept { return placed_items_; }

private:
    void take_placed_items();

    std::vector<std::string> placed_items_;
};

} // namespace talvo::kiln_game::kv_engine
