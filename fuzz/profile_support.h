#pragma once
// The profile object that the player-profile seeds hold, shared by the seed
// writer and the fuzz target.

#include <cstdint>
#include <string>

#include "game/logic/User.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace fuzz {

class Score : public talvo::kiln_game::logic::BaseProfileObject {
public:
    explicit Score(std::string key = "score") : BaseProfileObject(std::move(key)) {}
    std::uint32_t points = 0;
    std::string label;
    void save(talvo::io::OStream& s) const override
    {
        s.write_uint32(points);
        s.write_string(label);
    }
    void load(talvo::io::IStream& s) override
    {
        s.read_uint32(points);
        s.read_string(label);
    }
};

inline const talvo::PersistentClass<Score> score_class{"class fuzz::Score"};

} // namespace fuzz
