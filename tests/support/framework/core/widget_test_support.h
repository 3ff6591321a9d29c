/*
 * Lets widget code run without a screen by turning its effects into lines of text that a test
 * compares. A guard swaps the makers in the global graphics parts, so contexts created by widgets
 * become recording ones that write to a screen log or to the log of one render target. Fonts and
 * images pass through the widgets as cast pointers and are cast back only when a context measures
 * or names them. Logging widgets, an input processor, a button listener, a cursor-recording
 * manager and a clipboard cover the input side. Logs passed in by reference belong to the test and
 * must outlive the objects writing to them.
 */
#pragma once
// Doubles for the widget tests: a recording drawing context (every draw
// noted in screen coordinates, shared by all copies of one context), test
// fonts and images handed to the widgets as opaque handles, makers
// registered for the lifetime of a guard, and widgets that log their calls.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/ButtonListener.h"
#include "framework/core/widgets/Widget.h"
#include "framework/core/widgets/WidgetClipboard.h"
#include "framework/core/widgets/WidgetManager.h"

namespace widgettest {

// A font with fixed metrics: every character is charWidth wide, except
// the characters of zeroWidth, which it cannot draw.
struct TestFont {
    int ascent = 10;
    int ascentPadding = 0;
    int height = 14;
    int lineSpacing = 16;
    int charWidth = 6;
    // Listed characters measure 0 instead of charWidth, which lets a test stand for glyphs missing
    // from a font.
    std::wstring zeroWidth;

    int CharWidth(wchar_t ch) const { return zeroWidth.find(ch) == std::wstring::npos ? charWidth : 0; }
    int StringWidth(const std::wstring& text) const
    {
        // A plain sum without kerning: with charWidth 6, "abc" is 18 wide, or 12 when 'b' is
        // listed in zeroWidth.
        int width = 0;
        for (wchar_t ch : text)
            width += CharWidth(ch);
        return width;
    }
};

// A picture of a size.
struct TestImage {
    std::string name;
    int width = 0;
    int height = 0;
};

// The widgets hold fonts and images as opaque handles; these share the
// test object's ownership and are turned back by the recording context.
inline std::shared_ptr<Kiln::Font> FontHandle(const std::shared_ptr<TestFont>& font)
{
    // The aliasing constructor shares the reference count of the test font while storing the cast
    // address. No real Kiln::Font lives there, so the handle may be passed around and compared but
    // must not be dereferenced as one.
    return std::shared_ptr<Kiln::Font>(font, reinterpret_cast<Kiln::Font*>(font.get()));
}
inline std::shared_ptr<Kiln::Image> ImageHandle(const std::shared_ptr<TestImage>& image)
{
    return std::shared_ptr<Kiln::Image>(image, reinterpret_cast<Kiln::Image*>(image.get()));
}
// Valid only for handles that came from FontHandle; a null handle gives null.
inline const TestFont* FontOf(const std::shared_ptr<Kiln::Font>& font)
{
    return reinterpret_cast<const TestFont*>(font.get());
}
// Takes no share in ownership, so the test or a handle must keep the picture alive while it is in
// use.
inline const TestImage* ImageOf(Kiln::Image* image) { return reinterpret_cast<const TestImage*>(image); }

inline std::string Rect(const Kiln::IntRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," + std::to_string(r.height);
}
inline std::string Rgba(const Kiln::Color& c)
{
    return std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," + std::to_string(c.mBlue) + "," +
           std::to_string(c.mAlpha);
}
// Each wide character is cut down to one char, so logged text is faithful for ASCII only.
inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Everything drawn into one destination, in order.
struct DrawLog {
    std::vector<std::string> ops;
    int beginDraws = 0;
    int endDraws = 0;
    void Add(std::string op) { ops.push_back(std::move(op)); }
};

class RecordingGraphics : public Kiln::Graphics {
public:
    // Holds what PushState saves and PopState restores. The log is outside it, so popping never
    // takes back a recorded operation.
    struct State {
        float tx = 0.0f;
        float ty = 0.0f;
        Kiln::IntRect clip;
        Kiln::Color color{0, 0, 0, 255};
        std::shared_ptr<Kiln::Font> font;
        bool colorize = false;
        bool fastStretch = false;
        bool linearBlend = true;
        bool colorMarks = true;
    };

    RecordingGraphics(std::shared_ptr<DrawLog> log, Kiln::Image* destination, int width, int height)
        : log_(std::move(log)), destination_(destination)
    {
        // The clip starts as the whole destination, in its own coordinates.
        state_.clip = {0, 0, width, height};
    }

