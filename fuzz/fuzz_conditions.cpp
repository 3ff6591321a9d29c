// Conditions of actions as content writes them: a condition list and the
// parameters of its items, evaluated in a scene that holds an object of
// every kind the conditions ask about, and the same texts through the list
// queries and the interface-mode list.
//
// The input is text: the first line is the condition list; every further
// line "item<TAB>key<TAB>value" sets a parameter of the item's set (the item
// "else_actions" holds the else list of the packet made of the list).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/Conditions.h"
#include "game/logic/EngineTexts.h"
#include "game/logic/PropertyLevels.h"
#include "platform/win/win_dialogs.h"
#include "scripting/host/LuaHost.h"
#include "studio/kiln/ListText.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

extern "C" {
#include <lauxlib.h>
}

namespace fuzz_conditions {
namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
using talvo::kiln_game::NamedProperties;

// The only manager id that Selecter answers to; a lookup under any other id yields null. It must
// stay the same in the packet's property_manager_id and in the direct check, or the parameters set
// by the input would not be found.
const std::string kManager = "scene";
// Root of the parameters. An input line "else_actions<TAB>list<TAB>talk" sets "list" to "talk" in
// the set at kBase + "/else_actions". Scene::was_executed_once compares against the same path.
const std::string kBase = "root/scenes/hall/objects/door/conditions";

class Renderable : public logic::BaseSceneObject, public virtual kv::RenderableSceneObjectFace {
public:
    explicit Renderable(std::string name) : name_(std::move(name)) {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    const std::string& name() const override { return name_; }
    std::int32_t deep_level() const override { return 0; }
    int render_layer() const override { return 0; }
    bool visible() const override { return visible_; }
    bool shown() const override { return true; }
    // No drawable stands behind these objects, so a condition that asks for one has to cope with
    // null.
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    Kiln::IntPoint rounded_position() const override { return at_; }
    const std::string& state_name() const override { return state_; }

    bool visible_ = true;
    Kiln::IntPoint at_;
    std::string state_ = "open";

private:
    std::string name_;
};

class Material : public Renderable, public kv::MaterialSceneObjectFace {
public:
    using Renderable::Renderable;
    std::shared_ptr<Kiln::Image> input_mask() const override { return mask_; }
    Kiln::IntPoint mask_offset() const override { return {}; }
    bool blink_attached() const override { return true; }
    const kv::ActionPackets& current_state_actions() const override { return actions_; }

    // Null until Scene assigns it; "torch" and "rope" then share one image, so a change to its
    // pixels would show in both.
    std::shared_ptr<Kiln::Image> mask_;
    kv::ActionPackets actions_;
};

// Covers three cases by name: "vase" is contained and not hidden, "cup" is contained and hidden,
// and any other name is neither.
class Container : public Renderable, public kv::ContainerSceneObjectFace {
public:
    using Renderable::Renderable;
    bool contains_item(const std::string& name) const override { return name == "vase" || name == "cup"; }
    bool is_hidden_item(const std::string& name) const override { return name == "cup"; }
};

// "c1" is present and taken, "c2" is present and not taken, others are absent. completed() is a
// fixed answer and does not follow from the circles.
class Circles : public Renderable, public kv::CirclesSceneObjectFace {
public:
    using Renderable::Renderable;
    bool has_circle(const std::string& circle) const override { return circle == "c1" || circle == "c2"; }
    bool circle_taked(const std::string& circle) const override { return circle == "c1"; }
    bool completed() const override { return true; }
};

class Item : public Renderable, public kv::InventoryItemSceneObjectFace, public kv::TakeableSceneObjectFace {
public:
    using Renderable::Renderable;
    bool can_take() const override { return true; }
};

class Plain : public logic::BaseSceneObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};

// Reached in two ways, among the scene's objects and through Scene::key_holder(), and both lead to
// the same instance.
class Marks : public Plain, public kv::KeyHolderSceneObjectFace {
public:
    bool have_mark(const std::string& name) const override { return name == "a" || name == "b"; }
};

// Adds no answers of its own; what matters is that the scene holds an object of this type.
class Blinks : public Plain, public kv::BlinksSceneObjectFace {};

class ByName : public Plain, public kv::NecessaryObjectsByNameSceneObjectFace {
public:
    std::size_t task_objects_count() const override { return 2; }
    // Index 0 gives "apple" and every other index gives "vase", so an index past the count of 2
    // still gets a name. Both names belong to objects in Scene.
    std::string task_object_name(std::size_t index) const override { return index ? "vase" : "apple"; }
};

class ByContour : public Plain, public kv::NecessaryObjectsByContourSceneObjectFace {
public:
    std::size_t objects_count() const override { return 1; }
    // "cup" is known to the container but is not the name of any object in Scene, so this task
    // object cannot be found there by name.
    std::string object_name(std::size_t) const override { return "cup"; }
};

class Entry : public kv::InventorySlotGameObjectFace {
public:
    Entry(std::string item, std::string slot) : item_(std::move(item)), slot_(std::move(slot)) {}
    std::string item_name() const override { return item_; }
    std::string slot_name() const override { return slot_; }

private:
    std::string item_;
    std::string slot_;
};

class Hand : public Plain, public kv::KelvaneSceneInputHandlerFace {
public:
    std::shared_ptr<kv::InventorySlotGameObjectFace> item_in_hand() const override { return held_; }
    // Never null here, and a separate Entry from the inventory's "key", though the two carry equal
    // names.
    std::shared_ptr<kv::InventorySlotGameObjectFace> held_ = std::make_shared<Entry>("key", "keys");
};

class GameObject : public logic::BaseGameObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};

