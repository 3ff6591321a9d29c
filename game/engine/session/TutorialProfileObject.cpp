/*
 * Runs the player's tutorial as a series of steps driven from two sides. Actions from the
 * session's dispatcher arrive in on_action, which locks the scene's input, notes the container to
 * point at and steers the item hint. on_update polls the current scene, advances the hint and, in
 * the scenario's first scene, shows a dialog as soon as a step's condition holds. The done flags,
 * which save and load carry between sessions, keep a step from running twice. Once nothing is left
 * to do, on_update clears the object from the player's profile.
 */
#include "game/engine/session/TutorialProfileObject.h"

#include <cmath>
#include <mutex>

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/interface/HintIndicator.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/KelvaneGameScenario.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/objects/SceneObjectEffects.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/scene/SceneServices.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "studio/a3d/ImagePixels.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/Log.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

std::mutex tutorial_parts_lock;
TutorialParts* tutorial_parts = nullptr;

TutorialParts* installed_parts()
{
    // The lock covers the pointer alone. Callers use the returned object after the lock is
    // released, so whoever installed it must keep it alive beyond a later set_tutorial_parts.
    std::lock_guard hold(tutorial_parts_lock);
    return tutorial_parts;
}

const std::string item_in_task_path = "root/common/tutorial/item_in_task";
const std::string container_dialog = "tutorial_container_hint";

void write_flag(talvo::io::OStream& stream, bool flag)
{
    stream.write_value(std::uint8_t{flag ? std::uint8_t{1} : std::uint8_t{0}});
}

bool read_flag(talvo::io::IStream& stream)
{
    std::uint8_t value = 0;
    stream.read_value(value);
    return value != 0;
}

// Gives null alike for a scene of another class, a scene without services and a scene with no
// dialog open. The services are tested first because the dialog manager is reached through the
// scene.
talvo::kiln::Control* open_dialog(const KelvaneSceneFace& scene)
{
    const auto* kelvane = dynamic_cast<const KelvaneScene*>(&scene);
    return kelvane && kelvane->has_services() ? kelvane->dialog_manager().current_dialog_control() : nullptr;
}

// The index of the scene in the scenario; one past the first two when it is
// not in it.
std::uint32_t scene_index_of(const KelvaneGame& game, const std::string& name)
{
    const std::shared_ptr<KelvaneGameScenario>& scenario = game.scenario();
    if (!scenario)
        return 2;
    const std::uint32_t index = scenario->scene_index(name);
    // An unknown scene is reported as 2, so that callers treat it like a later scene: on_update
    // ends the item hints for any index above 1, and the first-scene steps require 0.
    return index == KelvaneGameScenario::no_scene ? 2 : index;
}

std::shared_ptr<InventoryShowController> inventory_show_controller(const logic::BaseGame& game)
{
    const auto inventory = logic::find_game_object_of<InventoryGameObject>(game);
    return inventory ? inventory->show_controller() : nullptr;
}

} // namespace

TutorialParts* set_tutorial_parts(TutorialParts* parts)
{
    std::lock_guard hold(tutorial_parts_lock);
    return std::exchange(tutorial_parts, parts);
}

void show_scene_dialog(KelvaneSceneFace& scene, const std::string& name, float delay)
{
    auto packet = std::make_shared<NamedProperties>("show_dialog");
    packet->set_string("name", name);
    packet->set_float("action_delay", delay);
    dispatch_custom_actions(ActionPackets{packet}, &scene);
}

void set_scene_input_enabled(const logic::BaseScene& scene, bool enabled)
{
    const std::shared_ptr<KelvaneSceneInputHandlerFace> handler = find_scene_input_handler(scene);
    if (auto* locks = dynamic_cast<SceneInputLockFace*>(handler.get()))
        locks->enable_input(enabled, 0);
}

// A list counts as settled when each item has its panel entry and the entries are in place. The
// test for more than zero items matters, because an empty list with an empty panel would otherwise
// match as 0 == 0.
bool is_task_list_settled(const logic::BaseScene& scene)
{
    const std::shared_ptr<NecessaryObjectsByNameSceneObjectFace> tasks = find_necessary_objects_by_name(scene);
    const auto* list = dynamic_cast<const NecessaryObjectsByNameSceneObject*>(tasks.get());
    return list && list->items_count() > 0 && list->panel_entries_count() == list->items_count() && list->entries_in_place();
}

