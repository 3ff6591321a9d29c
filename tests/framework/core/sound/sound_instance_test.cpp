// Sound instances: the volume curve, pan, pitch, fades, playing to the end
// and releasing themselves, and the silent instance.

#include <cmath>
#include <limits>

#include "support/ErrorLogCapture.h"
#include "support/framework/core/sound_fixture.h"

namespace sound_instance_test {

using namespace soundtest;
using Kiln::DSoundInstance;
using Kiln::DSoundManager;
using Kiln::SoundInstance;

namespace {

// Gives the tests a live manager with one short sound loaded under id 3, so a test only has to
// make an instance and drive it.
class SoundInstances : public SoundTest {
protected:
    // The base fixture comes first because the tone goes into its folder. The name "tone" is
    // loaded without an extension, and its 100 mono frames at 22050 Hz are what the tests on
    // playing to the end count with.
    void SetUp() override
    {
        SoundTest::SetUp();
        folder.Write("tone.wav", Wav(1, 22050, 16, Samples16(std::vector<std::int16_t>(100, 1000))));
        manager = std::make_unique<DSoundManager>(AnyWindow(), false);
        ASSERT_TRUE(manager->IsInitialized());
        ASSERT_TRUE(manager->LoadSound(3, "tone"));
    }
    void TearDown() override
    {
        // The manager is destroyed before the base fixture takes down what it set up. Instance
        // pointers a test still holds are invalid from here on.
        manager.reset();
        SoundTest::TearDown();
    }

    // The manager keeps ownership, so tests never delete the pointer. The check is EXPECT rather
    // than ASSERT because a fatal assertion can't be used in a function that returns a value.
    SoundInstance* Make()
    {
        SoundInstance* instance = manager->CreateInstance(3);
        EXPECT_NE(instance, nullptr);
        return instance;
    }

