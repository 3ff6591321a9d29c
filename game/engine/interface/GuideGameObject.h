#pragma once
// The game object behind the guide button: it puts the button on the game
// screen (layer 1, order 2), opens the guide book on a click (layer 2,
// order 3) and drops it once the book reports closed. It keeps no game
// state: its record is a version word only.

#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/BaseObjects.h"

namespace talvo::kiln {
class Animation3dButtonProp;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class BaseGuideControl;

class GuideGameObject : public logic::BaseGameObject {
public:
    GuideGameObject();
    ~GuideGameObject() override;

    // int32 0.
    void save(talvo::io::OStream& stream) const override;
    // Reads the version word and nothing else.
    void load(talvo::io::IStream& stream) override;
    // Drops the guide once it reports closed.
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;
    // The guide book for the game's session; a product may show another.
    virtual std::shared_ptr<BaseGuideControl> create_control();

    // "make_app_window" rebuilds the button.
    void on_action(const logic::BaseAction& action);
    void create_button();
    void open_guide();

    // "root/gui/interface/guide/button", with "_wide" on a wide screen.
    static std::string button_path();

    const std::shared_ptr<talvo::kiln::Animation3dButtonProp>& button() const noexcept { return button_; }
    const std::shared_ptr<BaseGuideControl>& guide() const noexcept { return guide_; }

private:
    std::shared_ptr<talvo::kiln::Animation3dButtonProp> button_;
    std::shared_ptr<BaseGuideControl> guide_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
