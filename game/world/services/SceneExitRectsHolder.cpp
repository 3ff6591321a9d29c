#include "game/world/services/SceneExitRectsHolder.h"

#include "framework/core/app/App.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Conditions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineSelecters.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using TextUpdater = properties::PropertyValueUpdater<const std::string&>;

const std::string common_exits = "root/common/exit_rects";

std::shared_ptr<properties::PropertyValueSelecter> widescreen_modes()
{
    return properties::make_strings_selecter("none; move; own", false, false, false);
}

// Reads a rectangle's keys on its common node with their defaults, so that
// the property view lists them there; the values are not used.
void list_common_keys(const std::string& node, const std::string& cursor)
{
    kiln::KilnPropertyHolder common(node, kiln::common_property_manager_id);
    common.get_string("change_scene_effect", "default");
    common.get_string("cursor", cursor);
    common.get_bool("over_container", false);
    properties::get_dimensions(common, "dimensions", {0, 0});
    properties::get_position(common, "wide_position", {0, 0});
    properties::get_position(common, "position", {0, 0});
    properties::get_offset(common, "hint_offset", {0, 0});
}

SceneExitRectsHolder::ScreenProbe& screen_probe()
{
    static SceneExitRectsHolder::ScreenProbe probe;
    return probe;
}

SceneExitRectsHolder::ScreenShape screen_shape()
{
    if (screen_probe())
        return screen_probe()();
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return {is_wide_screen(), kiln::wide_screen_offset(), app ? app->GetWidth() : 0};
}

} // namespace

SceneExitRectsHolder::ScreenProbe SceneExitRectsHolder::set_screen_probe(ScreenProbe probe)
{
    return std::exchange(screen_probe(), std::move(probe));
}

SceneExitRectsHolder::SceneExitRectsHolder(KelvaneScene& scene) : scene_(&scene) {}

SceneExitRectsHolder::~SceneExitRectsHolder() { detach(); }

void SceneExitRectsHolder::read(const std::string& path) { attach(path, scene_->name()); }

void SceneExitRectsHolder::attach(const std::string& path, const std::string& property_manager_id)
{
    task_list_ = std::dynamic_pointer_cast<NecessaryObjectsByNameSceneObject>(find_necessary_objects_by_name(*scene_));
    last_hit_name_.clear();
    if (design_mode()) {
        kiln::KilnPropertyHolder common(common_exits, kiln::common_property_manager_id);
        common.get_string("widescreen_mode", "none");
        if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance())
            registry->set(common.id(), "widescreen_mode", widescreen_modes());
    }
    exits_holder_ = std::make_shared<kiln::KilnPropertyHolder>(path, property_manager_id);
    kiln::set_prop_base(*exits_holder_, common_exits, kiln::common_property_manager_id);
    // The holders are ours and go before we do.
    exits_holder_->get_string("widescreen_mode", "none", properties::make_string_value_updater(&widescreen_mode_));
    exits_holder_->get_string("rects", "", std::make_shared<TextUpdater>([this](const std::string& text) {
                                  rect_names_ = text;
                                  prepare_exit_rects_data();
                              }));
    if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance())
        registry->set(exits_holder_->id(), "widescreen_mode", widescreen_modes());
    resize_listener_ = std::make_shared<logic::PacketActionRegistrator>(&logic::game_object_dispatcher(*scene_));
    resize_listener_->add(actions::make_app_window, [this](const logic::BaseAction&) { prepare_exit_rects_data(); });
}

void SceneExitRectsHolder::detach()
{
    resize_listener_.reset();
    last_hit_name_.clear();
    task_list_.reset();
    for (auto& [name, data] : rects_)
        data->holder.reset();
    exits_holder_.reset();
}

void SceneExitRectsHolder::apply_position(ExitRectData& data, const math::Point2<int>& position) const
{
    data.position = position;
    const ScreenShape screen = screen_shape();
    if (widescreen_mode_ != "move" || screen.wide)
        return;
    if (data.position.x < screen.offset.x)
        data.position.x += screen.offset.x;
    else if (data.position.x + data.dimensions.width > screen.offset.x + screen.width)
        data.position.x -= screen.offset.x;
}

