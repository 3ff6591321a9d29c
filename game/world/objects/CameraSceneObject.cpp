/*
 * Runs the search for the camera as a small state machine driven by on_update: the first update
 * starts the task, the following ones count down to the hint, and the update after a right click
 * finishes it. Clicks arrive as actions through on_action, which sets flags and counts but leaves
 * the scene's object list alone. What start_task takes out is held in the removed_ members until
 * finish_task puts it back, and these are saved, since the scene no longer holds them. Attaching
 * reads the settings and shows the task panel; detaching hides the panel and drops the holders and
 * the listener.
 */
#include "game/world/objects/CameraSceneObject.h"

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionLists.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/common/GamePlayFaces.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/renderables/EffectRenderables.h"
#include "game/world/scene/CameraInputHandler.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/NecessaryObjectsByTypeSceneObject.h"
#include "game/world/services/ServiceStreams.h"
#include "platform/posix/utf.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using TextUpdater = properties::PropertyValueUpdater<const std::string&>;

// Reads one shared reference and has the stream hold the object as well. The target is assigned
// after the check, so a failed read leaves it as it was; a null reference is stored as null.
template <class T>
void read_ref(talvo::io::IStream& stream, std::shared_ptr<T>& into)
{
    std::shared_ptr<T> object;
    talvo::io::read_shared_ref(stream, object);
    service_io::check(stream);
    if (object)
        stream.held_objects().insert(object);
    into = std::move(object);
}

} // namespace

CameraSceneObject::CameraSceneObject() = default;

CameraSceneObject::CameraSceneObject(const std::string& name, std::int32_t deep_level)
    : MaterialSceneObject(name, deep_level)
{
}

CameraSceneObject::~CameraSceneObject() = default;

void CameraSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    MaterialSceneObject::save(stream);
    // From here on the order must match load, as nothing in the record names its fields.
    service_io::write_byte(stream, task_started_);
    service_io::write_byte(stream, camera_found_);
    talvo::io::write_shared_ref(stream, removed_inventory_);
    talvo::io::write_shared_ref(stream, removed_input_handler_);
    talvo::io::write_shared_ref(stream, camera_input_handler_);
    talvo::io::write_shared_ref(stream, removed_by_name_list_);
    talvo::io::write_shared_ref(stream, removed_by_type_list_);
}

void CameraSceneObject::load(talvo::io::IStream& stream)
{
    // The version is read to move past it; its value is not used.
    service_io::read<std::int32_t>(stream);
    MaterialSceneObject::load(stream);
    // The base load returns nothing, so a failure inside it is caught here, before the flags are
    // read from a broken stream.
    service_io::check(stream);
    task_started_ = service_io::read_byte(stream);
    camera_found_ = service_io::read_byte(stream);
    read_ref(stream, removed_inventory_);
    read_ref(stream, removed_input_handler_);
    read_ref(stream, camera_input_handler_);
    read_ref(stream, removed_by_name_list_);
    read_ref(stream, removed_by_type_list_);
}

