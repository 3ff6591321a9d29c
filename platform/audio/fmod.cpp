/*
 * Implements a table of sound procedures over the shared mixer: samples played on numbered
 * channels, and tracker modules played as songs. Loading fills tables keyed by handle, playing
 * sets up a channel or song, and one voice registered with the mixer adds everything that sounds
 * to the output. All procedures share one state with a table lock, taken first, and the mixer
 * lock, taken second, for whatever the voice reads. Sounds can be loaded before init, but playing
 * needs it; close empties the tables and gives the output back.
 */
#include "platform/audio/fmod.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/decoders.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output.h"
#include "platform/audio/resampler.h"
#include "platform/audio/sources.h"
#include "platform/posix/file.h"

namespace platform::audio::fmod {

namespace {

// A channel handle keeps its index in the low 12 bits, so indexes 0 to 4094 fit.
constexpr std::int32_t kMaxChannels = 4095;
// 19 bits of serial above the 12 of the index make 31, which keeps a valid handle from turning
// negative.
constexpr std::uint32_t kSerialMask = 0x7FFFF;
// Modules are opened at this rate and their stream is mixed as having it; the two uses must agree
// or songs change pitch.
constexpr std::uint32_t kModuleRate = 44100;

// The sample's PCM and the defaults a channel copies when it starts. Channels keep a plain pointer
// to it, so it must be detached from them before it is destroyed.
struct sample_data {
    std::vector<std::uint8_t> data;
    std::uint16_t channels = 2;
    std::uint16_t bits = 16;
    std::uint32_t frames = 0;
    std::int32_t frequency = 44100;
    std::int32_t volume = 255;
    std::int32_t pan = pan_middle;
    // Kept only to be reported back; the choice of a channel does not look at it.
    std::int32_t priority = 0;
    bool loop = false;
    // Loop points are frame indexes with loop_start <= loop_end < frames, which keeps the mixer's
    // reads inside the data and the loop at least one frame long.
    std::uint32_t loop_start = 0;
    std::uint32_t loop_end = 0; // the last frame of the loop
    // While set, the caller may be writing to the data, so the mixer passes over channels that
    // play this sample and their positions stand still.
    bool locked = false;

    // Bytes of one frame over all channels: 2 channels of 16 bits give 4.
    std::uint32_t frame_bytes() const { return channels * bits / 8u; }
    std::uint32_t mode() const
    {
        return (bits == 8 ? mode_8bits : mode_16bits) | (channels == 1 ? mode_mono : mode_stereo) |
               (loop ? mode_loop_normal : mode_loop_off);
    }
    // Reads one frame as floats from -1 up to just under 1. 8-bit data is unsigned with silence at
    // 128, so 0 gives -1.0 and 255 about 0.992; 16-bit data is signed and little-endian. Mono goes
    // to both sides. The index is not checked, so it must be below frames.
    void frame(std::uint32_t index, float& left, float& right) const
    {
        const std::uint8_t* f = data.data() + static_cast<std::size_t>(index) * frame_bytes();
        const auto side = [&](int c) {
            if (bits == 8)
                return (f[c] - 128) / 128.0f;
            return static_cast<std::int16_t>(f[2 * c] | (f[2 * c + 1] << 8)) / 32768.0f;
        };
        left = side(0);
        right = channels == 2 ? side(1) : left;
    }
};

// One slot of the channel table. Frequency, volume, pan and loop are copies, so changing them
// leaves the sample's defaults alone, while loop points and PCM are read from the sample during
// mixing.
struct channel_state {
    const sample_data* sample = nullptr;
    // The upper 32 bits are the frame index and the lower 32 the fraction: frame 2.5 is
    // 0x280000000.
    std::uint64_t position = 0; // frames, 32 fraction bits
    std::int32_t frequency = 44100;
    std::int32_t volume = volume_full;
    std::int32_t pan = pan_middle;
    bool loop = false;
    bool paused = false;
    // Stays true while paused, so a paused channel is not handed out as free.
    bool playing = false;
    // Counts the plays on this slot, so that a handle from an earlier play is no longer accepted;
    // 0 means never played.
    std::uint32_t serial = 0;
};

// A module together with the stream that owns it. The plain pointer serves calls on the module
// itself and is valid as long as the stream is.
struct song_data {
    explicit song_data(std::unique_ptr<module_source> source) : module(source.get()), stream(std::move(source)) {}

