/*
 * Runs a scene's list of objects to be found by name: it keeps the list filled, reacts to clicks
 * and packets, and sees each taken object out of the scene. A click hides the object and launches
 * an effect towards its panel slot; the end of the effect starts the slot's strike-out, and the
 * end of that calls finish_take, which queues the object and dispatches the take actions. The next
 * on_update removes the queued objects, then refills the list from the pushed queue and after that
 * at random. With no panel or slot to fly to, finish_take runs at once. Attaching must come first,
 * since it reads the settings, registers the listener and creates the panel and the effects
 * holder.
 */
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "framework/core/util/Random.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/PictureTests.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/renderables/TakeItemByNameRenderables.h"
#include "game/world/scene/SceneServices.h"
#include "game/world/services/ItemsByNameGroupManagerSceneObject.h"
#include "game/world/services/ItemsByNameLookups.h"
#include "game/world/services/NecessaryObjectByNameSlot.h"
#include "game/world/services/ObjectControllers.h"
#include "game/world/services/ServiceStreams.h"
#include "game/world/services/StatisticsEvents.h"
#include "game/world/services/TaskListTesting.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// One maker shared by all lists. A function-local static is built at first use, so it can be
// installed even while other files' statics are still being initialized.
NecessaryObjectsByNameSceneObject::PanelMaker& panel_maker()
{
    static NecessaryObjectsByNameSceneObject::PanelMaker maker;
    return maker;
}

task_list_testing::RandomSource& task_list_random_source()
{
    static task_list_testing::RandomSource source;
    return source;
}

task_list_testing::SoundPlayer& sound_player()
{
    static task_list_testing::SoundPlayer player;
    return player;
}

// "interface" and any unknown text both give the middle layer, 1, so a misspelt setting still
// yields a usable value.
int control_layer_of(const std::string& text)
{
    if (text == "below_interface")
        return 0;
    if (text == "above_interface")
        return 2;
    return 1;
}

[[noreturn]] void subscript_error() { throw std::out_of_range("invalid vector<T> subscript"); }

// A findable object, or none when the reference is empty or names an object
// of a class without a factory.
NecessaryObjectsByNameSceneObject::Item read_findable_item(talvo::io::IStream& stream)
{
    return service_io::read_object<ItemByNameSceneObjectFace>(stream);
}

// A map's count word, which has no long form, bounded by the bytes left.
std::uint32_t read_map_count(talvo::io::IStream& stream, std::uint32_t entry_bytes)
{
    const auto count = service_io::read<std::uint32_t>(stream);
    // entry_bytes must be the least an entry can occupy, or a good record would be refused. An
    // empty map needs no bytes and skips the test.
    if (count != 0 && logic::detail::room_for(stream, count, entry_bytes) < 0)
        service_io::check(stream);
    return count;
}

} // namespace

namespace task_list_testing {

// The previous source is handed back so that the caller can restore it afterwards; the sound
// player below works the same way.
RandomSource set_random_source(RandomSource source) { return std::exchange(task_list_random_source(), std::move(source)); }

SoundPlayer set_sound_player(SoundPlayer player) { return std::exchange(sound_player(), std::move(player)); }

} // namespace task_list_testing

// Falls back to the engine's generator while no source is installed. Negative numbers are fine:
// on_update converts the result to unsigned before it takes the remainder.
std::int32_t task_list_random_int()
{
    return task_list_random_source() ? task_list_random_source()() : Kiln::NextRandomInt();
}

NecessaryObjectsByNameSceneObject::PanelMaker NecessaryObjectsByNameSceneObject::set_panel_maker(PanelMaker maker)
{
    return std::exchange(panel_maker(), std::move(maker));
}

// Only a starting value: a record of version 1 or later and each mode switch replace it.
NecessaryObjectsByNameSceneObject::NecessaryObjectsByNameSceneObject()
    : panel_detached_(!read_enabled_interface_modes("item_by_name"))
{
}

// The completion lambdas capture this together with a weak pointer to alive_. The reset runs
// before any member is destroyed, so a completion fired while the panel or the effects go down
// already sees the pointer expired.
NecessaryObjectsByNameSceneObject::~NecessaryObjectsByNameSceneObject()
{
    // Completions still held by effects or slots find the list gone.
    alive_.reset();
}

// --- record ----------------------------------------------------------------------

