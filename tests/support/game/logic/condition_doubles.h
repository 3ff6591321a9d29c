/*
 * Gives condition and action-list tests objects whose answers are plain containers the test fills.
 * Scene and game objects answer from their sets, maps and lists, Selecter owns real property
 * managers with cached holders, and Registry and Reader record the calls made to them as text
 * lines. Most lookups by name treat an unknown name as a plain "no", zero or null, while access by
 * index goes through at() and throws when out of range. LuaGame and packet() supply the Lua value
 * and the parameter packets such tests need.
 */
#pragma once
// Doubles for the conditions and the action-list queries: the objects the
// conditions ask about, the property manager selecter with its holders, the
// selecter registry, the action-list reader and the game's Lua wrapper, and
// a world of one game and one scene whose conditions are read from a
// property manager.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "game/logic/ActionLists.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/SelecterRegistry.h"
#include "support/game/logic/engine_doubles.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace enginetest {

using talvo::kiln_game::NamedProperties;

class KeyHolder : public PlainSceneObject, public kv::KeyHolderSceneObjectFace {
public:
    bool have_mark(const std::string& name) const override { return marks.count(name) != 0; }
    std::set<std::string> marks;
};

// Each circle maps to whether it holds its object, so a circle can be present and still not taken.
// done is set apart from the circles and is not worked out from them.
class Circles : public RenderableObject, public kv::CirclesSceneObjectFace {
public:
    using RenderableObject::RenderableObject;
    bool has_circle(const std::string& circle) const override { return circles.count(circle) != 0; }
    bool circle_taked(const std::string& circle) const override
    {
        auto found = circles.find(circle);
        // An unknown circle counts as not taken. With {"a": true, "b": false}, "a" gives true
        // while "b" and "c" give false.
        return found != circles.end() && found->second;
    }
    bool completed() const override { return done; }
    std::map<std::string, bool> circles; // circle -> holds its object
    bool done = false;
};

class TaskListByName : public PlainSceneObject, public kv::NecessaryObjectsByNameSceneObjectFace {
public:
    std::size_t task_objects_count() const override { return names.size(); }
    // at() throws std::out_of_range for an index past the list, so a caller that ignores
    // task_objects_count() fails loudly.
    std::string task_object_name(std::size_t index) const override { return names.at(index); }
    std::vector<std::string> names;
};

class TaskListByContour : public PlainSceneObject, public kv::NecessaryObjectsByContourSceneObjectFace {
public:
    std::size_t objects_count() const override { return names.size(); }
    std::string object_name(std::size_t index) const override { return names.at(index); }
    std::vector<std::string> names;
};

class InventoryEntry : public kv::InventorySlotGameObjectFace {
public:
    InventoryEntry(std::string item, std::string slot) : item_(std::move(item)), slot_(std::move(slot)) {}
    std::string item_name() const override { return item_; }
    std::string slot_name() const override { return slot_; }

private:
    std::string item_;
    std::string slot_;
};

// Each slot is a stack of entries, and the inventory is their owner: callers of item_at() get a
// weak pointer that lasts as long as the entry stays in slots or is held elsewhere.
class Inventory : public GameObject, public kv::InventoryGameObjectFace {
public:
    bool contains_item(const std::string& name) const override
    {
        for (const auto& slot : slots)
            for (const auto& entry : slot)
                if (entry->item_name() == name)
                    return true;
        return false;
    }
    std::size_t slots_count() const override { return slots.size(); }
    // Returns the top of the stack, which is the entry added last. An empty slot gives an empty
    // weak pointer, and a slot number out of range throws from at().
    std::weak_ptr<kv::InventorySlotGameObjectFace> item_at(std::size_t slot) const override
    {
        const auto& entries = slots.at(slot);
        if (entries.empty())
            return {};
        return entries.back();
    }
    std::size_t slot_size(std::size_t slot) const override { return slots.at(slot).size(); }

    // Stacks entries of the item with the slot name into a new slot.
    void add_slot(const std::string& item, const std::string& slot_name, int count)
    {
        // A new slot is made even when count is 0, which is how a test gets an empty slot. With
        // count 3 slots_count() grows by one and slot_size() of the new slot is 3.
        slots.emplace_back();
        for (int i = 0; i < count; ++i)
            slots.back().push_back(std::make_shared<InventoryEntry>(item, slot_name));
    }

