// Loads arbitrary bytes as a font width file over a small glyph strip, the
// way a manifest font that names an image is made, then measures and draws
// text with it at its own size and scaled.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/ImageFont.h"
#include "fuzz_entry.h"

namespace fuzz_font_width_file {
namespace {

const std::string& WidthFilePath()
{
    static const std::string path = "/tmp/font_width_fuzz_" + std::to_string(::getpid()) + ".txt";
    return path;
}

std::shared_ptr<Kiln::MemoryImage> Strip()
{
    auto image = std::make_shared<Kiln::MemoryImage>(nullptr);
    image->Create(64, 12);
    std::uint32_t* bits = image->GetBits();
    for (int i = 0; i < 64 * 12; ++i)
        bits[i] = (i % 3 == 0) ? 0xFFFFFFFFu : 0x40FFFFFFu;
    image->MarkBitsChanged();
    return image;
}

} // namespace

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_font_width_file)(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(WidthFilePath().c_str(), "wb");
    if (!file)
        return 0;
    if (size != 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    static const std::shared_ptr<Kiln::MemoryImage> strip = Strip();
    Kiln::ImageFont font(strip, WidthFilePath());
    Kiln::MemoryImage target(nullptr);
    target.Create(96, 32);
    Kiln::ImageGraphics g(&target);
    const std::wstring text = L"Abc xyZ\u00E9\u0416 0,9";
    font.StringWidth(text);
    font.DrawString(g, 2, 20, text, Kiln::Color(200, 100, 50, 255), Kiln::IntRect());
    font.SetScale(1.5);
    font.StringWidthNarrow("Hello, World");
    font.DrawStringNarrow(g, -3, 16, "Hello, World", Kiln::Color(), Kiln::IntRect());
    return 0;
}

} // namespace fuzz_font_width_file
