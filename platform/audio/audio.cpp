/*
 * Plays PCM data held in memory by mixing it into the process output, and reports outcomes as
 * result codes. A sound_buffer forwards to a buffer_state, which joins the mixer as a voice when
 * it has data; mix then reads the fields that the control calls change, so both sides rely on the
 * mixer lock. Duplicates share one pcm_data, and a lock taken through one of them silences them
 * all. The device and its buffers each hold the output through acquire_output and give it back
 * when destroyed, so a buffer may outlive its device.
 */
#include "platform/audio/audio.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/output.h"

namespace platform::audio {

namespace {

// The codes are indexed by the enum's values, 0 to 3 in declaration order, so a new failing_call
// needs a larger array.
std::atomic<result>& failure(failing_call call)
{
    static std::atomic<result> codes[4] = {ok, ok, ok, ok};
    return codes[static_cast<int>(call)];
}

// Callers test the code with failed, so a stored value that is not negative lets the call go on as
// usual.
result injected(failing_call call) { return failure(call).load(); }

// Lock flags: the first replaces the caller's offset with the play position, the second replaces
// the byte count with the whole size.
constexpr std::uint32_t kLockFromWriteCursor = 0x1;
constexpr std::uint32_t kLockEntireBuffer = 0x2;

} // namespace

// The sound data a buffer and its duplicates share.
struct pcm_data {
    // Sized once, before any buffer uses it. Pointers handed out by lock and the reads in mix
    // depend on it never being resized.
    std::vector<std::uint8_t> bytes;
    wave_format format;
    // A count and not a flag: two locks, even through different duplicates, need two unlocks
    // before sound returns.
    int locks = 0; // guarded by the mixer lock
};

namespace {

float sample_at(const std::uint8_t* frame, const wave_format& f, int channel)
{
    // Eight-bit samples are unsigned around 128: byte 0 gives -1.0, 128 gives 0 and 255 gives
    // 0.992.
    if (f.bits_per_sample == 8)
        return (static_cast<int>(frame[channel]) - 128) * (1.0f / 128.0f);
    const std::uint8_t* p = frame + 2 * channel;
    // Built from single bytes, low byte first, so neither alignment nor the host's byte order
    // matters. Bytes 0x00 0xC0 make -16384, which is returned as -0.5.
    const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    return s * (1.0f / 32768.0f);
}

} // namespace

wave_format pcm_format(std::uint16_t channels, std::uint32_t samples_per_sec, std::uint16_t bits)
{
    wave_format f;
    f.format_tag = format_pcm;
    f.channels = channels;
    f.samples_per_sec = samples_per_sec;
    f.bits_per_sample = bits;
    // For 2 channels of 16 bits this is 4 bytes a frame, and at 44100 Hz the next line gives
    // 176400 bytes per second.
    f.block_align = static_cast<std::uint16_t>(static_cast<std::uint32_t>(channels) * bits / 8);
    f.avg_bytes_per_sec = samples_per_sec * f.block_align;
    f.extra_size = 0;
    return f;
}

bool is_playable(const wave_format& f)
{
    // mix divides by block_align and sample_at steps by channel and sample width, so these checks
    // keep the divisor above zero and the reads inside a frame. The average byte rate is not
    // compared.
    return f.format_tag == format_pcm && (f.channels == 1 || f.channels == 2) &&
           (f.bits_per_sample == 8 || f.bits_per_sample == 16) && f.samples_per_sec >= frequency_min &&
           f.samples_per_sec <= frequency_max && f.block_align == f.channels * f.bits_per_sample / 8;
}

void set_failure_for_tests(failing_call call, result code) { failure(call).store(code); }

std::string result_text(result r)
{
    const char* name = "unknown error";
    switch (r) {
    case ok:
        name = "success";
        break;
    case err_invalid_param:
        name = "invalid parameter";
        break;
    case err_out_of_memory:
        name = "out of memory";
        break;
    case err_allocated:
        name = "device in use";
        break;
    case err_control_unavailable:
        name = "control not available";
        break;
    case err_invalid_call:
        name = "invalid call";
        break;
    case err_priority_needed:
        name = "priority level needed";
        break;
    case err_uninitialized:
        name = "not initialised";
        break;
    case err_no_driver:
        name = "no sound output";
        break;
    }
    // The text takes 10 characters and a terminator. Through the unsigned cast, err_invalid_param
    // prints as "invalid parameter (0x80070057)".
    char number[16];
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(r));
    return std::string(name) + " (" + number + ")";
}

