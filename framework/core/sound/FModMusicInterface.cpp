/*
 * Plays songs through the FMOD library, either as tracker modules or as decoded samples, and keeps
 * them in one map from the caller's id to the song's handle, channel and fade state. Load calls
 * make a handle and pass it to Insert, which owns it from then on; play, pause and fade calls look
 * the id up and act on the module or on the channel. Decoded samples go through a WAV cache that
 * is checked against the source's name and write time. Fades advance only when Update is called. A
 * song is stopped before it is freed, and the library is released after the last song.
 */
#include "framework/core/sound/FModMusicInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "framework/core/sound/FModInstance.h"
#include "framework/core/sound/SoundFiles.h"
#include "framework/core/util/Paths.h"
#include "platform/posix/file.h"
#include "talvo/File.h"

namespace Kiln {

namespace fmod = platform::audio::fmod;

namespace {

// The start of a cache file read to find its source; its own header is far
// shorter.
constexpr std::size_t kCacheHeadBytes = 1024;
// Longest source name a cache file records.
constexpr std::size_t kSourceNameMax = 255;

// Little-endian whatever the host's own order. The top byte is widened to unsigned first, since
// shifting 0x80 or more by 24 as an int would reach the sign bit.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool SameId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Bytes per frame of a sample mode.
std::uint32_t FrameBytes(std::uint32_t mode)
{
    // Stereo 16-bit gives 2 * 2 = 4 bytes and mono 8-bit gives 1. WriteCachedSample and
    // LoadSampleIntroLoop turn frame counts into byte counts with this.
    const std::uint32_t channels = (mode & fmod::mode_mono) != 0 ? 1 : 2;
    const std::uint32_t bytes = (mode & fmod::mode_8bits) != 0 ? 1 : 2;
    return channels * bytes;
}

// Whether the cache file holds the current samples of the source.
bool IsCacheCurrent(const std::string& cacheFile, const std::string& source)
{
    std::ifstream in(platform::resolve_path(cacheFile), std::ios::binary);
    if (!in)
        return false;
    std::uint8_t head[kCacheHeadBytes];
    // A file shorter than the head puts the stream in a failed state, which does not matter here:
    // gcount tells how many bytes arrived, and only those are parsed.
    in.read(reinterpret_cast<char*>(head), sizeof head);
    std::string recorded;
    PakFileTime written;
    if (!ReadCachedSampleSource(head, static_cast<std::size_t>(in.gcount()), recorded, written) || recorded != source)
        return false;
    // The times are tested for equality, not for which is newer, so a source replaced by an older
    // file also makes the cache stale.
    PakFileTime now;
    GetDiskFileWriteTime(source, now);
    return now.dwLowDateTime == written.dwLowDateTime && now.dwHighDateTime == written.dwHighDateTime;
}

} // namespace

// Walks the chunks from offset 12 and succeeds on reaching "data" if a PCM "fmt " and a "dep "
// came before it. With an 11-byte source name the chunks start at 12, 36 and 66, the "dep " body
// being 21 bytes and a pad byte. On failure the outputs may already be filled, so callers go by
// the result.
bool ReadCachedSampleSource(const std::uint8_t* bytes, std::size_t size, std::string& source, PakFileTime& time)
{
    source.clear();
    time = {};
    if (!bytes || size < 12 || !SameId(bytes, "RIFF") || !SameId(bytes + 8, "WAVE"))
        return false;
    bool haveFormat = false;
    bool haveSource = false;
    std::size_t at = 12;
    // at never passes size, so the unsigned subtraction cannot wrap. Fewer than 8 bytes cannot
    // hold a chunk header.
    while (size - at >= 8) {
        const std::uint8_t* id = bytes + at;
        const std::uint32_t length = Le32(bytes + at + 4);
        const std::size_t body = at + 8;
        // Tested before the length check, because the samples normally run past the head that was
        // read.
        if (SameId(id, "data"))
            return haveFormat && haveSource;
        if (length > size - body)
            return false; // a chunk before the samples runs past the head
        const std::uint8_t* b = bytes + body;
        if (SameId(id, "fmt ")) {
            if (length < 16 || Le16(b) != 1)
                return false;
            haveFormat = true;
        } else if (SameId(id, "dep ")) {
            if (length < 2)
                return false;
            const std::size_t n = Le16(b);
            // The fixed part is 10 bytes, 2 for the name's length and 8 for the time. Without this
            // test a large n would read beyond the chunk.
            if (n + 10 > length)
                return false;
            source.assign(reinterpret_cast<const char*>(b + 2), n);
            time.dwLowDateTime = Le32(b + 2 + n);
            time.dwHighDateTime = Le32(b + 6 + n);
            haveSource = true;
        } else if (SameId(id, "xor ")) {
            // Scrambled samples (the sound manager's cache) cannot serve.
            if (length < 1 || b[0] != 0)
                return false;
        }
        at = body + length;
        if (length % 2 == 1) {
            if (at == size)
                return false;
            ++at;
        }
    }
    return false;
}

// When the library cannot be had, the caller gets the base class, whose calls do nothing, and
// needs no null test.
std::unique_ptr<MusicInterface> FModMusicInterface::Create(platform::hwnd)
{
    FMOD_INSTANCE* instance = AcquireFModInstance("music stays silent");
    if (!instance)
        return std::make_unique<MusicInterface>();
    return std::unique_ptr<MusicInterface>(new FModMusicInterface(instance));
}

FModMusicInterface::FModMusicInterface(FMOD_INSTANCE* fmod) : mFmod(fmod) {}

// The songs are stopped and freed while the library is still held, since both steps call through
// mFmod. The release pairs with the acquire in Create.
FModMusicInterface::~FModMusicInterface()
{
    for (auto& [id, song] : mSongs) {
        Stop(song);
        FreeSong(song);
    }
    mSongs.clear();
    ReleaseFModInstance();
}

FModMusicInfo* FModMusicInterface::Find(int id)
{
    const auto it = mSongs.find(id);
    return it == mSongs.end() ? nullptr : &it->second;
}

const FModMusicInfo* FModMusicInterface::FindSong(int id) const
{
    const auto it = mSongs.find(id);
    return it == mSongs.end() ? nullptr : &it->second;
}

// Takes over the handles in song whether or not the id is free, so callers do not free them
// afterwards. True means that the id holds a song, not that it is this one: after loading "a" and
// then "b" under id 5, it still holds "a".
bool FModMusicInterface::Insert(int id, const FModMusicInfo& song)
{
    if (mSongs.count(id) != 0) {
        // The earlier song stays; the new one is not kept.
        FModMusicInfo unused = song;
        FreeSong(unused);
        return true;
    }
    mSongs.emplace(id, song);
    return true;
}

// Does not stop the song, so callers whose song may be sounding call Stop first. Clearing the
// handles makes a second call do nothing.
void FModMusicInterface::FreeSong(FModMusicInfo& song)
{
    if (song.mModule)
        mFmod->FMUSIC_FreeSong(song.mModule);
    if (song.mSample)
        mFmod->FSOUND_Sample_Free(song.mSample);
    song.mModule = nullptr;
    song.mSample = nullptr;
    song.mChannel = -1;
}

// Multiplies song volume, master volume and scale and drops the fraction: 0.5 * 0.5 * 100 sends
// 25. A sample song without a channel is skipped; its volume goes out when it is next started.
void FModMusicInterface::SendVolume(const FModMusicInfo& song)
{
    if (song.mModule) {
        mFmod->FMUSIC_SetMasterVolume(song.mModule,
                                      static_cast<std::int32_t>(song.mVolume * mMasterVolume * mModuleVolumeScale));
    } else if (song.mChannel >= 0) {
        mFmod->FSOUND_SetVolume(song.mChannel, static_cast<std::int32_t>(song.mVolume * mMasterVolume * mSampleVolumeScale));
    }
}

void FModMusicInterface::StartSample(FModMusicInfo& song)
{
    // A song plays on a free channel, never over another song.
    if (song.mChannel >= 0)
        mFmod->FSOUND_StopSound(song.mChannel);
    // The channel can differ at each start, so PlayMusic and FadeIn send the volume after this
    // call. A negative result means that nothing was started, and the calls that need a channel
    // then skip the song.
    song.mChannel = mFmod->FSOUND_PlaySound(fmod::free_index, song.mSample);
    song.mPaused = false;
    if (song.mChannel >= 0)
        mFmod->FSOUND_SetLoopMode(song.mChannel, song.mLoop ? fmod::mode_loop_normal : fmod::mode_loop_off);
}

// Sets the stored volume to 0 without sending it: PlayMusic puts it back to the cap, while FadeIn
// climbs from this 0. Clearing the paused mark keeps ResumeAllMusic away from the song.
void FModMusicInterface::Stop(FModMusicInfo& song)
{
    song.mVolume = 0.0;
    song.mPaused = false;
    if (song.mModule)
        mFmod->FMUSIC_StopSong(song.mModule);
    else if (song.mChannel >= 0)
        mFmod->FSOUND_StopSound(song.mChannel);
}

std::string FModMusicInterface::CachedSampleFile(const std::string& path)
{
    // A folder of their own: a sound of the same path keeps its cache file,
    // of another form, in "cached".
    const std::string data = GetAppDataFolder();
    return data.empty() ? std::string() : CacheFileIn(data + "cached_music", path);
}

bool FModMusicInterface::LoadMusic(int id, const std::string& path)
{
    const fmod::song module = mFmod->FMUSIC_LoadSong(path.c_str());
    if (!module)
        return false;
    FModMusicInfo song;
    song.mModule = module;
    return Insert(id, song);
}

// The loop wish is only stored here; StartSample gives it to the channel at each start.
bool FModMusicInterface::LoadSample(int id, const std::string& path, bool loop)
{
    const fmod::sample sample = LoadCachedSample(path);
    if (!sample)
        return false;
    FModMusicInfo song;
    song.mSample = sample;
    song.mLoop = loop;
    return Insert(id, song);
}

// The caller owns the returned handle and has to pass it to Insert or free it. A current cache
// file that does not load is no error: the source is decoded and the cache written again.
fmod::sample FModMusicInterface::LoadCachedSample(const std::string& path)
{
    const std::string source = path + ".ogg";
    const std::string cacheFile = CachedSampleFile(path);
    if (!cacheFile.empty()) {
        MakeDirectories(GetFileDirPart(cacheFile));
        if (IsCacheCurrent(cacheFile, source)) {
            if (const fmod::sample cached = mFmod->FSOUND_Sample_Load(fmod::free_index, cacheFile.c_str(), 0, 0))
                return cached;
        }
    }
    const fmod::sample sample = mFmod->FSOUND_Sample_Load(fmod::free_index, source.c_str(), 0, 0);
    // The result is not needed: without a cache file the sample still plays, and the next load
    // decodes the source again.
    if (sample && !cacheFile.empty())
        WriteCachedSample(sample, cacheFile, source);
    return sample;
}

bool FModMusicInterface::WriteCachedSample(fmod::sample sample, const std::string& cacheFile, const std::string& source)
{
    // A shortened name would not equal the source in IsCacheCurrent, so a longer one gets no cache
    // file. With 255 bytes the whole header takes 318, well inside the head that is read back.
    if (source.size() > kSourceNameMax)
        return false;
    const std::uint32_t mode = mFmod->FSOUND_Sample_GetMode(sample);
    std::int32_t frequency = 0;
    mFmod->FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
    const std::uint16_t channels = (mode & fmod::mode_mono) != 0 ? 1 : 2;
    const std::uint16_t bits = (mode & fmod::mode_8bits) != 0 ? 8 : 16;
    const std::uint32_t blockAlign = FrameBytes(mode);
    // Worked out in 64 bits and then held to the int32 range: the lock takes a signed byte count,
    // and the RIFF size, a few hundred bytes more, still fits its 32 bits.
    const std::uint64_t dataSize = std::uint64_t{mFmod->FSOUND_Sample_GetLength(sample)} * blockAlign;
    if (dataSize == 0 || dataSize > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) || frequency <= 0)
        return false;

