// Demo files: load one as playback does, check its command stream, then
// read the whole stream.

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/demo/DemoCommand.h"
#include "framework/core/demo/DemoFile.h"
#include "framework/core/util/Buffer.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "fuzz_versions.h"

namespace fuzz_demo {

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_demo)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_demo)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("input.dmo", data, size);
    Kiln::DemoFileContents contents;
    Kiln::Buffer recording;
    std::string message;
    if (!Kiln::LoadDemoFile(path, fuzz::kDemoProductVersion, contents, recording, message))
        return 0;
    std::int64_t end = 0;
    const bool whole = Kiln::CheckDemoCommandStream(recording, contents.demoLength, end);
    if (end < 0 || end > recording.GetBitSize())
        __builtin_trap();
    // What playback reads: up to the end of the last command when the stream
    // passed the check, where every command must then be whole and in time.
    const std::int64_t limit = whole ? end : recording.GetBitSize();
    std::int32_t step = 0;
    Kiln::DemoCommand command;
    while (recording.GetReadPosition() < limit &&
           Kiln::ReadDemoCommandHeader(recording, step, command.isShort, command.code)) {
        const bool payload = Kiln::ReadDemoCommandPayload(recording, command);
        if (whole && (!payload || step > contents.demoLength || recording.GetReadPosition() > end))
            __builtin_trap();
    }
    return 0;
}

} // namespace fuzz_demo
