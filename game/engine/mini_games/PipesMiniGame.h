#pragma once
// The pipes game: the scene object that reads the board and its target
// chains from the scene's settings (or a saved game), owns the board and
// the piece pictures, fades its control in and out, decides completion on
// submit and leaves the scene; and the control that draws the pieces, turns
// them on clicks with a short animation and offers the submit buttons.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/engine/mini_games/PipesBoard.h"
#include "game/logic/ActionLists.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/RenderLayers.h"
#include "studio/kiln_game/Controllers.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Vector2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class ImagePushButton;
class KilnPropertyHolder;
class PropertyControlHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game {
class ImageRenderable;
}

namespace talvo::kiln_game::kv_engine {

class AlphaFaderImageRenderable;
class PipesMiniGameSceneObject;

using PipeImages = std::map<pipes::PipeConnectors, std::shared_ptr<Kiln::Image>>;

class PipesMiniGameControl : public talvo::kiln::Control {
public:
    // The control's rectangle, "board_offset", "background" and the two
    // submit buttons at the game's node.
    explicit PipesMiniGameControl(PipesMiniGameSceneObject& host);
    ~PipesMiniGameControl() override;

    // Left and right presses.
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    // A press inside the control turns the piece under it, except a chain's
    // ends.
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_draw(Kiln::Graphics* g) override;

    // Controllers, then the render layers; called by the scene object.
    void update(float dt);
    // The background and one picture per drawable piece, made anew.
    void build_board();
    // The hint picture fades in, stays "hint_time" seconds and fades out.
    void show_hint();
    // direction +1 clockwise, -1 counter-clockwise.
    void rotate_cell(int direction, const pipes::PipeNodePosition& cell);
    // The submit button while every chain is connected, else the failed one.
    void update_submit_buttons();
    // In control coordinates; (0, 0) until a piece picture fixed the cell
    // size.
    pipes::PipeNodePosition cell_at(const math::Point2<int>& point) const;
    void set_board_offset(const math::Vector2<int>& offset);
    void set_background(const std::string& name);
    void on_submit_click();
    void on_rotation_finished(const pipes::PipeNodePosition& cell);
    // Freezes the turning pieces and the hint fades where they are.
    void stop_controllers() { controllers_.stop_all(); }

    int cell_width() const noexcept { return cell_width_; }
    int cell_height() const noexcept { return cell_height_; }
    const std::set<pipes::PipeNodePosition>& turning_cells() const noexcept { return turning_cells_; }
    // May be empty.
    std::shared_ptr<ImageRenderable> cell_renderable(std::uint32_t x, std::uint32_t y) const;
    std::shared_ptr<ImageRenderable> background() const { return background_renderable_.lock(); }
    const std::shared_ptr<talvo::kiln::ImagePushButton>& submit_button() const noexcept { return submit_button_; }
    const std::shared_ptr<talvo::kiln::ImagePushButton>& failed_submit_button() const noexcept
    {
        return failed_submit_button_;
    }
    const RenderLayerList& layers() const noexcept { return layers_; }

private:
    std::shared_ptr<talvo::kiln::ImagePushButton> make_button(const std::string& sound_pattern,
                                                              std::shared_ptr<talvo::kiln::PropertyControlHolder>& holder);
    void place_cells();

    PipesMiniGameSceneObject* host_;
    std::shared_ptr<talvo::kiln::ImagePushButton> submit_button_;
    std::shared_ptr<talvo::kiln::PropertyControlHolder> submit_holder_;
    std::shared_ptr<talvo::kiln::ImagePushButton> failed_submit_button_;
    std::shared_ptr<talvo::kiln::PropertyControlHolder> failed_submit_holder_;
    int cell_width_ = 0;
    int cell_height_ = 0;
    math::Vector2<int> board_offset_{0, 0};
    std::string background_name_;
    std::weak_ptr<ImageRenderable> background_renderable_;
    std::vector<std::vector<std::weak_ptr<ImageRenderable>>> cell_renderables_;
    std::set<pipes::PipeNodePosition> turning_cells_;
    ControllerManager controllers_;
    RenderLayerList layers_;
    std::unique_ptr<talvo::kiln::PropertyControlHolder> holder_;
};

class PipesMiniGameSceneObject : public logic::BaseSceneObject {
public:
    PipesMiniGameSceneObject();
    explicit PipesMiniGameSceneObject(const std::string& name);
    ~PipesMiniGameSceneObject() override;

    // uint32 0, the name, the board, the complete byte.
    void save(talvo::io::OStream& stream) const override;
    // The same; a board outside the content limits fails the stream.
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    // Locks the scene's input and takes over the hint.
    void on_game_attached() override;
    // Gives both back and drops the control, the fades and the holders.
    void on_game_detached() override;

    // complete when every chain is connected, else the wrong-submit actions.
    void submit();
    // Shows the hint picture once the control exists; the hint costs the
    // direct hint's price either way.
    float hint_handler(const std::weak_ptr<logic::BaseSceneObject>& object);
    // Clamped to 0..20 each; every cell's "connectors" read again.
    void set_board_dimensions(const math::Dimensions2<int>& dimensions);
    // Exactly four integers set the cell's sides; anything else is ignored.
    void set_cell_connectors(const std::string& text, std::uint32_t x, std::uint32_t y);
    // At most 5 chains read from "target_" + k.
    void set_chain_count(int count);
    // The four piece pictures of the scene's resources and their turns.
    void load_pipe_images();

    const std::string& name() const noexcept { return name_; }
    // "root/scenes/" + scene + "/mini_games/" + name.
    std::string node_path() const;
    // The scene's property manager.
    std::string manager_id() const;
    pipes::PipesBoard& board() noexcept { return board_; }
    const pipes::PipesBoard& board() const noexcept { return board_; }
    const PipeImages& pipe_images() const noexcept { return pipe_images_; }
    const std::shared_ptr<PipesMiniGameControl>& control() const noexcept { return control_; }
    bool is_complete() const noexcept { return complete_; }
    bool is_loaded() const noexcept { return loaded_; }
    const std::shared_ptr<AlphaFaderImageRenderable>& fade_in() const noexcept { return fade_in_; }
    const std::shared_ptr<AlphaFaderImageRenderable>& fade_out() const noexcept { return fade_out_; }

private:
    void create_control();
    void reveal_control();
    void start_fade_out();
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> bind_list(const std::string& child, ActionPackets& list);
    void run(const ActionPackets& packets);

    std::string name_;
    bool complete_ = false;
    float hint_price_ = 1.0f;
    bool leave_ = false;
    bool loaded_ = false;
    bool start_pending_ = true;
    pipes::PipesBoard board_;
    PipeImages pipe_images_;
    std::shared_ptr<PipesMiniGameControl> control_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> board_holder_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> chains_holder_;
    std::shared_ptr<AlphaFaderImageRenderable> fade_in_;
    std::shared_ptr<AlphaFaderImageRenderable> fade_out_;
    std::vector<std::shared_ptr<talvo::kiln::KilnPropertyHolder>> cell_holders_;
    ActionPackets start_actions_;
    ActionPackets actions_;
    ActionPackets wrong_submit_actions_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> start_holder_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> actions_holder_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> wrong_submit_holder_;
};

} // namespace talvo::kiln_game::kv_engine
