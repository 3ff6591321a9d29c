// The widget manager: mouse mapping, hit testing, over/capture/focus,
// modality, popups, the key state, input forwarding and the frames.

#include "framework/core/widgets/WidgetManager.h"

#include <algorithm>
#include <cstdint>

#include "framework/core/app/App.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/FaderEffect.h"

namespace Kiln {

namespace {

// Turns mouse, keyboard and frame calls into calls on the widget tree, of which the manager is the
// root. A mouse position goes through a hit test that walks the children front to back, and the
// result drives the over, captured and focus pointers that the handlers share. A widget's own
// handler may remove widgets or change these pointers, so the mouse code updates a pointer before
// calling out and looks at it again afterwards. A modal widget splits the tree, and the flags of
// what lies behind it are adjusted in hit tests and traversals alike.
int ButtonBit(int code) { return code < 0 ? 2 : code == 3 ? 4 : 1; }

// Maps one axis from window to game coordinates; a window of no size maps
// by offset only.
int MapAxis(int value, int windowStart, int windowSize, int gameStart, int gameSize)
{
    // 64 bits keep the product below from overflowing. With a window of 1600 from 0 and a game
    // size of 800 from 0, 400 maps to 400 * 800 / 1600 = 200.
    std::int64_t v = static_cast<std::int64_t>(value) - windowStart;
    if (windowSize > 0)
        v = v * gameSize / windowSize;
    v += gameStart;
    // The upper limit comes first and the lower one last, so a gameSize of 0 gives -1 here and
    // then 0, not a negative coordinate.
    v = std::min<std::int64_t>(v, static_cast<std::int64_t>(gameSize) - 1);
    return static_cast<int>(std::max<std::int64_t>(v, 0));
}

// Detaches a whole subtree from a manager that is going away, without
// calling back into it.
void ForgetManager(Widget* widget)
{
    widget->manager = nullptr;
    for (Widget* child : widget->children)
        ForgetManager(child);
}

} // namespace

WidgetManager::WidgetManager(KilnAppBase* owner) : app(owner) { manager = this; }

WidgetManager::~WidgetManager()
{
    inputProcessor.reset();
    modalStack.clear();
    faderEffect.reset();
    popupWidget = tooltipWidget = focusWidget = capturedWidget = overWidget = baseModalWidget = fadedWidget = nullptr;
    // The children outlive the manager, so their links to it must go before it does.
    for (Widget* child : children)
        ForgetManager(child);
}

// ---------------------------------------------------------------------------
// Mouse mapping and hit testing

void WidgetManager::SetMouseMapping(const IntRect& game, const IntRect& window)
{
    gameRect = game;
    windowRect = window;
    // The offset counts on both sides: a game rectangle at x 80 with width 800 makes the root 960
    // wide.
    width = game.width + 2 * game.x;
    height = game.height + 2 * game.y;
}

void WidgetManager::MapMouseCoords(int& mx, int& my)
{
    mx = MapAxis(mx, windowRect.x, windowRect.width, gameRect.x, gameRect.width);
    my = MapAxis(my, windowRect.y, windowRect.height, gameRect.y, gameRect.height);
}

void WidgetManager::GetTraversalFlags(TraversalFlags& out)
{
    // Traversals run from back to front and so start below the modal widget. Without one they
    // start past it, and the whole tree uses aboveModalFlags.
    out.pastModal = baseModalWidget == nullptr;
    int flags = defaultFlags;
    // Bits are set before others are cleared, so a bit named in both masks ends up cleared.
    if (!appHasFocus)
        flags = (flags | lostFocusSet) & ~lostFocusClear;
    out.aboveModalFlags = flags;
    out.belowModalFlags = (flags | belowModalSet) & ~belowModalClear;
}

// Returns the frontmost widget under the point, with the point in that widget's coordinates.
// Descendants are tried before their parent and are not limited to its rectangle, so a child that
// sticks out can still be hit. pastModal is passed by reference because the modal widget may sit
// deep in one branch while the widgets behind it are in another.
Widget* WidgetManager::FindWidgetAt(WidgetContainer* container, int px, int py, int flags, bool& pastModal, int& localX,
                                    int& localY)
{
    flags = (flags | container->flagsSet) & ~container->flagsClear;
    for (auto it = container->children.rbegin(); it != container->children.rend(); ++it) {
        Widget* child = *it;
        int childFlags = (flags | child->flagsSet) & ~child->flagsClear;
        if (pastModal)
            childFlags = (childFlags | belowModalSet) & ~belowModalClear;
        if ((childFlags & WIDGETFLAGS_ALLOW_MOUSE) && child->visible) {
            const int cx = px - child->x;
            const int cy = py - child->y;
            if (Widget* found = FindWidgetAt(child, cx, cy, childFlags, pastModal, localX, localY))
                return found;
            // The inset rectangle is compared in the container's coordinates, while IsPointVisible
            // takes the child's own. The right and bottom edges are outside: x 10 with width 5
            // accepts 10 to 14.
            const IntRect inset = child->GetInsetRect();
            const bool inside = px >= inset.x && px < inset.x + inset.width && py >= inset.y && py < inset.y + inset.height;
            if (child->mouseVisible && inside && child->IsPointVisible(cx, cy)) {
                localX = cx;
                localY = cy;
                return child;
            }
        }
        // Set after the child has been tested, so the modal widget and its descendants keep the
        // flags from above the cut.
        if (child == baseModalWidget)
            pastModal = true;
    }
    return nullptr;
}

Widget* WidgetManager::GetWidgetAt(int px, int py, int& localX, int& localY)
{
    TraversalFlags flags;
    GetTraversalFlags(flags);
    // Starts false even without a modal widget, unlike flags.pastModal, because this walk runs
    // from front to back and begins above the cut.
    bool pastModal = false;
    localX = px;
    localY = py;
    Widget* found = FindWidgetAt(this, px, py, flags.aboveModalFlags, pastModal, localX, localY);
    // A disabled widget still blocks the point: the answer is null, not the widget behind it.
    if (found && found->disabled)
        return nullptr;
    return found;
}

// ---------------------------------------------------------------------------
// Mouse

void WidgetManager::LoseOver(Widget* widget)
{
    // Callers clear overWidget first, so a leave handler that comes back into the manager does not
    // find the old widget there.
    widget->isOver = false;
    widget->OnMouseLeave();
    // Tested after the leave handler, which may have detached the widget.
    if (widget->wantsHandCursor && widget->manager == this)
        widget->ShowHandCursor(false);
}

void WidgetManager::UpdateMouseOver(int px, int py)
{
    // The old position is kept so that a repeat at the same spot, as from RefreshMouseOver, sends
    // no OnMouseMove to a widget that was already under the mouse.
    const int oldX = lastMouseX;
    const int oldY = lastMouseY;
    lastMouseX = px;
    lastMouseY = py;

    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(px, py, localX, localY);
    if (widget != overWidget) {
        if (Widget* old = overWidget) {
            overWidget = nullptr;
            LoseOver(old);
            // The leave handler may have changed the tree.
            if (widget && GetWidgetAt(px, py, localX, localY) != widget)
                widget = nullptr;
        }
        overWidget = widget;
        if (!widget)
            return;
        widget->isOver = true;
        widget->OnMouseEnter();
        if (overWidget != widget)
            return; // gone during its enter handler
        if (widget->wantsHandCursor)
            widget->ShowHandCursor(true);
        if (overWidget == widget)
            widget->OnMouseMove(localX, localY);
    } else if (widget && (oldX != px || oldY != py)) {
        widget->OnMouseMove(localX, localY);
    }
}

void WidgetManager::RefreshMouseOver()
{
    // Without a capture, the last position is tested again, so widgets that appeared or moved
    // under a resting mouse get their enter and leave calls. During a capture the over state can
    // be lost here but not gained; DragHandling gives it back.
    if (!capturedWidget) {
        if (mouseInWindow)
            UpdateMouseOver(lastMouseX, lastMouseY);
        return;
    }
    if (!overWidget)
        return;
    int localX = 0;
    int localY = 0;
    if (GetWidgetAt(lastMouseX, lastMouseY, localX, localY) != capturedWidget) {
        Widget* old = overWidget;
        overWidget = nullptr;
        LoseOver(old);
    }
}

void WidgetManager::MouseMoveHandling(int px, int py)
{
    if (capturedButtons != 0) {
        DragHandling(px, py);
    } else {
        mouseInWindow = true;
        UpdateMouseOver(px, py);
    }
}

void WidgetManager::DragHandling(int px, int py)
{
    mouseInWindow = true;
    lastMouseX = px;
    lastMouseY = py;
    if (overWidget && overWidget != capturedWidget) {
        Widget* old = overWidget;
        overWidget = nullptr;
        LoseOver(old);
    }
    Widget* captured = capturedWidget;
    // A press that hit no widget still sets capturedButtons, so moves until the release arrive
    // here and give no widget the over state.
    if (!captured)
        return;
    // The position is relative to the captured widget and can be negative or beyond its size,
    // since the drag goes on outside it.
    const IntPoint at = captured->GetAbsolutePosition();
    captured->OnMouseDrag(px - at.x, py - at.y);
    if (capturedWidget != captured)
        return; // released or gone during the drag handler

    int localX = 0;
    int localY = 0;
    Widget* under = GetWidgetAt(px, py, localX, localY);
    if (under == captured) {
        // The captured widget is the one widget that can be entered during a drag, when the mouse
        // returns to it.
        if (!overWidget) {
            overWidget = captured;
            captured->isOver = true;
            captured->OnMouseEnter();
            if (overWidget == captured && captured->wantsHandCursor)
                captured->ShowHandCursor(true);
        }
    } else if (Widget* old = overWidget) {
        overWidget = nullptr;
        LoseOver(old);
    }
}

bool WidgetManager::HandleMouseMove(int px, int py)
{
    MouseMoveHandling(px, py);
    if (inputProcessor)
        inputProcessor->OnMouseMove(px, py);
    return true;
}

bool WidgetManager::HandleMouseDown(int px, int py, int clickCode)
{
    const int bit = ButtonBit(clickCode);
    heldButtons |= bit;
    // Brings the over state up to date first, so a press that arrives without a preceding move
    // still enters the widget before pressing it.
    UpdateMouseOver(px, py);

    // A press outside the popup closes it. The hit test comes after the removal, so the same press
    // reaches the widget that the popup covered.
    if (popupWidget && !popupWidget->Contains(px, py)) {
        Widget* popup = popupWidget;
        popupWidget = nullptr;
        RemoveChild(popup);
    }

    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(px, py, localX, localY);
    // A further button pressed during a capture goes to the capturing widget, wherever the mouse
    // is.
    if (capturedWidget) {
        widget = capturedWidget;
        const IntPoint at = widget->GetAbsolutePosition();
        localX = px - at.x;
        localY = py - at.y;
    }
    capturedButtons |= bit;
    capturedWidget = widget;

    if (widget) {
        if (widget->WantsFocus())
            SetFocusTo(widget);
        if (capturedWidget == widget) { // still there after the focus handlers
            widget->isDown = true;
            widget->OnMouseDownCount(localX, localY, clickCode);
        }
    }
    if (inputProcessor)
        inputProcessor->OnMouseDown(px, py, clickCode);
    return true;
}

bool WidgetManager::HandleMouseUp(int px, int py, int clickCode)
{
    const int bit = ButtonBit(clickCode);
    heldButtons &= ~bit;
    // The release goes to the widget that captured the press, not to the one under the mouse. With
    // left and right held capturedButtons is 3; releasing left leaves 2 and keeps the capture, and
    // releasing right leaves 0 and ends it.
    if (capturedWidget && (capturedButtons & bit)) {
        capturedButtons &= ~bit;
        Widget* widget = capturedWidget;
        if (capturedButtons == 0)
            capturedWidget = nullptr;
        widget->isDown = false;
        // Relative to the widget itself, as for presses and drags.
        const IntPoint at = widget->GetAbsolutePosition();
        widget->OnMouseUpCount(px - at.x, py - at.y, clickCode);
    } else {
        capturedButtons &= ~bit;
    }
    // The over state was held back during the capture, so the widget now under the mouse is found
    // here.
    UpdateMouseOver(px, py);
    if (inputProcessor)
        inputProcessor->OnMouseUp(px, py, clickCode);
    return true;
}

void WidgetManager::ReleaseButtons(Widget* widget, int buttons)
{
    static constexpr int kBits[3] = {1, 2, 4};
    static constexpr int kCodes[3] = {1, -1, 3};
    if (!widget)
        return;
    // Stands in for the releases that will not reach the widget: a mask of 5 sends codes 1 and 3,
    // at the last known mouse position.
    for (int i = 0; i < 3; ++i) {
        if (!(buttons & kBits[i]))
            continue;
        widget->isDown = false;
        const IntPoint at = widget->GetAbsolutePosition();
        widget->OnMouseUpCount(lastMouseX - at.x, lastMouseY - at.y, kCodes[i]);
    }
}

void WidgetManager::ReleaseCapturedButtons()
{
    Widget* widget = capturedWidget;
    const int buttons = capturedButtons;
    // Both are cleared before the release handlers run, so a handler sees the capture as already
    // over.
    capturedWidget = nullptr;
    capturedButtons = 0;
    if (widget && buttons)
        ReleaseButtons(widget, buttons);
}

bool WidgetManager::HandleMouseExit(int, int)
{
    // Keeps RefreshMouseOver from giving a widget the over state again while the mouse is outside.
    // A capture is left in place.
    mouseInWindow = false;
    if (Widget* old = overWidget) {
        overWidget = nullptr;
        LoseOver(old);
    }
    return true;
}

void WidgetManager::HandleMouseWheel(int delta)
{
    // The wheel goes to the focused widget, not to the one under the mouse.
    if (focusWidget)
        focusWidget->OnMouseWheel(delta);
    if (inputProcessor)
        inputProcessor->OnMouseWheel(delta);
}

void WidgetManager::HandleMouseHover(int px, int py)
{
    if (inputProcessor)
        inputProcessor->OnMouseHover(px, py);
}

void WidgetManager::HandleMouseLeftWindow()
{
    if (inputProcessor)
        inputProcessor->OnMouseLeftWindow();
}

// ---------------------------------------------------------------------------
// Keyboard and window focus

bool WidgetManager::HandleKeyDown(int key)
{
    // The bounds guard the table alone; a key outside 0 to 254 is still passed on.
    if (key >= 0 && key <= 254)
        keyDown[key] = true;
    if (focusWidget)
        focusWidget->OnKeyDown(key);
    if (inputProcessor)
        inputProcessor->OnKeyDown(key);
    return true;
}

bool WidgetManager::HandleKeyUp(int key)
{
    if (key >= 0 && key <= 254)
        keyDown[key] = false;
    // While key 17 is down, the release of key 9 is recorded in the table but reaches neither the
    // focused widget nor the input processor. HandleKeyChar holds back character 9 in the same
    // way.
    if (key == 9 && keyDown[17])
        return true;
    if (focusWidget)
        focusWidget->OnKeyUp(key);
    if (inputProcessor)
        inputProcessor->OnKeyUp(key);
    return true;
}

bool WidgetManager::HandleKeyChar(wchar_t ch)
{
    if (ch == 9 && keyDown[17])
        return true;
    if (focusWidget)
        focusWidget->OnKeyChar(ch);
    if (inputProcessor)
        inputProcessor->OnKeyChar(ch);
    return true;
}

void WidgetManager::OnAppGotFocus()
{
    if (appHasFocus)
        return;
    appHasFocus = true;
    if (focusWidget)
        focusWidget->OnGotFocus();
}

void WidgetManager::OnAppLostFocus()
{
    if (!appHasFocus)
        return;
    heldButtons = 0;
    // Held keys are released while the focused widget still has the focus, so it sees them go up
    // before OnLostFocus and no key stays marked as down.
    for (int key = 0; key <= 254; ++key)
        if (keyDown[key])
            HandleKeyUp(key);
    appHasFocus = false;
    if (focusWidget)
        focusWidget->OnLostFocus();
}

void WidgetManager::SetFocusTo(Widget* widget)
{
    if (widget == focusWidget)
        return;
    if (Widget* old = focusWidget)
        old->OnLostFocus();
    // Checked after the old widget's handler, which may have detached the new one; the focus then
    // goes to nobody.
    if (widget && widget->manager == this) {
        focusWidget = widget;
        // Without the application's focus the widget is just remembered, and OnAppGotFocus tells
        // it later.
        if (appHasFocus)
            widget->OnGotFocus();
    } else {
        focusWidget = nullptr;
    }
}

void WidgetManager::DisableChild(Widget* widget)
{
    if (!widget)
        return;
    // Takes the widget out of each role it holds. Each pointer is cleared before the matching
    // handler runs, so the handler cannot meet the widget in that role again.
    if (widget == overWidget) {
        overWidget = nullptr;
        LoseOver(widget);
    }
    if (widget == capturedWidget) {
        const int buttons = capturedButtons;
        capturedWidget = nullptr;
        capturedButtons = 0;
        ReleaseButtons(widget, buttons);
    }
    if (widget == focusWidget) {
        focusWidget = nullptr;
        widget->OnLostFocus();
    }
    if (widget == baseModalWidget)
        baseModalWidget = nullptr;
    if (widget == fadedWidget)
        fadedWidget = nullptr;
}

// ---------------------------------------------------------------------------
// Modality and popups

void WidgetManager::SetModalWidget(Widget* widget, const int adjust[2])
{
    // The new modal state is in place before any handler below runs, so a hit test made from one
    // already uses it. adjust[0] holds the bits to set behind the modal widget and adjust[1] the
    // bits to clear; a clear mask of 48 (16 + 32) cuts both mouse and focus.
    baseModalWidget = widget;
    belowModalSet = adjust[0];
    belowModalClear = adjust[1];
    const bool cutsMouse = (adjust[1] & WIDGETFLAGS_ALLOW_MOUSE) != 0;
    const bool cutsFocus = (adjust[1] & WIDGETFLAGS_ALLOW_FOCUS) != 0;
    // The modal widget itself is above the cut. Without a modal widget every
    // attached widget counts as behind, so a pop that falls through a record
    // with a cutting adjustment drops the focus and the next record's saved
    // focus comes back.
    auto below = [&](Widget* w) { return w && w != widget && IsBehind(w, widget); };
    if (cutsMouse && below(overWidget)) {
        Widget* old = overWidget;
        overWidget = nullptr;
        LoseOver(old);
    }
    if (cutsMouse && below(capturedWidget))
        ReleaseCapturedButtons();
    if (cutsFocus && below(focusWidget)) {
        Widget* old = focusWidget;
        focusWidget = nullptr;
        old->OnLostFocus();
    }
}

void WidgetManager::PushModalWidget(Widget* widget, const int adjust[2])
{
    // The record is saved first because SetModalWidget replaces the adjustment and may drop the
    // focus that the pop is to restore.
    modalStack.push_back({widget, baseModalWidget, focusWidget, belowModalSet, belowModalClear});
    SetModalWidget(widget, adjust);
}

void WidgetManager::PushModalWidget(Widget* widget)
{
    const int adjust[2] = {defaultBelowModalSet, defaultBelowModalClear};
    PushModalWidget(widget, adjust);
}

void WidgetManager::PopModalWidget(Widget* widget)
{
    // A widget that is not on top of the stack is ignored, so modal widgets must be popped in the
    // reverse order of their pushes.
    if (modalStack.empty() || modalStack.back().widget != widget)
        return;
    while (!modalStack.empty()) {
        // A copy, because the handlers called by SetModalWidget may change the stack.
        const ModalRecord record = modalStack.back();
        // A null previousModal with more records beneath means that modal widget has been
        // forgotten, so the loop goes on down. If A was pushed, then B, and A went away, popping B
        // removes A's record as well.
        const bool stop = record.previousModal != nullptr || modalStack.size() == 1;
        const int adjust[2] = {record.previousBelowSet, record.previousBelowClear};
        SetModalWidget(record.previousModal, adjust);
        // The saved focus comes back only if no widget holds the focus now.
        if (!focusWidget && record.previousFocus) {
            focusWidget = record.previousFocus;
            focusWidget->OnGotFocus();
        }
        if (!modalStack.empty())
            modalStack.pop_back();
        if (stop)
            break;
    }
}

void WidgetManager::ForgetModalReferences(Widget* widget)
{
    // Records are blanked rather than erased, so the saved adjustments beneath them can still be
    // restored in order by PopModalWidget.
    for (ModalRecord& record : modalStack) {
        if (record.widget == widget)
            record.widget = nullptr;
        if (record.previousModal == widget)
            record.previousModal = nullptr;
        if (record.previousFocus == widget)
            record.previousFocus = nullptr;
    }
}

void WidgetManager::SetPopupWidget(Widget* widget)
{
    popupWidget = widget;
    AddChild(widget);
}

void WidgetManager::RemovePopupWidget()
{
    Widget* popup = popupWidget;
    // Cleared before the removal, so code that runs during RemoveChild no longer finds a popup.
    popupWidget = nullptr;
    if (popup)
        RemoveChild(popup);
}

void WidgetManager::ShowTooltipWidget(Widget* widget)
{
    tooltipWidget = widget;
    AddChild(widget);
}

void WidgetManager::RemoveTooltipWidget()
{
    Widget* tooltip = tooltipWidget;
    tooltipWidget = nullptr;
    if (tooltip)
        RemoveChild(tooltip);
}

void WidgetManager::RemoveChild(Widget* widget)
{
    // Covers a tooltip removed by another route than RemoveTooltipWidget, which would otherwise
    // leave the pointer set.
    if (widget && widget == tooltipWidget)
        tooltipWidget = nullptr;
    WidgetContainer::RemoveChild(widget);
}

void WidgetManager::SetFaderEffect(Widget* faded, std::shared_ptr<WidgetsFaderEffect> effect)
{
    fadedWidget = faded;
    faderEffect = std::move(effect);
}

void WidgetManager::SetInputProcessor(std::shared_ptr<InputProcessorBase> processor)
{
    inputProcessor = std::move(processor);
}

void WidgetManager::SetAppCursor(int cursor)
{
    if (!app)
        return;
    app->mCursorNum = cursor;
    app->ApplyCursor();
}

// ---------------------------------------------------------------------------
// Frames

bool WidgetManager::UpdateFrame()
{
    TraversalFlags flags;
    GetTraversalFlags(flags);
    // The fader advances before the widgets update. A step of 10 is passed as 0.01, and without an
    // application no time passes.
    if (faderEffect)
        faderEffect->Update(app ? static_cast<float>(app->Clock().UpdateStep() / 1000.0) : 0.0f);
    ++updateCount;
    lastUpdateCount = updateCount;
    // Reset before the traversal, so what widgets report through NoteChangeIn during this update
    // is kept.
    updatesToNextChange = -1;
    UpdateTree(flags);
    return dirty;
}

void WidgetManager::NoteChangeIn(int updates)
{
    // Negative means that nothing was noted, so a negative count is raised to 0. The soonest
    // change wins: 30, 5 and 12 leave 5.
    updates = std::max(updates, 0);
    if (updatesToNextChange < 0 || updates < updatesToNextChange)
        updatesToNextChange = updates;
}

bool WidgetManager::UpdateSmoothFrame(float fraction)
{
    TraversalFlags flags;
    GetTraversalFlags(flags);
    UpdateSmoothTree(flags, fraction);
    return dirty;
}

void WidgetManager::DrawDirtyWidgets(Graphics* g)
{
    // The destructor clears currentGraphics on every way out, exceptions included, so the pointer
    // does not outlast the draw.
    struct CurrentGraphics {
        Graphics*& slot;
        ~CurrentGraphics() { slot = nullptr; }
    } current{currentGraphics};
    currentGraphics = g;

    TraversalFlags flags;
    GetTraversalFlags(flags);
    if (faderEffect)
        faderEffect->BeginFrame();
    DrawChildren(flags, g, false);
}

bool WidgetManager::DrawScreen()
{
    std::unique_ptr<Graphics> g = MakeGraphics(screenImage);
    g->SetFastStretch(false);
    g->SetLinearBlend(true);
    DrawDirtyWidgets(g.get());
    return true;
}

void InstallWidgetManagerMaker()
{
    // The manager stores the owner's address without owning it, so the application must outlive
    // its manager.
    GetAppParts().makeWidgetManager = [](KilnAppBase& owner) { return std::make_unique<WidgetManager>(&owner); };
}

} // namespace Kiln
