/*
 * Connects the product's classes from the application down to the inventory panel. The application
 * makes the screen system, which makes the session and the game screen; the game screen makes the
 * interface control and attaches it to the game. The inventory panel keeps no lock state of its
 * own apart from the button's check mark: it asks the inventory object, and the answer changes
 * both what counts as hovering and when the cursor is reset. Many steps tolerate a missing game,
 * session or inventory by doing nothing or falling back to the engine's behaviour.
 */
#include "game/product/ProductScreens.h"

#include "game/engine/session/GuideUnlockedScenesProfileObject.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/KelvaneGameScenario.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/User.h"
#include "game/product/ProductGame.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/common/InterfaceParts.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"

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
    // The base's version is not called. With no current user there is nothing to attach the
    // profile object to.
    if (user())
        user()->add_profile_object(std::make_shared<kv_engine::GuideUnlockedScenesProfileObject>());
}

OVGameScreen::OVGameScreen(gui::GameScreenSystem& system) : Ambrith3GameScreen(system) {}
OVGameScreen::~OVGameScreen() = default;

std::shared_ptr<kv_engine::BaseInterfaceControl> OVGameScreen::create_interface_control(logic::BaseGame* game)
{
    auto control = std::make_shared<OVInterfaceControl>();
    // Attached before it is returned, so the caller receives a control already bound to the game;
    // the pointer is passed on unchecked.
    control->attach(game);
    return control;
}

bool OVGameScreen::may_enter_game_music() const
{
    // The engine's answer comes first, and the checks below can only narrow it: they turn a yes
    // into a no, not the reverse.
    if (!Ambrith3GameScreen::may_enter_game_music())
        return false;
    const std::shared_ptr<logic::BaseGameSession> session = game_system().session();
    // A game of another type is treated like no game, because the cast then gives null.
    auto* game = session ? dynamic_cast<kv_engine::KelvaneGame*>(session->game().get()) : nullptr;
    if (!game || !game->current_base_scene() || !game->scenario())
        return false;
    // Scenes are looked up by name. The first scene has index 0 and gives false; the second, with
    // index 1, gives true.
    return game->scenario()->scene_index(game->current_base_scene()->name()) != 0;
}

std::string interface_menu_path()
{
    return std::string("root/gui/interface/menu") + (kv_engine::is_wide_screen() ? "_wide" : "");
}

namespace {

// A 3-D animation button behind the panel's face of a button: its rectangle
// and pictures come from its own node, so it takes no holder and no spots.
class AnimatedMenuButton : public kv_engine::SpotsButtonFace {
public:
    explicit AnimatedMenuButton(std::shared_ptr<talvo::kiln::Animation3dButtonProp> button) : button_(std::move(button)) {}
    talvo::kiln::Control& control() override { return *button_; }
    void set_click_handler(std::function<void()> handler) override { button_->set_click_handler(std::move(handler)); }
    void use_hand_cursor() override { button_->use_hand_cursor(); }
    void set_sound(const std::string& pattern) override { button_->set_sound(pattern); }
    // This and the two spot methods below accept their arguments and drop them, so code written
    // for spot buttons can set up this one unchanged.
    void set_property_holder(std::shared_ptr<talvo::kiln::RectanglePropertyHolderBase>) override {}
    void add_image_spot(const std::string&, const std::string&) override {}
    void add_text_spot(const std::wstring&, const std::string&, const std::string&) override {}
    math::Point2<int> spots_top_left() const override { return button_->position(); }
    math::Point2<int> spots_bottom_right() const override
    {
        // Far corner from position and size: a button at (100, 50) measuring 80 by 40 gives (180,
        // 90).
        const math::Point2<int> p = button_->position();
        const math::Dimensions2<int> d = button_->dimensions();
        return {p.x + d.width, p.y + d.height};
    }

private:
    std::shared_ptr<talvo::kiln::Animation3dButtonProp> button_;
};

} // namespace

OVInterfaceControl::OVInterfaceControl() = default;
OVInterfaceControl::~OVInterfaceControl() = default;

std::shared_ptr<kv_engine::SpotsButtonFace> OVInterfaceControl::create_game_menu_button()
{
    // Without a game this is an empty pointer; the button is still made, and its loaders are built
    // over nothing.
    const std::weak_ptr<GameResources> resources = game_ ? kv_engine::game_resources(*game_) : nullptr;
    auto button = std::make_shared<talvo::kiln::Animation3dButtonProp>(
        interface_menu_path(), gui::make_game_resources_a3d_loader(resources), talvo::kiln::common_property_manager_id);
    button->set_image_loader(gui::make_game_resources_kiln_image_loader(resources));
    button->use_hand_cursor();
    button->set_animated(true);
    button->set_sound(kv_engine::button_sound_pattern("game_menu"));
    return std::make_shared<AnimatedMenuButton>(std::move(button));
}

