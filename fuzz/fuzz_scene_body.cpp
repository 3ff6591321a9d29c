// The saved body of a hidden-object scene (inside "game.sav"): any bytes are
// read or refused with a stream failure or a version refusal, never a
// crash; a body that is read is written again and reads back to the same
// bytes.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/engine/EngineClasses.h"
#include "game/logic/PersistentFactories.h"
#include "scene_body_support.h"

namespace fuzz_scene_body {
namespace {

namespace kv = talvo::kiln_game::kv_engine;

std::string write(const kv::KelvaneScene& scene)
{
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    scene.save(out);
    return buffer.str();
}

// The scene read from the bytes; empty when they are refused.
std::shared_ptr<kv::KelvaneScene> read(const std::string& bytes)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    auto scene = std::make_shared<kv::KelvaneScene>();
    try {
        scene->load(in);
    } catch (const talvo::io::Failure&) {
        return nullptr;
    } catch (const talvo::io::IOVersionException&) {
        return nullptr;
    }
    return scene;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_scene_body)(int*, char***)
{
    fuzz::quiet_log();
    fuzz::scene_body::install();
    kv::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
    talvo::kiln_game::register_persistent_factories();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_scene_body)(const std::uint8_t* data, std::size_t size)
{
    const std::shared_ptr<kv::KelvaneScene> scene = read(std::string(reinterpret_cast<const char*>(data), size));
    if (!scene)
        return 0;
    const std::string once = write(*scene);
    const std::shared_ptr<kv::KelvaneScene> again = read(once);
    if (!again || write(*again) != once)
        std::abort();
    return 0;
}

} // namespace fuzz_scene_body
