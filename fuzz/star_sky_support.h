#pragma once
// The star sky's inputs that the seed writer makes and the fuzz target
// reads. The first byte picks the reader: 0 a constellation's record, 1 a
// star-sky game's record, 2 a star's layer entry ("position",
// "dimensions" and "type_name" on three lines); the rest is its input.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/mini_games/StarSkyMiniGame.h"
#include "talvo/io/Stream.h"

namespace fuzz::star_sky {

namespace kv = talvo::kiln_game::kv_engine;

enum Reader : char { constellation_record = 0, game_record = 1, star_entry = 2 };

template <class Record>
std::string write(const Record& record)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    record.save(out);
    return buffer.str();
}

inline std::vector<std::string> seeds()
{
    kv::StarSkyConstellation arc("arc");
    for (const char* star : {"a", "b", "c", "a"})
        arc.add_star(star);
    arc.connect("a", "b");
    arc.connect("c", "a");
    kv::StarSkyConstellation lone("lone");
    lone.add_star("x");
    kv::StarSkyMiniGameSceneObject game("sky");
    return {std::string(1, constellation_record) + write(arc),
            std::string(1, constellation_record) + write(lone),
            std::string(1, constellation_record) + write(kv::StarSkyConstellation()),
            std::string(1, game_record) + write(game),
            std::string(1, star_entry) + "10; 300\n4; 4\narc",
            std::string(1, star_entry) + "-5 7\n\n",
            std::string(1, star_entry) + "2147483647; -2147483648\n0; 0"};
}

} // namespace fuzz::star_sky
