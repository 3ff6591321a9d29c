#pragma once
// The game object behind the journal: the journal button on the game
// screen, the records the player has unlocked ("add_diary_record" adds one
// and plays a short effect over the button) and the reading position. A
// click opens the journal (DiaryControl), dropped once it reports closed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/session/Ambrith3Game.h"
#include "game/logic/BaseObjects.h"

namespace talvo::kiln {
class Animation3dButtonProp;
class Control;
class StaticAnimation3D;
namespace a3d {
class Animation;
}
} // namespace talvo::kiln

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class DiaryControl;

class DiaryGameObject : public logic::BaseGameObject, public DiaryGameObjectFace {
public:
    static constexpr std::int32_t body_version = 1;

    DiaryGameObject();
    ~DiaryGameObject() override;

    // int32 1, the records, the furthest side, the current side.
    void save(talvo::io::OStream& stream) const override;
    // A version-0 body has no current side: it takes the furthest one.
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;

    // "make_app_window" rebuilds the button; "custom_action" with
    // "add_diary_record" adds a record once.
    void on_action(const logic::BaseAction& action);
    void create_button();
    void play_record_effect();
    void open_journal();

    // "root/gui/interface/diary/button", with "_wide" on a wide screen.
    static std::string button_path();

    std::vector<std::string>& records() noexcept { return records_; }
    const std::vector<std::string>& records() const noexcept { return records_; }
    std::int32_t furthest_side() const noexcept { return furthest_side_; }
    std::int32_t current_side() const noexcept { return current_side_; }
    void set_furthest_side(std::int32_t side) noexcept { furthest_side_ = side; }
    void set_current_side(std::int32_t side) noexcept { current_side_ = side; }

    const std::shared_ptr<talvo::kiln::Animation3dButtonProp>& button() const noexcept { return button_; }
    const std::shared_ptr<talvo::kiln::StaticAnimation3D>& effect_control() const noexcept { return effect_control_; }
    const std::shared_ptr<DiaryControl>& journal() const noexcept { return journal_; }

private:
    void attach_control(talvo::kiln::Control& control, int order);

    std::vector<std::string> records_;
    std::int32_t furthest_side_ = -1;
    std::int32_t current_side_ = -1;
    std::shared_ptr<talvo::kiln::a3d::Animation> effect_animation_;
    std::shared_ptr<talvo::kiln::StaticAnimation3D> effect_control_;
    std::shared_ptr<talvo::kiln::Animation3dButtonProp> button_;
    std::shared_ptr<DiaryControl> journal_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
