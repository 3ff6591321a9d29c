// Reads the layer manifest the build writes (a "root <dir>" line, one
// "library <name> <rank> <dir>..." line per library, one "header <library>
// <include name>" line per header) and checks the tree against the layers:
// - each library lies in one top-level folder, and each top-level folder
//   holds one contiguous band of ranks, so the folders stack as the layers;
// - no source or header of a library includes a header of a library of a
//   higher rank, or one under a top-level folder above its own.
// Exit code 0 when clean, 1 on a violation, 2 on a bad manifest.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Library {
    std::string name;
    int rank = 0;
    std::vector<fs::path> dirs;
    std::string folder; // its top-level folder
};

// The ranks a top-level folder holds.
struct Band {
    int lowest = 0;
    int highest = 0;
};

// The first component of a relative path, or "" for one outside the root.
std::string TopFolder(const fs::path& relative)
{
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return relative.begin()->string();
}

bool IsSourceFile(const fs::path& path)
{
    const std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".c" || ext == ".h" || ext == ".inc";
}

// The quoted include names of a file, with their line numbers.
std::vector<std::pair<int, std::string>> QuotedIncludes(const fs::path& file)
{
    std::vector<std::pair<int, std::string>> found;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#')
            continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0)
            continue;
        const std::size_t open = line.find('"', at + 7);
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos)
            found.emplace_back(number, line.substr(open + 1, close - open - 1));
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: layercheck <layer manifest>\n";
        return 2;
    }
    std::ifstream manifest(argv[1]);
    if (!manifest) {
        std::cerr << "layercheck: cannot read " << argv[1] << "\n";
        return 2;
    }
    std::map<std::string, Library> libraries;
    std::map<std::string, std::string> owners; // include name -> library
    fs::path root;
    std::string line;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "root") {
            std::string dir;
            fields >> dir;
            root = dir;
        } else if (kind == "library") {
            Library library;
            fields >> library.name >> library.rank;
            for (std::string dir; fields >> dir;)
                library.dirs.emplace_back(dir);
            libraries[library.name] = library;
        } else if (kind == "header") {
            std::string library, name;
            fields >> library >> name;
            owners[name] = library;
        } else if (!kind.empty()) {
            std::cerr << "layercheck: bad manifest line: " << line << "\n";
            return 2;
        }
    }
    if (libraries.empty()) {
        std::cerr << "layercheck: the manifest names no library\n";
        return 2;
    }
    if (root.empty()) {
        std::cerr << "layercheck: the manifest names no root\n";
        return 2;
    }

    int violations = 0;
    std::map<std::string, Band> bands;
    for (auto& [name, library] : libraries) {
        std::set<std::string> folders;
        for (const fs::path& dir : library.dirs)
            folders.insert(TopFolder(dir.lexically_relative(root)));
        if (folders.size() != 1 || folders.begin()->empty()) {
            std::cerr << "layercheck: " << name << " does not lie in one top-level folder\n";
            ++violations;
            continue;
        }
        library.folder = *folders.begin();
        auto [band, added] = bands.try_emplace(library.folder, Band{library.rank, library.rank});
        if (!added) {
            band->second.lowest = std::min(band->second.lowest, library.rank);
            band->second.highest = std::max(band->second.highest, library.rank);
        }
    }
    for (const auto& [name, library] : libraries) {
        for (const auto& [folder, band] : bands) {
            if (!library.folder.empty() && folder != library.folder && band.lowest < library.rank &&
                library.rank < band.highest) {
                std::cerr << "layercheck: " << name << " (" << library.folder << "/) lies inside the band of " << folder
                          << "/\n";
                ++violations;
            }
        }
    }
    std::size_t files = 0;
    for (const auto& [name, library] : libraries) {
        for (const fs::path& dir : library.dirs) {
            std::error_code error;
            for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
                if (!entry.is_regular_file() || !IsSourceFile(entry.path()))
                    continue;
                ++files;
                for (const auto& [number, include] : QuotedIncludes(entry.path())) {
                    const auto band = bands.find(TopFolder(fs::path(include)));
                    if (band != bands.end() && !library.folder.empty() &&
                        band->second.lowest > bands.at(library.folder).highest) {
                        std::cerr << entry.path().string() << ":" << number << ": " << name << " includes \"" << include
                                  << "\" of the top-level folder " << band->first << "/, above " << library.folder << "/\n";
                        ++violations;
                        continue;
                    }
                    const auto owner = owners.find(include);
                    if (owner == owners.end())
                        continue;
                    const Library& target = libraries.at(owner->second);
                    if (target.rank > library.rank) {
                        std::cerr << entry.path().string() << ":" << number << ": " << name << " includes \"" << include
                                  << "\" of the higher layer " << target.name << "\n";
                        ++violations;
                    }
                }
            }
        }
    }
    std::cout << "layercheck: " << files << " files in " << libraries.size() << " libraries, " << violations
              << " violations\n";
    return violations == 0 ? 0 : 1;
}
