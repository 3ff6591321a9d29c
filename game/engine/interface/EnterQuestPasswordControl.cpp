/*
 * Runs a keypad on which the player types a code and submits it. The constructor builds the field,
 * title and buttons from property nodes under one path, and the button handlers then edit the
 * field's text, which is the sole store of what was typed. Submitting compares that text with the
 * code and leads either to the success message and callable, or to an error message with a click
 * catcher that clears the field. The scene's resources are held weakly, so code that needs them
 * locks them first and copes with their being gone.
 */
#include "game/engine/interface/EnterQuestPasswordControl.h"

#include "framework/graphics/Image.h"
#include "game/engine/interface/ImageWithTextControl.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The live shared form of the scene holding the resources, when it is its
// game's current scene (the one whose sounds may play).
std::shared_ptr<KelvaneSceneFace> current_owner(const SceneResourcesObject& resources)
{
    const logic::BaseScene* owner = resources.scene();
    // A scene without a game, or in a game of another type, ends as a null current scene and so as
    // a null result.
    const auto* game = owner ? dynamic_cast<const KelvaneGameFace*>(owner->game()) : nullptr;
    std::shared_ptr<KelvaneSceneFace> scene = game ? game->current_scene() : nullptr;
    // Comparing addresses tells whether the owner is the current scene; the shared pointer
    // returned then keeps it alive for the caller.
    return scene.get() == owner ? scene : nullptr;
}

} // namespace

// --- the click catcher ---------------------------------------------------------------

EnterQuestPasswordControl::InputHandler::~InputHandler() = default;

talvo::kiln::EventFilterResult EnterQuestPasswordControl::InputHandler::filter_event(const talvo::kiln::events::Event&)
{
    talvo::kiln::EventFilterResult result;
    result.set(true);
    return result;
}

talvo::kiln::EventProcessResult
EnterQuestPasswordControl::InputHandler::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event);
    // Presses outside and other kinds of event leave the result unset, although the filter asked
    // for them.
    if (!press || !inside(press->position()))
        return result;
    // The callable may detach this control: a copy runs.
    if (const std::function<void()> run = on_click_)
        run();
    result.set(true);
    return result;
}

// --- the keypad -------------------------------------------------------------------------

EnterQuestPasswordControl::EnterQuestPasswordControl(const std::string& path, std::string code,
                                                     std::weak_ptr<SceneResourcesObject> resources)
    : resources_(std::move(resources)), code_(std::move(code))
{
    // One lock for the whole constructor keeps the resources alive while the holders and the
    // background are made.
    const std::shared_ptr<SceneResourcesObject> held = resources_.lock();
    const std::string manager = held ? resources_manager_id(*held) : std::string();
    const std::string lang = talvo::kiln::lang_property_manager_id;
    field_holder_ = std::make_unique<talvo::kiln::PropertySpotHolder>(&field_, this, path + "/password_field", manager);
    // The style holder reads the same node as the spot's holder but from the language manager, so
    // font and colour can differ by language while the layout comes from the scene.
    field_style_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(field_holder_->id(), lang);
    title_holder_ = std::make_unique<talvo::kiln::PropertySpotHolder>(&title_, this, path + "/title", manager);
    title_style_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(title_holder_->id(), lang);
    // The id of this holder is also the base path from which on_submit() names the two message
    // nodes.
    node_holder_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(path, manager);

    if (held)
        background_ = held->image(node_holder_->get_string("image", ""));
    // The picture gives the control its size; without one the size is left alone.
    if (background_)
        set_dimensions({background_->GetWidth(), background_->GetHeight()});

    const std::string buttons = path + "/buttons";
    submit_ = make_button(
        "buttons/submit", "password_buttons/submit_%state%", [this] { on_submit(); }, buttons + "/submit");
    erase_ = make_button(
        "buttons/backspace", "password_buttons/erase_%state%", [this] { on_erase(); }, buttons + "/backspace");
    // Digit 7 uses the images "buttons/number_button_7_...", the node "/buttons/button_7" and
    // calls on_digit(7). The digit is captured by value, so each button keeps its own.
    for (unsigned d = 0; d < 10; ++d) {
        const std::string digit = std::to_string(d);
        digits_.push_back(make_button(
            "buttons/number_button_" + digit, "password_buttons/number_" + digit + "_%state%", [this, d] { on_digit(d); },
            buttons + "/button_" + digit));
    }

    using properties::make_color_property_value_updater;
    using properties::make_string_property_value_updater;
    // The values returned by these reads are dropped: fonts, colours and the title's text reach
    // the spots through the callables, which are bound to this control.
    field_style_->get_string("font", "",
                             make_string_property_value_updater([this](const std::string& name) { set_field_font(name); }));
    properties::get_color(*field_style_, "color", Kiln::Color(0, 0, 0, 255),
                          make_color_property_value_updater([this](const Kiln::Color& c) { field_.set_color(c); }));
    title_style_->get_string("font", "",
                             make_string_property_value_updater([this](const std::string& name) { set_title_font(name); }));
    properties::get_color(*title_style_, "color", Kiln::Color(0, 0, 0, 255),
                          make_color_property_value_updater([this](const Kiln::Color& c) { title_.set_color(c); }));
    for (talvo::kiln::TextSpot* spot : {&field_, &title_}) {
        spot->set_rect_alignment_hor(1);
        spot->set_rect_alignment_ver(1);
    }
    // The text key comes from the scene's node, unlike the title's font and colour.
    title_holder_->get_string(
        "text_key", "", make_string_property_value_updater([this](const std::string& key) { set_title_text_key(key); }));
}

