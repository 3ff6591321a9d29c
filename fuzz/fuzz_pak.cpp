// Pak archives: mount one, then open and read every entry through the pak
// layer, with the calls the content loaders make.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/pak/PakArchive.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"

namespace fuzz_pak {

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_pak)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

// The input is the archive before scrambling (the seeds are kept the same
// way), so that mutations act on the fields themselves.
extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_pak)(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> scrambled(data, data + size);
    for (std::uint8_t& byte : scrambled)
        byte ^= kPakDefaultKey;
    const std::string path = fuzz::write_scratch_file("input.pak", scrambled.data(), scrambled.size());

    PakInterface pak;
    std::string damage;
    const bool mounted = pak.MountArchive(path, damage);
    // The file is there: a refusal always says why, a mount never does.
    if (mounted != damage.empty())
        std::abort();
    if (!mounted)
        return 0;
    // A second mount of the same archive replaces every entry.
    pak.MountArchive(path);

    std::vector<std::string> names;
    for (const auto& [key, entry] : pak.GetDirectory())
        names.push_back(entry.mName);
    char chunk[4096];
    for (const std::string& name : names) {
        pak.Exists(name);
        pak.ExistsAnyExtension(name);
        PakFile* file = pak.Open(name, "rb");
        if (!file)
            continue;
        while (pak.Read(chunk, 1, sizeof chunk, file) > 0) {
        }
        pak.Seek(file, 0, 2);
        pak.Tell(file);
        pak.Seek(file, -3, 1);
        pak.Seek(file, 0, 0);
        while (pak.GetLine(chunk, sizeof chunk, file)) {
        }
        pak.Seek(file, 0, 0);
        for (int i = 0; i < 64 && !pak.AtEnd(file); ++i) {
            const int c = pak.GetChar(file);
            if (i == 1)
                pak.UngetChar(c, file);
            pak.GetWideChar(file);
        }
        pak.Close(file);
    }

    PakFindData found;
    if (PakFindHandle* find = pak.FindFirst("*", &found)) {
        while (pak.FindNext(find, &found)) {
        }
        pak.CloseFind(find);
    }
    return 0;
}

} // namespace fuzz_pak
