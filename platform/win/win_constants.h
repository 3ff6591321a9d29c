/*
 * Defines the integer types, message numbers, flags and key codes that window code and its callers
 * share, with helpers that pack two 16-bit halves into one message parameter and take them out
 * again. make_lparam and make_wparam build a parameter, loword and hiword split it unsigned, and
 * the signed getters sit on top of those two. There is no state here, only compile-time values.
 * Some groups are single bits to combine with |, others are plain numbers inside a masked field,
 * and the two kinds must be tested differently.
 */
#pragma once
// Numbers of the window system: message numbers, virtual-key codes, flags and
// the packing of message parameters. They are the values Windows uses: demo
// files record input with them, so recordings stay compatible.

#include <cstdint>

namespace platform {

using wparam_t = std::uintptr_t;
using lparam_t = std::intptr_t;
using lresult_t = std::intptr_t;

// Parameter packing.
constexpr std::uint16_t loword(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
// Takes bits 16 to 31 only, so the sign extension that make_lparam leaves in the upper half of a
// 64-bit value does not disturb it.
constexpr std::uint16_t hiword(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }
// Each half is masked first, so a negative low cannot spill into high: make_lparam(-5, 3) holds
// 0x0003FFFB. Values survive the trip through get_x_lparam and get_y_lparam only from -32768 to
// 32767.
constexpr lparam_t make_lparam(int low, int high)
{
    // The step through int32 keeps the sign on a 64-bit build: high -1 with low 0 becomes -65536,
    // not 4294901760.
    return static_cast<lparam_t>(static_cast<std::int32_t>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                                                           ((static_cast<std::uint32_t>(high) & 0xFFFF) << 16)));
}
// The same packing without sign extension: a high half of -120 gives 0xFF880000, a positive
// number, and get_wheel_delta_wparam turns it back into -120.
constexpr wparam_t make_wparam(int low, int high)
{
    return static_cast<wparam_t>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                                 ((static_cast<std::uint32_t>(high) & 0xFFFF) << 16));
}
// The signed x and y halves of a mouse message's lparam.
constexpr int get_x_lparam(lparam_t l) { return static_cast<std::int16_t>(loword(static_cast<std::uintptr_t>(l))); }
// Without the 16-bit signed cast, a position 3 pixels above the origin would read as 65533.
constexpr int get_y_lparam(lparam_t l) { return static_cast<std::int16_t>(hiword(static_cast<std::uintptr_t>(l))); }
// The signed wheel delta in the high word of a wheel message's wparam.
constexpr int get_wheel_delta_wparam(wparam_t w) { return static_cast<std::int16_t>(hiword(w)); }

// One notch of the wheel. Two notches towards the user arrive as -240.
constexpr int wheel_delta = 120;

// Window messages.
constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_CREATE = 0x0001;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_MOVE = 0x0003;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_ACTIVATE = 0x0006;
constexpr std::uint32_t WM_SETFOCUS = 0x0007;
constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
constexpr std::uint32_t WM_ENABLE = 0x000A;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUERYENDSESSION = 0x0011;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_QUERYOPEN = 0x0013;
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
constexpr std::uint32_t WM_SYSCOLORCHANGE = 0x0015;
constexpr std::uint32_t WM_ENDSESSION = 0x0016;
constexpr std::uint32_t WM_SHOWWINDOW = 0x0018;
constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr std::uint32_t WM_SETCURSOR = 0x0020;
constexpr std::uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr std::uint32_t WM_NCDESTROY = 0x0082;
constexpr std::uint32_t WM_NCACTIVATE = 0x0086;
constexpr std::uint32_t WM_NCMOUSEMOVE = 0x00A0;
constexpr std::uint32_t WM_NCLBUTTONDOWN = 0x00A1;
// The WM_SYS* keyboard numbers are the plain ones plus 4: 0x0100 becomes 0x0104, and so on for key
// up and characters.
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
constexpr std::uint32_t WM_SYSCHAR = 0x0106;
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
// The buttons come in the order left, right, middle, each with down, up and double click, so the
// same event of the next button is 3 higher.
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr std::uint32_t WM_MOUSEHOVER = 0x02A1;
constexpr std::uint32_t WM_MOUSELEAVE = 0x02A3;
// Numbers from here on are private to the code that sends and handles them; they must stay below
// the registered range.
constexpr std::uint32_t WM_USER = 0x0400;
// Numbers handed out for registered message names.
constexpr std::uint32_t first_registered_message = 0xC000;
// Inclusive, which leaves 16384 names. As a 32-bit value it lets a loop count one past the end
// instead of wrapping to 0.
constexpr std::uint32_t last_registered_message = 0xFFFF;

// Notification code of WM_COMMAND (high word of wparam) for a button click.
constexpr std::uint16_t BN_CLICKED = 0;

// wparam of WM_SIZE.
constexpr std::uintptr_t SIZE_RESTORED = 0;
constexpr std::uintptr_t SIZE_MINIMIZED = 1;
constexpr std::uintptr_t SIZE_MAXIMIZED = 2;