    PakFileTime written;
    GetDiskFileWriteTime(source, written);
    std::vector<std::uint8_t> header;
    const auto put = [&header](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        header.insert(header.end(), b, b + n);
    };
    const auto put16 = [&put](std::uint16_t v) {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        put(b, 2);
    };
    const auto put32 = [&put](std::uint32_t v) {
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        put(b, 4);
    };
    const auto depSize = static_cast<std::uint32_t>(source.size() + 10);
    const std::uint32_t depPad = depSize % 2;
    put("RIFF", 4);
    // Counts everything after this field: "WAVE", the format chunk, the "dep " chunk with its pad,
    // the "data" header and the samples. An 11-byte name gives 4 + 24 + 8 + 22 + 8 = 66 plus the
    // samples.
    put32(static_cast<std::uint32_t>(4 + 24 + 8 + depSize + depPad + 8 + dataSize));
    put("WAVE", 4);
    put("fmt ", 4);
    put32(16);
    put16(1);
    put16(channels);
    put32(static_cast<std::uint32_t>(frequency));
    put32(static_cast<std::uint32_t>(frequency) * blockAlign);
    put16(static_cast<std::uint16_t>(blockAlign));
    put16(bits);
    put("dep ", 4);
    put32(depSize);
    put16(static_cast<std::uint16_t>(source.size()));
    put(source.data(), source.size());
    put32(written.dwLowDateTime);
    put32(written.dwHighDateTime);
    if (depPad != 0)
        header.push_back(0);
    put("data", 4);
    put32(static_cast<std::uint32_t>(dataSize));

    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstLength = 0;
    std::uint32_t secondLength = 0;
    // The library can hand out the range in two pieces. Only a first piece that covers everything
    // is saved.
    if (!mFmod->FSOUND_Sample_Lock(sample, 0, static_cast<std::int32_t>(dataSize), &first, &second, &firstLength,
                                   &secondLength))
        return false;
    // Made whole in memory, then put in place at once: a write cut short
    // leaves the cache file it had, or none.
    bool ok = firstLength == dataSize;
    if (ok) {
        std::string bytes(reinterpret_cast<const char*>(header.data()), header.size());
        bytes.append(static_cast<const char*>(first), firstLength);
        std::string error;
        ok = talvo::save_file_replacing(cacheFile, bytes, error);
    }
    mFmod->FSOUND_Sample_Unlock(sample, first, second, firstLength, secondLength);
    return ok;
}

