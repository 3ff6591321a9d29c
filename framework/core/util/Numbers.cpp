/*
 * Turns text into numbers by hand-written digit loops, so the process locale plays no part. The
 * narrow and wide integer parsers share one template; the floating-point parser has its own loop.
 * Each clears its out value first and stores a result only after the whole text has passed, so a
 * failure leaves 0.
 */
#include "framework/core/util/Numbers.h"

#include <cstdlib>
#include <cwchar>

namespace Kiln {

namespace {

template <typename CharT>
bool ParseIntImpl(const std::basic_string<CharT>& text, std::int32_t& out)
{
    out = 0;
    if (text.empty())
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == CharT('-')) {
        negative = true;
        i = 1;
    }
    // Wrapping is accepted rather than reported: "4294967295" gives -1.
    std::uint32_t value = 0; // unsigned: overflow wraps around in 32 bits
    bool hex = false;
    for (; i < text.size(); ++i) {
        // A negative char becomes a huge unsigned value here and fails the range tests below.
        const auto c = static_cast<std::uint32_t>(text[i]);
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (hex && c >= 'a' && c <= 'f') {
            // The "x" counts only at index 1 after a zero value: "0x1F" runs 0, hex on, 1, then 1
            // * 16 + 15 = 31, while "5x" fails.
            digit = c - 'a' + 10;
        } else if ((c == 'x' || c == 'X') && i == 1 && value == 0) {
            hex = true;
            continue;
        } else {
            return false;
        }
        value = value * (hex ? 16u : 10u) + digit;
    }
    if (negative)
        value = 0u - value;
    out = static_cast<std::int32_t>(value);
    return true;
}

} // namespace

bool ParseInt(std::string text, std::int32_t& out) { return ParseIntImpl(text, out); }

bool ParseIntW(std::wstring text, std::int32_t& out) { return ParseIntImpl(text, out); }

bool ParseDoubleW(std::wstring text, double& out)
{
    out = 0;
    if (text.empty())
        return false;
    std::size_t i = 0;
    const bool negative = text[0] == L'-';
    if (negative)
        i = 1;
    double value = 0;
    for (; i < text.size() && text[i] != L'.'; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        value = value * 10 + (text[i] - L'0');
    }
    if (i < text.size()) {
        // Each fraction digit weighs a tenth of the one before: "-2.5" gives 2, then 2 + 5 * 0.1,
        // negated at the end. A second "." or an exponent fails the digit test.
        double weight = 0.1;
        for (++i; i < text.size(); ++i) {
            if (text[i] < L'0' || text[i] > L'9')
                return false;
            value += (text[i] - L'0') * weight;
            weight /= 10;
        }
    }
    out = negative ? -value : value;
    return true;
}

} // namespace Kiln
