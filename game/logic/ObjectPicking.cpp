/*
 * Lets the user pick scene objects with the mouse, through a control laid over the whole
 * application. start_selection creates the control and gives it the focus; from then on mouse
 * moves set the highlighted object, a press chooses it, and keys cancel or finish. The control
 * only records this in its flags and its chosen set, which selected(), cancelled() and
 * selected_value() read until end_selection drops it. Highlighting alters the scene's own
 * renderables, so each enlarge has to be followed by a restore.
 */
#include "game/logic/ObjectPicking.h"

#include <climits>

#include "framework/core/app/App.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/font/SysFont.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineAccess.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_window.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::kv_engine {

namespace {

constexpr int arrow_cursor = 0;

// Each of the two kinds of face is logged once per run, however many objects lack it, since the
// picker asks on every move and draw. The first letter tells them apart, so another text beginning
// with "p" would share the flag of "pickable".
void report_missing(const char* what)
{
    static bool told_pickable = false;
    static bool told_scalable = false;
    bool& told = what[0] == 'p' ? told_pickable : told_scalable;
    if (told)
        return;
    told = true;
    static talvo::LogChannel channel("kv_engine.picking", talvo::log_error_flag);
    channel << "error: a scene object has no " << what << " face; the picker passes it by" << std::endl;
}

const PickableSceneObjectFace* pickable(const std::shared_ptr<RenderableSceneObjectFace>& object)
{
    const auto* face = dynamic_cast<const PickableSceneObjectFace*>(object.get());
    if (!face)
        report_missing("pickable");
    return face;
}

ScalableRenderableFace* scalable(const std::shared_ptr<SceneObjectRenderableInterface>& renderable)
{
    auto* face = dynamic_cast<ScalableRenderableFace*>(renderable.get());
    // An object without a renderable is not reported; only a renderable that lacks the face is.
    if (renderable && !face)
        report_missing("scalable renderable");
    return face;
}

int app_width()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return app ? app->GetWidth() : 0;
}

int app_height()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return app ? app->GetHeight() : 0;
}

} // namespace

using Control = SelectMaterialObjectPropertyValueSelecter::ObjectSelecterControl;

Control::ObjectSelecterControl(const KelvaneSceneFace& scene, const std::string& value, bool multiple) : multiple(multiple)
{
    // Reversed order: three objects are stored as 2, 1, 0. mouse_at stops at the first hit, so the
    // later object in the scene's order wins where two overlap. Counting down to 1 and using i - 1
    // keeps the unsigned index from wrapping.
    for (std::size_t i = scene.ordered_objects_count(); i > 0; --i)
        candidates.push_back(scene.ordered_object(i - 1));
    std::vector<std::string> names;
    talvo::kiln::split_list(names, value);
    // A name the scene does not have is dropped, and so will be absent from selected_value() too.
    for (const std::string& name : names)
        if (std::shared_ptr<RenderableSceneObjectFace> object = find_ordered_object(scene, name))
            chosen.insert(object);
}

// Without this, ending the selection with the mouse over an object would leave it enlarged in the
// scene.
Control::~ObjectSelecterControl()
{
    if (std::shared_ptr<RenderableSceneObjectFace> object = highlighted.lock())
        restore(object);
}

talvo::kiln::EventFilterResult Control::filter_event(const talvo::kiln::events::Event&)
{
    talvo::kiln::EventFilterResult result;
    result.set();
    return result;
}

talvo::kiln::EventProcessResult Control::process_event(const talvo::kiln::events::Event& event)
{
    namespace events = talvo::kiln;
    if (const auto* moved = dynamic_cast<const events::PositionEvent*>(&event)) {
        const talvo::math::Point2<int> at = moved->position();
        mouse_at({at.x, at.y});
    } else if (dynamic_cast<const events::SelectPressEvent*>(&event)) {
        // Uses what the last move highlighted; the position of the press itself is not looked at.
        select();
    } else if (const auto* pressed = dynamic_cast<const events::KeyPressEvent*>(&event)) {
        key(pressed->key());
    }
    talvo::kiln::EventProcessResult result;
    result.set();
    return result;
}

