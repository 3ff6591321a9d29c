/*
 * Draws and runs the crash reporter's buttons and text boxes by itself, on a plain pixel canvas. A
 * map holds the controls, focus, pressed button and dirty flag of each window.
 * HandleCrashControlMessage turns mouse and key messages into changes of that state and posts
 * WM_COMMAND for a clicked button; changes mark the window dirty, and PaintDirtyCrashWindows
 * redraws it later. Drawing, scrolling, hit testing and caret movement all rest on the lines that
 * LayoutCrashText computes afresh from the text, so they agree without a cache. Fonts should be
 * created before text is measured or drawn.
 */
#include "crashreport/windows/CrashControls.h"

#include <algorithm>
#include <map>

#include "platform/posix/utf.h"
#include "platform/win/win_canvas.h"
#include "platform/win/win_constants.h"

namespace Kiln {

using namespace platform;

namespace {

// Gap in pixels between a text box's edge and its text. Layout, hit testing and drawing share it
// and must keep doing so.
constexpr int kMargin = 3;
constexpr int kScrollBarWidth = 16;
// Counted in UTF-16 units and applied to typed input; text set by the program is not cut to it.
constexpr std::size_t kMaxEditLength = 32767;

struct Colour {
    std::uint8_t r, g, b;
};
constexpr Colour kFace{240, 240, 240};
constexpr Colour kWindow{255, 255, 255};
constexpr Colour kText{0, 0, 0};
constexpr Colour kGrayText{160, 160, 160};
constexpr Colour kBorder{122, 122, 122};
constexpr Colour kButton{225, 225, 225};
constexpr Colour kButtonPressed{204, 228, 247};
constexpr Colour kDefaultBorder{0, 120, 215};
constexpr Colour kThumb{192, 192, 192};

// The focus and pressed pointers refer to entries of controls and own nothing. A new window starts
// dirty so that the first pass paints it.
struct WindowControls {
    std::vector<std::unique_ptr<CrashControl>> controls;
    CrashControl* focus = nullptr;
    CrashControl* pressed = nullptr;
    point mouse;
    bool dirty = true;
};

std::map<hwnd, WindowControls>& Windows()
{
    static std::map<hwnd, WindowControls> windows;
    return windows;
}

// Returns the slot itself, which lets the create and delete functions assign through it. The slot
// is empty before creation and after deletion, so users test it.
std::unique_ptr<font::face>& Font(CrashFont which)
{
    static std::unique_ptr<font::face> fonts[CRASH_FONT_COUNT];
    return fonts[which];
}

int LineHeight(const CrashControl& c)
{
    const auto& f = Font(c.font);
    // Falls back to 13 pixels without a usable font. The result is never zero, which matters
    // because other functions divide by it.
    return f && f->height() > 0 ? f->height() : 13;
}

int Advance(CrashFont which, char32_t code)
{
    const auto& f = Font(which);
    return f ? f->advance(code) : 7;
}

int TextWidth(const CrashControl& c, std::size_t begin, std::size_t end)
{
    int width = 0;
    // next_utf16 moves i past a whole code point, which may take two units, so the loop has no
    // step of its own.
    for (std::size_t i = begin; i < end;)
        width += Advance(c.font, next_utf16(c.text.data(), end, i));
    return width;
}

int InnerWidth(const CrashControl& c)
{
    // Must equal the width of the text rectangle in DrawControl, or wrapped lines would not fit
    // what is drawn. A box 200 wide with a scroll bar leaves 200 - 6 - 16 = 178. The minimum of 1
    // keeps the width positive for tiny boxes.
    return std::max(1, c.rect.width() - 2 * kMargin - (c.verticalScroll ? kScrollBarWidth : 0));
}

// The right and bottom edges are outside, so two controls that touch never both claim a point.
bool Contains(const rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void MarkDirty(hwnd window)
{
    auto it = Windows().find(window);
    if (it != Windows().end())
        it->second.dirty = true;
}

// The line holding a text index.
int LineOf(const std::vector<CrashTextLine>& lines, std::size_t index)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (index < lines[i].end || (index == lines[i].end && (i + 1 == lines.size() || lines[i + 1].begin > index)))
            return static_cast<int>(i);
    return lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
}

void ScrollTo(CrashControl& c, int firstLine)
{
    const int count = static_cast<int>(LayoutCrashText(c).size());
    // The last page stays full: with 30 lines and 10 visible, the first line ranges from 0 to 20.
    // Text shorter than the box stays at 0.
    c.firstLine = std::clamp(firstLine, 0, std::max(0, count - VisibleCrashLines(c)));
}

void KeepCaretVisible(CrashControl& c)
{
    const int line = LineOf(LayoutCrashText(c), c.caret);
    const int visible = VisibleCrashLines(c);
    if (line < c.firstLine)
        c.firstLine = line;
    else if (line >= c.firstLine + visible)
        c.firstLine = line - visible + 1;
}

// The text index nearest to a point inside the box.
std::size_t IndexAt(const CrashControl& c, int x, int y)
{
    const auto lines = LayoutCrashText(c);
    if (lines.empty())
        return 0;
    // The clamp sends points above or below the text to the first or last line. It also accepts
    // rows outside the visible part, which KeyDown uses to reach lines that are scrolled away.
    const int row =
        std::clamp(c.firstLine + (y - c.rect.top - kMargin) / LineHeight(c), 0, static_cast<int>(lines.size()) - 1);
    const CrashTextLine& line = lines[static_cast<std::size_t>(row)];
    int left = c.rect.left + kMargin;
    for (std::size_t i = line.begin; i < line.end;) {
        const std::size_t at = i;
        const int w = Advance(c.font, next_utf16(c.text.data(), line.end, i));
        // The left half of a character selects the index before it and the right half the index
        // after it.
        if (x < left + w / 2)
            return at;
        left += w;
    }
    return line.end;
}

bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Moves by one character as the user sees it, so the caret never rests between the halves of a
// surrogate pair or of a CR LF. In "a", CR, LF, "b", a step back from index 3 lands on 1, and a
// step forward from 1 returns to 3. At either end of the text it does nothing.
void MoveCaret(CrashControl& c, int step)
{
    if (step < 0 && c.caret > 0) {
        --c.caret;
        if (c.caret > 0 && IsLowSurrogate(c.text[c.caret]))
            --c.caret;
        if (c.caret > 0 && c.text[c.caret] == u'\n' && c.text[c.caret - 1] == u'\r')
            --c.caret;
    } else if (step > 0 && c.caret < c.text.size()) {
        if (c.text[c.caret] == u'\r' && c.caret + 1 < c.text.size() && c.text[c.caret + 1] == u'\n')
            ++c.caret;
        ++c.caret;
        if (c.caret < c.text.size() && IsLowSurrogate(c.text[c.caret]))
            ++c.caret;
    }
}

void Insert(CrashControl& c, std::u16string_view units)
{
    // Input that would pass the limit is dropped whole, so a CR LF is never half inserted.
    if (c.text.size() + units.size() > kMaxEditLength)
        return;
    c.text.insert(c.caret, units);
    c.caret += units.size();
}

void Erase(CrashControl& c, bool backwards)
{
    // Uses MoveCaret to find the other end of the range, so a surrogate pair or a CR LF goes in
    // one stroke. The caret ends at the start of the gap in both directions; at the edge of the
    // text the range is empty.
    std::size_t from = c.caret;
    std::size_t to = c.caret;
    if (backwards) {
        MoveCaret(c, -1);
        from = c.caret;
    } else {
        MoveCaret(c, 1);
        to = c.caret;
        c.caret = from;
    }
    c.text.erase(from, to - from);
}

void Click(hwnd window, CrashControl* button)
{
    // Posted and not called directly, so the window handles the click after the current message is
    // finished. The second parameter carries the control's pointer.
    post_message(window, WM_COMMAND, make_wparam(button->id, BN_CLICKED), reinterpret_cast<lparam_t>(button));
}

void MoveFocus(hwnd window, WindowControls& w)
{
    std::vector<CrashControl*> order;
    // The order is that in which the controls were added. Disabled controls and plain read-only
    // labels are passed over, but a read-only box with a scroll bar can take the focus so that
    // keys can scroll it.
    for (const auto& c : w.controls)
        if (c->enabled && (c->kind == CrashControl::Kind::Button || !c->readOnly || c->verticalScroll))
            order.push_back(c.get());
    if (order.empty())
        return;
    auto it = std::find(order.begin(), order.end(), w.focus);
    // No focus, or a focus that is not in the list, starts at the first control, and the last one
    // wraps round to it.
    w.focus = it == order.end() || ++it == order.end() ? order.front() : *it;
    MarkDirty(window);
}

bool KeyDown(hwnd window, WindowControls& w, int key)
{
    CrashControl* c = w.focus;
    if (!c || c->kind != CrashControl::Kind::Edit)
        return false;
    const auto lines = LayoutCrashText(*c);
    const int line = LineOf(lines, c->caret);
    auto toLine = [&](int target) {
        if (lines.empty())
            return;
        target = std::clamp(target, 0, static_cast<int>(lines.size()) - 1);
        // Keeps the horizontal position in pixels and not in characters, since the letters may
        // differ in width.
        const int x = c->rect.left + kMargin + TextWidth(*c, lines[static_cast<std::size_t>(line)].begin, c->caret);
        const int y = c->rect.top + kMargin + (target - c->firstLine) * LineHeight(*c);
        c->caret = IndexAt(*c, x, y);
    };
    switch (key) {
    case VK_LEFT:
        MoveCaret(*c, -1);
        break;
    case VK_RIGHT:
        MoveCaret(*c, 1);
        break;
    case VK_UP:
        toLine(line - 1);
        break;
    case VK_DOWN:
        toLine(line + 1);
        break;
    case VK_PRIOR:
        toLine(line - VisibleCrashLines(*c));
        break;
    case VK_NEXT:
        toLine(line + VisibleCrashLines(*c));
        break;
    case VK_HOME:
        if (!lines.empty())
            c->caret = lines[static_cast<std::size_t>(line)].begin;
        break;
    case VK_END:
        if (!lines.empty())
            c->caret = lines[static_cast<std::size_t>(line)].end;
        break;
    case VK_DELETE:
        // A read-only box still moves its caret by the other keys, which scrolls it through
        // KeepCaretVisible, but its text is left alone.
        if (!c->readOnly)
            Erase(*c, false);
        break;
    default:
        return false;
    }
    KeepCaretVisible(*c);
    MarkDirty(window);
    return true;
}

bool Char(hwnd window, WindowControls& w, char16_t unit)
{
    if (unit == u'\t') {
        // Handled before the focus is looked at, so Tab works from any control, even when none has
        // the focus, and is never typed into a box.
        MoveFocus(window, w);
        return true;
    }
    CrashControl* c = w.focus;
    if (!c)
        return false;
    if (c->kind == CrashControl::Kind::Button) {
        if ((unit == u'\r' || unit == u' ') && c->enabled)
            Click(window, c);
        // A focused button swallows the characters that do not press it.
        return true;
    }
    if (c->readOnly)
        return true;
    // Backspace arrives as character 8, while Delete comes through KeyDown.
    if (unit == 8) {
        if (c->caret > 0)
            Erase(*c, true);
    } else if (unit == u'\r') {
        // Enter is stored as CR LF, which the layout and the caret treat as one break; a
        // single-line box ignores it.
        if (c->multiLine)
            Insert(*c, u"\r\n");
    } else if (unit >= 32 && unit != 127) {
        // Takes one UTF-16 unit at a time, so a character outside the basic plane is put together
        // from two calls.
        Insert(*c, std::u16string_view(&unit, 1));
    } else {
        return true;
    }
    KeepCaretVisible(*c);
    MarkDirty(window);
    return true;
}

CrashControl* ControlAt(WindowControls& w, int x, int y)
{
    // Where controls overlap, the one added first gets the mouse.
    for (const auto& c : w.controls)
        if (Contains(c->rect, x, y))
            return c.get();
    return nullptr;
}

// Drawing.

struct Canvas {
    const window_canvas& c;