// wparam of WM_SYSCOMMAND (the low four bits are the system's own).
constexpr std::uintptr_t SC_SIZE = 0xF000;
// Mask with 0xFFF0 before comparing: a wparam of 0xF012 is still SC_MOVE.
constexpr std::uintptr_t SC_MOVE = 0xF010;
constexpr std::uintptr_t SC_MINIMIZE = 0xF020;
constexpr std::uintptr_t SC_MAXIMIZE = 0xF030;
constexpr std::uintptr_t SC_NEXTWINDOW = 0xF040;
constexpr std::uintptr_t SC_PREVWINDOW = 0xF050;
constexpr std::uintptr_t SC_CLOSE = 0xF060;
constexpr std::uintptr_t SC_RESTORE = 0xF120;
constexpr std::uintptr_t SC_SCREENSAVE = 0xF140;
constexpr std::uintptr_t SC_MONITORPOWER = 0xF170;

// Key-state bits in the wparam of mouse messages.
constexpr std::uintptr_t MK_LBUTTON = 0x0001;
// These are bits and may come together: 0x0005 is the left button with Shift held.
constexpr std::uintptr_t MK_RBUTTON = 0x0002;
constexpr std::uintptr_t MK_SHIFT = 0x0004;
constexpr std::uintptr_t MK_CONTROL = 0x0008;
constexpr std::uintptr_t MK_MBUTTON = 0x0010;

// Show commands.
constexpr int SW_HIDE = 0;
// Show commands are numbers, not bits: 3 is SW_SHOWMAXIMIZED, not a mix of 1 and 2.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Window styles.
constexpr std::uint32_t WS_POPUP = 0x80000000u;
constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000u;
constexpr std::uint32_t WS_BORDER = 0x00800000u;
constexpr std::uint32_t WS_DLGFRAME = 0x00400000u;
// Equal to WS_BORDER | WS_DLGFRAME, so a window with a mere border also has one of its bits. Test
// for a caption with (style & WS_CAPTION) == WS_CAPTION.
constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000u;
constexpr std::uint32_t WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
// Belongs to the extended style, a separate word; its bits must not be mixed with the styles
// above.
constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008u;

// Class styles.
constexpr std::uint32_t CS_DBLCLKS = 0x0008;

// Mouse tracking requests.
constexpr std::uint32_t TME_HOVER = 0x00000001;
constexpr std::uint32_t TME_LEAVE = 0x00000002;
// Combined with the kind of tracking to end: 0x80000002 cancels the wait for WM_MOUSELEAVE.
constexpr std::uint32_t TME_CANCEL = 0x80000000u;
// Takes the place of a time in milliseconds and asks for the default, so it must be recognised
// before the value is used as a duration.
constexpr std::uint32_t HOVER_DEFAULT = 0xFFFFFFFFu;

// System metrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_TABLETPC = 86;

// Message box flags and answers.
constexpr std::uint32_t MB_OK = 0x0000;
constexpr std::uint32_t MB_OKCANCEL = 0x0001;
constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x0002;
constexpr std::uint32_t MB_YESNOCANCEL = 0x0003;
constexpr std::uint32_t MB_YESNO = 0x0004;
constexpr std::uint32_t MB_RETRYCANCEL = 0x0005;
constexpr std::uint32_t MB_CANCELTRYCONTINUE = 0x0006;
// The box types are numbers within these four bits, so mask and then compare: 0x0134 & 0x000F is
// 4, MB_YESNO.
constexpr std::uint32_t MB_TYPEMASK = 0x000F;
constexpr std::uint32_t MB_ICONERROR = 0x0010;
constexpr std::uint32_t MB_ICONQUESTION = 0x0020;
constexpr std::uint32_t MB_ICONWARNING = 0x0030;
constexpr std::uint32_t MB_ICONINFORMATION = 0x0040;
// Icons are numbers too. MB_ICONWARNING (0x30) contains the bits of both MB_ICONERROR and
// MB_ICONQUESTION, so testing a single bit would mistake one for another.
constexpr std::uint32_t MB_ICONMASK = 0x00F0;
constexpr std::uint32_t MB_DEFBUTTON2 = 0x0100;
constexpr std::uint32_t MB_DEFBUTTON3 = 0x0200;
// Zero in this field means the first button.
constexpr std::uint32_t MB_DEFMASK = 0x0F00;
// The answers are all above 0, which lets the dialog code treat 0 or less as no answer.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
// The keypad digits run on from here to 0x69, so digit d is VK_NUMPAD0 + d.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
// Function key n is VK_F1 + n - 1, also for those without a name here: F24 is 0x70 + 23 = 0x87.
constexpr int VK_F1 = 0x70;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
// These six name one side of a key, while VK_SHIFT, VK_CONTROL and VK_MENU stand for either side.
// Left is even, right is odd.
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
// The characters noted here are those of the US layout; under another layout the same code can
// type something else.
constexpr int VK_OEM_1 = 0xBA;      // ;:
constexpr int VK_OEM_PLUS = 0xBB;   // =+
constexpr int VK_OEM_COMMA = 0xBC;  // ,<
constexpr int VK_OEM_MINUS = 0xBD;  // -_
constexpr int VK_OEM_PERIOD = 0xBE; // .>
constexpr int VK_OEM_2 = 0xBF;      // /?
constexpr int VK_OEM_3 = 0xC0;      // `~
constexpr int VK_OEM_4 = 0xDB;      // [{
constexpr int VK_OEM_5 = 0xDC;      // \|
constexpr int VK_OEM_6 = 0xDD;      // ]}
constexpr int VK_OEM_7 = 0xDE;      // '"
constexpr int VK_OEM_102 = 0xE2;    // <> of the 102-key keyboard

// Folder identifiers of the special-folder query.
constexpr int CSIDL_APPDATA = 0x001A;
// get_folder_path answers all three identifiers with the same folder.
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;

} // namespace platform
