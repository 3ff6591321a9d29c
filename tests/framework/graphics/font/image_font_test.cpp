// Image fonts: layer selection by point size and tags, measuring with
// kerning and spacing, exact glyph placement and order, scaled glyph strips,
// the no-colour characters, the glyph limit and the font data they share.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/font/FontData.h"
#include "framework/graphics/font/ImageFont.h"
#include "support/AppTestDoubles.h"
#include "support/GraphicsTestUtil.h"
#include "support/framework/graphics/graphics_recording.h"

namespace image_font_test {

using graphics_recording::RecordingImage;
using Kiln::Color;
using Kiln::ImageFont;
using Kiln::ImageGraphics;
using Kiln::IntRect;

namespace {

// An application whose shared images are the test's pictures, by file name.
class FontApp : public apptest::TestApp {
public:
    // Looks images up by file name alone, so the temporary folder the descriptor lies in does not
    // matter. An unknown name yields a null image, and the last parameter is ignored.
    void FindSharedImage(std::shared_ptr<Kiln::Image>& result, const std::string& path, bool) override
    {
        const auto found = images.find(std::filesystem::path(path).filename().string());
        result = found == images.end() ? nullptr : found->second;
    }
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
};

// Three glyphs A, B, C side by side in an 16 x 8 sheet, with widths,
// offsets and an ascent of 7.
const char kBasic[] = "Define Chars ('A', 'B', 'C');\n"
                      "CreateLayer Main;\n"
                      "LayerSetImage Main 'sheet.png';\n"
                      "LayerSetImageMap Main Chars ((0,0,5,8), (5,0,6,8), (11,0,4,8));\n"
                      "LayerSetCharWidths Main Chars (6, 7, 5);\n"
                      "LayerSetCharOffsets Main Chars ((0,1), (1,0), (0,2));\n"
                      "LayerSetAscent Main 7;\n";

// Fonts are loaded from descriptors written to the test folder, and their glyphs are drawn into an
// image that records each blit as text. Expected positions can therefore be compared exactly,
// without looking at pixels.
class ImageFontTest : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Kiln::InstallGraphicsParts();
        app = std::make_unique<FontApp>();
        sheet = graphics_test::MakeFilled(16, 8, 0xFF808080u);
        app->images["sheet.png"] = sheet;
        // The recording image prints this name for blits from the sheet. Tests that draw from a
        // scaled strip have to register its pointer in the same way.
        dest.names[sheet.get()] = "sheet";
    }
    void TearDown() override
    {
        app.reset();
        AppFixture::TearDown();
    }

    std::unique_ptr<ImageFont> Load(const std::string& descriptor)
    {
        // The counter gives each descriptor a file of its own, so two fonts loaded in one test do
        // not share a path.
        const std::string path = Folder() + "/font" + std::to_string(++loads) + ".txt";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the font reads it. Binary mode keeps the UTF-16 bytes of LoadWide intact.
        std::ofstream(path, std::ios::binary) << descriptor;
        return std::make_unique<ImageFont>(app.get(), path);
    }

    // The same with the descriptor written as UTF-16 with a byte-order mark.
    std::unique_ptr<ImageFont> LoadWide(const std::wstring& descriptor)
    {
        // FF FE announces little-endian order, so the loop writes the low byte first: U+0416
        // becomes 16 04. Only codes up to 16 bits survive this, which is enough for the
        // descriptors used here.
        std::string bytes = "\xFF\xFE";
        for (const wchar_t ch : descriptor) {
            bytes += static_cast<char>(ch & 0xFF);
            bytes += static_cast<char>((ch >> 8) & 0xFF);
        }
        return Load(bytes);
    }

    // Draws and returns the blits; width receives the drawn width.
    std::vector<std::string> Draw(ImageFont& font, const std::wstring& text, int x, int y, int* width = nullptr,
                                  const Color& color = Color(255, 255, 255, 255))
    {
        // Forgets earlier blits, so the returned list belongs to this text alone.
        dest.Clear();
        font.DrawStringEx(g, x, y, text, color, IntRect(), nullptr, width);
        return dest.calls;
    }

