// The sound file readers and the cache file: WAV chunks (odd, out of order,
// truncated), the golden cache bytes and their checks against the source,
// Ogg Vorbis, AU with its mu-law table, MPEG audio, and the file callbacks.

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "framework/core/sound/SoundFiles.h"
#include "framework/pak/PakFileAccess.h"
#include "platform/posix/file.h"
#include "support/framework/core/sound_fixture.h"

namespace sound_files_test {

using namespace soundtest;
using namespace std::string_literals;
using Kiln::DSoundManager;

namespace {

class SoundFiles : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The second argument switches MPEG loading through LoadFModFile; these tests run with it
        // off.
        manager = std::make_unique<DSoundManager>(AnyWindow(), false);
    }
    void TearDown() override
    {
        // The manager and its buffers go before the base fixture takes down the sound setup
        // beneath them.
        manager.reset();
        SoundTest::TearDown();
    }

    // The id's decoded bytes.
    std::string Bytes(std::int32_t id)
    {
        platform::audio::sound_buffer* buffer = manager->GetSoundBuffer(id);
        if (!buffer)
            return "<none>";
        void* p = nullptr;
        std::uint32_t n = 0;
        // Locking the full size from offset 0 cannot wrap round, so no second region is asked for.
        // The bytes are copied out before unlock, after which the pointer may no longer be used.
        EXPECT_EQ(buffer->lock(0, buffer->size_bytes(), &p, &n, nullptr, nullptr, 0), platform::audio::ok);
        std::string out(static_cast<const char*>(p), n);
        buffer->unlock(p, n, nullptr, 0);
        return out;
    }

    // The id must hold a sound: the buffer is used without a null check, so tests assert the load
    // first.
    platform::audio::wave_format Format(std::int32_t id)
    {
        platform::audio::wave_format f;
        manager->GetSoundBuffer(id)->get_format(&f, platform::audio::wave_format_size, nullptr);
        return f;
    }

    // Writes the same file and loads into id 1 each time, so a later call in a test replaces what
    // the earlier one left.
    bool LoadWav(const std::string& bytes)
    {
        folder.Write("t.wav", bytes);
        return Kiln::LoadWavFile(manager.get(), 1, "t.wav");
    }

    std::unique_ptr<DSoundManager> manager;
};

// A fixed write time: 2020-09-13 12:26:40 UTC.
constexpr std::uint64_t kFixedFileTime = (1600000000ull + 11644473600ull) * 10000000ull;

// The same instant as kFixedFileTime, which counts 100 ns ticks from 1601: (1600000000 +
// 11644473600) * 10000000. The two must be changed together.
void SetFixedTime(const std::string& path)
{
    using namespace std::chrono;
    std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(sys_seconds(seconds(1600000000))));
}

TEST_F(SoundFiles, AWavFileLoadsItsFormatAndData)
{
    ASSERT_TRUE(LoadWav(Wav(2, 11025, 8, "\x10\x20\x30\x40\x50\x60")));
    const auto f = Format(1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samples_per_sec, 11025u);
    EXPECT_EQ(f.bits_per_sample, 8);
    EXPECT_EQ(Bytes(1), "\x10\x20\x30\x40\x50\x60");
    EXPECT_EQ(manager->GetSoundByteLength(1), 6u);
}

TEST_F(SoundFiles, DataBeforeFormatIsSixteenBitMonoAt22050)
{
    // The data is read with the format known when its chunk is met, which is the default here. The
    // later format chunk, stereo at 44100 Hz in 8 bits, has no effect.
    ASSERT_TRUE(LoadWav(Riff(Chunk("data", "abcd") + Chunk("fmt ", FmtBody(2, 44100, 8)))));
    const auto f = Format(1);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.samples_per_sec, 22050u);
    EXPECT_EQ(f.bits_per_sample, 16);
}

TEST_F(SoundFiles, OddChunksAreSkippedWithTheirPadByte)
{
    const std::string data = Samples16({100, 200, 300});
    // "odd" has 3 bytes and "x" has 1, so a pad byte follows each. A reader that did not skip it
    // would look for the next chunk header one byte early and miss the format and the data.
    ASSERT_TRUE(LoadWav(
        Riff(Chunk("LIST", "odd") + Chunk("fmt ", FmtBody(1, 8000, 16)) + Chunk("junk", "x") + Chunk("data", data))));
    EXPECT_EQ(Bytes(1), data);
    EXPECT_EQ(Format(1).samples_per_sec, 8000u);
}

