// The built-in JPEG 2000 codec module: JP2 files and raw codestreams decoded
// by libopenjp2 into 0xAARRGGBB pixels.

#include "framework/graphics/image/J2kCodec.h"

#include <openjpeg.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/graphics/image/ImageLibImage.h"
#include "framework/graphics/image/ImageReader.h"

namespace ImageLib {
namespace {

constexpr int kVersion = kJ2kMinimumVersion;
// Larger streams are refused while they are read.
constexpr std::int64_t kMaxStreamSize = std::int64_t{64} << 20;

enum Error {
    kNoError,
    kBadArgument,
    kUnreadable,
    kUnknownFormat,
    kBadHeader,
    kBadOptions,
    kBufferTooSmall,
    kDecodeFailed,
    kUnsupportedComponents,
};

constexpr const char* kErrorTexts[] = {
    "no error",           "bad argument",     "the stream cannot be read", "unknown format",         "bad header",
    "bad decode options", "buffer too small", "decoding failed",           "unsupported components",
};

thread_local int tLastError = kNoError;

int Fail(Error error)
{
    tLastError = error;
    return error;
}

void Quiet(const char*, void*) {}

struct Stream {
    ~Stream()
    {
        if (mImage)
            opj_image_destroy(mImage);
        if (mCodec)
            opj_destroy_codec(mCodec);
        if (mStream)
            opj_stream_destroy(mStream);
        if (mCallbacks && mCallbacks->mClose)
            mCallbacks->mClose(mUser);
    }

    std::vector<std::uint8_t> mData;
    std::size_t mPosition = 0;
    opj_stream_t* mStream = nullptr;
    opj_codec_t* mCodec = nullptr;
    opj_image_t* mImage = nullptr;
    bool mDecoded = false;
    const J2kCallbacks* mCallbacks = nullptr;
    void* mUser = nullptr;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T size, void* user)
{
    auto* s = static_cast<Stream*>(user);
    const std::size_t count = std::min<std::size_t>(size, s->mData.size() - s->mPosition);
    if (count == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, s->mData.data() + s->mPosition, count);
    s->mPosition += count;
    return count;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<Stream*>(user);
    const auto left = static_cast<OPJ_OFF_T>(s->mData.size() - s->mPosition);
    if (count < 0) {
        const OPJ_OFF_T back = std::min<OPJ_OFF_T>(-count, static_cast<OPJ_OFF_T>(s->mPosition));
        s->mPosition -= static_cast<std::size_t>(back);
        return -back;
    }
    const OPJ_OFF_T step = std::min(count, left);
    s->mPosition += static_cast<std::size_t>(step);
    return step;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T position, void* user)
{
    auto* s = static_cast<Stream*>(user);
    if (position < 0 || static_cast<std::uint64_t>(position) > s->mData.size())
        return OPJ_FALSE;
    s->mPosition = static_cast<std::size_t>(position);
    return OPJ_TRUE;
}

bool StartsWith(const std::vector<std::uint8_t>& data, std::initializer_list<std::uint8_t> bytes)
{
    return data.size() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), data.begin());
}

std::uint32_t BigEndian(const std::vector<std::uint8_t>& data, std::size_t at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | data[at + static_cast<std::size_t>(i)];
    return value;
}

// Where the codestream of a JP2 file starts (the contiguous codestream
// box), or 0 when there is none.
std::size_t FindCodestream(const std::vector<std::uint8_t>& data)
{
    std::size_t at = 0;
    for (int boxes = 0; boxes < 64 && data.size() - at >= 8; ++boxes) {
        std::uint64_t length = BigEndian(data, at, 4);
        std::size_t header = 8;
        if (length == 1) {
            if (data.size() - at < 16)
                return 0;
            length = std::uint64_t{BigEndian(data, at + 8, 4)} << 32 | BigEndian(data, at + 12, 4);
            header = 16;
        }
        if (BigEndian(data, at + 4, 4) == 0x6A703263) // "jp2c"
            return at + header;
        if (length < header || length > data.size() - at)
            return 0;
        at += static_cast<std::size_t>(length);
    }
    return 0;
}

