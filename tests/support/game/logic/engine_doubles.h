/*
 * Supplies hand-filled versions of the engine's renderables, scene objects, scene, game objects,
 * session and application. RenderableBase holds the state shared by the renderables, FaceDouble
 * answers a whole renderable interface from it, and the concrete classes add drawing or pictures.
 * RenderableObject does the same for scene objects, with material, fader and container kinds built
 * on it. A test fills the public fields, adds objects to a Scene and lets the code under test
 * query them through the interfaces.
 */
#pragma once
// Doubles of the engine classes behind the faces of the engine-wide
// accessors and picture tests: renderable, material, fader and container
// scene objects, image and animation renderables, the engine's scene, game
// and session, the screen system and the game applications.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/EngineFaces.h"
#include "scripting/host/LuaConditionCall.h"
#include "support/game/logic/engine_game_doubles.h"

namespace enginetest {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
namespace gui = talvo::kiln_game::gui;

// An image of the size whose pixels are opaque where the predicate says so.
template <class Opaque>
std::shared_ptr<Kiln::MemoryImage> mask(int width, int height, Opaque opaque)
{
    // Pixels are fetched after Create(), which sizes the image, and are stored row by row: in an
    // image 4 wide, x 1 and y 2 land at index 9. The predicate is asked once per pixel, and its
    // false pixels become fully transparent.
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    std::uint32_t* bits = image->GetBits();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[y * width + x] = opaque(x, y) ? 0xFFFFFFFFu : 0x00000000u;
    // The pixels were written straight through the pointer, so the image has to be told that they
    // changed.
    image->MarkBitsChanged();
    return image;
}

inline std::shared_ptr<Kiln::MemoryImage> solid(int width, int height)
{
    return mask(width, height, [](int, int) { return true; });
}

// Kept out of the FaceDouble template so that this state has one type, whichever interface a
// double implements.
class RenderableBase {
public:
    Kiln::IntPoint at;
    kv::IntSize size;
    bool visible = true;
    int draws = 0;
    bool throw_on_draw = false;
};

// The placement and look members the picture tests never read.
template <class Face>
class FaceDouble : public Face, public RenderableBase {
public:
    void set_position(const Kiln::IntPoint& position) override { at = position; }
    // The cast cuts towards zero, so 2.7 becomes 2 and -0.5 becomes 0. The fraction is lost for
    // good: position_f() gives back the whole numbers.
    void set_position(const kv::FloatPoint& position) override { at = {int(position.x), int(position.y)}; }
    // This setter and the ones after it drop their values, and the matching getters return fixed
    // ones, so a test cannot check a look through this class.
    void set_alpha(float) override {}
    void set_color(const Kiln::Color&) override {}
    void set_scale(float) override {}
    void set_rotation(float, float, float) override {}
    void set_draw_mode(int) override {}
    void set_color_op(int) override {}
    void set_alpha_op(int) override {}
    Kiln::IntPoint position() const override { return at; }
    kv::FloatPoint position_f() const override { return {float(at.x), float(at.y)}; }
    kv::IntSize dimensions() const override { return size; }
    float alpha() const override { return 1.0f; }
    Kiln::Color color() const override { return Kiln::Color(255, 255, 255, 255); }
    float scale() const override { return 1.0f; }
    float angle() const override { return 0.0f; }
    bool has_image() const override { return true; }
    bool inside(const Kiln::IntPoint&) const override { return false; }
};

// Draws a filled rectangle of its size at its position.
class DrawnRenderable : public FaceDouble<kv::SceneObjectRenderableInterface> {
public:
    void draw(Kiln::Graphics& graphics) override
    {
        // Counted and recorded before the two exits below, so a draw that throws or is invisible
        // still shows in draws and drawn_at.
        ++draws;
        drawn_at.push_back(at);
        // Tested before visible, so an invisible renderable can throw too.
        if (throw_on_draw)
            throw std::runtime_error("drawing failed");
        if (!visible)
            return;
        graphics.SetColor(Kiln::Color(10, 20, 30, 255));
        graphics.FillRect(at.x, at.y, size.width, size.height);
    }
    std::vector<Kiln::IntPoint> drawn_at;
};

class ImageRenderable : public FaceDouble<kv::ImageRenderableFace> {
public:
    void draw(Kiln::Graphics&) override { ++draws; }
    std::shared_ptr<Kiln::Image> image() const override { return picture; }