    std::unique_ptr<Kiln::Graphics> CreateCopy() const override
    {
        // The zero size is a placeholder, since the next line replaces the whole state, clip
        // included. The log is shared, so drawing through the copy lands in the same sequence, but
        // the state stack is not copied and starts empty.
        auto copy = std::make_unique<RecordingGraphics>(log_, destination_, 0, 0);
        copy->state_ = state_;
        return copy;
    }
    void BeginImageDraw() override { ++log_->beginDraws; }
    void EndImageDraw() override { ++log_->endDraws; }
    void PushState() override { stack_.push_back(state_); }
    void PopState() override
    {
        // A pop without a matching push is ignored and leaves the state as it was.
        if (!stack_.empty()) {
            state_ = stack_.back();
            stack_.pop_back();
        }
    }
    void Translate(int dx, int dy) override
    {
        // Offsets add up, so nested widgets can each shift by their own position; PopState is what
        // takes a shift back.
        state_.tx += static_cast<float>(dx);
        state_.ty += static_cast<float>(dy);
    }
    void TranslateF(float dx, float dy) override
    {
        state_.tx += dx;
        state_.ty += dy;
    }
    float GetTranslateX() const override { return state_.tx; }
    float GetTranslateY() const override { return state_.ty; }
    void ClipRect(int x, int y, int width, int height) override
    {
        // The rectangle is translated now and stored in screen coordinates, so a later Translate
        // does not move it. Each call intersects with the clip already set; only ClearClipRect or
        // PopState can widen it again.
        state_.clip = state_.clip.Intersection({Tx(x), Ty(y), width, height});
    }
    // This is the size that makeGraphics gives the screen, and it is used for render targets too:
    // after a clear, their entries show 0,0,10000,10000 and not the target's own size.
    void ClearClipRect() override { state_.clip = {0, 0, 10000, 10000}; }
    void SetColor(const Kiln::Color& color) override { state_.color = color; }
    const Kiln::Color& GetColor() const override { return state_.color; }
    void SetFont(const std::shared_ptr<Kiln::Font>& font) override { state_.font = font; }
    const std::shared_ptr<Kiln::Font>& GetFontHandle() const override { return state_.font; }
    void SetColorizeImages(bool colorize) override { state_.colorize = colorize; }
    void SetFastStretch(bool fast) override { state_.fastStretch = fast; }
    void SetLinearBlend(bool linear) override { state_.linearBlend = linear; }
    void SetColorMarks(bool marks) override { state_.colorMarks = marks; }
    bool GetColorMarks() const override { return state_.colorMarks; }

