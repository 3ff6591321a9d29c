/*
 * Lets a test build a small running game by hand and read back what the tools did to it.
 * RunningGame links application, screen system, session, game and scene, so code that starts at
 * the application arrives at the scene. Objects enter through Scene::add, which also lists the
 * renderable ones for lookup by index. Answers that a test may vary come from public fields, the
 * rest are fixed. What a tool sets on a Renderable stays in that Renderable and does not reach the
 * object that owns it.
 */
#pragma once
// Doubles of the engine classes the developer tools reach through their
// faces: renderable, material, takeable, circles and container objects with
// renderables that record their scale, depth and place; the engine's scene
// with its sub-scene and resource object; the game with marks, counters,
// an inventory and tasks; the session, screen system and application that
// make the scene current.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineFaces.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "support/game/logic/engine_game_doubles.h"

namespace tooltest {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
namespace gui = talvo::kiln_game::gui;

// Records what the picker sets; draws a filled rectangle when visible.
class Renderable : public kv::SceneObjectRenderableInterface, public kv::ScalableRenderableFace {
public:
    void set_position(const Kiln::IntPoint& position) override { at = position; }
    // Drops the fraction towards zero, so 10.9 is kept as 10 and -0.5 as 0; position_f then gives
    // back the whole number, not the value that was set.
    void set_position(const kv::FloatPoint& position) override { at = {int(position.x), int(position.y)}; }
    void set_alpha(float) override {}
    void set_color(const Kiln::Color&) override {}
    void set_rotation(float, float, float) override {}
    void set_draw_mode(int) override {}
    void set_color_op(int) override {}
    void set_alpha_op(int) override {}
    Kiln::IntPoint position() const override { return at; }
    kv::FloatPoint position_f() const override { return {float(at.x), float(at.y)}; }
    kv::IntSize dimensions() const override { return size; }
    float alpha() const override { return 1.0f; }
    Kiln::Color color() const override { return {}; }
    float scale() const override { return scale_value; }
    float angle() const override { return 0.0f; }
    bool has_image() const override { return true; }
    // Reports no hit for any point; hit tests on these doubles go through
    // RenderableObject::picked_at.
    bool inside(const Kiln::IntPoint&) const override { return false; }
    void draw(Kiln::Graphics&) override {}
    void set_scale(float value) override { scale_value = value; }
    void set_deep_level(std::int32_t level) override { deep = level; }

    Kiln::IntPoint at;
    kv::IntSize size;
    float scale_value = 1.0f;
    std::int32_t deep = 0;
};

// Holds place, size and depth twice: in its own fields, which the object's getters and picked_at
// read, and in renderable_, which the setters change. The two start equal and are not kept in
// step: move the renderable of an object made at 10, 20 to 50, 60 and rounded_position still gives
// 10, 20. A test can therefore tell a change to the picture from a change to the object.
class RenderableObject : public logic::BaseSceneObject,
                         public virtual kv::RenderableSceneObjectFace,
                         public kv::PickableSceneObjectFace {
    std::string object_name_;

public:
    // The parameters size and deep_level hide the member and the method of the same names, so the
    // body copies the arguments into the renderable.
    RenderableObject(std::string object_name, Kiln::IntPoint position, kv::IntSize size, std::int32_t deep_level = 0)
        : object_name_(std::move(object_name)), at(position), size(size), deep(deep_level)
    {
        renderable_ = std::make_shared<Renderable>();
        renderable_->at = position;
        renderable_->size = size;
        renderable_->deep = deep_level;
    }

    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}

    const std::string& name() const override { return object_name_; }
    std::int32_t deep_level() const override { return deep; }
    int render_layer() const override { return 0; }
    bool visible() const override { return is_shown; }
    // Needs the renderable as well as the flag, unlike visible(); resetting renderable_ gives an
    // object that is visible but not shown.
    bool shown() const override { return is_shown && renderable_; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return renderable_; }
    Kiln::IntPoint rounded_position() const override { return at; }
    const std::string& state_name() const override { return state; }
    kv::IntSize object_dimensions() const override { return size; }
    bool picked_at(const Kiln::IntPoint& point) const override
    {
        // The right and bottom edges are outside: an object at 10, 20 of size 30 by 40 takes x
        // from 10 to 39 and y from 20 to 59. A zero width or height takes no point, and is_shown
        // plays no part.
        return point.x >= at.x && point.x < at.x + size.width && point.y >= at.y && point.y < at.y + size.height;
    }

