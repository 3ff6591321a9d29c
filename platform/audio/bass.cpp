/*
 * Implements the procedures of two flavours of the BASS library over the process mixer and hands
 * them out in a table by name. Init must come first: loading opens a source, wraps it in a channel
 * and files it under a handle, and add_channel refuses that until init has succeeded. Channel
 * calls go through with_channel, which looks up the handle and runs a small function under the
 * table lock and then the mixer lock. The mixer pulls sound through channel::mix, which combines
 * the channel's settings with the global volumes. Failures leave a code in last_error, kept per
 * thread.
 */
#include "platform/audio/bass.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/output.h"
#include "platform/audio/resampler.h"
#include "platform/audio/sources.h"
#include "platform/posix/file.h"

namespace platform::audio {

namespace {

using namespace bass;

// The kind sits in the high bits of a handle and a counter in the low 28, so music and stream
// handles never coincide and none is 0, the failure value.
constexpr DWORD kMusicTag = 0x10000000;
constexpr DWORD kStreamTag = 0x20000000;

// Per thread, so a caller reads the outcome of its own calls and not of another thread's.
thread_local std::int32_t last_error = error_ok;

// Returns 0 so that a procedure can record the code and leave in one statement.
BOOL fail(std::int32_t code)
{
    last_error = code;
    return 0;
}

BOOL succeed()
{
    last_error = error_ok;
    return 1;
}

// One stream or module playing in the mixer. Its play state is guarded by
// the mixer lock.
class channel : public voice {
public:
    channel(std::unique_ptr<pcm_source> source, module_source* module, std::vector<std::uint8_t> owned)
        : stream_(std::move(source)), module_(module), owned_(std::move(owned))
    {
        // The new voice is silent at first, because state_ starts as stopped and mix returns at
        // once.
        add_voice(this);
    }
    // Leaves the mixer before the members are destroyed, since mix would otherwise read a source
    // that is going away.
    ~channel() override { remove_voice(this); }

    bool is_music() const { return module_ != nullptr; }
    pcm_source& source() const { return stream_.source(); }

    void mix(float* out, std::size_t frames, const output_format& format) override;
    bool sounding() const override;

    // With the mixer lock held.
    void rewind() { stream_.rewind(); }
    void seek_frame(std::uint64_t frame) { stream_.seek_frame(frame); }
    std::uint64_t frame_position() const { return stream_.frame_position(); }

