/*
 * Refills a hint charge over time and spends it on markers that point at scene objects, containers
 * or inventory items. A button press goes through KVDoHint, which asks a hinter for hint data and
 * applies it; a request for a certain object is answered by HintGameObject itself. Hint data often
 * works by dispatching packets that come back through on_custom_action(), so the shared marker
 * count tells whether a marker appeared and search_pays_ stops a container hint from charging
 * twice. Pending, group and inventory lists follow the markers until the update finds them gone.
 */
#include "game/engine/interface/HintGameObject.h"

#include <algorithm>
#include <cstring>

#include "game/engine/interface/DifficultyQueries.h"
#include "game/engine/interface/HintIndicator.h"
#include "game/engine/interface/HintRenderables.h"
#include "game/engine/screen/KelvaneGameScreen.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/InventoryControl.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/scene/KelvaneScene.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/Profiler.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {
namespace {

// A function-local static is built on first use, so a maker can be installed even from another
// file's static initialiser.
HinterMaker& hinter_maker()
{
    static HinterMaker maker;
    return maker;
}

std::shared_ptr<NamedProperties> packet_named(const std::string& kind, const std::string& name)
{
    auto packet = std::make_shared<NamedProperties>(kind);
    packet->set_string_unchecked("name", name);
    return packet;
}

void run_on_scene(KelvaneSceneFace* scene, const std::shared_ptr<NamedProperties>& packet)
{
    if (scene)
        dispatch_custom_actions(ActionPackets{packet}, scene);
}

// Gives null for a null game as well as for one that lacks the face, since dynamic_cast passes
// null through.
std::shared_ptr<KelvaneSceneFace> current_scene_of(const logic::BaseGame* game)
{
    const auto* kelvane = dynamic_cast<const KelvaneGameFace*>(game);
    return kelvane ? kelvane->current_scene() : nullptr;
}

bool renderable_shown(const RenderableSceneObject& object) { return object.shown(); }

} // namespace

// Returns the previous maker so that a caller can put it back later. Hint objects that already
// exist keep their hinter until set_hinter_type() runs again.
HinterMaker set_hinter_maker(HinterMaker maker) { return std::exchange(hinter_maker(), std::move(maker)); }

HintGameObject* find_hint_object(const logic::BaseGame* game)
{
    return game ? dynamic_cast<HintGameObject*>(find_hint_game_object(*game).get()) : nullptr;
}

// Hint data

bool SimpleHintData::apply(KelvaneSceneFace& scene)
{
    if (names_.empty())
        return false;
    HintGameObject* owner = find_hint_object(scene.game());
    // Dispatching gives no result back, so success is measured by the owner's marker count: the
    // packets reach its on_custom_action(), and a rise from, say, 4 to 5 means that at least one
    // name got a marker.
    const std::size_t before = owner ? owner->shown_markers() : 0;
    for (const std::string& name : names_) {
        auto packet = packet_named("hint_object", name);
        packet->set_string_unchecked("infinite", "false");
        dispatch_custom_actions(ActionPackets{packet}, &scene);
    }
    return owner && owner->shown_markers() > before;
}

std::string SimpleHintData::describe()
{
    std::string text;
    for (const std::string& name : names_)
        text += (text.empty() ? "" : "; ") + name;
    return text;
}

// Only the first name is used: "chest" holding "key" reads "chest [key]".
std::string ItemInContainerHintData::describe()
{
    return names().empty() ? std::string() : names().front() + " [" + item_name_ + "]";
}

// Having packets to run counts as success, whatever they do in the scene, so a direct hint of this
// kind is paid for in full.
bool DispatchActionsHintData::apply(KelvaneSceneFace& scene)
{
    if (packets_.empty())
        return false;
    dispatch_custom_actions(packets_, &scene);
    return true;
}

