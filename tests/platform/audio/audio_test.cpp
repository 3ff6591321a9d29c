// The sound device over the pulled output: what buffers mix into, how they
// end, loop, share data, resample and refuse bad calls; the device output
// on SDL's dummy driver; and the MPEG decoder.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/decoders.h"
#include "platform/audio/output.h"

namespace audio_test {

using namespace platform::audio;

namespace {

// Plays buffers through a sound device whose output the test pulls itself, so mixed samples can be
// compared frame by frame without hardware or timing. A buffer is created, filled between lock and
// unlock and started with play; each Pull then mixes the next frames of whatever is playing and
// moves the positions on. The output kind, the wave-out volume and the injected failures outlive a
// single test, so they are set and put back around each one. Separate tests cover the other output
// kinds and the MPEG decoder.
platform::hwnd AnyWindow()
{
    // Only the address matters: it gives a non-null handle that stays valid for the whole run,
    // with no real window behind it.
    static int marker;
    return reinterpret_cast<platform::hwnd>(&marker);
}

class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Chosen before the device is created, since creating the device opens the output of the
        // current kind.
        set_output_kind(output_kind::pulled);
        // Full volume; a lower value left by another test would scale every expected sample.
        set_wave_out_volume(65535);
        ASSERT_EQ(create_sound_device(device_), ok);
    }
    void TearDown() override
    {
        // Setting ok withdraws an injected failure, which would otherwise hit the next test that
        // makes the same call.
        for (failing_call c :
             {failing_call::create_device, failing_call::create_buffer, failing_call::duplicate_buffer, failing_call::lock})
            set_failure_for_tests(c, ok);
        // The buffers local to a test are gone by now, so the device is the last to hold the
        // output open and the check below can expect it closed.
        device_.reset();
        EXPECT_FALSE(output_is_open());
        set_output_kind(output_kind::device);
    }

    // A static buffer of 16-bit samples (frames × channels).
    std::unique_ptr<sound_buffer> Make16(const std::vector<std::int16_t>& samples, std::uint16_t channels = 1,
                                         std::uint32_t rate = 44100)
    {
        const wave_format format = pcm_format(channels, rate, 16);
        // Two bytes for each value; with two channels the vector holds left and right in turn, so
        // it has half as many frames as values.
        return MakeBytes(format, reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2);
    }

    std::unique_ptr<sound_buffer> MakeBytes(const wave_format& format, const std::uint8_t* bytes, std::size_t n)
    {
        buffer_desc desc;
        // Without these control flags the volume, pan and frequency setters would return
        // err_control_unavailable.
        desc.flags = caps_static | caps_ctrl_frequency | caps_ctrl_pan | caps_ctrl_volume;
        desc.buffer_bytes = static_cast<std::uint32_t>(n);
        desc.format = &format;
        std::unique_ptr<sound_buffer> buffer;
        EXPECT_EQ(device_->create_sound_buffer(desc, buffer), ok);
        // EXPECT_EQ does not leave the function, so a failed creation must return here before the
        // buffer is used.
        if (!buffer)
            return nullptr;
        void* p = nullptr;
        std::uint32_t got = 0;
        // Locking the whole buffer from offset 0 cannot wrap, so no second region is asked for.
        EXPECT_EQ(buffer->lock(0, desc.buffer_bytes, &p, &got, nullptr, nullptr, 0), ok);
        std::memcpy(p, bytes, got);
        EXPECT_EQ(buffer->unlock(p, got, nullptr, 0), ok);
        return buffer;
    }

    // Frames of the stereo output.
    static std::vector<std::int16_t> Pull(std::size_t frames)
    {
        // Sized by the current channel count: two values a frame normally, one after the primary
        // buffer has switched the output to mono.
        std::vector<std::int16_t> out(frames * current_output_format().channels);
        EXPECT_TRUE(pull_output(out.data(), frames));
        return out;
    }

    static bool Playing(const sound_buffer& b)
    {
        std::uint32_t status = 0;
        EXPECT_EQ(b.get_status(&status), ok);
        // Masked, because the status of a looping buffer carries status_looping as well.
        return (status & status_playing) != 0;
    }