    std::vector<std::vector<std::shared_ptr<InventoryEntry>>> slots;
};

class InputHandler : public PlainSceneObject, public kv::KelvaneSceneInputHandlerFace {
public:
    std::shared_ptr<kv::InventorySlotGameObjectFace> item_in_hand() const override { return held; }
    // Null stands for an empty hand.
    std::shared_ptr<kv::InventorySlotGameObjectFace> held;
};

class GroupManager : public kv::ItemsByNameGroupManagerSceneObjectFace {
public:
    struct Group {
        std::int32_t needed = 0;
        std::int32_t collected = 0;
    };
    bool tracks_group(const std::string& group) const override { return groups.count(group) != 0; }
    bool group_collected(const std::string& group) const override
    {
        auto found = groups.find(group);
        // A known group is complete once collected reaches needed: 2 of 3 is not complete, 3 of 3
        // and 4 of 3 are. A group left at its defaults has 0 of 0 and so counts as complete, while
        // an unknown group does not.
        return found != groups.end() && found->second.collected >= found->second.needed;
    }
    std::int32_t collected_count(const std::string& group) const override
    {
        auto found = groups.find(group);
        // Zero can mean an unknown group as well as one with nothing collected; tracks_group()
        // tells them apart.
        return found == groups.end() ? 0 : found->second.collected;
    }
    std::map<std::string, Group> groups;
};

class Blinks : public PlainSceneObject, public kv::BlinksSceneObjectFace {};

// takeable starts false, so a test has to allow the taking explicitly.
class InventoryItem : public RenderableObject, public kv::InventoryItemSceneObjectFace {
public:
    using RenderableObject::RenderableObject;
    bool can_take() const override { return takeable; }
    bool takeable = false;
};

class ItemByName : public RenderableObject, public kv::ItemByNameSceneObjectFace {
public:
    ItemByName(std::string name, std::vector<std::string> needs)
        : RenderableObject(std::move(name)), needs_(std::move(needs))
    {
    }
    const std::vector<std::string>& dependencies() const override { return needs_; }

private:
    std::vector<std::string> needs_;
};

// Managers by id, each with its holders kept per set path.
class Selecter : public kv::PropertyManagerSelecterFace {
public:
    talvo::properties::PropertyManager* find_property_manager(const std::string& id) override
    {
        auto it = managers.find(id);
        return it == managers.end() ? nullptr : it->second.get();
    }
    void register_property_manager(const std::string& id, const std::string&) override
    {
        // The second argument plays no part here: the manager starts without loaded content, and
        // the test fills it through set().
        managers[id] = std::make_unique<talvo::properties::PropertyManager>();
    }
    void unregister_property_manager(const std::string& id) override
    {
        // Holders were built on a bare pointer to the manager, so the cached ones are dropped
        // before the manager is destroyed.
        holders.erase(id);
        managers.erase(id);
    }
    std::shared_ptr<talvo::properties::PropertyHolder> holder(const std::string& path, const std::string& id) override
    {
        talvo::properties::PropertyManager* manager = find_property_manager(id);
        // An unknown id returns before the count and before the cache is touched, so
        // holder_requests counts requests for registered managers, cached ones included.
        if (!manager)
            return nullptr;
        ++holder_requests;
        // A reference into the map, so the assignment below fills the cache entry itself. Two
        // requests for the same id and path then share one holder.
        auto& cached = holders[id][path];
        if (!cached)
            cached = std::make_shared<talvo::properties::PropertyHolder>(manager, path);
        return cached;
    }

