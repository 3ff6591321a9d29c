#include "game/logic/Conditions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "framework/core/util/Random.h"
#include "game/logic/ConditionsTesting.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineTexts.h"
#include "game/logic/PictureTests.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/SelecterRegistry.h"
#include "game/logic/SurveyMode.h"
#include "scripting/host/LuaConditionCall.h"
#include "studio/kiln/ListText.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {

namespace {

talvo::LogChannel& conditions_log()
{
    static talvo::LogChannel channel("kv_engine.Conditions", talvo::log_error_flag);
    return channel;
}

std::mutex& draw_lock()
{
    static std::mutex lock;
    return lock;
}

conditions_testing::RandomSource& random_source()
{
    static conditions_testing::RandomSource source;
    return source;
}

std::int32_t next_draw()
{
    conditions_testing::RandomSource source;
    {
        std::lock_guard<std::mutex> guard(draw_lock());
        source = random_source();
    }
    return source ? source() : Kiln::NextRandomInt();
}

std::mutex& reported_lock()
{
    static std::mutex lock;
    return lock;
}

std::set<std::string>& reported_managers()
{
    static std::set<std::string> ids;
    return ids;
}

void report_missing_manager(const std::string& manager_id, const std::string& set_id)
{
    {
        std::lock_guard<std::mutex> guard(reported_lock());
        if (!reported_managers().insert(manager_id).second)
            return;
    }
    conditions_log() << "No property manager is registered under '" << manager_id << "' (conditions of " << set_id
                     << "): every condition parameter takes its default" << std::endl;
}

// The parameters of one condition item; all defaults without a holder.
class Parameters {
public:
    Parameters(std::shared_ptr<talvo::properties::PropertyHolder> holder, std::string set_id)
        : holder_(std::move(holder)), set_id_(std::move(set_id))
    {
    }

    const std::string& set_id() const { return set_id_; }