    std::unique_ptr<FontApp> app;
    std::shared_ptr<Kiln::MemoryImage> sheet;
    // Has to stay above g, which takes its address: members are initialised in the order of
    // declaration.
    RecordingImage dest{400, 200};
    ImageGraphics g{&dest};
    int loads = 0;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(ImageFontTest, GlyphsArePlacedAtTheirOffsetsAboveTheBaseline)
{
    auto font = Load(kBasic);
    ASSERT_TRUE(font->GetFontData()->mInitialized);
    int width = -1;
    // The old entry shows that drawing replaces the list instead of adding to it.
    std::vector<IntRect> rects{IntRect(1, 1, 1, 1)};
    dest.Clear();
    // The y argument is the baseline, and a glyph's top is y - ascent + offset: 50 - 7 + 1 = 44
    // for A, 43 for B and 45 for C. Horizontally the pen moves by the widths 6 and 7, and the
    // offset is added to the glyph only: B lands at 10 + 6 + 1 = 17, C at 10 + 13 = 23.
    font->DrawStringEx(g, 10, 50, L"ABC", Color(200, 100, 50, 255), IntRect(), &rects, &width);
    EXPECT_EQ(dest.calls, (Calls{"BltImage sheet at 10,44 src(0,0,5,8) [200,100,50,255] m0",
                                 "BltImage sheet at 17,43 src(5,0,6,8) [200,100,50,255] m0",
                                 "BltImage sheet at 23,45 src(11,0,4,8) [200,100,50,255] m0"}));
    EXPECT_EQ(rects, (std::vector<IntRect>{IntRect(10, 44, 5, 8), IntRect(17, 43, 6, 8), IntRect(23, 45, 4, 8)}));
    EXPECT_EQ(width, 18);
    EXPECT_EQ(font->StringWidth(L"ABC"), 18);
    EXPECT_EQ(font->GetAscent(), 7);
    // The image map came before the offsets: the height is the rectangles'.
    EXPECT_EQ(font->GetHeight(), 8);
    // The context's colour and colorize flag come back.
    EXPECT_EQ(g.GetColor(), Color());
    EXPECT_FALSE(g.GetColorizeImages());
}

TEST_F(ImageFontTest, KerningAndSpacingAddOnlyBetweenCharacters)
{
    // The pairs name the left character first: 'AB' moves a B that follows an A two pixels closer,
    // 'BA' moves an A after a B three pixels away.
    auto font = Load(std::string(kBasic) + "LayerSetKerningPairs Main ('AB', 'BA') (-2, 3);\n"
                                           "LayerSetSpacing Main 1;\n");
    EXPECT_EQ(font->CharWidth(L'A'), 6);
    // The second argument is the preceding character. Kerning and spacing are counted with the
    // character that follows, so the first one of a string adds neither.
    EXPECT_EQ(font->CharWidthKern(L'B', L'A'), 7 - 2 + 1);
    EXPECT_EQ(font->CharWidthKern(L'C', L'A'), 5 + 1);
    EXPECT_EQ(font->StringWidth(L"ABA"), 6 + (7 - 2 + 1) + (6 + 3 + 1));
    int width = 0;
    const Calls calls = Draw(*font, L"ABA", 0, 50, &width);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], "BltImage sheet at 6,43 src(5,0,6,8) [255,255,255,255] m0"); // 0 + 6 - 2 + 1, offset 1
    // The pen stands at 6 + 6 = 12 after B. Kerning of 3 and spacing of 1 are applied before the
    // glyph is placed, giving 16.
    EXPECT_EQ(calls[2], "BltImage sheet at 16,44 src(0,0,5,8) [255,255,255,255] m0");
    EXPECT_EQ(width, font->StringWidth(L"ABA"));
    EXPECT_EQ(font->StringWidthNarrow("ABA"), font->StringWidth(L"ABA"));
}

