// The black widget fader.

#include "framework/core/widgets/FaderEffect.h"

#include "framework/core/app/App.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/Widget.h"

namespace Kiln {

namespace {

// The application area: (0, 0, width, height) of the application.
IntRect AppArea()
{
    const KilnAppBase* app = GetKilnApp();
    return app ? IntRect(0, 0, app->GetWidth(), app->GetHeight()) : IntRect();
}

} // namespace

bool BlackWidgetsFaderEffect::IsActive() { return active; }

// Switches capturing on until DrawCapture. Clearing captureReady makes the first Capture of the
// frame open a new drawing period; later captures in the frame add to the same one.
void BlackWidgetsFaderEffect::BeginFrame()
{
    active = true;
    captureReady = false;
}

void BlackWidgetsFaderEffect::Update(float) {}

void BlackWidgetsFaderEffect::Capture(Widget* widget)
{
    if (!widget)
        return;
    if (!captureReady) {
        captureGraphics.reset();
        const IntRect area = AppArea();
        // The target of the last frame serves again while the size holds:
        // every drawing period starts it from transparent black.
        if (!captureImage || captureSize.width != area.width || captureSize.height != area.height) {
            captureImage = MakeRenderTarget(area.width, area.height);
            captureSize = area;
        }
        captureGraphics = MakeGraphics(captureImage.get());
        captureReady = true;
        captureGraphics->BeginImageDraw();
    }
    Graphics* g = captureGraphics.get();
    // The capture target has its origin at the application's top left, not at the widget's parent,
    // so the absolute position is needed. The clip is set before the translation and so uses
    // absolute coordinates too.
    const IntPoint at = widget->GetAbsolutePosition();
    g->PushState();
    if (widget->clip)
        g->ClipRect(at.x, at.y, widget->width, widget->height);
    g->Translate(at.x, at.y);
    widget->Draw(g);
    g->PopState();
}

void BlackWidgetsFaderEffect::DrawCapture(Graphics* g)
{
    if (captureGraphics)
        captureGraphics->EndImageDraw();
    // From here on IsActive is false, so the traversal draws the faded widget and what follows it
    // directly.
    active = false;
    captureReady = true;
    // The graphics arrives translated, and perhaps clipped, for the faded widget, while the
    // capture covers the whole application, so both are undone first. The caller's PushState and
    // PopState bring them back.
    g->TranslateF(-g->GetTranslateX(), -g->GetTranslateY());
    g->ClearClipRect();
    if (captureImage)
        g->DrawImage(captureImage.get(), 0, 0);
    const IntRect area = AppArea();
    g->SetColor(Color(0, 0, 0, alpha));
    g->FillRect(0, 0, area.width, area.height);
    captureGraphics.reset();
}

} // namespace Kiln
