// The widget tree: ordering, invalidation, the three traversals, geometry,
// colours, focus links and the text helpers.

#include "framework/core/widgets/Widget.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/FaderEffect.h"
#include "framework/core/widgets/WidgetManager.h"

namespace Kiln {

namespace {

using ChildList = WidgetContainer::ChildList;

// Inserts by zOrder with a hint: forward from the hint to the first child
// whose key is not smaller, then backward to the last child whose key is not
// greater.
void InsertOrdered(ChildList& list, Widget* widget, ChildList::iterator hint)
{
    if (list.empty()) {
        list.push_back(widget);
        return;
    }
    const int key = widget->zOrder;
    // The list must already be in ascending zOrder. The hint only decides the place among equals:
    // end() puts the widget after them, begin() before them. With orders 0, 0, 5 and a new 0,
    // end() gives the third place and begin() the first.
    auto it = hint;
    while (it != list.end() && (*it)->zOrder < key)
        ++it;
    // At the front there is nothing to step back over, and before an equal key the order already
    // holds. Otherwise the hint may lie too far along, so the walk below goes back.
    if (it != list.end() && (it == list.begin() || (*it)->zOrder == key)) {
        list.insert(it, widget);
        return;
    }
    while (it != list.begin()) {
        auto before = std::prev(it);
        if ((*before)->zOrder <= key) {
            list.insert(it, widget);
            return;
        }
        it = before;
    }
    list.insert(list.begin(), widget);
}

// Restores both flag words on every way out of a traversal.
class FlagWordsGuard {
public:
    // Copies the words before the traversal changes them for one subtree. pastModal is not
    // restored: once the modal widget has been met, it stays set for the siblings and subtrees
    // that follow.
    explicit FlagWordsGuard(TraversalFlags& flags)
        : flags_(flags), above_(flags.aboveModalFlags), below_(flags.belowModalFlags)
    {
    }
    FlagWordsGuard(const FlagWordsGuard&) = delete;
    FlagWordsGuard& operator=(const FlagWordsGuard&) = delete;
    ~FlagWordsGuard()
    {
        flags_.aboveModalFlags = above_;
        flags_.belowModalFlags = below_;
    }

private:
    TraversalFlags& flags_;
    int above_;
    int below_;
};

// Leaves a traversal iterator at the end of its list on every way out, so
// no later unlink mistakes a node for the one being visited.
class IteratorGuard {
public:
    IteratorGuard(ChildList::iterator& it, ChildList& list) : it_(it), list_(list) {}
    IteratorGuard(const IteratorGuard&) = delete;
    IteratorGuard& operator=(const IteratorGuard&) = delete;
    ~IteratorGuard() { it_ = list_.end(); }

private:
    ChildList::iterator& it_;
    ChildList& list_;
};

// The null check lets a tree without a manager be walked; it then has no modal widget.
bool IsModal(WidgetManager* manager, Widget* widget) { return manager && widget == manager->baseModalWidget; }

} // namespace

DecodedClick DecodeClickCode(int code)
{
    // Code 3 is tested first, so it never means three clicks of button 0. Otherwise the sign picks
    // the button and the magnitude is the count: 2 gives {0, 2} and -2 gives {1, 2}.
    if (code == 3)
        return {2, 1};
    if (code < 0)
        return {1, -code};
    return {0, code};
}

// ---------------------------------------------------------------------------
// WidgetContainer

WidgetContainer::WidgetContainer() : updateIterator(children.end()), drawIterator_(children.end()) {}

WidgetContainer::~WidgetContainer()
{
    // Children are not deleted here. Clearing their parent keeps a child that is destroyed later
    // from calling RemoveChild on a container that is gone.
    for (Widget* child : children)
        if (child->parent == this)
            child->parent = nullptr;
}

IntRect WidgetContainer::GetBounds() { return {x, y, width, height}; }

bool WidgetContainer::OverlapsWith(WidgetContainer* other)
{
    if (!other)
        return false;
    const IntRect common = GetBounds().Intersection(other->GetBounds());
    return common.width > 0 && common.height > 0;
}

void WidgetContainer::UnlinkChild(ChildList::iterator node)
{
    // Erasing a list node invalidates iterators to that node only, so a running traversal that
    // stands on it is moved to the next one first. The flag tells that traversal not to advance
    // again.
    if (node == updateIterator) {
        ++updateIterator;
        updateIteratorMoved = true;
    }
    if (node == drawIterator_) {
        ++drawIterator_;
        drawIteratorMoved_ = true;
    }
    children.erase(node);
}

void WidgetContainer::AddChild(Widget* widget)
{
    // Adding a child a second time does nothing; it does not even change its place in the order.
    if (!widget || widget == this || HasChild(widget))
        return;
    // A widget cannot become its own ancestor.
    for (WidgetContainer* up = parent; up; up = up->parent)
        if (up == widget)
            return;
    // A widget has one parent: it leaves the old one first.
    if (widget->parent)
        widget->parent->RemoveChild(widget);

    InsertOrdered(children, widget, children.end());
    // The manager is set before the hook runs, so the hook can already use it. Without a manager
    // the child is only linked; the manager reaches it when this container gets one itself.
    widget->manager = manager;
    widget->parent = this;
    if (manager) {
        widget->OnAddedToManager(manager);
        widget->InvalidateFully();
        manager->RefreshMouseOver();
    }
    Invalidate();
}

namespace {

// Detaches a widget and its subtree from its manager, children first.
void DetachFromManager(Widget* widget)
{
    WidgetManager* manager = widget->manager;
    if (!manager)
        return;
    // Works on a copy, since the hooks may change the child list during the loop.
    const std::vector<Widget*> kids(widget->children.begin(), widget->children.end());
    for (Widget* child : kids)
        DetachFromManager(child);
    // The manager must let go of the widget before the widget forgets the manager, or it would
    // keep references to something no longer in its tree.
    manager->DisableChild(widget);
    manager->ForgetModalReferences(widget);
    widget->OnRemovedFromManager(manager);
    // The parent link is still in place here, so this climbs to the parent and marks what lies
    // around the widget for redrawing. RemoveChild cuts the link only afterwards.
    widget->InvalidateChildFully(widget);
    widget->manager = nullptr;
}

} // namespace

void WidgetContainer::RemoveChild(Widget* widget)
{
    auto it = std::find(children.begin(), children.end(), widget);
    if (it == children.end())
        return;
    DetachFromManager(widget);
    widget->parent = nullptr;
    // The hooks above may have reordered the list.
    it = std::find(children.begin(), children.end(), widget);
    // A hook may also have taken the widget out already, in which case there is nothing left to
    // unlink.
    if (it != children.end())
        UnlinkChild(it);
}

bool WidgetContainer::HasChild(Widget* widget)
{
    return widget && std::find(children.begin(), children.end(), widget) != children.end();
}

void WidgetContainer::DisableChild(Widget*) {}

void WidgetContainer::RemoveAllChildren(bool deleteThem, bool recursive)
{
    while (!children.empty()) {
        Widget* child = children.front();
        RemoveChild(child);
        if (!children.empty() && children.front() == child)
            children.pop_front(); // a RemoveChild override kept it: never loop forever
        // The grandchildren must go before the child is deleted, as they are reached through it.
        // With deleteThem but not recursive they are not deleted; the child's destructor only
        // clears their parent.
        if (recursive)
            child->RemoveAllChildren(deleteThem, recursive);
        if (deleteThem)
            delete child;
    }
}

void WidgetContainer::SetFocusTo(Widget*) {}

namespace {

// 1 when a is met first, 2 when b is, 0 when neither.
int SearchFirst(WidgetContainer* container, Widget* a, Widget* b)
{
    // Depth first, testing a child before its own children. This is the order in which the tree is
    // drawn, so what is met first lies further back.
    for (Widget* child : container->children) {
        if (child == a)
            return 1;
        if (child == b)
            return 2;
        if (const int found = SearchFirst(child, a, b))
            return found;
    }
    return 0;
}

} // namespace

// Gives false when neither widget is in the tree. The same widget passed twice counts as behind
// itself, because a is tested first.
bool WidgetContainer::IsBehind(Widget* a, Widget* b) { return SearchFirst(this, a, b) == 1; }

void WidgetContainer::InvalidateAll()
{
    Invalidate();
    for (Widget* child : children) {
        // Set before the recursion so that the child's own Invalidate stops at once in
        // InvalidateChild instead of climbing to the root for each widget.
        child->dirty = true;
        child->InvalidateAll();
    }
}

void WidgetContainer::MoveToTop(Widget* widget)
{
    auto it = std::find(children.begin(), children.end(), widget);
    if (it == children.end())
        return;
    UnlinkChild(it);
    // Top means above the others of the same zOrder: a widget with order 0 still stays below one
    // with order 1.
    InsertOrdered(children, widget, children.end());
    widget->OnOrderChanged();
}

void WidgetContainer::MoveToBottom(Widget* widget)
{
    auto it = std::find(children.begin(), children.end(), widget);
    if (it == children.end())
        return;
    UnlinkChild(it);
    InsertOrdered(children, widget, children.begin());
    widget->OnOrderChanged();
}

void WidgetContainer::PlaceBehind(Widget* widget, Widget* ref)
{
    auto it = std::find(children.begin(), children.end(), widget);
    if (it == children.end())
        return;
    UnlinkChild(it);
    // When ref is not a child, or is the widget just unlinked, the hint is end() and the widget
    // goes to the top of its zOrder. A ref with another zOrder cannot pull the widget out of its
    // own.
    InsertOrdered(children, widget, std::find(children.begin(), children.end(), ref));
    widget->OnOrderChanged();
}

void WidgetContainer::PlaceInFront(Widget* widget, Widget* ref)
{
    auto it = std::find(children.begin(), children.end(), widget);
    if (it == children.end())
        return;
    UnlinkChild(it);
    // The hint is the place after ref. With A, B, C of equal order, placing a widget in front of A
    // hints at B and gives A, the widget, B, C.
    auto hint = std::find(children.begin(), children.end(), ref);
    if (hint != children.end())
        ++hint;
    InsertOrdered(children, widget, hint);
    widget->OnOrderChanged();
}

IntPoint WidgetContainer::GetAbsolutePosition()
{
    if (!parent)
        return {x, y};
    const IntPoint p = parent->GetAbsolutePosition();
    return {p.x + x, p.y + y};
}

void WidgetContainer::InvalidateChild(Widget* widget)
{
    // The dirty flag ends the recursion: overlapping widgets invalidate each other through this
    // method, and each is handled just once until it is drawn.
    if (!widget || widget->dirty)
        return;
    Invalidate();
    widget->dirty = true;
    // Only the container without a parent looks for overlaps; the others pass the request up and
    // mark the child.
    if (parent)
        return;
    // What lies below shows through such a widget, so it has to be redrawn as well, not just the
    // widgets above.
    if (widget->hasAlpha) {
        InvalidateChildFully(widget);
        return;
    }
    auto it = std::find(children.begin(), children.end(), widget);
    if (it == children.end())
        return;
    InvalidateOverlapping(++it, widget);
}

void WidgetContainer::Invalidate()
{
    // The cast holds because AddChild, which sets the parent, takes only a Widget.
    if (parent)
        parent->InvalidateChild(static_cast<Widget*>(this));
    else
        dirty = true;
}

void WidgetContainer::InvalidateChildFully(Widget* widget)
{
    if (!widget)
        return;
    InvalidateFully();
    widget->dirty = true;
    if (parent)
        return;
    const auto pos = std::find(children.begin(), children.end(), widget);
    if (pos == children.end())
        return;

    // Below: up to the nearest opaque widget that covers it completely.
    const IntRect area = IntRect(widget->x, widget->y, widget->width, widget->height).Intersection({0, 0, width, height});
    for (auto it = pos; it != children.begin();) {
        --it;
        Widget* below = *it;
        if (!below->visible)
            continue;
        // Two opposite corners inside a rectangle mean that the whole area is inside. The 1 is
        // taken off because Contains leaves out the right and bottom edges: an area at x 0 with
        // width 40 ends at pixel 39.
        if (!below->hasTransparencies && !below->hasAlpha && below->Contains(area.x, area.y) &&
            below->Contains(area.x + area.width - 1, area.y + area.height - 1)) {
            // Nothing further down can be seen through this widget, so the walk stops here.
            below->Invalidate();
            break;
        }
        if (below->OverlapsWith(widget))
            InvalidateChild(below);
    }
    // The widget and everything above it.
    InvalidateOverlapping(pos, widget);
}

void WidgetContainer::InvalidateOverlapping(ChildList::iterator from, Widget* widget)
{
    for (auto it = from; it != children.end(); ++it) {
        Widget* above = *it;
        if (above->visible && above->OverlapsWith(widget))
            InvalidateChild(above);
    }
}

void WidgetContainer::InvalidateFully()
{
    if (parent)
        parent->InvalidateChildFully(static_cast<Widget*>(this));
    else
        dirty = true;
}

void WidgetContainer::OnAddedToManager(WidgetManager* newManager)
{
    const std::vector<Widget*> kids(children.begin(), children.end());
    for (Widget* child : kids) {
        // Each child knows its manager before its own hook runs, and the hook hands it on to the
        // next level.
        child->manager = newManager;
        child->OnAddedToManager(newManager);
        Invalidate();
    }
}

void WidgetContainer::OnRemovedFromManager(WidgetManager* oldManager)
{
    const std::vector<Widget*> kids(children.begin(), children.end());
    for (Widget* child : kids) {
        if (oldManager)
            oldManager->DisableChild(child);
        // The reverse of adding: the hook runs while the child still has its manager, which is
        // cleared only afterwards.
        child->OnRemovedFromManager(oldManager);
        child->manager = nullptr;
    }
    if (oldManager && oldManager->popupWidget == this)
        oldManager->popupWidget = nullptr;
}

void WidgetContainer::Update() { ++updateCount; }

void WidgetContainer::UpdateTree(TraversalFlags& flags)
{
    FlagWordsGuard restore(flags);
    flags.aboveModalFlags = ApplyFlags(flags.aboveModalFlags);
    flags.belowModalFlags = ApplyFlags(flags.belowModalFlags);
    const int inForce = flags.InForce();

    if (inForce & WIDGETFLAGS_MARK_DIRTY)
        Invalidate();
    if (!manager)
        return;
    // A widget moved up in the order during the pass can be met twice. Comparing its count with
    // the manager's keeps it from being updated a second time in the same pass.
    if ((inForce & WIDGETFLAGS_UPDATE) && manager->updateCount != lastUpdateCount) {
        lastUpdateCount = manager->updateCount;
        Update();
    }

    IteratorGuard done(updateIterator, children);
    for (updateIterator = children.begin(); updateIterator != children.end();) {
        updateIteratorMoved = false;
        Widget* child = *updateIterator;
        // Set before the descent, so it holds for the modal widget itself, its subtree and the
        // siblings after it.
        if (IsModal(manager, child))
            flags.pastModal = true;
        child->UpdateTree(flags);
        // If B of A, B, C removes itself in its update, UnlinkChild has already moved the iterator
        // to C; another step would skip C.
        if (!updateIteratorMoved)
            ++updateIterator;
    }
}

void WidgetContainer::UpdateSmooth(float) {}

void WidgetContainer::UpdateSmoothTree(TraversalFlags& flags, float fraction)
{
    FlagWordsGuard restore(flags);
    flags.aboveModalFlags = ApplyFlags(flags.aboveModalFlags);
    flags.belowModalFlags = ApplyFlags(flags.belowModalFlags);
    if (flags.InForce() & WIDGETFLAGS_UPDATE)
        UpdateSmooth(fraction);

    // This is the same iterator that UpdateTree uses, so the two traversals must not run inside
    // each other on one container.
    IteratorGuard done(updateIterator, children);
    for (updateIterator = children.begin(); updateIterator != children.end();) {
        updateIteratorMoved = false;
        Widget* child = *updateIterator;
        if (IsModal(manager, child))
            flags.pastModal = true;
        child->UpdateSmoothTree(flags, fraction);
        if (!updateIteratorMoved)
            ++updateIterator;
    }
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawTree(TraversalFlags& flags, Graphics* g)
{
    FlagWordsGuard restore(flags);
    flags.aboveModalFlags = ApplyFlags(flags.aboveModalFlags);
    flags.belowModalFlags = ApplyFlags(flags.belowModalFlags);
    const int inForce = flags.InForce();

    // The origin is already this container's top left, since DrawChildren translated the graphics,
    // so the clip starts at 0, 0.
    if (clip && (inForce & WIDGETFLAGS_CLIP))
        g->ClipRect(0, 0, width, height);

    WidgetsFaderEffect* effect = manager ? manager->faderEffect.get() : nullptr;
    Widget* faded = manager ? manager->fadedWidget : nullptr;
    // The captured picture is painted before the faded widget. BlackWidgetsFaderEffect then turns
    // inactive, so the next test fails and the widget itself is drawn normally.
    if (effect && effect->IsActive() && faded && faded == this && faded->visible) {
        g->PushState();
        effect->DrawCapture(g);
        g->PopState();
    }
    // An invisible faded widget is never reached by the traversal, so nothing would paint the
    // capture; in that case widgets are drawn directly. The cast is needed because a container
    // need not be a Widget.
    if (effect && effect->IsActive() && faded && faded->visible) {
        if (inForce & WIDGETFLAGS_DRAW)
            if (Widget* self = dynamic_cast<Widget*>(this))
                effect->Capture(self);
    } else if (inForce & WIDGETFLAGS_DRAW) {
        // The children's graphics are copied from g after this, so what Draw changes in it, such
        // as colour or translation, must be undone before they are drawn.
        if (!children.empty()) {
            g->PushState();
            Draw(g);
            g->PopState();
        } else {
            Draw(g);
        }
    }

    DrawChildren(flags, g, true);
}

void WidgetContainer::DrawChildren(TraversalFlags& flags, Graphics* g, bool clearDirty)
{
    IteratorGuard done(drawIterator_, children);
    for (drawIterator_ = children.begin(); drawIterator_ != children.end();) {
        drawIteratorMoved_ = false;
        Widget* child = *drawIterator_;
        if (!child->visible) {
            ++drawIterator_;
            continue;
        }
        if (IsModal(manager, child))
            flags.pastModal = true;
        // Each child gets its own copy, so its translation and clip do not reach the next sibling.
        std::unique_ptr<Graphics> copy = g->CreateCopy();
        copy->Translate(child->x, child->y);
        // Covers a child that is drawn before its first update. The flag is set before the call,
        // so a draw or update started from the hook does not activate it again.
        if (!child->activated) {
            child->activated = true;
            child->OnActivated();
        }
        // Once the child has left the list it may have been deleted, so from here on it is touched
        // only while the iterator has not been moved for it.
        if (!drawIteratorMoved_) {
            // The activated flag is not consulted here, so a grandchild's OnActivated runs again
            // on later draws and must bear being repeated.
            const std::vector<Widget*> grandchildren(child->children.begin(), child->children.end());
            for (Widget* grandchild : grandchildren)
                if (!drawIteratorMoved_ && child->HasChild(grandchild))
                    grandchild->OnActivated();
        }
        // A child that left the list during its activation is not drawn.
        if (!drawIteratorMoved_) {
            child->DrawTree(flags, copy.get());
            if (clearDirty && !drawIteratorMoved_)
                child->dirty = false;
        }
        if (!drawIteratorMoved_)
            ++drawIterator_;
    }
}

void WidgetContainer::SysColorsChangedTree()
{
    OnSysColorsChanged();
    const std::vector<Widget*> kids(children.begin(), children.end());
    for (Widget* child : kids)
        child->SysColorsChangedTree();
}

void WidgetContainer::OnSysColorsChanged() {}

// ---------------------------------------------------------------------------
// Widget

Widget::~Widget()
{
    // Leaves the parent so that no pointer to a dead widget stays in its list. Derived parts are
    // already destroyed, so hooks run from here do not reach their overrides.
    if (parent)
        parent->RemoveChild(this);
}

void Widget::Update()
{
    // Activation comes with the first update or the first draw, whichever happens sooner; both
    // test and set the same flag.
    ActivateTree();
    WidgetContainer::Update();
}

void Widget::ActivateTree()
{
    if (!activated) {
        activated = true;
        OnActivated();
    }
    // A hook may remove or delete siblings that are still in the copy, so HasChild checks each
    // pointer against the live list before it is used.
    const std::vector<Widget*> kids(children.begin(), children.end());
    for (Widget* child : kids)
        if (HasChild(child))
            child->OnActivated();
}

void Widget::DeactivateTree()
{
    if (activated) {
        activated = false;
        OnDeactivated();
    }
    const std::vector<Widget*> kids(children.begin(), children.end());
    for (Widget* child : kids)
        if (HasChild(child))
            child->OnDeactivated();
}

void Widget::OnOrderChanged() {}

void Widget::SetVisible(bool show)
{
    if (visible == show)
        return;
    visible = show;
    // Showing touches the widget and what lies above it, while hiding uncovers what lies below,
    // which must then be redrawn too.
    if (show)
        Invalidate();
    else
        InvalidateFully();
    // The widget under the pointer can change although the mouse has not moved.
    if (manager)
        manager->RefreshMouseOver();
}

void Widget::SetColorsRGBA(const int rows[][4], int count)
{
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColorAt(i, Color(rows[i][0], rows[i][1], rows[i][2], rows[i][3]));
    Invalidate();
}

void Widget::SetColorsRGB(const int rows[][3], int count)
{
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColorAt(i, Color(rows[i][0], rows[i][1], rows[i][2], 255));
    Invalidate();
}

void Widget::SetColorAt(int index, const Color& color)
{
    if (index < 0)
        return;
    // Skipped places become opaque black: setting index 3 in an empty list also creates 0 to 2.
    // GetColorOr then returns that black for them, not its fallback.
    if (colors.size() < static_cast<std::size_t>(index) + 1)
        colors.resize(static_cast<std::size_t>(index) + 1, Color(0, 0, 0, 255));
    colors[static_cast<std::size_t>(index)] = color;
    Invalidate();
}

Color Widget::GetColorOr(int index, const Color& fallback)
{
    if (index < 0 || static_cast<std::size_t>(index) >= colors.size())
        return fallback;
    return colors[static_cast<std::size_t>(index)];
}

const Color& Widget::GetColorAt(int index)
{
    // A static, so that the returned reference stays valid. A reference into colors, on the other
    // hand, lasts only until the list is resized or cleared.
    static const Color kDefault(0, 0, 0, 255);
    if (index < 0 || static_cast<std::size_t>(index) >= colors.size())
        return kDefault;
    return colors[static_cast<std::size_t>(index)];
}

void Widget::SetDisabled(bool disable)
{
    if (disabled == disable)
        return;
    disabled = disable;
    if (disable && manager)
        manager->DisableChild(this);
    Invalidate();
    // A widget enabled under a resting pointer gets the last mouse position replayed, so it reacts
    // without waiting for the next move.
    if (!disable && manager && Contains(manager->lastMouseX, manager->lastMouseY))
        manager->MouseMoveHandling(manager->lastMouseX, manager->lastMouseY);
}

void Widget::ShowHandCursor(bool show)
{
    if (manager)
        manager->SetAppCursor(show ? 1 : 0);
}

void Widget::ResizeToRect(const IntRect& rect) { Resize(rect.x, rect.y, rect.width, rect.height); }

void Widget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    if (x == newX && y == newY && width == newWidth && height == newHeight)
        return;
    // Must come before the fields change: the overlap tests read the current bounds, and what lay
    // under the old place has to be redrawn.
    InvalidateFully();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    Invalidate();
    if (manager)
        manager->RefreshMouseOver();
}

// Goes through Resize, so a class that overrides Resize also hears of plain moves.
void Widget::MoveTo(int newX, int newY) { Resize(newX, newY, width, height); }

bool Widget::WantsFocus() { return wantsFocus; }

void Widget::DrawOverlayLayer(Graphics* g, int) { DrawOverlay(g); }

void Widget::DrawOverlay(Graphics*) {}

void Widget::OnGotFocus() { hasFocus = true; }

void Widget::OnLostFocus() { hasFocus = false; }

void Widget::OnKeyChar(wchar_t) {}

void Widget::OnKeyDown(int key)
{
    // Key 9 is Tab and 16 is Shift, which reverses the direction. Without a link that way the
    // focus stays where it is.
    if (key != 9 || !manager)
        return;
    Widget* target = manager->keyDown[16] ? tabPrev : tabNext;
    if (target)
        manager->SetFocusTo(target);
}

void Widget::OnKeyUp(int) {}

void Widget::OnMouseEnter() {}

void Widget::OnMouseLeave() {}

void Widget::OnMouseMove(int, int) {}

void Widget::OnMouseDown(int, int, int, int) {}

void Widget::OnMouseDownCount(int px, int py, int code)
{
    // An override of this method sees the raw code and replaces the decoding, so OnMouseDown is
    // then not called from here.
    const DecodedClick click = DecodeClickCode(code);
    OnMouseDown(px, py, click.button, click.clickCount);
}

void Widget::OnMouseUp(int, int, int, int) {}

void Widget::OnMouseUpCount(int px, int py, int code)
{
    // The undecoded form runs first, and both run for each release.
    OnMouseUpAt(px, py);
    const DecodedClick click = DecodeClickCode(code);
    OnMouseUp(px, py, click.button, click.clickCount);
}

void Widget::OnMouseUpAt(int, int) {}

void Widget::OnMouseDrag(int, int) {}

void Widget::OnMouseWheel(int) {}

bool Widget::IsPointVisible(int, int) { return true; }

IntRect Widget::WriteCenteredLineShadowed(Graphics* g, int py, const std::wstring& text, Color color, Color shadowColor,
                                          IntPoint offset)
{
    const int textWidth = g->GetFontStringWidth(text);
    const int px = (width - textWidth) / 2;
    // The shadow is drawn first so that the text covers it where they overlap.
    g->SetColor(shadowColor);
    g->DrawString(text, px + offset.x, py + offset.y);
    g->SetColor(color);
    g->DrawString(text, px, py);
    // The box encloses both texts. With px 50, text width 100 and offset -2 it starts at 48 and is
    // 102 wide. The ascent comes off because py is the baseline.
    return {px + std::min(offset.x, 0), py + std::min(offset.y, 0) - g->GetFontAscent(), textWidth + std::abs(offset.x),
            g->GetFontHeight() + std::abs(offset.y)};
}

IntRect Widget::WriteCenteredLine(Graphics* g, int py, const std::wstring& text)
{
    const int textWidth = g->GetFontStringWidth(text);
    const int px = (width - textWidth) / 2;
    g->DrawString(text, px, py);
    return {px, py - g->GetFontAscent(), textWidth, g->GetFontHeight()};
}

namespace {

// Switches the colour marks on for one text call.
class ColorMarksOn {
public:
    explicit ColorMarksOn(Graphics* g) : g_(g), old_(g->GetColorMarks()) { g_->SetColorMarks(true); }
    ColorMarksOn(const ColorMarksOn&) = delete;
    ColorMarksOn& operator=(const ColorMarksOn&) = delete;
    ~ColorMarksOn() { g_->SetColorMarks(old_); }

private:
    Graphics* g_;
    bool old_;
};

} // namespace

int Widget::WriteString(Graphics* g, const std::wstring& text, int px, int py, int textWidth, int justification, bool draw,
                        int offset, int length)
{
    ColorMarksOn marks(g);
    return g->DrawMarkedString(text, px, py, textWidth, justification, draw, offset, length, -1);
}

int Widget::WriteWordWrapped(Graphics* g, const IntRect& rect, const std::wstring& text, int lineSpacing, int justification)
{
    ColorMarksOn marks(g);
    return g->DrawWrappedString(rect, text, lineSpacing, justification, nullptr, -1, nullptr);
}

int Widget::GetWordWrappedHeight(Graphics* g, int textWidth, const std::wstring& text, int lineSpacing)
{
    return g->MeasureWrappedHeight(textWidth, text, lineSpacing, nullptr);
}

int Widget::GetDigitCount(int number)
{
    // Starts at 1 so that 0 counts as one digit; 1234 is divided three times and gives 4.
    int count = 1;
    while (number >= 10) {
        number /= 10;
        ++count;
    }
    return count;
}

void Widget::WriteNumberFromStrip(Graphics* g, int number, int px, int py, Image* strip, int spacing)
{
    if (!strip)
        return;
    // The strip holds ten cells of equal width, 0 to 9 from left to right.
    const int cellWidth = g->GetImageWidth(strip) / 10;
    const int stripHeight = g->GetImageHeight(strip);
    // The digits of the magnitude, most significant first.
    unsigned magnitude = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    std::vector<int> digits;
    // Runs at least once, so 0 is drawn as one digit. The remainders come out last digit first,
    // 305 as 5, 0, 3, hence the reverse walk below.
    do {
        digits.push_back(static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);

    int advance = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        std::unique_ptr<Graphics> copy = g->CreateCopy();
        copy->ClipRect(px + advance, py, cellWidth, stripHeight);
        // The whole strip is shifted so that the wanted cell lands in the clip. For digit 3, cells
        // of 10 and a place at 100, it is drawn at 70 and pixels 30 to 39 show.
        copy->DrawImage(strip, px + advance - cellWidth * *it, py);
        advance += cellWidth + spacing;
    }
}

// In the parent's coordinates, like x and y. The right and bottom edges are outside: x 10 with
// width 5 covers 10 to 14, and an empty widget contains no point.
bool Widget::Contains(int px, int py) { return px >= x && px < x + width && py >= y && py < y + height; }

IntRect Widget::GetInsetRect()
{
    // Also in the parent's coordinates. Width 100 with insets 8 and 12 leaves 80; insets larger
    // than the widget give a negative size, as nothing is clamped.
    return {x + insets.left, y + insets.top, width - insets.right - insets.left, height - insets.bottom - insets.top};
}

void Widget::OnActivated() {}

void Widget::OnDeactivated() {}

} // namespace Kiln
