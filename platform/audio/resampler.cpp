/*
 * Turns a source's stereo frames into frames at the output rate by linear interpolation and adds
 * them to a mix. mix walks a 32.32 fixed-point read position through a buffer of decoded frames
 * and calls refill when the frame after the current one is missing. consumed_ plus the whole part
 * of position_ is the source frame that plays next, so code that moves the buffer has to keep the
 * two in step.
 */
#include "platform/audio/resampler.h"

#include <algorithm>

namespace platform::audio {

namespace {

constexpr std::size_t kRefillFrames = 2048;

} // namespace

void resampled_source::rewind()
{
    source_->seek(0);
    buffer_.clear();
    position_ = 0;
    consumed_ = 0;
    ended_ = false;
}

void resampled_source::seek_frame(std::uint64_t frame)
{
    if (!source_->seek(frame))
        return;
    buffer_.clear();
    position_ = 0;
    consumed_ = frame;
    ended_ = false;
}

void resampled_source::drop_ahead()
{
    buffer_.clear();
    position_ = 0;
    ended_ = false;
}

void resampled_source::refill()
{
    const std::size_t drop = static_cast<std::size_t>(position_ >> 32);
    const std::size_t frames = buffer_.size() / 2;
    const std::size_t dropped = std::min(drop, frames);
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(2 * dropped));
    // What leaves position_ here is added to consumed_, so frame_position gives the same answer
    // before and after.
    position_ -= static_cast<std::uint64_t>(dropped) << 32;
    consumed_ += dropped;
    const std::size_t before = buffer_.size();
    buffer_.resize(before + 2 * kRefillFrames);
    const std::size_t got = source_->read(buffer_.data() + before, kRefillFrames);
    buffer_.resize(before + 2 * got);
    if (got == 0)
        ended_ = true;
}

bool resampled_source::mix(float* out, std::size_t frames, const output_format& format, std::uint32_t rate, float left,
                           float right, bool loop)
{
    // Source frames per output frame: 22050 into 44100 gives 0x80000000, half a frame each time.
    const std::uint64_t step = (static_cast<std::uint64_t>(rate) << 32) / format.rate;
    bool rewound = false;
    for (std::size_t i = 0; i < frames; ++i) {
        std::size_t index = static_cast<std::size_t>(position_ >> 32);
        if (index + 1 >= buffer_.size() / 2 && !ended_) {
            refill();
            index = static_cast<std::size_t>(position_ >> 32);
        }
        if (index >= buffer_.size() / 2) {
            if (loop && !rewound) {
                rewind();
                rewound = true;
                // Repeats this output frame; at i = 0 the unsigned wrap is undone by the loop's
                // ++i.
                --i;
                continue;
            }
            return false;
        }
        const float frac = static_cast<float>(position_ & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        // The last frame has no successor and blends with itself.
        const std::size_t next = index + 1 < buffer_.size() / 2 ? index + 1 : index;
        const float l = buffer_[2 * index] + (buffer_[2 * next] - buffer_[2 * index]) * frac;
        const float r = buffer_[2 * index + 1] + (buffer_[2 * next + 1] - buffer_[2 * index + 1]) * frac;
        if (format.channels == 1) {
            out[i] += 0.5f * (l * left + r * right);
        } else {
            out[2 * i] += l * left;
            out[2 * i + 1] += r * right;
        }
        position_ += step;
    }
    return true;
}

} // namespace platform::audio
