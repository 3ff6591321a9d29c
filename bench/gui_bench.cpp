// The text markup: laying out a paragraph of tagged text (what every change
// of text or setting costs) against drawing the laid-out blocks again (what
// every frame costs while nothing changes). The font measures from a width
// table and draws nothing, so the numbers are the markup's own.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/kiln_gui/controls/TextMarkup.h"

namespace {

class TableFont : public Kiln::Font {
public:
    TableFont()
    {
        mHeight = 20;
        mAscent = 15;
    }
    int StringWidth(const std::wstring& text) override
    {
        int width = 0;
        for (wchar_t c : text)
            width += 6 + static_cast<int>(c % 7);
        return width;
    }
    void DrawString(Kiln::Graphics&, int x, int, const std::wstring& text, const Kiln::Color&, const Kiln::IntRect&) override
    {
        benchmark::DoNotOptimize(x + static_cast<int>(text.size()));
    }
    std::unique_ptr<Font> Duplicate() override { return std::make_unique<TableFont>(*this); }
};

std::wstring Paragraph()
{
    std::wstring text;
    for (int i = 0; i < 100; ++i) {
        text += L"The lantern #color (FFFFD700)glows#color 'default' over the old harbour";
        text += i % 10 == 9 ? L"\\n" : L" ";
    }
    return text;
}

void Setup(talvo::kiln::TextMarkup& markup)
{
    markup.set_font(std::make_shared<TableFont>());
    markup.set_max_width(400);
    markup.set_line_offset(2);
    markup.set_lines_h_align(1);
}

void BM_TextMarkupLayout(benchmark::State& state)
{
    talvo::kiln::TextMarkup markup;
    Setup(markup);
    const std::wstring text = Paragraph();
    for (auto _ : state) {
        markup.set_text(text);
        benchmark::DoNotOptimize(markup.dimensions());
    }
}
BENCHMARK(BM_TextMarkupLayout);

void BM_TextMarkupCachedDraw(benchmark::State& state)
{
    talvo::kiln::TextMarkup markup;
    Setup(markup);
    markup.set_text(Paragraph());
    Kiln::MemoryImage target;
    target.Create(8, 8);
    Kiln::ImageGraphics g(&target);
    for (auto _ : state)
        markup.draw(&g);
}
BENCHMARK(BM_TextMarkupCachedDraw);

} // namespace