TEST_F(SoundFiles, BadWavFilesAreRejectedWithoutABuffer)
{
    // A valid format chunk shared by the cases, so that a rejection comes from the one thing a
    // case changes.
    const std::string fmt = Chunk("fmt ", FmtBody(1, 8000, 16));
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The last argument of Chunk states a size other than the real one. The sizes near the 32-bit
    // limits would turn negative or wrap if added to an offset carelessly; 0xFFFFFFF0 is -16 as a
    // signed number.
    const Case cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + Wav(1, 8000, 16, "abcd").substr(4)},
        {"not WAVE", Wav(1, 8000, 16, "abcd").replace(8, 4, "AVI ")},
        {"float samples", Riff(Chunk("fmt ", FmtBody(1, 8000, 32, 3)) + Chunk("data", "abcdabcd"))},
        {"24-bit samples", Riff(Chunk("fmt ", FmtBody(1, 8000, 24)) + Chunk("data", "abcdef"))},
        {"short format chunk", Riff(Chunk("fmt ", FmtBody(1, 8000, 16).substr(0, 14)) + Chunk("data", "abcd"))},
        {"no data chunk", Riff(fmt)},
        {"truncated data", Riff(fmt + Chunk("data", "abcd", true, 1000))},
        {"data size beyond any file", Riff(fmt + Chunk("data", "abcd", true, 0xFFFFFFF0))},
        {"chunk running past the end", Riff(Chunk("LIST", "ab", true, 0x7FFFFFF0) + fmt + Chunk("data", "abcd"))},
        {"empty data", Riff(fmt + Chunk("data", ""))},
        {"cut inside a chunk header", Riff(fmt).append("da")},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(LoadWav(c.bytes)) << c.name;
        // A rejected file must not leave a half-filled buffer under the id either.
        EXPECT_EQ(manager->GetSoundBuffer(1), nullptr) << c.name;
    }
    EXPECT_FALSE(Kiln::LoadWavFile(manager.get(), 1, "missing.wav"));
}

TEST_F(SoundFiles, TheCacheFileHasItsGoldenLayout)
{
    const std::string data = "\x01\x02\x03\x04";
    ASSERT_TRUE(LoadWav(Wav(1, 22050, 16, data)));
    folder.Write("sounds/a.ogg", "source");
    SetFixedTime("sounds/a.ogg");
    ASSERT_TRUE(Kiln::WriteCachedWav(manager.get(), 1, "cache.wav", "sounds/a.ogg"));

    std::string expected = "RIFF";
    // 4 bytes of data plus 36 for "WAVE", the format chunk and the data header (4 + 24 + 8). The
    // dep and xor chunks are not counted.
    Put32(expected, 4 + 36);
    expected += "WAVEfmt ";
    Put32(expected, 16);
    expected += FmtBody(1, 22050, 16);
    expected += "dep ";
    // 22 is the 2-byte name length, the 12 letters of the name and the 8-byte write time.
    Put32(expected, 22);
    Put16(expected, 12);
    expected += "sounds/a.ogg";
    // The write time is stored as two 32-bit halves, the low one first.
    Put32(expected, static_cast<std::uint32_t>(kFixedFileTime));
    Put32(expected, static_cast<std::uint32_t>(kFixedFileTime >> 32));
    expected += "xor ";
    // The xor chunk holds the one key byte and no pad, so the data chunk starts at an odd offset.
    Put32(expected, 1);
    expected += static_cast<char>(Kiln::kSoundCacheKey);
    expected += "data";
    Put32(expected, 4);
    // The samples are stored XORed with the key; doing the same again on reading restores them.
    for (char c : data)
        expected += static_cast<char>(c ^ Kiln::kSoundCacheKey);

    const std::string written = folder.Read("cache.wav");
    EXPECT_EQ(written, expected);
    // The offsets follow from the sizes: 12 + 24 = 36, then 36 + 8 + 22 = 66, then 66 + 8 + 1 =
    // 75.
    EXPECT_EQ(written.substr(36, 4), "dep ");
    EXPECT_EQ(written.substr(66, 4), "xor ");
    EXPECT_EQ(written.substr(75, 4), "data");

    // Read back it gives the sound unscrambled.
    manager->ReleaseSound(1);
    // The load goes to another id after id 1 was released, so the bytes can come from the cache
    // file alone. The source still has its fixed time, which the cache check needs.
    ASSERT_TRUE(Kiln::LoadWavFile(manager.get(), 2, "cache.wav"));
    EXPECT_EQ(Bytes(2), data);
    EXPECT_EQ(Bytes(1), "<none>");
}