// The picture size, tiling and components of the codestream's SIZ marker
// are checked before the library sees them: it builds every tile's
// structures while it reads the header, so a few forged bytes could
// otherwise cost seconds and gigabytes.
bool SizeAcceptable(const std::vector<std::uint8_t>& data, std::size_t start)
{
    constexpr std::uint64_t kMaxTiles = 4096;
    constexpr std::uint32_t kMaxComponents = 4;
    // SOC, SIZ, Lsiz, Rsiz, eight 32-bit fields, Csiz.
    if (data.size() < start + 42 || BigEndian(data, start, 2) != 0xFF4F || BigEndian(data, start + 2, 2) != 0xFF51)
        return false;
    const auto field = [&](int index) { return std::uint64_t{BigEndian(data, start + 8 + index * 4, 4)}; };
    const std::uint64_t width = field(0), height = field(1), x0 = field(2), y0 = field(3);
    const std::uint64_t tileWidth = field(4), tileHeight = field(5), tileX0 = field(6), tileY0 = field(7);
    const std::uint32_t components = BigEndian(data, start + 40, 2);
    if (width <= x0 || height <= y0 ||
        !ImageSizeAllowed(static_cast<std::int64_t>(width - x0), static_cast<std::int64_t>(height - y0)))
        return false;
    if (tileWidth == 0 || tileHeight == 0 || tileX0 > x0 || tileY0 > y0)
        return false;
    const std::uint64_t tiles =
        ((width - tileX0 + tileWidth - 1) / tileWidth) * ((height - tileY0 + tileHeight - 1) / tileHeight);
    return tiles <= kMaxTiles && components >= 1 && components <= kMaxComponents;
}

// Reads the header of the stream's data; false (and the error set) when
// it is not a JPEG 2000 picture.
bool OpenData(Stream& s)
{
    OPJ_CODEC_FORMAT format;
    std::size_t codestream = 0;
    if (StartsWith(s.mData, {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A})) {
        format = OPJ_CODEC_JP2;
        codestream = FindCodestream(s.mData);
        if (codestream == 0)
            return Fail(kBadHeader), false;
    } else if (StartsWith(s.mData, {0xFF, 0x4F, 0xFF, 0x51})) {
        format = OPJ_CODEC_J2K;
    } else {
        return Fail(kUnknownFormat), false;
    }
    if (!SizeAcceptable(s.mData, codestream))
        return Fail(kBadHeader), false;

    s.mStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    s.mCodec = opj_create_decompress(format);
    if (!s.mStream || !s.mCodec)
        return Fail(kBadHeader), false;
    opj_stream_set_user_data(s.mStream, &s, nullptr);
    opj_stream_set_user_data_length(s.mStream, s.mData.size());
    opj_stream_set_read_function(s.mStream, &StreamRead);
    opj_stream_set_skip_function(s.mStream, &StreamSkip);
    opj_stream_set_seek_function(s.mStream, &StreamSeek);
    opj_set_info_handler(s.mCodec, &Quiet, nullptr);
    opj_set_warning_handler(s.mCodec, &Quiet, nullptr);
    opj_set_error_handler(s.mCodec, &Quiet, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(s.mCodec, &parameters) || !opj_read_header(s.mStream, s.mCodec, &s.mImage) || !s.mImage ||
        s.mImage->numcomps == 0 || s.mImage->x1 <= s.mImage->x0 || s.mImage->y1 <= s.mImage->y0)
        return Fail(kBadHeader), false;
    return true;
}

void* OpenReader(ImageReader& reader, std::unique_ptr<Stream> s)
{
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t count = reader.Read(chunk, sizeof chunk);
        if (count == 0)
            break;
        if (static_cast<std::int64_t>(s->mData.size() + count) > kMaxStreamSize)
            return Fail(kUnreadable), nullptr;
        s->mData.insert(s->mData.end(), chunk, chunk + count);
    }
    if (!OpenData(*s))
        return nullptr;
    tLastError = kNoError;
    return s.release();
}

// An ImageReader over the caller's callbacks.
class CallbackReader : public ImageReader {
public:
    CallbackReader(void* user, const J2kCallbacks& callbacks) : mUser(user), mCallbacks(callbacks) {}
    std::size_t Read(void* buffer, std::size_t size) override
    {
        const std::int64_t count = mCallbacks.mRead(buffer, static_cast<std::int64_t>(size), mUser);
        return count > 0 ? std::min(static_cast<std::size_t>(count), size) : 0;
    }
    bool Seek(std::int64_t position) override { return mCallbacks.mSeek(mUser, position) == 0; }
    std::int64_t Size() override { return -1; }

private:
    void* mUser;
    const J2kCallbacks& mCallbacks;
};