void Control::enlarge(const std::shared_ptr<RenderableSceneObjectFace>& object)
{
    std::shared_ptr<SceneObjectRenderableInterface> renderable = object->renderable();
    const PickableSceneObjectFace* face = pickable(object);
    if (!renderable || !face)
        return;
    const int width = face->object_dimensions().width;
    if (ScalableRenderableFace* scaled = scalable(renderable)) {
        // Aims at 6 more pixels of width: 100 gives a scale of 1.06, and the shift by 3 below
        // leaves 3 on either side. A zero width would divide by zero, so such an object is only
        // raised and shifted.
        if (width > 0)
            scaled->set_scale((static_cast<float>(width) + 6.0f) / static_cast<float>(width));
        scaled->set_deep_level(INT_MAX);
    }
    const Kiln::IntPoint at = object->rounded_position();
    // Counted from the object's position and not from the renderable's, so repeated calls do not
    // let it drift.
    renderable->set_position(Kiln::IntPoint{at.x - 3, at.y - 3});
}

// Takes level and position from the object, which enlarge never changes, so nothing has to be
// saved beforehand and a second call does no harm.
void Control::restore(const std::shared_ptr<RenderableSceneObjectFace>& object)
{
    std::shared_ptr<SceneObjectRenderableInterface> renderable = object->renderable();
    if (!renderable)
        return;
    if (ScalableRenderableFace* scaled = scalable(renderable)) {
        scaled->set_scale(1.0f);
        scaled->set_deep_level(object->deep_level());
    }
    renderable->set_position(object->rounded_position());
}

void Control::mouse_at(const Kiln::IntPoint& point)
{
    if (cancelled || done)
        return;
    std::shared_ptr<RenderableSceneObjectFace> previous = highlighted.lock();
    for (auto it = candidates.begin(); it != candidates.end();) {
        std::shared_ptr<RenderableSceneObjectFace> object = it->lock();
        const auto* base = dynamic_cast<const logic::BaseSceneObject*>(object.get());
        // Drops objects that are destroyed or no longer belong to a scene. One that is not a
        // BaseSceneObject cannot be asked for its scene and stays while it is alive.
        if (!object || (base && !base->scene())) {
            it = candidates.erase(it);
            continue;
        }
        // Stepped on before the tests below, whose continue would otherwise try the same object
        // for ever.
        ++it;
        // Hidden objects are not asked for the face, so they neither match nor cause a log line.
        const PickableSceneObjectFace* face = object->shown() ? pickable(object) : nullptr;
        if (!face || !face->picked_at(point))
            continue;
        // Moving within the highlighted object changes nothing; only a new one is enlarged and the
        // former put back.
        if (object != previous) {
            enlarge(object);
            if (previous)
                restore(previous);
            highlighted = object;
        }
        return;
    }
    // Nothing lies under the mouse, so the highlight goes.
    if (previous)
        restore(previous);
    highlighted.reset();
}

void Control::select()
{
    std::shared_ptr<RenderableSceneObjectFace> object = highlighted.lock();
    if (!object || cancelled || done)
        return;
    if (multiple) {
        // erase returns 0 for an object that was not chosen, so each press toggles it.
        if (!chosen.erase(object))
            chosen.insert(object);
        return;
    }
    chosen.insert(object);
    done = true;
    // Put back at once, because mouse_at does nothing after done is set.
    restore(object);
    highlighted.reset();
}

// Escape cancels in both modes. Return finishes only a multiple selection, even with nothing
// chosen, as a single one ends with the press.
void Control::key(int code)
{
    if (code == platform::VK_ESCAPE)
        cancelled = true;
    else if (code == platform::VK_RETURN && multiple)
        done = true;
}