    static std::uint32_t Pixel(Colour colour)
    {
        // Packs a colour as 0xRRGGBB, so 0, 120, 215 becomes 0x0078D7.
        return static_cast<std::uint32_t>(colour.r) << 16 | static_cast<std::uint32_t>(colour.g) << 8 | colour.b;
    }
    void Fill(const rect& r, Colour colour) const
    {
        const std::uint32_t value = Pixel(colour);
        // The rectangle is cut to the canvas, so callers may pass one that lies partly or wholly
        // outside it. The pitch counts pixels, not bytes.
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, c.height); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, c.width); ++x)
                c.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.pitch) + static_cast<std::size_t>(x)] =
                    value;
    }
    void Frame(const rect& r, Colour colour) const
    {
        // The four one-pixel strips lie inside the rectangle, so a frame covers no neighbouring
        // pixel.
        Fill({r.left, r.top, r.right, r.top + 1}, colour);
        Fill({r.left, r.bottom - 1, r.right, r.bottom}, colour);
        Fill({r.left, r.top, r.left + 1, r.bottom}, colour);
        Fill({r.right - 1, r.top, r.right, r.bottom}, colour);
    }
    // Blends the coverage bitmap (covering clip) in colour over the canvas.
    void Blend(const rect& clip, const std::vector<std::uint8_t>& coverage, Colour colour) const
    {
        for (int y = std::max(clip.top, 0); y < std::min(clip.bottom, c.height); ++y) {
            std::uint32_t* row = c.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(c.pitch);
            for (int x = std::max(clip.left, 0); x < std::min(clip.right, c.width); ++x) {
                // The index is relative to the uncut rectangle, so the text keeps its place when
                // part of it lies off the canvas.
                const int a = coverage[static_cast<std::size_t>((y - clip.top) * clip.width() + (x - clip.left))];
                if (a == 0)
                    continue;
                auto mix = [a](std::uint32_t back, int front) {
                    // A weighted mean of background and text: coverage 255 gives the text colour,
                    // and black over white at coverage 128 gives 255 * 127 / 255 = 127.
                    return static_cast<std::uint32_t>((static_cast<int>(back & 0xFF) * (255 - a) + front * a) / 255);
                };
                const std::uint32_t old = row[x];
                row[x] = mix(old >> 16, colour.r) << 16 | mix(old >> 8, colour.g) << 8 | mix(old, colour.b);
            }
        }
    }
};

