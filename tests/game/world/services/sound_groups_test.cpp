// The scene's ambient sounds: the ambients' ids, volumes, fades and ends
// over a recording back end, and the sound groups' timing, fade-in window,
// switches, volume glides, saved record and live edits over fixed steps
// with the 15-bit generator seeded.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "game/logic/ResourceDescription.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/services/AmbientSoundsManager.h"
#include "game/world/services/EngineSceneServices.h"
#include "game/world/services/SoundsSceneObject.h"
#include "platform/posix/crand.h"
#include "studio/kiln/ResourceSound.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "support/ErrorLogCapture.h"
#include "support/game/logic/logic_doubles.h"
#include "support/game/world/service_doubles.h"
#include "support/stream_bytes.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/io/Stream.h"

namespace sound_groups_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using talvo::kiln_game::ResourceDescription;
using testsupport::StreamBytes;

// Sound instances and music tracks as plain records.
class RecordingBackend : public kv::AmbientSoundBackend {
public:
    // Plays are made from just a source and a loop flag, so the other fields take these defaults:
    // a new play is running, at full volume and not fading. The source is a sound id or a track
    // id, depending on the map.
    struct Play {
        std::int32_t source = 0;
        bool loop = false;
        bool playing = true;
        double volume = 1.0;
        double fade_speed = 0.0;
    };
    std::map<std::int32_t, Play> sounds; // by handle
    std::map<std::int32_t, Play> tracks; // by track id
    // Handles start at 1 because 0 is the answer for a sound that could not be started.
    std::int32_t next_handle = 1;
    bool refuse_instances = false;

    // The back end is a global setting, so the recorder installs itself on construction and puts
    // the former one back at its end. Recorders must therefore end in the reverse order of their
    // making.
    RecordingBackend() { previous_ = kv::set_ambient_sound_backend(this); }
    ~RecordingBackend() override { kv::set_ambient_sound_backend(previous_); }

    void play_music(std::int32_t track, bool loop) override { tracks[track] = {track, loop}; }
    void stop_music(std::int32_t track) override { tracks[track].playing = false; }
    // The count comes first for a reason: indexing alone would create a missing entry, and a new
    // entry counts as playing. is_sound_playing() does the same.
    bool is_music_playing(std::int32_t track) override { return tracks.count(track) && tracks[track].playing; }
    // Records the speed and leaves the volume alone. A fading track never ends by itself here, so
    // a test has to end it.
    void fade_out_music(std::int32_t track, double speed) override { tracks[track].fade_speed = speed; }
    void set_music_volume_percent(std::int32_t track, int percent) override { tracks[track].volume = percent / 100.0; }
    std::int32_t play_sound(std::int32_t sound, bool loop) override
    {
        // Refusing takes no handle, so the next sound that starts still gets the next number.
        if (refuse_instances)
            return 0;
        sounds[next_handle] = {sound, loop};
        return next_handle++;
    }
    void stop_sound(std::int32_t handle) override { sounds[handle].playing = false; }
    bool is_sound_playing(std::int32_t handle) override { return sounds.count(handle) && sounds[handle].playing; }
    double sound_volume(std::int32_t handle) override { return sounds[handle].volume; }
    void set_sound_volume(std::int32_t handle, double volume) override { sounds[handle].volume = volume; }
    void set_sound_volume_percent(std::int32_t handle, int percent) override { sounds[handle].volume = percent / 100.0; }

    // The plays of a framework sound id, newest last.
    std::vector<Play*> plays_of(std::int32_t source)
    {
        // The map is ordered by handle and handles grow, which puts the newest play last. Map
        // entries do not move when others are added, so tests can hold these pointers while more
        // sounds start.
        std::vector<Play*> out;
        for (auto& [handle, play] : sounds)
            if (play.source == source)
                out.push_back(&play);
        return out;
    }

private:
    // Not owned. It must still exist when this recorder ends.
    kv::AmbientSoundBackend* previous_ = nullptr;
};

