/*
 * Moves one music id between four states, using the injected functions for the sound itself.
 * Playing turns to waiting when update finds the music stopped, and back to playing when the
 * countdown ends. A fade-out holds the countdown until fade_in or another id.
 */
#include "game/gui/menus/MenuMusicTimer.h"

#include "studio/kiln/Sounds.h"

namespace talvo::kiln_game::kv_engine {

MenuMusicFunctions MenuMusicFunctions::application()
{
    return {&talvo::kiln::play_music, &talvo::kiln::stop_music, &talvo::kiln::is_music_playing, &talvo::kiln::fade_in_music,
            &talvo::kiln::fade_out_music};
}

MenuMusicTimer::MenuMusicTimer(MenuMusicFunctions music) : functions_(std::move(music)) {}

MenuMusicTimer::~MenuMusicTimer()
{
    if (music_ != -1)
        functions_.stop(music_);
}

void MenuMusicTimer::play_from_start()
{
    functions_.play(music_, 0, true);
    countdown_ = restart_seconds;
    state_ = playing;
}

void MenuMusicTimer::set_music(std::int32_t id)
{
    if (id == music_)
        return;
    if (music_ != -1) {
        functions_.stop(music_);
        state_ = idle;
    }
    music_ = id;
    if (music_ != -1)
        play_from_start();
}

void MenuMusicTimer::update(float seconds)
{
    // The step that notices the stop already counts: with steps of 0.5 seconds the music restarts
    // on the 120th. Remaining grace skips the wait.
    if (music_ != -1 && (state_ == waiting || (state_ == playing && !functions_.is_playing(music_)))) {
        state_ = waiting;
        countdown_ -= seconds;
        if (countdown_ <= 0 || grace_ > 0)
            play_from_start();
    }
    if (grace_ > 0) {
        grace_ -= seconds;
        if (grace_ < 0)
            grace_ = 0;
    }
}

void MenuMusicTimer::fade_out()
{
    if (music_ == -1)
        return;
    // While waiting nothing is sounding, so only the state changes.
    if (state_ == playing)
        functions_.fade_out(music_, true, 0.004);
    state_ = faded_out;
}

void MenuMusicTimer::fade_in()
{
    if (music_ == -1 || state_ != faded_out)
        return;
    functions_.fade_in(music_, -1, 0.002, true);
    countdown_ = restart_seconds;
    state_ = playing;
    grace_ = grace_seconds;
}

} // namespace talvo::kiln_game::kv_engine
