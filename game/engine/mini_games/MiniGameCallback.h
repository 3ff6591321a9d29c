#pragma once
// The host of a framework mini game's control in a hidden-object scene: it
// passes the control's reports to the scene object and owns the input
// rules every framework game shares: the exit rectangle that leaves the
// game and its cursor, an inventory item used on the game, and clicks while
// the game is not ready.
//
// The exit rectangle ("exit_rect_pos", "exit_rect_dim") is given in the
// game screen's coordinates: those of the screen-wide picture, where a
// game's control lies at (0, 0) and draws its background, as scenes place
// their objects and exits. Cursor events carry the coordinates of the play
// area, which starts the wide-screen offset further right on the 4:3 layout
// and at the picture's corner on the wide one; the callback adds that
// offset before it tests the rectangle, so the exit is where the game draws
// it on either layout.

#include <memory>
#include <string>

#include "game/engine/mini_games/MiniGameControl.h"
#include "game/logic/EngineFaces.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln_game::kv_engine {

class BaseMiniGameSceneObject;

class MiniGameCallback : public talvo::kiln::mini_games::BaseMiniGameCallback {
public:
    // Reads "exit_rect_pos", "exit_rect_dim" and "exit_rect_cursor" of the
    // game's settings and follows their edits.
    explicit MiniGameCallback(BaseMiniGameSceneObject& game);
    ~MiniGameCallback() override;

    void set_complete(bool complete) override;
    void set_leave(bool leave) override;
    void set_ready(bool ready) override;
    void set_cursor(const std::string& name) override;
    void play_sound(const std::string& name) override;
    std::shared_ptr<talvo::kiln::mini_games::BaseMiniGameResources> resources() override { return resources_; }
    std::shared_ptr<talvo::properties::PropertyHolder> properties() override;
    std::string name() override;
    bool is_complete() override;
    bool is_leaving() override;
    bool is_ready() override;
    bool design_mode() override;
    // Every event is reported handled.
    talvo::kiln::EventProcessResult on_event(const talvo::kiln::events::Event& event) override;

    const math::Point2<int>& exit_rect_pos() const noexcept { return exit_rect_pos_; }
    const math::Dimensions2<int>& exit_rect_dim() const noexcept { return exit_rect_dim_; }
    const std::string& exit_rect_cursor() const noexcept { return exit_rect_cursor_; }
    const std::string& current_cursor() const noexcept { return current_cursor_; }

    // A cursor event's position in the game screen's coordinates: plus the
    // wide-screen offset.
    static math::Point2<int> on_screen(const math::Point2<int>& cursor);

private:
    // Whether the cursor event's position lies in the exit rectangle.
    bool in_exit_rect(const math::Point2<int>& cursor) const;
    std::shared_ptr<InventorySlotGameObjectFace> item_in_hand() const;

    BaseMiniGameSceneObject& game_;
    std::shared_ptr<talvo::kiln::mini_games::BaseMiniGameResources> resources_;
    std::shared_ptr<KelvaneSceneInputHandlerFace> input_handler_;
    math::Point2<int> exit_rect_pos_{0, 0};
    math::Dimensions2<int> exit_rect_dim_{0, 0};
    std::string exit_rect_cursor_ = "leave_mini_game";
    std::string current_cursor_;
};

std::shared_ptr<talvo::kiln::mini_games::BaseMiniGameCallback> make_mini_game_callback(BaseMiniGameSceneObject& game);

} // namespace talvo::kiln_game::kv_engine
