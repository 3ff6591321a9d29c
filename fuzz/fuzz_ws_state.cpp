// The usage statistics state ("ws/ws.dat"): any file starts the statistics
// (a fresh user when it is unreadable), and the state saved after it loads
// back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/kiln/WebStatistics.h"

namespace fuzz_ws_state {

using talvo::kiln::WebStatistics;

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_ws_state)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_ws_state)(const std::uint8_t* data, std::size_t size)
{
    std::filesystem::create_directories(fuzz::scratch_folder() + "/ws");
    const std::string path = fuzz::write_scratch_file("ws/ws.dat", data, size);
    // No service address: nothing is queued or sent.
    WebStatistics first;
    first.set_service_url("");
    first.set_hardware_probe([] { return std::string("#hardware"); });
    first.start(path);
    if (first.user_id().empty())
        std::abort();
    first.save();

    WebStatistics second;
    second.set_service_url("");
    second.start(path);
    if (second.user_id() != first.user_id() || second.queue() != first.queue() ||
        second.total_time() != first.total_time() || second.session_counter() != first.session_counter() + 1)
        std::abort();
    return 0;
}

} // namespace fuzz_ws_state