int GetVersion() { return kVersion; }

void* OpenCustom(void* user, const J2kCallbacks* callbacks)
{
    if (!callbacks || !callbacks->mRead || !callbacks->mSeek)
        return Fail(kBadArgument), nullptr;
    auto s = std::make_unique<Stream>();
    s->mCallbacks = callbacks;
    s->mUser = user;
    CallbackReader reader(user, *callbacks);
    if (!reader.Seek(0))
        return Fail(kUnreadable), nullptr;
    return OpenReader(reader, std::move(s));
}

void* OpenFile(const char* path)
{
    if (!path)
        return Fail(kBadArgument), nullptr;
    PakFileReader reader(path);
    if (!reader.IsOpen())
        return Fail(kUnreadable), nullptr;
    return OpenReader(reader, std::make_unique<Stream>());
}

int Close(void* handle)
{
    delete static_cast<Stream*>(handle);
    return kNoError;
}

int GetInfo(void* handle, int* width, int* height, int* components)
{
    auto* s = static_cast<Stream*>(handle);
    if (!s || !width || !height || !components)
        return Fail(kBadArgument);
    const opj_image_t& image = *s->mImage;
    *width = static_cast<int>(std::min<OPJ_UINT32>(image.x1 - image.x0, INT32_MAX));
    *height = static_cast<int>(std::min<OPJ_UINT32>(image.y1 - image.y0, INT32_MAX));
    *components = static_cast<int>(image.numcomps);
    return kNoError;
}

// ceil(value / 2^shift)
std::int64_t CeilShift(std::int64_t value, int shift) { return (value + (std::int64_t{1} << shift) - 1) >> shift; }

int GetResolutionDimensions(void* handle, int resolution, int* width, int* height)
{
    auto* s = static_cast<Stream*>(handle);
    if (!s || !width || !height || resolution < 0 || resolution > 31)
        return Fail(kBadArgument);
    const opj_image_t& image = *s->mImage;
    *width = static_cast<int>(
        std::min<std::int64_t>(CeilShift(image.x1, resolution) - CeilShift(image.x0, resolution), INT32_MAX));
    *height = static_cast<int>(
        std::min<std::int64_t>(CeilShift(image.y1, resolution) - CeilShift(image.y0, resolution), INT32_MAX));
    return kNoError;
}

// "bpp=4,rl=0": only 4 bytes a pixel.
bool ParseOptions(std::string_view options, int& resolution)
{
    int bytesPerPixel = 4;
    resolution = 0;
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        const std::string_view item = options.substr(0, comma);
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            return false;
        const std::string_view key = item.substr(0, equals);
        const std::string_view text = item.substr(equals + 1);
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            return false;
        if (key == "bpp")
            bytesPerPixel = value;
        else if (key == "rl")
            resolution = value;
        else
            return false;
    }
    return bytesPerPixel == 4 && resolution >= 0 && resolution <= 31;
}

// A component sample scaled to 0..255.
int Sample(const opj_image_comp_t& comp, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    const std::int64_t cx = std::min<std::int64_t>(x * comp.w / width, comp.w - 1);
    const std::int64_t cy = std::min<std::int64_t>(y * comp.h / height, comp.h - 1);
    std::int64_t value = comp.data[cy * comp.w + cx];
    if (comp.sgnd)
        value += std::int64_t{1} << (comp.prec - 1);
    const std::int64_t top = (std::int64_t{1} << comp.prec) - 1;
    value = std::clamp<std::int64_t>(value, 0, top);
    return static_cast<int>((value * 255 + top / 2) / top);
}

int Clamp8(double value) { return static_cast<int>(std::clamp(value + 0.5, 0.0, 255.0)); }

bool ComponentUsable(const opj_image_comp_t& comp)
{
    return comp.data && comp.w > 0 && comp.h > 0 && comp.prec >= 1 && comp.prec <= 31;
}

