/*
 * Supplies the star markers that point at a hint's target and runs a group of buttons whose look
 * follows two charges, the hint's and the current skippable block's. Clicks only send actions or
 * statistics and start short drains; the control's update then reads both charges, turns them into
 * animation times and times left, and decides which buttons show. The charging buttons do not
 * advance their own animation, so their picture is right only while that update keeps running.
 * Each charging button also owns a tooltip, a separate renderable that it creates on mouse
 * movement and fades in its own update.
 */
#include "game/engine/interface/Ambrith3HintGameObject.h"

#include <algorithm>
#include <cstdio>

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"
#include "game/engine/interface/HintRenderables.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/InventoryControl.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/services/StatisticsEvents.h"
#include "studio/a3d/Animation.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Profiler.h"
#include "talvo/Text.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {
namespace {

const std::string indicator_path = "root/gui/interface/hint/indicator";
const std::string tooltip_path = "root/gui/interface/hint/charge_left_tooltip";

// Asks for the screen mode on each call. The control's buttons keep the path found at
// construction, while a new star looks it up again.
std::string layout_path() { return indicator_path + (is_wide_screen() ? "_wide" : ""); }

// Gives null for a null game, a game of another type or a scene of another type, so callers need
// just one check on the result.
std::shared_ptr<KelvaneScene> current_kelvane_scene(const logic::BaseGame* game)
{
    const auto* kelvane = dynamic_cast<const KelvaneGameFace*>(game);
    return kelvane ? std::dynamic_pointer_cast<KelvaneScene>(kelvane->current_scene()) : nullptr;
}

// The current block of the scene's skippable blocks; empty without one.
std::string current_block(const KelvaneScene* scene)
{
    return scene && scene->has_services() ? scene->skipable_blocks_manager().current_block() : std::string();
}

// Without resources the star still exists but has no animations loaded. Its target is not set
// here; the callers do that once they have found one.
std::shared_ptr<Ambrith3HintRenderable> make_star(GameResources* resources)
{
    auto star = std::make_shared<Ambrith3HintRenderable>();
    const math::Point2<int> start = Ambrith3HintGameObject::hint_start_position();
    star->set_start({static_cast<float>(start.x), static_cast<float>(start.y)});
    if (resources)
        star->load_animations(*resources);
    return star;
}

// The fraction scales the play time: with a play time of 2 and a fraction of 0.25 the animation is
// set to 0.5.
void set_time_fraction(talvo::kiln::Animation3dButton& button, float fraction)
{
    button.set_time(button.current_play_time() * fraction);
}

} // namespace

// --- the hint object -----------------------------------------------------------------

Ambrith3HintGameObject::Ambrith3HintGameObject() = default;
Ambrith3HintGameObject::~Ambrith3HintGameObject() = default;

void Ambrith3HintGameObject::save(talvo::io::OStream& stream) const
{
    stream.write_uint32(layer_version);
    HintGameObject::save(stream);
}

// Reads in the order save() writes. If the version cannot be read, the base record is not touched
// and the object keeps its state.
void Ambrith3HintGameObject::load(talvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    if (!stream.read_uint32(version))
        return;
    HintGameObject::load(stream);
}

math::Point2<int> Ambrith3HintGameObject::hint_start_position()
{
    talvo::kiln::KilnPropertyHolder holder(layout_path(), true);
    return properties::get_position(holder, "hint_start_pos", {980, 713});
}

std::shared_ptr<talvo::kiln::Control> Ambrith3HintGameObject::create_control()
{
    return std::make_shared<Ambrith3HintGameObjectControl>(*this);
}

// Always returns a star. For a null object it has a start point but neither animations nor a
// target position.
std::shared_ptr<BaseHintRenderable>
Ambrith3HintGameObject::create_scene_object_hint_renderable(const std::shared_ptr<RenderableSceneObject>& object)
{
    const std::shared_ptr<GameResources> resources = object ? object_game_resources(object.get()) : nullptr;
    auto star = make_star(resources.get());
    if (object)
        star->set_position(scene_object_hint_point(*object));
    return star;
}

