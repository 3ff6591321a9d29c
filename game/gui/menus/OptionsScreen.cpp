/*
 * Builds the options screen from a table of rows, previews some changes while the player makes
 * them, and stores or undoes them on ok or cancel. The constructor makes labels and controls from
 * the rows, first copying the application's real state into the stored options where a row asks
 * for it. Controls hold the pending values and the stored options stay as the reference until ok,
 * so is_changed() compares the two. Effects on the window, cursor and volumes go through
 * options_application(), which can be replaced by another object.
 */
#include "game/gui/menus/OptionsScreen.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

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

// Without an application the answer is true, so the full screen row then reads as off.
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

// Does nothing without an application; a 4:3 request must have been made before this call to count
// for the new window.
void OptionsApplication::switch_screen_mode(bool windowed)
{
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        app->SwitchScreenMode(windowed, true, true);
}

void OptionsApplication::set_custom_cursors_enabled(bool enabled)
{
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp()) {
        // The change flag compares with the old setting, so it has to be computed before the next
        // line overwrites that setting.
        app->mCustomCursorChanged = app->mCustomCursorsEnabled != enabled;
        app->mCustomCursorsEnabled = enabled;
    }
}

void OptionsApplication::set_sfx_volume(int percent) { talvo::kiln::set_sfx_volume(percent); }

void OptionsApplication::set_music_volume(int percent) { talvo::kiln::set_music_volume(percent); }

namespace {

// Returns a reference to the pointer, so the same function serves to read and to replace it. As a
// local static it is initialised at first use, whatever the order of other globals.
OptionsApplication*& installed_application()
{
    static OptionsApplication* installed = nullptr;
    return installed;
}

const std::string options_node = "root/gui/options";

} // namespace

// An installed object takes precedence; the platform one is the fallback and lives until the
// program ends.
OptionsApplication& options_application()
{
    static OptionsApplication platform_application;
    return installed_application() ? *installed_application() : platform_application;
}

// Null brings the platform application back. The earlier pointer is returned so a caller can
// restore it later. Ownership is not taken: the object must outlive its installation.
OptionsApplication* set_options_application(OptionsApplication* application)
{
    OptionsApplication* before = installed_application();
    installed_application() = application;
    return before;
}

// The options. ----------------------------------------------------------------------

// One option of the screen. Its control and label are made from the row, and
// its value is read, stored and put back through it.
struct OptionRow {
    // The kind decides which of the constructor's two loops makes the control, and so whether it
    // is found through check_box() or slider().
    enum class Control { check_box, slider };
    Control control;
    // The control's node and the label's below "root/gui/options"; the
    // label's text is "root/screens/options/@" followed by text.
    const char* node;
    // The label has its own node because it is placed separately from the control.
    const char* label_node;
    const char* text;
    // The stored option (ConfigOptions.h): a box's 0 or 1, a slider's
    // percent.
    unsigned (*read)();
    // Must store what read() later returns for the same value, since is_changed() compares the
    // control with read(). Plain function pointers keep the table constexpr, so the lambdas in it
    // capture nothing.
    void (*write)(unsigned value);
    // The value the application is in, stored when the screen opens; null
    // when the stored option leads.
    unsigned (*in_use)() = nullptr;
    // What a change does while the player makes it; cancel calls it again
    // with the stored value. Null when a change waits for ok.
    void (*live)(unsigned value) = nullptr;
    // What ok does once it stored a change of any option; an effect that
    // several rows name runs once.
    void (*confirmed)() = nullptr;
    // The control is hidden when its label has no font.
    bool needs_label_font = false;
};

