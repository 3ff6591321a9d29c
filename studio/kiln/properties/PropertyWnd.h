#pragma once

// The program's side of the developer property window: a process-wide
// facade that loads the module "property_wnd" on first use and forwards to
// it, and the callback object handed to the module, which also listens to
// the property managers. Without the module (or its entry, or an interface
// from the entry) every operation does nothing.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "studio/kiln/properties/PropertyWndInterface.h"

namespace platform {
class module;
}  // namespace platform

namespace talvo::kiln {

class PropertyWndCallback : public prop_wnd::PropertyWndCallback,
                            public properties::PropertyManagerEvents {
 public:
  using CommandLister = std::function<void(const std::string&, std::vector<std::string>&)>;
  using CommandRunner = std::function<void(const std::string&, const std::string&)>;

  PropertyWndCallback() = default;
  // Stops listening to the registered managers.
  ~PropertyWndCallback() override;
  PropertyWndCallback(const PropertyWndCallback&) = delete;
  PropertyWndCallback& operator=(const PropertyWndCallback&) = delete;

  int properties_count() override;
  properties::Properties* properties_at(int index) override;
  bool has_holders(properties::Properties* set) override;
  bool save_window_pos() override;
  bool is_wide_screen() override;
  properties::PropertyValueSelecter* value_selecter(const std::string& set_id,
                                                    const std::string& name) override;
  properties::PropertyView* property_view(const std::string& set_id,
                                          const std::string& name) override;
  properties::PropertyWndStyle* set_style(const std::string& set_id) override;
  properties::PropertyWndStyle* property_style(const std::string& set_id,
                                               const std::string& name) override;
  void set_value(properties::Property* property, const std::string& value) override;
  void copy_tree(const char* source, const char* destination) override;
  void remove_properties(const char* set_id) override;
  const std::vector<std::string>* commands(const std::string& path) override;
  void run_command(const std::string& path, const std::string& command) override;
  void save_all() override;
  void rebuild() override;

  void on_properties_added(properties::Properties* set) override;
  void on_property_changed(properties::Property* property) override;
  void on_holder_added(properties::PropertyHolder* holder) override;
  void on_holder_removed(properties::PropertyHolder* holder) override;

  prop_wnd::PropertyWndInterface* window = nullptr;
  std::vector<properties::Properties*> property_sets;
  std::map<properties::Properties*, int> holder_counts;
  CommandLister command_lister;
  CommandRunner command_runner;
  std::vector<std::string> command_names;
};

class PropertyWnd {
 public:
  using CommandLister = PropertyWndCallback::CommandLister;
  using CommandRunner = PropertyWndCallback::CommandRunner;

  // The process-wide object, made on the first call with nothing loaded.
  static PropertyWnd* instance();
  // Detaches from the module, frees it and deletes the object; the next
  // instance() starts afresh.
  static void destroy_instance();

  // Loads the module on the first call only; a failed load is not tried
  // again.
  void load();
  // Whether show ran last with a module; never loads.
  bool is_shown() const;
  void show();
  // The window's answer; null without a module.
  void* hide();
  // Appends the window's selected sets; true when it has any.
  bool selection(std::vector<properties::Properties*>& sets);
  // These pass the set together with its twin of the same id in the other
  // standard manager, when there is one.
  void select(properties::Properties* set);
  void add_to_selection(properties::Properties* set);
  void show_at(properties::Properties* set, int x, int y);
  void clear_selection();
  void reload();
  void show_path(const std::string& path);
  // These do not load the module; the window's answer or null.
  void* update_style(const std::string& set_id);
  void add_manager(properties::PropertyManager* manager);
  // Also stops the callback listening to the manager, which may outlive
  // its registration.
  void remove_manager(properties::PropertyManager* manager);
  // Whether the module gave an interface.
  bool available();

  // A command provider for the window's menus; the id removes it again.
  // Neither loads the module.
  int add_commands(CommandLister lister, CommandRunner runner);
  void remove_commands(int id);

  PropertyWndCallback& callback();

 private:
  struct Impl;

  PropertyWnd();
  ~PropertyWnd();
  PropertyWnd(const PropertyWnd&) = delete;
  PropertyWnd& operator=(const PropertyWnd&) = delete;

  // What the entry gives now; null without a module or entry.
  prop_wnd::PropertyWndInterface* window() const;

  Impl* impl_;
};

// Copies every property of the source set into the target set: a property
// the target has takes the value; a missing one is created through the
// holder with the value as its default.
void copy_properties(const properties::Properties& source, properties::PropertyHolder& target);

}  // namespace talvo::kiln
