/*
 * Runs a hidden-object scene: it keeps a registry of its special objects, drives the services a
 * factory supplies, and saves and loads both. Objects that enter or leave the scene change the
 * registry according to the face they show. on_game_attached reads the parameters and action
 * lists, on_update advances objects, removals, delayed actions, services and mini-games in a fixed
 * order, and on_game_detached lets go of the property holders. Life-cycle steps skip an absent
 * service, while save, load and most accessors call not_installed, so a scene made without a
 * factory can be updated but not saved.
 */
#include "game/world/scene/KelvaneScene.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/FileLayout.h"
#include "game/logic/MiniGameCreation.h"
#include "game/logic/ObjectRefs.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/scene/KVSceneObject.h"
#include "game/world/scene/MiniGameFaces.h"
#include "game/world/scene/SceneLua.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/scene/SceneUtilities.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/io/Containers.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using ObjectPtr = std::shared_ptr<logic::BaseSceneObject>;

// The fewest bytes of one delayed entry: marker, seconds, packet version,
// name length, parameter count.
constexpr std::uint32_t min_delayed_bytes = 20;
// A name length and a shared reference.
constexpr std::uint32_t min_named_ref_bytes = 12;

bool failed(const talvo::io::Stream& s) { return logic::detail::failed(s); }

// Turns the stream's failure state into an exception, so that a reader which calls it after a read
// does not go on to use a value the stream could not deliver.
void check(talvo::io::IStream& stream)
{
    if (failed(stream))
        throw talvo::io::Failure("The saved scene is damaged or ends too early");
}

void check_written(const talvo::io::OStream& stream)
{
    if (failed(stream))
        throw talvo::io::Failure("The scene could not be written");
}

template <class T>
T read(talvo::io::IStream& stream)
{
    T value{};
    stream.read_value(value);
    check(stream);
    return value;
}

// A list count (0xFFFFFFFE is followed by the real one) that the bytes left
// can hold.
std::uint32_t read_list_count(talvo::io::IStream& stream, std::uint32_t entry_bytes)
{
    std::uint32_t count = read<std::uint32_t>(stream);
    if (count == talvo::io::long_count_escape)
        count = read<std::uint32_t>(stream);
    // Rejects a damaged count before the caller loops or allocates for it. With entry_bytes 20, a
    // count of 1000 needs at least 20000 bytes left in the stream. A count of 0 needs no room and
    // is not tested.
    if (count != 0 && logic::detail::room_for(stream, count, entry_bytes) < 0)
        check(stream);
    return count;
}

// A shared reference whose object must have the face (or be empty).
template <class Face>
ObjectPtr read_ref_of(talvo::io::IStream& stream)
{
    ObjectPtr object;
    talvo::io::read_shared_ref(stream, object);
    check(stream);
    // The type is tested here so that callers may use static_pointer_cast on the result. An object
    // of the wrong kind marks the stream as failed, which makes the next check throw. An empty
    // reference passes.
    if (object && !dynamic_cast<Face*>(object.get())) {
        stream.fail_();
        check(stream);
    }
    return object;
}

// A weak member: the stream keeps the object alive until the load ends.
template <class Face>
std::weak_ptr<logic::BaseSceneObject> read_weak_of(talvo::io::IStream& stream)
{
    ObjectPtr object = read_ref_of<Face>(stream);
    // Without this, an object whose owner has not been read yet could be destroyed when the local
    // pointer goes out of scope, leaving the weak member expired.
    if (object)
        stream.held_objects().insert(object);
    return object;
}

// An expired entry is written as an empty reference rather than left out, because the count in
// front is the full list size and the reader expects that many references.
void write_weak_list(talvo::io::OStream& stream, const WeakSceneObjects& list)
{
    stream.write_uint32(static_cast<std::uint32_t>(list.size()));
    for (const std::weak_ptr<logic::BaseSceneObject>& entry : list)
        talvo::io::write_shared_ref(stream, entry.lock());
}

// Empty references are kept as expired entries, so the list comes back with the same length and
// order that write_weak_list saw.
template <class Face>
void read_weak_list(talvo::io::IStream& stream, WeakSceneObjects& list)
{
    list.clear();
    for (std::uint32_t n = read_list_count(stream, logic::detail::min_shared_ref_bytes); n > 0; --n)
        list.push_back(read_weak_of<Face>(stream));
}

void write_named_refs(talvo::io::OStream& stream, const std::map<std::string, ObjectPtr>& map)
{
    stream.write_uint32(static_cast<std::uint32_t>(map.size()));
    for (const auto& [name, object] : map) {
        stream.write_string(name);
        talvo::io::write_shared_ref(stream, object);
    }
}

// The counterpart of write_named_refs. The count is a plain word here, without the escape
// read_list_count accepts, and if a name occurs twice the later object replaces the earlier one.
template <class Face>
void read_named_refs(talvo::io::IStream& stream, std::map<std::string, ObjectPtr>& map)
{
    map.clear();
    std::uint32_t count = read<std::uint32_t>(stream);
    if (count != 0 && logic::detail::room_for(stream, count, min_named_ref_bytes) < 0)
        check(stream);
    for (; count > 0; --count) {
        std::string name;
        stream.read_string(name);
        check(stream);
        map.insert_or_assign(std::move(name), read_ref_of<Face>(stream));
    }
}

