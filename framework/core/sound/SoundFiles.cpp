/*
 * Fills the sound manager's buffers from WAV, Ogg Vorbis and AU files and from what the FMOD
 * library decodes, and writes loaded sounds out as cache files. The loaders share one pattern: a
 * static reader checks the file, has the manager create a buffer of the exact size and puts PCM
 * into it under a lock; if it fails, the id's buffer is dropped. WriteCachedWav records the
 * source's name and write time beside the scrambled samples, and ReadWavFile refuses the file once
 * the time no longer matches. For a pak entry that time is a hash that covers its content.
 */
#include "framework/core/sound/SoundFiles.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "framework/core/sound/DSoundManager.h"
#include "framework/core/sound/FModInstance.h"
#include "framework/pak/PakFileAccess.h"
#include "platform/posix/file.h"
#include "talvo/File.h"
#include "talvo/LeftOutFiles.h"

namespace Kiln {

namespace audio = platform::audio;

namespace {

// An open content file, closed on every way out.
class SoundFile {
public:
    // A failed open leaves mFile null. Users test the object first, since the read and seek
    // helpers pass mFile on untested.
    explicit SoundFile(const std::string& name) : mFile(OpenPakOrDiskFile(name, "rb")) {}
    ~SoundFile() { Close(); }
    // A copy would close the same file a second time.
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    explicit operator bool() const { return mFile != nullptr; }
    PakFile* Get() const { return mFile; }
    // Hands the file to an owner that closes it.
    PakFile* Release() { return std::exchange(mFile, nullptr); }
    void Close()
    {
        if (mFile)
            ClosePakOrDiskFile(std::exchange(mFile, nullptr));
    }