namespace {

std::string object_name_or(const std::shared_ptr<logic::BaseSceneObject>& object, const char* unknown)
{
    const auto* renderable = dynamic_cast<const RenderableSceneObjectFace*>(object.get());
    return renderable ? renderable->name() : std::string(unknown);
}

// The slot follower's view of the inventory and its panel.
class InventorySlots : public InventorySlotsFace, public InventoryControlSlotsFace {
public:
    explicit InventorySlots(InventoryGameObject& inventory) : inventory_(&inventory) {}
    std::int32_t find_item_index(const std::string& name) const override { return inventory_->find_item_index(name); }
    std::int32_t slots_count() const override { return static_cast<std::int32_t>(inventory_->slots_count()); }
    std::shared_ptr<InventoryControlSlotsFace> control() const override
    {
        // The same class serves as the view of the panel. The position and size methods below use
        // the control without a check, so a caller needs a non-null result from here first.
        return inventory_->control() ? std::make_shared<InventorySlots>(*inventory_) : nullptr;
    }
    Kiln::IntPoint absolute_position() const override
    {
        const math::Point2<int> at = inventory_->control()->absolute_position();
        return {at.x, at.y};
    }
    Kiln::IntPoint slot_position(std::int32_t index) const override
    {
        const math::Point2<int> at = inventory_->control()->place_position(static_cast<unsigned>(index));
        return {at.x, at.y};
    }
    IntSize slot_size(std::int32_t index) const override
    {
        const math::Dimensions2<int> size = inventory_->control()->place_dimensions(static_cast<unsigned>(index));
        return {size.width, size.height};
    }

private:
    // Not owned: the inventory object has to outlive every adapter made for it.
    InventoryGameObject* inventory_;
};

} // namespace

// Shows a double marker that runs from an inventory slot to an object in the scene. Owner,
// inventory and target are checked before anything is scrolled or drawn, so a failed apply leaves
// the screen as it was.
bool InventoryItemOnTargetHintData::apply(KelvaneSceneFace& scene)
{
    HintGameObject* owner = find_hint_object(scene.game());
    const auto inventory =
        scene.game() ? std::dynamic_pointer_cast<InventoryGameObject>(find_inventory_game_object(*scene.game())) : nullptr;
    const auto target = std::dynamic_pointer_cast<RenderableSceneObject>(target_);
    if (!owner || !inventory || !target)
        return false;
    // A copy goes to the scroll call, so slot_ still names the wanted slot for item_at() below.
    int visible = slot_;
    inventory->scroll_to_slot(visible);
    const auto item = inventory->item_at(static_cast<std::size_t>(slot_)).lock();
    // The follower is given the item's name, not its slot number, so it can look up the slot again
    // when the item's place changes.
    if (item)
        item_name_ = item->item_name();
    auto marker = std::make_shared<Ambrith3DoubleHintRenderable>();
    auto slots = std::make_shared<InventorySlots>(*inventory);
    // The aliasing constructor shares ownership of the marker while pointing at its other base
    // class; a second owner made from the raw pointer would delete the marker twice.
    const std::shared_ptr<BaseHintRenderableFace> face(marker, static_cast<Ambrith3HintRenderableFace*>(marker.get()));
    auto follower = std::make_shared<InventorySlotUpdatePositionController>(
        face, std::shared_ptr<InventorySlotsFace>(slots, static_cast<InventorySlotsFace*>(slots.get())), item_name_);
    marker->add_controller(follower);
    marker->keep(slots);
    marker->set_position(scene_object_hint_point(*target));
    if (const std::shared_ptr<GameResources> resources = game_resources(*inventory->game()))
        marker->load_animations(*resources);
    // Places the start once by hand, before the marker is added, so it does not wait for the first
    // controller update.
    follower->follow();
    // The first flag marks it as lying over the inventory, which makes the owner open the panel
    // and remember the marker for the later release.
    owner->add_hint_renderable(marker, 1, true, true);
    return true;
}

std::string InventoryItemOnTargetHintData::describe()
{
    // When apply() has not stored a name yet, it is looked up through the running application's
    // game, as no scene is passed in here. A name found once is kept.
    if (item_name_.empty())
        if (const KelvaneGameFace* game = app_game())
            if (const auto inventory = find_inventory_game_object(*game))
                if (const auto item = inventory->item_at(static_cast<std::size_t>(slot_)).lock())
                    item_name_ = item->item_name();
    return (item_name_.empty() ? std::string("<unknown_item>") : item_name_) + " -> " +
           object_name_or(target_, "<unknown_target>");
}

// Both ends lie in the scene here, so the start is a fixed point and needs no follower, and the
// inventory panel stays as it is.
bool UseObjectInHandHintData::apply(KelvaneSceneFace& scene)
{
    HintGameObject* owner = find_hint_object(scene.game());
    const auto object = std::dynamic_pointer_cast<RenderableSceneObject>(object_);
    const auto target = std::dynamic_pointer_cast<RenderableSceneObject>(target_);
    if (!owner || !object || !target)
        return false;
    auto marker = std::make_shared<Ambrith3DoubleHintRenderable>();
    marker->set_position(scene_object_hint_point(*target));
    const math::Point2<int> start = scene_object_hint_point(*object);
    marker->set_start({static_cast<float>(start.x), static_cast<float>(start.y)});
    if (const std::shared_ptr<GameResources> resources = object_game_resources(object.get()))
        marker->load_animations(*resources);
    owner->add_hint_renderable(marker, 1, false, true);
    return true;
}

