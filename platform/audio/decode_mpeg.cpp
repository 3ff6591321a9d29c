/*
 * Decodes a whole MPEG stream held in memory to 16-bit PCM with libmpg123. The input is fed in one
 * piece, then read back in chunks until the decoder has nothing left, with the format taken from
 * the decoder's own notice on the way. On failure the output may hold a partial result, so callers
 * use it only after a true return.
 */
#include <mpg123.h>

#include <memory>
#include <mutex>

#include "platform/audio/decoders.h"

namespace platform::audio {

namespace {

struct handle_closer {
    void operator()(mpg123_handle* h) const
    {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

// The library is started once per process, even when several threads decode at the same time; a
// failed start is remembered and not tried again.
bool init_library()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = mpg123_init() == MPG123_OK; });
    return ready;
}

} // namespace

bool decode_mpeg_audio(const std::uint8_t* bytes, std::size_t size, decoded_sound& out, std::string& error,
                       std::size_t max_bytes)
{
    out = {};
    if (!init_library()) {
        error = "the MPEG decoder cannot start";
        return false;
    }
    int code = MPG123_OK;
    std::unique_ptr<mpg123_handle, handle_closer> h(mpg123_new(nullptr, &code));
    if (!h) {
        error = "the MPEG decoder cannot start";
        return false;
    }
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Always 16-bit signed samples, at the stream's own rate and channels.
    mpg123_format_none(h.get());
    const long* rates = nullptr;
    std::size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    // The list was emptied above, so only what is added here can come out: mono or stereo at each
    // rate the library knows, with no other encoding.
    for (std::size_t i = 0; i < rate_count; ++i)
        mpg123_format(h.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(h.get()) != MPG123_OK || mpg123_feed(h.get(), bytes, size) != MPG123_OK) {
        error = "the MPEG decoder refuses the data";
        return false;
    }
    bool have_format = false;
    unsigned char chunk[16384];
    for (;;) {
        std::size_t done = 0;
        code = mpg123_read(h.get(), chunk, sizeof chunk, &done);
        // The notice of a format can come without samples. It may also repeat, which is harmless
        // while channels and rate stay the same.
        if (code == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(h.get(), &rate, &channels, &encoding);
            const wave_format f = pcm_format(static_cast<std::uint16_t>(channels), static_cast<std::uint32_t>(rate), 16);
            if (have_format && (f.channels != out.format.channels || f.samples_per_sec != out.format.samples_per_sec)) {
                error = "the MPEG stream changes its format";
                return false;
            }
            out.format = f;
            have_format = true;
        } else if (code != MPG123_OK && code != MPG123_NEED_MORE && code != MPG123_DONE) {
            error = std::string("MPEG decoding failed: ") + mpg123_strerror(h.get());
            return false;
        }
        if (done > 0) {
            // Checked before the append, so the output never grows past max_bytes.
            if (out.data.size() + done > max_bytes) {
                error = "the MPEG stream is too long";
                return false;
            }
            out.data.insert(out.data.end(), chunk, chunk + done);
        }
        // All the input was fed at the start, so a request for more means the end here.
        if (code == MPG123_NEED_MORE || code == MPG123_DONE)
            break;
    }
    if (!have_format || out.data.empty() || !is_playable(out.format)) {
        error = "no MPEG audio";
        return false;
    }
    // Whole frames only.
    out.data.resize(out.data.size() / out.format.block_align * out.format.block_align);
    return true;
}

} // namespace platform::audio
