// Value sliders.

#include "framework/core/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/WidgetManager.h"

namespace Kiln {

Slider::Slider(std::shared_ptr<Image> track, std::shared_ptr<Image> thumb, int sliderId, SliderListener* sliderListener)
    : listener(sliderListener), id(sliderId), trackImage(std::move(track)), thumbImage(std::move(thumb))
{
}

Slider::ThumbSize Slider::GetThumbSize(Graphics* g)
{
    if (!thumbImage)
        return {};
    // The mouse handlers have no graphics at hand, so a temporary one without a target image is
    // made just to measure.
    std::unique_ptr<Graphics> measure;
    if (!g) {
        measure = MakeGraphics(nullptr);
        g = measure.get();
    }
    return {g->GetImageWidth(thumbImage.get()), g->GetImageHeight(thumbImage.get())};
}

int Slider::ThumbStart(const ThumbSize& thumb) const
{
    // The thumb travels over the length left beside it, so it never sticks out at value 1. With
    // width 200, a thumb of 20 and value 0.5 it starts at 180 * 0.5 = 90.
    const double room = horizontal ? width - thumb.width : height - thumb.height;
    return static_cast<int>(room * value);
}

bool Slider::IsOnThumb(int px, int py, const ThumbSize& thumb) const
{
    // Only the position along the slider counts; a point above or below a horizontal thumb still
    // hits it.
    const int start = ThumbStart(thumb);
    const int along = horizontal ? px : py;
    const int size = horizontal ? thumb.width : thumb.height;
    return along >= start && along < start + size;
}

void Slider::SetCursor(int cursor)
{
    if (manager)
        manager->SetAppCursor(cursor);
}

void Slider::Draw(Graphics* g)
{
    if (trackImage) {
        const int trackWidth = g->GetImageWidth(trackImage.get());
        const int trackHeight = g->GetImageHeight(trackImage.get());
        Image* track = trackImage.get();
        if (horizontal) {
            const int cw = trackWidth / 3;
            const int ch = trackHeight;
            // A track narrower than three pixels has no cells to draw.
            if (cw > 0) {
                const int ty = (height - ch) / 2;
                g->DrawImageSrcRect(track, 0, ty, {0, 0, cw, ch});
                // The clip for the repeated cells goes on a copy, so the end cap and the thumb are
                // drawn without it.
                std::unique_ptr<Graphics> middle = g->CreateCopy();
                middle->ClipRect(cw, ty, width - 2 * cw, ch);
                // Enough cells to reach the end cap, the last one cut by the clip. With width 95
                // and cells of 10 this gives 84 / 10 = 8 cells at 10 to 80, and the clip ends at
                // 85.
                const int repetitions = (width - cw - 1) / cw;
                for (int i = 1; i <= repetitions; ++i)
                    middle->DrawImageSrcRect(track, cw * i, ty, {cw, 0, cw, ch});
                g->DrawImageSrcRect(track, width - cw, ty, {2 * cw, 0, cw, ch});
            }
        } else {
            const int cw = trackWidth;
            const int ch = trackHeight / 3;
            if (ch > 0) {
                g->DrawImageSrcRect(track, 0, 0, {0, 0, cw, ch});
                std::unique_ptr<Graphics> middle = g->CreateCopy();
                middle->ClipRect(0, ch, cw, height - 2 * ch);
                const int repetitions = (height - ch - 1) / ch;
                for (int i = 1; i <= repetitions; ++i)
                    middle->DrawImageSrcRect(track, 0, ch * i, {0, ch, cw, ch});
                g->DrawImageSrcRect(track, 0, height - ch, {0, 2 * ch, cw, ch});
            }
        }
    }
    if (thumbImage) {
        const ThumbSize thumb = GetThumbSize(g);
        const int start = ThumbStart(thumb);
        if (horizontal)
            g->DrawImage(thumbImage.get(), start, (height - thumb.height) / 2);
        else
            g->DrawImage(thumbImage.get(), (width - thumb.width) / 2, start);
    }
}

void Slider::OnMouseLeave()
{
    // During a drag the pointer may leave the slider, and the cursor then stays until the release.
    if (!dragging)
        SetCursor(0);
}

void Slider::OnMouseMove(int px, int py) { SetCursor(IsOnThumb(px, py, GetThumbSize()) ? 2 : 0); }

void Slider::OnMouseDown(int, int, int, int) {}

void Slider::OnMouseUp(int, int, int, int) {}

void Slider::OnMouseDownCount(int px, int py, int)
{
    const ThumbSize thumb = GetThumbSize();
    if (IsOnThumb(px, py, thumb)) {
        SetCursor(2);
        // Remembers where on the thumb it was taken, so the thumb does not jump to the pointer. A
        // thumb starting at 90 and pressed at 95 gives 5.
        if (horizontal)
            grabX = px - ThumbStart(thumb);
        else
            grabY = py - ThumbStart(thumb);
        dragging = true;
        return;
    }
    // The listener hears the new value at the release.
    const int length = horizontal ? width : height;
    // A press beside the thumb sets the value from the slider's full length: 50 of 200 gives 0.25.
    // It does not start a drag, so moving on changes nothing.
    if (length > 0)
        SetValue(static_cast<double>(horizontal ? px : py) / length);
}

void Slider::OnMouseUpAt(int, int)
{
    dragging = false;
    SetCursor(0);
    // Reported at each release, whether the thumb was dragged or the track was pressed.
    if (listener)
        listener->OnSliderValueChanged(id, value);
}

void Slider::OnMouseDrag(int px, int py)
{
    if (!dragging)
        return;
    const ThumbSize thumb = GetThumbSize();
    // A thumb that fills the whole slider has nowhere to go.
    const int room = horizontal ? width - thumb.width : height - thumb.height;
    if (room <= 0)
        return;
    // Taking off the grab offset gives the wanted thumb start. With the pointer at 95, offset 5
    // and room 180, the value is 90 / 180 = 0.5.
    const int along = horizontal ? px - grabX : py - grabY;
    const double newValue = std::clamp(static_cast<double>(along) / room, 0.0, 1.0);
    // Pulling on beyond an end gives the same clamped value, which needs neither a redraw nor a
    // call to the listener.
    if (newValue == value)
        return;
    value = newValue;
    InvalidateFully();
    if (listener)
        listener->OnSliderValueChanged(id, value);
}

void Slider::SetValue(double newValue)
{
    // std::clamp would let a NaN through, since its comparisons with a NaN are false.
    if (std::isnan(newValue))
        return;
    value = std::clamp(newValue, 0.0, 1.0);
    InvalidateFully();
}

bool Slider::IsDraggable() { return true; }

} // namespace Kiln
