/*
 * Builds a game screen from stacked layers and feeds them. Session actions bring in renderables,
 * controls and input handlers, update() hands time to the render layers, and an input layer passes
 * cursor events to the handlers. attach() assembles the stack and subscribes to the session's
 * dispatcher, and detach() undoes both. Controls attached through an action carry an order number,
 * and the stacking in their target layer is sorted again whenever one is added.
 */
#include "game/gui/menus/BaseGameScreen.h"

#include <algorithm>

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/BaseObjects.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::gui {

using talvo::kiln::Control;

// RenderLayerControl --------------------------------------------------------

RenderLayerControl::RenderLayerControl() = default;

RenderLayerControl::~RenderLayerControl() = default;

void RenderLayerControl::add(std::shared_ptr<BaseRenderable> renderable, int sub_layer)
{
    list_.add(std::move(renderable), sub_layer);
}

void RenderLayerControl::set_min_deep_level(int sub_layer, int level) { list_.set_min_deep_level(sub_layer, level); }

void RenderLayerControl::on_draw(Kiln::Graphics* g)
{
    // Time of several updates between two draws is applied in one step.
    list_.update(accumulated_);
    // Cleared even when there is nothing to draw on, so that time already applied is not counted
    // again at the next draw.
    accumulated_ = 0;
    if (g)
        list_.draw(*g);
}

// InputHandler --------------------------------------------------------------

BaseGameScreen::InputHandler::InputHandler(BaseGameScreen& screen) : screen_(screen) {}

BaseGameScreen::InputHandler::~InputHandler() = default;

talvo::kiln::EventFilterResult BaseGameScreen::InputHandler::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    result.set(dynamic_cast<const talvo::kiln::events::CursorEvent*>(&event) != nullptr);
    return result;
}

// Observes without consuming: each path returns the untouched result, so the event stays available
// to others. Whether somebody has already handled it is passed to the handlers as a flag, and they
// decide what to do with it.
talvo::kiln::EventProcessResult BaseGameScreen::InputHandler::process_event(const talvo::kiln::events::Event& event)
{
    const talvo::kiln::EventProcessResult not_handled;
    if (!screen_.input_enabled())
        return not_handled;
    const auto* cursor = dynamic_cast<const talvo::kiln::CursorEvent*>(&event);
    if (!cursor)
        return not_handled;
    const bool handled = event.handled_by() != nullptr;
    const math::Point2<int> on_screen = cursor->position();
    const math::Point2<int> origin = absolute_position();
    // Handlers work in coordinates of this layer: an event at (110, 70) with the layer at (10, 20)
    // becomes (100, 50).
    const math::Point2<int> local{on_screen.x - origin.x, on_screen.y - origin.y};

    if (dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        // The bounds are tested with the screen position, not the local one. Only moves are
        // tested; presses and releases are passed on wherever they happen.
        if (!screen_.control().inside(on_screen))
            return not_handled;
        last_ = local;
        for (logic::BaseInputHandler* handler : handlers())
            handler->mouse_move(local.x, local.y, handled);
    } else if (dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)) {
        // on_lb_down carries no coordinates, so a press at a place no move has announced must send
        // the move first. With the last position at (5, 5), a press at (8, 5) gives mouse_move(8,
        // 5) and then on_lb_down.
        if (local != last_) {
            last_ = local;
            for (logic::BaseInputHandler* handler : handlers())
                handler->mouse_move(local.x, local.y, handled);
        }
        // The list is fetched again, so a handler detached during the move above does not get the
        // press.
        for (logic::BaseInputHandler* handler : handlers())
            handler->on_lb_down(handled);
    } else if (dynamic_cast<const talvo::kiln::SelectReleaseEvent*>(&event)) {
        for (logic::BaseInputHandler* handler : handlers())
            handler->on_lb_up(handled);
    }
    return not_handled;
}

void BaseGameScreen::InputHandler::add_handler(logic::BaseInputHandler* handler)
{
    if (!handler)
        return;
    // The handler is not owned. The observer beside the pointer lets handlers() notice that it has
    // been destroyed without being detached.
    handlers_.push_back({handler, VitalityObserver(*handler)});
    // The newcomer learns the last known position at once instead of waiting for the next move,
    // with the event flagged as already handled.
    handler->mouse_move(last_.x, last_.y, true);
}

