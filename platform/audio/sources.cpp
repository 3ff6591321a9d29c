/*
 * Wraps a WAV reader, vorbisfile, mpg123 and libopenmpt behind one interface that delivers
 * interleaved stereo floats, whatever the channel count of the data. open_stream picks a stream
 * decoder from the first four bytes, and open_module builds the tracker one. The Ogg Vorbis and
 * MPEG decoders pull their input through callbacks on a memory_file, while WAV samples are read
 * straight from the caller's bytes. The stream sources therefore point into memory they do not
 * own, and each open returns null with error set when the library or the format check refuses the
 * data.
 */
#include "platform/audio/sources.h"

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/audio/decoders.h"

namespace platform::audio {

namespace {

// Bytes read with a position, for the decoders' callbacks.
struct memory_file {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;

    std::size_t read(void* out, std::size_t n)
    {
        // position stays within size, since seek refuses anything outside, so the subtraction
        // cannot wrap; at the end n becomes 0.
        n = std::min(n, size - position);
        std::memcpy(out, bytes + position, n);
        position += n;
        return n;
    }
    // origin 0 start, 1 current, 2 end; the new position or -1.
    std::int64_t seek(std::int64_t offset, int origin)
    {
        const std::int64_t base = origin == 0   ? 0
                                  : origin == 1 ? static_cast<std::int64_t>(position)
                                                : static_cast<std::int64_t>(size);
        const std::int64_t to = base + offset;
        // Going exactly to size is allowed, which lets a decoder find the length by seeking to the
        // end. A refused seek leaves position as it was.
        if (to < 0 || to > static_cast<std::int64_t>(size))
            return -1;
        position = static_cast<std::size_t>(to);
        return to;
    }
};

class wav_source : public pcm_source {
public:
    static std::unique_ptr<wav_source> open(const std::uint8_t* b, std::size_t size, std::string& error)
    {
        wav_layout wav;
        if (!find_wav_data(b, size, wav, error))
            return nullptr;
        auto s = std::unique_ptr<wav_source>(new wav_source);
        s->channels_ = wav.format.channels;
        s->rate_ = wav.format.samples_per_sec;
        s->bits_ = wav.format.bits_per_sample;
        s->data_ = wav.data;
        // Whole frames only: 10 bytes with a block_align of 4 make 2 frames, and the last 2 bytes
        // are not played.
        s->frames_ = wav.bytes / wav.format.block_align;
        return s;
    }

    std::uint32_t rate() const override { return rate_; }
    std::uint16_t channels() const override { return channels_; }
    std::size_t read(float* out, std::size_t frames) override
    {
        // position_ never passes frames_, because seek checks it and read adds no more than what
        // is left, so this difference cannot wrap and is 0 at the end.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, frames_ - position_));
        const std::size_t frame_bytes = channels_ * bits_ / 8u;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* f = data_ + (position_ + i) * frame_bytes;
            for (int c = 0; c < 2; ++c) {
                // Mono data has only channel 0, which goes to both sides.
                const int ch = c < channels_ ? c : 0;
                // 8-bit WAV samples are unsigned around 128, so 0 becomes -1.0 and 255 about
                // 0.992. 16-bit samples are signed little-endian, so -32768 becomes -1.0.
                out[2 * i + c] =
                    bits_ == 8 ? (f[ch] - 128) / 128.0f : static_cast<std::int16_t>(le16(f + 2 * ch)) / 32768.0f;
            }
        }
        position_ += n;
        return n;
    }
    bool seek(std::uint64_t frame) override
    {
        // frame == frames_ is accepted and makes the next read return 0.
        if (frame > frames_)
            return false;
        position_ = frame;
        return true;
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::uint64_t frames_ = 0;
    std::uint64_t position_ = 0;
    std::uint32_t rate_ = 0;
    std::uint16_t channels_ = 0;
    std::uint16_t bits_ = 0;
};

class vorbis_source : public pcm_source {
public:
    static std::unique_ptr<vorbis_source> open(const std::uint8_t* b, std::size_t size, std::string& error)
    {
        auto s = std::unique_ptr<vorbis_source>(new vorbis_source);
        // The decoder keeps a pointer to file_, so the object must stay at one address; it lives
        // on the heap behind the unique_ptr from here on.
        s->file_ = {b, size, 0};
        const ov_callbacks callbacks = {
            [](void* p, std::size_t size, std::size_t count, void* f) {
                // Like fread, the result counts whole items, not bytes.
                return size == 0 ? 0 : static_cast<memory_file*>(f)->read(p, size * count) / size;
            },
            [](void* f, ogg_int64_t offset, int origin) {
                // vorbisfile wants 0 for success as fseek gives it, not the new position that
                // memory_file::seek returns.
                return static_cast<memory_file*>(f)->seek(offset, origin) < 0 ? -1 : 0;
            },
            nullptr,
            [](void* f) { return static_cast<long>(static_cast<memory_file*>(f)->position); },
        };
        // When this fails open_ stays false, and the destructor does not call ov_clear on a stream
        // that was not opened.
        if (ov_open_callbacks(&s->file_, &s->vorbis_, nullptr, 0, callbacks) < 0) {
            error = "not an Ogg Vorbis stream";
            return nullptr;
        }
        s->open_ = true;
        const vorbis_info* info = ov_info(&s->vorbis_, -1);
        // The stream is already open here, so returning null lets the destructor clear it.
        if (!info || info->channels < 1 || info->channels > 2 || info->rate < 100 || info->rate > 200000) {
            error = "an Ogg Vorbis format that cannot be played";
            return nullptr;
        }
        s->rate_ = static_cast<std::uint32_t>(info->rate);
        s->channels_ = static_cast<std::uint16_t>(info->channels);
        return s;
    }
    ~vorbis_source() override
    {
        if (open_)
            ov_clear(&vorbis_);
    }

