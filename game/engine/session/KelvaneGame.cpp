#include "game/engine/session/KelvaneGame.h"

#include <algorithm>
#include <stdexcept>

#include "game/engine/developer/DesignMarks.h"
#include "game/engine/developer/DeveloperExports.h"
#include "game/engine/interface/HintGameObject.h"
#include "game/engine/interface/ZoomedContentFactory.h"
#include "game/engine/session/GameLua.h"
#include "game/engine/session/KelvaneGameScenario.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/FileLayout.h"
#include "game/logic/ObjectRefs.h"
#include "game/logic/PropertyLevels.h"
#include "game/world/common/GameDifficultRules.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/XmlDocument.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"
#include "talvo/io/Containers.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The fewest bytes of the entries whose counts a saved game gives.
constexpr std::uint32_t min_counter_bytes = 8;      // name length, value
constexpr std::uint32_t min_stored_list_bytes = 8;  // scene name length, packet count
constexpr std::uint32_t min_packet_bytes = 5;       // marker, present byte
constexpr std::uint32_t min_scene_state_bytes = 12; // name length, a null reference

using logic::detail::failed;

void check(const talvo::io::IStream& stream)
{
    if (failed(stream))
        throw talvo::io::Failure("The saved game is damaged or ends too early");
}

// A count of entries of at least entry_bytes each that the stream can hold.
std::uint32_t read_count(talvo::io::IStream& stream, std::uint32_t entry_bytes)
{
    std::uint32_t count = 0;
    stream.read_uint32(count);
    if (!failed(stream) && count == talvo::io::long_count_escape)
        stream.read_uint32(count);
    check(stream);
    if (count != 0 && logic::detail::room_for(stream, count, entry_bytes) < 0)
        check(stream);
    return count;
}

template <class T>
T read(talvo::io::IStream& stream)
{
    T value{};
    stream.read_value(value);
    check(stream);
    return value;
}

std::string read_text(talvo::io::IStream& stream)
{
    std::string text;
    stream.read_string(text);
    check(stream);
    return text;
}

void read_set(talvo::io::IStream& stream, std::set<std::string>& set)
{
    set.clear();
    talvo::io::read_string_set(stream, set);
    check(stream);
}

// The first game object that implements the face.
template <class Face>
logic::BaseGameObject* find_object(const logic::BaseGame& game)
{
    for (std::size_t i = 0; i < game.object_count(); ++i)
        if (dynamic_cast<Face*>(game.object_at(i).get()))
            return game.object_at(i).get();
    return nullptr;
}

} // namespace

KelvaneGame::KelvaneGame() : lua_(std::make_unique<KelvaneGameLua>(*this)) {}

void KelvaneGame::pointer_to_lua(Pointer what)
{
    if (what == Pointer::move)
        lua().on_mouse_move();
    else if (what == Pointer::press)
        lua().on_lb_down();
    else
        lua().on_lb_up();
}

KelvaneGame::~KelvaneGame()
{
    if (scene_change_thread_.joinable())
        scene_change_thread_.join();
    preparers_.clear();
    if (show_scene_renderable_)
        show_scene_renderable_->set_seen_end_handler(nullptr);
    // A game dropped during a change of scene leaves the demo running.
    if (demo_held_)
        hold_demo(false);
}

bool KelvaneGame::init(const std::string& scenario_path)
{
    scenario_path_ = scenario_path;
    if (load_scenario()) {
        create_game_objects();
        return true;
    }
    scenario_path_.clear();
    return false;
}

bool KelvaneGame::load_scenario()
{
    // The game cannot go on without its scenario, nor past a level that does
    // not parse: both are found here, before any play there is to lose.
    const std::string& path = scenario_xml_path();
    talvo::kiln::xml::Document document;
    if (!document.load(path))
        TALVO_THROW(talvo::ContentError(path, document.load_error()));
    const talvo::kiln::xml::NodePtr scenes = talvo::kiln::xml::select_node(document.nodes(), scenario_path_ + "/scenes");
    if (!scenes)
        return false;
    check_scenario_levels(*scenes);
    scenario_ = create_scenario();
    return scenario_->set_scenes(*scenes);
}

