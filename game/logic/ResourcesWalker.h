#pragma once
// Resource walkers: turn a content folder into resource descriptions, one
// per usable file, found through the pak file system (or the disk) and
// through the resource lists "common.xml" of its folders. A folder below
// the one walked that holds 3-D animation files contributes those files
// alone; the folder walked and its sub-scenes' folders ("sub_scenes" and
// "sub_scenes/<name>"), whose files are a scene's objects, are always
// walked whole, an animation there being one file among the others.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/logic/ResourceDescription.h"

namespace talvo::kiln_game {

class ResourcesWalker {
public:
    // Folders nested deeper below the root are not walked (a folder that
    // links back to its parent would never end).
    static constexpr int max_depth = 32;

    // The root is the folder, lower-cased.
    explicit ResourcesWalker(const std::string& folder);
    virtual ~ResourcesWalker();
    ResourcesWalker(const ResourcesWalker&) = delete;
    ResourcesWalker& operator=(const ResourcesWalker&) = delete;

    // Replaces the descriptions by those of root/sub_folder, skipping names
    // that contain an item of the ";"-separated exclude list; pattern is the
    // search pattern of each folder ("*").
    virtual void walk(const std::string& sub_folder, const std::string& exclude_list, const std::string& pattern);

    const std::string& root() const { return root_; }
    const std::vector<ResourceDescription>& descriptions() const { return descriptions_; }

    // Byte by byte with the C library's classification.
    static std::string to_lower(std::string text);
    // Rejects ".", "..", "thumbs.db", "texture_" followed by a digit, and
    // names that contain an exclude item.
    static bool accept_name(const std::string& name, const std::vector<std::string>& excludes);
    // A name with "_." whose base (the part before it) names another file of
    // the folder.
    static bool is_companion(const std::string& folder, const std::string& name);
    // The image of a font: the name without one leading "_", its extension
    // and one trailing "_", plus ".txt", names another file of the folder.
    static bool is_font_image(const std::string& folder, const std::string& name);
    // The type code of the name's extension.
    static std::int32_t type_of(const std::string& name);
    // sub + "/" + the file without extension (just the file without a sub).
    static std::string resource_name(const std::string& sub, const std::string& file);
    static std::string resource_path(const std::string& root, const std::string& sub, const std::string& file,
                                     bool keep_extension);

protected:
    void walk_folder(const std::string& root, const std::string& sub, const std::string& pattern,
                     const std::vector<std::string>& excludes, int depth);
    // Whether the folder (a path below the root) is walked whole: the
    // folder the walk started from, "sub_scenes" below it and the folders
    // in that.
    bool holds_objects(const std::string& sub) const;
    // Takes the folder when it holds ".a3d" files: appends those and
    // returns true.
    bool walk_a3d_folder(const std::string& root, const std::string& sub, const std::vector<std::string>& excludes);
    // Appends the resources of the folder's "common.xml" (nothing when it
    // does not parse; it is then named once a run).
    void read_resource_list(const std::string& root, const std::string& sub);

    std::string root_;
    // The sub-folder the last walk started from, lower-cased.
    std::string start_;
    std::vector<ResourceDescription> descriptions_;
};

// Names, once a run, the 3-D animation file (folder + "/" + file) asked for
// and not found among the folder's resources. When the folder's files are
// walked one by one (it holds files, but no 3-D animation and nothing of the
// animation's name), the animation can only come from the folder's
// resource list: the list is named when it is missing, and nothing more
// when the walk named it (it does not parse); otherwise the file is.
void report_missing_animation(const std::string& folder, const std::string& file, std::string_view owner);

// Also picks up the files that exist only in the language variant of the
// walked folder, recorded under paths of the data folder.
class ResourcesWalkerUseLang : public ResourcesWalker {
public:
    ResourcesWalkerUseLang(const std::string& folder, const std::string& data_folder, const std::string& language_folder);

    void walk(const std::string& sub_folder, const std::string& exclude_list, const std::string& pattern) override;

    // Replaces the prefix when the path starts with it as a whole folder
    // (followed by the end, "/" or "\"); false, unchanged, otherwise.
    static bool replace_root(std::string& path, const std::string& prefix, const std::string& replacement);

    const std::string& data_folder() const { return data_folder_; }
    const std::string& language_folder() const { return language_folder_; }

private:
    std::string data_folder_;
    std::string language_folder_;
};

} // namespace talvo::kiln_game
