#pragma once
// What the saved-record fuzz targets share: an object read by reference from
// the bytes, and the check that a record once read is written again and reads
// back to the same bytes.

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

} // namespace fuzz
