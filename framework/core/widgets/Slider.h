#pragma once
// A horizontal or vertical value slider: a track of three equal cells
// (start cap, repeated middle, end cap) and a thumb. The value runs from 0
// to 1; the listener hears it while the thumb is dragged and again at the
// release.

#include <memory>

#include "framework/core/widgets/Widget.h"

namespace Kiln {

class Image;

class SliderListener {
public:
    virtual void OnSliderValueChanged(int id, double value) = 0;

protected:
    ~SliderListener() = default;
};

class Slider : public Widget {
public:
    Slider(std::shared_ptr<Image> trackImage, std::shared_ptr<Image> thumbImage, int id, SliderListener* listener);

    void Draw(Graphics* g) override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseDown(int x, int y, int button, int clickCount) override;
    void OnMouseUp(int x, int y, int button, int clickCount) override;
    // Presses are handled undecoded: every button and click count alike.
    void OnMouseDownCount(int x, int y, int code) override;
    void OnMouseUpAt(int x, int y) override;
    void OnMouseDrag(int x, int y) override;

    // Virtual operations added, in their fixed order.
    // Stores the value clamped to [0, 1]; a NaN is ignored.
    virtual void SetValue(double value);
    virtual bool IsDraggable();

    SliderListener* listener;
    double value = 0.0;
    int id;
    std::shared_ptr<Image> trackImage;
    std::shared_ptr<Image> thumbImage;
    bool dragging = false;
    bool horizontal = true;
    int grabX = 0;
    int grabY = 0;

private:
    struct ThumbSize {
        int width = 0;
        int height = 0;
    };
    // The thumb image's size; 0 x 0 without one.
    ThumbSize GetThumbSize(Graphics* g = nullptr);
    // Start of the thumb along the slider.
    int ThumbStart(const ThumbSize& thumb) const;
    bool IsOnThumb(int x, int y, const ThumbSize& thumb) const;
    void SetCursor(int cursor);
};

} // namespace Kiln