    // True only for the full count, so a file that ends early fails the read instead of giving a
    // value with missing bytes.
    bool Read(void* out, std::size_t bytes) { return ReadPakOrDisk(out, 1, bytes, mFile) == bytes; }
    bool ReadU16(std::uint16_t& v)
    {
        std::uint8_t b[2];
        if (!Read(b, 2))
            return false;
        v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool ReadU32(std::uint32_t& v)
    {
        std::uint8_t b[4];
        if (!Read(b, 4))
            return false;
        v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        return true;
    }
    // For AU headers, which put the highest byte first: 00 00 1F 40 gives 8000.
    bool ReadU32BigEndian(std::uint32_t& v)
    {
        std::uint8_t b[4];
        if (!Read(b, 4))
            return false;
        v = (static_cast<std::uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
        return true;
    }
    std::int64_t Tell() const { return TellPakOrDisk(mFile); }
    // The file layer takes 32-bit positions, so a larger one is refused here and not cut down to a
    // wrong place.
    bool Seek(std::int64_t position)
    {
        return position >= 0 && position <= std::numeric_limits<std::int32_t>::max() &&
               SeekPakOrDisk(mFile, static_cast<std::int32_t>(position), 0) == 0;
    }
    // The file's size; the position goes back to where it was.
    std::int64_t Size()
    {
        const std::int32_t at = TellPakOrDisk(mFile);
        SeekPakOrDisk(mFile, 0, 2);
        const std::int32_t size = TellPakOrDisk(mFile);
        SeekPakOrDisk(mFile, at, 0);
        return size;
    }

private:
    PakFile* mFile;
};

// The id's buffer, locked whole; unlocks on every way out unless the
// unlock was taken.
class LockedBuffer {
public:
    // A null buffer is accepted, so the result of CreateSoundBuffer can be passed straight in.
    // That and a failed lock both leave the object testing false.
    LockedBuffer(audio::sound_buffer* buffer, std::uint32_t bytes) : mBuffer(buffer)
    {
        if (mBuffer && audio::failed(mBuffer->lock(0, bytes, &mData, &mBytes, nullptr, nullptr, 0))) {
            mData = nullptr;
            mBytes = 0;
        }
    }
    ~LockedBuffer() { Unlock(); }
    LockedBuffer(const LockedBuffer&) = delete;
    LockedBuffer& operator=(const LockedBuffer&) = delete;

    explicit operator bool() const { return mData != nullptr; }
    std::uint8_t* Data() const { return static_cast<std::uint8_t*>(mData); }
    std::uint32_t Bytes() const { return mBytes; }
    // Works once: mData is cleared, so the destructor then does nothing and a second call returns
    // false. Callers that must know whether the unlock succeeded call it themselves, as the
    // destructor drops the result.
    bool Unlock()
    {
        if (!mData)
            return false;
        const bool ok = mBuffer->unlock(mData, mBytes, nullptr, 0) == audio::ok;
        mData = nullptr;
        return ok;
    }

private:
    audio::sound_buffer* mBuffer;
    void* mData = nullptr;
    std::uint32_t mBytes = 0;
};

bool SameId(const char* a, const char* b) { return std::memcmp(a, b, 4) == 0; }

// XOR undoes itself, so the same call scrambles for writing and unscrambles after reading: 0x12
// with key 0x0F becomes 0x1D, and 0x1D becomes 0x12 again.
void Scramble(std::uint8_t* bytes, std::size_t n, std::uint8_t key)
{
    if (key == 0)
        return;
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] ^= key;
}

// Fills the id's whole buffer from PCM bytes.
bool StoreSound(DSoundManager* manager, std::int32_t id, const audio::wave_format& format, const std::uint8_t* data,
                std::uint32_t bytes)
{
    LockedBuffer locked(manager->CreateSoundBuffer(id, format, bytes), bytes);
    // The copy below writes exactly this many bytes, so a lock of another size is refused first.
    if (!locked || locked.Bytes() != bytes)
        return false;
    std::memcpy(locked.Data(), data, bytes);
    return locked.Unlock();
}

// Leaves the id without a buffer when a reader fails.
bool Failed(DSoundManager* manager, std::int32_t id)
{
    // The result is false so that a loader can write its reader and this call as one "or"
    // expression.
    manager->DropSoundBuffer(id);
    return false;
}

// The start of the Unix epoch as a Windows file time, in steps of 100 nanoseconds.
constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ull;

std::uint64_t FileTimeOf(std::filesystem::file_time_type t)
{
    using namespace std::chrono;
    // One second after the Unix epoch is 1,000,000,000 ns, which adds 10,000,000 steps. The sum is
    // signed, so file times before that epoch work too.
    const auto since = duration_cast<nanoseconds>(file_clock::to_sys(t).time_since_epoch()).count();
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(kFileTimeUnixEpoch) + since / 100);
}

// FNV-1a, 64 bits.
class Fnv64 {
public:
    // The key is taken off each byte before it is hashed, so the result depends on the plain
    // content and not on the key an archive was scrambled with. A key of 0 changes nothing.
    void Add(const std::uint8_t* p, std::size_t n, std::uint8_t key = 0)
    {
        for (std::size_t i = 0; i < n; ++i) {
            mHash ^= static_cast<std::uint8_t>(p[i] ^ key);
            mHash *= 0x100000001B3ull;
        }
    }
    void AddU32(std::uint32_t v)
    {
        // Split by hand, so the hash is the same on hosts of either byte order.
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        Add(b, 4);
    }
    std::uint64_t Value() const { return mHash; }

private:
    // The standard FNV starting value. Another one would change the value of each pak entry, and
    // cache files made from them would count as stale.
    std::uint64_t mHash = 0xCBF29CE484222325ull;
};

} // namespace

// File callbacks.

std::size_t SoundFileRead(void* buffer, std::size_t size, std::size_t count, void* file)
{
    if (!file)
        return 0;
    return ReadPakOrDisk(buffer, size, count, static_cast<PakFile*>(file));
}

// An offset beyond 32 bits is refused: 3,000,000,000 would otherwise turn into a negative
// position. Failures come back as -1, which tells the decoder that the seek did not work.
int SoundFileSeek(void* file, std::int64_t offset, int origin)
{
    if (!file || offset < std::numeric_limits<std::int32_t>::min() || offset > std::numeric_limits<std::int32_t>::max())
        return -1;
    return SeekPakOrDisk(static_cast<PakFile*>(file), static_cast<std::int32_t>(offset), origin) == 0 ? 0 : -1;
}

long SoundFileTell(void* file) { return file ? TellPakOrDisk(static_cast<PakFile*>(file)) : -1; }

int SoundFileClose(void* file) { return file ? ClosePakOrDiskFile(static_cast<PakFile*>(file)) : 0; }

// Gives a value to compare for equality, not to order by age. An entry in the pak directory wins
// over a file on the disk, and its value is a hash of size, stored time and content instead of a
// real time. A name found in neither place gives zero and false.
bool GetFileWriteTime(const std::string& name, PakFileTime& time)
{
    time = {};
    if (PakInterface* pak = SharedPakInterfacePtr()) {
        const auto& directory = pak->GetDirectory();
        const auto it = directory.find(NormalizePakPath(name));
        if (it != directory.end()) {
            const PakEntry& entry = it->second;
            Fnv64 hash;
            hash.AddU32(static_cast<std::uint32_t>(entry.mSize));
            hash.AddU32(entry.mFileTime.dwLowDateTime);
            hash.AddU32(entry.mFileTime.dwHighDateTime);
            // With the content included, an entry that changed but kept its size and time still
            // gets a new value. The price is a pass over all its bytes on each call.
            hash.Add(entry.mArchive->View() + entry.mStart, static_cast<std::size_t>(entry.mSize), entry.mArchive->mKey);
            // The top bit keeps the key apart from disk times (and from 0).
            const std::uint64_t key = hash.Value() | (1ull << 63);
            time.dwLowDateTime = static_cast<std::uint32_t>(key);
            time.dwHighDateTime = static_cast<std::uint32_t>(key >> 32);
            return true;
        }
    }
    return GetDiskFileWriteTime(name, time);
}

// Looks at the disk only; the music cache calls it directly, as its sources are loaded from there.
// The error_code forms report a missing file without throwing, and time then stays zero.
bool GetDiskFileWriteTime(const std::string& name, PakFileTime& time)
{
    time = {};
    std::error_code error;
    const std::filesystem::path path = platform::resolve_path(name);
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error)
        return false;
    const std::uint64_t t = FileTimeOf(written);
    time.dwLowDateTime = static_cast<std::uint32_t>(t);
    time.dwHighDateTime = static_cast<std::uint32_t>(t >> 32);
    return true;
}

