#pragma once

// The search of open_in_writable_folder for files that must stay out of the
// program's own folders.

#include "talvo/File.h"

namespace talvo::detail {

// open_in_writable_folder; without program_folders only the path's own
// folder and the application-data folder are tried: neither the
// executable's folder nor the current folder (the program may run from its
// install folder), nor the temporary folder, which every run of the user
// shares.
bool open_in_writable_folder(File& file, const char* path, int mode, bool program_folders);

}  // namespace talvo::detail