    void FillRect(int x, int y, int width, int height) override
    {
        // Translation is applied to the position only. After Translate(5, 7), FillRect(1, 2, 30,
        // 40) in the default colour logs "fill 6,9,30,40 0,0,0,255", followed by the clip.
        log_->Add("fill " + Rect({Tx(x), Ty(y), width, height}) + " " + Rgba(state_.color) + Clip());
    }
    void DrawRect(int x, int y, int width, int height) override
    {
        log_->Add("rect " + Rect({Tx(x), Ty(y), width, height}) + " " + Rgba(state_.color) + Clip());
    }
    void DrawImage(Kiln::Image* image, int x, int y) override
    {
        log_->Add("image " + Name(image) + " at " + std::to_string(Tx(x)) + "," + std::to_string(Ty(y)) + Tint() + Clip());
    }
    void DrawImageSrcRect(Kiln::Image* image, int x, int y, const Kiln::IntRect& source) override
    {
        // The source rectangle is in the image's own pixels and is therefore not translated.
        log_->Add("image " + Name(image) + " [" + Rect(source) + "] at " + std::to_string(Tx(x)) + "," +
                  std::to_string(Ty(y)) + Tint() + Clip());
    }
    void DrawImageBox(const Kiln::IntRect& source, const Kiln::IntRect& dest, Kiln::Image* image) override
    {
        // Box entries carry the tint but no clip, so expected strings must leave the clip out.
        log_->Add("box " + Name(image) + " [" + Rect(source) + "] into " +
                  Rect({Tx(dest.x), Ty(dest.y), dest.width, dest.height}) + Tint());
    }
    void DrawImageBox(const Kiln::IntRect& dest, Kiln::Image* image) override
    {
        log_->Add("box " + Name(image) + " into " + Rect({Tx(dest.x), Ty(dest.y), dest.width, dest.height}) + Tint());
    }
    void DrawString(const std::wstring& text, int x, int y) override
    {
        // Without a font nothing is logged, so a missing text entry can mean that SetFont was not
        // called on this context.
        if (!state_.font)
            return;
        log_->Add("text \"" + Narrow(text) + "\" at " + std::to_string(Tx(x)) + "," + std::to_string(Ty(y)) + " " +
                  Rgba(state_.color));
    }
    int DrawMarkedString(const std::wstring& text, int x, int y, int width, int justification, bool draw, int offset,
                         int length, int oldColor) override
    {
        // Measuring calls are logged as well and differ from drawing ones by "measure" in place of
        // "draw".
        log_->Add("marked \"" + Narrow(text) + "\" at " + std::to_string(Tx(x)) + "," + std::to_string(Ty(y)) + " w" +
                  std::to_string(width) + " j" + std::to_string(justification) + (draw ? " draw" : " measure") + " o" +
                  std::to_string(offset) + " l" + std::to_string(length) + " c" + std::to_string(oldColor) +
                  (state_.colorMarks ? " marks" : " plain"));
        // The width covers the whole text, whatever width, offset and length were passed.
        return GetFontStringWidth(text);
    }
    int DrawWrappedString(const Kiln::IntRect& rect, const std::wstring& text, int lineSpacing, int justification,
                          int* widest, int length, int* lastWidth) override
    {
        // The rectangle is written as passed, without the translation. The two output pointers are
        // only noted as present and are not written to, so the caller's variables keep their
        // values.
        log_->Add("wrapped \"" + Narrow(text) + "\" in " + Rect(rect) + " s" + std::to_string(lineSpacing) + " j" +
                  std::to_string(justification) + " l" + std::to_string(length) + (widest ? " widest" : "") +
                  (lastWidth ? " last" : "") + (state_.colorMarks ? " marks" : " plain"));
        // A fixed result, independent of text and width, so a test can follow the number into the
        // widget's layout.
        return 42;
    }
    int MeasureWrappedHeight(int width, const std::wstring& text, int lineSpacing, int* widest) override
    {
        log_->Add("measure \"" + Narrow(text) + "\" w" + std::to_string(width) + " s" + std::to_string(lineSpacing) +
                  (widest ? " widest" : ""));
        // Also fixed, and different from the 42 of DrawWrappedString, which shows which of the two
        // calls a widget took its height from.
        return 24;
    }
    int GetFontStringWidth(const std::wstring& text) override
    {
        const TestFont* f = FontOf(state_.font);
        // As in the metric getters below, having no font gives 0 and not a failure.
        return f ? f->StringWidth(text) : 0;
    }
    int GetFontAscent() override { return FontOf(state_.font) ? FontOf(state_.font)->ascent : 0; }
    int GetFontAscentPadding() override { return FontOf(state_.font) ? FontOf(state_.font)->ascentPadding : 0; }
    int GetFontHeight() override { return FontOf(state_.font) ? FontOf(state_.font)->height : 0; }
    int GetFontLineSpacing() override { return FontOf(state_.font) ? FontOf(state_.font)->lineSpacing : 0; }
    int GetFontCharWidth(wchar_t ch) override { return FontOf(state_.font) ? FontOf(state_.font)->CharWidth(ch) : 0; }
    int GetImageWidth(Kiln::Image* image) override { return image ? ImageOf(image)->width : 0; }
    int GetImageHeight(Kiln::Image* image) override { return image ? ImageOf(image)->height : 0; }

    const State& state() const { return state_; }

private:
    // The sum is made in float and then cut toward zero: an offset of 2.5 and x of 1 give 3, while
    // -0.5 and 0 give 0.
    int Tx(int x) const { return static_cast<int>(state_.tx + static_cast<float>(x)); }
    int Ty(int y) const { return static_cast<int>(state_.ty + static_cast<float>(y)); }
    std::string Clip() const { return " clip " + Rect(state_.clip); }
    // The colour shows up in image entries only while colorizing is on; otherwise a colour set
    // earlier leaves no trace in them.
    std::string Tint() const { return state_.colorize ? " tint " + Rgba(state_.color) : ""; }
    static std::string Name(Kiln::Image* image) { return image ? ImageOf(image)->name : "(none)"; }

