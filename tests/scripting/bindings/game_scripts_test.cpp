// Global scripts: started once per name, driven in name order, removed at
// the next update, subscribed to events only while attached, reported and
// contained when they fail, and read back from saved games of both
// versions in step.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "scripting/bindings/LuaControlWrapper.h"
#include "scripting/wrappers/LuaGameScripts.h"
#include "studio/kiln/NamedProperties.h"
#include "support/ErrorLogCapture.h"
#include "support/scripting/engine_bindings_fixture.h"
#include "talvo/io/Stream.h"

namespace game_scripts_test {

namespace {

using namespace scripting_test;

// Drives a LuaGameScripts container against a fake game whose dispatcher, layers and debug
// drawings can be inspected. Test scripts are Lua classes that note every callback they get, so an
// expectation on the notes pins both which callbacks ran and their order. A script is started
// under a name, created and attached by the next update, and detached by the update after its
// removal or by detach_all or clear. Saving and loading go through a byte string, which lets tests
// edit or shorten the stream between the two.
struct FakeDrawing : kv::LuaDebugDrawing {
    bool in_layer = true;
    void remove() override { in_layer = false; }
};

// The game that owns the scripts.
struct FakeScriptGame : kv::LuaScriptGame {
    std::shared_ptr<FakeGame> wrapper = std::make_shared<FakeGame>();
    FakeDispatcher dispatcher;
    std::shared_ptr<FakeLayers> layers = std::make_shared<FakeLayers>("game");
    bool design_mode = false;
    std::vector<std::shared_ptr<FakeDrawing>> drawings;

    std::shared_ptr<kv::LuaGameFace> lua_wrapper() override { return wrapper; }
    std::shared_ptr<kv::LuaActionListeners> listeners() override { return dispatcher.make(); }
    std::shared_ptr<kv::LuaRenderableOwner> renderables() override { return layers; }
    std::shared_ptr<kv::LuaDebugDrawing> add_debug_drawing(std::weak_ptr<kv::LuaScriptWrapperBase> script) override
    {
        // A null drawing is a normal answer: outside design mode a script attaches without one.
        // The expired check keeps a drawing from being made for a script that is already gone.
        if (!design_mode || script.expired())
            return nullptr;
        drawings.push_back(std::make_shared<FakeDrawing>());
        return drawings.back();
    }
};

kv::LuaHeardAction action(const std::string& name)
{
    // The packet stays unset, so this form suits events that are told apart by name alone.
    kv::LuaHeardAction heard;
    heard.name = name;
    return heard;
}

kv::LuaHeardAction custom(const std::string& kind)
{
    // Custom events share the one action name "custom_action"; what tells them apart is the name
    // of the attached properties. custom("ring") therefore reaches a script that called
    // listen_custom_event('ring'), and its callback reads "ring" back through p:name().
    kv::LuaHeardAction heard = action("custom_action");
    heard.packet = std::make_shared<talvo::kiln_game::NamedProperties>(kind);
    return heard;
}

class GameScripts : public EngineBindingsFixture {
protected:
    void SetUp() override
    {
        EngineBindingsFixture::SetUp();
        // Tracker notes self.id, which its subclasses fix, and not the name the script was started
        // under: a TrackerA started as "z" still notes "a". Tracker subscribes in on_attach, so a
        // second attach subscribes it again. Early subscribes in on_create, before it is attached,
        // and Failing raises from its event callback.
        ASSERT_EQ(run("class 'Tracker' (GlobalScript)\n"
                      "function Tracker:__init() super() self.seen = 0 end\n"
                      "function Tracker:on_create() note('create ' .. self.id) end\n"
                      "function Tracker:on_attach() note('attach ' .. self.id) self:listen_event('door_opened')\n"
                      "  self:listen_custom_event('ring') end\n"
                      "function Tracker:on_detach() note('detach ' .. self.id) end\n"
                      "function Tracker:on_update(dt) note('update ' .. self.id) if self.leave then self:remove() end end\n"
                      "function Tracker:on_lb_down() note('down ' .. self.id) end\n"
                      "function Tracker:on_event(name) note(self.id .. ' heard ' .. name) end\n"
                      "function Tracker:on_custom_event(p) note(self.id .. ' rang ' .. p:name()) end\n"
                      "function Tracker:serialize(s) self.seen = s:serialize(self.seen) end\n"
                      "class 'TrackerA' (Tracker) function TrackerA:__init() Tracker.__init(self) self.id = 'a' end\n"
                      "class 'TrackerB' (Tracker) function TrackerB:__init() Tracker.__init(self) self.id = 'b' end\n"
                      "class 'Early' (GlobalScript)\n"
                      "function Early:__init() GlobalScript.__init(self) end\n"
                      "function Early:on_create() self:listen_event('door_opened') end\n"
                      "class 'Failing' (GlobalScript)\n"
                      "function Failing:__init() GlobalScript.__init(self) end\n"
                      "function Failing:on_attach() self:listen_event('door_opened') end\n"
                      "function Failing:on_event(name) error('event broke') end\n"),
                  "");
    }

