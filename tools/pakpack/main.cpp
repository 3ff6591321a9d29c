// pakpack: builds and lists pak archives.
//
//   pakpack [-k KEY] -o ARCHIVE SOURCE...   pack files and folders
//   pakpack [-k KEY] -l ARCHIVE             list an archive's files
//
// A folder's files are stored under their paths below the folder; a file is
// stored under its own name. KEY is the archive key (decimal or 0x..). Names
// the archive cannot hold (twins that differ only in case, names holding
// "\", which separates folders in an archive) and what is no regular file or
// folder (a pipe, a socket, a device, a link to one, to nothing or in a loop)
// or cannot be read end it with status 1, the message saying what each is;
// it never waits on such a file.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "platform/posix/file.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: pakpack [-k KEY] -o ARCHIVE SOURCE...\n"
                         "       pakpack [-k KEY] -l ARCHIVE\n");
    return 2;
}

bool ParseKey(const char* text, std::uint8_t& key)
{
    std::string_view s(text);
    int base = 10;
    if (s.starts_with("0x") || s.starts_with("0X")) {
        s.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (error != std::errc() || end != s.data() + s.size() || value > 255 || s.empty())
        return false;
    key = static_cast<std::uint8_t>(value);
    return true;
}

int List(const std::string& archive, std::uint8_t key)
{
    PakInterface pak;
    pak.SetArchiveKey(key);
    if (!pak.MountArchive(archive)) {
        std::fprintf(stderr, "pakpack: cannot mount %s\n", archive.c_str());
        return 1;
    }
    for (const auto& [name, entry] : pak.GetDirectory()) {
        if (entry.mStart == 0)
            continue; // the archive itself
        std::printf("%10d  %s\n", entry.mSize, entry.mName.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::uint8_t key = kPakDefaultKey;
    std::string output;
    std::string list;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-k" && i + 1 < argc) {
            if (!ParseKey(argv[++i], key)) {
                std::fprintf(stderr, "pakpack: bad key %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "-l" && i + 1 < argc) {
            list = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            sources.push_back(arg);
        }
    }
    if (!list.empty())
        return output.empty() && sources.empty() ? List(list, key) : Usage();
    if (output.empty() || sources.empty())
        return Usage();

    Kiln::PakWriter writer(key);
    for (const std::string& source : sources) {
        const bool ok = platform::is_folder(platform::resolve_path(source).c_str()) ? writer.AddFolder(source)
                                                                                    : writer.AddDiskFileUnderItsName(source);
        if (!ok) {
            std::fprintf(stderr, "pakpack: %s\n", writer.GetError().c_str());
            return 1;
        }
    }
    if (!writer.Write(output)) {
        std::fprintf(stderr, "pakpack: %s\n", writer.GetError().c_str());
        return 1;
    }
    std::printf("%s: %zu files\n", output.c_str(), writer.GetFileCount());
    return 0;
}