    std::string text(const std::string& key, const std::string& fallback)
    {
        return holder_ ? holder_->get_string(key, fallback) : fallback;
    }
    bool flag(const std::string& key, bool fallback) { return holder_ ? holder_->get_bool(key, fallback) : fallback; }
    int number(const std::string& key, int fallback) { return holder_ ? holder_->get_int(key, fallback) : fallback; }
    float fraction(const std::string& key, float fallback) { return holder_ ? holder_->get_float(key, fallback) : fallback; }
    std::vector<std::string> names(const std::string& key)
    {
        std::vector<std::string> items;
        talvo::kiln::split_list(items, text(key, std::string()));
        return items;
    }

private:
    std::shared_ptr<talvo::properties::PropertyHolder> holder_;
    std::string set_id_;
};

// What one condition item sees.
struct Item {
    KelvaneSceneFace* scene;
    KelvaneGameFace* game;
    SelecterRegistryFace* registry;
    Parameters& parameters;
};

template <class Face>
std::shared_ptr<Face> first_scene_object(const KelvaneSceneFace* scene)
{
    return scene ? find_scene_object_of<Face>(*scene) : nullptr;
}

bool all_of_names(const std::vector<std::string>& names, auto&& test)
{
    return std::all_of(names.begin(), names.end(), test);
}

bool have_marks(Item& item)
{
    const std::vector<std::string> keys = item.parameters.names("keys");
    const auto holder = item.scene ? item.scene->key_holder().lock() : nullptr;
    return holder && all_of_names(keys, [&](const std::string& key) { return holder->have_mark(key); });
}

bool have_not_marks(Item& item)
{
    const std::vector<std::string> keys = item.parameters.names("keys");
    const auto holder = item.scene ? item.scene->key_holder().lock() : nullptr;
    return holder && all_of_names(keys, [&](const std::string& key) { return !holder->have_mark(key); });
}

bool have_global_marks(Item& item)
{
    const std::vector<std::string> keys = item.parameters.names("keys");
    return item.game && all_of_names(keys, [&](const std::string& key) { return item.game->have_global_mark(key); });
}

bool have_not_global_marks(Item& item)
{
    const std::vector<std::string> keys = item.parameters.names("keys");
    return item.game && all_of_names(keys, [&](const std::string& key) { return !item.game->have_global_mark(key); });
}

bool circle_taked(Item& item)
{
    const std::string name = item.parameters.text("name", std::string());
    const bool expected = item.parameters.flag("taked", true);
    bool outcome = false;
    if (item.scene) {
        for (std::size_t i = 0; i < item.scene->object_count(); ++i) {
            const auto circles = std::dynamic_pointer_cast<CirclesSceneObjectFace>(item.scene->object_at(i));
            if (circles && circles->has_circle(name)) {
                outcome = circles->circle_taked(name);
                break;
            }
        }
    }
    return outcome == expected;
}

bool circle_base_taked(Item& item)
{
    const std::string name = item.parameters.text("name", std::string());
    const bool expected = item.parameters.flag("taked", true);
    const auto circles = item.scene ? find_circles_object(*item.scene, name) : nullptr;
    return (circles && circles->completed()) == expected;
}

bool item_in_task(Item& item)
{
    const std::string name = item.parameters.text("name", std::string());
    if (const auto by_name = first_scene_object<NecessaryObjectsByNameSceneObjectFace>(item.scene))
        for (std::size_t i = 0; i < by_name->task_objects_count(); ++i)
            if (by_name->task_object_name(i) == name)
                return true;
    if (const auto by_contour = first_scene_object<NecessaryObjectsByContourSceneObjectFace>(item.scene))
        for (std::size_t i = 0; i < by_contour->objects_count(); ++i)
            if (by_contour->object_name(i) == name)
                return true;
    return false;
}

bool task_active(Item& item)
{
    const std::string name = item.parameters.text("name", std::string());
    const bool expected = item.parameters.flag("active", true);
    const auto tasks = item.game ? find_tasks_game_object(*item.game) : nullptr;
    return tasks && tasks->is_task_active(name) == expected;
}

bool task_complete(Item& item)
{
    const std::string name = item.parameters.text("name", std::string());
    const bool expected = item.parameters.flag("complete", true);
    const auto tasks = item.game ? find_tasks_game_object(*item.game) : nullptr;
    return tasks && tasks->is_task_complete(name) == expected;
}

bool item_in_inventory(Item& item)
{
    const std::vector<std::string> names = item.parameters.names("name");
    const bool expected = item.parameters.flag("exist", true);
    const auto inventory = item.game ? find_inventory_game_object(*item.game) : nullptr;
    return inventory &&
           all_of_names(names, [&](const std::string& name) { return inventory->contains_item(name) == expected; });
}

bool items_in_inventory_slot(Item& item)
{
    const std::string slot_name = item.parameters.text("slot_name", std::string());
    const int count = item.parameters.number("count", 1);
    const std::string type = item.parameters.text("type", ">=");
    if (item.registry)
        item.registry->set_strings_selecter(item.parameters.set_id(), "type", ">=; =; <; <=", {false, false, false});
    const auto inventory = item.game ? find_inventory_game_object(*item.game) : nullptr;
    if (!inventory)
        return false;
    std::uint32_t entries = 0;
    for (std::size_t slot = 0; slot < inventory->slots_count(); ++slot) {
        const auto top = inventory->item_at(slot).lock();
        if (top && top->slot_name() == slot_name) {
            entries = static_cast<std::uint32_t>(inventory->slot_size(slot));
            break;
        }
    }
    // Unsigned on purpose: a negative count stands for a very large one.
    const auto wanted = static_cast<std::uint32_t>(count);
    if (type == ">=")
        return entries >= wanted;
    if (type == "=")
        return entries == wanted;
    if (type == "<")
        return entries < wanted;
    if (type == "<=")
        return entries <= wanted;
    return true;
}

bool inventory_item_can_take(Item& item)
{
    const std::string name = item.parameters.text("name", std::string());
    const bool expected = item.parameters.flag("can_take", true);
    const auto object = item.scene ? find_inventory_item_object(*item.scene, name) : nullptr;
    return (object && object->can_take()) == expected;
}

bool item_in_hand(Item& item)
{
    const std::string name = item.parameters.text("name", std::string());
    if (!assumed_item_in_hand().empty())
        return assumed_item_in_hand() == name;
    const auto handler = first_scene_object<KelvaneSceneInputHandlerFace>(item.scene);
    const auto held = handler ? handler->item_in_hand() : nullptr;
    return held && held->item_name() == name;
}

bool group_collected(Item& item)
{
    const std::string name = item.parameters.text("name", std::string());
    const bool expected = item.parameters.flag("collected", true);
    const auto groups = item.scene ? item.scene->items_by_name_group_manager() : nullptr;
    return groups && groups->group_collected(name) == expected;
}

bool object_seen(const KelvaneSceneFace& scene, const std::string& name, bool check_in_container)
{
    const auto object = find_renderable_object(scene, name);
    if (!object)
        return false;
    if (object->visible() || !check_in_container)
        return object->visible();
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        const auto container = std::dynamic_pointer_cast<ContainerSceneObjectFace>(scene.object_at(i));
        if (container && container->contains_item(name))
            return !container->is_hidden_item(name);
    }
    return false;
}

