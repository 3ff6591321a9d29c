#pragma once
// One name of the find-by-name panel: the object behind it, its text
// rendered once into a cached image and drawn scaled into the slot's box,
// and the strike-out that tells the list when the name may go. The plain
// slot strikes out at once; the grid slot lays its text out with the markup
// engine (a smaller font or wrapped lines for long names, another colour and
// font while the object is hidden) and strikes out by an animation or a
// growing red line. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "framework/core/types/IntRect.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Font;
class Graphics;
class MemoryImage;
} // namespace Kiln

namespace talvo::kiln::a3d {
class AnimationRender;
}

namespace talvo::kiln_game::logic {
class BaseSceneObject;
}

namespace talvo::kiln_game::kv_engine {

class NecessaryObjectByNameSlot {
public:
    // Copies the object's task context, name and task title.
    explicit NecessaryObjectByNameSlot(const std::shared_ptr<logic::BaseSceneObject>& object);
    NecessaryObjectByNameSlot(std::string task_context, std::string name, std::wstring title);
    virtual ~NecessaryObjectByNameSlot();
    NecessaryObjectByNameSlot(const NecessaryObjectByNameSlot&) = delete;
    NecessaryObjectByNameSlot& operator=(const NecessaryObjectByNameSlot&) = delete;

    // The image scaled to the slot's width, centred in its height.
    virtual void draw(Kiln::Graphics& graphics);
    virtual void update(float elapsed);
    // Runs the completion once the name is done: at once here.
    virtual void strike_out(std::function<void()> on_done);
    // The title's text in the font and colour; empty without either.
    virtual std::shared_ptr<Kiln::MemoryImage> on_create_image();

    std::weak_ptr<logic::BaseSceneObject> object() const { return object_; }
    const std::string& task_context() const { return task_context_; }
    const std::string& name() const { return name_; }
    const std::wstring& title() const { return title_; }
    const math::Point2<int>& position() const { return position_; }
    const math::Dimensions2<int>& size() const { return size_; }
    float alpha() const { return alpha_; }
    const Kiln::Color& color() const { return color_; }
    const std::shared_ptr<Kiln::Font>& font() const { return font_; }
    const std::shared_ptr<Kiln::MemoryImage>& image() const { return image_; }

    void set_position(const math::Point2<int>& position) { position_ = position; }
    void set_size(const math::Dimensions2<int>& size) { size_ = size; }
    // Held to 0..1.
    void set_alpha(float alpha);
    void set_font(std::shared_ptr<Kiln::Font> font);
    void set_color(const Kiln::Color& color);
    void drop_image();
    // Reads the title again from a live object of a scene, then renders.
    void rebuild_image();
    // Renders first when there is no image; (0, 0) when there is still none.
    math::Dimensions2<int> image_size();
    // Where draw puts the image: the slot's width, the scaled height centred
    // in the slot's; empty without an image.
    Kiln::IntRect drawn_rect();

protected:
    std::weak_ptr<logic::BaseSceneObject> object_;
    std::string task_context_;
    std::string name_;
    std::wstring title_;
    math::Point2<int> position_;
    math::Dimensions2<int> size_;
    float alpha_ = 1.0f;
    std::shared_ptr<Kiln::Font> font_;
    Kiln::Color color_{0, 0, 0, 255};
    std::shared_ptr<Kiln::MemoryImage> image_;
};

// What the grid slot takes from its panel.
struct GridSlotSettings {
    std::shared_ptr<Kiln::Font> main_font;
    std::shared_ptr<Kiln::Font> small_font;
    std::shared_ptr<Kiln::Font> hidden_font;
    Kiln::Color hidden_color;
    Kiln::Color taken_color;
    int column_width = 0;
    bool multiline = false;
    int line_offset = 0;
};

class Ambrith3NecessaryObjectByNameSlot : public NecessaryObjectByNameSlot {
public:
    // A strike without animation takes half a second.
    static constexpr float line_strike_speed = 2.0f;

    // With the animation "game/name_strike_out" of the object's game
    // resources when there is one.
    Ambrith3NecessaryObjectByNameSlot(const std::shared_ptr<logic::BaseSceneObject>& object,
                                      const GridSlotSettings& settings);
    Ambrith3NecessaryObjectByNameSlot(std::string task_context, std::string name, std::wstring title,
                                      const GridSlotSettings& settings);
    ~Ambrith3NecessaryObjectByNameSlot() override;

    // The plain drawing, then the strike line or animation once striking.
    void draw(Kiln::Graphics& graphics) override;
    // Advances a strike; at its end the taken colour, then the completion.
    void update(float elapsed) override;
    void strike_out(std::function<void()> on_done) override;
    std::shared_ptr<Kiln::MemoryImage> on_create_image() override;

    // A name found before the panel saw it struck: drawn as a finished strike,
    // in the taken colour with its line (or the animation's end).
    void mark_taken();
    void set_strike_animation(std::shared_ptr<talvo::kiln::a3d::AnimationRender> animation);
    const std::shared_ptr<talvo::kiln::a3d::AnimationRender>& strike_animation() const { return strike_animation_; }
    float progress() const { return progress_; }
    bool striking() const { return static_cast<bool>(on_done_); }

private:
    bool hidden_in_scene() const;

    std::function<void()> on_done_;
    float progress_ = 0.0f;
    // The strike animation's time since the strike began, not wrapped by a
    // loop, so that a looping animation still ends the strike.
    float strike_time_ = 0.0f;
    GridSlotSettings settings_;
    std::shared_ptr<talvo::kiln::a3d::AnimationRender> strike_animation_;
};

} // namespace talvo::kiln_game::kv_engine