void WritePixels(const opj_image_t& image, unsigned char* buffer, int width, int height, int pitch)
{
    const int n = static_cast<int>(image.numcomps);
    const bool ycc = image.color_space == OPJ_CLRSPC_SYCC && n >= 3;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = buffer + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            int r, g, b, a = 255;
            if (n < 3) {
                r = g = b = Sample(image.comps[0], x, y, width, height);
                if (n == 2)
                    a = Sample(image.comps[1], x, y, width, height);
            } else {
                r = Sample(image.comps[0], x, y, width, height);
                g = Sample(image.comps[1], x, y, width, height);
                b = Sample(image.comps[2], x, y, width, height);
                if (n >= 4)
                    a = Sample(image.comps[3], x, y, width, height);
                if (ycc) {
                    const double cb = g - 128.0, cr = b - 128.0, luma = r;
                    r = Clamp8(luma + 1.402 * cr);
                    g = Clamp8(luma - 0.344136 * cb - 0.714136 * cr);
                    b = Clamp8(luma + 1.772 * cb);
                }
            }
            const std::uint32_t pixel = static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
                                        static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
            std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &pixel, 4);
        }
    }
}

int Decode(void* handle, unsigned char* buffer, int size, const char* options, int pitch)
{
    auto* s = static_cast<Stream*>(handle);
    if (!s || !buffer || s->mDecoded)
        return Fail(kBadArgument);
    int resolution = 0;
    if (!options || !ParseOptions(options, resolution))
        return Fail(kBadOptions);
    int width = 0, height = 0;
    if (GetResolutionDimensions(s, resolution, &width, &height) != kNoError || width <= 0 || height <= 0)
        return Fail(kBadOptions);
    if (pitch < 0 || static_cast<std::int64_t>(pitch) < std::int64_t{width} * 4 ||
        std::int64_t{size} < std::int64_t{pitch} * (height - 1) + std::int64_t{width} * 4)
        return Fail(kBufferTooSmall);

    s->mDecoded = true;
    if (resolution > 0 && !opj_set_decoded_resolution_factor(s->mCodec, static_cast<OPJ_UINT32>(resolution)))
        return Fail(kBadOptions);
    if (!opj_decode(s->mCodec, s->mStream, s->mImage) || !opj_end_decompress(s->mCodec, s->mStream))
        return Fail(kDecodeFailed);
    const opj_image_t& image = *s->mImage;
    const int used = std::min<int>(static_cast<int>(image.numcomps), 4);
    for (int i = 0; i < used; ++i) {
        if (!ComponentUsable(image.comps[i]))
            return Fail(kUnsupportedComponents);
    }
    WritePixels(image, buffer, width, height, pitch);
    tLastError = kNoError;
    return kNoError;
}

int GetLastError() { return tLastError; }

const char* GetErrorStr(int error)
{
    if (error < 0 || error >= static_cast<int>(std::size(kErrorTexts)))
        return "unknown error";
    return kErrorTexts[error];
}

template <class F>
J2kProc AsProc(F function)
{
    return reinterpret_cast<J2kProc>(function);
}

J2kProc FindFunction(const char* name)
{
    struct Entry {
        std::string_view mName;
        J2kProc mFunction;
    };
    static const Entry kTable[] = {
        {kJ2kGetVersionName, AsProc(&GetVersion)},   {kJ2kOpenCustomName, AsProc(&OpenCustom)},
        {kJ2kOpenFileName, AsProc(&OpenFile)},       {kJ2kCloseName, AsProc(&Close)},
        {kJ2kGetInfoName, AsProc(&GetInfo)},         {kJ2kGetResolutionDimensionsName, AsProc(&GetResolutionDimensions)},
        {kJ2kDecodeName, AsProc(&Decode)},           {kJ2kGetLastErrorName, AsProc(&GetLastError)},
        {kJ2kGetErrorStrName, AsProc(&GetErrorStr)},
    };
    if (!name)
        return nullptr;
    for (const Entry& entry : kTable) {
        if (entry.mName == name)
            return entry.mFunction;
    }
    return nullptr;
}

} // namespace

const J2kCodecModule* BuiltInJ2kCodec()
{
    static const J2kCodecModule module{&FindFunction};
    return &module;
}

} // namespace ImageLib