// Resources by name. A sound's id has no counted references, so the sound
// object's release at its end is ignored.
class Resources : public kv::AmbientResources {
public:
    std::map<std::string, std::int32_t> kinds;
    std::map<std::string, std::int32_t> ids;

    void add(const std::string& name, std::int32_t kind, std::int32_t id)
    {
        kinds[name] = kind;
        ids[name] = id;
    }
    std::int32_t kind(const std::string& name) const override
    {
        const auto found = kinds.find(name);
        // A name that was not added has no kind, which lets tests ask for a missing resource.
        return found == kinds.end() ? ResourceDescription::none : found->second;
    }
    std::int32_t music(const std::string& name) override { return ids.count(name) ? ids[name] : -1; }
    std::shared_ptr<talvo::kiln::Sound> sound(const std::string& name) override
    {
        // An added name gives a sound object even when its id is -1. That differs from the null of
        // an unknown name, and the tests need both cases.
        return ids.count(name) ? std::make_shared<talvo::kiln::Sound>(ids[name]) : nullptr;
    }
};

TEST(AmbientSounds, IdsGrowAndFinishedOnesLeaveAtTheNextUpdate)
{
    RecordingBackend backend;
    Resources resources;
    resources.add("sounds/bird", ResourceDescription::sound, 10);
    resources.add("sounds/wind", ResourceDescription::sound, 11);
    kv::AmbientSoundsManager ambients;
    // Ambient ids count from 0 while the back end's handles count from 1, so ambient 0 is
    // backend.sounds[1] in the checks below.
    EXPECT_EQ(ambients.play("sounds/bird", resources, false), 0);
    EXPECT_EQ(ambients.play("sounds/wind", resources, true), 1);
    EXPECT_FALSE(backend.sounds[1].loop);
    EXPECT_TRUE(backend.sounds[2].loop);

    backend.sounds[1].playing = false;
    // Asks the back end directly, so the end shows before any update has removed the ambient.
    EXPECT_FALSE(ambients.is_playing(0));
    ambients.update(0.1f);
    EXPECT_TRUE(ambients.is_playing(1));
    backend.sounds[2].playing = false;
    ambients.update(0.1f);
    EXPECT_FALSE(ambients.has_ambients());
    EXPECT_EQ(ambients.play("sounds/bird", resources, false), 2) << "ids are never reused";

    ambients.stop(2);
    EXPECT_FALSE(backend.sounds[3].playing) << "a stopped ambient stops its instance";
    // An id that was never given out is ignored by stop and volume changes, and reads as not
    // playing.
    ambients.stop(7);
    ambients.set_volume(7, 0.5f);
    EXPECT_FALSE(ambients.is_playing(7));
}

TEST(AmbientSounds, WhatCannotStartGivesMinusOneAndIsNotKept)
{
    RecordingBackend backend;
    Resources resources;
    // These names fail at different points: no kind at all, a kind that cannot be heard, a sound
    // with id -1 and a track with id -1.
    resources.add("sounds/picture", ResourceDescription::image, 12);
    resources.add("sounds/unloaded", ResourceDescription::sound, -1);
    resources.add("sounds/no_track", ResourceDescription::music, -1);
    resources.add("sounds/bird", ResourceDescription::sound, 10);
    kv::AmbientSoundsManager ambients;
    for (const char* name : {"sounds/missing", "sounds/picture", "sounds/unloaded", "sounds/no_track"})
        EXPECT_EQ(ambients.play(name, resources, false), -1) << name;
    // Here the resource is fine and the back end itself gives no instance, which must end in the
    // same -1.
    backend.refuse_instances = true;
    EXPECT_EQ(ambients.play("sounds/bird", resources, false), -1) << "no instance";
    EXPECT_FALSE(ambients.has_ambients());
    backend.refuse_instances = false;
    // Five calls have failed by now, yet the first success still gets id 0.
    EXPECT_EQ(ambients.play("sounds/bird", resources, false), 0) << "failures take no id";
}

