/*
 * Runs timed text balloons and the box that shows the hint charge. A balloon binds its settings to
 * fields, builds its picture at the first showing and keeps it for later ones until the drop
 * callback clears it. Showing makes a new renderable, hands it to the session's dispatcher and
 * adds a fade controller, and a null renderable is what marks the balloon as hidden. Each update
 * first steps the countdown, then may start a showing, and runs the controllers last. The
 * indicator control owns one balloon and turns presses into requests, which take effect at its
 * next update.
 */
#include "game/engine/interface/HintIndicator.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/interface/HintCharge.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/StaticText.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "studio/kiln_gui/controls/Tooltip.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

// The balloon's picture, faded by the alpha controllers.
class BalloonPicture : public ImageRenderable, public ImageRenderableTarget {
public:
    explicit BalloonPicture(std::shared_ptr<Kiln::Image> image) : ImageRenderable(std::move(image), 0) {}
    bool removed() const override { return is_removed(); }
    // Controllers act on the balloon through its alpha; corner changes are ignored, so it keeps
    // its shape.
    void set_corners(const Position (&)[4]) override {}
    void set_alpha(float alpha) override { ImageRenderable::set_alpha(alpha); }
};

// BaloonHint

BaloonHint::BaloonHint(logic::BaseGameSession* session, const std::string& path)
    : session_(session), holder_(std::make_unique<talvo::kiln::KilnPropertyHolder>(path, true))
{
    // Passed to the settings that are drawn into the picture; show() rebuilds an empty picture_,
    // so a new text or colour appears at the next showing. The position and the time are not part
    // of the picture and go without it. The updaters point into this object, and holder_ is
    // declared last so that it is destroyed before the fields they write to.
    const auto drop = [this] { picture_.reset(); };
    holder_->get_float("time_to_hint_remove", 20.0f, properties::make_float_value_updater(&time_to_remove_));
    holder_->get_string("tooltip_base", "", properties::make_string_value_updater(&tooltip_base_, drop));
    holder_->get_string("font", "", properties::make_string_value_updater(&font_));
    holder_->get_string("text_key", "", properties::make_string_value_updater(&text_key_, drop));
    properties::get_color(*holder_, "color", Kiln::Color(255, 255, 255, 255),
                          properties::make_color_value_updater(&color_, drop));
    holder_->get_int("width", 1024, properties::make_int_value_updater(&width_, drop));
    properties::get_position(*holder_, "position", {0, 0}, properties::make_point_value_updater(&position_));
    time_left_ = time_to_remove_;
}

BaloonHint::~BaloonHint() { remove_now(); }

// Defined here because the conversion to BaseRenderable needs the full BalloonPicture type, which
// the header only declares.
std::shared_ptr<BaseRenderable> BaloonHint::renderable() const { return renderable_; }

float BaloonHint::alpha() const { return renderable_ ? renderable_->alpha() : 0.0f; }

void BaloonHint::build_picture()
{
    // Cleared first, so an empty tooltip_base_ leaves no picture, and show() then puts nothing on
    // screen.
    picture_.reset();
    if (tooltip_base_.empty())
        return;
    // Without a session or its resources the balloon is still built, just with no frame image and
    // no font.
    const std::shared_ptr<GameResources> resources = session_ ? session_->game_resources() : nullptr;
    auto tooltip = std::make_shared<talvo::kiln::Tooltip>(tooltip_base_, talvo::kiln::common_property_manager_id);
    talvo::kiln::KilnPropertyHolder base(tooltip_base_, true);
    const std::string frame = base.get_string("frame_image", "");
    tooltip->set_content_image(resources ? resources->image(frame) : nullptr);
    auto content = std::make_shared<talvo::kiln::StaticText>();
    content->text_spot().set_rect_alignment_hor(1);
    content->text_spot().set_rect_alignment_ver(1);
    // The width, font and text must all be set before fit_to_text(), which sizes the control from
    // them; the height of 0 is a placeholder until then.
    content->set_dimensions({width_, 0});
    content->set_font(resources ? resources->font(font_) : nullptr);
    content->set_color(color_);
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    // With no skin to look the text up in, the key itself is shown.
    content->set_text(skin ? skin->text(text_key_) : to_wstring(text_key_));
    content->fit_to_text();
    tooltip->set_content_control(content);
    picture_ = talvo::kiln::create_control_image(*tooltip);
}

