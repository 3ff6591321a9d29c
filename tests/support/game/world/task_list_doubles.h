/*
 * Runs the find-by-name list in a live scene while the test scripts its draws and captures what it
 * emits. TaskSceneOf installs its hooks over the live scene; a test then adds findable objects,
 * attaches the list and sends packets or clicks through the session's dispatcher. The list gets
 * its panel from make_panel(), and that panel reads the list's entries back to build slots, once
 * an update follows an invalidate. Sounds, announcements, effects and statistics gather in the
 * fixture's members until the test reads them.
 */
#pragma once
// What the find-by-name list's tests share: a findable object with every
// face the list reads, a panel that lays one plain slot per shown entry,
// and a live scene with the list, scripted draws, recorded sounds,
// statistics, effects and announcements.

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/EditorFaces.h"
#include "game/world/renderables/TakeItemByNameRenderables.h"
#include "game/world/scene/SceneServices.h"
#include "game/world/services/Ambrith3NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/ItemsByNameGroupManagerSceneObject.h"
#include "game/world/services/ItemsByNameLookups.h"
#include "game/world/services/KeyHolderSceneObject.h"
#include "game/world/services/NecessaryObjectByNameSlot.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/TaskListTesting.h"
#include "support/game/world/service_doubles.h"

namespace tasktest {

using namespace servicetest;
namespace actions = talvo::kiln_game::actions;
using Lines = std::vector<std::string>;

// The members that Target also has answer from Target's own fields rather than from copies, so a
// change made through a Target setter is seen here too. The remaining fields are public and are
// set directly by tests to shape groups, dependencies and marks.
class Findable : public Target,
                 public kv::TakeableSceneObjectFace,
                 public kv::ItemByNameSceneObjectFace,
                 public kv::ItemByNameGroupFace,
                 public kv::TaskContextFace,
                 public kv::ItemByNameTaskFace {
public:
    Findable() = default;
    // Inside the initialiser's parentheses the name context means the parameter, outside them the
    // field. Target's default applies, so a findable object made this way has a picture.
    explicit Findable(std::string name, std::string context = "") : Target(std::move(name)), context(std::move(context)) {}

    void save(talvo::io::OStream& s) const override { s.write_string(object_name); }
    const std::string& name() const override { return object_name; }
    std::int32_t deep_level() const override { return 0; }
    int render_layer() const override { return 0; }
    bool visible() const override { return is_visible; }
    bool shown() const override { return Target::shown(); }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return picture; }
    Kiln::IntPoint rounded_position() const override { return Target::rounded_position(); }
    const std::string& state_name() const override { return object_name; }
    const std::vector<std::string>& dependencies() const override { return depends_on; }
    const std::string& group() const override { return group_name; }
    void set_group(const std::string& g) override { group_name = g; }
    const std::string& task_context() const override { return context; }
    bool takeable() const override { return can_take; }
    void set_takeable(bool t) override { can_take = t; }
    const std::set<std::string>& have_marks() const override { return with_marks; }
    const std::set<std::string>& not_have_marks() const override { return without_marks; }
    // Each char is widened on its own, which is right for ASCII names only. The added mark keeps
    // title and name apart: "lamp" has the title "lamp!", so a test can tell which of them was
    // used.
    std::wstring task_title() const override { return std::wstring(object_name.begin(), object_name.end()) + L"!"; }

    std::string context;
    std::string group_name = "default";
    std::vector<std::string> depends_on;
    std::set<std::string> with_marks;
    std::set<std::string> without_marks;
    bool can_take = true;
};

// The string is the persistent name of the type; saved data that contains it depends on its exact
// spelling.
inline const talvo::PersistentClass<Findable> findable_factory("class task_list_test::Findable");

// A findable entry of several parts.
class MultiFindable : public Findable, public kv::MultiItemByNameSceneObjectFace {
public:
    using Findable::Findable;
    // The pointers are weak, so the list of parts doesn't keep them alive. Something else, such as
    // the scene, must own each part, and a part that is gone stays in the list as an expired
    // pointer.
    std::vector<std::weak_ptr<logic::BaseSceneObject>> parts() const override { return part_list; }
    std::vector<std::weak_ptr<logic::BaseSceneObject>> part_list;
};

// A slot that keeps its completion until the test runs it.
class HeldSlot : public kv::NecessaryObjectByNameSlot {
public:
    using NecessaryObjectByNameSlot::NecessaryObjectByNameSlot;
    // Nothing is struck out and the completion isn't called, so the list stays in the middle of
    // the strike until the test calls held. A second strike on the same slot replaces the kept
    // completion.
    void strike_out(std::function<void()> on_done) override { held = std::move(on_done); }
    std::function<void()> held;
};