void NecessaryObjectsByNameSceneObject::save(talvo::io::OStream& stream) const
{
    // The record version. load reads the task context, the stored contexts and the detached flag
    // only from version 1 on, and it relies on exactly this order of writes.
    stream.write_uint32(1);
    service_io::write_refs(stream, shown_items_);
    service_io::write_refs(stream, pushed_items_);
    service_io::write_refs(stream, taken_items_);
    stream.write_uint32(static_cast<std::uint32_t>(items_in_flight_.size()));
    // The flag is written but load drops its value and treats each restored flight as finished.
    for (const auto& [item, finished] : items_in_flight_) {
        talvo::io::write_shared_ref(stream, item);
        service_io::write_byte(stream, finished);
    }
    stream.write_value(list_size_);
    service_io::write_byte(stream, size_follows_default_);
    stream.write_string(current_context_);
    stream.write_uint32(static_cast<std::uint32_t>(stored_contexts_.size()));
    for (const auto& [name, state] : stored_contexts_) {
        stream.write_string(name);
        // Each stored context opens with a version word of its own, which load reads and ignores.
        stream.write_uint32(0);
        service_io::write_refs(stream, state.shown);
        service_io::write_refs(stream, state.pushed);
    }
    service_io::write_byte(stream, panel_detached_);
}

// Everything is read into locals and moved into the members at the end, so an exception in the
// middle of a damaged record leaves the list as it was.
void NecessaryObjectsByNameSceneObject::load(talvo::io::IStream& stream)
{
    const auto version = service_io::read<std::uint32_t>(stream);
    auto shown = service_io::read_items<std::vector<Item>>(stream, read_findable_item);
    auto pushed = service_io::read_items<std::list<Item>>(stream, read_findable_item);
    auto taken = service_io::read_items<std::list<Item>>(stream, read_findable_item);
    ObjectsInFlight<Item> in_flight;
    for (std::uint32_t n = read_map_count(stream, logic::detail::min_shared_ref_bytes + 1); n > 0; --n) {
        Item item = read_findable_item(stream);
        // Read only to keep the stream in step; the value is not used.
        service_io::read_byte(stream);
        // Their effects are not restored: each finishes after the load.
        if (item)
            in_flight[std::move(item)] = true;
    }
    const auto list_size = service_io::read<std::int32_t>(stream);
    const bool follows_default = service_io::read_byte(stream);
    // A version 0 record has none of these three: the current context and the panel flag then stay
    // as they are, and the stored contexts end up empty.
    std::string context = current_context_;
    std::map<std::string, TaskContextState> stored;
    bool detached = panel_detached_;
    if (version >= 1) {
        context = service_io::read_string(stream);
        // Key, version word and two counts at the least.
        for (std::uint32_t n = read_map_count(stream, 16); n > 0; --n) {
            std::string name = service_io::read_string(stream);
            service_io::read<std::uint32_t>(stream);
            TaskContextState state;
            state.shown = service_io::read_items<std::vector<Item>>(stream, read_findable_item);
            state.pushed = service_io::read_items<std::list<Item>>(stream, read_findable_item);
            stored[std::move(name)] = std::move(state);
        }
        detached = service_io::read_byte(stream);
    }
    shown_items_ = std::move(shown);
    pushed_items_ = std::move(pushed);
    taken_items_ = std::move(taken);
    items_in_flight_ = std::move(in_flight);
    list_size_ = list_size;
    size_follows_default_ = follows_default;
    current_context_ = std::move(context);
    stored_contexts_ = std::move(stored);
    panel_detached_ = detached;
    // Strike-outs are not saved. Their objects are still in flight in the record, so they come
    // back as finished flights and on_update takes them.
    striking_.clear();
    // Lets the completion action go out again if a removal after the load leaves nothing to find.
    completion_sent_ = false;
    // Makes the first on_update after a load leave the restored flights alone; the second one
    // finishes them.
    just_loaded_ = true;
}

// --- queries ---------------------------------------------------------------------

std::string NecessaryObjectsByNameSceneObject::task_object_name(std::size_t index) const
{
    return item_name(*entry_at(index));
}

// True from the start of a strike-out until the on_update that removes the object. An effect that
// is still flying does not count.
bool NecessaryObjectsByNameSceneObject::busy() const { return !taken_items_.empty() || !striking_.empty(); }

std::size_t NecessaryObjectsByNameSceneObject::panel_entries_count() const { return panel_ ? panel_->slot_count() : 0; }