// The star is half size and is returned without a target position when the item, the inventory or
// its control is absent, or when the item's index is outside the panel's slots.
std::shared_ptr<BaseHintRenderable>
Ambrith3HintGameObject::create_inventory_item_hint_renderable(const std::shared_ptr<InventorySlotGameObject>& item)
{
    const std::shared_ptr<GameResources> resources = game() ? game_resources(*game()) : nullptr;
    auto star = make_star(resources.get());
    star->set_scale(0.5f);
    auto* inventory = game() ? dynamic_cast<InventoryGameObject*>(find_inventory_game_object(*game()).get()) : nullptr;
    if (!item || !inventory || !inventory->control())
        return star;
    const int index = inventory->find_item_index(item->name());
    if (index < 0 || static_cast<std::size_t>(index) >= inventory->slots_count())
        return star;
    const InventoryControl& panel = *inventory->control();
    const auto slot = static_cast<unsigned>(index);
    const math::Point2<int> at = panel.absolute_position();
    const math::Point2<int> place = panel.place_position(slot);
    const math::Dimensions2<int> size = panel.place_dimensions(slot);
    // Place positions are relative to the panel, so the panel's absolute position is added and
    // half the size leads to the centre: panel (100, 600), place (70, 10) and size 60 x 60 give
    // (200, 640).
    star->set_position(math::Point2<int>{at.x + place.x + size.width / 2, at.y + place.y + size.height / 2});
    return star;
}

// --- the time-left button --------------------------------------------------------------

using TimeLeftTipButton = Ambrith3HintGameObjectControl::TimeLeftTipButton;

TimeLeftTipButton::TimeLeftTipButton(std::string tooltip_path, std::string text_key,
                                     std::shared_ptr<GameResources> resources, ActionDispatcher* dispatcher)
    : tooltip_path_(std::move(tooltip_path)), text_key_(std::move(text_key)), resources_(std::move(resources)),
      dispatcher_(dispatcher)
{
}

TimeLeftTipButton::~TimeLeftTipButton() = default;

// The base button handles the event first and its result is returned unchanged, so the tooltip
// never affects whether an event counts as processed. tip_wanted_ remembers that the cursor was
// inside, which separates entering (show), moving (follow) and leaving (hide).
talvo::kiln::EventProcessResult TimeLeftTipButton::process_event(const talvo::kiln::events::Event& event)
{
    const talvo::kiln::EventProcessResult result = Animation3dButton::process_event(event);
    const auto* moved = dynamic_cast<const talvo::kiln::PositionEvent*>(&event);
    if (!moved)
        return result;
    const math::Point2<int> at = moved->position();
    if (inside(at) && time_left_ > 0.0f) {
        // Stored before show_tip(), because that places the new tip by this point.
        cursor_ = at;
        if (tip_wanted_) {
            place_tip();
        } else {
            tip_wanted_ = true;
            show_tip();
        }
    } else if (tip_wanted_) {
        tip_wanted_ = false;
        hide_tip();
    }
    return result;
}

void TimeLeftTipButton::on_visibility_changed()
{
    Animation3dButton::on_visibility_changed();
    // Clearing the flag on reappearance makes the next move over the button call show_tip() again.
    // If it stayed set from before the button was hidden, such a move would only reposition a tip
    // that may be gone.
    if (visible())
        tip_wanted_ = false;
    else
        hide_tip();
}

// Either creates the tip or turns back one that is fading out; a tip that is already shown or
// fading in is left alone.
void TimeLeftTipButton::show_tip()
{
    if (tip_) {
        if (fade_out_) {
            const float alpha = tip_->alpha();
            fade_out_.reset();
            // Starts from the present opacity so nothing jumps, and takes a proportional share of
            // the half second: from alpha 0.4 the way back lasts 0.3 seconds.
            fade_in_ = std::make_unique<TipFade>(TipFade{alpha, 1.0f, (1.0f - alpha) * 0.5f});
        }
        return;
    }
    tip_ = std::make_shared<ImageRenderable>(nullptr, 0);
    tip_->set_alpha(0.0f);
    // No real seconds value for a positive time left is -1, so the refresh below is certain to
    // build the first picture before the tip is dispatched.
    shown_seconds_ = -1;
    refresh_text();
    if (dispatcher_)
        dispatcher_->dispatch(AddRenderableAction(tip_, 1, 0));
    fade_in_ = std::make_unique<TipFade>(TipFade{0.0f, 1.0f, 0.5f});
}

// Does nothing while a fade-out is running, so repeated calls cannot restart it. Dropping the
// fade-in first keeps at most one fade alive; from alpha 0.6 the fade-out takes 0.3 seconds.
void TimeLeftTipButton::hide_tip()
{
    if (!tip_ || fade_out_)
        return;
    fade_in_.reset();
    const float alpha = tip_->alpha();
    fade_out_ = std::make_unique<TipFade>(TipFade{alpha, 0.0f, alpha * 0.5f});
}