TEST_F(ImageFontTest, GlyphsAreDrawnByOrderThenTextThenLayer)
{
    // A glyph's bucket is 128 plus the layer's base order plus the character's order, limited to 0
    // to 255: B of Back is 128 - 1 - 300, which becomes 0. Back is copied before Main gets its
    // character orders, so it does not inherit them. Its offset of 100 makes its glyphs easy to
    // tell apart.
    auto font = Load(std::string(kBasic) + "CreateLayerFrom Back Main;\n"
                                           "LayerSetBaseOrder Back -1;\n"
                                           "LayerSetCharOrders Main ('A', 'C') (1, 500);\n"
                                           "LayerSetCharOrders Back ('B') (-300);\n"
                                           "LayerSetOffset Back (100, 0);\n");
    const Calls calls = Draw(*font, L"ABC", 0, 50);
    // Buckets: B of Back (clamped to 0), A and C of Back (127), B of Main
    // (128), A of Main (129), C of Main (clamped to 255).
    EXPECT_EQ(calls, (Calls{"BltImage sheet at 107,43 src(5,0,6,8) [255,255,255,255] m0",
                            "BltImage sheet at 100,44 src(0,0,5,8) [255,255,255,255] m0",
                            "BltImage sheet at 113,45 src(11,0,4,8) [255,255,255,255] m0",
                            "BltImage sheet at 7,43 src(5,0,6,8) [255,255,255,255] m0",
                            "BltImage sheet at 0,44 src(0,0,5,8) [255,255,255,255] m0",
                            "BltImage sheet at 13,45 src(11,0,4,8) [255,255,255,255] m0"}));
}

TEST_F(ImageFontTest, EachCharacterAdvancesByTheWidestLayer)
{
    auto font = Load(std::string(kBasic) + "CreateLayerFrom Wide Main;\n"
                                           "LayerSetCharWidths Wide ('A', 'B') (9, 2);\n"
                                           "LayerSetAscent Wide 12;\n"
                                           "LayerSetAscentPadding Main 3;\n"
                                           "LayerSetAscentPadding Wide 1;\n"
                                           "LayerSetLineSpacingOffset Main 4;\n"
                                           "LayerSetLineSpacingOffset Wide -2;\n");
    // A takes 9 from Wide and B takes 7 from Main: the maximum is chosen per character, not per
    // layer, so the string measures 9 + 7 = 16.
    EXPECT_EQ(font->CharWidth(L'A'), 9);
    EXPECT_EQ(font->CharWidth(L'B'), 7);
    EXPECT_EQ(font->StringWidth(L"AB"), 16);
    int width = 0;
    const Calls calls = Draw(*font, L"AB", 0, 50, &width);
    ASSERT_EQ(calls.size(), 4u);
    // Both layers draw B from the same pen position, 9 + 1 for its offset. Only the height
    // differs, as each layer uses its own ascent: 50 - 7 = 43 for Main and 50 - 12 = 38 for Wide.
    EXPECT_EQ(calls[2], "BltImage sheet at 10,43 src(5,0,6,8) [255,255,255,255] m0");
    EXPECT_EQ(calls[3], "BltImage sheet at 10,38 src(5,0,6,8) [255,255,255,255] m0");
    EXPECT_EQ(width, 16);
    // Ascent and height are the largest, padding the smallest and the
    // line-spacing offset the largest of the active layers.
    EXPECT_EQ(font->GetAscent(), 12);
    EXPECT_EQ(font->GetHeight(), 8);
    EXPECT_EQ(font->GetAscentPadding(), 1);
    EXPECT_EQ(font->GetLineSpacingOffset(), 4);
    // Ascent and height may come from different layers, so the descent can be negative: 8 - 12 =
    // -4 here.
    EXPECT_EQ(font->GetDescent() + font->GetAscent(), font->GetHeight());
    EXPECT_EQ(font->GetLineSpacing(), font->GetHeight() + font->GetLineSpacingOffset());
}