// One slot per shown entry, rebuilt at the update after invalidate; slot i
// sits at (10 + 100 i, 5), 80 x 20, in a panel at (500, 600).
class Panel : public kv::NecessaryObjectsByNameControlFace {
public:
    explicit Panel(kv::NecessaryObjectsByNameSceneObject& list) : list_(list) {}
    talvo::kiln::Control* control() override { return nullptr; }
    // Marks the panel and leaves the slots alone, so until the next update they still show the old
    // entries. Two calls before one update count as two invalidations but cause one rebuild.
    void invalidate() override
    {
        dirty = true;
        ++invalidations;
    }
    void update_slots(float) override
    {
        if (!dirty)
            return;
        // A rebuild makes new slot objects even for entries that stay. A test that holds a slot
        // from before the update holds one the panel no longer uses.
        dirty = false;
        slots.clear();
        for (std::size_t i = 0; i < list_.entries_count(); ++i) {
            // Read at each rebuild, so changing the flag affects slots from the next rebuild on
            // and not those already there.
            if (hold_strikes)
                slots.push_back(std::make_shared<HeldSlot>(list_.entry_at(i)));
            else
                slots.push_back(std::make_shared<kv::NecessaryObjectByNameSlot>(list_.entry_at(i)));
        }
    }
    std::uint32_t slot_index(const logic::BaseSceneObject* entry) const override
    {
        // Compares addresses, and the first match wins. A slot whose object has gone locks to
        // null, so a null entry matches such a slot; with no match the result is no_slot.
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i]->object().lock().get() == entry)
                return static_cast<std::uint32_t>(i);
        return no_slot;
    }
    std::uint32_t slot_count() const override { return static_cast<std::uint32_t>(slots.size()); }
    // An index past the end throws std::out_of_range instead of reading beyond the vector.
    std::shared_ptr<kv::NecessaryObjectByNameSlot> slot(std::uint32_t i) const override { return slots.at(i); }
    // Computed from the index alone, whether or not that slot exists: slot 0 gives (10, 5) and
    // slot 2 gives (210, 5).
    kv::SlotTarget slot_target(std::uint32_t i) const override { return {10 + 100 * static_cast<int>(i), 5}; }
    kv::IntSize slot_size(std::uint32_t) const override { return {80, 20}; }
    void refresh_title(const std::string& name) override { titles.push_back(name); }
    Kiln::IntPoint absolute_position() const override { return {500, 600}; }
    void detach() override { ++detaches; }

    std::vector<std::shared_ptr<kv::NecessaryObjectByNameSlot>> slots;
    bool dirty = false;
    bool hold_strikes = false;
    int invalidations = 0;
    int detaches = 0;
    Lines titles;

private:
    kv::NecessaryObjectsByNameSceneObject& list_;
};

// A live scene with the list's hooks installed.
template <class Game>
class TaskSceneOf : public LiveSceneOf<Game> {
protected:
    using Base = LiveSceneOf<Game>;
    using Base::scene;
    using Base::session;

