/*
 * Inserts, deletes and creates dialog pages by rewriting property nodes in two managers, the
 * dialog's own and the one of the language texts. A page edit takes copies of the nodes, removes
 * them and creates them again under shifted numbers, because the page number is part of the path.
 * The menu command stores a request, and editing_step() carries it out later, once the host has
 * dropped the control. That order is required: edit_pages() refuses to work while a property
 * holder is bound below the dialog's path. Page numbers in paths start at 1, while the index
 * passed to the edit functions starts at 0.
 */
#include "game/gui/dialogs/DialogPageEditing.h"

#include <cctype>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln/properties/PropertyWndBridge.h"
#include "studio/kiln_game/GameHelpers.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::gui {
namespace {

bool starts_with(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The path itself or a path below it.
bool in_subtree(const std::string& path, const std::string& root)
{
    // The slash test keeps siblings out: for the root "a/b", the path "a/b/c" is inside and "a/bc"
    // is not.
    return path == root || (starts_with(path, root) && path.size() > root.size() && path[root.size()] == '/');
}

// One collected page node.
struct PageNode {
    // The manager the node was taken from, and the one it is created in again.
    properties::PropertyManager* manager = nullptr;
    std::string path;
    std::vector<std::pair<std::string, std::string>> properties;
    // Set when the page number is greater than the index, so the number in the path has to change.
    bool moved = false;
    int number = 0;
    // The path from the first slash after the page number, empty for the page node itself.
    std::string rest;
};

// Counts read as decimal text and compared as unsigned 32-bit numbers.
std::uint32_t read_count(const std::string& text) { return static_cast<std::uint32_t>(properties::text_to_int(text)); }

// Goes back through the signed type, so 4294967295 is written as "-1".
std::string count_text(std::uint32_t value) { return std::to_string(static_cast<std::int32_t>(value)); }

// Tells whether something still holds a node of the dialog, which would lose that node when the
// edit removes it.
bool holder_bound_below(const properties::PropertyManager& manager, const std::string& base)
{
    for (const properties::PropertyHolder* holder : manager.holders())
        if (starts_with(holder->id(), base))
            return true;
    return false;
}

// Copies the nodes of the pages, with their own property values, into the list. With the index 1,
// page_1 stays and page_2 onwards are moved. The dialog's manager is read with "all" set, since
// nodes of earlier pages can also hold page numbers, in die_on_page and in "page_<j>_actions"
// names. From the language manager the moved pages are enough.
void collect(properties::PropertyManager& manager, const std::string& prefix, int index, bool all,
             std::vector<PageNode>& nodes)
{
    for (const auto& [id, set] : manager.sets()) {
        const PagePath page = parse_page_path(id, prefix);
        if (!page.matches)
            continue;
        const bool moved = page.number > index;
        if (!all && !moved)
            continue;
        PageNode node{&manager, id, {}, moved, page.number, page.rest};
        for (const properties::Property* property : set->order())
            node.properties.emplace_back(property->name(), property->own_value());
        nodes.push_back(std::move(node));
    }
}

// Renames a "page_<j>_actions" node below a spot by the change; empty when
// the node goes with the deleted page.
std::optional<std::string> renumber_actions_node(const std::string& path, int index, int change)
{
    // A path without "_actions", without a number before it, or with a name other than "page"
    // there comes back unchanged. With the index 1, an insertion turns "page_2_actions" into
    // "page_3_actions" and leaves "page_1_actions" alone. A deletion drops "page_2_actions" and
    // turns "page_3_actions" into "page_2_actions".
    const std::size_t actions = path.find("_actions");
    if (actions == std::string::npos)
        return path;
    const std::string head = path.substr(0, actions);
    int number = 0;
    if (!parse_index_suffix(head, number))
        return path;
    std::string stripped = head;
    strip_index_suffix(stripped);
    static const std::string page_tail = "/page";
    if (stripped.size() < page_tail.size() ||
        stripped.compare(stripped.size() - page_tail.size(), page_tail.size(), page_tail) != 0)
        return path;
    const auto j = static_cast<std::uint32_t>(number);
    const auto first = static_cast<std::uint32_t>(index) + 1;
    if (change > 0) {
        if (j < first)
            return path;
        return stripped + "_" + std::to_string(number + 1) + path.substr(actions);
    }
    if (j == first)
        return std::nullopt;
    if (j < first)
        return path;
    return stripped + "_" + std::to_string(number - 1) + path.substr(actions);
}

// Insertion (change +1) and deletion (change -1) share every step.
bool edit_pages(const std::string& base, const std::string& property_manager_id, int index, int change)
{
    // All checks come before the first write, so a false result leaves both managers as they were.
    properties::PropertyManager* dialog = talvo::kiln::property_manager_by_id(property_manager_id);
    properties::PropertyManager* language = talvo::kiln::lang_property_manager();
    if (!dialog || !language)
        return false;
    if (holder_bound_below(*dialog, base) || holder_bound_below(*language, base))
        return false;

    const std::string prefix = base + "/page_";
    std::vector<PageNode> nodes;
    collect(*dialog, prefix, index, true, nodes);
    // When both ids lead to one manager, its nodes are already in the list; a second pass would
    // add the moved ones twice.
    if (language != dialog)
        collect(*language, prefix, index, false, nodes);
    if (nodes.empty())
        return false;

    properties::Properties* base_node = dialog->find(base);
    properties::Property* pages_count = base_node ? base_node->property("pages_count") : nullptr;
    if (!pages_count)
        return false;
    const std::int32_t count = properties::text_to_int(pages_count->value());
    // A dialog keeps at least one page.
    if (change < 0 && count <= 1)
        return false;
    // The sum is made in 64 bits, so a count at the limit of the 32-bit range does not overflow.
    pages_count->set_value(std::to_string(static_cast<std::int64_t>(count) + change));

    // Every old node goes before a new one is created. Otherwise page_2, on its way to page_3,
    // would meet the old page_3 still in place.
    for (const PageNode& node : nodes)
        node.manager->remove(node.path);

    const auto first = static_cast<std::uint32_t>(index) + 1;
    for (const PageNode& node : nodes) {
        // The nodes of the deleted page are not created again, in either manager.
        if (change < 0 && node.number == index + 1)
            continue;
        std::string path = node.path;
        // Only the number in the path changes. For an insertion at the index 1, "page_2/spots/a"
        // becomes "page_3/spots/a", and the number 2 is left free for the new page.
        if (node.moved)
            path = prefix + std::to_string(node.number + change) + node.rest;
        // Works on the path that already has its new page number, because a node may need both
        // changes.
        const std::optional<std::string> renamed = renumber_actions_node(path, index, change);
        if (!renamed)
            continue;
        properties::Properties* set = node.manager->create(*renamed);
        for (const auto& [name, value] : node.properties) {
            std::string text = value;
            // This value follows the pages it counts. With the index 1, an insertion turns 2 into
            // 3 and keeps 1; a deletion turns 3 into 2.
            if (name == "die_on_page") {
                const std::uint32_t last = read_count(value);
                if (last >= first)
                    text = count_text(last + static_cast<std::uint32_t>(change));
            }
            set->add_property(std::make_shared<properties::Property>(name, text));
        }
    }
    return true;
}

} // namespace

// Splits a path after the prefix: "page_2/spots/a" gives the number 2 and the rest "/spots/a". A
// path that has the prefix but no digit after it still matches, with the number 0.
PagePath parse_page_path(const std::string& path, const std::string& prefix)
{
    PagePath result;
    if (!starts_with(path, prefix))
        return result;
    result.matches = true;
    std::size_t at = prefix.size();
    long long number = 0;
    while (at < path.size() && std::isdigit(static_cast<unsigned char>(path[at]))) {
        if (number < 1000000000)
            number = number * 10 + (path[at] - '0');
        ++at;
    }
    result.number = static_cast<int>(number);
    const std::size_t slash = path.find('/', prefix.size());
    if (slash != std::string::npos)
        result.rest = path.substr(slash);
    return result;
}

// The caller's set holds the source paths already copied. Those are skipped and new ones are
// added, so calls that share a set copy a node once.
void copy_properties_subtree(const std::string& source_path, const std::string& source_manager_id,
                             const std::string& target_path, const std::string& target_manager_id,
                             std::set<std::string>& copied)
{
    properties::PropertyManager* source = talvo::kiln::property_manager_by_id(source_manager_id);
    properties::PropertyManager* target = talvo::kiln::property_manager_by_id(target_manager_id);
    if (!source || !target)
        return;
    // The nodes are taken first: the target may be the source's manager.
    std::vector<PageNode> nodes;
    for (const auto& [id, set] : source->sets()) {
        if (!in_subtree(id, source_path) || copied.count(id))
            continue;
        PageNode node{source, id, {}, false, 0, {}};
        for (const properties::Property* property : set->order())
            node.properties.emplace_back(property->name(), property->own_value());
        nodes.push_back(std::move(node));
    }
    // The set is in path order, so every parent comes before its descendants.
    for (const PageNode& node : nodes) {
        // The source root is cut from the path and the target root put in its place, so the root
        // node itself lands exactly on target_path.
        talvo::kiln::KilnPropertyHolder holder(target_path + node.path.substr(source_path.size()), target_manager_id);
        // The read is made for its default: the source's value is offered as the default of the
        // target's property, and the returned text is not used.
        for (const auto& [name, value] : node.properties)
            holder.get_string(name, value);
        copied.insert(node.path);
    }
}

bool create_dialog_from_default(const std::string& base, const std::string& property_manager_id)
{
    properties::PropertyManager* dialog = talvo::kiln::property_manager_by_id(property_manager_id);
    // An existing dialog is never written over.
    if (!dialog || dialog->find(base))
        return false;
    std::set<std::string> common_copied;
    copy_properties_subtree(default_dialog_path, talvo::kiln::common_property_manager_id, base, property_manager_id,
                            common_copied);
    // The language pass needs a set of its own. Both passes start from the same default path, and
    // a shared set would skip each language node whose path the first pass had copied.
    std::set<std::string> language_copied;
    copy_properties_subtree(default_dialog_path, talvo::kiln::lang_property_manager_id, base,
                            talvo::kiln::lang_property_manager_id, language_copied);
    return true;
}

// The page at the index and those after it move up by one. The number index + 1 is then free, and
// filling it is left to the host's on_page_inserted().
bool insert_dialog_page(const std::string& base, const std::string& property_manager_id, int index)
{
    return edit_pages(base, property_manager_id, index, +1);
}

bool delete_dialog_page(const std::string& base, const std::string& property_manager_id, int index)
{
    return edit_pages(base, property_manager_id, index, -1);
}

DialogPageEditor::DialogPageEditor(DialogPageEditingHost& host) : host_(host) {}

// The page number, from 1, of a path that is exactly a page node of the showing control. Anything
// else gives 0, including a node below a page such as "page_2/spots".
int DialogPageEditor::clicked_page(const std::string& path) const
{
    if (!host_.control_showing())
        return 0;
    const PagePath page = parse_page_path(path, host_.control_path() + "/page_");
    if (!page.matches || !page.rest.empty())
        return 0;
    return page.number;
}

void DialogPageEditor::on_page_menu(const std::string& path, std::vector<std::string>& items) const
{
    if (clicked_page(path) == 0)
        return;
    items.emplace_back(insert_page_item);
    items.emplace_back(delete_page_item);
}

void DialogPageEditor::on_page_menu_command(const std::string& item, const std::string& path)
{
    // The path is tested again, so a command for something other than a page of the showing
    // control does nothing.
    const int page = clicked_page(path);
    if (page == 0)
        return;
    const bool insert = item == insert_page_item;
    if (!insert && item != delete_page_item)
        return;
    const std::string text = insert ? "Вставить страницу?" : "Удалить страницу?";
    const std::string caption = insert ? "Вставка страницы" : "Удаление страницы";
    const int answer = platform::message_box(nullptr, platform::utf16_from_utf8(text), platform::utf16_from_utf8(caption),
                                             platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer != platform::IDYES)
        return;
    // The path and manager id are stored by value because the control they come from is dropped
    // before they are used. Page 3 is stored as the index 2. A newer request of the same kind
    // replaces one still waiting.
    InsertDeletePageData request{host_.control_path(), host_.control_property_manager_id(), page - 1};
    (insert ? insert_request_ : delete_request_) = std::move(request);
}

// Runs at most one request per call. An insertion goes first, and a deletion stored beside it
// waits for the next call.
void DialogPageEditor::editing_step()
{
    const bool shown = talvo::kiln::KilnVisualHoldersManager::is_shown();
    // Acts on the change alone, so the document is saved once when the editor closes and not on
    // each step while it is hidden.
    if (shown != editor_shown_) {
        editor_shown_ = shown;
        if (!shown && talvo::kiln::skin())
            talvo::kiln::skin()->save_document();
    }
    // Points at the slot in use, so the shared steps at the end can read the request and then
    // empty it.
    std::optional<InsertDeletePageData>* done = nullptr;
    if (insert_request_) {
        // Dropping the control comes first; holders it keeps bound below the dialog's path would
        // make the edit return false.
        host_.drop_current_control();
        const InsertDeletePageData& request = *insert_request_;
        if (insert_dialog_page(request.base, request.property_manager_id, request.index))
            host_.on_page_inserted(request.base, request.property_manager_id, request.index);
        done = &insert_request_;
    } else if (delete_request_) {
        host_.drop_current_control();
        const InsertDeletePageData& request = *delete_request_;
        if (delete_dialog_page(request.base, request.property_manager_id, request.index))
            host_.on_page_deleted(request.base, request.property_manager_id, request.index);
        done = &delete_request_;
    } else {
        return;
    }
    talvo::kiln::PropertyWndBridge& window = talvo::kiln::PropertyWndBridge::instance();
    // The tree is read anew before the selection, since the edit has replaced nodes under the
    // dialog.
    window.refresh();
    window.select((*done)->base);
    // Done after a refused edit too, because the control was dropped in either case.
    host_.restart_current_request();
    // Emptied last: the selection above still reads the path from the request.
    done->reset();
}

} // namespace talvo::kiln_game::gui
