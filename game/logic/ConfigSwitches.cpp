/*
 * Holds the developer switches as read-only value objects in one holder built on first use, and
 * exposes each through a reading function. The holder's constructor registers the values with the
 * application store, so registration at start-up and a first read take the same path through
 * switches(). Nothing here writes a switch.
 */
#include "game/logic/ConfigSwitches.h"

#include <initializer_list>
#include <memory>

#include "game/logic/ConfigSwitchesTesting.h"
#include "studio/kiln/ConfigValues.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using talvo::kiln::ConfigValueReadOnly;
using talvo::kiln::DemoConfigValueReadOnly;

struct Switches {
    DemoConfigValueReadOnly<bool> cheat_enabled{"debug/@cheat_enabled", false};
    DemoConfigValueReadOnly<bool> design_mode{"debug/@design_mode", false};
    DemoConfigValueReadOnly<bool> pause_on_lost_focus{"debug/@pause_on_lost_focus", true};
    DemoConfigValueReadOnly<bool> collect_whole_group{"debug/@collect_whole_group", false};
    DemoConfigValueReadOnly<bool> show_all_diary_records{"debug/@show_all_diary_records", false};
    DemoConfigValueReadOnly<bool> unlimit_hint{"debug/@unlimit_hint", false};
    // Unlike its neighbours this one is a plain value without the recording's part, so its reading
    // during a playback comes from the configuration and not from the recording.
    ConfigValueReadOnly<bool> always_blink{"debug/@always_blink", false};
    DemoConfigValueReadOnly<bool> show_logo{"debug/@show_logo", true};
    DemoConfigValueReadOnly<bool> fast_start{"debug/@fast_start", false};
    // Registers itself with the store.
    DemoConfigValueReadOnly<std::string> start_level{"debug/@start_level", ""};

    Switches()
    {
        // start_level is absent because it registers itself; listing it would register it a second
        // time. Any other new switch must be added here.
        const std::initializer_list<talvo::kiln::BasicConfigValue*> values = {
            &cheat_enabled, &design_mode,  &pause_on_lost_focus, &collect_whole_group, &show_all_diary_records,
            &unlimit_hint,  &always_blink, &show_logo,           &fast_start};
        for (talvo::kiln::BasicConfigValue* value : values)
            talvo::kiln::app_config().register_value(value);
    }
};

std::unique_ptr<Switches>& switches_slot()
{
    static std::unique_ptr<Switches> switches;
    return switches;
}

Switches& switches()
{
    std::unique_ptr<Switches>& slot = switches_slot();
    if (!slot)
        slot = std::make_unique<Switches>();
    return *slot;
}

} // namespace

bool cheat_enabled() { return switches().cheat_enabled.get(); }
bool design_mode() { return switches().design_mode.get(); }
bool pause_on_lost_focus() { return switches().pause_on_lost_focus.get(); }
bool collect_whole_group() { return switches().collect_whole_group.get(); }
bool show_all_diary_records() { return switches().show_all_diary_records.get(); }
bool unlimit_hint() { return switches().unlimit_hint.get(); }
bool show_logo() { return switches().show_logo.get(); }
bool fast_start() { return switches().fast_start.get(); }
std::string start_level() { return switches().start_level.get(); }
bool always_blink() { return switches().always_blink.get(); }

// The returned reference is dropped; the call matters for building the holder, and once that
// exists it changes nothing.
void register_config_switches() { switches(); }

namespace config_switches_testing {

// Empties the slot only. The new value objects are made by the next read, not here.
void reset() { switches_slot().reset(); }

} // namespace config_switches_testing

} // namespace talvo::kiln_game::kv_engine
