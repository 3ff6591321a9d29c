/*
 * Builds a map from each item file under the inventory folder to its chapter folder, then uses it
 * to expand bare item names into property paths and picture ids. The two global lookups go through
 * one shared resolver, whose constructor walks the folders before the first answer is given. In
 * design mode that constructor also copies settings from chapterless paths into chapter paths,
 * which needs the finished map. Two locks are involved: lock_ guards the map of one resolver, and
 * resolver_lock() guards the shared pointer to it.
 */
#include "game/logic/InventoryChapters.h"

#include <memory>
#include <vector>

#include "framework/pak/PakArchive.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/PropertyPaths.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "talvo/Profiler.h"
#include "talvo/Text.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {

namespace {

constexpr std::uint32_t kHiddenAttribute = 0x02;

const std::string& inventory_folder()
{
    static const std::string folder = "data/gui/inventory/";
    return folder;
}

const std::string& inventory_id_prefix()
{
    static const std::string prefix = "inventory/";
    return prefix;
}

// Changes only the ASCII letters, whatever the locale; the bytes of other UTF-8 characters stay as
// they are.
std::string lower_case(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void report_duplicate(const std::string& name)
{
    std::u16string text = u"Не уникальное имя глобального инвентарного предмета: ";
    for (wchar_t c : talvo::to_wstring(name))
        platform::append_utf16(text, static_cast<char32_t>(c));
    platform::message_box(nullptr, text, u"Error", platform::MB_OK | platform::MB_ICONERROR);
}

// Lets a unique_ptr close the search on every way out of walk; it is not called for a null handle.
struct FindCloser {
    void operator()(PakFindHandle* handle) const { Kiln::CloseFindPakOrDisk(handle); }
};

} // namespace

GlobalInventoryItemChapterResolver::GlobalInventoryItemChapterResolver()
{
    walk(std::string());
    if (design_mode())
        migrate_flat_settings();
}

void GlobalInventoryItemChapterResolver::walk(const std::string& folder) { walk(folder, 0); }

// The depth counts levels below the folder the walk began at. At depth 32 files are still added,
// but no folder is entered.
void GlobalInventoryItemChapterResolver::walk(const std::string& folder, int depth)
{
    talvo::ProfileBlock block("GlobalInventoryItemChapterResolver::walk");
    const std::string pattern = folder.empty() ? inventory_folder() + "*" : inventory_folder() + folder + "/*";
    PakFindData data;
    std::unique_ptr<PakFindHandle, FindCloser> handle(Kiln::FindFirstPakOrDisk(pattern, data));
    if (!handle)
        return;
    do {
        const std::string name = lower_case(data.cFileName);
        if (name.empty() || name == "." || name == "..")
            continue;
        if ((data.dwFileAttributes & kHiddenAttribute) != 0 || name.front() == '.')
            continue;
        if ((data.dwFileAttributes & kPakFileAttributeDirectory) != 0) {
            // A deeper folder is a link back up, never a chapter.
            if (depth < max_walk_depth)
                walk(folder.empty() ? name : folder + "/" + name, depth + 1);
            continue;
        }
        // Only the last extension goes: "key.big.png" gives "key.big", and "key" stays "key".
        // Names with a leading dot were passed over above, so the item name cannot come out empty.
        const std::size_t dot = name.rfind('.');
        const std::string item = dot == std::string::npos ? name : name.substr(0, dot);
        bool known;
        {
            // The mutex is not recursive, so it is held for the map access alone and never across
            // the nested walk or the message box.
            std::lock_guard<std::mutex> guard(lock_);
            known = chapters_.count(item) != 0;
            // The last file found wins. Files that differ only in extension, such as "key.png" and
            // "key.jpg", are the same item and count as a duplicate even within one folder.
            chapters_[item] = folder;
        }
        if (known && design_mode())
            report_duplicate(item);
    } while (Kiln::FindNextPakOrDisk(handle.get(), data));
}

void GlobalInventoryItemChapterResolver::migrate_flat_settings()
{
    // Works on a copy of the map, so lock_ is not held while properties are read and written.
    for (const auto& [item, chapter] : chapters()) {
        // An item without a chapter already has the flat path as its own.
        if (chapter.empty())
            continue;
        const std::string chapter_path = common_scene_object_path(chapter, item);
        const std::string flat_path = scene_object_path(common_scene_name(), std::string(), item);
        PropertyManagerSelecterFace* selecter = property_manager_selecter();
        if (!selecter)
            continue;
        talvo::properties::PropertyManager* manager = selecter->find_property_manager(common_scene_name());
        // Only a flat path with an "inventory_actions" set below it is taken as settings to be
        // moved to a chapter.
        if (!manager || !manager->find(flat_path + "/inventory_actions"))
            continue;
        // The item's own set and the sets below it (not those of another
        // item whose name begins with this one), taken before copying: the
        // copies may land below the flat path themselves.
        std::vector<std::shared_ptr<talvo::properties::Properties>> sets;
        for (const auto& [path, set] : manager->sets())
            if (path == flat_path || path.starts_with(flat_path + "/"))
                sets.push_back(set);
        for (const std::shared_ptr<talvo::properties::Properties>& set : sets) {
            // The part of the id after the flat path is kept: "<flat>/inventory_actions" goes to
            // "<chapter path>/inventory_actions", and the item's own set, with nothing after it,
            // to the chapter path itself. This relies on each id beginning with the flat path.
            talvo::properties::PropertyHolder holder(manager, chapter_path + set->id().substr(flat_path.size()));
            std::vector<std::pair<std::string, std::string>> values;
            for (const talvo::properties::Property* property : set->order())
                values.emplace_back(property->name(), property->value());
            for (const auto& [name, value] : values)
                holder.get_string(name, value);
            set->set_changed();
        }
    }
}

std::string GlobalInventoryItemChapterResolver::chapter(const std::string& name)
{
    std::lock_guard<std::mutex> guard(lock_);
    return chapters_[name];
}

std::map<std::string, std::string> GlobalInventoryItemChapterResolver::chapters() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return chapters_;
}