std::string CacheFileIn(const std::string& folder, const std::string& path)
{
    // An empty result means that there is no cache file for this path, and WriteCachedWav refuses
    // it as such.
    if (folder.empty() || path.size() <= 2)
        return {};
    // The content path names a file below the cache folder: no step may
    // climb out of it.
    if (!talvo::resolve_content_name(path, {}, {.no_step_up = true}))
        return {};
    // The folders of the path are kept below the cache folder: "cached" and "fx\tap" give
    // "cached\fx\tap.wav".
    return folder + "\\" + path + ".wav";
}

// WAV and cache files.

static bool ReadWavFile(DSoundManager* manager, std::int32_t id, const std::string& fileName)
{
    // Goes from chunk to chunk and finishes at "data", so the format, the source check and the key
    // count only if they come before it. A file that ends without "data" fails.
    SoundFile file(fileName);
    if (!file)
        return false;
    const std::int64_t fileSize = file.Size();
    char tag[4];
    std::uint32_t riffSize = 0;
    if (!file.Read(tag, 4) || !SameId(tag, "RIFF") || !file.ReadU32(riffSize) || !file.Read(tag, 4) || !SameId(tag, "WAVE"))
        return false;

    // Used when no "fmt " chunk comes before the samples. In the same way the key of 0 below
    // leaves the samples of an ordinary WAV file as they are.
    audio::wave_format format = audio::pcm_format(1, 22050, 16);
    std::uint8_t key = 0;
    for (;;) {
        char chunk[4];
        std::uint32_t size = 0;
        if (!file.Read(chunk, 4) || !file.ReadU32(size))
            return false;
        // Held in 64 bits, so a chunk size near 4 GB gives a position past the end of the file,
        // which the test at the bottom of the loop refuses, instead of wrapping back into it.
        const std::int64_t start = file.Tell();
        // RIFF pads odd chunks to an even size; the cache file's own chunks
        // are not padded.
        std::int64_t next = start + size;
        if (SameId(chunk, "fmt ")) {
            std::uint16_t tagValue = 0, channels = 0, blockAlign = 0, bits = 0;
            std::uint32_t rate = 0, bytesPerSecond = 0;
            // A format chunk longer than 16 bytes is accepted, and its extra bytes are passed over
            // by the seek to next.
            if (size < 16 || !file.ReadU16(tagValue) || !file.ReadU16(channels) || !file.ReadU32(rate) ||
                !file.ReadU32(bytesPerSecond) || !file.ReadU16(blockAlign) || !file.ReadU16(bits))
                return false;
            if (tagValue != audio::format_pcm)
                return false;
            format = audio::pcm_format(channels, rate, bits);
            next += size & 1;
        } else if (SameId(chunk, "dep ")) {
            std::uint16_t length = 0;
            if (!file.ReadU16(length))
                return false;
            length = std::min<std::uint16_t>(length, 255);
            std::string source(length, '\0');
            std::uint32_t low = 0, high = 0;
            if (!file.Read(source.data(), length) || !file.ReadU32(low) || !file.ReadU32(high))
                return false;
            // Asks for the source's present value. A difference in either half fails the read
            // before a buffer is filled, so samples of an older source are not played.
            PakFileTime now;
            GetFileWriteTime(source, now);
            if (now.dwLowDateTime != low || now.dwHighDateTime != high)
                return false;
        } else if (SameId(chunk, "xor ")) {
            // One key byte serves for all samples, and it has to be known before the "data" chunk
            // is reached.
            if (size < 1 || !file.Read(&key, 1))
                return false;
        } else if (SameId(chunk, "data")) {
            // Never trust the size further than the file goes.
            if (static_cast<std::int64_t>(size) > fileSize - start)
                return false;
            // The samples are read straight into the buffer without a copy in between, so they are
            // unscrambled there, while it is still locked.
            LockedBuffer locked(manager->CreateSoundBuffer(id, format, size), size);
            if (!locked || locked.Bytes() != size)
                return false;
            const bool complete = file.Read(locked.Data(), size);
            file.Close();
            Scramble(locked.Data(), size, key);
            // The unlock is tested first, so it runs after a short read too.
            if (!locked.Unlock() || !complete)
                return false;
            return true;
        } else {
            next += size & 1;
        }
        // next may equal the file size; the next header read then fails and ends the loop. Each
        // pass moves on by at least the 8 header bytes, so the loop cannot go on for ever.
        if (next > fileSize || !file.Seek(next))
            return false;
    }
}