namespace {

// The application is looked up at each call, so one installed after the screen was built still
// receives the change.
void live_sfx_volume(unsigned percent) { options_application().set_sfx_volume(static_cast<int>(percent)); }

void live_music_volume(unsigned percent) { options_application().set_music_volume(static_cast<int>(percent)); }

void live_custom_cursor(unsigned on) { options_application().set_custom_cursors_enabled(on != 0); }

// The 4:3 request first, since the mode switch applies it.
void apply_screen_mode()
{
    OptionsApplication& app = options_application();
    app.set_wants_4x3_area(!wide_screen_option());
    // The second test uses opposite meanings: windowed() equal to full_screen_option() is a
    // mismatch. Windowed with full screen stored gives true == true and switches with false;
    // windowed with full screen not stored gives true == false and leaves the window as it is. A
    // window that already matches both options is not remade.
    if (app.wide_screen() != wide_screen_option() || app.windowed() == full_screen_option())
        app.switch_screen_mode(!full_screen_option());
}

// Takes the value from the stored option, so it must run after the rows were written.
void apply_custom_cursor() { live_custom_cursor(custom_cursor_option()); }

// The options in the order of their labels.
constexpr OptionRow option_rows[] = {
    {.control = OptionRow::Control::slider,
     .node = "sfx_volume",
     .label_node = "sfx_text",
     .text = "sfx",
     .read = sfx_volume_option,
     .write = set_sfx_volume_option,
     .live = live_sfx_volume},
    {.control = OptionRow::Control::slider,
     .node = "music_volume",
     .label_node = "music_text",
     .text = "music",
     .read = music_volume_option,
     .write = set_music_volume_option,
     .live = live_music_volume},
    {.control = OptionRow::Control::check_box,
     .node = "full_screen",
     .label_node = "full_screen_text",
     .text = "full_screen",
     .read = [] { return static_cast<unsigned>(full_screen_option()); },
     .write = [](unsigned on) { set_full_screen_option(on != 0); },
     .in_use = [] { return static_cast<unsigned>(!options_application().windowed()); },
     .confirmed = apply_screen_mode},
    {.control = OptionRow::Control::check_box,
     .node = "wide_screen",
     .label_node = "wide_screen_text",
     .text = "wide_screen",
     .read = [] { return static_cast<unsigned>(wide_screen_option()); },
     .write = [](unsigned on) { set_wide_screen_option(on != 0); },
     .in_use = [] { return static_cast<unsigned>(options_application().wide_screen()); },
     .confirmed = apply_screen_mode,
     .needs_label_font = true},
    {.control = OptionRow::Control::check_box,
     .node = "custom_cursor",
     .label_node = "custom_cursor_text",
     .text = "custom_cursor",
     .read = [] { return static_cast<unsigned>(custom_cursor_option()); },
     .write = [](unsigned on) { set_custom_cursor_option(on != 0); },
     .live = live_custom_cursor,
     .confirmed = apply_custom_cursor},
};

} // namespace

// The screen. -----------------------------------------------------------------------

