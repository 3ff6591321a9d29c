#pragma once
// The program's background music: songs of a named mode ("menu", "game",
// ...; empty for silence) found by file name as "data/musics/" + mode +
// ".ogg" for song 0 and mode + "_" + n + ".ogg" for the numbers after it,
// up to the first missing one. They play one after the other with the
// mode's pause between them, shuffled per round when the mode asks (never
// the same song twice in a row across rounds); a change of mode fades the
// old song out first. Main thread only.

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

#include "game/engine/session/KelvaneGameSession.h"

namespace talvo::kiln_game::kv_engine {

// The music and file functions the playlist uses; the default ones are the
// application's.
class MusicPlaylistBackend {
public:
    virtual ~MusicPlaylistBackend() = default;
    // A music id, -1 when the file does not load.
    virtual std::int32_t load_music(const std::string& path) = 0;
    // From the start, once.
    virtual void play_music(std::int32_t id) = 0;
    virtual bool is_music_playing(std::int32_t id) = 0;
    virtual void unload_music(std::int32_t id) = 0;
    // Speed in full volumes per music step; the song stops when silent.
    virtual void fade_out_music(std::int32_t id, double speed) = 0;
    // In a mounted archive or, without one, on the disk.
    virtual bool file_exists(const std::string& path) = 0;
    // Changes whenever a file's existence may have changed; the playlist
    // remembers the songs it found missing until it does.
    virtual std::uint64_t files_version() = 0;
};

MusicPlaylistBackend& application_music_backend();

class MusicPlaylist : public MusicPlaylistFace {
public:
    struct ModeSettings {
        float song_delay = 0.0f;
        bool random_shuffle = false;
    };

    explicit MusicPlaylist(MusicPlaylistBackend& backend = application_music_backend());
    ~MusicPlaylist() override;

    void enter_music_mode(const std::string& mode) override;
    void update(float elapsed) override;

    // The file of a song of the mode.
    static std::string song_path(const std::string& mode, int number);

    const std::string& mode() const noexcept { return mode_; }
    std::int32_t song() const noexcept { return song_; }
    const std::list<int>& queue() const noexcept { return queue_; }

private:
    void fill_queue(int avoid);
    // Whether a song's file exists; a missing one is remembered while the
    // backend's files keep their version.
    bool song_exists(int number);

    MusicPlaylistBackend& backend_;
    std::string mode_;
    float song_delay_ = 0.0f;
    bool random_shuffle_ = false;
    std::list<int> queue_;
    float delay_left_ = 0.0f;
    std::int32_t song_ = -1;
    std::map<std::string, ModeSettings> mode_cache_;
    std::set<std::string> missing_songs_;
    std::uint64_t missing_version_ = 0;
};

} // namespace talvo::kiln_game::kv_engine
