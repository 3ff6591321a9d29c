// Players' names past ASCII in the sample: its text and button fonts, read
// from the built archive, give every letter the name field takes and the
// player list folds (ASCII, Latin-1, the Cyrillic of page 4) a glyph of its
// own, which no letter of another capital shares; and a play makes players
// of Latin-1 and Cyrillic names and reads their greetings and the list's
// lines off the screen, glyph by glyph.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/util/Strings.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/FontData.h"
#include "framework/graphics/image/ImageLoader.h"
#include "support/game/product/play_fixture.h"

namespace player_names_play_test {

namespace {

using namespace product_play;
namespace fs = std::filesystem;

// The letters a player's name may hold that the list tells apart only by
// their capitals: ASCII, Latin-1 (with the capital of y diaeresis, which
// lies on page 1) and the Cyrillic of page 4 (with ghe upturn).
std::vector<wchar_t> NameLetters()
{
    std::vector<wchar_t> letters;
    const auto add = [&](wchar_t from, wchar_t to) {
        for (wchar_t c = from; c <= to; ++c)
            letters.push_back(c);
    };
    add(L'A', L'Z');
    add(L'a', L'z');
    letters.insert(letters.end(), {L'\u00AA', L'\u00B5', L'\u00BA'});
    add(L'\u00C0', L'\u00D6');
    add(L'\u00D8', L'\u00F6');
    add(L'\u00F8', L'\u00FF');
    letters.push_back(L'\u0178');
    add(L'\u0400', L'\u045F');
    letters.insert(letters.end(), {L'\u0490', L'\u0491'});
    return letters;
}

std::string Code(wchar_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

wchar_t CapitalOf(wchar_t c)
{
    const wchar_t upper = Kiln::WStringToUpper(std::wstring(1, c))[0];
    return upper == L'\u0491' ? L'\u0490' : upper;
}

// A glyph's drawing: which pixels of its cell differ from the cell's
// corner (nothing in the text font, the face in the buttons').
struct Drawing {
    int width = 0, height = 0;
    std::vector<bool> ink;
    bool operator==(const Drawing&) const = default;
    bool blank() const { return std::find(ink.begin(), ink.end(), true) == ink.end(); }
};

// A font of the built sample, its descriptor run over the sample's data
// archive; the picture of its layer is kept to read the glyphs from.
class SampleFont : public Kiln::FontData {
public:
    explicit SampleFont(const std::string& name)
    {
        mShowErrors = false;
        Load(nullptr, "data/fonts/" + name + ".txt");
    }
    const Kiln::FontLayer* layer() const { return mFontLayerList.empty() ? nullptr : mFontLayerList.front().get(); }
    const Kiln::CharData* record(wchar_t c) const
    {
        return layer() ? layer()->GetCharData(static_cast<std::uint16_t>(c)) : nullptr;
    }
    Drawing drawing(wchar_t c) const
    {
        Drawing d;
        const Kiln::CharData* r = record(c);
        if (!r || !picture_)
            return d;
        d.width = r->mImageRectWidth;
        d.height = r->mImageRectHeight;
        const std::uint32_t* bits = picture_->Bits();
        const std::uint32_t corner = bits[r->mImageRectY * picture_->mWidth + r->mImageRectX];
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                d.ink.push_back(bits[(r->mImageRectY + y) * picture_->mWidth + r->mImageRectX + x] != corner);
        return d;
    }

protected:
    std::shared_ptr<Kiln::Image> FindImage(const std::string& path) override
    {
        picture_ = ImageLib::LoadImageFile(path, false);
        if (!picture_)
            return nullptr;
        auto image = std::make_shared<Kiln::MemoryImage>(nullptr);
        image->Create(picture_->mWidth, picture_->mHeight);
        return image;
    }

private:
    std::unique_ptr<ImageLib::Image> picture_;
};

class SampleArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archives_.MountArchive((fs::path(ORVELLE_SAMPLE_DIR) / "packages" / "data.pak").string()));
    }
    void TearDown() override { Kiln::SetSharedPakInterface(before_); }

private:
    PakInterface archives_;
    PakInterface* before_ = Kiln::SetSharedPakInterface(&archives_);
};

using SampleFonts = SampleArchive;

