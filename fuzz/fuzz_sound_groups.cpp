// The sound groups' record in a saved scene: any bytes are read or stop at
// a stream failure, never a crash or an absurd reservation; a record that
// was read is written again and reads back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "game/engine/services/SoundsSceneObject.h"
#include "tv/io/Stream.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;

bool read(const std::string& bytes, kv::SoundsSceneObject& sounds)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    try {
        sounds.load(in);
    } catch (const talvo::io::Failure&) {
        return false;
    }
    return (in.rdstate() & (talvo::io::IStream::failbit | talvo::io::IStream::badbit)) == 0;
}

std::string write(const kv::SoundsSceneObject& sounds)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    sounds.save(out);
    return buffer.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kv::SoundsSceneObject sounds;
    if (!read(std::string(reinterpret_cast<const char*>(data), size), sounds))
        return 0;
    const std::string once = write(sounds);
    kv::SoundsSceneObject again;
    if (!read(once, again) || write(again) != once)
        std::abort();
    return 0;
}
