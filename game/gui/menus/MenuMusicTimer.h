#pragma once
// The main menu's music: played once from the start, played again a minute
// after it has ended (the wait runs only while it is stopped), faded out
// while a game starts and faded back in with half a minute of grace during
// which a stopped music plays again at once. Time comes only from update.

#include <cstdint>
#include <functional>

namespace talvo::kiln_game::kv_engine {

// The music functions the timer uses; the application layer's by default.
struct MenuMusicFunctions {
    std::function<void(std::int32_t id, int offset, bool no_loop)> play;
    std::function<void(std::int32_t id)> stop;
    std::function<bool(std::int32_t id)> is_playing;
    std::function<void(std::int32_t id, int offset, double speed, bool no_loop)> fade_in;
    std::function<void(std::int32_t id, bool stop_when_faded, double speed)> fade_out;

    static MenuMusicFunctions application();
};

class MenuMusicTimer {
public:
    enum State { idle = 0, playing = 1, waiting = 2, faded_out = 3 };
    static constexpr float restart_seconds = 60.0f;
    static constexpr float grace_seconds = 30.0f;

    explicit MenuMusicTimer(MenuMusicFunctions music = MenuMusicFunctions::application());
    // Stops the music.
    ~MenuMusicTimer();
    MenuMusicTimer(const MenuMusicTimer&) = delete;
    MenuMusicTimer& operator=(const MenuMusicTimer&) = delete;

    // -1 is no music; the same id changes nothing.
    void set_music(std::int32_t id);
    void update(float seconds);
    void fade_out();
    void fade_in();

    std::int32_t music() const { return music_; }
    float countdown() const { return countdown_; }
    float grace() const { return grace_; }
    State state() const { return state_; }

private:
    void play_from_start();

    MenuMusicFunctions functions_;
    std::int32_t music_ = -1;
    float countdown_ = 0;
    float grace_ = 0;
    State state_ = idle;
};

} // namespace talvo::kiln_game::kv_engine
