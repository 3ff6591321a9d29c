#pragma once
// A scene that answers the engine's questions with nothing: no objects, no
// mini game, no blocks, nothing run once; its saved body is the logic
// scene's alone. Tests give it a resource set where they need one.

#include <cstddef>
#include <memory>
#include <string>

#include "game/logic/EngineFaces.h"

namespace testsupport {

class MinimalScene : public talvo::kiln_game::kv_engine::KelvaneSceneFace {
public:
    using KelvaneSceneFace::KelvaneSceneFace;
    void save(talvo::io::OStream& s) const override { BaseScene::save(s); }
    void load(talvo::io::IStream& s) override { BaseScene::load(s); }
    std::shared_ptr<talvo::kiln_game::kv_engine::SceneResourcesObject> resources_object() const override
    {
        return resources;
    }
    std::shared_ptr<talvo::kiln_game::logic::BaseSceneObject> active_mini_game() const override { return nullptr; }
    std::size_t ordered_objects_count() const override { return 0; }
    std::weak_ptr<talvo::kiln_game::kv_engine::RenderableSceneObjectFace> ordered_object(std::size_t) const override
    {
        return {};
    }
    std::weak_ptr<talvo::kiln_game::kv_engine::KeyHolderSceneObjectFace> key_holder() const override { return {}; }
    std::shared_ptr<talvo::kiln_game::kv_engine::ItemsByNameGroupManagerSceneObjectFace>
    items_by_name_group_manager() const override
    {
        return nullptr;
    }
    const talvo::kiln_game::kv_engine::SkipableBlocksManagerFace& skipable_blocks() const override { return blocks_; }
    bool was_executed_once(const talvo::kiln_game::NamedProperties&) const override { return false; }

    std::shared_ptr<talvo::kiln_game::kv_engine::SceneResourcesObject> resources;

private:
    struct NoBlocks : talvo::kiln_game::kv_engine::SkipableBlocksManagerFace {
        bool has_block(const std::string&) const override { return false; }
    } blocks_;
};

} // namespace testsupport
