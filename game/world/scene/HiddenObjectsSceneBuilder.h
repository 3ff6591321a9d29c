#pragma once
// The builder of "hidden_objects" scenes: the service objects every
// hidden-object scene has, the objects of the level, the task lists the
// found objects call for with the keys the completion condition waits for,
// the group manager of the find-by-name items and, in the intermediate
// game's builder, the penalty for missed clicks. The scene owns what is
// made; the builder keeps nothing.

#include <memory>

#include "game/world/scene/SceneBuilder.h"
#include "studio/kiln/XmlDocument.h"

namespace talvo::kiln_game::logic {
class BaseScene;
class BaseSceneObject;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class HiddenObjectsSceneBuilder : public logic::BaseSceneBuilderT<talvo::kiln::xml::Node> {
public:
    ~HiddenObjectsSceneBuilder() override;

    // Fills the scene (the entry is not consulted); true.
    bool build(const talvo::kiln::xml::Node& entry, const std::shared_ptr<logic::BaseScene>& scene) override;
    // A new find-by-name task list; empty when its class is not built in.
    virtual std::shared_ptr<logic::BaseSceneObject> create_by_name_task();
    // A new find-by-contour task list; empty when its class is not built in.
    virtual std::shared_ptr<logic::BaseSceneObject> create_by_contour_task();
    // Empty: this builder adds no click penalty.
    virtual std::shared_ptr<logic::BaseSceneObject> create_click_penalty_scene_object(const logic::BaseScene& scene);
};

class Ambrith3HiddenObjectsSceneBuilder : public HiddenObjectsSceneBuilder {
public:
    ~Ambrith3HiddenObjectsSceneBuilder() override;

    // The intermediate game's find-by-name task list.
    std::shared_ptr<logic::BaseSceneObject> create_by_name_task() override;
    // A click penalty when the scene holds a task list, else empty.
    std::shared_ptr<logic::BaseSceneObject> create_click_penalty_scene_object(const logic::BaseScene& scene) override;
};

} // namespace talvo::kiln_game::kv_engine
