// The star sky: the joining and completion rules of a constellation and its
// record; a game read from a folder of star files with their layer file,
// stars picked by click and by distance, joins drawn as growing lines, a
// finished game running its actions once and leaving; the hint over
// scripted draws; and the faults mended: hints once all is drawn, centres
// of figures naming missing stars, damaged counts and saved joins to stars
// that are gone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/interface/HintGameObject.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/engine/mini_games/StarSkyMiniGame.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "support/game/logic/resources_fixture.h"
#include "support/game/world/interface_harness.h"
#include "talvo/io/Stream.h"

namespace star_sky_test {

namespace {

using namespace guidetest;
using talvo::math::Point2;

// The callback does the writing, so the same helper serves single figures and whole games.
std::string bytes_of(const std::function<void(talvo::io::OStream&)>& write)
{
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    write(stream);
    return out.str();
}

std::string word(std::uint32_t value)
{
    // Low byte first: 0x01020304 becomes the bytes 04 03 02 01. The expected records are built
    // from this by hand, independently of the stream class under test.
    return std::string{char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                       char((value >> 24) & 0xFF)};
}

// A length word and then the bare bytes, with no terminator, so "bear" takes eight bytes.
std::string text(const std::string& value) { return word(static_cast<std::uint32_t>(value.size())) + value; }

kv::StarSkyConstellation figure(const std::vector<std::string>& names, const std::string& name = "bear")
{
    // Neighbours in the list form the pairs to be joined. Repeating the first name at the end
    // closes the figure, as in a, b, c, a, which adds the pair c-a.
    kv::StarSkyConstellation constellation(name);
    for (const std::string& star : names)
        constellation.add_star(star);
    return constellation;
}

// --- the rules ----------------------------------------------------------------------------

TEST(StarSkyConstellation, JoiningAndCompletionRules)
{
    struct Join {
        std::string a, b;
        // What connect has to return, so false covers both a pair the figure does not have and a
        // pair that is already joined.
        bool joined;
    };
    // A list of fewer than two stars has no pairs and so is complete from the start. In a, b, c
    // the pairs are a-b and b-c: joining c with b works in either direction, a-c is refused
    // because the two are not neighbours, and the second b-c is refused as already joined.
    const struct {
        std::vector<std::string> stars;
        std::vector<Join> joins;
        bool complete;
    } cases[] = {
        {{}, {{"a", "b", false}}, true},
        {{"a"}, {{"a", "a", false}}, true},
        {{"a", "b", "c"}, {{"c", "b", true}, {"a", "c", false}, {"b", "c", false}}, false},
        {{"a", "b", "c"}, {{"a", "b", true}, {"b", "c", true}}, true},
        // Closed figure: the last pair joins the last star to the first.
        {{"a", "b", "c", "a"}, {{"a", "b", true}, {"b", "c", true}}, false},
        {{"a", "b", "c", "a"}, {{"a", "b", true}, {"b", "c", true}, {"a", "c", true}}, true},
        // A pair listed twice needs one join.
        {{"a", "b", "a"}, {{"b", "a", true}, {"a", "b", false}}, true},
        // Names are exact byte strings.
        {{"A", "b"}, {{"a", "b", false}}, false},
        // Never a star with itself, even when listed twice in a row.
        {{"a", "a"}, {{"a", "a", true}}, true},
    };
    for (const auto& c : cases) {
        kv::StarSkyConstellation constellation = figure(c.stars);
        for (const Join& join : c.joins) {
            EXPECT_EQ(constellation.connect(join.a, join.b), join.joined) << join.a << "-" << join.b;
            // A join has no direction, whether or not it was accepted.
            EXPECT_EQ(constellation.is_connected(join.a, join.b), constellation.is_connected(join.b, join.a));
        }
        EXPECT_EQ(constellation.is_complete(), c.complete) << c.stars.size() << " stars";
    }
    const kv::StarSkyConstellation constellation = figure({"a", "b"});
    EXPECT_THROW(constellation.star(2), std::out_of_range);
    // The set starts with an entry of its own to show that a star without joins leaves the
    // caller's set untouched instead of clearing it.
    std::set<std::string> joined{"stale"};
    EXPECT_FALSE(constellation.connections_of("a", joined));
    EXPECT_EQ(joined, std::set<std::string>{"stale"});
}

TEST(StarSkyConstellation, RecordBytesAndReadBack)
{
    // The list order b, a, c is not alphabetical, so the record shows which part keeps the list
    // order and which part is sorted.
    kv::StarSkyConstellation constellation = figure({"b", "a", "c"});
    ASSERT_TRUE(constellation.connect("b", "a"));
    const std::string bytes = bytes_of([&](talvo::io::OStream& s) { constellation.save(s); });
    // After the name come the three stars in list order, then the joins sorted by star. The single
    // join b-a is written from both ends, as a with b and as b with a, while c has no join and no
    // entry.
    const std::string golden = word(0) + text("bear") + word(3) + text("b") + text("a") + text("c") + word(2) + text("a") +
                               word(1) + text("b") + text("b") + word(1) + text("a");
    EXPECT_EQ(bytes, golden);

    // Reading starts from a figure with another name and star, so leftovers would show in the
    // comparisons below.
    kv::StarSkyConstellation read = figure({"x"}, "old");
    std::stringbuf in(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream stream(&in, nullptr);
    read.load(stream);
    EXPECT_EQ(read.name(), "bear");
    EXPECT_EQ(read.stars(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(read.connections(), constellation.connections());
}

TEST(StarSkyConstellation, CountsBeyondTheBytesLeftFailTheRead)
{
    // The first, second and fourth records promise more stars than follow; the third has no stars
    // but one joined star with 0x40000000 partners. Such counts have to end in a stream failure
    // and not in an attempt to make room for billions of names.
    for (const std::string& bytes :
         {word(0) + text("bear") + word(0x7FFFFFFF), word(0) + text("bear") + word(0xFFFFFFFE) + word(0x10000000),
          word(0) + text("bear") + word(0) + word(1) + text("a") + word(0x40000000), word(0) + text("bear") + word(1)}) {
        kv::StarSkyConstellation read;
        std::stringbuf in(bytes, std::ios::in | std::ios::binary);
        talvo::io::IStream stream(&in, nullptr);
        EXPECT_THROW(read.load(stream), talvo::io::Failure);
    }
}

// --- the game --------------------------------------------------------------------------------

class PictureSet : public kv::SceneResourcesObject {
public:
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override
    {
        // A missing id gives null, which the test of the growing line relies on for its line
        // without a dot picture.
        const auto found = pictures.find(id);
        return found == pictures.end() ? nullptr : found->second;
    }
    std::uint32_t loaded_count() const noexcept override { return 1; }
    std::uint32_t resources_count() const noexcept override { return 1; }
    std::map<std::string, std::shared_ptr<Kiln::Image>> pictures;
};

// Stands in for the picture shown at a hint and remembers where it was put and whether it was
// finished. The position it receives is the centre, not a corner.
class Marker : public kv::HintMarkerFace {
public:
    void draw(Kiln::Graphics&) override {}
    void set_position(const Point2<int>& centre) override { at = centre; }
    void set_image(std::shared_ptr<Kiln::Image>) override {}
    void finish() override { finished = true; }
    Point2<int> at{0, 0};
    bool finished = false;
};

// Stars a (10 300), b (40 300), c (70 300), each 4 x 4, of the figure arc;
// b2 (100 100) and b1 (200 100), 20 x 20, of the figure bear; lone, without
// an entry.
const char* const layer_file = R"(<root><a position="10; 300" dimensions="4; 4" type_name="arc"/>)"
                               R"(<b position="40; 300" dimensions="4; 4" type_name="arc"/>)"
                               R"(<c position="70; 300" dimensions="4; 4" type_name="arc"/>)"
                               R"(<b2 position="100; 100" dimensions="20; 20" type_name="bear"/>)"
                               R"(<b1 position="200; 100" dimensions="20; 20" type_name="bear"/></root>)";

class StarSky : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        // A control large enough for the sky.
        Wide();
        // The star folder is named relative to the working folder, so the test moves into a folder
        // of its own and keeps the old one for TearDown.
        previous_folder_ = std::filesystem::current_path();
        std::filesystem::create_directories(Folder() + "/work");
        std::filesystem::current_path(Folder() + "/work");
        const std::string folder = "data/objects/hall/sky_stars";
        std::filesystem::create_directories(folder);
        // Six star files, one of them without an entry in the layer file. The picture and the
        // layer file written next to them must not become stars.
        for (const char* star : {"a", "b", "c", "b2", "b1", "lone"})
            std::ofstream(folder + "/" + star + ".xml") << "<root/>";
        std::ofstream(folder + "/picture.png") << "not a star";
        std::ofstream(folder + "/layer_positions.xml") << layer_file;
        Settings();
        game = std::make_shared<GameDouble>();
        // Hint and input handler are the real classes here, so the tests see actual charge and
        // lock changes. Both are in place before the game enters the scene.
        hint = std::make_shared<kv::HintGameObject>();
        game->add_game_object(hint);
        scene = std::make_shared<SceneDouble>("hall");
        pictures = std::make_shared<PictureSet>();
        pictures->pictures["dot"] = solid_image(1, 1);
        pictures->pictures["glow"] = solid_image(8, 8);
        scene->resources = pictures;
        input_handler = scene->add(std::make_shared<kv::KelvaneSceneInputHandler>());
        game->enter(scene);
        // The call returns the maker it replaces. The new one captures this fixture, so it must
        // not outlive it; TearDown puts the old one back first.
        previous_maker_ = kv::set_hint_marker_maker([this] {
            markers.push_back(std::make_shared<Marker>());
            return markers.back();
        });
    }
    void TearDown() override
    {
        kv::set_hint_marker_maker(previous_maker_);
        markers.clear();
        game.reset();
        hint.reset();
        scene.reset();
        pictures.reset();
        input_handler.reset();
        // Left before the harness is taken down, so that the process no longer stands in the
        // test's own folder.
        std::filesystem::current_path(previous_folder_);
        InterfaceHarness::TearDown();
    }
    void Settings(const std::string& constellations = R"(<constellations><arc stars="a; b; c; a"/></constellations>)",
                  const std::string& folder = "sky_stars", const std::string& lang = "<root/>")
    {
        // A test may call this again before Play to replace the defaults set in SetUp, because the
        // game reads its settings when it goes live. The figure bear is left out of the default
        // list and comes from the layer file alone.
        Properties(R"(<root><gui><interface><hint><indicator dummy_control="true"/></hint></interface></gui></root>)", lang,
                   {{"hall", R"(<root><scenes><hall><mini_games><sky connection_dot_image="dot" )"
                             R"(active_star_image="glow" connected_line_color="1; 2; 3">)"
                             R"(<stars folder=")" +
                                 folder + R"("/>)" + constellations +
                                 R"(<on_complete actions="execute_1"><execute_1 name="done"/></on_complete>)"
                                 "</sky></mini_games></hall></scenes></root>"}});
    }
    std::shared_ptr<kv::StarSkyMiniGameSceneObject> Play(std::shared_ptr<kv::StarSkyMiniGameSceneObject> object = nullptr)
    {
        // Without an argument a new game is made; a test that loads a record passes its own
        // object. No update is run here, so tests see the state right after the start.
        if (!object)
            object = std::make_shared<kv::StarSkyMiniGameSceneObject>("sky");
        scene->add(object);
        Start(game);
        return object;
    }
    void Click(kv::StarSkyMiniGameControl& control, int x, int y)
    {
        // The event carries a pointer to the input and no coordinates of its own, so the cursor
        // has to be set before the event is sent. It goes straight to the control, past the
        // screen, in the control's own coordinates.
        input.set_cursor_position({x, y});
        control.process_event(talvo::kiln::SelectPressEvent(&input));
    }
    // Clicks the centres of the stars in turn.
    void Join(kv::StarSkyMiniGameSceneObject& sky, const std::vector<std::string>& names)
    {
        // A click joins the star to the one selected before it, so the selection left by an
        // earlier call counts as well: after b1 was clicked, Join of b2 alone draws b1-b2.
        for (const std::string& name : names) {
            const auto star = sky.find_star(name);
            // A failed assertion here returns from this helper only; the calling test goes on.
            ASSERT_NE(star, nullptr) << name;
            Click(*sky.control(), star->center().x, star->center().y);
        }
    }
    const kv::StarSkyConstellation* Find(const kv::StarSkyMiniGameSceneObject& sky, const std::string& name) const
    {
        for (std::size_t i = 0; i < sky.constellation_count(); ++i)
            if (sky.constellation(i).name() == name)
                return &sky.constellation(i);
        return nullptr;
    }
    bool InScene(const logic::BaseSceneObject* object) const
    {
        for (std::size_t i = 0; i < scene->object_count(); ++i)
            if (scene->object_at(i).get() == object)
                return true;
        return false;
    }
    // The hint button pressed with a full charge.
    void WantHint() { session->dispatcher().dispatch(logic::ObjectAction(talvo::kiln_game::actions::want_hint, nullptr)); }

