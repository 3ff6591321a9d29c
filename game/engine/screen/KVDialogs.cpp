/*
 * Ties a running dialog to its scene through weak references, so a queued dialog does not keep a
 * scene alive. The scene dispatcher runs packets of actions and checks conditions in the scene;
 * the item dispatcher builds on it and sends one further action when the right page is left.
 * DialogResources answers lookups from the scene's resource set or, for common names, from the
 * game that the set belongs to. Each save here has a load that must read the same fields in the
 * same order.
 */
#include "game/engine/screen/KVDialogs.h"

#include <utility>

#include "game/engine/MessageText.h"
#include "game/gui/dialogs/DialogControl.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/Conditions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/GameResources.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"
#include "talvo/Text.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

// DialogPageSceneActionDispatcher ------------------------------------------------

void DialogPageSceneActionDispatcher::save(talvo::io::OStream& stream) const
{
    stream.write_uint32(0);
    talvo::io::write_weak_ref(stream, scene_);
}

void DialogPageSceneActionDispatcher::load(talvo::io::IStream& stream)
{
    // The leading word is read only to get past it; its value decides nothing.
    std::uint32_t ignored = 0;
    stream.read_uint32(ignored);
    talvo::io::read_weak_ref(stream, scene_);
}

void DialogPageSceneActionDispatcher::execute(const ActionPackets& actions)
{
    // The locked pointer keeps the scene alive until the whole packet list has run; with no scene
    // the actions are dropped.
    if (const std::shared_ptr<KelvaneScene> scene = scene_.lock())
        dispatch_custom_actions(actions, scene.get());
}

bool DialogPageSceneActionDispatcher::check_conditions(const std::string& path)
{
    const std::shared_ptr<KelvaneScene> scene = scene_.lock();
    // Without a scene nothing can be tested, so the node counts as allowed.
    if (!scene)
        return true;
    talvo::kiln::KilnPropertyHolder holder(path, scene->name());
    // The condition check works on a packet, so one is built with the node's conditions text,
    // their base path and the scene's name as the property manager.
    NamedProperties packet;
    packet.set_string("conditions", holder.get_string("conditions", ""));
    packet.set_string("conditions_prop_base", path);
    packet.set_string("property_manager_id", scene->name());
    return is_action_active(packet, scene.get());
}

// DialogPageInventoryItemActionDispatcher -----------------------------------------

void DialogPageInventoryItemActionDispatcher::save(talvo::io::OStream& stream) const
{
    // Two zero words open the record, this one and the base dispatcher's own: 0, 0, scene, item,
    // taken byte.
    stream.write_uint32(0);
    DialogPageSceneActionDispatcher::save(stream);
    stream.write_string(item_);
    stream.write_value(static_cast<std::uint8_t>(taken_ ? 1 : 0));
}

void DialogPageInventoryItemActionDispatcher::load(talvo::io::IStream& stream)
{
    std::uint32_t ignored = 0;
    stream.read_uint32(ignored);
    DialogPageSceneActionDispatcher::load(stream);
    stream.read_string(item_);
    std::uint8_t taken = 0;
    stream.read_value(taken);
    taken_ = taken != 0;
}

void DialogPageInventoryItemActionDispatcher::execute(const ActionPackets& actions)
{
    DialogPageSceneActionDispatcher::execute(actions);
    if (taken_ || !leaving_page())
        return;
    // Fetched only now, since the actions just run may have ended the scene or its services.
    const std::shared_ptr<KelvaneScene> owner = scene();
    if (!owner || !owner->has_services())
        return;
    const auto* control = dynamic_cast<const gui::DialogControl*>(owner->dialog_manager().current_dialog_control());
    // The page being left still counts, so 2 means the next-to-last. In a dialog of three pages
    // the counts on leaving are 3, 2 and 1, and the item goes out at the second.
    if (!control || control->pages().size() != 2)
        return;
    // Set before dispatching, so an execute reached from inside the dispatch cannot give the item
    // twice.
    taken_ = true;
    logic::game_object_dispatcher(*owner).dispatch(logic::TextAction(actions::take_inventory_item_from_dialog, item_));
}

// DialogResources -----------------------------------------------------------------

void DialogResources::save(talvo::io::OStream& stream) const
{
    stream.write_uint32(0);
    talvo::io::write_weak_ref(stream, resources_object_);
}

