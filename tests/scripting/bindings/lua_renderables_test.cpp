// Script renderable wrappers: stored values passed on attach, insertion
// into the layers or the interface, detach and attach with the script,
// removal and purge, and the Lua members with their name mappings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "scripting/bindings/EngineClasses.h"
#include "scripting/bindings/LuaObjectController.h"
#include "scripting/bindings/LuaRenderableWrapper.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln_gui/controls/Control.h"
#include "support/scripting/core_bindings_fixture.h"

namespace lua_renderables_test {

namespace {

using scripting_test::CoreBindingsFixture;
namespace kv = talvo::kiln_game::kv_engine;
namespace kg = talvo::kiln_game;
using talvo::math::PositionF;

// A renderable of the layers that writes down what it is told.
struct FakeRenderable : kv::LuaRenderableTarget {
    // Written in call order, so tests can check the sequence of the calls as well as their
    // arguments.
    std::vector<std::string> calls;
    bool shown = true;
    // Only remove() changes this, and nothing sets it back: a wrapper that is attached again makes
    // a new renderable instead of reusing the old one.
    bool in_layer = true;
    float alpha = 1;
    kg::LuaColor color;
    PositionF position;

    // The comma joins the assignment and the log entry into one statement, run from left to right.
    void show() override { shown = true, calls.push_back("show"); }
    void hide() override { shown = false, calls.push_back("hide"); }
    void set_deep_level(int level) override { calls.push_back("deep " + std::to_string(level)); }
    void set_position(const PositionF& p) override { position = p, calls.push_back("position"); }
    void set_alpha(float a) override { alpha = a, calls.push_back("alpha"); }
    void set_color(const kg::LuaColor& c) override { color = c, calls.push_back("color"); }
    void set_scale(float) override { calls.push_back("scale"); }
    void set_angle(float, float, float) override { calls.push_back("angle"); }
    void set_draw_mode(int mode) override { calls.push_back("draw " + std::to_string(mode)); }
    void set_colorop(int op) override { calls.push_back("colorop " + std::to_string(op)); }
    void set_alphaop(int op) override { calls.push_back("alphaop " + std::to_string(op)); }
    talvo::math::DimensionsI dimensions() const override { return {20, 10}; }
    // Only x is looked at, from 0 up to but not including 20, so tests of inside() depend on the
    // horizontal rounding alone.
    bool hit_test(const talvo::math::Point2<int>& p) const override { return p.x >= 0 && p.x < 20; }
    void remove() override { in_layer = false; }
    void update(float dt) override { calls.push_back("update " + std::to_string(dt)); }
    // Logs the x position at the moment of drawing, which lets a test see where a renderable stood
    // even if it is moved back afterwards. std::to_string writes six decimals, hence texts such as
    // "7.000000".
    void draw(Kiln::Graphics&) override { calls.push_back("draw at " + std::to_string(position.x)); }
    PositionF current_position() const override { return position; }

    // What the texture transfer reads.
    bool scene_object = false;
    // Set for a renderable that has to be drawn into an image to serve as a texture, instead of
    // handing over the image it shows.
    bool is_text = false;
    std::shared_ptr<Kiln::Image> shown_image;
    std::shared_ptr<talvo::kiln::a3d::AnimationRender> render;
    bool scene_object_renderable() const override { return scene_object; }
    std::shared_ptr<Kiln::Image> image() const override { return shown_image; }
    bool text() const override { return is_text; }
    void update_text() override { calls.push_back("update_text"); }
    talvo::kiln::a3d::AnimationRender* animation_render() override { return render.get(); }
};

// The layers and the interface: they hold what they are given.
struct FakeHost : kv::LuaRenderableHost {
    std::vector<std::string> inserts;
    // These pointers keep the renderables alive, as the real layers do. A test clears them to act
    // out layers that let a renderable go.
    std::vector<std::shared_ptr<kv::LuaRenderableTarget>> held;
    void add_renderable(const std::shared_ptr<kv::LuaRenderableTarget>& r, int placement) override
    {
        inserts.push_back("layer " + std::to_string(placement));
        held.push_back(r);
    }
    void attach_control(const std::shared_ptr<talvo::kiln::Control>& control, int layer) override
    {
        inserts.push_back("interface " + std::to_string(layer));
        controls.push_back(control);
    }
    std::vector<std::shared_ptr<talvo::kiln::Control>> controls;
};

struct TestWrapper : kv::LuaRenderableWrapperBase {
    // Not owned. It is also what host() returns, so it has to be set before the wrapper is
    // attached.
    FakeHost* destination = nullptr;
    // Holds each renderable made, oldest first, and so keeps it alive too. To make a renderable
    // vanish, a test must clear this list as well as the host's.
    std::vector<std::shared_ptr<FakeRenderable>> made;