void read_strings(talvo::io::IStream& stream, std::set<std::string>& set)
{
    set.clear();
    talvo::io::read_string_set(stream, set);
    check(stream);
}

// Gives access to a service that must exist. The pointer is dereferenced right after the test, so
// not_installed has to leave by an exception or not return at all.
template <class T>
T& need(const std::unique_ptr<T>& service, const char* what)
{
    if (!service)
        not_installed(what);
    return *service;
}

// Checks the stream after each service, so a failed write stops the save at that service and the
// later parts are not attempted.
template <class T>
void save_service(talvo::io::OStream& stream, const std::unique_ptr<T>& service, const char* what)
{
    need(service, what).save(stream);
    check_written(stream);
}

template <class T>
void load_service(talvo::io::IStream& stream, const std::unique_ptr<T>& service, const char* what)
{
    need(service, what).load(stream);
    check(stream);
}

// Every object reachable as the face.
template <class Face>
bool is(const logic::BaseSceneObject* object)
{
    return dynamic_cast<const Face*>(object) != nullptr;
}

// Guards the two pointers below, not the objects they point to. Callers use the factory or loader
// after the lock is released, so whoever installs one must keep it alive for as long as scenes may
// call it.
std::mutex factory_lock;
SceneServicesFactory* services_factory = nullptr;
InputMaskLoaderFace* mask_loader = nullptr;

const char* const user_defined_manager_id = "user_defined";

// The stand-in of the Lua wrapper's body (its own save writes int32 0).
constexpr std::int32_t lua_wrapper_body = 0;

} // namespace

// Returns the factory that was installed before, so a temporary replacement can be put back later.
// Scenes that already exist keep the services they were built with.
SceneServicesFactory* set_scene_services_factory(SceneServicesFactory* factory)
{
    std::lock_guard hold(factory_lock);
    return std::exchange(services_factory, factory);
}

SceneServicesFactory* scene_services_factory()
{
    std::lock_guard hold(factory_lock);
    return services_factory;
}

InputMaskLoaderFace* set_input_mask_loader(InputMaskLoaderFace* loader)
{
    std::lock_guard hold(factory_lock);
    return std::exchange(mask_loader, loader);
}

InputMaskLoaderFace* input_mask_loader()
{
    std::lock_guard hold(factory_lock);
    return mask_loader;
}

// Objects without the renderable face count as level 0, which places them among level-0 pictures
// in every comparison that uses this function.
std::int32_t deep_level_of(const logic::BaseSceneObject& object)
{
    const auto* renderable = dynamic_cast<const RenderableSceneObjectFace*>(&object);
    return renderable ? renderable->deep_level() : 0;
}

// Compares the scene's order first and the deep level only on a tie. Ascending, an object at scene
// order 1 and level 9 comes before one at order 2 and level 0; descending, the two swap. Equal
// pairs give false both ways, which sorting algorithms require. An object outside a KelvaneScene
// counts as scene order 0.
bool scene_object_order_less(bool ascending, const logic::BaseSceneObject& a, const logic::BaseSceneObject& b)
{
    const auto order_of = [](const logic::BaseSceneObject& object) {
        const auto* scene = dynamic_cast<const KelvaneScene*>(object.scene());
        return std::pair<std::int32_t, std::int32_t>(scene ? scene->scene_order() : 0, deep_level_of(object));
    };
    return ascending ? order_of(a) < order_of(b) : order_of(b) < order_of(a);
}

// Keeps the list in rising order of level and puts a newcomer behind its equals: level 3 put into
// 1, 3, 3, 5 lands just before the 5. Expired entries have no level and are stepped over.
void insert_by_deep_level(WeakSceneObjects& list, const std::weak_ptr<logic::BaseSceneObject>& entry)
{
    const ObjectPtr object = entry.lock();
    const std::int32_t level = object ? deep_level_of(*object) : 0;
    auto place = list.begin();
    for (; place != list.end(); ++place) {
        const ObjectPtr other = place->lock();
        if (other && deep_level_of(*other) > level)
            break;
    }
    list.insert(place, entry);
}

KelvaneScene::KelvaneScene() { make_services(); }

KelvaneScene::KelvaneScene(const std::string& name) : KelvaneSceneFace(name) { make_services(); }

KelvaneScene::~KelvaneScene() = default;

// Runs from the constructors, so a virtual call the factory makes on the scene reaches this
// class's version and not that of a derived class. With no factory installed, the services stay
// null.
void KelvaneScene::make_services()
{
    if (SceneServicesFactory* factory = scene_services_factory())
        services_ = factory->make_services(*this);
}

KVDialogManagerFace& KelvaneScene::dialog_manager() const { return need(services_.dialog_manager, "KVDialogManager"); }

DropManagerFace& KelvaneScene::drop_manager() const { return need(services_.drop_manager, "DropManager"); }

ZoomObjectsManagerFace& KelvaneScene::zoom_manager() const { return need(services_.zoom_manager, "ZoomObjectsManager"); }

// Unlike the accessors around it, this treats a missing manager as an answer: with no zoomed
// views, nothing holds hints back.
bool KelvaneScene::zoomed_views_allow_hints() const
{
    return !services_.zoom_manager || services_.zoom_manager->hints_allowed();
}

ShowHideObjectManagerFace& KelvaneScene::show_hide_manager() const
{
    return need(services_.show_hide_manager, "ShowHideObjectManager");
}