std::string UseObjectInHandHintData::describe()
{
    return object_name_or(object_, "<unknown_object>") + " -> " + object_name_or(target_, "<unknown_target>");
}

// KVDoHint

void KVDoHint::do_hint()
{
    talvo::ProfileBlock block("KVDoHint::do_hint()");
    // A press during the wait for a closing container is ignored; update() starts the search again
    // by itself.
    if (waiting_for_container_)
        return;
    // The old markers are told to leave before the search, so the new hint does not appear among
    // them.
    owner_.fast_remove_hints();
    const std::shared_ptr<KelvaneSceneFace> scene = current_scene_of(owner_.game());
    if (!scene)
        return;
    InventoryGameObject* inventory = dynamic_cast<InventoryGameObject*>(find_inventory_game_object(*owner_.game()).get());
    const std::shared_ptr<Hinter> hinter = hinter_ ? hinter_ : std::make_shared<Hinter>();
    bool direct = true;
    // Starts as the current scene's name and is handed to the wider search to be filled in; it is
    // used only for the text of the message box below.
    std::string found_scene = scene->name();
    // The current scene is searched first. Only when it offers nothing does the search go to the
    // nearest other scene, and such a hint counts as indirect.
    std::shared_ptr<BaseHintData> hint = hinter->find_hint(*scene, inventory);
    if (!hint) {
        direct = false;
        hint = hinter->find_hint_in_nearest_scene(*scene, inventory, found_scene);
    }
    // Set only around apply(): a container marker created inside a direct search then leaves the
    // payment to this method. It is cleared straight after, so later requests for single objects
    // pay for themselves.
    owner_.set_search_pays(direct);
    const bool shown = hint && hint->apply(*scene);
    owner_.set_search_pays(false);
    if (shown) {
        // An indirect hint costs nothing at this point; if it marks a container,
        // hint_container_of() has already taken its own price.
        if (direct)
            owner_.add_charge(-owner_.direct_hint_price());
        // With cheats enabled and the control key held, the hint is also described in a message
        // box; one from another scene has that scene's name in front.
        if (cheat_enabled() && KelvaneGameScreen::InputHandler::key_held()(platform::VK_CONTROL)) {
            const std::string text = (direct ? std::string() : found_scene + ": ") + hint->describe();
            platform::message_box(nullptr, platform::utf16_from_utf8(text), u"Hint",
                                  platform::MB_OK | platform::MB_ICONINFORMATION);
        }
        return;
    }
    // Nothing could be shown, perhaps because an open container is in the way. It is closed and
    // the search repeated from update(); with no container open, the press ends here without a
    // charge.
    const std::shared_ptr<ContainerSceneObjectFace> container = open_container(*scene);
    if (!container)
        return;
    run_on_scene(scene.get(), packet_named("close_container", container->name()));
    waiting_for_container_ = true;
}

// Finishes a search that had to close a container first, by polling the fader on each update of
// the owner.
void KVDoHint::update()
{
    if (!waiting_for_container_)
        return;
    const std::shared_ptr<KelvaneSceneFace> scene = current_scene_of(owner_.game());
    // A missing scene or fader counts as closed, so the wait cannot hang on an object that has
    // gone.
    const std::shared_ptr<ContainerFaderSceneObjectFace> fader = scene ? find_default_container_fader(*scene) : nullptr;
    if (fader && fader->shown())
        return;
    // Has to be cleared before the call, because do_hint() returns at once while the flag is set.
    waiting_for_container_ = false;
    do_hint();
}

// HintGameObject

HintGameObject::HintGameObject() : do_hint_(*this)
{
    // A new game starts with a full charge; load() replaces it with the stored one.
    charge_ = 1.0f;
    property_holder_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(hint_indicator_skin_path, true);
    property_holder_->get_float("charge_time", 0.0f, properties::make_float_value_updater(&charge_time_));
    property_holder_->get_float("direct_hint_price", 1.0f, properties::make_float_value_updater(&direct_hint_price_));
    property_holder_->get_float("indirect_hint_price", 0.33f, properties::make_float_value_updater(&indirect_hint_price_));
    property_holder_->get_bool("dummy_control", false, properties::make_bool_value_updater(&dummy_control_));
    // The updater writes through a raw pointer whenever the property changes, long after the
    // constructor has returned. The lambda's copy of the shared pointer keeps the string alive for
    // it.
    auto type = std::make_shared<std::string>();
    property_holder_->get_string("hinter_type", "default", properties::make_string_value_updater(type.get(), [this, type] {
                                     set_hinter_type(*type);
                                 }));
    if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance())
        registry->set(property_holder_->id(), "hinter_type",
                      properties::make_strings_selecter("default; lua", false, false, false));
    // Run once by hand so that a hinter is chosen even if reading the property triggered no
    // callback. An empty type gives the default hinter.
    set_hinter_type(*type);
}