OptionsScreen::OptionsScreen(gui::GameScreenSystem& system) : talvo::kiln::BasicScreen(), system_(system)
{
    // Without a session the pointer is null and the image lookups below give null pictures.
    const std::shared_ptr<GameResources> resources =
        system.session() ? system.session()->game_resources() : std::shared_ptr<GameResources>();
    // labels_ owns the label; the returned raw pointer stays valid as the vector grows, because
    // the label itself lives on the heap.
    auto make_label = [&](const char* node, const char* text) {
        labels_.push_back(std::make_unique<talvo::kiln::TextSpotProp>(
            &control(), options_node + "/" + node, gui::make_game_resources_font_loader(resources),
            std::string("root/screens/options/@") + text, talvo::kiln::common_property_manager_id,
            talvo::kiln::lang_property_manager_id));
        return labels_.back().get();
    };
    // The title belongs to no option, so it is made apart from the row labels and its pointer is
    // not kept.
    make_label("title", "title");
    // Indexed like option_rows, so a check box finds its own label by the row's index although
    // sliders are skipped in that loop.
    const talvo::kiln::TextSpotProp* row_labels[std::size(option_rows)];
    for (std::size_t i = 0; i < std::size(option_rows); ++i)
        row_labels[i] = make_label(option_rows[i].label_node, option_rows[i].text);
    ok_ = gui::make_window_button(options_node + "/ok", "ok", resources, &control());
    cancel_ = gui::make_window_button(options_node + "/cancel", "cancel", resources, &control());
    push_effect_ = std::make_shared<gui::FaderPushScreenEffect>(this, &system, 0.25f);
    auto image = [&](const std::string& name) { return resources ? resources->image(name) : nullptr; };
    background_ = image("options/background");
    // The screen takes the size of its background; without the picture its dimensions are not set
    // here.
    if (background_)
        control().set_dimensions({background_->GetWidth(), background_->GetHeight()});
    const auto normal = image("buttons/checkbox_normal");
    const auto active = image("buttons/checkbox_active");
    const auto checked_normal = image("buttons/checkbox_checked_normal");
    const auto checked_active = image("buttons/checkbox_checked_active");
    const std::string checkbox_sound = sounds_folder() + "/options_checkbox_%state%";
    for (std::size_t i = 0; i < std::size(option_rows); ++i) {
        const OptionRow& row = option_rows[i];
        if (row.control != OptionRow::Control::check_box)
            continue;
        Box& box = boxes_.emplace_back(Box{&row, row_labels[i], nullptr, nullptr});
        box.button = std::make_shared<talvo::kiln::ImageCheckButton>(&control(), "");
        box.button->set_normal_image(normal);
        box.button->set_active_image(active);
        // The two selected pictures are crossed: an unchecked box uses the checked picture and a
        // checked box, below, the unchecked one, showing the state it would change to.
        box.button->set_selected_image(checked_active);
        box.button->set_checked_normal_image(checked_normal);
        box.button->set_checked_active_image(checked_active);
        box.button->set_checked_selected_image(active);
        box.button->set_sound(checkbox_sound);
        // Rows without a live effect get no callback; their change waits in the box until ok. The
        // function pointer is copied into the callback, so it does not depend on the loop's
        // reference.
        if (row.live)
            box.button->set_check_callback([live = row.live](bool checked) { live(checked); });
        box.holder = std::make_unique<talvo::kiln::PropertyControlHolder>(
            *box.button, options_node + "/" + row.node, std::string(talvo::kiln::common_property_manager_id));
        if (normal)
            box.holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    }
    // Has to come before the controls are filled. If full screen is stored as 1 but the
    // application runs in a window, 0 is stored now and the box opens unchecked. This write
    // happens on opening and cancel does not take it back.
    for (const OptionRow& row : option_rows)
        if (row.in_use)
            row.write(row.in_use());
    for (Box& box : boxes_)
        box.button->set_checked(box.row->read() != 0);
    for (const OptionRow& row : option_rows) {
        if (row.control != OptionRow::Control::slider)
            continue;
        Slider& slider = sliders_.emplace_back(Slider{&row, nullptr, nullptr, nullptr});
        slider.slider = std::make_shared<talvo::kiln::Slidebar>(control().widget(), nullptr, image("options/slider"));
        slider.spot = std::make_shared<talvo::kiln::BasicSpot>();
        slider.holder = std::make_unique<talvo::kiln::PropertySpotHolder>(
            slider.spot.get(), &control(), options_node + "/" + row.node, talvo::kiln::common_property_manager_id);
        Kiln::Slider* widget = slider.slider.get();
        // Position and size arrive as separate properties, so each updater passes on the widget's
        // current other half and neither undoes the other. Both hold a raw pointer to the slider,
        // which must therefore outlive the holder.
        talvo::properties::get_position(*slider.holder, "position", {0, 0},
                                        talvo::kiln::make_point_value_updater([widget](const math::Point2<int>& p) {
                                            widget->Resize(p.x, p.y, widget->width, widget->height);
                                        }));
        talvo::properties::get_dimensions(
            *slider.holder, "dimensions", {50, 50},
            talvo::kiln::make_dimensions_value_updater(
                [widget](const math::Dimensions2<int>& d) { widget->Resize(widget->x, widget->y, d.width, d.height); }));
    }
    // The slider works in 0..1 and the option in percent: 85 becomes 0.85. Setting it before the
    // callbacks are attached keeps the opening of the screen from triggering the live effect.
    for (Slider& slider : sliders_)
        slider.slider->set_value(static_cast<float>(slider.row->read()) / 100.0f);
    for (Slider& slider : sliders_)
        if (slider.row->live)
            slider.slider->set_change_callback(
                [live = slider.row->live](int percent) { live(static_cast<unsigned>(percent)); });
    ok_->set_click_handler([this] { apply(); });
    cancel_->set_click_handler([this] { cancel(); });
    // A hidden box stays in boxes_, so it still takes part in is_changed() and apply() with the
    // value it opened with.
    for (Box& box : boxes_)
        if (box.row->needs_label_font && (!box.label->spot() || !box.label->spot()->font()))
            box.button->set_visible(false);
    control().set_heatmap_names("menu", "options");
}

