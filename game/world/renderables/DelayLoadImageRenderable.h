#pragma once
// Image renderables whose picture comes from the scene's resources once
// they are all loaded: a resource that is missing shows a white placeholder
// with its path (or id) written in "Courier New". The shadowed variant also
// draws a shadow picture at an offset kept in the object's properties.

#include <memory>
#include <string>

#include "game/world/renderables/ImageRenderable.h"
#include "game/world/renderables/SceneResourcesObjectFace.h"
#include "talvo/math/Vector2.h"

namespace Kiln {
class MemoryImage;
}

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game::kv_engine {

class DelayLoadImageRenderable : public ImageRenderable {
public:
    DelayLoadImageRenderable(std::weak_ptr<SceneResourcesObjectFace> resources, int deep_level);

    // Loads the picture while there is none and the resources are ready.
    void update(float dt) override;
    virtual std::string resource_name() const = 0;
    virtual void on_image_loaded();

protected:
    const std::weak_ptr<SceneResourcesObjectFace>& resources() const { return resources_; }

private:
    std::weak_ptr<SceneResourcesObjectFace> resources_;
};

class DelayLoadImageWithShadowRenderable : public DelayLoadImageRenderable {
public:
    using DelayLoadImageRenderable::DelayLoadImageRenderable;
    ~DelayLoadImageWithShadowRenderable() override;

    void on_remove() override;
    void draw(Kiln::Graphics& graphics) override;
    void on_image_loaded() override;
    virtual std::string shadow_resource_name() const = 0;
    // The property node that keeps "shadow_offset"; a path below
    // "root/scenes/" + scene belongs to that scene's property manager, any
    // other to the common one.
    virtual std::string property_path() const = 0;

    const std::shared_ptr<Kiln::Image>& shadow_image() const { return shadow_image_; }
    const math::Vector2<int>& shadow_offset() const { return shadow_offset_; }

private:
    math::Vector2<int> shadow_offset_;
    std::shared_ptr<Kiln::Image> shadow_image_;
    std::shared_ptr<properties::PropertyHolder> holder_;
};

// The white picture with the text in black that stands for a missing image.
std::shared_ptr<Kiln::MemoryImage> make_missing_image_placeholder(const std::string& text);

// The property manager of a settings path: the scene's for a path below
// "root/scenes/", the common manager's otherwise.
std::string property_manager_of_path(const std::string& path);

} // namespace talvo::kiln_game::kv_engine
