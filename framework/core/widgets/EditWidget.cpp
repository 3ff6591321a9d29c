// The single-line text field.

#include "framework/core/widgets/EditWidget.h"

#include <algorithm>
#include <cstdlib>

#include "framework/core/app/App.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/WidgetClipboard.h"
#include "framework/core/widgets/WidgetFont.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/posix/utf.h"
#include "platform/win/win_caret.h"

namespace Kiln {

namespace {

constexpr int kEditColors[][3] = {
    {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255},
};

constexpr int kFontSize = 10;

// Keys and the character commands that arrive with Control held.
enum : int {
    KEY_BACK = 8,
    KEY_TAB = 9,
    KEY_RETURN = 13,
    KEY_SHIFT = 16,
    KEY_CONTROL = 17,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_RIGHT = 39,
    KEY_DELETE = 46,
    KEY_FIRST_LETTER = 65, // letter keys arrive as characters
    KEY_LAST_LETTER = 89,
};
enum : wchar_t {
    CHAR_BACKSPACE = 8,
    CHAR_COPY = 3,
    CHAR_PASTE = 22,
    CHAR_CUT = 24,
    CHAR_UNDO = 26,
};

// Control characters are never typed, whatever width a font gives them.
bool IsControlChar(wchar_t ch) { return ch < 0x20 || ch == 0x7F; }

// Wide text holding UTF-16 units as UTF-8; characters outside the code
// page survive the clipboard.
std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();)
        platform::append_utf8(out, platform::next_utf16(text.data(), text.size(), i));
    return out;
}

std::wstring FromUtf8(const std::string& text)
{
    const std::u16string units = platform::utf16_from_utf8(text);
    return std::wstring(units.begin(), units.end());
}

int Length(const std::wstring& s) { return static_cast<int>(s.size()); }

} // namespace

// Widths of a text's parts in the widget's font, through a context without
// destination (or the drawing context).
class EditWidget::Measure {
public:
    explicit Measure(const std::shared_ptr<Font>& font)
    {
        if (font) {
            owned_ = MakeGraphics(nullptr);
            owned_->SetFont(font);
            g_ = owned_.get();
        }
    }
    explicit Measure(Graphics* g) : g_(g) {}

    bool HasFont() const { return g_ != nullptr; }
    // Width of count characters of s from the start (clamped to s).
    int Prefix(const std::wstring& s, int count) const
    {
        if (!g_)
            return 0;
        count = std::clamp(count, 0, Length(s));
        return g_->GetFontStringWidth(s.substr(0, static_cast<std::size_t>(count)));
    }
    int Part(const std::wstring& s, int from, int count) const
    {
        if (!g_)
            return 0;
        from = std::clamp(from, 0, Length(s));
        count = std::clamp(count, 0, Length(s) - from);
        return g_->GetFontStringWidth(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count)));
    }
    int Char(wchar_t ch) const { return g_ ? g_->GetFontCharWidth(ch) : 0; }
    int Text(const std::wstring& s) const { return g_ ? g_->GetFontStringWidth(s) : 0; }

private:
    std::unique_ptr<Graphics> owned_;
    Graphics* g_ = nullptr;
};

EditWidget::EditWidget(int editId, EditListener* editListener) : id(editId), listener(editListener)
{
    SetColorsRGB(kEditColors, 5);
}

EditWidget::~EditWidget()
{
    // Leaves the tree while still an edit widget, so losing the focus
    // releases the system caret.
    if (parent)
        parent->RemoveChild(this);
}

void EditWidget::Invalidate()
{
    if (!parent) {
        dirty = true;
        return;
    }
    if (GetColorAt(COLOR_BKG).mAlpha == 255)
        parent->InvalidateChild(this);
    else
        parent->InvalidateChildFully(this);
}

bool EditWidget::HasSelection() const { return hilitePos != -1 && hilitePos != cursorPos; }