void TimeLeftTipButton::on_update(float seconds)
{
    if (fade_in_) {
        fade_in_->elapsed += seconds;
        if (tip_)
            tip_->set_alpha(fade_in_->alpha());
        if (fade_in_->finished())
            fade_in_.reset();
    }
    if (fade_out_) {
        fade_out_->elapsed += seconds;
        if (tip_)
            tip_->set_alpha(fade_out_->alpha());
        if (fade_out_->finished()) {
            fade_out_.reset();
            // reset() gives up only this button's share of the renderable, which was also handed
            // to the dispatcher, so remove() has to come first.
            if (tip_)
                tip_->remove();
            tip_.reset();
        }
    }
    if (tip_)
        refresh_text();
}

std::wstring TimeLeftTipButton::time_text(const std::wstring& pattern, float time_left)
{
    // Adding one before truncating keeps the last second at 1 instead of 0: 0.2 shows as 1, and
    // 64.3 becomes 65, that is minute 1 and seconds 05.
    const auto total = static_cast<int>(time_left + 1.0f);
    const int hours = total / 3600;
    const int minutes = (total - 3600 * hours) / 60;
    const int seconds = total - 3600 * hours - 60 * minutes;
    wchar_t two[8];
    std::swprintf(two, 8, L"%02d", seconds);
    std::wstring text = pattern;
    const auto replace = [&text](const std::wstring& key, const std::wstring& value) {
        // The search resumes after the inserted value, so replaced text is never scanned again and
        // the loop must end.
        for (std::size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    };
    replace(L"%min%", std::to_wstring(minutes));
    replace(L"%sec%", two);
    return text;
}

// Needs an existing tip. Called on every update, it rebuilds the picture only when the seconds
// digit pair changes, and then places the tip again because the new picture may have another size.
void TimeLeftTipButton::refresh_text()
{
    const auto total = static_cast<int>(time_left_ + 1.0f);
    const int seconds = total % 60;
    if (seconds == shown_seconds_)
        return;
    shown_seconds_ = seconds;
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    // Without a skin the key itself is widened character by character and serves as the text.
    const std::wstring pattern = skin ? skin->text(text_key_) : std::wstring(text_key_.begin(), text_key_.end());
    if (resources_)
        tip_->set_image(create_framed_text_image(tooltip_path_, time_text(pattern, time_left_), *resources_));
    place_tip();
}

// Centres the tip over the cursor with its bottom edge at the cursor, then keeps it within the
// application's area. Cursor and bounds are shifted by the same wide-screen offset.
void TimeLeftTipButton::place_tip()
{
    if (!tip_)
        return;
    const math::Dimensions2<int> size = tip_->image_dimensions();
    const math::Point2<int> offset = talvo::kiln::wide_screen_offset();
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    const int width = app ? app->mWidth : 0;
    const int height = app ? app->mHeight : 0;
    int x = cursor_.x - size.width / 2 + offset.x;
    int y = cursor_.y - size.height + offset.y;
    x = std::max(x, offset.x);
    y = std::max(y, offset.y);
    // With no offset, a width of 1024, a tip 200 wide and the cursor at 1000, x starts at 900 and
    // is pulled back to 824. This runs after the left and top limits, so for a tip larger than the
    // area the right and bottom edges win.
    if (x + size.width > width + offset.x)
        x = width + offset.x - size.width;
    if (y + size.height > height + offset.y)
        y = height + offset.y - size.height;
    tip_->set_position(PointI{x, y});
}

// --- the control ------------------------------------------------------------------------

Ambrith3HintGameObjectControl::Ambrith3HintGameObjectControl(HintGameObject& hint_object)
    : hint_object_(hint_object), layout_(*this, layout_path(), true)
{
    // The updater holds the address of the member, so a later change of the property reaches
    // on_update() without another read.
    if (hint_object_.property_holder())
        hint_object_.property_holder()->get_bool("hide_hint_in_skip_mode", true,
                                                 properties::make_bool_value_updater(&hide_hint_in_skip_mode_));
    const std::shared_ptr<GameResources> resources = hint_object_.game() ? game_resources(*hint_object_.game()) : nullptr;
    const auto loader = gui::make_game_resources_a3d_loader(resources);
    const std::string path = layout_path();
    const auto make = [&](const std::string& part) {
        return std::make_shared<talvo::kiln::Animation3dButtonProp>(path + "/" + part, loader,
                                                                    talvo::kiln::common_property_manager_id);
    };
    hint_button_ = make("hint");
    init_button(*hint_button_, [this] { on_hint_click(); });
    inactive_hint_button_ = make("inactive_hint");
    init_button(*inactive_hint_button_, [] { send_statistics_event("hint&state=inactive"); });
    // Must follow the making of hint_button_, from which it takes the animation, position and
    // size; the charging skip button depends on skip_button_ in the same way.
    charging_hint_button_ = make_charging_button(*hint_button_, "root/screens/game/@charge_hint", "hint&state=charging");
    skip_button_ = make("skip");
    init_button(*skip_button_, [this] { on_skip_click(); });
    charging_skip_button_ = make_charging_button(*skip_button_, "root/screens/game/@charge_skip", "skip&state=charging");
}

Ambrith3HintGameObjectControl::~Ambrith3HintGameObjectControl() = default;

// Each button starts hidden and on_update() reveals the right ones. add_control() gets a raw
// pointer, while the shared pointers in the members own the buttons.
void Ambrith3HintGameObjectControl::init_button(talvo::kiln::Animation3dButtonProp& button, std::function<void()> click)
{
    button.use_hand_cursor();
    button.set_animated(true);
    button.set_click_handler(std::move(click));
    button.hide();
    add_control(&button);
}

std::shared_ptr<TimeLeftTipButton>
Ambrith3HintGameObjectControl::make_charging_button(talvo::kiln::Animation3dButtonProp& from, const std::string& text_key,
                                                    const char* event)
{
    const std::shared_ptr<GameResources> resources = hint_object_.game() ? game_resources(*hint_object_.game()) : nullptr;
    ActionDispatcher* dispatcher = hint_object_.game() ? &logic::game_object_dispatcher(hint_object_) : nullptr;
    auto button = std::make_shared<TimeLeftTipButton>(tooltip_path, text_key, resources, dispatcher);
    const std::shared_ptr<talvo::kiln::a3d::Animation> disabled = from.animation(3);
    if (design_mode() && disabled) {
        const auto box = disabled->dimensions(0.0f);
        from.holder().set_dimensions({round_half_away(box.max_x - box.min_x), round_half_away(box.max_y - box.min_y)});
    }
    // The same animation goes into all four states, so hovering or pressing does not change the
    // picture and only the time set by the owner does.
    for (std::size_t state = 0; state < 4; ++state)
        button->set_animation(state, disabled);
    button->set_position(from.position());
    button->set_dimensions(from.dimensions());
    button->use_hand_cursor();
    button->set_animated(true);
    // The handler keeps its own string, so it does not depend on how long the caller's pointer
    // stays valid.
    const std::string statistics = event;
    button->set_click_handler([statistics] { send_statistics_event(statistics); });
    button->hide();
    add_control(button.get());
    return button;
}

// With a progress of 0.25 and a skip time of 60 this gives 45. The scene needs no check after the
// block test, since a null scene yields an empty block.
float Ambrith3HintGameObjectControl::skip_time_left() const
{
    const std::shared_ptr<KelvaneScene> scene = current_kelvane_scene(hint_object_.game());
    const std::string block = current_block(scene.get());
    if (block.empty())
        return 0.0f;
    const SkipableBlocksManagerBody& blocks = scene->skipable_blocks_manager();
    return (1.0f - blocks.progress(block)) * blocks.skip_time(block);
}

void Ambrith3HintGameObjectControl::on_hint_click()
{
    if (hint_object_.game())
        logic::game_object_dispatcher(hint_object_).dispatch(logic::BaseAction(actions::hint_button_pressed));
    // Read after the dispatch: if the press left the charge full, there is nothing to drain and
    // the full button stays.
    if (hint_object_.charge() != 1.0f) {
        hint_drain_left_ = hint_drain_time_;
        charging_hint_button_->set_time_left(0.0f);
    }
    send_statistics_event("hint&state=active");
}

// Without a current block nothing is sent and no drain starts. The progress is not tested here;
// on_update() shows the skip button only at exactly 1.
void Ambrith3HintGameObjectControl::on_skip_click()
{
    const std::shared_ptr<KelvaneScene> scene = current_kelvane_scene(hint_object_.game());
    const std::string block = current_block(scene.get());
    if (block.empty())
        return;
    auto packet = std::make_shared<NamedProperties>("skip_block");
    packet->set_string_unchecked("name", block);
    dispatch_custom_actions(ActionPackets{packet}, scene.get());
    skip_drain_left_ = skip_drain_time_;
}

// The order matters: the drains decide whether the full buttons may be updated, those decide the
// charging skip button, and that in turn decides the hint pair. A hint drain goes first, and a
// skip drain waits until it is over.
void Ambrith3HintGameObjectControl::on_update(float dt)
{
    talvo::ProfileBlock block("Ambrith3HintGameObjectControl::on_update");
    const float c = hint_object_.charge();
    const float charge_time = hint_object_.effective_charge_time();

    // 1. The drains after a hint or a skip.
    if (hint_drain_left_ > 0.0f) {
        hint_drain_left_ = std::max(0.0f, hint_drain_left_ - dt);
        // The animation runs backwards over the drain time: with 0.4 of 0.5 seconds left, r is
        // 0.8.
        const float r = hint_drain_left_ / hint_drain_time_;
        set_time_fraction(*charging_hint_button_, r);
        charging_hint_button_->set_time_left(0.0f);
        // The refilling charge has met the falling picture. At c 0.1 and r 0.08 the drain ends,
        // and outside a block the next step sets the animation to 0.1 in the same update, so it
        // turns round without a jump.
        if (c >= r)
            hint_drain_left_ = 0.0f;
        skip_button_->hide();
        hint_button_->hide();
    } else if (skip_drain_left_ > 0.0f) {
        skip_drain_left_ = std::max(0.0f, skip_drain_left_ - dt);
        set_time_fraction(*charging_skip_button_, skip_drain_left_ / skip_drain_time_);
        // Zero keeps the tooltip from opening during the drain; one already open starts to fade at
        // the next mouse move.
        charging_skip_button_->set_time_left(0.0f);
        skip_button_->hide();
        hint_button_->hide();
    }

    // 2. The full buttons.
    const std::shared_ptr<KelvaneScene> scene = current_kelvane_scene(hint_object_.game());
    const std::string current = current_block(scene.get());
    // Without a scene this step is skipped and the full buttons keep their visibility. Otherwise a
    // current block gives the place to the skip pair, and the hint pair has it when there is none.
    if (hint_drain_left_ == 0.0f && skip_drain_left_ == 0.0f && scene) {
        if (!current.empty()) {
            const float k = scene->skipable_blocks_manager().progress(current);
            const bool was_visible = skip_button_->visible();
            skip_button_->set_visible(k == 1.0f);
            if (!skip_button_->visible()) {
                set_time_fraction(*charging_skip_button_, k);
                charging_skip_button_->set_time_left(skip_time_left());
            } else if (!was_visible) {
                // Rewound only on the change from hidden to visible; doing it on every update
                // would freeze the animation at its start.
                skip_button_->set_time(0.0f);
            }
            hint_button_->hide();
        } else {
            const bool was_visible = hint_button_->visible();
            hint_button_->set_visible(c == 1.0f);
            if (!hint_button_->visible()) {
                set_time_fraction(*charging_hint_button_, c);
                // At charge 0.75 with a charge time of 40 seconds, 10 remain.
                charging_hint_button_->set_time_left((1.0f - c) * charge_time);
            } else if (!was_visible) {
                hint_button_->set_time(0.0f);
            }
            skip_button_->hide();
        }
    }

    // 3. The charging skip button.
    bool show_charging_hint = false;
    if (hint_button_->visible() || skip_button_->visible()) {
        charging_skip_button_->hide();
    } else {
        // The skip drain counts as well as the block, because the block may already be over while
        // its button is still draining. When this button is not shown, the charging hint button
        // takes the place.
        charging_skip_button_->set_visible((!current.empty() || skip_drain_left_ > 0.0f) && hint_drain_left_ == 0.0f);
        show_charging_hint = !charging_skip_button_->visible();
    }

    // 4. The hint pair beside the skip pair.
    if (!hide_hint_in_skip_mode_ && (skip_button_->visible() || charging_skip_button_->visible())) {
        if (c < 1.0f || hint_drain_left_ > 0.0f) {
            // Overrides the choice made above, so both charging buttons can show at once. At a
            // full charge the inactive button stands in for the charging one.
            show_charging_hint = true;
            inactive_hint_button_->hide();
            set_time_fraction(*charging_hint_button_, c);
            charging_hint_button_->set_time_left((1.0f - c) * charge_time);
        } else {
            show_charging_hint = false;
            inactive_hint_button_->set_visible(!hint_button_->visible());
        }
    } else {
        inactive_hint_button_->hide();
    }

    // 5. and 6.
    charging_hint_button_->set_visible(show_charging_hint);
    // The sound is unmuted only while the charging hint button is on view, so this has to follow
    // its final visibility.
    hint_object_.set_recharged_sound_muted(!charging_hint_button_->visible());
}

} // namespace talvo::kiln_game::kv_engine
