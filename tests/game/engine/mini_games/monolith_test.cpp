// The monolith: a phase's shines and sounds on their schedule, clicks
// during the showing, the plates answered in order, a wrong click
// replaying the phase, the finish delay and the end; the phase count's
// limits, phases without plates done at once, and the record with a loaded
// game going on where it was.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "game/engine/mini_games/MonolithMiniGame.h"
#include "support/game/engine/mini_game_doubles.h"
#include "support/game/world/interface_harness.h"
#include "talvo/io/Stream.h"

namespace monolith_test {

namespace {

using namespace guidetest;
using namespace minigametest;

// Drives a monolith object inside doubles of the game and the scene, with no real clock: time
// passes through the seconds handed to update. Play builds the properties, the scene and the
// object and starts the game, so the first phase is already under way when it returns. From there
// a test alternates update and on_click, then compares the object's getters and the packets that
// Sent drains from the scene. A test that calls Play again first detaches the running game from
// the session.
class Monolith : public InterfaceHarness {
protected:
    // The fixture's members outlive TearDown, so the pointers are dropped here by hand, the object
    // first and the game last, before the harness takes down its own part.
    void TearDown() override
    {
        object.reset();
        scene.reset();
        game.reset();
        InterfaceHarness::TearDown();
    }
    // The node's tag has to match the object's name, "mono", and the wrapping tag the scene's
    // name, "hall". Passing made puts in a ready object, such as one just loaded from a record.
    // Packets sent during the start are left in the scene for the test to read.
    void Play(const std::string& node, std::shared_ptr<kv::MonolithMiniGameSceneObject> made = nullptr)
    {
        Properties("<root/>", "<root/>",
                   {{"hall", "<root><scenes><hall><mini_games>" + node + "</mini_games></hall></scenes></root>"}});
        game = std::make_shared<GameDouble>();
        scene = std::make_shared<SceneDouble>("hall");
        game->enter(scene);
        object = made ? made : std::make_shared<kv::MonolithMiniGameSceneObject>("mono");
        scene->add(object);
        Start(game);
    }
    // "kind name@delay" for each packet the scene got, in order.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        for (const NamedProperties& p : scene->delayed) {
            std::string name, delay;
            p.get_string("name", name);
            p.get_string("action_delay", delay);
            out.push_back(p.name() + " " + name + "@" + delay);
        }
        // Draining here means a call returns just what was sent since the previous one; a bare
        // Sent() is used to throw packets away.
        scene->delayed.clear();
        return out;
    }

    std::shared_ptr<GameDouble> game;
    std::shared_ptr<SceneDouble> scene;
    std::shared_ptr<kv::MonolithMiniGameSceneObject> object;
};

// The plate list is split at the semicolons and the spaces around names are dropped: "a; b; c"
// leads to a_shine, b_shine and c_shine.
const char* const three_plates = R"(<mono phases_count="2"><pahse_0 plates="a; b; c"/><pahse_1 plates="d"/></mono>)";

TEST_F(Monolith, APhaseShowsItsShinesOnTheirScheduleAndThenTakesTheAnswers)
{
    Play(three_plates);
    // Plate i, counted from 0, lights at 0.5 + 2i seconds and goes out one second later. For c
    // that is 4.5 and 5.5, and the last hide is also the length of the showing.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"show_object a_shine@0.50", "hide_object a_shine@1.50",
                                                "show_object b_shine@2.50", "hide_object b_shine@3.50",
                                                "show_object c_shine@4.50", "hide_object c_shine@5.50"}));
    EXPECT_FLOAT_EQ(object->show_remaining(), 5.5f);
    ASSERT_EQ(object->sound_schedule().size(), 3u);
    object->update(0.5f);
    EXPECT_EQ(object->sound_schedule().size(), 2u) << "the first plate's sound is due";
    object->on_click("a");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"execute on_click_during_monolith_show@-1.00"}));
    EXPECT_EQ(object->correct_clicks(), 0) << "a click during the showing does not count";
    // 0.5 + 4.99 = 5.49 falls just short of 5.5, and the next 0.02 passes it, so the two steps
    // bracket the end without relying on an exact float sum.
    object->update(4.99f);
    EXPECT_GT(object->show_remaining(), 0.0f);
    object->update(0.02f);
    EXPECT_LE(object->show_remaining(), 0.0f);
    EXPECT_TRUE(object->sound_schedule().empty());

    object->on_click("a");
    object->on_click("b");
    EXPECT_EQ(object->correct_clicks(), 2);
    EXPECT_EQ(object->lit_shines(), (std::vector<std::string>{"a_shine", "b_shine"}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"show_object a_shine@-1.00", "show_object b_shine@-1.00"}));
    object->on_click("a");
    EXPECT_EQ(object->correct_clicks(), 0) << "a wrong plate replays the phase";
    EXPECT_TRUE(object->lit_shines().empty());
    const auto replay = Sent();
    // Two hides for the shines lit by the right answers, then the six packets of the full
    // schedule; index 2 is therefore the first show again.
    ASSERT_EQ(replay.size(), 8u);
    EXPECT_EQ(replay[0], "hide_object a_shine@-1.00");
    EXPECT_EQ(replay[2], "show_object a_shine@0.50");
}

