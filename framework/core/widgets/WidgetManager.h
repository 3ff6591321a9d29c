#pragma once
// The widget manager: the root of the widget tree and the one entry point
// for input and drawing. It maps the mouse from window to game coordinates,
// finds the widget under the mouse, keeps the over, capture and focus
// widgets, the modal stack and the popup, tracks the key state, hands every
// raw event on to the input processor and draws the tree each frame.

#include <list>
#include <memory>

#include "framework/core/types/IntRect.h"
#include "framework/core/widgets/Widget.h"

namespace Kiln {

class Graphics;
class Image;
class KilnAppBase;
class WidgetsFaderEffect;

// The GUI layer's event system, fed after the manager's own handling of each
// raw event. Positions are game coordinates; click codes as for widgets.
class InputProcessorBase {
public:
    virtual ~InputProcessorBase() = default;
    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnMouseDown(int x, int y, int clickCode) = 0;
    virtual void OnMouseUp(int x, int y, int clickCode) = 0;
    virtual void OnMouseWheel(int delta) = 0;
    virtual void OnMouseHover(int x, int y) = 0;
    virtual void OnMouseLeftWindow() = 0;
    virtual void OnKeyUp(int key) = 0;
    virtual void OnKeyDown(int key) = 0;
    virtual void OnKeyChar(wchar_t ch) = 0;
};

// A saved modal state.
struct ModalRecord {
    Widget* widget = nullptr;
    Widget* previousModal = nullptr;
    Widget* previousFocus = nullptr;
    int previousBelowSet = 0;
    int previousBelowClear = 0;
};

class WidgetManager : public WidgetContainer {
public:
    explicit WidgetManager(KilnAppBase* app = nullptr);
    // Releases the input processor, the modal stack and the fader effect;
    // the widgets are not destroyed but lose every link to the manager.
    ~WidgetManager() override;

    void DisableChild(Widget* widget) override;
    void SetFocusTo(Widget* widget) override;

    // The entry points of the application are virtual so it can run with a
    // manager of its own (tests).
    virtual void SetMouseMapping(const IntRect& game, const IntRect& window);
    virtual void MapMouseCoords(int& x, int& y);
    virtual bool HandleMouseMove(int x, int y);
    virtual bool HandleMouseDown(int x, int y, int clickCode);
    virtual bool HandleMouseUp(int x, int y, int clickCode);
    virtual void HandleMouseWheel(int delta);
    virtual void HandleMouseHover(int x, int y);
    virtual void HandleMouseLeftWindow();
    virtual bool HandleMouseExit(int x, int y);
    virtual bool HandleKeyDown(int key);
    virtual bool HandleKeyUp(int key);
    virtual bool HandleKeyChar(wchar_t ch);
    virtual void OnAppGotFocus();
    virtual void OnAppLostFocus();
    virtual void ReleaseCapturedButtons();
    // One update traversal; returns dirty.
    virtual bool UpdateFrame();
    virtual bool UpdateSmoothFrame(float fraction);
    // Draws every visible top-level widget into g.
    virtual void DrawDirtyWidgets(Graphics* g);
    // Draws into screenImage; always true.
    virtual bool DrawScreen();
    // The application's cursor number (0 pointer, 1 hand, 2 dragging, 3
    // text); nothing without an application.
    virtual void SetAppCursor(int cursor);

    // adjust = {flags to set, flags to clear} below the modal widget.
    void SetModalWidget(Widget* widget, const int adjust[2]);
    void PushModalWidget(Widget* widget, const int adjust[2]);
    void PushModalWidget(Widget* widget);
    void PopModalWidget(Widget* widget);
    void SetPopupWidget(Widget* widget);
    void RemovePopupWidget();
    // The one tooltip widget: showing one adds it at the top level (in
    // front) and remembers it; removing forgets it and takes it out. A
    // remembered widget that leaves the top level otherwise is forgotten.
    void ShowTooltipWidget(Widget* widget);
    void RemoveTooltipWidget();
    void RemoveChild(Widget* widget) override;
    void SetFaderEffect(Widget* faded, std::shared_ptr<WidgetsFaderEffect> effect);
    void SetInputProcessor(std::shared_ptr<InputProcessorBase> processor);
    void GetTraversalFlags(TraversalFlags& out);
    // The widget under a point (disabled widgets count as none), with the
    // point in its coordinates.
    Widget* GetWidgetAt(int x, int y, int& localX, int& localY);
    // Releases the given buttons (bits 1 left, 2 right, 4 middle) of a widget.
    void ReleaseButtons(Widget* widget, int buttons);
    // Re-evaluates the widget under the mouse after the tree changed.
    void RefreshMouseOver();
    // Drops every reference of the modal stack to a widget.
    void ForgetModalReferences(Widget* widget);
    // A widget whose look changes after a count of updates (a caret's blink)
    // says, in its update, how many updates from now the change comes; the
    // main loop's rest wakes for the nearest.
    void NoteChangeIn(int updates);

    KilnAppBase* app = nullptr;
    Image* screenImage = nullptr;
    Graphics* currentGraphics = nullptr;
    Widget* popupWidget = nullptr;
    Widget* tooltipWidget = nullptr;
    bool appHasFocus = true;
    Widget* focusWidget = nullptr;
    Widget* capturedWidget = nullptr;
    Widget* overWidget = nullptr;
    Widget* baseModalWidget = nullptr;
    Widget* fadedWidget = nullptr;
    std::shared_ptr<WidgetsFaderEffect> faderEffect;
    int lostFocusSet = 0;
    int lostFocusClear = 0;
    int belowModalSet = 0;
    int belowModalClear = 0;
    int defaultBelowModalSet = 0;
    int defaultBelowModalClear = WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS;
    std::list<ModalRecord> modalStack;
    IntRect gameRect;
    IntRect windowRect;
    bool mouseInWindow = false;
    int lastMouseX = 0;
    int lastMouseY = 0;
    int capturedButtons = 0; // 1 left, 2 right, 4 middle
    int heldButtons = 0;
    bool keyDown[255] = {};
    int defaultFlags =
        WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_CLIP | WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS;
    std::shared_ptr<InputProcessorBase> inputProcessor;
    // The nearest change noted in the last update traversal, in updates;
    // -1 when none was.
    int updatesToNextChange = -1;

private:
    Widget* FindWidgetAt(WidgetContainer* container, int x, int y, int flags, bool& pastModal, int& localX, int& localY);
    void UpdateMouseOver(int x, int y);
    void MouseMoveHandling(int x, int y);
    void DragHandling(int x, int y);
    // The widget loses its over state (it must no longer be overWidget).
    void LoseOver(Widget* widget);
    friend class Widget;
};

// Registers WidgetManager as the maker of the application's widget manager
// (AppParts::makeWidgetManager).
void InstallWidgetManagerMaker();

} // namespace Kiln
