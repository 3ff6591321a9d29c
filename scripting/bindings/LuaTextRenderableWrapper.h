#pragma once
// A laid-out text that a script draws over the game screen. The text, font,
// alignments and box live only in the current text renderable: its setters
// act on the live renderable and do nothing without one, so after a detach
// and attach the text is empty again while the base values come back.

#include <memory>
#include <string>

#include "scripting/bindings/LuaRenderableWrapper.h"

namespace talvo::kiln_game {
class LuaMatching;
}

namespace talvo::kiln_game::kv_engine {

class LuaTextRenderableWrapper : public LuaRenderableWrapperBase {
public:
    // Over the game's layers and fonts.
    explicit LuaTextRenderableWrapper(std::weak_ptr<LuaRenderableOwner> game) : game_(std::move(game)) {}

    // The text at the key of the main skin; throws without a main skin.
    void set_text_key(const std::string& key);
    // The same with the matching's keys replaced by their values.
    void set_text_key(const std::string& key, const LuaMatching& matching);
    // A negative width never wraps.
    void set_max_width(int width);
    // "center" and "right"; anything else is left.
    void set_lines_h_align(const std::string& align);
    void set_h_align(const std::string& align);
    // "center" and "bottom"; anything else is top.
    void set_v_align(const std::string& align);
    // The font of the id in the game's resources; an unknown id leaves the
    // text without a font, which is logged as an error.
    void set_font(const std::string& id);
    void set_text_color(int red, int green, int blue, int alpha = 255);
    void set_line_offset(int offset);
    void set_dimensions(const math::DimensionsI& size);

    // The live text renderable, or null.
    std::shared_ptr<LuaTextRenderableTarget> text_renderable() const;

protected:
    std::shared_ptr<LuaRenderableTarget> create_renderable() override;
    LuaRenderableHost* host() override { return game_.lock().get(); }

private:
    std::weak_ptr<LuaRenderableOwner> game_;
};

// The alignment names of text renderables: exact, case-sensitive.
int lua_text_h_align(const std::string& name);
int lua_text_v_align(const std::string& name);

} // namespace talvo::kiln_game::kv_engine