void DrawText(const Canvas& canvas, const CrashControl& c, const rect& clip, Colour colour, bool centred)
{
    const auto& face = Font(c.font);
    // Without a font the box is still painted by the caller, only its text is left out.
    if (!face || clip.width() <= 0 || clip.height() <= 0)
        return;
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(clip.width() * clip.height()), 0);
    const int height = LineHeight(c);
    if (centred) {
        // Centred text is taken as one line and skips the layout. A caption wider than the box
        // gets a negative start and so loses both ends equally.
        int x = (clip.width() - TextWidth(c, 0, c.text.size())) / 2;
        const int y = (clip.height() - height) / 2;
        for (std::size_t i = 0; i < c.text.size();) {
            const char32_t code = next_utf16(c.text.data(), c.text.size(), i);
            face->draw(code, x, y, coverage.data(), clip.width(), clip.height(), clip.width());
            x += face->advance(code);
        }
    } else {
        const auto lines = LayoutCrashText(c);
        int y = 0;
        // Stops at the first line that starts below the clip, so a partly visible last line is
        // still drawn.
        for (std::size_t n = static_cast<std::size_t>(std::max(c.firstLine, 0)); n < lines.size() && y < clip.height();
             ++n, y += height) {
            int x = 0;
            for (std::size_t i = lines[n].begin; i < lines[n].end;) {
                const char32_t code = next_utf16(c.text.data(), lines[n].end, i);
                // A single-line box is laid out as one line however many breaks its text holds, so
                // break characters can turn up here.
                if (code != U'\r' && code != U'\n')
                    face->draw(code, x, y, coverage.data(), clip.width(), clip.height(), clip.width());
                x += face->advance(code);
            }
        }
    }
    canvas.Blend(clip, coverage, colour);
}

