/*
 * Lists the active tasks as lines of text over a background, highlights the line under the cursor
 * and asks for a hint when one is pressed. Marking the panel dirty defers the work to the next
 * on_update(), where rebuild() lays the lines out. Drawing and hit testing both read that stored
 * layout, so a box and its text agree. The hover is held as a name, not a pointer, and so survives
 * a rebuild.
 */
#include "game/engine/interface/TasksControl.h"

#include <map>

#include "framework/graphics/Font.h"
#include "framework/graphics/Image.h"
#include "game/engine/interface/TasksGameObject.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "tables/StringKeys.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

TasksControl::TasksControl(TasksGameObject& tasks) : tasks_(tasks)
{
    namespace props = talvo::properties;
    control_holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(*this, properties_path,
                                                                           std::string(tables::common_property_manager_id));
    language_holder_ =
        std::make_unique<talvo::kiln::KilnPropertyHolder>(properties_path, std::string(tables::lang_property_manager_id));
    // The getter's value is applied at once, and the updater applies later edits through the same
    // setter. The owner must already have its game here, or resources() is null and neither
    // background nor font is found.
    set_background(control_holder_->get_string(
        "background", "interface/tasks",
        props::make_string_property_value_updater([this](const std::string& name) { set_background(name); })));
    set_font(language_holder_->get_string(
        "font", "", props::make_string_property_value_updater([this](const std::string& name) { set_font(name); })));
    color_ = props::get_color(*language_holder_, "color", color_, props::make_color_value_updater(&color_));
    active_color_ =
        props::get_color(*language_holder_, "active_color", active_color_, props::make_color_value_updater(&active_color_));
    first_line_offset_ = props::get_offset(*language_holder_, "first_line_offset", first_line_offset_,
                                           talvo::kiln::make_vector_value_updater(&first_line_offset_));
    line_offset_ = props::get_offset(*language_holder_, "line_offset", line_offset_,
                                     talvo::kiln::make_vector_value_updater(&line_offset_));
}

TasksControl::~TasksControl()
{
    // The holders' updaters point at this panel.
    language_holder_.reset();
    control_holder_.reset();
}

std::shared_ptr<GameResources> TasksControl::resources() const
{
    return tasks_.game() ? game_resources(*tasks_.game()) : nullptr;
}

void TasksControl::set_background(const std::string& name)
{
    const auto found = resources();
    background_ = found && !name.empty() ? found->image(name) : nullptr;
}

void TasksControl::set_font(const std::string& name)
{
    const auto found = resources();
    set_font(found && !name.empty() ? found->font(name) : nullptr);
}

void TasksControl::set_font(std::shared_ptr<Kiln::Font> font)
{
    font_ = std::move(font);
    dirty_ = true;
}

void TasksControl::on_update(float)
{
    if (dirty_)
        rebuild();
}

void TasksControl::rebuild()
{
    // Cleared even when there is no font, since set_font() raises the flag again and the lines are
    // laid out then.
    dirty_ = false;
    if (!font_)
        return;
    std::map<std::string, TaskLine> kept;
    // Old lines are kept by name so that a task still active reuses its text without asking the
    // skin. The key is copied before the line is moved from, as a pair builds its first member
    // first.
    for (TaskLine& line : lines_)
        kept.emplace(line.name, std::move(line));
    lines_.clear();
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    math::Vector2<int> pen = first_line_offset_;
    bool added = false;
    for (const std::string& name : tasks_.active_tasks()) {
        TaskLine line;
        if (const auto found = kept.find(name); found != kept.end()) {
            line.name = found->second.name;
            // Copied, not moved, so a name listed twice finds its text both times.
            line.text = found->second.text;
        } else {
            line.name = name;
            const std::string key = "root/tasks/@" + name;
            // A task without a text gets its own name as a placeholder: "find_rope" is written at
            // root/tasks/@find_rope and read back below.
            if (skin && !skin->has_path(key)) {
                skin->write_text(key, talvo::to_wstring(name));
                added = true;
            }
            line.text = skin ? skin->text(key) : talvo::to_wstring(name);
        }
        line.x = pen.x;
        line.y = pen.y;
        line.width = font_->StringWidth(line.text);
        line.height = font_->GetHeight();
        lines_.push_back(std::move(line));
        // With a first offset of (10, 20) and a step of (0, 24), three lines start at y 20, 44 and
        // 68.
        pen.x += line_offset_.x;
        pen.y += line_offset_.y;
    }
    // Saved once after the loop and in design mode alone; otherwise the placeholders stay in the
    // loaded skin.
    if (added && skin && design_mode())
        skin->save_document();
}

void TasksControl::on_draw(Kiln::Graphics* g)
{
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    if (!font_)
        return;
    for (const TaskLine& line : lines_) {
        const Kiln::Color& color = line.name == hovered_name_ ? active_color_ : color_;
        // line.y is the top of the box while the text is drawn from its baseline, so the ascent is
        // added: top 40 and ascent 18 give 58.
        font_->DrawString(*g, line.x, line.y + font_->GetAscent(), line.text, color, Kiln::IntRect(0, 0, 1024, 768));
    }
}

const TasksControl::TaskLine* TasksControl::line_at(const math::Point2<int>& point) const
{
    // Right and bottom edges are outside: x 10 with width 50 covers 10 to 59. Where boxes overlap,
    // the earlier line wins.
    for (const TaskLine& line : lines_)
        if (line.x <= point.x && point.x < line.x + line.width && line.y <= point.y && point.y < line.y + line.height)
            return &line;
    return nullptr;
}

talvo::kiln::EventFilterResult TasksControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    if (dynamic_cast<const talvo::kiln::CursorEvent*>(&event))
        result.set();
    return result;
}

talvo::kiln::EventProcessResult TasksControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    // Something else has already handled the event, so the highlight goes and a press asks for no
    // hint.
    if (event.handled_by()) {
        hovered_name_.clear();
        return result;
    }
    if (const auto* move = dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        if (const TaskLine* line = line_at(move->position() - absolute_position())) {
            hovered_name_ = line->name;
            result.set();
        } else {
            hovered_name_.clear();
        }
    } else if (const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)) {
        if (const TaskLine* line = line_at(press->position() - absolute_position())) {
            // Copied because line points into lines_, which a rebuild empties; the name stays
            // valid whatever the request does to the list.
            const std::string name = line->name;
            tasks_.request_task_hint(name);
            result.set();
        }
    }
    return result;
}

} // namespace talvo::kiln_game::kv_engine