// Lowers the alpha of image where dodger is opaque, with dodger's top left corner at x, y. The
// position may lie partly or wholly outside the image, even at negative coordinates; the pixels
// that fall outside are skipped.
void cut_alpha_hole(Kiln::MemoryImage& image, Kiln::Image& dodger, int x, int y)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const talvo::kiln::PixelReader holes(&dodger);
    const int dodger_width = holes.width();
    const int dodger_height = holes.height();
    std::uint32_t* bits = image.GetBits();
    if (!bits)
        return;
    for (int dy = 0; dy < dodger_height; ++dy) {
        const int ty = y + dy;
        if (ty < 0 || ty >= height)
            continue;
        for (int dx = 0; dx < dodger_width; ++dx) {
            const int tx = x + dx;
            if (tx < 0 || tx >= width)
                continue;
            const std::uint32_t hole_alpha = holes.at(dx, dy) >> 24;
            std::uint32_t& target = bits[static_cast<std::size_t>(ty) * width + tx];
            const std::uint32_t alpha = target >> 24;
            // The target's alpha is scaled by what the hole leaves over. From a target alpha of
            // 200, a hole alpha of 0 leaves 200, 51 leaves 200 * 204 / 255 = 160, and 255 leaves
            // 0. The lower 24 bits, the colour, stay as they are.
            const auto scaled = static_cast<std::uint32_t>(std::lround(alpha * (255.0 - hole_alpha) / 255.0));
            target = (scaled << 24) | (target & 0x00FFFFFFu);
        }
    }
    // The pixels were changed directly through GetBits, so the image has to be told about it.
    image.MarkBitsChanged();
}

TutorialProfileObject::TutorialProfileObject() : BaseProfileObject(key) {}

TutorialProfileObject::~TutorialProfileObject() = default;

void TutorialProfileObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    // load reads the flags in this same order, one byte each, between the int32 and the hint
    // count; reordering one list alone would swap steps in existing profiles. inventory_holds and
    // the container point are not stored.
    for (bool flag : {dialog_seen, task_panel_done, inventory_done, container_hint_done, battery_done})
        write_flag(stream, flag);
    stream.write_value(item_hints_left);
}

void TutorialProfileObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    stream.read_value(version);
    for (bool* flag : {&dialog_seen, &task_panel_done, &inventory_done, &container_hint_done, &battery_done})
        *flag = read_flag(stream);
    stream.read_value(item_hints_left);
}

// Flags alone are not enough: an inventory hold still to be released, a container point not yet
// highlighted or a living hint also keeps the object in the profile, because on_update has work
// left for them.
bool TutorialProfileObject::is_complete() const
{
    return dialog_seen && task_panel_done && inventory_done && container_hint_done && battery_done && inventory_holds == 0 &&
           item_hints_left == 0 && !container_point_ && !hint_;
}

void TutorialProfileObject::on_session_attached()
{
    listeners_ = std::make_unique<logic::PacketActionRegistrator>(&session()->dispatcher());
    // The listener captures this, so the registrations must not outlive the object; listeners_
    // owns them and is dropped when the session detaches.
    const ActionListener listener = [this](const logic::BaseAction& action) { on_action(action); };
    for (const logic::ActionKey& action : {actions::take_camera, actions::container_hint, actions::click_material_object,
                                           actions::want_hint, actions::detach_scene})
        listeners_->add(action, listener);
    // The listeners above are registered even when no item hints are left, since the other steps
    // still depend on them.
    if (item_hints_left <= 0)
        return;
    if (TutorialParts* parts = installed_parts()) {
        hint_ = parts->make_item_in_task_hint(*session(), item_in_task_path);
        if (hint_)
            hint_->set_showings(item_hints_left);
    } else {
        hint_ = std::make_shared<TutorialItemInTaskHint>(session(), item_in_task_path);
        hint_->set_showings(item_hints_left);
    }
}

void TutorialProfileObject::on_session_detached()
{
    // Input is given back first, because without the listeners a later detach_scene could no
    // longer trigger the release and the scene would stay locked.
    release_input_lock();
    hint_.reset();
    listeners_.reset();
}

