// The recorder and player on its own: a played stream and its files start
// afresh, the loop's commands and the operations' answers are told apart,
// the fast-forward's sound and frames, and the crash handler's stop.

#include <gtest/gtest.h>

#include "framework/core/demo/DemoRecorder.h"
#include "platform/win/win_time.h"

namespace demo_recorder_test {

namespace {

using Kiln::Buffer;
using Kiln::DemoCommand;
using Kiln::DemoRecorder;

DemoCommand Long(int code)
{
    DemoCommand c;
    c.code = code;
    return c;
}

TEST(DemoRecorder, APlayedRecordingStartsFromItsFirstCommandAndFile)
{
    DemoRecorder demo;
    demo.StartRecording();
    // The entry is returned by reference, so the bytes are stored through it under the name the
    // recorder gave, any_file0.
    demo.RegisterFile().second = {7};
    DemoCommand key = Long(Kiln::DemoKeyDown);
    key.key = 'K';
    demo.RecordCommand(key, 2);
    demo.StopRecording();
    EXPECT_EQ(demo.NextCommandStep(), 2);

    Kiln::DemoFileContents contents;
    contents.files = demo.RecordedFiles();
    contents.demoLength = 3;
    // A copy is passed, so the argument does not refer to the stream inside the recorder that is
    // about to play it.
    demo.StartPlaying(Buffer(demo.Commands()), contents);
    EXPECT_TRUE(demo.IsPlaying());
    EXPECT_FALSE(demo.IsRecording());
    EXPECT_EQ(demo.Length(), 3);
    // File names are counted from the start again, so the first request during playback finds the
    // bytes of the first file recorded.
    const auto& file = demo.RegisterFile();
    EXPECT_EQ(file.first, "any_file0");
    EXPECT_EQ(file.second, std::vector<std::uint8_t>{7});

    DemoCommand taken;
    // The refused call still reads the header and keeps it, so the command can be taken whole at
    // step 2.
    EXPECT_FALSE(demo.TakeDueCommand(1, taken)) << "not due before its step";
    EXPECT_TRUE(demo.CommandWaiting(2)) << "its header is read";
    ASSERT_TRUE(demo.TakeDueCommand(2, taken));
    EXPECT_EQ(taken.code, Kiln::DemoKeyDown);
    EXPECT_EQ(taken.key, 'K');
    EXPECT_TRUE(demo.PlayedToEnd());

    // A new recording starts its stream afresh.
    demo.StartRecording();
    EXPECT_FALSE(demo.IsPlaying());
    EXPECT_EQ(demo.Commands().GetBitSize(), 0);
    EXPECT_EQ(demo.NextCommandStep(), 0);
}

TEST(DemoRecorder, TheLoopLeavesAnAnswerToItsOperation)
{
    Buffer stream;
    std::int32_t last = 0;
    DemoCommand read = Long(Kiln::DemoRegistryRead);
    read.flag = true;
    read.value = 4;
    read.data = {1, 2, 3, 4};
    Kiln::WriteDemoCommand(stream, last, 0, read);
    // Stands where the second operation below looks for its answer, so that one meets a mismatch.
    Kiln::WriteDemoCommand(stream, last, 0, Long(Kiln::DemoKeyUp));
    DemoRecorder demo;
    demo.StartPlaying(stream);

    DemoCommand c;
    // The loop is refused, yet the answer stays in place for the operation that asks for it by
    // code.
    EXPECT_FALSE(demo.TakeDueCommand(0, c));
    ASSERT_TRUE(demo.TakeAnswer(Kiln::DemoRegistryRead, 0, c));
    EXPECT_EQ(c.data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // An operation that asks for another answer than the one recorded ends
    // playback rather than misread it.
    EXPECT_FALSE(demo.TakeAnswer(Kiln::DemoRegistryWrite, 0, c));
    EXPECT_FALSE(demo.IsPlaying());
}

TEST(DemoRecorder, TheFastForwardMutesOnceAndShowsAFrameASecondApartOrAtOnceForASingleStep)
{
    platform::manual_clock clock{5000};
    DemoRecorder demo;
    demo.FastForwardTo(10);
    // The target step itself no longer counts as fast-forward: with a target of 10, step 9 is the
    // last that does.
    EXPECT_TRUE(demo.IsFastForwarding(9));
    EXPECT_FALSE(demo.IsFastForwarding(10));
    EXPECT_TRUE(demo.BeginFastForwardMute());
    EXPECT_FALSE(demo.BeginFastForwardMute()) << "muted once";
    demo.StartFastForwardClock();
    clock.advance_ms(999);
    EXPECT_FALSE(demo.FastForwardFrameDue());
    clock.advance_ms(1);
    // 999 + 1 ms make the full second. A call that returns true starts the next second, so asking
    // twice gives different answers.
    EXPECT_TRUE(demo.FastForwardFrameDue());
    EXPECT_FALSE(demo.FastForwardFrameDue()) << "the next one a second later";
    demo.SingleStep();
    // The single step makes a frame due without waiting, and this call uses the step up.
    EXPECT_TRUE(demo.FastForwardFrameDue());
    EXPECT_FALSE(demo.IsSingleStepping());
    EXPECT_TRUE(demo.EndFastForwardMute());
    EXPECT_FALSE(demo.EndFastForwardMute()) << "the sound comes back once";

    // A single step keeps the sound on.
    demo.SingleStep();
    EXPECT_FALSE(demo.BeginFastForwardMute());
}

TEST(DemoRecorder, TheCrashStopEndsBothAndSaysWhetherItWasRecording)
{
    DemoRecorder demo;
    demo.StartRecording();
    EXPECT_TRUE(demo.StopAtCrash());
    EXPECT_FALSE(demo.IsRecordingOrPlaying());
    demo.StartPlaying();
    // False here means that it was playing, not that nothing was stopped.
    EXPECT_FALSE(demo.StopAtCrash());
    EXPECT_FALSE(demo.IsRecordingOrPlaying());
}

} // namespace

} // namespace demo_recorder_test
