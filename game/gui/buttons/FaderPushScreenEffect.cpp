/*
 * Runs a timed fade from one progress value, which running() advances and draw() turns into both
 * the darkening and the picture's opacity. start() comes first: it resets the progress and takes
 * the picture, and without a picture draw() only darkens.
 */
#include "game/gui/buttons/FaderPushScreenEffect.h"

#include <algorithm>

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"

namespace talvo::kiln_game::gui {

FaderPushScreenEffect::FaderPushScreenEffect(talvo::kiln::BasicScreen* screen, talvo::kiln::ScreenSystem* screen_system,
                                             float duration_seconds)
    : PushScreenEffect(screen), screen_system_(screen_system), duration_(duration_seconds)
{
}

FaderPushScreenEffect::~FaderPushScreenEffect() = default;

void FaderPushScreenEffect::start()
{
    alpha_ = 0;
    capture_.reset();
    if (screen())
        capture_ = talvo::kiln::create_screen_image(*screen());
}

bool FaderPushScreenEffect::running()
{
    if (duration_ <= 0) {
        alpha_ = 1;
        return false;
    }
    // The step is asked each time: a screen made before the first update
    // would otherwise keep a step of 0 and never finish its fade.
    const float step = screen_system_ ? screen_system_->time_step_seconds() : talvo::kiln::update_step_seconds();
    // With a duration of 0.5 and a step of 0.01 each call adds 0.02. The cap makes the last value
    // exactly 1, which ends the fade.
    alpha_ = std::min(1.0f, alpha_ + (1.0f / duration_) * step);
    return alpha_ < 1;
}

void FaderPushScreenEffect::draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    const int width = app ? app->GetWidth() : 0;
    const int height = app ? app->GetHeight() : 0;
    const Kiln::Color saved = g->GetColor();
    // Adding 0.5 before the cast rounds to nearest: progress 0.5 gives 64.25, so 64, and progress
    // 1 gives 128.
    g->SetColor(Kiln::Color(0, 0, 0, static_cast<int>(alpha_ * 0.5f * 255 + 0.5f)));
    g->FillRect(0, 0, width, height);
    g->SetColor(saved);
    // A picture 600 wide on a screen 800 wide starts at x 100; a wider one starts left of the
    // screen.
    if (capture_ && alpha_ > 0)
        talvo::kiln::draw_image_alpha(capture_.get(), g, (width - capture_->GetWidth()) / 2,
                                      (height - capture_->GetHeight()) / 2, alpha_, 0);
}

} // namespace talvo::kiln_game::gui
