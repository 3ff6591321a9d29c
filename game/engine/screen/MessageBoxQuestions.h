#pragma once
// The player's questions as the platform's message box: a warning with Yes
// and No, owned by no window.

#include "game/engine/session/PlayerQuestions.h"

namespace talvo::kiln_game::kv_engine {

class MessageBoxQuestions : public PlayerQuestionsFace {
public:
    PlayerAnswer ask_yes_no(const std::string& title, const std::string& text, PlayerAnswer preselected) override;
};

// The instance the composition installs.
MessageBoxQuestions& message_box_questions();

} // namespace talvo::kiln_game::kv_engine
