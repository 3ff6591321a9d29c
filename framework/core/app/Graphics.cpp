// The makers the layers above install for the core.

#include "framework/core/app/Graphics.h"

#include <string>

#include "talvo/Exception.h"

namespace Kiln {

namespace {

// Checks for an empty std::function before it is called, so the error names the missing maker
// instead of being a bare std::bad_function_call.
template <class Maker>
const Maker& Require(const Maker& maker, const char* name)
{
    if (!maker)
        TALVO_THROW(talvo::Exception(std::string("No maker registered for ") + name));
    return maker;
}

} // namespace

GraphicsParts& GetGraphicsParts()
{
    // Built on first use, so makers can be registered even during static initialization.
    static GraphicsParts parts;
    return parts;
}

std::unique_ptr<Graphics> MakeGraphics(Image* destination)
{
    auto g = Require(GetGraphicsParts().makeGraphics, "graphics contexts")(destination);
    // A null context is an error here, while the two makers below hand a null result to their
    // caller.
    if (!g)
        TALVO_THROW(talvo::Exception("A graphics context could not be made"));
    return g;
}

std::shared_ptr<Image> MakeRenderTarget(int width, int height)
{
    return Require(GetGraphicsParts().makeRenderTarget, "render-target images")(width, height);
}

std::shared_ptr<Font> MakeSysFont(const std::string& face, int pointSize, int script, bool bold, bool italic, bool underline)
{
    return Require(GetGraphicsParts().makeSysFont, "system fonts")(face, pointSize, script, bold, italic, underline);
}

} // namespace Kiln
