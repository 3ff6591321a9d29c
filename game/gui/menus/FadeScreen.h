#pragma once
// The popup that darkens the whole screen over a time, runs a callback once
// dark (a new game is attached, for instance) and hands over to a second
// fade screen that clears again. Demo recording and playback are suspended
// while it has the focus, except around the callback.

#include <functional>

#include "studio/kiln_gui/screens/BasicScreen.h"

namespace talvo::kiln_game::kv_engine {

class FadeScreen : public talvo::kiln::BasicScreen {
public:
    // Sized as the owner; fade_out darkens, otherwise it clears.
    FadeScreen(talvo::kiln::BasicScreen& owner, float duration, std::function<void()> callback, bool fade_out);
    ~FadeScreen() override;

    void on_focus() override;
    void on_unfocus() override;
    // Black with the darkness as alpha over the screen.
    void draw(Kiln::Graphics* g) override;
    // Counts the time down by the update step. Once it has run out the
    // screen ends: at the update after the full frame was drawn, and at the
    // latest one update later even when nothing was drawn, so a fade can
    // never cover the game for good; a duration of 0 or less ends at once.
    // Ending pops the screen, runs the callback and, after a fade out,
    // pushes the fade in.
    void update() override;

    // 0 clear .. 1 dark.
    float darkness() const;
    float remaining() const { return remaining_; }
    bool ended() const { return ended_; }

private:
    void end();

    talvo::kiln::BasicScreen& owner_;
    std::function<void()> callback_;
    bool fade_out_;
    float duration_;
    float remaining_;
    bool done_ = false;
    bool expired_ = false;
    bool ended_ = false;
};

} // namespace talvo::kiln_game::kv_engine
