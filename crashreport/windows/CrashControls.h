#pragma once
// The controls of the crash windows: edit boxes (one or many lines,
// read-only or editable, with a vertical scroll bar) and push buttons,
// drawn by us into the window's surface. They live inside a top-level
// window of the window layer; its procedure hands them the input and paint
// messages through HandleCrashControlMessage. A button click reaches the
// window procedure as WM_COMMAND with the button's id in the low word of
// wparam and the control in lparam.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/font/font.h"
#include "platform/win/win_window.h"

namespace Kiln {

enum CrashFont { CRASH_FONT_SMALL, CRASH_FONT_LARGE, CRASH_FONT_HEADING, CRASH_FONT_REPORT, CRASH_FONT_COUNT };

struct CrashControl {
    enum class Kind { Edit, Button };

    Kind kind = Kind::Edit;
    int id = 0;
    platform::rect rect; // client coordinates
    std::u16string text;
    CrashFont font = CRASH_FONT_SMALL;
    bool readOnly = false;
    bool multiLine = false;
    bool border = false;
    bool verticalScroll = false;
    bool enabled = true;
    bool defaultButton = false;

    // Edit state: the caret (a text index) and the first line shown.
    std::size_t caret = 0;
    int firstLine = 0;
    // Button state: pressed by the mouse and not yet released.
    bool pressed = false;
};

// Creates the four fonts of the crash windows (Tahoma 8 pt, Tahoma 10 pt
// bold, Arial 9 pt bold, Courier New 8 pt: em heights of 11, 13, 12 and 11
// pixels); a font that cannot be loaded draws no text.
void CreateCrashFonts();
void DeleteCrashFonts();

// Adds a control to a window; the window owns it.
CrashControl* AddCrashControl(platform::hwnd window, std::unique_ptr<CrashControl> control);
// The controls of a window, in the order they were added.
std::vector<CrashControl*> GetCrashControls(platform::hwnd window);
// Forgets a window's controls (when the window is destroyed).
void RemoveCrashControls(platform::hwnd window);
// Gives a control the keyboard focus of its window.
void SetCrashFocus(platform::hwnd window, CrashControl* control);
CrashControl* GetCrashFocus(platform::hwnd window);
// Replaces a control's text (the caret goes to its end) and redraws.
void SetCrashControlText(platform::hwnd window, CrashControl* control, const std::u16string& text);
void EnableCrashControl(platform::hwnd window, CrashControl* control, bool enable);

// Handles input and paint messages for the window's controls; true when
// the message was taken.
bool HandleCrashControlMessage(platform::hwnd window, std::uint32_t message, platform::wparam_t wparam,
                               platform::lparam_t lparam);
// Draws windows whose controls changed.
void PaintDirtyCrashWindows();
// Draws a window now.
void PaintCrashWindow(platform::hwnd window);

// The lines an edit box shows: each is a range of its text, wrapped to the
// box's width at word boundaries (multi-line boxes) or the whole text.
struct CrashTextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
};
std::vector<CrashTextLine> LayoutCrashText(const CrashControl& control);
// How many lines fit into the box.
int VisibleCrashLines(const CrashControl& control);

} // namespace Kiln
