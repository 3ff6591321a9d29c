#pragma once
// What the renderables read of a scene's resource set: its images by
// resource id, the file paths of its resources and whether all of them are
// loaded. The scene's SceneResourcesObject implements it.

#include <cstdint>
#include <memory>
#include <string>

namespace Kiln {
class Image;
}

namespace talvo::kiln_game::kv_engine {

class SceneResourcesObjectFace {
public:
    virtual ~SceneResourcesObjectFace() = default;

    // Empty when the set has no such image.
    virtual std::shared_ptr<Kiln::Image> image(const std::string& id) const = 0;
    // False for an unknown id.
    virtual bool resource_path(const std::string& id, std::string& path) const = 0;
    virtual std::uint32_t loaded_count() const = 0;
    virtual std::uint32_t resources_count() const = 0;
};

} // namespace talvo::kiln_game::kv_engine
