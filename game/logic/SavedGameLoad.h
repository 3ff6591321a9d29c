#pragma once
// What loading a player's saved game found: the game of the newest file
// that reads whole, and why the files before it were passed over, so the
// player can be told.

#include <memory>

namespace talvo::kiln_game::logic {

class BaseGame;

struct SavedGameLoad {
    // Empty when no file reads whole.
    std::shared_ptr<BaseGame> game;
    // Files newer than the one read (all of them, when none was) were
    // passed over: ones that could not be read, and ones that a newer
    // version of the game wrote.
    bool skipped_damaged = false;
    bool skipped_newer_version = false;
    // "game.sav" itself was written by a newer version of the game.
    bool current_needs_newer_version = false;
};

} // namespace talvo::kiln_game::logic
