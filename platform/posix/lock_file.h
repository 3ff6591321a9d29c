#pragma once
// A file held open for reading so that writers stay out while it is held.

#include "platform/posix/file.h"

namespace platform {

// Opens an existing file for reading and holds a shared lock on it: the
// file layer's writers, which take an exclusive lock, cannot open it until
// the handle is closed (close_file). Readers are not hindered. invalid_file
// when the file is missing, is a folder, or a writer holds it now. The lock
// is advisory: programs that take no lock are not kept out.
file_handle open_read_shared(const char* path);

} // namespace platform