HintGameObject::~HintGameObject() = default;

// Any type other than "lua" falls back to the default. An installed maker takes precedence for
// both kinds, and it is given the normalised name, not the raw property text.
void HintGameObject::set_hinter_type(const std::string& type)
{
    const bool lua = type == "lua";
    if (hinter_maker())
        do_hint_.set_hinter(hinter_maker()(lua ? "lua" : "default"));
    else if (lua)
        do_hint_.set_hinter(std::make_shared<LuaHinter>());
    else
        do_hint_.set_hinter(std::make_shared<Hinter>());
}

void HintGameObject::save(talvo::io::OStream& stream) const
{
    // Version, charge and flag go out in the order in which load() reads them; a new field belongs
    // at the end, under a higher version.
    stream.write_uint32(record_version);
    stream.write_value(charge_);
    stream.write_value(static_cast<std::uint8_t>(hint_button_hidden_ ? 1 : 0));
}

void HintGameObject::load(talvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    float charge = 0.0f;
    // A record too short for both values leaves the object unchanged, as the members are written
    // only after this test.
    if (!stream.read_uint32(version) || !stream.read_value(charge))
        return;
    // A stored charge outside 0..1 (or not a number) is held to the range.
    charge_ = charge >= 0.0f ? std::min(charge, 1.0f) : 0.0f;
    std::uint8_t hidden = 0;
    // A version 0 record ends after the charge, so the flag is read only from version 1 on and
    // otherwise keeps its value.
    if (version >= 1 && stream.read_value(hidden))
        hint_button_hidden_ = hidden != 0;
}

void HintGameObject::on_update(float elapsed)
{
    // Adding markers only raises this flag, so several markers added between two updates make one
    // sound together.
    if (hint_sound_pending_) {
        hint_sound_pending_ = false;
        play_sound("hint");
    }
    if (charge_ < 1.0f) {
        const float time = effective_charge_time();
        // A charge time of 0 or less, or the unlimited switch, fills the charge at once and avoids
        // the division. Otherwise, with an effective time of 60 seconds, an update of 0.5 seconds
        // adds about 0.0083.
        if (charge_time_ <= 0.0f || unlimit_hint())
            charge_ = 1.0f;
        else
            charge_ = std::min(1.0f, std::max(0.0f, charge_ + elapsed / time));
        // The exact comparison holds because both branches can assign 1 itself. A full charge
        // skips the whole block, so the sound plays once per refill.
        if (charge_ == 1.0f && !recharged_sound_muted_)
            play_sound("recharged");
    }
    // A zoomed view that forbids hints takes away all markers. The pending entries go as well, so
    // none of them can charge for an item that turns up later.
    if (const std::shared_ptr<KelvaneSceneFace> scene = current_scene_of(game()); scene && !hints_allowed(*scene)) {
        pending_container_hints_.clear();
        if (added_renderables_)
            added_renderables_->remove_all();
    }
    // The lists checked below hold their own shared pointers, so their markers can still be asked
    // whether they were removed after this purge.
    if (added_renderables_)
        added_renderables_->purge_removed();
    update_pending_hints();
    update_hint_groups();
    update_inventory_hints();
    do_hint_.update();
}

void HintGameObject::on_game_attached()
{
    ActionDispatcher& dispatcher = logic::game_object_dispatcher(*this);
    listeners_ = std::make_shared<logic::PacketActionRegistrator>(&dispatcher);
    // One handler takes all five keys and tells them apart by the action's key.
    for (const logic::ActionKey& key : {actions::lb_down, actions::want_hint, actions::hint_button_pressed,
                                        actions::make_app_window, actions::custom_action})
        listeners_->add(key, [this](const logic::BaseAction& action) { on_action(action); });
    recreate_control();
    added_renderables_ = std::make_shared<AddedRenderables>(&dispatcher);
}

void HintGameObject::on_game_detached()
{
    added_renderables_.reset();
    hint_control_.reset();
    listeners_.reset();
}