std::string common_scene_object_path(const std::string& folder, const std::string& name)
{
    const std::string key = folder.empty() ? name : folder + "/" + name;
    return scene_objects_path(common_scene_name(), std::string()) + "/" + key;
}

namespace {

std::mutex& resolver_lock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<GlobalInventoryItemChapterResolver>& resolver_slot()
{
    static std::shared_ptr<GlobalInventoryItemChapterResolver> resolver;
    return resolver;
}

// Built once, by the first caller; the others wait for it.
std::shared_ptr<GlobalInventoryItemChapterResolver> resolver()
{
    // Held while the resolver is built, folder walk included. Code run by the constructor must
    // therefore not call the global lookups below, which would take this lock again.
    std::lock_guard<std::mutex> guard(resolver_lock());
    std::shared_ptr<GlobalInventoryItemChapterResolver>& slot = resolver_slot();
    if (!slot)
        slot = std::make_shared<GlobalInventoryItemChapterResolver>();
    // The caller shares ownership, so a reset() during its lookup cannot destroy the resolver
    // under it.
    return slot;
}

} // namespace

std::string global_inventory_item_path(const std::string& name)
{
    // Map keys are lower-cased but the name is not, so "Key" misses the item "key" and gets the
    // path without a chapter.
    return common_scene_object_path(resolver()->chapter(name), name);
}

std::string global_inventory_item_image_id(const std::string& resource_id)
{
    // With "key" in the chapter "tools", "inventory/key" becomes "inventory/tools/key". Passing
    // that result in again looks up "tools/key", which is no file name, so the id comes back
    // unchanged.
    if (!resource_id.starts_with(inventory_id_prefix()))
        return resource_id;
    const std::string name = resource_id.substr(inventory_id_prefix().size());
    const std::string chapter = resolver()->chapter(name);
    if (chapter.empty())
        return resource_id;
    return inventory_id_prefix() + chapter + "/" + name;
}

namespace chapter_resolver_testing {

void reset()
{
    std::lock_guard<std::mutex> guard(resolver_lock());
    resolver_slot().reset();
}

} // namespace chapter_resolver_testing

} // namespace talvo::kiln_game::kv_engine