void DrawControl(const Canvas& canvas, const CrashControl& c, bool focused)
{
    const rect& r = c.rect;
    if (c.kind == CrashControl::Kind::Button) {
        canvas.Fill(r, c.pressed ? kButtonPressed : kButton);
        canvas.Frame(r, c.defaultButton && c.enabled ? kDefaultBorder : kBorder);
        DrawText(canvas, c, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, c.enabled ? kText : kGrayText, true);
        return;
    }
    canvas.Fill(r, c.readOnly ? kFace : kWindow);
    if (c.border)
        canvas.Frame(r, kBorder);
    const rect text{r.left + kMargin, r.top + kMargin, r.right - kMargin - (c.verticalScroll ? kScrollBarWidth : 0),
                    r.bottom - kMargin};
    DrawText(canvas, c, text, kText, false);
    if (c.verticalScroll) {
        const rect bar{r.right - kScrollBarWidth - (c.border ? 1 : 0), r.top + (c.border ? 1 : 0),
                       r.right - (c.border ? 1 : 0), r.bottom - (c.border ? 1 : 0)};
        canvas.Fill(bar, kFace);
        const int count = static_cast<int>(LayoutCrashText(c).size());
        const int visible = VisibleCrashLines(c);
        if (count > visible && bar.height() > 0) {
            // The thumb covers the same share of the bar as the visible lines do of the text: on a
            // bar 100 high, with 40 lines, 20 visible and the first at 10, it runs from 25 to 75.
            // It is at least 8 pixels high so that long texts still show one.
            const int top = bar.top + bar.height() * c.firstLine / count;
            const int bottom = bar.top + bar.height() * std::min(count, c.firstLine + visible) / count;
            canvas.Fill({bar.left + 2, top, bar.right - 2, std::max(bottom, top + 8)}, kThumb);
        }
    }
    // A read-only box has a caret index for scrolling but shows no caret.
    if (focused && !c.readOnly) {
        const auto lines = LayoutCrashText(c);
        const int line = LineOf(lines, c.caret);
        const int row = line - c.firstLine;
        // A caret scrolled out of view is not drawn, as it would otherwise land outside the text
        // area.
        if (row >= 0 && row < VisibleCrashLines(c)) {
            const std::size_t begin = lines.empty() ? 0 : lines[static_cast<std::size_t>(line)].begin;
            const int x = text.left + TextWidth(c, begin, c.caret);
            const int y = text.top + row * LineHeight(c);
            canvas.Fill({x, y, x + 1, std::min(y + LineHeight(c), text.bottom)}, kText);
        }
    }
}

} // namespace