SceneRotationsFace& KelvaneScene::rotations() const { return need(services_.rotations, "SceneRotations"); }

const SkipableBlocksManagerFace& KelvaneScene::skipable_blocks() const
{
    return need(services_.skipable_blocks, "SkipableBlocksManager");
}

SceneExitRectsHolderFace& KelvaneScene::exit_rects() const { return need(services_.exit_rects, "SceneExitRectsHolder"); }

ObjectsCoverMaskFace& KelvaneScene::cover_mask() const { return need(services_.cover_mask, "ObjectsCoverMask"); }

std::string KelvaneScene::current_sub_scene() const
{
    return need(services_.sub_scene_manager, "SubSceneManager").current_sub_scene();
}

SubSceneManagerFace& KelvaneScene::sub_scenes() const { return need(services_.sub_scene_manager, "SubSceneManager"); }

SkipableBlocksManagerBody& KelvaneScene::skipable_blocks_manager() const
{
    return need(services_.skipable_blocks, "SkipableBlocksManager");
}

std::shared_ptr<logic::BaseSceneObject> KelvaneScene::resources_scene_object() const { return resources_; }

std::shared_ptr<logic::BaseSceneObject> KelvaneScene::make_resources_object() const
{
    return std::make_shared<SceneResourcesObject>();
}

// The role is held weakly, so the result is empty once the object has been destroyed, even if
// nothing reported its removal.
std::weak_ptr<KeyHolderSceneObjectFace> KelvaneScene::key_holder() const
{
    return std::dynamic_pointer_cast<KeyHolderSceneObjectFace>(key_holder_.lock());
}

std::shared_ptr<ItemsByNameGroupManagerSceneObjectFace> KelvaneScene::items_by_name_group_manager() const
{
    return std::dynamic_pointer_cast<ItemsByNameGroupManagerSceneObjectFace>(group_manager_);
}

// The index must be below the length of the ordered list. The result is empty when the entry at
// that place has expired.
std::weak_ptr<RenderableSceneObjectFace> KelvaneScene::ordered_object(std::size_t index) const
{
    return std::dynamic_pointer_cast<RenderableSceneObjectFace>(ordered_[index].lock());
}

bool KelvaneScene::resources_loading() { return !resources_idle(); }

// Has no fallback: the scene cannot be attached without a factory, because on_attached calls this
// first.
std::shared_ptr<logic::BaseInputHandler> KelvaneScene::create_input_handler()
{
    SceneServicesFactory* factory = scene_services_factory();
    if (!factory)
        not_installed("KelvaneSceneInputHandler");
    return factory->make_input_handler(*this);
}

// Saving and loading.

void KelvaneScene::save(talvo::io::OStream& stream) const
{
    // The order of the writes is the file format, and load_body reads the same sequence. A new
    // field belongs at the end, with a higher body_version and its own version test in load_body;
    // anything put in the middle would shift all that follows.
    stream.write_value(body_version);
    BaseScene::save(stream);
    stream.write_uint32(reserved_);
    write_weak_list(stream, ordered_);
    stream.write_uint32(static_cast<std::uint32_t>(pending_removals_.size()));
    for (const ObjectPtr& object : pending_removals_)
        talvo::io::write_shared_ref(stream, object);
    check_written(stream);
    save_service(stream, services_.dialog_manager, "KVDialogManager");
    const auto& delayed = action_state_.delayed_actions();
    stream.write_uint32(static_cast<std::uint32_t>(delayed.size()));
    for (const ActionListSceneState::Delayed& entry : delayed) {
        stream.write_value(std::int32_t{0});
        stream.write_value(entry.delay);
        NamedProperties::write(stream, entry.packet);
    }
    // The key holder is held weakly, so an expired one is saved as an empty reference. The group
    // manager next to it is owned and written directly.
    talvo::io::write_shared_ref(stream, key_holder_.lock());
    talvo::io::write_shared_ref(stream, group_manager_);
    check_written(stream);
    save_service(stream, services_.show_hide_manager, "ShowHideObjectManager");
    save_service(stream, services_.drop_manager, "DropManager");
    talvo::io::write_shared_ref(stream, std::static_pointer_cast<logic::BaseSceneObject>(resources_));
    talvo::io::write_shared_ref(stream, std::static_pointer_cast<logic::BaseSceneObject>(input_handler_));
    check_written(stream);
    save_service(stream, services_.sub_scene_manager, "SubSceneManager");
    write_named_refs(stream, stopped_mini_games_);
    check_written(stream);
    save_service(stream, services_.rotations, "SceneRotations");
    save_service(stream, services_.skipable_blocks, "SkipableBlocksManager");
    talvo::io::write_shared_ref(stream, active_mini_game_);
    talvo::io::write_shared_ref(stream, blinks_);
    talvo::io::write_string_set(stream, action_state_.executed_once_actions());
    stream.write_string(active_mini_game_name_);
    talvo::io::write_shared_ref(stream, next_mini_game_);
    write_weak_list(stream, script_objects_);
    stream.write_value(lua_wrapper_body);
    write_named_refs(stream, stopped_scripts_);
    check_written(stream);
    save_service(stream, services_.exit_rects, "SceneExitRectsHolder");
    save_service(stream, services_.cover_mask, "ObjectsCoverMask");
    talvo::io::write_string_set(stream, events_);
    check_written(stream);
}

