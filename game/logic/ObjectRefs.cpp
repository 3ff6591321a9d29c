/*
 * Reads and writes the object lists of games and scenes through the shared templates of the
 * header, and checks an element count against the stream's remaining bytes before those templates
 * reserve memory for it.
 */
#include "game/logic/ObjectRefs.h"

#include <algorithm>
#include <ostream>

#include "talvo/Log.h"

namespace talvo::kiln_game::logic {
namespace detail {

std::int64_t room_for(talvo::io::IStream& s, std::uint32_t count, std::uint32_t element_bytes)
{
    // Seeks to the end to learn its position, then back, because the caller goes on reading
    // elements from here; when the way back fails, that place is lost and the stream is failed.
    const std::int64_t here = s.tellg();
    std::int64_t end = -1;
    if (here >= 0 && s.seekg(0, std::ios_base::end)) {
        end = s.tellg();
        if (!s.seekg(here)) {
            s.fail_();
            return -1;
        }
    }
    if (here < 0 || end < here)
        return std::min(count, unchecked_reserve_limit);
    // Widened before multiplying: 0x20000000 elements of 8 bytes would wrap to 0 in 32 bits and
    // pass.
    if (static_cast<std::int64_t>(count) * element_bytes > end - here) {
        if (talvo::LogEntry entry = talvo::log_io_channel(talvo::log_error_severity).open_entry(); entry.stream)
            *entry.stream << "Invalid element count (" << count << ")." << std::endl;
        s.fail_();
        return -1;
    }
    return count;
}

} // namespace detail

talvo::io::OStream& write_game_object_refs(talvo::io::OStream& s, const std::vector<std::shared_ptr<BaseGameObject>>& list)
{
    return write_shared_refs(s, list);
}

talvo::io::IStream& read_game_object_refs(talvo::io::IStream& s, std::vector<std::shared_ptr<BaseGameObject>>& list)
{
    return read_shared_refs(s, list);
}

talvo::io::OStream& write_scene_object_refs(talvo::io::OStream& s, const std::vector<std::shared_ptr<BaseSceneObject>>& list)
{
    return write_shared_refs(s, list);
}

talvo::io::IStream& read_scene_object_refs(talvo::io::IStream& s, std::vector<std::shared_ptr<BaseSceneObject>>& list)
{
    return read_shared_refs(s, list);
}

} // namespace talvo::kiln_game::logic