// Copies both parts one after the other into a new sample and frees them. With 1000 and 3000 mono
// 16-bit frames the joined sample takes 8000 bytes, the second part starts at byte 2000, and the
// loop runs over frames 1000 to 3999.
bool FModMusicInterface::LoadSampleIntroLoop(int id, const std::string& firstPath, const std::string& secondPath, bool loop)
{
    const fmod::sample a = LoadCachedSample(firstPath);
    const fmod::sample b = a ? LoadCachedSample(secondPath) : nullptr;
    fmod::sample joined = nullptr;
    // Captures by reference, so it sees joined as it is when called, and skips null handles. The
    // early returns below go through it, as nothing else owns the three samples yet.
    const auto fail = [&] {
        for (const fmod::sample s : {a, b, joined})
            if (s)
                mFmod->FSOUND_Sample_Free(s);
        return false;
    };
    if (!a || !b)
        return fail();
    std::int32_t frequency = 0;
    std::int32_t frequencyB = 0;
    mFmod->FSOUND_Sample_GetDefaults(a, &frequency, nullptr, nullptr, nullptr);
    mFmod->FSOUND_Sample_GetDefaults(b, &frequencyB, nullptr, nullptr, nullptr);
    const std::uint32_t mode = mFmod->FSOUND_Sample_GetMode(a);
    // The parts are joined as raw bytes without conversion, so rate, channels and sample width
    // have to match.
    if (frequency != frequencyB || mode != mFmod->FSOUND_Sample_GetMode(b))
        return fail();
    const std::uint64_t la = mFmod->FSOUND_Sample_GetLength(a);
    const std::uint64_t lb = mFmod->FSOUND_Sample_GetLength(b);
    const std::uint64_t frameBytes = FrameBytes(mode);
    const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (la == 0 || lb == 0 || (la + lb) * frameBytes > limit)
        return fail();
    // The length is in frames here but in bytes for the locks. The sample starts with full volume
    // and middle pan.
    joined = mFmod->FSOUND_Sample_Alloc(fmod::free_index, static_cast<std::int32_t>(la + lb), mode | fmod::mode_loop_normal,
                                        frequency, 255, 128, 0);
    if (!joined)
        return fail();

    // Copies a whole sample to an offset of the joined one; false when a
    // lock does not give all of it.
    const auto copy = [this](fmod::sample from, std::uint64_t bytes, std::uint8_t* to) {
        void* data = nullptr;
        void* second = nullptr;
        std::uint32_t length = 0;
        std::uint32_t secondLength = 0;
        if (!mFmod->FSOUND_Sample_Lock(from, 0, static_cast<std::int32_t>(bytes), &data, &second, &length, &secondLength))
            return false;
        const bool whole = length == bytes;
        if (whole)
            std::memcpy(to, data, length);
        mFmod->FSOUND_Sample_Unlock(from, data, second, length, secondLength);
        return whole;
    };
    void* target = nullptr;
    void* targetSecond = nullptr;
    std::uint32_t targetLength = 0;
    std::uint32_t targetSecondLength = 0;
    const std::uint64_t total = (la + lb) * frameBytes;
    if (!mFmod->FSOUND_Sample_Lock(joined, 0, static_cast<std::int32_t>(total), &target, &targetSecond, &targetLength,
                                   &targetSecondLength))
        return fail();
    auto* to = static_cast<std::uint8_t*>(target);
    // The size test comes first, so nothing is written into a target that was locked only in part.
    const bool copied =
        targetLength == total && copy(a, la * frameBytes, to) && copy(b, lb * frameBytes, to + la * frameBytes);
    mFmod->FSOUND_Sample_Unlock(joined, target, targetSecond, targetLength, targetSecondLength);
    if (!copied)
        return fail();
    mFmod->FSOUND_Sample_Free(a);
    mFmod->FSOUND_Sample_Free(b);
    // The second part repeats: frames la to la + lb - 1.
    mFmod->FSOUND_Sample_SetLoopPoints(joined, static_cast<std::int32_t>(la), static_cast<std::int32_t>(la + lb - 1));

    FModMusicInfo song;
    song.mSample = joined;
    // Without loop, StartSample turns looping off on the channel, and the two parts play through
    // once.
    song.mLoop = loop;
    return Insert(id, song);
}

