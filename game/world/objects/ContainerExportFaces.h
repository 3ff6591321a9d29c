#pragma once
// What the developer exports need of a scene's containers: the item names
// and items' property holder of a container, and the mark of a container's
// frame, which the layered export leaves out.

#include <string>
#include <vector>

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game::kv_engine {

// What the exports need of a container beyond ContainerSceneObjectFace:
// its item names and the holder of its items' property set.
class ContainerItemsFace {
public:
    virtual ~ContainerItemsFace() = default;
    virtual std::vector<std::string> item_names() const = 0;
    // Null when the container has none.
    virtual talvo::properties::PropertyHolder* items_prop_holder() const = 0;
};

// Marks the container frames, which the layered export leaves out.
class ContainerFrameSceneObjectFace {
public:
    virtual ~ContainerFrameSceneObjectFace() = default;
};

} // namespace talvo::kiln_game::kv_engine
