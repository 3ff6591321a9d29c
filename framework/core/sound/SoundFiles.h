#pragma once
// The readers that fill one sound id's buffer of the sound manager, and the
// cache file kept for every decoded sound.
//
// Every reader takes the manager, the id and a full file name, makes the
// id's buffer, sets its length and returns true when the buffer holds the
// whole sound. A reader that fails leaves the id without a buffer. Files
// are read through the pak layer (archives first, then the disk), except
// those the FMOD library reads from the disk.
//
// Cache file (little-endian; chunk sizes without padding, and no pad byte
// after the "dep " and "xor " chunks):
//   "RIFF", uint32 data length + 36, "WAVE",
//   "fmt ", uint32 16, uint16 1, uint16 channels, uint32 rate,
//           uint32 bytes per second, uint16 block align, uint16 bits,
//   "dep ", uint32 n + 10, uint16 n, n bytes of the source name,
//           uint32 low and uint32 high of the source's write time,
//   "xor ", uint32 1, uint8 K,
//   "data", uint32 data length, the data with every byte XORed with K.
// A plain WAV file is read by the same reader (no time check, K = 0).

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/pak/PakArchive.h"

namespace Kiln {

class DSoundManager;

// The scramble value of the cache files this program writes.
constexpr std::uint8_t kSoundCacheKey = 0xA5;

bool LoadWavFile(DSoundManager* manager, std::int32_t id, const std::string& fileName);
bool LoadOggFile(DSoundManager* manager, std::int32_t id, const std::string& fileName);
bool LoadAuFile(DSoundManager* manager, std::int32_t id, const std::string& fileName);
// MP3 (or any file the FMOD library decodes), through the manager's FMOD
// library from the disk; false at once without the FMOD flag or library.
bool LoadFModFile(DSoundManager* manager, std::int32_t id, const std::string& fileName);
// Writes the id's sound as a cache file depending on the source; false
// (and no file left behind) when it cannot be written.
bool WriteCachedWav(DSoundManager* manager, std::int32_t id, const std::string& cacheFile, const std::string& source);

// The write time a cache file records for its source: for a disk file its
// last-write time (100 ns steps since 1601); for a file that a mounted
// archive provides, a key made from the archive entry's bytes, size and
// time, so a changed entry invalidates the cache. 0 and false when the file
// is in no archive and not on the disk.
bool GetFileWriteTime(const std::string& name, PakFileTime& time);
// The last-write time of a file on the disk (archives are not asked); 0 and
// false when there is none.
bool GetDiskFileWriteTime(const std::string& name, PakFileTime& time);

// The cache file of a content path in a cache folder: the folder, "\", the
// path and ".wav"; empty without a folder, for paths of at most 2
// characters and for those the check of names read from content refuses or
// that hold a ".." step.
std::string CacheFileIn(const std::string& folder, const std::string& path);

// File callbacks over the pak layer (datasource: a PakFile).
std::size_t SoundFileRead(void* buffer, std::size_t size, std::size_t count, void* file);
// 0 on success, -1 on failure or for a null file.
int SoundFileSeek(void* file, std::int64_t offset, int origin);
long SoundFileTell(void* file);
int SoundFileClose(void* file);

} // namespace Kiln
