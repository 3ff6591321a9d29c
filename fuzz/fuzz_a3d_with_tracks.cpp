// An ".a3d" animation loaded with its ".snd" track list through the real
// loader, beside files its names may find, in an archive and on the disk:
// the load ends (no name read from the files makes the search for a
// track's numbered sounds go on without end) and reads nothing outside.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "a3d_fuzz_inputs.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "platform/posix/file.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationLoader.h"
#include "studio/a3d/Registry.h"
#include "studio/a3d/TrackSounds.h"
#include "studio/kiln/ResourceSound.h"

namespace fuzz_a3d_with_tracks {
namespace {

namespace fs = std::filesystem;
using namespace talvo::kiln::a3d;

constexpr std::size_t max_beside = 4;
constexpr std::size_t max_name = 96;

// One picture for every name; films and files are looked for as the
// program does.
class Loader : public AnimationLoaderBase {
public:
    std::shared_ptr<Kiln::Image> load_image(const std::string&) override
    {
        static const std::shared_ptr<Kiln::MemoryImage> picture = [] {
            auto image = std::make_shared<Kiln::MemoryImage>();
            image->Create(2, 2);
            return image;
        }();
        return picture;
    }
};

// A name the harness can make a file of: relative, inside the folder.
bool Usable(const std::string& name)
{
    return !name.empty() && name.size() <= max_name && platform::is_path_text(name) && name[0] != '/' &&
           name.find("..") == std::string::npos;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_a3d_with_tracks)(int*, char***)
{
    fuzz::quiet_log();
    register_animation_classes();
    // The files are named relative to the scratch folder, as content is to
    // the program's folder, so that archive entries can hold them.
    if (::chdir(fuzz::scratch_folder().c_str()) != 0)
        throw std::runtime_error("cannot enter the scratch folder");
    set_track_sound_finder([](const std::string&) { return std::make_shared<talvo::kiln::Sound>(1); });
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_a3d_with_tracks)(const std::uint8_t* data, std::size_t size)
{
    const fuzz::A3dWithTracks parts = fuzz::split_a3d_with_tracks(std::string(reinterpret_cast<const char*>(data), size));
    std::error_code ignored;
    fs::remove_all("anim", ignored);
    fs::remove("beside.pak", ignored);
    WriteFile("anim/anim.a3d", parts.a3d);
    WriteFile("anim/anim.snd", parts.snd);

    Kiln::PakWriter writer;
    bool archived = false;
    for (std::size_t i = 0; i < parts.beside.size() && i < max_beside; ++i) {
        const bool in_archive = parts.beside[i].starts_with("@");
        const std::string name = parts.beside[i].substr(in_archive ? 1 : 0);
        if (!Usable(name))
            continue;
        if (in_archive) {
            archived = writer.AddFile("anim/" + name, "") || archived;
        } else if (name.back() == '/') {
            fs::create_directories("anim/" + name, ignored);
        } else {
            WriteFile("anim/" + name, "");
        }
    }

    PakInterface archives;
    if (archived && writer.Write("beside.pak"))
        archives.MountArchive("beside.pak");
    PakInterface* const before = Kiln::SetSharedPakInterface(&archives);
    {
        Loader loader;
        std::shared_ptr<Animation> animation = load_animation("anim/anim.a3d", report_nothing, loader);
        if (animation)
            for (const auto& track : animation->sounds)
                if (track && track->sound_ids.size() > 257)
                    __builtin_trap(); // more sounds than a track may have
    }
    texture_cache().clear();
    Kiln::SetSharedPakInterface(before);
    return 0;
}

} // namespace fuzz_a3d_with_tracks
