/*
 * Precomputes the tables for turning YCbCr pixels into RGB; InitYuvTables fills the shared gTables
 * once, and must have returned before GetYuvTables is read.
 */
#include "framework/graphics/video/YuvTables.h"

#include <algorithm>
#include <mutex>

namespace Kiln {

namespace {

YuvTables gTables;
std::once_flag gTablesOnce;

// Division rounding towards minus infinity.
int FloorDiv65536(long long value) { return static_cast<int>(value >> 16); }

void FillTables()
{
    for (int j = YuvTables::kLumaMin; j <= YuvTables::kLumaMax; ++j) {
        const int value = FloorDiv65536(76283LL * (j - 16) + 32768);
        gTables.luma[j - YuvTables::kLumaMin] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }
    // Neutral chroma, 128, adds nothing: each red and blue entry there is 32768 >> 16 = 0. The
    // green halves stay unshifted, greenU carrying the rounding half.
    for (int i = 0; i < 256; ++i) {
        gTables.red[i] = FloorDiv65536(89858LL * i - 11469056);
        gTables.blue[i] = FloorDiv65536(113618LL * i - 14510336);
        gTables.greenU[i] = 2850560 - 22014 * i;
        gTables.greenV[i] = 5858944 - 45773 * i;
    }
}

} // namespace

void InitYuvTables() { std::call_once(gTablesOnce, FillTables); }

const YuvTables& GetYuvTables() { return gTables; }

} // namespace Kiln
