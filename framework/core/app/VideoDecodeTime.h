#pragma once
// Milliseconds spent decoding video this frame: video images add to it,
// the frame statistics read it and set it back to 0 every frame.

#include <atomic>

namespace Kiln {

inline std::atomic<int>& VideoDecodeTime()
{
    static std::atomic<int> time{0};
    return time;
}

} // namespace Kiln
