#pragma once
// JPEG 2000 pictures come from a codec module whose functions the loader
// finds by name on first use. The module built in here runs over
// libopenjp2; tests may offer another one in its place.

#include <cstdint>

namespace ImageLib {

// How a codec stream reads its data; the user value is handed back.
struct J2kCallbacks {
    // To an absolute offset; 0 on success.
    int (*mSeek)(void* user, std::int64_t offset);
    // Up to size bytes; the count read.
    std::int64_t (*mRead)(void* buffer, std::int64_t size, void* user);
    // The stream is done with its data.
    void (*mClose)(void* user);
};

// The module's functions, looked up under the names below. Handles are
// null on failure; the int results are 0 on success.
using J2kGetVersionFn = int (*)();
using J2kOpenCustomFn = void* (*)(void* user, const J2kCallbacks* callbacks);
using J2kOpenFileFn = void* (*)(const char* path);
using J2kCloseFn = int (*)(void* handle);
using J2kGetInfoFn = int (*)(void* handle, int* width, int* height, int* components);
using J2kGetResolutionDimensionsFn = int (*)(void* handle, int resolution, int* width, int* height);
// options such as "bpp=4,rl=0": 4 bytes a pixel (0xAARRGGBB words),
// resolution level 0 (full size). pitch: bytes from one row to the next.
using J2kDecodeFn = int (*)(void* handle, unsigned char* buffer, int size, const char* options, int pitch);
using J2kGetLastErrorFn = int (*)();
using J2kGetErrorStrFn = const char* (*)(int error);

inline constexpr const char* kJ2kGetVersionName = "_J2K_getVersion@0";
inline constexpr const char* kJ2kOpenCustomName = "_J2K_OpenCustom@8";
inline constexpr const char* kJ2kOpenFileName = "_J2K_OpenFile@4";
inline constexpr const char* kJ2kCloseName = "_J2K_Close@4";
inline constexpr const char* kJ2kGetInfoName = "_J2K_GetInfo@16";
inline constexpr const char* kJ2kGetResolutionDimensionsName = "_J2K_GetResolutionDimensions@16";
inline constexpr const char* kJ2kDecodeName = "_J2K_Decode@20";
inline constexpr const char* kJ2kGetLastErrorName = "_J2K_getLastError@0";
inline constexpr const char* kJ2kGetErrorStrName = "_J2K_getErrorStr@4";

// Modules older than this are not used.
inline constexpr int kJ2kMinimumVersion = 0x120000;

using J2kProc = void (*)();

struct J2kCodecModule {
    // The function of that name, or null.
    J2kProc (*mFindFunction)(const char* name);
};

// The module over libopenjp2.
const J2kCodecModule* BuiltInJ2kCodec();

// What LoadJ2kCodec loads (the built-in module unless replaced; null: no
// module is present). Returns the one set before.
const J2kCodecModule* SetJ2kCodecSource(const J2kCodecModule* module);

// Loads the module (once); without it JPEG 2000 pictures load nothing.
void LoadJ2kCodec();
// Unloads it; the next load looks its functions up again.
void FreeJ2kCodec();

} // namespace ImageLib
