#pragma once
// A memory image whose drawing slots go to the 3-D interface: the base of
// the render-target image. Without an interface every slot does nothing.

#include "framework/d3d_interface/D3DDrawSlots.h"
#include "framework/graphics/MemoryImage.h"

namespace Kiln {

class D3DInterfaceImpl;
class KilnAppBase;

extern template class D3DDrawSlots<MemoryImage>;

class D3DImage : public D3DDrawSlots<MemoryImage> {
public:
    // On the process-wide application and its interface.
    D3DImage();
    D3DImage(KilnAppBase* app, D3DInterfaceImpl* d3d);

    D3DInterfaceImpl* GetInterface() const { return mInterface; }
    // Rebinds to the application's current interface (after a device start).
    void Reinitialise() override;

protected:
    // Whether the device draws into this image now; the slots draw nothing
    // otherwise, so that nothing meant for the image lands elsewhere.
    virtual bool IsDrawingInto() const { return true; }

    D3DInterfaceImpl* mInterface = nullptr;

private:
    D3DInterfaceImpl* DrawTarget() override;
};

// The 3-D interface of an application; null when it has none or another
// kind.
D3DInterfaceImpl* InterfaceOf(KilnAppBase* app);

} // namespace Kiln
