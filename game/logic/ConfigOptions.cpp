/*
 * Keeps the player's options as value objects in one holder that is built on first use, and gives
 * other code plain functions to read and write them. Whichever accessor, setter or registration
 * runs first builds the holder, and its constructor registers the values with the user store;
 * later calls reuse it. Because that first call also measures the screen, the video system has to
 * be up by then.
 */
#include "game/logic/ConfigOptions.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "game/logic/ConfigSwitches.h"
#include "studio/kiln/AppConfigValues.h"
#include "studio/kiln/ConfigValues.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using talvo::kiln::UserConfigValue;

constexpr unsigned max_volume = 100;

struct Options {
    // The default follows the nearer of the two ratios: 1920 by 1080 is about 1.78, nearer to 1.67
    // than to 1.33, so true; 1280 by 1024 is 1.25, so false.
    UserConfigValue<bool> wide_screen{"options/@wide_screen", talvo::kiln::screen_ratio_closer_to(5.0f / 3.0f, 4.0f / 3.0f)};
    UserConfigValue<bool> full_screen{"options/@full_screen", true};
    UserConfigValue<bool> custom_cursor{"options/@custom_cursor", true};
    UserConfigValue<unsigned> sfx_volume{"options/@sfx_volume", 75u};
    UserConfigValue<unsigned> music_volume{"options/@music_volume", 50u};

    Options()
    {
        // A new option has to be added here as well as declared above, or the store is never told
        // of it.
        const std::initializer_list<talvo::kiln::BasicConfigValue*> values = {&wide_screen, &full_screen, &custom_cursor,
                                                                              &sfx_volume, &music_volume};
        for (talvo::kiln::BasicConfigValue* value : values)
            talvo::kiln::user_config().register_value(value);
    }
};

// Kept apart from options() so that reset() can empty the slot without first building a holder.
std::unique_ptr<Options>& options_slot()
{
    static std::unique_ptr<Options> options;
    return options;
}

Options& options()
{
    std::unique_ptr<Options>& slot = options_slot();
    if (!slot)
        slot = std::make_unique<Options>();
    return *slot;
}

} // namespace

bool full_screen_option() { return options().full_screen.get(); }
bool wide_screen_option() { return options().wide_screen.get(); }
bool custom_cursor_option() { return options().custom_cursor.get(); }
unsigned sfx_volume_option() { return options().sfx_volume.get(); }
unsigned music_volume_option() { return options().music_volume.get(); }

void set_full_screen_option(bool on) { options().full_screen.set(on); }
void set_wide_screen_option(bool on) { options().wide_screen.set(on); }
void set_custom_cursor_option(bool on) { options().custom_cursor.set(on); }
// The bound is applied before storing, so 130 becomes 100; the type is unsigned, so no lower bound
// is needed.
void set_sfx_volume_option(unsigned percent) { options().sfx_volume.set(std::min(percent, max_volume)); }
void set_music_volume_option(unsigned percent) { options().music_volume.set(std::min(percent, max_volume)); }

void set_sfx_volume_default(unsigned percent) { options().sfx_volume.set_default(std::min(percent, max_volume)); }

// Called for its side effect alone: building the holder registers the values.
void register_config_options() { options(); }

void register_config_values()
{
    talvo::kiln::register_app_config_values();
    register_config_switches();
    register_config_options();
}

namespace config_options_testing {

// References got from options() before this call dangle after it.
void reset() { options_slot().reset(); }

} // namespace config_options_testing

} // namespace talvo::kiln_game::kv_engine
