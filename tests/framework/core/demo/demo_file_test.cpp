/*
 * Checks the demo file, both on disk and as bytes in memory. SampleContents and SampleRecording
 * supply the input; SaveDemoFile and LoadDemoFile take it through a temporary folder, while
 * EncodeDemoFile and DecodeDemoFile handle the layout without a file, so that chosen bytes can be
 * damaged. Loading also seeds two random generators, an effect beyond its output parameters. The
 * product version given to the loader has to match the one in the file, or the load is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/core/demo/DemoFile.h"
#include "framework/core/util/Random.h"
#include "platform/posix/crand.h"
#include "support/framework/core/TempFolder.h"

namespace demo_file_test {

namespace {

using Kiln::Buffer;
using Kiln::DemoFileContents;

DemoFileContents SampleContents()
{
    DemoFileContents c;
    c.seed = 1234;
    c.productVersion = "1.0.7";
    c.markers = {{"intro", 10}, {"boss", 500}};
    c.files["any_file1"] = {1, 2, 3};
    c.files["any_file0"] = {};
    c.values["speed"] = "1.5";
    c.demoLength = 777;
    return c;
}

Buffer SampleRecording()
{
    Buffer b;
    // Three bits put the integer off a byte boundary and make the stream 35 bits long, which a
    // file holds as 5 bytes.
    b.WriteBits(5, 3);
    b.WriteInt32(99);
    return b;
}

// Spells a 32-bit number as the file stores it, lowest byte first: 1234, or 0x4D2, gives D2 04 00
// 00. Each cast keeps only the low eight bits of the shifted value.
std::vector<std::uint8_t> Le32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

TEST(DemoFile, SaveAndLoadRoundTrip)
{
    fwtest::TempFolder temp;
    const std::string path = temp.Path("demos/sub/kilnapp.dmo"); // folders are created
    ASSERT_TRUE(Kiln::SaveDemoFile(path, SampleContents(), SampleRecording()));

    DemoFileContents loaded;
    Buffer recording;
    std::string message;
    platform::csrand(99);
    ASSERT_TRUE(Kiln::LoadDemoFile(path, "1.0.7", loaded, recording, message)) << message;
    EXPECT_EQ(loaded.seed, 1234u);
    ASSERT_EQ(loaded.markers.size(), 2u);
    EXPECT_EQ(loaded.markers[1].name, "boss");
    EXPECT_EQ(loaded.markers[1].step, 500u);
    EXPECT_EQ(loaded.files.size(), 2u);
    EXPECT_EQ(loaded.files["any_file1"], (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(loaded.values["speed"], "1.5");
    EXPECT_EQ(loaded.demoLength, 777);
    EXPECT_EQ(recording.ReadBits(3), 5);
    EXPECT_EQ(recording.ReadInt32(), 99);

    // Both generators are seeded with the file's seed.
    Kiln::MersenneTwister expected;
    expected.Seed(1234);
    Kiln::RandomSideScope scope;
    // Compares the first number drawn since the load; a draw in between would move the generator
    // on and spoil the comparison.
    EXPECT_EQ(Kiln::NextRandomInt(), expected.NextInt());
    platform::csrand(1234);
    // Takes the first number after seed 1234 and so moves the generator on. The load that follows
    // has to seed it again, or the next call would give the second number in place of the first.
    const int c = platform::crand();
    Kiln::LoadDemoFile(path, "1.0.7", loaded, recording, message);
    EXPECT_EQ(platform::crand(), c);
}

TEST(DemoFile, LayoutStartsWithMagicVersionAndSeed)
{
    const std::vector<std::uint8_t> bytes = Kiln::EncodeDemoFile(SampleContents(), SampleRecording());
    // Four 32-bit fields and one character: the magic, version 3, seed 1234 as D2 04 00 00, the
    // length 5 of the text "1.0.7", and its first character.
    const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + 17);
    const std::vector<std::uint8_t> expected = {0x78, 0xEF, 0xBE, 0x42, 3, 0, 0, 0, 0xD2, 0x04, 0, 0, 5, 0, 0, 0, '1'};
    EXPECT_EQ(head, expected);
    // The stream is last: its length, then its bytes.
    const std::size_t n = bytes.size();
    // The 35 recorded bits fill 5 bytes and the length takes 4, so the lowest byte of the length
    // stands 9 from the end.
    EXPECT_EQ(bytes[n - 9], 5);
}

TEST(DemoFile, RefusesWithTheMessages)
{
    fwtest::TempFolder temp;
    DemoFileContents loaded;
    Buffer recording;
    std::string message;
    EXPECT_FALSE(Kiln::LoadDemoFile(temp.Path("none.dmo"), "1.0.7", loaded, recording, message));
    EXPECT_EQ(message, "Demo file not found: " + temp.Path("none.dmo"));

    std::vector<std::uint8_t> bytes = Kiln::EncodeDemoFile(SampleContents(), SampleRecording());
    std::vector<std::uint8_t> stream;
    // Byte 4 is the lowest of the version field. Each damaged byte is put back before the next is
    // changed, so one fault at a time decides the message.
    bytes[4] = 2;
    EXPECT_FALSE(Kiln::DecodeDemoFile(bytes.data(), bytes.size(), "1.0.7", loaded, stream, message));
    EXPECT_EQ(message, "Invalid demo file version.");
    bytes[4] = 3;
    bytes[0] = 0;
    EXPECT_FALSE(Kiln::DecodeDemoFile(bytes.data(), bytes.size(), "1.0.7", loaded, stream, message));
    EXPECT_EQ(message, "Invalid demo file.");
    bytes[0] = 0x78;
    EXPECT_FALSE(Kiln::DecodeDemoFile(bytes.data(), bytes.size(), "2.0", loaded, stream, message));
    EXPECT_EQ(message, "This demo file appears to be for '1.0.7'");
}

TEST(DemoFile, EveryTruncationIsRefusedAndLeavesTheTargetsAlone)
{
    const std::vector<std::uint8_t> bytes = Kiln::EncodeDemoFile(SampleContents(), SampleRecording());
    DemoFileContents previous;
    previous.productVersion = "untouched";
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        // Both targets hold marks that the sample does not contain, so a decoder that stored these
        // fields while reading, before the whole file had proved good, would show up.
        DemoFileContents loaded = previous;
        std::vector<std::uint8_t> stream = {42};
        std::string message;
        EXPECT_FALSE(Kiln::DecodeDemoFile(bytes.data(), size, "1.0.7", loaded, stream, message)) << size;
        EXPECT_EQ(message, "Invalid demo file.") << size;
        EXPECT_EQ(loaded.productVersion, "untouched");
        EXPECT_EQ(stream, std::vector<std::uint8_t>{42});
    }
}

TEST(DemoFile, HugeCountsAndLengthsAreRefused)
{
    // Magic, version 3 and seed 1. The lambda appends the parts in file order, so each case goes
    // wrong at the field it is about.
    std::vector<std::uint8_t> head = {0x78, 0xEF, 0xBE, 0x42, 3, 0, 0, 0, 1, 0, 0, 0};
    auto file = [&](std::vector<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> bytes = head;
        for (const auto& p : parts)
            bytes.insert(bytes.end(), p.begin(), p.end());
        return bytes;
    };
    const std::vector<std::uint8_t> version = {1, 0, 0, 0, 'v'};
    // After the product version come markers, recorded files, recorded values, demo length and
    // stream, so leading zeros skip to the field under test. In the last two cases the numbers
    // after 0xFFFFFFFE would complete a good file if it were read as an escape followed by a count
    // of 0, so an escape wrongly accepted there would be noticed.
    const std::vector<std::vector<std::uint8_t>> damaged[] = {
        {Le32(0xFFFFFFF0u), {'v'}},                                               // version text longer than the file
        {version, Le32(0xFFFFFFFEu), Le32(0x40000000u)},                          // escaped marker count
        {version, Le32(0), Le32(1), Le32(0), Le32(0x7FFFFFFFu)},                  // recorded file bytes
        {version, Le32(0), Le32(0), Le32(0x20000000u)},                           // value count
        {version, Le32(0), Le32(0), Le32(0), Le32(1), Le32(0xFFFFFFFFu), {1, 2}}, // stream length
        // Only the marker list and the recorded files' bytes know the 0xFFFFFFFE escape.
        {version, Le32(0), Le32(0xFFFFFFFEu), Le32(0), Le32(0), Le32(0), Le32(0)}, // recorded file count
        {version, Le32(0), Le32(0), Le32(0xFFFFFFFEu), Le32(0), Le32(0), Le32(0)}, // recorded value count
    };
    for (const auto& parts : damaged) {
        const std::vector<std::uint8_t> bytes = file(parts);
        DemoFileContents loaded;
        std::vector<std::uint8_t> stream;
        std::string message;
        EXPECT_FALSE(Kiln::DecodeDemoFile(bytes.data(), bytes.size(), "v", loaded, stream, message));
        EXPECT_EQ(message, "Invalid demo file.");
    }
    // The escaped counts and the null text are read.
    const std::vector<std::uint8_t> good = file({version,
                                                 Le32(0xFFFFFFFEu),
                                                 Le32(1),
                                                 Le32(0xFFFFFFFFu),
                                                 Le32(9),
                                                 Le32(1),
                                                 Le32(0),
                                                 Le32(0xFFFFFFFEu),
                                                 Le32(1),
                                                 {7},
                                                 Le32(0),
                                                 Le32(3),
                                                 Le32(1),
                                                 {0xAB}});
    DemoFileContents loaded;
    std::vector<std::uint8_t> stream;
    std::string message;
    // The bytes read in order: 0xFFFFFFFE says that the marker count follows, as 1; that marker
    // has a null name, 0xFFFFFFFF, and step 9. One recorded file has an empty name and an escaped
    // length of 1 with the byte 7. Then come no values, demo length 3 and a stream of one byte,
    // 0xAB.
    ASSERT_TRUE(Kiln::DecodeDemoFile(good.data(), good.size(), "v", loaded, stream, message)) << message;
    ASSERT_EQ(loaded.markers.size(), 1u);
    EXPECT_EQ(loaded.markers[0].name, "");
    EXPECT_EQ(loaded.markers[0].step, 9u);
    EXPECT_EQ(loaded.files[""], std::vector<std::uint8_t>{7});
    EXPECT_EQ(loaded.demoLength, 3);
    EXPECT_EQ(stream, std::vector<std::uint8_t>{0xAB});
}

TEST(DemoFile, ObjectStreamHeaderIsSkipped)
{
    // Seventeen characters and a 32-bit 2 make 21 bytes ahead of the magic, which the decoder has
    // to step over before it reads the fields.
    std::vector<std::uint8_t> bytes = {'t', 'a', 'l', 'v', 'o', ':', ':', 'i', 'o', ':', ':',
                                       'S', 't', 'r', 'e', 'a', 'm', 2,   0,   0,   0};
    const std::vector<std::uint8_t> body = Kiln::EncodeDemoFile(SampleContents(), SampleRecording());
    bytes.insert(bytes.end(), body.begin(), body.end());
    DemoFileContents loaded;
    std::vector<std::uint8_t> stream;
    std::string message;
    EXPECT_TRUE(Kiln::DecodeDemoFile(bytes.data(), bytes.size(), "1.0.7", loaded, stream, message)) << message;
}

TEST(DemoFile, SavingTwiceKeepsOnePreviousCopy)
{
    fwtest::TempFolder temp;
    const std::string path = temp.Path("kilnapp.dmo");
    DemoFileContents first = SampleContents();
    first.demoLength = 1;
    DemoFileContents second = SampleContents();
    second.demoLength = 2;
    DemoFileContents third = SampleContents();
    third.demoLength = 3;
    ASSERT_TRUE(Kiln::SaveDemoFile(path, first, Buffer()));
    ASSERT_TRUE(Kiln::SaveDemoFile(path, second, Buffer()));
    // The second save set the first recording aside under the prev_ name; this one puts the second
    // in its place, so demo length 1 is gone and 2 is the older copy.
    ASSERT_TRUE(Kiln::SaveDemoFile(path, third, Buffer()));

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2);
    DemoFileContents loaded;
    Buffer recording;
    std::string message;
    ASSERT_TRUE(Kiln::LoadDemoFile(path, "1.0.7", loaded, recording, message));
    EXPECT_EQ(loaded.demoLength, 3);
    ASSERT_TRUE(Kiln::LoadDemoFile(temp.Path("prev_kilnapp.dmo"), "1.0.7", loaded, recording, message));
    EXPECT_EQ(loaded.demoLength, 2);
}

TEST(DemoFile, FailedSaveKeepsThePreviousRecording)
{
    fwtest::TempFolder temp;
    const std::string path = temp.Path("kilnapp.dmo");
    ASSERT_TRUE(Kiln::SaveDemoFile(path, SampleContents(), SampleRecording()));
    const std::string before = temp.Read("kilnapp.dmo");
    // A folder in the way of the temporary file makes the write fail.
    std::filesystem::create_directory(path + ".tmp");
    DemoFileContents other = SampleContents();
    other.demoLength = 5;
    EXPECT_FALSE(Kiln::SaveDemoFile(path, other, SampleRecording()));
    EXPECT_EQ(temp.Read("kilnapp.dmo"), before);
    // The older file is set aside only once the new one has been written, so a failed write leaves
    // no copy under the prev_ name.
    EXPECT_FALSE(std::filesystem::exists(temp.Path("prev_kilnapp.dmo")));
}

} // namespace

} // namespace demo_file_test