bool KelvaneGame::start_scene(std::uint32_t index)
{
    if (!scenario_)
        return false;
    std::shared_ptr<logic::BaseScene> scene = create_scenario_scene(index);
    if (!scene)
        return false;
    next_scene_ = std::move(scene);
    scene_index_ = static_cast<std::int32_t>(index);
    return true;
}

void KelvaneGame::create_game_objects()
{
    if (auto inventory = create_inventory())
        add_game_object(inventory);
    if (auto hint = create_hint_object())
        add_game_object(hint);
    if (auto tasks = create_tasks_object())
        add_game_object(tasks);
    if (auto zoomed = create_zoomed_content_factory())
        add_game_object(zoomed);
}

void KelvaneGame::remove_game_objects()
{
    if (logic::BaseGameObject* inventory = find_object<InventoryGameObjectFace>(*this))
        remove_game_object(inventory);
    if (logic::BaseGameObject* hint = find_object<HintGameObjectFace>(*this))
        remove_game_object(hint);
    if (logic::BaseGameObject* tasks = find_object<TasksGameObjectFace>(*this))
        remove_game_object(tasks);
    if (logic::BaseGameObject* zoomed = find_object<ZoomedContentFactoryFace>(*this))
        remove_game_object(zoomed);
}

void KelvaneGame::save(talvo::io::OStream& stream) const
{
    stream.write_value(body_version);
    BaseGame::save(stream);
    talvo::io::write_shared_ref(stream, difficulty_rules_);
    lua_->save(stream);
    stream.write_string(scenario_path_);
    talvo::io::write_string_set(stream, global_marks_);
    stream.write_uint32(static_cast<std::uint32_t>(counters_.size()));
    for (const auto& [name, value] : counters_) {
        stream.write_string(name);
        stream.write_value(value);
    }
    stream.write_value(scene_index_);
    stream.write_uint32(static_cast<std::uint32_t>(stored_actions_.size()));
    for (const auto& [scene, packets] : stored_actions_) {
        stream.write_string(scene);
        stream.write_uint32(static_cast<std::uint32_t>(packets.size()));
        for (const std::shared_ptr<NamedProperties>& packet : packets)
            NamedProperties::write_shared(stream, packet);
    }
    talvo::io::write_string_set(stream, no_auto_load_scenes_);
    stream.write_uint32(static_cast<std::uint32_t>(scene_states_.size()));
    for (const auto& [name, state] : scene_states_) {
        stream.write_string(name);
        talvo::io::write_shared_ref(stream, state.scene);
        stream.write_value(std::uint8_t{state.visited ? std::uint8_t{1} : std::uint8_t{0}});
    }
    talvo::io::write_shared_ref(stream, current_scene_);
    talvo::io::write_shared_ref(stream, next_scene_);
    stream.write_value(play_time_);
    stream.write_value(std::uint8_t{scenario_completed_ ? std::uint8_t{1} : std::uint8_t{0}});
    stream.write_value(std::uint8_t{game_start_actions_pending_ ? std::uint8_t{1} : std::uint8_t{0}});
}

void KelvaneGame::load(talvo::io::IStream& stream)
{
    const auto version = read<std::int32_t>(stream);
    if (version > body_version)
        throw talvo::io::IOVersionException(
            "Attempt to load a newer version (" + std::to_string(version) +
            ") of io-block KelvaneGame. The maximum supported loadable version: " + std::to_string(body_version));
    load_body(stream, version);
}

