/*
 * Plays scene sounds for scripts and keeps in each wrapper the handle of the instance started
 * last, 0 for none. Starting goes through the scene, which is held weakly; stopping, fading and
 * the playing test go through one set of sound functions shared by all wrappers. LuaSceneSounds
 * keeps the wrappers it made so that it can fade them together.
 */
#include "scripting/bindings/LuaSoundWrapper.h"

#include "studio/kiln/Sounds.h"

namespace talvo::kiln_game::kv_engine {

namespace {

class ApplicationSoundFunctions : public LuaSoundFunctions {
public:
    void stop_sound(std::int32_t handle) override { kiln::stop_sound(handle); }
    void fade_out_sound(std::int32_t handle, bool stop_when_silent, double speed) override
    {
        kiln::fade_out_sound(handle, stop_when_silent, speed);
    }
    bool is_sound_playing(std::int32_t handle) override { return kiln::is_sound_playing(handle); }
};

std::shared_ptr<LuaSoundFunctions>& installed()
{
    static std::shared_ptr<LuaSoundFunctions> functions = std::make_shared<ApplicationSoundFunctions>();
    return functions;
}

LuaSoundFunctions& functions() { return *installed(); }

} // namespace

std::shared_ptr<LuaSoundFunctions> set_lua_sound_functions(std::shared_ptr<LuaSoundFunctions> replacement)
{
    std::shared_ptr<LuaSoundFunctions> previous = installed();
    // A null replacement becomes fresh application functions, so functions() can dereference the
    // pointer without a test.
    installed() = replacement ? std::move(replacement) : std::make_shared<ApplicationSoundFunctions>();
    return previous;
}

LuaSoundWrapper::LuaSoundWrapper(std::weak_ptr<LuaSoundScene> owner, std::string name)
    : owner_(std::move(owner)), name_(std::move(name))
{
}

LuaSoundWrapper::~LuaSoundWrapper() { stop(); }

void LuaSoundWrapper::play(bool loop)
{
    stop();
    if (const std::shared_ptr<LuaSoundScene> owner = owner_.lock())
        instance_ = owner->play_scene_sound(name_, loop);
}

void LuaSoundWrapper::stop()
{
    if (instance_ != 0)
        functions().stop_sound(instance_);
    instance_ = 0;
}

void LuaSoundWrapper::fade_out()
{
    if (instance_ != 0)
        functions().fade_out_sound(instance_, true, 0.02);
    // Forgetting the handle keeps a later play, stop or destructor from cutting the fade short;
    // playing() is false from here on, even while the sound still fades.
    instance_ = 0;
}

float LuaSoundWrapper::length() const
{
    const std::shared_ptr<LuaSoundScene> owner = owner_.lock();
    return owner ? owner->scene_sound_length(name_) : 0.0f;
}

bool LuaSoundWrapper::playing() const { return instance_ != 0 && functions().is_sound_playing(instance_); }

std::shared_ptr<LuaSoundWrapper> LuaSceneSounds::sound(const std::weak_ptr<LuaSoundScene>& owner, const std::string& name)
{
    // Each call adds a new wrapper, even for a name asked for before.
    sounds_.push_back(std::make_shared<LuaSoundWrapper>(owner, name));
    return sounds_.back();
}

void LuaSceneSounds::stop_sounds()
{
    // Fading comes first: it zeroes the handles, so wrappers destroyed by the clear have nothing
    // left to stop abruptly.
    for (const auto& sound : sounds_)
        sound->fade_out();
    sounds_.clear();
}

} // namespace talvo::kiln_game::kv_engine
