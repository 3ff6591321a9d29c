#pragma once
// What the menus need of the hidden-object engine, a layer above them: its
// games (made, given difficulty rules, started at a scene), the player's
// saved game, the session's players, high scores and music, the difficulty
// rules of a mode and the picture of the scenario's end. The engine layer
// installs its implementation; without one every operation fails loudly
// (std::logic_error "... is not built yet").

#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/SavedGameLoad.h"

namespace Kiln {
class Image;
}

namespace talvo::io {
class Object;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class BaseGame;
class BaseGameSession;
class User;
class Users;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class HighScores;

class MenuEngine {
public:
    enum class GameKind { kelvane, ambrith3 };
    static constexpr std::uint32_t no_scene = 0xFFFFFFFF;

    virtual ~MenuEngine();

    virtual std::shared_ptr<logic::BaseGame> create_game(GameKind kind);
    virtual void set_difficulty_rules(logic::BaseGame& game, std::shared_ptr<talvo::io::Object> rules);
    // Reads the scenario "root/kv_engine/scenario"; false when it cannot.
    virtual bool load_scenario(logic::BaseGame& game);
    // The scene's index in the game's scenario, or no_scene.
    virtual std::uint32_t scene_index(logic::BaseGame& game, const std::string& scene);
    virtual bool start_scene(logic::BaseGame& game, std::uint32_t index);

    // Mode 0 casual, 1 expert.
    virtual std::shared_ptr<talvo::io::Object> make_difficulty_rules(int mode);
    virtual std::string difficulty_mode_name(const talvo::io::Object& rules);

    // Whether the player's "game.sav" exists; the newest readable save and
    // what was passed over to reach it.
    virtual bool save_exists(const std::shared_ptr<logic::User>& player);
    virtual logic::SavedGameLoad load_game(const std::shared_ptr<logic::User>& player);

    // The session's parts; null when the session has none.
    virtual logic::Users* users(logic::BaseGameSession& session);
    virtual HighScores* high_scores(logic::BaseGameSession& session);
    virtual void enter_music_mode(logic::BaseGameSession& session, const std::string& mode);

    // The picture that "scenario_complete" carries; none for another action.
    virtual std::shared_ptr<Kiln::Image> scenario_complete_image(const logic::BaseAction& action);
};

// The installed engine (an instance whose operations fail before one is
// installed); set returns the one before (null restores that instance).
MenuEngine& menu_engine();
MenuEngine* set_menu_engine(MenuEngine* engine);

// The sound of a button group: the sounds folder + "/" + group +
// "_button_%state%".
std::string menu_button_sound(const std::string& group);

} // namespace talvo::kiln_game::kv_engine
