/*
 * Draws a black cover whose opacity follows a countdown. update lowers remaining_, draw turns it
 * into alpha through darkness, and end pops the screen once the countdown is over. draw sets done_
 * and update sets expired_, so either one can bring the end at a following update. A fade-out then
 * runs the callback and pushes a fade-in of the same duration, which has no callback and pushes
 * nothing further.
 */
#include "game/gui/menus/FadeScreen.h"

#include <algorithm>

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Every fade holds the demo under one name: the fade-in that follows a
// fade-out takes its hold over.
const char fade_hold = 0;

void suspend_demo(bool suspended)
{
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        app->SetDemoSuspended(suspended, &fade_hold);
}

} // namespace

FadeScreen::FadeScreen(talvo::kiln::BasicScreen& owner, float duration, std::function<void()> callback, bool fade_out)
    : talvo::kiln::BasicScreen(), owner_(owner), callback_(std::move(callback)), fade_out_(fade_out), duration_(duration),
      remaining_(std::max(0.0f, duration))
{
    control().set_dimensions(owner.dimensions());
}

FadeScreen::~FadeScreen() = default;

void FadeScreen::on_focus()
{
    talvo::kiln::BasicScreen::on_focus();
    suspend_demo(true);
}

void FadeScreen::on_unfocus()
{
    talvo::kiln::BasicScreen::on_unfocus();
    suspend_demo(false);
}

float FadeScreen::darkness() const
{
    // A duration of 0 or less counts as complete, which also avoids a division by zero. With
    // duration 2 and remaining 0.5, complete is 0.75: a fade-out draws alpha 191, a fade-in alpha
    // 64.
    const float complete = duration_ > 0 ? 1 - remaining_ / duration_ : 1;
    return fade_out_ ? complete : 1 - complete;
}

void FadeScreen::draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    const Kiln::Color saved = g->GetColor();
    g->SetColor(Kiln::Color(0, 0, 0, static_cast<int>(darkness() * 255 + 0.5f)));
    const math::Dimensions2<int> size = dimensions();
    g->FillRect(0, 0, size.width, size.height);
    g->SetColor(saved);
    if (remaining_ <= 0)
        done_ = true;
}

void FadeScreen::update()
{
    talvo::kiln::BasicScreen::update();
    if (ended_)
        return;
    if (remaining_ > 0) {
        const talvo::kiln::ScreenSystem* system = dynamic_cast<const talvo::kiln::ScreenSystem*>(this->system());
        const float dt = system ? system->time_step_seconds() : talvo::kiln::update_step_seconds();
        remaining_ = std::max(0.0f, remaining_ - dt);
        if (remaining_ > 0)
            return;
        if (duration_ > 0 && !done_) {
            expired_ = true;
            return;
        }
    }
    if (done_ || expired_ || duration_ <= 0)
        end();
    else
        expired_ = true;
}

void FadeScreen::end()
{
    // Set before the callback, so an update that reaches this screen again returns early and the
    // callback runs once.
    ended_ = true;
    // Fetched before the pop, as the push below still needs it.
    talvo::screens::ScreenSystem* system = this->system();
    if (system)
        system->pop(this);
    if (callback_) {
        suspend_demo(false);
        callback_();
        suspend_demo(true);
    }
    if (fade_out_ && system)
        system->push_popup(std::make_shared<FadeScreen>(owner_, duration_, nullptr, false));
}

} // namespace talvo::kiln_game::kv_engine