void EditWidget::DeleteSelection()
{
    const int start = std::clamp(std::min(hilitePos, cursorPos), 0, Length(text));
    const int end = std::clamp(std::max(hilitePos, cursorPos), start, Length(text));
    text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    cursorPos = start;
    hilitePos = -1;
}

void EditWidget::EnsureFont() { EnsureWidgetFont(font, kFontSize, 0); }

void EditWidget::SetCursor(int cursor)
{
    if (manager)
        manager->SetAppCursor(cursor);
}

void EditWidget::ClampPositions()
{
    const int length = Length(text);
    cursorPos = std::clamp(cursorPos, 0, length);
    if (hilitePos != -1)
        hilitePos = std::clamp(hilitePos, 0, length);
    leftPos = std::clamp(leftPos, 0, length);
}

bool EditWidget::DrivesSystemCaret() const
{
    return manager && manager->app && manager->app->mTabletPC && manager->app->mMainWindow.load();
}

void EditWidget::MoveSystemCaret()
{
    KilnAppBase* app = manager->app;
    const IntPoint at = GetAbsolutePosition();
    // Clamped from below last, so a tiny application keeps the caret at 10.
    const int cx = std::max(std::min(at.x, app->GetWidth() - 10), 10);
    const int cy = std::max(std::min(at.y, app->GetHeight() - 10), 10);
    platform::set_caret_pos(cx, cy);
}

const std::wstring& EditWidget::GetDisplayString()
{
    if (passwordChar == 0)
        return text;
    if (maskedText.size() != text.size())
        maskedText.assign(text.size(), passwordChar);
    return maskedText;
}

void EditWidget::AddWidthCheckFont(std::shared_ptr<Font> checkFont, int limit)
{
    widthChecks.push_back({std::move(checkFont), limit});
}

void EditWidget::SetFont(std::shared_ptr<Font> newFont, std::shared_ptr<Font> widthCheckFont)
{
    font = std::move(newFont);
    widthChecks.clear();
    if (widthCheckFont)
        widthChecks.push_back({std::move(widthCheckFont), -1});
}

void EditWidget::SetText(const std::wstring& newText, bool leftPosToZero)
{
    text = newText;
    cursorPos = Length(text);
    hilitePos = 0;
    if (leftPosToZero) {
        leftPos = 0;
        Invalidate();
    } else {
        FocusCursor(true);
        Invalidate();
    }
}

bool EditWidget::IsPartOfWord(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') || ch == L'_' ||
           (ch >= 0x0410 && ch <= 0x044F);
}

int EditWidget::GetCharAt(int px, int)
{
    EnsureFont();
    const std::wstring& s = GetDisplayString();
    const Measure measure(font);
    const int first = std::clamp(leftPos, 0, Length(s));
    // Counted from the first visible character: a point left of it gives
    // that character, not the start of the text.
    int result = first;
    for (int i = first; i < Length(s); ++i) {
        const int w1 = measure.Part(s, first, i - first);
        const int w2 = measure.Part(s, first, i - first + 1);
        if (px >= (w1 + w2) / 2 + 5)
            result = i + 1;
    }
    return result;
}

void EditWidget::FocusCursor(bool bigJump)
{
    const int step = bigJump ? 10 : 1;
    while (cursorPos < leftPos) {
        leftPos = std::max(0, leftPos - step);
        Invalidate();
    }
    if (!font || width < 9)
        return;
    const std::wstring& s = GetDisplayString();
    const Measure measure(font);
    while (measure.Prefix(s, cursorPos) - measure.Prefix(s, leftPos) >= width - 8) {
        // Never past the caret, which would scroll it out of view.
        const int next = std::min({leftPos + step, Length(s) - 1, cursorPos});
        if (next <= leftPos)
            break;
        leftPos = next;
        Invalidate();
    }
}

