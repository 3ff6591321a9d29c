#pragma once
// A push button drawn as a scene object: its picture follows the cursor
// (normal, "active" when hovered, "selected" while pressed) and it acts
// only when the button is released over it after a press on it, announcing
// "game_button_open" with its name and then running its own actions.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/scene/SceneObjectCreation.h"

namespace talvo::kiln_game::kv_engine {

class ButtonSceneObject : public MaterialSceneObject, public ButtonSceneObjectFace {
public:
    ButtonSceneObject();
    ButtonSceneObject(const std::string& name, std::int32_t deep_level);
    ~ButtonSceneObject() override;

    // Version 0 and the material record; the pressed flag is not kept.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // Reads the "button/actions" list.
    void on_game_attached() override;
    void on_game_detached() override;

    void on_over() override;
    void on_leave() override;
    void click() override;
    // The release of the press: acts when the point is on the button and
    // the press was on it.
    void on_lb_up(const math::Point2<int>& point) override;

    // Shows "buttons/" + state resource id + "_" + suffix, or the plain
    // state picture when the suffix is empty or that picture is missing.
    void show_picture(const std::string& suffix);

    bool pressed() const { return pressed_; }
    const ActionPackets& actions() const { return actions_; }

private:
    bool pressed_ = false;
    ActionPackets actions_;
    std::shared_ptr<kiln::KilnPropertyHolder> button_holder_;
    std::shared_ptr<kiln::KilnPropertyHolder> actions_holder_;
};

} // namespace talvo::kiln_game::kv_engine
