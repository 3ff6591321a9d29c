/*
 * Checks the bit stream that holds a demo's commands, from single header bits up to damaged
 * streams. WriteDemoCommand puts commands into a Buffer and ReadDemoCommand takes them out; writer
 * and reader each carry a step counter, because the stream holds only step differences. Both
 * counters have to start from the same step for the absolute steps to agree. The later tests feed
 * CheckDemoCommandStream, which, unlike the plain reader, refuses a damaged stream and reports
 * where its last whole command ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>

#include "framework/core/demo/DemoCommand.h"

namespace demo_command_test {

namespace {

using Kiln::Buffer;
using Kiln::DemoCommand;

DemoCommand Long(int code)
{
    DemoCommand c;
    c.code = code;
    return c;
}

TEST(DemoCommand, EveryCodeRoundTrips)
{
    std::vector<std::pair<std::int32_t, DemoCommand>> commands;
    auto add = [&](std::int32_t step, DemoCommand c) { commands.emplace_back(step, std::move(c)); };

    DemoCommand delta;
    delta.isShort = true;
    delta.code = Kiln::DemoShortMouseDelta;
    delta.x = -31;
    delta.y = 31;
    add(1, delta);
    DemoCommand button;
    button.isShort = true;
    button.code = Kiln::DemoShortMouseButton;
    button.flag = true;
    // The button takes three bits, sign included, so it can run from -4 to 3; -2 is stored as 110.
    button.button = -2;
    add(1, button);
    DemoCommand move = Long(Kiln::DemoMouseMove);
    move.x = 1279;
    move.y = 767;
    add(2, move);
    DemoCommand active = Long(Kiln::DemoActivate);
    active.flag = true;
    add(2, active);
    DemoCommand minimized = Long(Kiln::DemoMinimize);
    minimized.flag = true;
    add(3, minimized);
    DemoCommand key = Long(Kiln::DemoKeyDown);
    key.key = 13;
    add(3, key);
    DemoCommand ch = Long(Kiln::DemoKeyChar);
    ch.flag = true;
    ch.key = 0x0436;
    add(4, ch);
    DemoCommand reg = Long(Kiln::DemoRegistryRead);
    reg.flag = true;
    reg.value = 4;
    reg.data = {1, 2, 3, 4};
    add(4, reg);
    DemoCommand regFail = Long(Kiln::DemoRegistryRead);
    add(4, regFail);
    DemoCommand http = Long(Kiln::DemoHttpResult);
    http.value = 3;
    http.result = 1;
    http.text = std::string(40000, 'r'); // longer than a 16-bit signed length
    add(5, http);
    DemoCommand trip = Long(Kiln::DemoRoundTrip);
    trip.data = {9, 8, 7};
    add(5, trip);
    DemoCommand wheel = Long(Kiln::DemoMouseWheel);
    wheel.value = -3;
    add(6, wheel);
    DemoCommand screen = Long(Kiln::DemoScreenSetup);
    screen.flag = true;
    screen.result = 60;
    screen.logicalWidth = 1280;
    screen.logicalHeight = 768;
    screen.width = 1920;
    screen.height = 1080;
    screen.offsetX = -4;
    screen.offsetY = 12;
    screen.alternateSize = true;
    add(6, screen);
    DemoCommand unfixed = Long(Kiln::DemoUnfixedStep);
    unfixed.value = 17;
    // Step 100 lies 94 past the command before, more than a four-bit delta holds, so the writer
    // puts six fillers of 15 steps in front and this command carries the remaining 4.
    add(100, unfixed);
    add(100, Long(Kiln::DemoClose));
    add(100, Long(25)); // never written by the recorder; no payload

    Buffer buffer;
    std::int32_t last = 0;
    for (const auto& [step, command] : commands)
        Kiln::WriteDemoCommand(buffer, last, step, command);

    std::int32_t step = 0;
    for (const auto& [expectedStep, expected] : commands) {
        // Made anew for each expected command, so a field the command does not carry is compared
        // at its default and not with a leftover of the one before.
        DemoCommand got;
        do {
            ASSERT_TRUE(Kiln::ReadDemoCommand(buffer, step, got));
        } while (!got.isShort && got.code == Kiln::DemoNoOp); // gap fillers
        EXPECT_EQ(step, expectedStep);
        EXPECT_EQ(got.isShort, expected.isShort);
        EXPECT_EQ(got.code, expected.code);
        EXPECT_EQ(got.x, expected.x);
        EXPECT_EQ(got.y, expected.y);
        EXPECT_EQ(got.flag, expected.flag);
        EXPECT_EQ(got.button, expected.button);
        EXPECT_EQ(got.key, expected.key);
        EXPECT_EQ(got.value, expected.value);
        EXPECT_EQ(got.result, expected.result);
        EXPECT_EQ(got.text, expected.text);
        EXPECT_EQ(got.data, expected.data);
        EXPECT_EQ(got.width, expected.width);
        EXPECT_EQ(got.offsetX, expected.offsetX);
        EXPECT_EQ(got.alternateSize, expected.alternateSize);
    }
    DemoCommand none;
    EXPECT_FALSE(Kiln::ReadDemoCommand(buffer, step, none));
}

TEST(DemoCommand, LongGapsAreFilledWithNoOperations)
{
    Buffer buffer;
    std::int32_t last = 10;
    Kiln::WriteDemoCommand(buffer, last, 50, Long(Kiln::DemoUpdate));
    EXPECT_EQ(last, 50);

    std::int32_t step = 10;
    bool isShort;
    int code;
    // A delta holds at most 15, so the 40 steps from 10 to 50 are split as 15, 15 and 10: two
    // fillers reach 25 and 40, and the update itself comes at 50.
    const std::pair<int, int> expected[] = {{25, Kiln::DemoNoOp}, {40, Kiln::DemoNoOp}, {50, Kiln::DemoUpdate}};
    for (const auto& [expectedStep, expectedCode] : expected) {
        ASSERT_TRUE(Kiln::ReadDemoCommandHeader(buffer, step, isShort, code));
        EXPECT_FALSE(isShort);
        EXPECT_EQ(code, expectedCode);
        EXPECT_EQ(step, expectedStep);
    }
    // An update has no payload, so reading its header alone uses up the stream.
    EXPECT_TRUE(buffer.ReadFinished());
}

TEST(DemoCommand, HeaderBitLayout)
{
    Buffer buffer;
    std::int32_t last = 0;
    DemoCommand button;
    button.isShort = true;
    button.code = Kiln::DemoShortMouseButton;
    button.flag = true;
    button.button = -1;
    Kiln::WriteDemoCommand(buffer, last, 3, button);
    // Least significant first: delta 3, form 1, code 1, down 1, button -1 in 3 bits.
    EXPECT_EQ(buffer.GetBitSize(), 10);
    // In writing order the first eight bits are 1100 1 1 1 1, which is 0xF3 with the first bit
    // lowest. The last two bits of the button, 11, open the second byte as 0x03.
    EXPECT_EQ(buffer.GetData()[0], 0xF3);
    EXPECT_EQ(buffer.GetData()[1], 0x03);
}

TEST(DemoCommand, DamagedLengthsDoNotAllocateBeyondTheStream)
{
    Buffer buffer;
    std::int32_t last = 0;
    // Written piece by piece, because WriteDemoCommand would put down the real length of the data.
    Kiln::WriteDemoStepDelta(buffer, last, 0);
    Kiln::WriteDemoCommandCode(buffer, false, Kiln::DemoRoundTrip);
    buffer.WriteInt32(0x7FFFFFFF); // claims 2 GiB
    buffer.WriteInt32(5);

    std::int32_t step = 0;
    DemoCommand c;
    // The plain reader still reports success and cuts the array to what is there, four bytes at
    // most; refusing such a length is left to CheckDemoCommandStream.
    ASSERT_TRUE(Kiln::ReadDemoCommand(buffer, step, c));
    EXPECT_EQ(c.code, Kiln::DemoRoundTrip);
    EXPECT_LE(c.data.size(), 4u);
    EXPECT_TRUE(buffer.ReadFinished());
}

TEST(DemoCommand, EmptyByteArraysOnAByteBoundaryReadBackEmpty)
{
    // Two activations (11 bits each) put the round trip's bytes on a byte
    // boundary; the registry read's bytes follow unaligned.
    Buffer buffer;
    std::int32_t last = 0;
    DemoCommand active = Long(Kiln::DemoActivate);
    Kiln::WriteDemoCommand(buffer, last, 0, active);
    Kiln::WriteDemoCommand(buffer, last, 0, active);
    Kiln::WriteDemoCommand(buffer, last, 0, Long(Kiln::DemoRoundTrip));
    // 22 bits of activations, 10 of header and 32 of length make 64. Should the layout change,
    // this stops the test before it passes without covering the aligned case.
    ASSERT_EQ(buffer.GetWritePosition() % 8, 0);
    DemoCommand registry = Long(Kiln::DemoRegistryRead);
    registry.flag = true;
    // Header, flag, value and length take 10 + 1 + 32 + 32 bits, so this empty array starts at bit
    // 139, three bits into a byte.
    Kiln::WriteDemoCommand(buffer, last, 0, registry);

    std::int32_t step = 0;
    DemoCommand c;
    ASSERT_TRUE(Kiln::ReadDemoCommand(buffer, step, c));
    ASSERT_TRUE(Kiln::ReadDemoCommand(buffer, step, c));
    for (const int code : {Kiln::DemoRoundTrip, Kiln::DemoRegistryRead}) {
        DemoCommand empty; // no storage behind its byte array
        ASSERT_TRUE(Kiln::ReadDemoCommand(buffer, step, empty));
        EXPECT_EQ(empty.code, code);
        EXPECT_TRUE(empty.data.empty());
    }
    EXPECT_TRUE(buffer.ReadFinished());
}

TEST(DemoCommand, StepStopsAtTheLargestCountInsteadOfOverflowing)
{
    Buffer buffer;
    std::int32_t last = 0;
    Kiln::WriteDemoCommand(buffer, last, 10, Long(Kiln::DemoUpdate));
    // The reader may start from another step than the writer, as only the difference of 10 is
    // stored. Just 3 steps are left below the limit, so the sum has to be held there; plain signed
    // addition would overflow, which is undefined in C++.
    std::int32_t step = std::numeric_limits<std::int32_t>::max() - 3;
    DemoCommand c;
    ASSERT_TRUE(Kiln::ReadDemoCommand(buffer, step, c));
    EXPECT_EQ(step, std::numeric_limits<std::int32_t>::max());
}

TEST(DemoCommand, EarlierStepIsWrittenAsZeroDelta)
{
    Buffer buffer;
    std::int32_t last = 20;
    // A step back from 20 to 5 has no encoding, so the delta becomes 0 and the counter stays at
    // 20. Had it dropped to 5, writer and reader would disagree on later steps.
    Kiln::WriteDemoCommand(buffer, last, 5, Long(Kiln::DemoUpdate));
    EXPECT_EQ(last, 20);
    std::int32_t step = 20;
    DemoCommand c;
    ASSERT_TRUE(Kiln::ReadDemoCommand(buffer, step, c));
    EXPECT_EQ(step, 20);
}

} // namespace

namespace {

// A stream of every kind of command, as a recording writes it.
Buffer SampleStream(std::int32_t& lastStep)
{
    // The steps 0, 2, 2, 40, 41, 41 cover commands that share a step and a jump of 38, which adds
    // two fillers of 15 before a delta of 8.
    Buffer b;
    std::int32_t last = 0;
    DemoCommand delta;
    delta.isShort = true;
    delta.code = Kiln::DemoShortMouseDelta;
    delta.x = 5;
    Kiln::WriteDemoCommand(b, last, 0, delta);
    DemoCommand reg = Long(Kiln::DemoRegistryRead);
    reg.flag = true;
    reg.data = {1, 2, 3, 4, 5};
    Kiln::WriteDemoCommand(b, last, 2, reg);
    DemoCommand http = Long(Kiln::DemoHttpResult);
    http.text = "reply";
    Kiln::WriteDemoCommand(b, last, 2, http);
    DemoCommand trip = Long(Kiln::DemoRoundTrip);
    trip.data = {7, 7};
    Kiln::WriteDemoCommand(b, last, 40, trip);
    DemoCommand ch = Long(Kiln::DemoKeyChar);
    ch.key = 'q';
    Kiln::WriteDemoCommand(b, last, 41, ch);
    DemoCommand button;
    button.isShort = true;
    button.code = Kiln::DemoShortMouseButton;
    Kiln::WriteDemoCommand(b, last, 41, button);
    lastStep = last;
    return b;
}

// The stream as a file holds it: whole bytes.
Buffer AsLoaded(const Buffer& b, std::size_t bytes)
{
    // Loading loses the exact bit count: a stream of 10 bits comes back as 16, so the real end has
    // to be found from the commands. A byte count below the stream's own cuts it short.
    Buffer loaded;
    loaded.WriteBytes(b.GetData(), bytes);
    return loaded;
}

} // namespace

TEST(DemoCommandStream, AWholeStreamEndsAtItsLastCommand)
{
    std::int32_t lastStep = 0;
    const Buffer stream = SampleStream(lastStep);
    std::int64_t end = -1;
    ASSERT_TRUE(Kiln::CheckDemoCommandStream(AsLoaded(stream, stream.GetByteLength()), lastStep, end));
    EXPECT_EQ(end, stream.GetBitSize());
    EXPECT_NE(end % 8, 0) << "the sample should end inside a byte";
    // A later demo length is fine; an earlier one is not.
    EXPECT_TRUE(Kiln::CheckDemoCommandStream(AsLoaded(stream, stream.GetByteLength()), lastStep + 100, end));
    EXPECT_FALSE(Kiln::CheckDemoCommandStream(AsLoaded(stream, stream.GetByteLength()), lastStep - 1, end));
    EXPECT_TRUE(Kiln::CheckDemoCommandStream(Buffer(), 0, end));
    EXPECT_EQ(end, 0);
}

TEST(DemoCommandStream, EveryCutInsideACommandIsRefused)
{
    std::int32_t lastStep = 0;
    const Buffer stream = SampleStream(lastStep);
    // Command boundaries, from reading the stream.
    std::vector<std::int64_t> boundaries = {0};
    {
        Buffer in = stream;
        std::int32_t step = 0;
        DemoCommand c;
        // Fillers are returned as commands of their own, so their ends count as boundaries too.
        while (Kiln::ReadDemoCommand(in, step, c))
            boundaries.push_back(in.GetReadPosition());
    }
    for (std::size_t bytes = 0; bytes < stream.GetByteLength(); ++bytes) {
        const std::int64_t cut = static_cast<std::int64_t>(bytes) * 8;
        // The last boundary at or before the cut. With boundaries 0, 10 and 40, a cut at 16 gives
        // 10, and a cut at 40 gives 40 itself, as upper_bound steps past equal values. The 0 put
        // in first keeps std::prev valid for the earliest cuts.
        const std::int64_t before = *std::prev(std::upper_bound(boundaries.begin(), boundaries.end(), cut));
        std::int64_t end = -1;
        // The length passed is that of the uncut stream, so a refusal does not come from a step
        // beyond the demo's end.
        const bool ok = Kiln::CheckDemoCommandStream(AsLoaded(stream, bytes), lastStep, end);
        // A cut on a command's end is a whole stream; a byte or more of a
        // command is damage. (Fewer bits of zeros pass for padding.)
        if (cut == before) {
            EXPECT_TRUE(ok) << bytes << " bytes";
            EXPECT_EQ(end, cut);
        } else if (cut - before >= 8) {
            EXPECT_FALSE(ok) << bytes << " bytes";
            EXPECT_EQ(end, before);
        }
    }
}

TEST(DemoCommandStream, DamageIsRefused)
{
    // Starts a stream with a step delta of 0 and lets the case write the rest field by field,
    // which allows lengths that do not match the data. The result is rounded up to whole bytes,
    // like a loaded file.
    auto stream = [](auto write) {
        Buffer b;
        std::int32_t last = 0;
        Kiln::WriteDemoStepDelta(b, last, 0);
        write(b);
        return AsLoaded(b, b.GetByteLength());
    };
    const struct {
        const char* what;
        Buffer bytes;
        std::int64_t damageAt; // where the first command that is not whole starts
    } cases[] = {
        {"negative registry length", stream([](Buffer& b) {
             Kiln::WriteDemoCommandCode(b, false, Kiln::DemoRegistryRead);
             b.WriteBits(1, 1);
             b.WriteInt32(4);
             b.WriteInt32(-1);
         }),
         0},
        {"round trip longer than the stream", stream([](Buffer& b) {
             Kiln::WriteDemoCommandCode(b, false, Kiln::DemoRoundTrip);
             b.WriteInt32(100);
             b.WriteInt32(0);
         }),
         0},
        {"negative round trip", stream([](Buffer& b) {
             Kiln::WriteDemoCommandCode(b, false, Kiln::DemoRoundTrip);
             b.WriteInt32(-4);
         }),
         0},
        {"text longer than the stream", stream([](Buffer& b) {
             Kiln::WriteDemoCommandCode(b, false, Kiln::DemoHttpResult);
             b.WriteInt32(1);
             b.WriteByte(0);
             b.WriteBits(0xFFFF, 16);
             b.WriteInt32(0x7FFFFFFF);
         }),
         0},
        {"screen set-up cut short", stream([](Buffer& b) {
             Kiln::WriteDemoCommandCode(b, false, Kiln::DemoScreenSetup);
             b.WriteInt32(1);
         }),
         0},
        {"set bits after the last command", stream([](Buffer& b) {
             Kiln::WriteDemoCommandCode(b, false, Kiln::DemoClose);
             // The command ends at bit 10 and six bits fill the second byte. Bits go in lowest
             // first, so 0x20 sets the very last one, bit 15; zeros there would pass as padding.
             b.WriteBits(0x20, 6);
         }),
         10},
    };
    for (const auto& c : cases) {
        std::int64_t end = -1;
        // With a step delta of 0 and a length of 1000, the demo's length cannot be what causes the
        // refusal.
        EXPECT_FALSE(Kiln::CheckDemoCommandStream(c.bytes, 1000, end)) << c.what;
        EXPECT_EQ(end, c.damageAt) << c.what;
    }

    // The same commands whole are accepted.
    const Buffer closed = stream([](Buffer& b) { Kiln::WriteDemoCommandCode(b, false, Kiln::DemoClose); });
    std::int64_t end = -1;
    EXPECT_TRUE(Kiln::CheckDemoCommandStream(closed, 0, end));
    // Ten bits were loaded as sixteen; the six zeros after the command are taken as padding and
    // not counted.
    EXPECT_EQ(end, 10);
}

} // namespace demo_command_test
