#pragma once

// Pictures of screens and controls, for fades, transitions, thumbnails and
// mini-game pieces, and a picture rectangle drawn through a 4 x 4 matrix.

#include <memory>

#include "framework/core/types/IntRect.h"
#include "framework/graphics/Matrix4.h"

namespace Kiln {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Kiln

namespace talvo::kiln {

class BasicScreen;
class Control;

// The screen's root control drawn into a new memory image of its size
// (visible for the drawing, linear blending off).
std::unique_ptr<Kiln::MemoryImage> create_screen_image(BasicScreen& screen);
// The control drawn into a memory image of its size. A control outside the
// widget manager is given the application's manager for the drawing.
std::shared_ptr<Kiln::MemoryImage> create_control_image(Control& control);
// The same into a render-target image.
std::shared_ptr<Kiln::Image> create_control_render_image(Control& control);
// A render target of the application's size raised to powers of two, with
// what the widget manager draws in its top-left corner.
std::shared_ptr<Kiln::Image> create_screen_render_image();
// Draws the screen into the image, which must be of the application's
// size; throws std::runtime_error "Attempt to capture the screen in the
// invalid size of the image" otherwise.
void capture_screen(Kiln::MemoryImage& image);

// Draws the source rectangle of the image as two textured triangles whose
// corners go through the matrix with perspective. Three corners carry the
// colour 0 (the graphics' colour), three opaque white. A corner with no
// depth (w = 0) draws nothing. Throws std::invalid_argument for a graphics
// that is not an image graphics.
void DrawImageTransform3F(Kiln::Graphics* g, Kiln::Image* image, const Kiln::IntRect& source,
                          const Kiln::Matrix4& matrix);

}  // namespace talvo::kiln