void EditWidget::HiliteWord()
{
    const std::wstring& s = GetDisplayString();
    const int length = Length(s);
    if (cursorPos < 0 || cursorPos >= length)
        return;
    hilitePos = cursorPos;
    while (hilitePos > 0 && IsPartOfWord(s[static_cast<std::size_t>(hilitePos - 1)]))
        --hilitePos;
    while (cursorPos < length - 1 && IsPartOfWord(s[static_cast<std::size_t>(cursorPos + 1)]))
        ++cursorPos;
    if (cursorPos < length)
        ++cursorPos;
}

void EditWidget::ProcessKey(int key, wchar_t c)
{
    if (c == CHAR_BACKSPACE || key == KEY_SHIFT || key == KEY_CONTROL)
        return;
    EnsureFont();
    const bool shift = manager && manager->keyDown[KEY_SHIFT];
    const bool control = manager && manager->keyDown[KEY_CONTROL];
    bool clearSelection = !shift;
    bool changed = false;
    const std::wstring oldText = text;
    const int oldCursor = cursorPos;
    const int oldHilite = hilitePos;
    if (shift && !HasSelection())
        hilitePos = cursorPos;

    const Measure measure(font);
    const auto allowChar = [&](wchar_t ch) { return !listener || listener->AllowChar(id, ch); };
    // Inserts at the caret or in place of the selection; the caret moves
    // past the insertion.
    const auto insert = [&](const std::wstring& part) {
        if (HasSelection())
            DeleteSelection();
        const int at = std::clamp(cursorPos, 0, Length(text));
        text.insert(static_cast<std::size_t>(at), part);
        cursorPos = at + Length(part);
        hilitePos = -1;
    };

    if (key == 0 && (c == CHAR_COPY || c == CHAR_CUT)) {
        if (HasSelection()) {
            const std::wstring& s = GetDisplayString();
            const int start = std::clamp(std::min(hilitePos, cursorPos), 0, Length(s));
            const int end = std::clamp(std::max(hilitePos, cursorPos), start, Length(s));
            GetWidgetClipboard().CopyToClipboard(
                ToUtf8(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))));
            if (c == CHAR_CUT) {
                DeleteSelection();
                changed = true;
            } else {
                clearSelection = false;
            }
        }
    } else if (key == 0 && c == CHAR_PASTE) {
        const std::wstring pasted = FromUtf8(GetWidgetClipboard().GetClipboard());
        if (!pasted.empty()) {
            std::wstring part;
            for (wchar_t ch : pasted) {
                if (ch == 13 || ch == 10)
                    break;
                if (!IsControlChar(ch) && measure.Char(ch) != 0 && allowChar(ch))
                    part.push_back(ch);
            }
            insert(part);
            changed = true;
        }
    } else if (key == 0 && c == CHAR_UNDO) {
        lastModifyPos = -1;
        std::swap(text, undoText);
        std::swap(cursorPos, undoCursor);
        std::swap(hilitePos, undoHilite);
        clearSelection = false;
    } else {
        const std::wstring& s = GetDisplayString();
        const int length = Length(s);
        const auto wordAt = [&](int i) { return i >= 0 && i < length && IsPartOfWord(s[static_cast<std::size_t>(i)]); };
        switch (key) {
        case KEY_BACK:
            if (text.empty())
                break;
            if (HasSelection()) {
                DeleteSelection();
                changed = true;
            } else if (cursorPos >= 1) {
                // Deleting nothing at the start leaves the undo state alone.
                const int caret = std::min(cursorPos, Length(text));
                text.erase(static_cast<std::size_t>(caret - 1), 1);
                cursorPos = caret - 1;
                hilitePos = -1;
                changed = caret != lastModifyPos + 1;
                lastModifyPos = caret - 2;
            }
            break;
        case KEY_RETURN:
            if (listener) {
                const std::weak_ptr<int> alive = life_;
                listener->OnEditText(id, text);
                if (alive.expired())
                    return;
            }
            break;
        case KEY_END:
            cursorPos = Length(text);
            break;
        case KEY_HOME:
            cursorPos = 0;
            break;
        case KEY_LEFT:
            if (control) {
                while (cursorPos > 0 && !wordAt(cursorPos - 1))
                    --cursorPos;
                while (cursorPos > 0 && wordAt(cursorPos - 1))
                    --cursorPos;
            } else if (shift || !HasSelection()) {
                --cursorPos;
            } else {
                cursorPos = std::min(hilitePos, cursorPos);
            }
            break;
        case KEY_RIGHT:
            if (control) {
                while (cursorPos < length - 1 && wordAt(cursorPos + 1))
                    ++cursorPos;
                while (cursorPos < length - 1 && !wordAt(cursorPos + 1))
                    ++cursorPos;
            }
            if (shift || !HasSelection())
                ++cursorPos;
            else
                cursorPos = std::max(hilitePos, cursorPos);
            break;
        case KEY_DELETE:
            if (text.empty())
                break;
            if (HasSelection()) {
                DeleteSelection();
                changed = true;
            } else if (cursorPos >= 0 && cursorPos < Length(text)) {
                text.erase(static_cast<std::size_t>(cursorPos), 1);
                changed = cursorPos != lastModifyPos;
                lastModifyPos = cursorPos;
            }
            break;
        default: {
            const bool typed = c != 0 && !IsControlChar(c) && measure.Char(c) > 0 && allowChar(c);
            if (!typed) {
                clearSelection = false;
                break;
            }
            if (HasSelection()) {
                changed = true;
            } else {
                changed = cursorPos != lastModifyPos + 1;
                lastModifyPos = cursorPos;
            }
            insert(std::wstring(1, c));
            FocusCursor(false);
            break;
        }
        }
    }

    if (maxChars >= 0 && Length(text) > maxChars)
        text.resize(static_cast<std::size_t>(maxChars));
    if (widthChecks.empty()) {
        if (maxPixels > 0)
            while (!text.empty() && measure.Text(text) > maxPixels)
                text.pop_back();
    } else {
        for (const WidthCheck& check : widthChecks) {
            if (!check.font)
                continue;
            const int limit = check.maxPixels > 0 ? check.maxPixels : maxPixels;
            if (limit <= 0)
                continue;
            const Measure checkMeasure(check.font);
            while (!text.empty() && checkMeasure.Text(text) > limit)
                text.pop_back();
        }
    }
    ClampPositions();
    if (cursorPos != oldCursor) {
        blinkCounter = 0;
        showCaret = true;
    }
    FocusCursor(true);
    if (clearSelection || hilitePos == cursorPos)
        hilitePos = -1;

    if (listener && !listener->AllowText(id, text)) {
        text = oldText;
        cursorPos = oldCursor;
        hilitePos = oldHilite;
        ClampPositions();
        FocusCursor(true);
    } else if (changed) {
        undoText = oldText;
        undoCursor = oldCursor;
        undoHilite = oldHilite;
    }
    Invalidate();
}

