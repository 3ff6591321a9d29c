#pragma once
// Lua "Graphics": the drawing context of one debug drawing call. The
// caller closes it when the call returns; later use raises an error.

#include <string>

#include "scripting/bindings/LuaValueTypes.h"

namespace Kiln {
class Graphics;
}

namespace talvo::kiln_game::kv_engine {

class LuaGraphicsWrapper {
public:
    explicit LuaGraphicsWrapper(Kiln::Graphics& graphics) : graphics_(&graphics) {}

    // Each component to its low eight bits; alpha 255 when not given.
    void set_color(int red, int green, int blue, int alpha = 255);
    void set_color(const LuaColor& color);
    void draw_line(int x1, int y1, int x2, int y2);
    void draw_rect(int x, int y, int width, int height);
    void fill_rect(int x, int y, int width, int height);
    // The system font "Courier New" of the size, the top of the line at y,
    // the text from the ANSI code page, clipped to the application's screen.
    void draw_text(int x, int y, const std::string& text, int size = 12);

    void close() { graphics_ = nullptr; }
    bool open() const { return graphics_ != nullptr; }

private:
    Kiln::Graphics& graphics() const;

    Kiln::Graphics* graphics_;
};

} // namespace talvo::kiln_game::kv_engine
