/*
 * Shows a modal box for the script layer: text and caption are turned from 8-bit into UTF-16 and
 * passed to the platform's box, and the text of an error box goes to the log first.
 */
#include "scripting/host/ScriptMessageBox.h"

#include <string>

#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "talvo/Log.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

std::u16string utf16_from_ansi(std::string_view text)
{
    const std::wstring wide = talvo::to_wstring(std::string(text));
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t c : wide)
        platform::append_utf16(out, static_cast<char32_t>(c));
    return out;
}

} // namespace

int show_script_message_box(std::string_view text, const char* caption, std::uint32_t flags) noexcept
{
    try {
        // An error stays in the log after its box is answered.
        if ((flags & platform::MB_ICONMASK) == platform::MB_ICONERROR)
            talvo::log_error << (caption ? caption : "") << ": " << text << std::endl;
        return platform::message_box(nullptr, utf16_from_ansi(text), utf16_from_ansi(caption), flags);
    } catch (...) {
        // Zero is none of the ID* answers, so a caller that compares with IDYES takes a failed box
        // as "not Yes".
        return 0;
    }
}

} // namespace talvo::kiln_game::kv_engine
