#pragma once
// A material object whose picture is a laid-out text: the text comes by key
// from the language document, its font, colour and line spacing from the
// language's properties, its box, alignment and wrap width from the
// level's. Nothing of the text is saved.
//
// Main thread only.

#include <memory>
#include <string>

#include "game/world/objects/MaterialSceneObject.h"

namespace talvo::kiln {
class TextMarkup;
}

namespace talvo::kiln_game::kv_engine {

class TextSceneObjectRenderable;

class TextSceneObject : public MaterialSceneObject {
public:
    TextSceneObject();
    TextSceneObject(const std::string& name, std::int32_t deep_level);
    ~TextSceneObject() override;

    // int32 0, then the material body.
    void save(talvo::io::OStream& stream) const override;
    // One word, ignored, then the material body.
    void load(talvo::io::IStream& stream) override;

    void on_game_detached() override;
    std::shared_ptr<SceneObjectRenderableInterface> create_renderable(const ScenePictures& pictures) override;

    const std::shared_ptr<kiln::TextMarkup>& markup() const { return markup_; }
    int h_align() const { return h_align_; }
    int v_align() const { return v_align_; }
    std::shared_ptr<TextSceneObjectRenderable> text_renderable() const { return text_renderable_.lock(); }

protected:
    void on_resources_ready() override;

private:
    void set_text_key(const std::string& key);
    void set_max_width(int width);
    void set_lines_h_align(const std::string& text);
    void set_h_align(const std::string& text);
    void set_v_align(const std::string& text);
    void set_font(const std::string& name);
    void set_color(const Kiln::Color& color);
    void set_line_offset(int offset);
    void set_box(const math::Dimensions2<int>& box);
    void text_changed();
    template <class Arg>
    std::shared_ptr<talvo::properties::PropertyValueUpdaterBase> text_updater(void (TextSceneObject::*member)(Arg));

    std::shared_ptr<kiln::TextMarkup> markup_;
    int h_align_ = 0;
    int v_align_ = 0;
    std::weak_ptr<TextSceneObjectRenderable> text_renderable_;
    std::shared_ptr<kiln::KilnPropertyHolder> text_holder_;
    std::shared_ptr<kiln::KilnPropertyHolder> lang_text_holder_;
};

// "center" gives 1, the far-side text ("right" or "bottom") 2, anything
// else 0; exact and case-sensitive.
int text_alignment(const std::string& text, const char* far_side);

} // namespace talvo::kiln_game::kv_engine
