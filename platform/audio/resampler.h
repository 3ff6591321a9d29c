#pragma once
// A source decoded a little ahead and resampled (linearly) to the output
// rate as it mixes. Used with the mixer lock held.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/output.h"
#include "platform/audio/sources.h"

namespace platform::audio {

class resampled_source {
public:
    explicit resampled_source(std::unique_ptr<pcm_source> source) : source_(std::move(source)) {}

    pcm_source& source() const { return *source_; }

    void rewind();
    // Goes to a frame of the source; nothing changes when it cannot.
    void seek_frame(std::uint64_t frame);
    // Forgets what was decoded ahead, after the source moved by itself.
    void drop_ahead();
    // The source frame that plays next.
    std::uint64_t frame_position() const { return consumed_ + (position_ >> 32); }

    // Adds frames of the source, played at rate frames per second, into out
    // (channels of the format), scaled by the gains of each side. At the end
    // a looping source starts again (once per call, so an empty one cannot
    // spin); otherwise false, and the rest of out stays as it was.
    bool mix(float* out, std::size_t frames, const output_format& format, std::uint32_t rate, float left, float right,
             bool loop);

private:
    // Drops the frames before the read position and decodes more.
    void refill();

    std::unique_ptr<pcm_source> source_;
    std::vector<float> buffer_;  // decoded stereo frames
    std::uint64_t position_ = 0; // in buffer_, 32 fraction bits
    std::uint64_t consumed_ = 0; // source frames before buffer_
    bool ended_ = false;
};

} // namespace platform::audio