TEST_F(SampleFonts, EveryLetterOfANameHasAGlyphOfItsOwn)
{
    const std::vector<wchar_t> letters = NameLetters();
    for (const char* name : {"sample", "button", "button_active", "button_disabled"}) {
        SCOPED_TRACE(name);
        const SampleFont font(name);
        ASSERT_TRUE(font.mInitialized) << (font.mErrorReports.empty() ? "" : font.mErrorReports.front());
        ASSERT_NE(font.layer(), nullptr);
        std::vector<Drawing> drawings;
        for (wchar_t c : letters) {
            SCOPED_TRACE(Code(c));
            // A letter of a page the font lacks would be drawn as page 0's
            // entry of its low byte.
            const Kiln::CharData* r = font.record(c);
            ASSERT_NE(r, nullptr) << "no page for the letter";
            EXPECT_GT(r->mWidth, 0);
            drawings.push_back(font.drawing(c));
            EXPECT_GT(drawings.back().width, 0);
            EXPECT_FALSE(drawings.back().blank()) << "the letter draws nothing";
        }
        // Letters of two capitals are drawn apart within their alphabet (a
        // Cyrillic capital may take the shape of a Latin one).
        for (std::size_t i = 0; i < letters.size(); ++i)
            for (std::size_t j = i + 1; j < letters.size(); ++j) {
                const bool cyrillic = letters[i] >= L'\u0400';
                if (cyrillic != (letters[j] >= L'\u0400') || CapitalOf(letters[i]) == CapitalOf(letters[j]))
                    continue;
                EXPECT_FALSE(drawings[i] == drawings[j]) << Code(letters[i]) << " and " << Code(letters[j]) << " look alike";
            }
    }
}

// The menu's log-off button, whose caption greets the player, and the
// player list (600 x 300, centred): its name lines of 36 every 44 from y 40
// (x 140, 320 wide) and its ok and new buttons' middles.
constexpr int logoff_x = 512, logoff_y = 640;
constexpr int list_left = (1024 - 600) / 2, list_top = (768 - 300) / 2;
constexpr int list_ok_x = list_left + 96, list_new_x = list_left + 252, list_buttons_y = list_top + 260;
constexpr int exit_x = 512, exit_y = 570;

Input Type(std::u16string text)
{
    return [text](Display& d, platform::hwnd w) {
        for (int i = 0; i < 16; ++i)
            key(d, w, platform::VK_BACK);
        d.post(display_event::typed(w, text));
    };
}

// The pixels of the frame's rectangle that differ from its corner, row by
// row.
std::vector<std::array<int, 2>> Marks(const PlayRun& run, const std::string& name, int left, int top, int width, int height)
{
    const std::uint32_t ground = pixel(run, name, left, top);
    std::vector<std::array<int, 2>> marks;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            const std::uint32_t c = pixel(run, name, x, y);
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(channel(c, shift) - channel(ground, shift)) <= 24;
            if (!near)
                marks.push_back({x, y});
        }
    return marks;
}

// Whether the frame shows the text in the sample's font within the
// rectangle, pixel for pixel: the marks are those of the text's glyphs
// side by side (a space's width apart), wherever the text begins. A letter
// the font draws nothing for reads as nothing.
::testing::AssertionResult Reads(const PlayRun& run, const std::string& name, const SampleFont& font, int left, int top,
                                 int width, int height, const std::wstring& text)
{
    std::vector<std::array<int, 2>> expected;
    int pen = 0;
    for (wchar_t c : text) {
        const Drawing d = font.drawing(c);
        if (c != L' ' && d.blank())
            return ::testing::AssertionFailure() << "the font draws nothing for " << Code(c);
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                if (d.ink[std::size_t(y * d.width + x)])
                    expected.push_back({pen + x, y});
        const Kiln::CharData* r = font.record(c);
        pen += r ? r->mWidth : 0;
    }
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a[1] != b[1] ? a[1] < b[1] : a[0] < b[0]; });
    const std::vector<std::array<int, 2>> seen = Marks(run, name, left, top, width, height);
    if (expected.empty() || seen.size() != expected.size())
        return ::testing::AssertionFailure()
               << name << ": " << seen.size() << " marks where the text has " << expected.size();
    const auto origin = [](const std::vector<std::array<int, 2>>& points) {
        std::array<int, 2> o{INT_MAX, INT_MAX};
        for (const auto& p : points)
            o = {std::min(o[0], p[0]), std::min(o[1], p[1])};
        return o;
    };
    const auto e = origin(expected), s = origin(seen);
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (seen[i][0] - s[0] != expected[i][0] - e[0] || seen[i][1] - s[1] != expected[i][1] - e[1])
            return ::testing::AssertionFailure() << name << ": the text differs at " << seen[i][0] << "," << seen[i][1];
    return ::testing::AssertionSuccess();
}

