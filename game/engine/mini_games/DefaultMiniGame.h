#pragma once
// The placeholder of a mini game whose kind the engine does not know: a
// panel with the game's name and two buttons that end the game as solved
// or as left, so that a scene that starts the game can be played through.

#include <memory>
#include <string>

#include "game/engine/mini_games/BaseMiniGameSceneObject.h"
#include "game/engine/mini_games/MiniGameControl.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"

namespace talvo::kiln::mini_games {

class DefaultMiniGameControl : public BaseMiniGameControl {
public:
    explicit DefaultMiniGameControl(std::string game_name);
    // A dimmed screen, a 500 x 500 square and "MiniGame: " + name in the
    // middle.
    void on_draw(Kiln::Graphics* g) override;

    WinPushButton& complete_button() { return complete_; }
    WinPushButton& leave_button() { return leave_; }
    const std::string& game_name() const noexcept { return game_name_; }

protected:
    // The play area of the screen, the buttons below the middle.
    void create_content() override;

private:
    std::string game_name_;
    WinPushButton complete_;
    WinPushButton leave_;
};

} // namespace talvo::kiln::mini_games

namespace talvo::kiln_game::kv_engine {

class DefaultMiniGameSceneObject : public BaseMiniGameSceneObject {
public:
    DefaultMiniGameSceneObject() = default;
    explicit DefaultMiniGameSceneObject(const std::string& name) : BaseMiniGameSceneObject(name) {}

    // int32 0, then the base record.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // The settings, then the control at once: it needs no scene resources.
    void on_game_attached() override;
    void on_game_detached() override;

    const std::shared_ptr<talvo::kiln::mini_games::DefaultMiniGameControl>& control() const noexcept { return control_; }

private:
    std::shared_ptr<talvo::kiln::mini_games::DefaultMiniGameControl> control_;
};

} // namespace talvo::kiln_game::kv_engine