    std::shared_ptr<Renderable> renderable_;
    Kiln::IntPoint at;
    kv::IntSize size;
    std::int32_t deep = 0;
    bool is_shown = true;
    std::string state;
};

class MaterialObject : public RenderableObject, public kv::MaterialSceneObjectFace {
public:
    using RenderableObject::RenderableObject;
    std::shared_ptr<Kiln::Image> input_mask() const override { return nullptr; }
    Kiln::IntPoint mask_offset() const override { return {}; }
    bool blink_attached() const override { return false; }
    const kv::ActionPackets& current_state_actions() const override { return actions; }
    // Handed out by reference from current_state_actions, so packets a test adds later are seen by
    // whoever kept that reference.
    kv::ActionPackets actions;
};

class TakeableObject : public MaterialObject, public kv::TakeableSceneObjectFace, public kv::TaskContextFace {
public:
    // The size of 1 by 1 means picked_at accepts a single point, the object's own place.
    TakeableObject(std::string object_name, std::string context)
        : MaterialObject(std::move(object_name), {}, {1, 1}), context_(std::move(context))
    {
    }
    const std::string& task_context() const override { return context_; }

private:
    std::string context_;
};

// Has no circles to find: each name is answered with false, and the object does not become
// completed.
class CirclesObject : public RenderableObject, public kv::CirclesSceneObjectFace {
public:
    explicit CirclesObject(std::string object_name) : RenderableObject(std::move(object_name), {}, {1, 1}) {}
    bool has_circle(const std::string&) const override { return false; }
    bool circle_taked(const std::string&) const override { return false; }
    bool completed() const override { return false; }
};

// Offers the material and the container face on one object, so casts to either succeed; it reports
// no items, open or hidden.
class ContainerObject : public MaterialObject, public kv::ContainerSceneObjectFace {
public:
    explicit ContainerObject(std::string object_name) : MaterialObject(std::move(object_name), {}, {1, 1}) {}
    bool contains_item(const std::string&) const override { return false; }
    bool is_hidden_item(const std::string&) const override { return false; }
};

// Has no renderable face, so Scene::add keeps it among the scene's objects but leaves it out of
// the ordered list. One PlainObject and one MaterialObject give two objects and an ordered count
// of 1.
class PlainObject : public logic::BaseSceneObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};

// Stands in for the world's scene resources object that the editor tools
// put into the scene.
class ResourcesObject : public logic::BaseSceneObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};

class SkipableBlocks : public kv::SkipableBlocksManagerFace {
public:
    bool has_block(const std::string&) const override { return false; }
};

// One set answers both faces, so a name put into marks shows in have_mark and in local_marks
// alike.
class KeyHolder : public kv::KeyHolderSceneObjectFace, public kv::LocalMarksFace {
public:
    bool have_mark(const std::string& name) const override { return marks.count(name) != 0; }
    const std::set<std::string>& local_marks() const override { return marks; }
    std::set<std::string> marks;
};