class PlayerNamesPlay : public SamplePlay {
protected:
    void SetUp() override
    {
        SamplePlay::SetUp();
        previous_user_ = platform::set_user_name_hook([] { return std::string("operator"); });
    }
    void TearDown() override
    {
        platform::set_user_name_hook(previous_user_);
        SamplePlay::TearDown();
    }

private:
    platform::user_name_hook previous_user_;
};

// Three players made one after another, the second and third from the
// player list: a Latin-1 name, the same name without its accented letter
// (which looks different, so it is a name of its own) and a Cyrillic one.
// Each is greeted by the log-off button in capitals, and the list shows
// the three lines in the order of their code units.
TEST_F(PlayerNamesPlay, LatinOneAndCyrillicNamesAreGreetedAndListedAsTyped)
{
    const Input logoff = Click(logoff_x, logoff_y);
    const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 600, Type(u"\u00E9mile")},
        {nullptr, nullptr, 300, ClickNewPlayerOk()},
        {"greeted_emile", clickable_screen("MainMenu"), 600, logoff},
        {nullptr, clickable_screen("SelectPlayerScreen"), 600, Click(list_new_x, list_buttons_y)},
        {nullptr, clickable_screen("NewPlayerScreen"), 600, Type(u"mile")},
        {nullptr, nullptr, 300, ClickNewPlayerOk()},
        {"greeted_mile", clickable_screen("MainMenu"), 600, logoff},
        {nullptr, clickable_screen("SelectPlayerScreen"), 600, Click(list_new_x, list_buttons_y)},
        {nullptr, clickable_screen("NewPlayerScreen"), 600, Type(u"\u0430\u043D\u043D\u0430")},
        {nullptr, nullptr, 300, ClickNewPlayerOk()},
        {"greeted_anna", clickable_screen("MainMenu"), 600, logoff},
        {"list", clickable_screen("SelectPlayerScreen"), 600, Click(list_ok_x, list_buttons_y)},
        {"menu", clickable_screen("MainMenu"), 600, Click(exit_x, exit_y)},
    };
    PlayRun run;
    run.steps = &steps;
    run.give_up_ms = 60000;
    ASSERT_EQ(Play(run, "orvelle"), ov::exit_normal);
    ASSERT_FALSE(run.gave_up) << "stopped before step " << run.next_step;
    for (const char* name : {"greeted_emile", "greeted_mile", "greeted_anna", "list"})
        EXPECT_TRUE(run.seen.count(name)) << name;

    PakInterface archives;
    PakInterface* const before = Kiln::SetSharedPakInterface(&archives);
    ASSERT_TRUE(archives.MountArchive((fs::path(ORVELLE_SAMPLE_DIR) / "packages" / "data.pak").string()));
    const SampleFont font("sample");
    ASSERT_TRUE(font.mInitialized);
    Kiln::SetSharedPakInterface(before);
    // The greeting, centred on the button below the menu's buttons.
    const auto greeting = [&](const char* name, const std::wstring& text) {
        return Reads(run, name, font, 300, 620, 424, 40, text);
    };
    EXPECT_TRUE(greeting("greeted_emile", L"NOT \u00C9MILE? LOG OFF"));
    EXPECT_TRUE(greeting("greeted_mile", L"NOT MILE? LOG OFF"));
    EXPECT_TRUE(greeting("greeted_anna", L"NOT \u0410\u041D\u041D\u0410? LOG OFF"));
    const std::wstring lines[] = {L"MILE", L"\u00C9MILE", L"\u0410\u041D\u041D\u0410"};
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(Reads(run, "list", font, list_left + 140, list_top + 40 + 44 * n, 320, 36, lines[n])) << n;
    EXPECT_TRUE(Marks(run, "list", list_left + 140, list_top + 40 + 44 * 3, 320, 36).empty()) << "a fourth line";
}

} // namespace

} // namespace player_names_play_test