TEST_F(SoundFiles, OddSourceNamesKeepTheCacheChunksUnpadded)
{
    ASSERT_TRUE(LoadWav(Wav(1, 22050, 16, "wxyz")));
    // A 7-letter name makes the dep chunk 2 + 7 + 8 = 17 bytes. The writer adds no pad after it
    // and the reader must not expect one, unlike with other odd chunks.
    folder.Write("odd.ogg", "x");
    ASSERT_TRUE(Kiln::WriteCachedWav(manager.get(), 1, "cache.wav", "odd.ogg"));
    ASSERT_TRUE(Kiln::LoadWavFile(manager.get(), 2, "cache.wav"));
    EXPECT_EQ(Bytes(2), "wxyz");
}

TEST_F(SoundFiles, ACacheIsCheckedAgainstItsSource)
{
    ASSERT_TRUE(LoadWav(Wav(1, 22050, 16, "abcd")));
    folder.Write("src.ogg", "x");
    SetFixedTime("src.ogg");
    ASSERT_TRUE(Kiln::WriteCachedWav(manager.get(), 1, "with.wav", "src.ogg"));
    // never.ogg does not exist, so its write time is recorded as 0.
    ASSERT_TRUE(Kiln::WriteCachedWav(manager.get(), 1, "without.wav", "never.ogg"));
    EXPECT_TRUE(Kiln::LoadWavFile(manager.get(), 2, "with.wav"));

    // One second is enough: the cache counts as stale as soon as the source's time differs from
    // the recorded one.
    std::filesystem::last_write_time("src.ogg", std::filesystem::last_write_time("src.ogg") + std::chrono::seconds(1));
    EXPECT_FALSE(Kiln::LoadWavFile(manager.get(), 2, "with.wav")) << "touched source";
    // Id 2 held the sound loaded above. The failed load leaves the slot empty instead of keeping
    // the old sound.
    EXPECT_EQ(manager->GetSoundBuffer(2), nullptr);
    // A removed source has time 0, which no longer matches the recorded time.
    std::filesystem::remove("src.ogg");
    EXPECT_FALSE(Kiln::LoadWavFile(manager.get(), 2, "with.wav")) << "removed source";
    EXPECT_TRUE(Kiln::LoadWavFile(manager.get(), 2, "without.wav")) << "recorded and current time both 0";
}

TEST_F(SoundFiles, WritingACacheFailsCleanly)
{
    ASSERT_TRUE(LoadWav(Wav(1, 22050, 16, "abcd")));
    EXPECT_FALSE(Kiln::WriteCachedWav(manager.get(), 1, "", "x"));
    EXPECT_FALSE(Kiln::WriteCachedWav(manager.get(), 512, "c.wav", "x"));
    EXPECT_FALSE(Kiln::WriteCachedWav(manager.get(), 7, "c.wav", "x")) << "nothing loaded";
    EXPECT_FALSE(Kiln::WriteCachedWav(manager.get(), 1, "no/such/folder/c.wav", "x"));
    EXPECT_FALSE(std::filesystem::exists("c.wav"));
    // Makes the buffer's lock fail, so the samples cannot be read. The write has to give up
    // without leaving a file.
    platform::audio::set_failure_for_tests(platform::audio::failing_call::lock, platform::audio::err_invalid_call);
    EXPECT_FALSE(Kiln::WriteCachedWav(manager.get(), 1, "c.wav", "x"));
    EXPECT_FALSE(std::filesystem::exists("c.wav"));
}

// A cache is replaced whole or not at all: a full disk in the middle of a
// write leaves the cache that was there.
TEST_F(SoundFiles, ACacheWriteCutShortLeavesTheEarlierCache)
{
    ASSERT_TRUE(LoadWav(Wav(1, 22050, 16, "abcd")));
    ASSERT_TRUE(Kiln::WriteCachedWav(manager.get(), 1, "c.wav", "first.ogg"));
    const std::string before = folder.Read("c.wav");
    platform::set_write_failure_for_tests(ENOSPC);
    EXPECT_FALSE(Kiln::WriteCachedWav(manager.get(), 1, "c.wav", "second.ogg"));
    // The simulated failure stays on until it is cleared, and the write further down has to
    // succeed.
    platform::set_write_failure_for_tests(0);
    EXPECT_EQ(folder.Read("c.wav"), before);
    // The new cache is built under this temporary name, which must be gone after a failed write as
    // well.
    EXPECT_FALSE(std::filesystem::exists("c.wav.tmp"));
    ASSERT_TRUE(Kiln::WriteCachedWav(manager.get(), 1, "c.wav", "second.ogg"));
    // The samples are the same, so the difference comes from the source name recorded in the dep
    // chunk.
    EXPECT_NE(folder.Read("c.wav"), before);
}