    std::shared_ptr<GameDouble> game;
    std::shared_ptr<kv::HintGameObject> hint;
    std::shared_ptr<SceneDouble> scene;
    std::shared_ptr<PictureSet> pictures;
    std::shared_ptr<kv::KelvaneSceneInputHandler> input_handler;
    std::vector<std::shared_ptr<Marker>> markers;
    talvo::kiln::Input input;

private:
    std::filesystem::path previous_folder_;
    kv::HintMarkerMaker previous_maker_;
};

TEST_F(StarSky, StarsAndFiguresComeFromTheFolderAndItsLayerFile)
{
    auto sky = Play();
    ASSERT_EQ(sky->star_count(), 6u) << "every star file but the layer file; no other files";
    const auto a = sky->find_star("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->position(), (Point2<int>{10, 300}));
    EXPECT_EQ(a->dimensions().width, 4);
    const auto lone = sky->find_star("lone");
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->position(), (Point2<int>{0, 0}));
    EXPECT_EQ(lone->dimensions().width, 50) << "no layer entry: 50 x 50 at the corner";
    // The picture id is derived from the folder and the star's name, since the star files
    // themselves are empty.
    EXPECT_EQ(sky->star_holder(0)->get_string("image_id", "?"), "sky_stars/" + sky->star(0)->name());

    // The arc takes its stars from the settings. No list names the bear, so it is gathered from
    // the type_name entries of the layer file, and its stars come out sorted although b2 stands
    // first there.
    ASSERT_EQ(sky->constellation_count(), 2u);
    EXPECT_EQ(sky->constellation(0).name(), "arc");
    EXPECT_EQ(sky->constellation(0).stars(), (std::vector<std::string>{"a", "b", "c", "a"}));
    EXPECT_EQ(sky->constellation(1).name(), "bear");
    EXPECT_EQ(sky->constellation(1).stars(), (std::vector<std::string>{"b1", "b2"})) << "names in order, no list";
    EXPECT_FALSE(sky->all_complete());
}

TEST_F(StarSky, StarsComeFromAnArchiveToo)
{
    // The archive stays mounted as long as this variable lives, so it has to outlast the start of
    // the game.
    resourcestest::MountedPak pak(Folder() + "/stars.pak", {{"data/objects/hall/packed/Vega.xml", "<root/>"},
                                                            {"data/objects/hall/packed/deneb.xml", "<root/>"},
                                                            {"data/objects/hall/packed/layer_positions.xml",
                                                             R"(<root><vega position="5; 6" type_name="lyra"/></root>)"}});
    Settings("", "packed");
    auto sky = Play();
    // The layer file in the archive is not a star, and deneb is one although it has no layer
    // entry.
    ASSERT_EQ(sky->star_count(), 2u);
    const auto vega = sky->find_star("vega");
    ASSERT_NE(vega, nullptr) << "names in lower case";
    EXPECT_EQ(vega->position(), (Point2<int>{5, 6}));
    ASSERT_EQ(sky->constellation_count(), 1u);
    // With no figures in the settings, the single figure comes from the type_name of vega.
    EXPECT_EQ(sky->constellation(0).stars(), (std::vector<std::string>{"vega"}));
}

TEST_F(StarSky, TheRoadOfOneGame)
{
    auto sky = Play();
    const auto control = sky->control();
    ASSERT_NE(control, nullptr);
    ASSERT_FALSE(screen->attached.empty());
    EXPECT_EQ(screen->attached.back().control, control.get());
    EXPECT_EQ(screen->attached.back().layer, 1);
    EXPECT_EQ(screen->attached.back().order, -1);
    ASSERT_NE(sky->fade_in(), nullptr);
    EXPECT_FALSE(control->visible()) << "hidden behind its fade-in";
    EXPECT_TRUE(input_handler->input_locked()) << "the scene's objects cannot be clicked";
    // Running the fade is enough to show the control; the game itself gets no update in between.
    sky->fade_in()->update(2.0f);
    EXPECT_TRUE(control->visible());

    // a then b: one growing line in the arc; the selection moves on.
    EXPECT_EQ(control->star_at({12, 302}), sky->find_star("a"));
    EXPECT_TRUE(control->inside({12, 302}));
    Join(*sky, {"a"});
    ASSERT_NE(control->active_star(), nullptr);
    Join(*sky, {"b"});
    const kv::StarSkyConstellation* arc = Find(*sky, "arc");
    EXPECT_TRUE(arc->is_connected("a", "b"));
    EXPECT_EQ(control->active_star()->name(), "b");
    // The new line grows for half a second, and the control counts as busy for that long.
    EXPECT_FLOAT_EQ(control->busy_time(), 0.5f);
    ASSERT_EQ(control->constellation_lines().count(arc), 1u);
    // b then b1: no figure has the pair; only the selection moves.
    Join(*sky, {"b1"});
    // Counted before and after to show that a click on a star of another figure adds no line, yet
    // moves the selection on.
    EXPECT_EQ(control->constellation_lines().at(arc).size(), 1u);
    EXPECT_EQ(control->active_star()->name(), "b1");
    Join(*sky, {"b1"});
    EXPECT_EQ(control->active_star()->name(), "b1") << "the selected star again changes nothing";

    // The selection stands on b1, so the first click joins b1-b2 and finishes the bear. The pair
    // b2-b belongs to no figure. Then b-c and c-a finish the arc, whose a-b was joined earlier.
    Join(*sky, {"b2", "b", "c", "a"});
    EXPECT_TRUE(Find(*sky, "bear")->is_complete());
    EXPECT_TRUE(sky->all_complete());
    sky->update(0.0f);
    EXPECT_TRUE(control->constellation_lines().empty()) << "finished figures give up their lines";
    EXPECT_FALSE(control->is_idle());
    EXPECT_EQ(sky->fade_out(), nullptr) << "the game waits for its animations";
    // At most 12 steps of a quarter second, so a game that never starts its fade-out fails the
    // next assertion and does not hang the test.
    for (int i = 0; i < 12 && !sky->fade_out(); ++i)
        sky->update(0.25f);
    ASSERT_NE(sky->fade_out(), nullptr);
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"execute"}));
    sky->update(0.25f);
    EXPECT_EQ(screen->packets.size(), 1u) << "the actions run once";

    // Saved while fading out: the loaded game leaves at once, without its
    // actions.
    const std::string record = bytes_of([&](talvo::io::OStream& s) { sky->save(s); });
    sky->fade_out()->update(2.0f);
    // The end of the fade alone removes nothing; the game takes itself out of the scene at its
    // next update.
    sky->update(0.0f);
    EXPECT_FALSE(InScene(sky.get()));
    EXPECT_FALSE(input_handler->input_locked()) << "given back when the game leaves";

    auto loaded = std::make_shared<kv::StarSkyMiniGameSceneObject>();
    std::stringbuf in(record, std::ios::in | std::ios::binary);
    talvo::io::IStream stream(&in, nullptr);
    loaded->load(stream);
    // The running session is detached before the loaded game joins the scene, so that the
    // following start brings it live.
    session->detach_game();
    scene->add(loaded);
    Start(game);
    loaded->update(0.0f);
    EXPECT_FALSE(InScene(loaded.get()));
    // Still the one packet of the first run, so a game loaded in its fade-out does not repeat its
    // actions.
    EXPECT_EQ(screen->packets.size(), 1u);
}