void TutorialProfileObject::on_action(const logic::BaseAction& action)
{
    const logic::ActionKey action_key = action.key();
    const auto* game = session() ? dynamic_cast<KelvaneGame*>(session()->game().get()) : nullptr;
    const std::shared_ptr<KelvaneSceneFace> scene = game ? game->current_scene() : nullptr;
    if (action_key == actions::take_camera) {
        // One lock at most, on the scene it was taken in.
        if (!task_panel_done && scene && !locked_scene_.lock()) {
            set_scene_input_enabled(*scene, false);
            locked_scene_ = scene;
        }
    } else if (action_key == actions::container_hint) {
        if (container_hint_done)
            return;
        // Set before the checks below, so the first container hint uses up the step even when it
        // comes from another scene or an unsuitable object and no dialog is shown.
        container_hint_done = true;
        const auto& hint = static_cast<const logic::ObjectPointerAction&>(action);
        const auto* object = dynamic_cast<const RenderableSceneObject*>(hint.object);
        if (!object || !scene || scene_index_of(*game, scene->name()) != 0)
            return;
        // Works out the point to highlight: the object's position, plus half its size, plus its
        // hint offset. An object at 100, 80 of size 40 by 30 with offset 5, -10 gives 125, 85.
        // Without a renderable the size is left out.
        Kiln::IntPoint p = object->rounded_position();
        if (const std::shared_ptr<SceneObjectRenderableInterface> renderable = object->renderable()) {
            p.x += renderable->dimensions().width / 2;
            p.y += renderable->dimensions().height / 2;
        }
        p.x += object->hint_offset().x;
        p.y += object->hint_offset().y;
        container_point_ = std::make_pair(p.x, p.y);
        show_scene_dialog(*scene, container_dialog, 0.0f);
    } else if (action_key == actions::click_material_object) {
        const auto& click = static_cast<const logic::ObjectAction&>(action);
        auto object = std::dynamic_pointer_cast<logic::BaseSceneObject>(click.object);
        // A player who clicks a container unprompted has no more need of the container hint, so
        // the step is closed without a dialog.
        if (!container_hint_done && dynamic_cast<ContainerSceneObjectFace*>(object.get()))
            container_hint_done = true;
        if (hint_)
            hint_->on_object_clicked(object);
    } else if (action_key == actions::want_hint) {
        if (hint_)
            hint_->restart_timer();
    } else if (action_key == actions::detach_scene) {
        if (hint_)
            hint_->hide();
        // A scene left before its task panel settled keeps no lock: nothing
        // else would give it back.
        const auto& detached = static_cast<const logic::ObjectAction&>(action).object;
        // The lock is released only when the detached scene is the locked one; another scene going
        // away must not unlock it.
        const std::shared_ptr<KelvaneSceneFace> locked = locked_scene_.lock();
        if (locked && locked.get() == dynamic_cast<KelvaneSceneFace*>(detached.get()))
            release_input_lock();
    }
}

void TutorialProfileObject::release_input_lock()
{
    if (const std::shared_ptr<KelvaneSceneFace> locked = locked_scene_.lock())
        set_scene_input_enabled(*locked, true);
    locked_scene_.reset();
}

void TutorialProfileObject::on_update(float elapsed)
{
    logic::BaseGameSession* current = session();
    auto* game = current ? dynamic_cast<KelvaneGame*>(current->game().get()) : nullptr;
    const std::shared_ptr<KelvaneSceneFace> scene = game ? game->current_scene() : nullptr;
    if (!scene)
        return;
    const std::uint32_t index = scene_index_of(*game, scene->name());

    // The item hint runs only in scenes with a list of necessary objects. It is given up for good
    // after the second scene, hidden while a dialog is open, and advanced only once the scene's
    // resources are all loaded.
    if (hint_ && find_necessary_objects_by_name(*scene)) {
        if (index > 1) {
            hint_.reset();
            item_hints_left = 0;
        } else if (open_dialog(*scene)) {
            if (hint_->is_shown())
                hint_->hide();
        } else if (const std::shared_ptr<SceneResourcesObject> resources = scene->resources_object();
                   !resources || resources->loaded_count() == resources->resources_count()) {
            hint_->update(elapsed);
            // The count is copied back on each update, so a save at any moment stores the showings
            // that are really left. At zero the hint lives on until it is no longer shown, and is
            // then dropped, as is_complete requires.
            item_hints_left = hint_->showings();
            if (item_hints_left == 0 && !hint_->is_shown())
                hint_.reset();
        }
    }

    if (is_complete()) {
        // The entry stays without an object, so the player gets no new one.
        if (const std::shared_ptr<logic::User>& player = current->user())
            player->clear_profile_object(key);
        return;
    }
    if (index == 0)
        run_first_scene_steps(*scene, scene->name());
}

