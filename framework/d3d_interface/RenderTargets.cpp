/*
 * Forwards a viewport to an RTImage found by a dynamic cast, which gives false for a null image as
 * well.
 */
#include "framework/d3d_interface/RenderTargets.h"

#include "framework/d3d_interface/RenderTargetImage.h"

namespace Kiln {

bool SetRenderTargetViewport(Image* image, int x, int y, int width, int height, float minZ, float maxZ)
{
    auto* target = dynamic_cast<RTImage*>(image);
    if (!target)
        return false;
    target->SetViewport(x, y, width, height, minZ, maxZ);
    return true;
}

} // namespace Kiln