TEST(AmbientSounds, VolumesInWholePercentAndFadesOfSoundsAndTracks)
{
    RecordingBackend backend;
    Resources resources;
    resources.add("sounds/bird", ResourceDescription::sound, 10);
    resources.add("sounds/song", ResourceDescription::music, 50);
    kv::AmbientSoundsManager ambients;
    const int bird = ambients.play("sounds/bird", resources, true);
    const int song = ambients.play("sounds/song", resources, true);
    EXPECT_TRUE(backend.tracks[50].loop);
    const struct {
        float volume;
        double heard;
    } volumes[] = {{1.4f, 1.0}, {0.333f, 0.33}, {-0.2f, 0.0}, {0.005f, 0.01}};
    for (const auto& v : volumes) {
        ambients.set_volume(bird, v.volume);
        ambients.set_volume(song, v.volume);
        EXPECT_DOUBLE_EQ(backend.sounds[1].volume, v.heard) << v.volume;
        EXPECT_DOUBLE_EQ(backend.tracks[50].volume, v.heard) << v.volume;
    }

    ambients.set_volume(bird, 0.5f);
    ambients.fade_out_all(2.0f);
    EXPECT_DOUBLE_EQ(backend.tracks[50].fade_speed, 0.02) << "2 volume units per second at 100 steps";
    // The sound is faded by these updates, from 0.5 to 0.25 in the first half second and to
    // silence in the second. The track's fade is handed to the back end once, as a speed.
    ambients.update(0.5f);
    EXPECT_NEAR(backend.sounds[1].volume, 0.25, 1e-6);
    ambients.update(0.5f);
    EXPECT_FALSE(backend.sounds[1].playing) << "silent after 1 s";
    // The sound is finished, but the track still counts as playing until the test ends it by hand.
    EXPECT_TRUE(ambients.has_ambients());
    backend.tracks[50].playing = false;
    ambients.update(0.01f);
    EXPECT_FALSE(ambients.has_ambients());
}

// The scene "hall" with its level settings, a common manager and a sounds
// object over test resources.
class TestSounds : public kv::SoundsSceneObject {
public:
    Resources resources;

protected:
    // Replaces the resource lookup, so the sounds object finds what a test added to its own table.
    kv::AmbientResources* ambient_resources() override { return &resources; }
};

class SoundGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The common level starts as an empty document, to which a test can add parameters such as
        // the fade-in time.
        const std::string file = servicetest::scratch_xml("common");
        std::ofstream(file) << "<root/>";
        levels.selecter.register_property_manager(talvo::kiln::common_property_manager_id, file);
        scene->add(sounds);
        // A fixed seed makes the drawn waits the same in each run, whichever tests ran before.
        platform::csrand(7);
    }
    // The sounds object is destroyed before the scene, so it is taken out while both still exist.
    void TearDown() override { scene->remove(sounds); }

    // Waits are given as text, "low; high". The settings lie under the group, but the resource is
    // added under the sound's name alone, because sounds are looked up in the scene's one folder.
    void sound(const std::string& group, const std::string& name, const std::string& start, const std::string& delay,
               std::int32_t id)
    {
        levels.set("root/scenes/hall/sounds/" + group + "/" + name, "start_delay", start);
        levels.set("root/scenes/hall/sounds/" + group + "/" + name, "delay", delay);
        sounds.resources.add("sounds/" + name, ResourceDescription::sound, id);
    }
    // Sets which sounds a group has. The group is not used until its name also stands in the
    // "groups" list one level up.
    void group(const std::string& name, const std::string& list)
    {
        levels.set("root/scenes/hall/sounds/" + name, "sounds", list);
    }
    // Steps of 0.25 s.
    void run(float seconds)
    {
        // Adding a half before cutting to an integer rounds the count, so a float slightly under a
        // whole number of steps does not lose one: 1.75 s gives 7 steps.
        for (int i = 0; i < static_cast<int>(seconds * 4 + 0.5f); ++i)
            sounds.on_update(0.25f);
    }
    // The waits the object will draw next, from the same seed.
    static float next_delay(std::pair<int, int> range) { return kv::SoundsSceneObject::random_delay(range); }

    servicetest::Levels levels;
    // Declared before the scene and the sounds, so it outlives them and still takes any calls they
    // make at their end.
    RecordingBackend backend;
    std::shared_ptr<logictest::TestScene> scene = std::make_shared<logictest::TestScene>("hall");
    TestSounds sounds;
};

