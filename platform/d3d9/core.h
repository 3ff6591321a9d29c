// State a device shares with the resources it created; it outlives the
// device while resources remain.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

#include "platform/d3d9/resources.h"

namespace platform::d3d9::detail {

// The lock of a device and its resources: recursive, for calls that call
// others. Taking it when free costs one compare-exchange and leaving it a
// plain store; a thread that finds it held spins, then yields, until it is
// free (holders keep it for the length of one call).
class device_lock {
public:
    void lock()
    {
        const std::uintptr_t me = this_thread();
        if (owner_.load(std::memory_order_relaxed) == me) {
            ++depth_;
            return;
        }
        for (unsigned tries = 0;; ++tries) {
            std::uintptr_t free = 0;
            if (owner_.load(std::memory_order_relaxed) == free &&
                owner_.compare_exchange_weak(free, me, std::memory_order_acquire, std::memory_order_relaxed))
                break;
            if (tries >= 64)
                std::this_thread::yield();
        }
        depth_ = 1;
    }
    void unlock()
    {
        if (--depth_ == 0)
            owner_.store(0, std::memory_order_release);
    }

private:
    // A number for the calling thread, unique among the live threads and not
    // 0: the address of a thread-local object (one instruction away, where
    // asking for the thread's id is a library call).
    static std::uintptr_t this_thread()
    {
        static thread_local char marker;
        return reinterpret_cast<std::uintptr_t>(&marker);
    }

    std::atomic<std::uintptr_t> owner_{0};
    // Times the owner holds the lock; read and written by the owner only.
    std::uint32_t depth_ = 0;
};

struct device_core {
    device_lock mutex;
    // Null once the device is destroyed.
    device* owner = nullptr;
    std::uint32_t pitch_alignment = 4;
    // Live default-pool resources created by the application.
    std::set<const resource*> default_pool;
    // Set while the device repeats or records a frame: the resources then
    // tell it of every use of their texels from outside its calls.
    std::atomic<bool> watching{false};
};

// A number unique in the process, for versions of texels.
std::uint64_t next_version();
// Serial numbers of resources, never given twice in the process.
std::uint64_t next_serial();

// Allocates zeroed texels with the row alignment of the core.
texels make_texels(std::uint32_t width, std::uint32_t height, format fmt, std::uint32_t alignment);

} // namespace platform::d3d9::detail
