/*
 * Forwards a script's text settings to the text renderable that is live at the moment and marks it
 * dirty after each change. Wording, font, colour, maximum width, line alignment and line offset go
 * to the renderable's markup, while the box size and the h and v alignments go to the renderable
 * itself. create_renderable builds a fresh markup over the game's fonts and hands it to the game,
 * which makes the renderable.
 */
#include "scripting/bindings/LuaTextRenderableWrapper.h"

#include <stdexcept>

#include "framework/core/types/Color.h"
#include "scripting/bindings/LuaValueTypes.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln_game/GameHelpers.h"
#include "studio/kiln_gui/controls/TextMarkup.h"
#include "talvo/Log.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The markup's font loader over the game's fonts, for as long as they exist.
class GameFonts : public kiln::TextMarkup::FontLoader {
public:
    explicit GameFonts(std::weak_ptr<GameFontSource> fonts) : loader_(std::move(fonts)) {}
    std::shared_ptr<Kiln::Font> load(const std::string& name) override { return loader_.load(name); }

private:
    TextMarkupGameResourcesFontLoader loader_;
};

// The member name serves only the message, so that a script error says which call failed.
kiln::Skin& main_skin(const char* member)
{
    kiln::Skin* skin = kiln::skin();
    if (!skin)
        throw std::runtime_error(std::string("TextRenderable:") + member + ": there is no skin to take texts from");
    return *skin;
}

} // namespace

std::shared_ptr<LuaTextRenderableTarget> LuaTextRenderableWrapper::text_renderable() const
{
    check();
    // The cast gives null both when there is no renderable and when it is of another type; the
    // setters treat the two alike.
    return std::dynamic_pointer_cast<LuaTextRenderableTarget>(renderable());
}

std::shared_ptr<LuaRenderableTarget> LuaTextRenderableWrapper::create_renderable()
{
    const std::shared_ptr<LuaRenderableOwner> game = game_.lock();
    // The game is held weakly; once it is gone there is nothing to create the renderable with.
    if (!game)
        return nullptr;
    auto markup = std::make_shared<kiln::TextMarkup>();
    // The loader is in place before the game receives the markup.
    markup->set_font_loader(std::make_shared<GameFonts>(game->fonts()));
    return game->create_text_renderable(std::move(markup), deep_level());
}

void LuaTextRenderableWrapper::set_text_key(const std::string& key)
{
    const auto text = text_renderable();
    if (!text)
        return;
    // The skin is asked for only past the null test, so without a live renderable a missing skin
    // raises nothing.
    text->markup().set_text(main_skin("set_text_key").text(key));
    text->mark_text_dirty();
}

void LuaTextRenderableWrapper::set_text_key(const std::string& key, const LuaMatching& matching)
{
    const auto text = text_renderable();
    if (!text)
        return;
    WTextMap map;
    // Copies the pairs, already wide strings, into the map type that text_replaced takes.
    for (const auto& [from, to] : matching.matches())
        map.set(from, to);
    text->markup().set_text(main_skin("set_text_key").text_replaced(key, map));
    text->mark_text_dirty();
}

void LuaTextRenderableWrapper::set_max_width(int width)
{
    if (const auto text = text_renderable()) {
        text->markup().set_max_width(width);
        text->mark_text_dirty();
    }
}

void LuaTextRenderableWrapper::set_lines_h_align(const std::string& align)
{
    if (const auto text = text_renderable()) {
        text->markup().set_lines_h_align(lua_text_h_align(align));
        text->mark_text_dirty();
    }
}

void LuaTextRenderableWrapper::set_h_align(const std::string& align)
{
    if (const auto text = text_renderable()) {
        text->set_h_align(lua_text_h_align(align));
        text->mark_text_dirty();
    }
}

void LuaTextRenderableWrapper::set_v_align(const std::string& align)
{
    if (const auto text = text_renderable()) {
        text->set_v_align(lua_text_v_align(align));
        text->mark_text_dirty();
    }
}

void LuaTextRenderableWrapper::set_font(const std::string& id)
{
    const auto text = text_renderable();
    if (!text)
        return;
    const std::shared_ptr<LuaRenderableOwner> game = game_.lock();
    const std::shared_ptr<GameFontSource> fonts = game ? game->fonts().lock() : nullptr;
    std::shared_ptr<Kiln::Font> font = fonts ? fonts->font(id) : nullptr;
    // The font is null when the game is gone, its font source is gone or the id is unknown. One
    // message covers all three, and the null font is still set below, replacing the earlier one.
    if (!font)
        log_error.write("TextRenderable:set_font: no font ") << id << " in the game's resources\n";
    text->markup().set_font(std::move(font));
    text->mark_text_dirty();
}

void LuaTextRenderableWrapper::set_text_color(int red, int green, int blue, int alpha)
{
    if (const auto text = text_renderable()) {
        // Out-of-range components wrap: 256 becomes 0 and -1 becomes 255. LuaColor stores alpha
        // first, so the fields are passed on by name, with alpha last.
        const LuaColor color(red, green, blue, alpha);
        text->markup().set_color(Kiln::Color(color.red, color.green, color.blue, color.alpha));
        text->mark_text_dirty();
    }
}

void LuaTextRenderableWrapper::set_line_offset(int offset)
{
    if (const auto text = text_renderable()) {
        text->markup().set_line_offset(offset);
        text->mark_text_dirty();
    }
}

void LuaTextRenderableWrapper::set_dimensions(const math::DimensionsI& size)
{
    if (const auto text = text_renderable()) {
        text->set_box_size(size);
        text->mark_text_dirty();
    }
}

int lua_text_h_align(const std::string& name)
{
    // The codes are 0 for left, 1 for center and 2 for right, for the lines and the whole text
    // alike. "Center" or "bottom" ends up as 0.
    if (name == "center")
        return 1;
    return name == "right" ? 2 : 0;
}

int lua_text_v_align(const std::string& name)
{
    if (name == "center")
        return 1;
    // The same numbering from top to bottom; here "right" is an unknown name and gives 0.
    return name == "bottom" ? 2 : 0;
}

} // namespace talvo::kiln_game::kv_engine