    std::shared_ptr<kv::LuaRenderableTarget> create_renderable() override
    {
        made.push_back(std::make_shared<FakeRenderable>());
        return made.back();
    }
    kv::LuaRenderableHost* host() override { return destination; }
    // Refers to the newest renderable, so it must not be called before the first attach or after
    // the list was cleared.
    FakeRenderable& last() { return *made.back(); }
};

class Renderables : public CoreBindingsFixture {
protected:
    void SetUp() override
    {
        CoreBindingsFixture::SetUp();
        // The inner parentheses matter: they let luabind's comma operator join both classes into
        // one registration.
        luabind::module(L)[(kv::lua_renderable_class(), kv::lua_renderable_controller_class())];
        wrapper->destination = &host;
        set_global("r", std::static_pointer_cast<kv::LuaRenderableWrapperBase>(wrapper));
    }

    FakeHost host;
    std::shared_ptr<TestWrapper> wrapper = std::make_shared<TestWrapper>();
    kv::LuaRenderableList list;
};

TEST_F(Renderables, AttachPassesTheStoredValuesInOrderAndInserts)
{
    // Nothing is attached yet, so the calls are only stored in the wrapper. That is why the
    // renderable does not exist and its width is 0.
    EXPECT_EQ(run("r:set_deep_level(5) r:set_position(Position(1, 2)) r:set_color(10, 20, 30)\n"
                  "r:set_draw_mode('additive') r:set_colorop('diffuse_alpha') r:set_alphaop('select_arg_2') r:hide()\n"
                  "assert(r:exist() == false and r:dimensions():width() == 0)\n"),
              "");
    list.add(wrapper);
    // One add() makes the renderable and hands over the stored values. Scale and angle are passed
    // although the script never set them, and hide comes last. The three names arrive as numbers:
    // additive as 1, diffuse_alpha as 12 and select_arg_2 as 3.
    EXPECT_EQ(wrapper->last().calls, (std::vector<std::string>{"deep 5", "position", "color", "scale", "angle", "draw 1",
                                                               "colorop 12", "alphaop 3", "hide"}));
    EXPECT_EQ(host.inserts, std::vector<std::string>{"layer 0"});
    // A colour given as three numbers gets full alpha, 255.
    EXPECT_EQ(wrapper->last().color, kg::LuaColor(10, 20, 30, 255));
    // Points are rounded before the hit test: 19.4 becomes 19 and lies inside the width of 20,
    // while 19.5 becomes 20 and lies outside.
    EXPECT_EQ(run("assert(r:exist() and r:dimensions():width() == 20)\n"
                  "assert(r:inside(Position(19.4, 0)) and not r:inside(Position(19.5, 0)))\n"),
              "");
}

TEST_F(Renderables, NameMappingsAreExactAndAnglesGoInAsDegreesAndOutAsRadians)
{
    list.add(wrapper);
    // A name that does not match exactly, even by a capital, is no error but falls back to a
    // default: draw mode 0, and 4 for both colorop and alphaop.
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"r:set_draw_mode('Additive')", "draw 0"}, {"r:set_draw_mode('multiplicative')", "draw 2"},
        {"r:set_draw_mode('replace')", "draw 3"},  {"r:set_colorop('x')", "colorop 4"},
        {"r:set_alphaop('')", "alphaop 4"},        {"r:set_alphaop('select_arg_1')", "alphaop 2"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(c.call), "") << c.call;
        EXPECT_EQ(wrapper->last().calls.back(), c.expected) << c.call;
    }
    // The expected angle is pi as a float widened to Lua's double, so the comparison can be exact.
    // The renderable has no animation, so both times read 0 and set_time, pause and resume just
    // have to pass without an error.
    EXPECT_EQ(run("r:set_angle(180, Position(1, 1)) assert(r:angle() == 3.1415927410125732, r:angle())\n"
                  "assert(r:rotation_center() == Position(1, 1))\n"
                  "assert(r:time() == 0 and r:play_time() == 0) r:set_time(3) r:pause() r:resume()\n"),
              "");
}

