#pragma once
// The widget tree: containers hold their children in drawing order (sorted
// by zOrder), and run the update, smooth-update and draw traversals under
// the traversal flags. Positions are relative to the parent; the root of an
// attached tree is the widget manager. The order of the virtual operations
// is relied upon by subclasses in other layers.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "framework/core/types/DrawTypes.h"
#include "framework/core/types/IntRect.h"

namespace Kiln {

class Graphics;
class Image;
class Widget;
class WidgetManager;

// Traversal flag bits.
enum WidgetFlags : int {
    WIDGETFLAGS_UPDATE = 1,
    WIDGETFLAGS_MARK_DIRTY = 2,
    WIDGETFLAGS_DRAW = 4,
    WIDGETFLAGS_CLIP = 8,
    WIDGETFLAGS_ALLOW_MOUSE = 16,
    WIDGETFLAGS_ALLOW_FOCUS = 32,
};

// The record handed down a traversal. The flags in force at a node are
// aboveModalFlags once the traversal has passed the modal widget, else
// belowModalFlags.
struct TraversalFlags {
    int aboveModalFlags = 0;
    int belowModalFlags = 0;
    bool pastModal = false;

    int InForce() const { return pastModal ? aboveModalFlags : belowModalFlags; }
};

class WidgetContainer {
public:
    using ChildList = std::list<Widget*>;

    WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    // Children are neither destroyed nor detached from the manager; their
    // parent link is cleared.
    virtual ~WidgetContainer();

    // Virtual operations, in their fixed order.
    virtual IntRect GetBounds();
    virtual bool OverlapsWith(WidgetContainer* other);
    virtual void AddChild(Widget* widget);
    virtual void RemoveChild(Widget* widget);
    virtual bool HasChild(Widget* widget);
    virtual void DisableChild(Widget* widget);
    virtual void RemoveAllChildren(bool deleteThem = false, bool recursive = false);
    virtual void SetFocusTo(Widget* widget);
    // Whether a comes before b in a depth-first walk in drawing order.
    virtual bool IsBehind(Widget* a, Widget* b);
    virtual void InvalidateAll();
    virtual void MoveToTop(Widget* widget);
    virtual void MoveToBottom(Widget* widget);
    virtual void PlaceBehind(Widget* widget, Widget* ref);
    virtual void PlaceInFront(Widget* widget, Widget* ref);
    virtual IntPoint GetAbsolutePosition();
    virtual void InvalidateChild(Widget* widget);
    virtual void Invalidate();
    virtual void InvalidateChildFully(Widget* widget);
    virtual void InvalidateFully();
    virtual void OnAddedToManager(WidgetManager* manager);
    virtual void OnRemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateTree(TraversalFlags& flags);
    virtual void UpdateSmooth(float fraction);
    virtual void UpdateSmoothTree(TraversalFlags& flags, float fraction);
    virtual void Draw(Graphics* g);
    virtual void DrawTree(TraversalFlags& flags, Graphics* g);
    virtual void SysColorsChangedTree();
    virtual void OnSysColorsChanged();

    ChildList children;
    WidgetManager* manager = nullptr;
    WidgetContainer* parent = nullptr;
    bool updateIteratorMoved = false;
    ChildList::iterator updateIterator;
    int lastUpdateCount = 0;
    int updateCount = 0;
    bool dirty = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    bool clip = true;
    int flagsSet = 0;
    int flagsClear = 0;
    int zOrder = 0;

protected:
    // Unlinks a child node, moving the traversal iterators off it.
    void UnlinkChild(ChildList::iterator node);
    // Draws the visible children, each on its own translated copy of g.
    void DrawChildren(TraversalFlags& flags, Graphics* g, bool clearDirty);
    // The flags of this node from those of its parent.
    int ApplyFlags(int flags) const { return (flags | flagsSet) & ~flagsClear; }

private:
    // Invalidates the visible children from `from` to the top that overlap
    // the widget.
    void InvalidateOverlapping(ChildList::iterator from, Widget* widget);

    // The draw traversal's own position, moved like updateIterator, so a
    // child may go away while it is drawn or activated.
    ChildList::iterator drawIterator_;
    bool drawIteratorMoved_ = false;
};

class Widget : public WidgetContainer {
public:
    struct Insets {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    Widget() = default;
    // Removes the widget from its parent first, so no traversal and no
    // manager reference meets it afterwards.
    ~Widget() override;

    void Update() override;

    // Virtual operations added, in their fixed order.
    virtual void OnOrderChanged();
    virtual void SetVisible(bool visible);
    virtual void SetColorsRGBA(const int rows[][4], int count);
    virtual void SetColorsRGB(const int rows[][3], int count);
    virtual void SetColorAt(int index, const Color& color);
    virtual Color GetColorOr(int index, const Color& fallback);
    virtual const Color& GetColorAt(int index);
    virtual void SetDisabled(bool disabled);
    virtual void ShowHandCursor(bool show);
    virtual void ResizeToRect(const IntRect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void MoveTo(int x, int y);
    virtual bool WantsFocus();
    virtual void DrawOverlayLayer(Graphics* g, int layer);
    virtual void DrawOverlay(Graphics* g);
    virtual void OnGotFocus();
    virtual void OnLostFocus();
    virtual void OnKeyChar(wchar_t ch);
    virtual void OnKeyDown(int key);
    virtual void OnKeyUp(int key);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(int x, int y);
    virtual void OnMouseDown(int x, int y, int button, int clickCount);
    virtual void OnMouseDownCount(int x, int y, int code);
    virtual void OnMouseUp(int x, int y, int button, int clickCount);
    virtual void OnMouseUpCount(int x, int y, int code);
    virtual void OnMouseUpAt(int x, int y);
    virtual void OnMouseDrag(int x, int y);
    virtual void OnMouseWheel(int delta);
    // Hit test refinement, in widget coordinates.
    virtual bool IsPointVisible(int x, int y);
    virtual IntRect WriteCenteredLineShadowed(Graphics* g, int y, const std::wstring& text, Color color, Color shadowColor,
                                              IntPoint shadowOffset);
    virtual IntRect WriteCenteredLine(Graphics* g, int y, const std::wstring& text);
    virtual int WriteString(Graphics* g, const std::wstring& text, int x, int y, int width, int justification, bool draw,
                            int offset, int length);
    virtual int WriteWordWrapped(Graphics* g, const IntRect& rect, const std::wstring& text, int lineSpacing,
                                 int justification);
    virtual int GetWordWrappedHeight(Graphics* g, int width, const std::wstring& text, int lineSpacing);
    virtual int GetDigitCount(int number);
    virtual void WriteNumberFromStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing);
    // In parent coordinates.
    virtual bool Contains(int x, int y);
    virtual IntRect GetInsetRect();
    virtual void OnActivated();
    virtual void OnDeactivated();

    void ActivateTree();
    void DeactivateTree();

    bool visible = true;
    bool mouseVisible = true;
    bool disabled = false;
    bool hasFocus = false;
    bool isDown = false;
    bool isOver = false;
    bool hasTransparencies = false;
    std::vector<Color> colors;
    Insets insets;
    bool wantsHandCursor = false;
    bool wantsFocus = false;
    Widget* tabPrev = nullptr;
    Widget* tabNext = nullptr;
    bool activated = false;
};

// Mouse click codes: 1 and 2 left single and double, -1 and -2 right, 3
// middle; buttons 0 left, 1 right, 2 middle.
struct DecodedClick {
    int button = 0;
    int clickCount = 0;
};
DecodedClick DecodeClickCode(int code);

} // namespace Kiln
