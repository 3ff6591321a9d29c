/*
 * Answers a message box through a hook, a log line when headless, or a real box from SDL or a test
 * display. buttons_of and default_index decide the buttons and the default for both the SDL box
 * and the fallback answer, so a box that is not shown answers as its default button would. A close
 * signal seen before or during the box overrides whatever answer was given. Text bound for SDL is
 * converted to UTF-8 and wrapped first.
 */
#include "platform/win/win_dialogs.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/posix/close_signals.h"
#include "platform/win/win_text.h"
#include "platform/win/win_window.h"

namespace platform {

namespace {

// Guards g_hook and g_display. It is held only to copy or swap them, never during a call, so a
// hook may open another box or install a hook itself.
std::mutex g_lock;
message_box_hook g_hook;
message_box_hook g_display;
// A plain function pointer, so an atomic is enough and no lock is needed.
std::atomic<message_box_notice> g_notice{nullptr};

// The text points at string literals, so a button can be copied freely and its text handed to SDL.
struct button {
    int id;
    const char* text;
};

// The order counts, because default_index is a position in this list: MB_YESNOCANCEL with
// MB_DEFBUTTON2 means No. The list is never empty, since an unknown type gets OK; callers index it
// without checking.
std::vector<button> buttons_of(std::uint32_t flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "Try Again"}, {IDCONTINUE, "Continue"}};
    default:
        return {{IDOK, "OK"}};
    }
}

std::size_t default_index(std::uint32_t flags, std::size_t count)
{
    std::size_t index = 0;
    if ((flags & MB_DEFMASK) == MB_DEFBUTTON2)
        index = 1;
    else if ((flags & MB_DEFMASK) == MB_DEFBUTTON3)
        index = 2;
    // A default past the last button falls back to the first: MB_OK with MB_DEFBUTTON2 has index 1
    // but only one button.
    return index < count ? index : 0;
}

// UTF-8 bytes of the form 10xxxxxx continue a character, so a two-byte letter counts as one
// column.
bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offsets of the line's characters, and its end.
std::vector<std::size_t> character_starts(std::string_view line)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (!continues_character(line[i]))
            starts.push_back(i);
    // With the end added, starts[k] is the byte length of the first k characters. A one-byte
    // letter followed by a two-byte one gives 0, 1, 3.
    starts.push_back(line.size());
    return starts;
}

// Cuts one output line per pass and goes on with the rest. columns must be at least 1, which
// wrap_message_box_text sees to; then every pass removes something and the loop ends.
void wrap_line(std::string_view line, std::size_t columns, std::string& out)
{
    for (;;) {
        const std::vector<std::size_t> starts = character_starts(line);
        // Past this test the line has at least columns + 1 characters, so starts[columns + 1]
        // exists.
        if (starts.size() - 1 <= columns) {
            out.append(line);
            return;
        }
        // The text that fits: the first columns characters, and the next
        // one, which may be a blank to break at.
        const std::string_view fits = line.substr(0, starts[columns + 1]);
        // With 5 columns, "hello world" gives fits "hello " and a blank at 5: the first line is a
        // full "hello" and the rest starts at 6.
        std::size_t cut = fits.find_last_of(' ');
        std::size_t next = cut + 1;
        // A blank at 0 is no use, as it would leave an empty line.
        if (cut == std::string_view::npos || cut == 0) {
            // The separator stays on the line and needs a column itself, so only the first columns
            // characters are searched. With 4 columns, "ab/cdef" becomes "ab/" and "cdef".
            cut = fits.substr(0, starts[columns]).find_last_of("/\\");
            next = cut + 1;
            cut = cut == std::string_view::npos ? cut : cut + 1;
        }
        if (cut == std::string_view::npos || cut == 0)
            cut = next = starts[columns];
        std::string_view head = line.substr(0, cut);
        // A break in a run of blanks drops the whole run, here before the break and below after
        // it.
        while (!head.empty() && head.back() == ' ')
            head.remove_suffix(1);
        out.append(head);
        out += '\n';
        line.remove_prefix(next);
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
    }
}

