/*
 * Holds one process-wide count of milliseconds in relaxed atomics: additions from several threads
 * are not lost, but no other memory is ordered by them.
 */
#include "framework/core/app/VideoDecodeTime.h"

#include <atomic>

namespace Kiln {

namespace {

std::atomic<int> gVideoDecodeTime{0};

} // namespace

int GetVideoDecodeTime() { return gVideoDecodeTime.load(std::memory_order_relaxed); }

void AddVideoDecodeTime(int milliseconds) { gVideoDecodeTime.fetch_add(milliseconds, std::memory_order_relaxed); }

void ResetVideoDecodeTime() { gVideoDecodeTime.store(0, std::memory_order_relaxed); }

} // namespace Kiln