    void SetUp() override
    {
        // The base goes first, as the listeners below need the session's dispatcher with the game
        // attached. The hooks capture this fixture and must be taken out again before it is
        // destroyed.
        Base::SetUp();
        previous_maker_ =
            kv::NecessaryObjectsByNameSceneObject::set_panel_maker([this](auto& list) { return make_panel(list); });
        previous_grid_maker_ = kv::Ambrith3NecessaryObjectsByNameSceneObject::set_grid_panel_maker(
            [this](auto& list) { return make_panel(list); });
        // Takes the scripted draws from the front and gives 0 once they run out: with 2 and 1
        // queued, three calls give 2, 1 and 0. The requested range isn't known here, so the test
        // must queue values that fit.
        previous_random_ = kv::task_list_testing::set_random_source([this] {
            if (draws.empty())
                return 0;
            const int draw = draws.front();
            draws.pop_front();
            return draw;
        });
        previous_sound_ =
            kv::task_list_testing::set_sound_player([this](const std::string& name) { sounds.push_back(name); });
        auto& dispatcher = session.dispatcher();
        for (const auto& key : {actions::take_object, actions::take_object_by_name})
            dispatcher.add_listener(key, [this](const logic::BaseAction& action) {
                // Relies on both keys carrying an object action with a non-null object. The cast
                // to the scene object base is checked and throws std::bad_cast for an object of
                // another kind.
                const auto& record = static_cast<const logic::ObjectAction&>(action);
                announced.push_back(std::string(action.key().name()) + ":" +
                                    kv::item_name(dynamic_cast<const logic::BaseSceneObject&>(*record.object)));
            });
        dispatcher.add_listener(actions::necessary_objects_by_name_taked,
                                [this](const logic::BaseAction&) { announced.push_back("taked"); });
        dispatcher.add_listener(actions::add_renderable, [this](const logic::BaseAction& action) {
            // The shared pointer keeps the effect alive after the scene has finished with it, so a
            // test can still inspect it.
            effects.push_back(static_cast<const talvo::kiln_game::AddRenderableAction&>(action).renderable);
        });
    }
    void TearDown() override
    {
        // The list leaves the scene while the scene still exists and the hooks are still in place;
        // the base teardown releases the scene. Tests that attach no list skip this step.
        if (list)
            scene->remove_object(list.get());
        list.reset();
        kv::task_list_testing::set_sound_player(std::move(previous_sound_));
        kv::task_list_testing::set_random_source(std::move(previous_random_));
        kv::Ambrith3NecessaryObjectsByNameSceneObject::set_grid_panel_maker(std::move(previous_grid_maker_));
        kv::NecessaryObjectsByNameSceneObject::set_panel_maker(std::move(previous_maker_));
        Base::TearDown();
    }

    std::shared_ptr<kv::NecessaryObjectsByNameControlFace> make_panel(kv::NecessaryObjectsByNameSceneObject& owner)
    {
        panel = std::make_shared<Panel>(owner);
        // The fixture's flag is copied when the panel is made, so set it before that, or change
        // the flag on the panel itself afterwards. If another panel is made, the panel member
        // refers to the newest one.
        panel->hold_strikes = hold_strikes;
        return panel;
    }

    std::shared_ptr<Findable> add(const std::string& name, const std::string& context = "")
    {
        auto item = std::make_shared<Findable>(name, context);
        scene->push_back_object(item);
        return item;
    }
    // The list joins the live scene after the objects.
    template <class List = kv::NecessaryObjectsByNameSceneObject>
    std::shared_ptr<List> attach_list()
    {
        // The caller gets the concrete type, while the fixture keeps the list under its base type.
        // A second call replaces that pointer, and teardown removes the list held last.
        auto made = std::make_shared<List>();
        list = made;
        scene->push_back_object(list);
        return made;
    }
    void send(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& parameters = {})
    {
        talvo::kiln_game::NamedProperties packet(kind);
        for (const auto& [key, value] : parameters)
            packet.set_string(key, value);
        // Goes through the dispatcher like any other action, so the fixture's own listeners can
        // hear it too.
        session.dispatcher().dispatch(kv::ActionPacket(packet));
    }
    void click(const std::shared_ptr<logic::BaseSceneObject>& object)
    {
        session.dispatcher().dispatch(kv::make_click_takeable_object_action(object));
    }
    Lines shown() const
    {
        Lines names;
        // Needs an attached list, since the pointer isn't checked. It asks the list and not the
        // panel, so it is current even before the panel has rebuilt its slots.
        for (const auto& item : list->shown_items())
            names.push_back(kv::item_name(*item));
        return names;
    }
    // Empties the record, so each call returns what was announced since the previous one. The
    // sounds and effects have no such reader and keep growing until the test clears them.
    Lines heard() { return std::exchange(announced, {}); }

    std::shared_ptr<kv::NecessaryObjectsByNameSceneObject> list;
    std::shared_ptr<Panel> panel;
    bool hold_strikes = false;
    std::deque<int> draws;
    Lines sounds;
    Lines announced;
    std::vector<std::shared_ptr<talvo::kiln_game::BaseRenderable>> effects;
    // Records from the fixture's construction on, so events raised during SetUp() or while the
    // list is attached are included; take them first if a test is about later ones.
    Statistics statistics;

private:
    // What was installed before SetUp(), held so that TearDown() can move it back.
    kv::NecessaryObjectsByNameSceneObject::PanelMaker previous_maker_;
    kv::NecessaryObjectsByNameSceneObject::PanelMaker previous_grid_maker_;
    kv::task_list_testing::RandomSource previous_random_;
    kv::task_list_testing::SoundPlayer previous_sound_;
};

using TaskScene = TaskSceneOf<worldtest::GameDouble>;

} // namespace tasktest