// The level starts at 0, below level_priority, so set_format on a primary buffer is refused until
// set_cooperative_level has raised it.
class device_state {
public:
    // Shared with the device's primary buffers, which need the level.
    std::shared_ptr<std::atomic<std::uint32_t>> level = std::make_shared<std::atomic<std::uint32_t>>(0);
};

// The state behind a sound_buffer. Null data marks the primary buffer, which is never a mixer
// voice; code that touches data_ has to rule that case out first.
class buffer_state : public voice {
public:
    buffer_state(std::uint32_t caps, std::shared_ptr<pcm_data> data, std::shared_ptr<std::atomic<std::uint32_t>> level)
        : caps_(caps), data_(std::move(data)), level_(std::move(level))
    {
        // Done in the constructor body, when all fields have their starting values, because the
        // mixer may call this voice as soon as it is added.
        if (data_)
            add_voice(this);
    }

    ~buffer_state() override
    {
        // The voice leaves the mixer before its members go. The release below pairs with the
        // acquire_output made by whichever device method created this state.
        if (data_)
            remove_voice(this);
        release_output();
    }

    bool primary() const { return !data_; }

    // Adds to what is already in out, so voices sum up. It takes no lock itself and counts on the
    // caller holding the mixer lock.
    void mix(float* out, std::size_t frames, const output_format& format) override
    {
        // Returning early leaves the position alone, so a sound locked while playing goes on from
        // the same frame after unlock.
        if (!playing_ || data_->locks > 0)
            return;
        const wave_format& f = data_->format;
        // Counts whole frames only; 10 bytes of 4-byte frames make 2, and the last 2 bytes are not
        // played. With no whole frame, the remainder by end further down would divide by zero.
        const std::uint64_t total = data_->bytes.size() / f.block_align;
        if (total == 0) {
            finish();
            return;
        }
        const std::uint64_t end = total << 32;
        const float gain = level_gain(volume_);
        float left_gain;
        float right_gain;
        pan_gains(pan_, left_gain, right_gain);
        left_gain *= gain;
        right_gain *= gain;
        const std::uint32_t hz = frequency_ != frequency_original ? frequency_ : f.samples_per_sec;
        // Frames to advance per output frame, with 32 fraction bits. A 22050 Hz sound in a 44100
        // Hz output gets 0x80000000, half a frame. The widening comes first because the shift
        // would overflow 32 bits.
        const std::uint64_t step = (static_cast<std::uint64_t>(hz) << 32) / format.rate;
        const std::uint8_t* bytes = data_->bytes.data();
        // For mono this is channel 0, so left and right read the same sample.
        const int last_channel = f.channels - 1;
        for (std::size_t i = 0; i < frames; ++i) {
            if (position_ >= end) {
                if (!looping_) {
                    finish();
                    return;
                }
                // The remainder keeps the overshoot, so a loop does not drift, and it also copes
                // with a step longer than the whole sound.
                position_ %= end;
            }
            const std::uint64_t index = position_ >> 32;
            const float frac = static_cast<float>(position_ & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            // The last frame blends into the first one when looping and into itself otherwise,
            // which keeps the read inside the data.
            const std::uint64_t next = index + 1 < total ? index + 1 : (looping_ ? 0 : index);
            const std::uint8_t* a = bytes + index * f.block_align;
            const std::uint8_t* b = bytes + next * f.block_align;
            const float l0 = sample_at(a, f, 0);
            const float r0 = sample_at(a, f, last_channel);
            const float left = l0 + (sample_at(b, f, 0) - l0) * frac;
            const float right = r0 + (sample_at(b, f, last_channel) - r0) * frac;
            if (format.channels == 1) {
                out[i] += 0.5f * (left * left_gain + right * right_gain);
            } else {
                out[2 * i] += left * left_gain;
                out[2 * i + 1] += right * right_gain;
            }
            position_ += step;
        }
        // Settles the position after the last step too, so that status and position queries
        // between two mix calls see a finished sound as stopped and a looping one inside its data.
        if (position_ >= end) {
            if (looping_)
                position_ %= end;
            else
                finish();
        }
    }

    // Matches the conditions under which mix produces sound.
    bool sounding() const override { return playing_ && data_ && data_->locks == 0; }

    // A sound that ran out goes back to its start, so the next play repeats it; stop, in contrast,
    // keeps the position.
    void finish()
    {
        playing_ = false;
        position_ = 0;
    }

    const std::uint32_t caps_;
    const std::shared_ptr<pcm_data> data_;
    const std::shared_ptr<std::atomic<std::uint32_t>> level_;
    // Guarded by the mixer lock.
    std::uint64_t position_ = 0; // frames, 32 fraction bits
    std::uint32_t frequency_ = frequency_original;
    std::int32_t volume_ = 0;
    std::int32_t pan_ = 0;
    bool playing_ = false;
    bool looping_ = false;
};

// sound_buffer

sound_buffer::sound_buffer(std::unique_ptr<buffer_state> state) : state_(std::move(state)) {}

// Defined here because buffer_state is incomplete in the header, and unique_ptr needs the full
// type to delete it.
sound_buffer::~sound_buffer() = default;

std::uint32_t sound_buffer::size_bytes() const
{
    return state_->primary() ? 0 : static_cast<std::uint32_t>(state_->data_->bytes.size());
}

// Splits a range that runs past the end. In a 100-byte buffer, offset 80 with 50 bytes gives 20
// bytes at 80 as the first region and 30 bytes at 0 as the second.
result sound_buffer::lock(std::uint32_t offset, std::uint32_t bytes, void** first, std::uint32_t* first_bytes, void** second,
                          std::uint32_t* second_bytes, std::uint32_t flags)
{
    if (const result r = injected(failing_call::lock); failed(r))
        return r;
    if (state_->primary())
        return err_invalid_call;
    if (!first || !first_bytes)
        return err_invalid_param;
    pcm_data& data = *state_->data_;
    const auto size = static_cast<std::uint32_t>(data.bytes.size());
    std::lock_guard hold(mixer_lock());
    // The two flags combine: the offset comes from the play position, then the size covers
    // everything, so the second region holds what lies before that position.
    if (flags & kLockFromWriteCursor)
        offset = static_cast<std::uint32_t>((state_->position_ >> 32) * data.format.block_align);
    if (flags & kLockEntireBuffer)
        bytes = size;
    // Limiting bytes to the size keeps the wrapped region from overlapping the first.
    if (offset >= size || bytes == 0 || bytes > size)
        return err_invalid_param;
    const std::uint32_t head = bytes < size - offset ? bytes : size - offset;
    *first = data.bytes.data() + offset;
    *first_bytes = head;
    if (second)
        *second = head < bytes ? data.bytes.data() : nullptr;
    if (second_bytes)
        *second_bytes = bytes - head;
    // Raised while the mixer lock is still held, so mix stays off the data by the time the caller
    // starts writing.
    ++data.locks;
    return ok;
}

result sound_buffer::unlock(void* first, std::uint32_t first_bytes, void*, std::uint32_t)
{
    if (state_->primary())
        return err_invalid_call;
    pcm_data& data = *state_->data_;
    const auto* p = static_cast<const std::uint8_t*>(first);
    // Only the first region is checked, and it just has to lie inside the data; the second one is
    // ignored.
    if (!p || p < data.bytes.data() || p + first_bytes > data.bytes.data() + data.bytes.size())
        return err_invalid_param;
    std::lock_guard hold(mixer_lock());
    if (data.locks == 0)
        return err_invalid_call;
    --data.locks;
    return ok;
}

result sound_buffer::play(std::uint32_t flags)
{
    std::lock_guard hold(mixer_lock());
    state_->playing_ = true;
    // Calling play on a sounding buffer does not restart it but does replace its looping choice.
    state_->looping_ = (flags & play_looping) != 0;
    return ok;
}

result sound_buffer::stop()
{
    std::lock_guard hold(mixer_lock());
    state_->playing_ = false;
    return ok;
}

// Play and write report the same whole-frame offset, 0 for the primary buffer. Either pointer may
// be null.
result sound_buffer::get_current_position(std::uint32_t* play, std::uint32_t* write) const
{
    std::uint32_t at = 0;
    if (!state_->primary()) {
        std::lock_guard hold(mixer_lock());
        at = static_cast<std::uint32_t>((state_->position_ >> 32) * state_->data_->format.block_align);
    }
    if (play)
        *play = at;
    if (write)
        *write = at;
    return ok;
}

result sound_buffer::set_current_position(std::uint32_t bytes)
{
    if (state_->primary())
        return err_invalid_call;
    const pcm_data& data = *state_->data_;
    if (bytes >= data.bytes.size())
        return err_invalid_param;
    std::lock_guard hold(mixer_lock());
    // Rounds down to a frame and clears the fraction: byte 10 with 4-byte frames becomes frame 2,
    // which reads back as byte 8.
    state_->position_ = static_cast<std::uint64_t>(bytes / data.format.block_align) << 32;
    return ok;
}

result sound_buffer::get_status(std::uint32_t* status) const
{
    if (!status)
        return err_invalid_param;
    if (state_->primary()) {
        *status = status_playing | status_looping;
        return ok;
    }
    // The looping bit is reported only while playing, since looping_ keeps its last value after a
    // stop.
    std::lock_guard hold(mixer_lock());
    *status = (state_->playing_ ? status_playing : 0) | (state_->playing_ && state_->looping_ ? status_looping : 0);
    return ok;
}

result sound_buffer::set_volume(std::int32_t level)
{
    if (!(state_->caps_ & caps_ctrl_volume))
        return err_control_unavailable;
    if (level < volume_min || level > volume_max)
        return err_invalid_param;
    std::lock_guard hold(mixer_lock());
    state_->volume_ = level;
    return ok;
}

result sound_buffer::get_volume(std::int32_t* level) const
{
    if (!level)
        return err_invalid_param;
    if (!(state_->caps_ & caps_ctrl_volume))
        return err_control_unavailable;
    std::lock_guard hold(mixer_lock());
    *level = state_->volume_;
    return ok;
}

result sound_buffer::set_pan(std::int32_t pan)
{
    if (!(state_->caps_ & caps_ctrl_pan))
        return err_control_unavailable;
    if (pan < pan_left || pan > pan_right)
        return err_invalid_param;
    std::lock_guard hold(mixer_lock());
    state_->pan_ = pan;
    return ok;
}

result sound_buffer::get_pan(std::int32_t* pan) const
{
    if (!pan)
        return err_invalid_param;
    if (!(state_->caps_ & caps_ctrl_pan))
        return err_control_unavailable;
    std::lock_guard hold(mixer_lock());
    *pan = state_->pan_;
    return ok;
}

result sound_buffer::set_frequency(std::uint32_t hz)
{
    if (state_->primary() || !(state_->caps_ & caps_ctrl_frequency))
        return err_control_unavailable;
    // frequency_original is 0, below the minimum, so it has to be let through separately.
    if (hz != frequency_original && (hz < frequency_min || hz > frequency_max))
        return err_invalid_param;
    std::lock_guard hold(mixer_lock());
    state_->frequency_ = hz;
    return ok;
}

result sound_buffer::get_frequency(std::uint32_t* hz) const
{
    if (!hz)
        return err_invalid_param;
    if (state_->primary() || !(state_->caps_ & caps_ctrl_frequency))
        return err_control_unavailable;
    std::lock_guard hold(mixer_lock());
    *hz = state_->frequency_ != frequency_original ? state_->frequency_ : state_->data_->format.samples_per_sec;
    return ok;
}

result sound_buffer::get_format(wave_format* format, std::uint32_t size, std::uint32_t* written) const
{
    if (!format) {
        if (!written)
            return err_invalid_param;
        *written = wave_format_size;
        return ok;
    }
    if (size < wave_format_size)
        return err_invalid_param;
    // The primary buffer stores no format of its own and describes the output as it is now.
    if (state_->primary()) {
        const output_format out = current_output_format();
        *format = pcm_format(out.channels, out.rate, out.bits);
    } else {
        *format = state_->data_->format;
    }
    if (written)
        *written = wave_format_size;
    return ok;
}

result sound_buffer::set_format(const wave_format& format)
{
    if (!state_->primary())
        return err_invalid_call;
    // Reads the level shared with the device, so a change made after this buffer was created
    // counts.
    if (state_->level_->load() < level_priority)
        return err_priority_needed;
    if (!is_playable(format))
        return err_invalid_param;
    output_format out;
    out.rate = format.samples_per_sec;
    out.channels = format.channels;
    out.bits = format.bits_per_sample;
    return set_output_format(out) ? ok : err_invalid_param;
}

// sound_device

sound_device::sound_device(std::unique_ptr<device_state> state) : state_(std::move(state)) {}

sound_device::~sound_device() { release_output(); }

result create_sound_device(std::unique_ptr<sound_device>& out)
{
    // Any earlier device is destroyed first, so out is null after a failure.
    out.reset();
    if (const result r = injected(failing_call::create_device); failed(r))
        return r;
    // Comes after the other check, so a refused call holds nothing. The device's destructor gives
    // this hold back.
    if (!acquire_output())
        return err_no_driver;
    out.reset(new sound_device(std::make_unique<device_state>()));
    return ok;
}

result sound_device::set_cooperative_level(hwnd window, std::uint32_t level)
{
    if (!window || level < level_normal || level > 4)
        return err_invalid_param;
    state_->level->store(level);
    return ok;
}

result sound_device::create_sound_buffer(const buffer_desc& desc, std::unique_ptr<sound_buffer>& out)
{
    out.reset();
    if (const result r = injected(failing_call::create_buffer); failed(r))
        return r;
    if (desc.size < 20)
        return err_invalid_param;
    std::shared_ptr<pcm_data> data;
    if (desc.flags & caps_primary) {
        if (desc.format || desc.buffer_bytes != 0)
            return err_invalid_param;
    } else {
        if (!desc.format || !is_playable(*desc.format) || desc.buffer_bytes < buffer_bytes_min ||
            desc.buffer_bytes > buffer_bytes_max)
            return err_invalid_param;
        try {
            data = std::make_shared<pcm_data>();
            // Fills with silence, which is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
            data->bytes.assign(desc.buffer_bytes, desc.format->bits_per_sample == 8 ? 0x80 : 0);
        } catch (const std::bad_alloc&) {
            return err_out_of_memory;
        }
        // Copied by value, so the caller's format need not outlive the call.
        data->format = *desc.format;
        data->format.extra_size = 0;
    }
    if (!acquire_output())
        return err_no_driver;
    out.reset(new sound_buffer(std::make_unique<buffer_state>(desc.flags, std::move(data), state_->level)));
    return ok;
}

result sound_device::duplicate_sound_buffer(const sound_buffer& source, std::unique_ptr<sound_buffer>& out)
{
    out.reset();
    if (const result r = injected(failing_call::duplicate_buffer); failed(r))
        return r;
    const buffer_state& from = *source.state_;
    if (from.primary())
        return err_invalid_call;
    if (!acquire_output())
        return err_no_driver;
    // Shares the data and capabilities but takes the level of this device, not of the one that
    // made the source. The copy starts stopped at frame 0.
    auto copy = std::make_unique<buffer_state>(from.caps_, from.data_, state_->level);
    {
        // The source may be in use and the copy is already a voice, so both are touched under the
        // mixer lock.
        std::lock_guard hold(mixer_lock());
        copy->volume_ = from.volume_;
        copy->pan_ = from.pan_;
        copy->frequency_ = from.frequency_;
    }
    out.reset(new sound_buffer(std::move(copy)));
    return ok;
}

} // namespace platform::audio
