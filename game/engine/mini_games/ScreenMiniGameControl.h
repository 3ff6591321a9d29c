#pragma once
// The frame that the controls of the mini games whose scene object owns the
// state (ControlMiniGameSceneObject) build their content in. The control
// fills the screen from its corner and has a state; a game drawn as a
// background under its play control, with a foreground over that, takes
// both from its resources. A kind builds only what differs.

#include <memory>

#include "game/engine/mini_games/MiniGameControl.h"
#include "studio/kiln_gui/controls/StaticImage.h"

namespace talvo::kiln::mini_games {

class ScreenMiniGameControl : public BaseMiniGameControl {
protected:
    // The control screen-sized at the corner, then a fresh state unless the
    // scene object gave one; the game's resources (empty without a
    // callback).
    template <class Data>
    std::shared_ptr<BaseMiniGameResources> fill_screen(std::shared_ptr<Data>& state)
    {
        fit_screen();
        if (!state)
            state = std::make_shared<Data>();
        return game_resources();
    }

private:
    void fit_screen();
    std::shared_ptr<BaseMiniGameResources> game_resources() const;
};

class LayeredMiniGameControl : public ScreenMiniGameControl {
public:
    // The background at the corner.
    void on_draw(Kiln::Graphics* g) override;

protected:
    // The "background", then the play control made over the owner and
    // added, then the "foreground" over it when the resources have one.
    template <class Owner, class Play>
    void add_layers(Owner& owner, const std::shared_ptr<BaseMiniGameResources>& resources, std::shared_ptr<Play>& play)
    {
        take_background(resources);
        play = std::make_shared<Play>(owner);
        add_control(play.get());
        add_foreground(resources);
    }

    // Empty without one.
    const std::shared_ptr<Kiln::Image>& background() const noexcept { return background_; }

private:
    void take_background(const std::shared_ptr<BaseMiniGameResources>& resources);
    void add_foreground(const std::shared_ptr<BaseMiniGameResources>& resources);

    std::shared_ptr<Kiln::Image> background_;
    std::shared_ptr<StaticImage> foreground_;
};

} // namespace talvo::kiln::mini_games