// Compares where each slot is with where it is heading, so it is false while slots are still
// moving up or a slot is missing. Without a panel there is nothing to compare and the answer is
// true.
bool NecessaryObjectsByNameSceneObject::entries_in_place() const
{
    const std::uint32_t count = panel_ ? panel_->slot_count() : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::shared_ptr<NecessaryObjectByNameSlot> slot = panel_->slot(i);
        const SlotTarget target = panel_->slot_target(i);
        if (!slot || slot->position() != math::Point2<int>{target.x, target.y})
            return false;
    }
    return true;
}

// Throws std::out_of_range for an index past the end, and task_object_name relies on that for its
// own argument.
const NecessaryObjectsByNameSceneObject::Item& NecessaryObjectsByNameSceneObject::entry_at(std::size_t index) const
{
    if (index >= shown_items_.size())
        subscript_error();
    return shown_items_[index];
}

// The entry that stands for an object: the object itself, or a listed multi item that has it as a
// part. The whole list is searched for the object first, so its own entry wins over a multi item
// containing it. Empty when neither is listed.
NecessaryObjectsByNameSceneObject::Item
NecessaryObjectsByNameSceneObject::find_listed_entry(const logic::BaseSceneObject* object) const
{
    for (const Item& entry : shown_items_)
        if (entry.get() == object)
            return entry;
    for (const Item& entry : shown_items_) {
        const auto* multi = dynamic_cast<const MultiItemByNameSceneObjectFace*>(entry.get());
        if (!multi)
            continue;
        // Parts are weak references. An expired one locks to null and is skipped, so it cannot
        // match a null object.
        for (const auto& part : multi->parts())
            if (const auto locked = part.lock(); locked && locked.get() == object)
                return entry;
    }
    return {};
}

// An object is in taken_items_ between finish_take and the removal at the next on_update.
bool NecessaryObjectsByNameSceneObject::is_being_removed(const logic::BaseSceneObject* object) const
{
    return std::any_of(taken_items_.begin(), taken_items_.end(),
                       [object](const Item& item) { return item.get() == object; });
}

// Covers the flight and the strike-out after it, as the entry is erased only when the take is
// finished.
bool NecessaryObjectsByNameSceneObject::is_in_flight(const logic::BaseSceneObject* object) const
{
    return std::any_of(items_in_flight_.begin(), items_in_flight_.end(),
                       [object](const auto& entry) { return entry.first.get() == object; });
}

bool NecessaryObjectsByNameSceneObject::is_shown(const logic::BaseSceneObject* object) const
{
    return std::any_of(shown_items_.begin(), shown_items_.end(),
                       [object](const Item& item) { return item.get() == object; });
}

// The cast turns a negative size into a huge one: -1 becomes 4294967295, so any real list counts
// as having room.
bool NecessaryObjectsByNameSceneObject::below_list_size(std::size_t count) const
{
    return count < static_cast<std::uint32_t>(list_size_);
}

// --- attach and detach -----------------------------------------------------------

void NecessaryObjectsByNameSceneObject::on_game_attached()
{
    const std::string common_id = talvo::kiln::common_property_manager_id;
    if (design_mode())
        talvo::kiln::KilnPropertyHolder(common_params_path(), common_id).get_int("task_list_size", 12);
    const std::string scene_name = scene() ? scene()->name() : std::string();
    scene_properties_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(scene_params_path(scene_name), scene_name);
    talvo::kiln::set_prop_base(*scene_properties_, common_params_path(), common_id);
    // The updater writes to default_list_size_ alone. list_size_ picks the value up at the next
    // attach or from a "task_list_size" packet with a negative size.
    default_list_size_ = static_cast<std::uint32_t>(scene_properties_->get_int(
        "task_list_size", static_cast<int>(default_list_size_), properties::make_uint_value_updater(&default_list_size_)));

    gui_properties_ = std::make_shared<talvo::kiln::KilnPropertyHolder>("root/gui/items_by_name", common_id);
    // A later change of the layer is only stored here; it takes effect the next time
    // attach_control runs.
    control_layer_ = control_layer_of(gui_properties_->get_string(
        "control_layer", "interface", properties::make_string_property_value_updater([this](const std::string& text) {
            control_layer_ = control_layer_of(text);
        })));
    if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance())
        registry->set(gui_properties_->id(), "control_layer",
                      properties::make_strings_selecter("below_interface; interface; above_interface", false, false, false));
    deep_level_ = gui_properties_->get_int("deep_level", 1, properties::make_int_value_updater(&deep_level_));

    // A size fixed by a packet or a loaded record survives the attach: with a default of 12, a
    // list set to 6 stays at 6.
    if (size_follows_default_)
        list_size_ = static_cast<std::int32_t>(default_list_size_);

    ActionDispatcher& dispatcher = logic::scene_object_dispatcher(*this);
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&dispatcher);
    const auto listener = [this](const logic::BaseAction& action) { on_action(action); };
    registrator_->add(actions::click_takeable_object, listener);
    registrator_->add(actions::cheat_start_next_scene, listener);
    registrator_->add(actions::make_app_window, listener);
    registrator_->add(actions::custom_action, listener);
    registrator_->add(actions::item_by_name_change_title, listener);
    added_renderables_ = std::make_shared<AddedRenderables>(&dispatcher);
    // Comes last because attaching the panel uses control_layer_ and deep_level_, which were read
    // above.
    recreate_control();
}