TEST_F(Renderables, AlphaMakesTheStoredColourWhite)
{
    list.add(wrapper);
    // The alpha is kept in the stored colour as a byte: 0.5 * 255 = 127.5, rounded to 128. The
    // attached renderable is told only the alpha, so until the next attach its tint differs from
    // the stored white.
    ASSERT_EQ(run("r:set_color(Color(200, 10, 10, 255)) r:set_alpha(0.5)"), "");
    EXPECT_EQ(wrapper->color(), kg::LuaColor(255, 255, 255, 128));
    EXPECT_EQ(wrapper->last().color, kg::LuaColor(200, 10, 10, 255)) << "the renderable keeps its tint";
    EXPECT_EQ(wrapper->last().alpha, 0.5f);
    // Detaching and attaching makes a new renderable from the stored values, so the tint is lost
    // at this point.
    list.detach_all();
    list.attach_all();
    EXPECT_EQ(wrapper->last().color, kg::LuaColor(255, 255, 255, 128));
    // Reading the alpha gives 128 / 255, about 0.502, and not the 0.5 that was set.
    EXPECT_FLOAT_EQ(wrapper->alpha(), 128.0f / 255.0f);
}

TEST_F(Renderables, PlacementMovesBetweenTheInterfaceAndTheLayers)
{
    list.add(wrapper);
    // Each change of placement takes the current renderable out and makes another for the new
    // place, which gives three in all. Going above the interface also ends the attachment to it:
    // the last insertion is into the layers, with placement 1.
    ASSERT_EQ(run("r:attach_to_interface(3)"), "");
    ASSERT_EQ(run("r:set_above_interface(true)"), "");
    EXPECT_EQ(host.inserts, (std::vector<std::string>{"layer 0", "interface 3", "layer 1"}));
    ASSERT_EQ(wrapper->made.size(), 3u);
    EXPECT_FALSE(wrapper->made[0]->in_layer);
    EXPECT_FALSE(wrapper->made[1]->in_layer);
    EXPECT_TRUE(wrapper->made[2]->in_layer);
}

TEST_F(Renderables, DetachKeepsTheValuesAndTheLayersOwnTheRenderable)
{
    list.add(wrapper);
    ASSERT_EQ(run("r:set_position(Position(4, 5))"), "");
    list.detach_all();
    EXPECT_FALSE(wrapper->made[0]->in_layer);
    // While detached, the position goes only into the wrapper. The renderable made by the next
    // attach then starts at (6, 7).
    EXPECT_EQ(run("assert(not r:exist()) r:set_position(Position(6, 7))"), "");
    list.attach_all();
    EXPECT_EQ(wrapper->last().position, PositionF(6, 7));
    // With both lists cleared the renderable dies although the wrapper lives on, since the wrapper
    // does not own it. Calls must then answer as if nothing were attached.
    host.held.clear(); // the layers let it go (a scene change, say)
    wrapper->made.clear();
    EXPECT_EQ(run("assert(not r:exist() and r:dimensions():width() == 0 and not r:inside(Position(1, 1)))"), "");
}

TEST_F(Renderables, AttachingTheListAgainLeavesAnInsertedRenderableInPlace)
{
    // A script makes its renderables in "on_create", and "on_attach" follows.
    list.add(wrapper);
    list.attach_all();
    EXPECT_EQ(host.inserts, std::vector<std::string>{"layer 0"});
    ASSERT_EQ(wrapper->made.size(), 1u);
    EXPECT_TRUE(wrapper->made[0]->in_layer);
    // No detach tells the wrapper of this loss. It has to notice by itself that its renderable is
    // gone, and the next attach_all() then makes a second one.
    host.held.clear(); // the layers let it go without a detach
    wrapper->made.clear();
    list.attach_all();
    EXPECT_EQ(host.inserts, (std::vector<std::string>{"layer 0", "layer 0"})) << "a lost one is made again";
}

