/*
 * Checks the font base class through two small subclasses: one with fixed metrics and three pixels
 * per character, one that overrides nothing but Duplicate. Character widths are expected to come
 * from the overridden StringWidth, and the remaining metrics from the fields the constructor sets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/graphics/Font.h"

namespace font_test {

namespace {

// A font whose strings are three pixels per character.
class FixedFont : public Kiln::Font {
public:
    FixedFont(int ascent, int height, int offset)
    {
        mAscent = ascent;
        mHeight = height;
        mLineSpacingOffset = offset;
    }
    int StringWidth(const std::wstring& text) override { return 3 * static_cast<int>(text.size()); }
    // Copying through the derived type keeps the metrics and the StringWidth override.
    std::unique_ptr<Font> Duplicate() override { return std::make_unique<FixedFont>(*this); }
};

class BareFont : public Kiln::Font {
public:
    std::unique_ptr<Font> Duplicate() override { return std::make_unique<BareFont>(*this); }
};

} // namespace

TEST(Font, DerivedMetricsFollowTheFields)
{
    FixedFont font(12, 16, 3);
    EXPECT_EQ(font.GetAscent(), 12);
    // Height less ascent: 16 - 12 = 4. Line spacing below is height plus offset, 16 + 3 = 19.
    EXPECT_EQ(font.GetDescent(), 4);
    EXPECT_EQ(font.GetDescent() + font.GetAscent(), font.GetHeight());
    EXPECT_EQ(font.GetLineSpacingOffset(), 3);
    EXPECT_EQ(font.GetLineSpacing(), 19);
    EXPECT_EQ(font.GetAscentPadding(), 0);
}

TEST(Font, CharWidthsComeFromStringWidthAndIgnoreThePreviousCharacter)
{
    FixedFont font(1, 2, 0);
    EXPECT_EQ(font.CharWidth(L'x'), 3);
    // The base class applies no kerning, so the second argument changes nothing.
    EXPECT_EQ(font.CharWidthKern(L'x', L'A'), 3);
    EXPECT_EQ(font.CharWidthKern(L'x', L'\0'), 3);

    std::unique_ptr<Kiln::Font> copy = font.Duplicate();
    EXPECT_EQ(copy->GetHeight(), 2);
    EXPECT_EQ(copy->StringWidth(L"abcd"), 12);
}

TEST(Font, BaseMeasuresNothing)
{
    // Without a StringWidth override widths are 0, and the metric fields start at 0.
    BareFont font;
    EXPECT_EQ(font.StringWidth(L"anything"), 0);
    EXPECT_EQ(font.CharWidth(L'a'), 0);
    EXPECT_EQ(font.GetHeight(), 0);
    EXPECT_GT(font.GetMemorySize(), 0);
}

} // namespace font_test