// Writes the id's buffer as a WAV file with "dep " and "xor " ahead of "data", the order
// ReadWavFile depends on. The source's present value is recorded, so source has to be the name the
// sound was loaded from and the call should follow the load closely.
bool WriteCachedWav(DSoundManager* manager, std::int32_t id, const std::string& cacheFile, const std::string& source)
{
    if (cacheFile.empty() || id < 0 || id >= kSoundIdCount)
        return false;
    audio::sound_buffer* buffer = manager->GetSoundBuffer(id);
    const std::uint32_t length = manager->GetSoundLength(id);
    if (!buffer || length == 0)
        return false;
    LockedBuffer locked(buffer, length);
    if (!locked || locked.Bytes() != length)
        return false;
    audio::wave_format format;
    buffer->get_format(&format, audio::wave_format_size, nullptr);
    // Rebuilt from channels, rate and width, so the header written below describes plain PCM
    // whatever else the buffer reported.
    format = audio::pcm_format(format.channels, format.samples_per_sec, format.bits_per_sample);

    std::vector<std::uint8_t> header;
    auto put = [&header](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        header.insert(header.end(), b, b + n);
    };
    auto put16 = [&put](std::uint16_t v) {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        put(b, 2);
    };
    auto put32 = [&put](std::uint32_t v) {
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        put(b, 4);
    };
    put("RIFF", 4);
    put32(length + 36);
    put("WAVE", 4);
    put("fmt ", 4);
    put32(16);
    put16(audio::format_pcm);
    put16(format.channels);
    put32(format.samples_per_sec);
    put32(format.avg_bytes_per_sec);
    put16(format.block_align);
    put16(format.bits_per_sample);
    PakFileTime written;
    GetFileWriteTime(source, written);
    const auto nameLength = static_cast<std::uint16_t>(std::min<std::size_t>(source.size(), 255));
    put("dep ", 4);
    // Besides the name there are 2 bytes for its length and 8 for the time, so an 11-byte name
    // gives 21. No pad byte follows, and the reader does not skip one for this chunk.
    put32(nameLength + 10u);
    put16(nameLength);
    put(source.data(), nameLength);
    put32(written.dwLowDateTime);
    put32(written.dwHighDateTime);
    put("xor ", 4);
    put32(1);
    // The key travels with the file, and ReadWavFile takes it from here instead of from the
    // constant.
    header.push_back(kSoundCacheKey);
    put("data", 4);
    put32(length);

    // The whole file is made in memory and then replaces the cache at once: a
    // write cut short leaves the cache file it had, or none.
    std::string bytes(reinterpret_cast<const char*>(header.data()), header.size());
    bytes.resize(header.size() + length);
    std::memcpy(bytes.data() + header.size(), locked.Data(), length);
    // Only the copy is scrambled; the sound's own buffer keeps its plain samples and can go on
    // being played.
    Scramble(reinterpret_cast<std::uint8_t*>(bytes.data() + header.size()), length, kSoundCacheKey);
    if (!locked.Unlock())
        return false;
    std::string error;
    return talvo::save_file_replacing(cacheFile, bytes, error);
}