void KelvaneScene::load(talvo::io::IStream& stream)
{
    // Tested before anything else is read, because load_body interprets the bytes according to
    // this number.
    const auto version = read<std::int32_t>(stream);
    if (version > body_version || version < 0)
        throw talvo::io::IOVersionException(
            "Attempt to load a newer version (" + std::to_string(version) +
            ") of io-block KelvaneScene. The maximum supported loadable version: " + std::to_string(body_version));
    load_body(stream, version);
}

void KelvaneScene::load_body(talvo::io::IStream& stream, std::int32_t version)
{
    BaseScene::load(stream);
    check(stream);
    reserved_ = read<std::uint32_t>(stream);
    read_weak_list<MaterialSceneObjectFace>(stream, ordered_);
    pending_removals_.clear();
    for (std::uint32_t n = read_list_count(stream, logic::detail::min_shared_ref_bytes); n > 0; --n)
        if (ObjectPtr object = read_ref_of<RenderableSceneObjectFace>(stream))
            pending_removals_.push_back(std::move(object));
    load_service(stream, services_.dialog_manager, "KVDialogManager");

    // Collects the delayed actions and, further down, the executed-once marks in a fresh object.
    // The member must stay untouched until then, because files of version 6 or older carry no
    // marks and the current ones are copied from it.
    ActionListSceneState state;
    for (std::uint32_t n = read_list_count(stream, min_delayed_bytes); n > 0; --n) {
        read<std::int32_t>(stream); // the entry's version
        const auto delay = read<float>(stream);
        NamedProperties packet;
        NamedProperties::read(stream, packet);
        check(stream);
        state.add_delayed_action(packet, delay);
    }
    key_holder_ = read_weak_of<KeyHolderSceneObjectFace>(stream);
    group_manager_ = read_ref_of<ItemsByNameGroupManagerSceneObjectFace>(stream);
    load_service(stream, services_.show_hide_manager, "ShowHideObjectManager");
    load_service(stream, services_.drop_manager, "DropManager");
    // The static casts here and on the next line are valid because read_ref_of has already tested
    // the object's dynamic type.
    resources_ = std::static_pointer_cast<SceneResourcesObject>(read_ref_of<SceneResourcesObject>(stream));
    input_handler_ = std::static_pointer_cast<logic::BaseInputHandler>(read_ref_of<logic::BaseInputHandler>(stream));

    // From here on each field exists only in files newer than the version tested, and a field the
    // file lacks keeps the value the scene already had. A version 12 file, for instance, is read
    // up to stopped_scripts_, including the obsolete item, but leaves exit_rects, cover_mask and
    // events_ alone.
    if (version > 0)
        load_service(stream, services_.sub_scene_manager, "SubSceneManager");
    if (version > 1)
        read_named_refs<BaseMiniGameSceneObjectFace>(stream, stopped_mini_games_);
    if (version > 2)
        load_service(stream, services_.rotations, "SceneRotations");
    if (version > 3)
        load_service(stream, services_.skipable_blocks, "SkipableBlocksManager");
    if (version > 4)
        active_mini_game_ = read_ref_of<BaseMiniGameSceneObjectFace>(stream);
    if (version > 5)
        blinks_ = read_ref_of<BlinksSceneObjectFace>(stream);
    if (version > 6) {
        std::set<std::string> marks;
        read_strings(stream, marks);
        // mark_executed_once takes a packet and not a string, so each saved mark is wrapped in a
        // packet that carries it as prop_base.
        for (const std::string& mark : marks) {
            NamedProperties packet;
            packet.set_string_unchecked("prop_base", mark);
            state.mark_executed_once(packet);
        }
    } else {
        for (const std::string& mark : action_state_.executed_once_actions()) {
            NamedProperties packet;
            packet.set_string_unchecked("prop_base", mark);
            state.mark_executed_once(packet);
        }
    }
    // Replaces delayed actions and marks together, once both branches above are done reading the
    // old state.
    action_state_ = std::move(state);
    if (version >= 8 && version <= 12) {
        // The global inventory item these versions kept: read and dropped.
        std::shared_ptr<talvo::io::Object> obsolete;
        talvo::io::read_shared_ref(stream, obsolete);
        check(stream);
    }
    if (version > 8) {
        active_mini_game_name_.clear();
        stream.read_string(active_mini_game_name_);
        check(stream);
        next_mini_game_ = read_ref_of<BaseMiniGameSceneObjectFace>(stream);
    }
    if (version > 9)
        read_weak_list<ScriptSceneObjectFace>(stream, script_objects_);
    if (version > 10)
        read<std::uint32_t>(stream); // the Lua wrapper's body
    if (version > 11)
        read_named_refs<ScriptSceneObjectFace>(stream, stopped_scripts_);
    if (version > 13)
        load_service(stream, services_.exit_rects, "SceneExitRectsHolder");
    if (version > 14)
        load_service(stream, services_.cover_mask, "ObjectsCoverMask");
    if (version > 15)
        read_strings(stream, events_);
}

// Life cycle.

void KelvaneScene::on_attached()
{
    // A new handler is made on each attachment, and one left from a loaded save is taken out of
    // the scene first, so that two do not handle input side by side. The member still owns the old
    // handler while remove_object works with its raw pointer.
    std::shared_ptr<logic::BaseInputHandler> handler = create_input_handler();
    if (input_handler_ && input_handler_ != handler)
        remove_object(input_handler_.get());
    input_handler_ = std::move(handler);
    push_back_object(input_handler_);
}

