#pragma once
// The named rectangles through which the player leaves a hidden-object
// scene: each with the scene it leads to, the change effect, its cursor,
// whether it is live over an open container, a hint offset, actions and
// conditions. Read from the scene's exit node, key by key falling back on
// the common node of the same name; placed by the wide-screen mode; rebuilt
// when the application makes its window. Suspended while the find-by-name
// list is busy.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ActionLists.h"
#include "game/logic/EngineFaces.h"
#include "game/world/common/InterfaceParts.h"
#include "game/world/scene/SceneServices.h"
#include "studio/kiln/NamedProperties.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"
#include "talvo/math/Vector2.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game::logic {
class PacketActionRegistrator;
}

namespace talvo::kiln_game::kv_engine {

class KelvaneScene;
class NecessaryObjectsByNameSceneObject;

class SceneExitRectsHolder : public SceneExitRectsHolderFace, public SceneExitHitFace, public ExitRectsFace {
public:
    struct ExitRectData {
        std::string exit_to_scene;
        std::string change_scene_effect = "default";
        std::string cursor;
        bool over_container = false;
        math::Point2<int> position{0, 0};
        math::Dimensions2<int> dimensions{0, 0};
        math::Vector2<int> hint_offset{0, 0};
        ActionPackets actions;
        NamedProperties conditions{"condition"};
        std::shared_ptr<kiln::KilnPropertyHolder> holder;
    };

    // What the position rule needs of the screen.
    struct ScreenShape {
        bool wide = false;
        math::Point2<int> offset{0, 0};
        int width = 0;
    };
    using ScreenProbe = std::function<ScreenShape()>;
    // Tests replace the application's answer; an empty probe restores it.
    static ScreenProbe set_screen_probe(ScreenProbe probe);

    explicit SceneExitRectsHolder(KelvaneScene& scene);
    ~SceneExitRectsHolder() override;

    void attach(const std::string& path, const std::string& property_manager_id);
    void detach();
    void prepare_exit_rects_data();
    // The live rectangle under the point, or empty.
    std::string exit_rect_inside(const math::Point2<int>& point, bool use_cache) override;

    std::string exit_to_scene(const std::string& name) const;
    std::string change_scene_effect(const std::string& name) const;
    std::string cursor(const std::string& name) const override;
    // The exit's actions, then "change_scene" to its scene when it names one.
    void follow_exit(const std::string& name, KelvaneSceneFace& scene) override;
    // left, top, right, bottom.
    Rect rect(const std::string& name) const;
    // The exits' shine: the same rectangle.
    Rect exit_rect(const std::string& name) const override { return rect(name); }
    math::Vector2<int> hint_offset(const std::string& name) const;
    bool is_live(const std::string& name) const;
    ActionPackets actions(const std::string& name) const;
    void names(std::vector<std::string>& out) const;

    const std::string& widescreen_mode() const { return widescreen_mode_; }
    const std::map<std::string, std::shared_ptr<ExitRectData>>& rects() const { return rects_; }

    // Version 0: the rectangles in name order with their values.
    void save(talvo::io::OStream& stream) const override;
    // Throws talvo::io::Failure on a damaged record; the map is then empty.
    void load(talvo::io::IStream& stream) override;

    // SceneExitRectsHolderFace.
    void on_game_detached() override { detach(); }
    // Attaches with the scene's property manager.
    void read(const std::string& path) override;
    std::vector<std::string> exit_scene_names() const override;

private:
    void apply_position(ExitRectData& data, const math::Point2<int>& position) const;
    const ExitRectData* find(const std::string& name) const;

    KelvaneScene* scene_;
    std::weak_ptr<NecessaryObjectsByNameSceneObject> task_list_;
    std::string rect_names_;
    std::string widescreen_mode_ = "none";
    std::map<std::string, std::shared_ptr<ExitRectData>> rects_;
    std::shared_ptr<kiln::KilnPropertyHolder> exits_holder_;
    std::string last_hit_name_;
    bool last_hit_live_ = true;
    std::shared_ptr<logic::PacketActionRegistrator> resize_listener_;
};

} // namespace talvo::kiln_game::kv_engine
