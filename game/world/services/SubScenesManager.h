#pragma once
// The sub-scenes of one scene: alternative sets of its renderable objects,
// one on view at a time. The objects are sorted by their sub-scene name
// once, at the first update that finds any; a switch hides the current
// set (remembering which of its objects were shown) and shows the shown
// ones of the new set. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneServices.h"

namespace talvo::kiln_game::kv_engine {

class SubScenesManager : public SubSceneManagerFace, public SubSceneActionsFace {
public:
    static constexpr std::int32_t record_version = 0;

    struct Member {
        std::weak_ptr<logic::BaseSceneObject> object;
        bool was_shown = false;
    };

    explicit SubScenesManager(KelvaneScene& scene);
    ~SubScenesManager() override;

    std::string current_sub_scene() const override { return current_; }
    const std::string& current() const noexcept { return current_; }
    void show_sub_scene(const std::string& name) override;
    // The scene actions' switch.
    void show(const std::string& name) override { show_sub_scene(name); }
    void update(float elapsed) override;

    const std::map<std::string, std::vector<Member>>& members() const noexcept { return members_; }

    // Version 0, the current name, then each sub-scene in name order with
    // its members.
    void save(talvo::io::OStream& stream) const override;
    // Shows and hides nothing: the objects' own saved visibility stands.
    void load(talvo::io::IStream& stream) override;

private:
    KelvaneScene* scene_;
    std::string current_;
    std::map<std::string, std::vector<Member>> members_;
};

} // namespace talvo::kiln_game::kv_engine
