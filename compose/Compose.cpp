#include "compose/Compose.h"

#include "d3d/interface/Install.h"
#include "framework/core/app/AppParts.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/core/sound/SoundParts.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "tv/g/d3d/Shaders.h"

namespace compose {

void InstallParts()
{
    talvo::g::d3d::register_persistent_classes();
    Kiln::InstallWidgetManagerMaker();
    Kiln::InstallGraphicsParts();
    Kiln::InstallD3DInterface();
    Kiln::InstallSoftwareRasterizer();
    Kiln::InstallSoundParts();
    // Not built yet, so nothing is installed for them and using them fails
    // with an error naming the part: the image and font resource faces, the
    // resource loader registry and its loaders, music, system fonts and the
    // image link registry.
}

void ResetParts()
{
    Kiln::GetAppParts() = {};
    Kiln::GetGraphicsParts() = {};
    Kiln::SetScreenImageTest(nullptr);
    Kiln::SetImageLinkReleaser(nullptr);
    Kiln::SetImageResourceParts(nullptr);
    Kiln::SetFontResourceParts(nullptr);
    Kiln::SetSoundResourceParts(nullptr);
    Kiln::SetSoftwareTriangleDrawer(nullptr);
    Kiln::UninstallD3DReportHooks();
}

} // namespace compose
