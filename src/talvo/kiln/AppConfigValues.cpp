/*
 * Keeps the application's configuration values in one object that the getters and setters all
 * reach through values(). The first call of any of them builds it, and its constructor registers
 * each value with the application store. Later calls only read a value or change a default.
 */
#include "talvo/kiln/AppConfigValues.h"

#include <initializer_list>

#include "talvo/kiln/ConfigValues.h"

namespace talvo::kiln {

namespace {

struct AppValues {
  DemoConfigValueReadOnly<float> dt{"app/@dt", 0.032f};
  DemoConfigValueReadOnly<bool> dt_fixed{"app/@dt_fixed", false};
  ConfigValueReadOnly<bool> allow_sleep{"app/@allow_sleep", true};
  ConfigValueReadOnly<bool> use_visual_property_holders{"app/@use_visual_property_holders", false};
  ConfigValueReadOnly<bool> save_window_pos{"app/@save_window_pos", false};
  DemoConfigValueReadOnly<int> mouse_hover_time{"app/@mouse_hover_time", -1};
  ConfigValueReadOnly<bool> grm_create{"app/@grm_create", false};

  AppValues() {
    const std::initializer_list<BasicConfigValue*> values = {&dt,
                                                             &dt_fixed,
                                                             &allow_sleep,
                                                             &use_visual_property_holders,
                                                             &save_window_pos,
                                                             &mouse_hover_time,
                                                             &grm_create};
    // Hands out addresses of members, which stay valid for the rest of the run because the only
    // instance is the static one in values().
    for (BasicConfigValue* value : values) app_config().register_value(value);
  }
};

// Construction, and the registration with it, happens on the first call. The language guarantees
// that it runs once even when several threads arrive together.
AppValues& values() {
  static AppValues app_values;
  return app_values;
}

}  // namespace

float app_dt() { return values().dt.get(); }
bool app_dt_fixed() { return values().dt_fixed.get(); }
bool allow_sleep() { return values().allow_sleep.get(); }
bool use_visual_property_holders() { return values().use_visual_property_holders.get(); }
bool save_window_pos_enabled() { return values().save_window_pos.get(); }
int mouse_hover_time() { return values().mouse_hover_time.get(); }
bool grm_create() { return values().grm_create.get(); }

void set_dt_default(float seconds) { values().dt.set_default(seconds); }
void set_dt_fixed_default(bool fixed) { values().dt_fixed.set_default(fixed); }
void set_allow_sleep_default(bool allow) { values().allow_sleep.set_default(allow); }

// The returned reference is dropped: the call matters only for the registration that a first use
// triggers.
void register_app_config_values() { values(); }

}  // namespace talvo::kiln