// Ogg Vorbis.

static bool ReadOggFile(DSoundManager* manager, std::int32_t id, const std::string& fileName)
{
    SoundFile file(fileName);
    if (!file)
        return false;
    // Lambdas without captures turn into the plain function pointers the library needs, and they
    // adapt its argument types to the callbacks above.
    const ov_callbacks callbacks = {
        [](void* p, std::size_t size, std::size_t count, void* f) { return SoundFileRead(p, size, count, f); },
        [](void* f, ogg_int64_t offset, int origin) { return SoundFileSeek(f, offset, origin); },
        [](void* f) { return SoundFileClose(f); },
        [](void* f) { return SoundFileTell(f); },
    };
    OggVorbis_File vorbis;
    // When opening fails, the library leaves the file open and SoundFile closes it. After success
    // the decoder owns it, and without the release below it would be closed twice.
    if (ov_open_callbacks(file.Get(), &vorbis, nullptr, 0, callbacks) < 0)
        return false;
    file.Release(); // the decoder closes it now
    // From here on each return clears the decoder, which also closes the file.
    struct Clear {
        OggVorbis_File* v;
        ~Clear() { ov_clear(v); }
    } clear{&vorbis};

    const vorbis_info* info = ov_info(&vorbis, -1);
    const ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || frames <= 0)
        return false;
    // Samples are decoded to 16 bits, hence the 2: one second of stereo at 44100 Hz takes 44100 *
    // 2 * 2 = 176400 bytes.
    const std::uint64_t bytes = static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(info->channels) * 2;
    if (bytes > audio::buffer_bytes_max)
        return false;
    const audio::wave_format format =
        audio::pcm_format(static_cast<std::uint16_t>(info->channels), static_cast<std::uint32_t>(info->rate), 16);

    // Decoded into memory first, so a file that claims more than it holds
    // costs no more than what it decodes to.
    std::vector<std::uint8_t> pcm;
    // The claimed size is only a hint at this point, and at most 16 MiB is set aside before
    // anything has been decoded.
    pcm.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, 1u << 24)));
    std::uint8_t chunk[16384];
    int section = 0;
    while (pcm.size() < bytes) {
        // Asks for no more than is missing, so pcm cannot grow past the size that was checked.
        const int want = static_cast<int>(std::min<std::uint64_t>(sizeof chunk, bytes - pcm.size()));
        // The 0, 2 and 1 ask for little-endian, 16-bit, signed samples. A result of 0 is the end
        // and a negative one an error; both leave the loop, and the length test then fails a
        // stream that gave less than it claimed.
        const long n = ov_read(&vorbis, reinterpret_cast<char*>(chunk), want, 0, 2, 1, &section);
        if (n <= 0)
            break;
        pcm.insert(pcm.end(), chunk, chunk + n);
    }
    if (pcm.size() != bytes)
        return false;
    if (!StoreSound(manager, id, format, pcm.data(), static_cast<std::uint32_t>(bytes)))
        return false;
    return true;
}

