/*
 * Feeds font descriptors and width files to FontData and checks the layers, definitions, character
 * map and error reports that come out. A fixture writes the text to a folder of its own, loads it
 * into a fresh font and hands that font back, so the checks read the font's fields directly.
 * FindImage is overridden to hand out sized images and count requests, so no image files are
 * needed. One table covers which descriptors are accepted or refused, and the later tests look at
 * stored values, the limits on nested definitions and copied layers, and width files.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/graphics/Image.h"
#include "framework/graphics/font/FontData.h"

namespace font_data_test {

namespace {

// Has dimensions but sets up no pixels, which is enough for checks of rectangle bounds and layer
// heights.
class SizedImage : public Kiln::Image {
public:
    SizedImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
};

// Font data whose layer images are 64 x 32 and counted, except "missing.png".
class TestFontData : public Kiln::FontData {
public:
    // Goes up on failed requests too, because it is counted before the path is examined.
    int mImageRequests = 0;
    // The path as the font passes it in, after it has been joined to the descriptor's folder.
    std::string mLastImagePath;

protected:
    std::shared_ptr<Kiln::Image> FindImage(const std::string& path) override
    {
        ++mImageRequests;
        mLastImagePath = path;
        // The search covers the whole path, so the test folder's name must not contain this word
        // either.
        if (path.find("missing") != std::string::npos)
            return nullptr;
        // A new object on each call, so two layers holding the same pointer prove that the font
        // reused its first image.
        return std::make_shared<SizedImage>(64, 32);
    }
};

// Gives each test an empty folder and the helpers that turn descriptor text into a loaded font.
class FontDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side out of each other's files. Tests
        // in one process share the name, which works because TearDown removes the folder between
        // them.
        mFolder = std::filesystem::temp_directory_path() / ("fontdata_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    // Writes the descriptor and loads it into a fresh font.
    std::unique_ptr<TestFontData> Load(const std::string& text, bool* result = nullptr)
    {
        const std::string path = (mFolder / "font.txt").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the font opens the file. Binary mode keeps line ends, NUL characters and UTF-16
        // bytes as given.
        std::ofstream(path, std::ios::binary) << text;
        auto font = std::make_unique<TestFontData>();
        const bool loaded = font->Load(nullptr, path);
        if (result)
            *result = loaded;
        return font;
    }

    // The same with the descriptor written as UTF-16 with a byte-order mark;
    // "\\uXXXX" in the text stands for that character.
    std::unique_ptr<TestFontData> LoadUtf16(const std::string& text)
    {
        // FF FE is the little-endian mark, so the loop below must write the low byte of each unit
        // first.
        std::string bytes = "\xFF\xFE";
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Going through unsigned char keeps bytes above 0x7F from turning into negative,
            // sign-extended codes.
            unsigned code = static_cast<unsigned char>(text[i]);
            if (text.compare(i, 2, "\\u") == 0) {
                code = static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
                i += 5;
            }
            bytes += static_cast<char>(code & 0xFF);
            bytes += static_cast<char>(code >> 8);
        }
        return Load(bytes);
    }

    std::filesystem::path mFolder;
};

// A failing command can leave two reports, the specific one first and a general one after it, so
// tests that use this see the general one in that case.
std::string LastMessage(const Kiln::FontData& font)
{
    return font.mErrorReports.empty() ? std::string() : font.mErrorReports.back();
}

// One descriptor with its expected outcome. loads and lastError are independent: creating a layer
// that already exists is reported, yet the load succeeds.
struct DescriptorCase {
    const char* what;
    // A std::string rather than a char pointer, so that a descriptor can hold a NUL character.
    std::string text;
    bool loads;
    const char* lastError; // a part of the last report; empty when none
};

// Put before a case's text when that text mentions Main. The image it names is 64 x 32, the size
// the rectangle cases are measured against.
const std::string kLayer = "CreateLayer Main; LayerSetImage Main 'glyphs.png';\n";

// The rectangle cases sit right at the image's edge: 60 + 4 = 64 fits, 60 + 5 = 65 does not, and 1
// + 2147483647 exceeds an int, so a wrapped sum must not pass as small. The NUL case gives its
// length, 45, because the string constructor would otherwise stop at the NUL; change the text and
// the length must change with it.
const DescriptorCase kCases[] = {
    {"empty file", "", true, ""},
    {"comments and a command without a semicolon", "# comment\nSetDefaultPointSize 12", true, ""},
    {"unknown command", "Frobnicate 1;", false, "Unknown Command"},
    {"too few parameters", "SetDefaultPointSize;", false, "Invalid Number of Parameters"},
    {"define with a digit name", "Define 1abc 5;", false, "Invalid Paramater Type"},
    {"define with a quoted name", "Define 'abc' 5;", false, "Invalid Paramater Type"},
    {"define of an undefined name in a list", "Define A (B);", false, "Unable to Dereference \"B\""},
    {"literal integer never looked up", "Define N 5; CreateLayer L; LayerSetAscent L N;", false, "Invalid Paramater Type"},
    {"undefined layer", "LayerSetAscent Nope 5;", false, "Invalid Paramater Type"},
    {"draw mode 2", "CreateLayer L; LayerSetDrawMode L 2;", false, "Invalid Paramater Type"},
    {"draw mode 1", "CreateLayer L; LayerSetDrawMode L 1;", true, ""},
    {"three colour numbers", "CreateLayer L; LayerSetColorMult L (1, 1, 1);", false, "Invalid Paramater Type"},
    {"colour number overflowing an int", "CreateLayer L; LayerSetColorMult L (1, 1, 1, 99999999999);", false,
     "Invalid Paramater Type"},
    {"image map without image", "CreateLayer L; LayerSetImageMap L ('a') ((0 0 1 1));", false, "Layer image not set"},
    {"image missing", "CreateLayer L; LayerSetImage L missing.png;", false, "Failed to Load Image"},
    {"image name with a control character", "CreateLayer L; LayerSetImage L 'gl\x01yphs.png';", false,
     "Image Name \"gl\\x01yphs.png\" Names Nothing: it holds a control character"},
    {"image name with a NUL", std::string("CreateLayer L; LayerSetImage L 'gl\0yphs.png';", 45), false,
     "Image Name \"gl\\x00yphs.png\" Names Nothing: it holds a NUL character"},
    {"image name leading outside", "CreateLayer L; LayerSetImage L '../../../../../../../../../../outside/evil.png';", false,
     "Names Nothing: it leads outside the game's folders"},
    {"absolute image name", "CreateLayer L; LayerSetImage L '/outside/evil.png';", false,
     "Names Nothing: it leads outside the game's folders"},
    {"image name climbing within the folders", "CreateLayer L; LayerSetImage L '../fonts/glyphs.png';", true, ""},
    {"rectangle to the right edge", "LayerSetImageMap Main ('a') ((60 0 4 32));", true, ""},
    {"rectangle one past the right edge", "LayerSetImageMap Main ('a') ((60 0 5 32));", false,
     "Image rectangle out of bounds"},
    {"negative rectangle origin", "LayerSetImageMap Main ('a') ((-1 0 1 1));", false, "Image rectangle out of bounds"},
    {"rectangle overflowing an int", "LayerSetImageMap Main ('a') ((1 0 2147483647 1));", false,
     "Image rectangle out of bounds"},
    {"lists of different lengths", "LayerSetCharWidths Main ('a' 'b') (1);", false, "List Size Mismatch"},
    {"two-character string", "LayerSetCharWidths Main ('a' 'bc' 'd') (1 2 3);", false, "Invalid Paramater Type"},
    {"offset of three integers", "LayerSetCharOffsets Main ('a') ((1 2 3));", false, "Invalid Paramater Type"},
    {"unterminated list", "SetCharMap (a (b);", false, "Unterminated List"},
    {"layer already exists goes on", "CreateLayer Main; SetDefaultPointSize 3;", true, "Layer Already Exists"},
    {"kerning without a page", "LayerSetKerningPairs Main ('ab') (3);", true, ""},
    {"kerning pair of three characters", "LayerSetCharWidths Main ('a') (1); LayerSetKerningPairs Main ('abc') (1);", false,
     "Invalid Paramater Type"},
    {"span list with a short rectangle", "CreateHorzSpanRectList R (0 0 1) (1 2);", false, "Invalid Paramater Type"},
};

TEST_F(FontDataTest, DescriptorCases)
{
    for (const DescriptorCase& c : kCases) {
        // Names the case in a failure message, since the checks below sit on the same lines for
        // the whole table.
        SCOPED_TRACE(c.what);
        // Cases that make their own layer call it L and get no prefix. The one that creates Main
        // itself does get it, which is what makes its layer a duplicate.
        const bool withLayer = c.text.find("Main") != std::string::npos;
        bool result = false;
        auto font = Load((withLayer ? kLayer : std::string()) + c.text, &result);
        EXPECT_EQ(result, c.loads);
        EXPECT_EQ(font->mInitialized, c.loads);
        // An empty lastError demands that there are no reports at all, not just that the last one
        // is blank.
        if (*c.lastError)
            EXPECT_NE(LastMessage(*font).find(c.lastError), std::string::npos) << LastMessage(*font);
        else
            EXPECT_TRUE(font->mErrorReports.empty()) << LastMessage(*font);
    }
}

TEST_F(FontDataTest, LoadReportsFailureAndASecondLoadChangesNothing)
{
    bool result = true;
    auto font = Load("", &result);
    EXPECT_TRUE(result);
    // The same file has just loaded without trouble, so the refusal comes from the font being
    // loaded already and not from the content.
    EXPECT_FALSE(font->Load(nullptr, (mFolder / "font.txt").string()));

    auto unopened = std::make_unique<TestFontData>();
    // A file that cannot be opened leaves no report; the return value is the only sign of it.
    EXPECT_FALSE(unopened->Load(nullptr, (mFolder / "absent.txt").string()));
    EXPECT_TRUE(unopened->mErrorReports.empty());
}

TEST_F(FontDataTest, ErrorTextNamesFileLineAndCommand)
{
    auto font = Load("SetDefaultPointSize 1;\n\nLayerSetAscent\n  Nope 5;");
    // The failed layer lookup reports first, then the command reports its bad parameter.
    ASSERT_EQ(font->mErrorReports.size(), 2u);
    const std::string path = (mFolder / "font.txt").string();
    EXPECT_EQ(font->mErrorReports[0],
              "Font Descriptor Error in " + path + "\r\nUndefined Layer on Line 3:\r\n\r\nLayerSetAscent\nNope 5");
    EXPECT_NE(font->mErrorReports[1].find("Invalid Paramater Type on Line 3"), std::string::npos);
}

TEST_F(FontDataTest, DefinitionsAreCopiedWhenDefined)
{
    // L takes the value A has at that moment, so giving A the value 7 afterwards leaves L as ("x
    // y", 2). B is defined last and therefore gets 7, not the name A.
    auto font = Load("Define A 'x y'; Define L (A, 2); Define A 7; Define B A;");
    ASSERT_TRUE(font->mInitialized);
    std::wstring text;
    // Looked up in lower case although it was defined as A: names ignore case.
    ASSERT_TRUE(font->ResolveString(font->LookupDefine(L"a"), text));
    EXPECT_EQ(text, L"7");
    std::vector<std::wstring> list;
    ASSERT_TRUE(font->ResolveStringList(font->LookupDefine(L"L"), list));
    EXPECT_EQ(list, (std::vector<std::wstring>{L"x y", L"2"}));
    // The cast is unchecked, so it is only valid because B was defined as a single value and not a
    // list.
    EXPECT_EQ(static_cast<Kiln::SingleDataElementW*>(font->LookupDefine(L"B"))->mString, L"7");
}

TEST_F(FontDataTest, QuotedDefinitionKeepsQuotesUntilUsedAsText)
{
    auto font = Load("Define F 'glyphs.png'; CreateLayer L; LayerSetImage L F;");
    ASSERT_TRUE(font->mInitialized);
    // The stored element still has its quotes, which mark it as text; they come off when a command
    // uses it as an image name, as the path below shows.
    EXPECT_EQ(static_cast<Kiln::SingleDataElementW*>(font->LookupDefine(L"F"))->mString, L"'glyphs.png'");
    EXPECT_EQ(font->mLastImagePath, (mFolder / "glyphs.png").string());
}

TEST_F(FontDataTest, LayersShareImagesAndStoreCharacters)
{
    // Main names the image in quotes and Shadow without them; both must lead to the same file. The
    // copy is made last, so it takes everything set on Main before it.
    auto font = Load(kLayer + "CreateLayer Shadow; LayerSetImage Shadow glyphs.png;"
                              "LayerSetColorMult Main (1, 0.5, 0, 1); LayerSetCharOffsets Main ('a') ((0 3));"
                              "LayerSetImageMap Main ('a' 'b') ((0 0 8 10) (8 0 8 12));"
                              "LayerSetCharWidths Main ('a' 'b') (9 10); LayerSetCharOrders Main ('b') (-2);"
                              "LayerSetKerningPairs Main ('ab' 'zb' 'ba') (300 5 -1);"
                              "LayerSetOffset Main (1 -2); LayerPointRange Main 10 20;"
                              "LayerRequireTags Main ('bold', 'italic'); CreateLayerFrom Copy Main;");
    ASSERT_TRUE(font->mInitialized) << LastMessage(*font);
    EXPECT_EQ(font->mImageRequests, 1);
    // Layers stay in the order of their creation: Main, Shadow, Copy. The indexes below rely on
    // it.
    ASSERT_EQ(font->mFontLayerList.size(), 3u);
    const Kiln::FontLayer& main = *font->mFontLayerList[0];
    EXPECT_EQ(main.mImage, font->mFontLayerList[1]->mImage);
    // Colour parts are scaled by 255 and cut off, so 0.5 gives 127.5 and then 127.
    EXPECT_EQ(main.mColorMult, Kiln::Color(255, 127, 0, 255));
    EXPECT_EQ(main.mDefaultHeight, 13); // offset 3 + height 10 beats 12
    const Kiln::CharData* a = main.GetCharData(L'a');
    ASSERT_NE(a, nullptr);
    // The advance of 9 comes from LayerSetCharWidths and is separate from the 8 pixel wide image
    // rectangle checked next.
    EXPECT_EQ(a->mWidth, 9);
    EXPECT_EQ(a->mImageRectWidth, 8);
    // Kerning is narrowed to a signed byte: 300 wraps round to 44, while -1 further down is kept.
    EXPECT_EQ(a->mKerningMap.at(L'b'), 300 - 256);
    EXPECT_EQ(main.GetCharData(L'b')->mOrder, -2);
    EXPECT_EQ(main.GetCharData(L'b')->mKerningMap.at(L'a'), -1);
    // 0x100 is the first character of page 1, which no command filled, so there is no record to
    // return.
    EXPECT_EQ(main.GetCharData(0x100), nullptr);
    EXPECT_EQ(main.mOffsetX, 1);
    EXPECT_EQ(main.mOffsetY, -2);
    EXPECT_EQ(main.mMaxPointSize, 20);
    // Tags are stored in upper case however the descriptor spells them.
    EXPECT_EQ(main.mRequiredTags, (std::vector<std::wstring>{L"BOLD", L"ITALIC"}));

    // Map keys are upper case too, so the layer written as Copy is found under COPY.
    const Kiln::FontLayer& copy = *font->mFontLayerMap.at(L"COPY");
    // The copy has character records of its own with equal contents, so a change to one layer does
    // not reach the other. The image is shared.
    ASSERT_NE(copy.GetCharData(L'a'), main.GetCharData(L'a'));
    EXPECT_EQ(copy.GetCharData(L'a')->mKerningMap, a->mKerningMap);
    EXPECT_EQ(copy.mImage, main.mImage);
}

TEST_F(FontDataTest, KerningPairWithoutPageSkipsOnlyThatPair)
{
    // Page 1 holds no glyphs, so the pair starting there is skipped.
    auto font = LoadUtf16(kLayer + "LayerSetCharWidths Main ('a') (1);"
                                   "LayerSetKerningPairs Main ('\\u0100q' 'ab') (4 7);");
    ASSERT_TRUE(font->mInitialized) << LastMessage(*font);
    const Kiln::FontLayer& main = *font->mFontLayerList[0];
    // The value is 7 and not 4: skipping the first pair must also skip its number, or the later
    // pairs would take the wrong ones.
    EXPECT_EQ(main.GetCharData(L'a')->mKerningMap.at(L'b'), 7);
    // Skipping must not create the page as a side effect.
    EXPECT_EQ(main.GetCharData(0x100), nullptr);
}

TEST_F(FontDataTest, CharMapUsesLowBytes)
{
    // The two lists are matched by position, and either one may be given through a definition, as
    // X is here.
    auto font = Load("SetCharMap ('a', 'b') ('c', 'd'); Define X ('x'); SetCharMap X ('y');");
    ASSERT_TRUE(font->mInitialized) << LastMessage(*font);
    EXPECT_EQ(font->mCharMap['a'], 'c');
    EXPECT_EQ(font->mCharMap['b'], 'd');
    EXPECT_EQ(font->mCharMap['x'], 'y');
    // Characters that no command mentions map to themselves.
    EXPECT_EQ(font->mCharMap['e'], 'e');
}

TEST_F(FontDataTest, HorizontalSpansAdvanceByTheWidths)
{
    // The rectangle gives the start, and each width moves x along: the first span is at 5 with
    // width 2, the next at 5 + 2 = 7 with width 3. The 0 in the width place is replaced, while y
    // and height carry over. No widths give an empty list, not an error.
    auto font = Load("CreateHorzSpanRectList R (5 1 0 9) (2 3); CreateHorzSpanRectList E (0 0 0 0) ();");
    ASSERT_TRUE(font->mInitialized) << LastMessage(*font);
    EXPECT_EQ(font->ValueToText(font->LookupDefine(L"R")), L"((5, 1, 2, 9), (7, 1, 3, 9))");
    EXPECT_EQ(font->ValueToText(font->LookupDefine(L"E")), L"()");
}

TEST_F(FontDataTest, ChainedDefinitionsStopAtTheSizeCap)
{
    // Each definition doubles the one before: 2^40 elements if nothing stopped it.
    std::string text = "Define D0 (1 2);\n";
    // Uses are replaced by copies of the value, so forty short lines would be enough to exhaust
    // memory if the load did not stop on the way.
    for (int i = 1; i <= 40; ++i)
        text += "Define D" + std::to_string(i) + " (D" + std::to_string(i - 1) + " D" + std::to_string(i - 1) + ");\n";
    auto font = Load(text);
    EXPECT_FALSE(font->mInitialized);
    EXPECT_NE(LastMessage(*font).find("Descriptor Too Large"), std::string::npos) << LastMessage(*font);
}

TEST_F(FontDataTest, ChainedDefinitionsStopAtTheDepthCap)
{
    std::string text = "Define D0 1;\n";
    // Each definition wraps the one before in one more list, which adds depth but hardly any
    // elements, so this meets the depth limit and not the size limit.
    for (int i = 1; i <= 100; ++i)
        text += "Define D" + std::to_string(i) + " (D" + std::to_string(i - 1) + ");\n";
    auto font = Load(text);
    EXPECT_FALSE(font->mInitialized);
    EXPECT_NE(LastMessage(*font).find("Definitions Nested Too Deeply"), std::string::npos) << LastMessage(*font);
    // Definitions accepted before the refusal remain. Finding D60 shows that sixty levels are
    // still allowed.
    EXPECT_NE(font->LookupDefine(L"D60"), nullptr);
}

TEST_F(FontDataTest, ManyUsesOfALargeDefinitionAreRefusedBeforeCopying)
{
    // One definition just under the cap, used twice in one parameter.
    std::string text = "Define D0 (1 2 3 4);\n";
    // Four numbers doubled fifteen times make 4 * 2^15 = 131072 values in D15, and the command
    // below asks for twice that.
    for (int i = 1; i <= 15; ++i)
        text += "Define D" + std::to_string(i) + " (D" + std::to_string(i - 1) + " D" + std::to_string(i - 1) + ");\n";
    text += "CreateLayer L; LayerSetCharWidths L ('a') (D15 D15);";
    auto font = Load(text);
    EXPECT_FALSE(font->mInitialized);
    ASSERT_EQ(font->mErrorReports.size(), 2u);
    // The size message is the first of the two reports here; the second is the general one from
    // the command.
    EXPECT_NE(font->mErrorReports[0].find("Descriptor Too Large"), std::string::npos) << font->mErrorReports[0];
}

TEST_F(FontDataTest, CopiedLayersStopAtTheRecordCap)
{
    // A layer of 64 pages; every copy repeats them.
    auto font = std::make_unique<TestFontData>();
    // The list owns the layer and the map only points to it, so both need an entry. The key is
    // upper case because that is how names are looked up.
    font->mFontLayerList.emplace_back(std::make_unique<Kiln::FontLayer>(font.get()));
    font->mFontLayerMap[L"MAIN"] = font->mFontLayerList.back().get();
    Kiln::ListDataElement command;
    auto word = [&](const std::wstring& w) { command.Append(std::make_unique<Kiln::SingleDataElementW>(w)); };
    // Shifting by 8 sets the first character of each page, 0x0000, 0x0100 and so on up to 0x3F00,
    // so a single call per page is enough to create it.
    for (int page = 0; page < 64; ++page)
        font->mFontLayerList[0]->SetCharData(static_cast<std::uint16_t>(page << 8));
    bool failed = false;
    for (int i = 0; i < 200 && !failed; ++i) {
        // The command object is reused, so the words of the previous round must go first.
        command.Clear();
        word(L"CreateLayerFrom");
        word(L"C" + std::to_wstring(i));
        word(L"Main");
        failed = !font->HandleCommand(command);
    }
    // Makes sure the loop ended by a refusal and not by running out of rounds.
    EXPECT_TRUE(failed);
    EXPECT_NE(LastMessage(*font).find("Font Too Large"), std::string::npos);
    EXPECT_LT(font->mFontLayerList.size(), 200u);
}

// ---------------------------------------------------------------------------
// Width files

TEST_F(FontDataTest, AWidthFileLaysTheGlyphsSideBySide)
{
    const std::string path = (mFolder / "widths.txt").string();
    // The two leading numbers are the width of the space and the ascent; after them come pairs of
    // a character and its width. The mix of line ends, a tab and a leading space shows that any of
    // these separates the entries.
    std::ofstream(path, std::ios::binary) << "5 12\r\nA 3\n B\t4\nc 2\n";
    auto image = std::make_shared<SizedImage>(20, 16);
    Kiln::FontData font;
    EXPECT_TRUE(font.LoadWidthFile(image, path));
    EXPECT_TRUE(font.mInitialized);
    // A second load is refused and must not add another layer, as the next check confirms.
    EXPECT_FALSE(font.LoadWidthFile(image, path));
    ASSERT_EQ(font.mFontLayerList.size(), 1u);
    Kiln::FontLayer& layer = *font.mFontLayerList[0];
    // The single layer is registered under the empty name.
    EXPECT_EQ(font.mFontLayerMap.at(L""), &layer);
    EXPECT_EQ(layer.mImage, image);
    EXPECT_EQ(layer.mAscent, 12);
    EXPECT_EQ(layer.mDefaultHeight, 16);
    EXPECT_EQ(font.mSourceFile, path);

    struct Glyph {
        char ch;
        int x, width;
    };
    // Each x is the sum of the widths before it: 0, then 3, then 3 + 4 = 7. The height is that of
    // the whole image.
    for (const Glyph& g : {Glyph{'A', 0, 3}, Glyph{'B', 3, 4}, Glyph{'c', 7, 2}}) {
        const Kiln::CharData* record = layer.GetCharData(static_cast<std::uint8_t>(g.ch));
        EXPECT_EQ(record->mImageRectX, g.x) << g.ch;
        EXPECT_EQ(record->mImageRectY, 0) << g.ch;
        EXPECT_EQ(record->mImageRectWidth, g.width) << g.ch;
        EXPECT_EQ(record->mImageRectHeight, 16) << g.ch;
        EXPECT_EQ(record->mWidth, g.width) << g.ch;
    }
    // The space only advances; it takes no room in the image, which is why 'A' starts at x = 0.
    const Kiln::CharData* space = layer.GetCharData(' ');
    EXPECT_EQ(space->mWidth, 5);
    EXPECT_EQ(space->mImageRectWidth, 0);

    // Letters of one case stand in for the missing other case.
    EXPECT_EQ(font.mCharMap['a'], 'A');
    EXPECT_EQ(font.mCharMap['b'], 'B');
    EXPECT_EQ(font.mCharMap['C'], 'c');
    // A letter that is in the file stays itself, and one missing in both cases, like 'd', does
    // too.
    EXPECT_EQ(font.mCharMap['A'], 'A');
    EXPECT_EQ(font.mCharMap['d'], 'd');
}

TEST_F(FontDataTest, WidthFilesThatEndEarlyOrBreakOff)
{
    struct Case {
        const char* text;
        // Expected both as the return value and as mInitialized.
        bool initialised;
        int widthOfB;
    };
    // The two leading numbers decide success. Trouble after them only ends the list, and the
    // characters read so far are kept.
    const Case cases[] = {
        {"5 12 A 3 B 4", true, 4},
        {"5 12 A 3 B", true, 0},             // the last character has no width
        {"5 12 A 3 B x C 4", true, 0},       // a width that is no number ends the list
        {"5 12 A 3 B 99999999999", true, 0}, // nor is one too large
        {"5 12", true, 0},
        {"5", false, 0},
        {"x 12 A 3", false, 0},
        {"", false, 0},
    };
    auto image = std::make_shared<SizedImage>(20, 16);
    for (const Case& c : cases) {
        const std::string path = (mFolder / "widths.txt").string();
        std::ofstream(path, std::ios::binary) << c.text;
        Kiln::FontData font;
        EXPECT_EQ(font.LoadWidthFile(image, path), c.initialised) << c.text;
        EXPECT_EQ(font.mInitialized, c.initialised) << c.text;
        // The layer is made before the numbers are read, so it exists after a failed load as well.
        ASSERT_EQ(font.mFontLayerList.size(), 1u);
        if (!c.initialised)
            continue;
        // B and C are on the same page as the space, so even "5 12" alone leaves them records to
        // read, with width 0.
        EXPECT_EQ(font.mFontLayerList[0]->GetCharData('B')->mWidth, c.widthOfB) << c.text;
        EXPECT_EQ(font.mFontLayerList[0]->GetCharData('C')->mWidth, 0) << c.text;
    }

    // A missing file: the layer is made, nothing else.
    Kiln::FontData missing;
    EXPECT_FALSE(missing.LoadWidthFile(image, (mFolder / "none.txt").string()));
    EXPECT_FALSE(missing.mInitialized);
    EXPECT_EQ(missing.mFontLayerList.size(), 1u);
}

} // namespace

} // namespace font_data_test
