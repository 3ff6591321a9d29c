// Text spots over content texts: escapes, wrapping at any width with and
// without broken words, paragraph offsets, alignments and letter counts
// never fault, and the lines hold the text in order, less the breaks and
// the blanks lines wrapped at.
//
// Input: a flags byte (break words, align, block alignments), a signed
// 16-bit width, visible and fading letter counts (signed bytes), then the
// text in the ANSI code page.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "talvo/Text.h"

namespace fuzz_text_spot {
namespace {

// Letters of differing widths, with kerning pairs that narrow them.
class FuzzFont : public Kiln::Font {
public:
    FuzzFont()
    {
        mAscent = 10;
        mHeight = 13;
        mLineSpacingOffset = 2;
    }
    int StringWidth(const std::wstring& text) override
    {
        int total = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
            total += i == 0 ? CharWidth(text[i]) : CharWidthKern(text[i], text[i - 1]);
        return total;
    }
    int CharWidth(wchar_t ch) override { return static_cast<int>(static_cast<std::uint32_t>(ch) % 13); }
    int CharWidthKern(wchar_t ch, wchar_t previous) override { return CharWidth(ch) - (previous == ch ? 1 : 0); }
    std::unique_ptr<Font> Duplicate() override { return std::make_unique<FuzzFont>(*this); }
};

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_text_spot)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_text_spot)(const std::uint8_t* data, std::size_t size)
{
    if (size < 5 || size > 4096)
        return 0;
    const std::uint8_t flags = data[0];
    const int width = static_cast<std::int16_t>(data[1] | data[2] << 8);
    const int visible = static_cast<std::int8_t>(data[3]);
    const int fading = static_cast<std::int8_t>(data[4]);
    const std::wstring text = talvo::to_wstring(std::string(reinterpret_cast<const char*>(data + 5), size - 5));

    talvo::kiln::TextSpot spot;
    spot.set_font(std::make_shared<FuzzFont>());
    spot.set_break_words(flags & 1);
    spot.set_align(flags >> 1 & 3);
    spot.set_rect_alignment_hor(flags >> 3 & 3);
    spot.set_rect_alignment_ver(flags >> 5 & 3);
    spot.set_paragraph_offset({flags & 0x40 ? 7 : 0, flags & 0x80 ? 5 : 0});
    spot.set_rect(3, 4, 3 + width, 400);
    spot.set_text(text);

    // The lines keep the stored text's order: each is found after the last.
    const std::wstring& stored = spot.text();
    std::size_t from = 0;
    std::size_t kept = 0;
    const int count = spot.line_count();
    for (int i = 0; i < count; ++i) {
        const std::wstring line = spot.line_text(static_cast<unsigned>(i));
        const std::size_t at = stored.find(line, from);
        if (at == std::wstring::npos)
            std::abort();
        from = at + line.size();
        kept += line.size();
    }
    if (kept > stored.size())
        std::abort();
    if (!spot.line_text(static_cast<unsigned>(count)).empty())
        std::abort();

    spot.set_visible_chars(visible);
    spot.set_fading_chars(fading, 0.5f);
    auto picture = std::make_shared<Kiln::MemoryImage>();
    picture->Create(8, 8);
    {
        Kiln::ImageGraphics g(picture.get());
        g.TranslateF(1.5f, -2.5f);
        spot.draw(&g);
    }
    spot.text_dimensions();
    spot.fit_to_text();
    return 0;
}

} // namespace fuzz_text_spot