class Inventory : public GameObject, public kv::InventoryGameObjectFace {
public:
    Inventory()
    {
        // Three slot shapes: slot 0 is empty, slot 1 holds two distinct "gem" entries, slot 2
        // holds one "key". contains_item() repeats these names by hand, so change both together.
        slots_.push_back({});
        slots_.push_back({std::make_shared<Entry>("gem", "gems"), std::make_shared<Entry>("gem", "gems")});
        slots_.push_back({std::make_shared<Entry>("key", "keys")});
    }
    bool contains_item(const std::string& name) const override { return name == "gem" || name == "key"; }
    std::size_t slots_count() const override { return slots_.size(); }
    std::weak_ptr<kv::InventorySlotGameObjectFace> item_at(std::size_t slot) const override
    {
        // at() throws std::out_of_range for slot 3 and above, so callers must stay below
        // slots_count().
        const auto& entries = slots_.at(slot);
        // back() on an empty vector is undefined, so slot 0 returns an expired pointer instead.
        // For a stack such as slot 1 the last entry is returned; slots_ keeps the ownership.
        if (entries.empty())
            return {};
        return entries.back();
    }
    std::size_t slot_size(std::size_t slot) const override { return slots_.at(slot).size(); }

private:
    std::vector<std::vector<std::shared_ptr<Entry>>> slots_;
};

class Hint : public GameObject, public kv::HintGameObjectFace {
public:
    float charge() const override { return 0.5f; }
};

// "find" is active and not complete, "open" is complete and not active, and an unknown name is
// neither.
class Tasks : public GameObject, public kv::TasksGameObjectFace {
public:
    bool is_task_active(const std::string& name) const override { return name == "find"; }
    bool is_task_complete(const std::string& name) const override { return name == "open"; }
};

class Groups : public kv::ItemsByNameGroupManagerSceneObjectFace {
public:
    bool tracks_group(const std::string& group) const override { return group == "fruit" || group == "tools"; }
    bool group_collected(const std::string& group) const override { return group == "tools"; }
    // The three answers are independent: "fruit" is tracked with 2 collected but not finished,
    // "tools" is finished with a count of 0, and an untracked group gives false and 0.
    std::int32_t collected_count(const std::string& group) const override { return group == "fruit" ? 2 : 0; }
};

class Blocks : public kv::SkipableBlocksManagerFace {
public:
    bool has_block(const std::string& name) const override { return name == "intro"; }
};

