/*
 * Keeps the process-wide bridge in a function-local static, so it exists from first access. An
 * empty slot is filled with the plain base class, also after destroy_instance(); replacing or
 * destroying the bridge ends earlier references from instance().
 */
#include "talvo/kiln/properties/PropertyWndBridge.h"

#include "tv/Log.h"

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
  if (!bridge) bridge = std::make_unique<PropertyWndBridge>();
  return *bridge;
}

void PropertyWndBridge::set_instance(std::unique_ptr<PropertyWndBridge> bridge) {
  bridge_slot() = std::move(bridge);
}

void PropertyWndBridge::destroy_instance() { bridge_slot().reset(); }

void PropertyWndBridge::show() {
  talvo::log_error.write("The property window is not available") << '\n';
}

}  // namespace talvo::kiln
