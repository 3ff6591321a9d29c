// Feeds arbitrary bytes to the IVF reader and the VP8 video image through a
// file, as the video texture does; then plays them again with an alpha
// companion beside them: the same bytes, or (for an input of odd size) their
// first two thirds, so that companions cut short or shorter than the film
// are met.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/graphics/video/VP8VideoImage.h"
#include "fuzz_entry.h"

namespace fuzz_ivf {
namespace {

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

std::string WriteInput(const uint8_t* data, size_t size)
{
    const std::string path = "/tmp/orvelle-fuzz-" + std::to_string(getpid()) + ".ivf";
    WriteFile(path, data, size);
    return path;
}

void CheckEndMarker(Kiln::MemoryImage& image)
{
    if (image.GetBits()[static_cast<std::size_t>(image.GetWidth()) * image.GetHeight()] != Kiln::MemoryImage::kEndMarker)
        __builtin_trap();
}

void ReadStream(const std::string& path, size_t size)
{
    Kiln::VP8Stream stream(path);
    // Large pictures are legitimate but slow to decode: the header and the
    // frame count are what matter for them here.
    if (static_cast<std::int64_t>(stream.GetWidth()) * stream.GetHeight() > 512 * 512)
        return;
    // An image of at most 64 x 64: pictures of any size are clipped into it.
    Kiln::MemoryImage image(nullptr);
    image.Create(std::clamp(stream.GetWidth(), 1, 64), std::clamp(stream.GetHeight(), 1, 64));
    for (int i = 0; i < 64 && stream.DecodeNextFrame(); ++i) {
        stream.SetAlphaFlag(i % 2 == 1);
        stream.CopyFrameTo(&image);
    }
    if (stream.GetFrameBufferCapacity() > size)
        __builtin_trap();
    CheckEndMarker(image);
}

void PlayImage(const std::string& path)
{
    Kiln::VP8VideoImage image(nullptr);
    image.SetPlayMode(3);
    image.OpenVideo(path);
    if (static_cast<std::int64_t>(image.GetWidth()) * image.GetHeight() > 64 * 64)
        return;
    for (float t : {0.05f, 0.5f, 3.0f, 0.2f, -1.0f, 1.0f})
        image.SetTime(t);
    CheckEndMarker(image);
}

} // namespace

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_ivf)(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput(data, size);
    try {
        ReadStream(path, size);
    } catch (const Kiln::VideoError&) {
    }
    // The image sizes itself from the header: only small ones are played.
    if (size >= 16 && static_cast<std::uint32_t>(data[12] | data[13] << 8) * (data[14] | data[15] << 8) <= 64 * 64) {
        try {
            PlayImage(path);
        } catch (const Kiln::VideoError&) {
        }
        const std::string companion = Kiln::VideoCompanionPath(path);
        WriteFile(companion, data, size % 2 == 0 ? size : size * 2 / 3);
        try {
            PlayImage(path);
        } catch (const Kiln::VideoError&) {
        }
        std::remove(companion.c_str());
    }
    std::remove(path.c_str());
    return 0;
}

} // namespace fuzz_ivf