// Property holders go before the sliders, spots and buttons that their updaters write to, and
// labels go while the control they were made on still exists. Member destruction alone would tie
// this to the order of declaration.
OptionsScreen::~OptionsScreen()
{
    for (Slider& slider : sliders_)
        slider.holder.reset();
    for (Box& box : boxes_)
        box.holder.reset();
    for (auto& label : labels_)
        label.reset();
}

// The node is compared by its characters with the row's node, such as "full_screen". A slider's
// node is not found here and throws like an unknown one.
talvo::kiln::ImageCheckButton& OptionsScreen::check_box(std::string_view node) const
{
    for (const Box& box : boxes_)
        if (box.row->node == node)
            return *box.button;
    throw std::logic_error("The options have no check box \"" + std::string(node) + "\"");
}

// Takes the nodes "sfx_volume" and "music_volume"; anything else is a mistake of the caller and
// throws.
talvo::kiln::Slidebar& OptionsScreen::slider(std::string_view node) const
{
    for (const Slider& slider : sliders_)
        if (slider.row->node == node)
            return *slider.slider;
    throw std::logic_error("The options have no slider \"" + std::string(node) + "\"");
}

// Does what moving the slider does through its callback: the volume changes at once, but neither
// the slider nor the stored option does.
void OptionsScreen::on_sfx_changed(int percent) { live_sfx_volume(static_cast<unsigned>(percent)); }

void OptionsScreen::on_music_changed(int percent) { live_music_volume(static_cast<unsigned>(percent)); }

void OptionsScreen::on_custom_cursor_changed(bool checked) { live_custom_cursor(checked); }

// Boxes before sliders, as they were made.
bool OptionsScreen::is_changed() const
{
    // A live effect does not write the option, so a change already heard or seen still counts. A
    // control moved and put back to its stored value does not.
    for (const Box& box : boxes_)
        if (static_cast<unsigned>(box.button->checked()) != box.row->read())
            return true;
    for (const Slider& slider : sliders_)
        if (static_cast<unsigned>(slider.slider->percent()) != slider.row->read())
            return true;
    return false;
}

// With nothing changed, no option is written and no confirmed effect runs; the screen just closes.
void OptionsScreen::apply()
{
    if (is_changed()) {
        // Every row is stored before the first effect runs, because apply_screen_mode() reads both
        // the full screen and the wide screen option. Mixing the loops could switch the window
        // with one new and one old value.
        for (const Box& box : boxes_)
            box.row->write(box.button->checked());
        for (const Slider& slider : sliders_)
            slider.row->write(static_cast<unsigned>(slider.slider->percent()));
        std::vector<void (*)()> done;
        for (const OptionRow& row : option_rows) {
            // Full screen and wide screen name the same function, so the list of those already run
            // lets the window switch once. Effects follow the order of the table: the screen mode,
            // then the cursor.
            if (!row.confirmed || std::find(done.begin(), done.end(), row.confirmed) != done.end())
                continue;
            done.push_back(row.confirmed);
            row.confirmed();
        }
    }
    // The pop comes last, and no member is used after it.
    system_.pop();
}

void OptionsScreen::cancel()
{
    // Puts the previews back from the stored values: with 40 stored and the slider dragged to 80,
    // the volume returns to 40. Rows without a live effect need nothing, as their change never
    // left the control.
    for (const OptionRow& row : option_rows)
        if (row.live)
            row.live(row.read());
    system_.pop();
}

// Paints the background first so the labels lie over it. The buttons and sliders are not drawn
// here.
void OptionsScreen::draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    // A label may have no spot, and is then skipped.
    for (auto& label : labels_)
        if (label->spot())
            label->spot()->draw(g);
}

} // namespace talvo::kiln_game::kv_engine
