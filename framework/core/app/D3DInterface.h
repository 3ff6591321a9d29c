#pragma once
// The 3-D interface as the application object uses it: starts the device for
// the main window, presents frames, and owns the lock that also guards the
// application's set of memory images. The application creates it through
// AppParts.

#include <string>

#include "framework/core/types/IntRect.h"
#include "framework/core/util/CritSect.h"
#include "platform/win/win_types.h"

namespace Kiln {

class Image;
class MemoryImage;

// Device counters of the frame drawn so far (cleared when a frame begins).
struct DeviceFrameStatistics {
    int triangles = 0;
    int renderStates = 0; // render, texture-stage and sampler state changes
    int drawPrimitives = 0;
};

class D3DInterface {
public:
    virtual ~D3DInterface() = default;

    // (Re)starts the device for the window; false when none can be made.
    virtual bool Init(platform::hwnd window, bool windowed) = 0;
    virtual void FreeDevice() = 0;
    virtual Image* GetScreenImage() = 0;
    // Draws the cursor and presents.
    virtual bool Redraw() = 0;
    virtual void RemoveImageTextures(MemoryImage* image) = 0;
    // Position of the drawn cursor, in app coordinates.
    virtual void SetCursorPos(int x, int y) = 0;
    virtual void GetCursorPos(int& x, int& y) = 0;

    virtual int GetLogicalWidth() = 0;
    virtual int GetLogicalHeight() = 0;
    virtual int GetClientWidth() = 0;
    virtual int GetClientHeight() = 0;
    virtual int GetRefreshRate() = 0;
    // Where the logical screen lands in the back buffer.
    virtual IntRect GetPresentationRect() = 0;
    virtual DeviceFrameStatistics GetFrameStatistics() = 0;
    // Why the last Init failed, with the desktop's mode; empty after a
    // successful one.
    virtual std::string GetInitFailure() { return {}; }
    // False when the last present showed the same picture as the one
    // before it.
    virtual bool LastFrameChanged() { return true; }

    CritSect& GetLock() { return mLock; }

private:
    CritSect mLock;
};

} // namespace Kiln
