/*
 * Counts down the items of one type still to find, and saves the four values behind a version word
 * in the order load reads them back.
 */
#include "game/world/scene/ItemsByType.h"

#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

// With total 10 and limit 6, needed and remaining are both 6; with total 4 and limit 6, or with
// limit 0, both equal total.
ItemsByType::ItemsByType(std::string type_name, std::uint32_t total, std::uint32_t limit)
    : type_name_(std::move(type_name)), total_(total), needed_(limit != 0 && total >= limit ? limit : total),
      remaining_(needed_)
{
}

void ItemsByType::take_one() noexcept
{
    if (remaining_ > 0)
        --remaining_;
}

void ItemsByType::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_string(type_name_);
    stream.write_uint32(total_);
    stream.write_uint32(needed_);
    stream.write_uint32(remaining_);
}

void ItemsByType::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    stream.read_value(version);
    stream.read_string(type_name_);
    stream.read_uint32(total_);
    stream.read_uint32(needed_);
    stream.read_uint32(remaining_);
}

} // namespace talvo::kiln_game::kv_engine