void KelvaneScene::on_detached()
{
    // Removal comes before the reset, because the member may be the last owner and remove_object
    // needs a live pointer.
    if (input_handler_)
        remove_object(input_handler_.get());
    input_handler_.reset();
}

void KelvaneScene::on_game_attached()
{
    // The action handler is registered before the base class attaches, so actions sent from that
    // point on can reach this scene. Outside a session neither this registration nor the reset
    // packet at the end takes place.
    const bool in_session = game() && game()->session();
    if (in_session)
        register_action_handler();
    BaseScene::on_game_attached();
    const bool design = design_mode();
    if (design) {
        // Makes the key known to the property editors.
        talvo::kiln::KilnPropertyHolder common(common_params_path(), talvo::kiln::common_property_manager_id);
        common.get_bool("visit_once", true);
    }
    params_holder_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(scene_params_path(name()), name());
    talvo::kiln::set_prop_base(*params_holder_, common_params_path(), talvo::kiln::common_property_manager_id);
    // The current value is passed as the default, so a scene without the property keeps what it
    // has. The updater holds the member's address and writes later changes straight into it.
    visit_once_ =
        params_holder_->get_bool("visit_once", visit_once_, talvo::properties::make_bool_value_updater(&visit_once_));
    if (services_.exit_rects)
        services_.exit_rects->read(scene_params_path(name()) + "/exit_rects");
    if (services_.skipable_blocks)
        services_.skipable_blocks->attach(*this);
    // Runs in every mode, while the user-defined actions below are bound in design mode alone.
    bind_action_lists(scene_stored_actions_path(name()) + "/on_hint", name());
    if (design) {
        // The level is loaded before the holder is made, since the holder reads its text through
        // this manager.
        ensure_property_level_loaded(user_defined_manager_id, user_defined_xml_path());
        user_defined_holder_ =
            std::make_shared<talvo::kiln::KilnPropertyHolder>("root/common/user_defined_actions", user_defined_manager_id);
        on_user_defined_actions_changed(user_defined_holder_->get_string(
            "actions", "", make_scene_string_updater(*this, &KelvaneScene::on_user_defined_actions_changed)));
    }
    // Sent last, when the parameters, exit rectangles, skip blocks and action lists of this scene
    // are in place.
    if (in_session) {
        const ActionPackets reset{std::make_shared<NamedProperties>("reset_objects_min_deep_level")};
        dispatch_custom_actions(reset, this);
    }
}

void KelvaneScene::bind_action_lists(const std::string& on_hint_path, const std::string& manager_id)
{
    // The holder is stored before its text is handled, because on_on_hint_actions_changed takes
    // the id and manager from it. The handler is called once by hand for the present text; the
    // updater calls it for later changes.
    on_hint_holder_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(on_hint_path, manager_id);
    on_on_hint_actions_changed(on_hint_holder_->get_string(
        "actions", "", make_scene_string_updater(*this, &KelvaneScene::on_on_hint_actions_changed)));
}

void KelvaneScene::on_game_detached()
{
    // Made before the base class detaches, while the scene still has its game and its objects are
    // still attached.
    if (services_.cover_mask)
        services_.cover_mask->make(*this);
    BaseScene::on_game_detached();
    // These holders were given updaters that refer to this scene. Releasing them here ends the
    // scene's own hold on those properties, and the next attachment makes new ones.
    on_hint_holder_.reset();
    user_defined_holder_.reset();
    if (services_.exit_rects)
        services_.exit_rects->on_game_detached();
    params_holder_.reset();
    if (services_.zoom_manager)
        services_.zoom_manager->on_game_detached();
    if (services_.dialog_manager)
        services_.dialog_manager->on_game_detached();
    if (services_.show_hide_manager)
        services_.show_hide_manager->on_game_detached();
    if (services_.drop_manager)
        services_.drop_manager->on_game_detached();
    if (services_.rotations)
        services_.rotations->on_game_detached();
    if (services_.skipable_blocks)
        services_.skipable_blocks->on_game_detached();
    if (lua_wrapper_)
        lua_wrapper_->stop_sounds();
    action_registrator_.reset();
    input_mask_renderables_.reset();
}

void KelvaneScene::on_update(float elapsed)
{
    // Nothing in the scene advances while resources load, and the elapsed time is dropped rather
    // than saved up. A delayed action with 2 seconds left therefore still has 2 seconds left when
    // loading ends.
    if (resources_loading())
        return;
    BaseScene::on_update(elapsed);
    if (services_.sub_scene_manager)
        services_.sub_scene_manager->update(elapsed);
    // Removals requested during the object updates are carried out here, when the base class has
    // finished its update, and before delayed actions run, so those actions no longer meet the
    // removed objects.
    flush_removed_objects();
    if (!action_state_.delayed_actions().empty())
        action_state_.update(elapsed, logic::game_object_dispatcher(*this));
    update_services(elapsed);
    update_mini_games();
    if (input_mask_renderables_)
        input_mask_renderables_->purge_removed();
}