// The effects go before the panel, because their completions look up slots in it. The effects
// member is emptied before the removal, so a take started by one of those completions finds no
// holder and finishes at once instead of adding a new effect.
void NecessaryObjectsByNameSceneObject::on_game_detached()
{
    gui_properties_.reset();
    scene_properties_.reset();
    // Removing the effects runs their completions at once.
    if (auto effects = std::exchange(added_renderables_, nullptr))
        effects->remove_all();
    panel_.reset();
    registrator_.reset();
}

// A panel is made even while the interface mode hides it; it is then left unattached until
// switch_interface_mode attaches it.
void NecessaryObjectsByNameSceneObject::recreate_control()
{
    panel_.reset();
    panel_ = create_control();
    if (panel_ && !panel_detached_ && scene() && scene()->game())
        attach_control(logic::game_dispatcher(*scene()->game()), *panel_);
    on_control_created();
}

// The maker must be installed before a game is attached, since on_game_attached gets here through
// recreate_control.
std::shared_ptr<NecessaryObjectsByNameControlFace> NecessaryObjectsByNameSceneObject::create_control()
{
    if (!panel_maker())
        not_installed("NecessaryObjectsByNameControl");
    return panel_maker()(*this);
}

void NecessaryObjectsByNameSceneObject::attach_control(ActionDispatcher& dispatcher,
                                                       NecessaryObjectsByNameControlFace& panel)
{
    dispatcher.dispatch(logic::AttachControlAction(panel.control(), control_layer_, deep_level_));
}

// Does nothing without a panel, so callers need not test for one.
void NecessaryObjectsByNameSceneObject::mark_panel_dirty()
{
    if (panel_)
        panel_->invalidate();
}

// Does nothing here. on_update calls it before the erase, while the index still names the leaving
// entry.
void NecessaryObjectsByNameSceneObject::on_entry_removed(std::size_t) {}

// --- update ----------------------------------------------------------------------