TEST_F(ImageFontTest, PointRangesAndTagsSelectTheActiveLayers)
{
    auto font = Load(std::string(kBasic) + "LayerPointRange Main -1 -1;\n"
                                           "CreateLayerFrom Big Main;\n"
                                           "LayerPointRange Big 10 -1;\n"
                                           "CreateLayerFrom Mid Main;\n"
                                           "LayerPointRange Mid 8 12;\n"
                                           "CreateLayerFrom Shadow Main;\n"
                                           "LayerRequireTags Shadow ('shadow');\n"
                                           "CreateLayerFrom Plain Main;\n"
                                           "LayerExcludeTags Plain ('Shadow', 'bold');\n");
    struct Case {
        int pointSize;
        std::vector<std::string> tags;
        std::vector<std::wstring> layers;
    };
    // An upper limit of -1 leaves a range open, so Big stays active at 13 while Mid, limited by
    // 12, does not. Tags compare without regard to case. A required tag switches Shadow on, and
    // any one of the excluded tags switches Plain off. Active layers keep the order in which they
    // were created.
    const Case cases[] = {
        {0, {}, {L"MAIN", L"PLAIN"}},
        {8, {}, {L"MAIN", L"MID", L"PLAIN"}},
        {10, {}, {L"MAIN", L"BIG", L"MID", L"PLAIN"}},
        {13, {}, {L"MAIN", L"BIG", L"PLAIN"}},
        {0, {"SHADOW"}, {L"MAIN", L"SHADOW"}},
        {0, {"sHaDoW"}, {L"MAIN", L"SHADOW"}},
        {0, {"Bold"}, {L"MAIN"}},
        {0, {"other"}, {L"MAIN", L"PLAIN"}},
    };
    // An active layer knows its definition only by pointer, so the name map is turned round. This
    // works for the duplicates below because they share the font data and therefore the same layer
    // objects.
    std::map<const Kiln::FontLayer*, std::wstring> names;
    for (const auto& [name, layer] : font->GetFontData()->mFontLayerMap)
        names[layer] = name;
    for (const Case& c : cases) {
        // Duplicate returns an owner of the base type. Releasing it and wrapping the cast pointer
        // moves the ownership without a moment in which two owners hold the font. Each row gets a
        // fresh copy, so tags and sizes do not pile up.
        auto copy = std::unique_ptr<ImageFont>(static_cast<ImageFont*>(font->Duplicate().release()));
        copy->SetPointSize(c.pointSize);
        for (const auto& tag : c.tags)
            EXPECT_TRUE(copy->AddTag(tag));
        // Rebuilds the active layers for the size and tags set above; reading the list earlier
        // would show the state before them.
        copy->Prepare();
        std::vector<std::wstring> active;
        for (const auto& layer : copy->GetActiveLayers())
            active.push_back(names[layer->mBaseFontLayer]);
        EXPECT_EQ(active, c.layers) << "point size " << c.pointSize;
    }
}

TEST_F(ImageFontTest, TagsAreKeptUpperCaseAndChangesInvalidateTheLayers)
{
    auto font = Load(kBasic);
    EXPECT_TRUE(font->AreActiveLayersValid());
    EXPECT_TRUE(font->AddTag("glow"));
    EXPECT_FALSE(font->AreActiveLayersValid());
    // The tag is already there in upper case, so nothing is added and the result is false.
    EXPECT_FALSE(font->AddTag("GLOW"));
    EXPECT_TRUE(font->HasTag("Glow"));
    EXPECT_EQ(font->GetTags(), std::vector<std::wstring>{L"GLOW"});
    font->Prepare();
    EXPECT_TRUE(font->AreActiveLayersValid());
    // Removing a tag the font does not have changes nothing, so the layers stay valid and need no
    // rebuild.
    EXPECT_FALSE(font->RemoveTag("shadow"));
    EXPECT_TRUE(font->AreActiveLayersValid());
    EXPECT_TRUE(font->RemoveTag("gLoW"));
    EXPECT_FALSE(font->AreActiveLayersValid());
    EXPECT_FALSE(font->HasTag("glow"));
    // Measuring brings the layers back.
    EXPECT_EQ(font->CharWidth(L'A'), 6);
    EXPECT_TRUE(font->AreActiveLayersValid());
}