TEST_F(SoundGroups, RandomWaitsFollowTheGeneratorsDraws)
{
    // Reads the first two draws and then seeds again, so that the call under test gets the same
    // two numbers.
    platform::csrand(1);
    const int r1 = platform::crand();
    const int r2 = platform::crand();
    platform::csrand(1);
    // One wait uses two draws. The first gives a whole number from 5 to 9, less a half, and the
    // second adds 0 to 0.99, so waits run from 4.5 to 9.49.
    EXPECT_FLOAT_EQ(kv::SoundsSceneObject::random_delay({5, 10}), float(r1 % 5 + 5 - 0.5 + (r2 % 100) / 100.0));
    // Equal ends give exactly that value, which the other tests use to get waits without chance.
    // Ends in the wrong order give the first one, and a remainder by a negative or zero span is
    // avoided.
    EXPECT_FLOAT_EQ(kv::SoundsSceneObject::random_delay({4, 4}), 4.0f);
    EXPECT_FLOAT_EQ(kv::SoundsSceneObject::random_delay({9, 3}), 9.0f);
    for (int i = 0; i < 200; ++i) {
        const float wait = kv::SoundsSceneObject::random_delay({5, 10});
        EXPECT_GE(wait, 4.5f);
        EXPECT_LE(wait, 9.5f);
    }
}

TEST_F(SoundGroups, StartsLoopsAndRestartsAfterTheDelay)
{
    // The three sounds cover one case each: the bird plays once and waits 3 s before playing
    // again, the wind loops, and the owl holds back its first start for 2 s.
    sound("birds", "bird", "0; 0", "3; 3", 10);
    sound("birds", "wind", "0; 0", "0; 0", 11);
    sound("birds", "owl", "2; 2", "3; 3", 12);
    group("birds", "bird; wind; owl");
    levels.set("root/scenes/hall/sounds", "groups", "birds");
    sounds.on_game_attached();
    ASSERT_EQ(sounds.groups().size(), 1u);

    sounds.on_update(0.25f);
    ASSERT_EQ(backend.plays_of(10).size(), 1u) << "a start delay of 0 starts at the first update";
    ASSERT_EQ(backend.plays_of(11).size(), 1u);
    EXPECT_FALSE(backend.plays_of(10)[0]->loop);
    EXPECT_TRUE(backend.plays_of(11)[0]->loop) << "a delay of 0 and 0 loops";
    EXPECT_TRUE(backend.plays_of(12).empty());
    run(1.75f);
    EXPECT_EQ(backend.plays_of(12).size(), 1u) << "2 s after attaching";

    // The end is noticed in the next update, and the wait of 3 s counts from there. After 2.75 s
    // the bird is still silent, and one more step starts it.
    backend.plays_of(10)[0]->playing = false;
    run(0.25f); // the manager drops it; the element goes idle
    run(2.75f);
    EXPECT_EQ(backend.plays_of(10).size(), 1u) << "not before 3 s have passed";
    run(0.25f);
    EXPECT_EQ(backend.plays_of(10).size(), 2u);
    EXPECT_EQ(backend.plays_of(11).size(), 1u) << "the loop plays on";
}

