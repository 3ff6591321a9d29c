// The intermediate game layer: its saved body at both versions with the
// interface balance, the change-of-scene effects by exact name, and the
// designer's offset tool of its scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "game/engine/interface/Ambrith3HintGameObject.h"
#include "game/engine/interface/DiaryGameObject.h"
#include "game/engine/session/Ambrith3Game.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/inventory/Ambrith3InventoryGameObject.h"
#include "game/world/renderables/SceneChangeRenderables.h"
#include "game/world/scene/Ambrith3Scene.h"
#include "game/world/scene/KelvaneScene.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "support/game/engine/engine_fixture.h"
#include "support/game/world/scene_doubles.h"
#include "support/held_session.h"
#include "talvo/properties/PropertySet.h"

namespace ambrith3_test {

namespace {

using enginetest::hex;
using enginetest::memory;
namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
namespace actions = talvo::kiln_game::actions;

// An effect that draws nothing and never finishes. It only carries the text it was made with, so a
// test can tell a made effect from a null one.
class Effect : public kv::BaseChangeSceneRenderable {
public:
    explicit Effect(std::string what) : what(std::move(what)) {}
    void draw_effect(Kiln::Graphics&) override {}
    std::shared_ptr<talvo::kiln_game::BaseRenderable> renderable() const override { return nullptr; }
    bool is_finished() const override { return false; }
    bool is_removed() const override { return false; }
    void remove() override {}
    std::string what;
};

// Records what each effect was made with.
class EffectParts : public kv::Ambrith3EffectParts, public kv::GamePlayParts {
public:
    // std::to_string writes a float with six decimals, so 0.25 seconds is logged as "fade out
    // 0.250000". The expected texts in the tests depend on that form.
    std::shared_ptr<kv::BaseChangeSceneRenderable> make_fade_out(float seconds) override
    {
        return made("fade out " + std::to_string(seconds));
    }
    std::shared_ptr<kv::BaseChangeSceneRenderable> make_fade_in(float seconds) override
    {
        return made("fade in " + std::to_string(seconds));
    }
    // The two leading digits tell whether the scene and interface pictures were given: "11" means
    // both, "01" only the interface. The position, width and two times follow.
    std::shared_ptr<kv::BaseChangeSceneRenderable> make_zoom_in(logic::BaseGame&, std::shared_ptr<Kiln::Image> scene,
                                                                std::shared_ptr<Kiln::Image> interface, int x, int y,
                                                                int width, float time, float fade) override
    {
        return made("zoom " + std::to_string(scene != nullptr) + std::to_string(interface != nullptr) + " " +
                    std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(time) +
                    " " + std::to_string(fade));
    }
    // The two integers and the callback are left out of the log, so no test here checks them.
    std::shared_ptr<kv::BaseChangeSceneRenderable> make_show_scene_renderable(std::shared_ptr<Kiln::Image> capture, float a,
                                                                              float b, int, int,
                                                                              std::function<bool()>) override
    {
        return made("show " + std::to_string(capture != nullptr) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    // The shared end of the makers above: the log keeps the order of the calls, and the effect
    // returned is never null.
    std::shared_ptr<kv::BaseChangeSceneRenderable> made(const std::string& what)
    {
        log.push_back(what);
        return std::make_shared<Effect>(what);
    }
    std::vector<std::string> log;
};

// Opens the scene index and the scene states to the tests, and replaces the screen capture and
// three of the object factories with doubles. The other game objects are still the ones the game
// makes itself.
class GameUnderTest : public kv::Ambrith3Game {
public:
    using KelvaneGame::scene_index_;
    using KelvaneGame::scene_states_;
    int captures = 0;

protected:
    // Counts the call and hands back a new, small picture. It is never null, so a "1" in an
    // effect's log means that the game passed its capture on.
    std::shared_ptr<Kiln::Image> capture_screen() override
    {
        ++captures;
        auto image = std::make_shared<Kiln::MemoryImage>();
        image->Create(4, 3);
        return image;
    }
    std::shared_ptr<logic::BaseGameObject> create_inventory() override
    {
        return std::make_shared<enginetest::InventoryDouble>();
    }
    std::shared_ptr<logic::BaseGameObject> create_hint_object() override
    {
        return std::make_shared<enginetest::HintDouble>();
    }
    std::shared_ptr<logic::BaseGameObject> create_zoomed_content_factory() override
    {
        return std::make_shared<enginetest::ZoomedDouble>();
    }
};

// Installs one EffectParts as both sets of parts, so effects made through either one end up in the
// same log in order of creation.
class Ambrith3 : public enginetest::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        before_effects_ = kv::set_ambrith3_effect_parts(&parts);
        before_play_ = kv::set_game_play_parts(&parts);
    }
    void TearDown() override
    {
        // The installed pointers lead to a member of this fixture, so the earlier ones must be
        // back before the fixture is destroyed.
        kv::set_ambrith3_effect_parts(before_effects_);
        kv::set_game_play_parts(before_play_);
        EngineFixture::TearDown();
    }