TEST_F(StarSky, ClicksPickTheStarUnderThemOrTheNearestWithinTen)
{
    auto sky = Play();
    const auto control = sky->control();
    // b2 at 100 100, 20 x 20, centre 110 110.
    const struct {
        Point2<int> at;
        const char* star;
    } cases[] = {
        {{100, 100}, "b2"}, {{119, 119}, "b2"}, {{120, 110}, "b2"}, {{121, 110}, nullptr},
        {{110, 120}, "b2"}, {{116, 118}, "b2"}, {{118, 117}, "b2"}, {{118, 122}, nullptr},
    };
    for (const auto& c : cases) {
        const auto star = control->star_at(c.at);
        if (c.star) {
            ASSERT_NE(star, nullptr) << c.at.x << "," << c.at.y;
            EXPECT_EQ(star->name(), c.star);
        } else {
            EXPECT_EQ(star, nullptr) << c.at.x << "," << c.at.y;
        }
    }
    // A 4 x 4 star: exactly 10.0 from its centre (6, 8) picks it; 10.6
    // (7, 8) does not.
    const auto a = sky->find_star("a");
    EXPECT_EQ(control->star_at({a->center().x + 6, a->center().y + 8}), a);
    EXPECT_EQ(control->star_at({a->center().x + 7, a->center().y + 8}), nullptr);

    // A click on nothing moves the selection away and fades the glow out.
    Join(*sky, {"a"});
    ASSERT_EQ(control->highlights().count("a"), 1u);
    // Half a second is enough to bring the glow to full strength, so the fading out below starts
    // from 1.
    sky->update(0.5f);
    EXPECT_FLOAT_EQ(control->highlights().at("a").picture->alpha(), 1.0f);
    Click(*control, 600, 500);
    EXPECT_EQ(control->active_star(), nullptr);
    sky->update(0.25f);
    // The entry stays in the map with its picture marked as removed, so looking it up by name is
    // still valid here.
    sky->update(0.0f);
    EXPECT_TRUE(control->highlights().at("a").picture->is_removed());
}

