#pragma once
// The interface panel of the game screen: the strip with the background
// picture and the game-menu button, which lies in control layer 1 with the
// buttons and panels of the game objects. It slides the whole layer out of
// view and back on "hide_interface" and "show_interface", or switches it at
// once.

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/ControlVisibilityChangeEffect.h"
#include "talvo/math/Vector2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class BaseGame;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class SpotsButtonFace;

// The slide of a control layer: a picture of the layer taken as the change
// begins, drawn moving down out of view (hiding) or up into place
// (showing) at pps pixels a second over distance pixels.
class ShowHideInterfaceEffect : public talvo::kiln::ControlVisibilityChangeEffect {
public:
    ShowHideInterfaceEffect(float pps, float distance) : pps_(pps), distance_(distance) {}

    // The picture is taken before the flags are set, so that the layer
    // draws itself into it (showing has made it visible already).
    void prepare(bool showing) override;
    void update(float seconds) override;
    bool finished() override { return progress_ >= distance_; }
    void draw(Kiln::Graphics* g) override;

    float pps() const noexcept { return pps_; }
    float distance() const noexcept { return distance_; }
    float progress() const noexcept { return progress_; }
    // The picture's top: distance - progress while showing, progress while
    // hiding, rounded half away from zero.
    int offset() const;
    const std::shared_ptr<Kiln::Image>& snapshot() const noexcept { return snapshot_; }

private:
    std::shared_ptr<Kiln::Image> snapshot_;
    float pps_;
    float distance_;
    float progress_ = 0.0f;
};

// The panel bound to a game (not owned; null while unbound).
class BaseInterfaceControl : public talvo::kiln::Control {
public:
    // Stores the game and builds the content.
    void attach(logic::BaseGame* game);
    logic::BaseGame* game() const noexcept { return game_; }
    virtual void create() = 0;

protected:
    logic::BaseGame* game_ = nullptr;
};

class InterfaceControl : public BaseInterfaceControl {
public:
    // Reads "background" and "background_offset" of "root/gui/interface"
    // ("_wide" on a wide screen) and follows their edits.
    InterfaceControl();
    ~InterfaceControl() override;

    // The background is looked up again at the next draw; the game-menu
    // button and the listener are made anew (dropped without a game), and an
    // intermediate game's interface counter is replayed.
    void create() override;
    // The engine's button: image and text spots of "root/gui/interface/menu"
    // ("_wide" on a wide screen), its rectangle kept there.
    virtual std::shared_ptr<SpotsButtonFace> create_game_menu_button();
    virtual void add_interface_control(talvo::kiln::Control& control);
    // Reads "show_hide_distance" (768) and "show_hide_pps" (1024).
    virtual std::shared_ptr<ShowHideInterfaceEffect> create_show_hide_effect();

    // Draws the background at its offset, looking it up while it is missing.
    void on_draw(Kiln::Graphics* g) override;

    // The "custom_action" listener: "show_interface" and "hide_interface"
    // with "instantly".
    void on_action(const logic::BaseAction& action);

    const std::string& background_name() const noexcept { return background_name_; }
    const math::Vector2<int>& background_offset() const noexcept { return background_offset_; }
    const std::shared_ptr<SpotsButtonFace>& game_menu_button() const noexcept { return game_menu_button_; }

private:
    std::shared_ptr<Kiln::Image> background_;
    std::string background_name_;
    math::Vector2<int> background_offset_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> property_holder_;
    std::shared_ptr<SpotsButtonFace> game_menu_button_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
