/*
 * Searches a content folder through the pak archives and the disk and turns what it finds into a
 * flat list of descriptions. walk clears the list and starts walk_folder, which calls itself for
 * sub-folders, hands folders of animations to walk_a3d_folder and an accepted resource list to
 * read_resource_list, and appends the rest itself. Names are lower-cased before they are tested or
 * stored, and the static tests rely on that. The language variant runs a second plain walker and
 * appends just the names the first walk lacked.
 */
#include "game/logic/ResourcesWalker.h"

#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakFileAccess.h"
#include "game/logic/PropertyPaths.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/XmlDocument.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"
#include "talvo/Text.h"

namespace talvo::kiln_game {

namespace {

constexpr std::uint32_t hidden_file_attribute = 2;
constexpr const char* resource_list_name = "common.xml";

struct Entry {
    std::string name; // as the search gives it
    bool folder = false;
};

// The visible entries of a search, each name once (the archives and the
// disk may both hold it).
std::vector<Entry> find_entries(const std::string& pattern)
{
    std::vector<Entry> entries;
    std::set<std::string> seen;
    PakFindData data;
    PakFindHandle* handle = Kiln::FindFirstPakOrDisk(pattern, data);
    if (!handle)
        return entries;
    // The first search call already fills data, hence the do-while; continue jumps to the
    // condition, so a skipped entry still advances the search.
    do {
        // Tested before the name is noted, so a hidden copy does not shut out a visible one of the
        // same name.
        if (data.dwFileAttributes & hidden_file_attribute)
            continue;
        if (!seen.insert(ResourcesWalker::to_lower(data.cFileName)).second)
            continue;
        entries.push_back({data.cFileName, (data.dwFileAttributes & kPakFileAttributeDirectory) != 0});
    } while (Kiln::FindNextPakOrDisk(handle, data));
    Kiln::CloseFindPakOrDisk(handle);
    return entries;
}

bool anything_matches(const std::string& pattern)
{
    PakFindData data;
    PakFindHandle* handle = Kiln::FindFirstPakOrDisk(pattern, data);
    if (!handle)
        return false;
    Kiln::CloseFindPakOrDisk(handle);
    return true;
}

std::string folder_of(const std::string& root, const std::string& sub) { return sub.empty() ? root : root + "/" + sub; }

// The part of the file name from its last "." on; empty without one.
std::string extension_of(const std::string& name)
{
    const std::size_t separator = name.find_last_of("\\/");
    const std::size_t dot = name.rfind('.');
    // A dot in a folder's name does not count: "ui.v2/button" has its last dot at 2 and its
    // separator at 5, so the result is empty.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return {};
    return name.substr(dot);
}

std::string without_extension(const std::string& path) { return path.substr(0, path.size() - extension_of(path).size()); }

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string narrow_lower(const std::wstring& text)
{
    // The whole text: a NUL inside must not cut the name.
    std::string narrow;
    to_narrow(text.data(), text.size(), narrow, CP_ACP);
    return ResourcesWalker::to_lower(std::move(narrow));
}

} // namespace

ResourcesWalker::ResourcesWalker(const std::string& folder) : root_(to_lower(folder)) {}

ResourcesWalker::~ResourcesWalker() = default;

void ResourcesWalker::walk(const std::string& sub_folder, const std::string& exclude_list, const std::string& pattern)
{
    descriptions_.clear();
    std::vector<std::string> excludes;
    kiln::split_list(excludes, exclude_list);
    // Set before the walk starts, because holds_objects compares folders with it; the root counts
    // as depth 0.
    start_ = to_lower(sub_folder);
    walk_folder(root_, start_, pattern, excludes, 0);
}

bool ResourcesWalker::holds_objects(const std::string& sub) const
{
    if (sub == start_)
        return true;
    const std::string sub_scenes =
        start_.empty() ? kv_engine::sub_scenes_folder() : start_ + "/" + kv_engine::sub_scenes_folder();
    if (!sub.starts_with(sub_scenes))
        return false;
    if (sub.size() == sub_scenes.size())
        return true;
    // With start_ "level", "level/sub_scenes/attic" passes; "level/sub_scenes2" fails on the
    // character after the prefix and "level/sub_scenes/attic/props" on its further "/".
    return sub[sub_scenes.size()] == '/' && sub.size() > sub_scenes.size() + 1 &&
           sub.find('/', sub_scenes.size() + 1) == std::string::npos;
}

// The pattern applies to sub-folders as well as files, so a folder it does not match is not
// entered. Files of unknown extension are recorded too, with the type none.
void ResourcesWalker::walk_folder(const std::string& root, const std::string& sub, const std::string& pattern,
                                  const std::vector<std::string>& excludes, int depth)
{
    if (!holds_objects(sub) && walk_a3d_folder(root, sub, excludes))
        return;
    const std::string folder = folder_of(root, sub);
    for (const Entry& entry : find_entries(folder + "/" + pattern)) {
        const std::string name = to_lower(entry.name);
        // Runs before the folder test, so a rejected folder name drops the whole tree below it.
        if (!accept_name(name, excludes) || is_companion(folder, name) || is_font_image(folder, name))
            continue;
        // A folder named as an animation is taken as one, as in a folder of
        // animations, so that its load names it for what it is.
        if (entry.folder && type_of(name) != ResourceDescription::animation) {
            if (depth + 1 > max_depth) {
                if (LogEntry e = log_error.open_entry(); e.stream)
                    *e.stream << "resources below " << folder << "/" << name << " are nested too deep" << std::endl;
                continue;
            }
            walk_folder(root, sub.empty() ? name : sub + "/" + name, pattern, excludes, depth + 1);
        } else if (name == resource_list_name) {
            read_resource_list(root, sub);
        } else {
            // An image's path loses its extension and the others keep theirs: "ok.png" in "ui"
            // below the root "data" becomes the name "ui/ok" with the path "data/ui/ok".
            const std::int32_t type = type_of(name);
            descriptions_.push_back(
                {type, resource_name(sub, name), resource_path(root, sub, name, type != ResourceDescription::image), false});
        }
    }
}

// Ignores the walk's pattern and does not go into sub-folders. Returns true whenever a file
// matches, even when the excludes then reject them all, so such a folder adds nothing and is not
// walked file by file.
bool ResourcesWalker::walk_a3d_folder(const std::string& root, const std::string& sub,
                                      const std::vector<std::string>& excludes)
{
    const std::string pattern = folder_of(root, sub) + "/*.a3d";
    if (!anything_matches(pattern))
        return false;
    for (const Entry& entry : find_entries(pattern)) {
        const std::string name = to_lower(entry.name);
        if (!accept_name(name, excludes))
            continue;
        descriptions_.push_back(
            {ResourceDescription::animation, resource_name(sub, name), resource_path(root, sub, name, true), false});
    }
    return true;
}

// The key of an attribute gives the resource's name, prefixed by the list's folder, while its text
// gives the path without such a prefix: in the folder "menu", ok="ui/button.png" becomes the name
// "menu/ok" with the path "ui/button", if resolving leaves it as it is.
void ResourcesWalker::read_resource_list(const std::string& root, const std::string& sub)
{
    kiln::xml::Document document;
    const std::string list = folder_of(root, sub) + "/" + resource_list_name;
    if (!kiln::xml::load_needed(document, list, "resource list", kiln::xml::Need::line))
        return;
    // Its paths are complete paths from the game's folder: a path that
    // names nothing there names the list once, and one with steps names the
    // file they lead to.
    const auto resolved = [&](std::string& path) {
        std::optional<std::string> file = talvo::resolve_content_name(log_error, "resource list", list, path);
        if (file)
            path = std::move(*file);
        return file.has_value();
    };

    static constexpr std::array<std::pair<const char*, bool>, 2> objects = {
        {{"root/objects", false}, {"root/delay_load_objects", true}}};
    for (const auto& [element, delayed] : objects) {
        const kiln::xml::NodePtr node = kiln::xml::select_node(document.nodes(), element);
        if (!node)
            continue;
        for (const auto& [attribute_name, attribute] : node->attributes) {
            const std::string key = to_lower(attribute_name);
            std::string path = narrow_lower(attribute.text());
            if (!resolved(path))
                continue;
            // Sees the whole path, so a folder named "music" makes an ".ogg" music here, whereas
            // walk_folder passes the bare file name.
            const std::int32_t type = type_of(path);
            if (type == ResourceDescription::image)
                path = without_extension(path);
            descriptions_.push_back({type, resource_name(sub, key), path, delayed});
        }
    }

    static constexpr std::array<std::pair<const char*, bool>, 2> sounds = {
        {{"root/sounds", false}, {"root/delay_load_sounds", true}}};
    static constexpr std::array<const char*, 3> music_extensions = {".wav", ".ogg", ".mp3"};
    for (const auto& [element, delayed] : sounds) {
        const kiln::xml::NodePtr node = kiln::xml::select_node(document.nodes(), element);
        if (!node)
            continue;
        for (const auto& [attribute_name, attribute] : node->attributes) {
            const std::string key = to_lower(attribute_name);
            std::string path = without_extension(narrow_lower(attribute.text()));
            if (!resolved(path))
                continue;
            const bool music = contains(path, "music");
            if (music) {
                bool found = false;
                // The first extension that exists wins: with "music/theme.ogg" and
                // "music/theme.mp3" both there, the path ends in ".ogg".
                for (const char* extension : music_extensions) {
                    if (Kiln::ExistsPakOrDisk(path + extension)) {
                        path += extension;
                        found = true;
                        break;
                    }
                }
                // With no such file the path becomes a ".wav", which is handed to
                // make_placeholder_wav; the description is added either way.
                if (!found) {
                    path += ".wav";
                    kiln::make_placeholder_wav(path);
                }
            }
            descriptions_.push_back(
                {music ? ResourceDescription::music : ResourceDescription::sound, resource_name(sub, key), path, delayed});
        }
    }
}

void report_missing_animation(const std::string& folder, const std::string& file, std::string_view owner)
{
    const std::string stem = without_extension(file);
    // A folder that is empty or absent fails the first test, so the animation itself is named. For
    // "hero.a3d" the last test looks for "hero.*", so a file such as "hero.png" also rules the
    // list out as the only source.
    const bool listed_only = anything_matches(folder + "/*") && !anything_matches(folder + "/*.a3d") &&
                             !anything_matches(folder + "/" + stem + ".*");
    const std::string list = folder + "/" + resource_list_name;
    const bool list_there = Kiln::ExistsPakOrDisk(list);
    // A list that does not parse was named by the walk: its line says why.
    if (listed_only && list_there && talvo::left_out_file_named(list, talvo::FileSense::read))
        return;
    if (!listed_only || list_there) {
        talvo::report_left_out_file(log_error, "3-D animation", folder + "/" + file, talvo::FileSense::read, true, {},
                                    owner);
        return;
    }
    talvo::report_left_out_file(log_error, "resource list", list, talvo::FileSense::read, true, {}, owner);
}

std::string ResourcesWalker::to_lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Expects a lower-case name. Excludes match anywhere in it, so the item "old" also rejects
// "golden.png". "texture_1.png" is rejected and "texture_wood.png" is not, as its ninth character
// is no digit.
bool ResourcesWalker::accept_name(const std::string& name, const std::vector<std::string>& excludes)
{
    if (name == "." || name == ".." || name == "thumbs.db")
        return false;
    if (name.starts_with("texture_") && name.size() > 8 && std::isdigit(static_cast<unsigned char>(name[8])))
        return false;
    for (const std::string& item : excludes)
        if (name.find(item) != std::string::npos)
            return false;
    return true;
}

bool ResourcesWalker::is_companion(const std::string& folder, const std::string& name)
{
    // For "hero_.png" the mark is at 4, and any "hero.*" in the folder makes it a companion, which
    // walk_folder leaves out.
    const std::size_t mark = name.rfind("_.");
    if (mark == std::string::npos)
        return false;
    return anything_matches(folder + "/" + name.substr(0, mark) + ".*");
}

bool ResourcesWalker::is_font_image(const std::string& folder, const std::string& name)
{
    // "_arial_.png" goes to "arial_.png", "arial_", "arial" and at last "arial.txt". The order
    // matters: the trailing "_" is at the end only once the extension is gone.
    std::string font = name;
    if (font.starts_with('_'))
        font.erase(0, 1);
    const std::size_t dot = font.rfind('.');
    if (dot != std::string::npos)
        font.erase(dot);
    if (font.ends_with('_'))
        font.pop_back();
    font += ".txt";
    // The inequality keeps a font's own ".txt" from finding itself and being dropped.
    return font != name && Kiln::ExistsPakOrDisk(folder + "/" + font);
}

std::int32_t ResourcesWalker::type_of(const std::string& name)
{
    const std::string extension = extension_of(name);
    if (extension == ".txt")
        return ResourceDescription::font;
    if (extension == ".a3d")
        return ResourceDescription::animation;
    // No extension counts as an image, in keeping with image paths being stored without one.
    if (extension.empty() || extension == ".webp" || extension == ".ilnk" || extension == ".png" || extension == ".jpg" ||
        extension == ".gif")
        return ResourceDescription::image;
    if (extension == ".wav" || extension == ".ogg" || extension == ".mp3")
        return contains(name, "music") ? ResourceDescription::music : ResourceDescription::sound;
    return ResourceDescription::none;
}

std::string ResourcesWalker::resource_name(const std::string& sub, const std::string& file)
{
    const std::size_t dot = file.rfind('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    return sub.empty() ? stem : sub + "/" + stem;
}

std::string ResourcesWalker::resource_path(const std::string& root, const std::string& sub, const std::string& file,
                                           bool keep_extension)
{
    std::string path = root + "/";
    if (!sub.empty())
        path += sub + "/";
    if (keep_extension) {
        path += file;
    } else {
        const std::size_t dot = file.rfind('.');
        path += dot == std::string::npos ? file : file.substr(0, dot);
    }
    return path;
}

// The base lower-cases folder, while the other two are kept as given and later compared with it by
// case: data_folder must hold no upper-case letters for the language walk to happen.
ResourcesWalkerUseLang::ResourcesWalkerUseLang(const std::string& folder, const std::string& data_folder,
                                               const std::string& language_folder)
    : ResourcesWalker(folder), data_folder_(data_folder), language_folder_(language_folder)
{
}

void ResourcesWalkerUseLang::walk(const std::string& sub_folder, const std::string& exclude_list, const std::string& pattern)
{
    ResourcesWalker::walk(sub_folder, exclude_list, pattern);
    if (data_folder_ == language_folder_)
        return;
    // With the folders "data" and "data_de", the root "data/ui" becomes "data_de/ui".
    std::string language_root = root();
    if (!replace_root(language_root, data_folder_, language_folder_))
        return; // its variant is the folder itself: nothing new
    ResourcesWalker language(language_root);
    language.walk(sub_folder, exclude_list, pattern);

    // Keyed by name, so a name found twice in the language folder keeps its last description.
    std::map<std::string, ResourceDescription> only_there;
    for (const ResourceDescription& description : language.descriptions())
        only_there[description.name] = description;
    for (const ResourceDescription& description : descriptions_)
        only_there.erase(description.name);
    for (auto& [name, description] : only_there) {
        // Turns "data_de/ui/flag" back into "data/ui/flag". The result is not tested: a path from
        // a resource list that lies outside the language folder stays unchanged.
        replace_root(description.path, language_folder_, data_folder_);
        descriptions_.push_back(std::move(description));
    }
}

bool ResourcesWalkerUseLang::replace_root(std::string& path, const std::string& prefix, const std::string& replacement)
{
    if (!path.starts_with(prefix))
        return false;
    // Stops a match in the middle of a folder name: the prefix "data" is refused for "data_de/ui",
    // whose character at 4 is "_".
    if (path.size() > prefix.size() && path[prefix.size()] != '/' && path[prefix.size()] != '\\')
        return false;
    path.replace(0, prefix.size(), replacement);
    return true;
}

} // namespace talvo::kiln_game
