/*
 * The sound manager keeps a map from id to path and hands out raw pointers to instances it owns,
 * while the music double appends its play, stop, fade and volume requests to one ordered list. No
 * time passes here: fades are noted but change neither volume nor playing state. Tests set up the
 * public fields first, run the code under test, then read the same fields back.
 */
#pragma once
// A sound manager and music interface that play nothing and note what they
// were asked. Sounds "load" when a file of the path with a known extension
// exists (archives or disk), so placeholder files load too; ids are the
// lowest free ones, and one path keeps its id while loaded.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/sound/MusicInterface.h"
#include "framework/core/sound/SoundManager.h"
#include "framework/pak/PakFileAccess.h"

namespace sounddouble {

class Instance : public Kiln::SoundInstance {
public:
    explicit Instance(std::int32_t id) : id(id) {}

    // Counts as a stop if the sound was playing. The object itself stays alive, so a test can
    // still inspect it afterwards.
    void Release() override
    {
        Stop();
        released = true;
    }
    void SetBaseVolume(double v) override { baseVolume = v; }
    void SetBasePan(std::int32_t) override {}
    // Playing stays true even when stop is set. The speeds of all calls are kept, but the
    // auto-release flag only of the latest one.
    void FadeOut(bool stop, double speed, bool autoRelease) override
    {
        fadeOuts.push_back({stop, speed});
        fadeOutAutoRelease = autoRelease;
    }
    void FadeIn(double speed) override { fadeIns.push_back(speed); }
    void SetAutoRelease(bool) override {}
    void SetPosition(float seconds) override { positions.push_back(seconds); }
    float GetLength() override { return length; }
    std::uint32_t GetByteLength() override { return 0; }
    void AdjustPitch(double) override {}
    void SetVolume(double v) override { volume = v; }
    void SetPan(std::int32_t) override {}
    // Succeeds every time, even after a release, and counts a repeated start: Play, Play, Stop
    // leaves plays at 2 and stops at 1.
    bool Play(bool isLooping, bool autoRelease) override
    {
        ++plays;
        looping = isLooping;
        playAutoRelease = autoRelease;
        playing = true;
        return true;
    }
    // Only a change from playing to stopped counts, so a second Stop in a row leaves the counter
    // alone.
    void Stop() override
    {
        if (playing)
            ++stops;
        playing = false;
    }
    bool IsPlaying() override { return playing; }
    bool IsReleased() override { return released; }
    double GetVolume() override { return volume; }
    void UpdateFade() override {}

    std::int32_t id;
    bool playing = false, looping = false, playAutoRelease = true, released = false, fadeOutAutoRelease = true;
    int plays = 0, stops = 0;
    double volume = 1.0, baseVolume = 1.0;
    float length = 2.0f;
    std::vector<double> fadeIns;
    std::vector<std::pair<bool, double>> fadeOuts;
    std::vector<float> positions;
};

class SoundManager : public Kiln::SoundManager {
public:
    bool IsInitialized() override { return true; }
    // The request is noted before anything can fail. A path that is already loaded returns its id
    // without another look at the files or at the unreadable set.
    std::int32_t LoadSoundByPath(const std::string& path) override
    {
        loads.push_back(path);
        for (const auto& [id, loaded] : paths)
            if (loaded == path)
                return id;
        bool exists = false;
        // The path comes without its extension: "a/hit" is found through "a/hit.ogg".
        for (const char* ext : {".wav", ".ogg", ".mp3", ".au"})
            exists = exists || Kiln::ExistsPakOrDisk(path + ext);
        if (!exists || unreadable.count(path))
            return -1;
        // Released ids are used again: with 0, 1 and 2 loaded and 1 released, the next new path
        // gets 1.
        std::int32_t id = 0;
        while (paths.count(id))
            ++id;
        paths[id] = path;
        return id;
    }
    bool LoadSound(std::int32_t, const std::string&) override { return false; }
    // Unknown ids are noted too. Instances made from the id are left as they are.
    void ReleaseSound(std::int32_t id) override
    {
        releases.push_back(id);
        paths.erase(id);
    }
    float GetSoundSeconds(std::int32_t id) override { return paths.count(id) ? 2.0f : 0.0f; }
    std::uint32_t GetSoundByteLength(std::int32_t id) override { return paths.count(id) ? byteLength : 0; }
    void SetVolume(double v) override { volume = v; }
    bool SetBaseVolume(std::int32_t, double) override { return true; }
    bool SetBasePan(std::int32_t, std::int32_t) override { return true; }
    // The id is not checked against the loaded paths. Each instance takes one channel and nothing
    // in this class gives it back, so with the initial 32 the 33rd call returns null unless the
    // test raises the count.
    Kiln::SoundInstance* CreateInstance(std::int32_t id) override
    {
        if (freeChannels <= 0)
            return nullptr;
        --freeChannels;
        instances.push_back(std::make_unique<Instance>(id));
        return instances.back().get();
    }
    void ReleaseAllSounds() override { paths.clear(); }
    void ReleaseAllInstances() override {}
    double GetSystemVolume() override { return 1.0; }
    void SetSystemVolume(double) override {}
    void Update() override {}
    void SetCooperativeWindow(platform::hwnd, bool) override {}
    void StopAllSounds() override {}
    std::int32_t GetFreeSoundId() override { return -1; }
    std::int32_t GetLoadedSoundCount() override { return static_cast<std::int32_t>(paths.size()); }
    void GetChannelStats(std::int32_t& total, std::int32_t& free, std::int32_t& playing) override
    {
        total = 32;
        free = freeChannels;
        playing = 0;
    }

