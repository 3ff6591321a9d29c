// The resource renderables of scripts (an image before an animation of the
// same name, nothing for an unknown name) and the designer's rectangles of
// scene objects: a material object with an input mask shows and moves the
// mask's rectangle; one of size 1 x 1 moves only its mask, any other moves
// itself so that its mask lands on the point.

#include <gtest/gtest.h>

#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/scene/LuaScriptRenderables.h"
#include "support/game/world/objects_fixture.h"

namespace script_designer_renderables_test {

namespace {

using namespace objectstest;
using talvo::math::Dimensions2;
using talvo::math::Point2;

// Builds material objects from pictures and stored properties. The values are set before the
// object is created and added, so that it starts with them.
class DesignerHolders : public ObjectsFixture {
protected:
    std::shared_ptr<kv::MaterialSceneObject> object(const std::string& name, const std::string& dimensions, bool with_mask)
    {
        pictures->images[name] = solid(10, 10);
        // The mask is found by its name, inputs/<name>_input. Its size of 6 x 4 differs from the
        // object's, so a test can tell which rectangle it was given.
        if (with_mask)
            pictures->images["inputs/" + name + "_input"] = solid(6, 4);
        set_value(path_of(name), "position", "20; 30");
        set_value(path_of(name), "dimensions", dimensions);
        set_value(path_of(name), "input_offset", "2; 3");
        return add(std::make_shared<kv::MaterialSceneObject>(name, 1));
    }
};

TEST_F(DesignerHolders, AScriptsResourceIsItsImageBeforeItsAnimation)
{
    auto holder = add(std::make_shared<kv::RenderableSceneObject>("holder", 0));
    kv::LuaScriptRenderablesOwner owner(*holder, kv::LuaScriptRenderablesOwner::Source::scene);
    pictures->images["both"] = solid(4, 4);
    pictures->animations["both"] = animation(1.0f, false);
    pictures->animations["moving"] = animation(1.0f, false);
    // Unwraps the layer to expose the renderable inside it. Null can mean no layer at all or an
    // empty one, so the unknown name below is checked on the owner directly.
    const auto inner = [&](const std::string& id) -> std::shared_ptr<kv::SceneObjectRenderableInterface> {
        const auto made = std::dynamic_pointer_cast<kv::LuaLayerRenderable>(owner.create_resource_renderable(id));
        return made ? made->inner() : nullptr;
    };
    // The name both exists as an image and as an animation, and the image has to win; moving has
    // no image and falls through to the animation.
    EXPECT_NE(std::dynamic_pointer_cast<kv::SceneObjectRenderable>(inner("both")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::Animation3dSceneObjectRenderable>(inner("moving")), nullptr);
    EXPECT_EQ(owner.create_resource_renderable("nowhere"), nullptr);
}

TEST_F(DesignerHolders, AMaskedObjectShowsItsMasksRectangle)
{
    auto door = object("door", "10; 10", true);
    ASSERT_TRUE(door->input_mask());
    kv::RenderableSceneObjectPropHolder& holder = *door->object_prop_holder();
    // The mask's corner is the object's position plus the input offset: 20 + 2 = 22 and 30 + 3 =
    // 33. The size is the mask's own.
    EXPECT_EQ(holder.position(), (Point2<int>{22, 33}));
    EXPECT_EQ(holder.dimensions(), (Dimensions2<int>{6, 4}));

    auto plain = object("plain", "10; 10", false);
    kv::RenderableSceneObjectPropHolder& plain_holder = *plain->object_prop_holder();
    EXPECT_EQ(plain_holder.position(), (Point2<int>{20, 30}));
    EXPECT_EQ(plain_holder.dimensions(), (Dimensions2<int>{10, 10}));
    EXPECT_EQ(plain_holder.editor_position(), (Point2<int>{20, 30})) << "no wide-screen offset";
}

TEST_F(DesignerHolders, DraggingMovesTheMaskOrTheObject)
{
    struct Case {
        const char* dimensions;
        bool mask;
        const char* position;
        const char* input_offset;
        const char* what;
    };
    // Each object starts at 20; 30 with offset 2; 3 and is dragged to 50; 50. Point-sized with a
    // mask, the offset becomes 50 - 20 = 30 and 50 - 30 = 20. At 10 x 10 the position becomes 50 -
    // 2 = 48 and 50 - 3 = 47, and the offset stays.
    const Case cases[] = {
        {"1; 1", true, "20; 30", "30; 20", "a point-sized object moves only its mask"},
        {"10; 10", true, "48; 47", "2; 3", "the object moves so that its mask lands on the point"},
        {"1; 1", false, "50; 50", "2; 3", "without a mask the object moves"},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A new name for each case, because the properties are stored by the object's path and a
        // shared name would mix the cases.
        const std::string name = "object" + std::to_string(index++);
        auto made = object(name, c.dimensions, c.mask);
        made->object_prop_holder()->set_position({50, 50});
        // Reads the stored properties and not the object, so it also shows that dragging writes
        // its result back.
        EXPECT_EQ(value(path_of(name), "position"), c.position) << c.what;
        EXPECT_EQ(value(path_of(name), "input_offset"), c.input_offset) << c.what;
    }
}

} // namespace

} // namespace script_designer_renderables_test