int show_with_sdl(const message_box_request& r)
{
    const std::vector<button> buttons = buttons_of(r.flags);
    const std::size_t def = default_index(r.flags, buttons.size());
    std::vector<SDL_MessageBoxButtonData> data;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        Uint32 f = 0;
        if (i == def)
            f |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // A box with neither Cancel nor No, such as plain MB_OK, gets no Escape button.
        if (buttons[i].id == IDCANCEL || buttons[i].id == IDNO)
            f |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({f, buttons[i].id, buttons[i].text});
    }
    // SDL has no question kind, so MB_ICONQUESTION is shown as information.
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    if ((r.flags & MB_ICONMASK) == MB_ICONERROR)
        kind = SDL_MESSAGEBOX_ERROR;
    else if ((r.flags & MB_ICONMASK) == MB_ICONWARNING)
        kind = SDL_MESSAGEBOX_WARNING;
    // Both strings must live until SDL_ShowMessageBox returns, because box holds only pointers
    // into them.
    const std::string text = wrap_message_box_text(utf8_from_utf16(r.text));
    const std::string caption = utf8_from_utf16(r.caption);
    SDL_MessageBoxData box{};
    box.flags = kind;
    box.window = static_cast<SDL_Window*>(sdl_window_of(r.owner));
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int answer = 0;
    if (SDL_ShowMessageBox(&box, &answer) != 0 || answer <= 0) {
        // Checked before logging, since message_box writes its own line for a box that a signal
        // closed.
        if (close_signal_received()) // it closed the box
            return buttons[def].id;
        std::fprintf(stderr, "message box [%s]: %s (not shown: %s)\n", caption.c_str(), text.c_str(), SDL_GetError());
        return buttons[def].id;
    }
    return answer;
}

} // namespace

message_box_hook set_message_box_display_for_tests(message_box_hook display)
{
    std::lock_guard l(g_lock);
    message_box_hook old = std::move(g_display);
    g_display = std::move(display);
    return old;
}

// The old hook is handed back so that a caller can restore it afterwards.
message_box_hook set_message_box_hook(message_box_hook hook)
{
    std::lock_guard l(g_lock);
    message_box_hook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

// For MB_YESNO | MB_DEFBUTTON2 (0x0104) the list is Yes, No and the index 1, so the answer is
// IDNO.
int message_box_default_answer(std::uint32_t flags)
{
    const std::vector<button> buttons = buttons_of(flags);
    return buttons[default_index(flags, buttons.size())].id;
}

std::string wrap_message_box_text(std::string_view text, std::size_t columns)
{
    // Zero columns means no wrapping; it would also divide by zero below and never finish in
    // wrap_line.
    if (columns == 0)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / columns + 1);
    for (;;) {
        const std::size_t end = text.find('\n');
        wrap_line(text.substr(0, end), columns, out);
        if (end == std::string_view::npos)
            return out;
        out += '\n';
        text.remove_prefix(end + 1);
    }
}

message_box_notice set_message_box_notice(message_box_notice notice) { return g_notice.exchange(notice); }

int message_box(hwnd owner, std::u16string_view text, std::u16string_view caption, std::uint32_t flags)
{
    // Runs ahead of every check, so also for a box that ends up not being shown.
    if (const message_box_notice notice = g_notice.load())
        notice();
    message_box_request request{owner, std::u16string(text), std::u16string(caption), flags};
    const int fallback = message_box_default_answer(flags);
    const auto told = [&](const char* why) {
        std::fprintf(stderr, "message box [%s]: %s -> %d%s\n", utf8_from_utf16(caption).c_str(),
                     utf8_from_utf16(text).c_str(), fallback, why);
        return fallback;
    };
    // The program may end on the answer, before its pump sees the signal.
    const auto closing = [&](const char* why) {
        const int answer = told(why);
        tell_close_signal();
        return answer;
    };
    if (close_signal_received())
        return closing(" (not shown: the program is closing)");
    // Copies keep the callables alive for this call even if another thread replaces them
    // meanwhile.
    message_box_hook hook;
    message_box_hook display;
    {
        std::lock_guard l(g_lock);
        hook = g_hook;
        display = g_display;
    }
    int answer = 0;
    // The hook comes first, even when headless. A test display also works headless, because the
    // log route needs it to be empty.
    if (hook) {
        answer = hook(request);
    } else if (!display && video_is_headless()) {
        return told("");
    } else {
        // Lives exactly as long as the box is up; the hook route does without it.
        const close_guarded_forks guard;
        answer = display ? display(request) : show_with_sdl(request);
    }
    // A close signal came while the box was up: it closed the box.
    if (close_signal_received())
        return closing(" (closed: the program is closing)");
    return answer;
}

} // namespace platform
