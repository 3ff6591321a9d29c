#pragma once
// The journal's and the guide's records that the seed writer makes and the
// fuzz target reads, by reference: a fresh and a filled journal, an old
// journal record without its current side, the guide's version word, and
// the journal under its older persistent name.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/interface/DiaryGameObject.h"
#include "game/engine/interface/GuideGameObject.h"
#include "game/logic/BaseObjects.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace fuzz::journal_records {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

inline std::string write(const std::shared_ptr<logic::BaseGameObject>& object)
{
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    talvo::io::write_shared_ref(out, object);
    return buffer.str();
}

// The record with the class name (after its length word) replaced.
inline std::string renamed(std::string record, const std::string& from, const std::string& to)
{
    const auto at = record.find(from);
    if (at == std::string::npos || at < 4)
        return record;
    const auto length = static_cast<std::uint32_t>(to.size());
    for (int i = 0; i < 4; ++i)
        record[at - 4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return record.replace(at, from.size(), to);
}

inline std::vector<std::string> seeds()
{
    std::vector<std::string> out;
    out.push_back(write(std::make_shared<kv::DiaryGameObject>()));
    auto filled = std::make_shared<kv::DiaryGameObject>();
    filled->records() = {"map", "letter_1", "key"};
    filled->set_furthest_side(2);
    filled->set_current_side(0);
    out.push_back(write(filled));

    // Version 0: the records and the furthest side only.
    std::string old = write(filled);
    const std::string tail = std::string("\0\0\0\0", 4); // the current side, 0
    if (old.size() >= 4 && old.compare(old.size() - 4, 4, tail) == 0) {
        old.erase(old.size() - 4);
        const auto version = old.find(std::string("\1\0\0\0\3\0\0\0", 8));
        if (version != std::string::npos)
            old[version] = 0;
        out.push_back(old);
    }
    out.push_back(write(std::make_shared<kv::GuideGameObject>()));
    out.push_back(renamed(write(filled), "class talvo::kiln_game::kv_engine::DiaryGameObject",
                          "class talvo::kelvane::DiaryGameObject"));
    out.push_back(renamed(write(std::make_shared<kv::GuideGameObject>()),
                          "class talvo::kiln_game::kv_engine::GuideGameObject", "class talvo::kelvane::GuideGameObject"));
    return out;
}

} // namespace fuzz::journal_records