void BaloonHint::show()
{
    if (!picture_)
        build_picture();
    if (!picture_)
        return;
    if (renderable_)
        renderable_->remove();
    renderable_ = std::make_shared<BalloonPicture>(picture_);
    renderable_->set_position(position_);
    if (session_)
        session_->dispatcher().dispatch(AddRenderableAction(renderable_, 1, 0));
    // The picture is at full alpha after half a second.
    controllers_.add(std::make_shared<AlphaImageRenderableController>(renderable_, 0.0f, 1.0f, 0.5f));
}

// Returns true even in the step that removes the balloon, so callers start a new showing one
// update later at the earliest.
bool BaloonHint::step_shown(float seconds)
{
    if (!renderable_)
        return false;
    time_left_ -= seconds;
    if (time_left_ <= 0.0f) {
        remove_now();
    } else if (!fading_out_ && time_left_ <= 0.5f) {
        // The flag lets one fade controller be added per showing instead of one per update. The
        // fade lasts what is left of the time: a step from 0.52 to 0.45 seconds starts a fade of
        // 0.45, which ends together with the countdown.
        fading_out_ = true;
        controllers_.add(
            std::make_shared<AlphaImageRenderableController>(renderable_, renderable_->alpha(), 0.0f, time_left_));
    }
    return true;
}

void BaloonHint::start_showing()
{
    // hide_soon() sets the countdown to 0.5 even while nothing is shown, so the full time has to
    // be restored here.
    time_left_ = time_to_remove_;
    // remove_now() leaves this flag as it was; if it stayed true, the next balloon would vanish
    // without a fade.
    fading_out_ = false;
    show();
}

// Does nothing while hidden. The renderable was handed out in an action, so it is told to remove
// itself before the pointer is dropped.
void BaloonHint::remove_now()
{
    if (renderable_)
        renderable_->remove();
    renderable_.reset();
}

void BaloonHint::update(float seconds)
{
    if (!step_shown(seconds) && show_requested_) {
        // Cleared before the attempt, so a request that yields no picture is used up and not
        // retried at every update.
        show_requested_ = false;
        start_showing();
    }
    // Runs last, so a fade added above takes its first step in this same call.
    run_controllers(seconds);
}

// TutorialItemInTaskHint

namespace {

float read_time_to_hint(const std::string& path)
{
    talvo::kiln::KilnPropertyHolder holder(path, true);
    return holder.get_float("time_to_hint", 20.0f);
}

} // namespace

// wait_left_ copies time_to_hint_, which works because the header declares time_to_hint_ first.
// That time is read once through a temporary holder with no updater, so a later change of the
// setting does not reach this object.
TutorialItemInTaskHint::TutorialItemInTaskHint(logic::BaseGameSession* session, const std::string& path)
    : BaloonHint(session, path), time_to_hint_(read_time_to_hint(path)), wait_left_(time_to_hint_)
{
}

void TutorialItemInTaskHint::restart_timer()
{
    hide_soon();
    wait_left_ = time_to_hint_;
}

void TutorialItemInTaskHint::on_object_clicked(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    if (!object || !object->scene())
        return;
    // An item found by type restarts the wait without a look at the task's list; an item found by
    // name must be on that list.
    if (std::dynamic_pointer_cast<ItemByTypeSceneObject>(object)) {
        restart_timer();
        return;
    }
    const auto item = std::dynamic_pointer_cast<ItemByNameSceneObject>(object);
    const std::shared_ptr<NecessaryObjectsByNameSceneObjectFace> list =
        item ? find_necessary_objects_by_name(*object->scene()) : nullptr;
    // The list is looked up only for a non-null item, so passing this test also proves that item
    // can be used below.
    if (!list)
        return;
    for (std::size_t i = 0; i < list->task_objects_count(); ++i)
        if (list->task_object_name(i) == item->name()) {
            restart_timer();
            return;
        }
}