// A second call replaces the faces and frees the old ones. While a slot is empty, measuring falls
// back to fixed sizes and text is not drawn.
void CreateCrashFonts()
{
    Font(CRASH_FONT_SMALL) = font::face::open("Tahoma", 11, false, false);
    Font(CRASH_FONT_LARGE) = font::face::open("Tahoma", 13, true, false);
    Font(CRASH_FONT_HEADING) = font::face::open("Arial", 12, true, false);
    Font(CRASH_FONT_REPORT) = font::face::open("Courier New", 11, false, false);
}

void DeleteCrashFonts()
{
    for (int i = 0; i < CRASH_FONT_COUNT; ++i)
        Font(static_cast<CrashFont>(i)).reset();
}

// The window's list takes ownership. The returned pointer stays valid while further controls are
// added, since the list moves only the owning pointers, and it ends with RemoveCrashControls.
CrashControl* AddCrashControl(hwnd window, std::unique_ptr<CrashControl> control)
{
    WindowControls& w = Windows()[window];
    w.controls.push_back(std::move(control));
    w.dirty = true;
    return w.controls.back().get();
}

std::vector<CrashControl*> GetCrashControls(hwnd window)
{
    std::vector<CrashControl*> out;
    auto it = Windows().find(window);
    if (it != Windows().end())
        for (const auto& c : it->second.controls)
            out.push_back(c.get());
    return out;
}