    // Sets the key of the set (made when missing) to the value.
    void set(const std::string& id, const std::string& path, const std::string& key, const std::string& value)
    {
        // The id must be registered already, since the manager is used without a null check.
        talvo::properties::PropertyManager* manager = find_property_manager(id);
        talvo::properties::Properties* set = manager->find(path);
        if (!set)
            set = manager->create(path);
        // An existing property is changed in place, so whoever holds a pointer to it sees the new
        // value; adding a second one would leave two under one key.
        if (talvo::properties::Property* property = set->own_property(key))
            property->set_value(value);
        else
            set->add_property(std::make_shared<talvo::properties::Property>(key, value));
    }
    // The key's value; "(missing)" without the set or the key.
    std::string get(const std::string& id, const std::string& path, const std::string& key)
    {
        talvo::properties::PropertyManager* manager = find_property_manager(id);
        // Each step passes null on to the next, so a missing manager, set or key all end in
        // "(missing)". A property with an empty value gives an empty string instead.
        talvo::properties::Properties* set = manager ? manager->find(path) : nullptr;
        talvo::properties::Property* property = set ? set->own_property(key) : nullptr;
        return property ? property->value() : "(missing)";
    }

    std::map<std::string, std::unique_ptr<talvo::properties::PropertyManager>> managers;
    // Keyed by manager id, then set path. Declared after managers so that the cached holders are
    // destroyed before the managers they point to.
    std::map<std::string, std::map<std::string, std::shared_ptr<talvo::properties::PropertyHolder>>> holders;
    int holder_requests = 0;
};

// Records what was offered, one line per registration.
class Registry : public kv::SelecterRegistryFace {
public:
    void set_conditions_selecter(const std::string& set_id, const std::string& key) override
    {
        offered.push_back("conditions " + set_id + " " + key);
    }
    void set_scenes_selecter(const std::string& set_id, const std::string& key) override
    {
        offered.push_back("scenes " + set_id + " " + key);
    }
    void set_strings_selecter(const std::string& set_id, const std::string& key, const std::string& items,
                              const std::array<bool, 3>& flags) override
    {
        // The three flags are written as digits in array order without gaps: set "s", key "k",
        // items "a,b" and flags true, false, true give "strings s k [a,b] 101".
        offered.push_back("strings " + set_id + " " + key + " [" + items + "] " + (flags[0] ? "1" : "0") +
                          (flags[1] ? "1" : "0") + (flags[2] ? "1" : "0"));
    }
    void set_actions_selecter(const std::string& set_id, const std::string& key) override
    {
        offered.push_back("actions " + set_id + " " + key);
    }
    void set_engine_selecter(const std::string& set_id, const std::string& key, kv::EngineSelecter kind,
                             const std::array<bool, 3>& flags) override
    {
        // The kind is written as its enumerator's number, so reordering the enumeration changes
        // the expected lines.
        offered.push_back("engine " + std::to_string(static_cast<int>(kind)) + " " + set_id + " " + key + " " +
                          (flags[0] ? "1" : "0") + (flags[1] ? "1" : "0") + (flags[2] ? "1" : "0"));
    }
    std::vector<std::string> offered;
};

// Hands out the packets given for a list text and records each read.
class Reader : public kv::ActionListReader {
public:
    void enum_actions(const std::string& actions, const std::string& prop_base, const std::string& manager_id,
                      kv::ActionPackets& output) override
    {
        // Recorded before the lookup, so a read of an unlisted text shows up as well.
        reads.push_back(actions + " @ " + prop_base + " @ " + manager_id);
        // Cleared first so that an unlisted text yields an empty list and not the packets left
        // from the caller's last read.
        output.clear();
        auto found = lists.find(actions);
        if (found != lists.end())
            output = found->second;
    }
    std::map<std::string, kv::ActionPackets> lists;
    std::vector<std::string> reads;
};

// Stands for the game in Lua as a table { name = "the game" }.
class LuaGame : public kv::LuaGameWrapperFace {
public:
    void push_lua_object(lua_State* state) const override
    {
        lua_newtable(state);
        lua_pushstring(state, "the game");
        // The string lies on top and the table under it at -2. lua_setfield pops the string, so
        // exactly one new value, the table, stays on the stack for the caller.
        lua_setfield(state, -2, "name");
    }
};

// Builds a packet of the given kind with the pairs set as strings in the order given, which keeps
// a test's packet on one line.
inline std::shared_ptr<NamedProperties> packet(const std::string& kind,
                                               const std::vector<std::pair<std::string, std::string>>& parameters)
{
    auto made = std::make_shared<NamedProperties>(kind);
    for (const auto& [key, value] : parameters)
        made->set_string(key, value);
    return made;
}

} // namespace enginetest