void HintGameObject::recreate_control()
{
    // The dummy is an empty control, not a null pointer, so the code that tests, attaches or
    // detaches the hint control works the same in both cases.
    hint_control_ = dummy_control_ ? std::make_shared<talvo::kiln::Control>() : create_control();
    // A hidden button is built all the same, so that "show_hint_button" only has to attach it.
    if (!hint_button_hidden_)
        attach_control();
}

std::shared_ptr<talvo::kiln::Control> HintGameObject::create_control()
{
    return std::make_shared<HintGameObjectControl>(*this);
}

std::shared_ptr<BaseHintRenderable>
HintGameObject::create_inventory_item_hint_renderable(const std::shared_ptr<InventorySlotGameObject>& item)
{
    return std::make_shared<InventoryItemSceneObjectHintRenderable>(item);
}

std::shared_ptr<BaseHintRenderable>
HintGameObject::create_scene_object_hint_renderable(const std::shared_ptr<RenderableSceneObject>& object)
{
    return std::make_shared<RenderableSceneObjectHintRenderable>(object);
}

// The key decides which concrete action arrives, and the static casts in the branches rely on that
// pairing.
void HintGameObject::on_action(const logic::BaseAction& action)
{
    const logic::ActionKey key = action.key();
    if (key == actions::lb_down) {
        fast_remove_hints();
    } else if (key == actions::want_hint) {
        const auto& wanted = static_cast<const logic::ObjectAction&>(action);
        const auto object = std::dynamic_pointer_cast<RenderableSceneObject>(wanted.object);
        // Only a charge of exactly 1 buys a hint. Below that the player gets the low battery
        // message, sent to the object's scene or, without one, to the current scene.
        if (charge_ != 1.0f) {
            auto* scene = object ? dynamic_cast<KelvaneSceneFace*>(object->scene()) : nullptr;
            // The temporary shared pointer lives until the end of this whole call, so the raw
            // pointer taken from it stays valid for the dispatch.
            run_on_scene(scene ? scene : current_scene_of(game()).get(),
                         packet_named("set_hint", "root/hints/@cant_hint_low_battery"));
        } else if (hint_handler_) {
            // An installed handler replaces the built-in search and returns the price to take. It
            // is called even when the action carries no renderable object, so it has to accept
            // null.
            add_charge(-hint_handler_(std::static_pointer_cast<logic::BaseSceneObject>(object)));
        } else if (object) {
            hint_requested_object(object);
        }
    } else if (key == actions::hint_button_pressed) {
        on_hint_button_pressed();
    } else if (key == actions::make_app_window) {
        // Without a control the object is not attached to a game, and there is nothing to rebuild.
        if (!hint_control_)
            return;
        if (added_renderables_)
            added_renderables_->remove_all();
        hint_groups_.clear();
        inventory_hint_markers_.clear();
        recreate_control();
    } else if (key == actions::custom_action) {
        on_custom_action(static_cast<const ActionPacket&>(action).packet);
    }
}

void HintGameObject::on_custom_action(const NamedProperties& packet)
{
    if (packet.name() == "hint_object") {
        std::string names;
        bool infinite = false;
        packet.get_bool("infinite", infinite);
        if (packet.get_string("name", names))
            hint_objects(names, infinite);
    } else if (packet.name() == "charge_hint") {
        std::string percent;
        if (!packet.get_string("percent", percent))
            return;
        // Remembered so that the sound marks the moment of becoming full; charging an already full
        // hint stays silent.
        const bool was_below = charge_ < 1.0f;
        // The converted number is added on the 0..1 scale: 0.25 on top of 0.5 gives 0.75.
        add_charge(properties::text_to_float(percent));
        if (was_below && charge_ == 1.0f)
            play_sound("recharged");
    } else if (packet.name() == "fast_remove_hints") {
        fast_remove_hints();
    } else if (packet.name() == "change_scene") {
        // A scene change removes the markers outright, where fast_remove_hints() lets them finish,
        // since what they point at is being left.
        if (added_renderables_)
            added_renderables_->remove_all();
        hint_groups_.clear();
    } else if (packet.name() == "show_hint_button") {
        bool show = true;
        packet.get_bool("show", show);
        if (hint_control_) {
            // The stored flag tells whether the button is attached now, so a repeated show or hide
            // does not attach or detach it twice.
            if (show && hint_button_hidden_)
                attach_control();
            else if (!show && !hint_button_hidden_)
                hint_control_->detach();
        }
        // Kept even when there is no control yet: recreate_control() obeys it later and save()
        // stores it.
        hint_button_hidden_ = !show;
    }
}