// AU.

namespace {

// Turns a mu-law byte into a 16-bit sample. The top bit gives the sign, set meaning positive, and
// u folds both halves onto the same codes. Each lower range of codes has twice the step of the one
// above it. 0xF0 gives (255 - 240) * 2 = 30, times 4 is 120, and 0x70 gives -120.
std::int16_t ExpandMuLaw(std::uint8_t b)
{
    const int sign = b >= 0x80 ? 1 : -1;
    const int u = b | 0x80;
    int v;
    if (u > 239)
        v = (255 - u) * 2;
    else if (u >= 224)
        v = (247 - u) * 4;
    else if (u >= 208)
        v = (235 - u) * 8;
    else if (u >= 192)
        v = (221 - u) * 16;
    else if (u >= 176)
        v = (206 - u) * 32;
    else if (u >= 160)
        v = 12192 - 64 * u;
    else if (u >= 144)
        v = 22368 - 128 * u;
    else if (u >= 129)
        v = 40672 - 256 * u;
    else
        v = 255;
    // The ranges work in quarter units. Code 0x81 gives 7648 * 4 = 30592, still within 16 bits.
    return static_cast<std::int16_t>(v * sign * 4);
}

} // namespace

// Checks the header against the real file size, reads the data whole, converts it to the buffer's
// PCM form and stores it. Only encodings 1 (mu-law) and 2 (8-bit linear) are accepted.
static bool ReadAuFile(DSoundManager* manager, std::int32_t id, const std::string& fileName)
{
    SoundFile file(fileName);
    if (!file)
        return false;
    const std::int64_t fileSize = file.Size();
    char magic[4];
    std::uint32_t offset = 0, size = 0, encoding = 0, rate = 0, channels = 0;
    if (!file.Read(magic, 4) || !SameId(magic, ".snd") || !file.ReadU32BigEndian(offset) || !file.ReadU32BigEndian(size) ||
        !file.ReadU32BigEndian(encoding) || !file.ReadU32BigEndian(rate) || !file.ReadU32BigEndian(channels))
        return false;
    // Keeps the count of available bytes from going negative.
    if (static_cast<std::int64_t>(offset) > fileSize)
        return false;
    const std::int64_t available = fileSize - offset;
    // All bits set: the data runs to the end of the file.
    if (size == 0xFFFFFFFFu)
        size = static_cast<std::uint32_t>(available);
    if (static_cast<std::int64_t>(size) > available)
        return false;
    std::uint16_t bits;
    if (encoding == 1)
        bits = 16;
    else if (encoding == 2)
        bits = 8;
    else
        return false;
    // The size after conversion: 1000 mu-law bytes become 1000 * 16 / 8 = 2000, while 8-bit data
    // keeps its size. It is worked out in 64 bits, as size * 16 can pass 32.
    const std::uint64_t bytes = static_cast<std::uint64_t>(size) * bits / 8;
    if (channels < 1 || channels > 2 || bytes == 0 || bytes > audio::buffer_bytes_max || !file.Seek(offset))
        return false;
    const audio::wave_format format = audio::pcm_format(static_cast<std::uint16_t>(channels), rate, bits);
    if (!audio::is_playable(format))
        return false;

    // size was held to what the file has after offset, so a header with a false size cannot cause
    // an allocation larger than the file.
    std::vector<std::uint8_t> raw(size);
    const bool complete = file.Read(raw.data(), size);
    file.Close();
    if (!complete)
        return false;
    std::vector<std::uint8_t> pcm(static_cast<std::size_t>(bytes));
    if (encoding == 1) {
        for (std::uint32_t i = 0; i < size; ++i) {
            // Input byte i fills output bytes 2 * i and 2 * i + 1, low byte first, which is why
            // pcm is twice as long as raw here.
            const auto s = static_cast<std::uint16_t>(ExpandMuLaw(raw[i]));
            pcm[2 * i] = static_cast<std::uint8_t>(s);
            pcm[2 * i + 1] = static_cast<std::uint8_t>(s >> 8);
        }
    } else {
        // Signed 8-bit samples become the buffer's unsigned ones.
        for (std::uint32_t i = 0; i < size; ++i)
            pcm[i] = static_cast<std::uint8_t>(raw[i] ^ 0x80);
    }
    if (!StoreSound(manager, id, format, pcm.data(), static_cast<std::uint32_t>(bytes)))
        return false;
    return true;
}

