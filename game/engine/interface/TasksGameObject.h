#pragma once
// The game's story tasks: scenes and scripts activate them and mark them
// complete ("activate_task", "set_task_complete"); the task panel in the
// interface layer shows the active ones, and a click on a task asks for its
// hint, which costs the whole hint charge. The panel leaves the screen
// while the interface mode excludes "tasks".

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/BaseObjects.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineFaces.h"

namespace talvo::kiln_game {
class ActionDispatcher;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class TaskPanelFace;

class TasksGameObject : public logic::BaseGameObject, public TasksGameObjectFace, public ActiveTasksFace {
public:
    // The panel starts hidden unless "tasks" is an enabled interface mode.
    TasksGameObject();
    ~TasksGameObject() override;

    // uint32 0, the active tasks, the completed ones (ascending), the
    // hidden flag as one byte.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_game_attached() override { on_attach(); }
    void on_game_detached() override { on_detach(); }
    void on_attach();
    void on_detach();
    virtual std::shared_ptr<TaskPanelFace> create_control();
    // "attach_control" with the panel, layer 1, order 1.
    virtual void attach_control(ActionDispatcher& dispatcher, TaskPanelFace& panel);

    // A click on a task line: with a full hint charge the task's hint
    // actions run and the charge is spent; otherwise the low-battery hint.
    void request_task_hint(const std::string& name);
    void on_action(const logic::BaseAction& action);

    bool is_task_active(const std::string& name) const override;
    bool is_task_complete(const std::string& name) const override { return completed_tasks_.count(name) != 0; }
    const std::vector<std::string>& active_tasks() const noexcept { return active_tasks_; }
    std::size_t active_tasks_count() const override { return active_tasks_.size(); }
    // Throws std::out_of_range past the last task.
    std::string active_task(std::size_t index) const override { return active_tasks_.at(index); }
    const std::set<std::string>& completed_tasks() const noexcept { return completed_tasks_; }
    bool panel_hidden() const noexcept { return panel_hidden_; }
    const std::shared_ptr<TaskPanelFace>& panel() const noexcept { return panel_; }

private:
    std::vector<std::string> active_tasks_;
    std::set<std::string> completed_tasks_;
    bool panel_hidden_;
    std::shared_ptr<TaskPanelFace> panel_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
