/*
 * Connects the dialog queue of the gui layer to a Kelvane scene. A DialogRequest becomes a queued
 * dialog with a resource object and an action dispatcher of the engine's kind; when the base
 * manager needs a control for it, create_control supplies a KVDialogControl. That control
 * refreshes the skip cursor after its own update and takes it away in its destructor. Saving and
 * loading go to a pair of free functions that write and read the whole manager.
 */
#include "game/engine/screen/KVDialogManager.h"

#include "game/engine/screen/KVDialogs.h"
#include "game/gui/dialogs/DialogPage.h"
#include "game/gui/dialogs/DialogPageBaloonSpot.h"
#include "game/gui/dialogs/DialogPageImageSpot.h"
#include "game/logic/ActionLists.h"
#include "game/logic/ConfigSwitches.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::kv_engine {

// KVDialogControl -----------------------------------------------------------------

KVDialogControl::~KVDialogControl() { skip_cursor_.set_skip_cursor(false, cursor_resources()); }

// The control knows its resources by the gui type, so this casts down to the engine's class, which
// also serves the cursor. Resources of another kind give an empty pointer.
std::shared_ptr<DialogCursorResources> KVDialogControl::cursor_resources() const
{
    return std::dynamic_pointer_cast<DialogResources>(resources());
}

void KVDialogControl::update(float dt)
{
    // The base goes first because it counts the deny-skip time down: read before it, deny_skip()
    // would be one update old.
    gui::DialogControl::update(dt);
    skip_cursor_.update(deny_skip(), input_transparent(), cursor_resources());
}

// The first of pages() is the page on show. Both outputs are written only on success, so after
// false the caller's image and position are unchanged.
bool KVDialogControl::page_image_spot(std::shared_ptr<Kiln::Image>& image, math::Point2<int>& position) const
{
    if (pages().empty())
        return false;
    const auto& spots = pages().front()->spots();
    const auto found = spots.find("image");
    if (found == spots.end())
        return false;
    auto* spot = dynamic_cast<gui::DialogPageImageSpot*>(found->second.get());
    if (!spot)
        return false;
    std::shared_ptr<Kiln::Image> picture = spot->image();
    if (!picture)
        return false;
    // The spot's place is relative to the control: a control at (100, 50) with a spot drawn at
    // (20, 30) gives (120, 80).
    position = absolute_position() + spot->draw_position();
    image = std::move(picture);
    return true;
}

void KVDialogControl::highlight(const std::shared_ptr<Kiln::Image>& image, int x, int y)
{
    for (const std::shared_ptr<gui::DialogPage>& page : pages()) {
        const auto& spots = page->spots();
        // A spot of another kind under the name is left alone.
        if (const auto found = spots.find("image"); found != spots.end())
            if (auto* spot = dynamic_cast<gui::DialogPageImageSpot*>(found->second.get()))
                spot->set_image(image);
        if (const auto found = spots.find("baloon"); found != spots.end())
            if (auto* spot = dynamic_cast<gui::DialogPageBaloonSpot*>(found->second.get()))
                spot->point_at({x, y});
    }
    invalidate();
}

void KVDialogControl::set_skip_cursor(bool show) { skip_cursor_.set_skip_cursor(show, cursor_resources()); }

// KVDialogManager -----------------------------------------------------------------

KVDialogManager::KVDialogManager(KelvaneScene& scene)
    : KVDialogManager(
          [&scene] { scene.attach_dialog_control(); },
          [](const std::string& actions, const std::string& path, const std::string& manager_id, ActionPackets& output) {
              enum_actions(actions, path, manager_id, output);
          },
          [&scene](const std::string& name, bool common) { return static_cast<int>(scene.play_dialog_sound(name, common)); },
          kv_engine::design_mode())
{
}