void BaseGameScreen::InputHandler::remove_handler(logic::BaseInputHandler* handler)
{
    // Compares addresses only and erases the first match, so a handler added twice needs two
    // removals; an unknown one changes nothing.
    auto found =
        std::find_if(handlers_.begin(), handlers_.end(), [handler](const Entry& entry) { return entry.handler == handler; });
    if (found != handlers_.end())
        handlers_.erase(found);
}

std::vector<logic::BaseInputHandler*> BaseGameScreen::InputHandler::handlers() const
{
    // A copy: handlers may detach themselves or others during a call.
    std::vector<logic::BaseInputHandler*> alive;
    alive.reserve(handlers_.size());
    // Entries of destroyed handlers are passed over but stay in the list until they are removed.
    for (const Entry& entry : handlers_)
        if (entry.alive.alive())
            alive.push_back(entry.handler);
    return alive;
}

// BaseGameScreen ------------------------------------------------------------

BaseGameScreen::BaseGameScreen(GameScreenSystem& system)
    : talvo::kiln::BasicScreen(), system_(system), input_(std::make_shared<InputHandler>(*this))
{
    set_resource_group("game");
}

// The listeners capture this and reach into the layers and the input handler, so they are dropped
// before any member is destroyed.
BaseGameScreen::~BaseGameScreen() { registrator_.reset(); }

void BaseGameScreen::update()
{
    talvo::kiln::BasicScreen::update();
    // In a pause no render layer receives time, not even the top one; the base screen above has
    // still been updated.
    if (system_.is_paused())
        return;
    const float seconds = system_.step_seconds();
    // The scene and the interface wait while the game's time stands still;
    // the top layer (a change of scene's picture, the loading) goes on.
    const std::shared_ptr<logic::BaseGameSession>& session = system_.session();
    const bool held = session && session->game() && session->game()->time_held();
    // A layer disabled by freeze_control_layer gets no time either. The missed steps are not saved
    // up, so it resumes from where it stopped.
    if (render_layer0_.enabled() && !held)
        render_layer0_.add_time(seconds);
    if (render_layer1_.enabled() && !held)
        render_layer1_.add_time(seconds);
    render_layer2_.add_time(seconds);
}

void BaseGameScreen::attach(GameScreenSystem& system)
{
    Control& root = control();
    // The order in this list is the stacking order, with input at the bottom and render_layer2_ on
    // top.
    for (Control* layer : {static_cast<Control*>(input_.get()), static_cast<Control*>(&render_layer0_), &control_layer_,
                           static_cast<Control*>(&render_layer1_), static_cast<Control*>(&render_layer2_)})
        root.add_control(layer);
    const math::Dimensions2<int> size{system.application().GetWidth(), system.application().GetHeight()};
    // The input layer is left out here; its events are checked against the bounds of the whole
    // screen instead.
    for (Control* layer : {&root, static_cast<Control*>(&render_layer0_), &control_layer_,
                           static_cast<Control*>(&render_layer1_), static_cast<Control*>(&render_layer2_)})
        layer->set_dimensions(size);

    // Dropping earlier listeners first keeps a second attach() from handling each action twice.
    // Without a session the screen has its layers but receives no actions.
    registrator_.reset();
    if (!system.session())
        return;
    registrator_ = std::make_unique<logic::PacketActionRegistrator>(&system.session()->dispatcher());
    const ActionListener listener = [this](const logic::BaseAction& action) { on_action(action); };
    for (const logic::ActionKey& key :
         {actions::add_renderable, actions::attach_control, actions::attach_input_handler, actions::detach_input_handler})
        registrator_->add(key, listener);
}

void BaseGameScreen::detach()
{
    // Listeners go first, so that no action can add to layers that are being taken out of the
    // tree.
    registrator_.reset();
    for (Control* layer : {static_cast<Control*>(input_.get()), static_cast<Control*>(&render_layer0_), &control_layer_,
                           static_cast<Control*>(&render_layer1_), static_cast<Control*>(&render_layer2_)})
        layer->detach();
}