    std::unique_ptr<sound_device> device_;
};

TEST_F(AudioDevice, MonoSixteenBitSamplesReachBothChannelsUnchanged)
{
    auto b = Make16({1000, -2000, 32767, -32768});
    ASSERT_EQ(b->play(0), ok);
    // One frame more than the buffer holds, so the last pair shows silence after the end.
    const auto out = Pull(5);
    EXPECT_EQ(out, (std::vector<std::int16_t>{1000, 1000, -2000, -2000, 32767, 32767, -32768, -32768, 0, 0}));
}

TEST_F(AudioDevice, EightBitSamplesAreUnsignedAroundTheMiddle)
{
    const std::uint8_t bytes[] = {0x80, 0xC0, 0x00, 0x80};
    auto b = MakeBytes(pcm_format(1, 44100, 8), bytes, sizeof bytes);
    b->play(0);
    const auto out = Pull(3);
    // The mapping is (byte − 128) × 256: 0xC0 is 192, giving 64 × 256 = 16384, and 0x00 gives
    // −32768.
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0, 16384, 16384, -32768, -32768}));
}

TEST_F(AudioDevice, StereoDataKeepsItsSides)
{
    auto b = Make16({100, -100, 200, -200}, 2);
    b->play(0);
    EXPECT_EQ(Pull(2), (std::vector<std::int16_t>{100, -100, 200, -200}));
}

TEST_F(AudioDevice, AOncePlayedBufferStopsExactlyAtItsEnd)
{
    auto b = Make16(std::vector<std::int16_t>(100, 500));
    b->play(0);
    // After 99 of 100 frames the buffer still plays; the hundredth stops it at once, without
    // waiting for a pull that finds no data.
    Pull(99);
    EXPECT_TRUE(Playing(*b));
    Pull(1);
    EXPECT_FALSE(Playing(*b));
    // Starts at 1, so the 0 checked below must have been written by the call: the position returns
    // to the start at the end.
    std::uint32_t play = 1;
    b->get_current_position(&play, nullptr);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{0, 0}));
}

TEST_F(AudioDevice, ALoopingBufferWrapsAndKeepsPlaying)
{
    auto b = Make16({1, 2, 3});
    b->play(play_looping);
    std::uint32_t status = 0;
    b->get_status(&status);
    EXPECT_EQ(status, status_playing | status_looping);
    // Seven frames from three samples: two full rounds and the first sample again.
    const auto out = Pull(7);
    std::vector<std::int16_t> left;
    // Left values sit at the even indices; mono data puts the same value on the right.
    for (std::size_t i = 0; i < out.size(); i += 2)
        left.push_back(out[i]);
    EXPECT_EQ(left, (std::vector<std::int16_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_TRUE(Playing(*b));
    b->stop();
    EXPECT_FALSE(Playing(*b));
}

TEST_F(AudioDevice, DuplicatesShareDataButKeepTheirOwnPositionAndVolume)
{
    auto source = Make16({1000, 2000, 3000, 4000});
    std::unique_ptr<sound_buffer> copy;
    ASSERT_EQ(device_->duplicate_sound_buffer(*source, copy), ok);
    EXPECT_EQ(copy->size_bytes(), 8u);

    // Data written through the source is heard through the duplicate.
    void* p = nullptr;
    std::uint32_t n = 0;
    // Locks only the first two bytes, so just the sample 1000 is replaced, by 8000.
    ASSERT_EQ(source->lock(0, 2, &p, &n, nullptr, nullptr, 0), ok);
    const std::int16_t first = 8000;
    std::memcpy(p, &first, 2);
    source->unlock(p, n, nullptr, 0);

    // Positions count bytes: 2 is the second sample, so the duplicate runs one sample ahead of the
    // source.
    copy->set_current_position(2);
    copy->set_volume(-10000);
    source->play(0);
    copy->play(0);
    EXPECT_EQ(Pull(2), (std::vector<std::int16_t>{8000, 8000, 2000, 2000}));
    // The duplicate moved on while it was silent. After two frames the source stands at 3000 and
    // the duplicate at 4000, and the next frame is their sum.
    copy->set_volume(0);
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{3000 + 4000, 3000 + 4000}));
}

