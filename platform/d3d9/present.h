// Presentation of the Direct3D 9 stand-in's back buffers: into SDL windows,
// or headless into PNG files that tests and tools read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/device.h"

namespace platform::d3d9 {

// Shows every presented back buffer in the SDL window behind the device's
// window: a streaming texture of the back buffer's size, stretched over the
// window, presented without waiting for the vertical blank.
class window_presenter final : public present_target {
public:
    // The SDL window (an SDL_Window*) behind a window handle; null when
    // there is none.
    using window_lookup = std::function<void*(window_handle)>;
    // True once after a window lost its picture (shown, uncovered).
    using picture_lost_query = std::function<bool(window_handle)>;

    explicit window_presenter(window_lookup lookup, picture_lost_query lost = {});
    ~window_presenter() override;
    window_presenter(const window_presenter&) = delete;
    window_presenter& operator=(const window_presenter&) = delete;

    void present(const surface& back_buffer, window_handle window) override;
    // Shows the frame again only when the window lost its picture or
    // changed its size; otherwise the window keeps showing it.
    void present_unchanged(const surface& back_buffer, window_handle window) override;

    // Frames shown in a window, and frames that found no window or whose
    // window could not show them.
    std::uint64_t frames_shown() const;
    std::uint64_t frames_dropped() const;
    // Unchanged frames the window already showed.
    std::uint64_t frames_kept() const;
    // The last SDL failure, empty when there was none.
    const std::string& last_error() const;

private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

// A presenter into the window layer's windows (the device's window handles
// are the layer's hwnds); null when no real display is in use, and frames
// then stay in the device's back buffers.
std::unique_ptr<window_presenter> make_window_presenter();

// Texels of a colour format as rows of 0xAARRGGBB (formats without alpha
// read as opaque); empty for other formats.
std::vector<std::uint32_t> to_argb(const texels& pixels);

// Writes 0xAARRGGBB pixels (rows of `width`) as an 8-bit RGBA PNG file.
// False, with the reason in `error` when given, when the file cannot be
// written.
bool save_png(const std::uint32_t* argb, std::uint32_t width, std::uint32_t height, const std::string& path,
              std::string* error = nullptr);
bool save_png(const texels& pixels, const std::string& path, std::string* error = nullptr);
bool save_png(const frame& f, const std::string& path, std::string* error = nullptr);

// Reads an 8-bit PNG file into 0xAARRGGBB pixels.
bool load_png(const std::string& path, std::uint32_t& width, std::uint32_t& height, std::vector<std::uint32_t>& argb,
              std::string* error = nullptr);

} // namespace platform::d3d9
