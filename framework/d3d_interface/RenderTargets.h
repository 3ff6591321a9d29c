#pragma once
// Render-target images as the layers above see them: the images themselves
// come from MakeRenderTarget (framework/core/app/Graphics.h).

namespace Kiln {

class Image;

// Sets the viewport that drawing into a render-target image uses (applied
// at once during a drawing pass); false when the image is not one.
bool SetRenderTargetViewport(Image* image, int x, int y, int width, int height, float minZ, float maxZ);

} // namespace Kiln