RenderLayerControl* BaseGameScreen::render_layer(int number)
{
    switch (number) {
    case 0:
        return &render_layer0_;
    case 1:
        return &render_layer1_;
    case 2:
        return &render_layer2_;
    default:
        return nullptr;
    }
}

// Numbers differ from those of render_layer(): 1 is the plain control layer between the two render
// layers, and any number other than 0 and 1, such as 2 or -1, means render_layer1_.
Control& BaseGameScreen::control_layer_target(int number)
{
    switch (number) {
    case 0:
        return render_layer0_;
    case 1:
        return control_layer_;
    default:
        return render_layer1_;
    }
}

void BaseGameScreen::show_control_layer(int layer, bool visible) { control_layer_target(layer).set_visible(visible); }

// Where the target is a render layer, disabling it also makes update() withhold its time, so its
// renderables stand still along with its controls.
void BaseGameScreen::freeze_control_layer(int layer, bool frozen) { control_layer_target(layer).set_enabled(!frozen); }

void BaseGameScreen::set_sub_layer_min_priority(int layer, int sub_layer, int min_deep_level)
{
    if (RenderLayerControl* target = render_layer(layer))
        target->set_min_deep_level(sub_layer, min_deep_level);
}

void BaseGameScreen::attach_control(Control* control, int layer, int order)
{
    if (!control)
        return;
    Control& target = control_layer_target(layer);
    target.add_control(control);
    // Recorded before sorting, because the sort moves only controls that have an entry. Attaching
    // the same control to the same target again replaces its number.
    orders_[&target][control] = order;
    sort_attached_controls(target);
}

// Restacks the target so that higher numbers lie further up. Recorded pointers are only compared
// with the present children, never followed, so an entry of a control that is gone does no harm.
void BaseGameScreen::sort_attached_controls(Control& target)
{
    std::map<Control*, int>& orders = orders_[&target];
    std::vector<std::pair<Control*, int>> attached;
    std::map<Control*, int> kept;
    for (Kiln::Widget* child : target.widget()->children) {
        Control* control = Control::control_of(child);
        auto found = orders.find(control);
        // Children added by other means have no number; they are left alone and end up below the
        // numbered ones.
        if (found == orders.end())
            continue;
        attached.emplace_back(control, found->second);
        kept.insert(*found);
    }
    // Controls that left the target are forgotten.
    orders.swap(kept);
    // Equal numbers keep their present stacking: A, B, C with 5, 1, 5 become B, A, C.
    std::stable_sort(attached.begin(), attached.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // Each call puts its control above all the others, so going upwards through the numbers leaves
    // the highest on top.
    for (const auto& [control, order] : attached)
        target.widget()->MoveToTop(control->widget());
}

void BaseGameScreen::on_action(const logic::BaseAction& action)
{
    const logic::ActionKey key = action.key();
    // The key decides which action type the static_cast below may assume, so each key has to be
    // dispatched with its matching type.
    if (key == actions::add_renderable) {
        const auto& add = static_cast<const AddRenderableAction&>(action);
        RenderLayerControl* target = render_layer(add.layer);
        if (!target)
            return;
        // The priority serves as the sub-layer here, and negative ones are refused with a warning.
        // An unknown layer number is ignored silently.
        if (add.priority < 0) {
            talvo::log_warning.write("BaseGameScreen: a renderable for the sub-layer ") << add.priority << " is ignored\n";
            return;
        }
        target->add(add.renderable, add.priority);
    } else if (key == actions::attach_control) {
        const auto& attach = static_cast<const logic::AttachControlAction&>(action);
        attach_control(attach.control, attach.layer, attach.priority);
    } else if (key == actions::attach_input_handler) {
        input_->add_handler(static_cast<const logic::InputHandlerAction&>(action).handler);
    } else if (key == actions::detach_input_handler) {
        input_->remove_handler(static_cast<const logic::InputHandlerAction&>(action).handler);
    }
}

// Handlers hear cursor events only while a game exists and its updates are enabled; process_event
// asks anew for each event.
bool BaseGameScreen::input_enabled() const
{
    const std::shared_ptr<logic::BaseGameSession>& session = system_.session();
    if (!session || !session->game())
        return false;
    return session->game()->update_enabled();
}

} // namespace talvo::kiln_game::gui
