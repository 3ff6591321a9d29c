#pragma once
// The keypad close-up: a background, a title, a field with the digits typed
// so far (at most 10), ten digit buttons, an erase button and a submit
// button, all laid out under one property node of the scene. The right code
// removes the digit and submit buttons, shows the "/print_done" message and
// runs the success callable once; a wrong code shows the
// "/incorrect_password" message, which a click inside it removes, clearing
// the field.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/TextSpot.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class ImagePushButton;
class KilnPropertyHolder;
class PropertyControlHolder;
class PropertySpotHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class ImageWithTextControl;
class SceneResourcesObject;

class EnterQuestPasswordControl : public talvo::kiln::Control {
public:
    static constexpr std::size_t max_digits = 10;

    // Takes every event; runs its callable on a left press inside it.
    class InputHandler : public talvo::kiln::Control {
    public:
        explicit InputHandler(std::function<void()> on_click) : on_click_(std::move(on_click)) {}
        ~InputHandler() override;
        talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
        talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;

    private:
        std::function<void()> on_click_;
    };

    using Button =
        std::pair<std::shared_ptr<talvo::kiln::ImagePushButton>, std::shared_ptr<talvo::kiln::PropertyControlHolder>>;

    // The resources must exist and be held by a scene in a game.
    EnterQuestPasswordControl(const std::string& path, std::string code, std::weak_ptr<SceneResourcesObject> resources);
    ~EnterQuestPasswordControl() override;

    void set_on_success(std::function<void()> on_success) { on_success_ = std::move(on_success); }

    // The background, then the field and the title; buttons and messages
    // are children drawn over it.
    void on_draw(Kiln::Graphics* g) override;

    // Button handlers.
    void on_digit(unsigned digit);
    void on_erase();
    // Compares the field's code-page text with the code byte for byte.
    void on_submit();
    void dismiss_error();

    // Value updaters.
    void set_title_text_key(const std::string& key);
    void set_field_font(const std::string& name);
    void set_title_font(const std::string& name);

    const std::wstring& field_text() const { return field_.text(); }
    const talvo::kiln::TextSpot& title() const noexcept { return title_; }
    const std::shared_ptr<Kiln::Image>& background() const noexcept { return background_; }
    const Button& submit_button() const noexcept { return submit_; }
    const Button& erase_button() const noexcept { return erase_; }
    const std::vector<Button>& digit_buttons() const noexcept { return digits_; }
    const std::shared_ptr<ImageWithTextControl>& error_message() const noexcept { return error_; }
    const std::shared_ptr<InputHandler>& error_catcher() const noexcept { return catcher_; }
    const std::shared_ptr<ImageWithTextControl>& done_message() const noexcept { return done_; }

private:
    Button make_button(const std::string& images, const std::string& sound, std::function<void()> click,
                       const std::string& node);
    std::shared_ptr<Kiln::Font> font(const std::string& name) const;

    std::weak_ptr<SceneResourcesObject> resources_;
    std::string code_;
    std::function<void()> on_success_;
    std::shared_ptr<Kiln::Image> background_;
    Button submit_;
    Button erase_;
    std::vector<Button> digits_;
    talvo::kiln::TextSpot field_;
    std::unique_ptr<talvo::kiln::PropertySpotHolder> field_holder_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> field_style_;
    talvo::kiln::TextSpot title_;
    std::unique_ptr<talvo::kiln::PropertySpotHolder> title_holder_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> title_style_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> node_holder_;
    std::shared_ptr<ImageWithTextControl> error_;
    std::shared_ptr<InputHandler> catcher_;
    std::shared_ptr<ImageWithTextControl> done_;
};

} // namespace talvo::kiln_game::kv_engine
