#pragma once
// The player's tutorial: a profile object (key "tutorial") that guides a
// new player through the first scene of the scenario once: the container,
// the task panel, the inventory and the battery dialogs, a balloon over an
// item of the task panel while the player idles in the first two scenes, and
// a darkened screen around the container while its dialog is open. When
// every step has run it releases itself from the player's profile.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "game/logic/User.h"

namespace Kiln {
class Image;
class MemoryImage;
} // namespace Kiln

namespace talvo::kiln {
class Control;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class BaseScene;
class BaseSceneObject;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class KelvaneSceneFace;

// The balloon over an item of the task panel (the task lists' layer).
class TutorialItemInTaskHintFace {
public:
    virtual ~TutorialItemInTaskHintFace() = default;
    virtual void set_showings(std::int32_t count) = 0;
    virtual std::int32_t showings() const = 0;
    virtual bool is_shown() const = 0;
    virtual void hide() = 0;
    virtual void restart_timer() = 0;
    virtual void on_object_clicked(const std::shared_ptr<logic::BaseSceneObject>& object) = 0;
    virtual void update(float elapsed) = 0;
};

// The open dialog's pages as the container step changes them.
class TutorialDialogFace {
public:
    virtual ~TutorialDialogFace() = default;
    virtual std::string base_path() const = 0;
    // On every page: the spot "image" gets the image, the spot "baloon" the
    // point; then the dialog's control is refreshed.
    virtual void highlight(const std::shared_ptr<Kiln::Image>& image, int x, int y) = 0;
};

// The parts of the layers above; installed by the composition.
class TutorialParts {
public:
    virtual ~TutorialParts() = default;
    virtual std::shared_ptr<TutorialItemInTaskHintFace> make_item_in_task_hint(logic::BaseGameSession& session,
                                                                               const std::string& path) = 0;
};
TutorialParts* set_tutorial_parts(TutorialParts* parts);

class TutorialProfileObject : public logic::BaseProfileObject {
public:
    static constexpr const char* key = "tutorial";

    TutorialProfileObject();
    ~TutorialProfileObject() override;

    // int32 0, five bytes (dialog seen, task panel, inventory, container
    // hint, battery), int32 item hints left.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    void on_update(float elapsed) override;
    void on_session_attached() override;
    void on_session_detached() override;
    void on_action(const logic::BaseAction& action);

    bool is_complete() const;

    bool dialog_seen = false;
    bool task_panel_done = false;
    bool inventory_done = true;
    bool container_hint_done = false;
    bool battery_done = false;
    std::int32_t item_hints_left = 3;
    std::int32_t inventory_holds = 0;

    const std::shared_ptr<TutorialItemInTaskHintFace>& item_in_task_hint() const { return hint_; }
    const std::optional<std::pair<int, int>>& container_point() const { return container_point_; }

private:
    void run_first_scene_steps(KelvaneSceneFace& scene, const std::string& name);
    void highlight_container(KelvaneSceneFace& scene, const std::string& name);
    // Gives back the input lock the camera took, when one is held.
    void release_input_lock();

    std::shared_ptr<TutorialItemInTaskHintFace> hint_;
    // The scene whose input the camera locked until the task panel's step;
    // the lock ends with that scene's visit.
    std::weak_ptr<KelvaneSceneFace> locked_scene_;
    std::optional<std::pair<int, int>> container_point_;
    std::unique_ptr<logic::PacketActionRegistrator> listeners_;
};

// Runs a "show_dialog" packet with the name and the delay ("0.00") on the
// scene.
void show_scene_dialog(KelvaneSceneFace& scene, const std::string& name, float delay);
// Lowers (true) or raises (false) the first input lock of the scene's input
// handler.
void set_scene_input_enabled(const logic::BaseScene& scene, bool enabled);
bool is_task_list_settled(const logic::BaseScene& scene);
// Every dodger pixel whose target lies inside the image scales the target's
// alpha by (255 - dodger alpha) / 255, rounded; colours stay.
void cut_alpha_hole(Kiln::MemoryImage& image, Kiln::Image& dodger, int x, int y);

} // namespace talvo::kiln_game::kv_engine
