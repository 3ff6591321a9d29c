#include "framework/core/types/Color.h"

#include <cstdint>

namespace Kiln {

const Color Color::White(255, 255, 255, 255);

AspectRatio& AspectRatio::Set(int numerator, int denominator)
{
    // Euclid on 64 bits, so INT_MIN and -1 cannot overflow.
    std::int64_t a = numerator;
    std::int64_t b = denominator;
    while (b != 0) {
        const std::int64_t r = a % b;
        a = b;
        b = r;
    }
    if (a == 0) {
        // Both were 0: nothing to reduce by.
        mNumerator = numerator;
        mDenominator = denominator;
        return *this;
    }
    mNumerator = static_cast<int>(numerator / a);
    mDenominator = static_cast<int>(denominator / a);
    return *this;
}

} // namespace Kiln