class Scene : public kv::KelvaneSceneFace, public kv::EditableSceneFace {
public:
    using KelvaneSceneFace::KelvaneSceneFace;
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}

    // Returns the pointer in the type it came in, so a test can create an object, add it and keep
    // its full type in one statement.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> object)
    {
        push_back_object(object);
        // The cast goes by the object's real type, so a renderable passed as a base pointer is
        // listed too. The list follows the order of adding, not depth: depths 5 and then 1 stay in
        // that order.
        if (auto renderable = std::dynamic_pointer_cast<kv::RenderableSceneObjectFace>(object))
            ordered.push_back(renderable);
        return object;
    }

    // The world's resources object is out of the logic's reach: the tools
    // see the stand-in through the editable face.
    std::shared_ptr<kv::SceneResourcesObject> resources_object() const override { return nullptr; }
    std::shared_ptr<logic::BaseSceneObject> resources_scene_object() const override
    {
        // Searches anew on each call, so an object put in by a tool is found the next time; with
        // several, the first one in the scene wins, and with none the result is null.
        for (std::size_t i = 0; i < object_count(); ++i)
            if (auto found = std::dynamic_pointer_cast<ResourcesObject>(object_at(i)))
                return found;
        return nullptr;
    }
    std::shared_ptr<logic::BaseSceneObject> active_mini_game() const override { return nullptr; }
    std::size_t ordered_objects_count() const override { return ordered.size(); }
    std::weak_ptr<kv::RenderableSceneObjectFace> ordered_object(std::size_t index) const override
    {
        // An index past the end throws std::out_of_range. The list does not own its objects, so
        // the pointer returned may have expired.
        return ordered.at(index);
    }
    // While keys is null this gives an empty weak pointer, whose lock() is null; a test sets keys
    // to give the scene a key holder.
    std::weak_ptr<kv::KeyHolderSceneObjectFace> key_holder() const override { return keys; }
    std::shared_ptr<kv::ItemsByNameGroupManagerSceneObjectFace> items_by_name_group_manager() const override
    {
        return nullptr;
    }
    const kv::SkipableBlocksManagerFace& skipable_blocks() const override { return blocks; }
    bool was_executed_once(const talvo::kiln_game::NamedProperties&) const override { return false; }

    std::string sub_scene_name() const override { return sub_scene; }
    std::shared_ptr<logic::BaseSceneObject> make_resources_object() const override
    {
        // Counts the calls, so a test can tell whether a tool made a new object or used the one
        // present. The new object is only returned; putting it into the scene is left to the
        // caller.
        ++resources_made;
        return std::make_shared<ResourcesObject>();
    }

    std::vector<std::weak_ptr<kv::RenderableSceneObjectFace>> ordered;
    std::shared_ptr<KeyHolder> keys;
    SkipableBlocks blocks;
    std::string sub_scene;
    mutable int resources_made = 0;
};

class GameObject : public logic::BaseGameObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};

// Answers with the same name as item and as slot, so a test cannot tell from the text which of the
// two a tool asked for.
class Item : public kv::InventorySlotGameObjectFace {
public:
    explicit Item(std::string name) : name_(std::move(name)) {}
    std::string item_name() const override { return name_; }
    std::string slot_name() const override { return name_; }

private:
    std::string name_;
};

class Inventory : public GameObject, public kv::InventoryGameObjectFace {
public:
    // Does not consult slots: the answer is false even for the name of an Item held there.
    bool contains_item(const std::string&) const override { return false; }
    std::size_t slots_count() const override { return slots.size(); }
    std::weak_ptr<kv::InventorySlotGameObjectFace> item_at(std::size_t slot) const override { return slots.at(slot); }
    // A null entry is an empty slot that still counts: with one item and one null, slots_count is
    // 2 and the sizes are 1 and 0. A slot number past the end throws.
    std::size_t slot_size(std::size_t slot) const override { return slots.at(slot) ? 1 : 0; }
    std::vector<std::shared_ptr<Item>> slots;
};

// The active list feeds only the count and the lookup by index; the two questions by name are
// answered with false whatever it holds.
class Tasks : public GameObject, public kv::TasksGameObjectFace, public kv::ActiveTasksFace {
public:
    bool is_task_active(const std::string&) const override { return false; }
    bool is_task_complete(const std::string&) const override { return false; }
    std::size_t active_tasks_count() const override { return active.size(); }
    std::string active_task(std::size_t index) const override { return active.at(index); }
    std::vector<std::string> active;
};

using enginetest::EngineApp;
using enginetest::Game;
using enginetest::ScreenSystem;
using enginetest::Session;

// A running game with a current scene, reached from the global application.
struct RunningGame {
    RunningGame()
    {
        // A plain pointer into this same struct, so a RunningGame has to stay where it was built
        // and not be copied.
        app.screens = &screens;
        screens.held = session;
        session->hold(game);
        game->scene = scene;
        // Both steps are needed: the assignment makes current_scene() return the scene, while
        // own() puts it among the game's objects and makes the game its owner.
        game->own(scene);
    }
    // The shared fonts draw through the application: they go first.
    ~RunningGame()
    {
        talvo::kiln::SysFontCache::instance().clear();
        // screens.held shares the session, so the session outlives the game and scene members,
        // which are destroyed earlier. Its hold on the game ends here, while all of them still
        // exist.
        session->hold(nullptr);
    }

    // Members are destroyed in reverse order, so the application, declared first, goes last, after
    // the scene, game, session and screen system reached through it.
    EngineApp app;
    ScreenSystem screens;
    std::shared_ptr<Session> session = std::make_shared<Session>();
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("hall");
};

} // namespace tooltest