void Control::on_draw(Kiln::Graphics* g)
{
    std::shared_ptr<Kiln::SysFont> font = talvo::kiln::SysFontCache::get("Courier New", 12);
    const Kiln::Color saved = g->GetColor();
    std::shared_ptr<RenderableSceneObjectFace> current = highlighted.lock();
    // Frames the object's own place and size, without the enlargement of the highlight.
    auto outline = [&](const std::shared_ptr<RenderableSceneObjectFace>& object, const Kiln::Color& color) {
        const PickableSceneObjectFace* face = pickable(object);
        if (!face)
            return;
        const Kiln::IntPoint at = object->rounded_position();
        const IntSize size = face->object_dimensions();
        g->SetColor(color);
        g->DrawRect(at.x, at.y, size.width, size.height);
    };
    for (const std::shared_ptr<RenderableSceneObjectFace>& object : chosen)
        if (object != current)
            outline(object, Kiln::Color(255, 255, 255));
    if (current) {
        outline(current, Kiln::Color(0, 255, 0));
        if (font) {
            const Kiln::IntPoint at = current->rounded_position();
            const std::wstring name(current->name().begin(), current->name().end());
            g->SetColor(Kiln::Color(255, 255, 255));
            // The text is placed at at.y, so its background starts one ascent higher: with an
            // ascent of 10 and y at 50, at 40.
            g->FillRect(at.x, at.y - font->GetAscent(), font->StringWidth(name), font->GetHeight());
            font->DrawString(*g, at.x, at.y, name, Kiln::Color(0, 0, 0), Kiln::IntRect(0, 0, app_width(), app_height()));
        }
    } else {
        // With nothing highlighted, a translucent veil and a centred caption show that the mode is
        // on: a text 160 wide in 800 starts at 320.
        const talvo::math::Dimensions2<int> size = dimensions();
        g->SetColor(Kiln::Color(255, 255, 255, 100));
        g->FillRect(0, 0, size.width, size.height);
        if (font) {
            const std::wstring text = L"Select Object Mode";
            font->DrawString(*g, (size.width - font->StringWidth(text)) / 2, (size.height - font->GetHeight()) / 2, text,
                             Kiln::Color(0, 0, 0), Kiln::IntRect(0, 0, app_width(), app_height()));
        }
    }
    g->SetColor(saved);
}

SelectMaterialObjectPropertyValueSelecter::~SelectMaterialObjectPropertyValueSelecter() { end_selection(); }

void SelectMaterialObjectPropertyValueSelecter::start_selection(const std::string& current_value)
{
    std::shared_ptr<KelvaneSceneFace> scene = app_current_scene();
    Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    // Returns before end_selection, so a selection already running goes on when a new one cannot
    // start.
    if (!scene || !app || !app->mWidgetManager)
        return;
    // Must come before the cursor setting is saved below. Otherwise a restart would save the false
    // set by the running selection, and custom cursors would stay off afterwards.
    end_selection();
    if (talvo::kiln::KilnVisualHoldersManager* editor = talvo::kiln::KilnVisualHoldersManager::instance();
        editor && editor->visible())
        editor->hide();
    control_ = std::make_shared<ObjectSelecterControl>(*scene, current_value, multiple_);
    control_->set_position({0, 0});
    control_->set_dimensions({app->GetWidth(), app->GetHeight()});
    app->mWidgetManager->AddChild(control_->widget());
    app->mWidgetManager->SetFocusTo(control_->widget());
    saved_custom_cursors_ = app->mCustomCursorsEnabled;
    app->mCursorNum = arrow_cursor;
    app->mCustomCursorsEnabled = false;
    app->ApplyCursor();
}

void SelectMaterialObjectPropertyValueSelecter::end_selection()
{
    // The control marks a running selection. Without one, the saved cursor setting is stale or was
    // never taken and must not be applied, which also makes repeated calls harmless.
    if (!control_)
        return;
    control_->detach();
    control_.reset();
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp()) {
        app->mCustomCursorsEnabled = saved_custom_cursors_;
        app->ApplyCursor();
    }
}

bool SelectMaterialObjectPropertyValueSelecter::selected() { return control_ && control_->done; }

std::string SelectMaterialObjectPropertyValueSelecter::selected_value()
{
    std::string value;
    if (!control_)
        return value;
    bool first = true;
    // Gives, for example, "lamp; door". The order is that of the chosen set, not of the presses.
    for (const std::shared_ptr<RenderableSceneObjectFace>& object : control_->chosen) {
        if (!first)
            value += "; ";
        value += object->name();
        first = false;
    }
    return value;
}

bool SelectMaterialObjectPropertyValueSelecter::cancelled()
{
    // More than a query: each call also moves the focus to the main window, if there is one.
    // Without a running selection the answer is true.
    if (const Kiln::KilnAppBase* app = Kiln::GetKilnApp(); app && app->mMainWindow.load())
        platform::set_focus(app->mMainWindow.load());
    return !control_ || control_->cancelled;
}

std::shared_ptr<SelectMaterialObjectPropertyValueSelecter> make_select_material_object_selecter(bool multiple)
{
    return std::make_shared<SelectMaterialObjectPropertyValueSelecter>(multiple);
}

} // namespace talvo::kiln_game::kv_engine