void SceneExitRectsHolder::prepare_exit_rects_data()
{
    ProfileBlock block("SceneExitRectsHolder::prepare_exit_rects_data");
    for (auto& [name, data] : rects_)
        data->holder.reset();
    rects_.clear();
    if (!exits_holder_)
        return;
    std::vector<std::string> names;
    kiln::split_list(names, rect_names_);
    const std::string manager = exits_holder_->property_manager_id();
    const std::string base = exits_holder_->id();
    for (const std::string& name : names) {
        auto data = std::make_shared<ExitRectData>();
        data->cursor = "exit_scene_" + name;
        if (design_mode())
            list_common_keys(common_exits + "/" + name, data->cursor);
        const std::string path = base + "/" + name;
        data->holder = std::make_shared<kiln::KilnPropertyHolder>(path, manager);
        kiln::set_prop_base(*data->holder, common_exits + "/" + name, kiln::common_property_manager_id);
        kiln::KilnPropertyHolder& h = *data->holder;
        ExitRectData* raw = data.get();
        // The record owns the holder, so the updaters may keep its address.
        h.get_string("exit_to_scene", "", properties::make_string_value_updater(&raw->exit_to_scene));
        h.get_string("change_scene_effect", "default", properties::make_string_value_updater(&raw->change_scene_effect));
        h.get_string("cursor", raw->cursor, properties::make_string_value_updater(&raw->cursor));
        h.get_bool("over_container", false, properties::make_bool_value_updater(&raw->over_container));
        properties::get_dimensions(h, "dimensions", {0, 0}, properties::make_dimensions_value_updater(&raw->dimensions));
        const ScreenShape screen = screen_shape();
        const std::string position_key = widescreen_mode_ == "own" && screen.wide ? "wide_position" : "position";
        properties::get_position(
            h, position_key, {0, 0},
            kiln::make_point_value_updater([this, raw](const math::Point2<int>& at) { apply_position(*raw, at); }));
        properties::get_offset(h, "hint_offset", {0, 0}, kiln::make_vector_value_updater(&raw->hint_offset));
        h.get_string("actions", "", std::make_shared<TextUpdater>([raw, path, manager](const std::string& text) {
                         enum_actions(text, path, manager, raw->actions);
                     }));
        h.get_string("conditions", "", std::make_shared<TextUpdater>([raw, path, manager](const std::string& text) {
                         NamedProperties packet("condition");
                         packet.set_string("conditions", text);
                         packet.set_string("conditions_prop_base", path);
                         packet.set_string("property_manager_id", manager);
                         raw->conditions = std::move(packet);
                     }));
        if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance()) {
            registry->set(path, "exit_to_scene", ScenesPropertyValueSelecter::instance());
            registry->set(path, "change_scene_effect", make_scene_change_effects_selecter());
            registry->set(path, "conditions", ConditionsPropertyValueSelecter::instance());
        }
        rects_[name] = std::move(data);
    }
}

std::string SceneExitRectsHolder::exit_rect_inside(const math::Point2<int>& point, bool use_cache)
{
    ProfileBlock block("SceneExitRectsHolder::exit_rect_inside");
    if (const auto task_list = task_list_.lock(); task_list && task_list->busy()) {
        last_hit_name_.clear();
        return {};
    }
    const auto fader = find_default_container_fader(*scene_);
    const bool over_container = fader && !fader->open_container_name().empty();
    for (const auto& [name, data] : rects_) {
        if (data->over_container != over_container)
            continue;
        const bool in = point.x >= data->position.x && point.x < data->position.x + data->dimensions.width &&
                        point.y >= data->position.y && point.y < data->position.y + data->dimensions.height;
        if (!in)
            continue;
        if (!use_cache || name != last_hit_name_) {
            last_hit_name_ = name;
            last_hit_live_ = is_action_active(data->conditions, scene_);
        }
        if (last_hit_live_)
            return name;
    }
    last_hit_name_.clear();
    return {};
}

const SceneExitRectsHolder::ExitRectData* SceneExitRectsHolder::find(const std::string& name) const
{
    const auto found = rects_.find(name);
    return found == rects_.end() ? nullptr : found->second.get();
}

std::string SceneExitRectsHolder::exit_to_scene(const std::string& name) const
{
    const ExitRectData* data = find(name);
    return data ? data->exit_to_scene : std::string();
}

std::string SceneExitRectsHolder::change_scene_effect(const std::string& name) const
{
    const ExitRectData* data = find(name);
    return data ? data->change_scene_effect : std::string();
}

std::string SceneExitRectsHolder::cursor(const std::string& name) const
{
    const ExitRectData* data = find(name);
    return data ? data->cursor : std::string();
}

