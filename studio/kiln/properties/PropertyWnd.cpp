#include "studio/kiln/properties/PropertyWnd.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "framework/core/app/App.h"
#include "platform/module/module.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"

namespace talvo::kiln {

namespace {

using properties::Properties;
using properties::PropertyManager;

PropertyWnd*& wnd_instance() {
  static PropertyWnd* wnd = nullptr;
  return wnd;
}

// The managers of the registry in its order; none without one.
std::vector<std::shared_ptr<KilnPropertyManager>> registered_managers() {
  PropertyManagerSelecter* selecter = PropertyManagerSelecter::instance();
  return selecter ? selecter->managers() : std::vector<std::shared_ptr<KilnPropertyManager>>{};
}

bool id_below(const std::string& id, const std::string& path) {
  return id == path || (id.size() > path.size() && id.compare(0, path.size(), path) == 0 &&
                        id[path.size()] == '/');
}

}  // namespace

// PropertyWndCallback ---------------------------------------------------

PropertyWndCallback::~PropertyWndCallback() {
  for (const auto& manager : registered_managers()) manager->remove_listener(this);
}

int PropertyWndCallback::properties_count() { return static_cast<int>(property_sets.size()); }

Properties* PropertyWndCallback::properties_at(int index) {
  if (index < 0) throw std::out_of_range("invalid vector<T> subscript");
  return property_sets.at(static_cast<std::size_t>(index));
}

bool PropertyWndCallback::has_holders(Properties* set) { return holder_counts.count(set) != 0; }

bool PropertyWndCallback::save_window_pos() {
  return app_config().get_value<bool>("app/@save_window_pos", false);
}

bool PropertyWndCallback::is_wide_screen() {
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  return app && app->IsWideScreen();
}

properties::PropertyValueSelecter* PropertyWndCallback::value_selecter(const std::string& set_id,
                                                                       const std::string& name) {
  const PropertyValueSelecterRegistry* registry = PropertyValueSelecterRegistry::instance();
  return registry ? registry->find(set_id, name) : nullptr;
}

properties::PropertyView* PropertyWndCallback::property_view(const std::string& set_id,
                                                             const std::string& name) {
  return properties::find_property_view(set_id, name);
}

properties::PropertyWndStyle* PropertyWndCallback::set_style(const std::string& set_id) {
  properties::PropertyWndStyleHolder::StyleEntry* entry = properties::find_wnd_style(set_id);
  return entry ? &entry->second : nullptr;
}

properties::PropertyWndStyle* PropertyWndCallback::property_style(const std::string& set_id,
                                                                  const std::string& name) {
  return properties::find_property_wnd_style(set_id, name);
}

void PropertyWndCallback::set_value(properties::Property* property, const std::string& value) {
  if (property) property->set_value(value);
}

void PropertyWndCallback::copy_tree(const char* source_path, const char* destination_path) {
  if (!source_path || !destination_path) return;
  const std::string source = source_path;
  const std::string destination = destination_path;
  PropertyManager* lang = lang_property_manager();
  PropertyManager* destination_manager = nullptr;
  std::vector<Properties*> sources;
  for (Properties* set : property_sets) {
    if (id_below(set->id(), source)) sources.push_back(set);
    if (!destination_manager && set->id().compare(0, destination.size(), destination) == 0 &&
        set->manager() != lang)
      destination_manager = set->manager();
  }
  // Copying adds sets, which the listener appends to property_sets: walk
  // the copy taken above.
  for (Properties* set : sources) {
    PropertyManager* target = set->manager() == lang ? lang : destination_manager;
    // No set outside the language manager lies below the destination: the
    // others have nowhere to go.
    if (!target) continue;
    properties::PropertyHolder holder(target, destination + set->id().substr(source.size()));
    copy_properties(*set, holder);
  }
}

void PropertyWndCallback::remove_properties(const char* set_id) {
  if (!set_id) return;
  const std::string id = set_id;
  std::erase_if(property_sets, [&](Properties* set) { return set->id() == id; });
  for (const auto& manager : registered_managers()) manager->remove(id);
}

const std::vector<std::string>* PropertyWndCallback::commands(const std::string& path) {
  command_names.clear();
  if (command_lister) command_lister(path, command_names);
  return &command_names;
}

void PropertyWndCallback::run_command(const std::string& path, const std::string& command) {
  if (command_runner) command_runner(path, command);
}

void PropertyWndCallback::save_all() {
  for (const auto& manager : registered_managers()) manager->save();
}

void PropertyWndCallback::rebuild() {
  property_sets.clear();
  holder_counts.clear();
  for (const auto& manager : registered_managers()) {
    for (const auto& [id, set] : manager->sets()) property_sets.push_back(set.get());
    for (properties::PropertyHolder* holder : manager->holders())
      if (holder->properties()) ++holder_counts[holder->properties()];
    manager->add_listener(this);
  }
}

// The lists follow the managers; only the forwards wait for a window.
void PropertyWndCallback::on_properties_added(Properties* set) {
  property_sets.push_back(set);
  if (window) window->properties_added(set);
}

void PropertyWndCallback::on_property_changed(properties::Property* property) {
  if (window) window->property_changed(property);
}

void PropertyWndCallback::on_holder_added(properties::PropertyHolder* holder) {
  if (holder->properties()) ++holder_counts[holder->properties()];
  if (window) window->holder_added(holder);
}

void PropertyWndCallback::on_holder_removed(properties::PropertyHolder* holder) {
  const auto found = holder_counts.find(holder->properties());
  if (found != holder_counts.end() && --found->second <= 0) holder_counts.erase(found);
  if (window) window->holder_removed(holder);
}

// PropertyWnd -------------------------------------------------------------

struct PropertyWnd::Impl : PropertyWndCallback {
  std::unique_ptr<platform::module> module;
  prop_wnd::PropertyWndInterfaceEntry entry = nullptr;
  bool shown = false;
  bool load_tried = false;
  std::map<int, std::pair<CommandLister, CommandRunner>> command_providers;
  int next_id = 0;

