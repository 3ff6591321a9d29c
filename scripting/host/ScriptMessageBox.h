#pragma once
// Modal boxes without owner for the scripting layer, through the window
// layer's message-box hook. Texts are 8-bit (the ANSI code page).

#include <cstdint>
#include <string_view>

namespace talvo::kiln_game::kv_engine {

// The answer (ID*), or 0 when the box could not be made. The text of an
// error box (MB_ICONERROR) is logged as an error too.
// Never throws, so it may run between Lua's C frames.
int show_script_message_box(std::string_view text, const char* caption, std::uint32_t flags) noexcept;

} // namespace talvo::kiln_game::kv_engine
