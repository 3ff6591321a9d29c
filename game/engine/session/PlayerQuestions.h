#pragma once
// The questions the engine puts to the player itself, outside the game's
// screens (a save that failed: go on playing?). The screen side shows them;
// the composition installs it.

#include <string>

namespace talvo::kiln_game::kv_engine {

enum class PlayerAnswer { yes, no };

class PlayerQuestionsFace {
public:
    virtual ~PlayerQuestionsFace() = default;
    // Warns under the title with the text and asks yes or no, the
    // preselected answer first; a question that gets no answer (it could
    // not be shown, or was closed) is a yes.
    virtual PlayerAnswer ask_yes_no(const std::string& title, const std::string& text, PlayerAnswer preselected) = 0;
};

// Installs the questions (null: none) and returns the ones before.
PlayerQuestionsFace* set_player_questions(PlayerQuestionsFace* questions);
// The installed questions; throws NotInstalled without any.
PlayerQuestionsFace& player_questions();

} // namespace talvo::kiln_game::kv_engine