void CameraSceneObject::on_game_attached()
{
    MaterialSceneObject::on_game_attached();
    ActionDispatcher& dispatcher = logic::scene_object_dispatcher(*this);
    listeners_ = std::make_shared<logic::PacketActionRegistrator>(&dispatcher);
    // The listener holds a plain pointer to this object, which is why on_game_detached drops
    // listeners_.
    listeners_->add(actions::find_camera_mode_click_material_object,
                    [this](const logic::BaseAction& action) { on_action(action); });
    if (prop_holder_) {
        // The present values serve as the defaults, so a level without these properties keeps 3
        // clicks and 10 seconds.
        miss_clicks_to_hint_ =
            static_cast<unsigned int>(prop_holder_->get_int("miss_clicks_to_hint", static_cast<int>(miss_clicks_to_hint_),
                                                            properties::make_uint_value_updater(&miss_clicks_to_hint_)));
        time_to_hint_ =
            prop_holder_->get_float("time_to_hint", time_to_hint_, properties::make_float_value_updater(&time_to_hint_));
    }
    // The holders are ours and go before we do.
    const std::string manager = scene_name();
    // The updater writes to the list by reference, so the list must be a member that outlives the
    // returned holder, not a local one.
    const auto read_list = [&](const std::string& path, ActionPackets& into) {
        auto holder = std::make_shared<kiln::KilnPropertyHolder>(path, manager);
        holder->get_string("actions", "", std::make_shared<TextUpdater>([path, manager, &into](const std::string& names) {
                               enum_actions(names, path, manager, into);
                           }));
        return holder;
    };
    miss_click_actions_holder_ = read_list(property_path() + "/miss_click_actions", miss_click_actions_);
    take_actions_holder_ = read_list(property_path() + "/take_actions", take_actions_);
    // A game saved between the right click and the next update loads with camera_found_ set; the
    // layer is then not hidden again for a search that is over.
    if (!camera_found_)
        dispatcher.dispatch(logic::ControlLayerAction(actions::show_control_layer, 1, false));

    // Each step may fail: without a scene, a game of the right face or a current KelvaneScene, the
    // panel is made with a null scene, and the font lookup below has no resources.
    const auto* game = scene() ? dynamic_cast<const GameInPlayFace*>(scene()->game()) : nullptr;
    auto current = game ? std::dynamic_pointer_cast<KelvaneScene>(game->current_base_scene()) : nullptr;
    task_renderable_ = std::make_shared<FindCameraTaskRenderable>(current);
    if (prop_holder_) {
        // The updaters hold the panel weakly, so they do not keep it alive, and a property changed
        // after it has gone has no effect.
        std::weak_ptr<FindCameraTaskRenderable> panel = task_renderable_;
        prop_holder_->get_string("task_text_id", "", std::make_shared<TextUpdater>([panel](const std::string& id) {
                                     kiln::Skin* skin = kiln::skin();
                                     if (const auto alive = panel.lock())
                                         alive->set_text(skin ? skin->text(id) : to_wstring(id));
                                 }));
        const std::shared_ptr<GameResources> resources = current ? scene_game_resources(*current) : nullptr;
        prop_holder_->get_string("task_text_font", "",
                                 std::make_shared<TextUpdater>([panel, resources](const std::string& name) {
                                     if (const auto alive = panel.lock())
                                         alive->set_font(resources && !name.empty() ? resources->font(name) : nullptr);
                                 }));
        // The returned value sets the colour at the start and the updater follows later changes;
        // the height below works the same way.
        task_renderable_->set_color(properties::get_color(
            *prop_holder_, "task_text_color", Kiln::Color(255, 255, 255, 255),
            std::make_shared<properties::PropertyValueUpdater<const Kiln::Color&>>([panel](const Kiln::Color& color) {
                if (const auto alive = panel.lock())
                    alive->set_color(color);
            })));
        task_renderable_->set_height(prop_holder_->get_int(
            "task_text_rect_height", 50, std::make_shared<properties::PropertyValueUpdater<int>>([panel](int height) {
                if (const auto alive = panel.lock())
                    alive->set_height(height);
            })));
    }
    dispatcher.dispatch(AddRenderableAction(task_renderable_, 0, 1));
}

void CameraSceneObject::on_game_detached()
{
    MaterialSceneObject::on_game_detached();
    // Reverses the change made on attach when the object leaves with the search still on.
    if (!camera_found_ && scene() && scene()->game())
        logic::scene_object_dispatcher(*this).dispatch(logic::ControlLayerAction(actions::show_control_layer, 1, true));
    if (task_renderable_)
        task_renderable_->start_hiding();
    task_renderable_.reset();
    miss_click_actions_holder_.reset();
    take_actions_holder_.reset();
    listeners_.reset();
}

bool CameraSceneObject::dialog_open() const
{
    const auto* owner = dynamic_cast<const KelvaneSceneFace*>(scene());
    return owner && owner->has_services() && owner->dialog_manager().current_dialog_control() != nullptr;
}

