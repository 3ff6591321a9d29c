#pragma once
// A developer overlay: the input mask of one clickable scene object drawn
// half transparent over it, where and at the angle the hit test applies
// it. It never keeps the object alive and leaves its layer at the first
// update after the object is gone.

#include <memory>

#include "game/logic/RenderLayers.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln_game::kv_engine {

class MaterialSceneObject;

class MaterialObjectInputMaskRenderable : public BaseRenderable {
public:
    // Takes the object's mask as it is now (a bit mask as a picture).
    explicit MaterialObjectInputMaskRenderable(std::weak_ptr<MaterialSceneObject> object);
    ~MaterialObjectInputMaskRenderable() override;

    // One deep level above the object's renderable; removes itself once the
    // object is gone.
    void update(float dt) override;
    void on_remove() override {}
    void on_visibility_changed() override {}
    void draw(Kiln::Graphics& graphics) override;

    const std::shared_ptr<Kiln::Image>& mask_picture() const { return mask_picture_; }

private:
    std::weak_ptr<MaterialSceneObject> object_;
    std::shared_ptr<Kiln::Image> mask_picture_;
};

} // namespace talvo::kiln_game::kv_engine