    // Must stay declared before stream: members are initialised in this order, and the pointer has
    // to be taken before ownership moves away.
    module_source* module;
    resampled_source stream;
    bool playing = false;
    bool paused = false;
    std::int32_t volume = volume_full;
};

float volume_gain(std::int32_t volume) { return std::clamp(volume, 0, volume_full) / static_cast<float>(volume_full); }

// Pan lowers only the side it moves away from, and the middle leaves both at full gain. Pan 0
// gives left 1 and right 0, pan 255 gives left 0 and right 1, each times the volume.
void side_gains(std::int32_t volume, std::int32_t pan, float& left, float& right)
{
    const float gain = volume_gain(volume);
    pan = std::clamp(pan, 0, 255);
    left = gain * (pan <= pan_middle ? 1.0f : (255 - pan) / 127.0f);
    right = gain * (pan >= pan_middle ? 1.0f : pan / 128.0f);
}

// Every channel and song, mixed as one voice while the library is started.
class library_voice : public voice {
public:
    void mix(float* out, std::size_t frames, const output_format& format) override;
    bool sounding() const override;
};

struct fmod_state {
    std::mutex lock; // the tables; taken before the mixer lock
    bool initialised = false;
    // Samples and songs draw from the same counter, which close does not reset, so an old handle
    // does not match a newer object. Starting at 1 keeps a null handle from matching.
    std::uintptr_t next = 1; // the next handle of a sample or song
    std::map<std::uintptr_t, std::unique_ptr<sample_data>> samples;
    // Guarded by the mixer lock as well (the voice reads them).
    std::map<std::uintptr_t, std::unique_ptr<song_data>> songs;
    std::vector<channel_state> channels;
    library_voice voice;
};

fmod_state& state()
{
    static fmod_state s;
    return s;
}

// Adds one channel to the output by linear interpolation and moves its position on. Needs the
// mixer lock, since it also ends channels that run out.
void mix_channel(channel_state& c, float* out, std::size_t frames, const output_format& format)
{
    if (!c.playing || c.paused || !c.sample || c.sample->locked)
        return;
    const sample_data& s = *c.sample;
    // Source frames per output frame in the same 32.32 form as the position: 22050 Hz into a 44100
    // Hz output gives 0x80000000, half a frame.
    const std::uint64_t step = (static_cast<std::uint64_t>(c.frequency) << 32) / format.rate;
    float left_gain = 0.0f;
    float right_gain = 0.0f;
    side_gains(c.volume, c.pan, left_gain, right_gain);
    // One past the last frame to play. Without looping the loop points are ignored and the whole
    // sample plays.
    const std::uint64_t end = c.loop ? std::uint64_t{s.loop_end} + 1 : s.frames;
    const std::uint64_t loop_length = end - s.loop_start;
    for (std::size_t i = 0; i < frames; ++i) {
        std::uint64_t index = c.position >> 32;
        if (index >= end) {
            if (!c.loop) {
                c.playing = false;
                return;
            }
            // Wraps by the remainder, because a large step can pass the end by more than one loop
            // length. With a loop from 100 to 199, index 205 becomes 105. Frames before loop_start
            // are heard once, on the way in.
            index = s.loop_start + (index - s.loop_start) % loop_length;
            // The fraction is kept across the wrap so that the pitch stays even at the seam.
            c.position = (index << 32) | (c.position & 0xFFFFFFFFu);
        }
        std::uint64_t next = index + 1;
        // The last frame blends into the loop's first one, or into itself when there is no loop,
        // so nothing past the end is read.
        if (next >= end)
            next = c.loop ? s.loop_start : index;
        float l0, r0, l1, r1;
        s.frame(static_cast<std::uint32_t>(index), l0, r0);
        s.frame(static_cast<std::uint32_t>(next), l1, r1);
        const float frac = static_cast<float>(c.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        const float l = (l0 + (l1 - l0) * frac) * left_gain;
        const float r = (r0 + (r1 - r0) * frac) * right_gain;
        if (format.channels == 1) {
            out[i] += 0.5f * (l + r);
        } else {
            out[2 * i] += l;
            out[2 * i + 1] += r;
        }
        c.position += step;
    }
}

// Runs under the mixer lock and must not take the table lock: the procedures take the two in the
// opposite order, and that could deadlock.
void library_voice::mix(float* out, std::size_t frames, const output_format& format)
{
    fmod_state& s = state();
    for (channel_state& c : s.channels)
        mix_channel(c, out, frames, format);
    for (auto& [handle, m] : s.songs) {
        if (!m->playing || m->paused)
            continue;
        const float gain = volume_gain(m->volume);
        // A false result marks the end of the song, which is how song_is_playing comes to report 0
        // without a stop.
        if (!m->stream.mix(out, frames, format, kModuleRate, gain, gain, false))
            m->playing = false;
    }
}

// Uses the same conditions as mixing, so channels that are paused or whose sample is locked do not
// count as sound.
bool library_voice::sounding() const
{
    const fmod_state& s = state();
    const bool channel = std::any_of(s.channels.begin(), s.channels.end(), [](const channel_state& c) {
        return c.playing && !c.paused && c.sample && !c.sample->locked;
    });
    return channel || std::any_of(s.songs.begin(), s.songs.end(),
                                  [](const auto& song) { return song.second->playing && !song.second->paused; });
}

// Handles are counter values dressed as pointers. They are only looked up in the tables and must
// not be dereferenced.
template <class T>
T* to_handle(std::uintptr_t id)
{
    return reinterpret_cast<T*>(id);
}

std::uintptr_t from_handle(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// With the table lock held.
sample_data* find_sample(sample handle)
{
    auto& samples = state().samples;
    const auto it = samples.find(from_handle(handle));
    return it == samples.end() ? nullptr : it->second.get();
}

song_data* find_song(song handle)
{
    auto& songs = state().songs;
    const auto it = songs.find(from_handle(handle));
    return it == songs.end() ? nullptr : it->second.get();
}

// Finds a slot from a full handle or a bare index. Serial 0 marks a bare index and matches
// whatever the slot plays; any other serial must be the current one. Handle 8195 is index 3 with
// serial 2 and fails once that slot has been played again.
channel_state* find_channel(std::int32_t handle)
{
    if (handle < 0)
        return nullptr;
    auto& channels = state().channels;
    const auto index = static_cast<std::uint32_t>(handle) & 0xFFF;
    const auto serial = static_cast<std::uint32_t>(handle) >> 12;
    if (index >= channels.size())
        return nullptr;
    channel_state& c = channels[index];
    return serial == 0 || serial == c.serial ? &c : nullptr;
}

// The bytes of a file on the disk; false when it cannot be read or is too
// long for a sound.
bool read_file(const char* name, std::vector<std::uint8_t>& bytes)
{
    if (!name)
        return false;
    std::ifstream in(resolve_path(name), std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Covers an empty file and the -1 of a failed tellg as well as the upper limit.
    if (size <= 0 || size > static_cast<std::streamoff>(buffer_bytes_max))
        return false;
    in.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

// The table lock is enough here: the voice does not walk the sample table, and no channel can
// point to the new sample yet.
sample add_sample(std::unique_ptr<sample_data> made)
{
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    const std::uintptr_t id = s.next++;
    s.samples[id] = std::move(made);
    return to_handle<sample_tag>(id);
}

// Procedures.

BOOL set_buffer_size(std::int32_t milliseconds) { return milliseconds >= 25 && milliseconds <= 2000; }

// No procedure here needs a window, so any value is accepted.
BOOL set_hwnd(hwnd) { return 1; }

// The mix rate is only checked for its range; mixing follows the rate of the output format it is
// given.
BOOL init(std::int32_t mix_rate, std::int32_t max_channels, std::uint32_t)
{
    if (mix_rate < 4000 || mix_rate > 200000 || max_channels < 1 || max_channels > kMaxChannels)
        return 0;
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    // The order of the test matters: a second init fails before it could acquire the output again,
    // so one release in close balances it.
    if (s.initialised || !acquire_output())
        return 0;
    s.initialised = true;
    {
        std::lock_guard mix(mixer_lock());
        s.channels.assign(static_cast<std::size_t>(max_channels), channel_state{});
    }
    add_voice(&s.voice);
    return 1;
}

void close()
{
    fmod_state& s = state();
    // Declared before the lock guard and so destroyed after it: the samples and songs are freed
    // with no lock held, and the mixer does not wait for that.
    std::map<std::uintptr_t, std::unique_ptr<sample_data>> samples;
    std::map<std::uintptr_t, std::unique_ptr<song_data>> songs;
    std::lock_guard hold(s.lock);
    {
        std::lock_guard mix(mixer_lock());
        // Channels go in the same locked step as the samples they point to, so the voice cannot
        // meet a dangling pointer.
        s.channels.clear();
        samples.swap(s.samples);
        songs.swap(s.songs);
    }
    // The tables are emptied even without init, but the output is released only if it was
    // acquired.
    if (s.initialised) {
        remove_voice(&s.voice);
        release_output();
        s.initialised = false;
    }
}

sample sample_load(std::int32_t index, const char* name, std::uint32_t mode, std::int32_t length)
{
    // Only the plain form of the call is supported; volume, pan and looping keep the defaults of
    // sample_data.
    if (index != free_index || mode != 0 || length != 0)
        return nullptr;
    std::vector<std::uint8_t> bytes;
    if (!read_file(name, bytes))
        return nullptr;
    decoded_sound sound;
    std::string error;
    if (!decode_sound_file(bytes.data(), bytes.size(), sound, error))
        return nullptr;
    auto made = std::make_unique<sample_data>();
    made->channels = sound.format.channels;
    made->bits = sound.format.bits_per_sample;
    made->frequency = static_cast<std::int32_t>(sound.format.samples_per_sec);
    made->frames = static_cast<std::uint32_t>(sound.data.size() / made->frame_bytes());
    // Cannot wrap, because a successful decode holds at least one frame.
    made->loop_end = made->frames - 1;
    made->data = std::move(sound.data);
    return add_sample(std::move(made));
}

// Makes a silent sample of length frames for the caller to fill through sample_lock. 16-bit stereo
// applies unless the mode asks for 8 bits or mono; volume, pan and priority are clamped to 0 to
// 255 instead of being refused.
sample sample_alloc(std::int32_t index, std::int32_t length, std::uint32_t mode, std::int32_t frequency, std::int32_t volume,
                    std::int32_t pan, std::int32_t priority)
{
    if (index != free_index || length < 1 || frequency < static_cast<std::int32_t>(frequency_min) ||
        frequency > static_cast<std::int32_t>(frequency_max))
        return nullptr;
    auto made = std::make_unique<sample_data>();
    made->bits = (mode & mode_8bits) != 0 ? 8 : 16;
    made->channels = (mode & mode_mono) != 0 ? 1 : 2;
    // Worked out in 64 bits, so a huge length is caught by the limit and does not wrap; 1000
    // frames of 16-bit stereo need 4000 bytes.
    const std::uint64_t bytes = static_cast<std::uint64_t>(length) * made->frame_bytes();
    if (bytes > buffer_bytes_max)
        return nullptr;
    made->data.assign(static_cast<std::size_t>(bytes), made->bits == 8 ? 0x80 : 0);
    made->frames = static_cast<std::uint32_t>(length);
    made->frequency = frequency;
    made->volume = std::clamp(volume, 0, 255);
    made->pan = std::clamp(pan, 0, 255);
    made->priority = std::clamp(priority, 0, 255);
    made->loop = (mode & mode_loop_normal) != 0;
    made->loop_end = made->frames - 1;
    return add_sample(std::move(made));
}

void sample_free(sample handle)
{
    fmod_state& s = state();
    // Outlives both guards below, so the memory is released after the locks.
    std::unique_ptr<sample_data> gone;
    std::lock_guard hold(s.lock);
    const auto it = s.samples.find(from_handle(handle));
    if (it == s.samples.end())
        return;
    std::lock_guard mix(mixer_lock());
    // Every channel on this sample is stopped and detached before the sample goes away.
    for (channel_state& c : s.channels) {
        if (c.sample == it->second.get()) {
            c.sample = nullptr;
            c.playing = false;
        }
    }
    gone = std::move(it->second);
    s.samples.erase(it);
}

// Hands out a pointer straight into the PCM, with offset and length in bytes. The range is always
// one piece, so the second part is null and empty. A sample that is already locked is refused, and
// the pointer is good until the sample is freed.
BOOL sample_lock(sample handle, std::int32_t offset, std::int32_t length, void** first, void** second,
                 std::uint32_t* first_length, std::uint32_t* second_length)
{
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    sample_data* d = find_sample(handle);
    if (!d || d->locked || !first || !first_length || offset < 0 || length < 1 ||
        static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) > d->data.size())
        return 0;
    {
        std::lock_guard mix(mixer_lock());
        d->locked = true;
    }
    *first = d->data.data() + offset;
    *first_length = static_cast<std::uint32_t>(length);
    if (second)
        *second = nullptr;
    if (second_length)
        *second_length = 0;
    return 1;
}

// Any pointer into the sample's data is accepted, and the lengths are ignored because the writes
// went directly into the sample. Its channels go on from where they stood.
BOOL sample_unlock(sample handle, void* first, void*, std::uint32_t, std::uint32_t)
{
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    sample_data* d = find_sample(handle);
    const auto* p = static_cast<const std::uint8_t*>(first);
    if (!d || !d->locked || p < d->data.data() || p >= d->data.data() + d->data.size())
        return 0;
    std::lock_guard mix(mixer_lock());
    d->locked = false;
    return 1;
}

// Both ends are inclusive, so start equal to end loops a single frame. The change reaches channels
// that are already playing, as they read the points from the sample.
BOOL sample_set_loop_points(sample handle, std::int32_t start, std::int32_t end)
{
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    sample_data* d = find_sample(handle);
    if (!d || start < 0 || end < start || static_cast<std::uint32_t>(end) >= d->frames)
        return 0;
    std::lock_guard mix(mixer_lock());
    d->loop_start = static_cast<std::uint32_t>(start);
    d->loop_end = static_cast<std::uint32_t>(end);
    return 1;
}

std::uint32_t sample_get_length(sample handle)
{
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    const sample_data* d = find_sample(handle);
    return d ? d->frames : 0;
}

BOOL sample_get_defaults(sample handle, std::int32_t* frequency, std::int32_t* volume, std::int32_t* pan,
                         std::int32_t* priority)
{
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    const sample_data* d = find_sample(handle);
    if (!d)
        return 0;
    // Each output may be null when the caller does not want it.
    if (frequency)
        *frequency = d->frequency;
    if (volume)
        *volume = d->volume;
    if (pan)
        *pan = d->pan;
    if (priority)
        *priority = d->priority;
    return 1;
}

std::uint32_t sample_get_mode(sample handle)
{
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    const sample_data* d = find_sample(handle);
    return d ? d->mode() : 0;
}

// Starts a sample on the first channel that is not playing, or on a named one, whose current sound
// is replaced. Returns the new handle, or -1 when nothing is free or a handle is unknown.
std::int32_t play_sound(std::int32_t channel, sample handle)
{
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    const sample_data* d = find_sample(handle);
    if (!s.initialised || !d)
        return -1;
    std::lock_guard mix(mixer_lock());
    std::size_t index = 0;
    if (channel == free_index) {
        while (index < s.channels.size() && s.channels[index].playing)
            ++index;
        if (index == s.channels.size())
            return -1;
    } else {
        const channel_state* named = find_channel(channel);
        if (!named)
            return -1;
        index = static_cast<std::size_t>(named - s.channels.data());
    }
    channel_state& c = s.channels[index];
    // Runs from 1 to 0x7FFFF and then back to 1, skipping 0, which stands for a bare index. It is
    // taken before the reset below, which would clear it.
    const std::uint32_t serial = (c.serial % kSerialMask) + 1;
    c = channel_state{};
    c.sample = d;
    c.frequency = d->frequency;
    c.volume = d->volume;
    c.pan = d->pan;
    c.loop = d->loop;
    c.playing = true;
    c.serial = serial;
    // Index 3 on its second play gives 3 | (2 << 12) = 8195.
    return static_cast<std::int32_t>(index | (serial << 12));
}

// Changes a channel's play state with both locks held.
template <class F>
BOOL with_channel(std::int32_t handle, F&& change)
{
    // The change runs with both locks held, so it must not call a procedure that takes them again;
    // an unknown handle gives 0.
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    std::lock_guard mix(mixer_lock());
    channel_state* c = find_channel(handle);
    return c ? change(*c) : 0;
}

BOOL stop_sound(std::int32_t channel)
{
    return with_channel(channel, [](channel_state& c) {
        // The slot becomes free for play_sound at once, and clearing the pause does not bring the
        // sound back.
        c.playing = false;
        return BOOL{1};
    });
}

BOOL set_volume(std::int32_t channel, std::int32_t volume)
{
    return with_channel(channel, [volume](channel_state& c) {
        c.volume = std::clamp(volume, 0, 255);
        return BOOL{1};
    });
}

BOOL set_paused(std::int32_t channel, std::int32_t paused)
{
    return with_channel(channel, [paused](channel_state& c) {
        c.paused = paused != 0;
        return BOOL{1};
    });
}

BOOL set_loop_mode(std::int32_t channel, std::uint32_t mode)
{
    if (mode != mode_loop_off && mode != mode_loop_normal)
        return 0;
    return with_channel(channel, [mode](channel_state& c) {
        // Turned off during play, the channel runs on past the loop end to the last frame of the
        // sample.
        c.loop = mode == mode_loop_normal;
        return BOOL{1};
    });
}

BOOL is_playing(std::int32_t channel)
{
    // A paused channel still counts as playing.
    return with_channel(channel, [](channel_state& c) { return BOOL{c.playing}; });
}

// Streams are not offered.
stream stream_open_file(const char*, std::uint32_t, std::int32_t) { return nullptr; }
BOOL stream_close(stream) { return 0; }
std::int32_t stream_play(std::int32_t, stream) { return -1; }

// Reads and parses the module before taking any lock, so a slow load does not hold up the mixer.
song song_load(const char* name)
{
    std::vector<std::uint8_t> bytes;
    if (!read_file(name, bytes))
        return nullptr;
    std::string error;
    std::unique_ptr<module_source> module = open_module(bytes.data(), bytes.size(), kModuleRate, error);
    if (!module)
        return nullptr;
    // A song plays once and ends unless song_set_looping asks otherwise.
    module->set_looping(false);
    auto made = std::make_unique<song_data>(std::move(module));
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    // Needed for the insert, since the voice walks this table while mixing.
    std::lock_guard mix(mixer_lock());
    const std::uintptr_t id = s.next++;
    s.songs[id] = std::move(made);
    return to_handle<song_tag>(id);
}

BOOL song_free(song handle)
{
    fmod_state& s = state();
    // Declared ahead of the guards, so the song is destroyed after they let go.
    std::unique_ptr<song_data> gone;
    std::lock_guard hold(s.lock);
    const auto it = s.songs.find(from_handle(handle));
    if (it == s.songs.end())
        return 0;
    std::lock_guard mix(mixer_lock());
    gone = std::move(it->second);
    s.songs.erase(it);
    return 1;
}

// Changes a song with both locks held.
template <class F>
BOOL with_song(song handle, F&& change)
{
    fmod_state& s = state();
    std::lock_guard hold(s.lock);
    std::lock_guard mix(mixer_lock());
    song_data* m = find_song(handle);
    return m ? change(*m) : 0;
}

BOOL song_play(song handle)
{
    return with_song(handle, [](song_data& m) {
        if (!state().initialised)
            return BOOL{0};
        // Play starts from the beginning, even for a song that is stopped or already playing; only
        // a pause keeps the place.
        m.stream.rewind();
        m.playing = true;
        m.paused = false;
        return BOOL{1};
    });
}

BOOL song_stop(song handle)
{
    return with_song(handle, [](song_data& m) {
        m.playing = false;
        return BOOL{1};
    });
}

BOOL song_set_looping(song handle, std::int32_t looping)
{
    return with_song(handle, [looping](song_data& m) {
        // Goes to the module directly, which is why the mixer lock has to be held: the voice may
        // be reading from it.
        m.module->set_looping(looping != 0);
        return BOOL{1};
    });
}

BOOL song_set_order(song handle, std::int32_t order)
{
    return with_song(handle, [order](song_data& m) {
        if (order < 0 || order >= m.module->order_count())
            return BOOL{0};
        m.module->set_order_row(order, 0);
        // Comes after the jump, so that frames read ahead from the old place are not heard first.
        m.stream.drop_ahead();
        return BOOL{1};
    });
}

BOOL song_set_paused(song handle, std::int32_t paused)
{
    return with_song(handle, [paused](song_data& m) {
        m.paused = paused != 0;
        return BOOL{1};
    });
}

BOOL song_set_master_volume(song handle, std::int32_t volume)
{
    return with_song(handle, [volume](song_data& m) {
        m.volume = std::clamp(volume, 0, 255);
        return BOOL{1};
    });
}

BOOL song_is_playing(song handle)
{
    // Remains 1 during a pause, as for channels.
    return with_song(handle, [](song_data& m) { return BOOL{m.playing}; });
}

} // namespace

} // namespace platform::audio::fmod

namespace platform::audio {

// Binds each name to its procedure. Every table made here works on the same state, so a second one
// does not give a separate set of channels or songs.
std::unique_ptr<proc_table> make_fmod_library()
{
    auto t = std::make_unique<proc_table>();
    t->add(fmod::names::set_buffer_size, &fmod::set_buffer_size);
    t->add(fmod::names::set_hwnd, &fmod::set_hwnd);
    t->add(fmod::names::init, &fmod::init);
    t->add(fmod::names::close, &fmod::close);
    t->add(fmod::names::sample_load, &fmod::sample_load);
    t->add(fmod::names::sample_alloc, &fmod::sample_alloc);
    t->add(fmod::names::sample_free, &fmod::sample_free);
    t->add(fmod::names::sample_lock, &fmod::sample_lock);
    t->add(fmod::names::sample_unlock, &fmod::sample_unlock);
    t->add(fmod::names::sample_set_loop_points, &fmod::sample_set_loop_points);
    t->add(fmod::names::sample_get_length, &fmod::sample_get_length);
    t->add(fmod::names::sample_get_defaults, &fmod::sample_get_defaults);
    t->add(fmod::names::sample_get_mode, &fmod::sample_get_mode);
    t->add(fmod::names::play_sound, &fmod::play_sound);
    t->add(fmod::names::stop_sound, &fmod::stop_sound);
    t->add(fmod::names::set_volume, &fmod::set_volume);
    t->add(fmod::names::set_paused, &fmod::set_paused);
    t->add(fmod::names::set_loop_mode, &fmod::set_loop_mode);
    t->add(fmod::names::is_playing, &fmod::is_playing);
    t->add(fmod::names::stream_open_file, &fmod::stream_open_file);
    t->add(fmod::names::stream_close, &fmod::stream_close);
    t->add(fmod::names::stream_play, &fmod::stream_play);
    t->add(fmod::names::song_load, &fmod::song_load);
    t->add(fmod::names::song_play, &fmod::song_play);
    t->add(fmod::names::song_stop, &fmod::song_stop);
    t->add(fmod::names::song_set_looping, &fmod::song_set_looping);
    t->add(fmod::names::song_set_order, &fmod::song_set_order);
    t->add(fmod::names::song_set_paused, &fmod::song_set_paused);
    t->add(fmod::names::song_set_master_volume, &fmod::song_set_master_volume);
    t->add(fmod::names::song_is_playing, &fmod::song_is_playing);
    t->add(fmod::names::song_free, &fmod::song_free);
    return t;
}

} // namespace platform::audio
