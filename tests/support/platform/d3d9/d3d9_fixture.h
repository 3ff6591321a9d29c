#pragma once

// Helpers of the Direct3D 9 stand-in tests: a holder that releases objects,
// and a fixture with the standard machine, the journal on and a device
// factory.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/d3d9/d3d9.h"

namespace d3d9_test {

namespace d3d9 = platform::d3d9;

// Holds one reference and gives it back at the end of the scope.
template <class T>
class held {
public:
    held() = default;
    explicit held(T* p) : p_(p) {}
    held(const held&) = delete;
    held& operator=(const held&) = delete;
    ~held() { reset(); }

    // Takes over the caller's reference to p without adding one. The old reference goes first, so
    // p must not be the pointer already held unless it brings a second reference.
    void reset(T* p = nullptr)
    {
        if (p_)
            p_->release();
        p_ = p;
    }
    T** out()
    {
        // Emptying the holder first keeps the old reference from being lost when a creation call
        // writes through the address.
        reset();
        return &p_;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // The caller becomes responsible for the release, as the destructor then finds null.
    T* take() { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

inline d3d9::window_handle fake_window() { return reinterpret_cast<d3d9::window_handle>(std::uintptr_t{0x1000}); }

inline d3d9::present_parameters windowed(std::uint32_t width = 320, std::uint32_t height = 240)
{
    d3d9::present_parameters p;
    p.back_buffer_width = width;
    p.back_buffer_height = height;
    p.back_buffer_format = d3d9::fmt_unknown;
    p.back_buffer_count = 1;
    p.swap = d3d9::swap_effect_discard;
    p.device_window = fake_window();
    p.windowed = true;
    return p;
}

inline d3d9::present_parameters full_screen(std::uint32_t width, std::uint32_t height, d3d9::format fmt)
{
    d3d9::present_parameters p = windowed(width, height);
    p.windowed = false;
    p.back_buffer_format = fmt;
    p.back_buffer_count = 2;
    p.swap = d3d9::swap_effect_flip;
    return p;
}

class D3d9Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        d3d9::reset_environment();
        d3d9::the_journal().enable(true);
    }
    void TearDown() override
    {
        device_.reset();
        factory_.reset();
        d3d9::reset_environment();
    }

    d3d9::direct3d* factory()
    {
        if (!factory_)
            factory_.reset(d3d9::create_direct3d(d3d9::sdk_version));
        return factory_.get();
    }

    // Creates the fixture's device; fails the test when that fails.
    d3d9::device* make_device(d3d9::present_parameters p = windowed(),
                              std::uint32_t behavior = d3d9::create_hardware_vertex_processing,
                              d3d9::device_type type = d3d9::devtype_hal)
    {
        // Pointers returned by an earlier call lose the fixture's reference here.
        device_.reset();
        const d3d9::hresult hr = factory()->create_device(0, type, fake_window(), behavior, &p, device_.out());
        EXPECT_EQ(hr, d3d9::ok) << d3d9::result_name(hr);
        return device_.get();
    }

    d3d9::device* the_device() { return device_ ? device_.get() : make_device(); }

    d3d9::journal& recorded() { return d3d9::the_journal(); }

    held<d3d9::direct3d> factory_;
    held<d3d9::device> device_;
};

} // namespace d3d9_test