TEST_F(ImageFontTest, ALayerForAnotherPointSizeIsScaledAndDrawnAsMeasured)
{
    // Glyphs made for 12 points drawn at 18: factor 1.5 everywhere.
    auto font = Load(std::string(kBasic) + "LayerSetPointSize Main 12;\nSetDefaultPointSize 12;\n");
    // The default size equals the layer's size here, so the factor is 1 and the plain widths 6 + 7
    // apply.
    EXPECT_EQ(font->StringWidth(L"AB"), 13);
    font->SetPointSize(18);
    EXPECT_EQ(font->CharWidth(L'A'), 9);  // trunc(6 x 1.5)
    EXPECT_EQ(font->CharWidth(L'B'), 10); // trunc(7 x 1.5)
    EXPECT_EQ(font->GetAscent(), 10);     // trunc(7 x 1.5)
    const auto& active = font->GetActiveLayers();
    ASSERT_EQ(active.size(), 1u);
    Kiln::Image* strip = active[0]->mScaledImage.get();
    // At a factor other than 1 the layer gets an image of its own with the scaled glyphs; the
    // shared sheet stays as it is.
    ASSERT_NE(strip, sheet.get());
    dest.names[strip] = "strip";
    // One row: 5, 6 and 4 pixels wide glyphs become 7, 9 and 6 wide, 12 high.
    EXPECT_EQ(active[0]->GetRect('A'), IntRect(0, 0, 7, 12));
    // Each glyph starts where the one before it ends: 0, 7 and 16, which makes the strip 22 wide.
    // Sizes are cut to whole pixels one by one, so A shrinks from 7.5 to 7.
    EXPECT_EQ(active[0]->GetRect('B'), IntRect(7, 0, 9, 12));
    EXPECT_EQ(active[0]->GetRect('C'), IntRect(16, 0, 6, 12));
    EXPECT_EQ(strip->GetWidth(), 22);
    EXPECT_EQ(strip->GetHeight(), 12);

    int width = 0;
    // In numbers, A is at 50 - 9 = 41. B is at 50 - trunc(10.5) = 40 and at x = 9 + 1 = 10.
    // Drawing has to cut the same fractions as measuring, or the drawn width would drift away from
    // StringWidth.
    const Calls calls = Draw(*font, L"AB", 0, 50, &width);
    // A: offset (0, 1): dy = 50 - trunc(1.5 x (7 - 1)); B: dx = trunc(1.5 x 1) + 9.
    EXPECT_EQ(calls, (Calls{"BltImage strip at 0,41 src(0,0,7,12) [255,255,255,255] m0",
                            "BltImage strip at 10,40 src(7,0,9,12) [255,255,255,255] m0"}));
    EXPECT_EQ(width, font->StringWidth(L"AB"));
}

TEST_F(ImageFontTest, ScaleRendersLargerGlyphsAndDoublesEveryDistance)
{
    auto font = Load(kBasic);
    // The scale multiplies on top of the point size, and no layer size is needed for it.
    font->SetScale(2.0);
    EXPECT_EQ(font->StringWidth(L"AB"), 26);
    EXPECT_EQ(font->GetAscent(), 14);
    EXPECT_EQ(font->GetHeight(), 16);
    // Measuring above has already rebuilt the layers for the new scale, so this is the doubled
    // strip. The pointer is borrowed from the active layer.
    Kiln::Image* strip = font->GetActiveLayers().at(0)->mScaledImage.get();
    dest.names[strip] = "strip";
    int width = 0;
    // A stands at 50 - 2 x (7 - 1) = 38. B stands at 2 x 6 + 2 x 1 = 14 and 50 - 2 x 7 = 36.
    EXPECT_EQ(Draw(*font, L"AB", 0, 50, &width), (Calls{"BltImage strip at 0,38 src(0,0,10,16) [255,255,255,255] m0",
                                                        "BltImage strip at 14,36 src(10,0,12,16) [255,255,255,255] m0"}));
    EXPECT_EQ(width, 26);
    // The strip holds the sheet's grey (blended onto the clear strip), twice
    // the size.
    auto* memory = dynamic_cast<Kiln::MemoryImage*>(strip);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(graphics_test::PixelAt(*memory, 0, 0), 0xFF7F7F7Fu);
    // The last pixel of the strip: the doubled glyphs are 10 + 12 + 8 = 30 wide and 16 high.
    EXPECT_EQ(graphics_test::PixelAt(*memory, 29, 15), 0xFF7F7F7Fu);
}

