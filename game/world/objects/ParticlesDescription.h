#pragma once
// What a renderable scene object keeps of one particle emitter that follows
// it: the picture it emits, its settings file and its offset from the
// object. The object recreates the emitter from it and saves it with itself.

#include <cstdint>
#include <string>
#include <utility>

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln_game::kv_engine {

struct ParticlesDescription {
    ParticlesDescription() = default;
    ParticlesDescription(std::string image_id, std::string psi, std::int32_t x, std::int32_t y)
        : image_id(std::move(image_id)), psi(std::move(psi)), offset_x(x), offset_y(y)
    {
    }

    std::string image_id;
    std::string psi;
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;

    friend bool operator==(const ParticlesDescription&, const ParticlesDescription&) = default;
};

// int32 version 0, the two strings, then x and y in one 8-byte piece.
void write(talvo::io::OStream& stream, const ParticlesDescription& description);
// Ignores the version; false at the first failure of the stream (the fields
// read before it are kept).
bool read(talvo::io::IStream& stream, ParticlesDescription& description);

} // namespace talvo::kiln_game::kv_engine
