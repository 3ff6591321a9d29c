#pragma once
// The saved record of one line of a collect-by-type task: the type, how
// many items of it exist, how many the player must find and how many are
// still to find.

#include <cstdint>
#include <string>

#include "talvo/io/Object.h"

namespace talvo::kiln_game::kv_engine {

class ItemsByType : public talvo::io::Object {
public:
    ItemsByType() = default;
    // needed = limit when limit is not 0 and total reaches it, else total;
    // remaining = needed.
    ItemsByType(std::string type_name, std::uint32_t total, std::uint32_t limit);

    const std::string& type_name() const noexcept { return type_name_; }
    std::uint32_t total() const noexcept { return total_; }
    std::uint32_t needed() const noexcept { return needed_; }
    std::uint32_t remaining() const noexcept { return remaining_; }
    // One fewer to find; nothing at 0.
    void take_one() noexcept;

    // int32 0, the type name, total, needed, remaining.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

private:
    std::string type_name_;
    std::uint32_t total_ = 0;
    std::uint32_t needed_ = 0;
    std::uint32_t remaining_ = 0;
};

} // namespace talvo::kiln_game::kv_engine
