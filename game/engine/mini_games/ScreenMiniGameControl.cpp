/*
 * Sizes a mini game's control to the application and stacks its layers: the control itself paints
 * the background, while the play control and an optional foreground lie over it as child controls.
 * Both pictures come from the resources reached through the callback, and either may be absent.
 */
#include "game/engine/mini_games/ScreenMiniGameControl.h"

#include <utility>

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"
#include "game/engine/mini_games/MiniGameResources.h"
#include "studio/a3d/ImageDrawing.h"

namespace talvo::kiln::mini_games {

void ScreenMiniGameControl::fit_screen()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    set_position({0, 0});
    // Without an application the control becomes 0 by 0.
    set_dimensions({app ? app->GetWidth() : 0, app ? app->GetHeight() : 0});
}

std::shared_ptr<BaseMiniGameResources> ScreenMiniGameControl::game_resources() const
{
    return callback() ? callback()->resources() : nullptr;
}

void LayeredMiniGameControl::on_draw(Kiln::Graphics* g) { draw_image(background_.get(), g, 0, 0); }

void LayeredMiniGameControl::take_background(const std::shared_ptr<BaseMiniGameResources>& resources)
{
    background_ = resources ? resources->image("background") : nullptr;
}

void LayeredMiniGameControl::add_foreground(const std::shared_ptr<BaseMiniGameResources>& resources)
{
    // add_control gets a raw pointer, so foreground_ owns the picture control.
    if (std::shared_ptr<Kiln::Image> foreground = resources ? resources->image("foreground") : nullptr) {
        foreground_ = std::make_shared<StaticImage>();
        foreground_->set_image(std::move(foreground));
        add_control(foreground_.get());
    }
}

} // namespace talvo::kiln::mini_games