void TutorialItemInTaskHint::update(float seconds)
{
    // The wait stands still while a balloon is on screen, including its fade-out, and while no
    // showings are left.
    if (!step_shown(seconds) && count_ > 0) {
        wait_left_ -= seconds;
        if (wait_left_ <= 0.0f) {
            const std::shared_ptr<logic::BaseGame> game = session() ? session()->game() : nullptr;
            const std::shared_ptr<HintGameObjectFace> hint = game ? find_hint_game_object(*game) : nullptr;
            if (hint && hint->charge() != 1.0f) {
                // Held at zero, the wait has run out but the charge is tested again at every
                // update. At a charge of 0.9 nothing happens; the balloon comes with the first
                // update that finds exactly 1.0. With no hint object there is no charge to wait
                // for.
                wait_left_ = 0.0f;
            } else {
                // The showing is counted even if start_showing() finds no picture to show.
                --count_;
                wait_left_ = time_to_hint_;
                start_showing();
            }
        }
    }
    run_controllers(seconds);
}

// HintGameObjectControl

HintGameObjectControl::HintGameObjectControl(HintChargeAccess& hint_object) : hint_object_(&hint_object)
{
    layout_ = std::make_unique<talvo::kiln::PropertyControlHolder>(*this, hint_indicator_skin_path, true);
    balloon_area_ = std::make_unique<talvo::kiln::RectanglePropertyHolder>(hint_indicator_skin_path + "/baloon_hint", true);
    // Without a game the balloon gets a null session; it can still be updated, but show() then
    // dispatches nothing to a screen.
    balloon_ = std::make_unique<BaloonHint>(hint_object.game() ? hint_object.game()->session() : nullptr,
                                            hint_indicator_skin_path + "/on_indicator_click_hint");
}

// Defined here, where the property holders' full types are known; the header only declares them,
// and unique_ptr needs the full type to delete.
HintGameObjectControl::~HintGameObjectControl() = default;

talvo::kiln::EventFilterResult HintGameObjectControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    result.set(dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event) != nullptr);
    return result;
}

talvo::kiln::EventProcessResult HintGameObjectControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event);
    if (!press)
        return result;
    const math::Point2<int> at = balloon_area_->position();
    const math::Dimensions2<int> size = balloon_area_->dimensions();
    const math::Point2<int> p = press->position();
    // The right and bottom edges are outside: an area at x 100 with width 50 takes 100 to 149, and
    // an area of zero size takes no press.
    const bool inside = at.x <= p.x && p.x < at.x + size.width && at.y <= p.y && p.y < at.y + size.height;
    // A press that another control has handled counts as one outside, even when it lies in the
    // area. A balloon that is still fading out counts as shown, so a press does not bring it back.
    if (!event.handled_by() && inside && !balloon_->is_shown())
        balloon_->request_show();
    else
        balloon_->hide_soon();
    return result;
}

void HintGameObjectControl::on_update(float seconds) { balloon_->update(seconds); }

void HintGameObjectControl::on_draw(Kiln::Graphics* g)
{
    const Kiln::Color saved = g->GetColor();
    const math::Dimensions2<int> size = dimensions();
    g->SetColor(Kiln::Color(135, 136, 121, 255));
    g->FillRect(0, 0, size.width, size.height);
    g->SetColor(Kiln::Color(45, 46, 37, 255));
    // The cast cuts off the fraction, so the third bar appears only at full charge: 0.5 gives 1.5
    // and one bar, 0.99 gives 2.97 and two.
    const int bars = static_cast<int>(hint_object_->charge() * 3.0f);
    // Bars fill from the right, 9 pixels wide in steps of 10, which leaves a gap of one pixel. In
    // a box 32 wide they start at x 22, 12 and 2.
    for (int i = 1; i <= bars; ++i)
        g->FillRect(size.width - 10 * i, 1, 9, 10);
    // The graphics object is shared with whatever draws next, so its colour is put back.
    g->SetColor(saved);
}

} // namespace talvo::kiln_game::kv_engine
