#pragma once

// The log a player can find: without a log settings file, errors and
// warnings go to a file in the user's data folder.

#include <string>

namespace talvo {

// When there is no log settings file, switches errors and warnings of every
// channel on (after log_init switched everything off) and lets the process
// log hold its entries in memory until set_default_log_file names the file;
// nothing is written beside the program. True when the default log is on.
// Called again, it lets errors and warnings pass again (after a log_init).
bool start_default_log();

// Names the default log's file, an absolute path, and writes what was held
// into it. The file is never made in the program's folders nor in the
// temporary folder, which every run of the user shares: when its folder
// takes no file, only the application-data folder is tried. Nothing when
// the default log is off. When no folder takes the file, or the path is
// empty (there is no user-data folder), what was held and every later entry
// go to the standard error as they come; entries still held when the
// process ends go there too.
void set_default_log_file(const std::string& path);

}  // namespace talvo