TEST_F(ImageFontTest, CharactersWithoutAPageUseTheirLowByteInPageZero)
{
    const std::string basic = kBasic;
    // The basic descriptor is plain ASCII, so widening it character by character is exact. The
    // Cyrillic letter is the reason for the wide form.
    auto font = LoadWide(std::wstring(basic.begin(), basic.end()) + L"CreateLayer Cyr;\n"
                                                                    L"LayerSetImage Cyr 'sheet.png';\n"
                                                                    L"LayerSetImageMap Cyr ('\u0416') ((0,0,3,3));\n"
                                                                    L"LayerSetCharWidths Cyr ('\u0416') (3);\n");
    ASSERT_TRUE(font->GetFontData()->mInitialized);
    // Cyr supplies the width. Main falls back to the low byte 0x16 in page 0, for which it defines
    // nothing, so it cannot make the character wider.
    EXPECT_EQ(font->CharWidth(0x0416), 3);
    // U+0141 has no page in Main: it is 'A' (0x41) there; Cyr has no page 0,
    // so it draws nothing and adds no width for 'A' or U+0141.
    EXPECT_EQ(font->CharWidth(0x0141), 6);
    int width = 0;
    EXPECT_EQ(Draw(*font, std::wstring(1, wchar_t(0x0141)), 0, 50, &width),
              (Calls{"BltImage sheet at 0,44 src(0,0,5,8) [255,255,255,255] m0"}));
    EXPECT_EQ(width, 6);
    // A code beyond 16 bits falls back the same way.
    EXPECT_EQ(font->CharWidth(static_cast<wchar_t>(0x1F642)), 7); // low byte 0x42: 'B'.
}

TEST_F(ImageFontTest, NoColourCharactersKeepTheImageColoursInBothPaths)
{
    auto font = Load(std::string(kBasic) + "Define nocolorcharlist ('B', 'C');\n"
                                           "LayerSetColorMult Main (1, 0.5, 1, 0.5);\n"
                                           "LayerSetColorAdd Main (0, 0, 0.1, 0);\n");
    const Color red(255, 0, 0, 200);
    // For A the blue channel gets only the added 0.1 x 255 = 25, and the alpha of 200 at factor
    // 0.5 ends at 99. B ignores the red tint and the layer's colour terms but still takes the
    // resulting alpha, so it fades together with the rest of the text.
    const Calls expected{"BltImage sheet at 0,44 src(0,0,5,8) [255,0,25,99] m0",
                         "BltImage sheet at 7,43 src(5,0,6,8) [255,255,255,99] m0"};
    EXPECT_EQ(Draw(*font, L"AB", 0, 50, nullptr, red), expected);
    dest.Clear();
    // The narrow overload has to give the same blits as the wide one, so a change to the colour
    // rules must reach both.
    font->DrawStringExNarrow(g, 0, 50, "AB", red, IntRect());
    EXPECT_EQ(dest.calls, expected);
}

TEST_F(ImageFontTest, CommasJoinTheNoColourSetOnlyWhenDoubled)
{
    struct Case {
        const char* definition;
        const char* drawnWhite; // of "A,B"
    };
    // In the first row the comma is an element of the list itself. In the other two it merely
    // stands between characters, so it is drawn in the text colour.
    const Case cases[] = {
        {"Define nocolorcharlist (',', 'A');", "A,"},
        {"Define nocolorcharlist ('A', 'B');", "AB"},
        {"Define nocolorcharlist 'A,B';", "AB"},
    };
    for (const Case& c : cases) {
        auto font = Load(std::string(kBasic) +
                         "LayerSetImageMap Main (',') ((0,0,1,1));\n"
                         "LayerSetCharWidths Main (',') (1);\n" +
                         c.definition + "\n");
        ASSERT_TRUE(font->GetFontData()->mInitialized) << c.definition;
        // The text is black, so a white blit can only come from a character that keeps the image
        // colours.
        const Calls calls = Draw(*font, L"A,B", 0, 50, nullptr, Color(0, 0, 0, 255));
        ASSERT_EQ(calls.size(), 3u);
        std::string white;
        const std::string chars = "A,B";
        // One layer without special orders draws in text order, so blit i belongs to character i.
        for (std::size_t i = 0; i < 3; ++i)
            if (calls[i].find("[255,255,255,255]") != std::string::npos)
                white += chars[i];
        // Both sides are sorted because only membership in the set matters, not the order of the
        // characters.
        std::sort(white.begin(), white.end());
        std::string want = c.drawnWhite;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(white, want) << c.definition;
    }
}