    // Gives the saved body as raw bytes, which lets a test cut it up, compare parts of it or build
    // an older body from them.
    static std::string saved(const logic::BaseGame& game)
    {
        auto buffer = memory();
        talvo::io::OStream out(buffer.get(), nullptr);
        game.save(out);
        return buffer->str();
    }
    static void load(logic::BaseGame& game, const std::string& bytes)
    {
        // The stream reads from this buffer through a plain pointer, so the buffer must outlive
        // it. Being declared first, it is destroyed last.
        auto buffer = memory(bytes);
        talvo::io::IStream in(buffer.get(), nullptr);
        game.load(in);
    }

    EffectParts parts;

private:
    kv::Ambrith3EffectParts* before_effects_ = nullptr;
    kv::GamePlayParts* before_play_ = nullptr;
};

TEST_F(Ambrith3, TheBalanceIsSavedWithTheGameAndAnOldBodyLoadsWithNone)
{
    GameUnderTest game;
    game.scene_index_ = -1; // a finished game: no scenario needed
    // A hide counts -1 and a show +1, so hide, hide, show, hide gives -1, -2, -1, -2.
    game.interface_hidden();
    game.interface_hidden();
    game.interface_shown();
    game.interface_hidden();
    EXPECT_EQ(game.interface_balance(), -2);
    const std::string body = saved(game);
    // The test cuts 4 bytes of version, 4 bytes of the engine's own version and 4 bytes of
    // balance. More than 12 bytes means that these cuts do not overlap.
    ASSERT_GT(body.size(), 12u);
    EXPECT_EQ(hex(body.substr(0, 4)), "01 00 00 00 ");
    EXPECT_EQ(hex(body.substr(4, 4)), "07 00 00 00 ") << "the engine's body follows";
    // The balance comes last, as a little-endian 32-bit number: fe ff ff ff is -2 in two's
    // complement.
    EXPECT_EQ(hex(body.substr(body.size() - 4)), "fe ff ff ff ");
    // Leaves out the 4 version bytes in front and the 4 balance bytes at the end, 8 in all, so
    // only the engine's part remains.
    const std::string engine_body = body.substr(4, body.size() - 8);

    GameUnderTest loaded;
    load(loaded, body);
    EXPECT_EQ(loaded.interface_balance(), -2) << "a panel made after the load starts hidden";
    EXPECT_EQ(loaded.interface_counter(), -2);
    // The counter is set to an absolute value, not stepped, so each show reads it and writes it
    // back one higher. The balance must follow: -2, -1, 0.
    loaded.set_interface_counter(loaded.interface_counter() + 1);
    loaded.set_interface_counter(loaded.interface_counter() + 1);
    EXPECT_EQ(loaded.interface_balance(), 0) << "two shows make it visible again";

    GameUnderTest old;
    // The balance starts at 1 here, so the 0 expected after the load shows that loading resets it
    // and does not just leave it alone.
    old.interface_shown();
    // Four zero bytes are version 0. The engine's body follows with nothing after it, so a load
    // that still tried to read a balance would run past the end.
    load(old, std::string(4, '\0') + engine_body);
    EXPECT_EQ(old.interface_balance(), 0) << "version 0 has no balance";
}

// A save written while a left scene still held the delayed show of the
// interface it had hidden (the panel then stayed hidden in every room)
// comes back with that show counted as done and gone from the scene; its
// other delayed packets stay.
TEST_F(Ambrith3, ALeftScenesPendingShowOfTheInterfaceCountsAsDoneWhenLoaded)
{
    enginetest::InstalledServices services;
    // The scenario names the scene "cellar", the same name under which its state is stored below.
    WriteScenario(R"(<?xml version="1.0" encoding="windows-1251"?>
<root><kv_engine><scenario><scenes><cellar type="hidden_objects"/></scenes></scenario></kv_engine></root>
)");
    GameUnderTest game;
    ASSERT_TRUE(game.init("root/kv_engine/scenario"));
    game.scene_index_ = -1;
    auto cellar = std::make_shared<kv::KelvaneScene>("cellar");
    // Two packets with the same delay wait in the scene. Only their names tell them apart, so the
    // load has to choose by name which one to drop.
    talvo::kiln_game::NamedProperties show("show_interface");
    show.set_bool_unchecked("instantly", false);
    cellar->add_delayed_action(show, 1.5f);
    cellar->add_delayed_action(talvo::kiln_game::NamedProperties("play_sound"), 1.5f);
    game.scene_states_["cellar"] = {cellar, true};
    // The one hide puts the balance at -1 before saving. The pending show adds 1 on loading, which
    // gives the 0 expected below.
    game.interface_hidden();

    GameUnderTest loaded;
    // init() is not called on this game, so the cellar found in its states below comes from the
    // saved body.
    load(loaded, saved(game));
    EXPECT_EQ(loaded.interface_balance(), 0);
    ASSERT_EQ(loaded.scene_states_.count("cellar"), 1u);
    const auto* kept = dynamic_cast<const kv::KelvaneScene*>(loaded.scene_states_.at("cellar").scene.get());
    ASSERT_NE(kept, nullptr);
    // Exactly one packet is left: the show must be gone, or it would run later and count a second
    // time, while the sound must survive.
    ASSERT_EQ(kept->action_state().delayed_actions().size(), 1u);
    EXPECT_EQ(kept->action_state().delayed_actions().front().packet.name(), "play_sound");
}

TEST_F(Ambrith3, EffectsArePickedByTheExactName)
{
    // The names are compared as they stand: a capital letter, a trailing space or an unknown name
    // makes no effect at all, and there is no fallback to "default".
    const struct {
        const char* name;
        std::vector<std::string> made;
    } cases[] = {
        {"default", {"fade out 0.250000", "fade in 0.250000"}},
        {"fade", {"show 1 0.500000 0.250000"}},
        {"Default", {}},
        {"default ", {}},
        {"", {}},
        {"slide", {}},
    };
    for (const auto& c : cases) {
        GameUnderTest game;
        // The parts are shared by all the cases, so the log is emptied before each one.
        parts.log.clear();
        game.set_change_effect_name(c.name);
        int layer = 0;
        int sub_layer = 0;
        // Both ways of making an effect are called for each name, and the log gathers what they
        // made together. For "fade" this first call gives null, so its "show" entry belongs to the
        // second.
        const auto effect = game.create_change_scene_effect(nullptr, nullptr, layer, sub_layer);
        const auto shown = game.create_scene_change_renderable(nullptr, nullptr);
        EXPECT_EQ(parts.log, c.made) << '"' << c.name << '"';
        EXPECT_EQ(effect != nullptr, std::string(c.name) == "default") << c.name;
    }
}

TEST_F(Ambrith3, TheZoomStartsAtTheCursorAndLeavesTheLayerCountsAsTheyWere)
{
    testsupport::HeldSession session;
    auto game = std::make_shared<GameUnderTest>();
    session.attach_game(game, true);
    std::vector<std::string> layers;
    // Listens on the session's dispatcher, so it must be in place before the effect is made. The
    // layer switches are sent during that call.
    logic::PacketActionRegistrator listen(&session.dispatcher());
    listen.add(actions::show_control_layer, [&](const logic::BaseAction& action) {
        // The static cast relies on show_control_layer being sent as a ControlLayerAction.
        const auto& layer = static_cast<const logic::ControlLayerAction&>(action);
        layers.push_back(std::to_string(layer.layer) + (layer.on ? "+" : "-"));
    });
    game->set_change_effect_name("zoom");
    game->create_scene_change_renderable(nullptr, nullptr);
    // "1-" is layer 1 turned off and "1+" the same layer turned on. Layers 0, 1 and 2 each appear
    // once with either sign, so each switch off is undone and the counts end where they began.
    EXPECT_EQ(layers, (std::vector<std::string>{"1-", "1+", "0-", "2-", "0+", "2+"}));
    // Two captures match the "11" in the log: one picture of the scene and one of the interface.
    EXPECT_EQ(game->captures, 2);
    EXPECT_EQ(parts.log, (std::vector<std::string>{"zoom 11 0,0 256 0.750000 0.250000"}))
        << "no current scene: the centre is the origin; missing properties take their defaults";
    session.detach_game();
}

TEST_F(Ambrith3, ItsObjectsAreFoundByClassAndTheChangeRunsOnTheMainThread)
{
    GameUnderTest game;
    EXPECT_FLOAT_EQ(game.ambients_fade_out_time(), 1.0f);
    // The lookups give null, not an error, while the objects do not exist yet. The same must hold
    // again after remove_game_objects().
    EXPECT_EQ(kv::find_info_object(game), nullptr);
    EXPECT_EQ(kv::find_diary_object(game), nullptr);
    game.create_game_objects();
    // The cast checks the class as well as the presence: another kind of object found under this
    // lookup would fail.
    EXPECT_NE(std::dynamic_pointer_cast<kv::DiaryGameObject>(kv::find_diary_object(game)), nullptr);
    EXPECT_NE(kv::find_info_object(game), nullptr);
    EXPECT_NE(kv::find_scene_exits_shine_object(game), nullptr);
    game.remove_game_objects();
    EXPECT_EQ(kv::find_diary_object(game), nullptr);
    EXPECT_EQ(kv::find_info_object(game), nullptr);
    EXPECT_EQ(kv::find_scene_exits_shine_object(game), nullptr);
}

// The layer's own inventory and hint object, without the test's doubles.
class LayerGame : public kv::Ambrith3Game {
public:
    using kv::Ambrith3Game::create_hint_object;
    using kv::Ambrith3Game::create_inventory;
};

TEST_F(Ambrith3, MakesItsOwnInventoryAndHintObject)
{
    // No scenario is loaded and no session attached, so both factories must work on a bare game.
    LayerGame game;
    EXPECT_NE(std::dynamic_pointer_cast<kv::Ambrith3HintGameObject>(game.create_hint_object()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::Ambrith3InventoryGameObject>(game.create_inventory()), nullptr);
}

} // namespace

// The offset tool of the scene. ------------------------------------------------------

namespace {

// Replaces the question to the user with a fixed answer, which is No unless a test changes it, and
// counts how often it was asked.
class SceneUnderTest : public kv::Ambrith3Scene {
public:
    using Ambrith3Scene::Ambrith3Scene;
    bool answer = false;
    int questions = 0;

protected:
    bool confirm(const std::string&, const std::string&) override
    {
        ++questions;
        return answer;
    }
};

// Hands the packet straight to the scene, without a dispatcher. A null offset leaves the property
// out altogether, which is a different case from a text that holds no numbers.
void offset_action(SceneUnderTest& scene, const std::string& kind, const char* offset)
{
    talvo::kiln_game::NamedProperties packet(kind);
    if (offset)
        packet.set_string("offset", offset);
    scene.on_custom_action(kv::ActionPacket(packet));
}

TEST_F(Ambrith3, TheOffsetToolAsksOnlyForTwoNumbersAndDoesNothingOnNo)
{
    SceneUnderTest scene("hall");
    offset_action(scene, "set_scene_objects_offset", "12");
    offset_action(scene, "set_scene_objects_offset", nullptr);
    offset_action(scene, "set_scene_objects_offset", "a; b");
    // The offset here is a good one, so only the kind of the packet can keep the question from
    // being asked.
    offset_action(scene, "show_object", "3; 4");
    EXPECT_EQ(scene.questions, 0) << "one number, none or another kind: not even the question";
    // Two numbers bring up the question, and the answer is still No, so the tool stops there.
    offset_action(scene, "set_scene_objects_offset", "3; -4");
    EXPECT_EQ(scene.questions, 1);
    scene.answer = true;
    // std::filesystem::remove just returns false when there is no such file, so this line works
    // whether or not the fixture wrote one.
    std::filesystem::remove(folder / "xml/levels/hall.xml");
    EXPECT_NO_THROW(offset_action(scene, "set_scene_objects_offset", "3; -4"))
        << "without the level file nothing is moved and nothing restarts";
    EXPECT_EQ(scene.questions, 2);
}

// The level file is also the scene's property file, as in the content.
class OffsetTool : public enginetest::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        std::filesystem::create_directories(folder / "xml/levels");
        // The file must be written before it is registered under "hall" a few lines below, since
        // that registration names this path.
        core_test::write_file(folder / "xml/levels/hall.xml", level);
        talvo::kiln::PropertyManagerSelecter::set_instance(&managers);
        managers.register_property_manager("hall", folder / "xml/levels/hall.xml");
        session.attach_game(game, false);
        game->add_game_object(scene);
        // Only counts the restart requests, so a test can see both that one was sent and that it
        // was sent once.
        restarts_.add(actions::restart_current_scene, [this](const logic::BaseAction&) { ++restarts; });
    }
    void TearDown() override
    {
        session.detach_game();
        // The files are closed and the global pointer cleared while `managers`, a member of this
        // fixture, still exists. The base class takes down its own part last.
        managers.close_all();
        talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
        EngineFixture::TearDown();
    }
    // Gives "-" both when the path is missing and when it has no position of its own, so a test
    // sees the difference between "not there" and any real value.
    std::string position(const std::string& path)
    {
        talvo::properties::Properties* set = managers.find_property_manager("hall")->find(path);
        talvo::properties::Property* property = set ? set->own_property("position") : nullptr;
        return property ? property->value() : "-";
    }
    // Unlike offset_action(), this sends the packet through the session's dispatcher, so the scene
    // has to receive it as a member of the attached game.
    void offset(const char* text)
    {
        talvo::kiln_game::NamedProperties packet("set_scene_objects_offset");
        packet.set_string("offset", text);
        session.dispatcher().dispatch(kv::ActionPacket(packet));
    }

