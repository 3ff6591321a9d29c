// Scene scripts: buttons heard at the next update, inventory uses at once,
// listeners only while attached, renderables and controllers of the
// script's own, property nodes, the owner's services and the saved form.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "scripting/bindings/LuaProperties.h"
#include "scripting/bindings/LuaViews.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "support/scripting/engine_bindings_fixture.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/Holder.h"

namespace scene_scripts_test {

namespace {

using namespace scripting_test;

// The button's own name travels in text, while name holds the action every button shares.
// on_button receives the text, so button("map") is noted as "button map".
kv::LuaHeardAction button(const std::string& name)
{
    kv::LuaHeardAction action;
    action.name = "game_button_open";
    action.text = name;
    return action;
}

// Defines two Lua classes for the tests: Door notes each callback it gets through note(), and
// Quiet has a constructor and nothing else. The fixture outlives the body of a test, so the owner
// and its dispatcher are still there when the scripts made in the body are destroyed.
class SceneScripts : public EngineBindingsFixture {
protected:
    void SetUp() override
    {
        EngineBindingsFixture::SetUp();
        // Door reaches the base constructor through super() and Quiet through Script.__init(self),
        // so both forms are in use. luabind needs the base part constructed before the object can
        // serve as a Script.
        ASSERT_EQ(run("class 'Door' (Script)\n"
                      "function Door:__init() super() end\n"
                      "function Door:on_attach() note('attach') end\n"
                      "function Door:on_detach() note('detach') end\n"
                      "function Door:on_update(dt) note('update') end\n"
                      "function Door:on_button(name) note('button ' .. name) end\n"
                      "function Door:on_use_inventory_item(item, target) note('use ' .. item .. ' on ' .. target) end\n"
                      "class 'Quiet' (Script)\n"
                      "function Quiet:__init() Script.__init(self) end\n"),
                  "");
    }

    // The push leaves the script's Lua object on the stack and lua_setglobal pops it, so the stack
    // keeps its height and later chunks can say "script".
    void hold(kv::LuaSceneScriptWrapper& script)
    {
        script.push_lua_object(L);
        lua_setglobal(L, "script");
    }

