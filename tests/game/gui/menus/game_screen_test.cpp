// The game screen system and the game screen: pauses under explicit steps,
// the game screen shown and taken down with the game, cursors by name, the
// order of attached controls, the render layers' time and the scene input
// handlers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "A3dFixtureWriter.h"
#include "framework/d3d_interface/CursorImageDrawer.h"
#include "framework/graphics/ResourceImage.h"
#include "framework/graphics/image/ImageWriter.h"
#include "game/logic/GameResources.h"
#include "studio/a3d/AnimationLoader.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/gui/game_gui_fixture.h"

namespace game_screen_test {

namespace {

using namespace gamegui;
using talvo::kiln::Control;

// Pauses. -----------------------------------------------------------------------

struct PauseCase {
    const char* name;
    std::vector<const char*> actions;
    int count;
    bool session_runs;
};

class PauseTest : public GameGuiFixture, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseTest, TheCountDecidesBothTheSessionAndTheLayers)
{
    AttachGame();
    // Attaching runs a calculation that already gives each layer 0.01, so the session's steps are
    // cleared and the layers' times kept as a base; the checks below then count just this test's
    // two calculations.
    Session().updates.clear();
    float before[3];
    for (int layer = 0; layer < 3; ++layer)
        before[layer] = Screen().render_layer(layer)->accumulated();
    for (const char* action : GetParam().actions)
        Dispatch(std::string(action) == "pause" ? actions::pause : actions::resume);
    EXPECT_EQ(games->pause_count(), GetParam().count);
    EXPECT_EQ(games->is_paused(), GetParam().count > 0);