TEST_F(AudioDevice, VolumeAndPanAttenuateInHundredthsOfADecibel)
{
    struct Case {
        std::int32_t volume, pan;
        std::int16_t left, right;
    };
    // The gain is 10^(value / 2000): −2000 gives 0.1, so 10000 becomes 1000, and −600 gives about
    // 0.501, so 5012. A positive pan lowers the left side and a negative one the right. Volume and
    // pan add up: in the last case the right side gets −4000, a gain of 0.01, and so 100.
    const Case cases[] = {
        {0, 0, 10000, 10000},   {-2000, 0, 1000, 1000}, {-600, 0, 5012, 5012},    {-10000, 0, 0, 0},
        {0, 2000, 1000, 10000}, {0, -4000, 10000, 100}, {0, pan_right, 0, 10000}, {-2000, -2000, 1000, 100},
    };
    for (const Case& c : cases) {
        auto b = Make16({10000, 10000});
        ASSERT_EQ(b->set_volume(c.volume), ok);
        ASSERT_EQ(b->set_pan(c.pan), ok);
        b->play(0);
        const auto out = Pull(1);
        // A difference of 1 is allowed for rounding of the gain.
        EXPECT_NEAR(out[0], c.left, 1) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], c.right, 1) << c.volume << " " << c.pan;
    }
}

TEST_F(AudioDevice, FrequencyResamplesAgainstTheOutputRate)
{
    // 22050 Hz data lasts twice as many output frames; doubling its
    // frequency brings it back to one frame per sample.
    auto slow = Make16(std::vector<std::int16_t>(10, 100), 1, 22050);
    std::uint32_t hz = 0;
    slow->get_frequency(&hz);
    EXPECT_EQ(hz, 22050u);
    slow->play(0);
    // Ten samples at half the output rate fill 20 frames, so the buffer is still playing after 19
    // and ends with the next one.
    Pull(19);
    EXPECT_TRUE(Playing(*slow));
    Pull(1);
    EXPECT_FALSE(Playing(*slow));

    // At 44100 Hz each output frame uses up one sample, so the replay from the start ends after 10
    // frames.
    ASSERT_EQ(slow->set_frequency(44100), ok);
    slow->play(0);
    Pull(10);
    EXPECT_FALSE(Playing(*slow));
    // frequency_original goes back to the rate in the buffer's own format, 22050, not to the last
    // rate set.
    ASSERT_EQ(slow->set_frequency(frequency_original), ok);
    slow->get_frequency(&hz);
    EXPECT_EQ(hz, 22050u);
}

TEST_F(AudioDevice, ResamplingInterpolatesBetweenSamples)
{
    auto b = Make16({0, 1000, 2000, 3000}, 1, 22050);
    b->play(0);
    // Each output frame advances half a sample. Positions 0, 0.5, 1 and 1.5 give 0, 500, 1000 and
    // 1500, the odd frames lying midway between two neighbours.
    const auto out = Pull(4);
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0, 500, 500, 1000, 1000, 1500, 1500}));
}

TEST_F(AudioDevice, ALockedBufferIsSilentUntilUnlocked)
{
    // All samples are equal, so the checks do not depend on whether the position moves while the
    // buffer is locked.
    auto b = Make16({700, 700, 700});
    b->play(play_looping);
    void* p = nullptr;
    std::uint32_t n = 0;
    ASSERT_EQ(b->lock(0, 6, &p, &n, nullptr, nullptr, 0), ok);
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{0, 0}));
    b->unlock(p, n, nullptr, 0);
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{700, 700}));
}

TEST_F(AudioDevice, LockWrapsItsSecondRegionToTheStart)
{
    auto b = Make16({1, 2, 3, 4});
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    // The buffer has 8 bytes. Four bytes from offset 6 reach the end after two, and the other two
    // come from offset 0, so the regions start at the samples 4 and 1.
    ASSERT_EQ(b->lock(6, 4, &p1, &n1, &p2, &n2, 0), ok);
    EXPECT_EQ(n1, 2u);
    EXPECT_EQ(n2, 2u);
    EXPECT_EQ(*static_cast<std::int16_t*>(p1), 4);
    EXPECT_EQ(*static_cast<std::int16_t*>(p2), 1);
    EXPECT_EQ(b->unlock(p1, n1, p2, n2), ok);
    EXPECT_EQ(b->unlock(p1, n1, p2, n2), err_invalid_call) << "nothing left to unlock";
}

