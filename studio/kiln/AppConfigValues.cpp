/*
 * Holds the application's configuration values in one lazily made object and gives typed access to
 * them. The accessors, the default setters and the explicit registration all go through values(),
 * which creates and registers the whole set on first use and returns the same object afterwards.
 * The ratio functions at the end are independent of this state and only compare a size with two
 * candidate ratios.
 */
#include "studio/kiln/AppConfigValues.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "platform/win/win_constants.h"
#include "platform/win/win_window.h"
#include "studio/kiln/ConfigValues.h"

namespace talvo::kiln {

namespace {

// Each member pairs a store key with the default used when the key is missing. The Demo variants
// are the ones tied to input recordings, so switching a member between the two types changes what
// playback sees.
struct Values {
  ConfigValueReadOnly<bool> load_all_property_levels{"debug/@load_all_property_levels", false};
  DemoConfigValueReadOnly<bool> survey_mode{"app/@survey_mode", false};
  ConfigValueReadOnly<bool> check_for_patches{"app/@check_for_patches", true};
  ConfigValueReadOnly<bool> grm_create{"app/@grm_create", false};
  DemoConfigValueReadOnly<float> dt{"app/@dt", 0.032f};
  DemoConfigValueReadOnly<bool> dt_fixed{"app/@dt_fixed", false};
  ConfigValueReadOnly<bool> allow_sleep{"app/@allow_sleep", true};
  ConfigValueReadOnly<bool> use_visual_property_holders{"app/@use_visual_property_holders", false};
  DemoConfigValueReadOnly<int> mouse_hover_time{"app/@mouse_hover_time", -1};
  ConfigValueReadOnly<bool> save_window_pos{"app/@save_window_pos", false};
  ConfigValueReadOnly<bool> create_path_in_language_xml{"debug/@create_path_in_language_xml",
                                                        false};
  ConfigValueReadOnly<bool> saved_game_mailer{"debug/@saved_game_mailer", false};
  ConfigValueReadOnly<bool> can_edit_text{"debug/@can_edit_text", false};

  Values() {
    // Registration hands out the addresses of the members, so a new value must be added to this
    // list as well as declared above; a declaration alone leaves it unregistered.
    const std::initializer_list<BasicConfigValue*> values = {&load_all_property_levels,
                                                             &survey_mode,
                                                             &check_for_patches,
                                                             &grm_create,
                                                             &dt,
                                                             &dt_fixed,
                                                             &allow_sleep,
                                                             &use_visual_property_holders,
                                                             &mouse_hover_time,
                                                             &save_window_pos,
                                                             &create_path_in_language_xml,
                                                             &saved_game_mailer,
                                                             &can_edit_text};
    for (BasicConfigValue* value : values) app_config().register_value(value);
  }
};

// The slot is a function-local static, made at the first call, so it does not depend on the
// initialisation order of other files. Holding a pointer rather than the object lets reset empty
// it.
std::unique_ptr<Values>& values_slot() {
  static std::unique_ptr<Values> values;
  return values;
}

Values& values() {
  std::unique_ptr<Values>& slot = values_slot();
  // Constructing the object also registers its values, so this test is what keeps registration to
  // once per object.
  if (!slot) slot = std::make_unique<Values>();
  return *slot;
}

}  // namespace

// Called only for the side effect of making the values; a repeated call finds the slot filled and
// changes nothing.
void register_app_config_values() { values(); }

float app_dt() { return values().dt.get(); }
bool app_dt_fixed() { return values().dt_fixed.get(); }
bool allow_sleep() { return values().allow_sleep.get(); }
bool use_visual_property_holders() { return values().use_visual_property_holders.get(); }
bool save_window_pos_enabled() { return values().save_window_pos.get(); }
int mouse_hover_time() { return values().mouse_hover_time.get(); }
bool survey_mode() { return values().survey_mode.get(); }
bool check_for_patches() { return values().check_for_patches.get(); }
bool grm_create() { return values().grm_create.get(); }
bool load_all_property_levels() { return values().load_all_property_levels.get(); }
bool create_path_in_language_xml() { return values().create_path_in_language_xml.get(); }
bool saved_game_mailer() { return values().saved_game_mailer.get(); }
bool can_edit_text() { return values().can_edit_text.get(); }

// The setters may be the first use: the values are then made and registered with their built-in
// defaults before the new default replaces one of them.
void set_dt_default(float seconds) { values().dt.set_default(seconds); }
void set_dt_fixed_default(bool fixed) { values().dt_fixed.set_default(fixed); }
void set_allow_sleep_default(bool allow) { values().allow_sleep.set_default(allow); }

bool size_ratio_closer_to(int width, int height, float first, float second) {
  // Without a positive height there is no usable ratio, and the division below is avoided.
  if (height <= 0) return false;
  // Each step rounded to single precision, as the comparison is defined.
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  const float to_first = std::fabs(static_cast<float>(first - ratio));
  const float to_second = std::fabs(static_cast<float>(second - ratio));
  // For 1500 by 1000 the ratio is 1.5. Against 1.25 and 1.75 both distances are 0.25, so the
  // result is false; against 1.5 and 1.75 they are 0 and 0.25, so it is true.
  return to_second > to_first;
}

bool screen_ratio_closer_to(float first, float second) {
  return size_ratio_closer_to(platform::get_system_metrics(platform::SM_CXSCREEN),
                              platform::get_system_metrics(platform::SM_CYSCREEN), first, second);
}

namespace app_config_values_testing {

// Defaults replaced through the setters are lost with the object; the next use starts again from
// those in Values.
void reset() { values_slot().reset(); }

}  // namespace app_config_values_testing

}  // namespace talvo::kiln
