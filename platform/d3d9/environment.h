// Inner services of the Direct3D 9 stand-in shared by its source files.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <type_traits>

#include "platform/d3d9/machine.h"

namespace platform::d3d9::detail {

// Whether failures are scripted: calls look here first, without a lock, so
// a run without scripted failures pays nothing for them.
extern std::atomic<bool> failures_pending;
// Whether the journal records calls.
extern std::atomic<bool> journal_on;

bool take_pending_failure(const char* call, hresult& result);

// Takes a pending failure of the call; true when one was pending.
inline bool take_failure(const char* call, hresult& result)
{
    return failures_pending.load(std::memory_order_acquire) && take_pending_failure(call, result);
}

// The display mode an adapter shows now (the desktop, or the mode of a
// full-screen device).
display_mode current_display_mode(std::uint32_t adapter);
void set_display_mode(std::uint32_t adapter, const display_mode& mode);
void restore_display_mode(std::uint32_t adapter);

bool query_window_size(window_handle window, std::uint32_t& width, std::uint32_t& height);

template <class T>
std::uint64_t to_arg(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<std::uintptr_t>(value);
    else if constexpr (std::is_enum_v<T>)
        return static_cast<std::uint64_t>(value);
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    else if constexpr (std::is_signed_v<T>)
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    else
        return static_cast<std::uint64_t>(value);
}

// Records a finished call and returns its result.
template <class... A>
hresult done(const void* object, const char* call, hresult result, A... args)
{
    if (journal_on.load(std::memory_order_relaxed))
        the_journal().record(object, call, result, {to_arg(args)...});
    return result;
}

// One journaled call, its object, name and arguments given once. The
// arguments are bound by reference and read as the call ends, so the
// journal shows them as the call leaves them.
template <class... A>
class journaled_call {
public:
    journaled_call(const void* object, const char* name, A&... args) : object_(object), name_(name), args_(args...) {}

    // Takes a failure a test injected for the call and records it; true,
    // with the failure in `result`, when there was one.
    bool injected(hresult& result) const
    {
        if (!take_failure(name_, result))
            return false;
        (*this)(result);
        return true;
    }

    // Records the call's result and returns it.
    hresult operator()(hresult result) const
    {
        return std::apply([&](const A&... args) { return done(object_, name_, result, args...); }, args_);
    }

private:
    const void* object_;
    const char* name_;
    std::tuple<A&...> args_;
};

} // namespace platform::d3d9::detail