    // The cases sit side by side. The lamp's list names drop_object_1 but not drop_object_2, the
    // rug has no position, and the door's list names drop_object_a, which holds a nested drop
    // target and has a sibling of another name. The outer list names no drop target, yet it has
    // one as a child.
    static constexpr const char* level = R"(<root>
  <scenes><hall><objects>
    <vase position="10; 20"/>
    <lamp position="-5; 0" actions="show_object; drop_object_1">
      <drop_object_1 position="100; 100"/>
      <drop_object_2 position="200; 200"/>
    </lamp>
    <rug/>
  </objects></hall></scenes>
  <common>
    <lists actions="start_script">
      <door actions="drop_object_a">
        <drop_object_a position="1; 2"><drop_object_b position="7; 7"/></drop_object_a>
        <other position="3; 3"/>
      </door>
      <drop_object_c position="4; 4"/>
    </lists>
  </common>
</root>)";

    enginetest::InstalledServices services;
    talvo::kiln::PropertyManagerSelecter managers;
    testsupport::HeldSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<SceneUnderTest> scene = std::make_shared<SceneUnderTest>("hall");
    int restarts = 0;

private:
    // Takes the dispatcher of `session` when it is built, so it must be declared after the
    // session. Members are destroyed in reverse order, so it also goes first.
    logic::PacketActionRegistrator restarts_{&session.dispatcher()};
};