TEST_F(StarSky, ALineGrowsFromItsFirstStar)
{
    auto from = std::make_shared<kv::StarSkyStar>("from");
    auto to = std::make_shared<kv::StarSkyStar>("to");
    from->set_position({0, 5});
    // Without a size a star's centre is its position, so the line runs from (0, 5) to (20, 5) and
    // is exactly 20 pixels long.
    from->set_dimensions({0, 0});
    to->set_position({20, 5});
    to->set_dimensions({0, 0});
    kv::StarSkyStarConnectionRenderable line(pictures, "dot", from, to, 0.5f);
    // The dot picture is fetched in an update and not in the constructor, so an update of no
    // length comes before the timed ones.
    line.update(0.0f);
    ASSERT_NE(line.dot_image(), nullptr);
    // A quarter of a second out of the half second given to the constructor.
    line.update(0.25f);
    EXPECT_FLOAT_EQ(line.progress(), 0.5f);

    // The canvas starts fully transparent, so a pixel with any alpha afterwards was drawn by the
    // line.
    auto canvas = solid_image(32, 12, 0);
    {
        Kiln::ImageGraphics graphics(canvas.get());
        line.draw(graphics);
    }
    // The alpha is the top byte of a pixel, and a row is 32 pixels wide.
    const auto lit = [&](int x, int y) { return (canvas->GetBits()[y * 32 + x] >> 24) != 0; };
    EXPECT_TRUE(lit(0, 5));
    EXPECT_TRUE(lit(9, 5));
    EXPECT_FALSE(lit(11, 5)) << "half of 20 pixels";
    line.update(0.25f);
    EXPECT_FLOAT_EQ(line.progress(), 1.0f);

    // A colour change to the current colour leaves a running one alone.
    line.change_color(Kiln::Color(0, 0, 0, 255), 1.0f);
    line.update(0.5f);
    // The line's settled colour is still white while it turns black, so this request asks for what
    // it already has and must not replace the running change. Halfway from 255 to 0 is 127.5,
    // drawn as 128.
    line.change_color(Kiln::Color(255, 255, 255, 255), 5.0f);
    EXPECT_TRUE(line.is_changing_color());
    EXPECT_EQ(line.draw_color().mRed, 128);
    // The second half second ends the one-second change. Had the request for white taken over with
    // its five seconds, the line would still be changing.
    line.update(0.5f);
    EXPECT_FALSE(line.is_changing_color());
    EXPECT_EQ(line.color().mRed, 0);

    // No dot picture: nothing drawn and no change ever ends.
    kv::StarSkyStarConnectionRenderable bare(pictures, "missing", from, to, 0.0f);
    bare.change_color(Kiln::Color(0, 0, 0, 255), 0.5f);
    // Two updates of a second each go well past the half second of the change, so it is the absent
    // picture that keeps it from ending and not a lack of time.
    bare.update(1.0f);
    bare.update(1.0f);
    EXPECT_TRUE(bare.is_changing_color());
}