EnterQuestPasswordControl::~EnterQuestPasswordControl()
{
    // Holders carry updaters bound to this control: they go before it.
    node_holder_.reset();
    title_style_.reset();
    title_holder_.reset();
    field_style_.reset();
    field_holder_.reset();
}

EnterQuestPasswordControl::Button EnterQuestPasswordControl::make_button(const std::string& images, const std::string& sound,
                                                                         std::function<void()> click,
                                                                         const std::string& node)
{
    auto button = std::make_shared<talvo::kiln::ImagePushButton>(this, "", talvo::kiln::lang_property_manager_id);
    const std::shared_ptr<SceneResourcesObject> held = resources_.lock();
    const logic::BaseScene* owner = held ? held->scene() : nullptr;
    // Without a live scene the button is still made, with its handler and layout but no images set
    // here.
    if (owner) {
        const std::shared_ptr<GameResources> game = scene_game_resources(*owner);
        button->set_normal_image(game->image(images + "_normal"));
        button->set_active_image(game->image(images + "_active"));
        button->set_selected_image(game->image(images + "_selected"));
        button->set_disabled_image(game->image(images + "_disabled"));
    }
    button->use_hand_cursor();
    button->set_sound(sound);
    // The sound player is made from the scene if it is the current one at this moment. An empty
    // player is not installed, so the button keeps the handler it has.
    if (held)
        if (SceneSoundPlayer player = make_scene_sound_player(current_owner(*held)))
            button->set_sound_handler(std::move(player));
    button->set_click_handler(std::move(click));
    const std::string manager = held ? resources_manager_id(*held) : std::string();
    // The holder works on the button by reference. As the second member of the pair it is
    // destroyed first, so keep this order.
    auto holder = std::make_shared<talvo::kiln::PropertyControlHolder>(*button, node, manager);
    // The size follows the normal image, so this must come after the images are set.
    if (const std::shared_ptr<Kiln::Image>& normal = button->normal_image())
        holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    return {std::move(button), std::move(holder)};
}

std::shared_ptr<Kiln::Font> EnterQuestPasswordControl::font(const std::string& name) const
{
    const std::shared_ptr<SceneResourcesObject> held = resources_.lock();
    const logic::BaseScene* owner = held ? held->scene() : nullptr;
    // Fonts come from the game resources of the owning scene; null when the resources or their
    // scene are gone.
    return owner ? scene_game_resources(*owner)->font(name) : nullptr;
}

void EnterQuestPasswordControl::set_field_font(const std::string& name)
{
    // A late edit after the scene's resources are gone keeps the font.
    if (!resources_.expired())
        field_.set_font(font(name));
}

void EnterQuestPasswordControl::set_title_font(const std::string& name)
{
    // As with the field, an edit that comes too late must not replace the font with null.
    if (!resources_.expired())
        title_.set_font(font(name));
}

void EnterQuestPasswordControl::set_title_text_key(const std::string& key)
{
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    // Without a skin the key itself is shown as the title.
    title_.set_text(skin ? skin->text(key) : talvo::to_wstring(key));
}

void EnterQuestPasswordControl::on_digit(unsigned digit)
{
    std::wstring text = field_.text();
    // With ten digits typed, a further one is dropped and the text stays as it is.
    if (text.size() >= max_digits)
        return;
    // The remainder keeps the character within '0' to '9': 7 adds "7", 12 would add "2".
    text.push_back(static_cast<wchar_t>(L'0' + digit % 10));
    field_.set_text(text);
}

void EnterQuestPasswordControl::on_erase()
{
    std::wstring text = field_.text();
    // Removing the last character of an empty string is undefined, so erasing an empty field stops
    // here.
    if (text.empty())
        return;
    text.pop_back();
    field_.set_text(text);
}

void EnterQuestPasswordControl::on_submit()
{
    const std::string typed = talvo::kiln::to_narrow_string(field_.text());
    const std::string path = node_holder_->id();
    if (typed == code_) {
        // The digit buttons can be destroyed here because the click being handled belongs to the
        // submit button.
        digits_.clear();
        // The submit button is detached but still owned: its click handler is what is running, and
        // destroying it would free the callable under the call.
        if (submit_.first)
            submit_.first->detach();
        done_ = std::make_shared<ImageWithTextControl>(path + "/print_done", resources_);
        add_control(done_.get());
        // A copy runs, so the callable may replace the stored one. The message is already in place
        // by then, and nothing of this control is used afterwards.
        if (const std::function<void()> run = on_success_)
            run();
        return;
    }
    // The typed digits stay in the field until the message is dismissed.
    error_ = std::make_shared<ImageWithTextControl>(path + "/incorrect_password", resources_);
    catcher_ = std::make_shared<InputHandler>([this] { dismiss_error(); });
    // The catcher takes the message's size, since its own size decides which presses count as
    // inside.
    catcher_->set_dimensions(error_->dimensions());
    add_control(error_.get());
    add_control(catcher_.get());
}

void EnterQuestPasswordControl::dismiss_error()
{
    field_.set_text(L"");
    // This runs from within the catcher's process_event(), so the catcher is detached and not
    // released; the next wrong code replaces it.
    if (catcher_)
        catcher_->detach();
    error_.reset();
}

void EnterQuestPasswordControl::on_draw(Kiln::Graphics* g)
{
    talvo::kiln::draw_image(background_.get(), g, 0, 0);
    field_.draw(g);
    title_.draw(g);
}

} // namespace talvo::kiln_game::kv_engine
