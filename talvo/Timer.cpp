/*
 * Turns readings of one tick counter into stopwatches, a frame-rate meter and millisecond
 * conversions. A running stopwatch stores only a start tick, and its elapsed time is the
 * difference from now; stopping saves that difference, and resuming moves the start to match. The
 * meter combines three stopwatches, and its update must come before restart_frame because it reads
 * the time of the frame just ended.
 */
#include "talvo/Timer.h"

#include "platform/posix/clock.h"

namespace talvo {

std::uint64_t performance_counter() { return platform::monotonic_ticks(); }

std::uint64_t performance_frequency() {
  static const std::uint64_t frequency = platform::ticks_per_second;
  return frequency;
}

// Whole seconds and the remainder are scaled apart: 10 ticks at frequency 3 give 3000 + 333 =
// 3333.
std::uint64_t ticks_to_ms(std::uint64_t ticks, std::uint64_t frequency) {
  if (frequency == 0) return 0;
  // Same result as ticks * 1000 / frequency, but without the overflow of
  // the product for tick counts above 2^64 / 1000.
  return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

Stopwatch::Stopwatch() { restart(0); }

void Stopwatch::restart(std::uint64_t elapsed) {
  const std::uint64_t now = performance_counter();
  // The difference is unsigned, so an elapsed time beyond the counter's value is clamped to start
  // 0 instead of wrapping.
  start_ = now > elapsed ? now - elapsed : 0;
  frozen_ = elapsed;
}

void Stopwatch::stop() {
  if (stopped_) return;
  // This must precede setting stopped_, after which elapsed_ticks would return the old frozen_.
  frozen_ = elapsed_ticks();
  stopped_ = true;
}

void Stopwatch::resume() {
  if (!stopped_) return;
  stopped_ = false;
  const std::uint64_t now = performance_counter();
  // The pause is left out: frozen at 300 and resumed at 1000, the start becomes 700, so at 1100
  // the watch shows 400.
  start_ = now > frozen_ ? now - frozen_ : 0;
}

std::uint64_t Stopwatch::elapsed_ticks() const {
  if (stopped_) return frozen_;
  const std::uint64_t now = performance_counter();
  return now > start_ ? now - start_ : 0;
}

std::uint64_t Stopwatch::elapsed_ms() const {
  return ticks_to_ms(elapsed_ticks(), performance_frequency());
}

FrameRateMeter::FrameRateMeter()
    : half_second_(performance_frequency() / 2), two_seconds_(performance_frequency() * 2) {}

void FrameRateMeter::update() {
  const std::uint64_t frame = frame_watch_.elapsed_ticks();
  const std::uint64_t window = window_watch_.elapsed_ticks();
  if (window <= two_seconds_) {
    if (frame < shortest_frame_) shortest_frame_ = frame;
    if (frame > longest_frame_) longest_frame_ = frame;
  } else {
    // The window does not slide: once it has run out, the current frame alone seeds both extremes
    // of the next one.
    shortest_frame_ = frame;
    longest_frame_ = frame;
    window_watch_.restart(0);
  }
  ++frame_count_;
  if (rate_watch_.elapsed_ticks() > half_second_) {
    const std::uint64_t ms = rate_watch_.elapsed_ms();
    // 40 frames in 520 ms give about 76.9; the rate then stands until the next interval ends.
    frames_per_second_ = ms ? static_cast<float>(static_cast<double>(frame_count_) * 1000.0 /
                                                 static_cast<double>(ms))
                            : 0.0f;
    frame_count_ = 0;
    rate_watch_.restart(0);
  }
}

void FrameRateMeter::restart_frame() { frame_watch_.restart(0); }

float FrameRateMeter::longest_frame_seconds() const {
  return static_cast<float>(static_cast<double>(longest_frame_) /
                            static_cast<double>(performance_frequency()));
}

void CpuClock::calibrate(int /*processor*/, unsigned flags) {
  usable = false;
  frequency = 0;
  // Reading the monotonic clock cannot fault.
  if (flags & 1u) usable = true;
  // Depends on bit 0 having been handled first: flags 2 alone finds usable just cleared and takes
  // the fallback.
  if (flags & 2u) frequency = usable ? platform::ticks_per_second : 100000000u;
}

const CpuClock& CpuClock::instance() {
  static const CpuClock clock = [] {
    CpuClock c;
    c.calibrate(0, 3);
    return c;
  }();
  return clock;
}

}  // namespace talvo

namespace Kiln {

std::uint64_t HighResolutionTicks() {
  // The calibrated clock and the performance counter are the same clock.
  return platform::monotonic_ticks();
}

std::uint64_t HighResolutionFrequency() {
  const talvo::CpuClock& clock = talvo::CpuClock::instance();
  return clock.usable ? clock.frequency : talvo::performance_frequency();
}

std::uint64_t HighResolutionTicksToMs(std::uint64_t ticks) {
  static const std::uint64_t frequency = HighResolutionFrequency();
  return talvo::ticks_to_ms(ticks, frequency);
}

}  // namespace Kiln
