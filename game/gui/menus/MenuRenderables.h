#pragma once
// The small pieces with which the main menu shows its pictures and the
// loading progress and writes the product version: a renderable of one
// named picture of the game resources (an image, else a 3-D animation) that
// can release it and load it again; a control that hosts a renderable; the
// loading progress drawn as the shared loading animation played forward, or
// as a bar; the version text with its font described in the properties.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/types/Color.h"
#include "game/logic/LoadingAnimation.h"
#include "game/logic/RenderLayers.h"
#include "studio/kiln_game/GameHelpers.h"
#include "studio/kiln_gui/controls/Control.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class PropertyControlHolder;
namespace a3d {
class AnimationRender;
}
} // namespace talvo::kiln

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::kiln_game::kv_engine {

class MenuRenderable : public BaseRenderable {
public:
    MenuRenderable(std::string name, std::weak_ptr<GameResources> resources);
    ~MenuRenderable() override;

    // Fetches the image of the name, else its animation; true when one is
    // there afterwards.
    bool load();
    // Drops the picture and lets the game resources release it.
    void unload();

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    bool unloaded() const { return unloaded_; }
    const std::shared_ptr<Kiln::Image>& image() const { return image_; }
    const std::shared_ptr<talvo::kiln::a3d::AnimationRender>& animation() const { return animation_; }

private:
    std::string name_;
    std::weak_ptr<GameResources> resources_;
    std::shared_ptr<Kiln::Image> image_;
    std::shared_ptr<talvo::kiln::a3d::AnimationRender> animation_;
    bool unloaded_ = true;
};

// A picture drawn at a position with an opacity.
class MenuImageRenderable : public BaseRenderable {
public:
    explicit MenuImageRenderable(std::shared_ptr<Kiln::Image> image) : image_(std::move(image)) {}
    void draw(Kiln::Graphics& graphics) override;

    void set_position(const math::Point2<int>& position) { position_ = position; }
    // Held to 0..1.
    void set_alpha(float alpha);
    float alpha() const { return alpha_; }
    const std::shared_ptr<Kiln::Image>& image() const { return image_; }

private:
    std::shared_ptr<Kiln::Image> image_;
    math::Point2<int> position_{0, 0};
    float alpha_ = 1;
};

// A picture whose opacity goes in a straight line from the start to the
// end over the time by the updates; at the end (at once for a time of 0 or
// less), or at the update whose opacity is drawn within a level of the
// end's, it runs on_complete and removes itself.
class MenuAlphaFader : public MenuImageRenderable {
public:
    MenuAlphaFader(std::shared_ptr<Kiln::Image> image, float start_alpha, float end_alpha, float seconds);
    void update(float dt) override;

    std::function<void()> on_complete;

private:
    float start_;
    float end_;
    float total_;
    float remaining_;
};

// A control that updates and draws one renderable.
class StaticRenderable : public talvo::kiln::Control {
public:
    StaticRenderable();
    ~StaticRenderable() override;

    void set_renderable(std::shared_ptr<BaseRenderable> renderable) { renderable_ = std::move(renderable); }
    const std::shared_ptr<BaseRenderable>& renderable() const { return renderable_; }

    void on_update(float seconds) override;
    void on_draw(Kiln::Graphics* g) override;

private:
    std::shared_ptr<BaseRenderable> renderable_;
};

// The loading progress: the shared loading animation at the progress times
// its play time, or without it a white bar of 200 x 20 in a red frame,
// centred on the screen over a fill in the current colour. Drawing never
// waits.
class LoadingProgressRenderable : public BaseRenderable, public BaseProgressRenderable {
public:
    LoadingProgressRenderable();
    explicit LoadingProgressRenderable(SharedLoadingAnimation& shared);
    ~LoadingProgressRenderable() override;

    void draw(Kiln::Graphics& graphics) override;

private:
    LoadingAnimationUse use_;
};

// A fill of the application's screen in the current colour, then a white
// bar of progress x 200 by 20 in a red frame, centred and shifted by the
// offset; the current colour is kept.
void draw_loading_bar(Kiln::Graphics& graphics, float progress, const math::Point2<int>& offset);

struct SysFontDescription {
    std::string face;
    int size = 12;

    friend bool operator==(const SysFontDescription&, const SysFontDescription&) = default;
};

// "sys(face, size)": the face trimmed, the size 12 when absent, a text that
// is no number 0, above 50 held to 50. Nothing without "sys", "(" after it
// or ")" after that, or without any part between the brackets.
std::optional<SysFontDescription> parse_sys_font(const std::string& description);

// The product version written with a font and colour from properties (the
// main menu's ProductVersion).
class MainMenuProductVersion : public talvo::kiln::Control {
public:
    // Reads "font" and "font_color" of the path in the language
    // properties; the text is the skin text "root/app/@version" with
    // "%version%" replaced by the version.
    MainMenuProductVersion(const std::string& path, const std::string& version, std::weak_ptr<GameResources> resources);
    ~MainMenuProductVersion() override;

    // A font of the game resources of the name, else a system font of
    // a "sys(face, size)" description, else none.
    void set_font(const std::string& description);
    void on_draw(Kiln::Graphics* g) override;

    const std::shared_ptr<Kiln::Font>& font() const { return font_; }
    const std::wstring& text() const { return text_; }
    const Kiln::Color& color() const { return color_; }

private:
    std::unique_ptr<talvo::kiln::PropertyControlHolder> holder_;
    std::weak_ptr<GameResources> resources_;
    std::shared_ptr<Kiln::Font> font_;
    std::wstring text_;
    Kiln::Color color_{0, 0, 0, 255};
};

} // namespace talvo::kiln_game::kv_engine
