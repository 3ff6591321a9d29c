#pragma once
// The screen that shows a running game. Its root control holds, bottom to
// top, the input control that hands mouse input to the scene's input
// handlers, render layer control 0, the control layer for interface
// controls, and render layer controls 1 and 2. Game objects never touch the
// screen: they dispatch "add_renderable", "attach_control",
// "attach_input_handler" and "detach_input_handler" through the session's
// dispatcher, and the screen puts what they send into its layer.
//
// Two numberings of the layers:
//   number   render layers ("add_renderable")   control layers ("attach_control", show, freeze)
//   0        render layer control 0             render layer control 0
//   1        render layer control 1             the control layer
//   2        render layer control 2             render layer control 1
//   other    ignored                            render layer control 1
//
// Main thread only.

#include <map>
#include <memory>
#include <vector>

#include "game/logic/RenderLayers.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "talvo/Vitality.h"

namespace talvo::kiln_game::logic {
class BaseAction;
class BaseInputHandler;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::gui {

class GameScreenSystem;

// A control that draws a render layer list, updating it first with the
// seconds added since the last draw.
class RenderLayerControl : public talvo::kiln::Control {
public:
    RenderLayerControl();
    ~RenderLayerControl() override;

    // The insertion happens at the list's next update.
    void add(std::shared_ptr<BaseRenderable> renderable, int sub_layer);
    void set_min_deep_level(int sub_layer, int level);
    void add_time(float seconds) { accumulated_ += seconds; }
    float accumulated() const { return accumulated_; }
    RenderLayerList& list() { return list_; }

    // Updates the list with the accumulated seconds, resets them, draws.
    void on_draw(Kiln::Graphics* g) override;

private:
    RenderLayerList list_;
    float accumulated_ = 0;
};

class BaseGameScreen : public talvo::kiln::BasicScreen {
public:
    // Hands the cursor events to the scene's input handlers; it never
    // reports an event handled, so the controls still see it.
    class InputHandler : public talvo::kiln::Control {
    public:
        explicit InputHandler(BaseGameScreen& screen);
        ~InputHandler() override;

        // Every cursor event.
        talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
        talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;

        // Appends the handler and moves it at once to the last position,
        // with the handled flag set.
        void add_handler(logic::BaseInputHandler* handler);
        // Removes the first occurrence; nothing when it is not there.
        void remove_handler(logic::BaseInputHandler* handler);
        // The handlers still alive, in attachment order.
        std::vector<logic::BaseInputHandler*> handlers() const;
        const math::Point2<int>& last_position() const { return last_; }

    private:
        struct Entry {
            logic::BaseInputHandler* handler;
            // A handler destroyed without detaching (a scene torn down by an
            // exception) is skipped instead of called.
            VitalityObserver alive;
        };

        BaseGameScreen& screen_;
        math::Point2<int> last_{0, 0};
        std::vector<Entry> handlers_;
    };

    explicit BaseGameScreen(GameScreenSystem& system);
    ~BaseGameScreen() override;

    // The push and pop effects, then, unless the game is paused, the step
    // added to render layer controls 0 and 1 while they are enabled and to
    // render layer control 2 always.
    void update() override;
    // Puts the layers on the root control, sizes them to the application
    // and listens to the four actions on the session's dispatcher.
    virtual void attach(GameScreenSystem& system);
    // Drops the listeners and takes the layers off the root control.
    virtual void detach();

    void show_control_layer(int layer, bool visible);
    void freeze_control_layer(int layer, bool frozen);
    // Render layer numbering; another number does nothing.
    void set_sub_layer_min_priority(int layer, int sub_layer, int min_deep_level);
    // Makes the control the child of the control-layer target and orders
    // the target's attached controls by their order values (stable).
    void attach_control(talvo::kiln::Control* control, int layer, int order);

    void on_action(const logic::BaseAction& action);
    // False while the session holds no game or the game is disabled.
    bool input_enabled() const;

    GameScreenSystem& game_system() const { return system_; }
    InputHandler& input_control() { return *input_; }
    // Null for another number.
    RenderLayerControl* render_layer(int number);
    talvo::kiln::Control& control_layer() { return control_layer_; }
    // The target of the control-layer numbering.
    talvo::kiln::Control& control_layer_target(int number);
    bool attached() const { return registrator_ != nullptr; }

private:
    void sort_attached_controls(talvo::kiln::Control& target);

    GameScreenSystem& system_;
    std::shared_ptr<InputHandler> input_;
    RenderLayerControl render_layer0_;
    talvo::kiln::Control control_layer_;
    RenderLayerControl render_layer1_;
    RenderLayerControl render_layer2_;
    std::map<talvo::kiln::Control*, std::map<talvo::kiln::Control*, int>> orders_;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::gui