    // The path loaded under the id; empty when none.
    std::string PathOf(std::int32_t id) const
    {
        const auto found = paths.find(id);
        return found == paths.end() ? std::string() : found->second;
    }
    // Needs at least one created instance; on an empty list the behaviour is undefined.
    Instance& Last() { return *instances.back(); }

    std::map<std::int32_t, std::string> paths;
    std::vector<std::string> loads;
    // Paths whose files are there but do not decode (damaged).
    std::set<std::string> unreadable;
    std::vector<std::int32_t> releases;
    // Held by pointer so that the addresses handed out stay valid when the vector grows. They end
    // with the manager.
    std::vector<std::unique_ptr<Instance>> instances;
    int freeChannels = 32;
    std::uint32_t byteLength = 88200;
    // Stays at -1 until SetVolume is called, which lets a test tell "never set" from a volume of
    // 0.
    double volume = -1;
};

// Music files load when their path is in the set.
class Music : public Kiln::MusicInterface {
public:
    // Failed attempts are noted as well. Loading into an id already in use replaces its path.
    bool LoadMusic(int id, const std::string& path) override
    {
        loads.emplace_back(id, path);
        if (!existing.count(path))
            return false;
        loaded[id] = path;
        return true;
    }
    void UnloadMusic(int id) override
    {
        unloads.push_back(id);
        loaded.erase(id);
    }
    // The offset goes into a and the flag into b as 0 or 1. The playing set is not touched;
    // IsPlaying reports only what the test put there.
    void PlayMusic(int id, int offset, bool noLoop) override { calls.push_back(Call("play", id, offset, noLoop)); }
    void StopMusic(int id) override { calls.push_back(Call("stop", id)); }
    bool IsPlaying(int id) override { return playing.count(id) != 0; }
    void FadeIn(int id, int offset, double speed, bool noLoop) override
    {
        calls.push_back(Call("fadeIn", id, offset, noLoop, speed));
    }
    // Here a holds the stop flag, not an offset: FadeOut(3, true, 0.5) equals Call("fadeOut", 3,
    // 1, 0, 0.5).
    void FadeOut(int id, bool stop, double speed) override { calls.push_back(Call("fadeOut", id, stop, 0, speed)); }
    void SetSongVolume(int id, double volume) override { calls.push_back(Call("volume", id, 0, 0, volume)); }
    void SetVolume(double v) override { volume = v; }

    // Unused arguments stay 0, so a test can compare with a short form such as Call("stop", 3).
    // Equality covers all the fields, and value must match exactly.
    struct Call {
        Call(std::string what, int id, int a = 0, int b = 0, double value = 0)
            : what(std::move(what)), id(id), a(a), b(b), value(value)
        {
        }
        std::string what;
        int id, a, b;
        double value;
        friend bool operator==(const Call&, const Call&) = default;
    };

    std::set<std::string> existing;
    std::map<int, std::string> loaded;
    std::set<int> playing;
    std::vector<std::pair<int, std::string>> loads;
    std::vector<int> unloads;
    std::vector<Call> calls;
    double volume = -1;
};

} // namespace sounddouble