// Goes to the cap at once and ends a fade in progress. For a sample song offset and noLoop have no
// effect: it starts at its beginning, and its looping was settled when it was loaded.
void FModMusicInterface::PlayMusic(int id, int offset, bool noLoop)
{
    FModMusicInfo* song = Find(id);
    if (!song)
        return;
    song->mVolume = song->mVolumeCap;
    song->mVolumeStep = 0.0;
    if (song->mModule) {
        SendVolume(*song);
        mFmod->FMUSIC_SetLooping(song->mModule, noLoop ? 0 : 1);
        mFmod->FMUSIC_PlaySong(song->mModule);
        mFmod->FMUSIC_SetOrder(song->mModule, offset);
        song->mPaused = false;
        return;
    }
    StartSample(*song);
    SendVolume(*song);
}

void FModMusicInterface::StopMusic(int id)
{
    if (FModMusicInfo* song = Find(id))
        Stop(*song);
}

void FModMusicInterface::StopAllMusic()
{
    for (auto& [id, song] : mSongs)
        Stop(song);
}

// ResumeAllMusic goes by the mark set here. It is set even when nothing is sounding, which is why
// PauseAllMusic asks IsPlaying first.
void FModMusicInterface::PauseMusic(int id)
{
    FModMusicInfo* song = Find(id);
    if (!song)
        return;
    if (song->mModule)
        mFmod->FMUSIC_SetPaused(song->mModule, 1);
    else if (song->mChannel >= 0)
        mFmod->FSOUND_SetPaused(song->mChannel, 1);
    song->mPaused = true;
}

