/*
 * Passes requests about the property window on to `PropertyWnd`, through one replaceable object in
 * a function-local slot. The default object keeps no state: each virtual call fetches the loader's
 * instance anew, so replacing or destroying the bridge leaves that loader alone.
 */
#include "studio/kiln/properties/PropertyWndBridge.h"

#include "studio/kiln/properties/PropertyWnd.h"
#include "talvo/Log.h"

namespace talvo::kiln {

namespace {

std::unique_ptr<PropertyWndBridge>& bridge_slot() {
  static std::unique_ptr<PropertyWndBridge> bridge;
  return bridge;
}

}  // namespace

PropertyWndBridge::~PropertyWndBridge() = default;

PropertyWndBridge& PropertyWndBridge::instance() {
  std::unique_ptr<PropertyWndBridge>& bridge = bridge_slot();
  // An empty slot is refilled here, so a call after destroy_instance() makes a default bridge
  // again; references handed out earlier are dangling by then.
  if (!bridge) bridge = std::make_unique<PropertyWndBridge>();
  return *bridge;
}

void PropertyWndBridge::set_instance(std::unique_ptr<PropertyWndBridge> bridge) {
  bridge_slot() = std::move(bridge);
}

void PropertyWndBridge::destroy_instance() { bridge_slot().reset(); }

bool PropertyWndBridge::is_shown() const { return PropertyWnd::instance()->is_shown(); }

void PropertyWndBridge::show() {
  PropertyWnd* window = PropertyWnd::instance();
  window->show();
  if (!window->available()) talvo::log_error.write("The property window is not available") << '\n';
}

void PropertyWndBridge::hide() { PropertyWnd::instance()->hide(); }

void PropertyWndBridge::hand_set_id(const std::string& id) {
  PropertyWnd::instance()->update_style(id);
}

void PropertyWndBridge::refresh() { PropertyWnd::instance()->reload(); }

void PropertyWndBridge::select(const std::string& path) {
  PropertyWnd::instance()->show_path(path);
}

}  // namespace talvo::kiln