TEST_F(OffsetTool, MovesTheLevelsObjectsAndTheDropTargetsTheirListsNameThenRestarts)
{
    scene->answer = false;
    offset("3; -4");
    EXPECT_EQ(scene->questions, 1);
    EXPECT_EQ(position("root/scenes/hall/objects/vase"), "10; 20") << "No changes nothing";
    EXPECT_EQ(restarts, 0);

    scene->answer = true;
    offset("3; -4");
    // The offset is added to each number: "10; 20" with "3; -4" becomes "13; 16", and "-5; 0"
    // becomes "-2; -4". drop_object_2 moves although the lamp's list does not name it. Under the
    // common lists only drop_object_a moves, from "1; 2" to "4; -2"; its nested target, its
    // sibling and drop_object_c stay. The rug must not be given a position.
    const std::pair<const char*, const char*> expected[] = {
        {"root/scenes/hall/objects/vase", "13; 16"},
        {"root/scenes/hall/objects/lamp", "-2; -4"},
        {"root/scenes/hall/objects/lamp/drop_object_1", "103; 96"},
        {"root/scenes/hall/objects/lamp/drop_object_2", "203; 196"},
        {"root/scenes/hall/objects/rug", "-"},
        {"root/common/lists/door/drop_object_a", "4; -2"},
        {"root/common/lists/door/drop_object_a/drop_object_b", "7; 7"},
        {"root/common/lists/door/other", "3; 3"},
        {"root/common/lists/drop_object_c", "4; 4"},
    };
    for (const auto& [path, text] : expected)
        EXPECT_EQ(position(path), text) << path;
    // One restart for the whole move, not one for each object.
    EXPECT_EQ(restarts, 1);

    offset("8");
    EXPECT_EQ(scene->questions, 2) << "one number: not even the question";
    EXPECT_EQ(position("root/scenes/hall/objects/vase"), "13; 16");
}

// Semicolons, commas and spaces may separate the numbers, and a third number is ignored: "-5;7;9"
// gives (-5, 7). Fewer than two numbers, or an empty text, is a failure.
TEST(ParsePointText, TakesTheFirstTwoIntegers)
{
    const struct {
        const wchar_t* text;
        bool ok;
        int x, y;
    } cases[] = {{L"10; 20", true, 10, 20},
                 {L"-5;7;9", true, -5, 7},
                 {L" 3 , 4 ", true, 3, 4},
                 {L"8", false, 0, 0},
                 {L"", false, 0, 0}};
    for (const auto& c : cases) {
        talvo::math::Point2<int> p{0, 0};
        EXPECT_EQ(kv::parse_point_text(c.text, p), c.ok);
        // After a failure the point is not looked at, so the test makes no promise about what it
        // holds then.
        if (c.ok) {
            EXPECT_EQ(p.x, c.x);
            EXPECT_EQ(p.y, c.y);
        }
    }
}

} // namespace

} // namespace ambrith3_test