// The sub-scene manager is missing from this list because on_update has already advanced it, ahead
// of the removals and the delayed actions.
void KelvaneScene::update_services(float elapsed)
{
    if (services_.show_hide_manager)
        services_.show_hide_manager->update(elapsed);
    if (services_.zoom_manager)
        services_.zoom_manager->update(elapsed);
    if (services_.dialog_manager)
        services_.dialog_manager->update(elapsed);
    if (services_.drop_manager)
        services_.drop_manager->update(elapsed);
    if (services_.rotations)
        services_.rotations->update(elapsed);
    if (services_.skipable_blocks)
        services_.skipable_blocks->update(elapsed);
}

// Handles one step of the active mini-game's life. A game that is leaving stays active over as
// many updates as it needs to give up its game; then its actions are sent, it is removed, and the
// next game can take its place within the same call. A game that is not leaving only has its skip
// block kept up to date.
void KelvaneScene::update_mini_games()
{
    auto* mini_game = dynamic_cast<MiniGameEndFace*>(active_mini_game_.get());
    const bool leaving = mini_game && mini_game->is_leaving();
    if (leaving) {
        const std::string block = mini_game_block_name(mini_game->object_name());
        {
            const bool complete = mini_game->is_complete();
            // The test of next_mini_game_ keeps a successor that already exists from being made
            // again on later updates while the finished game is still on its way out.
            if (complete && !next_mini_game_ && !mini_game->attached_mini_game_type().empty() &&
                !mini_game->attached_mini_game_name().empty()) {
                try {
                    next_mini_game_ =
                        create_mini_game_object(mini_game->attached_mini_game_type(), mini_game->attached_mini_game_name());
                } catch (const MiniGameClassMissing& missing) {
                    // The chain ends here; the finished game still leaves.
                    talvo::log_error << missing.what() << std::endl;
                }
                if (next_mini_game_)
                    push_back_object(next_mini_game_);
            }
            // The successor may already be in the scene at this point, but it does not become
            // active until this branch has cleared active_mini_game_.
            if (!mini_game->has_game()) {
                // Kept alive until it has left the scene.
                const ObjectPtr finished = active_mini_game_;
                if (complete) {
                    // Sent while the finished game is still in the scene and still the active one,
                    // so the actions can refer to it.
                    dispatch_custom_actions(mini_game->on_complete_actions(), this);
                    if (services_.skipable_blocks)
                        services_.skipable_blocks->close(block);
                } else {
                    dispatch_custom_actions(mini_game->on_leave_actions(), this);
                    // A game left unfinished is kept under its name and saved with the scene.
                    // Leaving a game of the same name again replaces the earlier entry. A
                    // completed game is not kept.
                    stopped_mini_games_.insert_or_assign(active_mini_game_name_, finished);
                    if (services_.skipable_blocks)
                        services_.skipable_blocks->leave(block);
                }
                remove_object(finished.get());
                active_mini_game_.reset();
            }
        }
    }
    // Uses the flag taken at the top, because the mini_game pointer may refer to a destroyed
    // object once the branch above has reset active_mini_game_.
    if (!leaving)
        if (const auto* face = dynamic_cast<const BaseMiniGameSceneObjectFace*>(active_mini_game_.get());
            face && services_.skipable_blocks) {
            // Entered while the game is ready with a skip time; closed once it is complete.
            SkipableBlocksManagerBody& blocks = *services_.skipable_blocks;
            const std::string block = mini_game_block_name(face->mini_game_name());
            if (face->complete()) {
                // The block is closed only if it is known, as a game completed before it ever had
                // a skip time has none.
                if (blocks.has_block(block))
                    blocks.close(block);
            } else if (face->ready() && face->time_to_skip() > 0 && !blocks.has_block(block)) {
                // The has_block test makes this happen once per block; entering on every update
                // would keep passing the skip time anew.
                blocks.enter(block, face->time_to_skip());
            }
        }
    // Also serves a successor restored by load: as soon as no game is active, it moves up without
    // being added to the scene again.
    if (next_mini_game_ && !active_mini_game_) {
        active_mini_game_ = std::move(next_mini_game_);
        next_mini_game_.reset();
    }
}

// The registry.

void KelvaneScene::on_object_added(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    logic::BaseSceneObject* raw = object.get();
    // The first face that matches decides, so an object showing several of them is registered
    // once, under the earliest in this chain. on_object_removed tests the faces in the same order;
    // the two chains must be changed together, or an object would be registered in one place and
    // looked for in another.
    if (is<MaterialSceneObjectFace>(raw)) {
        talvo::ProfileBlock block("KelvaneScene::on_object_added::material");
        insert_by_deep_level(ordered_, object);
    } else if (is<KeyHolderSceneObjectFace>(raw)) {
        key_holder_ = object;
    } else if (is<ItemsByNameGroupManagerSceneObjectFace>(raw)) {
        group_manager_ = object;
    } else if (auto resources = std::dynamic_pointer_cast<SceneResourcesObject>(object)) {
        resources_ = std::move(resources);
    } else if (is<BlinksSceneObjectFace>(raw)) {
        blinks_ = object;
    } else if (is<ScriptSceneObjectFace>(raw)) {
        // Held weakly, as are the ordered list and the key holder, while the group manager,
        // resources object and blinks are owned by their members as well.
        script_objects_.push_back(object);
    }
}

