#pragma once
// Test access to the find-by-name list's draws and sounds.

#include <cstdint>
#include <functional>
#include <string>

namespace talvo::kiln_game::kv_engine::task_list_testing {

using RandomSource = std::function<std::int32_t()>;
// Replaces Kiln::NextRandomInt as the source of the list's and the take
// effects' draws (empty: back to it); returns the source before.
RandomSource set_random_source(RandomSource source);

using SoundPlayer = std::function<void(const std::string&)>;
// Replaces the player of the common sound variants (empty: back to it);
// returns the player before.
SoundPlayer set_sound_player(SoundPlayer player);

} // namespace talvo::kiln_game::kv_engine::task_list_testing