    FakeScriptOwner owner;
};

TEST_F(SceneScripts, ButtonsReachLuaAfterItsUpdateAndOnlyTheLastOne)
{
    const auto script = make_script("Door", owner);
    ASSERT_TRUE(script);
    script->on_attach();
    owner.dispatcher.dispatch(button("map"));
    owner.dispatcher.dispatch(button("journal"));
    // Two presses have been dispatched and neither has reached Lua yet. Reading the notes also
    // empties them, which is why each later expectation lists only what happened since the one
    // before.
    EXPECT_EQ(notes(), "attach");
    script->on_update(0.1f);
    // The update callback runs before the button is handed over. One pending name is kept, so
    // "journal" has replaced "map".
    EXPECT_EQ(notes(), "update, button journal");
    script->on_update(0.1f);
    // Handing the button over clears it, so a second update does not repeat it.
    EXPECT_EQ(notes(), "update");

    kv::LuaHeardAction use;
    use.name = "use_inventory_item";
    use.item = "key";
    use.target = "lock";
    owner.dispatcher.dispatch(use);
    EXPECT_EQ(notes(), "use key on lock") << "inventory uses are heard at once";

    // This press is still pending when the script detaches. The detach must forget it and stop
    // listening; otherwise the update further down would note "button map".
    owner.dispatcher.dispatch(button("map"));
    script->on_detach();
    EXPECT_EQ(script->pending_button(), "");
    EXPECT_EQ(owner.dispatcher.listening("game_button_open"), 0);
    owner.dispatcher.dispatch(use);
    script->on_update(0.1f);
    // The use sent after the detach is missing from the notes, while on_update still reaches Lua
    // on a detached script.
    EXPECT_EQ(notes(), "detach, update");
}

TEST_F(SceneScripts, ClassesWithoutCallbacksTakeTheDefaults)
{
    const auto script = make_script("Quiet", owner);
    ASSERT_TRUE(script);
    script->on_create();
    script->on_attach();
    // A button is made pending so that the update also has to deliver it to a class without
    // on_button.
    owner.dispatcher.dispatch(button("map"));
    script->on_update(0.1f);
    script->on_lb_down();
    script->on_detach();
    // A callback missing in Lua must count as nothing to do: the update is not marked as failed
    // and no error box appears.
    EXPECT_FALSE(script->update_failed());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SceneScripts, TheOwnerAnswersForNameSceneParametersAndRemoval)
{
    const auto script = make_script("Quiet", owner, "lever");
    hold(*script);
    // run() returns the error text of the chunk, so an empty string also means that each assert
    // inside it held.
    EXPECT_EQ(run("assert(script:name() == 'lever' and script:param_1() == 'p1' and script:param_3() == 'p3')\n"
                  "assert(script:scene() ~= nil) script:scene():show_interface()\n"
                  "script:remove()\n"),
              "");
    EXPECT_TRUE(owner.removed);
    // show_interface() goes out as a packet through the executor, and the packet carries the name
    // of the owner's scene.
    ASSERT_EQ(executor.sent.size(), 1u);
    EXPECT_EQ(executor.sent[0].scene, "harbour");

    // The map key has to match the object's own name, which is "cup" by default in FakeObject. The
    // cast gives Lua the interface type in place of the double.
    owner.objects["cup"] = std::make_shared<FakeObject>();
    set_global("cup", std::static_pointer_cast<kv::LuaSceneObjectFace>(owner.objects["cup"]));
    EXPECT_EQ(run("script:capture_object(cup) script:release_capture(cup) script:begin_rotate(cup, Position(3, 4))\n"
                  "script:set_angle_target(cup, 180, Position(0, 0), 90) script:end_rotate(cup)\n"
                  "script:reset_angle_target(cup) assert(script:have_angle_target(cup))\n"),
              "");
    // Lua gives angles in degrees and the owner gets radians: 180 becomes 3.141593 and 90 becomes
    // 1.570796. The 3.000000 is the x of Position(3, 4). have_angle_target only asks, so it adds
    // no entry.
    EXPECT_EQ(owner.calls,
              (std::vector<std::string>{"capture cup", "release cup", "begin_rotate cup 3.000000",
                                        "angle_target cup 3.141593 1.570796", "end_rotate cup", "reset_angle cup"}));

    // A missing scene is an ordinary answer, nil, but a capture without an owner raises an error
    // that says what the script needs.
    owner.scene.reset();
    EXPECT_EQ(eval("script:scene()"), "nil");
    script->set_owner(nullptr);
    EXPECT_NE(run("script:capture_object(cup)").find("needs the script's scene object"), std::string::npos);
}

TEST_F(SceneScripts, RenderablesAndControllersBelongToTheScript)
{
    const auto script = make_script("Quiet", owner);
    hold(*script);
    // The cup is registered with the owner and the ghost is not, so a controller can be created
    // for the first and the request for the second gives nil.
    owner.objects["cup"] = std::make_shared<FakeObject>();
    auto stranger = std::make_shared<FakeObject>();
    stranger->object_name = "ghost";
    set_global("cup", std::static_pointer_cast<kv::LuaSceneObjectFace>(owner.objects["cup"]));
    set_global("ghost", std::static_pointer_cast<kv::LuaSceneObjectFace>(stranger));
    // The handles are kept as Lua globals because the later chunks use them again after the C++
    // side has dropped what they refer to.
    ASSERT_EQ(run("lamp = script:add_renderable('lamp') sky = script:add_game_renderable('sky')\n"
                  "lamp_mover = script:create_controller(lamp) lamp_mover:move(Position(10, 0), 1)\n"
                  "cup_mover = script:create_controller(cup) cup_mover:alpha(0, 1)\n"
                  "assert(script:create_controller(ghost) == nil)\n"),
              "");
    EXPECT_EQ(owner.scene_layers->made, std::vector<std::string>{"scene lamp"});
    EXPECT_EQ(owner.game_layers->made, std::vector<std::string>{"game sky"});

    // A renderable of another script has no controller here.
    const auto other = make_script("Quiet", owner, "other");
    // The second script has the same owner, so the nil below comes from the lamp belonging to the
    // first script and not from a different scene.
    other->push_lua_object(L);
    lua_setglobal(L, "other");
    EXPECT_EQ(eval("other:create_controller(lamp)"), "nil");

    // Both controllers run for 1 and this update passes 0.5, so each is halfway: x is 5 on the way
    // to 10, and opacity is 0.5 on the way from 1 to 0.
    script->on_update(0.5f);
    const auto& lamp = static_cast<PlainRenderable&>(*owner.scene_layers->held[0]);
    EXPECT_FLOAT_EQ(lamp.at.x, 5.0f);
    EXPECT_FLOAT_EQ(owner.objects["cup"]->opacity, 0.5f);

    // A removed renderable is purged at the next update, and its controller
    // then finds it gone.
    ASSERT_EQ(run("lamp:remove()"), "");
    script->on_update(0.1f);
    // Of the lamp and the sky only the sky is left.
    EXPECT_EQ(script->renderables().size(), 1u);
    // The Lua variable still holds a value after the purge, but using it raises an error instead
    // of touching a renderable that is gone.
    EXPECT_NE(run("lamp:position()").find("dropped"), std::string::npos);
    script->on_update(0.1f); // the controller finds its target refusing use
    script->on_update(0.1f); // and is dropped
    EXPECT_NE(run("lamp_mover:time()").find("dropped"), std::string::npos);

    // Detached, the renderables leave the layers and come back on attach.
    script->on_detach();
    // The object at index 0 is the sky. Its removal is marked here, and the second "game sky"
    // below shows that attaching adds it to the layers again.
    EXPECT_TRUE(static_cast<PlainRenderable&>(*owner.game_layers->held[0]).removed);
    script->on_attach();
    EXPECT_EQ(owner.game_layers->made, (std::vector<std::string>{"game sky", "game sky"}));

    // A text goes over the game's layers and shows its own members.
    EXPECT_EQ(run("label = script:add_text_renderable() label:set_max_width(90) label:set_position(Position(3, 4))"), "");
    EXPECT_EQ(owner.game_layers->made.back(), "game text");
    // The text was the last one added, so it is at the back of the held list.
    const auto& label = static_cast<PlainTextRenderable&>(*owner.game_layers->held.back());
    EXPECT_EQ(label.text->max_width(), 90);
    EXPECT_FLOAT_EQ(label.at.x, 3.0f);
}

TEST_F(SceneScripts, PropertyNodesAreKeptUntilDetach)
{
    // The manager is a local published through a global pointer, so the pointer has to be cleared
    // before this test returns.
    talvo::kiln::PropertyManagerSelecter managers;
    talvo::kiln::PropertyManagerSelecter::set_instance(&managers);
    managers.register_property_manager("harbour", "harbour.xml");
    const auto script = make_script("Quiet", owner, "door");
    hold(*script);
    const std::shared_ptr<talvo::kiln_game::LuaProperties> lock = script->properties("lock");
    // The path is built from the scene's name, the script's name and the node asked for. An empty
    // node name stops at the script's own node.
    EXPECT_EQ(lock->holder()->id(), "root/scenes/harbour/lua_scripts/door/lock");
    EXPECT_EQ(script->properties("")->holder()->id(), "root/scenes/harbour/lua_scripts/door");
    EXPECT_EQ(script->properties("lock"), lock);
    // Nothing has been stored under 'code', so the read falls back to its second argument.
    EXPECT_EQ(run("assert(script:properties('lock'):string('code', '42') == '42')"), "");
    script->on_attach();
    script->on_detach();
    // The test still holds the old object through lock, so its address cannot be reused and a
    // different pointer proves a new object.
    EXPECT_NE(script->properties("lock"), lock) << "a detach empties the cache";
    talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
}

TEST_F(SceneScripts, ASavedScriptCarriesItsVersionDataAndListenFlag)
{
    // One serialize method serves both directions: it passes the current value in and assigns what
    // the stream returns, which when loading is the value read.
    ASSERT_EQ(run("class 'Keeper' (Script)\n"
                  "function Keeper:__init() Script.__init(self) self.value = 7 end\n"
                  "function Keeper:serialize(s) self.value = s:serialize(self.value) end\n"),
              "");
    auto saved = make_script("Keeper", owner);
    std::stringstream bytes;
    {
        // The inner block ends the view and the stream before the bytes are read back.
        talvo::io::OStream out(bytes.rdbuf(), nullptr);
        talvo::kiln_game::ScopedLuaView<talvo::kiln_game::LuaIOStreamWrapper> view(out, L);
        saved->save(view.get());
    }
    const std::string data = bytes.str();
    // Four leading bytes and the flag at the end make five, before counting anything the script
    // itself writes.
    ASSERT_GE(data.size(), 5u);
    // The length is given because a string built from the literal alone would stop at its first
    // zero byte.
    EXPECT_EQ(data.substr(0, 4), std::string("\0\0\0\0", 4));
    EXPECT_EQ(data.back(), '\1') << "the listen flag";

    auto loaded = make_script("Keeper", owner);
    {
        std::stringstream in_bytes(data);
        talvo::io::IStream in(in_bytes.rdbuf(), nullptr);
        talvo::kiln_game::ScopedLuaView<talvo::kiln_game::LuaIOStreamWrapper> view(in, L);
        loaded->load(view.get());
    }
    EXPECT_TRUE(loaded->listen_actions());

    // Cut short anywhere, the load fails instead of leaving half a script.
    for (std::size_t size : {std::size_t(0), std::size_t(3), data.size() - 1}) {
        auto cut = make_script("Keeper", owner);
        std::stringstream in_bytes(data.substr(0, size));
        talvo::io::IStream in(in_bytes.rdbuf(), nullptr);
        talvo::kiln_game::ScopedLuaView<talvo::kiln_game::LuaIOStreamWrapper> view(in, L);
        EXPECT_ANY_THROW(cut->load(view.get())) << size;
    }
}

TEST_F(SceneScripts, ScriptsMadeByClassNameAreSceneScriptsOnly)
{
    ASSERT_EQ(run("class 'Roamer' (GlobalScript)\n"
                  "function Roamer:__init() GlobalScript.__init(self) end\n"
                  "class 'Puzzle' (MiniGame)\n"
                  "function Puzzle:__init() super() end\n"),
              "");
    // make_script answers with null both for a class of the wrong kind and, below, for a name that
    // no class has.
    EXPECT_FALSE(make_script("Roamer", owner)) << "a global script is no scene script";
    const auto puzzle = make_script("Puzzle", owner);
    ASSERT_TRUE(puzzle);
    // A class derived from MiniGame is accepted as a scene script, but gets the mini-game wrapper.
    EXPECT_TRUE(dynamic_cast<kv::LuaSceneMiniGameWrapper*>(puzzle.get()));
    EXPECT_FALSE(make_script("Nothing", owner));
}

} // namespace

} // namespace scene_scripts_test