// The scene constructor delegates here with callbacks that hold the scene by reference, so the
// scene has to outlive the manager.
KVDialogManager::KVDialogManager(std::function<void()> on_started, gui::DialogActionListReader read_actions,
                                 gui::DialogSoundPlayer play_sound, bool design_mode)
    : gui::DialogManager(std::move(on_started), std::move(read_actions), std::move(play_sound), design_mode)
{
}

KVDialogManager::~KVDialogManager() = default;

std::shared_ptr<gui::DialogControl>
KVDialogManager::create_control(std::shared_ptr<gui::CustomSpotFactory> spot_factory,
                                std::shared_ptr<gui::DialogResources> resources,
                                std::shared_ptr<gui::DialogPageActionDispatcher> dispatcher, const std::string& base,
                                const std::string& property_manager_id, gui::DialogActionListReader read_actions,
                                gui::DialogSoundPlayer play_sound, bool design_mode, int start_page)
{
    // Asked before the dispatcher is moved into the control by the next statement; afterwards the
    // pointer is empty and the answer would be false.
    const bool gives_item = dynamic_cast<DialogPageInventoryItemActionDispatcher*>(dispatcher.get()) != nullptr;
    auto control = std::make_shared<KVDialogControl>(std::move(spot_factory), std::move(resources), std::move(dispatcher),
                                                     base, property_manager_id, std::move(read_actions),
                                                     std::move(play_sound), design_mode, start_page);
    // The item is given when the next-to-last page is left: a dialog of one
    // page never gives it.
    if (design_mode && gives_item && start_page == 0 && control->pages().size() < 2)
        talvo::log_warning.write("KVDialogManager: the inventory item dialog \"")
            << base << "\" has one page and never gives its item\n";
    return control;
}

void KVDialogManager::save(talvo::io::OStream& stream) const
{
    gui::write_dialog_manager(stream, const_cast<KVDialogManager&>(*this));
}

void KVDialogManager::load(talvo::io::IStream& stream) { gui::read_dialog_manager(stream, *this); }

std::string KVDialogManager::current_dialog_base_path() const
{
    return current_control() && current() ? current()->base : std::string();
}

void KVDialogManager::current_dialog_next_page()
{
    // The local copy keeps the control alive through next_page, even if that call ends the dialog
    // and the manager lets it go.
    if (const std::shared_ptr<gui::DialogControl> control = current_control())
        control->next_page();
}

bool KVDialogManager::current_dialog_skip_to_end()
{
    const std::shared_ptr<gui::DialogControl> control = current_control();
    return control && control->skip_all();
}

namespace {

// An item name in the request selects the dispatcher that gives it. A scene that has gone, or is
// not a KelvaneScene, leaves the dispatcher with no scene, and its execute then runs nothing.
std::shared_ptr<gui::DialogPageActionDispatcher> dispatcher_of(const DialogRequest& request)
{
    const std::shared_ptr<KelvaneScene> scene = std::dynamic_pointer_cast<KelvaneScene>(request.scene.lock());
    if (!request.inventory_item.empty())
        return std::make_shared<DialogPageInventoryItemActionDispatcher>(scene, request.inventory_item);
    return std::make_shared<DialogPageSceneActionDispatcher>(scene);
}

} // namespace

void KVDialogManager::push_dialog(const DialogRequest& request)
{
    // A resource set that has expired still gives a DialogResources, whose lookups then return
    // nothing.
    gui::DialogManager::push_dialog(std::make_shared<DialogResources>(request.resources.lock()), dispatcher_of(request),
                                    request.base_path, request.property_manager_id, request.spots.get());
}

// Neither a dispatcher nor the request's spots are passed on here, so an inventory item in the
// request has no effect.
void KVDialogManager::push_dialog_with_texts(const DialogRequest& request, const std::string& text_key)
{
    gui::DialogManager::push_dialog_with_texts(std::make_shared<DialogResources>(request.resources.lock()),
                                               request.base_path, request.property_manager_id, text_key);
}

} // namespace talvo::kiln_game::kv_engine