void RemoveCrashControls(hwnd window)
{
    // Destroys the controls, so pointers obtained from AddCrashControl or GetCrashControls must
    // not be used afterwards.
    Windows().erase(window);
    drop_window_canvas(window);
}

void SetCrashFocus(hwnd window, CrashControl* control)
{
    // Creates the window's entry if there is none, unlike GetCrashFocus, which answers null. The
    // control must belong to this window or be null.
    WindowControls& w = Windows()[window];
    w.focus = control;
    w.dirty = true;
}

CrashControl* GetCrashFocus(hwnd window)
{
    auto it = Windows().find(window);
    return it == Windows().end() ? nullptr : it->second.focus;
}

void SetCrashControlText(hwnd window, CrashControl* control, const std::u16string& text)
{
    control->text = text;
    // The caret goes to the end while the view returns to the top, so a long report is shown from
    // its beginning.
    control->caret = text.size();
    control->firstLine = 0;
    MarkDirty(window);
}

void EnableCrashControl(hwnd window, CrashControl* control, bool enable)
{
    control->enabled = enable;
    MarkDirty(window);
}

// Splits the text into ranges of UTF-16 indices. Line breaks belong to no range, while the blank
// at a wrap stays with the line it ends. There is at least one line even for empty text, and text
// ending in a break gets an empty last line, where the caret can stand.
std::vector<CrashTextLine> LayoutCrashText(const CrashControl& c)
{
    std::vector<CrashTextLine> lines;
    const std::u16string& t = c.text;
    if (!c.multiLine) {
        lines.push_back({0, t.size()});
        return lines;
    }
    const int width = InnerWidth(c);
    std::size_t begin = 0;
    std::size_t lastBreak = std::u16string::npos; // index after the last blank of the line
    int x = 0;
    std::size_t i = 0;
    while (i < t.size()) {
        if (t[i] == u'\r' || t[i] == u'\n') {
            lines.push_back({begin, i});
            // A CR LF pair counts as one break; a lone CR or LF counts as well.
            i += t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n' ? 2 : 1;
            begin = i;
            lastBreak = std::u16string::npos;
            x = 0;
            continue;
        }
        const std::size_t at = i;
        const int w = Advance(c.font, next_utf16(t.data(), t.size(), i));
        // The second test lets a line take at least one character, so a box narrower than a letter
        // still makes progress.
        if (x + w > width && at > begin) {
            // Wrap after the last blank, or inside a word longer than the box.
            const std::size_t cut = lastBreak != std::u16string::npos && lastBreak > begin ? lastBreak : at;
            lines.push_back({begin, cut});
            begin = cut;
            lastBreak = std::u16string::npos;
            x = TextWidth(c, begin, i);
            continue;
        }
        x += w;
        if (t[at] == u' ')
            lastBreak = i;
    }
    lines.push_back({begin, t.size()});
    return lines;
}

// Counts whole lines only, and at least one: a box 100 high with lines of 13 shows (100 - 6) / 13
// = 7.
int VisibleCrashLines(const CrashControl& c) { return std::max(1, (c.rect.height() - 2 * kMargin) / LineHeight(c)); }