void DialogResources::load(talvo::io::IStream& stream)
{
    std::uint32_t ignored = 0;
    stream.read_uint32(ignored);
    talvo::io::read_weak_ref(stream, resources_object_);
}

std::shared_ptr<logic::BaseScene> DialogResources::scene() const
{
    const std::shared_ptr<SceneResourcesObject> set = resources_object_.lock();
    logic::BaseScene* owner = set ? set->scene() : nullptr;
    const auto* game = owner ? dynamic_cast<const KelvaneGameFace*>(owner->game()) : nullptr;
    std::shared_ptr<KelvaneSceneFace> current = game ? current_scene(game) : nullptr;
    // The owner counts only while the game names it as its current scene. When the set or its
    // scene has gone, both sides are null and the null result is returned below.
    if (current.get() != owner)
        return nullptr;
    return current;
}

std::shared_ptr<Kiln::Image> DialogResources::image(const std::string& name, bool common)
{
    // The const view selects the overload that does the lookup; a plain call would pick this same
    // function again and recurse without end.
    return std::as_const(*this).image(name, common);
}

std::shared_ptr<talvo::kiln::a3d::Animation> DialogResources::animation(const std::string& name, bool common)
{
    return std::as_const(*this).animation(name, common);
}

std::shared_ptr<Kiln::Font> DialogResources::font(const std::string& name, bool common)
{
    return std::as_const(*this).font(name, common);
}

std::shared_ptr<Kiln::Image> DialogResources::image(const std::string& name, bool common) const
{
    const std::shared_ptr<SceneResourcesObject> set = resources_object_.lock();
    // The scene's set is also the way to the game's resources, so with the set gone even common
    // names find nothing.
    if (!set)
        return nullptr;
    if (!common)
        return set->image(name);
    const std::shared_ptr<GameResources> game = object_game_resources(set.get());
    return game ? game->image(name) : nullptr;
}

void DialogResources::report_missing_image(const std::string& name, bool common, const std::string& owner)
{
    const std::shared_ptr<SceneResourcesObject> set = resources_object_.lock();
    if (!set)
        return;
    if (common) {
        if (const std::shared_ptr<GameResources> game = object_game_resources(set.get()))
            game->named_image(name, owner);
        return;
    }
    const std::string file = set->resource_file(name);
    // A name that names nothing is named with why, not as missing.
    if (talvo::refuse_content_path(talvo::log_error, "picture", file, talvo::FileSense::seen, owner))
        return;
    report_left_out_picture(file, owner);
}

std::shared_ptr<talvo::kiln::a3d::Animation> DialogResources::animation(const std::string& name, bool common) const
{
    const std::shared_ptr<SceneResourcesObject> set = resources_object_.lock();
    if (!set)
        return nullptr;
    if (!common)
        return set->animation(name);
    const std::shared_ptr<GameResources> game = object_game_resources(set.get());
    return game ? game->animation(name) : nullptr;
}

std::shared_ptr<Kiln::Font> DialogResources::font(const std::string& name, bool common) const
{
    const std::shared_ptr<SceneResourcesObject> set = resources_object_.lock();
    if (!set || !common)
        return nullptr;
    const std::shared_ptr<GameResources> game = object_game_resources(set.get());
    return game ? game->font(name) : nullptr;
}

std::shared_ptr<Kiln::Font> DialogResources::find_font(const std::string& name) const
{
    const std::shared_ptr<SceneResourcesObject> set = resources_object_.lock();
    const std::shared_ptr<GameResources> game = set ? object_game_resources(set.get()) : nullptr;
    return game ? game->find_font(name) : nullptr;
}

void DialogResources::release(const std::string& name, bool common)
{
    const std::shared_ptr<SceneResourcesObject> set = resources_object_.lock();
    if (!set)
        return;
    if (!common) {
        set->mark_unloaded(name);
        return;
    }
    // Outside design mode the request is ignored without a word. The box says that a common dialog
    // resource cannot be unloaded, and names it.
    if (design_mode())
        platform::message_box(nullptr, utf16("диалоговый common ресурс не может быть выгружен - " + name), utf16("warning"),
                              platform::MB_OK | platform::MB_ICONWARNING);
}

} // namespace talvo::kiln_game::kv_engine