TEST_F(ImageFontTest, LayerDrawModeAppliesToItsGlyphsOnly)
{
    auto font = Load(std::string(kBasic) + "LayerSetDrawMode Main 1;\n");
    g.SetDrawMode(0);
    EXPECT_EQ(Draw(*font, L"A", 0, 50), (Calls{"BltImage sheet at 0,44 src(0,0,5,8) [255,255,255,255] m1"}));
    // The layer's mode is set for its own blits and taken back afterwards, so the caller's drawing
    // is not affected.
    EXPECT_EQ(g.GetDrawMode(), 0);
}

TEST_F(ImageFontTest, TheCharacterMapAppliesToMeasuringAndDrawing)
{
    // The sheet has no lower-case glyphs; each character is replaced before the lookup, so 'a' is
    // measured and drawn entirely as 'A'.
    auto font = Load(std::string(kBasic) + "SetCharMap ('a', 'b') ('A', 'B');\n");
    EXPECT_EQ(font->StringWidth(L"ab"), font->StringWidth(L"AB"));
    EXPECT_EQ(font->StringWidthNarrow("ab"), 13);
    EXPECT_EQ(Draw(*font, L"ab", 0, 50), Draw(*font, L"AB", 0, 50));
}

TEST_F(ImageFontTest, AtMost4096GlyphsAreQueuedInOneCall)
{
    auto font = Load(kBasic);
    int width = 0;
    std::vector<IntRect> rects;
    // The limit cuts the text short without an error. The last queued glyph has index 4095, and at
    // 5 pixels each it stands at 20475. The reported width covers the queued characters only, not
    // all 5000.
    font->DrawStringEx(g, 0, 50, std::wstring(5000, L'C'), Color(), IntRect(), &rects, &width);
    ASSERT_EQ(rects.size(), 4096u);
    EXPECT_EQ(rects.back(), IntRect(4095 * 5, 45, 4, 8));
    EXPECT_EQ(width, 4096 * 5);

    // Two layers: the 2048th character is the last one queued.
    auto twice = Load(std::string(kBasic) + "CreateLayerFrom Second Main;\n");
    // Each character now queues one glyph per layer, so 4096 / 2 = 2048 characters fit. The list
    // is reused from the call above and comes back with 4096 entries, not twice as many.
    twice->DrawStringEx(g, 0, 50, std::wstring(3000, L'C'), Color(), IntRect(), &rects, &width);
    ASSERT_EQ(rects.size(), 4096u);
    EXPECT_EQ(rects.back(), IntRect(2047 * 5, 45, 4, 8));
    EXPECT_EQ(width, 2048 * 5);
}

TEST_F(ImageFontTest, AFontWhoseDescriptorFailedIsInert)
{
    // The ascent is not a number, so the second statement fails. The layer made by the first one
    // does not become active either: a descriptor counts as a whole or not at all.
    auto font = Load("CreateLayer Main;\nLayerSetAscent Main x;\n");
    EXPECT_FALSE(font->GetFontData()->mInitialized);
    EXPECT_TRUE(font->GetActiveLayers().empty());
    EXPECT_EQ(font->StringWidth(L"ABC"), 0);
    EXPECT_EQ(font->GetHeight(), 0);
    int width = -1;
    std::vector<IntRect> rects{IntRect(1, 2, 3, 4)};
    dest.Clear();
    // Even an inert font has to write its outputs, so the old rectangle and the -1 must be gone
    // afterwards.
    font->DrawStringEx(g, 0, 50, L"ABC", Color(), IntRect(), &rects, &width);
    EXPECT_TRUE(dest.calls.empty());
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(width, 0);
}

