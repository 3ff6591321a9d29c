#pragma once
// Widget fader effects: everything drawn below the faded widget is captured
// instead of drawn, and painted darkened when the draw traversal reaches the
// faded widget; the faded widget and everything above it stay bright.

#include <memory>

#include "framework/core/types/IntRect.h"

namespace Kiln {

class Graphics;
class Image;
class Widget;

class WidgetsFaderEffect {
public:
    WidgetsFaderEffect() = default;
    WidgetsFaderEffect(const WidgetsFaderEffect&) = delete;
    WidgetsFaderEffect& operator=(const WidgetsFaderEffect&) = delete;
    virtual ~WidgetsFaderEffect() = default;

    virtual bool IsActive() = 0;
    // Paints what was captured; called at the faded widget.
    virtual void DrawCapture(Graphics* g) = 0;
    // Takes a widget's drawing in place of drawing it.
    virtual void Capture(Widget* widget) = 0;
    // At the start of every draw.
    virtual void BeginFrame() = 0;
    // Every update, with the update step in seconds.
    virtual void Update(float seconds) = 0;
};

// Captures into a full-screen render target and paints it under a black
// layer of the given alpha. The target is kept for the next frame and made
// anew only when the application's size has changed (a render target starts
// every drawing period from transparent black); whoever installed the effect
// drops it before the application goes, with the target.
class BlackWidgetsFaderEffect : public WidgetsFaderEffect {
public:
    BlackWidgetsFaderEffect() = default;

    bool IsActive() override;
    void DrawCapture(Graphics* g) override;
    void Capture(Widget* widget) override;
    void BeginFrame() override;
    void Update(float seconds) override;

    bool active = false;
    bool captureReady = false;
    int alpha = 128;
    std::shared_ptr<Image> captureImage;
    // The application area captureImage was made for.
    IntRect captureSize;
    std::shared_ptr<Graphics> captureGraphics;
};

} // namespace Kiln
