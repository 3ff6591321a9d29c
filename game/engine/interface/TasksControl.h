#pragma once
// The text task list: the active tasks of the tasks object as a column of
// lines in the order they were activated, their texts from the language
// document under "root/tasks/@" and the task name (a missing text is
// written there as the bare name). The line under the cursor takes the
// active colour; a click on a line asks the tasks object for its hint.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "game/world/common/InterfaceParts.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Vector2.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class KilnPropertyHolder;
class PropertyControlHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class TasksGameObject;

class BaseTasksControl : public talvo::kiln::Control, public TaskPanelFace {
public:
    // The set of active tasks changed.
    virtual void tasks_changed() = 0;

    talvo::kiln::Control& control() override { return *this; }
    void mark_changed() override { tasks_changed(); }
};

class TasksControl : public BaseTasksControl {
public:
    struct TaskLine {
        std::string name;
        std::wstring text;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    static constexpr const char* properties_path = "root/gui/tasks";

    // The tasks object is not owned and outlives the panel.
    explicit TasksControl(TasksGameObject& tasks);
    ~TasksControl() override;

    // Every cursor event, wherever it is.
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    // Rebuilds the lines when the tasks or the font changed.
    void on_update(float seconds) override;
    void on_draw(Kiln::Graphics* g) override;
    void tasks_changed() override { dirty_ = true; }

    // The first line whose box holds the point (panel coordinates).
    const TaskLine* line_at(const math::Point2<int>& point) const;
    void set_background(const std::string& name);
    void set_font(const std::string& name);
    void set_font(std::shared_ptr<Kiln::Font> font);

    const std::vector<TaskLine>& lines() const { return lines_; }
    const std::string& hovered_name() const { return hovered_name_; }
    bool dirty() const { return dirty_; }

private:
    void rebuild();
    std::shared_ptr<GameResources> resources() const;

    TasksGameObject& tasks_;
    std::shared_ptr<Kiln::Image> background_;
    bool dirty_ = true;
    std::shared_ptr<Kiln::Font> font_;
    Kiln::Color color_{255, 255, 255, 255};
    Kiln::Color active_color_{0, 0, 0, 255};
    math::Vector2<int> first_line_offset_{0, 0};
    math::Vector2<int> line_offset_{0, 20};
    std::vector<TaskLine> lines_;
    std::string hovered_name_;
    std::unique_ptr<talvo::kiln::PropertyControlHolder> control_holder_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> language_holder_;
};

} // namespace talvo::kiln_game::kv_engine