// Must run once per search. A second run would no longer find the objects in the scene and would
// overwrite the saved references with null; task_started_ prevents that, also after a load.
void CameraSceneObject::start_task()
{
    task_started_ = true;
    logic::BaseScene* owner = scene();
    if (!owner)
        return;
    if (logic::BaseGame* game = owner->game()) {
        // The reference is taken before the removal, so the inventory stays alive outside the
        // game.
        removed_inventory_ = logic::find_game_object_of<InventoryGameObject>(*game);
        if (removed_inventory_)
            game->remove_game_object(removed_inventory_.get());
    }
    removed_input_handler_ = find_scene_object_of<KelvaneSceneInputHandler>(*owner);
    removed_by_name_list_ = find_scene_object_of<NecessaryObjectsByNameSceneObject>(*owner);
    removed_by_type_list_ = find_scene_object_of<NecessaryObjectsByTypeSceneObject>(*owner);
    // The camera's handler goes in as a replacement: if the scene had no handler of its own, none
    // is added.
    if (removed_input_handler_) {
        owner->remove_object(removed_input_handler_.get());
        camera_input_handler_ = std::make_shared<CameraInputHandler>();
        owner->push_back_object(camera_input_handler_);
    }
    if (removed_by_name_list_)
        owner->remove_object(removed_by_name_list_.get());
    if (removed_by_type_list_)
        owner->remove_object(removed_by_type_list_.get());
}

void CameraSceneObject::finish_task()
{
    // Removing ourselves below must not end us inside this update.
    const std::shared_ptr<logic::BaseSceneObject> self = shared_self();
    logic::BaseScene* owner = scene();
    if (!owner)
        return;
    if (removed_inventory_)
        if (logic::BaseGame* game = owner->game())
            game->add_game_object(removed_inventory_);
    if (removed_input_handler_)
        owner->push_back_object(removed_input_handler_);
    if (removed_by_name_list_)
        owner->push_back_object(removed_by_name_list_);
    if (removed_by_type_list_)
        owner->push_back_object(removed_by_type_list_);
    if (camera_input_handler_)
        owner->remove_object(camera_input_handler_.get());
    removed_inventory_.reset();
    removed_input_handler_.reset();
    removed_by_name_list_.reset();
    removed_by_type_list_.reset();
    camera_input_handler_.reset();
    // Sent after the inventory, the handler and the lists are back, so listeners find the scene
    // complete.
    logic::scene_object_dispatcher(*this).dispatch(logic::ObjectAction(actions::take_camera, self));
    auto* face = dynamic_cast<KelvaneSceneFace*>(owner);
    if (!take_actions_.empty())
        dispatch_custom_actions(ActionPackets(take_actions_), face);
    // The scene is asked for again because the actions just run may already have taken the camera
    // out.
    if (scene())
        scene()->remove_object(this);
}

void CameraSceneObject::on_update(float elapsed)
{
    MaterialSceneObject::on_update(elapsed);
    if (!task_started_) {
        start_task();
        return;
    }
    if (camera_found_) {
        finish_task();
        return;
    }
    // An open dialog stops the countdown without resetting it. With the default 10 seconds and
    // updates of 0.5, the hint comes on the twentieth counted update; the update that started the
    // task is not counted.
    if (hint_shown_ || dialog_open())
        return;
    time_to_hint_ -= elapsed;
    if (time_to_hint_ <= 0.0f) {
        hint_shown_ = true;
        show_hint();
    }
}

void CameraSceneObject::on_action(const logic::BaseAction& action)
{
    const auto& clicked = static_cast<const logic::ObjectAction&>(action).object;
    if (clicked.get() == this) {
        // The click sets the flag and no more; the next on_update does the work, so objects are
        // not added or removed while the action is still being dispatched.
        camera_found_ = true;
        return;
    }
    // With the default limit of 3, misses one to three run the actions and raise the count to 3.
    // The fourth shows the hint and runs no actions, and from the fifth on hint_shown_ lets the
    // actions run again. With a limit of 0 the first miss brings the hint.
    if (hint_shown_ || miss_clicks_ < miss_clicks_to_hint_) {
        ++miss_clicks_;
        if (!miss_click_actions_.empty())
            dispatch_custom_actions(ActionPackets(miss_click_actions_), dynamic_cast<KelvaneSceneFace*>(scene()));
        return;
    }
    hint_shown_ = true;
    show_hint();
}

void CameraSceneObject::show_hint()
{
    // Builds by hand the packet a level would list, so the hint takes the same path as the level's
    // own actions.
    auto packet = std::make_shared<NamedProperties>("hint_object");
    packet->set_string("name", name());
    packet->set_string("infinite", "true");
    dispatch_custom_actions(ActionPackets{packet}, dynamic_cast<KelvaneSceneFace*>(scene()));
}

} // namespace talvo::kiln_game::kv_engine
