#pragma once
// The game object behind the panel's info button. Scenes and scripts set a
// game-info text key ("set_game_info"); while one is set the info button is
// shown and opens the game-info dialog with that text, otherwise a disabled
// look of the button opens it with the text "root/game_info/@disabled".

#include <memory>
#include <string>

#include "game/logic/BaseObjects.h"

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class SpotsButtonFace;

class InfoGameObject : public logic::BaseGameObject {
public:
    InfoGameObject();
    ~InfoGameObject() override;

    // uint32 0, then the key.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // Listens, and builds the buttons when "root/gui/interface/info" has
    // "enabled" true.
    void on_game_attached() override { on_attach(); }
    void on_game_detached() override { on_detach(); }
    void on_attach();
    void on_detach();
    // Puts both buttons into layer 1 with order 1.
    virtual void attach_controls(SpotsButtonFace& info_button, SpotsButtonFace& disabled_button);

    // "set_game_info" with "text_key" (none clears the key).
    void on_action(const logic::BaseAction& action);
    // The clicks: the game-info dialog of the key, or of the disabled text.
    void on_info_click();
    void on_disabled_click();

    const std::string& info_text_key() const noexcept { return info_text_key_; }
    const std::shared_ptr<SpotsButtonFace>& info_button() const noexcept { return info_button_; }
    const std::shared_ptr<SpotsButtonFace>& disabled_button() const noexcept { return disabled_button_; }

private:
    void show_buttons();
    void show_dialog(const std::string& text_key);

    std::string info_text_key_;
    std::shared_ptr<SpotsButtonFace> info_button_;
    std::shared_ptr<SpotsButtonFace> disabled_button_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
