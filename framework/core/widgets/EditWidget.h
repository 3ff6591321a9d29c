#pragma once
// The framework's single-line text field: a blinking caret, selection by
// keyboard and mouse (a double click selects a word), clipboard copy, cut
// and paste, one level of undo, a password mask, limits in characters and
// in pixels, and horizontal scrolling. The listener may veto keys,
// characters and whole texts and is told when Enter is pressed. Keys are
// virtual-key codes; characters are 16-bit values.

#include <list>
#include <memory>
#include <string>

#include "framework/core/widgets/Widget.h"

namespace Kiln {

class Font;

class EditListener {
public:
    // Enter was pressed.
    virtual void OnEditText(int id, const std::wstring& text) = 0;
    virtual bool AllowKey(int id, int key) = 0;
    virtual bool AllowChar(int id, wchar_t c) = 0;
    virtual bool AllowText(int id, const std::wstring& text) = 0;

protected:
    ~EditListener() = default;
};

class EditWidget : public Widget {
public:
    enum {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_HILITE_TEXT = 4,
    };

    struct WidthCheck {
        std::shared_ptr<Font> font;
        int maxPixels = -1; // -1: the widget's maxPixels
    };

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    void Invalidate() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    bool WantsFocus() override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    void OnKeyChar(wchar_t ch) override;
    void OnKeyDown(int key) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseDown(int x, int y, int button, int clickCount) override;
    void OnMouseUp(int x, int y, int button, int clickCount) override;
    void OnMouseDrag(int x, int y) override;

    // Virtual operations added, in their fixed order.
    // A key (with c 0) or a character (with key 0), with every rule of
    // editing, the limits, the listener's vetoes and undo.
    virtual void ProcessKey(int key, wchar_t c);
    virtual void HiliteWord();
    virtual void SetFont(std::shared_ptr<Font> font, std::shared_ptr<Font> widthCheckFont = nullptr);
    // Selects the whole new text, caret at its end.
    virtual void SetText(const std::wstring& text, bool leftPosToZero = true);
    virtual bool IsPartOfWord(wchar_t ch);
    // The caret index for a point, x relative to the widget.
    virtual int GetCharAt(int x, int y);
    // Scrolls so the caret is visible, by 10 characters at a time with
    // bigJump, else by one.
    virtual void FocusCursor(bool bigJump);

    void AddWidthCheckFont(std::shared_ptr<Font> font, int maxPixels = -1);
    // The text, or as many password characters.
    const std::wstring& GetDisplayString();

    int id;
    std::wstring text;
    std::wstring maskedText;
    std::shared_ptr<Font> font;
    std::list<WidthCheck> widthChecks;
    EditListener* listener;
    bool showCaret = false;
    bool drawSelectionUnfocused = false;
    bool wordSelectDrag = false;
    int cursorPos = 0;
    int hilitePos = -1; // the selection's other end; -1 none
    int blinkCounter = 0;
    int blinkPeriod = 40;
    int leftPos = 0;    // first visible character
    int maxChars = -1;  // -1 no limit
    int maxPixels = -1; // -1 no limit
    wchar_t passwordChar = 0;
    std::wstring undoText;
    int undoCursor = 0;
    int undoHilite = 0;
    int lastModifyPos = 0;

private:
    bool HasSelection() const;
    // Deletes the selection; the caret goes to its start.
    void DeleteSelection();
    // Makes the font when there is none; throws when it cannot be made.
    void EnsureFont();
    void SetCursor(int cursor);
    // Keeps the caret, selection and first visible character inside the
    // text.
    void ClampPositions();
    // The Windows caret of the main window, driven on a Tablet PC.
    bool DrivesSystemCaret() const;
    void MoveSystemCaret();

    class Measure;
    friend class Measure;

    // Expires with the widget, which the Enter listener may delete.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace Kiln
