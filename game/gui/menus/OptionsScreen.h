#pragma once
// The options popup: effect and music volumes and the custom cursor apply
// while the player changes them; full screen and wide screen apply on ok
// or Enter, which also stores all five options. Cancel or Escape puts the
// live changes back to the stored options.

#include <memory>

#include "game/gui/buttons/FaderPushScreenEffect.h"
#include "studio/kiln_gui/screens/BasicScreen.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class BasicSpot;
class ImageCheckButton;
class PropertyControlHolder;
class PropertySpotHolder;
class Slidebar;
class TextSpotProp;
} // namespace talvo::kiln

namespace talvo::kiln_game::gui {
class ButtonWithSpots;
class GameScreenSystem;
} // namespace talvo::kiln_game::gui

namespace talvo::kiln_game::kv_engine {

// What the options change outside the stored options; the application's
// by default, tests record.
class OptionsApplication {
public:
    virtual ~OptionsApplication();
    virtual bool windowed();
    virtual bool wide_screen();
    // The request for the 4:3 play area.
    virtual void set_wants_4x3_area(bool wants);
    virtual void switch_screen_mode(bool windowed);
    virtual void set_custom_cursors_enabled(bool enabled);
    virtual void set_sfx_volume(int percent);
    virtual void set_music_volume(int percent);
};
// The installed one; set returns the one before (null restores the default).
OptionsApplication& options_application();
OptionsApplication* set_options_application(OptionsApplication* application);

class OptionsScreen : public talvo::kiln::BasicScreen {
public:
    explicit OptionsScreen(gui::GameScreenSystem& system);
    ~OptionsScreen() override;

    void on_escape() override { cancel(); }
    void on_enter() override { apply(); }
    void draw(Kiln::Graphics* g) override;
    std::shared_ptr<talvo::kiln::ScreenEffect> create_push_effect() override { return push_effect_; }

    void apply();
    void cancel();
    bool is_changed() const;
    void on_sfx_changed(int percent);
    void on_music_changed(int percent);
    void on_custom_cursor_changed(bool checked);

    talvo::kiln::ImageCheckButton& full_screen_box() const { return *boxes_[0].button; }
    talvo::kiln::ImageCheckButton& wide_screen_box() const { return *boxes_[1].button; }
    talvo::kiln::ImageCheckButton& custom_cursor_box() const { return *boxes_[2].button; }
    talvo::kiln::Slidebar& sfx_slider() const { return *sliders_[0].slider; }
    talvo::kiln::Slidebar& music_slider() const { return *sliders_[1].slider; }

private:
    struct Box {
        std::shared_ptr<talvo::kiln::ImageCheckButton> button;
        std::unique_ptr<talvo::kiln::PropertyControlHolder> holder;
    };
    struct Slider {
        std::shared_ptr<talvo::kiln::Slidebar> slider;
        std::shared_ptr<talvo::kiln::BasicSpot> spot;
        std::unique_ptr<talvo::kiln::PropertySpotHolder> holder;
    };

    gui::GameScreenSystem& system_;
    std::shared_ptr<Kiln::Image> background_;
    std::unique_ptr<talvo::kiln::TextSpotProp> labels_[6];
    std::shared_ptr<gui::ButtonWithSpots> ok_;
    std::shared_ptr<gui::ButtonWithSpots> cancel_;
    Box boxes_[3];
    Slider sliders_[2];
    std::shared_ptr<gui::FaderPushScreenEffect> push_effect_;
};

} // namespace talvo::kiln_game::kv_engine