void KelvaneScene::on_object_removed(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    logic::BaseSceneObject* raw = object.get();
    if (services_.show_hide_manager)
        services_.show_hide_manager->forget_object(raw);
    // Tells the resources object that this picture is no longer loaded. The id is built from the
    // sub-scene and the resource id, so equal resource ids in different sub-scenes stay apart.
    // Objects that are not renderable are skipped.
    if (const auto* resource = dynamic_cast<const SceneObjectResourceFace*>(raw);
        resource && resources_ && is<RenderableSceneObjectFace>(raw))
        resources_->mark_unloaded(sub_scene_resource_id(resource->sub_scene(), resource->resource_id()));
    const auto refers = [raw](const std::weak_ptr<logic::BaseSceneObject>& entry) { return entry.lock().get() == raw; };
    if (is<MaterialSceneObjectFace>(raw)) {
        talvo::ProfileBlock block("KelvaneScene::on_object_removed::material");
        const auto found = std::find_if(ordered_.begin(), ordered_.end(), refers);
        if (found != ordered_.end())
            ordered_.erase(found);
    } else if (is<KeyHolderSceneObjectFace>(raw)) {
        // Only the object the role holds clears it.
        if (key_holder_.lock().get() == raw)
            key_holder_.reset();
    } else if (is<ItemsByNameGroupManagerSceneObjectFace>(raw)) {
        // If a newer object has taken the role since, removing the old one must not clear it; the
        // same holds for the resources object and blinks below.
        if (group_manager_.get() == raw)
            group_manager_.reset();
    } else if (is<SceneResourcesObject>(raw)) {
        if (resources_.get() == raw)
            resources_.reset();
    } else if (is<BlinksSceneObjectFace>(raw)) {
        if (blinks_.get() == raw)
            blinks_.reset();
    } else if (is<ScriptSceneObjectFace>(raw)) {
        const auto found = std::find_if(script_objects_.begin(), script_objects_.end(), refers);
        if (found != script_objects_.end())
            script_objects_.erase(found);
    }
}

void KelvaneScene::on_object_game_attached(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    // When the resources are already idle, this sets the object up at once instead of at its next
    // update. It has no effect unless the object's own on_game_attached has armed the flag.
    if (auto* kv_object = dynamic_cast<KVSceneObject*>(object.get()))
        kv_object->check_resources_ready();
}

// Restores the order after one object's level has changed. Only the two neighbours are compared,
// which is enough because the rest of the list was in order before. With levels 1, 2, 3 and the
// middle one raised to 5, the entry behind it is lower, so it is taken out and inserted again,
// giving 1, 3, 5.
void KelvaneScene::object_deep_level_changed(const logic::BaseSceneObject* object)
{
    talvo::ProfileBlock block("KelvaneScene::object_deep_level_changed");
    const auto found =
        std::find_if(ordered_.begin(), ordered_.end(), [object](const auto& entry) { return entry.lock().get() == object; });
    // A null object would compare equal to an expired entry, so finding something is not proof
    // enough and the pointer is tested as well.
    if (found == ordered_.end() || !object)
        return;
    const std::int32_t level = deep_level_of(*object);
    bool moved = false;
    if (found != ordered_.begin())
        if (const ObjectPtr before = std::prev(found)->lock(); before && deep_level_of(*before) > level)
            moved = true;
    if (std::next(found) != ordered_.end())
        if (const ObjectPtr after = std::next(found)->lock(); after && deep_level_of(*after) < level)
            moved = true;
    // An object still in order keeps its place, which preserves its position among others of the
    // same level; inserting it again would put it behind them.
    if (!moved)
        return;
    // Copied before the erase, which invalidates the iterator.
    const std::weak_ptr<logic::BaseSceneObject> entry = *found;
    ordered_.erase(found);
    insert_by_deep_level(ordered_, entry);
}

// Finds the owning pointer for a raw one. The scene's own objects are searched first, so an object
// that is both in the scene and part of a multi-item is returned as itself.
std::shared_ptr<logic::BaseSceneObject> KelvaneScene::find_shared_object(const KelvaneScene& scene,
                                                                         const logic::BaseSceneObject* object)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (scene.object_at(i).get() == object)
            return scene.object_at(i);
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        const auto* multi = dynamic_cast<const MultiItemByNameSceneObjectFace*>(scene.object_at(i).get());
        if (!multi)
            continue;
        // A match on a part returns the whole multi-item and not the part, so callers must not
        // assume that the result is the object they passed in.
        for (const std::weak_ptr<logic::BaseSceneObject>& part : multi->parts())
            if (part.lock().get() == object)
                return scene.object_at(i);
    }
    return nullptr;
}

// For callers that may be running inside a walk over the scene's objects, where removing at once
// would change the list under them. The queue owns the object until flush_removed_objects has run.
void KelvaneScene::remove_object_later(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    pending_removals_.push_back(object);
}

void KelvaneScene::flush_removed_objects()
{
    std::list<ObjectPtr> pending;
    // Emptying the member first means that a removal which queues further objects does not alter
    // the list being walked. Those objects wait for the next flush.
    pending.swap(pending_removals_);
    for (const ObjectPtr& object : pending)
        remove_object(object.get());
}

// Replaces the previous content of out and keeps the scene's own object order, not the deep-level
// order. The result owns the objects, so they outlive a removal made while it is being used.
void collect_renderable_scene_objects(std::vector<std::shared_ptr<logic::BaseSceneObject>>& out,
                                      const logic::BaseScene& scene)
{
    out.clear();
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (is<RenderableSceneObjectFace>(scene.object_at(i).get()))
            out.push_back(scene.object_at(i));
}

