#pragma once
// Pieces shared by the drawing operations of the 3-D interface.

#include <cstdint>
#include <typeinfo>

#include "framework/d3d/Vertices.h"

namespace talvo::g::d3d {
class Device;
}

namespace Kiln {

class D3DInterfaceImpl;
class TextureData;

// Premultiplied images drawn in opaque white blend with source factor ONE;
// the previous source blend comes back when the object goes, also on an
// early return.
class PremultipliedBlend {
public:
    PremultipliedBlend(D3DInterfaceImpl& d3d, const TextureData* data, std::uint32_t color);
    ~PremultipliedBlend();
    PremultipliedBlend(const PremultipliedBlend&) = delete;
    PremultipliedBlend& operator=(const PremultipliedBlend&) = delete;

private:
    D3DInterfaceImpl& mD3D;
    std::uint32_t mSaved = 0;
    bool mActive = false;
};

// Sets the screen-space vertex format when the device has another one.
void UseScreenVertexFormat(talvo::g::d3d::Device& device);

// dynamic_cast<T*>, answered at once when the object is exactly a T (the
// common case on the draw path).
template <class T, class B>
T* DownCast(B* object)
{
    if (object && typeid(*object) == typeid(T))
        return static_cast<T*>(object);
    return dynamic_cast<T*>(object);
}

// Releases a device object, if any, and clears the pointer.
template <class T>
void ReleaseAndClear(T*& object)
{
    if (object)
        object->release();
    object = nullptr;
}

} // namespace Kiln