void KelvaneGame::load_body(talvo::io::IStream& stream, std::int32_t version)
{
    BaseGame::load(stream);
    check(stream);
    if (version >= 3) {
        talvo::io::read_shared_ref(stream, difficulty_rules_);
        check(stream);
    }
    if (version >= 5) {
        lua_->load(stream);
        check(stream);
    }
    scenario_path_ = read_text(stream);
    read_set(stream, global_marks_);
    if (version >= 7) {
        counters_.clear();
        for (std::uint32_t n = read_count(stream, min_counter_bytes); n > 0; --n) {
            std::string name = read_text(stream);
            counters_[std::move(name)] = read<std::int32_t>(stream);
        }
    }
    load_scenario();
    scene_index_ = read<std::int32_t>(stream);
    if (version >= 2) {
        stored_actions_.clear();
        for (std::uint32_t n = read_count(stream, min_stored_list_bytes); n > 0; --n) {
            Packets& packets = stored_actions_[read_text(stream)];
            packets.clear();
            for (std::uint32_t p = read_count(stream, min_packet_bytes); p > 0; --p) {
                std::shared_ptr<NamedProperties> packet;
                NamedProperties::read_shared(stream, packet);
                check(stream);
                if (packet)
                    packets.push_back(std::move(packet));
            }
        }
    }
    if (version >= 4)
        read_set(stream, no_auto_load_scenes_);
    scene_states_.clear();
    std::set<std::string> left_out;
    for (std::uint32_t n = read_count(stream, min_scene_state_bytes); n > 0; --n) {
        std::string name = read_text(stream);
        check_scene_path(name);
        {
            std::lock_guard hold(scene_creation_lock());
            ensure_property_level_loaded(name, level_file_path(name));
        }
        SceneState state;
        talvo::io::read_shared_ref(stream, state.scene);
        check(stream);
        if (version >= 1)
            state.visited = read<std::uint8_t>(stream) != 0;
        // A content update may drop or rename a scene: the rest of the game
        // still loads.
        if (!names_scene(name)) {
            log_left_out_scene(name, left_out);
            continue;
        }
        // A state is kept under its scene's own name, which is what the
        // scene is entered, prepared and saved by.
        if (state.scene && state.scene->name() != name) {
            log_misnamed_scene(name, state.scene->name(), left_out);
            continue;
        }
        if (auto* scene = dynamic_cast<KelvaneSceneFace*>(state.scene.get()); scene && scene->resources_object())
            prepare_scene_resources(*scene);
        scene_states_[std::move(name)] = std::move(state);
    }
    talvo::io::read_shared_ref(stream, current_scene_);
    check(stream);
    talvo::io::read_shared_ref(stream, next_scene_);
    check(stream);
    play_time_ = read<float>(stream);
    scenario_completed_ = read<std::uint8_t>(stream) != 0;
    if (version >= 6)
        game_start_actions_pending_ = read<std::uint8_t>(stream) != 0;

    // The scene the game was in may be one of those: the game goes on where
    // a new game starts, with the other scenes' states.
    if (next_scene_ && !names_scene(next_scene_->name())) {
        log_left_out_scene(next_scene_->name(), left_out);
        next_scene_.reset();
    }
    const bool in_unnamed_scene = current_scene_ && !names_scene(current_scene_->name());
    if (in_unnamed_scene) {
        log_left_out_scene(current_scene_->name(), left_out);
        // Unlinked as the base part's load linked it, without hooks.
        if (const auto it = std::find(objects_.begin(), objects_.end(), current_scene_); it != objects_.end()) {
            set_owner(**it, nullptr);
            objects_.erase(it);
        }
        current_scene_.reset();
        if (next_scene_)
            scene_index_ = static_cast<std::int32_t>(scenario_->scene_index(next_scene_->name()));
    }
    // Nor does a game in play with no scene to be in stay without one.
    if (!current_scene_ && !next_scene_ && !scenario_completed_ && (in_unnamed_scene || scene_index_ >= 0))
        enter_start_scene();
    if (scene_index_ >= 0) {
        if (!scenario_ || static_cast<std::uint32_t>(scene_index_) >= scenario_->scene_count())
            throw talvo::io::Failure(
                ("The saved game's scene index " + std::to_string(scene_index_) + " is not in the scenario").c_str());
        const std::string& name = scenario_->scene_at(static_cast<std::uint32_t>(scene_index_)).name;
        check_scene_path(name);
        std::lock_guard hold(scene_creation_lock());
        ensure_property_level_loaded(name, level_file_path(name));
    }
    scenes_scheme_.clear();
    prepare_next_scenes_resources();
}

