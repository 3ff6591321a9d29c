#pragma once
// What the saved-record fuzz targets share: an object read by reference, or
// from its own record, and the check that a record once read is written
// again and reads back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "game/logic/ObjectRefs.h"

namespace fuzz {

// The object read from the bytes; empty when they are refused.
template <class Base>
std::shared_ptr<Base> read_record(const std::string& bytes)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    std::shared_ptr<Base> object;
    try {
        talvo::io::read_shared_ref(in, object);
    } catch (const talvo::io::Failure&) {
        return nullptr;
    } catch (const talvo::io::IOVersionException&) {
        return nullptr;
    }
    if (talvo::kiln_game::logic::detail::failed(in))
        return nullptr;
    return object;
}

// Reads the input; any object read must survive a write and a read unchanged.
template <class Base, class Write>
int check_record_round_trip(const std::uint8_t* data, std::size_t size, Write write)
{
    const auto object = read_record<Base>(std::string(reinterpret_cast<const char*>(data), size));
    if (!object)
        return 0;
    const std::string once = write(object);
    const auto again = read_record<Base>(once);
    if (!again || write(again) != once)
        std::abort();
    return 0;
}

// An object's own record (no reference head).
template <class T>
std::string write_body(const T& object)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    object.save(out);
    return buffer.str();
}

// Loads the object from its own record; false when the stream failed or
// refused the bytes.
template <class T>
bool read_body(const std::string& bytes, T& object)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    try {
        object.load(in);
    } catch (const talvo::io::Failure&) {
        return false;
    }
    return (in.rdstate() & (talvo::io::IStream::failbit | talvo::io::IStream::badbit)) == 0;
}

// A record read whole must survive a write and a read unchanged.
template <class T>
void check_body_round_trip(const T& object)
{
    const std::string once = write_body(object);
    T again;
    if (!read_body(once, again) || write_body(again) != once)
        std::abort();
}

} // namespace fuzz
