// JPEG 2000 pictures through the codec module's function table.

#include <mutex>

#include "framework/graphics/image/ImageDecoders.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/graphics/image/ImageReader.h"
#include "framework/graphics/image/J2kCodec.h"

namespace ImageLib {
namespace {

// UsableFunctions hands this table out by value, so a decode works from its own copy and does not
// hold the state's lock while it runs.
struct J2kFunctions {
    J2kGetVersionFn mGetVersion = nullptr;
    J2kOpenCustomFn mOpenCustom = nullptr;
    J2kOpenFileFn mOpenFile = nullptr;
    J2kCloseFn mClose = nullptr;
    J2kGetInfoFn mGetInfo = nullptr;
    J2kGetResolutionDimensionsFn mGetResolutionDimensions = nullptr;
    J2kDecodeFn mDecode = nullptr;
    J2kGetLastErrorFn mGetLastError = nullptr;
    J2kGetErrorStrFn mGetErrorStr = nullptr;
};

// The module state, shared by every loader thread.
struct CodecState {
    // Guards the fields below. Hold it only for short reads and writes of them, since it is not
    // recursive.
    std::mutex mLock;
    // What the next load will take. Changing it leaves mModule as it is.
    const J2kCodecModule* mSource = BuiltInJ2kCodec();
    const J2kCodecModule* mModule = nullptr;
    // True while mFunctions has not yet been filled from mModule.
    bool mFirstUse = true;
    J2kFunctions mFunctions;
};

CodecState& State()
{
    static CodecState state;
    return state;
}

// F is deduced from the field passed in, so the pairing of name and field alone decides the
// signature. The cast hides a wrong pairing from the compiler.
template <class F>
bool Find(const J2kCodecModule& module, const char* name, F& function)
{
    function = reinterpret_cast<F>(module.mFindFunction(name));
    return function != nullptr;
}

// Stops at the first name not found, which can leave f partly filled. The caller therefore passes
// a local table and publishes it only on success.
bool LookUpFunctions(const J2kCodecModule& module, J2kFunctions& f)
{
    return Find(module, kJ2kGetVersionName, f.mGetVersion) && Find(module, kJ2kOpenCustomName, f.mOpenCustom) &&
           Find(module, kJ2kOpenFileName, f.mOpenFile) && Find(module, kJ2kCloseName, f.mClose) &&
           Find(module, kJ2kGetInfoName, f.mGetInfo) &&
           Find(module, kJ2kGetResolutionDimensionsName, f.mGetResolutionDimensions) &&
           Find(module, kJ2kDecodeName, f.mDecode) && Find(module, kJ2kGetLastErrorName, f.mGetLastError) &&
           Find(module, kJ2kGetErrorStrName, f.mGetErrorStr);
}

// The function table, filled on first use; false when there is no usable
// module (a missing function or an old version unloads it for good).
bool UsableFunctions(J2kFunctions& out)
{
    CodecState& state = State();
    std::lock_guard hold(state.mLock);
    if (!state.mModule)
        return false;
    if (state.mFirstUse) {
        state.mFirstUse = false;
        J2kFunctions found;
        // The version is asked for only once every function was found, so mGetVersion is not null
        // here. 0x11FFFF is refused, 0x120000 accepted.
        if (!LookUpFunctions(*state.mModule, found) || found.mGetVersion() < kJ2kMinimumVersion) {
            // With the module null, later calls stop at the check above until LoadJ2kCodec sets it
            // again.
            state.mModule = nullptr;
            return false;
        }
        state.mFunctions = found;
    }
    out = state.mFunctions;
    return true;
}

int SeekReader(void* user, std::int64_t offset) { return static_cast<ImageReader*>(user)->Seek(offset) ? 0 : -1; }

std::int64_t ReadReader(void* buffer, std::int64_t size, void* user)
{
    // A negative size would turn into a huge std::size_t in the cast below.
    if (size <= 0)
        return 0;
    return static_cast<std::int64_t>(static_cast<ImageReader*>(user)->Read(buffer, static_cast<std::size_t>(size)));
}

// The reader belongs to the caller of DecodeJ2k, so closing the stream has nothing to release.
void CloseNothing(void*) {}

constexpr J2kCallbacks kReaderCallbacks{&SeekReader, &ReadReader, &CloseNothing};

std::unique_ptr<Image> DecodeStream(const J2kFunctions& f, void* stream)
{
    int width = 0, height = 0, components = 0;
    // The second call overwrites width and height with those of level 0, the level that "rl=0"
    // decodes below, so the allocation matches the decoded size.
    if (f.mGetInfo(stream, &width, &height, &components) != 0 || f.mGetResolutionDimensions(stream, 0, &width, &height) != 0)
        return nullptr;
    auto image = std::make_unique<Image>();
    if (!image->Allocate(width, height))
        return nullptr;
    // A picture 640 wide and 480 high has a pitch of 2560 bytes and a buffer of 1228800.
    const int pitch = width * 4;
    if (f.mDecode(stream, reinterpret_cast<unsigned char*>(image->Bits()), pitch * height, "bpp=4,rl=0", pitch) != 0)
        return nullptr;
    // Sets the alpha byte and keeps the colour: 0x00123456 becomes 0xFF123456.
    if (J2kForceOpaque) {
        std::uint32_t* bits = image->Bits();
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        for (std::size_t i = 0; i < count; ++i)
            bits[i] |= 0xFF000000u;
    }
    return image;
}

std::unique_ptr<Image> DecodeJ2k(ImageReader& reader)
{
    J2kFunctions f;
    if (!UsableFunctions(f))
        return nullptr;
    void* stream = f.mOpenCustom(&reader, &kReaderCallbacks);
    if (!stream)
        return nullptr;
    // DecodeStream has several early null returns and closes nothing itself; the handle is closed
    // here after each of them. The reader must outlive the handle, which reads through it.
    std::unique_ptr<Image> image = DecodeStream(f, stream);
    f.mClose(stream);
    return image;
}

} // namespace

// Takes effect at the next LoadJ2kCodec that finds no module loaded. Only the pointer is kept, so
// the module must outlive its use.
const J2kCodecModule* SetJ2kCodecSource(const J2kCodecModule* module)
{
    CodecState& state = State();
    std::lock_guard hold(state.mLock);
    const J2kCodecModule* before = state.mSource;
    state.mSource = module;
    return before;
}

// Does nothing while a module is loaded. One that UsableFunctions rejected counts as not loaded,
// so calling this again gives it another try.
void LoadJ2kCodec()
{
    CodecState& state = State();
    std::lock_guard hold(state.mLock);
    if (state.mModule)
        return;
    // A newly loaded module has its functions looked up again.
    state.mModule = state.mSource;
    state.mFirstUse = true;
    state.mFunctions = {};
}

// A decode already under way goes on with its own copy of the table.
void FreeJ2kCodec()
{
    CodecState& state = State();
    std::lock_guard hold(state.mLock);
    state.mModule = nullptr;
    state.mFirstUse = true;
    state.mFunctions = {};
}

std::unique_ptr<Image> DecodeJ2kFile(const std::string& path)
{
    {
        // No module: null before the file is opened.
        CodecState& state = State();
        // The inner block lets go of the lock before DecodeJ2k, where UsableFunctions takes the
        // same mutex; holding it until then would deadlock.
        std::lock_guard hold(state.mLock);
        if (!state.mModule)
            return nullptr;
    }
    PakFileReader reader(path);
    if (!reader.IsOpen())
        return nullptr;
    return DecodeJ2k(reader);
}

std::unique_ptr<Image> DecodeJ2kMemory(const std::uint8_t* data, std::size_t size)
{
    MemoryReader reader(data, size);
    return DecodeJ2k(reader);
}

} // namespace ImageLib
