// Demo files: load one as playback does, then read its whole command
// stream.

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/util/Buffer.h"
#include "framework/core/demo/DemoCommand.h"
#include "framework/core/demo/DemoFile.h"
#include "fuzz_support.h"
#include "fuzz_versions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("input.dmo", data, size);
    Kiln::DemoFileContents contents;
    Kiln::Buffer recording;
    std::string message;
    if (!Kiln::LoadDemoFile(path, fuzz::kDemoProductVersion, contents, recording, message))
        return 0;
    std::int32_t step = 0;
    Kiln::DemoCommand command;
    while (Kiln::ReadDemoCommand(recording, step, command)) {
    }
    return 0;
}