TEST_F(Renderables, RemovedWrappersAreNeverAttachedAgainAndAPurgedOneRaises)
{
    list.add(wrapper);
    // Between remove() and purge() the wrapper still answers: show() and visible() work, though
    // its renderable has already left the layer.
    ASSERT_EQ(run("r:remove() r:show() assert(r:visible())"), "");
    EXPECT_FALSE(wrapper->made[0]->in_layer);
    list.attach_all();
    EXPECT_EQ(wrapper->made.size(), 1u);
    // Purging takes the wrapper out of the list and makes later use raise. The test still holds
    // the wrapper, so the error comes from its state and not from its lifetime.
    list.purge();
    EXPECT_EQ(list.size(), 0u);
    for (const char* use : {"r:show()", "r:position()", "r:exist()", "r:set_alpha(1)"})
        EXPECT_NE(run(use).find("renderable used after its script dropped it"), std::string::npos) << use;
}

TEST_F(Renderables, ControllersMoveRenderablesAndStopAtADroppedOne)
{
    list.add(wrapper);
    kv::LuaControllerList<kv::LuaRenderableWrapperBase> controllers;
    // The same controller list serves wrappers and scene objects; here the target type is the
    // wrapper base, hence the cast.
    set_global("c", controllers.create(std::static_pointer_cast<kv::LuaRenderableWrapperBase>(wrapper)));
    ASSERT_EQ(run("c:move(Position(10, 0), 1) c:alpha(0, 1)"), "");
    // Half of the 1 s keys has passed: the position is half way to (10, 0), and the alpha half way
    // from 1 to 0.
    controllers.advance(0.5f);
    EXPECT_EQ(wrapper->last().position, PositionF(5, 0));
    EXPECT_FLOAT_EQ(wrapper->last().alpha, 0.5f);
    ASSERT_EQ(run("r:remove()"), "");
    list.purge();
    // The wrapper is still alive but raises on use. The controller has to take that as the loss of
    // its target, without letting the error out of advance(); this call marks it and the next one
    // drops it.
    controllers.advance(0.1f); // the target refuses use: removed
    controllers.advance(0.1f);
    EXPECT_EQ(controllers.size(), 0u);
}

TEST_F(Renderables, OnTheInterfaceAControlUpdatesAndDrawsTheRenderable)
{
    Kiln::WidgetManager manager;
    list.add(wrapper);
    ASSERT_EQ(run("r:set_position(Position(7, 0)) r:attach_to_interface(2)"), "");
    ASSERT_EQ(host.controls.size(), 1u);
    // A copy of the pointer, so it counts as one of the three owners checked below.
    const std::shared_ptr<talvo::kiln::Control> control = host.controls[0];
    // Clears the entries of the attach itself, leaving only what the control passes on.
    wrapper->last().calls.clear();
    control->on_update(0.25f);
    Kiln::ImageGraphics graphics;
    control->on_draw(&graphics);
    EXPECT_EQ(wrapper->last().calls, (std::vector<std::string>{"update 0.250000", "draw at 7.000000"}));
    EXPECT_EQ(control.use_count(), 3) << "the host, the wrapper and this test hold the control";
    // The wrapper lets go of the control, while this host keeps its own pointer, so the host and
    // the test remain as owners.
    list.detach_all();
    EXPECT_EQ(control.use_count(), 2) << "a detach drops the wrapper's";
}

TEST_F(Renderables, TexturesComeFromAnImageOrAFreshlyDrawnText)
{
    auto source = std::make_shared<TestWrapper>();
    source->destination = &host;
    list.add(wrapper);
    list.add(source);
    set_global("source", std::static_pointer_cast<kv::LuaRenderableWrapperBase>(source));

    // Nothing while this renderable has no animation player.
    source->last().scene_object = true;
    source->last().shown_image = std::make_shared<Kiln::MemoryImage>();
    ASSERT_EQ(run("r:set_animation_texture('skin.png', source)"), "");

    wrapper->last().render = std::make_shared<talvo::kiln::a3d::AnimationRender>();
    // Refers into the player of the current renderable, so it stays usable only while that player
    // lives. The entries made by later script calls show up in it.
    const auto& textures = wrapper->last().render->texture_overrides();
    ASSERT_EQ(run("r:set_animation_texture('skin.png', source)"), "");
    // For a source that is not text, its image is shared and not copied.
    EXPECT_EQ(textures.at("skin.png"), source->last().shown_image);

    // A text renderable is brought up to date and drawn at (0, 0) into an
    // image of its size, then put back.
    source->last().is_text = true;
    // The stored position (30, 40) must not shift the text inside its 20 x 10 image, so it is
    // moved to the origin for the drawing only.
    ASSERT_EQ(run("source:set_position(Position(30, 40)) r:set_animation_texture('label.png', source)"), "");
    ASSERT_TRUE(textures.count("label.png"));
    EXPECT_EQ(textures.at("label.png")->GetWidth(), 20);
    EXPECT_EQ(textures.at("label.png")->GetHeight(), 10);
    const std::vector<std::string>& calls = source->last().calls;
    ASSERT_GE(calls.size(), 3u);
    // The order is what counts: the text is updated first, moved to 0, drawn, and moved back last.
    // Drawing at 0.000000 proves that the move came before it.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
              (std::vector<std::string>{"update_text", "position", "draw at 0.000000", "position"}));
    EXPECT_EQ(source->last().position, PositionF(30, 40));

    // A source that is no scene-object renderable gives nothing.
    source->last().scene_object = false;
    ASSERT_EQ(run("r:set_animation_texture('other.png', source)"), "");
    EXPECT_FALSE(textures.count("other.png"));

    // A dropped source raises.
    ASSERT_EQ(run("source:remove()"), "");
    // The drop happens in purge(), not in remove(). The receiving wrapper is still in use, so the
    // error below comes from the source argument.
    list.purge();
    EXPECT_NE(run("r:set_animation_texture('x', source)").find("dropped"), std::string::npos);
}

