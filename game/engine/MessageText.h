#pragma once
// The text of the engine's message boxes.

#include <string>

#include "platform/posix/utf.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

// The text, read by talvo::to_wstring, as UTF-16.
inline std::u16string utf16(const std::string& text)
{
    std::u16string out;
    for (wchar_t c : talvo::to_wstring(text))
        platform::append_utf16(out, static_cast<char32_t>(c));
    return out;
}

} // namespace talvo::kiln_game::kv_engine