    resampled_source stream_;
    // Not owned: points at the same object that stream_ holds, and is null for a stream. is_music
    // relies on this.
    module_source* module_;
    std::vector<std::uint8_t> owned_; // a stream's bytes read from a file
    DWORD state_ = active_stopped;
    // Used for streams only; a module gets its looping through set_looping on the module itself.
    bool loop_ = false;
    // Volume runs from 0 to 100 and pan from -100 to 100. A frequency of 0 means the source's own
    // rate.
    std::int32_t volume_ = 100;
    std::int32_t pan_ = 0;
    DWORD frequency_ = 0;
};

struct bass_state {
    std::mutex lock; // the channel table; taken before the mixer lock
    bool initialised = false;
    std::map<DWORD, std::unique_ptr<channel>> channels;
    // Not reset by bass_free, so a handle kept from before a new init does not match a new channel
    // until the 28 bits wrap.
    DWORD next = 1;
    // Guarded by the mixer lock.
    bool output_stopped = false;
    std::int32_t music_volume = 100;
    std::int32_t stream_volume = 100;
};

// One state for the whole process. Tables of both kinds work on it, so init through one makes init
// through the other fail with error_already.
bass_state& state()
{
    static bass_state s;
    return s;
}

// Takes no lock: the caller must hold the mixer lock, which also guards the global volumes read
// here.
void channel::mix(float* out, std::size_t frames, const output_format& format)
{
    const bass_state& s = state();
    // Nothing is drawn from the source here, so a paused channel or a stopped output later
    // continues from the same place.
    if (state_ != active_playing || s.output_stopped)
        return;
    const DWORD rate = frequency_ != 0 ? frequency_ : source().rate();
    const float global = (is_music() ? s.music_volume : s.stream_volume) / 100.0f;
    const float gain = std::clamp(volume_, 0, 100) / 100.0f * global;
    // Pan only turns down the opposite side. Volume 50 under a global volume of 80 gives gain 0.4;
    // pan 25 then makes left 0.3 and leaves right at 0.4.
    const float left = gain * (pan_ > 0 ? 1.0f - pan_ / 100.0f : 1.0f);
    const float right = gain * (pan_ < 0 ? 1.0f + pan_ / 100.0f : 1.0f);
    // A looping stream starts again at its end; modules loop by themselves.
    if (!stream_.mix(out, frames, format, rate, left, right, loop_ && !is_music()))
        state_ = active_stopped;
}

bool channel::sounding() const { return state_ == active_playing && !state().output_stopped; }

// The caller must hold the table lock, and the pointer is good only as long as it does, since
// freeing a handle destroys the channel.
channel* find(DWORD handle)
{
    auto& channels = state().channels;
    const auto it = channels.find(handle);
    return it == channels.end() ? nullptr : it->second.get();
}

// Procedures.

BOOL init_common()
{
    bass_state& s = state();
    std::lock_guard hold(s.lock);
    if (s.initialised)
        return fail(error_already);
    // Opened before initialised is set, so a failure leaves the state as it was and init can be
    // tried again.
    if (!acquire_output())
        return fail(error_init);
    s.initialised = true;
    // The mixer lock is taken second, the order used throughout. Volumes set before init go back
    // to 100 here.
    std::lock_guard mix(mixer_lock());
    s.output_stopped = false;
    s.music_volume = 100;
    s.stream_volume = 100;
    return succeed();
}

// Both versions ignore their arguments; they differ only in the parameter list their callers
// expect.
BOOL bass_init(std::int32_t, DWORD, DWORD, hwnd, const void*) { return init_common(); }
BOOL bass_init_older(std::int32_t, DWORD, DWORD, hwnd) { return init_common(); }

BOOL bass_free()
{
    bass_state& s = state();
    std::lock_guard hold(s.lock);
    if (!s.initialised)
        return fail(error_init);
    // Destroys the channels while the output is still held, so their voices are gone before it is
    // released. Handles given out earlier now fail with error_handle.
    s.channels.clear();
    s.initialised = false;
    {
        // Held in its own block, so that release_output runs without the mixer lock.
        std::lock_guard mix(mixer_lock());
        s.output_stopped = false;
    }
    release_output();
    return succeed();
}

// Changes one flag and no channel, so channels keep their state: channel_is_active still reports
// playing during a stop, and a start resumes them.
BOOL set_stopped(bool stopped)
{
    bass_state& s = state();
    std::lock_guard hold(s.lock);
    if (!s.initialised)
        return fail(error_init);
    std::lock_guard mix(mixer_lock());
    s.output_stopped = stopped;
    return succeed();
}

BOOL bass_stop() { return set_stopped(true); }
BOOL bass_start() { return set_stopped(false); }

DWORD bass_set_config(DWORD option, DWORD value)
{
    bass_state& s = state();
    std::lock_guard mix(mixer_lock());
    // Limited while still unsigned, so 0xFFFFFFFF becomes 100 and not -1.
    const auto v = static_cast<std::int32_t>(std::min<DWORD>(value, 100));
    if (option == config_music_volume)
        s.music_volume = v;
    else if (option == config_stream_volume)
        s.stream_volume = v;
    else {
        last_error = error_parameter;
        // As a DWORD this is 0xFFFFFFFF, which no volume from 0 to 100 can equal.
        return static_cast<DWORD>(-1);
    }
    last_error = error_ok;
    return static_cast<DWORD>(v);
}

DWORD bass_get_config(DWORD option)
{
    bass_state& s = state();
    std::lock_guard mix(mixer_lock());
    if (option == config_music_volume)
        return static_cast<DWORD>(s.music_volume);
    if (option == config_stream_volume)
        return static_cast<DWORD>(s.stream_volume);
    last_error = error_parameter;
    return static_cast<DWORD>(-1);
}

// A negative volume leaves that setting as it is, and one above 100 counts as 100. The middle
// argument is ignored.
BOOL bass_set_global_volumes(std::int32_t music, std::int32_t, std::int32_t stream)
{
    bass_state& s = state();
    std::lock_guard mix(mixer_lock());
    if (music >= 0)
        s.music_volume = std::min(music, 100);
    if (stream >= 0)
        s.stream_volume = std::min(stream, 100);
    return succeed();
}

BOOL bass_set_volume(DWORD volume)
{
    if (volume > 100)
        return fail(error_parameter);
    // Scales 0..100 to 0..65535, so 50 becomes 32767. With the volume at most 100, the product
    // fits in 32 bits.
    set_wave_out_volume(volume * 65535 / 100);
    return succeed();
}

DWORD bass_get_volume() { return get_wave_out_volume() * 100 / 65535; }
DWORD bass_get_version_newer() { return 0x02000000; }
DWORD bass_get_version_older() { return 0x01080000; }

// The channel of a handle with the table and mixer locks held, or a failure.
template <class F>
auto with_channel(DWORD handle, F&& f, decltype(f(std::declval<channel&>())) failed)
{
    // The function passed in runs with both locks held, so it must not call another procedure that
    // takes the table lock; std::mutex cannot be locked twice by one thread.
    bass_state& s = state();
    std::lock_guard hold(s.lock);
    channel* c = find(handle);
    if (!c) {
        last_error = error_handle;
        return failed;
    }
    std::lock_guard mix(mixer_lock());
    // Set before the call, so that f can replace it with a failure of its own, as channel_pause
    // does.
    last_error = error_ok;
    return f(*c);
}

BOOL channel_stop(DWORD handle)
{
    return with_channel(
        handle,
        [](channel& c) {
            // The position stays, so a later play without restart carries on from here.
            c.state_ = active_stopped;
            return BOOL{1};
        },
        BOOL{0});
}

BOOL channel_play(DWORD handle, BOOL restart)
{
    return with_channel(
        handle,
        [restart](channel& c) {
            // Rewinding and starting happen under one hold of the mixer lock, so no old audio is
            // mixed in between.
            if (restart)
                c.rewind();
            c.state_ = active_playing;
            return BOOL{1};
        },
        BOOL{0});
}

BOOL channel_pause(DWORD handle)
{
    return with_channel(
        handle,
        [](channel& c) {
            // Only a playing channel can be paused; a second pause fails with error_parameter.
            if (c.state_ != active_playing) {
                last_error = error_parameter;
                return BOOL{0};
            }
            c.state_ = active_paused;
            return BOOL{1};
        },
        BOOL{0});
}

DWORD channel_is_active(DWORD handle)
{
    // An unknown handle also answers active_stopped; error_handle in last_error tells the two
    // apart.
    return with_channel(
        handle, [](channel& c) { return c.state_; }, active_stopped);
}

BOOL channel_set_attributes(DWORD handle, std::int32_t freq, std::int32_t volume, std::int32_t pan)
{
    return with_channel(
        handle,
        [=](channel& c) {
            // A value outside its range means "leave as is", and the call still succeeds. Passing
            // -1 for frequency and volume and -101 for pan changes nothing, while frequency 0
            // returns to the source's rate.
            if (freq == 0 || (freq >= 100 && freq <= 200000))
                c.frequency_ = static_cast<DWORD>(freq);
            if (volume >= 0)
                c.volume_ = std::min(volume, 100);
            if (pan >= -100 && pan <= 100)
                c.pan_ = pan;
            return BOOL{1};
        },
        BOOL{0});
}

BOOL channel_get_attributes(DWORD handle, DWORD* freq, DWORD* volume, std::int32_t* pan)
{
    return with_channel(
        handle,
        [=](channel& c) {
            // Reports the rate in effect, never the 0 that stands for the source's own. Null
            // pointers are skipped.
            if (freq)
                *freq = c.frequency_ != 0 ? c.frequency_ : c.source().rate();
            if (volume)
                *volume = static_cast<DWORD>(c.volume_);
            if (pan)
                *pan = c.pan_;
            return BOOL{1};
        },
        BOOL{0});
}

BOOL channel_set_position(DWORD handle, QWORD position)
{
    return with_channel(
        handle,
        [position](channel& c) {
            const auto low = static_cast<DWORD>(position);
            if (c.is_music()) {
                // With the top bit set, the low 16 bits are the order and the next 15 the row:
                // 0x80050003 is order 3, row 5. Otherwise the position counts bytes of 16-bit
                // stereo at 44100 Hz, so 352800 is 2 seconds.
                if (low & 0x80000000u)
                    c.module_->set_order_row(static_cast<std::int32_t>(low & 0xFFFF),
                                             static_cast<std::int32_t>((low >> 16) & 0x7FFF));
                else
                    c.module_->set_seconds(static_cast<double>(position) / (44100.0 * 4));
                // The module moved itself: what was decoded ahead is void.
                c.stream_.drop_ahead();
                return BOOL{1};
            }
            // Positions are in bytes of 16-bit samples whatever the source stores. In stereo a
            // frame takes 4 bytes, so 176400 is frame 44100, and a partial frame is dropped.
            const std::uint64_t frame = position / (2u * c.source().channels());
            c.seek_frame(frame);
            return BOOL{1};
        },
        BOOL{0});
}

// Turns frames back into 16-bit bytes for music and streams alike. An unknown handle gives all
// bits set.
QWORD channel_get_position(DWORD handle)
{
    return with_channel(
        handle, [](channel& c) { return QWORD{c.frame_position() * 2u * c.source().channels()}; }, static_cast<QWORD>(-1));
}

BOOL channel_set_flags(DWORD handle, DWORD flags)
{
    return with_channel(
        handle,
        [flags](channel& c) {
            // The flags replace the earlier choice: leaving out flag_loop turns looping off.
            // Ramping matters to modules only.
            const bool loop = (flags & flag_loop) != 0;
            if (c.is_music()) {
                c.module_->set_looping(loop);
                c.module_->set_ramping((flags & flag_ramp) != 0);
            } else {
                c.loop_ = loop;
            }
            return BOOL{1};
        },
        BOOL{0});
}

DWORD add_channel(std::unique_ptr<channel> made, DWORD tag)
{
    bass_state& s = state();
    std::lock_guard hold(s.lock);
    // On this path the channel is destroyed along with the argument, which takes its voice out of
    // the mixer again.
    if (!s.initialised) {
        last_error = error_init;
        return 0;
    }
    // If the first load is a stream it gets 0x20000001, and a module loaded next gets 0x10000002,
    // as both kinds share the counter.
    const DWORD handle = tag | (s.next++ & 0x0FFFFFFF);
    s.channels[handle] = std::move(made);
    last_error = error_ok;
    return handle;
}

// The bytes of a file or of memory; false when the file cannot be read.
bool source_bytes(BOOL memory, const void* file, DWORD offset, DWORD length, std::vector<std::uint8_t>& owned,
                  const std::uint8_t*& bytes, std::size_t& size)
{
    if (!file)
        return false;
    // Memory is used in place without a copy, and owned stays empty. The length must be given
    // here, whereas for a file 0 means up to the end.
    if (memory) {
        bytes = static_cast<const std::uint8_t*>(file) + offset;
        size = length;
        return length > 0;
    }
    std::ifstream in(resolve_path(static_cast<const char*>(file)), std::ios::binary);
    if (!in)
        return false;
    owned.assign(std::istreambuf_iterator<char>(in), {});
    if (offset > owned.size())
        return false;
    // Cuts the data to the wanted range: a 1000-byte file with offset 100 and length 0 leaves 900
    // bytes. A length beyond the end is cut to what is there.
    owned.erase(owned.begin(), owned.begin() + offset);
    if (length > 0 && length < owned.size())
        owned.resize(length);
    bytes = owned.data();
    size = owned.size();
    return size > 0;
}

DWORD music_load(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags, DWORD)
{
    std::vector<std::uint8_t> owned;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    if (!source_bytes(memory, file, offset, length, owned, bytes, size)) {
        last_error = error_file;
        return 0;
    }
    std::string error;
    std::unique_ptr<module_source> module = open_module(bytes, size, 44100, error);
    if (!module) {
        last_error = error_format;
        return 0;
    }
    module->set_looping((flags & flag_loop) != 0);
    module->set_ramping((flags & flag_ramp) != 0);
    // Taken before the move below, because afterwards module is null.
    module_source* raw = module.get();
    // The channel is given no bytes, and those read from a file end with this call, so the module
    // must not point into them later.
    return add_channel(std::make_unique<channel>(std::move(module), raw, std::vector<std::uint8_t>()), kMusicTag);
}

DWORD music_load_older(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags)
{
    return music_load(memory, file, offset, length, flags, 0);
}

DWORD stream_create_file(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags)
{
    std::vector<std::uint8_t> owned;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    if (!source_bytes(memory, file, offset, length, owned, bytes, size)) {
        last_error = error_file;
        return 0;
    }
    std::string error;
    std::unique_ptr<pcm_source> source = open_stream(bytes, size, error);
    if (!source) {
        last_error = error_format;
        return 0;
    }
    // The file's bytes move into the channel to live as long as the source reading them. Moving a
    // vector keeps its storage, so the pointer given to open_stream stays valid.
    auto made = std::make_unique<channel>(std::move(source), nullptr, std::move(owned));
    // Needs no mixer lock: the channel is stopped, so mix returns before it reads loop_, and no
    // handle exists yet.
    made->loop_ = (flags & flag_loop) != 0;
    return add_channel(std::move(made), kStreamTag);
}

BOOL free_channel(DWORD handle, bool music)
{
    bass_state& s = state();
    // Declared outside the block so that the channel is destroyed after the table lock is
    // released.
    std::unique_ptr<channel> gone;
    {
        std::lock_guard hold(s.lock);
        const auto it = s.channels.find(handle);
        // A handle of the other kind counts as unknown, so music_free cannot free a stream.
        if (it == s.channels.end() || it->second->is_music() != music)
            return fail(error_handle);
        gone = std::move(it->second);
        s.channels.erase(it);
    }
    return succeed();
}

BOOL music_free(DWORD handle) { return free_channel(handle, true); }
BOOL stream_free(DWORD handle) { return free_channel(handle, false); }

BOOL music_set_attribute(DWORD handle, DWORD attribute, DWORD value)
{
    if (attribute != 0)
        return fail(error_parameter);
    return with_channel(
        handle,
        [value](channel& c) {
            if (!c.is_music()) {
                last_error = error_handle;
                return BOOL{0};
            }
            // Scales the value so that 50 is a gain of 1.0 and 100 a gain of 2.0; larger values
            // count as 100.
            c.module_->set_gain(std::min<DWORD>(value, 100) / 50.0);
            return BOOL{1};
        },
        BOOL{0});
}

DWORD music_get_orders(DWORD handle)
{
    // A stream has no orders and gives 0, while an unknown handle gives 0xFFFFFFFF.
    return with_channel(
        handle, [](channel& c) { return c.is_music() ? static_cast<DWORD>(c.module_->order_count()) : DWORD{0}; },
        static_cast<DWORD>(-1));
}

// Reading the code does not clear it.
DWORD error_get_code() { return static_cast<DWORD>(last_error); }

// What the library does not offer fails with "not available".
BOOL not_available() { return fail(error_not_available); }

} // namespace

std::unique_ptr<proc_table> make_bass_library(library_kind kind)
{
    auto t = std::make_unique<proc_table>();
    const bool newer = kind == library_kind::newer;
    // These names take different parameters in the two kinds or exist in one of them only, so each
    // table must get the function its callers' signature fits.
    if (newer) {
        t->add("BASS_Init", &bass_init);
        t->add("BASS_MusicLoad", &music_load);
        t->add("BASS_SetConfig", &bass_set_config);
        t->add("BASS_GetConfig", &bass_get_config);
        t->add("BASS_GetVersion", &bass_get_version_newer);
    } else {
        t->add("BASS_Init", &bass_init_older);
        t->add("BASS_MusicLoad", &music_load_older);
        t->add("BASS_SetGlobalVolumes", &bass_set_global_volumes);
        t->add("BASS_GetVersion", &bass_get_version_older);
    }
    t->add("BASS_Free", &bass_free);
    t->add("BASS_Stop", &bass_stop);
    t->add("BASS_Start", &bass_start);
    t->add("BASS_SetVolume", &bass_set_volume);
    t->add("BASS_GetVolume", &bass_get_volume);
    t->add("BASS_ChannelStop", &channel_stop);
    t->add("BASS_ChannelPlay", &channel_play);
    t->add("BASS_ChannelPause", &channel_pause);
    t->add("BASS_ChannelSetAttributes", &channel_set_attributes);
    t->add("BASS_ChannelGetAttributes", &channel_get_attributes);
    t->add("BASS_ChannelSetPosition", &channel_set_position);
    t->add("BASS_ChannelGetPosition", &channel_get_position);
    t->add("BASS_ChannelIsActive", &channel_is_active);
    t->add("BASS_ChannelSetFlags", &channel_set_flags);
    t->add("BASS_MusicFree", &music_free);
    t->add("BASS_MusicSetAttribute", &music_set_attribute);
    t->add("BASS_StreamCreateFile", &stream_create_file);
    t->add("BASS_StreamFree", &stream_free);
    t->add("BASS_MusicGetOrders", &music_get_orders);
    t->add("BASS_ErrorGetCode", &error_get_code);
    // Entered under their own names, so that calling one reports error_not_available where the
    // name would otherwise be absent from the table.
    for (const char* name : {"BASS_GetInfo",
                             "BASS_ChannelSlideAttributes",
                             "BASS_ChannelIsSliding",
                             "BASS_ChannelGetLevel",
                             "BASS_ChannelSetSync",
                             "BASS_ChannelRemoveSync",
                             "BASS_ChannelGetData",
                             "BASS_FXSetParameters",
                             "BASS_FXGetParameters",
                             "BASS_ChannelSetFX",
                             "BASS_ChannelRemoveFX",
                             "BASS_MusicGetAttribute",
                             "BASS_MusicGetOrderPosition",
                             "BASS_SampleLoad",
                             "BASS_SampleFree",
                             "BASS_SampleSetInfo",
                             "BASS_SampleGetInfo",
                             "BASS_SampleGetChannel",
                             "BASS_SampleStop",
                             "BASS_PluginLoad",
                             "BASS_ChannelGetLength",
                             "BASS_ChannelPreBuf"})
        t->add(name, &not_available);
    return t;
}

} // namespace platform::audio
