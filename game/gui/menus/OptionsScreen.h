#pragma once
// The options popup: effect and music volumes and the custom cursor apply
// while the player changes them; full screen and wide screen apply on ok
// or Enter, which also stores all five options. Cancel or Escape puts the
// live changes back to the stored options. The options are one table of
// rows (option_rows in OptionsScreen.cpp); a new option is one more row.

#include <memory>
#include <string_view>
#include <vector>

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

struct OptionRow;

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

    // The control of an option by its node; throws std::logic_error for a
    // node no option of that control binds to.
    talvo::kiln::ImageCheckButton& check_box(std::string_view node) const;
    talvo::kiln::Slidebar& slider(std::string_view node) const;
    talvo::kiln::ImageCheckButton& full_screen_box() const { return check_box("full_screen"); }
    talvo::kiln::ImageCheckButton& wide_screen_box() const { return check_box("wide_screen"); }
    talvo::kiln::ImageCheckButton& custom_cursor_box() const { return check_box("custom_cursor"); }
    talvo::kiln::Slidebar& sfx_slider() const { return slider("sfx_volume"); }
    talvo::kiln::Slidebar& music_slider() const { return slider("music_volume"); }

private:
    struct Box {
        const OptionRow* row;
        const talvo::kiln::TextSpotProp* label;
        std::shared_ptr<talvo::kiln::ImageCheckButton> button;
        std::unique_ptr<talvo::kiln::PropertyControlHolder> holder;
    };
    struct Slider {
        const OptionRow* row;
        std::shared_ptr<talvo::kiln::Slidebar> slider;
        std::shared_ptr<talvo::kiln::BasicSpot> spot;
        std::unique_ptr<talvo::kiln::PropertySpotHolder> holder;
    };

    gui::GameScreenSystem& system_;
    std::shared_ptr<Kiln::Image> background_;
    // The title's, then each option's in the table's order.
    std::vector<std::unique_ptr<talvo::kiln::TextSpotProp>> labels_;
    std::shared_ptr<gui::ButtonWithSpots> ok_;
    std::shared_ptr<gui::ButtonWithSpots> cancel_;
    // In the table's order, boxes made before sliders.
    std::vector<Box> boxes_;
    std::vector<Slider> sliders_;
    std::shared_ptr<gui::FaderPushScreenEffect> push_effect_;
};

} // namespace talvo::kiln_game::kv_engine