    std::shared_ptr<DrawLog> log_;
    // Only passed on to copies; drawing goes to the log and never through this pointer.
    Kiln::Image* destination_;
    State state_;
    std::vector<State> stack_;
};

// Registers recording makers for the lifetime of the object: contexts on
// the screen draw into `screen`, render targets are named "rt1", "rt2"...
// and their contexts draw into their own logs.
class RecordingParts {
public:
    // The makers capture this object's address, so it must stay in place while they are
    // registered; the deleted copy operations also rule out moving it.
    RecordingParts()
    {
        Kiln::GraphicsParts& parts = Kiln::GetGraphicsParts();
        // The whole struct is saved, so makers not replaced here keep working and everything comes
        // back in the destructor.
        saved_ = parts;
        parts.makeGraphics = [this](Kiln::Image* destination) -> std::unique_ptr<Kiln::Graphics> {
            ++graphicsMade;
            // A context is tied to a render target by comparing addresses. A destination that
            // matches none, null included, counts as the screen.
            for (auto& target : targets)
                if (reinterpret_cast<Kiln::Image*>(target.image.get()) == destination)
                    return std::make_unique<RecordingGraphics>(target.log, destination, target.image->width,
                                                               target.image->height);
            return std::make_unique<RecordingGraphics>(screen, destination, 10000, 10000);
        };
        parts.makeRenderTarget = [this](int width, int height) {
            // The name is built before the target is added, hence size() + 1: the first is "rt1".
            auto image = std::make_shared<TestImage>(TestImage{"rt" + std::to_string(targets.size() + 1), width, height});
            // Keeping the image here holds its address for as long as this object lives, so a
            // later target cannot reuse it and be mistaken for an earlier one.
            targets.push_back({image, std::make_shared<DrawLog>()});
            return ImageHandle(image);
        };
        parts.makeSysFont = [this](const std::string& face, int size, int script, bool bold, bool italic, bool underline) {
            // Face "Arial", size 12, script 0, bold gives "Arial 12 0 b".
            std::ostringstream s;
            s << face << " " << size << " " << script << (bold ? " b" : "") << (italic ? " i" : "")
              << (underline ? " u" : "");
            fontsMade.push_back(s.str());
            // Each request gets the same test font, whatever its size or style. Changing the
            // metrics of sysFont therefore affects fonts already handed out, while assigning a new
            // pointer affects later requests only.
            return FontHandle(sysFont);
        };
    }
    ~RecordingParts() { Kiln::GetGraphicsParts() = saved_; }
    RecordingParts(const RecordingParts&) = delete;
    RecordingParts& operator=(const RecordingParts&) = delete;

    struct Target {
        std::shared_ptr<TestImage> image;
        std::shared_ptr<DrawLog> log;
    };

    std::shared_ptr<DrawLog> screen = std::make_shared<DrawLog>();
    std::vector<Target> targets;
    std::vector<std::string> fontsMade;
    std::shared_ptr<TestFont> sysFont = std::make_shared<TestFont>();
    // Counts contexts made through the maker; those from CreateCopy are not included.
    int graphicsMade = 0;

private:
    Kiln::GraphicsParts saved_;
};

// A widget that notes its calls ("name.Call args") in a shared log and can
// run an action from its update.
class LogWidget : public Kiln::Widget {
public:
    LogWidget(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}

    void Update() override
    {
        // The base class runs first, then the entry is written, then the action, so whatever the
        // action logs follows this widget's "Update".
        Kiln::Widget::Update();
        Note("Update");
        if (onUpdate)
            onUpdate();
    }
    void Draw(Kiln::Graphics* g) override
    {
        // The base Draw is not called. With fill set, the rectangle starts at the widget's own
        // 0,0, so its logged position shows how far the context had been translated.
        Note("Draw");
        if (fill)
            g->FillRect(0, 0, width, height);
    }
    void OnActivated() override { Note("Activated"); }
    void OnMouseEnter() override { Note("Enter"); }
    void OnMouseLeave() override { Note("Leave"); }
    void OnMouseMove(int x, int y) override { Note("Move " + Pt(x, y)); }
    void OnMouseDown(int x, int y, int button, int count) override
    {
        Note("Down " + Pt(x, y) + " b" + std::to_string(button) + " n" + std::to_string(count));
    }
    void OnMouseUpAt(int x, int y) override { Note("UpAt " + Pt(x, y)); }
    void OnMouseUp(int x, int y, int button, int count) override
    {
        Note("Up " + Pt(x, y) + " b" + std::to_string(button) + " n" + std::to_string(count));
    }
    void OnMouseDrag(int x, int y) override { Note("Drag " + Pt(x, y)); }
    void OnMouseWheel(int delta) override { Note("Wheel " + std::to_string(delta)); }
    void OnGotFocus() override
    {
        // The base class goes first in both focus calls, so entries it gives rise to come before
        // this one; OnKeyDown does the reverse and notes the key first.
        Kiln::Widget::OnGotFocus();
        Note("GotFocus");
    }
    void OnLostFocus() override
    {
        Kiln::Widget::OnLostFocus();
        Note("LostFocus");
    }
    void OnKeyDown(int key) override
    {
        Note("KeyDown " + std::to_string(key));
        Kiln::Widget::OnKeyDown(key);
    }
    void OnKeyUp(int key) override { Note("KeyUp " + std::to_string(key)); }
    // Logged as a number, so control characters stay readable: 'A' gives "Char 65".
    void OnKeyChar(wchar_t ch) override { Note("Char " + std::to_string(static_cast<int>(ch))); }

