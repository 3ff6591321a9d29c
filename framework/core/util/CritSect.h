#pragma once

#include <mutex>

namespace Kiln {

// The framework's lock: recursive like a Win32 critical section.
class CritSect {
public:
    CritSect() = default;
    CritSect(const CritSect&) = delete;
    CritSect& operator=(const CritSect&) = delete;

    void Enter() { mMutex.lock(); }
    void Leave() { mMutex.unlock(); }
    bool TryEnter() { return mMutex.try_lock(); }

    // BasicLockable, so std::lock_guard and std::unique_lock work too.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex mMutex;
};

// Holds a CritSect for its lifetime.
class AutoCrit {
public:
    explicit AutoCrit(CritSect& crit) : mCrit(crit) { mCrit.Enter(); }
    ~AutoCrit() { mCrit.Leave(); }
    AutoCrit(const AutoCrit&) = delete;
    AutoCrit& operator=(const AutoCrit&) = delete;

private:
    CritSect& mCrit;
};

} // namespace Kiln
