// Script sounds: one instance per wrapper, restarted by play, stopped,
// faded and asked about by handle; wrappers that outlive their scene or
// the scene's list.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scripting/bindings/EngineClasses.h"
#include "scripting/bindings/LuaEngineFaces.h"
#include "scripting/bindings/LuaSoundWrapper.h"
#include "support/scripting/core_bindings_fixture.h"

namespace lua_sounds_test {

namespace {

using scripting_test::CoreBindingsFixture;
namespace kv = talvo::kiln_game::kv_engine;

// Hands out the handles 1, 2, 3 and so on in the order of the plays, which lets the tests name an
// instance by its number. Each scene counts for itself.
struct FakeSoundScene : kv::LuaSoundScene {
    std::int32_t next = 1;
    std::vector<std::string> started;
    std::int32_t play_scene_sound(const std::string& name, bool loop) override
    {
        // 0 is the answer for a sound that did not start. It uses up no handle and leaves no entry
        // in the list of started sounds.
        if (name == "missing")
            return 0;
        started.push_back(name + (loop ? " loop" : ""));
        return next++;
    }
    float scene_sound_length(const std::string& name) override { return name == "door" ? 1.5f : 0.0f; }
};

// Records the stops and fades as text in call order. Whether a handle is playing is whatever a
// test put into the map, and an unknown handle reads as false; a stop or fade does not change the
// map.
struct FakeSoundFunctions : kv::LuaSoundFunctions {
    std::vector<std::string> calls;
    std::map<std::int32_t, bool> playing;
    void stop_sound(std::int32_t handle) override { calls.push_back("stop " + std::to_string(handle)); }
    void fade_out_sound(std::int32_t handle, bool stop_when_silent, double speed) override
    {
        calls.push_back("fade " + std::to_string(handle) + (stop_when_silent ? " stop " : " keep ") + std::to_string(speed));
    }
    bool is_sound_playing(std::int32_t handle) override { return playing[handle]; }
};

class LuaSounds : public CoreBindingsFixture {
protected:
    void SetUp() override
    {
        CoreBindingsFixture::SetUp();
        luabind::module(L)[kv::lua_sound_class()];
        // The sound functions are shared by all wrappers, so the ones in place before are kept and
        // put back in TearDown.
        previous_ = kv::set_lua_sound_functions(functions);
    }
    void TearDown() override
    {
        // A wrapper stops its instance when it is destroyed. Collecting it here lets that happen
        // while the fake functions are installed and the Lua state still exists.
        run("door = nil collectgarbage()");
        kv::set_lua_sound_functions(previous_);
        CoreBindingsFixture::TearDown();
    }