TEST_F(SoundFiles, TheFileWriteTimeIsTheDiskTime)
{
    // Starts at nonzero values, so the checks show that a failure really sets the time to 0. The
    // cache check relies on that 0 for missing sources.
    PakFileTime time{1, 1};
    EXPECT_FALSE(Kiln::GetFileWriteTime("missing", time));
    EXPECT_EQ(time.dwLowDateTime, 0u);
    EXPECT_EQ(time.dwHighDateTime, 0u);
    std::filesystem::create_directories("dir");
    // A directory has a write time on disk but does not count as a file.
    EXPECT_FALSE(Kiln::GetFileWriteTime("dir", time));
    folder.Write("Sub/File.txt", "x");
    SetFixedTime("Sub/File.txt");
    ASSERT_TRUE(Kiln::GetFileWriteTime("sub\\file.TXT", time)) << "content names are case-insensitive";
    // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32 is
    // undefined.
    EXPECT_EQ(time.dwLowDateTime | (std::uint64_t(time.dwHighDateTime) << 32), kFixedFileTime);
}

TEST_F(SoundFiles, AnOggToneDecodesWhole)
{
    folder.Write("tone.ogg", OggTone(2, 44100, 5000));
    ASSERT_TRUE(Kiln::LoadOggFile(manager.get(), 1, "tone.ogg"));
    const auto f = Format(1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samples_per_sec, 44100u);
    EXPECT_EQ(f.bits_per_sample, 16);
    // 5000 frames of 2 channels at 2 bytes make 20000.
    EXPECT_EQ(manager->GetSoundByteLength(1), 20000u);
    // A tone of amplitude one half, not silence.
    const std::string bytes = Bytes(1);
    int loudest = 0;
    // Joins two bytes, low one first, into a sample. They pass through uint8_t because a negative
    // char would spread its sign over the high byte.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        loudest = std::max(loudest, std::abs(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                                       (static_cast<std::uint8_t>(bytes[i + 1]) << 8))));
    // Half of the 16-bit range is 16384. Vorbis is lossy, so the peak may be some way off.
    EXPECT_NEAR(loudest, 16384, 2500);
}

TEST_F(SoundFiles, AnOggFileThatEndsEarlyOrIsNoneFails)
{
    std::string tone = OggTone(1, 22050, 40000);
    // A damaged page in the middle leaves a hole the decoding stops at.
    for (std::size_t i = tone.size() / 2; i < tone.size() / 2 + 64; ++i)
        tone[i] = static_cast<char>(tone[i] ^ 0x5A);
    folder.Write("bad.ogg", tone);
    EXPECT_FALSE(Kiln::LoadOggFile(manager.get(), 1, "bad.ogg"));
    EXPECT_EQ(manager->GetSoundBuffer(1), nullptr);
    folder.Write("none.ogg", Wav(1, 8000, 16, "abcd"));
    EXPECT_FALSE(Kiln::LoadOggFile(manager.get(), 1, "none.ogg"));
    EXPECT_FALSE(Kiln::LoadOggFile(manager.get(), 1, "missing.ogg"));
}

TEST_F(SoundFiles, MuLawKeepsItsExpansionTable)
{
    // The s suffix keeps the final zero byte, which would end a plain C string. Six bytes of
    // mu-law become six 16-bit samples.
    folder.Write("m.au", Au(24, 6, 1, 8000, 1, "\xFF\x7F\xF0\x70\x80\x00"s));
    ASSERT_TRUE(Kiln::LoadAuFile(manager.get(), 1, "m.au"));
    EXPECT_EQ(Format(1).bits_per_sample, 16);
    EXPECT_EQ(Format(1).samples_per_sec, 8000u);
    const std::string b = Bytes(1);
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        samples.push_back(
            static_cast<std::int16_t>(static_cast<std::uint8_t>(b[i]) | (static_cast<std::uint8_t>(b[i + 1]) << 8)));
    // The codes come in pairs that differ in the top bit, which gives the sign: F0 is 120 and 70
    // is -120. The test pins the values of the reader's own table.
    EXPECT_EQ(samples, (std::vector<std::int16_t>{0, 0, 120, -120, 1020, -1020}));
}

TEST_F(SoundFiles, LinearAuSamplesAreSignedAndBecomeUnsigned)
{
    // The data offset is 32, beyond the 24-byte header, so the reader must go by the stated
    // offset.
    folder.Write("l.au", Au(32, 4, 2, 8000, 2, "\x00\x7F\x80\xFF"s));
    ASSERT_TRUE(Kiln::LoadAuFile(manager.get(), 1, "l.au"));
    EXPECT_EQ(Format(1).bits_per_sample, 8);
    EXPECT_EQ(Format(1).channels, 2);
    // Adding 128 modulo 256 turns signed into unsigned samples: 00 becomes 80, and 80 becomes 00.
    EXPECT_EQ(Bytes(1), "\x80\xFF\x00\x7F"s);
}

