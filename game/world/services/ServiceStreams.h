#pragma once
// Reading and writing the scene services' records: checked reads that
// throw talvo::io::Failure at the first damaged or missing byte, list
// counts (0xFFFFFFFE is followed by the real count) bounded by the bytes
// left, and object references that must be of the expected kind.

#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/BaseObjects.h"
#include "game/logic/ObjectRefs.h"
#include "talvo/io/Containers.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine::service_io {

inline void check(talvo::io::IStream& stream)
{
    if (logic::detail::failed(stream))
        throw talvo::io::Failure("A scene service's record is damaged or ends too early");
}

template <class T>
T read(talvo::io::IStream& stream)
{
    T value{};
    stream.read_value(value);
    check(stream);
    return value;
}

inline bool read_byte(talvo::io::IStream& stream) { return read<std::uint8_t>(stream) != 0; }

inline void write_byte(talvo::io::OStream& stream, bool value)
{
    stream.write_value(static_cast<std::uint8_t>(value ? 1 : 0));
}

inline std::string read_string(talvo::io::IStream& stream)
{
    std::string text;
    stream.read_string(text);
    check(stream);
    return text;
}

// A count of entries of at least entry_bytes each that the bytes left can
// hold.
inline std::uint32_t read_count(talvo::io::IStream& stream, std::uint32_t entry_bytes)
{
    std::uint32_t count = read<std::uint32_t>(stream);
    if (count == talvo::io::long_count_escape)
        count = read<std::uint32_t>(stream);
    if (count != 0 && logic::detail::room_for(stream, count, entry_bytes) < 0)
        check(stream);
    return count;
}

// An in-flight entry: an object reference and its flag.
inline constexpr std::uint32_t min_flight_bytes = 9;

// A count, then each reference of the list.
template <class List>
void write_refs(talvo::io::OStream& stream, const List& list)
{
    stream.write_uint32(static_cast<std::uint32_t>(list.size()));
    for (const auto& element : list)
        talvo::io::write_shared_ref(stream, element);
}

// A list of what read_item reads from each reference; empty ones are left
// out.
template <class List, class ReadItem>
List read_items(talvo::io::IStream& stream, ReadItem read_item)
{
    List list;
    for (std::uint32_t n = read_count(stream, logic::detail::min_shared_ref_bytes); n > 0; --n)
        if (auto item = read_item(stream))
            list.push_back(std::move(item));
    return list;
}

inline void write_object(talvo::io::OStream& stream, const std::weak_ptr<logic::BaseSceneObject>& object)
{
    talvo::io::write_shared_ref(stream, object.lock());
}

// A scene object of the face, or none; the stream holds it until the load
// ends so that weak holders keep it. An object of another kind fails the
// stream.
template <class Face>
std::shared_ptr<logic::BaseSceneObject> read_object(talvo::io::IStream& stream)
{
    std::shared_ptr<logic::BaseSceneObject> object;
    talvo::io::read_shared_ref(stream, object);
    check(stream);
    if (object && !dynamic_cast<Face*>(object.get())) {
        stream.fail_();
        check(stream);
    }
    if (object)
        stream.held_objects().insert(object);
    return object;
}

} // namespace talvo::kiln_game::kv_engine::service_io