TEST_F(SoundGroups, SoundsStartingInTheFadeInWindowFadeToTheGroupVolume)
{
    // The window's length is set before attaching, so that it is in place when the fade-in begins.
    levels.selecter.find_property_manager(talvo::kiln::common_property_manager_id)
        ->create("root/common/params")
        ->add_property(std::make_shared<talvo::properties::Property>("attach_scene_ambients_fade_in_time", "2"));
    sound("birds", "early", "0; 0", "0; 0", 10);
    sound("birds", "late", "3; 3", "0; 0", 11);
    group("birds", "early; late");
    levels.set("root/scenes/hall/sounds", "groups", "birds");
    sounds.on_game_attached();
    // Set after attaching, when the group exists, and before the first update, so the early sound
    // already fades towards 0.8.
    sounds.set_group_volume("birds", 0.8f, 0.0f);
    run(0.5f);
    auto* early = backend.plays_of(10).at(0);
    // Started in the first update with the whole window left; its fade
    // runs from that update on: two of its eight steps are done.
    EXPECT_NEAR(early->volume, 0.8 * (0.5 / 2.0), 1e-6);
    run(1.5f);
    EXPECT_NEAR(early->volume, 0.8, 1e-6);
    EXPECT_TRUE(sounds.volume_fades().empty());
    // This reaches 3 s, when the late sound starts. The window of 2 s has passed, so it gets no
    // fade.
    run(1.0f);
    EXPECT_FLOAT_EQ(sounds.fade_in_left(), 0.0f);
    EXPECT_NEAR(backend.plays_of(11).at(0)->volume, 0.8, 1e-6) << "after the window at full group volume";
}

TEST_F(SoundGroups, SwitchesAndVolumeGlidesOfGroups)
{
    sound("birds", "bird", "0; 0", "0; 0", 10);
    sound("birds", "crow", "5; 5", "4; 4", 11);
    group("birds", "bird; crow");
    levels.set("root/scenes/hall/sounds", "groups", "birds");
    sounds.on_game_attached();
    run(0.25f);
    auto* bird = backend.plays_of(10).at(0);

    sounds.set_group_volume("birds", 0.5f, 0.0f);
    EXPECT_DOUBLE_EQ(bird->volume, 0.5) << "time 0 changes at once";
    // The glide goes from the present 0.5 to 0.9 in 2 s, so 0.7 is expected after one second, with
    // about one percent allowed either way.
    sounds.set_group_volume("birds", 0.9f, 2.0f);
    run(1.0f);
    EXPECT_NEAR(bird->volume, 0.7, 0.011) << "half way";
    run(1.0f);
    EXPECT_NEAR(bird->volume, 0.9, 1e-6);
    // A group that does not exist is ignored.
    sounds.set_group_volume("nowhere", 0.1f, 0.0f);

    // The crow has waited 2.25 of its 5 s, so 2.75 s are left.
    const float crow_left = sounds.groups().at("birds")->elements.at("crow")->countdown;
    sounds.enable_group("birds", false);
    EXPECT_FALSE(bird->playing) << "disabling stops at once";
    EXPECT_EQ(sounds.groups().at("birds")->elements.at("bird")->sound_id, -1);
    EXPECT_FLOAT_EQ(sounds.groups().at("birds")->elements.at("crow")->countdown, crow_left) << "idle ones keep theirs";
    // Ten seconds is far more than the crow has left, so its silence shows that a disabled group's
    // countdown stands still.
    run(10.0f);
    EXPECT_EQ(backend.plays_of(10).size(), 1u);
    EXPECT_TRUE(backend.plays_of(11).empty());
    sounds.enable_group("birds", true);
    run(0.25f);
    EXPECT_EQ(backend.plays_of(10).size(), 2u) << "a fresh wait of 0 for the loop";
    EXPECT_TRUE(backend.plays_of(11).empty());
    // With the step just run this is one step more than the crow needed, enough to start it from
    // the kept countdown.
    run(crow_left);
    EXPECT_EQ(backend.plays_of(11).size(), 1u) << "the idle countdown resumed";
}