class Scene : public kv::KelvaneSceneFace {
public:
    Scene() : KelvaneSceneFace("hall")
    {
        // One 16 by 16 mask with every bit of every pixel set, so no pixel differs from another.
        // "rope" sits at (8, 8), half a mask's side along each axis, while "torch" keeps the
        // default position.
        auto mask = std::make_shared<Kiln::MemoryImage>();
        mask->Create(16, 16);
        std::uint32_t* bits = mask->GetBits();
        for (int i = 0; i < 16 * 16; ++i)
            bits[i] = 0xFFFFFFFFu;
        // The pixels were written straight through the pointer, so the image must be told of the
        // change; keep this after the loop.
        mask->MarkBitsChanged();
        auto torch = add(std::make_shared<Material>("torch"));
        torch->mask_ = mask;
        auto rope = add(std::make_shared<Material>("rope"));
        rope->mask_ = mask;
        rope->at_ = {8, 8};
        auto vase = add(std::make_shared<Renderable>("vase"));
        vase->visible_ = false;
        add(std::make_shared<Container>("chest"));
        add(std::make_shared<Circles>("well"));
        add(std::make_shared<Item>("apple"));
        add(std::make_shared<Blinks>());
        add(std::make_shared<ByName>());
        add(std::make_shared<ByContour>());
        add(std::make_shared<Hand>());
        marks_ = add(std::make_shared<Marks>());
        // Only these three are in the ordered list, in this order. "chest", "well" and "apple" are
        // renderable too but are found only among objects_.
        ordered_ = {torch, rope, vase};
    }
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    std::shared_ptr<kv::SceneResourcesObject> resources_object() const override { return nullptr; }
    std::shared_ptr<logic::BaseSceneObject> active_mini_game() const override { return nullptr; }
    std::size_t ordered_objects_count() const override { return ordered_.size(); }
    std::weak_ptr<kv::RenderableSceneObjectFace> ordered_object(std::size_t index) const override
    {
        return ordered_.at(index);
    }
    std::weak_ptr<kv::KeyHolderSceneObjectFace> key_holder() const override { return marks_; }
    std::shared_ptr<kv::ItemsByNameGroupManagerSceneObjectFace> items_by_name_group_manager() const override
    {
        return groups_;
    }
    const kv::SkipableBlocksManagerFace& skipable_blocks() const override { return blocks_; }
    bool was_executed_once(const NamedProperties& packet) const override
    {
        std::string prop_base;
        // A packet without "prop_base" counts as not executed. The match is exact: the packet
        // built from the input carries kBase and gives true, while a path such as kBase + "/talk"
        // gives false.
        return packet.get_string("prop_base", prop_base) && prop_base == kBase;
    }

private:
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> object)
    {
        // objects_ shares ownership and the object gets a plain pointer back to its scene. The
        // concrete type is returned so that the constructor can still set fields such as mask_ and
        // at_.
        objects_.push_back(object);
        set_owner(*object, this);
        return object;
    }

    std::vector<std::shared_ptr<kv::RenderableSceneObjectFace>> ordered_;
    std::shared_ptr<Marks> marks_;
    // Not part of objects_, so it is reachable only through items_by_name_group_manager().
    std::shared_ptr<Groups> groups_ = std::make_shared<Groups>();
    Blocks blocks_;
};

class Game : public kv::KelvaneGameFace {
public:
    Game()
    {
        add(std::make_shared<Inventory>());
        add(std::make_shared<Hint>());
        add(std::make_shared<Tasks>());
        // Kept both in objects_ and as a typed pointer, so that current_scene() needs no cast and
        // the scene lives as long as the game.
        scene_ = std::make_shared<Scene>();
        objects_.push_back(scene_);
        set_owner(*scene_, this);
    }
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    std::shared_ptr<kv::KelvaneSceneFace> current_scene() const override { return scene_; }
    bool have_global_mark(const std::string& name) const override { return name == "met"; }
    const kv::LuaGameWrapperFace* lua_wrapper() const override { return nullptr; }

private:
    void add(const std::shared_ptr<logic::BaseGameObject>& object)
    {
        objects_.push_back(object);
        set_owner(*object, this);
    }
    std::shared_ptr<Scene> scene_;
};

// One manager, made anew for every input, with its holders per path.
class Selecter : public kv::PropertyManagerSelecterFace {
public:
    talvo::properties::PropertyManager* find_property_manager(const std::string& id) override
    {
        // The pointer stays owned by the selecter and is good only until the next reset().
        return id == kManager ? manager.get() : nullptr;
    }
    void register_property_manager(const std::string&, const std::string&) override {}
    void unregister_property_manager(const std::string&) override {}
    std::shared_ptr<talvo::properties::PropertyHolder> holder(const std::string& path, const std::string& id) override
    {
        // The cache is keyed by path alone, so the id has to be checked before the lookup.
        // Repeated calls for one path share a holder until reset().
        if (id != kManager)
            return nullptr;
        auto& cached = holders[path];
        if (!cached)
            cached = std::make_shared<talvo::properties::PropertyHolder>(manager.get(), path);
        return cached;
    }
    void reset()
    {
        // Holders were made with a plain pointer to the manager, so they go before it is replaced.
        // The manager is null until the first reset().
        holders.clear();
        manager = std::make_unique<talvo::properties::PropertyManager>();
    }

    std::unique_ptr<talvo::properties::PropertyManager> manager;
    std::map<std::string, std::shared_ptr<talvo::properties::PropertyHolder>> holders;
};

