// Loading a level's pictures through the group resource manager: 300 small
// GIF pictures (128 x 128) from a pak archive, queued with load_now and decoded by four
// loader threads, against the same pictures loaded one after another on the
// calling thread. Both run in every iteration of one run; "ratio" is the
// threaded time divided by the serial one (below 1: the threads are faster).

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/image/ImageDecoders.h"
#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "resources/GroupResourceManager.h"
#include "talvo/Log.h"

namespace {

constexpr int kPictureCount = 300;
constexpr int kSide = 128;
constexpr const char* kType = "bench::picture";

// A GIF picture of palette noise, written by a small encoder of our own: 8-bit
// codes sent as literals, with a clear code before the table would need
// 10-bit codes. The decoder still runs its whole LZW table for each pixel.
class GifWriter {
public:
    std::string Write(std::uint32_t seed)
    {
        mBytes = "GIF89a";
        Word(kSide);
        Word(kSide);
        mBytes += static_cast<char>(0xF7); // global table of 256 colours
        mBytes += '\0';
        mBytes += '\0';
        for (int i = 0; i < 256; ++i) {
            mBytes += static_cast<char>(i);
            mBytes += static_cast<char>(255 - i);
            mBytes += static_cast<char>(i * 7);
        }
        mBytes += ',';
        Word(0);
        Word(0);
        Word(kSide);
        Word(kSide);
        mBytes += '\0';
        mBytes += static_cast<char>(8); // minimum code size

        mData.clear();
        mBits = 0;
        mBitCount = 0;
        Code(kClear);
        int sinceClear = 0;
        for (int i = 0; i < kSide * kSide; ++i) {
            if (sinceClear == 250) {
                Code(kClear);
                sinceClear = 0;
            }
            seed = seed * 1664525u + 1013904223u;
            Code(static_cast<int>(seed >> 24));
            ++sinceClear;
        }
        Code(kEnd);
        if (mBitCount > 0)
            mData += static_cast<char>(mBits & 0xFF);
        for (std::size_t at = 0; at < mData.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, mData.size() - at);
            mBytes += static_cast<char>(n);
            mBytes.append(mData, at, n);
        }
        mBytes += '\0';
        mBytes += ';';
        return mBytes;
    }

private:
    static constexpr int kClear = 256;
    static constexpr int kEnd = 257;

    void Word(int v)
    {
        mBytes += static_cast<char>(v & 0xFF);
        mBytes += static_cast<char>(v >> 8);
    }
    void Code(int code)
    {
        mBits |= static_cast<std::uint32_t>(code) << mBitCount;
        mBitCount += 9;
        while (mBitCount >= 8) {
            mData += static_cast<char>(mBits & 0xFF);
            mBits >>= 8;
            mBitCount -= 8;
        }
    }

    std::string mBytes;
    std::string mData;
    std::uint32_t mBits = 0;
    int mBitCount = 0;
};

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
        return std::make_shared<Picture>(path, options, ImageLib::DecodeGifFile(path));
    }
};

// The archive of pictures, mounted for the whole run.
class BenchData {
public:
    BenchData()
    {
        talvo::log_init();
        // Every iteration starts new loader threads, and the C library hands
        // the memory of a finished thread's arena back to the system; the
        // next iteration would then pay first-touch page faults that the
        // program's long-lived loader threads never see. Keep freed memory.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mFolder = std::filesystem::temp_directory_path() / ("grm_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
        Kiln::PakWriter writer;
        for (int i = 0; i < kPictureCount; ++i) {
            mNames.push_back("data/level/picture" + std::to_string(i) + ".gif");
            if (!writer.AddFile(mNames.back(), GifWriter().Write(static_cast<std::uint32_t>(i) + 1)))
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

std::string Key(const std::string& name) { return talvo::resources::ResourceDesc::make_key(kType, name, ""); }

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
        // A loading screen asks once a frame; asking without pause would keep
        // the loaders waiting for the locks it takes.
        while (!threaded->is_idle())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        threaded_total += clock::now() - t0;

        state.PauseTiming();
        if (threaded->cached_count() != data.Names().size() || !threaded->find_loaded(Key(data.Names()[0])) ||
            threaded->find_loaded(Key(data.Names()[0]))->is_empty())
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
