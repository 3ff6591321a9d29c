#pragma once
// What the 3-D interface needs of its screen image: the image the framework
// draws the screen into, the rectangle of the back buffer it is presented
// in, the copy of an off-screen texture into the back buffer at the end of a
// frame, and the release of its textures when the device loses its memory.
// The screen image class derives from it; the interface makes its screen
// through the maker it was given.

#include <functional>
#include <memory>

#include "framework/graphics/Image.h"
#include "platform/d3d9/types.h"

namespace Kiln {

class D3DInterfaceImpl;

class ScreenImageBase : public Image {
public:
    // Where the logical screen lands in the back buffer (left, top, right,
    // bottom), set by Create (width, height).
    virtual platform::d3d9::rect GetPresentationRect() const = 0;
    // Copies an off-screen texture into the back buffer (inside the frame's
    // scene); nothing when the screen draws straight into the back buffer.
    virtual void PresentToBackBuffer() = 0;
    // True when the off-screen texture holds what it held at the last call
    // (a false answer remembers it): the back buffer it was copied into
    // needs no new copy. False without an off-screen texture.
    virtual bool SameAsLastFrame() { return false; }
    // Whether the screen is drawn into an off-screen texture, which
    // PresentToBackBuffer copies over the whole presentation rectangle.
    virtual bool DrawsOffScreen() const { return false; }
    // Releases the off-screen texture and the saved targets; the next
    // drawing makes them again.
    virtual void ReleaseTextures() = 0;
};

// Makes the screen image at every device start.
using ScreenImageMaker = std::function<std::unique_ptr<ScreenImageBase>(D3DInterfaceImpl&)>;

} // namespace Kiln