  void list_commands(const std::string& path, std::vector<std::string>& names) {
    for (auto& [id, provider] : command_providers)
      if (provider.first) provider.first(path, names);
  }
  void run_provider_command(const std::string& path, const std::string& command) {
    for (auto& [id, provider] : command_providers)
      if (provider.second) provider.second(path, command);
  }
};

PropertyWnd::PropertyWnd() : impl_(new Impl) {}

PropertyWnd::~PropertyWnd() {
  if (impl_->module) {
    impl_->window = nullptr;
    if (prop_wnd::PropertyWndInterface* window = this->window()) window->set_callback(nullptr);
    impl_->entry = nullptr;
    impl_->module.reset();
  }
  impl_->command_providers.clear();
  delete impl_;
}

PropertyWnd* PropertyWnd::instance() {
  if (!wnd_instance()) wnd_instance() = new PropertyWnd;
  return wnd_instance();
}

void PropertyWnd::destroy_instance() {
  delete wnd_instance();
  wnd_instance() = nullptr;
}

void PropertyWnd::load() {
  if (impl_->load_tried) return;
  impl_->load_tried = true;
  impl_->module = platform::module::load(prop_wnd::property_wnd_module_name);
  if (!impl_->module) return;
  impl_->entry = reinterpret_cast<prop_wnd::PropertyWndInterfaceEntry>(
      impl_->module->symbol(prop_wnd::property_wnd_entry_name));
  if (!impl_->entry) return;
  prop_wnd::PropertyWndInterface* window = impl_->entry();
  if (window) window->set_callback(impl_);
  impl_->window = window;
  impl_->command_lister = [impl = impl_](const std::string& path, std::vector<std::string>& names) {
    impl->list_commands(path, names);
  };
  impl_->command_runner = [impl = impl_](const std::string& path, const std::string& command) {
    impl->run_provider_command(path, command);
  };
}

prop_wnd::PropertyWndInterface* PropertyWnd::window() const {
  return impl_->module && impl_->entry ? impl_->entry() : nullptr;
}

bool PropertyWnd::is_shown() const { return impl_->shown; }

void PropertyWnd::show() {
  load();
  prop_wnd::PropertyWndInterface* window = this->window();
  if (!window) return;
  impl_->shown = true;
  impl_->rebuild();
  window->show();
}

void* PropertyWnd::hide() {
  load();
  prop_wnd::PropertyWndInterface* window = this->window();
  if (!window) return nullptr;
  impl_->shown = false;
  return window->hide();
}

bool PropertyWnd::selection(std::vector<Properties*>& sets) {
  load();
  prop_wnd::PropertyWndInterface* window = this->window();
  if (!window) return false;
  const prop_wnd::PropertiesList* selected = window->selection();
  if (!selected) return false;
  sets.insert(sets.end(), selected->begin(), selected->end());
  return !selected->empty();
}

namespace {

// The set and its twin of the same id in the other standard manager.
prop_wnd::PropertiesList with_twin(Properties* set) {
  prop_wnd::PropertiesList sets{set};
  if (!set) return sets;
  PropertyManager* common = common_property_manager();
  PropertyManager* other = set->manager() == common ? lang_property_manager() : common;
  if (other && other != set->manager())
    if (Properties* twin = other->find(set->id())) sets.push_back(twin);
  return sets;
}

}  // namespace

void PropertyWnd::select(Properties* set) {
  load();
  if (prop_wnd::PropertyWndInterface* window = this->window()) window->select(with_twin(set));
}

void PropertyWnd::add_to_selection(Properties* set) {
  load();
  if (prop_wnd::PropertyWndInterface* window = this->window())
    window->add_to_selection(with_twin(set));
}

void PropertyWnd::show_at(Properties* set, int x, int y) {
  load();
  if (prop_wnd::PropertyWndInterface* window = this->window())
    window->show_at(with_twin(set), x, y);
}

void PropertyWnd::clear_selection() {
  load();
  if (prop_wnd::PropertyWndInterface* window = this->window()) window->clear_selection();
}

void PropertyWnd::reload() {
  load();
  if (prop_wnd::PropertyWndInterface* window = this->window()) window->reload();
}

void PropertyWnd::show_path(const std::string& path) {
  load();
  if (prop_wnd::PropertyWndInterface* window = this->window()) window->show_path(path);
}

void* PropertyWnd::update_style(const std::string& set_id) {
  prop_wnd::PropertyWndInterface* window = this->window();
  return window ? window->update_style(set_id) : nullptr;
}

void PropertyWnd::add_manager(PropertyManager* manager) {
  if (prop_wnd::PropertyWndInterface* window = this->window()) window->add_manager(manager);
}

void PropertyWnd::remove_manager(PropertyManager* manager) {
  if (manager) manager->remove_listener(impl_);
  if (prop_wnd::PropertyWndInterface* window = this->window()) window->remove_manager(manager);
}

bool PropertyWnd::available() {
  load();
  return window() != nullptr;
}

int PropertyWnd::add_commands(CommandLister lister, CommandRunner runner) {
  const int id = impl_->next_id++;
  impl_->command_providers[id] = {std::move(lister), std::move(runner)};
  return id;
}

void PropertyWnd::remove_commands(int id) { impl_->command_providers.erase(id); }

PropertyWndCallback& PropertyWnd::callback() { return *impl_; }

void copy_properties(const Properties& source, properties::PropertyHolder& target) {
  Properties* set = target.properties();
  for (const properties::Property* property : source.order()) {
    properties::Property* existing = set ? set->property(property->name()) : nullptr;
    if (existing)
      existing->set_value(property->value());
    else
      target.get_string(property->name(), property->value());
  }
}

}  // namespace talvo::kiln
