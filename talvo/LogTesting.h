#pragma once

// Test hooks for the process-wide log state. Not for use outside tests.

namespace talvo::log_testing {

// Puts the log back to its start-up state: every settings record lets
// everything through, the settings file will be read again by the next entry,
// and the process log closes its file and takes its name from the current
// executable path (see platform::set_executable_path_override).
void reset_log();

// Marks the settings file as read, so that no entry reads it.
void mark_log_settings_read();

// Removes the settings records that no channel was made for (those settings
// files added), so that reading many settings files keeps none of them.
void drop_unused_log_settings();

}  // namespace talvo::log_testing
