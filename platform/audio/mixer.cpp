#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::audio {

namespace {

std::vector<voice*>& voices()
{
    static std::vector<voice*> list;
    return list;
}

// Frames mixed in one pass of the float buffer.
constexpr std::size_t kChunkFrames = 512;

// Guarded by the mixer lock.
bool waits_allowed = false;

bool any_sounding()
{
    const auto& list = voices();
    return std::any_of(list.begin(), list.end(), [](const voice* v) { return v->sounding(); });
}

} // namespace

mix_lock& mixer_lock()
{
    // Never destroyed: a device's thread may still wait on it while the
    // process exits, and a condition variable with a waiter cannot go.
    static mix_lock* lock = new mix_lock;
    return *lock;
}

void allow_mix_waits(bool allowed)
{
    mix_lock& lock = mixer_lock();
    std::lock_guard hold(lock);
    waits_allowed = allowed;
}

void add_voice(voice* v)
{
    std::lock_guard hold(mixer_lock());
    voices().push_back(v);
}

void remove_voice(voice* v)
{
    std::lock_guard hold(mixer_lock());
    auto& list = voices();
    list.erase(std::remove(list.begin(), list.end(), v), list.end());
}

float level_gain(std::int32_t level)
{
    if (level <= -10000)
        return 0.0f;
    if (level >= 0)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, level / 2000.0));
}

void pan_gains(std::int32_t pan, float& left, float& right)
{
    left = pan > 0 ? level_gain(-pan) : 1.0f;
    right = pan < 0 ? level_gain(pan) : 1.0f;
}

void render_mix(std::int16_t* out, std::size_t frames, const output_format& format, bool wait_for_sound)
{
    const std::size_t channels = format.channels == 1 ? 1 : 2;
    const float scale = static_cast<float>(get_wave_out_volume()) / 65535.0f * 32768.0f;
    float mix[kChunkFrames * 2];
    mix_lock& lock = mixer_lock();
    // The mutex itself: the wait lets it go without waking itself.
    std::unique_lock hold(lock.mutex_);
    if (wait_for_sound)
        lock.changed_.wait(hold, [] { return !waits_allowed || any_sounding(); });
    while (frames > 0) {
        const std::size_t n = std::min(frames, kChunkFrames);
        std::fill(mix, mix + n * channels, 0.0f);
        for (voice* v : voices())
            v->mix(mix, n, format);
        for (std::size_t i = 0; i < n * channels; ++i) {
            const float s = std::clamp(mix[i] * scale, -32768.0f, 32767.0f);
            out[i] = static_cast<std::int16_t>(std::lrint(s));
        }
        out += n * channels;
        frames -= n;
    }
}

} // namespace platform::audio
