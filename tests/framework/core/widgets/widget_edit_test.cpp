// The edit widget: typing, keys, selection by keyboard and mouse, the
// clipboard, undo, limits, the listener's vetoes, scrolling, drawing and
// the caret blink.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/EditWidget.h"
#include "support/framework/core/widget_test_support.h"
#include "talvo/Exception.h"

namespace widget_edit_test {

using namespace widgettest;
using Kiln::EditWidget;

namespace {

// These are key codes for key down and key up. The commands in the tests are characters instead,
// numbered by the letter's place in the alphabet: 3 for C, 22 for V, 24 for X and 26 for Z.
constexpr int kShift = 16;
constexpr int kControl = 17;
constexpr int kBack = 8;
constexpr int kReturn = 13;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDelete = 46;

// Allows everything until a test fills in a refusal: the refused strings start empty and the text
// filter unset.
class RecordingEditListener : public Kiln::EditListener {
public:
    void OnEditText(int id, const std::wstring& text) override
    {
        // The text is recorded before the hook runs, because the hook may delete the field that
        // the reference belongs to.
        entered.push_back(std::to_string(id) + " " + Narrow(text));
        if (onEnter)
            onEnter();
    }
    bool AllowKey(int, int key) override
    {
        // Recorded before the decision, so refused keys are in the list as well.
        keys.push_back(key);
        return refusedKeys.find(static_cast<wchar_t>(key)) == std::wstring::npos;
    }
    bool AllowChar(int, wchar_t c) override { return refusedChars.find(c) == std::wstring::npos; }
    bool AllowText(int, const std::wstring& text) override
    {
        // Counts the question itself, whatever the answer, which lets a test see that an unchanged
        // text was asked about.
        ++textChecks;
        return !textFilter || textFilter(text);
    }

    std::vector<std::string> entered;
    std::vector<int> keys;
    std::wstring refusedKeys;
    std::wstring refusedChars;
    std::function<bool(const std::wstring&)> textFilter;
    std::function<void()> onEnter;
    int textChecks = 0;
};

// The field is declared last, so it is built after the manager and the listener it points to and
// is destroyed before them.
class Edits : public ::testing::Test {
protected:
    Edits()
    {
        manager.SetMouseMapping({0, 0, 400, 300}, {0, 0, 400, 300});
        edit.Resize(10, 10, 200, 20);
        manager.AddChild(&edit);
        manager.SetFocusTo(&edit);
    }
    // Runs while manager and field both still exist, which taking the field out of the list needs.
    ~Edits() override { manager.RemoveChild(&edit); }

    // Characters go through the manager to the focused widget, so they meet the same vetoes and
    // limits as real input.
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            manager.HandleKeyChar(c);
    }
    void Key(int key)
    {
        manager.HandleKeyDown(key);
        manager.HandleKeyUp(key);
    }
    // The modifier is held for the whole action and released afterwards, so keys sent later are
    // plain again.
    void WithKey(int modifier, const std::function<void()>& action)
    {
        manager.HandleKeyDown(modifier);
        action();
        manager.HandleKeyUp(modifier);
    }
    // A character command as the window layer sends it: a character with
    // Control held.
    void Command(wchar_t c)
    {
        WithKey(kControl, [&] { manager.HandleKeyChar(c); });
    }
    // Sets the anchor and the caret directly, without the keyboard or mouse code. An anchor of -1
    // means there is no selection.
    void Select(int from, int to)
    {
        edit.hilitePos = from;
        edit.cursorPos = to;
    }
    std::vector<std::string> Paint()
    {
        auto log = std::make_shared<DrawLog>();
        RecordingGraphics g(log, nullptr, 1000, 1000);
        edit.Draw(&g);
        return log->ops;
    }
    // Makes a font of a chosen character width, for the pixel limits, and keeps it for the length
    // of the test.
    std::shared_ptr<Kiln::Font> Font(int charWidth)
    {
        fonts.push_back(std::make_shared<TestFont>());
        fonts.back()->charWidth = charWidth;
        return FontHandle(fonts.back());
    }