void EditWidget::Update()
{
    Widget::Update();
    // Made here rather than in the first draw, so a missing system font
    // fails outside drawing.
    EnsureFont();
    if (!hasFocus)
        return;
    if (DrivesSystemCaret())
        MoveSystemCaret();
    if (++blinkCounter > blinkPeriod) {
        Invalidate();
        blinkCounter = 0;
        showCaret = !showCaret;
    }
    if (manager)
        manager->NoteChangeIn(blinkPeriod + 1 - blinkCounter);
}

void EditWidget::Draw(Graphics* g)
{
    const bool hasFont = EnsureWidgetFontInDraw(font, kFontSize, 0);
    const std::wstring& s = GetDisplayString();
    g->SetColor(GetColorAt(COLOR_BKG));
    g->FillRect(0, 0, width, height);

    if (hasFont) {
        const int first = std::clamp(leftPos, 0, Length(s));
        const std::wstring visible = s.substr(static_cast<std::size_t>(first));

        std::unique_ptr<Graphics> pass = g->CreateCopy();
        pass->SetFont(font);
        const int fontHeight = pass->GetFontHeight();
        const int top = (height - fontHeight) / 2;
        const int textY = top + pass->GetFontAscent();
        pass->ClipRect(4, 0, width - 8, height);
        pass->SetColor(GetColorAt(COLOR_TEXT));
        pass->DrawString(visible, 4, textY);

        pass = g->CreateCopy();
        pass->SetFont(font);
        const Measure measure(pass.get());
        const int leftWidth = measure.Prefix(s, first);
        int cx = measure.Prefix(s, cursorPos) - leftWidth;
        int hx = hilitePos != -1 ? measure.Prefix(s, hilitePos) - leftWidth : cx + 2;
        if (!showCaret)
            cx += 2;
        const int limit = std::max(0, width - 8);
        cx = std::clamp(cx, 0, limit);
        hx = std::clamp(hx, 0, limit);
        const IntRect band(std::min(cx, hx) + 4, top, std::abs(hx - cx), fontHeight);
        pass->ClipRect(band.x, band.y, band.width, band.height);
        if (hasFocus || drawSelectionUnfocused) {
            pass->SetColor(GetColorAt(COLOR_HILITE));
            pass->FillRect(band.x, band.y, band.width, band.height);
            pass->SetColor(GetColorAt(COLOR_HILITE_TEXT));
        } else {
            pass->SetColor(GetColorAt(COLOR_TEXT));
        }
        pass->DrawString(visible, 4, textY);
    }

    g->SetColor(GetColorAt(COLOR_OUTLINE));
    g->DrawRect(0, 0, width - 1, height - 1);
}

