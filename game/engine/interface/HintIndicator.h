#pragma once
// The hint indicator: a grey box with up to three dark bars for the hint
// charge, whose balloon area opens a balloon that explains it; and the
// balloon itself, a framed text picture on the game screen that fades in,
// stays its time and fades out.

#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "game/engine/session/TutorialProfileObject.h"
#include "studio/kiln_game/Controllers.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class KilnPropertyHolder;
class PropertyControlHolder;
class RectanglePropertyHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game {
class BaseRenderable;
}

namespace talvo::kiln_game::logic {
class BaseGameSession;
}

namespace talvo::kiln_game::kv_engine {

// The skin path of the hint indicator's settings.
inline const std::string hint_indicator_skin_path = "root/gui/interface/hint/indicator";

class HintChargeAccess;
class BalloonPicture;

class BaloonHint {
public:
    // The settings at the path in the common property manager.
    BaloonHint(logic::BaseGameSession* session, const std::string& path);
    // Removes a shown picture from the screen.
    ~BaloonHint();
    BaloonHint(const BaloonHint&) = delete;
    BaloonHint& operator=(const BaloonHint&) = delete;

    // Shows at the next update once no balloon is shown.
    void request_show() noexcept { show_requested_ = true; }
    bool is_shown() const noexcept { return renderable_ != nullptr; }
    // A shown balloon fades out over the next half second.
    void hide_soon() noexcept { time_left_ = 0.5f; }
    void update(float seconds);

    float time_left() const noexcept { return time_left_; }
    // The picture on screen; empty while hidden.
    std::shared_ptr<BaseRenderable> renderable() const;
    float alpha() const;

protected:
    // The countdown of a shown balloon; false while none is shown.
    bool step_shown(float seconds);
    // A new showing of the full time.
    void start_showing();
    void run_controllers(float seconds) { controllers_.update(seconds); }
    void remove_now();
    logic::BaseGameSession* session() const noexcept { return session_; }

private:
    void build_picture();
    void show();

    logic::BaseGameSession* session_;
    ControllerManager controllers_;
    bool show_requested_ = false;
    float time_to_remove_ = 20.0f;
    float time_left_ = 20.0f;
    bool fading_out_ = false;
    std::string tooltip_base_;
    std::string font_;
    Kiln::Color color_{255, 255, 255, 255};
    std::string text_key_;
    int width_ = 1024;
    math::Point2<int> position_{0, 0};
    std::shared_ptr<Kiln::Image> picture_;
    std::shared_ptr<BalloonPicture> renderable_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> holder_;
};

// The tutorial's balloon for the item task: after its wait it shows itself
// while the hint charge is full, a given number of times; a click on an
// object of the task starts the wait again.
class TutorialItemInTaskHint : public BaloonHint, public TutorialItemInTaskHintFace {
public:
    // "time_to_hint" (20 s), then the balloon's settings at the path.
    TutorialItemInTaskHint(logic::BaseGameSession* session, const std::string& path);

    void set_showings(std::int32_t count) override { count_ = count; }
    std::int32_t showings() const override { return count_; }
    bool is_shown() const override { return BaloonHint::is_shown(); }
    // At once, without a fade.
    void hide() override { remove_now(); }
    // A shown balloon fades out; the wait starts again.
    void restart_timer() override;
    void on_object_clicked(const std::shared_ptr<logic::BaseSceneObject>& object) override;
    void update(float seconds) override;

private:
    std::int32_t count_ = 0;
    float time_to_hint_ = 20.0f;
    float wait_left_ = 20.0f;
};

class HintGameObjectControl : public talvo::kiln::Control {
public:
    explicit HintGameObjectControl(HintChargeAccess& hint_object);
    ~HintGameObjectControl() override;

    // Every select press, wherever it is.
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    // Toggles the balloon on a press in its area that no control handled;
    // any other press hides it. The press stays unhandled.
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_update(float seconds) override;
    void on_draw(Kiln::Graphics* g) override;

    BaloonHint& balloon() noexcept { return *balloon_; }

private:
    HintChargeAccess* hint_object_;
    std::unique_ptr<talvo::kiln::PropertyControlHolder> layout_;
    std::unique_ptr<talvo::kiln::RectanglePropertyHolder> balloon_area_;
    std::unique_ptr<BaloonHint> balloon_;
};

} // namespace talvo::kiln_game::kv_engine
