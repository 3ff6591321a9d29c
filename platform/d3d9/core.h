// State a device shares with the resources it created; it outlives the
// device while resources remain.
#pragma once

#include "platform/d3d9/resources.h"

#include <cstdint>
#include <mutex>
#include <set>

namespace platform::d3d9::detail {

struct device_core {
    std::recursive_mutex mutex;
    // Null once the device is destroyed.
    device* owner = nullptr;
    std::uint32_t pitch_alignment = 4;
    // Live default-pool resources created by the application.
    std::set<const resource*> default_pool;
};

// Allocates zeroed texels with the row alignment of the core.
texels make_texels(std::uint32_t width, std::uint32_t height, format fmt, std::uint32_t alignment);

} // namespace platform::d3d9::detail