    RecordingParts graphics;
    TestClipboard clipboard;
    RecordingEditListener listener;
    std::vector<std::shared_ptr<TestFont>> fonts;
    CursorManager manager;
    EditWidget edit{3, &listener};
};

} // namespace

TEST_F(Edits, ConsecutiveTypingIsOneUndoStepAndASecondUndoRedoes)
{
    Type(L"abc");
    EXPECT_EQ(edit.text, L"abc");
    EXPECT_EQ(edit.cursorPos, 3);
    Command(26);
    EXPECT_EQ(edit.text, L"");
    EXPECT_EQ(edit.cursorPos, 0);
    // Undo also remembers the text it replaced, so using it again brings the typing back with its
    // caret.
    Command(26);
    EXPECT_EQ(edit.text, L"abc");
    EXPECT_EQ(edit.cursorPos, 3);
}

TEST_F(Edits, ACaretMoveStartsANewUndoStepAndBackspacesRightAfterTypingJoinIt)
{
    Type(L"ab");
    // Moving the caret closes the typing step, so the undo below takes back just the "x" and not
    // the "ab" before it.
    Key(kHome);
    Type(L"x");
    EXPECT_EQ(edit.text, L"xab");
    Command(26);
    EXPECT_EQ(edit.text, L"ab");

    Key(kEnd);
    Type(L"c");
    Key(kBack);
    Key(kBack);
    EXPECT_EQ(edit.text, L"a");
    // The "c" and both backspaces form one step: the text goes from "abc" to "ab" to "a", and a
    // single undo returns to the "ab" from before the "c".
    Command(26);
    EXPECT_EQ(edit.text, L"ab");
}

TEST_F(Edits, BackspaceAtTheStartChangesNothingButAsksTheListenerAndKeepsTheUndoStep)
{
    Type(L"abc");
    Key(kHome);
    // Typing asks the listener as well, so the count is taken just before the key under test.
    const int checks = listener.textChecks;
    Key(kBack);
    EXPECT_EQ(edit.text, L"abc");
    EXPECT_EQ(edit.cursorPos, 0);
    EXPECT_EQ(listener.textChecks, checks + 1);
    // Neither the caret move nor the backspace without effect replaced the saved step, so this
    // still undoes the typing of "abc".
    Command(26);
    EXPECT_EQ(edit.text, L"");
}

TEST_F(Edits, DeleteRemovesAfterTheCaretAndGroupsRepeats)
{
    Type(L"abcd");
    Key(kHome);
    Key(kDelete);
    Key(kDelete);
    EXPECT_EQ(edit.text, L"cd");
    Command(26);
    EXPECT_EQ(edit.text, L"abcd");
    Key(kEnd);
    Key(kDelete); // nothing after the caret
    EXPECT_EQ(edit.text, L"abcd");
    // With a selection Delete removes "bc" as a whole and leaves the caret at its start, 1.
    Select(1, 3);
    Key(kDelete);
    EXPECT_EQ(edit.text, L"ad");
    EXPECT_EQ(edit.cursorPos, 1);
}

TEST_F(Edits, ShiftArrowsSelectAndAPlainArrowEndsTheSelectionAtItsEdge)
{
    Type(L"abcde");
    Key(kLeft);
    Key(kLeft); // caret 3
    WithKey(kShift, [&] {
        Key(kLeft);
        Key(kLeft);
    });
    EXPECT_EQ(edit.hilitePos, 3);
    EXPECT_EQ(edit.cursorPos, 1);
    // The plain arrow only drops the selection and puts the caret at the left edge, 1; it does not
    // move on to 0.
    Key(kLeft);
    EXPECT_EQ(edit.cursorPos, 1);
    EXPECT_EQ(edit.hilitePos, -1);

    // Selects from 1 to 2. The plain right arrow then stops at the right edge, 2, instead of going
    // to 3.
    WithKey(kShift, [&] { Key(kRight); });
    Key(kRight);
    EXPECT_EQ(edit.cursorPos, 2);
    EXPECT_EQ(edit.hilitePos, -1);
    Key(kLeft);
    Key(kLeft);
    Key(kLeft); // stays at 0
    EXPECT_EQ(edit.cursorPos, 0);
}

