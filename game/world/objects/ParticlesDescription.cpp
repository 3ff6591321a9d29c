/*
 * Stores one particle description as a fixed sequence of fields, which read must take back in the
 * order write lays down.
 */
#include "game/world/objects/ParticlesDescription.h"

#include <cstring>

#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

void write(talvo::io::OStream& stream, const ParticlesDescription& description)
{
    stream.write_value(std::int32_t{0});
    stream.write_string(description.image_id);
    stream.write_string(description.psi);
    // Both offsets leave as a single 8-byte block, x first.
    std::int32_t offset[2] = {description.offset_x, description.offset_y};
    stream.write_bytes(offset, sizeof offset);
}

bool read(talvo::io::IStream& stream, ParticlesDescription& description)
{
    std::uint32_t version = 0;
    if (!stream.read_uint32(version) || !stream.read_string(description.image_id) || !stream.read_string(description.psi))
        return false;
    std::uint64_t offset = 0;
    if (!talvo::io::read_qword(stream, offset))
        return false;
    std::int32_t xy[2] = {0, 0};
    // Copying the bytes splits the qword in memory order, x from the first four, without an
    // aliasing cast.
    std::memcpy(xy, &offset, sizeof xy);
    description.offset_x = xy[0];
    description.offset_y = xy[1];
    return true;
}

} // namespace talvo::kiln_game::kv_engine
