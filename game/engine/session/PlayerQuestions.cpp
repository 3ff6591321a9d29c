/*
 * Keeps the installed questions in one atomic pointer that is exchanged and read here but never
 * deleted.
 */
#include "game/engine/session/PlayerQuestions.h"

#include <atomic>

#include "game/world/common/NotInstalled.h"

namespace talvo::kiln_game::kv_engine {

namespace {

std::atomic<PlayerQuestionsFace*> installed_questions{nullptr};

} // namespace

PlayerQuestionsFace* set_player_questions(PlayerQuestionsFace* questions) { return installed_questions.exchange(questions); }

PlayerQuestionsFace& player_questions()
{
    PlayerQuestionsFace* questions = installed_questions.load();
    // not_installed must throw here, since the next step dereferences the pointer.
    if (!questions)
        not_installed("PlayerQuestions");
    return *questions;
}

} // namespace talvo::kiln_game::kv_engine