TEST_F(Edits, ControlArrowsJumpByWords)
{
    // Right goes to the start of the next word, past all spaces, and left goes to the start of the
    // word before. Underscores and non-Latin letters belong to words: in "ab__x y" the word fills
    // 0 to 4, the space is 5, and the caret lands on 6.
    const struct {
        const wchar_t* text;
        int from;
        int key;
        int to;
    } cases[] = {
        {L"ab cd", 0, kRight, 3}, {L"ab cd", 5, kLeft, 3},    {L"ab cd", 3, kLeft, 0},
        {L"ab  cd", 6, kLeft, 4}, {L"ab__x y", 0, kRight, 6}, {L"\u0436\u0436 ab", 0, kRight, 3},
    };
    for (const auto& c : cases) {
        edit.SetText(c.text);
        // Setting a text selects all of it, so the selection is dropped before the jump.
        Select(-1, c.from);
        WithKey(kControl, [&] { Key(c.key); });
        EXPECT_EQ(edit.cursorPos, c.to) << Narrow(c.text) << " from " << c.from;
    }
}

TEST_F(Edits, CopyCutAndPasteGoThroughTheClipboardAsUtf8)
{
    // Characters outside the code page survive: a euro sign, a CJK
    // character and one beyond the 16-bit range (a surrogate pair).
    const std::string utf8 = "abc\xE2\x82\xAC\xE6\xBC\xA2\xF0\x9F\x98\x80";
    // Positions count 16-bit units, so the last character takes two of them and the caret ends at
    // 3 + 1 + 1 + 2 = 7.
    const std::wstring wide = L"abc\u20AC\u6F22\xD83D\xDE00";
    clipboard.text = utf8;
    Command(22);
    EXPECT_EQ(edit.text, wide);
    EXPECT_EQ(edit.cursorPos, 7);

    Select(0, 7);
    clipboard.text.clear();
    Command(3);
    EXPECT_EQ(clipboard.text, utf8);
    EXPECT_EQ(edit.hilitePos, 0); // copying keeps the selection
    // Covers the euro sign and the CJK character, one unit each, so cutting leaves the surrogate
    // pair whole.
    Select(3, 5);
    Command(24);
    EXPECT_EQ(clipboard.text, "\xE2\x82\xAC\xE6\xBC\xA2");
    EXPECT_EQ(edit.text, L"abc\xD83D\xDE00");
    EXPECT_EQ(edit.cursorPos, 3);
    Command(26);
    EXPECT_EQ(edit.text, wide);

    // Without a selection, copy and cut do nothing.
    Select(-1, 2);
    // The count tells an untouched clipboard from one that was written again with the same text.
    clipboard.copies = 0;
    Command(3);
    Command(24);
    EXPECT_EQ(clipboard.copies, 0);
    EXPECT_EQ(edit.text, wide);
}

TEST_F(Edits, PasteTakesTheFirstLineAndDropsWhatCannotBeTyped)
{
    // The test font gives this character no width, which makes the paste drop it as one that
    // cannot be shown.
    graphics.sysFont->zeroWidth = L"#";
    listener.refusedChars = L"x";
    // Either line-end character stops the paste, while refused, invisible and control characters
    // are skipped and the rest goes on. One literal is split because a hex escape would otherwise
    // take in the "c" that follows it.
    const struct {
        const char* clip;
        const wchar_t* text;
    } cases[] = {
        {"ab\ncd", L"ab"},
        {"ab\rcd", L"ab"},
        {"a#bxc", L"abc"},
        {"a\tb\x1b"
         "c",
         L"abc"},
        {"", L""},
    };
    for (const auto& c : cases) {
        edit.SetText(L"");
        clipboard.text = c.clip;
        Command(22);
        EXPECT_EQ(edit.text, c.text) << c.clip;
    }

    // Pasting over a selection replaces it.
    edit.SetText(L"hello");
    // Selects "ell", which gives way to "EY"; the caret ends behind the pasted text at 1 + 2 = 3.
    Select(1, 4);
    clipboard.text = "EY";
    Command(22);
    EXPECT_EQ(edit.text, L"hEYo");
    EXPECT_EQ(edit.cursorPos, 3);
}