// Else lists read as one packet per item, with the item's conditions.
class Reader : public kv::ActionListReader {
public:
    void enum_actions(const std::string& actions, const std::string& prop_base, const std::string& manager_id,
                      kv::ActionPackets& output) override
    {
        // The output is replaced, not appended to; an empty list leaves no packets from an earlier
        // call.
        output.clear();
        std::vector<std::string> items;
        talvo::kiln::split_list(items, actions);
        for (const std::string& item : items) {
            // Stripped in place on a copy, because the paths below need the item with its suffix:
            // two items of one kind must keep separate parameter sets.
            std::string kind = item;
            talvo::kiln_game::strip_index_suffix(kind);
            auto packet = std::make_shared<NamedProperties>(kind);
            // The same condition text for every packet, not read from the properties.
            packet->set_string("conditions", "random; false");
            packet->set_string("conditions_prop_base", prop_base + "/" + item + "/conditions");
            packet->set_string("prop_base", prop_base + "/" + item);
            packet->set_string("property_manager_id", manager_id);
            output.push_back(packet);
        }
    }
};

// Made once and never freed, since the engine keeps using the selecter and the reader between
// inputs. Only the selecter is reset per input; the game and its scene are shared by all of them.
Selecter* selecter = nullptr;
Game* game = nullptr;
Reader* reader = nullptr;

// Returns at least one part, so lines[0] exists even for empty input. Empty parts are kept:
// "a\t\tb" gives "a", "" and "b", and a trailing separator adds a final empty part.
std::vector<std::string> split_lines(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_conditions)(int*, char***)
{
    fuzz::quiet_log();
    // Nobody is there to click during a run, so each message box request is answered with 1 at
    // once.
    platform::set_message_box_hook([](const platform::message_box_request&) { return 1; });
    kv::create_lua_state();
    // Needs the Lua state created just above. The three functions give a condition a true result,
    // a result that is not a boolean, and a raised error.
    luaL_dostring(kv::lua_state(), "function yes() return true end function number() return 1 end "
                                   "function raises() error('raised') end");
    selecter = new Selecter;
    game = new Game;
    reader = new Reader;
    kv::set_property_manager_selecter(selecter);
    kv::set_action_list_reader(reader);
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_conditions)(const std::uint8_t* data, std::size_t size)
{
    // Content lists are short; long inputs only slow the search down.
    if (size > 4096)
        return 0;
    const std::vector<std::string> lines = split_lines(std::string(reinterpret_cast<const char*>(data), size), '\n');
    // Must precede the parameter lines: they are stored in the new manager, and nothing from the
    // previous input may remain in it.
    selecter->reset();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = split_lines(lines[i], '\t');
        // Lines with fewer than two tabs are skipped; fields after the third are ignored.
        if (fields.size() < 3)
            continue;
        talvo::properties::PropertyHolder holder(selecter->manager.get(), kBase + "/" + fields[0]);
        // When a key is repeated the property already exists, so set_value makes the later line
        // win.
        holder.find_or_add_property(fields[1], fields[2])->set_value(fields[2]);
    }
    const std::string& conditions = lines[0];
    // The plain pointer outlives the temporary shared pointer because the game keeps the scene.
    kv::KelvaneSceneFace* scene = game->current_scene().get();
    // The result is dropped; the call is made to run the evaluation, not to check its answer.
    kv::check_conditions(scene, conditions, kBase, kManager);

    // The text serves as the packet's name as well as its conditions, so an input can also choose
    // the name that the list queries see.
    NamedProperties packet(conditions);
    packet.set_string("conditions", conditions);
    packet.set_string("conditions_prop_base", kBase);
    packet.set_string("marked_for_hint_conditions", conditions);
    packet.set_string("marked_for_hint_conditions_prop_base", kBase);
    packet.set_string("prop_base", kBase);
    packet.set_string("property_manager_id", kManager);
    std::string target;
    // A target found here is passed on to find_missing_dependency below; otherwise that call gets
    // whatever the string holds, empty at the start.
    kv::have_change_scene_action(packet, scene, &target);
    const kv::ActionPackets packets = {std::make_shared<NamedProperties>(packet)};
    kv::has_hint_action(packets, scene);
    kv::has_pending_action(packets, scene);

    std::set<std::string> names;
    kv::split_into_set(names, conditions);
    std::string dependency;
    kv::find_missing_dependency(*scene, target, dependency);
    // This state is reached by reference and outlives the call, so it is cleared to let the next
    // input start the same way whatever ran before it.
    kv::assumed_item_in_hand().clear();
    return 0;
}

} // namespace fuzz_conditions