void FModMusicInterface::ResumeMusic(int id)
{
    FModMusicInfo* song = Find(id);
    if (!song)
        return;
    if (song->mModule)
        mFmod->FMUSIC_SetPaused(song->mModule, 0);
    else if (song->mChannel >= 0)
        mFmod->FSOUND_SetPaused(song->mChannel, 0);
    song->mPaused = false;
}

void FModMusicInterface::UnloadMusic(int id)
{
    const auto it = mSongs.find(id);
    if (it == mSongs.end())
        return;
    Stop(it->second);
    FreeSong(it->second);
    mSongs.erase(it);
}

void FModMusicInterface::UnloadAllMusic()
{
    for (auto& [id, song] : mSongs) {
        Stop(song);
        FreeSong(song);
    }
    mSongs.clear();
}

// PauseMusic looks the id up again but neither adds nor removes entries, so the loop over the map
// stays valid.
void FModMusicInterface::PauseAllMusic()
{
    for (auto& [id, song] : mSongs)
        if (!song.mPaused && IsPlaying(id))
            PauseMusic(id);
}

void FModMusicInterface::ResumeAllMusic()
{
    for (auto& [id, song] : mSongs)
        if (song.mPaused)
            ResumeMusic(id);
}

// Climbs from the present volume, so a song that is fading out turns round without a jump. With
// speed 0.25 from 0.0 and a cap of 1.0, four Updates reach 1.0; the fifth passes the cap, is held
// to it and ends the fade.
void FModMusicInterface::FadeIn(int id, int offset, double speed, bool noLoop)
{
    FModMusicInfo* song = Find(id);
    if (!song)
        return;
    song->mVolumeStep = speed;
    if (song->mModule) {
        SendVolume(*song);
        mFmod->FMUSIC_SetLooping(song->mModule, noLoop ? 0 : 1);
        // A module that is already playing is not started over. Only an offset other than -1 moves
        // it.
        if (!mFmod->FMUSIC_IsPlaying(song->mModule)) {
            mFmod->FMUSIC_PlaySong(song->mModule);
            song->mPaused = false;
        }
        if (offset != -1)
            mFmod->FMUSIC_SetOrder(song->mModule, offset);
        return;
    }
    // A sample song still sounding goes on from where it is; otherwise it starts on a new channel.
    if (song->mChannel < 0 || !mFmod->FSOUND_IsPlaying(song->mChannel))
        StartSample(*song);
    SendVolume(*song);
}

