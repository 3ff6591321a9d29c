/*
 * Binds a memory image to its application's 3-D interface and hands that interface to the
 * inherited drawing slots only while IsDrawingInto holds.
 */
#include "framework/d3d_interface/D3DImage.h"

#include "framework/core/app/App.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"

namespace Kiln {

D3DInterfaceImpl* InterfaceOf(KilnAppBase* app)
{
    if (!app || !app->mD3DInterface)
        return nullptr;
    return dynamic_cast<D3DInterfaceImpl*>(app->mD3DInterface.get());
}

D3DImage::D3DImage() : D3DImage(GetKilnApp(), InterfaceOf(GetKilnApp())) {}

D3DImage::D3DImage(KilnAppBase* app, D3DInterfaceImpl* d3d) : D3DDrawSlots<MemoryImage>(app), mInterface(d3d) {}

// mInterface is tested first, so IsDrawingInto is not asked on an image without an interface.
D3DInterfaceImpl* D3DImage::DrawTarget() { return mInterface && IsDrawingInto() ? mInterface : nullptr; }

void D3DImage::Reinitialise()
{
    mInterface = nullptr;
    mInterface = InterfaceOf(GetApp());
}

} // namespace Kiln
