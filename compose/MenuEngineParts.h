#pragma once
// The engine behind the menus: games, difficulty rules, saved games and
// the session's players, high scores and music of the hidden-object
// engine, and the high-score table the engine's session owns.

#include <memory>
#include <string>

#include "game/engine/session/KelvaneGameSession.h"
#include "game/gui/menus/HighScores.h"
#include "game/gui/menus/MenuEngine.h"

namespace compose {

// The session's table: the menus' high scores, loaded by the session.
class MenuHighScoreTable : public talvo::kiln_game::kv_engine::HighScoreTableFace {
public:
    void load(const std::string& path) override { table.load(path); }
    talvo::kiln_game::kv_engine::HighScores table;
};

class KelvaneMenuEngine : public talvo::kiln_game::kv_engine::MenuEngine {
public:
    std::shared_ptr<talvo::kiln_game::logic::BaseGame> create_game(GameKind kind) override;
    void set_difficulty_rules(talvo::kiln_game::logic::BaseGame& game, std::shared_ptr<talvo::io::Object> rules) override;
    bool load_scenario(talvo::kiln_game::logic::BaseGame& game) override;
    std::uint32_t scene_index(talvo::kiln_game::logic::BaseGame& game, const std::string& scene) override;
    bool start_scene(talvo::kiln_game::logic::BaseGame& game, std::uint32_t index) override;
    std::shared_ptr<talvo::io::Object> make_difficulty_rules(int mode) override;
    std::string difficulty_mode_name(const talvo::io::Object& rules) override;
    bool save_exists(const std::shared_ptr<talvo::kiln_game::logic::User>& player) override;
    talvo::kiln_game::logic::SavedGameLoad load_game(const std::shared_ptr<talvo::kiln_game::logic::User>& player) override;
    talvo::kiln_game::logic::Users* users(talvo::kiln_game::logic::BaseGameSession& session) override;
    talvo::kiln_game::kv_engine::HighScores* high_scores(talvo::kiln_game::logic::BaseGameSession& session) override;
    void enter_music_mode(talvo::kiln_game::logic::BaseGameSession& session, const std::string& mode) override;
    std::shared_ptr<Kiln::Image> scenario_complete_image(const talvo::kiln_game::logic::BaseAction& action) override;
};

// The menus' engine and the session's high-score table maker.
void InstallMenuEngine();
void ResetMenuEngine();

} // namespace compose