void OVInterfaceControl::add_interface_control(talvo::kiln::Control& control)
{
    // The action carries a raw pointer, so the control's owner must outlive the attachment. With
    // no game there is no dispatcher and the control is attached nowhere.
    if (game_)
        logic::game_dispatcher(*game_).dispatch(logic::AttachControlAction(&control, 1, 2));
}

OVInventoryControl::OVInventoryControl(kv_engine::InventoryGameObject* inventory) : Ambrith3InventoryControl(inventory)
{
    const std::string node = kv_engine::inventory_panel_path() + "/lock";
    lock_button_ = std::make_shared<gui::ButtonWithSpots>();
    lock_holder_ =
        std::make_shared<talvo::kiln::PropertyControlHolder>(*lock_button_, node, control_holder().property_manager_id());
    lock_button_->set_property_holder(lock_holder_);
    const std::shared_ptr<GameResources> resources =
        inventory && inventory->game() ? kv_engine::game_resources(*inventory->game()) : nullptr;
    const auto images = gui::make_game_resources_image_loader(resources);
    const std::string manager = control_holder().property_manager_id();
    // The last argument ties a picture to a check state: 1 for the checked picture, 2 for the
    // unchecked one. Swapping them would show the lock the wrong way round.
    lock_button_->add_spot(gui::make_image_button_spot(node + "/checked", manager, images), 1);
    lock_button_->add_spot(gui::make_image_button_spot(node + "/unchecked", manager, images), 2);
    lock_button_->set_click_handler([this] { on_lock_clicked(); });
    // Needs both spots in place, since the holder's size is the distance between their outer
    // corners.
    if (kv_engine::design_mode()) {
        const math::Point2<int> top_left = lock_button_->spots_top_left();
        const math::Point2<int> bottom_right = lock_button_->spots_bottom_right();
        lock_holder_->set_dimensions({bottom_right.x - top_left.x, bottom_right.y - top_left.y});
    }
    // on_lock_clicked() decides by the check mark and not by the lock count, so the two have to
    // agree from the start.
    lock_button_->set_checked(panel_locked());
    add_control(lock_button_.get());
}

OVInventoryControl::~OVInventoryControl()
{
    // The holder was made over *lock_button_, so the panel lets go of it before the button.
    lock_holder_.reset();
    lock_button_.reset();
}

bool OVInventoryControl::panel_locked() const
{
    // A null inventory or one of another class counts as unlocked, which leaves the engine's
    // behaviour in force.
    const auto* own = dynamic_cast<const OVInventoryGameObject*>(inventory());
    return own && own->panel_locked();
}

bool OVInventoryControl::is_cursor_inside() const
{
    if (!panel_locked())
        return Ambrith3InventoryControl::is_cursor_inside();
    // inside() and absolute_position() are called through a non-const reference, hence the cast in
    // this const method.
    auto& self = const_cast<OVInventoryControl&>(*this);
    const math::Point2<int> cursor = last_cursor_position();
    if (!self.inside(cursor))
        return false;
    // place_at() takes panel coordinates: a cursor at (500, 700) over a panel at (400, 650)
    // becomes (100, 50). With three slots, results 0 to 2 count as inside, while 3 or a negative
    // result does not. inventory() cannot be null here, because panel_locked() was true.
    const int slot = place_at(cursor - self.absolute_position());
    return slot >= 0 && static_cast<std::size_t>(slot) < inventory()->slots_count();
}

void OVInventoryControl::on_hovered_item_changed(const std::shared_ptr<kv_engine::InventorySlotGameObject>& item)
{
    // The null check guards the dereference below. An item named "key" gives "text(inventory, key,
    // normal)".
    if (!inventory() || (!item && panel_locked()))
        return;
    ActionDispatcher& dispatcher = logic::game_object_dispatcher(*inventory());
    if (item)
        dispatcher.dispatch(logic::SetCursorAction("text(inventory, " + item->name() + ", normal)"));
    else
        dispatcher.dispatch(logic::SetCursorAction("normal"));
}

void OVInventoryControl::on_lock_clicked()
{
    auto* own = dynamic_cast<OVInventoryGameObject*>(inventory());
    if (!own)
        return;
    // The mark still shows the state before the click. Starting unchecked, the first click locks
    // and checks, the next unlocks and unchecks; flipping before this test would reverse both.
    // With an inventory of another class the method has already returned, so the mark stays as it
    // was.
    if (lock_button_->checked())
        own->unlock_panel();
    else
        own->lock_panel();
    lock_button_->set_checked(!lock_button_->checked());
}

} // namespace talvo::kiln_game::orvelle
