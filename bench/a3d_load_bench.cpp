// Loading a set of animations that share their textures from a pak archive,
// with the texture cache (the set is kept while it loads, so a texture is
// decoded once) against without it (the cache emptied before every
// animation, so each one decodes its textures again).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "A3dFixtureWriter.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/graphics/image/ImageWriter.h"
#include "framework/graphics/video/VideoImage.h"
#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "peer_support.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationLoader.h"

namespace {

using namespace talvo::kiln::a3d;

// Builds a pak archive of small animations and noise textures in a temporary folder, then times
// loading the whole set with the texture cache kept or emptied. Archive's constructor writes and
// mounts the pak and makes it the shared pak interface; PictureLoader turns picture files into
// images for the animation loader. The 16 animations make 96 texture references to only 8 files,
// which is the repetition the cache can save. Both timed lambdas append to one vector of loaded
// animations, and the third lambda empties that vector and the cache.
constexpr int animations = 16;
constexpr int objects_per_animation = 6;
constexpr int textures = 8;
constexpr int texture_size = 128;

// Decodes the pictures through the archives.
class PictureLoader : public AnimationLoaderBase {
public:
    // The decoded picture is freed on return, so its pixels are copied into an image of the same
    // size. A null result means the file could not be decoded.
    std::shared_ptr<Kiln::Image> load_image(const std::string& path) override
    {
        std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(path, false);
        if (!picture)
            return nullptr;
        auto image = std::make_shared<Kiln::MemoryImage>();
        image->Create(picture->mWidth, picture->mHeight);
        std::memcpy(image->GetBits(), picture->Bits(), sizeof(std::uint32_t) * picture->mWidth * picture->mHeight);
        return image;
    }
};

// Owns the folder, the mounted pak and the swap of the shared interface. The destructor puts the
// earlier interface back before pak_ is destroyed, then deletes the folder.
class Archive {
public:
    Archive()
    {
        folder_ = std::filesystem::temp_directory_path() / ("a3d_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        Kiln::PakWriter writer;
        for (int t = 0; t < textures; ++t) {
            ImageLib::Image picture;
            picture.Allocate(texture_size, texture_size);
            std::uint32_t seed = 77u + static_cast<std::uint32_t>(t);
            for (int i = 0; i < texture_size * texture_size; ++i) {
                seed = seed * 214013u + 2531011u;
                // The shift leaves the top byte zero, free for the opaque alpha. The first seed of
                // texture 0 becomes 19010012, which gives the pixel 0xFF012211.
                picture.Bits()[i] = 0xFF000000u | (seed >> 8);
            }
            const std::string file = (folder_ / ("t" + std::to_string(t) + ".png")).string();
            ImageLib::WritePngFile(file, picture);
            writer.AddDiskFile("anim/tex" + std::to_string(t) + ".png", file);
        }
        for (int a = 0; a < animations; ++a) {
            Animation animation;
            for (int o = 0; o < objects_per_animation; ++o) {
                auto object = std::make_shared<Object>();
                object->mesh.vertices = {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0}};
                object->mesh.indices = {0, 1, 2};
                // Neighbouring animations overlap: a = 5 uses textures 5, 6, 7, 0, 1 and 2. With
                // six objects and eight textures there is no repeat inside one animation.
                object->material.map.file_name = "tex" + std::to_string((a + o) % textures) + ".png";
                animation.objects.push_back(object);
            }
            const std::string name = "anim/a" + std::to_string(a) + ".a3d";
            writer.AddFile(name, a3d_fixture::write_a3d(animation));
            names.push_back(name);
        }
        // The archive is mounted only if the write succeeded. A failure is just printed here; the
        // texture count in the benchmark is what stops the run.
        if (!writer.Write((folder_ / "bench.pak").string()) || !pak_.MountArchive((folder_ / "bench.pak").string()))
            std::fprintf(stderr, "archive: %s\n", writer.GetError().c_str());
        previous_ = Kiln::SetSharedPakInterface(&pak_);
    }
    ~Archive()
    {
        Kiln::SetSharedPakInterface(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::vector<std::string> names;

private:
    std::filesystem::path folder_;
    PakInterface pak_;
    PakInterface* previous_ = nullptr;
};

void BM_LoadSharedTextures(benchmark::State& state)
{
    // Static, so repeated calls of this function by the benchmark library reuse one archive.
    static Archive archive;
    PictureLoader loader;
    int loaded = 0;
    if (auto first = load_animation(archive.names[0], report_nothing, loader))
        for (const auto& object : first->objects)
            loaded += object->material.map.texture != nullptr;
    // The trial load must give a texture to all six objects; otherwise the timings would cover
    // loads that decode nothing.
    if (loaded != objects_per_animation) {
        state.SkipWithError("textures did not load from the archive");
        return;
    }
    texture_cache().clear();
    std::vector<std::shared_ptr<Animation>> set;
    bench::run_against_peer(state, {[&] {
                                        for (const std::string& name : archive.names)
                                            set.push_back(load_animation(name, report_nothing, loader));
                                        benchmark::DoNotOptimize(set.data());
                                    },
                                    [&] {
                                        for (const std::string& name : archive.names) {
                                            // Clearing here makes this animation decode its six
                                            // textures again, although set still holds the
                                            // animations loaded before it.
                                            texture_cache().clear();
                                            set.push_back(load_animation(name, report_nothing, loader));
                                        }
                                        benchmark::DoNotOptimize(set.data());
                                    },
                                    [&] {
                                        set.clear();
                                        texture_cache().clear();
                                    }});
    set.clear();
    texture_cache().clear();
    state.counters["animations"] = animations;
}
BENCHMARK(BM_LoadSharedTextures)->Unit(benchmark::kMillisecond);

} // namespace
