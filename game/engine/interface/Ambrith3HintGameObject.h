#pragma once
// The game layer's hint object: stars that fly from the hint button to the
// target, and in place of the indicator a control of animated buttons: the
// hint button at a full charge, a charging button in its place while the
// charge refills (its tooltip tells the time left), the same pair for
// skipping the current skippable block, and an inactive hint button while
// skipping is on offer.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "game/engine/interface/HintGameObject.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln_game {
class ActionDispatcher;
class GameResources;
class ImageRenderable;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::kv_engine {

class Ambrith3HintGameObject : public HintGameObject {
public:
    static constexpr std::uint32_t layer_version = 0;

    Ambrith3HintGameObject();
    ~Ambrith3HintGameObject() override;

    // uint32 0, then the hint object's record.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    std::shared_ptr<talvo::kiln::Control> create_control() override;
    std::shared_ptr<BaseHintRenderable>
    create_inventory_item_hint_renderable(const std::shared_ptr<InventorySlotGameObject>& item) override;
    std::shared_ptr<BaseHintRenderable>
    create_scene_object_hint_renderable(const std::shared_ptr<RenderableSceneObject>& object) override;

    // "hint_start_pos" of the indicator's node ("_wide" on a wide screen),
    // default (980, 713); read anew for every marker.
    static math::Point2<int> hint_start_position();
};

// A fade of the tooltip's opacity over a time.
struct TipFade {
    float from = 0.0f;
    float to = 0.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;
    bool finished() const { return elapsed >= duration; }
    float alpha() const { return duration <= 0.0f ? to : from + (to - from) * std::min(1.0f, elapsed / duration); }
};

class Ambrith3HintGameObjectControl : public talvo::kiln::Control {
public:
    // An animated button whose animation time its owner sets, with a
    // tooltip of the time left while the cursor is over it.
    class TimeLeftTipButton : public talvo::kiln::Animation3dButton {
    public:
        TimeLeftTipButton(std::string tooltip_path, std::string text_key, std::shared_ptr<GameResources> resources,
                          ActionDispatcher* dispatcher);
        ~TimeLeftTipButton() override;

        talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
        // Advances the tip's fades, not the animation.
        void on_update(float seconds) override;
        void on_visibility_changed() override;

        void set_time_left(float seconds) noexcept { time_left_ = seconds; }
        float time_left() const noexcept { return time_left_; }
        const std::shared_ptr<ImageRenderable>& tip() const noexcept { return tip_; }
        bool tip_wanted() const noexcept { return tip_wanted_; }
        int shown_seconds() const noexcept { return shown_seconds_; }
        // The text "%min%" and "%sec%" stand for; seconds with two digits.
        static std::wstring time_text(const std::wstring& pattern, float time_left);

    private:
        void show_tip();
        void hide_tip();
        void refresh_text();
        void place_tip();

        std::string tooltip_path_;
        std::string text_key_;
        std::shared_ptr<GameResources> resources_;
        ActionDispatcher* dispatcher_;
        float time_left_ = 0.0f;
        std::shared_ptr<ImageRenderable> tip_;
        std::unique_ptr<TipFade> fade_in_;
        std::unique_ptr<TipFade> fade_out_;
        int shown_seconds_ = -1;
        math::Point2<int> cursor_{0, 0};
        bool tip_wanted_ = false;
    };

    explicit Ambrith3HintGameObjectControl(HintGameObject& hint_object);
    ~Ambrith3HintGameObjectControl() override;

    void on_update(float seconds) override;
    // (1 - the block's skip charge) x its skip time for the current block
    // of the current scene; 0 without one.
    float skip_time_left() const;

    talvo::kiln::Animation3dButtonProp& hint_button() { return *hint_button_; }
    talvo::kiln::Animation3dButtonProp& skip_button() { return *skip_button_; }
    talvo::kiln::Animation3dButtonProp& inactive_hint_button() { return *inactive_hint_button_; }
    TimeLeftTipButton& charging_hint_button() { return *charging_hint_button_; }
    TimeLeftTipButton& charging_skip_button() { return *charging_skip_button_; }
    float hint_drain_left() const noexcept { return hint_drain_left_; }
    float skip_drain_left() const noexcept { return skip_drain_left_; }

    void on_hint_click();
    void on_skip_click();

private:
    std::shared_ptr<TimeLeftTipButton> make_charging_button(talvo::kiln::Animation3dButtonProp& from,
                                                            const std::string& text_key, const char* event);
    void init_button(talvo::kiln::Animation3dButtonProp& button, std::function<void()> click);

    HintGameObject& hint_object_;
    float hint_drain_time_ = 0.5f;
    float skip_drain_time_ = 0.5f;
    float hint_drain_left_ = 0.0f;
    float skip_drain_left_ = 0.0f;
    bool hide_hint_in_skip_mode_ = true;
    talvo::kiln::PropertyControlHolder layout_;
    std::shared_ptr<talvo::kiln::Animation3dButtonProp> hint_button_;
    std::shared_ptr<talvo::kiln::Animation3dButtonProp> skip_button_;
    std::shared_ptr<TimeLeftTipButton> charging_hint_button_;
    std::shared_ptr<TimeLeftTipButton> charging_skip_button_;
    std::shared_ptr<talvo::kiln::Animation3dButtonProp> inactive_hint_button_;
};

} // namespace talvo::kiln_game::kv_engine