TEST_F(AudioDevice, BadCallsAreRefusedAndChangeNothing)
{
    auto b = Make16({1, 2});
    void* p = nullptr;
    std::uint32_t n = 0;
    // The buffer has 4 bytes, so offset 4 is already past the end, 5 bytes are more than it holds,
    // and an empty lock is refused too.
    EXPECT_EQ(b->lock(4, 1, &p, &n, nullptr, nullptr, 0), err_invalid_param);
    EXPECT_EQ(b->lock(0, 5, &p, &n, nullptr, nullptr, 0), err_invalid_param);
    EXPECT_EQ(b->lock(0, 0, &p, &n, nullptr, nullptr, 0), err_invalid_param);
    // The values lie one step beyond the limits: above 0 or below −10000 for volume, above 10000
    // for pan, below 100 or above 200000 Hz for frequency.
    EXPECT_EQ(b->set_volume(1), err_invalid_param);
    EXPECT_EQ(b->set_volume(-10001), err_invalid_param);
    EXPECT_EQ(b->set_pan(10001), err_invalid_param);
    EXPECT_EQ(b->set_frequency(99), err_invalid_param);
    EXPECT_EQ(b->set_frequency(200001), err_invalid_param);
    // Position 4 equals the size in bytes; the last sample starts at 2.
    EXPECT_EQ(b->set_current_position(4), err_invalid_param);
    // Starts at 1, so reading 0 shows that the refused calls left the volume at its initial value.
    std::int32_t level = 1;
    b->get_volume(&level);
    EXPECT_EQ(level, 0);

    // Each format breaks one rule: too many channels, an unsupported sample size, a rate too low,
    // a rate too high, a tag that is not PCM, and a block size that contradicts the other fields.
    const wave_format bad[] = {
        pcm_format(3, 44100, 16),
        pcm_format(1, 44100, 24),
        pcm_format(1, 99, 16),
        pcm_format(2, 200001, 8),
        [] {
            wave_format f = pcm_format(1, 44100, 16);
            f.format_tag = 3;
            return f;
        }(),
        [] {
            wave_format f = pcm_format(2, 44100, 16);
            // Two channels of two bytes need a block of 4, so 2 does not fit.
            f.block_align = 2;
            return f;
        }(),
    };
    for (const wave_format& f : bad) {
        buffer_desc desc;
        desc.flags = caps_static;
        desc.buffer_bytes = 64;
        desc.format = &f;
        std::unique_ptr<sound_buffer> out;
        EXPECT_EQ(device_->create_sound_buffer(desc, out), err_invalid_param);
        EXPECT_EQ(out, nullptr);
    }
    const wave_format good = pcm_format(1, 44100, 16);
    // No data at all, a size that is not a whole number of 2-byte frames, and one byte over the
    // maximum.
    for (std::uint32_t bytes : {0u, 3u, buffer_bytes_max + 1}) {
        buffer_desc desc;
        desc.flags = caps_static;
        desc.buffer_bytes = bytes;
        desc.format = &good;
        std::unique_ptr<sound_buffer> out;
        EXPECT_EQ(device_->create_sound_buffer(desc, out), err_invalid_param) << bytes;
    }
}

TEST_F(AudioDevice, ControlsMustBeAskedFor)
{
    const wave_format f = pcm_format(1, 44100, 16);
    buffer_desc desc;
    // No control flags: the buffer is created, yet setters given values in range are refused.
    desc.flags = caps_static;
    desc.buffer_bytes = 8;
    desc.format = &f;
    std::unique_ptr<sound_buffer> b;
    ASSERT_EQ(device_->create_sound_buffer(desc, b), ok);
    EXPECT_EQ(b->set_volume(-100), err_control_unavailable);
    EXPECT_EQ(b->set_pan(-100), err_control_unavailable);
    EXPECT_EQ(b->set_frequency(8000), err_control_unavailable);
}