    const std::string& name() const { return name_; }
    std::function<void()> onUpdate;
    bool fill = false;

private:
    void Note(const std::string& what) { log_.push_back(name_ + "." + what); }
    static std::string Pt(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    // A reference, so several widgets can write to one vector and the order of calls between them
    // can be checked.
    std::vector<std::string>& log_;
    std::string name_;
};

// The entries of a log that start with a prefix.
inline std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> out;
    // An entry shorter than the prefix does not match, and an empty prefix takes every entry. With
    // the prefix "a.", "a.Draw" is kept and "ab.Draw" is not.
    for (const auto& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

// The entries of a log that end with a suffix.
inline std::vector<std::string> Ending(const std::vector<std::string>& log, const std::string& suffix)
{
    std::vector<std::string> out;
    // The length is checked first, because the unsigned subtraction would wrap for an entry
    // shorter than the suffix and compare would then throw.
    for (const auto& line : log)
        if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(line);
    return out;
}

// An input processor that notes every call.
class RecordingInput : public Kiln::InputProcessorBase {
public:
    explicit RecordingInput(std::vector<std::string>& log) : log_(log) {}
    void OnMouseMove(int x, int y) override { Note("move " + Pt(x, y)); }
    void OnMouseDown(int x, int y, int code) override { Note("down " + Pt(x, y) + " " + std::to_string(code)); }
    void OnMouseUp(int x, int y, int code) override { Note("up " + Pt(x, y) + " " + std::to_string(code)); }
    void OnMouseWheel(int delta) override { Note("wheel " + std::to_string(delta)); }
    void OnMouseHover(int x, int y) override { Note("hover " + Pt(x, y)); }
    void OnMouseLeftWindow() override { Note("left"); }
    void OnKeyUp(int key) override { Note("keyup " + std::to_string(key)); }
    void OnKeyDown(int key) override { Note("keydown " + std::to_string(key)); }
    void OnKeyChar(wchar_t ch) override { Note("char " + std::to_string(static_cast<int>(ch))); }

private:
    // The fixed "input." prefix lets this share a log with widgets and be picked out again with
    // Only.
    void Note(const std::string& what) { log_.push_back("input." + what); }
    static std::string Pt(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    std::vector<std::string>& log_;
};

// A manager that notes the cursor numbers the widgets ask for.
class CursorManager : public Kiln::WidgetManager {
public:
    // Only records the number; the base class is not called.
    void SetAppCursor(int cursor) override { cursors.push_back(cursor); }
    std::vector<int> TakeCursors()
    {
        std::vector<int> out;
        // The swap empties the record, so each call returns just the cursors asked for since the
        // one before.
        out.swap(cursors);
        return out;
    }
    std::vector<int> cursors;
};

// An in-process clipboard of UTF-8 text, installed for the lifetime of the
// object.
class TestClipboard : public Kiln::ClipboardAccess {
public:
    // What the setter returns is kept and put back by the destructor, so nested clipboards must
    // end in reverse order.
    TestClipboard() : previous_(Kiln::SetWidgetClipboard(this)) {}
    ~TestClipboard() { Kiln::SetWidgetClipboard(previous_); }
    TestClipboard(const TestClipboard&) = delete;
    TestClipboard& operator=(const TestClipboard&) = delete;

    void CopyToClipboard(const std::string& text) override
    {
        // The parameter hides the member of the same name, so this-> is needed to reach the stored
        // text.
        this->text = text;
        // Counted apart from the text, so copying the same string twice can still be noticed.
        ++copies;
    }
    std::string GetClipboard() override { return text; }

    std::string text;
    int copies = 0;

private:
    Kiln::ClipboardAccess* previous_;
};

// A button listener that notes each press (with its count) and click.
class ButtonLog : public Kiln::ButtonListener {
public:
    void OnButtonPressCount(int id, int count) override
    {
        // Button 3 pressed with a count of 2 gives "press 3 n2"; a click carries the id only.
        log.push_back("press " + std::to_string(id) + " n" + std::to_string(count));
    }
    void OnButtonClick(int id) override { log.push_back("click " + std::to_string(id)); }
    std::vector<std::string> log;
};

} // namespace widgettest