    std::shared_ptr<Kiln::Image> picture;
};

class AnimationRenderable : public FaceDouble<kv::AnimationRenderableFace> {
public:
    // Answers from exact_at to keep fractions. set_position() changes at and leaves exact_at
    // alone, so a test has to set exact_at itself.
    kv::FloatPoint position_f() const override { return exact_at; }
    void draw(Kiln::Graphics&) override { ++draws; }
    kv::FloatRect bounding_box() const override { return box; }
    // Fills the box at the point.
    void render_at(Kiln::Graphics& graphics, const kv::FloatPoint& point) override
    {
        rendered_at.push_back(point);
        graphics.SetColor(Kiln::Color(255, 255, 255, 255));
        // The box is relative to the point: point (10, 20) with left -2, top -3, right 6 and
        // bottom 5 fills 8 by 8 pixels from (8, 17). Fractions are cut off after the sums, and
        // neither visible nor draws takes part.
        graphics.FillRect(int(point.x + box.left), int(point.y + box.top), int(box.right - box.left),
                          int(box.bottom - box.top));
    }

    kv::FloatPoint exact_at;
    kv::FloatRect box;
    std::vector<kv::FloatPoint> rendered_at;
};

// The interface is a virtual base, so a derived double that meets it again through another virtual
// path still has one copy of it.
class RenderableObject : public logic::BaseSceneObject, public virtual kv::RenderableSceneObjectFace {
public:
    explicit RenderableObject(std::string object_name = {}) : object_name_(std::move(object_name)) {}

    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}

    const std::string& name() const override { return object_name_; }
    std::int32_t deep_level() const override { return deep; }
    int render_layer() const override { return layer; }
    bool visible() const override { return is_visible; }
    // Without an override the object is shown when it has a renderable. An override wins in both
    // directions, and is_visible has no part in it.
    bool shown() const override { return shown_override ? *shown_override : renderable_ != nullptr; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return renderable_; }
    Kiln::IntPoint rounded_position() const override { return at; }
    const std::string& state_name() const override { return state; }

    std::int32_t deep = 0;
    int layer = 0;
    bool is_visible = true;
    // Points at a flag the test owns, so null can mean "no override". The flag must outlive its
    // use here.
    const bool* shown_override = nullptr;
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable_;
    Kiln::IntPoint at;
    std::string state;

private:
    std::string object_name_;
};

class MaterialObject : public RenderableObject, public kv::MaterialSceneObjectFace {
public:
    using RenderableObject::RenderableObject;
    std::shared_ptr<Kiln::Image> input_mask() const override { return input; }
    Kiln::IntPoint mask_offset() const override { return offset; }
    bool blink_attached() const override { return blink; }
    // Returns a reference to the member, so the test's later changes to actions are visible to a
    // caller that kept it.
    const kv::ActionPackets& current_state_actions() const override { return actions; }

    std::shared_ptr<Kiln::Image> input;
    Kiln::IntPoint offset;
    bool blink = false;
    kv::ActionPackets actions;
};

class TakeableObject : public MaterialObject, public kv::TakeableSceneObjectFace {
public:
    using MaterialObject::MaterialObject;
};

class FaderObject : public RenderableObject, public kv::ContainerFaderSceneObjectFace {
public:
    using RenderableObject::RenderableObject;
    // Empty until a test names a container.
    const std::string& open_container_name() const override { return open; }
    std::string open;
};

