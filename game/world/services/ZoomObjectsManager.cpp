/*
 * Opens framed pop-ups over the scene, keeps one record per property path and destroys the records
 * later, from update. zoom_object builds the content, the pop-up, its close button and an optional
 * fader, and attaches them through the game's dispatcher. A click on the button or the fader only
 * puts the path into to_close_, as hide_all does for all paths; update empties that queue. detach
 * skips the queue and drops everything at once.
 */
#include "game/world/services/ZoomObjectsManager.h"

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/common/GamePlayFaces.h"
#include "game/world/scene/KelvaneScene.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "studio/kiln_gui/controls/Tooltip.h"

namespace talvo::kiln_game::kv_engine {

namespace {

const char* const common_path = "root/common/tooltips/zoomable_object";
const char* const default_frame_image = "data/gui/tooltips/zoomed_object_frame";

} // namespace

// FaderControl

FaderControl::~FaderControl() = default;

talvo::kiln::EventProcessResult FaderControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    // An event that another control has handled is left alone; any other is marked as processed
    // here, even when there is no callback to call.
    if (event.handled_by())
        return result;
    result.set();
    if (dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event) && on_click_)
        on_click_();
    return result;
}

void FaderControl::on_draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    // The graphics object is shared with whatever is drawn next, so its colour is put back
    // afterwards.
    const Kiln::Color saved = g->GetColor();
    const math::Dimensions2<int> size = dimensions();
    g->SetColor(Kiln::Color(0, 0, 0, 150));
    g->FillRect(0, 0, size.width, size.height);
    g->SetColor(saved);
}

// ZoomObjectsManager

ZoomObjectsManager::ZoomedObject::~ZoomedObject()
{
    // The button is the pop-up's child: it goes first.
    close_button.reset();
    // This holder was built on a reference to the pop-up, so it has to go before the pop-up does.
    rectangle_holder.reset();
    tooltip.reset();
    fader.reset();
}

ZoomObjectsManager::ZoomObjectsManager(KelvaneScene& scene) : scene_(&scene) {}

ZoomObjectsManager::~ZoomObjectsManager() = default;

