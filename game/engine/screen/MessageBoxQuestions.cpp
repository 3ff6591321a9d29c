/*
 * Asks a yes-or-no question in a modal message box and turns the pressed button into a
 * PlayerAnswer, blocking the caller until the player answers.
 */
#include "game/engine/screen/MessageBoxQuestions.h"

#include <cstdint>

#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"

namespace talvo::kiln_game::kv_engine {

PlayerAnswer MessageBoxQuestions::ask_yes_no(const std::string& title, const std::string& text, PlayerAnswer preselected)
{
    // Yes is the first button and so the platform's default; only a preselected no moves the
    // default to the second.
    const std::uint32_t flags =
        platform::MB_YESNO | platform::MB_ICONWARNING | (preselected == PlayerAnswer::no ? platform::MB_DEFBUTTON2 : 0u);
    const int answer =
        platform::message_box(nullptr, platform::utf16_from_utf8(text), platform::utf16_from_utf8(title), flags);
    // Every result but IDNO counts as yes.
    return answer == platform::IDNO ? PlayerAnswer::no : PlayerAnswer::yes;
}

MessageBoxQuestions& message_box_questions()
{
    static MessageBoxQuestions questions;
    return questions;
}

} // namespace talvo::kiln_game::kv_engine