TEST_F(ImageFontTest, CopiesShareTheFontDataUntilAReload)
{
    const std::string path = Folder() + "/reload.txt";
    std::ofstream(path, std::ios::binary) << kBasic;
    // Built directly instead of through Load, because the same path is rewritten and read again
    // below.
    ImageFont font(app.get(), path);
    Kiln::FontData* data = font.GetFontData();
    EXPECT_EQ(data->mRefCount, 1);
    auto copy = font.Duplicate();
    EXPECT_EQ(data->mRefCount, 2);
    // The scale belongs to the single font, not to the shared data, so the copy doubles its widths
    // while the original keeps them.
    static_cast<ImageFont&>(*copy).SetScale(2.0);
    EXPECT_EQ(copy->CharWidth(L'A'), 12);
    EXPECT_EQ(font.CharWidth(L'A'), 6);

    std::ofstream(path, std::ios::binary) << std::string(kBasic) << "LayerSetCharWidths Main ('A') (20);\n";
    font.AddTag("kept");
    font.Reload();
    EXPECT_NE(font.GetFontData(), data);
    // The font has let go of the old data and only the copy still holds it. That reference is also
    // what keeps this pointer valid.
    EXPECT_EQ(data->mRefCount, 1);
    EXPECT_EQ(font.CharWidth(L'A'), 20);
    // Tags are kept by the font itself, so they outlive the exchange of its data.
    EXPECT_TRUE(font.HasTag("kept"));
    // The copy still measures with the old width, 6 x 2, and not with the new 20.
    EXPECT_EQ(copy->CharWidth(L'A'), 12);

    // A reload that fails leaves a font that draws and measures nothing.
    std::ofstream(path, std::ios::binary) << "Nonsense;\n";
    font.Reload();
    EXPECT_EQ(font.CharWidth(L'A'), 0);
    EXPECT_EQ(font.GetAscent(), 0);
    EXPECT_TRUE(Draw(font, L"A", 0, 50).empty());
}

TEST_F(ImageFontTest, GlyphsAreTintedIntoAMemoryImage)
{
    // The glyph x covers the opaque and the transparent white pixel, y the blue one. Between them
    // they show tinting, transparency and the no-colour set.
    app->images["glyph.png"] = graphics_test::MakeImage(3, 1, {0xFFFFFFFFu, 0x00FFFFFFu, 0xFF2040C0u});
    auto font = Load("CreateLayer Main;\n"
                     "LayerSetImage Main 'glyph.png';\n"
                     "LayerSetImageMap Main ('x', 'y') ((0,0,2,1), (2,0,1,1));\n"
                     "LayerSetCharWidths Main ('x', 'y') (2, 1);\n"
                     "LayerSetAscent Main 1;\n"
                     "Define nocolorcharlist ('y');\n");
    auto target = graphics_test::MakeFilled(4, 2, 0xFF000000u);
    ImageGraphics tg(target.get());
    // With an ascent of 1 a baseline at 1 puts the glyphs on row 0. The text starts at column 1,
    // and y follows two pixels later in column 3, the last of the target.
    font->DrawString(tg, 1, 1, L"xy", Color(255, 0, 0, 255), IntRect());

    // The same two blits by hand: x tinted red, y in its own colours.
    auto expected = graphics_test::MakeFilled(4, 2, 0xFF000000u);
    ImageGraphics eg(expected.get());
    eg.SetColorizeImages(true);
    eg.SetColor(Color(255, 0, 0, 255));
    eg.DrawImageSrcRect(app->images["glyph.png"].get(), 1, 0, IntRect(0, 0, 2, 1));
    // White leaves the image's colours unchanged even with colorizing on, which is what a
    // no-colour character amounts to.
    eg.SetColor(Color(255, 255, 255, 255));
    eg.DrawImageSrcRect(app->images["glyph.png"].get(), 3, 0, IntRect(2, 0, 1, 1));
    EXPECT_EQ(graphics_test::Pixels(*target), graphics_test::Pixels(*expected));
    EXPECT_EQ(graphics_test::PixelAt(*target, 3, 0), 0xFF2040C0u);
    // The transparent half of x falls here and must leave the black background untouched.
    EXPECT_EQ(graphics_test::PixelAt(*target, 2, 0), 0xFF000000u);
}

} // namespace image_font_test
