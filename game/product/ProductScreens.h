#pragma once
// The product's application, screen system, session, game screen, interface
// panel and inventory panel: each creation slot makes the product's class, a
// new player gets the guide's profile object, the game music waits for a
// scene other than the scenario's first, the game-menu button sits on the
// game screen's control layer instead of sliding with the panel, and the
// inventory panel's cursor follows the hovered item and a lock button keeps
// the panel open.

#include <memory>
#include <string>

#include "game/engine/interface/InterfaceControl.h"
#include "game/engine/screen/KelvaneApp.h"
#include "game/engine/screen/KelvaneGameScreen.h"
#include "game/engine/screen/KelvaneScreenSystem.h"
#include "game/engine/session/KelvaneGameSession.h"
#include "game/world/inventory/Ambrith3InventoryControl.h"

namespace talvo::kiln {
class PropertyControlHolder;
}
namespace talvo::kiln_game::gui {
class ButtonWithSpots;
}

namespace talvo::kiln_game::orvelle {

class OVApp : public kv_engine::KVApp {
public:
    OVApp();
    ~OVApp() override;
    std::unique_ptr<gui::GameScreenSystem> create_screen_system() override;
};

class OVScreenSystem : public kv_engine::Ambrith3ScreenSystem {
public:
    explicit OVScreenSystem(Kiln::KilnAppBase& application);
    ~OVScreenSystem() override;
    std::shared_ptr<logic::BaseGameSession> create_session() override;
    std::shared_ptr<gui::BaseGameScreen> create_game_screen() override;
};

class OVGameSession : public kv_engine::Ambrith3GameSession {
public:
    using Ambrith3GameSession::Ambrith3GameSession;
    // The current player gets a "guide_unlocked_scenes" object unless it
    // has one; the engine's tutorial object is never made.
    void on_user_changed() override;
};

class OVGameScreen : public kv_engine::Ambrith3GameScreen {
public:
    explicit OVGameScreen(gui::GameScreenSystem& system);
    ~OVGameScreen() override;

    std::shared_ptr<kv_engine::BaseInterfaceControl> create_interface_control(logic::BaseGame* game) override;
    // The engine's condition, and a current scene that is not the
    // scenario's first.
    bool may_enter_game_music() const override;
};

// "root/gui/interface/menu", with "_wide" on a wide screen.
std::string interface_menu_path();

class OVInterfaceControl : public kv_engine::InterfaceControl {
public:
    OVInterfaceControl();
    ~OVInterfaceControl() override;

    // A 3-D animation button on interface_menu_path, with the hand cursor,
    // animated state changes and the "game_menu" button sounds.
    std::shared_ptr<kv_engine::SpotsButtonFace> create_game_menu_button() override;

protected:
    // "attach_control" at control layer 1 with order 2, through the game.
    void add_interface_control(talvo::kiln::Control& control) override;
};

// The inventory panel with a lock button that keeps it open. The lock
// state lives in the inventory (OVInventoryGameObject), so a panel made
// again shows it.
class OVInventoryControl : public kv_engine::Ambrith3InventoryControl {
public:
    explicit OVInventoryControl(kv_engine::InventoryGameObject* inventory);
    ~OVInventoryControl() override;

    // Locked: only over a slot that holds an item; else the engine's answer.
    bool is_cursor_inside() const override;
    // Over an item the inventory's text cursor of the item; over none
    // "normal", unless the panel is locked (it keeps the last cursor).
    void on_hovered_item_changed(const std::shared_ptr<kv_engine::InventorySlotGameObject>& item) override;

    // Checked: unlocks the panel; else locks it. Then flips the check.
    void on_lock_clicked();
    const std::shared_ptr<gui::ButtonWithSpots>& lock_button() const noexcept { return lock_button_; }

private:
    bool panel_locked() const;

    std::shared_ptr<gui::ButtonWithSpots> lock_button_;
    std::shared_ptr<talvo::kiln::PropertyControlHolder> lock_holder_;
};

} // namespace talvo::kiln_game::orvelle
