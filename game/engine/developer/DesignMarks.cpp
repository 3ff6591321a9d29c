/*
 * Collects the game's marks, active tasks and counters into a flat list of lines and draws it as
 * text over the scene. design_marks_lines does the collecting by casting the game and scene
 * objects to the faces that expose this state, and gives each line a kind and a gap flag.
 * DesignMarksRenderable::draw asks for a fresh list on every call and turns kind into a colour and
 * gap into spacing, so changes show at the next draw without any notification.
 */
#include "game/engine/developer/DesignMarks.h"

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/font/SysFont.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineAccess.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "talvo/Log.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

std::wstring wide(const std::string& text) { return talvo::to_wstring(text); }

void report_missing(const char* what)
{
    static talvo::LogChannel channel("kv_engine.design_marks", talvo::log_error_flag);
    channel << "error: " << what << std::endl;
}

} // namespace

std::vector<DesignMarksLine> design_marks_lines(const KelvaneGameFace& game)
{
    std::vector<DesignMarksLine> lines;
    const auto* marks = dynamic_cast<const GameMarksFace*>(&game);
    if (!marks) {
        report_missing("the game has no marks face; the design marks overlay lists nothing");
        return lines;
    }
    // Kept for later: the note about missing marks below appears only when this list is empty too.
    const bool global = !marks->global_marks().empty();
    if (global) {
        lines.push_back({DesignMarksLine::heading, L"Глобальные метки", false});
        for (const std::string& mark : marks->global_marks())
            lines.push_back({DesignMarksLine::entry, wide(mark), false});
    }
    if (std::shared_ptr<KelvaneSceneFace> scene = game.current_scene()) {
        // The scene gives out a weak reference; keys holds the object alive while local, a plain
        // pointer into it, is in use.
        std::shared_ptr<KeyHolderSceneObjectFace> keys = scene->key_holder().lock();
        const auto* local = dynamic_cast<const LocalMarksFace*>(keys.get());
        // A scene with no key holder passes silently; only a holder of an unexpected type is
        // reported.
        if (keys && !local)
            report_missing("the scene's key holder has no local marks face");
        if (local && !local->local_marks().empty()) {
            lines.push_back({DesignMarksLine::heading, L"Локальные метки", true});
            for (const std::string& mark : local->local_marks())
                lines.push_back({DesignMarksLine::entry, wide(mark), false});
        } else if (!global) {
            // One note stands for both kinds of marks: with global marks present and no local
            // ones, nothing is added here.
            lines.push_back({DesignMarksLine::empty_note, L"нет меток", false});
        }
        // Looked up in the game but listed only while there is a current scene; the counters below
        // do not need one.
        if (std::shared_ptr<TasksGameObjectFace> tasks = find_tasks_game_object(game)) {
            const auto* active = dynamic_cast<const ActiveTasksFace*>(tasks.get());
            if (!active)
                report_missing("the tasks game object has no active tasks face");
            if (active && active->active_tasks_count() > 0) {
                lines.push_back({DesignMarksLine::heading, L"Активные таски", true});
                for (std::size_t i = 0; i < active->active_tasks_count(); ++i)
                    lines.push_back({DesignMarksLine::entry, wide(active->active_task(i)), false});
            } else if (active) {
                // The note means a count of zero. A tasks object without the face has been
                // reported above and gets no line.
                lines.push_back({DesignMarksLine::empty_note, L"нет активных тасков", false});
            }
        }
    }
    if (!marks->counters().empty()) {
        lines.push_back({DesignMarksLine::heading, L"Счетчики", true});
        // A counter "keys" with value 3 becomes "keys: 3".
        for (const auto& [name, value] : marks->counters())
            lines.push_back({DesignMarksLine::entry, wide(name + ": " + std::to_string(value)), false});
    }
    return lines;
}

Kiln::Color design_marks_color(DesignMarksLine::Kind kind)
{
    // With no default case, a compiler can warn when a new kind is added. Entries leave the switch
    // for the white at the end.
    switch (kind) {
    case DesignMarksLine::heading:
        return Kiln::Color(200, 255, 200);
    case DesignMarksLine::empty_note:
        return Kiln::Color(255, 200, 200);
    case DesignMarksLine::entry:
        break;
    }
    return Kiln::Color(255, 255, 255);
}

void DesignMarksRenderable::draw(Kiln::Graphics& graphics)
{
    KelvaneGameFace* game = app_game();
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    if (!game || !app)
        return;
    std::shared_ptr<Kiln::SysFont> font = talvo::kiln::SysFontCache::get("Courier New", 12);
    if (!font)
        return;
    const talvo::math::Point2<std::int32_t> origin = talvo::kiln::wide_screen_offset();
    const Kiln::IntRect clip(0, 0, app->GetWidth(), app->GetHeight());
    // y is the top of the current line and DrawString takes a baseline, hence the ascent. With a
    // height of 14 and y starting at 0, two lines stand at 0 and 14, and a heading with a gap
    // follows at 33.
    int y = origin.y;
    for (const DesignMarksLine& line : design_marks_lines(*game)) {
        if (line.gap)
            y += 5;
        font->DrawString(graphics, origin.x, y + font->GetAscent(), line.text, design_marks_color(line.kind), clip);
        y += font->GetHeight();
    }
}

} // namespace talvo::kiln_game::kv_engine
