#pragma once
// Timers: the performance counter, stopwatches, the frame-rate meter and the
// high-resolution tick source of the profiler and the video images. All of
// them read one monotonic clock (platform/posix/clock.h), which tests can
// replace with a clock of their own.

#include <cstdint>

namespace talvo {

// Performance-counter ticks.
std::uint64_t performance_counter();

// Ticks per second of performance_counter(); read once and kept.
std::uint64_t performance_frequency();

// ticks * 1000 / frequency, truncated, without overflowing for large tick
// counts. A zero frequency gives 0.
std::uint64_t ticks_to_ms(std::uint64_t ticks, std::uint64_t frequency);

// Measures elapsed performance-counter ticks; can be stopped and resumed.
// A new stopwatch runs from the moment of its construction.
class Stopwatch {
 public:
  Stopwatch();

  // Runs from `elapsed` ticks ago; a stopped stopwatch stays stopped and
  // shows `elapsed`.
  void restart(std::uint64_t elapsed = 0);
  // Freezes the elapsed time; nothing happens when already stopped.
  void stop();
  // Goes on from the frozen time; nothing happens when running.
  void resume();

  bool stopped() const { return stopped_; }
  std::uint64_t elapsed_ticks() const;
  std::uint64_t elapsed_ms() const;

 private:
  std::uint64_t start_ = 0;
  std::uint64_t frozen_ = 0;
  bool stopped_ = false;
};

// Frame rate over half-second intervals and the shortest and longest frame
// of a two-second window.
class FrameRateMeter {
 public:
  FrameRateMeter();

  // Once per frame, before restart_frame().
  void update();
  // Starts timing the next frame.
  void restart_frame();

  float frames_per_second() const { return frames_per_second_; }
  std::uint64_t frame_count() const { return frame_count_; }
  std::uint64_t shortest_frame() const { return shortest_frame_; }
  std::uint64_t longest_frame() const { return longest_frame_; }
  float longest_frame_seconds() const;

 private:
  Stopwatch frame_watch_;
  float frames_per_second_ = 0.0f;
  std::uint64_t frame_count_ = 0;
  std::uint64_t shortest_frame_ = 10000000000000ull;
  std::uint64_t longest_frame_ = 0;
  std::uint64_t half_second_;
  std::uint64_t two_seconds_;
  Stopwatch rate_watch_;
  Stopwatch window_watch_;
};

// The state of the high-resolution clock: whether it can be read and its
// ticks per second. The clock is the monotonic clock, so nothing needs
// measuring and no calibration thread runs.
struct CpuClock {
  std::uint64_t frequency = 0;
  bool usable = false;

  // Flag bit 0 probes the counter, bit 1 fills in the frequency (100000000
  // when the counter is not usable). The processor index does not matter
  // for a monotonic clock.
  void calibrate(int processor, unsigned flags);

  // The process-wide instance, probed and measured on first use.
  static const CpuClock& instance();
};

using TscCalibration = CpuClock;

}  // namespace talvo

namespace Kiln {

// The high-resolution tick counter.
std::uint64_t HighResolutionTicks();
// Ticks per second of HighResolutionTicks().
std::uint64_t HighResolutionFrequency();
// ticks * 1000 / HighResolutionFrequency(), the frequency read once.
std::uint64_t HighResolutionTicksToMs(std::uint64_t ticks);

// Other names of the same clock.
inline constexpr auto& ReadTimeStampCounter = HighResolutionTicks;
inline constexpr auto& HighResolutionTickFrequency = HighResolutionFrequency;
inline constexpr auto& TicksToMilliseconds = HighResolutionTicksToMs;

}  // namespace Kiln
