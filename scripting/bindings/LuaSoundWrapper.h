#pragma once
// Lua "Sound": a scene sound by name that a script plays, stops and fades
// through the handle of the instance it started last.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace talvo::kiln_game::kv_engine {

// The scene whose sounds a wrapper plays (its own sound of the name, else
// the game's).
class LuaSoundScene {
public:
    virtual ~LuaSoundScene() = default;
    // The handle of a new instance; 0 when none was started.
    virtual std::int32_t play_scene_sound(const std::string& name, bool loop) = 0;
    // Seconds; 0 when the scene has no sound of the name.
    virtual float scene_sound_length(const std::string& name) = 0;
};

// The application's sound functions on instances by handle; tests install
// their own.
class LuaSoundFunctions {
public:
    virtual ~LuaSoundFunctions() = default;
    virtual void stop_sound(std::int32_t handle) = 0;
    virtual void fade_out_sound(std::int32_t handle, bool stop_when_silent, double speed) = 0;
    virtual bool is_sound_playing(std::int32_t handle) = 0;
};

// Installs the functions (null: the application's) and returns the ones
// before.
std::shared_ptr<LuaSoundFunctions> set_lua_sound_functions(std::shared_ptr<LuaSoundFunctions> functions);

class LuaSoundWrapper {
public:
    // The scene may go before the wrapper: then nothing more plays.
    LuaSoundWrapper(std::weak_ptr<LuaSoundScene> owner, std::string name);
    // Stops the instance it started.
    ~LuaSoundWrapper();
    LuaSoundWrapper(const LuaSoundWrapper&) = delete;
    LuaSoundWrapper& operator=(const LuaSoundWrapper&) = delete;

    // Stops the instance started before, then starts the sound.
    void play(bool loop = false);
    void stop();
    // The fading instance is no longer the wrapper's.
    void fade_out();
    float length() const;
    bool playing() const;
    const std::string& name() const { return name_; }
    std::int32_t instance() const { return instance_; }

private:
    std::weak_ptr<LuaSoundScene> owner_;
    std::string name_;
    std::int32_t instance_ = 0;
};

// The sounds a scene's scripts made: fades them all out when the scene is
// detached from the game (the wrappers live on while Lua holds them).
class LuaSceneSounds {
public:
    std::shared_ptr<LuaSoundWrapper> sound(const std::weak_ptr<LuaSoundScene>& owner, const std::string& name);
    void stop_sounds();
    std::size_t size() const { return sounds_.size(); }

private:
    std::vector<std::shared_ptr<LuaSoundWrapper>> sounds_;
};

} // namespace talvo::kiln_game::kv_engine
