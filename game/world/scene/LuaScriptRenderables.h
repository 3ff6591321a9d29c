#pragma once
// The layers' side of the renderables that scene scripts make: resource
// pictures, 3-D animations, images and texts over the scene's or the game
// screen's render layers, as the script wrappers drive them. The layers own
// each renderable; a wrapper holds it weakly and the owner only while the
// script object that made it lives.

#include <memory>
#include <string>

#include "game/logic/RenderLayers.h"
#include "scripting/bindings/LuaRenderableWrapper.h"

namespace talvo::kiln_game {
class ActionDispatcher;
class GameResources;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::logic {
class BaseGame;
class BaseSceneObject;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class SceneObjectRenderableInterface;

// A picture or an animation of the layers as a script's renderable.
class LuaLayerRenderable : public BaseRenderable, public LuaRenderableTarget {
public:
    explicit LuaLayerRenderable(std::shared_ptr<SceneObjectRenderableInterface> inner);
    ~LuaLayerRenderable() override;

    void show() override { set_visible(true); }
    void hide() override { set_visible(false); }
    void set_deep_level(int level) override { BaseRenderable::set_deep_level(level); }
    void set_position(const math::PositionF& position) override;
    void set_alpha(float alpha) override;
    void set_color(const LuaColor& color) override;
    void set_scale(float scale) override;
    void set_angle(float radians, float centre_x, float centre_y) override;
    void set_draw_mode(int mode) override;
    void set_colorop(int operation) override;
    void set_alphaop(int operation) override;
    math::DimensionsI dimensions() const override;
    bool hit_test(const math::Point2<int>& point) const override;
    void remove() override { BaseRenderable::remove(); }

    float animation_time() const override;
    float animation_play_time() const override;
    void set_animation_time(float seconds) override;
    void set_animation_speed(float speed) override;
    void pause_animation(bool pause) override;
    kiln::a3d::AnimationRender* animation_render() override;

    bool scene_object_renderable() const override;
    std::shared_ptr<Kiln::Image> image() const override;

    math::PositionF current_position() const override;
    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    const std::shared_ptr<SceneObjectRenderableInterface>& inner() const { return inner_; }

private:
    std::shared_ptr<SceneObjectRenderableInterface> inner_;
};

// A text of a script: the markup placed in its box by the alignments.
class LuaLayerTextRenderable : public BaseRenderable, public LuaTextRenderableTarget {
public:
    LuaLayerTextRenderable(std::shared_ptr<kiln::TextMarkup> markup, int deep_level);
    ~LuaLayerTextRenderable() override;

    kiln::TextMarkup& markup() override { return *markup_; }
    void set_h_align(int align) override { h_align_ = align; }
    void set_v_align(int align) override { v_align_ = align; }
    void set_box_size(const math::DimensionsI& size) override { box_ = size; }
    void mark_text_dirty() override;

    void show() override { set_visible(true); }
    void hide() override { set_visible(false); }
    void set_deep_level(int level) override { BaseRenderable::set_deep_level(level); }
    void set_position(const math::PositionF& position) override { position_ = position; }
    void set_alpha(float alpha) override { alpha_ = alpha; }
    void set_color(const LuaColor&) override {}
    void set_scale(float) override {}
    void set_angle(float, float, float) override {}
    void set_draw_mode(int) override {}
    void set_colorop(int) override {}
    void set_alphaop(int) override {}
    // The box when one is set, else the laid-out text's size.
    math::DimensionsI dimensions() const override;
    bool hit_test(const math::Point2<int>& point) const override;
    void remove() override { BaseRenderable::remove(); }

    bool scene_object_renderable() const override { return true; }
    // The text drawn into a new picture of its size; null when empty.
    std::shared_ptr<Kiln::Image> image() const override;
    bool text() const override { return true; }
    void update_text() override;

    math::PositionF current_position() const override { return position_; }
    void update(float) override {}
    void draw(Kiln::Graphics& graphics) override;

    // Where the text's top-left corner goes inside the box.
    math::Point2<int> text_origin() const;

private:
    std::shared_ptr<kiln::TextMarkup> markup_;
    math::PositionF position_;
    math::DimensionsI box_{0, 0};
    int h_align_ = 0;
    int v_align_ = 0;
    float alpha_ = 1.0f;
};

// The home of a script object's renderables: the scene's resources and
// render layers below the interface (placement 0) or above it (1), or the
// game's resources for the game screen. It asks the object's scene and
// game at each call, so it makes nothing once the object left its scene.
class LuaScriptRenderablesOwner : public LuaRenderableOwner {
public:
    enum class Source { scene, game };

    LuaScriptRenderablesOwner(const logic::BaseSceneObject& object, Source source);
    explicit LuaScriptRenderablesOwner(const logic::BaseGame& game);
    ~LuaScriptRenderablesOwner() override;

    void add_renderable(const std::shared_ptr<LuaRenderableTarget>& renderable, int placement) override;
    void attach_control(const std::shared_ptr<kiln::Control>& control, int interface_layer) override;
    std::shared_ptr<LuaRenderableTarget> create_resource_renderable(const std::string& id) override;
    std::shared_ptr<LuaRenderableTarget> create_image_renderable(const std::shared_ptr<Kiln::Image>& image) override;
    std::shared_ptr<LuaTextRenderableTarget> create_text_renderable(std::shared_ptr<kiln::TextMarkup> markup,
                                                                    int deep_level) override;
    std::weak_ptr<GameFontSource> fonts() override;

private:
    class Fonts;

    std::shared_ptr<GameResources> resources() const;
    ActionDispatcher* dispatcher() const;

    const logic::BaseSceneObject* object_ = nullptr;
    const logic::BaseGame* game_ = nullptr;
    Source source_;
    std::shared_ptr<Fonts> fonts_;
};

} // namespace talvo::kiln_game::kv_engine