Rect SceneExitRectsHolder::rect(const std::string& name) const
{
    const ExitRectData* data = find(name);
    if (!data)
        return {};
    return {data->position.x, data->position.y, data->position.x + data->dimensions.width,
            data->position.y + data->dimensions.height};
}

math::Vector2<int> SceneExitRectsHolder::hint_offset(const std::string& name) const
{
    const ExitRectData* data = find(name);
    return data ? data->hint_offset : math::Vector2<int>{0, 0};
}

bool SceneExitRectsHolder::is_live(const std::string& name) const
{
    const ExitRectData* data = find(name);
    return data && is_action_active(data->conditions, scene_);
}

ActionPackets SceneExitRectsHolder::actions(const std::string& name) const
{
    const ExitRectData* data = find(name);
    return data ? data->actions : ActionPackets();
}

void SceneExitRectsHolder::follow_exit(const std::string& name, KelvaneSceneFace& scene)
{
    const ExitRectData* data = find(name);
    if (!data)
        return;
    // Copied first: the actions may rebuild the rectangles.
    const ActionPackets own = data->actions;
    const std::string target = data->exit_to_scene;
    const std::string effect = data->change_scene_effect;
    if (!own.empty())
        dispatch_custom_actions(own, &scene);
    if (target.empty())
        return;
    auto change = std::make_shared<NamedProperties>("change_scene");
    change->set_string_unchecked("name", target);
    change->set_string_unchecked("effect", effect);
    change->set_bool_unchecked("start_new", false);
    change->set_float_unchecked("action_delay", -1.0f);
    dispatch_custom_actions(ActionPackets{change}, &scene);
}

void SceneExitRectsHolder::names(std::vector<std::string>& out) const
{
    out.clear();
    for (const auto& entry : rects_)
        out.push_back(entry.first);
}

std::vector<std::string> SceneExitRectsHolder::exit_scene_names() const
{
    std::vector<std::string> out;
    for (const auto& entry : rects_)
        out.push_back(entry.second->exit_to_scene);
    return out;
}

void SceneExitRectsHolder::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_value(static_cast<std::int32_t>(rects_.size()));
    for (const auto& [name, data] : rects_) {
        stream.write_string(name);
        stream.write_value(std::int32_t{0});
        stream.write_string(data->exit_to_scene);
        stream.write_string(data->change_scene_effect);
        stream.write_string(data->cursor);
        for (std::int32_t value : {data->position.x, data->position.y, data->dimensions.width, data->dimensions.height,
                                   data->hint_offset.x, data->hint_offset.y})
            stream.write_value(value);
        stream.write_value(static_cast<std::int32_t>(data->actions.size()));
        for (const auto& packet : data->actions)
            NamedProperties::write_shared(stream, packet);
        NamedProperties::write(stream, data->conditions);
    }
}

void SceneExitRectsHolder::load(talvo::io::IStream& stream)
{
    using namespace service_io;
    for (auto& [name, data] : rects_)
        data->holder.reset();
    rects_.clear();
    service_io::read<std::int32_t>(stream);
    // A name, a version word, three texts and six values at least.
    const std::uint32_t count = read_count(stream, 40);
    std::map<std::string, std::shared_ptr<ExitRectData>> loaded;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = read_string(stream);
        service_io::read<std::int32_t>(stream);
        auto data = std::make_shared<ExitRectData>();
        data->exit_to_scene = read_string(stream);
        data->change_scene_effect = read_string(stream);
        data->cursor = read_string(stream);
        data->position.x = service_io::read<std::int32_t>(stream);
        data->position.y = service_io::read<std::int32_t>(stream);
        data->dimensions.width = service_io::read<std::int32_t>(stream);
        data->dimensions.height = service_io::read<std::int32_t>(stream);
        data->hint_offset.x = service_io::read<std::int32_t>(stream);
        data->hint_offset.y = service_io::read<std::int32_t>(stream);
        const std::uint32_t actions = read_count(stream, 5);
        for (std::uint32_t a = 0; a < actions; ++a) {
            std::shared_ptr<NamedProperties> packet;
            NamedProperties::read_shared(stream, packet);
            service_io::check(stream);
            data->actions.push_back(std::move(packet));
        }
        NamedProperties::read(stream, data->conditions);
        service_io::check(stream);
        loaded[name] = std::move(data);
    }
    rects_ = std::move(loaded);
}

} // namespace talvo::kiln_game::kv_engine
