#pragma once
// Owners' lists and maps of shared objects on object streams. Each element
// is a shared reference (talvo::io::write_shared_ref): the first reference to
// an object in a stream writes its body, later ones refer to it, and reading
// makes one object, owned by one set of shared pointers, per identity.
//
//   vector: uint32 count, then count shared references. On reading, a count
//           of 0xFFFFFFFE is followed by the real count.
//   map:    uint32 0 (version), uint32 count, then count pairs of key name
//           and shared reference, in key order.
//
// A count read from a stream is outside input: it must fit the bytes left in
// the stream (a shared reference takes at least 8) or the stream fails before
// anything is reserved; when a stream cannot tell its size, room is reserved
// for a bounded number of elements and reading stops at the first failure.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/BaseObjects.h"
#include "talvo/io/Containers.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::logic {
namespace detail {

// The fewest bytes of one shared reference: a null object record and a null
// value record of one word each.
inline constexpr std::uint32_t min_shared_ref_bytes = 8;
// Room reserved at most when a stream cannot tell how much is left.
inline constexpr std::uint32_t unchecked_reserve_limit = 1024;

// Any state but the warning of a skipped object.
inline bool failed(const talvo::io::Stream& s) { return (s.rdstate() & ~unsigned(talvo::io::Stream::skipbit)) != 0; }

// The room to reserve for count elements of at least element_bytes each;
// fails the stream and gives -1 when they cannot fit in what is left.
std::int64_t room_for(talvo::io::IStream& s, std::uint32_t count, std::uint32_t element_bytes);

} // namespace detail

template <class T>
talvo::io::OStream& write_shared_refs(talvo::io::OStream& s, const std::vector<std::shared_ptr<T>>& list)
{
    if (list.size() >= talvo::io::long_count_escape) {
        if (!detail::failed(s))
            s.fail_();
        return s;
    }
    s.write_uint32(static_cast<std::uint32_t>(list.size()));
    for (const std::shared_ptr<T>& element : list) {
        if (detail::failed(s))
            break;
        talvo::io::write_shared_ref(s, element);
    }
    return s;
}

// Replaces the list's content (no hooks run for what it held). An element
// whose class has no factory reads as an empty pointer.
template <class T>
talvo::io::IStream& read_shared_refs(talvo::io::IStream& s, std::vector<std::shared_ptr<T>>& list)
{
    list.clear();
    std::uint32_t count = 0;
    if (!s.read_uint32(count))
        return s;
    if (count == talvo::io::long_count_escape && !s.read_uint32(count))
        return s;
    if (count == 0)
        return s;
    const std::int64_t room = detail::room_for(s, count, detail::min_shared_ref_bytes);
    if (room < 0)
        return s;
    list.reserve(static_cast<std::size_t>(room));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<T> element;
        talvo::io::read_shared_ref(s, element);
        if (detail::failed(s))
            break;
        list.push_back(std::move(element));
    }
    return s;
}

template <class T>
talvo::io::OStream& write_shared_ref_map(talvo::io::OStream& s, const std::map<std::string, std::shared_ptr<T>>& map)
{
    s.write_uint32(0);
    if (map.size() >= talvo::io::long_count_escape) {
        if (!detail::failed(s))
            s.fail_();
        return s;
    }
    s.write_uint32(static_cast<std::uint32_t>(map.size()));
    for (const auto& [key, element] : map) {
        if (detail::failed(s))
            break;
        s.write_string(key);
        talvo::io::write_shared_ref(s, element);
    }
    return s;
}

// Replaces the map's content; a later entry with the same key replaces the
// earlier one. Reading stops at the first failure, keeping what was read.
template <class T>
talvo::io::IStream& read_shared_ref_map(talvo::io::IStream& s, std::map<std::string, std::shared_ptr<T>>& map)
{
    std::uint32_t version = 0;
    s.read_uint32(version);
    map.clear();
    std::uint32_t count = 0;
    if (!s.read_uint32(count))
        return s;
    for (std::uint32_t i = 0; i < count && !detail::failed(s); ++i) {
        std::string key;
        std::shared_ptr<T> element;
        if (!s.read_string(key))
            break;
        talvo::io::read_shared_ref(s, element);
        if (detail::failed(s))
            break;
        map.insert_or_assign(std::move(key), std::move(element));
    }
    return s;
}

// The lists of the game and of a scene.
talvo::io::OStream& write_game_object_refs(talvo::io::OStream& s, const std::vector<std::shared_ptr<BaseGameObject>>& list);
talvo::io::IStream& read_game_object_refs(talvo::io::IStream& s, std::vector<std::shared_ptr<BaseGameObject>>& list);
talvo::io::OStream& write_scene_object_refs(talvo::io::OStream& s,
                                            const std::vector<std::shared_ptr<BaseSceneObject>>& list);
talvo::io::IStream& read_scene_object_refs(talvo::io::IStream& s, std::vector<std::shared_ptr<BaseSceneObject>>& list);

} // namespace talvo::kiln_game::logic
