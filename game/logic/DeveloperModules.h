#pragma once
// The developer modules beside the game in design mode, each loaded by name
// on first use: the actions debugger ("actions_debugger"), a window listing
// the action packets the scenes run, and the editor dialogs
// ("mfc_extentions"), which edit the game conditions and ask for a line of
// text. A holder exists only when design mode is on and its module loaded;
// every user skips its calls otherwise. A failed load is not tried again.

#include <memory>
#include <string>
#include <vector>

#include "platform/win/win_types.h"
#include "studio/kiln/NamedProperties.h"

namespace platform {
class module;
}

namespace talvo::kiln_game::actions_debugger {

// The program's side, as the module sees it.
class ActionsDebuggerCallbackInterface {
public:
    virtual ~ActionsDebuggerCallbackInterface() = default;
    // Selects the set of the id in the manager of the id in the property
    // window, when that window is shown. Zero-terminated texts.
    virtual void select_properties(const char* set_id, const char* manager_id) = 0;
    virtual platform::hwnd main_window() = 0;
    // The configuration switch "app/@save_window_pos".
    virtual bool save_window_pos() = 0;
};

// The module's window. The program never deletes it.
class ActionsDebuggerInterface {
public:
    // The callback object, or null to detach before the module is freed.
    virtual void set_callback(ActionsDebuggerCallbackInterface* callback) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // A packet that a scene runs; valid during the call.
    virtual void report_action(const NamedProperties* packet) = 0;
    // A packet parameter that steers execution rather than describes the
    // action.
    virtual void add_parameter_name(const std::string& name) = 0;
    virtual bool is_shown() = 0;

protected:
    ~ActionsDebuggerInterface() = default;
};

using ActionsDebuggerInterfaceEntry = ActionsDebuggerInterface* (*)();
inline constexpr const char* module_name = "actions_debugger";
inline constexpr const char* entry_name = "actions_debugger_interface";

} // namespace talvo::kiln_game::actions_debugger

namespace talvo::kiln_game::mfc_extentions {

// One state the game-conditions dialog edits. The kinds: "marks" (a local
// mark of the current scene), "global_marks", "global_inventory_items" (an
// item the player holds) and "object_visibility" (a scene object shown).
struct GameConditionEntry {
    bool state = false;
    std::string kind;
    std::string name;
};

class GameConditionsDialogCallbackInterface {
public:
    virtual ~GameConditionsDialogCallbackInterface() = default;
};

class GameConditionsDialogInterface {
public:
    virtual void set_callback(GameConditionsDialogCallbackInterface* callback) = 0;
    // Edits the states in place; true when confirmed.
    virtual bool edit(std::vector<GameConditionEntry>& entries) = 0;

protected:
    ~GameConditionsDialogInterface() = default;
};

class EnterTextDialogInterface {
public:
    // The proposed text in, the entered text out; true when confirmed.
    virtual bool edit(std::string* text) = 0;

protected:
    ~EnterTextDialogInterface() = default;
};

using GameConditionsDialogInterfaceEntry = GameConditionsDialogInterface* (*)();
using EnterTextDialogInterfaceEntry = EnterTextDialogInterface* (*)();
inline constexpr const char* module_name = "mfc_extentions";
inline constexpr const char* game_conditions_entry_name = "game_conditions_dialog_interface";
inline constexpr const char* enter_text_entry_name = "enter_text_dialog_interface";

} // namespace talvo::kiln_game::mfc_extentions

namespace talvo::kiln_game::kv_engine {

class ActionsDebuggerCallback : public actions_debugger::ActionsDebuggerCallbackInterface {
public:
    void select_properties(const char* set_id, const char* manager_id) override;
    platform::hwnd main_window() override;
    bool save_window_pos() override;
};

class ActionsDebugger {
public:
    // On the first call only, and only in design mode, makes the holder and
    // loads the module; null when that fails. Later calls give the result
    // of the first.
    static ActionsDebugger* instance();
    // Detaches from the module, frees it and deletes the holder; instance()
    // stays null.
    static void destroy();
    // As destroy, and the next instance() tries again (a new application).
    static void reset();

    // The packet parameters announced to the module at load.
    static const std::vector<std::string>& parameter_names();

    void show();
    void hide();
    bool is_shown();
    void report_action(const NamedProperties& packet);

    ActionsDebugger(const ActionsDebugger&) = delete;
    ActionsDebugger& operator=(const ActionsDebugger&) = delete;

private:
    ActionsDebugger();
    ~ActionsDebugger();
    bool load();

    std::unique_ptr<platform::module> module_;
    ActionsDebuggerCallback callback_;
    actions_debugger::ActionsDebuggerInterface* interface_ = nullptr;
};

class GameConditionsDialogCallback : public mfc_extentions::GameConditionsDialogCallbackInterface {};

class GameConditionsDialog {
public:
    // As ActionsDebugger::instance: the holder needs both dialogs.
    static GameConditionsDialog* instance();
    static void destroy();
    static void reset();

    // The dialogs' answers: true when confirmed.
    bool edit_conditions(std::vector<mfc_extentions::GameConditionEntry>& entries);
    bool enter_text(std::string& text);

    GameConditionsDialog(const GameConditionsDialog&) = delete;
    GameConditionsDialog& operator=(const GameConditionsDialog&) = delete;

private:
    GameConditionsDialog();
    ~GameConditionsDialog();
    bool load();

    std::unique_ptr<platform::module> module_;
    GameConditionsDialogCallback callback_;
    mfc_extentions::GameConditionsDialogInterface* conditions_ = nullptr;
    mfc_extentions::EnterTextDialogInterface* text_ = nullptr;
};

} // namespace talvo::kiln_game::kv_engine