bool KelvaneGame::names_scene(const std::string& name) const
{
    return scenario_ && scenario_->scene_index(name) != KelvaneGameScenario::no_scene;
}

void KelvaneGame::log_left_out_scene(const std::string& name, std::set<std::string>& left_out)
{
    if (left_out.insert(name).second)
        talvo::log_warning << "The saved game keeps the state of scene \"" << name
                           << "\", which the scenario no longer names; that state is left out" << std::endl;
}

void KelvaneGame::log_misnamed_scene(const std::string& key, const std::string& name, std::set<std::string>& left_out) const
{
    if (!names_scene(name)) {
        log_left_out_scene(name, left_out);
        return;
    }
    talvo::log_warning << "The saved game keeps the state of scene \"" << name << "\" as that of scene \"" << key
                       << "\"; that state is left out" << std::endl;
}

void KelvaneGame::enter_start_scene()
{
    // The scene a new game starts in, as the main menu picks it.
    std::uint32_t index = 0;
    if (const std::string level = start_level(); !level.empty() && names_scene(level))
        index = scenario_->scene_index(level);
    if (scenario_ && index < scenario_->scene_count()) {
        const std::string& name = scenario_->scene_at(index).name;
        if (const auto kept = scene_states_.find(name); kept != scene_states_.end() && kept->second.scene)
            next_scene_ = kept->second.scene;
        else
            next_scene_ = create_scenario_scene(index);
    }
    if (!next_scene_)
        throw talvo::io::Failure("The saved game's scene is gone and the scenario's first scene cannot be made");
    scene_index_ = static_cast<std::int32_t>(index);
}

void KelvaneGame::check_scene_path(const std::string& name)
{
    if (name.empty())
        throw talvo::io::Failure("The saved game names a scene without a name");
    // A name with a control character names no scene of the scenario: its
    // state is left out as an unknown name's is.
    const talvo::ContentName checked = check_scene_name(name);
    if (!checked && checked.fault != talvo::ContentNameFault::nul && checked.fault != talvo::ContentNameFault::control)
        throw talvo::io::Failure(
            ("The saved game names scene \"" + name + "\", which leads out of the content tree").c_str());
}

void KelvaneGame::on_session_attached()
{
    // A scene read from a saved game comes with its own resources unloaded;
    // they are loaded before its objects are attached and make their
    // pictures, as a change of scene loads them.
    if (const auto* scene = dynamic_cast<const KelvaneSceneFace*>(current_scene_.get())) {
        const std::shared_ptr<SceneResourcesObject> resources = scene->resources_object();
        if (resources && (!resources->has_loader() || resources->loaded_count() < resources->resources_count()))
            load_next_scene_resources();
    }
    BaseGame::on_session_attached();
    action_registrator_ = std::make_unique<logic::PacketActionRegistrator>(&logic::game_dispatcher(*this));
    const auto listener = [this](const logic::BaseAction& action) { handle_action(action); };
    for (const logic::ActionKey& key : {actions::scene_complete, actions::restart_current_scene,
                                        actions::import_scene_from_psd, actions::draw_marks, actions::custom_action})
        action_registrator_->add(key, listener);
    if (current_scene_)
        logic::game_dispatcher(*this).dispatch(logic::ObjectAction(actions::attach_scene, current_scene_));
    if (design_mode())
        add_global_inventory_items_properties();
}

void KelvaneGame::on_session_detached()
{
    BaseGame::on_session_detached();
    if (current_scene_)
        logic::game_dispatcher(*this).dispatch(logic::ObjectAction(actions::detach_scene, current_scene_));
    action_registrator_.reset();
    lua_->detach_all();
    if (design_marks_) {
        design_marks_->remove();
        design_marks_.reset();
    }
    release_preload_groups();
    // Input kept for a scene no longer played would never come.
    hold_input(false);
}

