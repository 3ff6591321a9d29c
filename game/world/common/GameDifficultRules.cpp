/*
 * Stores the difficulty mode as a plain int32 and derives the engine's four answers from it.
 * Loading does not check the number, so every answer has to cope with values other than 0 and 1.
 */
#include "game/world/common/GameDifficultRules.h"

#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

GameDifficultRules::~GameDifficultRules() = default;

void KVGameDifficultRules::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_value(mode_);
}

void KVGameDifficultRules::load(talvo::io::IStream& stream)
{
    // Read to move past the leading int32; its value does not change how the mode is read.
    std::int32_t version = 0;
    stream.read_value(version);
    stream.read_value(mode_);
}

std::string KVGameDifficultRules::mode_name() const
{
    switch (mode_) {
    case casual:
        return "casual";
    case expert:
        return "expert";
    default:
        return "unknown";
    }
}

bool KVGameDifficultRules::is_casual() const { return mode_ == casual; }

float KVGameDifficultRules::time_factor() const { return mode_ == casual ? 1.0f : 2.0f; }

std::string KVGameDifficultRules::add_key_suffix(const std::string& key) const
{
    return mode_ == expert ? key + "_expert" : key;
}

} // namespace talvo::kiln_game::kv_engine
