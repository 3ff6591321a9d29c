#pragma once
// A renderable object that shows nothing itself and stands for its
// phantoms: ordinary scene objects named after it (lamp_phantom_1, ...)
// that show its picture. The scene owns the phantoms; the owner refers to
// them and takes them out of the scene when it leaves.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/scene/SceneActionFaces.h"

namespace talvo::kiln_game::kv_engine {

class PhantomOwnerSceneObject : public RenderableSceneObject, public PhantomOwnerFace {
public:
    PhantomOwnerSceneObject();
    PhantomOwnerSceneObject(const std::string& name, std::int32_t deep_level);
    ~PhantomOwnerSceneObject() override;

    // int32 0, the renderable body, then the phantoms by reference (an
    // expired one as an empty reference).
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    // Queues the phantoms that are still in a scene for removal from the
    // owner's scene.
    void on_detached() override;

    // A renderable that draws nothing and follows the owner.
    std::shared_ptr<SceneObjectRenderableInterface> create_renderable(const ScenePictures& pictures) override;

    void add_phantom(std::weak_ptr<RenderableSceneObject> phantom) { phantoms_.push_back(std::move(phantom)); }
    // Expired phantoms included.
    std::size_t phantom_count() const { return phantoms_.size(); }
    // The show and hide actions go to this many phantoms in its place.
    int phantoms_count() const override { return static_cast<int>(phantoms_.size()); }
    const std::vector<std::weak_ptr<RenderableSceneObject>>& phantoms() const { return phantoms_; }

private:
    std::vector<std::weak_ptr<RenderableSceneObject>> phantoms_;
};

// owner + "_phantom_" + (index + 1).
std::string phantom_name(const std::string& owner, std::size_t index);

// The owner's picture: draws nothing, ignores every setter, reports the
// owner's position and alpha (the origin and 0 once the owner is gone) and
// is never hit.
class PhantomRenderable : public SceneObjectRenderableInterface {
public:
    explicit PhantomRenderable(std::weak_ptr<RenderableSceneObject* const> owner) : owner_(std::move(owner)) {}

    void draw(Kiln::Graphics&) override {}
    void set_position(const Kiln::IntPoint&) override {}
    void set_position(const FloatPoint&) override {}
    void set_alpha(float) override {}
    void set_color(const Kiln::Color&) override {}
    void set_scale(float) override {}
    void set_rotation(float, float, float) override {}
    void set_draw_mode(int) override {}
    void set_color_op(int) override {}
    void set_alpha_op(int) override {}
    Kiln::IntPoint position() const override;
    FloatPoint position_f() const override;
    IntSize dimensions() const override { return {1, 1}; }
    float alpha() const override;
    Kiln::Color color() const override;
    float scale() const override { return 1.0f; }
    float angle() const override { return 0.0f; }
    bool has_image() const override { return true; }
    bool inside(const Kiln::IntPoint&) const override { return false; }

private:
    const RenderableSceneObject* owner() const;

    std::weak_ptr<RenderableSceneObject* const> owner_;
};

} // namespace talvo::kiln_game::kv_engine
