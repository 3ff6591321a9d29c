#pragma once
// Message boxes. Every box goes through a replaceable hook so tests script
// the answers; without a hook a box is shown with SDL on a real display,
// while headless (the "dummy" video driver) its text is logged to stderr and
// the default button's answer is returned.
//
// A close signal (SIGTERM, SIGHUP, SIGINT) does not wait for a box: one
// that comes while a box is up closes it (SDL shows it in a child process,
// which the signal kills) and the box answers with its default button, the
// answer that keeps the player's data; a box asked after one came is not
// shown and answers so at once. A box's child process dies with the program.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win/win_window.h"

namespace platform {

struct message_box_request {
    hwnd owner = nullptr;
    std::u16string text;
    std::u16string caption;
    std::uint32_t flags = 0;
};

using message_box_hook = std::function<int(const message_box_request&)>;
// Installs a hook (empty restores the default) and returns the previous one.
message_box_hook set_message_box_hook(message_box_hook hook);

// Shows the box on the display in place of SDL (for tests: a box of their
// own in a child process); empty restores SDL. Returns the previous one.
message_box_hook set_message_box_display_for_tests(message_box_hook display);

// Called before every box is shown (or given to the hook), with no lock
// held: the program writes out its log there. Returns the previous one.
using message_box_notice = void (*)();
message_box_notice set_message_box_notice(message_box_notice notice);

// Shows a box of MB_* flags; returns the ID* answer.
int message_box(hwnd owner, std::u16string_view text, std::u16string_view caption, std::uint32_t flags);

// The answer of the default button of a box with these flags.
int message_box_default_answer(std::uint32_t flags);

// The widest line of a shown box, in characters.
constexpr std::size_t message_box_columns = 72;

// UTF-8 text with every line cut to at most columns characters, as the box
// shows it (SDL's box never wraps): at a blank (which goes), else after a
// path separator, else anywhere. Line breaks of the text stay.
std::string wrap_message_box_text(std::string_view text, std::size_t columns = message_box_columns);

} // namespace platform
