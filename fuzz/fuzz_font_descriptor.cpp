// Loads arbitrary bytes as a font descriptor file, the way a font resource
// does: through the descriptor file reader and the font command set. Layer
// images are stand-ins of a fixed size so the glyph commands run too.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/graphics/Image.h"
#include "framework/graphics/font/FontData.h"
#include "fuzz_entry.h"

namespace fuzz_font_descriptor {
namespace {

class StandInImage : public Kiln::Image {
public:
    StandInImage()
    {
        mWidth = 256;
        mHeight = 64;
    }
};

class FuzzFontData : public Kiln::FontData {
protected:
    std::shared_ptr<Kiln::Image> FindImage(const std::string& path) override
    {
        if (path.find("missing") != std::string::npos)
            return nullptr;
        return std::make_shared<StandInImage>();
    }
};

const std::string& DescriptorPath()
{
    static const std::string path = "/tmp/font_descriptor_fuzz_" + std::to_string(::getpid()) + ".txt";
    return path;
}

} // namespace

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_font_descriptor)(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(DescriptorPath().c_str(), "wb");
    if (!file)
        return 0;
    if (size != 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    FuzzFontData font;
    font.Load(nullptr, DescriptorPath());
    return 0;
}

} // namespace fuzz_font_descriptor