TEST_F(SoundGroups, SavedGroupsComeBackWhileTheLevelStillListsThem)
{
    sound("birds", "bird", "5; 5", "0; 0", 10);
    sound("wind", "gust", "6; 6", "0; 0", 11);
    group("birds", "bird");
    group("wind", "gust");
    levels.set("root/scenes/hall/sounds", "groups", "birds; wind");
    sounds.on_game_attached();
    run(1.0f);
    sounds.enable_group("wind", false);
    sounds.set_group_volume("wind", 0.3f, 0.0f);
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream os(&out, nullptr);
    sounds.save(os);
    // Each group is written with its switch, its volume and its sounds' countdowns. The bird has 5
    // - 1 = 4 s left and the gust 6 - 1 = 5 s. The groups' settings stay in the level and are not
    // part of the record.
    EXPECT_EQ(out.str(), std::string(StreamBytes()
                                         .i32(0)
                                         .u32(2)
                                         .str("birds")
                                         .u8(1)
                                         .f32(1.0f)
                                         .u32(1)
                                         .str("bird")
                                         .f32(4.0f)
                                         .str("wind")
                                         .u8(0)
                                         .f32(0.3f)
                                         .u32(1)
                                         .str("gust")
                                         .f32(5.0f)));
    // The first object is detached before a second one takes over the same scene's settings.
    sounds.on_game_detached();

    TestSounds loaded;
    scene->add(loaded);
    std::stringbuf in(out.str(), std::ios::in | std::ios::binary);
    talvo::io::IStream is(&in, nullptr);
    loaded.load(is);
    // The list changes between loading and attaching, so the saved groups have to be matched with
    // the list at attach: "wind" gets its state back, "birds" is dropped and "rain" starts
    // enabled.
    levels.set("root/scenes/hall/sounds", "groups", "wind; rain");
    loaded.on_game_attached();
    ASSERT_EQ(loaded.groups().size(), 2u);
    EXPECT_FALSE(loaded.groups().at("wind")->enabled);
    EXPECT_FLOAT_EQ(loaded.groups().at("wind")->volume, 0.3f);
    // The saved 5 s are used, not a new wait of 6 s.
    EXPECT_FLOAT_EQ(loaded.groups().at("wind")->elements.at("gust")->countdown, 5.0f);
    EXPECT_TRUE(loaded.groups().at("rain")->enabled);
    EXPECT_EQ(loaded.groups().count("birds"), 0u);
    // This object lives in the test body, so it is detached and removed before it goes out of
    // scope, while the scene lives on.
    loaded.on_game_detached();
    scene->remove(loaded);
}

TEST_F(SoundGroups, EditsStopWhatPlaysAndTheGameTakesTheAmbients)
{
    sound("birds", "bird", "0; 0", "0; 0", 10);
    sound("birds", "crow", "0; 0", "0; 0", 11);
    sound("wind", "gust", "0; 0", "0; 0", 12);
    group("birds", "bird; crow");
    group("wind", "gust");
    levels.set("root/scenes/hall/sounds", "groups", "birds; wind");
    sounds.on_game_attached();
    run(0.25f);

    // A live edit of one group's sounds stops its playing sounds first.
    group("birds", "crow");
    EXPECT_FALSE(backend.plays_of(10).at(0)->playing);
    EXPECT_FALSE(backend.plays_of(11).at(0)->playing) << "a kept sound restarts too: none plays without an id";
    // The edit touched one group, so the other one plays on.
    EXPECT_TRUE(backend.plays_of(12).at(0)->playing);
    run(0.25f);
    // The crow is idle after the edit and its start delay is 0, so the next update plays it a
    // second time.
    EXPECT_EQ(backend.plays_of(11).size(), 2u);

    // Dropping a group from the list stops every sound.
    levels.set("root/scenes/hall/sounds", "groups", "birds");
    // Unlike the edit of a single group, a change of the list reaches all groups. The crow stops
    // as well and has its third play in the update below.
    EXPECT_FALSE(backend.plays_of(12).at(0)->playing);
    EXPECT_EQ(sounds.groups().count("wind"), 0u);
    run(0.25f);

    // The manager passes to the caller with its sounds still running, and the object is left
    // without one. The count of three crow plays afterwards shows that nothing new starts.
    const std::shared_ptr<kv::AmbientSoundsManager> taken = sounds.take_ambients();
    ASSERT_TRUE(taken);
    EXPECT_FALSE(sounds.ambients());
    run(1.0f); // nothing happens without ambients
    EXPECT_EQ(backend.plays_of(11).size(), 3u);
    // The taken manager works without the sounds object: one second fades its sounds to silence,
    // and the next update drops them.
    taken->fade_out_all(1.0f);
    taken->update(1.0f);
    taken->update(0.1f);
    EXPECT_TRUE(taken->empty());
    sounds.on_game_detached();
}