TEST_F(StarSky, TheHintDrawsAFigureStillToFinishAndCostsTheDirectPrice)
{
    auto sky = Play();
    const auto control = sky->control();
    {
        // None complete: the draw picks among both.
        ScriptedRandom draws({1});
        WantHint();
        EXPECT_EQ(draws.calls, 1);
    }
    ASSERT_EQ(markers.size(), 1u);
    // The box runs from x 100, the left edge of b2, to 220, the right edge of b1, and from y 100
    // to 120, so its middle is (160, 110).
    EXPECT_EQ(markers[0]->at, (Point2<int>{160, 110})) << "the centre of the box around b1 and b2";
    ASSERT_EQ(control->hint_lines().size(), 1u);
    EXPECT_EQ(control->hint_lines().begin()->second.size(), 1u);
    EXPECT_FLOAT_EQ(hint->charge(), 0.0f) << "the direct price, 1 by default";

    // The lines fade in, fade out, and the marker finishes after about 4 s.
    for (int i = 0; i < 12 && !control->hint_lines().empty(); ++i)
        sky->update(0.5f);
    EXPECT_TRUE(control->hint_lines().empty());
    EXPECT_TRUE(markers[0]->finished);

    // One figure complete: only the other is ever drawn.
    Join(*sky, {"b1", "b2"});
    hint->add_charge(1.0f);
    {
        // With the bear finished one candidate is left, so the value 0 now means the arc. The
        // charge was refilled first because the earlier hint had used it up.
        ScriptedRandom draws({0});
        WantHint();
    }
    ASSERT_EQ(markers.size(), 2u);
    // The three stars reach from x 10 to 74 and from y 300 to 304, which gives (42, 302).
    EXPECT_EQ(markers[1]->at, (Point2<int>{42, 302})) << "arc: a, b and c";
    EXPECT_EQ(control->hint_lines().begin()->second.size(), 3u) << "a closed figure of three lines";

    // All complete (the final animations still running): no hint, no cost,
    // no draw.
    Join(*sky, {"a", "b", "c", "a"});
    ASSERT_TRUE(sky->all_complete());
    // Asked directly instead of through the button, so the price returned can be checked: 0 means
    // that nothing is charged.
    EXPECT_FLOAT_EQ(sky->show_hint({}), 0.0f);
    EXPECT_EQ(markers.size(), 2u);
}

