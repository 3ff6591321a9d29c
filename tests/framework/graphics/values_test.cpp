/*
 * Pins the results of small value types by worked examples: colour channels and packing, aspect
 * ratio reduction, matrix translation and scaling, and rectangle intersection. The tests build
 * their values in place and share no state, so their order does not matter. The expected values
 * are written out by hand, edge results such as a zero denominator or a zero width among them.
 */
#include <gtest/gtest.h>

#include "framework/core/types/Color.h"
#include "framework/core/types/DrawTypes.h"
#include "framework/core/types/IntRect.h"
#include "framework/graphics/Matrix4.h"

namespace values_test {

using Kiln::AspectRatio;
using Kiln::Color;

TEST(Color, ConstructorsFillTheChannels)
{
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    EXPECT_EQ(Color(1, 2, 3), Color(1, 2, 3, 255));
    const Color c(1, 2, 3, 4);
    EXPECT_EQ(c.mRed, 1);
    EXPECT_EQ(c.mGreen, 2);
    EXPECT_EQ(c.mBlue, 3);
    EXPECT_EQ(c.mAlpha, 4);
    const int elements[3] = {7, 8, 9};
    EXPECT_EQ(Color(elements), Color(7, 8, 9, 255));
    EXPECT_EQ(Color::Opaque(Color(7, 8, 9, 10)), Color(7, 8, 9, 255));
    EXPECT_EQ(Color::White, Color(255, 255, 255, 255));
}

TEST(Color, PackedAlphaZeroStaysTransparent)
{
    // A packed word is taken as it stands, with its top byte as the alpha. 0x00FF8040 therefore
    // gives alpha 0, while the constructor from three channels fills in 255.
    EXPECT_EQ(Color(0x00FF8040u), Color(255, 128, 64, 0));
    EXPECT_EQ(Color(0xFF123456u), Color(0x12, 0x34, 0x56, 255));
}

TEST(Color, ToIntPacksWithoutMasking)
{
    EXPECT_EQ(Color(18, 52, 86, 255).ToInt(), 0xFF123456u);
    EXPECT_EQ(Color().ToInt(), 0xFF000000u);
    // A red of 256 spills into the alpha byte.
    EXPECT_EQ(Color(256, 0, 0, 0).ToInt(), 0x01000000u);
}

TEST(Color, EqualityComparesAllFourChannels)
{
    EXPECT_TRUE(Color(1, 2, 3, 4) == Color(1, 2, 3, 4));
    EXPECT_TRUE(Color(1, 2, 3, 4) != Color(1, 2, 3, 5));
    EXPECT_FALSE(Color(1, 2, 3, 4) != Color(1, 2, 3, 4));
}

TEST(AspectRatio, SetReducesToLowestTerms)
{
    struct Case {
        int num, den, wantNum, wantDen;
    };
    // Both terms are divided by their greatest common divisor: 1280 and 720 share 80, which leaves
    // 16 and 9. For 5 and 0 that divisor is 5, so the result is 1 and 0.
    const Case cases[] = {{8, 6, 4, 3}, {1280, 720, 16, 9}, {1024, 768, 4, 3}, {5, 0, 1, 0}, {3, 7, 3, 7}};
    for (const Case& c : cases) {
        AspectRatio r;
        r.Set(c.num, c.den);
        EXPECT_EQ(r.mNumerator, c.wantNum) << c.num << "/" << c.den;
        EXPECT_EQ(r.mDenominator, c.wantDen) << c.num << "/" << c.den;
    }
    EXPECT_EQ(AspectRatio(), AspectRatio(1, 1));
    EXPECT_NE(AspectRatio(1280, 720), AspectRatio(4, 3));
    EXPECT_EQ(AspectRatio(1024, 768), AspectRatio(4, 3));
}

TEST(Matrix4, TranslateAndScaleMultiplyOnTheRight)
{
    Kiln::Matrix4 m = Kiln::Matrix4::Identity();
    m.Translate(2, 3, 4);
    EXPECT_EQ(m.m[3][0], 2.0f);
    EXPECT_EQ(m.m[3][1], 3.0f);
    EXPECT_EQ(m.m[3][2], 4.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][0], 1.0f);

    const float s[4] = {2, 2, 2, 1};
    // Scaling after translating also scales the offset in row 3, so 2, 3, 4 become 4, 6, 8.
    // Multiplied from the other side, the offset would stay as it was.
    m.Scale(s);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.m[i][i], 2.0f);
    EXPECT_EQ(m.m[3][0], 4.0f);
    EXPECT_EQ(m.m[3][1], 6.0f);
    EXPECT_EQ(m.m[3][2], 8.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(DoubleRect, IntersectionKeepsZeroSizes)
{
    using Kiln::DoubleRect;
    EXPECT_EQ(DoubleRect(0, 0, 10, 10).Intersection(DoubleRect(10, 0, 5, 5)), DoubleRect(10, 0, 0, 5));
    EXPECT_EQ(DoubleRect(0, 0, 10, 10).Intersection(DoubleRect(11, 0, 5, 5)), DoubleRect());
    EXPECT_EQ(DoubleRect(0, 0, 10, 10).Intersection(DoubleRect(2.5, 3, 20, 1)), DoubleRect(2.5, 3, 7.5, 1));
}

TEST(IntRect, IntersectionIsZerosOnlyWhenApart)
{
    using Kiln::IntRect;
    struct Case {
        IntRect a, b, expected;
    };
    // In the last row 2147483000 + 2000 is more than an int can hold, so a right edge computed in
    // int would wrap and the overlap would be lost.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}}, // touching: zero width keeps its place
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},  // apart
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {{2147483000, 0, 2000, 10}, {2147483600, 0, 100, 10}, {2147483600, 0, 100, 10}}, // no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        // The result must not depend on which rectangle is asked.
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
}

} // namespace values_test
