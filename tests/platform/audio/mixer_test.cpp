// The mix's wait for sound: a device's thread sleeps in render_mix while no
// voice sounds, and wakes when a change under the mixer lock starts one, or
// when waits end before its device closes.

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <mutex>
#include <thread>

#include "platform/audio/mixer.h"

namespace mixer_test {

using namespace platform::audio;

// A voice the test switches on under the mixer lock; the first look at it
// is told to the test.
class SwitchedVoice : public voice {
public:
    SwitchedVoice() { add_voice(this); }
    ~SwitchedVoice() override { remove_voice(this); }

    void mix(float* out, std::size_t, const output_format&) override
    {
        ++mixes;
        if (on)
            out[0] += 0.5f;
    }
    bool sounding() const override
    {
        if (!looked) {
            looked = true;
            firstLook.set_value();
        }
        return on;
    }

    // Guarded by the mixer lock.
    bool on = false;
    int mixes = 0;
    mutable bool looked = false;
    mutable std::promise<void> firstLook;
};

class MixWait : public ::testing::Test {
protected:
    void SetUp() override { allow_mix_waits(true); }
    void TearDown() override { allow_mix_waits(false); }

    // A device's thread mixing two frames, waiting for sound.
    std::thread Device()
    {
        return std::thread([this] { render_mix(out, 2, output_format{}, true); });
    }

    SwitchedVoice voice;
    std::int16_t out[4] = {};
};

TEST_F(MixWait, AMixWaitsUntilAChangeStartsAVoice)
{
    std::future<void> looked = voice.firstLook.get_future();
    std::thread device = Device();
    looked.wait(); // the mix found nothing sounding
    {
        std::lock_guard hold(mixer_lock());
        EXPECT_EQ(voice.mixes, 0) << "the mix ran while nothing sounded";
        voice.on = true;
    } // letting the lock go wakes the mix
    device.join();
    EXPECT_EQ(voice.mixes, 1);
    EXPECT_GT(out[0], 0);
}

TEST_F(MixWait, EndingTheWaitsReleasesAWaitingMixAndStopsNewOnes)
{
    std::future<void> looked = voice.firstLook.get_future();
    std::thread device = Device();
    looked.wait();
    allow_mix_waits(false); // as before the device closes
    device.join();
    EXPECT_EQ(voice.mixes, 1);
    EXPECT_EQ(out[0], 0) << "silence while nothing sounds";

    render_mix(out, 2, output_format{}, true);
    EXPECT_EQ(voice.mixes, 2) << "a mix after the end does not wait";
}

TEST_F(MixWait, APulledMixNeverWaits)
{
    render_mix(out, 2, output_format{});
    EXPECT_EQ(voice.mixes, 1);
    EXPECT_FALSE(voice.looked) << "only a waiting mix looks for sound";
}

} // namespace mixer_test
