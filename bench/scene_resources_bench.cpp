// Loading a scene folder of 300 small PNG pictures step by step through the
// scene's resource set (walking the folder, registering, one picture per
// step through the picture loader), against decoding the same files with
// libpng directly into BGRA rows (one run, with the ratio). The pictures
// are made by our PNG writer into a temporary working folder.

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

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/graphics/image/ImageWriter.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "libpng_support.h"
#include "peer_support.h"
#include "studio/kiln/Paths.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;

// The same number drives the writing of the pictures, the check after loading and the items count,
// so it can be changed here alone.
constexpr int kPictures = 300;
// One picture is 96 x 96, which is 9216 pixels or 36864 bytes once decoded.
constexpr int kSide = 96;

// Decodes with the program's picture loader into a memory image.
class DecodingLoader : public kv::KVResourcesLoader {
protected:
    // Fills in the record's image from the file at its path. A picture that cannot be read raises
    // an exception, so a broken run stops instead of timing less work.
    void load_plain_image(ResourceData& record) override
    {
        std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(record.path, true);
        if (!picture)
            throw std::runtime_error("a picture did not load: " + record.path);
        auto image = std::make_shared<Kiln::MemoryImage>();
        image->Create(picture->mWidth, picture->mHeight);
        // The copy takes both pictures as rows without gaps, four bytes to a pixel. The cast comes
        // first so that the product is formed in std::size_t rather than in int.
        std::memcpy(image->GetBits(), picture->Bits(), std::size_t(picture->mWidth) * picture->mHeight * 4);
        record.image = std::move(image);
    }
};

// Replaces the loader the resource set works with; the rest of the set's behaviour is inherited
// unchanged.
class BenchResources : public kv::SceneResourcesObject {
protected:
    std::shared_ptr<kv::KVResourcesLoader> create_loader() override { return std::make_shared<DecodingLoader>(); }
};

// Owns the picture folder for the length of the program. Building it also moves the process into
// that folder, and destroying it moves the process back and removes the folder.
class BenchData {
public:
    BenchData()
    {
        // The process number in the name keeps two runs at the same time out of each other's
        // folder.
        mFolder = std::filesystem::temp_directory_path() / ("scene_resources_bench_" + std::to_string(::getpid()));
        const std::filesystem::path scene = mFolder / "data/objects/hall";
        std::filesystem::create_directories(scene);
        ImageLib::Image picture;
        if (!picture.Allocate(kSide, kSide))
            throw std::runtime_error("no memory for the picture");
        // The seed is fixed, so the pictures are the same in each run. It carries on from one
        // picture to the next, so the noise differs between pictures.
        std::uint32_t seed = 777;
        for (int i = 0; i < kPictures; ++i) {
            for (int p = 0; p < kSide * kSide; ++p) {
                seed = seed * 214013u + 2531011u;
                // Opaque alpha, then red from the row and the picture number, six bits of noise in
                // green, and the column in blue. For picture 7, pixel 100 is row 1, column 4: red
                // is 9 and blue is 4. The noise keeps the files from shrinking to almost nothing,
                // which would leave the decoders little to do.
                picture.Bits()[p] = 0xFF000000u | ((p / kSide * 2 + i) & 255) << 16 | (seed >> 16 & 0x3F) << 8 | (p % kSide);
            }
            const std::string path = (scene / ("object_" + std::to_string(i) + ".png")).string();
            if (!ImageLib::WritePngFile(path, picture))
                throw std::runtime_error("a picture could not be written");
            std::ifstream in(path, std::ios::binary);
            mFiles.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            mPaths.push_back(path);
        }
        // The old folder has to be noted before the change, since the destructor returns to it.
        // The scene is later asked for by the bare name "hall", so its data folder must be found
        // from the working folder.
        mBefore = std::filesystem::current_path();
        std::filesystem::current_path(mFolder);
        talvo::kiln::set_language("en");
    }
    ~BenchData()
    {
        // The process leaves the folder before it is deleted.
        std::filesystem::current_path(mBefore);
        std::error_code error;
        // The form with an error code reports a failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(mFolder, error);
    }

    std::filesystem::path mFolder;
    std::filesystem::path mBefore;
    std::vector<std::string> mPaths;
    std::vector<std::vector<std::uint8_t>> mFiles;
};

BenchData& Data()
{
    // Built at the first call and destroyed at program exit. The benchmark makes that call before
    // its comparison starts, so writing 300 pictures is not part of the timing.
    static BenchData data;
    return data;
}

// The peer reads each file whole and decodes it, as a loader of its own would.
std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The braces choose the vector's iterator range constructor, because a stream iterator does
    // not convert to a byte. A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_SceneFolderStepByStep_vs_Libpng(benchmark::State& state)
{
    BenchData& data = Data();
    bench::run_against_peer(state, {
                                       [&] {
                                           // A new set for each run, so no picture is left from
                                           // the run before. Its destruction at the end of the
                                           // callable is part of the run.
                                           BenchResources resources;
                                           resources.prepare_load("hall");
                                           // The step function returns true while there is more to
                                           // do, so the empty body drives the loading to its end.
                                           while (resources.load_step()) {
                                           }
                                           // Checks the count and one picture by name, so that a
                                           // folder that was not found cannot pass as a very fast
                                           // load.
                                           if (resources.loaded_count() != kPictures || !resources.image("object_7"))
                                               throw std::runtime_error("the scene did not load");
                                           benchmark::DoNotOptimize(resources.image("object_0").get());
                                       },
                                       [&] {
                                           for (const std::string& path : data.mPaths) {
                                               auto pixels = bench::DecodeWithLibpng(ReadFile(path));
                                               if (!pixels)
                                                   throw std::runtime_error("libpng failed");
                                               benchmark::DoNotOptimize(pixels.get());
                                           }
                                       },
                                       nullptr,
                                   });
    // Counts pictures rather than scenes, so the rate reads as pictures per second.
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_SceneFolderStepByStep_vs_Libpng)->Unit(benchmark::kMillisecond);

} // namespace