void HintGameObject::on_hint_button_pressed()
{
    // Held for the whole method, so the mark is reset on the scene that got it even if the current
    // scene changes during the hint.
    const std::shared_ptr<KelvaneSceneFace> scene = current_scene_of(game());
    // The mark stands while the search runs, so scene actions started by the hint can test for it.
    run_on_scene(scene.get(), packet_named("set_global_mark", "in_hint"));
    do_hint_.do_hint();
    run_on_scene(scene.get(), packet_named("reset_global_mark", "in_hint"));
}

void HintGameObject::show_item_in_other_scene()
{
    NamedProperties packet("set_hint");
    packet.set_string_unchecked("name", "root/hints/@item_in_other_scene");
    logic::game_object_dispatcher(*this).dispatch(ActionPacket(packet));
}

// Answers a request for one object in one of three ways: a marker on the object if it is shown, a
// marker on the container that holds it, or the scene's own hint actions. When the zoomed view
// forbids hints, only a message appears and nothing is charged.
void HintGameObject::hint_requested_object(const std::shared_ptr<RenderableSceneObject>& wanted)
{
    auto* scene = dynamic_cast<KelvaneSceneFace*>(wanted->scene());
    if (!scene)
        return;
    if (!hints_allowed(*scene)) {
        show_item_in_other_scene();
        return;
    }
    std::shared_ptr<RenderableSceneObject> object = wanted;
    // The scene may offer another item of the same type in place of the one asked for; without
    // one, the request stands.
    if (const auto by_type = pick_item_by_type(*scene, wanted->name()))
        if (auto typed = std::dynamic_pointer_cast<RenderableSceneObject>(by_type))
            object = typed;
    const auto* takeable = dynamic_cast<const TakeableSceneObject*>(object.get());
    if (!takeable || !takeable->takeable())
        return;
    if (renderable_shown(*object)) {
        hint_scene_object(object);
    } else {
        const std::shared_ptr<ContainerSceneObjectFace> holder = find_container_with_item(object->name(), *scene);
        auto container = std::dynamic_pointer_cast<RenderableSceneObject>(holder);
        // A container found here implies a non-null holder, so the second test is safe to
        // evaluate. An item the container reports as hidden is left to the scene's actions,
        // without marking the container.
        if (container && !holder->is_hidden_item(object->name()))
            hint_container_of(object, container);
        else
            hint_by_scene_actions(object);
    }
    charge_ = std::clamp(charge_, 0.0f, 1.0f);
}

bool HintGameObject::hints_allowed(const logic::BaseScene& scene) const
{
    const auto* kelvane = dynamic_cast<const KelvaneScene*>(&scene);
    // Scenes of any other class have no zoomed views to ask and allow hints.
    return !kelvane || kelvane->zoomed_views_allow_hints();
}

void HintGameObject::hint_scene_object(const std::shared_ptr<RenderableSceneObject>& object)
{
    const std::shared_ptr<ContainerFaderSceneObjectFace> fader = find_default_container_fader(*object->scene());
    // With a fader at depth 10, an object at depth 5 lies behind the open container. The player
    // gets the message, no marker is placed and the charge stays.
    if (fader && fader->shown() && fader->deep_level() > object->deep_level()) {
        show_item_in_other_scene();
        return;
    }
    add_hint_renderable(std::make_shared<RenderableSceneObjectHintRenderable>(object), 1, false, true);
    add_charge(-direct_hint_price_);
}

void HintGameObject::hint_container_of(const std::shared_ptr<RenderableSceneObject>& object,
                                       const std::shared_ptr<RenderableSceneObject>& container)
{
    const std::shared_ptr<ContainerFaderSceneObjectFace> fader = find_default_container_fader(*container->scene());
    if (fader && fader->shown() && fader->deep_level() > container->deep_level()) {
        show_item_in_other_scene();
        return;
    }
    const std::shared_ptr<BaseHintRenderable> marker = create_scene_object_hint_renderable(container);
    add_hint_renderable(marker, 1, false, true);
    // A search pays for its hint once, whatever it showed.
    const bool charged = !search_pays_;
    if (charged)
        add_charge(-indirect_hint_price_);
    // The entry waits for the item to appear. It records whether this hint was paid for here, so
    // that update_pending_hints() collects the rest only in that case.
    pending_container_hints_[marker] = PendingHint{object, charged};
    logic::game_object_dispatcher(*this).dispatch(logic::ObjectPointerAction(actions::container_hint, container.get()));
}