TEST_F(Edits, ThePasswordMaskIsWhatIsShownAndCopied)
{
    edit.passwordChar = L'*';
    // Also selects the whole text, which is why the copy below has something to take and the typed
    // "x" replaces all six characters.
    edit.SetText(L"secret");
    EXPECT_EQ(edit.GetDisplayString(), L"******");
    Command(3);
    EXPECT_EQ(clipboard.text, "******");
    Type(L"x");
    EXPECT_EQ(edit.text, L"x");
    EXPECT_EQ(edit.GetDisplayString(), L"*");
}

TEST_F(Edits, CharacterAndPixelLimitsCutFromTheEnd)
{
    edit.maxChars = 5;
    clipboard.text = "abcdefgh";
    Command(22);
    EXPECT_EQ(edit.text, L"abcde");
    EXPECT_EQ(edit.cursorPos, 5);

    // A limit of -1 switches the character check off, so that only the pixel limit acts from here
    // on.
    edit.maxChars = -1;
    edit.maxPixels = 30; // five characters of 6 pixels
    edit.SetText(L"");
    Type(L"abcdefg");
    EXPECT_EQ(edit.text, L"abcde");

    // Width-check fonts replace the widget's font for the limit; their own
    // limit wins when positive.
    edit.SetFont(Font(6), Font(10));
    edit.SetText(L"");
    Type(L"abcdefg");
    EXPECT_EQ(edit.text, L"abc");
    // The added font has its own limit: 25 / 12 leaves room for 2 characters. The earlier font
    // would still allow 3, so a text has to fit all check fonts.
    edit.AddWidthCheckFont(Font(12), 25);
    edit.SetText(L"");
    Type(L"abcdefg");
    EXPECT_EQ(edit.text, L"ab");
}

TEST_F(Edits, TheListenerVetoesKeysCharactersAndTexts)
{
    listener.refusedKeys = std::wstring(1, static_cast<wchar_t>(kHome));
    listener.refusedChars = L"q";
    listener.textFilter = [](const std::wstring& t) { return t.size() <= 3; };
    // The "q" is refused as a character and the "d" because the text would grow to four, which
    // leaves "abc".
    Type(L"aqbcd");
    EXPECT_EQ(edit.text, L"abc");
    Key(kHome);
    EXPECT_EQ(edit.cursorPos, 3);
    // The letter keys arrive only as characters; the other keys are asked.
    Key('A');
    Key(kEnd);
    Key(kReturn);
    // Home is listed although it was refused, since the listener was asked about it; the letter
    // key is not.
    EXPECT_EQ(listener.keys, (std::vector<int>{kHome, kEnd, kReturn}));
    EXPECT_EQ(listener.entered, std::vector<std::string>{"3 abc"});
    // A refused text leaves the undo step as it was.
    Command(26);
    EXPECT_EQ(edit.text, L"");
}

TEST_F(Edits, ControlCharactersAreNeverTyped)
{
    // Sent without Control held, so they arrive as ordinary characters and not as commands, and
    // still must not enter the text.
    for (wchar_t c : {wchar_t(1), wchar_t(9), wchar_t(13), wchar_t(27), wchar_t(127)})
        manager.HandleKeyChar(c);
    EXPECT_EQ(edit.text, L"");
}

TEST_F(Edits, AListenerMayDeleteTheFieldWhenEnterIsPressed)
{
    // Created with new because the listener deletes it from inside the field's own callback. After
    // that callback returns, the field's code must not use its members any more.
    auto* doomed = new EditWidget(9, &listener);
    doomed->Resize(10, 40, 100, 20);
    manager.AddChild(doomed);
    manager.SetFocusTo(doomed);
    listener.onEnter = [&] { delete doomed; };
    Key(kReturn);
    EXPECT_EQ(listener.entered, std::vector<std::string>{"9 "});
    // The deleted field held the focus, so the manager must have let go of it before the key up
    // arrives.
    EXPECT_EQ(manager.focusWidget, nullptr);
}