    std::uint32_t rate() const override { return rate_; }
    std::uint16_t channels() const override { return channels_; }
    std::size_t read(float* out, std::size_t frames) override
    {
        std::size_t done = 0;
        while (done < frames) {
            float** pcm = nullptr;
            int section = 0;
            // One call may give fewer frames than asked for, so the loop goes on until out is full
            // or the stream ends. pcm then points at one array per channel, owned by the decoder.
            const long n =
                ov_read_float(&vorbis_, &pcm, static_cast<int>(std::min<std::size_t>(frames - done, 4096)), &section);
            // A hole is a gap in the data, not the end; decoding picks up after it.
            if (n == OV_HOLE)
                continue;
            // 0 is the end of the stream and other negative codes are errors; both end the read
            // with the frames decoded so far.
            if (n <= 0)
                break;
            for (long i = 0; i < n; ++i) {
                out[2 * (done + i)] = pcm[0][i];
                // Index 0 for mono and 1 for stereo, so a mono stream fills both sides.
                out[2 * (done + i) + 1] = pcm[channels_ - 1][i];
            }
            done += static_cast<std::size_t>(n);
        }
        return done;
    }
    bool seek(std::uint64_t frame) override { return ov_pcm_seek(&vorbis_, static_cast<ogg_int64_t>(frame)) == 0; }

private:
    memory_file file_;
    OggVorbis_File vorbis_{};
    bool open_ = false;
    std::uint32_t rate_ = 0;
    std::uint16_t channels_ = 0;
};

class mpeg_source : public pcm_source {
public:
    static std::unique_ptr<mpeg_source> open(const std::uint8_t* b, std::size_t size, std::string& error)
    {
        static std::once_flag once;
        // mpg123_init sets up the whole library, so it runs once per process even when several
        // threads open streams.
        std::call_once(once, [] { mpg123_init(); });
        auto s = std::unique_ptr<mpeg_source>(new mpeg_source);
        s->file_ = {b, size, 0};
        s->handle_ = mpg123_new(nullptr, nullptr);
        if (!s->handle_) {
            error = "the MPEG decoder cannot start";
            return nullptr;
        }
        mpg123_param(s->handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clears the accepted formats, then the loop below allows signed 16-bit at each rate
        // mpg123 knows. read depends on this, since it takes the decoded bytes as int16_t.
        mpg123_format_none(s->handle_);
        const long* rates = nullptr;
        std::size_t count = 0;
        mpg123_rates(&rates, &count);
        for (std::size_t i = 0; i < count; ++i)
            mpg123_format(s->handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The reader has to be in place before mpg123_open_handle, which passes &file_ to these
        // callbacks as f. There is no cleanup callback because file_ is a member and its bytes
        // belong to the caller.
        mpg123_replace_reader_handle(
            s->handle_,
            [](void* f, void* out, std::size_t n) -> ssize_t {
                return static_cast<ssize_t>(static_cast<memory_file*>(f)->read(out, n));
            },
            [](void* f, off_t offset, int origin) -> off_t {
                return static_cast<off_t>(static_cast<memory_file*>(f)->seek(offset, origin));
            },
            nullptr);
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        // Opening alone does not tell whether the bytes are MPEG audio; mpg123_getformat has to
        // find a frame first, and it also supplies the rate and channels.
        if (mpg123_open_handle(s->handle_, &s->file_) != MPG123_OK ||
            mpg123_getformat(s->handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
            (channels != 1 && channels != 2)) {
            error = "not MPEG audio";
            return nullptr;
        }
        s->rate_ = static_cast<std::uint32_t>(rate);
        s->channels_ = static_cast<std::uint16_t>(channels);
        return s;
    }
    ~mpeg_source() override
    {
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }

    std::uint32_t rate() const override { return rate_; }
    std::uint16_t channels() const override { return channels_; }
    std::size_t read(float* out, std::size_t frames) override
    {
        std::size_t done = 0;
        std::int16_t chunk[4096];
        while (done < frames) {
            // In bytes, and no more than chunk holds: for stereo at most 2048 frames * 2 channels
            // * 2 bytes = 8192, the size of 4096 samples.
            const std::size_t want = std::min<std::size_t>(frames - done, 4096 / channels_) * channels_ * 2;
            std::size_t got = 0;
            const int code = mpg123_read(handle_, chunk, want, &got);
            const std::size_t n = got / (2u * channels_);
            for (std::size_t i = 0; i < n; ++i) {
                out[2 * (done + i)] = chunk[i * channels_] / 32768.0f;
                out[2 * (done + i) + 1] = chunk[i * channels_ + channels_ - 1] / 32768.0f;
            }
            done += n;
            // Checked after the copy because the last call can deliver samples along with its end
            // code. MPG123_NEW_FORMAT only announces a format, often with no samples, so the loop
            // goes on.
            if (code != MPG123_OK && code != MPG123_NEW_FORMAT)
                break;
            // Success without samples would otherwise repeat for ever.
            if (n == 0 && code == MPG123_OK)
                break;
        }
        return done;
    }
    bool seek(std::uint64_t frame) override { return mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) >= 0; }

private:
    memory_file file_;
    mpg123_handle* handle_ = nullptr;
    std::uint32_t rate_ = 0;
    std::uint16_t channels_ = 0;
};

class openmpt_source : public module_source {
public:
    // Takes over the module, which the destructor gives back to libopenmpt.
    openmpt_source(openmpt_module* module, std::uint32_t rate) : module_(module), rate_(rate) {}
    ~openmpt_source() override { openmpt_module_destroy(module_); }

    std::uint32_t rate() const override { return rate_; }
    std::uint16_t channels() const override { return 2; }
    std::size_t read(float* out, std::size_t frames) override
    {
        return openmpt_module_read_interleaved_float_stereo(module_, static_cast<std::int32_t>(rate_), frames, out);
    }
    bool seek(std::uint64_t frame) override
    {
        // libopenmpt seeks by time, so the frame becomes seconds: frame 66150 at 44100 is 1.5. It
        // moves to a row near that time, so the position is not exact to the frame.
        openmpt_module_set_position_seconds(module_, static_cast<double>(frame) / rate_);
        return true;
    }
    // A repeat count of -1 is for ever and 0 plays the song once.
    void set_looping(bool loop) override { openmpt_module_set_repeat_count(module_, loop ? -1 : 0); }
    void set_order_row(std::int32_t order, std::int32_t row) override
    {
        openmpt_module_set_position_order_row(module_, order, row);
    }
    void set_seconds(double seconds) override { openmpt_module_set_position_seconds(module_, seconds); }
    void set_gain(double gain) override
    {
        // Gain to hundredths of a decibel: 0.5 gives 2000 * log10(0.5), about -602, and 1.0 gives
        // 0. Zero and negative gains have no logarithm and take the floor of -10000, which is -100
        // dB.
        const double millibel = gain > 0.0 ? std::max(-10000.0, 2000.0 * std::log10(gain)) : -10000.0;
        openmpt_module_set_render_param(module_, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                        static_cast<std::int32_t>(millibel));
    }
    void set_ramping(bool ramping) override
    {
        // -1 selects libopenmpt's default ramping and 0 turns it off.
        openmpt_module_set_render_param(module_, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, ramping ? -1 : 0);
    }
    std::int32_t order_count() const override { return openmpt_module_get_num_orders(module_); }

private:
    openmpt_module* module_;
    std::uint32_t rate_;
};

} // namespace

std::unique_ptr<pcm_source> open_stream(const std::uint8_t* bytes, std::size_t size, std::string& error)
{
    if (!bytes || size == 0) {
        error = "no data";
        return nullptr;
    }
    if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0)
        return wav_source::open(bytes, size, error);
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0)
        return vorbis_source::open(bytes, size, error);
    // MPEG audio has no single signature, since a file may start with a tag or directly with a
    // frame, so everything else goes to mpg123 to accept or refuse.
    return mpeg_source::open(bytes, size, error);
}

std::unique_ptr<module_source> open_module(const std::uint8_t* bytes, std::size_t size, std::uint32_t rate,
                                           std::string& error)
{
    int code = 0;
    const char* message = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(
        bytes, size, &openmpt_log_func_silent, nullptr, &openmpt_error_func_ignore, nullptr, &code, &message, nullptr);
    if (!module) {
        // The message belongs to libopenmpt, so it is copied into error before it is freed.
        error = message ? message : "not a tracker module";
        openmpt_free_string(message);
        return nullptr;
    }
    openmpt_free_string(message);
    return std::make_unique<openmpt_source>(module, rate);
}

} // namespace platform::audio