TEST_F(AudioDevice, ThePrimaryBufferSetsTheOutputFormatAtThePriorityLevel)
{
    buffer_desc desc;
    // The primary buffer stands for the output itself, so it is described without a size or a
    // format.
    desc.flags = caps_primary;
    std::unique_ptr<sound_buffer> primary;
    ASSERT_EQ(device_->create_sound_buffer(desc, primary), ok);
    const wave_format mono = pcm_format(1, 22050, 16);
    // The level a new device starts with is not enough to change the format; the same call
    // succeeds once priority is set.
    EXPECT_EQ(primary->set_format(mono), err_priority_needed);
    ASSERT_EQ(device_->set_cooperative_level(AnyWindow(), level_priority), ok);
    ASSERT_EQ(primary->set_format(mono), ok);
    wave_format got;
    std::uint32_t size = 0;
    // The first call passes no destination and asks only for the size, which the second call then
    // hands in.
    ASSERT_EQ(primary->get_format(nullptr, 0, &size), ok);
    EXPECT_EQ(size, wave_format_size);
    ASSERT_EQ(primary->get_format(&got, size, nullptr), ok);
    EXPECT_EQ(got.channels, 1);
    EXPECT_EQ(got.samples_per_sec, 22050u);
    EXPECT_EQ(got.avg_bytes_per_sec, 44100u);

    // Recorded at the output's new rate, so nothing is resampled. The single stereo frame becomes
    // one mono value, (300 + 600) / 2 = 450, and the second pulled frame is silence.
    auto b = Make16({300, 600}, 2, 22050);
    b->play(0);
    EXPECT_EQ(Pull(2), (std::vector<std::int16_t>{450, 0}));
    EXPECT_EQ(device_->set_cooperative_level(nullptr, level_normal), err_invalid_param);
}

TEST_F(AudioDevice, TheWaveOutVolumeScalesTheWholeOutput)
{
    auto b = Make16({20000, 20000}, 1);
    // About half of 65535, so 20000 comes out near 10000.
    set_wave_out_volume(32767);
    EXPECT_EQ(get_wave_out_volume(), 32767u);
    b->play(0);
    EXPECT_NEAR(Pull(1)[0], 10000, 1);
    set_wave_out_volume(0);
    EXPECT_EQ(Pull(1)[0], 0);
    // Values above the range are held at 65535 and not refused.
    set_wave_out_volume(70000);
    EXPECT_EQ(get_wave_out_volume(), 65535u);
}

TEST_F(AudioDevice, LoudVoicesClipInsteadOfWrapping)
{
    auto a = Make16({30000, -30000});
    auto b = Make16({30000, -30000});
    a->play(0);
    b->play(0);
    // The sums are 60000 and −60000, which are held at the ends of the 16-bit range.
    EXPECT_EQ(Pull(2), (std::vector<std::int16_t>{32767, 32767, -32768, -32768}));
}

TEST_F(AudioDevice, InjectedFailuresComeBackAsTheirCodes)
{
    auto b = Make16({1, 2});
    set_failure_for_tests(failing_call::duplicate_buffer, err_out_of_memory);
    std::unique_ptr<sound_buffer> copy;
    EXPECT_EQ(device_->duplicate_sound_buffer(*b, copy), err_out_of_memory);
    EXPECT_EQ(copy, nullptr);
    // Injected only after Make16 has run, because filling a buffer needs lock as well. TearDown
    // withdraws both failures.
    set_failure_for_tests(failing_call::lock, err_invalid_call);
    void* p = nullptr;
    std::uint32_t n = 0;
    EXPECT_EQ(b->lock(0, 4, &p, &n, nullptr, nullptr, 0), err_invalid_call);
}

TEST_F(AudioDevice, BuffersKeepTheOutputOpenAfterTheirDevice)
{
    auto b = Make16({5, 5});
    // The buffer keeps the output open by itself, so it can still be played; the output closes
    // when the buffer goes too.
    device_.reset();
    EXPECT_TRUE(output_is_open());
    b->play(0);
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{5, 5}));
    b.reset();
    EXPECT_FALSE(output_is_open());
}

