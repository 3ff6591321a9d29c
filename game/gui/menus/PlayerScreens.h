#pragma once
// The player screens: the list of stored players in name order, where one
// is selected, logged in, created through the new-player screen or
// deleted; and the new-player screen, which proposes the logged-on user's
// name and creates, saves and logs in the player.

#include <map>
#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "game/gui/buttons/FaderPushScreenEffect.h"
#include "game/logic/Users.h"
#include "studio/kiln_gui/screens/BasicScreen.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class BasicSpot;
class EditBox;
class KilnPropertyHolder;
class PropertySpotHolder;
class TextSpot;
class TextSpotProp;
} // namespace talvo::kiln

namespace talvo::kiln_game::gui {
class GameScreenSystem;
class StringPushButtonProp;
} // namespace talvo::kiln_game::gui

namespace talvo::kiln_game::kv_engine {

// The players of the engine's session; null for another session.
logic::Users* session_users(gui::GameScreenSystem& system);

// The first code points of the text that take at most max_units UTF-16
// units; a pair is never split.
std::wstring cut_to_utf16_units(const std::wstring& text, int max_units);

// The most characters the new player's name field takes ("max_chars" of
// its node; negative: no limit).
int player_name_chars();

// A player's name as a line of the player list shows it: cut to its first
// max_chars characters, as the name field cuts a typed one (a negative
// count keeps it whole).
std::wstring shown_player_name(const std::wstring& name, int max_chars);

// Whether two names would look alike in the player list: their shown names,
// as a text line reads them (its escapes), are equal but for letter case
// (ASCII, Latin-1 and the letters of code page 1251, as the list's fonts
// may draw one case for both) and blanks at the end, which draw nothing.
bool shown_alike(const std::wstring& a, const std::wstring& b, int max_chars);

class NewPlayerScreen;

class SelectPlayerScreen : public talvo::kiln::BasicScreen {
public:
    struct Slot {
        ~Slot();
        std::shared_ptr<talvo::kiln::TextSpot> spot;
        std::shared_ptr<talvo::kiln::PropertySpotHolder> holder;
    };
    class InputHandler;

    SelectPlayerScreen(gui::GameScreenSystem& system, bool use_push_effect);
    ~SelectPlayerScreen() override;

    void on_focus() override;
    void update() override;
    void draw(Kiln::Graphics* g) override;
    std::shared_ptr<talvo::kiln::ScreenEffect> create_push_effect() override;

    void on_cursor_move(const math::Point2<int>& point);
    void on_select_press(const math::Point2<int>& point);
    void on_double_click(const math::Point2<int>& point);
    void log_in();
    void create_player();
    void delete_player();
    void set_font(const std::string& name);
    void set_normal_color(const Kiln::Color& color);
    void set_background(const std::string& name);

    void update_slots(logic::Users* users);
    // The name of the first slot holding the point; empty for none.
    std::wstring slot_at(const math::Point2<int>& point) const;

    const std::map<std::wstring, std::shared_ptr<Slot>, logic::Utf16Less>& slots() const { return slots_; }
    const std::wstring& selected_name() const { return selected_; }
    const std::wstring& hovered_name() const { return hovered_; }
    const std::shared_ptr<NewPlayerScreen>& new_player_screen() const { return new_player_; }
    gui::StringPushButtonProp& ok_button() const { return *ok_; }
    gui::StringPushButtonProp& new_button() const { return *new_; }
    gui::StringPushButtonProp& delete_button() const { return *delete_; }
    // The colour a slot is drawn in.
    Kiln::Color slot_color(const std::wstring& name) const;

private:
    gui::GameScreenSystem& system_;
    bool use_push_effect_;
    std::unique_ptr<talvo::kiln::TextSpotProp> title_;
    std::map<std::wstring, std::shared_ptr<Slot>, logic::Utf16Less> slots_;
    std::wstring selected_;
    std::wstring hovered_;
    unsigned max_slots_ = 4;
    std::shared_ptr<Kiln::Font> font_;
    Kiln::Color normal_color_{255, 255, 255, 255};
    Kiln::Color selected_color_{0, 0, 0, 255};
    Kiln::Color hovered_color_{0, 0, 0, 255};
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> common_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> language_;
    // The new player's name field, whose limit cuts the shown names.
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> name_field_;
    int name_chars_ = 12;
    std::unique_ptr<gui::StringPushButtonProp> ok_;
    std::unique_ptr<gui::StringPushButtonProp> new_;
    std::unique_ptr<gui::StringPushButtonProp> delete_;
    std::shared_ptr<Kiln::Image> background_;
    std::shared_ptr<NewPlayerScreen> new_player_;
    std::shared_ptr<InputHandler> input_;
    std::shared_ptr<gui::FaderPushScreenEffect> push_effect_;
};

class NewPlayerScreen : public talvo::kiln::BasicScreen {
public:
    NewPlayerScreen(gui::GameScreenSystem& system, bool may_cancel);
    ~NewPlayerScreen() override;

    void on_focus() override;
    // Enables ok for a name that is not empty and not taken.
    void update() override;
    void on_escape() override;
    // Accepts, unless the name field has the keyboard focus: its own Enter
    // handler takes that key, and one key accepts once (a second accept
    // would ask again after a player the box dropped).
    void on_enter() override;
    void draw(Kiln::Graphics* g) override;
    std::shared_ptr<talvo::kiln::ScreenEffect> create_push_effect() override { return push_effect_; }

    // Creates and saves the player, makes it current and the last player
    // and pops the top screen. A player that cannot be saved is logged and
    // the box names the folder and the reason: Retry tries again; Cancel
    // drops the player (the name stays free) and, when this screen cannot
    // be cancelled (there is no player yet), quits the game.
    void accept();
    void on_text_entered(const std::wstring&) { accept(); }
    void set_font(const std::string& name);
    void set_edit_position(const math::Point2<int>& position);
    void set_edit_dimensions(const math::Dimensions2<int>& dimensions);

    talvo::kiln::EditBox& edit_box() const { return *edit_; }
    gui::StringPushButtonProp& ok_button() const { return *ok_; }
    gui::StringPushButtonProp& cancel_button() const { return *cancel_; }
    bool may_cancel() const { return may_cancel_; }
    // Whether a player's name would look like this one in the player list.
    bool name_taken(const std::wstring& name) const;

private:
    // Whether the player asks to try the save again.
    bool retry_after_failed_save(const talvo::kiln::WriteFailure& failure) const;

    gui::GameScreenSystem& system_;
    bool may_cancel_;
    std::shared_ptr<Kiln::Image> background_;
    std::shared_ptr<talvo::kiln::EditBox> edit_;
    std::shared_ptr<talvo::kiln::BasicSpot> edit_spot_;
    std::shared_ptr<talvo::kiln::PropertySpotHolder> edit_common_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> edit_language_;
    std::unique_ptr<talvo::kiln::TextSpotProp> title_;
    std::unique_ptr<gui::StringPushButtonProp> ok_;
    std::unique_ptr<gui::StringPushButtonProp> cancel_;
    std::shared_ptr<gui::FaderPushScreenEffect> push_effect_;
};

} // namespace talvo::kiln_game::kv_engine
