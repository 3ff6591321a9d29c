// The presenter wired to the window layer: the device's window handles are
// the layer's windows.

#include "platform/d3d9/present.h"
#include "platform/win/win_window.h"

namespace platform::d3d9 {

std::unique_ptr<window_presenter> make_window_presenter()
{
    if (video_is_headless())
        return nullptr;
    return std::make_unique<window_presenter>(
        [](window_handle window) { return sdl_window_of(static_cast<hwnd>(window)); },
        [](window_handle window) { return take_picture_lost(static_cast<hwnd>(window)); });
}

} // namespace platform::d3d9