TEST_F(StarSky, AFigureNamingMissingStarsCentresOnThoseThatExist)
{
    // Here the settings also list the bear, and that list takes the place of the stars from the
    // layer file. Neither ghost nor phantom has a star file.
    Settings(R"(<constellations><arc stars="a; ghost; c"/><bear stars="ghost; phantom"/></constellations>)");
    auto sky = Play();
    const auto control = sky->control();
    const kv::StarSkyConstellation* arc = Find(*sky, "arc");
    ASSERT_NE(arc, nullptr);
    // The missing star is left out of the box. The stars a and c alone reach from x 10 to 74, so
    // the centre is the same as for the full arc.
    EXPECT_EQ(control->constellation_center(*arc), (Point2<int>{42, 302}));
    const kv::StarSkyConstellation* bear = Find(*sky, "bear");
    ASSERT_NE(bear, nullptr);
    const auto size = control->dimensions();
    EXPECT_EQ(control->constellation_center(*bear), (Point2<int>{size.width / 2, size.height / 2}))
        << "no star at all: the control's centre";
    // Picks the bear, whose stars are all missing, to show that a hint for it still gets a usable
    // position.
    ScriptedRandom draws({1});
    WantHint();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->at, (Point2<int>{size.width / 2, size.height / 2}));
}

