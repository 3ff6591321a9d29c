/*
 * Turns a cel count and optional first and last delays into a finished frame sequence: the frame
 * count is settled first, because the delay table is sized by it, and the total time is summed
 * last.
 */
#include "framework/core/resources/AnimInfo.h"

#include <algorithm>
#include <limits>

namespace Kiln {

namespace {

// Totals are built in 64 bits and clamped here, so a very long animation stops at the 32-bit limit
// instead of wrapping.
std::int32_t Saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void AnimInfo::Compute(std::int32_t numCels, std::int32_t beginFrameTime, std::int32_t endFrameTime)
{
    mNumCels = std::max(numCels, 1);
    mFrameDelay = std::max(mFrameDelay, 1);

    if (mAnimType == AnimType_PingPong && mNumCels > 1) {
        mFrameMap.clear();
        for (std::int32_t i = 0; i < mNumCels; ++i)
            mFrameMap.push_back(i);
        // The way back leaves out both end cels so that a repeat doesn't show them twice: 4 cels
        // give 0 1 2 3 2 1, six frames.
        for (std::int32_t i = mNumCels - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    if (!mFrameMap.empty())
        mNumCels = static_cast<std::int32_t>(mFrameMap.size());

    if (beginFrameTime > 0) {
        if (mPerFrameDelay.empty())
            mPerFrameDelay.resize(1);
        mPerFrameDelay.front() = beginFrameTime;
    }
    if (endFrameTime > 0) {
        if (mPerFrameDelay.size() < static_cast<std::size_t>(mNumCels))
            mPerFrameDelay.resize(static_cast<std::size_t>(mNumCels));
        mPerFrameDelay[static_cast<std::size_t>(mNumCels) - 1] = endFrameTime;
    }

    if (mPerFrameDelay.empty()) {
        mTotalAnimTime = Saturate(static_cast<std::int64_t>(mNumCels) * mFrameDelay);
        return;
    }
    mPerFrameDelay.resize(static_cast<std::size_t>(mNumCels));
    std::int64_t total = 0;
    for (std::int32_t& delay : mPerFrameDelay) {
        // Slots that resize filled with 0 take the common delay.
        if (delay < 1)
            delay = mFrameDelay;
        total += delay;
    }
    mTotalAnimTime = Saturate(total);
}

} // namespace Kiln
