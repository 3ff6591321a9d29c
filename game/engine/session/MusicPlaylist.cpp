/*
 * Plays the songs of the current mode one after another, driven by update. enter_music_mode only
 * fades the old song and takes over the new mode's settings; update notices when the song has
 * stopped, unloads it, waits out the pause and starts the next number from the queue. song_ is -1
 * while no song is held, and a new one is loaded only in that state, so two songs never overlap.
 * fill_queue builds each round from the files that exist, and file access goes through a backend
 * that can be exchanged.
 */
#include "game/engine/session/MusicPlaylist.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "game/logic/FileLayout.h"
#include "platform/posix/crand.h"
#include "studio/kiln/PakFiles.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// 1.25 s from full volume at the music's 10 ms step.
constexpr double mode_change_fade_speed = 0.008;

class ApplicationMusic : public MusicPlaylistBackend {
public:
    std::int32_t load_music(const std::string& path) override { return kiln::load_music(path); }
    void play_music(std::int32_t id) override { kiln::play_music(id, 0, true); }
    bool is_music_playing(std::int32_t id) override { return kiln::is_music_playing(id); }
    void unload_music(std::int32_t id) override { kiln::unload_music(id); }
    void fade_out_music(std::int32_t id, double speed) override { kiln::fade_out_music(id, true, speed); }
    bool file_exists(const std::string& path) override { return Kiln::PakOrDiskFileExists(path); }
    // The archives stay as they are for the run.
    std::uint64_t files_version() override { return 0; }
};

// 0 .. bound - 1 from as many 15-bit draws as the bound needs.
std::uint64_t draw_below(std::uint64_t bound)
{
    // The bound must not be 0. A bound of 3 needs one draw; 40000 exceeds 32768, so a second draw
    // widens the range to 2^30. The range grows by 15 bits a time and stops at 2^60 at the latest,
    // so the shifts stay within 64 bits.
    std::uint64_t value = static_cast<std::uint64_t>(platform::crand() & 0x7FFF);
    std::uint64_t range = 0x8000;
    while (bound > range && range < (std::uint64_t{1} << 48)) {
        value = (value << 15) | static_cast<std::uint64_t>(platform::crand() & 0x7FFF);
        range <<= 15;
    }
    return value % bound;
}

} // namespace

MusicPlaylistBackend& application_music_backend()
{
    static ApplicationMusic music;
    return music;
}

// Only a reference is kept, so the backend must outlive the playlist.
MusicPlaylist::MusicPlaylist(MusicPlaylistBackend& backend) : backend_(backend) {}

MusicPlaylist::~MusicPlaylist() = default;

std::string MusicPlaylist::song_path(const std::string& mode, int number)
{
    // A mode from content names one file, never a path elsewhere.
    return "data/musics/" + safe_path_component(mode) + (number == 0 ? std::string() : "_" + std::to_string(number)) +
           ".ogg";
}

void MusicPlaylist::enter_music_mode(const std::string& mode)
{
    // Entering the current mode again changes nothing, so repeated calls neither restart the song
    // nor reset the queue.
    if (mode == mode_)
        return;
    // song_ keeps its id during the fade: update still has to unload it, and the new mode's first
    // song waits until then.
    if (song_ != -1 && backend_.is_music_playing(song_))
        backend_.fade_out_music(song_, mode_change_fade_speed);
    queue_.clear();
    mode_ = mode;
    delay_left_ = 0.0f;
    if (mode_.empty())
        return;
    // A mode's properties are read on its first entry only; later changes to them are not seen by
    // this playlist.
    auto found = mode_cache_.find(mode_);
    if (found == mode_cache_.end()) {
        kiln::KilnPropertyHolder holder("root/common/music/" + mode_, kiln::common_property_manager_id);
        ModeSettings settings;
        settings.song_delay = holder.get_float("song_delay", 0.0f);
        settings.random_shuffle = holder.get_bool("random_shuffle", false);
        found = mode_cache_.emplace(mode_, settings).first;
    }
    song_delay_ = found->second.song_delay;
    random_shuffle_ = found->second.random_shuffle;
}

void MusicPlaylist::update(float elapsed)
{
    if (song_ != -1 && !backend_.is_music_playing(song_)) {
        backend_.unload_music(song_);
        song_ = -1;
    }
    if (song_ != -1 || mode_.empty())
        return;
    // The pause is set when a song starts but runs down only while none is held. With a delay of 2
    // s and updates of 0.5 s, the next song starts on the fourth update, counting the one that
    // unloaded the old song.
    delay_left_ -= elapsed;
    if (delay_left_ > 0.0f)
        return;
    delay_left_ = song_delay_;
    if (queue_.empty())
        fill_queue(-1);
    // Noted before the pop: when this is the round's last song, the refill below must not begin
    // with it.
    const int last = queue_.size() == 1 ? queue_.front() : -1;
    if (!queue_.empty()) {
        const std::int32_t id = backend_.load_music(song_path(mode_, queue_.front()));
        // A song that fails to load is still taken off the queue, and the next one is tried after
        // the usual delay.
        if (id != -1) {
            song_ = id;
            backend_.play_music(id);
        }
        queue_.pop_front();
    }
    if (queue_.empty())
        fill_queue(last);
}

bool MusicPlaylist::song_exists(int number)
{
    // A changed version makes the remembered misses worthless, so they are dropped before the
    // lookup.
    const std::uint64_t version = backend_.files_version();
    if (version != missing_version_) {
        missing_songs_.clear();
        missing_version_ = version;
    }
    std::string path = song_path(mode_, number);
    if (missing_songs_.count(path) != 0)
        return false;
    if (backend_.file_exists(path))
        return true;
    missing_songs_.insert(std::move(path));
    return false;
}

void MusicPlaylist::fill_queue(int avoid)
{
    queue_.clear();
    if (song_exists(0))
        queue_.push_back(0);
    // The numbers stop at the first gap: files _1, _2 and _4 give 1 and 2. Song 0 is optional and
    // its absence does not end the search.
    for (int number = 1; song_exists(number); ++number)
        queue_.push_back(number);
    if (!random_shuffle_ || queue_.size() <= 1)
        return;
    std::vector<int> songs(queue_.begin(), queue_.end());
    // A Fisher-Yates shuffle: each song k swaps with a position from 0 to k, itself included.
    for (std::size_t k = 1; k < songs.size(); ++k)
        std::swap(songs[k], songs[draw_below(k + 1)]);
    queue_.assign(songs.begin(), songs.end());
    // At least two different songs are queued here, so moving the front one to the back is enough:
    // with avoid 3, the order 3 1 2 becomes 1 2 3.
    if (avoid != -1 && queue_.front() == avoid) {
        queue_.pop_front();
        queue_.push_back(avoid);
    }
}

} // namespace talvo::kiln_game::kv_engine