TEST_F(Edits, MouseSelectionAndADoubleClickSelectTheWord)
{
    edit.SetText(L"hello world");
    EXPECT_EQ(edit.hilitePos, 0);
    EXPECT_EQ(edit.cursorPos, 11);

    // Characters are 6 pixels wide; the caret goes after a character from
    // 5 pixels past its middle.
    manager.HandleMouseMove(30, 15);
    manager.HandleMouseDown(30, 15, 1); // x 20 in the field: caret 3
    EXPECT_EQ(edit.cursorPos, 3);
    EXPECT_EQ(edit.hilitePos, -1);
    // With 6-pixel characters the caret passes character n from x 6n + 8 in the field. The mouse
    // is at 55 - 10 = 45, which passes character 6 (44), so the caret goes to 7 while the anchor
    // stays at 3.
    manager.HandleMouseMove(55, 15);
    manager.HandleMouseUp(55, 15, 1);
    EXPECT_EQ(edit.hilitePos, 3);
    EXPECT_EQ(edit.cursorPos, 7);

    // The last argument is the click count. Position 7 lies in "world", which runs from 6 to 11.
    manager.HandleMouseDown(55, 15, 2);
    manager.HandleMouseUp(55, 15, 2);
    EXPECT_EQ(edit.hilitePos, 6);
    EXPECT_EQ(edit.cursorPos, 11);

    // Before a single space between words: both words and the space.
    edit.cursorPos = 5;
    edit.HiliteWord();
    EXPECT_EQ(edit.hilitePos, 0);
    EXPECT_EQ(edit.cursorPos, 11);

    // A drag that selects nothing ends the selection at the release.
    manager.HandleMouseDown(30, 15, 1);
    manager.HandleMouseMove(31, 15);
    // Anchor and caret are both 3 during the drag, an empty selection that the release turns into
    // none.
    EXPECT_EQ(edit.hilitePos, 3);
    manager.HandleMouseUp(31, 15, 1);
    EXPECT_EQ(edit.hilitePos, -1);
    EXPECT_EQ(manager.TakeCursors().front(), 3);
    // Leaves the field, which spans 10 to 210 by 10 to 30, so the normal cursor returns.
    manager.HandleMouseMove(300, 200);
    EXPECT_EQ(manager.TakeCursors(), std::vector<int>{0});
}

TEST_F(Edits, ScrollingKeepsTheCaretInViewAndPointsCountFromTheFirstVisibleCharacter)
{
    edit.Resize(10, 10, 50, 20); // 42 pixels of text room
    Type(L"abcdefghij");
    // Starting at character 4 puts the caret 6 * 6 = 36 pixels in; starting at 3 would put it at
    // 42, right at the end of the room.
    EXPECT_EQ(edit.leftPos, 4);
    Key(kHome);
    EXPECT_EQ(edit.leftPos, 0);

    // A point left of the first visible character is that character.
    edit.leftPos = 5;
    EXPECT_EQ(edit.GetCharAt(0, 0), 5);
    // The same 8-pixel threshold as in the whole text, but counted from the first visible
    // character: 5 + 1 = 6.
    EXPECT_EQ(edit.GetCharAt(8, 0), 6);

    // A big jump never scrolls past the caret.
    edit.Resize(10, 10, 20, 20);
    edit.SetText(L"abcdefghijklmnop");
    Select(-1, 3);
    edit.FocusCursor(true);
    // Any further and the caret itself would be off the left side, so the jump ends at the caret
    // position.
    EXPECT_EQ(edit.leftPos, 3);
}

