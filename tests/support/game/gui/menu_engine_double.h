/*
 * Stands in for the engine behind the menus: RecordingEngine answers each call from fields the
 * test fills in and writes the main steps to log in call order. InstalledEngine makes it the
 * current menu engine for one scope and puts the former one back at the end. The test sets the
 * answers first, drives the menus, then compares log, made and rules with what it expects.
 */
#pragma once
// A recording stand-in of the engine the menus talk to: games that log
// their road, difficulty rules by mode, a saved game, the players of the
// test's profiles folder and a high-score table.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/menus/HighScores.h"
#include "game/gui/menus/MenuEngine.h"
#include "game/logic/FileLayout.h"
#include "game/logic/Users.h"
#include "support/game/gui/game_gui_fixture.h"
#include "talvo/io/Object.h"

namespace gamegui {

// Carries nothing but the mode, so difficulty_mode_name() can tell which rules the menus passed
// on.
class TestRules : public talvo::io::Object {
public:
    explicit TestRules(int mode) : mode(mode) {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    int mode;
};

class RecordingEngine : public talvo::kiln_game::kv_engine::MenuEngine {
public:
    std::shared_ptr<logic::BaseGame> create_game(GameKind kind) override
    {
        log.push_back(kind == GameKind::kelvane ? "create game" : "create ambrith3 game");
        // Keeps the latest game as well as returning it, so the test can check that later calls
        // concern the same object.
        made = std::make_shared<TestGame>();
        return made;
    }
    void set_difficulty_rules(logic::BaseGame&, std::shared_ptr<talvo::io::Object> given) override { rules = given; }
    bool load_scenario(logic::BaseGame&) override
    {
        log.push_back("scenario");
        return true;
    }
    std::uint32_t scene_index(logic::BaseGame&, const std::string& scene) override
    {
        auto found = scenes.find(scene);
        // A scene the test did not list gives no_scene, which keeps it apart from a listed scene
        // with index 0.
        return found == scenes.end() ? no_scene : found->second;
    }
    bool start_scene(logic::BaseGame&, std::uint32_t index) override
    {
        log.push_back("start at " + std::to_string(index));
        // The attempt is logged before the answer, so a refused start (starts false) leaves its
        // line too.
        return starts;
    }
    std::shared_ptr<talvo::io::Object> make_difficulty_rules(int mode) override { return std::make_shared<TestRules>(mode); }
    std::string difficulty_mode_name(const talvo::io::Object& given) override
    {
        const auto* typed = dynamic_cast<const TestRules*>(&given);
        // Mode 0 reads "casual" and mode 1 "expert"; other modes, and objects that are not
        // TestRules, read "unknown".
        return !typed ? "unknown" : typed->mode == 0 ? "casual" : typed->mode == 1 ? "expert" : "unknown";
    }
    bool save_exists(const std::shared_ptr<logic::User>&) override { return saved; }
    logic::SavedGameLoad load_game(const std::shared_ptr<logic::User>&) override
    {
        log.push_back("load save");
        // Starts from a copy of passed_over so its other fields reach the caller, then puts
        // stored_game in as the game. A game set in passed_over itself is therefore overwritten.
        logic::SavedGameLoad found = passed_over;
        found.game = stored_game;
        return found;
    }
    logic::Users* users(logic::BaseGameSession&) override
    {
        // Made on the first request and kept, so profiles must be set before then; a later change
        // of the folder has no effect on these players.
        if (!players)
            players = std::make_unique<logic::Users>(profiles);
        return players.get();
    }
    talvo::kiln_game::kv_engine::HighScores* high_scores(logic::BaseGameSession&) override { return &table; }
    void enter_music_mode(logic::BaseGameSession&, const std::string& mode) override { log.push_back("music " + mode); }
    std::shared_ptr<Kiln::Image> scenario_complete_image(const logic::BaseAction&) override { return end_picture; }

    std::vector<std::string> log;
    std::shared_ptr<TestGame> made;
    std::shared_ptr<talvo::io::Object> rules;
    std::map<std::string, std::uint32_t> scenes;
    bool starts = true;
    bool saved = false;
    std::shared_ptr<logic::BaseGame> stored_game;
    // What the load passed over before stored_game.
    logic::SavedGameLoad passed_over;
    // The players' folder; the test's own.
    std::string profiles;
    std::unique_ptr<logic::Users> players;
    talvo::kiln_game::kv_engine::HighScores table;
    std::shared_ptr<Kiln::Image> end_picture;
};

// Installs the engine for the life of the object.
class InstalledEngine {
public:
    // Keeps a bare pointer to the engine, which must outlive this object. Nested installs unwind
    // in reverse order, each restoring the engine that was current when it was made.
    explicit InstalledEngine(RecordingEngine& engine) : previous_(talvo::kiln_game::kv_engine::set_menu_engine(&engine)) {}
    ~InstalledEngine() { talvo::kiln_game::kv_engine::set_menu_engine(previous_); }
    // A copy would restore the former engine a second time, so copying is ruled out.
    InstalledEngine(const InstalledEngine&) = delete;
    InstalledEngine& operator=(const InstalledEngine&) = delete;

private:
    talvo::kiln_game::kv_engine::MenuEngine* previous_;
};

} // namespace gamegui
