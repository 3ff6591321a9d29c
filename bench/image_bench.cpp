// Loading a 1024x768 PNG picture from a pak archive through the picture
// loader, against plain libpng decoding the same bytes from memory into
// BGRA rows (one run, with the ratio). The picture is made by our PNG
// writer into a temporary folder.

#include <benchmark/benchmark.h>

#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/graphics/image/ImageDecoders.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/graphics/image/ImageWriter.h"
#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "libpng_support.h"
#include "peer_support.h"

namespace {

// Times two decodes of one picture, which a fixture paints, saves as PNG, reads back and packs
// into an archive. The fixture then installs its own archive as the shared pak interface, so that
// the loader can find the picture by name, while libpng gets the bytes that were read back. Both
// sides therefore decode identical PNG data, and the fixture has to exist before the first load
// and outlive the last.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
const char* const kName = "pics/scene.png";

// A painted-looking scene: smooth gradients, a few hard edges and some
// grain, with a soft alpha border.
void Paint(ImageLib::Image& picture)
{
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Unsigned overflow wraps, so the fixed seed gives the same grain in every run; bits
            // 16 to 18 yield 0 to 7.
            seed = seed * 214013u + 2531011u;
            const int grain = static_cast<int>(seed >> 16 & 7);
            // The mask keeps red in its byte: at x = 1023 the gradient is 254, and grain 7 makes
            // 261, which wraps to 5 instead of spilling into alpha. Green peaks at 207 and blue at
            // 248, so they need no mask.
            const int r = (x * 255 / kWidth + grain) & 255;
            const int g = ((y / 64) % 2 ? 200 : 60) + grain;
            const int b = ((x + y) / 8 % 32) * 8;
            const int edge = std::min(std::min(x, kWidth - 1 - x), std::min(y, kHeight - 1 - y));
            // Alpha climbs by 8 a pixel from the border: 0 at the edge, 248 at distance 31, then
            // 255 from 32 on.
            const int a = edge < 32 ? edge * 8 : 255;
            picture.Bits()[static_cast<std::size_t>(y) * kWidth + x] =
                static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
                static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
        }
    }
}

class BenchData {
public:
    BenchData()
    {
        mFolder = std::filesystem::temp_directory_path() / ("image_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
        ImageLib::Image picture;
        if (!picture.Allocate(kWidth, kHeight))
            throw std::runtime_error("no memory for the picture");
        Paint(picture);
        const std::string png = (mFolder / "scene.png").string();
        if (!ImageLib::WritePngFile(png, picture))
            throw std::runtime_error("the picture could not be written");
        std::ifstream in(png, std::ios::binary);
        mBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

        Kiln::PakWriter writer;
        writer.AddFile(kName, std::string(mBytes.begin(), mBytes.end()));
        const std::string pak = (mFolder / "data.pak").string();
        if (!writer.Write(pak) || !mPak.MountArchive(pak))
            throw std::runtime_error("the archive could not be made");
        // Comes last, so a throw above leaves the previous interface installed. The address of a
        // member is handed out, so this object must stay where it is.
        mBefore = Kiln::SetSharedPakInterface(&mPak);
    }
    ~BenchData()
    {
        // The old interface goes back before mPak is destroyed. The error_code overload below
        // keeps a failed removal from throwing out of the destructor.
        Kiln::SetSharedPakInterface(mBefore);
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }

    std::filesystem::path mFolder;
    std::vector<std::uint8_t> mBytes;
    PakInterface mPak;
    PakInterface* mBefore = nullptr;
};

BenchData& Data()
{
    // Built on the first call and shared by both benchmark arguments; the benchmark asks for it
    // before the comparison starts, which keeps the setup out of the timing.
    static BenchData data;
    return data;
}

void BM_LoadPngFromPak_vs_LibpngFromMemory(benchmark::State& state)
{
    BenchData& data = Data();
    bench::run_against_peer(state, {
                                       [&] {
                                           auto image = ImageLib::LoadImageFile(kName, state.range(0) != 0);
                                           if (!image)
                                               throw std::runtime_error("the picture did not load");
                                           benchmark::DoNotOptimize(image->Bits());
                                       },
                                       [&] {
                                           auto pixels = bench::DecodeWithLibpng(data.mBytes);
                                           if (!pixels)
                                               throw std::runtime_error("libpng failed");
                                           benchmark::DoNotOptimize(pixels.get());
                                       },
                                       nullptr,
                                   });
    // Counts decoded pixels, not PNG bytes: 1024 * 768 * 4 = 3145728 per iteration.
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
    state.SetLabel(state.range(0) ? "alpha picture looked for" : "picture only");
}
BENCHMARK(BM_LoadPngFromPak_vs_LibpngFromMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