void NecessaryObjectsByNameSceneObject::on_update(float elapsed)
{
    // May be null. Taken objects then still leave the list, but nothing is removed from a scene
    // and no random refill takes place.
    logic::BaseScene* owner = scene();
    bool changed = false;
    if (!taken_items_.empty()) {
        // Objects taken by the hooks below wait for the next update.
        const std::list<Item> taken = std::exchange(taken_items_, {});
        // The local list holds shared pointers, so each object stays alive through remove_object,
        // which gets only a raw pointer.
        for (const Item& object : taken) {
            // Every entry of the object leaves, not only the first.
            for (std::size_t i = shown_items_.size(); i-- > 0;) {
                if (shown_items_[i] != object)
                    continue;
                on_entry_removed(i);
                // Since the loop runs from the last index down, the erase shifts only entries
                // already visited. With A, B, A listed and A taken, index 2 goes first, then index
                // 0.
                shown_items_.erase(shown_items_.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            }
            if (owner)
                owner->remove_object(object.get());
        }
        // Tested only after a removal, so a scene that never had such objects does not report
        // completion from here.
        if (owner && !items_by_name_remaining(*owner)) {
            if (!completion_sent_) {
                // Set before the dispatch, so a listener that leads back here does not cause a
                // second one. The flag is cleared again once a removal finds objects remaining.
                completion_sent_ = true;
                logic::scene_object_dispatcher(*this).dispatch(logic::BaseAction(actions::necessary_objects_by_name_taked));
            }
        } else {
            completion_sent_ = false;
        }
    }

    // Pushed objects come before random ones and in the order they were pushed. They do not pass
    // through is_eligible, so groups, marks, context and dependencies do not hold them back.
    while (below_list_size(shown_items_.size()) && !pushed_items_.empty()) {
        shown_items_.push_back(pushed_items_.front());
        pushed_items_.pop_front();
        changed = true;
    }

    if (below_list_size(shown_items_.size())) {
        if (owner) {
            // Either may be absent from the scene; is_eligible then leaves out the tests that need
            // it.
            const auto marks = find_scene_object_of<KeyHolderSceneObjectFace>(*owner);
            const auto groups = find_items_by_name_group_manager(*owner);
            std::vector<Item> candidates = collect_findable_objects(*owner);
            std::size_t n = candidates.size();
            // Draws without repetition: n shrinks with every draw, so the loop ends after at most
            // one try per candidate even if none of them is eligible.
            while (n > 0 && below_list_size(shown_items_.size())) {
                // The cast to unsigned keeps the index within 0 to n - 1 for negative numbers too.
                // With 5 candidates a draw of 7 picks index 2; the last candidate is then copied
                // over it and the next draw is taken modulo 4.
                const std::size_t i = static_cast<std::uint32_t>(task_list_random_int()) % n;
                // is_eligible counts the entries already in shown_items_, including those added
                // earlier in this loop, so one refill cannot exceed a group's need.
                if (!is_shown(candidates[i].get()) && is_eligible(candidates[i], marks.get(), groups.get()))
                    shown_items_.push_back(candidates[i]);
                candidates[i] = candidates[n - 1];
                --n;
            }
        }
        mark_panel_dirty();
    } else if (shown_items_.size() > static_cast<std::uint32_t>(list_size_)) {
        // The surplus is cut from the end. Those objects stay in the scene and may be drawn again
        // later.
        shown_items_.resize(static_cast<std::uint32_t>(list_size_));
        mark_panel_dirty();
    } else if (changed) {
        mark_panel_dirty();
    }

    if (panel_)
        panel_->update_slots(elapsed);

    if (!just_loaded_) {
        // Collected first because the loop after it erases from the map, and finish_take
        // dispatches actions whose listeners may change it too. Only load sets the flag to true;
        // flights started by a click wait for their completion instead.
        std::vector<Item> finished;
        for (const auto& [item, done] : items_in_flight_)
            if (done)
                finished.push_back(item);
        for (const Item& item : finished) {
            items_in_flight_.erase(item);
            finish_take(item);
        }
    }
    // Cleared after the test above, so exactly one update is skipped after a load.
    just_loaded_ = false;
    if (added_renderables_)
        added_renderables_->purge_removed();
}

// Decides whether the random refill may list a candidate. Every test has to pass; those on groups
// and marks apply only when the scene has the matching object.
bool NecessaryObjectsByNameSceneObject::is_eligible(const Item& candidate, const KeyHolderSceneObjectFace* marks,
                                                    const ItemsByNameGroupManagerSceneObject* groups) const
{
    const auto* task = dynamic_cast<const ItemByNameTaskFace*>(candidate.get());
    if (!task || !task->takeable())
        return false;
    if (item_task_context(*candidate) != current_context_)
        return false;
    if (groups) {
        const auto* grouped = dynamic_cast<const ItemByNameGroupFace*>(candidate.get());
        const std::string group = grouped ? grouped->group() : std::string();
        if (!groups->group_enabled(group) || groups->group_collected(group))
            return false;
        // Widened before the subtraction, so collecting more than needed gives a negative number
        // instead of wrapping round; the comparison with listed then refuses the candidate.
        const std::int64_t remaining =
            std::int64_t{groups->needed_count(group)} - std::int64_t{groups->collected_count(group)};
        if (remaining == 0)
            return false;
        // Entries already listed use up the group's need. With 5 needed and 3 collected, 2 remain:
        // a candidate passes with one of its group listed and fails with two.
        const auto listed = std::count_if(shown_items_.begin(), shown_items_.end(), [&group](const Item& item) {
            const auto* other = dynamic_cast<const ItemByNameGroupFace*>(item.get());
            return other && other->group() == group;
        });
        if (listed >= remaining)
            return false;
    }
    if (marks) {
        // Every required mark must be present, and below none of the excluded ones may be.
        for (const std::string& mark : task->have_marks())
            if (!marks->have_mark(mark))
                return false;
        for (const std::string& mark : task->not_have_marks())
            if (marks->have_mark(mark))
                return false;
    }
    // An object waits for the ones it depends on: as long as one of the named objects can still be
    // found in the scene, it is not listed.
    if (const auto* item = dynamic_cast<const ItemByNameSceneObjectFace*>(candidate.get()); item && scene()) {
        for (const std::string& name : item->dependencies())
            if (find_takeable_object(*scene(), name))
                return false;
    }
    return true;
}

// --- actions ---------------------------------------------------------------------

void NecessaryObjectsByNameSceneObject::on_action(const logic::BaseAction& action)
{
    // The key alone justifies the static_casts below, so whoever dispatches one of these actions
    // must use the type its branch expects.
    const logic::ActionKey key = action.key();
    if (key == actions::click_takeable_object) {
        const auto& clicked = static_cast<const logic::ObjectAction&>(action);
        // The cast gives an empty pointer for anything that is not a scene object, and on_click
        // ignores that.
        on_click(std::dynamic_pointer_cast<logic::BaseSceneObject>(clicked.object));
    } else if (key == actions::cheat_start_next_scene) {
        // Reports completion without touching the list or completion_sent_.
        logic::scene_object_dispatcher(*this).dispatch(logic::BaseAction(actions::necessary_objects_by_name_taked));
    } else if (key == actions::make_app_window) {
        // Rebuilds an existing panel only. Effects in flight carry on, as they look up their slot
        // afresh when they end.
        if (panel_)
            recreate_control();
    } else if (key == actions::custom_action) {
        on_custom_action(static_cast<const ActionPacket&>(action).packet);
    } else if (key == actions::item_by_name_change_title) {
        if (panel_)
            panel_->refresh_title(static_cast<const logic::TextAction&>(action).text);
    }
}

// Clicks on unlisted objects, or on objects not found by name, are ignored. For a part of a listed
// multi item, the part is what gets taken, while the flight goes to the slot of the whole entry.
void NecessaryObjectsByNameSceneObject::on_click(const Item& object)
{
    if (!object || !dynamic_cast<const ItemByNameSceneObjectFace*>(object.get()))
        return;
    // A second click (or take) during the take would take it twice.
    if (is_in_flight(object.get()) || is_being_removed(object.get()))
        return;
    const Item entry = find_listed_entry(object.get());
    if (!entry)
        return;
    // They differ only when the click hit a part of a multi item.
    if (entry != object)
        if (auto* task = dynamic_cast<ItemByNameTaskFace*>(object.get()))
            task->set_takeable(true);
    take_item_by_name(object, panel_ ? panel_->slot_index(entry.get()) : NecessaryObjectsByNameControlFace::no_slot);
    send_statistics_event("take_item_by_name&name=" + statistics_name(item_name(*object)));
}

// Starts the take. A slot index out of range, no_slot included, is allowed and skips the flight.
void NecessaryObjectsByNameSceneObject::take_item_by_name(const Item& object, std::uint32_t slot_index)
{
    if (auto* target = dynamic_cast<RenderableSceneObjectTarget*>(object.get()))
        target->hide();
    play_take_sound();
    // Without a slot there is no place to fly to: the take finishes now.
    if (!panel_ || !added_renderables_ || slot_index >= panel_->slot_count()) {
        // Each path to finish_take clears the flight entry first, so a completion arriving later
        // finds nothing to finish.
        items_in_flight_.erase(object);
        finish_take(object);
        return;
    }
    const Kiln::IntPoint panel_position = panel_->absolute_position();
    const SlotTarget target = panel_->slot_target(slot_index);
    // Slot targets are relative to the panel: with the panel at (100, 500) and a target of (40,
    // 10), the object flies to (140, 510). The target is where the slot will come to rest, not
    // where it is now.
    const Kiln::IntPoint target_position{panel_position.x + target.x, panel_position.y + target.y};
    const std::shared_ptr<TakeItemByNameRenderable> effect =
        create_take_renderable(object, target_position, panel_->slot_size(slot_index));
    std::weak_ptr<bool> alive = alive_;
    // The lambda holds the object by shared pointer, so it lives as long as the effect does.
    effect->set_on_finish([this, alive, object] {
        if (!alive.expired())
            on_take_renderable_finished(object);
    });
    // Entered before the effect is added, because a completion without an entry here is ignored.
    // False means the take waits for that completion and on_update leaves it alone.
    items_in_flight_[object] = false;
    added_renderables_->add(effect, 1, 0, std::string());
}

// Second stage of the take: the effect has arrived and the slot is struck out.
void NecessaryObjectsByNameSceneObject::on_take_renderable_finished(const Item& object)
{
    // Taken meanwhile by another way.
    if (items_in_flight_.count(object) == 0)
        return;
    // Looked up again rather than remembered, since the list or the panel may have changed during
    // the flight.
    const std::uint32_t index = panel_ ? panel_->slot_index(object.get()) : NecessaryObjectsByNameControlFace::no_slot;
    if (!panel_ || index >= panel_->slot_count()) {
        items_in_flight_.erase(object);
        finish_take(object);
        return;
    }
    const std::shared_ptr<NecessaryObjectByNameSlot> slot = panel_->slot(index);
    // Keeps busy() true until the strike-out ends. The raw pointer stays valid as a key because
    // the lambda below holds the object.
    striking_.insert(object.get());
    std::weak_ptr<bool> alive = alive_;
    slot->strike_out([this, alive, object] {
        if (alive.expired())
            return;
        striking_.erase(object.get());
        // The erase returns 0 when an instant take has finished the object during the strike-out;
        // it is then not taken a second time.
        if (items_in_flight_.erase(object) != 0)
            finish_take(object);
    });
}

// The common end of every take. The object stays in the list until the next on_update, and until
// then a repeated call for it returns at once.
void NecessaryObjectsByNameSceneObject::finish_take(const Item& object)
{
    if (is_being_removed(object.get()))
        return;
    // Queued before the dispatches, so a listener that takes the same object again is stopped by
    // the test above. Without a scene the object is queued but no action goes out.
    taken_items_.push_back(object);
    if (!scene())
        return;
    ActionDispatcher& dispatcher = logic::scene_object_dispatcher(*this);
    dispatcher.dispatch(logic::ObjectAction(actions::take_object, object));
    dispatcher.dispatch(logic::ObjectAction(actions::take_object_by_name, object));
}

// An installed player replaces the engine's sound entirely.
void NecessaryObjectsByNameSceneObject::play_take_sound()
{
    if (sound_player())
        sound_player()("take_item_by_name");
    else
        play_sound_variant("take_item_by_name");
}

// Builds the effect from the object's current picture and position. Without a renderable the
// picture is empty and the size zero; without the renderable interface the start stays at (0, 0)
// as well.
std::shared_ptr<TakeItemByNameRenderable>
NecessaryObjectsByNameSceneObject::create_take_renderable(const Item& object, const Kiln::IntPoint& target_position,
                                                          const IntSize& target_size)
{
    const auto* renderable_object = dynamic_cast<const RenderableSceneObjectFace*>(object.get());
    std::shared_ptr<Kiln::Image> picture;
    Kiln::IntPoint start{};
    IntSize object_size{};
    if (renderable_object) {
        start = renderable_object->rounded_position();
        if (const auto renderable = renderable_object->renderable()) {
            picture = object_renderable_image(renderable.get());
            object_size = renderable->dimensions();
        }
    }
    const math::Point2<std::int32_t> wide = talvo::kiln::wide_screen_offset();
    return std::make_shared<TakeObjectRenderable>(
        picture, start, flight_target(target_position, target_size, object_size, Kiln::IntPoint{wide.x, wide.y}), 0);
}

void NecessaryObjectsByNameSceneObject::on_custom_action(const NamedProperties& packet)
{
    const std::string& kind = packet.name();
    if (kind == "take_object") {
        std::string names;
        bool instantly = false;
        // Both properties must be read, so a packet lacking "instantly" takes nothing.
        if (packet.get_string("name", names) && packet.get_bool("instantly", instantly))
            take_objects(names, instantly);
    } else if (kind == "task_list_size") {
        std::string text;
        // Used when the packet has no "size". Otherwise only the first number counts: "6" fixes
        // the list at 6, "-1" returns it to the default, and a text without numbers gives 0, which
        // empties the list at the next update.
        int size = 4;
        if (packet.get_string("size", text)) {
            const std::vector<int> numbers = talvo::kiln::parse_ints(text);
            size = numbers.empty() ? 0 : numbers.front();
        }
        if (size < 0) {
            size_follows_default_ = true;
            list_size_ = static_cast<std::int32_t>(default_list_size_);
        } else {
            size_follows_default_ = false;
            list_size_ = size;
        }
    } else if (kind == "push_item_in_task") {
        std::string names;
        packet.get_string("name", names);
        push_items(names);
    } else if (kind == "clear_task_list") {
        // Clears the visible entries only. The pushed queue stays and is the first source of the
        // next refill.
        shown_items_.clear();
    } else if (kind == "switch_interface_mode") {
        std::string modes;
        packet.get_string("mode", modes);
        switch_interface_mode(modes);
    } else if (kind == "set_task_context") {
        std::string name;
        packet.get_string("name", name);
        if (name != current_context_)
            set_task_context(name);
    }
}

// Takes the named objects. Unlisted ones, or all of them when instantly is set, skip the flight
// and are queued for removal at once; names not found are passed over.
void NecessaryObjectsByNameSceneObject::take_objects(const std::string& text, bool instantly)
{
    if (!scene())
        return;
    std::vector<std::string> names;
    talvo::kiln::split_list(names, text);
    for (const std::string& name : names) {
        const Item object = find_findable_object(*scene(), name);
        if (!object)
            continue;
        if (!is_shown(object.get()) || instantly) {
            // Its running effect, if any, then finds nothing to finish.
            items_in_flight_.erase(object);
            finish_take(object);
        } else if (scene()->game()) {
            // A listed object goes the way of a player's click, with flight and strike-out.
            // Without a game nothing is sent and the object stays.
            logic::game_dispatcher(*scene()->game()).dispatch(make_click_takeable_object_action(object));
        }
    }
}

// Queues the named objects for the next free places. In a full list of 4 a pushed object waits
// until an entry leaves.
void NecessaryObjectsByNameSceneObject::push_items(const std::string& text)
{
    if (!scene())
        return;
    std::vector<std::string> names;
    talvo::kiln::split_list(names, text);
    for (const std::string& name : names) {
        const Item object = find_findable_object(*scene(), name);
        // An object that was not found is null and the cast keeps it null, so the test below
        // covers both a missing object and one of another kind.
        const auto* task = dynamic_cast<const ItemByNameTaskFace*>(object.get());
        if (!task || !task->takeable() || is_shown(object.get()))
            continue;
        // Pushed twice, it would be listed twice.
        if (std::find(pushed_items_.begin(), pushed_items_.end(), object) != pushed_items_.end())
            continue;
        pushed_items_.push_back(object);
    }
}

// The text names the modes to be on, so leaving out "item_by_name" switches the panel off. Without
// a panel the call has no effect, not even on the flag.
void NecessaryObjectsByNameSceneObject::switch_interface_mode(const std::string& text)
{
    if (!panel_)
        return;
    std::set<std::string> modes;
    split_into_set(modes, text);
    if (modes.count("item_by_name") != 0) {
        if (panel_detached_) {
            // Has the panel refreshed as it returns, since the list may have changed while it was
            // detached.
            mark_panel_dirty();
            if (scene() && scene()->game())
                attach_control(logic::game_dispatcher(*scene()->game()), *panel_);
            panel_detached_ = false;
        }
    } else if (!panel_detached_) {
        // The panel is kept, only detached, so running takes still find their slots.
        panel_->detach();
        panel_detached_ = true;
    }
}

// Stores the list and queue under the old context's name, then brings in those of the new one.
// Flights, taken objects and the list size are shared by all contexts and are not swapped.
void NecessaryObjectsByNameSceneObject::set_task_context(const std::string& name)
{
    stored_contexts_[current_context_] = TaskContextState{shown_items_, pushed_items_};
    current_context_ = name;
    if (const auto found = stored_contexts_.find(name); found != stored_contexts_.end()) {
        // Moved out and the stored entry erased, so the active context lives in the members alone.
        shown_items_ = std::move(found->second.shown);
        pushed_items_ = std::move(found->second.pushed);
        stored_contexts_.erase(found);
    } else {
        // A context seen for the first time starts empty, and the next on_update fills it with
        // objects of that context.
        shown_items_.clear();
        pushed_items_.clear();
    }
    mark_panel_dirty();
}

} // namespace talvo::kiln_game::kv_engine