TEST_F(StarSky, AGameRecordAndItsRestoredJoins)
{
    auto sky = Play();
    Join(*sky, {"a", "b"});
    const std::string bytes = bytes_of([&](talvo::io::OStream& s) { sky->save(s); });
    // The arc's list keeps the repeated a, so it counts four stars. Its one join is written from
    // both ends, while the untouched bear ends with a join count of 0.
    const std::string arc = word(0) + text("arc") + word(4) + text("a") + text("b") + text("c") + text("a") + word(2) +
                            text("a") + word(1) + text("b") + text("b") + word(1) + text("a");
    const std::string bear = word(0) + text("bear") + word(2) + text("b1") + text("b2") + word(0);
    EXPECT_EQ(bytes, word(0) + text("sky") + word(2) + arc + bear + std::string(1, '\0'));
    session->detach_game();

    // A save whose arc also joined a star the content no longer has, and
    // whose list differs from the content's.
    const std::string saved_arc = word(0) + text("arc") + word(3) + text("c") + text("b") + text("gone") + word(3) +
                                  text("b") + word(2) + text("c") + text("gone") + text("c") + word(1) + text("b") +
                                  text("gone") + word(1) + text("b");
    const std::string record = word(0) + text("sky") + word(1) + saved_arc + std::string(1, '\0');
    auto loaded = std::make_shared<kv::StarSkyMiniGameSceneObject>();
    std::stringbuf in(record, std::ios::in | std::ios::binary);
    talvo::io::IStream stream(&in, nullptr);
    loaded->load(stream);
    EXPECT_TRUE(loaded->is_restored());
    scene->add(loaded);
    Start(game);
    // The record holds one figure, and the bear in the layer file is not added to it: a restored
    // game takes its figures from the record.
    ASSERT_EQ(loaded->constellation_count(), 1u);
    const kv::StarSkyConstellation& restored = loaded->constellation(0);
    EXPECT_EQ(restored.stars(), (std::vector<std::string>{"c", "b", "gone"})) << "the saved order";
    EXPECT_TRUE(restored.is_connected("b", "c"));
    EXPECT_FALSE(restored.is_connected("b", "gone")) << "dropped: the star is gone";
    // The entry of the missing star itself has to go as well, not just its mention under b.
    EXPECT_EQ(restored.connections().count("gone"), 0u);
    EXPECT_EQ(loaded->fade_in(), nullptr) << "a restored game shows at once";
    ASSERT_EQ(loaded->control()->constellation_lines().size(), 1u);
    EXPECT_EQ(loaded->control()->constellation_lines().begin()->second.size(), 1u) << "the b-c line";

    // Counts beyond the bytes left fail the read.
    auto damaged = std::make_shared<kv::StarSkyMiniGameSceneObject>();
    // Promises over sixteen million figures and then ends.
    const std::string short_record = word(0) + text("sky") + word(0x00FFFFFF);
    std::stringbuf damaged_in(short_record, std::ios::in | std::ios::binary);
    talvo::io::IStream damaged_stream(&damaged_in, nullptr);
    EXPECT_THROW(damaged->load(damaged_stream), talvo::io::Failure);
}