void TutorialProfileObject::run_first_scene_steps(KelvaneSceneFace& scene, const std::string& name)
{
    // Read once before any step requests a dialog, so the tests below judge the state at the start
    // of this update and not the dialogs requested during it.
    const bool dialog_open = open_dialog(scene) != nullptr;
    if (!dialog_seen && dialog_open)
        dialog_seen = true;

    if (!task_panel_done && is_task_list_settled(scene)) {
        // The input lock taken at take_camera ends here, when the task panel has settled; the flag
        // also keeps a later take_camera from locking again.
        task_panel_done = true;
        release_input_lock();
        show_scene_dialog(scene, "tutorial_task_panel", 0.0f);
    }

    const logic::BaseGame& game = *session()->game();
    const std::shared_ptr<InventoryShowController> controller = inventory_show_controller(game);
    if (!inventory_done) {
        // Waits for the player to open the inventory. Each open() made by the tutorial is counted
        // in inventory_holds, so that the same number of release() calls can follow once no dialog
        // is open.
        if (controller && controller->state() == InventoryShowController::opening) {
            inventory_done = true;
            show_scene_dialog(scene, "tutorial_inventory", 0.0f);
            controller->open(0, 0.0f);
            ++inventory_holds;
        }
    } else if (inventory_holds > 0 && !dialog_open && controller) {
        // There can be two holds, one from the inventory step and one from the battery step, and
        // both are released in the same update.
        while (inventory_holds > 0) {
            controller->release();
            --inventory_holds;
        }
    }

    if (inventory_done && !battery_done) {
        if (const std::shared_ptr<InventoryGameObjectFace> inventory = find_inventory_game_object(game)) {
            for (std::size_t slot = 0; slot < inventory->slots_count(); ++slot) {
                const std::shared_ptr<InventorySlotGameObjectFace> item = inventory->item_at(slot).lock();
                // Empty slots and other items are passed over, and the search stops at the first
                // battery. If there is none, battery_done stays false and the next update searches
                // again.
                if (!item || item->item_name() != "battery")
                    continue;
                battery_done = true;
                show_scene_dialog(scene, "tutorial_battery", 0.0f);
                if (controller) {
                    controller->open(static_cast<unsigned>(slot), 0.0f);
                    ++inventory_holds;
                }
                break;
            }
        }
    }

    if (container_point_)
        highlight_container(scene, name);
}

// Called on each update while a container point is pending. Until the open dialog is the container
// dialog of this scene, it returns and leaves the point in place for the next try.
void TutorialProfileObject::highlight_container(KelvaneSceneFace& scene, const std::string& name)
{
    auto* dialog = dynamic_cast<TutorialDialogFace*>(open_dialog(scene));
    if (!dialog || dialog->base_path() != "root/scenes/" + name + "/dialogs" + "/" + container_dialog)
        return;
    // The coordinates are copied before the point is cleared. Clearing it ahead of the image check
    // means that missing images cost the highlight but neither cause endless retries nor keep the
    // tutorial from completing.
    const auto [x, y] = *container_point_;
    container_point_.reset();
    const std::shared_ptr<GameResources> resources = session()->game_resources();
    const std::shared_ptr<Kiln::Image> dodger = resources ? resources->image("tutorial/container_hint_dodger") : nullptr;
    const std::shared_ptr<Kiln::Image> black = resources ? resources->image("tutorial/black") : nullptr;
    if (!dodger || !black)
        return;
    // The hole is cut into a fresh copy of the black image, so that the shared resource keeps its
    // pixels.
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(black->GetWidth(), black->GetHeight());
    const talvo::kiln::PixelReader pixels(black.get());
    if (std::uint32_t* bits = image->GetBits()) {
        for (int y0 = 0; y0 < pixels.height() && y0 < image->GetHeight(); ++y0)
            for (int x0 = 0; x0 < pixels.width() && x0 < image->GetWidth(); ++x0)
                bits[static_cast<std::size_t>(y0) * image->GetWidth() + x0] = pixels.at(x0, y0);
        image->MarkBitsChanged();
    }
    // Half the dodger's size is subtracted to centre the hole on the point: a dodger of 200 by 100
    // at 300, 240 starts at 200, 190.
    cut_alpha_hole(*image, *dodger, x - dodger->GetWidth() / 2, y - dodger->GetHeight() / 2);
    dialog->highlight(image, x, y - 30);
}

} // namespace talvo::kiln_game::kv_engine