// items and hidden are separate sets: an item put in hidden alone is reported as hidden but not as
// contained.
class ContainerObject : public RenderableObject, public kv::ContainerSceneObjectFace {
public:
    using RenderableObject::RenderableObject;
    bool contains_item(const std::string& item) const override { return items.count(item) != 0; }
    bool is_hidden_item(const std::string& item) const override { return hidden.count(item) != 0; }
    std::set<std::string> items;
    std::set<std::string> hidden;
};

class PlainSceneObject : public logic::BaseSceneObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};

class SkipableBlocks : public kv::SkipableBlocksManagerFace {
public:
    bool has_block(const std::string& name) const override { return active.count(name) != 0; }
    std::set<std::string> active;
};

class Scene : public kv::KelvaneSceneFace {
public:
    using KelvaneSceneFace::KelvaneSceneFace;
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}

    // Takes the object into the scene's own list, makes the scene its owner and returns the same
    // pointer with its type kept, so creation and adding fit in one expression. The object must
    // not be null. It does not enter ordered, which the test fills separately.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> object)
    {
        objects_.push_back(object);
        set_owner(*object, this);
        return object;
    }

    std::shared_ptr<kv::SceneResourcesObject> resources_object() const override { return resources; }
    std::shared_ptr<logic::BaseSceneObject> active_mini_game() const override { return mini_game; }
    std::size_t ordered_objects_count() const override { return ordered.size(); }
    std::weak_ptr<kv::RenderableSceneObjectFace> ordered_object(std::size_t index) const override
    {
        // The list holds weak pointers, so an entry can be expired when its object is gone; an
        // index past the end throws from at().
        return ordered.at(index);
    }
    std::weak_ptr<kv::KeyHolderSceneObjectFace> key_holder() const override { return keys; }
    std::shared_ptr<kv::ItemsByNameGroupManagerSceneObjectFace> items_by_name_group_manager() const override
    {
        return groups;
    }
    const kv::SkipableBlocksManagerFace& skipable_blocks() const override { return blocks; }
    bool was_executed_once(const talvo::kiln_game::NamedProperties& packet) const override
    {
        std::string prop_base;
        // A packet without "prop_base" counts as not executed, and the set is then not searched.
        // Otherwise the answer depends on that one string, so two packets with the same
        // "prop_base" count as the same.
        return packet.get_string("prop_base", prop_base) && executed_once.count(prop_base) != 0;
    }

    std::shared_ptr<kv::SceneResourcesObject> resources;
    std::shared_ptr<logic::BaseSceneObject> mini_game;
    // In the order the test wants the objects reported. These pointers do not keep the objects
    // alive; add() does that through the scene's own list.
    std::vector<std::weak_ptr<kv::RenderableSceneObjectFace>> ordered;
    std::weak_ptr<kv::KeyHolderSceneObjectFace> keys;
    std::shared_ptr<kv::ItemsByNameGroupManagerSceneObjectFace> groups;
    SkipableBlocks blocks;
    std::set<std::string> executed_once;
};

class GameObject : public logic::BaseGameObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};
class HintObject : public GameObject, public kv::HintGameObjectFace {
public:
    float charge() const override { return filled; }
    float filled = 0.0f;
};
// The two sets are independent: a task can be in both, or in neither when the test has not
// mentioned it.
class TasksObject : public GameObject, public kv::TasksGameObjectFace {
public:
    bool is_task_active(const std::string& name) const override { return active.count(name) != 0; }
    bool is_task_complete(const std::string& name) const override { return complete.count(name) != 0; }
    std::set<std::string> active;
    std::set<std::string> complete;
};

class PlainSession : public logic::BaseGameSession {
public:
    // Sets the game directly instead of through attach_game(), for tests that need a session with
    // a game and nothing more.
    void hold(const std::shared_ptr<logic::BaseGame>& game) { game_ = game; }
};

class OtherGameApp : public apptest::TestApp, public gui::GameAppFace {
public:
    gui::GameScreenSystemFace* screen_system() const override { return screens; }
    // Not owned, and null until the test sets it, which gives an application without a screen
    // system.
    gui::GameScreenSystemFace* screens = nullptr;
};

} // namespace enginetest
