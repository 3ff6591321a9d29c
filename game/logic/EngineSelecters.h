#pragma once
// The value choosers whose lists come from the game itself: the levels on
// disk, the condition, mini-game and object kinds, the fonts, cursors and
// inventory items among the game resources, the objects and task contexts
// of the current scene and the Lua classes of the scripts. They exist only
// in design mode, registered by the readers of the properties that take
// such values. The lists of the current scene follow it at every count and
// are empty without one.

#include <array>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/SelecterRegistry.h"
#include "studio/kiln/properties/ValueSelecters.h"

namespace talvo::kiln_game {

class GameResources;

namespace kv_engine {

class KelvaneSceneFace;

// A list chooser over a vector of texts with its three option flags.
class EngineListSelecter : public talvo::properties::StringListPropertyValueSelecter {
public:
    explicit EngineListSelecter(const std::array<bool, 3>& flags = {}) : flags_(flags) {}

    bool multi_value() override { return flags_[0]; }
    bool second_option() override { return flags_[1]; }
    bool third_option() override { return flags_[2]; }
    // Rebuilds a list that follows the game, then counts it.
    std::size_t count() override;
    // Throws std::out_of_range "invalid vector<T> subscript" past the end.
    const char* value(std::size_t index) override;

    const std::vector<std::string>& values() const { return values_; }

protected:
    // Called by count; the lists filled once leave an existing list alone.
    virtual void refresh() {}

    std::array<bool, 3> flags_;
    std::vector<std::string> values_;
};

} // namespace kv_engine

// The font resources of the game resources, filled once.
class FontsPropertyValueSelecter : public kv_engine::EngineListSelecter {
public:
    // The process-wide chooser over the resources (kept weakly).
    static std::shared_ptr<FontsPropertyValueSelecter> create(const std::shared_ptr<GameResources>& resources);
    // Empty before create.
    static std::shared_ptr<FontsPropertyValueSelecter> instance();
    // Forgets the process-wide chooser.
    static void destroy();

    explicit FontsPropertyValueSelecter(std::weak_ptr<GameResources> resources) : resources_(std::move(resources)) {}

protected:
    void refresh() override;

private:
    std::weak_ptr<GameResources> resources_;
};

namespace kv_engine {

// The level names of "xml/levels" (without "common_scene"), filled once.
class ScenesPropertyValueSelecter : public EngineListSelecter {
public:
    static std::shared_ptr<ScenesPropertyValueSelecter> instance();

protected:
    void refresh() override;
};

// The choosers over fixed tables.
class ConditionsPropertyValueSelecter : public EngineListSelecter {
public:
    ConditionsPropertyValueSelecter();
    static std::shared_ptr<ConditionsPropertyValueSelecter> instance();
};
class MiniGamePropertyValueSelecter : public EngineListSelecter {
public:
    MiniGamePropertyValueSelecter();
    static std::shared_ptr<MiniGamePropertyValueSelecter> instance();
};
class ObjectTypePropertyValueSelecter : public EngineListSelecter {
public:
    ObjectTypePropertyValueSelecter();
    static std::shared_ptr<ObjectTypePropertyValueSelecter> instance();
};

// The 15 object types, in table order.
const std::vector<std::string>& object_types();

// The task contexts of the current scene's takeable objects, sorted, once
// each.
class TaskContextsPropertyValueSelecter : public EngineListSelecter {
protected:
    void refresh() override;
};

// Names of objects of the current scene, chosen by collect.
class SceneObjectsPropertyValueSelecter : public EngineListSelecter {
public:
    using EngineListSelecter::EngineListSelecter;
    // Appends the names of the chosen objects of the scene, in its order.
    virtual void collect(const KelvaneSceneFace& scene) = 0;

protected:
    void refresh() override;
};

class RenderableSceneObjectsPropertyValueSelecter : public SceneObjectsPropertyValueSelecter {
public:
    using SceneObjectsPropertyValueSelecter::SceneObjectsPropertyValueSelecter;
    void collect(const KelvaneSceneFace& scene) override;
};
class MaterialSceneObjectsPropertyValueSelecter : public SceneObjectsPropertyValueSelecter {
public:
    using SceneObjectsPropertyValueSelecter::SceneObjectsPropertyValueSelecter;
    void collect(const KelvaneSceneFace& scene) override;
};
class CirclesSceneObjectsPropertyValueSelecter : public SceneObjectsPropertyValueSelecter {
public:
    using SceneObjectsPropertyValueSelecter::SceneObjectsPropertyValueSelecter;
    void collect(const KelvaneSceneFace& scene) override;
};
class ContainersSceneObjectsPropertyValueSelecter : public SceneObjectsPropertyValueSelecter {
public:
    using SceneObjectsPropertyValueSelecter::SceneObjectsPropertyValueSelecter;
    void collect(const KelvaneSceneFace& scene) override;
};

// The Lua classes declared in the scripts of the "lua" folder, filled once.
class LuaScriptsPropertyValueSelecter : public EngineListSelecter {
protected:
    void refresh() override;
};

// "none" and the cursor resources of the current scene's game, rebuilt when
// the first flag is asked (which answers false); the count only counts.
class CursorsPropertyValueSelecter : public EngineListSelecter {
public:
    bool multi_value() override;
    std::size_t count() override { return values_.size(); }
};

// The global inventory item resources of the current scene's game.
class GlobalInventoryItemsPropertyValueSelecter : public EngineListSelecter {
public:
    explicit GlobalInventoryItemsPropertyValueSelecter(bool multi_value) : EngineListSelecter({multi_value, false, false}) {}

protected:
    void refresh() override;
};

// The top items of the inventory's slots.
class ItemsInInventoryPropertyValueSelecter : public EngineListSelecter {
protected:
    void refresh() override;
};

// "current", "all" and the level names.
class VisitedScenesPropertyValueSelecter : public EngineListSelecter {
public:
    using EngineListSelecter::EngineListSelecter;

protected:
    void refresh() override;
};

// A new chooser per call.
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_scene_task_contexts_selecter();
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_lua_scripts_selecter();
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_cursors_selecter();
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_items_in_inventory_selecter();
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_global_inventory_items_selecter(bool multi_value);
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_renderable_scene_objects_selecter(bool multi_value,
                                                                                                 bool second, bool third);
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_material_scene_objects_selecter(bool multi_value, bool second,
                                                                                               bool third);
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_circles_scene_objects_selecter(bool multi_value, bool second,
                                                                                              bool third);
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_containers_scene_objects_selecter(bool multi_value,
                                                                                                 bool second, bool third);
// "inventory; item_by_name; item_by_contour; tasks; inventory_item_task",
// several values allowed.
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_condition_kinds_selecter();
// "default; fade; zoom; none", for "change_scene_effect" values.
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_scene_change_effects_selecter();

// The chooser the action reader asks for by kind (the scenes and mini-game
// kinds are the shared ones, whatever the flags).
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_engine_selecter(EngineSelecter kind,
                                                                               const std::array<bool, 3>& flags);

// Adds to names every class declared in the script text as 'Name' (Script)
// or 'Name' (MiniGame): a name of letters, digits and underscores between
// single quotes, with only blanks and tabs between it and the marker.
void lua_class_names(const std::string& text, std::set<std::string>& names);

} // namespace kv_engine
} // namespace talvo::kiln_game