// MP3 and whatever else the FMOD library decodes, read from the disk.

static bool ReadFModFile(DSoundManager* manager, std::int32_t id, const std::string& fileName)
{
    FMOD_INSTANCE* fmod = manager->GetFMod();
    // Without the library this reader fails like any other, and LoadFModFile then drops the id's
    // buffer.
    if (!manager->UsesFmod() || !fmod)
        return false;
    const platform::audio::fmod::sample sample = fmod->FSOUND_Sample_Load(-1, fileName.c_str(), 0, 0);
    if (!sample)
        return false;
    // Declared before the buffer's lock, so on each return after that the buffer is unlocked first
    // and the sample freed last.
    struct Free {
        FMOD_INSTANCE* fmod;
        platform::audio::fmod::sample sample;
        ~Free() { fmod->FSOUND_Sample_Free(sample); }
    } free{fmod, sample};

    const std::uint32_t mode = fmod->FSOUND_Sample_GetMode(sample);
    std::int32_t frequency = 0;
    fmod->FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
    const std::uint16_t channels = (mode & platform::audio::fmod::mode_mono) != 0 ? 1 : 2;
    const std::uint16_t bits = (mode & platform::audio::fmod::mode_8bits) != 0 ? 8 : 16;
    // A negative frequency becomes 0 and not a huge unsigned rate; is_playable then judges the
    // format.
    const audio::wave_format format = audio::pcm_format(channels, static_cast<std::uint32_t>(std::max(frequency, 0)), bits);
    // The library counts in frames, and the block size turns them into bytes: 1000 stereo 16-bit
    // frames are 4000.
    const std::uint64_t bytes = std::uint64_t{fmod->FSOUND_Sample_GetLength(sample)} * format.block_align;
    if (bytes == 0 || bytes > audio::buffer_bytes_max || !audio::is_playable(format))
        return false;
    const auto size = static_cast<std::uint32_t>(bytes);
    LockedBuffer locked(manager->CreateSoundBuffer(id, format, size), size);
    if (!locked || locked.Bytes() != size)
        return false;
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstLength = 0;
    std::uint32_t secondLength = 0;
    if (!fmod->FSOUND_Sample_Lock(sample, 0, static_cast<std::int32_t>(size), &first, &second, &firstLength, &secondLength))
        return false;
    // A sound is loaded only when all of it was copied.
    const bool whole = firstLength == size;
    if (whole)
        std::memcpy(locked.Data(), first, size);
    fmod->FSOUND_Sample_Unlock(sample, first, second, firstLength, secondLength);
    // The unlock comes first in the expression, so it runs whether or not the copy was whole.
    return locked.Unlock() && whole;
}

// A reader that fails leaves the id without a buffer.

bool LoadWavFile(DSoundManager* manager, std::int32_t id, const std::string& fileName)
{
    // Failed runs only when the reader returned false. That covers a file that could not even be
    // opened, so a failed load does not leave an earlier sound under the id.
    return ReadWavFile(manager, id, fileName) || Failed(manager, id);
}

bool LoadOggFile(DSoundManager* manager, std::int32_t id, const std::string& fileName)
{
    return ReadOggFile(manager, id, fileName) || Failed(manager, id);
}

bool LoadAuFile(DSoundManager* manager, std::int32_t id, const std::string& fileName)
{
    return ReadAuFile(manager, id, fileName) || Failed(manager, id);
}

bool LoadFModFile(DSoundManager* manager, std::int32_t id, const std::string& fileName)
{
    return ReadFModFile(manager, id, fileName) || Failed(manager, id);
}

} // namespace Kiln