    std::shared_ptr<FakeSoundScene> scene = std::make_shared<FakeSoundScene>();
    std::shared_ptr<FakeSoundFunctions> functions = std::make_shared<FakeSoundFunctions>();
    kv::LuaSceneSounds sounds;

private:
    std::shared_ptr<kv::LuaSoundFunctions> previous_;
};

TEST_F(LuaSounds, PlayRestartsTheWrappersOwnInstance)
{
    set_global("door", sounds.sound(scene, "door"));
    EXPECT_EQ(run("assert(tostring(door) == 'door' and door:length() == 1.5 and not door:playing())\n"
                  "door:play() door:play(true)\n"),
              "");
    // The loop flag goes through to the scene: play() starts "door" as handle 1, play(true) starts
    // "door loop" as handle 2, and handle 1 is stopped on the way.
    EXPECT_EQ(scene->started, (std::vector<std::string>{"door", "door loop"}));
    EXPECT_EQ(functions->calls, std::vector<std::string>{"stop 1"});
    functions->playing[2] = true;
    // The fake still reports handle 2 as playing, yet the wrapper says no after the fade: it has
    // let go of the handle. That is also why the following stop() adds no "stop 2" to the calls.
    EXPECT_EQ(run("assert(door:playing()) door:fade_out() assert(not door:playing()) door:stop()"), "");
    EXPECT_EQ(functions->calls, (std::vector<std::string>{"stop 1", "fade 2 stop 0.020000"}));
}

TEST_F(LuaSounds, TheScenesStopFadesEveryWrapperThatLivesOnInLua)
{
    set_global("door", sounds.sound(scene, "door"));
    // One wrapper is held by Lua and the other by C++, so both are alive when the list fades them,
    // in the order in which they were made.
    const auto bell = sounds.sound(scene, "bell");
    ASSERT_EQ(run("door:play()"), "");
    bell->play();
    sounds.stop_sounds();
    EXPECT_EQ(sounds.size(), 0u);
    EXPECT_EQ(functions->calls, (std::vector<std::string>{"fade 1 stop 0.020000", "fade 2 stop 0.020000"}));
    // Leaving the list does not disable a wrapper. Its scene is still alive, so it plays again,
    // the third start after "door" and "bell".
    EXPECT_EQ(run("door:play() assert(door:length() == 1.5)"), "");
    EXPECT_EQ(scene->started.size(), 3u);
}

TEST_F(LuaSounds, AWrapperThatOutlivesItsScenePlaysNothingAndStopsWhatItStarted)
{
    set_global("door", sounds.sound(scene, "door"));
    ASSERT_EQ(run("door:play()"), "");
    // Drops the last owner of the scene, since a wrapper does not keep it alive. The next play()
    // still stops handle 1 but finds no scene to start a new instance in, and the length becomes
    // 0.
    scene.reset();
    EXPECT_EQ(run("door:play() assert(door:length() == 0 and not door:playing())"), "");
    EXPECT_EQ(functions->calls, std::vector<std::string>{"stop 1"});
    auto kept = std::make_shared<FakeSoundScene>();
    {
        // This scene counts from 1 again. The second play stops 1 and the end of the block stops
        // 2, while the wrapper of the missing sound holds handle 0 and adds no call when
        // destroyed. With the "stop 1" from the door above, that makes three entries.
        kv::LuaSoundWrapper wrapper(kept, "door");
        wrapper.play();
        wrapper.play(); // stops the first instance
        kv::LuaSoundWrapper missing(kept, "missing");
        missing.play();
        EXPECT_EQ(missing.instance(), 0);
    }
    EXPECT_EQ(functions->calls, (std::vector<std::string>{"stop 1", "stop 1", "stop 2"}));
}

// A scene face that makes its sound wrappers from the scene above.
struct SoundingScene : kv::LuaSceneFace {
    std::shared_ptr<FakeSoundScene> source;
    kv::LuaSceneSounds sounds;
    std::shared_ptr<kv::LuaSoundWrapper> sound(const std::string& name) override { return sounds.sound(source, name); }
};

TEST_F(LuaSounds, PlaySoundMakesANewPlayingWrapperEachCall)
{
    luabind::module(L)[kv::lua_scene_class()];
    auto sounding = std::make_shared<SoundingScene>();
    sounding->source = scene;
    // Passed as the face type because that is the class registered with Lua; the call still
    // reaches the override through the virtual function.
    set_global("scene", std::static_pointer_cast<kv::LuaSceneFace>(sounding));
    ASSERT_EQ(run("once = scene:play_sound('door') looped = scene:play_sound('door', true)\n"
                  "assert(tostring(once) == 'door' and once ~= looped)\n"
                  "once:stop()\n"),
              "");
    EXPECT_EQ(scene->started, (std::vector<std::string>{"door", "door loop"}));
    EXPECT_EQ(functions->calls, std::vector<std::string>{"stop 1"}) << "the looping instance plays on";
    EXPECT_EQ(sounding->sounds.size(), 2u) << "the scene keeps every wrapper it made";
    // TearDown clears the global "door" only, so the globals of this test are released here.
    run("once = nil looped = nil collectgarbage()");
}

} // namespace

} // namespace lua_sounds_test