void HintGameObject::hint_by_scene_actions(const std::shared_ptr<RenderableSceneObject>& object)
{
    // The object's scene must be a KelvaneSceneFace, as the result is used without a test.
    auto* scene = dynamic_cast<KelvaneSceneFace*>(object->scene());
    const std::shared_ptr<ContainerFaderSceneObjectFace> fader = find_default_container_fader(*scene);
    // A shown fader is enough to refuse here; depths are not compared, unlike in the two methods
    // above.
    if (fader && fader->shown()) {
        show_item_in_other_scene();
        return;
    }
    // For the object "key" in the scene "attic" this is "root/scenes/attic/inventory_hint/key".
    const std::string path = "root/scenes/" + scene->name() + "/inventory_hint/" + object->name();
    talvo::kiln::KilnPropertyHolder holder(path, scene->name());
    ActionPackets packets;
    enum_actions(holder.get_string("actions", ""), path, scene->name(), packets);
    // Nothing to run shows nothing and costs nothing.
    if (packets.empty())
        return;
    dispatch_custom_actions(packets, scene);
    add_charge(-indirect_hint_price_);
}

void HintGameObject::update_pending_hints()
{
    // The loop has no step of its own: each branch either advances the iterator or takes the next
    // one from erase().
    for (auto entry = pending_container_hints_.begin(); entry != pending_container_hints_.end();) {
        // Both references point into the map entry and end with it, so the erase is the last step
        // in either branch.
        const std::shared_ptr<BaseHintRenderable>& marker = entry->first;
        const PendingHint& pending = entry->second;
        if (marker->is_removed()) {
            entry = pending_container_hints_.erase(entry);
            continue;
        }
        // Until the item is shown, for instance once its container opens, the marker stays on the
        // container. An entry without an object just waits for its marker to be removed.
        if (!pending.object || !renderable_shown(*pending.object)) {
            ++entry;
            continue;
        }
        // The same marker travels from the container to the item, so the player can follow it and
        // no second marker is needed.
        marker->add_controller(std::make_shared<MoveHintRenderableToObject>(marker, pending.object));
        if (auto ring = std::dynamic_pointer_cast<RenderableSceneObjectHintRenderable>(marker))
            ring->set_object(pending.object);
        // Brings the total up to the direct price: with the default prices of 1 and 0.33, the
        // container took 0.33 and this takes the other 0.67.
        if (pending.charged)
            add_charge(-(direct_hint_price_ - indirect_hint_price_));
        entry = pending_container_hints_.erase(entry);
    }
}

void HintGameObject::add_hint_renderable(const std::shared_ptr<BaseRenderable>& marker, int layer, bool over_inventory,
                                         bool play_sound)
{
    if (!marker)
        return;
    // Once asked for, the sound stays asked for; a silent marker added before the next update does
    // not cancel it.
    if (!hint_sound_pending_)
        hint_sound_pending_ = play_sound;
    if (added_renderables_)
        added_renderables_->add(marker, layer, 0, "");
    // Counts additions, not markers still on screen, which is why a before-and-after comparison
    // can prove that something was shown.
    ++shown_markers_;
    if (!over_inventory)
        return;
    // Each marker over the inventory opens the panel once, and update_inventory_hints() releases
    // it once when that marker is gone.
    if (InventoryGameObject* items = inventory(); items && items->show_controller())
        items->show_controller()->open(static_cast<unsigned>(items->slots_count()), 0.0f);
    inventory_hint_markers_.push_back(marker);
}

void HintGameObject::add_hint_group(const std::list<std::shared_ptr<BaseRenderable>>& group, int layer, bool play_sound)
{
    if (group.empty())
        return;
    if (!hint_sound_pending_)
        hint_sound_pending_ = play_sound;
    for (const std::shared_ptr<BaseRenderable>& marker : group) {
        if (added_renderables_)
            added_renderables_->add(marker, layer, 0, "");
        ++shown_markers_;
    }
    hint_groups_.push_back(group);
}

void HintGameObject::update_hint_groups()
{
    for (auto group = hint_groups_.begin(); group != hint_groups_.end();) {
        // One marker that is gone or on its way out is enough to end the group, so markers shown
        // together also leave together.
        const bool leaving = std::any_of(group->begin(), group->end(), [](const auto& marker) {
            const auto* hint = dynamic_cast<const BaseHintRenderable*>(marker.get());
            return marker->is_removed() || (hint && hint->is_finishing());
        });
        if (!leaving) {
            ++group;
            continue;
        }
        for (const auto& marker : *group)
            if (auto* hint = dynamic_cast<BaseHintRenderable*>(marker.get()))
                hint->finish();
        // The group is dropped at once, as the markers go on finishing by themselves among the
        // added renderables.
        group = hint_groups_.erase(group);
    }
}