void ZoomObjectsManager::zoom_object(const std::string& object_path)
{
    logic::BaseGame* game = scene_->game();
    const auto factory = game ? logic::find_game_object_of<ZoomedContentFactoryFace>(*game) : nullptr;
    if (!factory)
        return;
    const std::string& manager_id = scene_->name();
    auto object_holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(object_path, manager_id);
    const std::string content_type = object_holder->get_string("content_type", "");
    std::shared_ptr<talvo::kiln::Control> content = factory->create_content(content_type, object_path);
    // All the early returns come before anything is attached or stored, so a failed call leaves an
    // older pop-up of the path open.
    if (!content)
        return;

    auto record = std::make_shared<ZoomedObject>();
    record->object_holder = object_holder;
    record->tooltip = std::make_shared<talvo::kiln::Tooltip>(common_path, content, talvo::kiln::common_property_manager_id);
    talvo::kiln::KilnPropertyHolder common(common_path, talvo::kiln::common_property_manager_id);
    const std::shared_ptr<GameResources> resources = scene_game_resources(*scene_);
    const std::string frame_image = common.get_string("frame_image", default_frame_image);
    record->tooltip->set_content_image(resources ? resources->image(frame_image) : nullptr);

    // The size with content and frame in place is noted before the property holder takes hold of
    // the pop-up, and is handed to that holder afterwards.
    const math::Dimensions2<int> size = record->tooltip->dimensions();
    record->rectangle_holder =
        std::make_shared<talvo::kiln::PropertyControlHolder>(*record->tooltip, object_path, manager_id);
    record->rectangle_holder->set_dimensions(size);

    record->close_button = std::make_shared<talvo::kiln::ImagePushButton>(
        record->tooltip.get(), std::string(), std::string(talvo::kiln::lang_property_manager_id));
    if (resources) {
        const std::shared_ptr<Kiln::Image> normal = resources->image("buttons/close_normal");
        record->close_button->set_normal_image(normal);
        record->close_button->set_active_image(resources->image("buttons/close_active"));
        record->close_button->set_selected_image(resources->image("buttons/close_selected"));
        record->close_button->set_disabled_image(resources->image("buttons/close_disabled"));
        // The button takes its size from the normal image; without that image its size is not set
        // here.
        if (normal)
            record->close_button->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    }
    // The path is captured by value because the callback outlives this call. It only queues the
    // path, so neither the button nor the fader is destroyed inside its own click.
    const std::function<void()> close_callback = [this, object_path] { close(object_path); };
    record->close_button->set_click_handler(close_callback);
    const math::Vector2<int> offset = talvo::properties::get_offset(common, "close_button_right_offset", {0, 0});
    // The horizontal offset counts from the pop-up's right edge: with a width of 400 and an offset
    // of {-30, 10} the button stands at 370, 10. The pop-up's size must therefore be settled by
    // now.
    record->close_button->set_position({record->tooltip->dimensions().width + offset.x, offset.y});

    // The updater keeps the address of the record's field. That address stays valid because only
    // the shared pointer moves into the map below, not the record itself.
    record->allow_hint =
        object_holder->get_bool("allow_hint", false, talvo::properties::make_bool_value_updater(&record->allow_hint));

    ActionDispatcher& dispatcher = logic::game_object_dispatcher(*scene_);
    // The fader is attached ahead of the pop-up, which has to stay above the dark layer and
    // receive its clicks first.
    if (object_holder->get_bool("fader", false)) {
        record->fader = std::make_shared<FaderControl>(close_callback);
        if (const Kiln::KilnAppBase* app = Kiln::GetKilnApp())
            record->fader->set_dimensions({app->GetWidth(), app->GetHeight()});
        dispatcher.dispatch(logic::AttachControlAction(record->fader.get(), 0, 0));
    }
    dispatcher.dispatch(logic::SetCursorAction("normal"));
    dispatcher.dispatch(logic::AttachControlAction(record->tooltip.get(), 0, 0));
    // An older record of the same path is released by this assignment, after the new controls have
    // been attached.
    zoomed_[object_path] = std::move(record);
}

// The path is not checked: an unknown or repeated one is passed over by update.
void ZoomObjectsManager::close(const std::string& object_path) { to_close_.push_back(object_path); }

void ZoomObjectsManager::hide_all()
{
    // The records stay in the map until the next update, so hints_allowed still counts them until
    // then.
    for (const auto& entry : zoomed_)
        to_close_.push_back(entry.first);
}

void ZoomObjectsManager::update(float)
{
    // The front is looked up anew each round, so a path queued while a record is being destroyed
    // is handled in the same call.
    while (!to_close_.empty()) {
        // The record may be the caller's last owner of a control in the
        // middle of its own handling: move it out before it goes.
        const auto found = zoomed_.find(to_close_.front());
        // A path queued twice, say by two clicks before one update, is no longer found the second
        // time.
        if (found != zoomed_.end()) {
            const std::shared_ptr<ZoomedObject> record = std::move(found->second);
            // The entry leaves the map first; the record, if this was its last owner, is destroyed
            // at the end of this block.
            zoomed_.erase(found);
        }
        to_close_.pop_front();
    }
}

void ZoomObjectsManager::detach()
{
    // Records are destroyed right here, so this must not be called from a pop-up control's own
    // event handling.
    zoomed_.clear();
    to_close_.clear();
}

bool ZoomObjectsManager::hints_allowed() const
{
    // A single pop-up without "allow_hint" is enough to forbid hints.
    for (const auto& entry : zoomed_)
        if (!entry.second->allow_hint)
            return false;
    return true;
}

} // namespace talvo::kiln_game::kv_engine
