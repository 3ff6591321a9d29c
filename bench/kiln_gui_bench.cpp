// Wrapping a 5 KB text into lines of a 400-pixel spot in a 12-point face:
// the text spot (each growing candidate line measured whole) against Pango
// laying out the same text at the same width in the same face through
// FreeType. Each iteration changes the width by one pixel, so both wrap the
// whole text again. The text spot measures once with the image font made
// from the face (the kind of font content texts use) and once with the
// system font itself, which asks FreeType for every advance.

#include <benchmark/benchmark.h>

#include <pango/pangoft2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/font/ImageFont.h"
#include "framework/graphics/font/SysFont.h"
#include "peer_support.h"
#include "studio/kiln_gui/controls/TextSpot.h"

namespace {

constexpr int width = 400;
constexpr const char* face = "DejaVu Sans";
constexpr int points = 12;

// About 5 KB of words of 2 to 9 letters with a paragraph break every 60
// words, from the classic 15-bit generator so every run sees the same text.
std::string sample_text()
{
    std::uint32_t seed = 42;
    const auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFF;
    };
    std::string text;
    int words = 0;
    while (text.size() < 5 * 1024) {
        const int letters = 2 + static_cast<int>(next() % 8);
        for (int i = 0; i < letters; ++i)
            text += static_cast<char>('a' + next() % 26);
        text += ++words % 60 == 0 ? '\n' : ' ';
    }
    return text;
}

void wrap_against_pango(benchmark::State& state, bool image_font)
{
    const std::string text = sample_text();

    auto system_font = std::make_shared<Kiln::SysFont>(nullptr, face, points, 0, false, false, false);
    if (!system_font->HasFace()) {
        state.SkipWithError("no system face");
        return;
    }
    std::shared_ptr<Kiln::Font> font = system_font;
    if (image_font)
        font = std::shared_ptr<Kiln::Font>(system_font->CreateImageFont());
    talvo::kiln::TextSpot spot;
    spot.set_font(font);
    spot.set_text(std::wstring(text.begin(), text.end()));

    PangoFontMap* map = pango_ft2_font_map_new();
    pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), Kiln::SysFont::kPixelsPerInch, Kiln::SysFont::kPixelsPerInch);
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face);
    pango_font_description_set_size(description, points * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));

    int round = 0;
    int ours = 0;
    int theirs = 0;
    bench::run_against_peer(state, {
                                       [&] {
                                           spot.set_dimensions({width + round % 2, 1000});
                                           ours = spot.line_count();
                                           benchmark::DoNotOptimize(ours);
                                       },
                                       [&] {
                                           pango_layout_set_width(layout, (width + round % 2) * PANGO_SCALE);
                                           theirs = pango_layout_get_line_count(layout);
                                           benchmark::DoNotOptimize(theirs);
                                           ++round;
                                       },
                                       {},
                                   });
    state.counters["lines"] = ours;
    state.counters["peer_lines"] = theirs;

    g_object_unref(layout);
    pango_font_description_free(description);
    g_object_unref(context);
    g_object_unref(map);
}
void BM_TextSpotWrap5K(benchmark::State& state) { wrap_against_pango(state, true); }
void BM_TextSpotWrap5KSystemFont(benchmark::State& state) { wrap_against_pango(state, false); }

BENCHMARK(BM_TextSpotWrap5K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextSpotWrap5KSystemFont)->Unit(benchmark::kMicrosecond);

} // namespace
