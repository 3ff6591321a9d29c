// The sample library table over the pulled output: what files become
// samples and with which mode, how channels are handed out and named, what
// plays (volume, pan, loops and loop points, locks) and what a freed or
// stale handle gets.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/fmod.h"
#include "platform/audio/library.h"
#include "platform/audio/output.h"

namespace fmod_library_test {

using namespace platform::audio;
namespace names = fmod::names;

namespace {

// Appends the low byte first and then the high byte, so 0x1234 becomes 34 12. The shifts give the
// little-endian order a RIFF file needs whatever the host's own byte order is.
void Put16(std::string& s, std::uint16_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

// Works like Put16 over four bytes, lowest first: 16 becomes 10 00 00 00.
void Put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Builds a whole WAV file in memory. Chunk sizes come from the data given, even when it ends
// inside a frame, so the file stays well formed. Nothing checks the data against the channels and
// bits; cases that need a broken file damage the returned string.
std::string Wav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const std::string& data)
{
    std::string fmt;
    // Format tag 1 is PCM. It lands at byte 20 of the file, where the float case patches it.
    Put16(fmt, 1);
    Put16(fmt, channels);
    Put32(fmt, rate);
    // Bytes per second, then bytes per frame: 48000 Hz, 2 channels and 16 bits give 192000 and 4.
    Put32(fmt, rate * channels * bits / 8);
    Put16(fmt, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(fmt, bits);
    std::string chunks = "fmt ";
    Put32(chunks, 16);
    chunks += fmt;
    chunks += "data";
    Put32(chunks, static_cast<std::uint32_t>(data.size()));
    chunks += data;
    std::string s = "RIFF";
    // The RIFF size counts what follows it, hence the 4 for "WAVE". Four bytes of data give chunks
    // of 36 and a size of 40, in a file of 48 bytes.
    Put32(s, static_cast<std::uint32_t>(chunks.size() + 4));
    return s + "WAVE" + chunks;
}

// The cast in the loop keeps the bit pattern, so -1 is written as FF FF.
std::string Samples16(const std::vector<std::int16_t>& samples)
{
    std::string s;
    for (std::int16_t v : samples)
        Put16(s, static_cast<std::uint16_t>(v));
    return s;
}

// The procedures of one table, typed.
struct Procs {
    // Looks up each procedure by name and casts it to the type of the field that receives it. The
    // compiler cannot check that cast, so a field's declared type has to match the procedure
    // behind its name.
    explicit Procs(const library& t)
    {
        // The assertion sits in a lambda because a fatal one needs a function returning void,
        // which a constructor is not. It leaves only the lambda, so a missing name is reported and
        // the other lookups still run.
        const auto get = [&t](const char* name, auto& slot) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(t.find(name));
            ASSERT_NE(slot, nullptr) << name;
        };
        get(names::init, init);
        get(names::close, close);
        get(names::sample_load, load);
        get(names::sample_alloc, alloc);
        get(names::sample_free, free);
        get(names::sample_lock, lock);
        get(names::sample_unlock, unlock);
        get(names::sample_set_loop_points, loopPoints);
        get(names::sample_get_length, length);
        get(names::sample_get_defaults, defaults);
        get(names::sample_get_mode, mode);
        get(names::play_sound, play);
        get(names::stop_sound, stop);
        get(names::set_volume, volume);
        get(names::set_paused, paused);
        get(names::set_loop_mode, loopMode);
        get(names::is_playing, playing);
        get(names::stream_open_file, streamOpen);
        get(names::stream_close, streamClose);
        get(names::stream_play, streamPlay);
    }
    fmod::init_fn init;
    fmod::close_fn close;
    fmod::sample_load_fn load;
    fmod::sample_alloc_fn alloc;
    fmod::sample_free_fn free;
    fmod::sample_lock_fn lock;
    fmod::sample_unlock_fn unlock;
    fmod::sample_set_loop_points_fn loopPoints;
    fmod::sample_get_length_fn length;
    fmod::sample_get_defaults_fn defaults;
    fmod::sample_get_mode_fn mode;
    fmod::play_sound_fn play;
    // This shares its type with playing, as volume does with paused, so a mix-up of their names in
    // the constructor would still compile.
    fmod::channel_fn stop;
    fmod::channel_value_fn volume;
    fmod::channel_value_fn paused;
    fmod::set_loop_mode_fn loopMode;
    fmod::channel_fn playing;
    fmod::stream_open_file_fn streamOpen;
    fmod::stream_close_fn streamClose;
    fmod::stream_play_fn streamPlay;
};

// Runs the table with the pulled output: a test starts sounds and then asks for the frames itself,
// so the values it compares do not depend on a device's timing.
class SampleLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before a test calls init. The kind is set outside the fixture and outlives
        // it, which is why TearDown puts the device kind back.
        set_output_kind(output_kind::pulled);
        // The highest 16-bit volume, so that the expected sample values need no further scaling.
        set_wave_out_volume(65535);
        // The process id keeps test programs running side by side out of each other's files. Tests
        // in one process share the name in turn, as TearDown removes the folder.
        folder_ = std::filesystem::temp_directory_path() / ("fmodtest_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        // Also called after tests that never ran init or have closed already. It comes before the
        // check and before the change of kind, so no output of this test is left open.
        f.close();
        EXPECT_FALSE(output_is_open());
        std::filesystem::remove_all(folder_);
        set_output_kind(output_kind::device);
    }