TEST_F(SoundFiles, AnAuFileOfUnknownSizeRunsToTheEnd)
{
    // A size of 0xFFFFFFFF means unknown, and the length is what remains after the header, 6 bytes
    // here. Other oversized values, such as 0xFFFFFFF0, are refused.
    folder.Write("u.au", Au(24, 0xFFFFFFFF, 2, 8000, 1, "abcdef"));
    ASSERT_TRUE(Kiln::LoadAuFile(manager.get(), 1, "u.au"));
    EXPECT_EQ(manager->GetSoundByteLength(1), 6u);
}

TEST_F(SoundFiles, BadAuFilesAreRejected)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // AU headers are big-endian, so the replaced offset 00 00 10 00 is 4096, far past the end.
    // Texts with zero bytes are built with an explicit length, or they would stop at the first
    // zero.
    const Case cases[] = {
        {"encoding 3", Au(24, 4, 3, 8000, 1, "abcd")},
        {"not .snd", "xsnd" + Au(24, 4, 2, 8000, 1, "abcd").substr(4)},
        {"size beyond the file", Au(24, 5, 2, 8000, 1, "abcd")},
        {"huge size", Au(24, 0xFFFFFFF0, 1, 8000, 1, "abcd")},
        {"offset beyond the file", Au(24, 4, 2, 8000, 1, "abcd").replace(4, 4, std::string("\x00\x00\x10\x00", 4))},
        {"no channels", Au(24, 4, 2, 8000, 0, "abcd")},
        {"three channels", Au(24, 6, 2, 8000, 3, "abcdef")},
        {"rate 0", Au(24, 4, 2, 0, 1, "abcd")},
        {"short header", std::string(".snd\x00\x00", 6)},
    };
    for (const Case& c : cases) {
        folder.Write("b.au", c.bytes);
        EXPECT_FALSE(Kiln::LoadAuFile(manager.get(), 1, "b.au")) << c.name;
        EXPECT_EQ(manager->GetSoundBuffer(1), nullptr) << c.name;
    }
}

TEST_F(SoundFiles, MpegAudioNeedsTheFmodFlag)
{
    folder.Write("m.mp3", SilentMpeg(8));
    // The file is valid; it is the manager's flag that refuses it. The same file loads with the
    // second manager below.
    EXPECT_FALSE(Kiln::LoadFModFile(manager.get(), 1, "m.mp3"));
    DSoundManager fmod(AnyWindow(), true);
    ASSERT_TRUE(Kiln::LoadFModFile(&fmod, 1, "m.mp3"));
    platform::audio::wave_format f;
    // Format reads the fixture's manager, so the local one is asked directly.
    fmod.GetSoundBuffer(1)->get_format(&f, platform::audio::wave_format_size, nullptr);
    EXPECT_EQ(f.samples_per_sec, 44100u);
    EXPECT_EQ(f.channels, 2);
    folder.Write("x.mp3", std::string(3000, 'x'));
    EXPECT_FALSE(Kiln::LoadFModFile(&fmod, 2, "x.mp3"));
    EXPECT_FALSE(Kiln::LoadFModFile(&fmod, 2, "missing.mp3"));
}

TEST_F(SoundFiles, TheFileCallbacksRefuseWhatTheyCannotDo)
{
    EXPECT_EQ(Kiln::SoundFileSeek(nullptr, 0, 0), -1);
    EXPECT_EQ(Kiln::SoundFileRead(nullptr, 1, 1, nullptr), 0u);
    folder.Write("f.bin", "0123456789");
    PakFile* file = Kiln::OpenPakOrDiskFile("f.bin", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Kiln::SoundFileSeek(file, 4, 0), 0);
    EXPECT_EQ(Kiln::SoundFileTell(file), 4);
    // Cut to 32 bits this offset would be 0 and silently move to the start. It must be refused
    // with the position left at 4, which the next read proves by returning '4'.
    EXPECT_EQ(Kiln::SoundFileSeek(file, 1ll << 32, 0), -1) << "beyond 32 bits";
    char c = 0;
    EXPECT_EQ(Kiln::SoundFileRead(&c, 1, 1, file), 1u);
    EXPECT_EQ(c, '4');
    EXPECT_EQ(Kiln::SoundFileClose(file), 0);
}

} // namespace

} // namespace sound_files_test
