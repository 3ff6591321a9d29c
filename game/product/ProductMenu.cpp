/*
 * Supplies the menu's game and credits screen, and builds that screen completely in its
 * constructor. The constructor finds the game resources through the system's session, makes the
 * background and the exit button from them, and then adds both to the screen's control. Escape,
 * Enter and the exit button all end in close(), which asks the screen system to pop the screen.
 * Missing resources do not stop the construction: the loaders and the background accept an empty
 * pointer.
 */
#include "game/product/ProductMenu.h"

#include "framework/core/app/App.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/gui/buttons/FaderPushScreenEffect.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/GameResources.h"
#include "game/logic/RenderLayers.h"
#include "game/product/ProductGame.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"

namespace talvo::kiln_game::orvelle {

OVMainMenu::OVMainMenu(gui::GameScreenSystem& system) : KVMainMenu(system) {}
OVMainMenu::~OVMainMenu() = default;

std::shared_ptr<logic::BaseGame> OVMainMenu::create_game() { return std::make_shared<OVGame>(); }

void OVMainMenu::create_high_scores_button(talvo::kiln::Control&, ButtonRecord&) {}

std::shared_ptr<talvo::kiln::BasicScreen> OVMainMenu::create_credits_screen()
{
    gui::GameScreenSystem* system = gui::game_screen_system(*this);
    // A menu for which no screen system is found yields no credits screen; callers get null here,
    // since the screen needs a system by reference.
    if (!system)
        return nullptr;
    return std::make_shared<OVCreditsScreen>(*system);
}

// The credits' background: the animation "credits/background" when the game
// resources hold one, else the picture of that name (made even without one).
class OVCreditsScreen::BackgroundControl : public talvo::kiln::Control {
public:
    explicit BackgroundControl(const std::shared_ptr<GameResources>& resources)
    {
        const std::string name = "credits/background";
        // Null resources and a missing animation take the same path: the else branch makes an
        // ImageRenderable, with a null picture if there are no resources. So renderable_ is set in
        // either case, and animated_ turns true only when an animation was found.
        std::shared_ptr<kiln::a3d::Animation> animation = resources ? resources->animation(name) : nullptr;
        if (animation) {
            auto renderable = std::make_shared<Animation3DRenderable>();
            renderable->set_animation(std::move(animation));
            renderable_ = std::move(renderable);
            animated_ = true;
        } else {
            renderable_ = std::make_shared<ImageRenderable>(resources ? resources->image(name) : nullptr, 0);
        }
    }
    ~BackgroundControl() override = default;

    void on_update(float seconds) override
    {
        if (renderable_)
            renderable_->call_update(seconds);
    }
    void on_draw(Kiln::Graphics* g) override
    {
        if (renderable_ && g)
            renderable_->draw_if_visible(*g);
    }
    bool animated() const { return animated_; }

private:
    std::shared_ptr<BaseRenderable> renderable_;
    bool animated_ = false;
};

OVCreditsScreen::OVCreditsScreen(gui::GameScreenSystem& system) : talvo::kiln::BasicScreen(std::string()), system_(system)
{
    // The effect gets raw pointers to this screen and to the system, so the destructor drops it
    // first.
    fader_ = std::make_shared<gui::FaderPushScreenEffect>(this, &system, 0.25f);
    set_resource_group("credits");
    control().set_heatmap_names("menu", "credits");
    // Has to come before the background is sized, because that copies dimensions(). Without an
    // application object the screen keeps the size it already had.
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        control().set_dimensions({app->GetWidth(), app->GetHeight()});
    const std::shared_ptr<GameResources> resources = system.session() ? system.session()->game_resources() : nullptr;
    background_ = std::make_shared<BackgroundControl>(resources);
    background_->set_dimensions(dimensions());
    const auto images = gui::make_game_resources_image_loader(resources);
    const auto fonts = gui::make_game_resources_font_loader(resources);
    exit_button_ = std::make_shared<gui::ButtonWithSpots>();
    const std::string node = "root/gui/credits/exit_button";
    auto holder = std::make_shared<talvo::kiln::PropertyControlHolder>(*exit_button_, node,
                                                                       std::string(talvo::kiln::common_property_manager_id));
    exit_button_->set_property_holder(holder);
    exit_button_->add_spot(gui::make_image_button_spot(node + "/back", talvo::kiln::common_property_manager_id, images), 0);
    exit_button_->add_spot(gui::make_text_button_spot(gui::skin_text_of("root/buttons/@credits_back"), node + "/text",
                                                      talvo::kiln::common_property_manager_id, fonts),
                           0);
    exit_button_->set_click_handler([this] { close(); });
    // The size is measured from the spots, so this must follow both add_spot calls. Corners at
    // (10, 20) and (110, 60) give a holder of 100 by 40. Outside design mode the holder's
    // dimensions are left alone.
    if (kv_engine::design_mode()) {
        const math::Point2<int> top_left = exit_button_->spots_top_left();
        const math::Point2<int> bottom_right = exit_button_->spots_bottom_right();
        holder->set_dimensions({bottom_right.x - top_left.x, bottom_right.y - top_left.y});
    }
    // The parent receives raw pointers; ownership stays with the shared members of this class.
    control().add_control(background_.get());
    control().add_control(exit_button_.get());
}

OVCreditsScreen::~OVCreditsScreen()
{
    // The fader points at this screen and the button's click handler captures it, so both
    // references are released while the screen's own part still exists, before the BasicScreen
    // base is destroyed.
    fader_.reset();
    exit_button_.reset();
    background_.reset();
}

void OVCreditsScreen::close() { system_.pop(this); }

bool OVCreditsScreen::background_is_animation() const { return background_->animated(); }

// Hands out the one fader made in the constructor, not a new effect for each call.
std::shared_ptr<talvo::kiln::ScreenEffect> OVCreditsScreen::create_push_effect() { return fader_; }

} // namespace talvo::kiln_game::orvelle
