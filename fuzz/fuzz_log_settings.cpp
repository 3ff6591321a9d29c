// The log settings file, read as the first log entry of the program reads
// it: from beside the executable.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "platform/posix/process.h"
#include "talvo/Log.h"
#include "talvo/LogTesting.h"

namespace fuzz_log_settings {

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_log_settings)(int*, char***)
{
    fuzz::quiet_log();
    // The settings file is looked for beside the executable only.
    platform::set_executable_path_override(fuzz::scratch_folder() + "/game");
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_log_settings)(const std::uint8_t* data, std::size_t size)
{
    fuzz::write_scratch_file(talvo::log_settings_file_name(), data, size);
    talvo::read_log_settings();
    // Whatever the file switched on, nothing is written while fuzzing, and
    // the records it added go, so that inputs do not pile them up.
    fuzz::quiet_log();
    talvo::log_testing::drop_unused_log_settings();
    return 0;
}

} // namespace fuzz_log_settings
