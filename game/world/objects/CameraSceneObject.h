#pragma once
// The camera a scene may open with: until it is clicked, the inventory, the
// scene's input handler and its by-name and by-type task lists are taken
// out, the interface is hidden and a panel states the task; wrong clicks
// run the level's actions and, after enough of them or some time, the
// camera is hinted. Once found, everything comes back and the camera leaves
// the scene.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "game/logic/ActionLists.h"
#include "game/world/objects/MaterialSceneObject.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class CameraInputHandler;
class FindCameraTaskRenderable;
class InventoryGameObject;
class KelvaneSceneInputHandler;
class NecessaryObjectsByNameSceneObject;
class NecessaryObjectsByTypeSceneObject;

class CameraSceneObject : public MaterialSceneObject {
public:
    CameraSceneObject();
    CameraSceneObject(const std::string& name, std::int32_t deep_level);
    ~CameraSceneObject() override;

    // Version 0, the material record, the two flags and the five objects
    // taken out (by reference). Counts and the hint start afresh on load.
    void save(talvo::io::OStream& stream) const override;
    // Throws talvo::io::Failure on a damaged record.
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;

    void on_action(const logic::BaseAction& action);
    void show_hint();

    std::uint32_t miss_clicks() const noexcept { return miss_clicks_; }
    std::uint32_t miss_clicks_to_hint() const noexcept { return miss_clicks_to_hint_; }
    bool hint_shown() const noexcept { return hint_shown_; }
    float time_to_hint() const noexcept { return time_to_hint_; }
    bool task_started() const noexcept { return task_started_; }
    bool camera_found() const noexcept { return camera_found_; }
    const std::shared_ptr<InventoryGameObject>& removed_inventory() const { return removed_inventory_; }
    const std::shared_ptr<KelvaneSceneInputHandler>& removed_input_handler() const { return removed_input_handler_; }
    const std::shared_ptr<NecessaryObjectsByNameSceneObject>& removed_by_name_list() const { return removed_by_name_list_; }
    const std::shared_ptr<NecessaryObjectsByTypeSceneObject>& removed_by_type_list() const { return removed_by_type_list_; }
    const std::shared_ptr<CameraInputHandler>& camera_input_handler() const { return camera_input_handler_; }
    const std::shared_ptr<FindCameraTaskRenderable>& task_renderable() const { return task_renderable_; }

private:
    void start_task();
    void finish_task();
    bool dialog_open() const;

    std::uint32_t miss_clicks_ = 0;
    unsigned int miss_clicks_to_hint_ = 3;
    bool hint_shown_ = false;
    float time_to_hint_ = 10.0f;
    bool task_started_ = false;
    bool camera_found_ = false;
    ActionPackets miss_click_actions_;
    ActionPackets take_actions_;
    std::shared_ptr<kiln::KilnPropertyHolder> miss_click_actions_holder_;
    std::shared_ptr<kiln::KilnPropertyHolder> take_actions_holder_;
    std::shared_ptr<InventoryGameObject> removed_inventory_;
    std::shared_ptr<KelvaneSceneInputHandler> removed_input_handler_;
    std::shared_ptr<NecessaryObjectsByNameSceneObject> removed_by_name_list_;
    std::shared_ptr<NecessaryObjectsByTypeSceneObject> removed_by_type_list_;
    std::shared_ptr<CameraInputHandler> camera_input_handler_;
    std::shared_ptr<FindCameraTaskRenderable> task_renderable_;
    std::shared_ptr<logic::PacketActionRegistrator> listeners_;
};

} // namespace talvo::kiln_game::kv_engine
