#pragma once

// The two sides of the developer property window module ("property_wnd"):
// the window interface its entry "property_wnd_interface" gives (called
// without arguments), and the callback object the program hands it. The
// module reads and edits the program's property sets through the callback.

#include <string>
#include <vector>

#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::properties {
class PropertyValueSelecter;
}  // namespace talvo::properties

namespace talvo::prop_wnd {

using PropertiesList = std::vector<properties::Properties*>;

// The program's side, as the module sees it.
class PropertyWndCallback {
 public:
  virtual ~PropertyWndCallback() = default;
  // Every set of every registered manager, as of the last rebuild and the
  // sets added since.
  virtual int properties_count() = 0;
  // Throws std::out_of_range for an index outside the list.
  virtual properties::Properties* properties_at(int index) = 0;
  // Whether a holder of the program is bound to the set.
  virtual bool has_holders(properties::Properties* set) = 0;
  // The configuration switch "app/@save_window_pos".
  virtual bool save_window_pos() = 0;
  virtual bool is_wide_screen() = 0;
  // Null when there is none.
  virtual properties::PropertyValueSelecter* value_selecter(const std::string& set_id,
                                                            const std::string& name) = 0;
  virtual properties::PropertyView* property_view(const std::string& set_id,
                                                  const std::string& name) = 0;
  virtual properties::PropertyWndStyle* set_style(const std::string& set_id) = 0;
  virtual properties::PropertyWndStyle* property_style(const std::string& set_id,
                                                       const std::string& name) = 0;
  virtual void set_value(properties::Property* property, const std::string& value) = 0;
  // Copies the set of the source path and every set below it to the
  // destination path.
  virtual void copy_tree(const char* source, const char* destination) = 0;
  // Removes the sets of the id from every manager.
  virtual void remove_properties(const char* set_id) = 0;
  // The commands the program offers for the path; valid until the next call.
  virtual const std::vector<std::string>* commands(const std::string& path) = 0;
  virtual void run_command(const std::string& path, const std::string& command) = 0;
  // Writes every changed manager's file.
  virtual void save_all() = 0;
  // Collects the sets and holders of every manager again.
  virtual void rebuild() = 0;
};

// The module's window. The program never deletes it.
class PropertyWndInterface {
 public:
  // The callback object, or null to detach before the module is freed.
  virtual void set_callback(PropertyWndCallback* callback) = 0;
  // Shows the sets with the window placed at the screen point.
  virtual void show_at(const PropertiesList& sets, int x, int y) = 0;
  // The selected sets, or null.
  virtual PropertiesList* selection() = 0;
  virtual void select(const PropertiesList& sets) = 0;
  virtual void add_to_selection(const PropertiesList& sets) = 0;
  virtual void clear_selection() = 0;
  virtual void show() = 0;
  // The module's answer is passed on to the caller unchanged.
  virtual void* hide() = 0;
  virtual void reload() = 0;
  virtual void show_path(const std::string& path) = 0;
  virtual void property_changed(properties::Property* property) = 0;
  virtual void properties_added(properties::Properties* set) = 0;
  virtual void holder_added(properties::PropertyHolder* holder) = 0;
  virtual void holder_removed(properties::PropertyHolder* holder) = 0;
  virtual void add_manager(properties::PropertyManager* manager) = 0;
  virtual void remove_manager(properties::PropertyManager* manager) = 0;
  // The module's answer is passed on to the caller unchanged.
  virtual void* update_style(const std::string& set_id) = 0;

 protected:
  ~PropertyWndInterface() = default;
};

using PropertyWndInterfaceEntry = PropertyWndInterface* (*)();
inline constexpr const char* property_wnd_module_name = "property_wnd";
inline constexpr const char* property_wnd_entry_name = "property_wnd_interface";

}  // namespace talvo::prop_wnd
