#pragma once
// The effect played when a popup screen is pushed: the screens beneath
// darken to half while a picture of the new screen fades in over them, in
// a given time; then the real screen takes the picture's place. The fade
// advances by the screen system's fixed update step, one step per screen
// update.

#include <memory>

#include "studio/kiln_gui/screens/ScreenEffect.h"

namespace Kiln {
class MemoryImage;
}

namespace talvo::kiln {
class ScreenSystem;
}

namespace talvo::kiln_game::gui {

class FaderPushScreenEffect : public talvo::kiln::PushScreenEffect {
public:
    // A duration of 0 or less ends at the first step.
    FaderPushScreenEffect(talvo::kiln::BasicScreen* screen, talvo::kiln::ScreenSystem* screen_system,
                          float duration_seconds);
    ~FaderPushScreenEffect() override;

    // Progress 0 and a new picture of the screen.
    void start() override;
    // Advances the progress by the update step; false once it reached 1.
    bool running() override;
    // The darkening (black, alpha up to 128) over the application's screen,
    // then the picture with the progress as opacity, centred.
    void draw(Kiln::Graphics* g) override;

    float alpha() const { return alpha_; }
    Kiln::MemoryImage* capture() const { return capture_.get(); }

private:
    talvo::kiln::ScreenSystem* screen_system_;
    std::unique_ptr<Kiln::MemoryImage> capture_;
    float alpha_ = 0;
    float duration_;
};

} // namespace talvo::kiln_game::gui