TEST_F(Monolith, TheLastPlateFinishesThePhaseAfterADelayAndTheLastPhaseEndsTheGame)
{
    Play(three_plates);
    object->update(5.5f);
    for (const char* plate : {"a", "b", "c"})
        object->on_click(plate);
    EXPECT_FLOAT_EQ(object->finish_delay(), 0.75f);
    object->on_click("x");
    EXPECT_EQ(object->correct_clicks(), 3) << "clicks wait for the finish";
    // Discards the three shows from the answers so that next holds the phase change alone.
    Sent();
    object->update(0.75f);
    EXPECT_EQ(object->phase_index(), 1);
    EXPECT_EQ(object->correct_clicks(), 0);
    const auto next = Sent();
    // Three hides for a, b and c, then the show and hide of d, which puts d's show at index 3.
    ASSERT_EQ(next.size(), 5u);
    EXPECT_EQ(next[3], "show_object d_shine@0.50");
    object->update(1.5f);
    object->on_click("d");
    Sent();
    object->update(0.75f);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"hide_object d_shine@-1.00", "execute monolith_mini_game_complete@-1.00"}));
    EXPECT_EQ(object->scene(), nullptr) << "the game leaves the scene";
}

TEST_F(Monolith, ThePhaseCountIsHeldToTenAndPhasesWithoutPlatesAreDoneAtOnce)
{
    std::string phases;
    for (int i = 0; i < 12; ++i)
        phases += "<pahse_" + std::to_string(i) + R"( plates="p"/>)";
    // Twelve phases are on offer, so 12 is cut to ten, a negative count also reads ten, and 3 is
    // taken as given. Every phase has a plate, so none is finished early and the list's size
    // equals the number read.
    const struct {
        const char* count;
        std::size_t read;
    } counts[] = {{"12", 10}, {"-1", 10}, {"3", 3}};
    for (const auto& c : counts) {
        Play(std::string(R"(<mono phases_count=")") + c.count + R"(">)" + phases + "</mono>");
        EXPECT_EQ(object->phases().size(), c.read) << c.count;
        session->detach_game();
    }

    Play(R"(<mono phases_count="3"><pahse_0 plates=""/><pahse_1 plates=" ; "/><pahse_2 plates="x; y"/></mono>)");
    EXPECT_EQ(object->phase_index(), 1) << "the empty first phase is done; \" ; \" names an empty plate";
    session->detach_game();
    Play(R"(<mono phases_count="2"><pahse_0 plates=""/><pahse_1 plates="x"/></mono>)");
    EXPECT_EQ(object->phase_index(), 1);
    // A finished phase leaves the list while the index still advances: two were read, one is left,
    // and the index is 1.
    ASSERT_EQ(object->phases().size(), 1u);
    EXPECT_FLOAT_EQ(object->show_remaining(), 1.5f);
    session->detach_game();

    for (const char* node : {"<mono/>", R"(<mono phases_count="1"><pahse_0/></mono>)"}) {
        Play(node);
        // Clearing after the start shows that the completion packet comes from the update, not
        // from entering the scene.
        scene->delayed.clear();
        object->update(0.1f);
        EXPECT_EQ(Sent(), (std::vector<std::string>{"execute monolith_mini_game_complete@-1.00"})) << node;
        EXPECT_EQ(object->scene(), nullptr) << node;
        session->detach_game();
    }
}

TEST_F(Monolith, TheRecordAndALoadedGameGoingOn)
{
    Play(three_plates);
    object->update(5.5f);
    object->on_click("a");
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    object->save(stream);
    // The remaining time is copied bit for bit from the object, so the expected record doesn't
    // assume what the subtraction left over.
    const float left = object->show_remaining();
    std::string remaining(4, '\0');
    std::memcpy(remaining.data(), &left, 4);
    // The last four zero bytes are the finish delay, which isn't running after one right answer
    // out of three.
    const std::string bytes =
        word(0) + text("mono") + word(0) + remaining + word(1) + word(1) + text("a_shine") + std::string(4, '\0');
    EXPECT_EQ(out.str(), bytes);
    session->detach_game();

    // Made without a name; the record supplies "mono", which the lookup of the node in Play
    // depends on.
    auto loaded = std::make_shared<kv::MonolithMiniGameSceneObject>();
    std::stringbuf in(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream input(&in, nullptr);
    loaded->load(input);
    Play(three_plates, loaded);
    EXPECT_TRUE(scene->delayed.empty()) << "the phase in progress is not shown again";
    EXPECT_EQ(loaded->correct_clicks(), 1);
    // The saved answer a counts, so b and c complete the three and start the finish delay.
    loaded->on_click("b");
    loaded->on_click("c");
    EXPECT_FLOAT_EQ(loaded->finish_delay(), 0.75f);

    // In turn: a negative number after the name, a count of 50 with almost no bytes behind it, and
    // a good record short of its last byte. Each has to end in a Failure instead of a half-read
    // object being accepted.
    const std::string malformed[] = {
        word(0) + text("mono") + word(static_cast<std::uint32_t>(-2)) + remaining + word(0) + word(0) + word(0),
        word(0) + text("mono") + word(0) + remaining + word(0) + word(50) + word(0),
        bytes.substr(0, bytes.size() - 1),
    };
    for (const std::string& m : malformed) {
        kv::MonolithMiniGameSceneObject broken;
        std::stringbuf part(m, std::ios::in | std::ios::binary);
        talvo::io::IStream s(&part, nullptr);
        EXPECT_THROW(broken.load(s), talvo::io::Failure);
    }
}

} // namespace

} // namespace monolith_test
