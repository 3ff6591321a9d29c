#pragma once
// Global inventory items: the inventory items of no particular scene. Their
// pictures lie under "data/gui/inventory/", sorted into chapter folders of
// any depth, and their settings are objects of the common scene. Content
// names such an item by its name alone; the resolver finds, once per run,
// the chapter of every item.

#include <map>
#include <mutex>
#include <string>

namespace talvo::kiln_game::kv_engine {

class GlobalInventoryItemChapterResolver {
public:
    // Walks "data/gui/inventory/" through the pak layer (archives, then the
    // disk). In design mode it also reports names found twice and copies the
    // settings still kept under an item's path without a chapter into the
    // item's chapter path.
    GlobalInventoryItemChapterResolver();

    // Adds every item below the folder (relative to "data/gui/inventory/",
    // empty for the folder itself): the name of each file, lower-cased and
    // cut at its last ".", with the folder, lower-cased, as its chapter.
    // Names and folders beginning with "." are hidden and passed over, and
    // so is a folder more than max_walk_depth levels down.
    void walk(const std::string& folder);

    // The item's chapter; a name the map lacks (compared exactly) is added
    // with an empty chapter. Safe to call from several threads.
    std::string chapter(const std::string& name);

    // A copy of the map from item name to chapter.
    std::map<std::string, std::string> chapters() const;

    static constexpr int max_walk_depth = 32;

private:
    void walk(const std::string& folder, int depth);
    void migrate_flat_settings();

    mutable std::mutex lock_;
    std::map<std::string, std::string> chapters_;
};

// root/scenes/common_scene/objects/{folder}/{name}, without the folder part
// when the folder is empty.
std::string common_scene_object_path(const std::string& folder, const std::string& name);
// The property path of the item's settings. The first call (of this or the
// next function) builds the program's resolver; later ones share it.
std::string global_inventory_item_path(const std::string& name);
// "inventory/{name}" becomes "inventory/{chapter}/{name}" when the item has
// a chapter; every other id is returned unchanged.
std::string global_inventory_item_image_id(const std::string& resource_id);

namespace chapter_resolver_testing {
// Forgets the program's resolver, so the next lookup builds a new one.
void reset();
} // namespace chapter_resolver_testing

} // namespace talvo::kiln_game::kv_engine
