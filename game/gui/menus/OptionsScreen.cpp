#include "game/gui/menus/OptionsScreen.h"

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/gui/menus/WindowButton.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigOptions.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/FileLayout.h"
#include "game/logic/GameResources.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/BasicSpot.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/ImageCheckButton.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "studio/kiln_gui/controls/Slidebar.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "studio/kiln_gui/controls/TextSpotProp.h"

namespace talvo::kiln_game::kv_engine {

// The application's side. ----------------------------------------------------------

OptionsApplication::~OptionsApplication() = default;

bool OptionsApplication::windowed()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return !app || app->mWindowed;
}

bool OptionsApplication::wide_screen() { return is_wide_screen(); }

void OptionsApplication::set_wants_4x3_area(bool wants)
{
    // Takes effect when the window is next made (the screen mode switch).
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        app->mUseNarrowSize = wants;
}

void OptionsApplication::switch_screen_mode(bool windowed)
{
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        app->SwitchScreenMode(windowed, true, true);
}

void OptionsApplication::set_custom_cursors_enabled(bool enabled)
{
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp()) {
        app->mCustomCursorChanged = app->mCustomCursorsEnabled != enabled;
        app->mCustomCursorsEnabled = enabled;
    }
}

void OptionsApplication::set_sfx_volume(int percent) { talvo::kiln::set_sfx_volume(percent); }

void OptionsApplication::set_music_volume(int percent) { talvo::kiln::set_music_volume(percent); }

namespace {

OptionsApplication*& installed_application()
{
    static OptionsApplication* installed = nullptr;
    return installed;
}

const std::string options_node = "root/gui/options";

} // namespace

OptionsApplication& options_application()
{
    static OptionsApplication platform_application;
    return installed_application() ? *installed_application() : platform_application;
}

OptionsApplication* set_options_application(OptionsApplication* application)
{
    OptionsApplication* before = installed_application();
    installed_application() = application;
    return before;
}

// The screen. -----------------------------------------------------------------------

OptionsScreen::OptionsScreen(gui::GameScreenSystem& system) : talvo::kiln::BasicScreen(), system_(system)
{
    const std::shared_ptr<GameResources> resources =
        system.session() ? system.session()->game_resources() : std::shared_ptr<GameResources>();
    static const char* const label_names[6][2] = {{"title", "title"},
                                                  {"sfx_text", "sfx"},
                                                  {"music_text", "music"},
                                                  {"full_screen_text", "full_screen"},
                                                  {"wide_screen_text", "wide_screen"},
                                                  {"custom_cursor_text", "custom_cursor"}};
    for (int i = 0; i < 6; ++i)
        labels_[i] = std::make_unique<talvo::kiln::TextSpotProp>(
            &control(), options_node + "/" + label_names[i][0], gui::make_game_resources_font_loader(resources),
            std::string("root/screens/options/@") + label_names[i][1], talvo::kiln::common_property_manager_id,
            talvo::kiln::lang_property_manager_id);
    ok_ = gui::make_window_button(options_node + "/ok", "ok", resources, &control());
    cancel_ = gui::make_window_button(options_node + "/cancel", "cancel", resources, &control());
    push_effect_ = std::make_shared<gui::FaderPushScreenEffect>(this, &system, 0.25f);
    auto image = [&](const std::string& name) { return resources ? resources->image(name) : nullptr; };
    background_ = image("options/background");
    if (background_)
        control().set_dimensions({background_->GetWidth(), background_->GetHeight()});
    const auto normal = image("buttons/checkbox_normal");
    const auto active = image("buttons/checkbox_active");
    const auto checked_normal = image("buttons/checkbox_checked_normal");
    const auto checked_active = image("buttons/checkbox_checked_active");
    static const char* const box_nodes[3] = {"full_screen", "wide_screen", "custom_cursor"};
    const std::string checkbox_sound = sounds_folder() + "/options_checkbox_%state%";
    for (int i = 0; i < 3; ++i) {
        Box& box = boxes_[i];
        box.button = std::make_shared<talvo::kiln::ImageCheckButton>(&control(), "");
        box.button->set_normal_image(normal);
        box.button->set_active_image(active);
        box.button->set_selected_image(checked_active);
        box.button->set_checked_normal_image(checked_normal);
        box.button->set_checked_active_image(checked_active);
        box.button->set_checked_selected_image(active);
        box.button->set_sound(checkbox_sound);
        if (i == 2)
            box.button->set_check_callback([this](bool checked) { on_custom_cursor_changed(checked); });
        box.holder = std::make_unique<talvo::kiln::PropertyControlHolder>(
            *box.button, options_node + "/" + box_nodes[i], std::string(talvo::kiln::common_property_manager_id));
        if (normal)
            box.holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    }
    OptionsApplication& app = options_application();
    set_full_screen_option(!app.windowed());
    set_wide_screen_option(app.wide_screen());
    full_screen_box().set_checked(full_screen_option());
    wide_screen_box().set_checked(wide_screen_option());
    custom_cursor_box().set_checked(custom_cursor_option());
    static const char* const slider_nodes[2] = {"sfx_volume", "music_volume"};
    for (int i = 0; i < 2; ++i) {
        Slider& slider = sliders_[i];
        slider.slider = std::make_shared<talvo::kiln::Slidebar>(control().widget(), nullptr, image("options/slider"));
        slider.spot = std::make_shared<talvo::kiln::BasicSpot>();
        slider.holder = std::make_unique<talvo::kiln::PropertySpotHolder>(
            slider.spot.get(), &control(), options_node + "/" + slider_nodes[i], talvo::kiln::common_property_manager_id);
        Kiln::Slider* widget = slider.slider.get();
        talvo::properties::get_position(*slider.holder, "position", {0, 0},
                                        talvo::kiln::make_point_value_updater([widget](const math::Point2<int>& p) {
                                            widget->Resize(p.x, p.y, widget->width, widget->height);
                                        }));
        talvo::properties::get_dimensions(
            *slider.holder, "dimensions", {50, 50},
            talvo::kiln::make_dimensions_value_updater(
                [widget](const math::Dimensions2<int>& d) { widget->Resize(widget->x, widget->y, d.width, d.height); }));
    }
    sfx_slider().set_value(static_cast<float>(sfx_volume_option()) / 100.0f);
    music_slider().set_value(static_cast<float>(music_volume_option()) / 100.0f);
    sfx_slider().set_change_callback([this](int percent) { on_sfx_changed(percent); });
    music_slider().set_change_callback([this](int percent) { on_music_changed(percent); });
    ok_->set_click_handler([this] { apply(); });
    cancel_->set_click_handler([this] { cancel(); });
    if (!labels_[4]->spot() || !labels_[4]->spot()->font())
        wide_screen_box().set_visible(false);
    control().set_heatmap_names("menu", "options");
}

