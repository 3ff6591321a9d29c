/*
 * Passes a script's drawing calls to the engine's graphics context while that context is open.
 * Each call goes through graphics(), which throws once close() has cleared the pointer, so a
 * script that keeps the wrapper cannot reach a stale context. The colour lives in the context and
 * carries over to later calls, text included.
 */
#include "scripting/bindings/LuaGraphicsWrapper.h"

#include <stdexcept>

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/font/SysFont.h"
#include "scripting/bindings/LuaViews.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

Kiln::Graphics& LuaGraphicsWrapper::graphics() const
{
    if (!graphics_)
        throw LuaClosedView("Graphics");
    return *graphics_;
}

void LuaGraphicsWrapper::set_color(int red, int green, int blue, int alpha)
{
    // The masks wrap rather than clamp: 300 becomes 44 and 256 becomes 0.
    graphics().SetColor(Kiln::Color(red & 0xFF, green & 0xFF, blue & 0xFF, alpha & 0xFF));
}

void LuaGraphicsWrapper::set_color(const LuaColor& color)
{
    graphics().SetColor(Kiln::Color(color.red, color.green, color.blue, color.alpha));
}

void LuaGraphicsWrapper::draw_line(int x1, int y1, int x2, int y2)
{
    // Lines exist only on the image kind of context; on another kind the script gets an error.
    Kiln::ImageGraphics* image_graphics = Kiln::ImageGraphics::Of(&graphics());
    if (!image_graphics)
        throw std::runtime_error("Graphics: lines need an image drawing context");
    image_graphics->DrawLine(x1, y1, x2, y2);
}

void LuaGraphicsWrapper::draw_rect(int x, int y, int width, int height) { graphics().DrawRect(x, y, width, height); }

void LuaGraphicsWrapper::fill_rect(int x, int y, int width, int height) { graphics().FillRect(x, y, width, height); }

void LuaGraphicsWrapper::draw_text(int x, int y, const std::string& text, int size)
{
    Kiln::Graphics& context = graphics();
    const std::shared_ptr<Kiln::SysFont> font = kiln::SysFontCache::get("Courier New", size);
    if (!font)
        return;
    Kiln::IntRect screen(0, 0, 0, 0);
    if (const Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        screen = Kiln::IntRect(0, 0, app->GetWidth(), app->GetHeight());
    // DrawString is given the baseline, so the ascent is added: y 100 with an ascent of 9 draws at
    // 109.
    font->DrawString(context, x, y + font->GetAscent(), to_wstring(text), context.GetColor(), screen);
}

} // namespace talvo::kiln_game::kv_engine
