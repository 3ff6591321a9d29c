// The Flash widget without a Flash player.

#include "framework/core/widgets/FlashWidget.h"

#include "framework/core/app/App.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/WidgetManager.h"
#include "talvo/Log.h"

namespace Kiln {

FlashWidget::FlashWidget(int flashId, FlashListener* flashListener)
    : id(flashId), listener(flashListener), pausedForFocus(!AppHasFocus())
{
}

bool FlashWidget::AppHasFocus() const
{
    if (KilnAppBase* app = GetKilnApp())
        return app->mHasFocus;
    return !manager || manager->appHasFocus;
}

bool FlashWidget::LoadMovie(const std::string&)
{
    talvo::log_error << "Flash not available" << std::endl;
    return false;
}

void FlashWidget::Pause()
{
    ++pauseCount;
    if (state != STATE_FINISHED)
        state = STATE_STOPPED;
}

void FlashWidget::Unpause()
{
    // An unpause without a pause (a widget made while the application
    // lacked the focus) must not leave the count below zero.
    if (pauseCount <= 0)
        return;
    if (--pauseCount == 0 && state != STATE_FINISHED)
        state = STATE_PLAYING;
}

// The base update is not run: the draw traversal activates the widget.
void FlashWidget::Update()
{
    if (autoPause) {
        if (!AppHasFocus()) {
            if (!pausedForFocus) {
                Pause();
                pausedForFocus = true;
            }
            return;
        }
        if (pausedForFocus) {
            Unpause();
            pausedForFocus = false;
        }
    }
    // Nothing plays, so the movie is over as soon as it may run.
    if (state != STATE_FINISHED && pauseCount == 0) {
        state = STATE_FINISHED;
        if (listener)
            listener->OnFlashAnimEnded(id);
    }
    if (dirtyPending)
        Invalidate();
}

void FlashWidget::OnSysColorsChanged()
{
    dirtyRect = GetBounds();
    dirtyPending = true;
    Invalidate();
}

void FlashWidget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Widget::Resize(newX, newY, newWidth, newHeight);
    dirtyRect = {newX, newY, newWidth, newHeight};
}

// Without a control there is nothing to forward the mouse to, and the
// cursor is never the control's.
void FlashWidget::OnMouseLeave()
{
    OnMouseMove(-1, -1);
    usingControlCursor = false;
    if (manager)
        manager->SetAppCursor(0);
}

void FlashWidget::OnMouseMove(int, int) {}

void FlashWidget::OnMouseDown(int, int, int, int) {}

void FlashWidget::OnMouseUp(int, int, int, int) {}

void FlashWidget::OnMouseDrag(int, int) {}

void FlashWidget::DrawContent(Graphics* g)
{
    if (backgroundColor.mAlpha != 0) {
        g->SetColor(backgroundColor);
        g->FillRect(0, 0, width, height);
    }
    if (!image)
        return;
    if (imageSrcRect.width != 0 && imageSrcRect.height != 0)
        g->DrawImageSrcRect(image, 0, 0, imageSrcRect);
    else
        g->DrawImage(image, 0, 0);
}

} // namespace Kiln