void EditWidget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Widget::Resize(newX, newY, newWidth, newHeight);
    FocusCursor(false);
}

bool EditWidget::WantsFocus() { return true; }

void EditWidget::OnGotFocus()
{
    Widget::OnGotFocus();
    if (DrivesSystemCaret()) {
        const platform::hwnd window = manager->app->mMainWindow.load();
        platform::create_caret(window, 0, 0);
        platform::show_caret(window);
        MoveSystemCaret();
    }
    showCaret = true;
    blinkCounter = 0;
    Invalidate();
}

void EditWidget::OnLostFocus()
{
    Widget::OnLostFocus();
    if (DrivesSystemCaret()) {
        platform::hide_caret(manager->app->mMainWindow.load());
        platform::destroy_caret();
    }
    showCaret = false;
    Invalidate();
}

void EditWidget::OnKeyChar(wchar_t ch) { ProcessKey(0, ch); }

void EditWidget::OnKeyDown(int key)
{
    const std::weak_ptr<int> alive = life_;
    const bool letter = key >= KEY_FIRST_LETTER && key <= KEY_LAST_LETTER;
    if (!letter && (!listener || listener->AllowKey(id, key)))
        ProcessKey(key, 0);
    if (!alive.expired())
        Widget::OnKeyDown(key);
}

void EditWidget::OnMouseEnter() { SetCursor(3); }

void EditWidget::OnMouseLeave() { SetCursor(0); }

void EditWidget::OnMouseDown(int px, int py, int, int clickCount)
{
    hilitePos = -1;
    cursorPos = GetCharAt(px, py);
    if (clickCount > 1) {
        wordSelectDrag = true;
        HiliteWord();
    }
    Invalidate();
    FocusCursor(false);
}

void EditWidget::OnMouseDrag(int px, int py)
{
    if (hilitePos == -1)
        hilitePos = cursorPos;
    cursorPos = GetCharAt(px, py);
    Invalidate();
    FocusCursor(false);
}

void EditWidget::OnMouseUp(int px, int py, int, int)
{
    if (hilitePos == cursorPos)
        hilitePos = -1;
    if (wordSelectDrag) {
        cursorPos = GetCharAt(px, py);
        wordSelectDrag = false;
        HiliteWord();
    }
    Invalidate();
}

} // namespace Kiln