    std::unique_ptr<DSoundManager> manager;
};

// Checks the free function and the level that reaches the buffer against one table. The curve has
// a cut-off: 0.0432 still gives -2000, while 0.04 drops straight to -10000, DirectSound's silence.
// Input outside 0 to 1 is clamped, and a NaN must end in silence as well.
TEST_F(SoundInstances, VolumesFollowTheLogarithmicCurveAndClampFirst)
{
    struct Case {
        double volume;
        std::int32_t level;
    };
    const Case cases[] = {
        {1.0, 0},
        {0.85, -146},
        {0.5, -605},
        {0.1, -1682},
        {0.05, -1956},
        {0.0432, -2000},
        {0.04, -10000},
        {0.0, -10000},
        {1.5, 0},
        {-0.5, -10000},
        {std::numeric_limits<double>::quiet_NaN(), -10000},
    };
    SoundInstance* instance = Make();
    for (const Case& c : cases) {
        EXPECT_EQ(Kiln::SoundVolumeLevel(c.volume), c.level) << c.volume;
        instance->SetVolume(c.volume);
        EXPECT_EQ(Level(instance), c.level) << c.volume;
    }
}

TEST_F(SoundInstances, TheLevelComesFromInstanceBaseAndMasterVolumes)
{
    manager->SetBaseVolume(3, 0.5);
    SoundInstance* instance = Make();
    EXPECT_EQ(Level(instance), -605);
    instance->SetVolume(0.5);
    // The three volumes multiply: 0.5 instance * 0.5 base * 0.4 master = 0.1, which is the -1682
    // row of the table above.
    manager->SetVolume(0.4); // 0.1 in all, applied at once
    EXPECT_EQ(Level(instance), -1682);
    // The instance's own base volume replaces the 0.5 it got from the manager, so the product
    // becomes 0.5 * 1.0 * 0.4 = 0.2.
    instance->SetBaseVolume(1.0);
    EXPECT_EQ(Level(instance), -1289);
}

// The buffer gets the sum of both pans, recomputed when either changes: -300 + 0, then -300 + 500
// = 200, then 0 + 500.
TEST_F(SoundInstances, PanAddsToTheBasePan)
{
    manager->SetBasePan(3, -300);
    SoundInstance* instance = Make();
    std::int32_t pan = 0;
    auto* buffer = static_cast<DSoundInstance*>(instance)->GetBuffer();
    buffer->get_pan(&pan);
    EXPECT_EQ(pan, -300);
    instance->SetPan(500);
    buffer->get_pan(&pan);
    EXPECT_EQ(pan, 200);
    instance->SetBasePan(0);
    buffer->get_pan(&pan);
    EXPECT_EQ(pan, 500);
}

TEST_F(SoundInstances, PitchIsInSemitonesAndClamped)
{
    folder.Write("cd.wav", Wav(1, 44100, 16, Samples16({1, 2, 3, 4})));
    ASSERT_TRUE(manager->LoadSound(4, "cd"));
    SoundInstance* instance = manager->CreateInstance(4);
    auto* buffer = static_cast<DSoundInstance*>(instance)->GetBuffer();
    // The frequency is 44100 * 2^(semitones / 12). Going down 120 would give about 43 Hz and is
    // held at 100; going up 40 would give over 400000 and is held at 100000. An octave down is
    // expected at 22049, one below the exact half, so rounding to the nearest value would break
    // that case.
    const std::pair<double, std::uint32_t> cases[] = {{12, 88200}, {-120, 100}, {40, 100000}, {0, 44100}, {-12, 22049}};
    for (const auto& [semitones, hz] : cases) {
        instance->AdjustPitch(semitones);
        std::uint32_t got = 0;
        buffer->get_frequency(&got);
        EXPECT_EQ(got, hz) << semitones;
    }
}

// The fade starts from silence and aims at the base volume, not at 1.0. With steps of 0.2 the
// third update would reach 0.6 and is capped at 0.5; the step is then zeroed, so later updates
// change nothing.
TEST_F(SoundInstances, FadeInRisesToTheBaseVolumeAndStops)
{
    SoundInstance* instance = Make();
    instance->SetBaseVolume(0.5);
    instance->FadeIn(0.2);
    EXPECT_EQ(instance->GetVolume(), 0.0);
    const double expected[] = {0.2, 0.4, 0.5, 0.5};
    for (double v : expected) {
        instance->UpdateFade();
        EXPECT_DOUBLE_EQ(instance->GetVolume(), v);
    }
    EXPECT_EQ(static_cast<DSoundInstance*>(instance)->mVolumeStep, 0.0);
}

TEST_F(SoundInstances, FadeOutStopsOnlyWhenItGoesBelowZero)
{
    for (bool stopWhenFaded : {true, false}) {
        SoundInstance* instance = Make();
        instance->Play(true, false);
        instance->FadeOut(stopWhenFaded, 0.25, false);
        // Four steps of 0.25 bring 1.0 to exactly 0.0, with no rounding error. The sound is silent
        // but still plays, because reaching zero does not end the fade.
        for (int i = 0; i < 4; ++i)
            instance->UpdateFade();
        EXPECT_EQ(instance->GetVolume(), 0.0);
        EXPECT_EQ(Level(instance), -10000);
        EXPECT_TRUE(instance->IsPlaying());
        // The fifth step goes below zero. The volume is clamped back to 0.0 and only now does the
        // stop flag matter.
        instance->UpdateFade();
        EXPECT_EQ(instance->GetVolume(), 0.0);
        EXPECT_EQ(instance->IsPlaying(), !stopWhenFaded) << stopWhenFaded;
        instance->Release();
    }
}

TEST_F(SoundInstances, AFadeThatStopsKeepsAutoRelease)
{
    SoundInstance* instance = Make();
    instance->Play(true, false);
    // Play was told not to auto release, so the request comes from the fade's last argument. The
    // volume goes 1.0, 0.5, 0.0, and the third update stops the sound. Unlike a plain Stop, that
    // stop must leave the auto release set.
    instance->FadeOut(true, 0.5, true);
    for (int i = 0; i < 3; ++i)
        instance->UpdateFade();
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_TRUE(instance->IsReleased()) << "the faded instance frees its channel";
}

TEST_F(SoundInstances, AFadeWithoutStopReleasesAfterTheNaturalEnd)
{
    SoundInstance* instance = Make();
    instance->Play(false, false);
    // Without the stop flag the fade only asks for auto release; the instance counts as released
    // once the sound runs out by itself.
    instance->FadeOut(false, 0.1, true);
    instance->UpdateFade();
    EXPECT_FALSE(instance->IsReleased());
    Pull(200); // 100 frames at 22050 Hz last 200 output frames
    EXPECT_TRUE(instance->IsReleased());
}

TEST_F(SoundInstances, AutoReleaseWaitsForTheEndAndLoopsNeverEnd)
{
    SoundInstance* once = Make();
    SoundInstance* looping = Make();
    once->Play(false, true);
    looping->Play(true, true);
    // One output frame short of the 200 that the tone lasts, so the next single frame marks the
    // exact end.
    Pull(199);
    EXPECT_FALSE(once->IsReleased());
    Pull(1);
    EXPECT_TRUE(once->IsReleased());
    Pull(1000);
    EXPECT_FALSE(looping->IsReleased());
    EXPECT_TRUE(looping->IsPlaying());
}

TEST_F(SoundInstances, PlayRestartsFromTheBeginning)
{
    SoundInstance* instance = Make();
    instance->Play(false, false);
    Pull(150);
    auto* buffer = static_cast<DSoundInstance*>(instance)->GetBuffer();
    std::uint32_t at = 0;
    buffer->get_current_position(&at, nullptr);
    // Positions are in bytes of the source. That 150 output frames also give 150 is chance: half
    // as many source frames, two bytes each.
    EXPECT_EQ(at, 150u); // 75 frames of 2 bytes
    instance->Play(false, false);
    buffer->get_current_position(&at, nullptr);
    EXPECT_EQ(at, 0u);
    EXPECT_TRUE(instance->IsPlaying());
}

// After Stop the caller keeps the instance and may play it again, so it must not count as
// released. StopAllSounds leaves the flag in place, and stopped instances that asked for auto
// release give up their channels.
TEST_F(SoundInstances, StopClearsAutoReleaseButStopAllSoundsKeepsIt)
{
    SoundInstance* stopped = Make();
    stopped->Play(true, true);
    stopped->Stop();
    EXPECT_FALSE(stopped->IsReleased());

    SoundInstance* all = Make();
    all->Play(true, true);
    manager->StopAllSounds();
    EXPECT_FALSE(all->IsPlaying());
    EXPECT_TRUE(all->IsReleased());
}

TEST_F(SoundInstances, PositionsAndLengthsAreInSeconds)
{
    // Two seconds of 16-bit mono at 22050 Hz.
    folder.Write("two.wav", Wav(1, 22050, 16, std::string(88200, '\0')));
    ASSERT_TRUE(manager->LoadSound(5, "two"));
    EXPECT_FLOAT_EQ(manager->GetSoundSeconds(5), 2.0f);
    EXPECT_EQ(manager->GetSoundByteLength(5), 88200u);
    SoundInstance* instance = manager->CreateInstance(5);
    EXPECT_FLOAT_EQ(instance->GetLength(), 2.0f);
    EXPECT_EQ(instance->GetByteLength(), 88200u);
    // 1.5 s * 22050 frames * 2 bytes = 66150. A negative time is clamped to the start.
    instance->SetPosition(1.5f);
    std::uint32_t at = 0;
    static_cast<DSoundInstance*>(instance)->GetBuffer()->get_current_position(&at, nullptr);
    EXPECT_EQ(at, 66150u);
    instance->SetPosition(-3.0f);
    static_cast<DSoundInstance*>(instance)->GetBuffer()->get_current_position(&at, nullptr);
    EXPECT_EQ(at, 0u);
}

TEST_F(SoundInstances, AFailedDuplicationGivesASilentInstanceAndALogLine)
{
    testsupport::ErrorLogCapture log;
    // Set after the fixture has loaded the sound, so the load succeeds and the failure meets the
    // duplication made for the new instance. The caller still gets an instance, not null, and can
    // use it without a special case.
    platform::audio::set_failure_for_tests(platform::audio::failing_call::duplicate_buffer,
                                           platform::audio::err_out_of_memory);
    SoundInstance* instance = manager->CreateInstance(3);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(static_cast<DSoundInstance*>(instance)->HasBuffer());
    EXPECT_FALSE(instance->Play(false, true));
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(instance->GetLength(), 0.0f);
    EXPECT_NE(log.Text().find("out of memory (0x8007000E)"), std::string::npos) << log.Text();
}

// A silent manager hands out an instance even for id 100, which was never loaded. The setters keep
// their values although there is no buffer to pass them to.
TEST_F(SoundInstances, ASilentInstanceStoresWhatItIsGiven)
{
    DSoundManager silent(nullptr, false);
    EXPECT_FALSE(silent.IsInitialized());
    SoundInstance* instance = silent.CreateInstance(100);
    ASSERT_NE(instance, nullptr);
    instance->SetVolume(0.3);
    instance->SetPan(-20);
    instance->AdjustPitch(3);
    instance->SetPosition(1.0f);
    EXPECT_EQ(instance->GetVolume(), 0.3);
    EXPECT_EQ(static_cast<DSoundInstance*>(instance)->mPan, -20);
    // Play fails but still records the auto release request, so a silent instance doesn't hold its
    // channel for good.
    EXPECT_FALSE(instance->Play(false, true));
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_TRUE(instance->IsReleased()) << "played, auto release, not playing";
}

} // namespace

} // namespace sound_instance_test