// The scene or game as the home of resource and image renderables.
struct FakeOwner : kv::LuaRenderableOwner {
    // Both insertion calls are passed on to this host, so its log shows what reached the layers,
    // while the owner's own list shows what was asked for.
    FakeHost host;
    std::vector<std::string> made;
    void add_renderable(const std::shared_ptr<kv::LuaRenderableTarget>& r, int placement) override
    {
        host.add_renderable(r, placement);
    }
    void attach_control(const std::shared_ptr<talvo::kiln::Control>& control, int layer) override
    {
        host.attach_control(control, layer);
    }
    std::shared_ptr<kv::LuaRenderableTarget> create_resource_renderable(const std::string& id) override
    {
        made.push_back("resource " + id);
        // The id "missing" stands for a resource that cannot be made; a wrapper has to cope with
        // the null it gets.
        return id == "missing" ? nullptr : std::make_shared<FakeRenderable>();
    }
    std::shared_ptr<kv::LuaRenderableTarget> create_image_renderable(const std::shared_ptr<Kiln::Image>& image) override
    {
        made.push_back(image ? "image" : "no image");
        return std::make_shared<FakeRenderable>();
    }
    std::shared_ptr<kv::LuaTextRenderableTarget> create_text_renderable(std::shared_ptr<talvo::kiln::TextMarkup>,
                                                                        int) override
    {
        made.push_back("text");
        return nullptr;
    }
    std::weak_ptr<talvo::kiln_game::GameFontSource> fonts() override { return {}; }
};

TEST(RenderableWrappers, ResourceAndImageWrappersMakeTheirRenderablesThroughTheirOwner)
{
    auto owner = std::make_shared<FakeOwner>();
    kv::LuaRenderableList list;
    auto resource = std::make_shared<kv::LuaRenderableWrapper>(owner, "lamp");
    auto missing = std::make_shared<kv::LuaRenderableWrapper>(owner, "missing");
    auto image = std::make_shared<kv::LuaImageRenderableWrapper>(std::make_shared<Kiln::MemoryImage>(), owner);
    list.add(resource);
    list.add(missing);
    list.add(image);
    // All three wrappers ask the owner for a renderable, but only two insertions follow: the null
    // result is neither inserted nor reported as existing.
    EXPECT_EQ(owner->made, (std::vector<std::string>{"resource lamp", "resource missing", "image"}));
    EXPECT_EQ(owner->host.inserts, (std::vector<std::string>{"layer 0", "layer 0"}));
    EXPECT_TRUE(resource->exist());
    EXPECT_FALSE(missing->exist());
    // A raw pointer is looked up to get the owning pointer back; null finds nothing.
    EXPECT_EQ(list.find(image.get()), image);
    EXPECT_EQ(list.find(nullptr), nullptr);

    // Once the owner is gone nothing is made, and nothing breaks.
    list.detach_all();
    // This is the last owning pointer, since the wrappers do not keep their owner alive. The
    // attach after it must find the owner gone and leave the wrappers without renderables.
    owner.reset();
    list.attach_all();
    EXPECT_FALSE(resource->exist());
    EXPECT_FALSE(image->exist());
}

} // namespace

} // namespace lua_renderables_test