bool object_visible(Item& item)
{
    const std::vector<std::string> names = item.parameters.names("name");
    const bool expected = item.parameters.flag("visible", true);
    const bool check_in_container = item.parameters.flag("check_in_container", false);
    if (names.empty())
        return false;
    return all_of_names(names, [&](const std::string& name) {
        return (item.scene && object_seen(*item.scene, name, check_in_container)) == expected;
    });
}

bool object_state(Item& item)
{
    const std::string object_name = item.parameters.text("object_name", std::string());
    const std::string state_name = item.parameters.text("state_name", std::string());
    const bool expected = item.parameters.flag("equal_state", true);
    const auto object = item.scene ? find_renderable_object(*item.scene, object_name) : nullptr;
    return (object && object->state_name() == state_name) == expected;
}

bool objects_crossing_condition(Item& item)
{
    const std::string first_name = item.parameters.text("object_name_1", std::string());
    const std::string second_name = item.parameters.text("object_name_2", std::string());
    const bool expected = item.parameters.flag("crossing", true);
    bool outcome = false;
    if (item.scene) {
        const auto first = find_ordered_object(*item.scene, first_name);
        const auto second = find_ordered_object(*item.scene, second_name);
        outcome = first && second && objects_crossing(*first, *second, false);
    }
    return outcome == expected;
}

bool items_by_name_collected(Item& item)
{
    const std::string group = item.parameters.text("group", std::string());
    const int items_count = item.parameters.number("items_count", 0);
    const auto groups = item.scene ? item.scene->items_by_name_group_manager() : nullptr;
    if (!groups || !groups->tracks_group(group))
        return false;
    if (groups->group_collected(group))
        return true;
    return items_count != 0 && groups->collected_count(group) >= items_count;
}

bool blink_enabled(Item& item)
{
    const std::string blink_name = item.parameters.text("blink_name", std::string());
    const bool expected = item.parameters.flag("enabled", true);
    if (blink_name.empty() || !first_scene_object<BlinksSceneObjectFace>(item.scene))
        return true;
    const auto object = find_ordered_object(*item.scene, blink_name);
    const auto* material = dynamic_cast<const MaterialSceneObjectFace*>(object.get());
    const bool outcome = object && object->shown() && material && material->blink_attached();
    return outcome == expected;
}

bool skipable_block_entered(Item& item)
{
    const std::string block_name = item.parameters.text("block_name", std::string());
    const bool expected = item.parameters.flag("entered", true);
    if (block_name.empty())
        return true;
    return (item.scene && item.scene->skipable_blocks().has_block(block_name)) == expected;
}

bool lua_function(Item& item)
{
    const std::string name = item.parameters.text("name", std::string());
    if (name.empty())
        return true;
    const LuaConditionAnswer answer = call_lua_condition(name, item.game ? item.game->lua_wrapper() : nullptr);
    if (!answer.error.empty())
        conditions_log() << "lua_function of " << item.parameters.set_id() << " counts as false: " << answer.error
                         << std::endl;
    return answer.holds;
}

bool random(Item& item)
{
    float percent = item.parameters.fraction("percent", 0.25f);
    // A text that is no number counts as 0; infinities clamp like numbers.
    if (std::isnan(percent))
        percent = 0.0f;
    percent = std::clamp(percent, 0.0f, 1.0f);
    const auto threshold = static_cast<std::int32_t>(percent * 100.0f + 0.5f);
    return next_draw() % 100 < threshold;
}

bool hint_battery_full(Item& item)
{
    const bool expected = item.parameters.flag("full", true);
    const auto hint = item.game ? find_hint_game_object(*item.game) : nullptr;
    return hint && (hint->charge() >= 1.0f) == expected;
}

bool current_scene_condition(Item& item)
{
    const std::string scene_name = item.scene ? item.scene->name() : std::string();
    const std::string name = item.parameters.text("name", scene_name);
    const bool expected = item.parameters.flag("in_scene", true);
    if (item.registry)
        item.registry->set_scenes_selecter(item.parameters.set_id(), "name");
    return (item.scene && scene_name == name) == expected;
}

bool survey_mode(Item&) { return gui::is_survey_mode(); }
bool always(Item&) { return true; }
bool never(Item&) { return false; }

struct ConditionKind {
    const char* name;
    bool (*holds)(Item&);
};