    // The stream is a temporary, so the file is closed and complete before the path is returned.
    // Writing a name again replaces its content.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A 16-bit mono sample at the output's rate.
    fmod::sample Mono(const std::vector<std::int16_t>& samples)
    {
        // Index -1 asks for a new sample. The temporary path string lives until the end of the
        // full expression, so the pointer holds throughout the load.
        return f.load(-1, Write("mono.wav", Wav(1, 44100, 16, Samples16(samples))).c_str(), 0, 0);
    }

    // A 16-bit mono sample of one value, made empty and filled.
    fmod::sample Constant(std::int16_t value, std::int32_t volume, std::int32_t pan)
    {
        // The length here is in frames, while lock counts bytes: 100 mono frames of 16 bits are
        // the 200 bytes locked below.
        const fmod::sample s = f.alloc(-1, 100, fmod::mode_16bits | fmod::mode_mono, 44100, volume, pan, 0);
        void* data = nullptr;
        std::uint32_t bytes = 0;
        // Null is allowed for the second region, which a lock from offset 0 does not need. The
        // checks are EXPECT because a fatal one cannot be used in a function that returns a value.
        EXPECT_TRUE(f.lock(s, 0, 200, &data, nullptr, &bytes, nullptr));
        const std::vector<std::int16_t> values(100, value);
        std::memcpy(data, values.data(), 200);
        // Unlock takes back the pointer lock gave. Until then the sample would play as silence.
        EXPECT_TRUE(f.unlock(s, data, nullptr, bytes, 0));
        return s;
    }

    // Returns left and right interleaved, two values a frame. Pulling moves the playing sounds on,
    // so the next pull in a test continues where this one stopped.
    static std::vector<std::int16_t> Pull(std::size_t frames)
    {
        std::vector<std::int16_t> out(frames * 2);
        EXPECT_TRUE(pull_output(out.data(), frames));
        return out;
    }
    // The left side of frames of the mix.
    static std::vector<std::int16_t> Left(std::size_t frames)
    {
        const std::vector<std::int16_t> both = Pull(frames);
        std::vector<std::int16_t> left;
        for (std::size_t i = 0; i < frames; ++i)
            left.push_back(both[2 * i]);
        return left;
    }

