#pragma once
// The glow of the scene exit under the cursor: every frame the exit the
// scene's input handler hovers is compared with the one seen last; on a
// change the old glow goes and the new exit's picture fades in on the game
// screen, placed at the exit rectangle by the exit's settings for the
// screen kind ("wide" or "3_4").

#include <map>
#include <memory>
#include <string>

#include "game/logic/BaseObjects.h"
#include "talvo/math/Vector2.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game {
class BaseRenderable;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class HoveredExitFace;

class SceneExitsShineGameObject : public logic::BaseGameObject {
public:
    // The look of one exit's glow, kept in step with its settings node
    // "root/common/exit_rects/" + exit + "/shine/mode_" + screen kind.
    struct ShineSettings {
        math::Vector2<int> offset;
        std::string h_align;
        std::string v_align;
        std::string name;
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> property_holder;
    };
    using SettingsCache = std::map<std::string, std::map<std::string, ShineSettings>>;

    SceneExitsShineGameObject();
    ~SceneExitsShineGameObject() override;

    // The version word alone: no game state.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override { on_attach(); }
    void on_game_detached() override { on_detach(); }
    // Listens to "attach_scene" and "detach_scene".
    void on_attach();
    // Removes the glow, stops listening and forgets the settings.
    void on_detach();
    void on_action(const logic::BaseAction& action);

    // The glow of the exit at its place, fading in over 0.25 s; empty when
    // the resources lack its picture.
    std::shared_ptr<BaseRenderable> create_shine(const std::string& exit);

    const std::string& hovered_exit() const noexcept { return hovered_exit_; }
    const std::shared_ptr<BaseRenderable>& shine() const noexcept { return shine_; }
    const SettingsCache& settings_cache() const noexcept { return settings_; }

private:
    void drop_shine();

    std::string hovered_exit_;
    std::shared_ptr<BaseRenderable> shine_;
    std::weak_ptr<HoveredExitFace> input_handler_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
    SettingsCache settings_;
};

} // namespace talvo::kiln_game::kv_engine