// A sound's name is taken from the scene's sounds folder, where its
// resource is: one that names nothing from there (a control character, a
// way outside the game's folders) names the level once with why and is never
// played or looked for; one whose steps stay inside plays the resource they
// lead to, and a sound the scene lacks is named once as missing.
TEST_F(SoundGroups, ASoundsNameIsJudgedFromTheScenesSoundsFolder)
{
    // What has been left out is remembered outside this test, so it is cleared before and after to
    // keep the tests apart.
    talvo::left_out_testing::reset();
    testsupport::ErrorLogCapture errors;
    sound("room", "hum", "0; 0", "0; 0", 10);
    sound("room", "bell", "0; 0", "0; 0", 11);
    // The hex escape ends at the z, which is not a hex digit. A letter from a to f in that place
    // would be read as part of the escape and change the name. The bell is listed just through its
    // roundabout path.
    group("room", "hum; bu\x01zz; ../../../../../x; ../sounds/bell; gone");
    levels.set("root/scenes/hall/sounds/room/bu\x01zz", "delay", "0; 0");
    levels.set("root/scenes/hall/sounds", "groups", "room");
    sounds.on_game_attached();
    // Eight updates give a bad name many chances to be reported again, so the single line checked
    // below means something.
    run(2.0f);
    EXPECT_EQ(backend.plays_of(10).size(), 1u);
    EXPECT_EQ(backend.plays_of(11).size(), 1u) << "its steps lead to the scene's bell";
    EXPECT_EQ(backend.sounds.size(), 2u);
    const std::string level = levels.selecter.find_property_manager("hall")->file_name();
    const std::string lines = errors.Text();
    // The control character is printed as an escape, which is why the expected text has a doubled
    // backslash.
    for (const std::string& line :
         {"The level \"" + level + "\" names \"bu\\x01zz\", which is left out: it holds a control character\n",
          "The level \"" + level +
              "\" names \"../../../../../x\", which is left out: it leads outside the game's "
              "folders\n"}) {
        // The second search begins just past the first match, so a repeated line is found.
        const std::size_t at = lines.find(line);
        EXPECT_NE(at, std::string::npos) << lines;
        EXPECT_EQ(lines.find(line, at + 1), std::string::npos) << "once: " << lines;
    }
    // Two lines in all, so the missing sound adds none to this log. Its reason is checked through
    // the record of left-out files instead.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
    EXPECT_EQ(talvo::left_out_file_reason("data/objects/hall/sounds/gone", talvo::FileSense::heard), "it is missing");
    // The name with the control character was turned down before any file was looked for, so its
    // path was never recorded.
    EXPECT_FALSE(talvo::left_out_file_named("data/objects/hall/sounds/bu\x01zz", talvo::FileSense::heard));
    sounds.on_game_detached();
    talvo::left_out_testing::reset();
}

} // namespace

// The scenes' sound service plays the common sounds through the engine's
// helpers (here a probe); handles of what does not play are 0.
TEST(EngineSceneSounds, CommonSoundsGoThroughTheEngineHelpers)
{
    std::vector<std::string> heard;
    // The probe writes to the local list by reference, so the former probe has to be put back
    // before the list goes away.
    auto previous = kv::testing::set_play_sound_probe([&](const std::string& name) { heard.push_back(name); });
    kv::EngineSceneServicesFactory factory;
    // The probe takes the name and starts no sound, so there is no handle to return and the answer
    // is 0.
    EXPECT_EQ(factory.play_sound("miss_click"), 0u);
    kv::testing::set_play_sound_probe(std::move(previous));
    EXPECT_EQ(heard, std::vector<std::string>{"miss_click"});
}

} // namespace sound_groups_test
