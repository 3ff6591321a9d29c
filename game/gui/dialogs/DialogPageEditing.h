#pragma once
// Editing dialog pages in design mode: a missing dialog node is filled from
// the default dialog, and pages are inserted or deleted with the page nodes
// renumbered in the dialog's own property manager and in the language
// manager. The dialog manager owns a DialogPageEditor and reaches it from
// its start of a request and the end of its update; the property window's
// page menu calls the two menu entry points. Main thread only.

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace talvo::kiln_game::gui {

// The node of the default dialog, in the common and the language manager.
inline constexpr const char* default_dialog_path = "root/common/default_dialog";
// The page menu's items.
inline constexpr const char* insert_page_item = "Insert Page";
inline constexpr const char* delete_page_item = "Delete Page";

// Copies the node at the source path and every node below it (the path
// followed by "/") of the source manager to the same place below the
// target path in the target manager, parents first. A property the target
// node already has keeps its value. Paths in `copied` are skipped, and each
// copied source path is added to it. Nothing when either manager is
// missing. Nodes whose names merely begin with the source's name (siblings)
// are not part of the subtree.
void copy_properties_subtree(const std::string& source_path, const std::string& source_manager_id,
                             const std::string& target_path, const std::string& target_manager_id,
                             std::set<std::string>& copied);

// A path split by the page path rule: it begins with the prefix, the
// leading digits after the prefix give the page number (0 without a
// digit), the rest runs from the first "/" after the prefix (empty
// without one).
struct PagePath {
    bool matches = false;
    int number = 0;
    std::string rest;
};
PagePath parse_page_path(const std::string& path, const std::string& prefix);

// The default-dialog step: when the manager of the id exists and holds no
// node at the base, the default dialog is copied to the base in that
// manager and in the language manager. True when it copied.
bool create_dialog_from_default(const std::string& base, const std::string& property_manager_id);

// One pending page edit.
struct InsertDeletePageData {
    std::string base;
    std::string property_manager_id;
    // The clicked page's number minus 1.
    int index = 0;
};

// Inserts a page before page index + 1, which moves up with every later
// page; deletes page index + 1, every later page moving down. False when
// nothing was changed: a manager is missing, a live holder is bound below
// the base, no page node exists, "pages_count" is missing (deletion: or
// not above 1).
bool insert_dialog_page(const std::string& base, const std::string& property_manager_id, int index);
bool delete_dialog_page(const std::string& base, const std::string& property_manager_id, int index);

// What the editor needs of the dialog manager.
class DialogPageEditingHost {
public:
    virtual ~DialogPageEditingHost() = default;
    // Whether a dialog control is showing, and its base path and property
    // manager id.
    virtual bool control_showing() const = 0;
    virtual std::string control_path() const = 0;
    virtual std::string control_property_manager_id() const = 0;
    // Destroys the showing control (its holders unbind from the nodes).
    virtual void drop_current_control() = 0;
    // Starts the current request again at its start page.
    virtual void restart_current_request() = 0;
    virtual void on_page_inserted(const std::string& base, const std::string& property_manager_id, int index) = 0;
    virtual void on_page_deleted(const std::string& base, const std::string& property_manager_id, int index) = 0;
};

class DialogPageEditor {
public:
    explicit DialogPageEditor(DialogPageEditingHost& host);

    // The property window's request for extra items of a node's menu:
    // "Insert Page" and "Delete Page" for a page node right below the
    // showing dialog's node.
    void on_page_menu(const std::string& path, std::vector<std::string>& items) const;
    // A chosen item: asks for a confirmation and, on Yes, stores the
    // request (a newer one of a kind replaces the older).
    void on_page_menu_command(const std::string& item, const std::string& path);

    // The last step of the manager's update while a control is showing:
    // saves the skin's document when the visual holders editor was just
    // hidden, then carries out one pending edit (an insertion before a
    // deletion), refreshes the property window, selects the base and
    // restarts the dialog.
    void editing_step();

    const std::optional<InsertDeletePageData>& insert_request() const { return insert_request_; }
    const std::optional<InsertDeletePageData>& delete_request() const { return delete_request_; }

private:
    // The page number of a page node right below the showing dialog; 0
    // when the path is no such node or nothing shows.
    int clicked_page(const std::string& path) const;

    DialogPageEditingHost& host_;
    std::optional<InsertDeletePageData> insert_request_;
    std::optional<InsertDeletePageData> delete_request_;
    bool editor_shown_ = false;
};

} // namespace talvo::kiln_game::gui