TEST_F(StarSky, ARestoredBoardShowsFinishedFiguresAtOnceAndFinishesTheOthersWithEffects)
{
    // Glyphs 3 wide make the three-letter titles 9 pixels wide, which the title position below
    // depends on.
    Fonts({{"titles", 3}});
    // The title keys and pictures come from the scene's settings, while the place of the arc's
    // title on the sky comes from the language file. The bear gets no place there.
    Settings(R"(<constellations><arc stars="a; b; c; a"><on_sky_title title_key="abc"/>)"
             R"(<thumb image_id="arc_pic" position="500; 10" dimensions="40; 40"/></arc>)"
             R"(<bear><on_sky_title title_key="xyz"/><thumb image_id="bear_pic" position="600; 10"/></bear>)"
             R"(</constellations>)",
             "sky_stars",
             R"(<root><scenes><hall><mini_games><sky titles_on_sky_font="titles" titles_on_task_font="titles">)"
             R"(<constellations><arc><on_sky_title position="300; 200"/></arc></constellations>)"
             R"(</sky></mini_games></hall></scenes></root>)");
    kv::StarSkyConstellation arc = figure({"a", "b", "c", "a"}, "arc");
    // All three pairs of the closed arc are joined, so it is restored as finished and the bear as
    // untouched.
    arc.connect("a", "b");
    arc.connect("b", "c");
    arc.connect("c", "a");
    const std::string record = word(0) + text("sky") + word(2) + bytes_of([&](auto& s) { arc.save(s); }) +
                               bytes_of([&](auto& s) {
                                   figure({"b1", "b2"}).save(s);
                               }) +
                               std::string(1, '\0');
    auto sky = std::make_shared<kv::StarSkyMiniGameSceneObject>();
    std::stringbuf in(record, std::ios::in | std::ios::binary);
    talvo::io::IStream stream(&in, nullptr);
    sky->load(stream);
    Play(sky);
    const auto control = sky->control();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->constellation_lines().empty()) << "the arc's lines are finished ones";
    const auto& arc_picture = control->pictures().at("arc");
    EXPECT_EQ(arc_picture.picture->image_name(), "arc_pic_complete");
    ASSERT_NE(arc_picture.title, nullptr);
    EXPECT_TRUE(arc_picture.title->is_visible());
    // The title is centred under the 40 wide picture at x 500: (40 - 9) / 2 is 15 in whole
    // numbers, which gives 515. Its y is the picture's lower edge, 10 + 40.
    EXPECT_EQ(arc_picture.title->position(), (talvo::kiln_game::PointI{500 + (40 - 9) / 2, 50})) << "under the picture";
    ASSERT_EQ(control->sky_titles().size(), 1u);
    EXPECT_FLOAT_EQ(control->sky_titles().front().title->alpha(), 1.0f) << "no fade";
    EXPECT_EQ(control->sky_titles().front().title->position(), (talvo::kiln_game::PointI{300, 200}));
    const auto& bear_picture = control->pictures().at("bear");
    EXPECT_EQ(bear_picture.picture->image_name(), "bear_pic");
    ASSERT_NE(bear_picture.title, nullptr);
    EXPECT_FALSE(bear_picture.title->is_visible()) << "hidden until the bear is drawn";

    Join(*sky, {"b1", "b2"});
    ASSERT_EQ(control->constellation_lines().size(), 1u);
    // The test keeps its own reference to the line, because the control gives up the lines of a
    // finished figure at its next update while the colour is still to change.
    const auto line = control->constellation_lines().begin()->second.front();
    EXPECT_EQ(line->color().mRed, 255);
    // An update of no length finds the finished bear and starts its effects, so picture and title
    // can be checked at the very beginning of the fade.
    sky->update(0.0f);
    EXPECT_EQ(control->sky_titles().size(), 2u);
    const auto& finished = control->pictures().at("bear");
    EXPECT_EQ(finished.picture->image_name(), "bear_pic_complete");
    EXPECT_FLOAT_EQ(finished.picture->alpha(), 0.0f) << "fading in";
    EXPECT_TRUE(finished.title->is_visible());
    // One and a half seconds let the colour change and the fades run to their end.
    for (int i = 0; i < 6; ++i)
        sky->update(0.25f);
    // Red 1 and blue 3 come from connected_line_color in the settings, so the line has reached the
    // final colour although the control no longer lists it.
    EXPECT_EQ(line->color().mRed, 1) << "the connected colour";
    EXPECT_EQ(line->color().mBlue, 3);
    EXPECT_FLOAT_EQ(finished.picture->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(control->sky_titles().back().title->alpha(), 1.0f);
}

TEST_F(StarSky, APairJoinedInTwoFiguresIsDrawnOnce)
{
    kv::StarSkyConstellation one = figure({"a", "b", "c"}, "one");
    // The second figure lists the same two stars the other way round, so the pair has to be
    // recognised whatever its order.
    kv::StarSkyConstellation two = figure({"b", "a", "c"}, "two");
    one.connect("a", "b");
    two.connect("b", "a");
    const std::string record = word(0) + text("sky") + word(2) + bytes_of([&](auto& s) { one.save(s); }) +
                               bytes_of([&](auto& s) { two.save(s); }) + std::string(1, '\0');
    auto sky = std::make_shared<kv::StarSkyMiniGameSceneObject>();
    std::stringbuf in(record, std::ios::in | std::ios::binary);
    talvo::io::IStream stream(&in, nullptr);
    sky->load(stream);
    Play(sky);
    const auto& lines = sky->control()->constellation_lines();
    ASSERT_EQ(lines.size(), 1u);
    // The key is the address of the figure inside the game, which shows which of the two owns the
    // line.
    EXPECT_EQ(lines.begin()->first, &sky->constellation(0)) << "kept by the first figure that has it";
    EXPECT_EQ(lines.begin()->second.size(), 1u);
}

TEST_F(StarSky, AFolderOutsideTheContentLoadsNoStars)
{
    // Three steps up from data/objects/hall lead out of the content folder, and the figures are
    // left out of the settings, so nothing else can supply stars.
    Settings("", "../../../etc");
    auto sky = Play();
    EXPECT_EQ(sky->star_count(), 0u);
    EXPECT_EQ(sky->constellation_count(), 0u);
    sky->update(0.0f);
    // With no figures there is nothing left to finish and no animation to wait for, so the
    // fade-out starts at once.
    EXPECT_NE(sky->fade_out(), nullptr) << "no figure: complete at the first update";
}

} // namespace

} // namespace star_sky_test