// In the order of the editor's vocabulary.
constexpr std::array<ConditionKind, 27> condition_table = {{
    {"have_marks", have_marks},
    {"have_not_marks", have_not_marks},
    {"have_global_marks", have_global_marks},
    {"have_not_global_marks", have_not_global_marks},
    {"circle_taked", circle_taked},
    {"circle_base_taked", circle_base_taked},
    {"item_in_task", item_in_task},
    {"task_active", task_active},
    {"task_complete", task_complete},
    {"item_in_inventory", item_in_inventory},
    {"items_in_inventory_slot", items_in_inventory_slot},
    {"inventory_item_can_take", inventory_item_can_take},
    {"item_in_hand", item_in_hand},
    {"group_collected", group_collected},
    {"object_visible", object_visible},
    {"object_state", object_state},
    {"objects_crossing", objects_crossing_condition},
    {"items_by_name_collected", items_by_name_collected},
    {"blink_enabled", blink_enabled},
    {"skipable_block_entered", skipable_block_entered},
    {"lua_function", lua_function},
    {"random", random},
    {"hint_battery_full", hint_battery_full},
    {"current_scene", current_scene_condition},
    {"survey_mode", survey_mode},
    {"true", always},
    {"false", never},
}};

// The holder of one item's set: a fresh one for the triggers' sets in
// design mode (they are edited while the game runs), else the selecter's.
std::shared_ptr<talvo::properties::PropertyHolder> item_holder(const std::string& set_id, const std::string& prop_base,
                                                               const std::string& manager_id, bool design)
{
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    if (!selecter)
        return nullptr;
    if (design && prop_base.starts_with("triggers")) {
        talvo::properties::PropertyManager* manager = selecter->find_property_manager(manager_id);
        return manager ? std::make_shared<talvo::properties::PropertyHolder>(manager, set_id) : nullptr;
    }
    return selecter->holder(set_id, manager_id);
}

bool packet_conditions(const NamedProperties& packet, KelvaneSceneFace* scene, const char* list_key, const char* base_key)
{
    talvo::ProfileBlock block("action_active");
    std::string conditions;
    std::string prop_base;
    std::string manager_id;
    if (!packet.get_string(list_key, conditions) || !packet.get_string(base_key, prop_base) ||
        !packet.get_string("property_manager_id", manager_id))
        return true;
    return check_conditions(scene, conditions, prop_base, manager_id);
}

} // namespace

bool is_action_active(const NamedProperties& packet, KelvaneSceneFace* scene)
{
    return packet_conditions(packet, scene, "conditions", "conditions_prop_base");
}

bool is_action_marked_for_hint(const NamedProperties& packet, KelvaneSceneFace* scene)
{
    return packet_conditions(packet, scene, "marked_for_hint_conditions", "marked_for_hint_conditions_prop_base");
}

bool check_conditions(KelvaneSceneFace* scene, const std::string& conditions, const std::string& prop_base,
                      const std::string& property_manager_id)
{
    talvo::ProfileBlock block("action_active_");
    SelecterRegistryFace* registry = selecter_registry();
    if (registry)
        registry->set_conditions_selecter(prop_base, "conditions");
    std::vector<std::string> items;
    talvo::kiln::split_list(items, conditions);
    KelvaneGameFace* game = nullptr;
    if (scene && scene->game())
        game = dynamic_cast<KelvaneGameFace*>(scene->game());
    else
        game = app_game();
    if (items.empty())
        return true;
    const bool design = design_mode();
    for (const std::string& name : items) {
        std::string kind = name;
        talvo::kiln_game::strip_index_suffix(kind);
        const std::string set_id = prop_base + "/" + name;
        std::shared_ptr<talvo::properties::PropertyHolder> holder =
            item_holder(set_id, prop_base, property_manager_id, design);
        if (!holder)
            report_missing_manager(property_manager_id, set_id);
        Parameters parameters(std::move(holder), set_id);
        Item item{scene, game, registry, parameters};
        const auto found = std::find_if(condition_table.begin(), condition_table.end(),
                                        [&](const ConditionKind& entry) { return kind == entry.name; });
        if (found != condition_table.end() && !found->holds(item))
            return false;
    }
    return true;
}

const std::vector<std::string>& condition_kinds()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const ConditionKind& kind : condition_table)
            list.emplace_back(kind.name);
        return list;
    }();
    return names;
}

namespace conditions_testing {

RandomSource set_random_source(RandomSource source)
{
    std::lock_guard<std::mutex> guard(draw_lock());
    std::swap(random_source(), source);
    return source;
}

void forget_reported_managers()
{
    std::lock_guard<std::mutex> guard(reported_lock());
    reported_managers().clear();
}

} // namespace conditions_testing

} // namespace talvo::kiln_game::kv_engine