    games->calculate();
    games->calculate();
    // Two calculations of 0.01 give the running session two separate steps and each layer 0.02 in
    // total; a paused session gets no step at all, not one of zero.
    const std::vector<float> expected = GetParam().session_runs ? std::vector<float>{0.01f, 0.01f} : std::vector<float>{};
    EXPECT_EQ(Session().updates, expected);
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_FLOAT_EQ(Screen().render_layer(layer)->accumulated() - before[layer], GetParam().session_runs ? 0.02f : 0.0f)
            << layer;
}

// Two pauses and one resume leave a count of 1, so the game stays stopped. For a resume before a
// pause the count has to stay at 0 and then reach 1; had it gone to -1, the pause would only bring
// it back to 0 and the session would run on.
INSTANTIATE_TEST_SUITE_P(Sequences, PauseTest,
                         ::testing::Values(PauseCase{"none", {}, 0, true}, PauseCase{"one_pause", {"pause"}, 1, false},
                                           PauseCase{"two_pauses_one_resume", {"pause", "pause", "resume"}, 1, false},
                                           PauseCase{"balanced", {"pause", "pause", "resume", "resume"}, 0, true},
                                           // An unbalanced resume is refused, so the next pause still stops.
                                           PauseCase{"resume_alone", {"resume"}, 0, true},
                                           PauseCase{"resume_then_pause", {"resume", "pause"}, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Attaching and detaching the game. ----------------------------------------------

TEST_F(GameGuiFixture, AttachingShowsTheGameScreenAndDetachingTakesItDown)
{
    AttachGame();
    ASSERT_TRUE(games->game_screen());
    EXPECT_EQ(games->top(), games->game_screen());
    EXPECT_TRUE(Screen().attached());
    EXPECT_TRUE(games->game_attached());
    EXPECT_EQ(gui::game_screen_system(Screen()), games.get());
    EXPECT_EQ(Screen().render_layer(2)->dimensions(), (Dimensions2<int>{800, 600}));
    EXPECT_EQ(Screen().input_control().parent(), &Screen().control());

    // Held weakly, because a shared pointer kept here would keep the screen alive and the last
    // check could not show its release.
    const std::weak_ptr<gui::BaseGameScreen> shown = games->game_screen();
    // Detaching works in two stages. The screen is unhooked at once, input control included, but
    // stays in the stack, which is why lock can still be dereferenced; the next calculation takes
    // it off the stack and lets it go.
    Session().detach_game();
    EXPECT_FALSE(shown.lock()->attached());
    EXPECT_EQ(shown.lock()->input_control().parent(), nullptr);
    games->calculate();
    EXPECT_TRUE(games->stack_empty());
    EXPECT_FALSE(games->game_attached());
    EXPECT_TRUE(shown.expired()) << "released after the calculation";
}

TEST_F(GameGuiFixture, AGameAttachedWithoutShowingIsHeldAndNotPopped)
{
    auto below = std::make_shared<talvo::kiln::BasicScreen>();
    games->push(below);
    games->calculate();
    // The false holds the game screen back: it is made and kept, but the screen below stays on
    // top. A detachment that popped regardless would then remove the wrong screen.
    Session().attach_game(std::make_shared<TestGame>(), false);
    games->calculate();
    EXPECT_TRUE(games->deferred());
    EXPECT_TRUE(games->game_screen());
    EXPECT_EQ(games->top(), below);
    Session().detach_game();
    games->calculate();
    EXPECT_EQ(games->top(), below) << "nothing popped";
    EXPECT_FALSE(games->game_screen());
}

TEST_F(GameGuiFixture, TheSurveyDetachesTheGame)
{
    AttachGame();
    Dispatch(actions::survey_screen_pushing);
    EXPECT_FALSE(Session().game());
    EXPECT_FALSE(games->game_attached());
}

// Cursors. ------------------------------------------------------------------------

struct CursorCase {
    const char* name;
    bool image;
    bool animation;
    int number;
    const char* drawer; // "", "image", "animation"
    // Whether the name is expected in games->asked; the built-in names are answered without being
    // recorded there.
    bool asked;
};

class CursorTest : public GameGuiFixture, public ::testing::WithParamInterface<CursorCase> {
protected:
    void SetUp() override
    {
        GameGuiFixture::SetUp();
        grmtest::ManualGrm& groups = *grm;
        Kiln::RegisterImageResourceLoader(groups);
        groups.register_loader(talvo::kiln::ResourceA3d::type_name(), std::make_shared<talvo::kiln::ResourceA3dLoader>());
        talvo::kiln::set_a3d_resource_parts(std::make_shared<A3dParts>());
    }
    void TearDown() override
    {
        // The parts are set for the whole process, not for this fixture, so they are taken back
        // before the base is torn down and no later test finds them.
        talvo::kiln::set_a3d_resource_parts(nullptr);
        GameGuiFixture::TearDown();
    }

    class A3dParts : public talvo::kiln::A3dResourceParts {
    public:
        std::shared_ptr<talvo::kiln::a3d::Animation> create_animation() override
        {
            return std::make_shared<talvo::kiln::a3d::Animation>();
        }
        bool load_animation(talvo::kiln::a3d::Animation& animation, const std::string& path, int mode) override
        {
            return talvo::kiln::a3d::load_animation(animation, path, mode);
        }
        std::uint32_t memory_size(const talvo::kiln::a3d::Animation& animation) override
        {
            return static_cast<std::uint32_t>(animation.memory_size());
        }
    };
};

TEST_P(CursorTest, NamesMapToNumbersAndCustomCursorsToTheirDrawers)
{
    const CursorCase& c = GetParam();
    std::filesystem::create_directories(folder / "data/gui/cursors");
    if (c.image) {
        const std::uint32_t bits[4] = {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030};
        ASSERT_TRUE(ImageLib::WritePngRows(folder / "data/gui/cursors/lens.png", bits, 2, 2, 8));
    }
    if (c.animation)
        Write("data/gui/cursors/lens.a3d", a3d_fixture::write_a3d(talvo::kiln::a3d::Animation()));
    auto resources = std::make_shared<talvo::kiln_game::GameResources>("data", "data", "fonts", "gui", "sounds");
    resources->load();
    Session().set_game_resources(resources);
    // No case expects 5, so a cursor number left unset by the action fails the check.
    app->mCursorNum = 5;

    Session().dispatcher().dispatch(logic::SetCursorAction(c.name));
    EXPECT_EQ(app->mCursorNum, c.number);
    EXPECT_EQ(games->asked, c.asked ? std::vector<std::string>{c.name} : std::vector<std::string>{});
    // The custom slot is checked in each case: it must stay empty for built-in names and for names
    // without files.
    const auto& drawer = app->mCursorDrawers[gui::custom_cursor_number];
    if (std::string(c.drawer) == "image")
        EXPECT_TRUE(dynamic_cast<Kiln::CursorImageDrawer*>(drawer.get()));
    else if (std::string(c.drawer) == "animation")
        EXPECT_TRUE(dynamic_cast<talvo::kiln::A3DCursorDrawer*>(drawer.get()));
    else
        EXPECT_FALSE(drawer);
}

// Names are compared with their case: normal gives 0 and is not asked for, while Normal is treated
// as a custom name, finds no file and falls back to 1, the number hand has. The first case writes
// both lens files to show that they do not disturb a built-in name.
INSTANTIATE_TEST_SUITE_P(
    Names, CursorTest,
    ::testing::Values(CursorCase{"normal", true, true, 0, "", false}, CursorCase{"hand", false, false, 1, "", false},
                      CursorCase{"none", false, false, 11, "", false}, CursorCase{"Normal", false, false, 1, "", true},
                      CursorCase{"lens", true, false, 12, "image", true},
                      CursorCase{"lens", false, true, 12, "animation", true}, CursorCase{"lens", false, false, 1, "", true}),
    [](const auto& info) {
        return std::string(info.param.name) + (info.param.image ? "_image" : "") +
               (info.param.animation ? "_animation" : "") + "_" + std::to_string(info.index);
    });

// Attached controls. -----------------------------------------------------------------

struct OrderCase {
    const char* name;
    std::vector<std::pair<int, int>> attached; // (layer, order) of the controls a, b, c ...
    int target;                                // control-layer number to read
    const char* expected;                      // children of the target, bottom first
};

class ControlOrderTest : public GameGuiFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ControlOrderTest, AttachedControlsAreOrderedStablyByTheirValues)
{
    AttachGame();
    // Added to the target directly, so the screen has no order value for it; it is expected below
    // the attached controls in each case, even below a value of -1.
    Control plain;
    Screen().control_layer_target(GetParam().target).add_control(&plain);
    // Held by pointer because the screen and the map keep the controls' addresses, which must not
    // move while the vector grows.
    std::vector<std::unique_ptr<Control>> controls;
    std::map<Control*, char> names{{&plain, 'p'}};
    for (const auto& [layer, order] : GetParam().attached) {
        controls.push_back(std::make_unique<Control>());
        names[controls.back().get()] = static_cast<char>('a' + controls.size() - 1);
        Session().dispatcher().dispatch(logic::AttachControlAction(controls.back().get(), layer, order));
    }
    std::string order;
    // Looking up an unknown child adds a zero character to the text, so a stray control fails the
    // comparison too.
    for (Kiln::Widget* child : Screen().control_layer_target(GetParam().target).widget()->children)
        order += names[Control::control_of(child)];
    EXPECT_EQ(order, GetParam().expected);
}

// With the values 2, -1 and 2, b goes below a, and c, equal to a, goes after it: pbac. Layers 7, 2
// and -4 all lead to target 2, where the values 3, 1 and 2 give b, c, a. In the last case b goes
// to layer 0, so target 1 shows only p and a.
INSTANTIATE_TEST_SUITE_P(
    Orders, ControlOrderTest,
    ::testing::Values(OrderCase{"lower_value_below", {{1, 2}, {1, -1}}, 1, "pba"},
                      OrderCase{"lower_value_first", {{1, -1}, {1, 2}}, 1, "pab"},
                      OrderCase{"equal_values_keep_attachment_order", {{1, 2}, {1, -1}, {1, 2}}, 1, "pbac"},
                      OrderCase{"layer_zero", {{0, 5}, {0, 1}}, 0, "pba"},
                      OrderCase{"unknown_numbers_mean_render_layer_one", {{7, 3}, {2, 1}, {-4, 2}}, 2, "pbca"},
                      OrderCase{"other_layers_apart", {{1, 1}, {0, 0}}, 1, "pa"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameGuiFixture, AControlThatLeftItsLayerIsForgotten)
{
    AttachGame();
    Control a, b;
    Screen().attach_control(&a, 1, 5);
    Screen().attach_control(&b, 1, 1);
    // Leaves the layer without telling the screen, and the order value 5 has to be dropped with
    // it.
    a.detach();
    Control c;
    Screen().attach_control(&c, 1, 3);
    Screen().control_layer().add_control(&a); // back, but not attached through the screen
    // Attaching b again replaces its value 1 with 9 and so lifts it above c at 3. The returned a
    // stands lowest like a control without a value; had its 5 been remembered, it would stand
    // between c and b.
    Screen().attach_control(&b, 1, 9);
    std::vector<Control*> order;
    for (Kiln::Widget* child : Screen().control_layer().widget()->children)
        order.push_back(Control::control_of(child));
    EXPECT_EQ(order, (std::vector<Control*>{&a, &c, &b}));
}

// Render layers. --------------------------------------------------------------------

class Mark : public talvo::kiln_game::BaseRenderable {
public:
    Mark(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void update(float dt) override { log_.push_back(name_ + " update " + std::to_string(static_cast<int>(dt * 1000))); }
    void draw(Kiln::Graphics&) override { log_.push_back(name_ + " draw"); }

private:
    std::string name_;
    Log& log_;
};

TEST_F(GameGuiFixture, RenderablesReachTheirLayerAndTheTimeOfEveryUpdate)
{
    AttachGame();
    Log drawn;
    // Layers 3 and -1 do not exist and the order -2 of the next mark is not accepted, so none of
    // these three may appear in the log.
    for (int layer : {0, 1, 2, 3, -1})
        Session().dispatcher().dispatch(
            talvo::kiln_game::AddRenderableAction(std::make_shared<Mark>("r" + std::to_string(layer), drawn), layer, 0));
    Session().dispatcher().dispatch(talvo::kiln_game::AddRenderableAction(std::make_shared<Mark>("negative", drawn), 1, -2));
    games->calculate();
    games->calculate();
    auto picture = guitest::BlankImage(800, 600);
    Kiln::ImageGraphics g(picture.get());
    // A layer gathers time during calculations and hands it over when drawn: one update with the
    // whole sum, then the draw, after which its sum is back at zero.
    for (int layer = 0; layer < 3; ++layer)
        Screen().render_layer(layer)->on_draw(&g);
    EXPECT_EQ(drawn, (Log{"r0 update 30", "r0 draw", "r1 update 30", "r1 draw", "r2 update 30", "r2 draw"}))
        << "the three calculations' steps in one update";
    EXPECT_EQ(Screen().render_layer(0)->accumulated(), 0.0f);
}

TEST_F(GameGuiFixture, FreezingStopsOnlyItsLayerAndLayerTwoCannotBeFrozen)
{
    AttachGame();
    // Control layer 0 freezes render layer 0, so that stays at the 0.01 from attaching while layer
    // 1 reaches 0.02. Control layer 2 below freezes render layer 1, and render layer 2 runs
    // through all three calculations to 0.03.
    Screen().freeze_control_layer(0, true);
    games->calculate(); // the attaching calculation gave each 0.01 already
    EXPECT_FLOAT_EQ(Screen().render_layer(0)->accumulated(), 0.01f);
    EXPECT_FLOAT_EQ(Screen().render_layer(1)->accumulated(), 0.02f);
    Screen().freeze_control_layer(2, true); // render layer control 1
    games->calculate();
    EXPECT_FLOAT_EQ(Screen().render_layer(1)->accumulated(), 0.02f);
    EXPECT_FLOAT_EQ(Screen().render_layer(2)->accumulated(), 0.03f);
    Screen().show_control_layer(1, false);
    EXPECT_FALSE(Screen().control_layer().visible());
}

// While the game's time stands still (a demo's suspended steps follow real
// time), the scene and the interface wait and the top layer goes on.
TEST_F(GameGuiFixture, WhileTheGamesTimeStandsStillOnlyTheTopLayerGoesOn)
{
    const std::shared_ptr<TestGame> game = AttachGame();
    float before[3];
    for (int layer = 0; layer < 3; ++layer)
        before[layer] = Screen().render_layer(layer)->accumulated();
    game->held = true;
    games->calculate();
    games->calculate();
    const float held[3] = {0.0f, 0.0f, 0.02f};
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_FLOAT_EQ(Screen().render_layer(layer)->accumulated() - before[layer], held[layer]) << layer;
    game->held = false;
    games->calculate();
    // The held time is not made up later: after one more calculation the lower layers have gained
    // 0.01, not 0.03, while the top layer has all three steps.
    const float after[3] = {0.01f, 0.01f, 0.03f};
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_FLOAT_EQ(Screen().render_layer(layer)->accumulated() - before[layer], after[layer]) << layer;
}

// Scene input. ----------------------------------------------------------------------

class InputTest : public GameGuiFixture {
protected:
    void Move(int x, int y)
    {
        input.set_cursor_position({x, y});
        talvo::kiln::PositionEvent event(&input, {});
        Screen().input_control().process(event);
    }
    // A control in handled_by marks the press as already taken. The input control still returns
    // false for it, and the handlers still hear it, with a 1 instead of a 0.
    void Press(int x, int y, Control* handled_by = nullptr)
    {
        input.set_cursor_position({x, y});
        talvo::kiln::SelectPressEvent event(&input);
        event.set_handled_by(handled_by);
        EXPECT_FALSE(Screen().input_control().process(event)) << "never handled";
    }
    void Release()
    {
        talvo::kiln::SelectReleaseEvent event(&input);
        Screen().input_control().process(event);
    }
    void Attach(logic::BaseInputHandler& handler)
    {
        Session().dispatcher().dispatch(logic::InputHandlerAction(actions::attach_input_handler, &handler));
    }
    void Detach(logic::BaseInputHandler& handler)
    {
        Session().dispatcher().dispatch(logic::InputHandlerAction(actions::detach_input_handler, &handler));
    }

    talvo::kiln::Input input;
    Log log;
};

TEST_F(InputTest, HandlersHearMovesPressesAndReleasesInAttachmentOrder)
{
    AttachGame();
    Screen().control().set_dimensions({800, 600});
    LoggingHandler a("a", log), b("b", log);
    Attach(a);
    Move(30, 40);
    Attach(b);
    Press(30, 40);
    Press(31, 40, &Screen().control());
    Release();
    Move(900, 40); // outside the screen: nothing
    // Attaching alone sends a move with the current position and a 1. The press at 30, 40 brings
    // no move, since the position is already known; the press at 31 first reports the new one. The
    // release reports 0 again, so the mark of a handled press does not stick.
    EXPECT_EQ(log, (Log{"a move 0 0 1", "a move 30 40 0", "b move 30 40 1", "a down 0", "b down 0", "a move 31 40 1",
                        "b move 31 40 1", "a down 1", "b down 1", "a up 0", "b up 0"}));
}

TEST_F(InputTest, NothingReachesTheHandlersWhileTheGameIsDisabled)
{
    auto game = AttachGame();
    LoggingHandler a("a", log);
    Attach(a);
    log.clear();
    game->disable_update();
    Press(5, 5);
    Release();
    EXPECT_TRUE(log.empty());
    game->enable_update(true);
    Press(5, 5);
    // The position 5, 5 was not delivered while the game was disabled, so the first press
    // afterwards still reports it before the button.
    EXPECT_EQ(log, (Log{"a move 5 5 0", "a down 0"}));
}

TEST_F(InputTest, HandlersMayDetachDuringAPressAndOnlyTheFirstOccurrenceGoes)
{
    AttachGame();
    LoggingHandler a("a", log), b("b", log);
    Attach(a);
    Attach(b);
    Attach(a);
    // Runs inside the walk over the handlers. The second a runs it again, when b is already gone,
    // so detaching an absent handler has to be harmless.
    a.on_down = [&] { Detach(b); };
    log.clear();
    Press(0, 0);
    EXPECT_EQ(log, (Log{"a down 0", "b down 0", "a down 0"})) << "the press walks a copy";
    // a was attached twice; one detachment leaves one entry, so the release is heard once.
    Detach(a);
    log.clear();
    Release();
    EXPECT_EQ(log, (Log{"a up 0"}));
}

TEST_F(InputTest, AHandlerDestroyedWithoutDetachingIsSkipped)
{
    AttachGame();
    LoggingHandler kept("kept", log);
    {
        // Attached first and destroyed at the end of the block, so the walk meets the dead entry
        // before it reaches kept and has to go on past it.
        LoggingHandler gone("gone", log);
        Attach(gone);
        Attach(kept);
    }
    log.clear();
    Press(3, 4);
    Release();
    EXPECT_EQ(log, (Log{"kept move 3 4 0", "kept down 0", "kept up 0"}));
}

} // namespace

} // namespace game_screen_test
