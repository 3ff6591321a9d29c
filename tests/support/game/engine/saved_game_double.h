#pragma once
// A game whose save is the logic game's body alone, under its persistent
// name, for the tests that write a player's save.

#include "game/logic/BaseGame.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace enginetest {

class SavedGameDouble : public talvo::kiln_game::logic::BaseGame {
public:
    void save(talvo::io::OStream& stream) const override { BaseGame::save(stream); }
    void load(talvo::io::IStream& stream) override { BaseGame::load(stream); }
};

inline const talvo::PersistentClass<SavedGameDouble> saved_game_factory("class engine_screen_test::Game");

} // namespace enginetest
