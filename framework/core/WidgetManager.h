#pragma once
// The widget manager as the application object uses it: the root of the
// widget tree that takes the input (in game coordinates), updates and draws
// the tree. The application creates it through AppParts.

#include "framework/core/IntRect.h"

namespace Kiln {

class Image;

class WidgetManager {
public:
    virtual ~WidgetManager() = default;

    // Mouse mapping from window to game coordinates.
    virtual void SetMouseMapping(const IntRect& game, const IntRect& window) = 0;
    virtual void MapMouseCoords(int& x, int& y) = 0;

    virtual bool HandleMouseMove(int x, int y) = 0;
    virtual bool HandleMouseDown(int x, int y, int clickCode) = 0;
    virtual bool HandleMouseUp(int x, int y, int clickCode) = 0;
    virtual void HandleMouseWheel(int delta) = 0;
    virtual void HandleMouseHover(int x, int y) = 0;
    virtual void HandleMouseLeftWindow() = 0;
    virtual bool HandleMouseExit(int x, int y) = 0;
    virtual bool HandleKeyDown(int key) = 0;
    virtual bool HandleKeyUp(int key) = 0;
    virtual bool HandleKeyChar(wchar_t ch) = 0;

    virtual void OnAppGotFocus() = 0;
    virtual void OnAppLostFocus() = 0;
    virtual void ReleaseCapturedButtons() = 0;

    // One update of the tree; whether anything is dirty.
    virtual bool UpdateFrame() = 0;
    // Draws the tree into screenImage; whether anything was drawn.
    virtual bool DrawScreen() = 0;
    // Marks every widget dirty.
    virtual void InvalidateAll() = 0;
    virtual void SysColorsChangedTree() = 0;

    Image* screenImage = nullptr;
    IntRect windowRect;
    bool keyDown[255] = {};
    int capturedButtons = 0; // 1 left, 2 right, 4 middle
    int heldButtons = 0;
};

} // namespace Kiln
