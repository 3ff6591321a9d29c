/*
 * Checks the clock functions, their conversion to milliseconds, the stopwatch and the frame rate
 * meter. The stopwatch and meter tests run on a FakeClock, so time moves just when a test advances
 * it and expected values can be exact. The fake clock is created before the watch or meter, since
 * those count from their construction. For the meter, update measures the frame that has just
 * ended and restart_frame begins the next, so they are called in that order.
 */
#include "talvo/Timer.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace timer_test {

namespace {

constexpr std::uint64_t kMs = platform::ticks_per_second / 1000;

TEST(Timer, FrequencyIsThatOfTheMonotonicClock) {
  EXPECT_EQ(talvo::performance_frequency(), 1'000'000'000u);
  EXPECT_EQ(Kiln::HighResolutionFrequency(), 1'000'000'000u);
  EXPECT_EQ(Kiln::HighResolutionTickFrequency(), Kiln::HighResolutionFrequency());
  EXPECT_TRUE(talvo::CpuClock::instance().usable);
}

TEST(Timer, RealClockNeverGoesBackwards) {
  std::uint64_t last = Kiln::HighResolutionTicks();
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t now = Kiln::HighResolutionTicks();
    // Two reads may fall on the same tick, so equal values pass. ASSERT ends the loop at the first
    // step back.
    ASSERT_GE(now, last);
    last = now;
  }
}

TEST(Timer, HookDrivesEveryClockName) {
  test::FakeClock clock(5 * platform::ticks_per_second);
  EXPECT_EQ(talvo::performance_counter(), 5 * platform::ticks_per_second);
  EXPECT_EQ(Kiln::HighResolutionTicks(), 5 * platform::ticks_per_second);
  EXPECT_EQ(Kiln::ReadTimeStampCounter(), 5 * platform::ticks_per_second);
  EXPECT_EQ(platform::monotonic_ms(), 5000u);
  clock.advance(7);
  EXPECT_EQ(Kiln::HighResolutionTicks(), 5 * platform::ticks_per_second + 7);
}

TEST(Timer, TicksToMillisecondsTruncatesWithoutOverflow) {
  struct Case {
    std::uint64_t ticks;
    std::uint64_t ms;
  } cases[] = {
      {0, 0},
      {999'999, 0},
      {1'000'000, 1},
      {1'999'999, 1},
      {1'500'000'000, 1500},
      // Beyond 2^64 / 1000 the plain product would overflow.
      {0xFFFF'FFFF'FFFF'FFFFull, 18'446'744'073'709ull},
  };
  for (const Case& c : cases) {
    // The largest tick count divided by 1,000,000 is about 18,446,744,073,709.55, and the fraction
    // is cut, not rounded.
    EXPECT_EQ(Kiln::TicksToMilliseconds(c.ticks), c.ms) << c.ticks;
    EXPECT_EQ(Kiln::HighResolutionTicksToMs(c.ticks), c.ms) << c.ticks;
  }
  EXPECT_EQ(talvo::ticks_to_ms(1234, 1000), 1234u);
  // A frequency of zero gives 0 instead of a division by zero.
  EXPECT_EQ(talvo::ticks_to_ms(5, 0), 0u);
}

TEST(Timer, CalibrationFlags) {
  talvo::TscCalibration c;
  c.calibrate(0, 3);
  EXPECT_TRUE(c.usable);
  EXPECT_EQ(c.frequency, 1'000'000'000u);
  c.calibrate(0, 1);
  EXPECT_TRUE(c.usable);
  EXPECT_EQ(c.frequency, 0u);
  // One object serves all three calls, so each must set both fields anew. The unusable result
  // carries 100000000 and does not keep the 0 from the call before.
  c.calibrate(-1, 2);
  EXPECT_FALSE(c.usable);
  EXPECT_EQ(c.frequency, 100000000u);
}

TEST(Stopwatch, RestartWithElapsedReportsItAtOnce) {
  test::FakeClock clock;
  talvo::Stopwatch watch;
  watch.restart(500);
  EXPECT_EQ(watch.elapsed_ticks(), 500u);
  // 500 ticks at 1,000,000,000 per second are far below a millisecond, so both sides are 0.
  EXPECT_EQ(watch.elapsed_ms(), 500u * 1000 / talvo::performance_frequency());

  // The watch acts as if started 1500 ms ago, which needs a fake clock that begins at 1500 ms or
  // later.
  watch.restart(1500 * kMs);
  EXPECT_EQ(watch.elapsed_ms(), 1500u);
  clock.advance_ms(250);
  EXPECT_EQ(watch.elapsed_ms(), 1750u);
}

TEST(Stopwatch, RestartBeyondTheCounterStartsAtZero) {
  test::FakeClock clock(100);
  talvo::Stopwatch watch;
  // A start 1000 ticks ago would be at -900, which an unsigned counter cannot hold. The start
  // becomes 0 instead, so the elapsed time is the counter itself, 100.
  watch.restart(1000);
  EXPECT_EQ(watch.elapsed_ticks(), 100u);
}

TEST(Stopwatch, StoppedWatchKeepsItsTimeAndResumesFromIt) {
  test::FakeClock clock;
  talvo::Stopwatch watch;
  clock.advance_ms(300);
  watch.stop();
  EXPECT_TRUE(watch.stopped());
  clock.advance_ms(5000);
  EXPECT_EQ(watch.elapsed_ms(), 300u);

  // The 5000 ms pause must not count: 300 before it and 20 after it make 320.
  watch.resume();
  EXPECT_FALSE(watch.stopped());
  EXPECT_EQ(watch.elapsed_ms(), 300u);
  clock.advance_ms(20);
  EXPECT_EQ(watch.elapsed_ms(), 320u);
}

TEST(Stopwatch, StopWhenStoppedAndResumeWhenRunningChangeNothing) {
  test::FakeClock clock;
  talvo::Stopwatch watch;
  clock.advance_ms(10);
  watch.resume();
  EXPECT_EQ(watch.elapsed_ms(), 10u);
  watch.stop();
  clock.advance_ms(10);
  // A second stop that recorded the time again would give 20.
  watch.stop();
  EXPECT_EQ(watch.elapsed_ms(), 10u);
  watch.resume();
  clock.advance_ms(5);
  EXPECT_EQ(watch.elapsed_ms(), 15u);
}

TEST(Stopwatch, RestartKeepsTheStoppedState) {
  test::FakeClock clock;
  talvo::Stopwatch watch;
  watch.stop();
  // The given time becomes the frozen reading, so the 100 ms that follow do not add to it.
  watch.restart(42 * kMs);
  EXPECT_TRUE(watch.stopped());
  clock.advance_ms(100);
  EXPECT_EQ(watch.elapsed_ms(), 42u);
}

TEST(FrameRateMeter, RateAfterHalfASecond) {
  test::FakeClock clock;
  talvo::FrameRateMeter meter;
  // 30 frames of 20 ms: the 26th update is the first past half a second.
  for (int frame = 1; frame <= 30; ++frame) {
    clock.advance_ms(20);
    meter.update();
    meter.restart_frame();
    // Exactly 500 ms have passed here, which is not yet more than half a second, so there is no
    // rate.
    if (frame == 25) {
      EXPECT_EQ(meter.frames_per_second(), 0.0f);
      EXPECT_EQ(meter.frame_count(), 25u);
    }
    if (frame == 26) {
      // 26 frames in 520 ms make 50 per second. The count then starts again and reaches 4 by frame
      // 30.
      EXPECT_NEAR(meter.frames_per_second(), 50.0f, 0.01f);
      EXPECT_EQ(meter.frame_count(), 0u);
    }
  }
  EXPECT_EQ(meter.frame_count(), 4u);
  EXPECT_EQ(meter.shortest_frame(), 20 * kMs);
  EXPECT_EQ(meter.longest_frame(), 20 * kMs);
}

TEST(FrameRateMeter, ExtremesOfTheWindow) {
  test::FakeClock clock;
  talvo::FrameRateMeter meter;
  for (std::uint64_t ms : {30, 10, 50, 20}) {
    clock.advance_ms(ms);
    meter.update();
    meter.restart_frame();
  }
  EXPECT_EQ(meter.shortest_frame(), 10 * kMs);
  EXPECT_EQ(meter.longest_frame(), 50 * kMs);
  EXPECT_FLOAT_EQ(meter.longest_frame_seconds(), 0.05f);
}

TEST(FrameRateMeter, LongFrameStartsANewWindow) {
  test::FakeClock clock;
  talvo::FrameRateMeter meter;
  clock.advance_ms(10);
  meter.update();
  meter.restart_frame();
  clock.advance_ms(100);
  meter.update();
  meter.restart_frame();
  EXPECT_EQ(meter.shortest_frame(), 10 * kMs);
  EXPECT_EQ(meter.longest_frame(), 100 * kMs);

  // 2.5 s since the window began: the frame is both extremes of a new one.
  clock.advance_ms(2390);
  meter.update();
  meter.restart_frame();
  // 10 + 100 + 2390 = 2500 ms. Without a new window the shortest frame would still be 10 ms.
  EXPECT_EQ(meter.shortest_frame(), 2390 * kMs);
  EXPECT_EQ(meter.longest_frame(), 2390 * kMs);

  clock.advance_ms(15);
  meter.update();
  // The shorter frame lowers the minimum, while 2390 ms stays the maximum because it belongs to
  // the same window.
  EXPECT_EQ(meter.shortest_frame(), 15 * kMs);
  EXPECT_EQ(meter.longest_frame(), 2390 * kMs);
}

}  // namespace

}  // namespace timer_test