// Only sets up the fade; the volume falls from the next Update on. speed is a positive amount that
// StartFadeOut negates. A requested stop comes on the step that goes below 0.0, not on one that
// just reaches it.
void FModMusicInterface::FadeOut(int id, bool stopWhenFaded, double speed)
{
    if (FModMusicInfo* song = Find(id))
        song->StartFadeOut(stopWhenFaded, speed);
}

void FModMusicInterface::FadeOutAll(bool stopWhenFaded, double speed)
{
    for (auto& [id, song] : mSongs)
        song.StartFadeOut(stopWhenFaded, speed);
}

void FModMusicInterface::SetSongVolume(int id, double volume)
{
    if (FModMusicInfo* song = Find(id)) {
        song->mVolume = volume;
        SendVolume(*song);
    }
}

// Lowering the limit pulls the current volume down with it; raising it leaves the volume alone
// until the next play or fade.
void FModMusicInterface::SetSongVolumeLimit(int id, double volume)
{
    if (FModMusicInfo* song = Find(id)) {
        song->LimitVolume(volume);
        SendVolume(*song);
    }
}

bool FModMusicInterface::IsPlaying(int id)
{
    const FModMusicInfo* song = Find(id);
    if (!song)
        return false;
    if (song->mModule)
        return mFmod->FMUSIC_IsPlaying(song->mModule) != 0;
    return song->mChannel >= 0 && mFmod->FSOUND_IsPlaying(song->mChannel) != 0;
}

// The songs keep their own volumes, so putting the master volume back restores the former balance.
void FModMusicInterface::SetVolume(double volume)
{
    mMasterVolume = volume;
    for (auto& [id, song] : mSongs)
        SendVolume(song);
}

// The library has no amplification of its own.
void FModMusicInterface::SetSongAmplification(int, double) {}

// Speeds are per call and not per second, so the pace of these calls sets how long a fade lasts.
// Songs without a fade cause no library calls.
void FModMusicInterface::Update()
{
    for (auto& [id, song] : mSongs) {
        if (song.mVolumeStep == 0.0)
            continue;
        // True on the step that ends a fade-out with a stop asked for. StepFade has by then set
        // volume and step to 0, so silence is sent below and the next Update skips the song.
        if (song.StepFade()) {
            if (song.mModule)
                mFmod->FMUSIC_StopSong(song.mModule);
            else if (song.mChannel >= 0)
                mFmod->FSOUND_StopSound(song.mChannel);
        }
        SendVolume(song);
    }
}

} // namespace Kiln