    // The scripts go before the Lua state does.
    void TearDown() override
    {
        // The scripts member itself is destroyed with the fixture, after TearDown has run, so it
        // must be emptied here while the state its Lua objects live in still exists.
        scripts.clear();
        EngineBindingsFixture::TearDown();
    }

    // The script of the name as the Lua global "script".
    void hold(const std::string& name)
    {
        // at() throws for a name that was not started or has already been dropped, so a wrong name
        // ends the test here. The object is left on the Lua stack for lua_setglobal, which pops
        // it.
        scripts.scripts().at(name).script->push_lua_object(L);
        lua_setglobal(L, "script");
    }

    // Returns the stream as raw bytes, zeros included; tests compare, cut and patch it by offset.
    std::string saved()
    {
        std::stringbuf buffer;
        talvo::io::OStream out(&buffer, nullptr);
        scripts.save(out);
        return buffer.str();
    }

    // Nothing is caught here: an exception from a damaged stream reaches the test, which expects
    // it.
    void load(const std::string& bytes)
    {
        std::stringbuf buffer(bytes);
        talvo::io::IStream in(&buffer, nullptr);
        scripts.load(in);
    }

    // Must stay declared before scripts, which is constructed from it; members are destroyed in
    // reverse order, so the game also outlives the scripts.
    FakeScriptGame game;
    kv::LuaGameScripts scripts{game};
};

TEST_F(GameScripts, ScriptsStartOncePerNameAndRunInNameOrder)
{
    // "b" is started before "a" so that name order can be told from start order. The second start
    // of "a" asks for another class and must leave the first script in place, and the unknown
    // class must leave no entry, hence two scripts.
    scripts.start_script("b", "TrackerB");
    scripts.start_script("a", "TrackerA");
    scripts.start_script("a", "TrackerB");
    scripts.start_script("c", "Unknown");
    EXPECT_EQ(scripts.scripts().size(), 2u);
    EXPECT_EQ(scripts.scripts().at("a").class_name, "TrackerA");
    // Reading the notes also empties them, so this call drops what came before and the next
    // expectation covers the update alone.
    notes();
    scripts.update(0.1f);
    // A script goes through create, attach and its first update before the next script's turn
    // begins; the phases are not run across all scripts in stages.
    EXPECT_EQ(notes(), "create a, attach a, update a, create b, attach b, update b");
    scripts.on_lb_down();
    EXPECT_EQ(notes(), "down a, down b");
    scripts.update(0.1f);
    EXPECT_EQ(notes(), "update a, update b");
}

TEST_F(GameScripts, ARemovedScriptIsDetachedAtTheNextUpdate)
{
    scripts.start_script("a", "TrackerA");
    scripts.update(0.1f);
    hold("a");
    // Setting the flag does nothing yet: on_update sees it during the next update and calls
    // remove() from inside its own callback.
    ASSERT_EQ(run("script.leave = true"), "");
    notes();
    scripts.update(0.1f);
    // No "detach a" here: removal from within an update only marks the script, and the following
    // update detaches it in place of updating it.
    EXPECT_EQ(notes(), "update a");
    scripts.on_lb_down();
    EXPECT_EQ(notes(), "") << "a removed script hears no mouse";
    scripts.update(0.1f);
    EXPECT_EQ(notes(), "detach a");
    EXPECT_TRUE(scripts.scripts().empty());
    // The global "script" still refers to the Lua object after the container has dropped the
    // script, so a call through it must raise a Lua error that mentions the removal.
    EXPECT_NE(run("script:game()").find("removed"), std::string::npos) << "the Lua half is cut off";
}

TEST_F(GameScripts, EventsReachListenersOnlyWhileAttached)
{
    scripts.start_script("a", "TrackerA");
    scripts.update(0.1f);
    notes();
    game.dispatcher.dispatch(action("door_opened"));
    game.dispatcher.dispatch(custom("ring"));
    game.dispatcher.dispatch(custom("knock"));
    EXPECT_EQ(notes(), "a heard door_opened, a rang ring") << "an unlisted kind reaches neither callback";

    // Detaching keeps the entry and its created mark, unlike clear(), which drops the scripts. The
    // next update therefore attaches the script again, and on_attach renews both subscriptions.
    scripts.detach_all();
    EXPECT_EQ(notes(), "detach a");
    game.dispatcher.dispatch(action("door_opened"));
    game.dispatcher.dispatch(custom("ring"));
    EXPECT_EQ(notes(), "");
    scripts.update(0.1f);
    EXPECT_EQ(notes(), "attach a, update a") << "attached again, not created again";
    game.dispatcher.dispatch(action("door_opened"));
    EXPECT_EQ(notes(), "a heard door_opened");

    scripts.clear();
    EXPECT_EQ(notes(), "detach a");
    EXPECT_TRUE(scripts.scripts().empty());
}

TEST_F(GameScripts, ListeningBeforeTheAttachRaisesAndFailingEventsAreContained)
{
    testsupport::ErrorLogCapture log;
    scripts.start_script("early", "Early");
    scripts.update(0.1f);
    // The error raised inside on_create is reported in a box and does not escape from update.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("only possible while the global script is attached"), std::string::npos);

    // Names decide the attach order: "f" comes before "z", so the failing listener subscribes
    // first and the test can show that dispatch goes on past it. "z" is a TrackerA and so notes as
    // "a".
    scripts.start_script("f", "Failing");
    scripts.start_script("z", "TrackerA");
    scripts.update(0.1f);
    notes();
    // Early's box from the first update must go, or the count after the dispatch would include it.
    boxes.clear();
    game.dispatcher.dispatch(action("door_opened"));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("event broke"), std::string::npos);
    EXPECT_NE(log.Text().find("on_event of door_opened"), std::string::npos);
    EXPECT_EQ(notes(), "a heard door_opened") << "the later listener still hears it";
}

TEST_F(GameScripts, InDesignModeEachAttachedScriptDrawsInTheLayers)
{
    // Set before the first update, because the drawing is requested when a script attaches.
    game.design_mode = true;
    scripts.start_script("a", "TrackerA");
    scripts.update(0.1f);
    ASSERT_EQ(game.drawings.size(), 1u);
    EXPECT_TRUE(game.drawings[0]->in_layer);
    scripts.detach_all();
    EXPECT_FALSE(game.drawings[0]->in_layer);
    scripts.update(0.1f);
    // Attaching again asks for a new drawing; the one taken out by detach_all is not put back.
    ASSERT_EQ(game.drawings.size(), 2u);
    hold("a");
    ASSERT_EQ(run("script.leave = true"), "");
    // Two updates are needed: the first runs on_update, which marks the script removed, and the
    // second detaches it and takes its drawing out of the layer.
    scripts.update(0.1f);
    scripts.update(0.1f);
    EXPECT_FALSE(game.drawings[1]->in_layer);
}

TEST_F(GameScripts, GlobalScriptsReachTheGameAndTheirRenderables)
{
    scripts.start_script("a", "TrackerA");
    scripts.update(0.1f);
    hold("a");
    // The last assertion passes a control where a renderable's name belongs and expects nil; the
    // list of made renderables then shows that nothing was added for it.
    EXPECT_EQ(run("assert(script:game() ~= nil)\n"
                  "banner = script:add_renderable('banner')\n"
                  "mover = script:create_controller(banner) mover:move(Position(8, 0), 1)\n"
                  "assert(script:add_renderable(script:game():control('inventory')) == nil)\n"),
              "");
    EXPECT_EQ(game.layers->made, std::vector<std::string>{"game banner"});
    // The container's update also drives the controllers of its scripts: half of a one second move
    // from 0 to 8 puts x at 4.
    scripts.update(0.5f);
    EXPECT_FLOAT_EQ(static_cast<PlainRenderable&>(*game.layers->held[0]).at.x, 4.0f);
    ASSERT_EQ(run("label = script:add_text_renderable() label:set_h_align('center')"), "");
    EXPECT_EQ(game.layers->made.back(), "game text");
    EXPECT_EQ(static_cast<PlainTextRenderable&>(*game.layers->held.back()).h_align, 1);
    EXPECT_NE(run("script:properties('x')").find("needs a scene script"), std::string::npos)
        << "the scene-script members of Script";
}

TEST_F(GameScripts, SavedScriptsAreReadBackInStep)
{
    scripts.start_script("a", "TrackerA");
    scripts.start_script("b", "TrackerB");
    scripts.update(0.1f);
    hold("a");
    ASSERT_EQ(run("script.seen = 5"), "");
    // It gets no update before the save, so it is written as not created and has to run on_create
    // after the load.
    scripts.start_script("n", "TrackerA"); // made, not created yet
    hold("b");
    // Called outside an update, remove() only marks the script, so "b" is still in the container
    // when it is saved.
    ASSERT_EQ(run("script:remove()"), "");
    const std::string bytes = saved();
    // Two little-endian int32 values: version 1, then a count of 3. The explicit length is needed
    // because the literal contains zero bytes.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\1\0\0\0\3\0\0\0", 8));

    scripts.clear();
    notes();
    load(bytes);
    ASSERT_EQ(scripts.scripts().size(), 3u);
    EXPECT_TRUE(scripts.scripts().at("b").script->removed());
    EXPECT_FALSE(scripts.scripts().at("a").attached);
    EXPECT_TRUE(scripts.scripts().at("a").created);
    EXPECT_FALSE(scripts.scripts().at("n").created);
    scripts.update(0.1f);
    // The second run of "a" notes is script "n", which is also a TrackerA. It is created now,
    // while "a" was saved as created and is only attached.
    EXPECT_EQ(notes(), "attach a, update a, attach b, detach b, create a, attach a, update a")
        << "b was saved removed: it is attached and dropped";
    EXPECT_EQ(scripts.scripts().count("b"), 0u);
    hold("a");
    EXPECT_EQ(eval("script.seen"), "5");
}

TEST_F(GameScripts, VersionZeroNamesTheClassByTheScriptsName)
{
    // int32 version 0, count 1, "TrackerB" (no class), created, attached,
    // the script's form: int32 0, removed 0, the value 7 as a Lua number.
    scripts.start_script("TrackerB", "TrackerB");
    scripts.update(0.1f);
    hold("TrackerB");
    ASSERT_EQ(run("script.seen = 7"), "");
    std::string bytes = saved();
    // Drop the class name from the version 1 bytes: version, count, name,
    // then the class name's length word and text.
    const std::size_t name_end = 8 + 4 + 8;
    bytes.erase(name_end, 4 + 8);
    // The version is little-endian, so clearing its lowest byte turns 1 into 0.
    bytes[0] = 0;
    scripts.clear();
    load(bytes);
    ASSERT_EQ(scripts.scripts().count("TrackerB"), 1u);
    EXPECT_EQ(scripts.scripts().at("TrackerB").class_name, "TrackerB");
    hold("TrackerB");
    EXPECT_EQ(eval("script.seen"), "7");
}

TEST_F(GameScripts, AnUnknownOrCutShortScriptFailsTheLoadNamingIt)
{
    scripts.start_script("a", "TrackerA");
    scripts.update(0.1f);
    const std::string bytes = saved();
    // The bytes still name the class, but Lua no longer knows it, so the load must fail with the
    // class name in its message.
    ASSERT_EQ(run("TrackerA = nil"), "");
    try {
        load(bytes);
        FAIL() << "the load went on";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("'TrackerA'"), std::string::npos) << error.what();
    }
    // The class has to be back before the cut streams are tried, or they could fail for the
    // missing class and not for their length.
    ASSERT_EQ(run("class 'TrackerA' (Tracker) function TrackerA:__init() Tracker.__init(self) self.id = 'a' end"), "");
    // Steps of three sample cuts inside length words and texts as well as between fields; each
    // prefix is shorter than the full stream.
    for (std::size_t size = 0; size < bytes.size(); size += 3)
        EXPECT_ANY_THROW(load(bytes.substr(0, size))) << size;
    std::string negative = bytes;
    // Byte 7 is the top byte of the little-endian count, so 0x80 sets its sign bit and the count
    // of 1 becomes -2147483647.
    negative[7] = '\x80';
    EXPECT_ANY_THROW(load(negative));
    // No clear() comes between the failed loads and this one: the intact bytes must still load and
    // leave exactly one script.
    load(bytes);
    EXPECT_EQ(scripts.scripts().size(), 1u);
}

} // namespace

} // namespace game_scripts_test