// True means that the message is dealt with; false leaves it to the window's own procedure, as for
// a window without controls.
bool HandleCrashControlMessage(hwnd window, std::uint32_t message, wparam_t wparam, lparam_t lparam)
{
    auto it = Windows().find(window);
    if (it == Windows().end())
        return false;
    WindowControls& w = it->second;
    switch (message) {
    case WM_PAINT:
        PaintCrashWindow(window);
        return true;
    case WM_MOUSEMOVE:
        w.mouse = {get_x_lparam(lparam), get_y_lparam(lparam)};
        // The position is noted for the wheel, and the move stays available to the window.
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const int x = get_x_lparam(lparam);
        const int y = get_y_lparam(lparam);
        w.mouse = {x, y};
        CrashControl* c = ControlAt(w, x, y);
        if (!c || !c->enabled)
            return true;
        if (c->kind == CrashControl::Kind::Button) {
            c->pressed = true;
            w.pressed = c;
            // The capture keeps the release coming to this window even if the pointer has left it,
            // so the button cannot stay pressed.
            set_capture(window);
        } else if (c->verticalScroll && x >= c->rect.right - kScrollBarWidth) {
            const int page = VisibleCrashLines(*c);
            // A press on the bar moves by a page, up in the upper half of the box and down in the
            // lower, wherever the thumb is.
            ScrollTo(*c, c->firstLine + (y < c->rect.top + c->rect.height() / 2 ? -page : page));
        } else {
            c->caret = IndexAt(*c, x, y);
        }
        // A plain read-only label does not take the focus away from the control that has it.
        if (c->kind == CrashControl::Kind::Button || !c->readOnly || c->verticalScroll)
            w.focus = c;
        w.dirty = true;
        return true;
    }
    case WM_LBUTTONUP: {
        CrashControl* c = w.pressed;
        if (!c)
            return true;
        c->pressed = false;
        w.pressed = nullptr;
        release_capture();
        w.dirty = true;
        // Releasing outside the button cancels the click, and so does disabling the button while
        // it is held.
        if (Contains(c->rect, get_x_lparam(lparam), get_y_lparam(lparam)) && c->enabled)
            Click(window, c);
        return true;
    }
    case WM_MOUSEWHEEL: {
        // The place is the last one seen in a move or press. If no scrollable box is there, the
        // focused one scrolls instead.
        CrashControl* c = ControlAt(w, w.mouse.x, w.mouse.y);
        if (!c || !c->verticalScroll)
            c = w.focus;
        if (c && c->verticalScroll) {
            // One notch of the wheel is three lines, and a positive delta moves towards the top.
            ScrollTo(*c, c->firstLine - 3 * get_wheel_delta_wparam(wparam) / wheel_delta);
            w.dirty = true;
        }
        return true;
    }
    case WM_KEYDOWN:
        return KeyDown(window, w, static_cast<int>(wparam));
    case WM_CHAR:
        return Char(window, w, static_cast<char16_t>(wparam));
    default:
        return false;
    }
}

void PaintCrashWindow(hwnd window)
{
    auto it = Windows().find(window);
    if (it == Windows().end())
        return;
    // Cleared before drawing, even if the window turns out to be hidden or to have no canvas.
    it->second.dirty = false;
    window_canvas target;
    if (!is_window_visible(window) || !begin_window_canvas(window, target))
        return;
    const Canvas canvas{target};
    canvas.Fill({0, 0, target.width, target.height}, kFace);
    // Controls are painted in the order they were added, so a later one covers an earlier one.
    for (const auto& c : it->second.controls)
        DrawControl(canvas, *c, c.get() == it->second.focus);
    end_window_canvas(window);
}

void PaintDirtyCrashWindows()
{
    // The handles are gathered first, so the map is not being walked while windows are painted;
    // PaintCrashWindow looks each one up again.
    std::vector<hwnd> dirty;
    for (const auto& [window, w] : Windows())
        if (w.dirty)
            dirty.push_back(window);
    for (hwnd window : dirty)
        PaintCrashWindow(window);
}

} // namespace Kiln
