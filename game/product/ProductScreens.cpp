#include "game/product/ProductScreens.h"

#include "game/engine/GuideUnlockedScenesProfileObject.h"
#include "game/engine/KelvaneGame.h"
#include "game/engine/KelvaneGameScenario.h"
#include "game/engine/inventory/InventoryGameObject.h"
#include "game/engine/inventory/InventorySlotGameObject.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/User.h"

namespace talvo::kiln_game::orvelle {

OVApp::OVApp() = default;
OVApp::~OVApp() = default;

std::unique_ptr<gui::GameScreenSystem> OVApp::create_screen_system() { return std::make_unique<OVScreenSystem>(*this); }

OVScreenSystem::OVScreenSystem(Kiln::KilnAppBase& application) : Ambrith3ScreenSystem(application) {}
OVScreenSystem::~OVScreenSystem() = default;

std::shared_ptr<logic::BaseGameSession> OVScreenSystem::create_session()
{
    return std::make_shared<OVGameSession>(kv_engine::make_music_playlist(), kv_engine::make_high_score_table());
}

std::shared_ptr<gui::BaseGameScreen> OVScreenSystem::create_game_screen() { return std::make_shared<OVGameScreen>(*this); }

void OVGameSession::on_user_changed()
{
    if (user())
        user()->add_profile_object(std::make_shared<kv_engine::GuideUnlockedScenesProfileObject>());
}

OVGameScreen::OVGameScreen(gui::GameScreenSystem& system) : Ambrith3GameScreen(system) {}
OVGameScreen::~OVGameScreen() = default;

std::shared_ptr<kv_engine::BaseInterfaceControl> OVGameScreen::create_interface_control(logic::BaseGame* game)
{
    auto control = std::make_shared<OVInterfaceControl>();
    control->attach(game);
    return control;
}

bool OVGameScreen::ready_for_music() const
{
    if (!Ambrith3GameScreen::ready_for_music())
        return false;
    const std::shared_ptr<logic::BaseGameSession> session = game_system().session();
    auto* game = session ? dynamic_cast<kv_engine::KelvaneGame*>(session->game().get()) : nullptr;
    if (!game || !game->current_base_scene() || !game->scenario())
        return false;
    return game->scenario()->scene_index(game->current_base_scene()->name()) != 0;
}

OVInterfaceControl::OVInterfaceControl() = default;
OVInterfaceControl::~OVInterfaceControl() = default;

void OVInterfaceControl::add_interface_control(talvo::kiln::Control& control)
{
    if (game_)
        logic::game_dispatcher(*game_).dispatch(logic::AttachControlAction(&control, 1, 2));
}

OVInventoryControl::OVInventoryControl(kv_engine::InventoryGameObject* inventory) : InventoryControl(inventory) {}
OVInventoryControl::~OVInventoryControl() = default;

void OVInventoryControl::on_hovered_item_changed(const std::shared_ptr<kv_engine::InventorySlotGameObject>& item)
{
    if (!inventory())
        return;
    ActionDispatcher& dispatcher = logic::game_object_dispatcher(*inventory());
    if (item)
        dispatcher.dispatch(logic::SetCursorAction("text(inventory, " + item->name() + ", normal)"));
    else
        dispatcher.dispatch(logic::SetCursorAction("normal"));
}

} // namespace talvo::kiln_game::orvelle