    // Must stay declared before f: members are initialised in order, and Procs reads the table as
    // it is built.
    std::unique_ptr<proc_table> table = make_fmod_library();
    Procs f{*table};

private:
    std::filesystem::path folder_;
};

TEST_F(SampleLibrary, TheLibraryIsFoundByItsFileName)
{
    // Neither the folder in front nor the letter case matters, but the whole name does: fmod2.dll
    // is not taken for fmod.dll.
    EXPECT_NE(load_library(".\\FMOD.DLL"), nullptr);
    EXPECT_NE(load_library("fmod.dll"), nullptr);
    EXPECT_EQ(load_library("fmod2.dll"), nullptr);
}

TEST_F(SampleLibrary, FilesBecomeSamplesOfTheirOwnFormat)
{
    // With a mode other than 0, a length of 0 means that the exact count is left open and only a
    // lower bound is checked.
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t mode; // 0: refused
        std::uint32_t length;
        std::int32_t frequency;
    };
    std::string mpeg;
    // Eight blocks of 417 bytes, 4 leading ones and 413 zeros. The counted constructors keep the
    // zeros from ending the string.
    for (int i = 0; i < 8; ++i)
        mpeg += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
    // The modes combine loop off (0x01) with 8 or 16 bits (0x08, 0x10) and mono or stereo (0x20,
    // 0x40). Lengths are frames: 40 bytes of 16-bit stereo make 10, and a 41st byte adds none.
    const Case cases[] = {
        {"8-bit mono", Wav(1, 22050, 8, std::string(10, '\x80')), 0x01 | 0x08 | 0x20, 10, 22050},
        {"16-bit stereo", Wav(2, 48000, 16, std::string(40, '\0')), 0x01 | 0x10 | 0x40, 10, 48000},
        {"a partial frame is dropped", Wav(2, 44100, 16, std::string(41, '\0')), 0x01 | 0x10 | 0x40, 10, 44100},
        {"MPEG audio", mpeg, 0x01 | 0x10 | 0x40, 0, 44100},
        {"float WAV",
         [] {
             // Byte 20 follows 12 bytes of RIFF header and 8 of chunk header, so it is the low
             // byte of the format tag; 3 means IEEE float.
             std::string w = Wav(1, 44100, 32, std::string(8, '\0'));
             w[20] = 3;
             return w;
         }(),
         0, 0, 0},
        {"no samples", Wav(1, 44100, 16, ""), 0, 0, 0},
        {"a chunk past the end", Wav(1, 44100, 16, "abcd").substr(0, 46), 0, 0, 0},
        {"not sound", "this is no sound at all", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The file name has no extension and is the same for each case, so only the content can
        // tell the formats apart.
        const fmod::sample s = f.load(-1, Write("in", c.bytes).c_str(), 0, 0);
        if (c.mode == 0) {
            EXPECT_EQ(s, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(f.mode(s), c.mode) << c.name;
        if (c.length != 0)
            EXPECT_EQ(f.length(s), c.length) << c.name;
        else
            EXPECT_GT(f.length(s), 1000u) << c.name;
        // Priority starts at -1 so that the 0 expected below shows it was really written.
        std::int32_t frequency = 0, volume = 0, pan = 0, priority = -1;
        ASSERT_TRUE(f.defaults(s, &frequency, &volume, &pan, &priority));
        EXPECT_EQ(frequency, c.frequency) << c.name;
        EXPECT_EQ(volume, 255);
        EXPECT_EQ(pan, 128);
        EXPECT_EQ(priority, 0);
        f.free(s);
    }
    // Two whole frames of plain PCM, so the refusals below come from the argument that differs and
    // not from the sound.
    const std::string wav = Write("ok.wav", Wav(1, 44100, 16, "abcd"));
    EXPECT_EQ(f.load(-1, (wav + ".missing").c_str(), 0, 0), nullptr);
    EXPECT_EQ(f.load(-1, nullptr, 0, 0), nullptr);
    EXPECT_EQ(f.load(3, wav.c_str(), 0, 0), nullptr) << "only new samples";
    EXPECT_EQ(f.load(-1, wav.c_str(), 0x4000, 0), nullptr) << "no modes of loading";
}

TEST_F(SampleLibrary, NothingPlaysBeforeInitAndCloseFreesEverything)
{
    const fmod::sample s = Mono({1000, 2000});
    ASSERT_NE(s, nullptr) << "samples load without the output";
    // Play fails without an output, but the sample stays loaded: the same handle plays once init
    // has run.
    EXPECT_EQ(f.play(-1, s), -1);
    ASSERT_TRUE(f.init(44100, 4, 0));
    EXPECT_FALSE(f.init(44100, 4, 0)) << "once";
    EXPECT_GE(f.play(-1, s), 0);
    f.close();
    EXPECT_FALSE(output_is_open());
    EXPECT_EQ(f.length(s), 0u) << "closing freed the sample";
    // The output can be opened again after a close, yet the old handle stays dead and is not taken
    // for a new sample.
    ASSERT_TRUE(f.init(44100, 4, 0));
    EXPECT_EQ(f.play(-1, s), -1);
    for (const auto& [rate, channels] : {std::pair{3999, 4}, {44100, 0}, {44100, 4096}})
        EXPECT_FALSE(f.init(rate, channels, 0));
}

TEST_F(SampleLibrary, ChannelsAreHandedOutLowestFreeFirstWithHandlesThatGoStale)
{
    ASSERT_TRUE(f.init(44100, 2, 0));
    // Long enough, and never pulled, so no channel here ends by itself.
    const fmod::sample s = Mono(std::vector<std::int16_t>(1000, 100));
    const std::int32_t a = f.play(-1, s);
    const std::int32_t b = f.play(-1, s);
    // The low 12 bits are the channel index and the bits above them the serial: 0x5001 would be
    // channel 1 with serial 5.
    EXPECT_EQ(a & 0xFFF, 0);
    EXPECT_EQ(b & 0xFFF, 1);
    EXPECT_NE(a >> 12, 0) << "a handle carries a serial";
    EXPECT_EQ(f.play(-1, s), -1) << "every channel plays";
    EXPECT_TRUE(f.playing(a));
    EXPECT_TRUE(f.playing(0)) << "a plain index names the channel";
    ASSERT_TRUE(f.stop(a));
    const std::int32_t c = f.play(-1, s);
    EXPECT_EQ(c & 0xFFF, 0) << "the stopped channel is free again";
    EXPECT_NE(c, a);
    EXPECT_FALSE(f.playing(a)) << "the old handle is stale";
    // Calls through the stale handle fail and leave the newer sound on the same channel alone,
    // which the check of c below confirms.
    EXPECT_FALSE(f.stop(a));
    EXPECT_FALSE(f.volume(a, 10));
    EXPECT_TRUE(f.playing(c));
    EXPECT_FALSE(f.playing(2));
    EXPECT_FALSE(f.playing(-1));
    ASSERT_TRUE(f.paused(c, 1));
    EXPECT_TRUE(f.playing(c)) << "a paused channel still plays";
}

TEST_F(SampleLibrary, VolumeAndPanScaleWhatIsHeard)
{
    ASSERT_TRUE(f.init(44100, 4, 0));
    struct Case {
        std::int32_t defaultVolume, pan, volume; // volume -1: the default
        int left, right;
    };
    // Volume counts in percent and levels off at 100: 40 gives 4000 of 10000, while 100 and 255
    // both give 10000. Pan 128 leaves both sides full; moving away from it lowers only the far
    // side, so 64 gives the right side 64/128, or 5000.
    const Case cases[] = {
        {255, 128, -1, 10000, 10000}, {100, 128, -1, 10000, 10000}, {40, 128, -1, 4000, 4000}, {255, 128, 50, 5000, 5000},
        {255, 128, 0, 0, 0},          {255, 0, -1, 10000, 0},       {255, 255, -1, 0, 10000},  {255, 64, -1, 10000, 5000},
    };
    for (const Case& c : cases) {
        const fmod::sample s = Constant(10000, c.defaultVolume, c.pan);
        const std::int32_t ch = f.play(-1, s);
        if (c.volume >= 0) {
            ASSERT_TRUE(f.volume(ch, c.volume));
        }
        const std::vector<std::int16_t> out = Pull(1);
        EXPECT_NEAR(out[0], c.left, 1) << c.defaultVolume << " " << c.pan << " " << c.volume;
        EXPECT_NEAR(out[1], c.right, 1) << c.defaultVolume << " " << c.pan << " " << c.volume;
        // Only one of the 100 frames has been pulled, so without the free this sound would be
        // mixed into the next case.
        f.free(s);
    }
}

TEST_F(SampleLibrary, ASampleEndsOrLoopsBetweenItsLoopPoints)
{
    ASSERT_TRUE(f.init(44100, 4, 0));
    // Each value is its frame index plus one, so the output shows which frames were played.
    const fmod::sample s = Mono({1, 2, 3, 4, 5});
    std::int32_t ch = f.play(-1, s);
    EXPECT_EQ(Left(7), (std::vector<std::int16_t>{1, 2, 3, 4, 5, 0, 0})) << "loop off: once";
    EXPECT_FALSE(f.playing(ch));

    // Loop points belong to the sample, count from 0 and include both ends: 2 to 3 are the values
    // 3 and 4. They take effect only once the channel's loop mode is 2.
    ASSERT_TRUE(f.loopPoints(s, 2, 3));
    ch = f.play(-1, s);
    ASSERT_TRUE(f.loopMode(ch, 2));
    EXPECT_EQ(Left(9), (std::vector<std::int16_t>{1, 2, 3, 4, 3, 4, 3, 4, 3})) << "frames 2 to 3 repeat";
    ASSERT_TRUE(f.loopMode(ch, 1));
    EXPECT_EQ(Left(3), (std::vector<std::int16_t>{4, 5, 0})) << "loop off again plays on to the end";
    EXPECT_FALSE(f.loopMode(ch, 3));

    // A start below 0, an end before the start, and an end one past the last frame, which is 4.
    for (const auto& [start, end] : {std::pair{-1, 2}, {3, 2}, {0, 5}})
        EXPECT_FALSE(f.loopPoints(s, start, end)) << start << ".." << end;
}

TEST_F(SampleLibrary, AnAllocatedSampleLoopsByItsModeAndIsSilentWhileLocked)
{
    ASSERT_TRUE(f.init(44100, 4, 0));
    const fmod::sample s = f.alloc(-1, 4, 0x10 | 0x20 | 0x01 | 0x02, 44100, 255, 128, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(f.mode(s), 0x10u | 0x20u | 0x02u) << "loop on wins";
    void* data = nullptr;
    // The second pointer and size start with junk, so the null and 0 expected below show that lock
    // writes them even when one region is enough.
    void* second = reinterpret_cast<void*>(1);
    std::uint32_t bytes = 0, secondBytes = 7;
    ASSERT_TRUE(f.lock(s, 0, 8, &data, &second, &bytes, &secondBytes));
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondBytes, 0u);
    EXPECT_FALSE(f.lock(s, 0, 8, &data, &second, &bytes, &secondBytes)) << "locked once";
    const std::int16_t values[] = {10, 20, 30, 40};
    std::memcpy(data, values, sizeof values);
    // Started during the lock, the channel holds its position instead of running on: the first
    // frame heard after the unlock is the first of the sample.
    const std::int32_t ch = f.play(-1, s);
    EXPECT_EQ(Left(2), (std::vector<std::int16_t>{0, 0})) << "silent while locked";
    int elsewhere = 0;
    // Only the pointer lock returned is accepted, and a refused unlock leaves the sample locked,
    // so the right one still works.
    EXPECT_FALSE(f.unlock(s, &elsewhere, nullptr, 8, 0));
    ASSERT_TRUE(f.unlock(s, data, nullptr, 8, 0));
    EXPECT_EQ(Left(6), (std::vector<std::int16_t>{10, 20, 30, 40, 10, 20})) << "from where it stood";
    EXPECT_TRUE(f.playing(ch));

    // Offset and length are bytes of an 8-byte sample: 4 + 5 and 0 + 9 both reach one byte past
    // the end.
    for (const auto& [offset, length] : {std::pair{-1, 4}, {0, 0}, {4, 5}, {0, 9}})
        EXPECT_FALSE(f.lock(s, offset, length, &data, nullptr, &bytes, nullptr)) << offset << "+" << length;
    EXPECT_EQ(f.alloc(-1, 0, 0, 44100, 255, 128, 0), nullptr);
    EXPECT_EQ(f.alloc(-1, 4, 0, 99, 255, 128, 0), nullptr);
    EXPECT_EQ(f.alloc(-1, 0x7FFFFFFF, 0, 44100, 255, 128, 0), nullptr) << "too long";
    EXPECT_EQ(f.alloc(0, 4, 0, 44100, 255, 128, 0), nullptr);
}

TEST_F(SampleLibrary, AFreedSampleStopsItsChannelsAndItsHandleIsNeverReused)
{
    ASSERT_TRUE(f.init(44100, 4, 0));
    const fmod::sample s = Mono(std::vector<std::int16_t>(100, 5000));
    const std::int32_t ch = f.play(-1, s);
    f.free(s);
    EXPECT_FALSE(f.playing(ch));
    EXPECT_EQ(Left(1)[0], 0);
    // Loaded right after the free, when a freed slot or address would most easily be handed out
    // again. If it were, the old handle would reach this new sample.
    const fmod::sample next = Mono({1});
    EXPECT_NE(next, s);
    // A freed handle gets the same answers as a failed call: 0, false or -1.
    EXPECT_EQ(f.length(s), 0u);
    EXPECT_EQ(f.mode(s), 0u);
    EXPECT_FALSE(f.defaults(s, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(f.play(-1, s), -1);
    EXPECT_FALSE(f.loopPoints(s, 0, 0));
    f.free(s); // twice is harmless
    EXPECT_EQ(f.length(next), 1u);
}

TEST_F(SampleLibrary, ASampleIsResampledToTheOutputRate)
{
    ASSERT_TRUE(f.init(44100, 4, 0));
    const fmod::sample s = f.load(-1, Write("half.wav", Wav(1, 22050, 16, Samples16({0, 1000, 2000}))).c_str(), 0, 0);
    f.play(-1, s);
    // At half the output rate, output frame n reads position n / 2 and blends the two neighbours,
    // so 0.5 gives 500. Position 2.5 has no frame after it, and the last value is held.
    EXPECT_EQ(Left(6), (std::vector<std::int16_t>{0, 500, 1000, 1500, 2000, 2000}));
}

TEST_F(SampleLibrary, StreamsAreNotOffered)
{
    // Ordinary PCM data, so that the null below speaks for streams and not for a bad file.
    const std::string wav = Write("s.wav", Wav(1, 44100, 16, "abcd"));
    EXPECT_EQ(f.streamOpen(wav.c_str(), 0, 0), nullptr);
    EXPECT_FALSE(f.streamClose(nullptr));
    EXPECT_EQ(f.streamPlay(-1, nullptr), -1);
}

} // namespace

} // namespace fmod_library_test