void HintGameObject::update_inventory_hints()
{
    for (auto marker = inventory_hint_markers_.begin(); marker != inventory_hint_markers_.end();) {
        // A marker that is still finishing keeps the panel open; only its actual removal releases
        // it.
        if (!(*marker)->is_removed()) {
            ++marker;
            continue;
        }
        if (InventoryGameObject* items = inventory(); items && items->show_controller())
            items->show_controller()->release();
        marker = inventory_hint_markers_.erase(marker);
    }
}

void HintGameObject::fast_remove_hints()
{
    talvo::ProfileBlock block("HintGameObject::fast_remove_hints()");
    if (added_renderables_) {
        // Collected into a separate list first, so the loop does not depend on the live collection
        // while markers finish or are removed.
        std::list<std::shared_ptr<BaseRenderable>> markers;
        added_renderables_->collect(markers);
        for (const auto& marker : markers) {
            // Hint markers get to play their own ending; a renderable of another kind has none and
            // is removed directly.
            if (auto* hint = dynamic_cast<BaseHintRenderable*>(marker.get()))
                hint->finish();
            else
                marker->remove();
        }
    }
    // Every group member has just been told to finish, so there is nothing left to tie together.
    // The inventory list stays, because its markers still have to release the panel.
    hint_groups_.clear();
}

void HintGameObject::hint_objects(const std::string& names, bool infinite)
{
    std::vector<std::string> list;
    talvo::kiln::split_list(list, names);
    const std::shared_ptr<KelvaneSceneFace> scene = current_scene_of(game());
    // Markers are sorted by target layer first, since a group is added to a single layer as a
    // whole.
    std::map<int, std::list<std::shared_ptr<BaseRenderable>>> layers;
    for (const std::string& name : list) {
        const auto object =
            scene ? std::dynamic_pointer_cast<RenderableSceneObject>(find_renderable_object(*scene, name)) : nullptr;
        // A name is tried as a shown object first, then as an object inside a container, then as
        // an inventory item; one that fits none of these is skipped.
        if (object && renderable_shown(*object)) {
            const std::shared_ptr<BaseHintRenderable> marker = create_scene_object_hint_renderable(object);
            if (auto* ring = dynamic_cast<HintRenderable*>(marker.get()))
                ring->set_infinite(infinite);
            int layer = 1;
            // An object outside render layer 0 gets its marker in layer 2 with the largest 32-bit
            // signed depth, so no other depth there can exceed it.
            if (object->render_layer() != 0) {
                layer = 2;
                marker->set_deep_level(2147483647);
            }
            layers[layer].push_back(marker);
            continue;
        }
        if (object) {
            // The scene cannot be null here, because the object was found through it.
            const std::shared_ptr<ContainerSceneObjectFace> holder = find_container_with_item(name, *scene);
            if (auto container = std::dynamic_pointer_cast<RenderableSceneObject>(holder)) {
                // This adds its marker itself and may charge for it, so it joins none of the
                // groups built below.
                hint_container_of(object, container);
                continue;
            }
        }
        InventoryGameObject* items = inventory();
        if (!items)
            continue;
        const int index = items->find_item_index(name);
        // A negative index means the item was not found; the upper bound guards the access to the
        // slot.
        if (index < 0 || static_cast<std::size_t>(index) >= items->slots_count())
            continue;
        const auto item =
            std::dynamic_pointer_cast<InventorySlotGameObject>(items->item_at(static_cast<std::size_t>(index)).lock());
        if (!item)
            continue;
        // add_hint_group() does not touch the panel, so it is opened here, once for each marker
        // put on the inventory list.
        if (items->show_controller())
            items->show_controller()->open(static_cast<unsigned>(items->slots_count()), 0.0f);
        const std::shared_ptr<BaseHintRenderable> marker = create_inventory_item_hint_renderable(item);
        if (auto* ring = dynamic_cast<HintRenderable*>(marker.get()))
            ring->set_infinite(infinite);
        inventory_hint_markers_.push_back(marker);
        layers[1].push_back(marker);
    }
    // Two objects in different layers form two groups, and dismissing one leaves the other on
    // screen.
    for (const auto& [layer, markers] : layers)
        add_hint_group(markers, layer, true);
}

InventoryGameObject* HintGameObject::inventory() const
{
    return game() ? dynamic_cast<InventoryGameObject*>(find_inventory_game_object(*game()).get()) : nullptr;
}

} // namespace talvo::kiln_game::kv_engine
