#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "talvo/Log.h"

namespace fuzz {

namespace fuzz_support {
namespace {

void remove_scratch_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch_folder(), ignored);
}

} // namespace
} // namespace fuzz_support

const std::string& scratch_folder()
{
    // Never destroyed: the exit handler that removes the folder needs it.
    static const std::string* folder = [] {
        // Memory-backed when the system has it: targets whose writers flush
        // to the disk would otherwise spend their time waiting for it.
        std::error_code error;
        const char* tmpdir = std::getenv("TMPDIR");
        const bool shm = !tmpdir && std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0;
        const std::filesystem::path base = shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string pattern = (base / "orvelle-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a scratch folder");
        std::atexit(&fuzz_support::remove_scratch_folder);
        return new std::string(pattern);
    }();
    return *folder;
}

std::string write_scratch_file(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = scratch_folder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

void quiet_log() { talvo::log_init(); }

} // namespace fuzz