TEST(AudioOutput, NoOutputMeansNoDevice)
{
    set_output_kind(output_kind::none);
    std::unique_ptr<sound_device> device;
    EXPECT_EQ(create_sound_device(device), err_no_driver);
    EXPECT_EQ(device, nullptr);
    // The sevens are markers: a pull that is refused must leave the caller's memory as it was.
    std::int16_t out[2] = {7, 7};
    EXPECT_FALSE(pull_output(out, 1));
    EXPECT_EQ(out[0], 7);
    // This test has no fixture to put the output kind back, so it does so itself.
    set_output_kind(output_kind::device);
}

TEST(AudioOutput, TheDeviceKindOpensSdlAudioHeadless)
{
    // The test environment selects SDL's dummy driver.
    set_output_kind(output_kind::device);
    std::unique_ptr<sound_device> device;
    ASSERT_EQ(create_sound_device(device), ok);
    EXPECT_TRUE(output_is_open());
    std::int16_t out[2];
    EXPECT_FALSE(pull_output(out, 1)) << "a device output cannot be pulled";
    // Needed before the primary buffer accepts a new format.
    ASSERT_EQ(device->set_cooperative_level(AnyWindow(), level_priority), ok);
    buffer_desc desc;
    desc.flags = caps_primary;
    std::unique_ptr<sound_buffer> primary;
    ASSERT_EQ(device->create_sound_buffer(desc, primary), ok);
    EXPECT_EQ(primary->set_format(pcm_format(2, 22050, 16)), ok) << "the device reopens in the new format";
    EXPECT_EQ(current_output_format().rate, 22050u);
    // The primary buffer and the device are both released before the output is expected to be
    // closed.
    primary.reset();
    device.reset();
    EXPECT_FALSE(output_is_open());
}

// MPEG-1 layer III frames of silence: a header (128 kbit/s, 44100 Hz,
// joint stereo) and zeroed side information and data.
std::vector<std::uint8_t> SilentMpegFrames(int count)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t header[] = {0xFF, 0xFB, 0x90, 0x64};
        bytes.insert(bytes.end(), header, header + 4);
        // An MPEG-1 layer III frame takes 144 × 128000 / 44100 bytes, rounded down to 417 without
        // padding. The four header bytes are part of that, which leaves 413 zeros.
        bytes.insert(bytes.end(), 417 - 4, 0);
    }
    return bytes;
}

TEST(MpegDecoder, DecodesFramesToSixteenBitPcm)
{
    const auto bytes = SilentMpegFrames(8);
    decoded_sound sound;
    std::string error;
    ASSERT_TRUE(decode_mpeg_audio(bytes.data(), bytes.size(), sound, error)) << error;
    EXPECT_EQ(sound.format.channels, 2);
    EXPECT_EQ(sound.format.samples_per_sec, 44100u);
    EXPECT_EQ(sound.format.bits_per_sample, 16);
    // Checked first, since the loop over the samples would pass on an empty result.
    EXPECT_GT(sound.data.size(), 0u);
    // A stereo frame of 16-bit samples takes 4 bytes, so the data must end on a whole frame.
    EXPECT_EQ(sound.data.size() % 4, 0u);
    for (std::uint8_t b : sound.data)
        ASSERT_EQ(b, 0);
}

TEST(MpegDecoder, RefusesWhatIsNotMpegAudioAndWhatIsTooLong)
{
    decoded_sound sound;
    std::string error;
    // Long enough to search through, but no byte can begin a frame header.
    const std::vector<std::uint8_t> text(2000, 'x');
    EXPECT_FALSE(decode_mpeg_audio(text.data(), text.size(), sound, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(decode_mpeg_audio(nullptr, 0, sound, error));
    const auto bytes = SilentMpegFrames(8);
    // These are the bytes that decode in the test above; only the limit of 1000 in the last
    // argument makes them fail, as eight frames stand for 8 × 1152 = 9216 samples per channel.
    EXPECT_FALSE(decode_mpeg_audio(bytes.data(), bytes.size(), sound, error, 1000));
    EXPECT_EQ(error, "the MPEG stream is too long");
}

} // namespace

} // namespace audio_test
