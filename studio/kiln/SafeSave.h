#pragma once

// The core library's whole-file writer, under the names the application
// layer uses.

#include "talvo/File.h"

namespace talvo::kiln {

using talvo::create_folders_for;
using talvo::save_file_replacing;
using talvo::set_write_failure;
using talvo::WriteFailure;

}  // namespace talvo::kiln
