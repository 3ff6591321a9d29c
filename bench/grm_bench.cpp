// Loading a level's pictures through the group resource manager: 300 small
// TGA pictures from a pak archive, queued with load_now and decoded by four
// loader threads, against the same pictures loaded one after another on the
// calling thread. Both run in every iteration of one run; "ratio" is the
// threaded time divided by the serial one (below 1: the threads are faster).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "framework/graphics/image/ImageDecoders.h"
#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "resources/GroupResourceManager.h"
#include "tv/Log.h"

namespace {

constexpr int kPictureCount = 300;
constexpr int kSide = 64;
constexpr const char* kType = "bench::picture";

// An uncompressed 32-bit TGA picture of noise.
std::string MakeTga(std::uint32_t seed)
{
    std::string bytes(18, '\0');
    bytes[2] = 2; // true colour
    bytes[12] = static_cast<char>(kSide & 0xFF);
    bytes[13] = static_cast<char>(kSide >> 8);
    bytes[14] = static_cast<char>(kSide & 0xFF);
    bytes[15] = static_cast<char>(kSide >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28; // top-left origin, 8 alpha bits
    for (int i = 0; i < kSide * kSide * 4; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes.push_back(static_cast<char>(seed >> 24));
    }
    return bytes;
}

class Picture : public talvo::resources::Resource {
public:
    Picture(const std::string& path, const std::string& options, std::unique_ptr<ImageLib::Image> image)
        : Resource(path, options), mImage(std::move(image))
    {
    }
    std::uint32_t size() const override
    {
        return mImage ? static_cast<std::uint32_t>(mImage->mWidth * mImage->mHeight * 4) : 0;
    }
    bool is_empty() const override { return !mImage; }

private:
    std::unique_ptr<ImageLib::Image> mImage;
};

class PictureLoader : public talvo::resources::ResourceLoader {
public:
    std::shared_ptr<talvo::resources::Resource> load(const std::string& path, const std::string& options) override
    {
        return std::make_shared<Picture>(path, options, ImageLib::DecodeTgaFile(path));
    }
};

// The archive of pictures, mounted for the whole run.
class BenchData {
public:
    BenchData()
    {
        talvo::log_init();
        mFolder = std::filesystem::temp_directory_path() / ("grm_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
        Kiln::PakWriter writer;
        for (int i = 0; i < kPictureCount; ++i) {
            mNames.push_back("data/level/picture" + std::to_string(i) + ".tga");
            if (!writer.AddFile(mNames.back(), MakeTga(static_cast<std::uint32_t>(i) + 1)))
                throw std::runtime_error(writer.GetError());
        }
        const std::string archive = (mFolder / "level.pak").string();
        if (!writer.Write(archive) || !mPak.MountArchive(archive))
            throw std::runtime_error("cannot make the archive");
        mPrevious = Kiln::SetSharedPakInterface(&mPak);
    }
    ~BenchData()
    {
        Kiln::SetSharedPakInterface(mPrevious);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    const std::vector<std::string>& Names() const { return mNames; }

    std::unique_ptr<talvo::resources::GroupResourceManager> Manager(int loaders) const
    {
        auto grm = std::make_unique<talvo::resources::GroupResourceManager>();
        grm->register_loader(kType, std::make_shared<PictureLoader>());
        grm->set_loader_count(loaders);
        grm->start("", "", 1);
        for (const std::string& name : mNames)
            grm->get_group("level")->add_resource(kType, name, "");
        return grm;
    }

private:
    std::filesystem::path mFolder;
    PakInterface mPak;
    PakInterface* mPrevious = nullptr;
    std::vector<std::string> mNames;
};

const BenchData& Data()
{
    static BenchData data;
    return data;
}

void BM_LoadLevelPictures(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    const BenchData& data = Data();
    clock::duration threaded_total{}, serial_total{};
    for (auto _ : state) {
        state.PauseTiming();
        auto threaded = data.Manager(4);
        threaded->wait("level");
        state.ResumeTiming();

        const auto t0 = clock::now();
        threaded->load_now(nullptr);
        while (!threaded->is_idle())
            std::this_thread::yield();
        threaded_total += clock::now() - t0;

        state.PauseTiming();
        if (threaded->cached_count() != data.Names().size())
            state.SkipWithError("the loader threads missed pictures");
        threaded.reset();
        auto serial = data.Manager(0);
        const auto t1 = clock::now();
        for (const std::string& name : data.Names())
            benchmark::DoNotOptimize(serial->load(kType, name, ""));
        serial_total += clock::now() - t1;
        serial.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["serial_us"] = std::chrono::duration<double, std::micro>(serial_total).count() / n;
    state.counters["ratio"] = double(threaded_total.count()) / double(serial_total.count());
    state.SetItemsProcessed(state.iterations() * kPictureCount);
}
BENCHMARK(BM_LoadLevelPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