OptionsScreen::~OptionsScreen()
{
    for (Slider& slider : sliders_)
        slider.holder.reset();
    for (Box& box : boxes_)
        box.holder.reset();
    for (auto& label : labels_)
        label.reset();
}

void OptionsScreen::on_sfx_changed(int percent) { options_application().set_sfx_volume(percent); }

void OptionsScreen::on_music_changed(int percent) { options_application().set_music_volume(percent); }

void OptionsScreen::on_custom_cursor_changed(bool checked) { options_application().set_custom_cursors_enabled(checked); }

bool OptionsScreen::is_changed() const
{
    return full_screen_box().checked() != full_screen_option() || wide_screen_box().checked() != wide_screen_option() ||
           custom_cursor_box().checked() != custom_cursor_option() ||
           static_cast<unsigned>(sfx_slider().percent()) != sfx_volume_option() ||
           static_cast<unsigned>(music_slider().percent()) != music_volume_option();
}

void OptionsScreen::apply()
{
    if (is_changed()) {
        set_wide_screen_option(wide_screen_box().checked());
        set_full_screen_option(full_screen_box().checked());
        set_custom_cursor_option(custom_cursor_box().checked());
        set_sfx_volume_option(static_cast<unsigned>(sfx_slider().percent()));
        set_music_volume_option(static_cast<unsigned>(music_slider().percent()));
        OptionsApplication& app = options_application();
        app.set_wants_4x3_area(!wide_screen_option());
        if (app.wide_screen() != wide_screen_option() || app.windowed() == full_screen_option())
            app.switch_screen_mode(!full_screen_option());
        app.set_custom_cursors_enabled(custom_cursor_option());
    }
    system_.pop();
}

void OptionsScreen::cancel()
{
    OptionsApplication& app = options_application();
    app.set_sfx_volume(static_cast<int>(sfx_volume_option()));
    app.set_music_volume(static_cast<int>(music_volume_option()));
    app.set_custom_cursors_enabled(custom_cursor_option());
    system_.pop();
}

void OptionsScreen::draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    for (auto& label : labels_)
        if (label->spot())
            label->spot()->draw(g);
}

} // namespace talvo::kiln_game::kv_engine
