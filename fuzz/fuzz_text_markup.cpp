// Marked-up content texts: the first bytes choose the wrapping width, the
// line alignment and the line offset, the rest is code-page text laid out
// with two fonts (one that widens pairs) and images found by name.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/Font.h"
#include "framework/graphics/Image.h"
#include "fuzz_entry.h"
#include "studio/kiln_gui/controls/TextMarkup.h"
#include "talvo/Text.h"

namespace fuzz_text_markup {
namespace {

class FuzzFont : public Kiln::Font {
public:
    FuzzFont(int height, int ascent, int pair_extra) : pair_extra_(pair_extra)
    {
        mHeight = height;
        mAscent = ascent;
    }
    int StringWidth(const std::wstring& text) override
    {
        int width = 0;
        for (wchar_t c : text)
            width += 3 + static_cast<int>(c % 11);
        if (!text.empty())
            width += pair_extra_ * static_cast<int>(text.size() - 1);
        return width;
    }
    void DrawString(Kiln::Graphics&, int, int, const std::wstring&, const Kiln::Color&, const Kiln::IntRect&) override {}
    std::unique_ptr<Font> Duplicate() override { return std::make_unique<FuzzFont>(*this); }

private:
    int pair_extra_;
};

class FuzzImage : public Kiln::Image {
public:
    FuzzImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
};

struct Fonts : talvo::kiln::TextMarkup::FontLoader {
    std::shared_ptr<Kiln::Font> load(const std::string& name) override
    {
        if (name == "big")
            return std::make_shared<FuzzFont>(30, 24, 0);
        if (name == "kern")
            return std::make_shared<FuzzFont>(12, 9, 4);
        return nullptr;
    }
};

struct Images : talvo::kiln::TextMarkup::ImageLoader {
    std::shared_ptr<Kiln::Image> load(const std::string& name) override
    {
        if (name.empty() || name.size() > 3)
            return nullptr;
        return std::make_shared<FuzzImage>(static_cast<int>(name[0] & 0x3F), static_cast<int>(name.back() & 0x3F));
    }
};

} // namespace

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_text_markup)(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    talvo::kiln::TextMarkup markup;
    markup.set_font(std::make_shared<FuzzFont>(20, 15, 0));
    markup.set_font_loader(std::make_shared<Fonts>());
    markup.set_image_loader(std::make_shared<Images>());
    markup.set_max_width(data[0] == 0xFF ? -1 : data[0]);
    markup.set_lines_h_align(data[1] % 4);
    markup.set_line_offset(static_cast<int>(data[2] % 8) - 2);
    markup.set_text(talvo::to_wstring(std::string(reinterpret_cast<const char*>(data + 3), size - 3)));

    const talvo::math::Dimensions2<int> size_of_text = markup.dimensions();
    for (const talvo::kiln::TextMarkup::Block& block : markup.blocks()) {
        // Every line is counted in the width, and no break or measured
        // blank is left in the layout (a blank without a font stays, widthless).
        if (block.line_width > size_of_text.width)
            __builtin_trap();
        if (block.text == L"\n" || (block.font && block.text == L" "))
            __builtin_trap();
    }
    markup.set_position({3, 4});
    if (!(markup.dimensions() == size_of_text))
        __builtin_trap();
    return 0;
}

} // namespace fuzz_text_markup
