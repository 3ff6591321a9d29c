#pragma once
// The small popups of the main menu's start road: the question new game,
// continue or cancel; the picture that fades out over the credits at the
// end of the scenario; and the choice of the difficulty mode. Each records
// its answer; the menu reads it.

#include <memory>
#include <string>

#include "game/gui/buttons/FaderPushScreenEffect.h"
#include "game/logic/RenderLayers.h"
#include "studio/kiln_gui/screens/BasicScreen.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class FontLoader;
class ImageLoader;
class KilnPropertyHolder;
class TextSpotProp;
} // namespace talvo::kiln

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::kiln_game::gui {
class ButtonWithSpots;
class GameScreenSystem;
class SpotsPanel;
} // namespace talvo::kiln_game::gui

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::io {
class Object;
}

namespace talvo::kiln_game::kv_engine {

// The session's game resources; null without a session.
std::shared_ptr<GameResources> resources_of(gui::GameScreenSystem& system);
// Writes the holder's "dimensions", so its updaters run.
void set_dimensions_property(talvo::properties::PropertyHolder& holder, const math::Dimensions2<int>& size);

class NewOrContinueGameScreen : public talvo::kiln::BasicScreen {
public:
    enum Result { none = 0, new_game = 1, continue_game = 2, cancel = 3 };

    explicit NewOrContinueGameScreen(gui::GameScreenSystem& system);
    ~NewOrContinueGameScreen() override;

    // Records cancel and pops the top screen; Enter does nothing.
    void on_escape() override;
    void draw(Kiln::Graphics* g) override;
    std::shared_ptr<talvo::kiln::ScreenEffect> create_push_effect() override { return push_effect_; }

    Result result() const { return result_; }
    // Records the answer and pops the top screen.
    void set_result(Result result);
    void set_background(const std::string& name);

    gui::ButtonWithSpots& button(Result which) const;

private:
    gui::GameScreenSystem& system_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> properties_;
    std::unique_ptr<talvo::kiln::TextSpotProp> title_;
    std::shared_ptr<gui::ButtonWithSpots> new_button_;
    std::shared_ptr<gui::ButtonWithSpots> continue_button_;
    std::shared_ptr<gui::ButtonWithSpots> cancel_button_;
    Result result_ = none;
    std::shared_ptr<Kiln::Image> background_;
    std::shared_ptr<gui::FaderPushScreenEffect> push_effect_;
};

// The picture over the whole screen, fading from opaque to clear over the
// time by the update step; pops the top screen when clear. Not skippable.
class ImageFaderScreen : public talvo::kiln::BasicScreen {
public:
    ImageFaderScreen(gui::GameScreenSystem& system, std::shared_ptr<Kiln::Image> image, float seconds);
    ~ImageFaderScreen() override;

    void update() override;
    void draw(Kiln::Graphics* g) override;

    // The opacity of the picture; 0 once the fade has ended.
    float alpha() const;

private:
    gui::GameScreenSystem& system_;
    RenderLayerList layers_;
    std::weak_ptr<BaseRenderable> fader_;
};

// A screen that holds the chosen difficulty rules, empty until a choice.
class BaseSelectDifficultScreen : public talvo::kiln::BasicScreen {
public:
    explicit BaseSelectDifficultScreen(gui::GameScreenSystem& system);
    ~BaseSelectDifficultScreen() override;

    // The engine's difficulty rules of the chosen mode.
    const std::shared_ptr<talvo::io::Object>& rules() const { return rules_; }

protected:
    gui::GameScreenSystem& system_;
    std::shared_ptr<talvo::io::Object> rules_;
};

// Casual or expert, each a button of spots with its information text, over
// a background; a click records the rules and the screen stays until its
// owner closes it. Escape and Enter do nothing.
class KVSelectDifficultScreen : public BaseSelectDifficultScreen {
public:
    enum DifficultType { casual = 0, expert = 1 };

    KVSelectDifficultScreen(gui::GameScreenSystem& system, std::shared_ptr<talvo::kiln::ImageLoader> images,
                            std::shared_ptr<talvo::kiln::FontLoader> fonts);
    ~KVSelectDifficultScreen() override;

    void draw(Kiln::Graphics* g) override;
    std::shared_ptr<talvo::kiln::ScreenEffect> create_push_effect() override { return push_effect_; }

    bool has_background() const { return background_ != nullptr; }
    // 0 casual, 1 expert: new rules of that mode replace the earlier ones.
    void choose(int type);

    gui::ButtonWithSpots& casual_button() const { return *casual_; }
    gui::ButtonWithSpots& expert_button() const { return *expert_; }

private:
    std::shared_ptr<gui::ButtonWithSpots> make_mode_button(const std::string& node, int type,
                                                           const std::shared_ptr<talvo::kiln::ImageLoader>& images,
                                                           const std::shared_ptr<talvo::kiln::FontLoader>& fonts);

    std::shared_ptr<Kiln::Image> background_;
    std::shared_ptr<gui::ButtonWithSpots> casual_;
    std::shared_ptr<gui::ButtonWithSpots> expert_;
    std::unique_ptr<gui::SpotsPanel> casual_info_;
    std::unique_ptr<gui::SpotsPanel> expert_info_;
    std::unique_ptr<gui::SpotsPanel> title_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> properties_;
    std::shared_ptr<gui::FaderPushScreenEffect> push_effect_;
};

} // namespace talvo::kiln_game::kv_engine