// Returns the first match in object order, so when two scripts share a name the later one cannot
// be reached this way.
std::shared_ptr<logic::BaseSceneObject> find_lua_script_object(const logic::BaseScene& scene, const std::string& name)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (const auto* script = dynamic_cast<const LuaScriptSceneObjectFace*>(scene.object_at(i).get());
            script && script->script_name() == name)
            return scene.object_at(i);
    return nullptr;
}

// Works like the script search: the first trigger with that name wins, and null means there is
// none.
std::shared_ptr<logic::BaseSceneObject> find_trigger_object(const logic::BaseScene& scene, const std::string& name)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (const auto* trigger = dynamic_cast<const TriggerSceneObjectFace*>(scene.object_at(i).get());
            trigger && trigger->trigger_name() == name)
            return scene.object_at(i);
    return nullptr;
}

// Action bookkeeping.

void KelvaneScene::add_delayed_action(const NamedProperties& packet, float delay)
{
    action_state_.add_delayed_action(packet, delay);
}

bool KelvaneScene::mark_executed_once(const NamedProperties& packet) { return action_state_.mark_executed_once(packet); }

bool KelvaneScene::was_executed_once(const NamedProperties& packet) const { return action_state_.was_executed_once(packet); }

// Delay 0 does not mean at once: the packet runs when on_update next reaches the delayed actions,
// and so not while resources are loading.
void KelvaneScene::queue_execute(const std::string& name)
{
    NamedProperties packet("execute");
    packet.set_string_unchecked("name", name);
    add_delayed_action(packet, 0.0f);
}

// Takes the interface and input changes out of the delayed queue, so they cannot run a second time
// when their delay ends. The other delayed actions stay where they are.
std::vector<NamedProperties> KelvaneScene::take_passing_changes()
{
    static const std::set<std::string> kinds{"show_interface", "hide_interface", "enable_input"};
    std::vector<NamedProperties> taken = action_state_.take_delayed_actions(kinds);
    // The interface packets are marked to apply without their transition. enable_input is left as
    // it was queued.
    for (NamedProperties& packet : taken)
        if (packet.name() != "enable_input")
            packet.set_bool_unchecked("instantly", true);
    return taken;
}

void KelvaneScene::finish_passing_changes()
{
    // Tested before anything is taken, so that without a session the packets stay queued instead
    // of being lost.
    if (!game() || !game()->session())
        return;
    ActionDispatcher& dispatcher = logic::game_object_dispatcher(*this);
    for (const NamedProperties& packet : take_passing_changes())
        dispatcher.dispatch(ActionPacket(packet));
}

void KelvaneScene::attach_dialog_control()
{
    ActionDispatcher& dispatcher = logic::game_object_dispatcher(*this);
    const auto* handler = dynamic_cast<const KelvaneSceneInputHandlerCursorFace*>(input_handler_.get());
    // The cursor returns to normal unless the input handler is forcing one of its own; a missing
    // handler counts as forcing none.
    if (!handler || handler->forced_cursor_name().empty())
        dispatcher.dispatch(logic::SetCursorAction("normal"));
    dispatcher.dispatch(logic::AttachControlAction(dialog_manager().current_dialog_control(), 2, 0));
}

// A common sound is looked up by name alone, any other together with this scene. The value
// returned is whatever the factory gives for the sound started.
std::uint32_t KelvaneScene::play_dialog_sound(const std::string& name, bool common)
{
    SceneServicesFactory* factory = scene_services_factory();
    if (!factory)
        not_installed("The scene sounds of dialogs");
    return common ? factory->play_sound(name) : factory->play_scene_sound(name, *this, false);
}

// Turns an action text into a list of packets, replacing the old list. A missing holder gives an
// empty list too, since the id and manager name that enum_actions needs come from it.
void KelvaneScene::rebuild_list(const std::shared_ptr<talvo::kiln::KilnPropertyHolder>& holder, const std::string& actions,
                                ActionPacketList& list)
{
    // An empty text needs no reader.
    if (!holder || actions.empty()) {
        list.clear();
        return;
    }
    enum_actions(actions, holder->id(), holder->property_manager_id(), list);
}

void KelvaneScene::on_on_hint_actions_changed(const std::string& actions)
{
    rebuild_list(on_hint_holder_, actions, on_hint_actions_);
}

void KelvaneScene::on_user_defined_actions_changed(const std::string& actions)
{
    rebuild_list(user_defined_holder_, actions, user_defined_actions_);
}

namespace {

// Forwards a changed property text to a member function of the scene. It keeps a plain reference,
// so the scene must outlive every property that can still call it.
class SceneStringUpdater : public talvo::properties::PropertyValueUpdaterBase {
public:
    SceneStringUpdater(KelvaneScene& scene, void (KelvaneScene::*member)(const std::string&))
        : scene_(scene), member_(member)
    {
    }
    void update(const std::string& value) override { (scene_.*member_)(value); }

private:
    KelvaneScene& scene_;
    void (KelvaneScene::*member_)(const std::string&);
};

} // namespace

// Lets the scene hand over its handlers without exposing the updater class, which is local to this
// source file.
std::shared_ptr<talvo::properties::PropertyValueUpdaterBase>
make_scene_string_updater(KelvaneScene& scene, void (KelvaneScene::*member)(const std::string&))
{
    return std::make_shared<SceneStringUpdater>(scene, member);
}

} // namespace talvo::kiln_game::kv_engine
