/*
 * Draws an image as the cursor, and wraps an image in such a drawer to install it on the 3-D
 * interface.
 */
#include "framework/d3d_interface/CursorImageDrawer.h"

#include <utility>

#include "framework/core/app/Graphics.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"
#include "framework/graphics/Image.h"

namespace Kiln {

CursorImageDrawer::CursorImageDrawer(std::shared_ptr<Image> image) : mImage(std::move(image)) {}

CursorImageDrawer::~CursorImageDrawer() = default;

void CursorImageDrawer::draw(Graphics& graphics, int x, int y)
{
    if (!mImage)
        return;
    // Integer division: an image 33 wide at x 100 starts at 84.
    graphics.DrawImage(mImage.get(), x - mImage->GetWidth() / 2, y - mImage->GetHeight() / 2);
}

bool SetCursorImage(D3DInterfaceImpl& d3d, const std::shared_ptr<Image>& image)
{
    if (!image)
        return d3d.SetCursorDrawer(nullptr);
    // Each call makes a new drawer object, even for an image already installed.
    return d3d.SetCursorDrawer(std::make_shared<CursorImageDrawer>(image));
}

} // namespace Kiln