TEST_F(Edits, TheFieldDrawsItsTextTheCaretAndTheSelectionInverted)
{
    Type(L"abc");
    // The text is drawn once in black, then the caret area is filled and the text is drawn again
    // in white, so whatever lies under the caret shows inverted. The caret stands after three
    // characters: 4 + 3 * 6 = 22.
    const std::vector<std::string> focused = {
        "fill 0,0,200,20 255,255,255,255 clip 0,0,1000,1000",
        "text \"abc\" at 4,13 0,0,0,255",
        "fill 22,3,2,14 0,0,0,255 clip 22,3,2,14",
        "text \"abc\" at 4,13 255,255,255,255",
        "rect 0,0,199,19 0,0,0,255 clip 0,0,1000,1000",
    };
    EXPECT_EQ(Paint(), focused);

    manager.SetFocusTo(nullptr);
    // The text is selected but the field has no focus, so the second drawing keeps the normal
    // colours and no area is filled.
    edit.SetText(L"abc");
    auto ops = Paint();
    EXPECT_EQ(ops[2], "text \"abc\" at 4,13 0,0,0,255");
    edit.drawSelectionUnfocused = true;
    ops = Paint();
    // The filled area starts where the text does and is 3 * 6 + 2 = 20 wide.
    EXPECT_EQ(ops[2], "fill 4,3,20,14 0,0,0,255 clip 4,3,20,14");

    // Scrolling leaves characters out at the front; the drawing position stays at 4.
    edit.leftPos = 1;
    EXPECT_EQ(Paint()[1], "text \"bc\" at 4,13 0,0,0,255");
}

// Each update also tells the manager how many updates the next blink is
// away, which the main loop's rest wakes for.
TEST_F(Edits, TheCaretBlinksEveryFortyOneUpdatesWhileFocused)
{
    // The focus given in the fixture's constructor has already switched the caret on.
    ASSERT_TRUE(edit.showCaret);
    for (int i = 0; i < 40; ++i)
        manager.UpdateFrame();
    EXPECT_TRUE(edit.showCaret);
    // The 41st update switches the caret, so after 40 there is one left. The switch itself starts
    // the count again at 41.
    EXPECT_EQ(manager.updatesToNextChange, 1);
    manager.UpdateFrame();
    EXPECT_FALSE(edit.showCaret);
    EXPECT_EQ(manager.updatesToNextChange, 41);
    for (int i = 0; i < 41; ++i)
        manager.UpdateFrame();
    EXPECT_TRUE(edit.showCaret);
    // Typing restarts the blink.
    for (int i = 0; i < 41; ++i)
        manager.UpdateFrame();
    Type(L"a");
    // The updates above had hidden the caret; typing shows it at once and sets the counter to 0,
    // so it stays visible for a full period.
    EXPECT_TRUE(edit.showCaret);
    EXPECT_EQ(edit.blinkCounter, 0);

    manager.SetFocusTo(nullptr);
    EXPECT_FALSE(edit.showCaret);
    manager.UpdateFrame();
    EXPECT_EQ(manager.updatesToNextChange, -1) << "an unfocused field changes with no count";
}

TEST_F(Edits, ATransparentBackgroundRedrawsWhatLiesUnderTheField)
{
    // The field is taken out and added again after the other widget, so that it lies above it.
    manager.RemoveChild(&edit);
    Kiln::Widget below;
    below.Resize(0, 0, 400, 300);
    manager.AddChild(&below);
    manager.AddChild(&edit);
    // Resets the manager's flag together with both widgets' flags, so each part sees only the
    // redraws it causes itself.
    const auto clean = [&] { below.dirty = edit.dirty = manager.dirty = false; };

    clean();
    edit.Invalidate();
    EXPECT_TRUE(edit.dirty);
    EXPECT_FALSE(below.dirty);

    clean();
    // An alpha below 255 lets the widget underneath show through, so changing the field's look has
    // to redraw that one first.
    edit.SetColorAt(EditWidget::COLOR_BKG, Kiln::Color(255, 255, 255, 128));
    EXPECT_TRUE(below.dirty);
    manager.RemoveChild(&below);
}

// Stands outside the fixture, because the fixture's test clipboard would supply what is meant to
// be absent here.
TEST(EditClipboard, WithoutTheApplicationsClipboardCopyAndPasteFailLoudly)
{
    RecordingParts graphics;
    Kiln::WidgetManager manager;
    EditWidget edit(1, nullptr);
    manager.AddChild(&edit);
    // Leaves the text selected; without a selection, copying would do nothing and never reach the
    // clipboard.
    edit.SetText(L"abc");
    EXPECT_THROW(edit.ProcessKey(0, 3), talvo::Exception);
    EXPECT_THROW(edit.ProcessKey(0, 22), talvo::Exception);
    manager.RemoveChild(&edit);
}

} // namespace widget_edit_test