std::shared_ptr<KelvaneSceneFace> KelvaneGame::current_scene() const
{
    return std::dynamic_pointer_cast<KelvaneSceneFace>(current_scene_);
}

bool KelvaneGame::have_global_mark(const std::string& name) const { return global_marks_.count(name) != 0; }

const LuaGameWrapperFace* KelvaneGame::lua_wrapper() const { return lua_->condition_wrapper(); }

std::int32_t KelvaneGame::counter_value(const std::string& name) const
{
    const auto it = counters_.find(name);
    return it != counters_.end() ? it->second : 0;
}

std::shared_ptr<logic::BaseScene> KelvaneGame::visited_scene(const std::string& name) const
{
    const auto it = scene_states_.find(name);
    return it != scene_states_.end() && it->second.visited ? it->second.scene : nullptr;
}

bool KelvaneGame::stored_actions(const std::string& scene, Packets& out) const
{
    const auto it = stored_actions_.find(scene);
    if (it == stored_actions_.end() || it->second.empty())
        return false;
    out = it->second;
    return true;
}

void KelvaneGame::store_action_for_scene(const std::shared_ptr<NamedProperties>& packet)
{
    std::string scene;
    if (!packet || !packet->get_string("scene_name", scene) || scene.empty())
        return;
    stored_actions_[scene].push_back(packet);
}

void KelvaneGame::dispatch_stored_actions(KelvaneSceneFace* scene)
{
    const auto found = stored_actions_.find(scene->name());
    if (found == stored_actions_.end())
        return;
    // Taken out first: a packet that names another scene may store itself
    // again while the list runs.
    Packets packets = std::move(found->second);
    stored_actions_.erase(found);
    for (const std::shared_ptr<NamedProperties>& packet : packets) {
        std::string delay;
        if (!packet->get_string("action_delay", delay) || talvo::properties::text_to_float(delay) == 0.0f)
            packet->set_float_unchecked("action_delay", -1.0f);
    }
    dispatch_custom_actions(packets, scene);
}

void KelvaneGame::request_preload_group(const std::string& name)
{
    if (!preload_groups_.insert(name).second)
        return;
    if (talvo::resources::GroupResourceManager* grm = talvo::kiln::group_resource_manager())
        grm->request(name, talvo::resources::GroupResourceManager::level_normal);
}

void KelvaneGame::release_preload_groups()
{
    talvo::resources::GroupResourceManager* grm = talvo::kiln::group_resource_manager();
    for (const std::string& name : preload_groups_)
        if (grm)
            grm->release_group(name);
    preload_groups_.clear();
}

std::shared_ptr<logic::BaseGameObject> KelvaneGame::create_inventory() { return std::make_shared<InventoryGameObject>(); }

std::shared_ptr<logic::BaseGameObject> KelvaneGame::create_hint_object() { return std::make_shared<HintGameObject>(); }

std::shared_ptr<logic::BaseGameObject> KelvaneGame::create_tasks_object() { return nullptr; }

std::shared_ptr<logic::BaseGameObject> KelvaneGame::create_zoomed_content_factory()
{
    return std::make_shared<ZoomedContentFactory>();
}

std::shared_ptr<KelvaneGameScenario> KelvaneGame::create_scenario() { return std::make_shared<KelvaneGameScenario>(); }

void KelvaneGame::add_global_inventory_items_properties()
{
    if (const logic::BaseGameSession* session = this->session(); session && session->game_resources())
        add_global_inventory_items_properties_from_folder(*session->game_resources());
}

void KelvaneGame::prepare_scene_resources(KelvaneSceneFace& scene)
{
    const std::shared_ptr<SceneResourcesObject> resources = scene.resources_object();
    if (resources && !resources->has_loader())
        resources->prepare_load(scene.name());
}

} // namespace talvo::kiln_game::kv_engine
