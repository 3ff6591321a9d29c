// Find the differences: the spots of the game's own resource folder (not of
// a game whose name begins with its own), the differences in play drawn
// with scripted draws, clicks by pixel on both boards with the mirrored
// second cursor, hints, completion with its fade and actions, the record,
// and a game without a difference in play ending at once.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "game/engine/EngineClasses.h"
#include "game/engine/mini_games/FindDifferenciesMiniGame.h"
#include "game/engine/mini_games/MiniGameClasses.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/PersistentFactories.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/scene/SceneObjectCreation.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/engine/engine_fixture.h"
#include "support/game/world/interface_harness.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace find_differencies_test {

namespace {

using namespace guidetest;

// Pictures of a scene in a fixed list. The order matters: the game takes its candidates for the
// draw in the order list_resources gives them, so sorting this list would change what the scripted
// draws pick. An unknown id gives a null image.
class PictureSet : public kv::SceneResourcesObject {
public:
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override
    {
        for (const auto& [name, picture] : pictures)
            if (name == id)
                return picture;
        return nullptr;
    }
    // The set counts as a single resource, loaded or not; with ready set to false the scene looks
    // as if it were still loading.
    std::uint32_t loaded_count() const noexcept override { return ready ? 1 : 0; }
    std::uint32_t resources_count() const noexcept override { return 1; }
    void list_resources(std::vector<talvo::kiln_game::ResourceDescription>& out) const override
    {
        for (const auto& [name, picture] : pictures)
            out.push_back({talvo::kiln_game::ResourceDescription::image, name, name + ".png", false});
    }
    std::vector<std::pair<std::string, std::shared_ptr<Kiln::Image>>> pictures;
    bool ready = true;
};

// Records where a hint was placed and whether it was told to fade. finish() only sets the flag and
// does not remove the marker, so a faded marker and a replaced one can be told apart.
class Marker : public kv::HintMarkerFace {
public:
    void draw(Kiln::Graphics&) override {}
    void set_position(const talvo::math::Point2<int>& centre) override { at = centre; }
    void set_image(std::shared_ptr<Kiln::Image>) override {}
    void finish() override { finished = true; }
    talvo::math::Point2<int> at{0, 0};
    bool finished = false;
};

// Keeps the handler the game registers, so a test can ask for a hint by calling it directly. The
// price of 0.5 is what the handler is expected to return, and an empty handler shows that the game
// has signed off.
class HintDouble : public logic::BaseGameObject, public kv::HintGameObjectFace, public kv::HintHandlerFace {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    float charge() const override { return 1.0f; }
    void set_hint_handler(HintHandler h) override { handler = std::move(h); }
    float direct_hint_price() const override { return 0.5f; }
    HintHandler handler;
};

// A 10 x 10 picture whose left half is fully transparent.
std::shared_ptr<Kiln::MemoryImage> half_picture()
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    std::vector<std::uint32_t> bits(100);
    // The top byte is the alpha value and i % 10 the column: columns 0 to 4 are transparent, 5 to
    // 9 opaque. Both halves have the same white, so only the alpha can decide a click.
    for (int i = 0; i < 100; ++i)
        bits[i] = (i % 10) < 5 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    image->SetBits(bits.data(), 10, 10);
    return image;
}

// Builds a hall with the game "diff", its pictures and a hint, but doesn't start it. A test first
// sets its settings and its scripted draws and then calls Play, because the differences are drawn
// on the way through Play.
class Differences : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        Settings("");
        game = std::make_shared<GameDouble>();
        hint = std::make_shared<HintDouble>();
        game->add_game_object(hint);
        scene = std::make_shared<SceneDouble>("hall");
        pictures = std::make_shared<PictureSet>();
        // Two boundaries are built into this list: pictures with a shadow name must not become
        // spots, and neither must the lamp of "diffx", whose folder begins with the same letters
        // as "diff".
        pictures->pictures = {
            {"mini_games/diff/cup", half_picture()},        {"mini_games/diff/shadows/cup_shadow", solid_image(10, 10)},
            {"mini_games/diff/vase", solid_image(10, 10)},  {"mini_games/diff/veil", solid_image(10, 10)},
            {"mini_games/diff/clock", solid_image(10, 10)}, {"mini_games/diff/lid_shadow_2", solid_image(10, 10)},
            {"mini_games/diffx/lamp", solid_image(10, 10)}};
        scene->resources = pictures;
        game->enter(scene);
        // The maker is shared by the whole program and this one captures the fixture, so the
        // previous maker is kept and put back in TearDown. Otherwise a later hint would call into
        // a fixture that is gone.
        previous_ = kv::set_hint_marker_maker([this] {
            markers.push_back(std::make_shared<Marker>());
            return markers.back();
        });
        titles_ = std::make_unique<logic::PacketActionRegistrator>(&session->dispatcher());
        // The cast is allowed because this handler is registered for the title change alone, which
        // carries a text.
        titles_->add(talvo::kiln_game::actions::item_by_name_change_title, [this](const logic::BaseAction& action) {
            titles.push_back(static_cast<const logic::TextAction&>(action).text);
        });
    }
    void TearDown() override
    {
        // The registrator listens on the session's dispatcher, so it goes before the base ends the
        // session.
        titles_.reset();
        kv::set_hint_marker_maker(previous_);
        // Pictures go before the device.
        markers.clear();
        game.reset();
        hint.reset();
        scene.reset();
        pictures.reset();
        InterfaceHarness::TearDown();
    }
    // Spots: cup (difference, level 5, at 20 30), vase (difference, level
    // 1), clock (difference), veil (plain, level 9, over the vase at 60 30)
    // and the game's boards side by side.
    void Settings(const std::string& extra) { Properties("<root/>", "<root/>", {{"hall", SceneXml(extra)}}); }
    // The suffix goes on the opening and the closing tag of the hall, so that several scenes such
    // as hall0 and hall7 can exist at the same time. The extra text becomes attributes of the diff
    // element.
    static std::string SceneXml(const std::string& extra, const std::string& suffix = "")
    {
        return R"(<root><scenes><hall)" + suffix + R"(><mini_games><diff )" + extra +
               R"(><first_board position="0; 0" dimensions="100; 100"/>)"
               R"(<second_board position="200; 0" dimensions="100; 100"/>)"
               R"(<actions actions="execute_1"><execute_1 name="done"/></actions><objects>)"
               R"(<cup diff="true" deep_level="5" position="20; 30"/>)"
               R"(<vase diff="true" deep_level="1" position="60; 30"/>)"
               R"(<clock diff="true" position="0; 80"/>)"
               R"(<veil deep_level="9" position="60; 30"/>)"
               R"(</objects></diff></mini_games></hall)" +
               suffix + R"(></scenes></root>)";
    }
    // Adds the game to the scene and then starts it. The control isn't there yet: it needs a first
    // update of the returned object.
    std::shared_ptr<kv::FindDifferenciesMiniGameSceneObject> Play()
    {
        auto diff = std::make_shared<kv::FindDifferenciesMiniGameSceneObject>("diff");
        scene->add(diff);
        Start(game);
        return diff;
    }
    // Names of the spots that are in the scene, in scene order. The cast skips other objects, such
    // as the game itself.
    std::vector<std::string> SceneSpots() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < scene->object_count(); ++i)
            if (const auto spot = std::dynamic_pointer_cast<kv::FindDifferenciesSpotSceneObject>(scene->object_at(i)))
                names.push_back(spot->name());
        return names;
    }
    // Names from the game's own list, which is sorted by level and so can differ in order from
    // SceneSpots.
    static std::vector<std::string> Spots(const kv::FindDifferenciesMiniGameSceneObject& diff)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < diff.spot_count(); ++i)
            names.push_back(diff.spot_at(i)->name());
        return names;
    }
    // The event reads the position from the shared input, so the cursor has to be set before the
    // event is sent.
    void Press(kv::FindDifferenciesMiniGameControl& control, int x, int y)
    {
        input.set_cursor_position({x, y});
        control.process_event(talvo::kiln::SelectPressEvent(&input));
    }
    // A control passed as handled marks the event as taken already, which is how a control in
    // front of the board appears to the game.
    void Move(kv::FindDifferenciesMiniGameControl& control, int x, int y, talvo::kiln::Control* handled = nullptr)
    {
        input.set_cursor_position({x, y});
        talvo::kiln::PositionEvent move(&input, {0, 0});
        move.set_handled_by(handled);
        control.process_event(move);
    }
    // Compares addresses and not names, so another object with the same name doesn't count.
    bool InScene(const logic::BaseSceneObject* object) const
    {
        for (std::size_t i = 0; i < scene->object_count(); ++i)
            if (scene->object_at(i).get() == object)
                return true;
        return false;
    }

    std::shared_ptr<GameDouble> game;
    std::shared_ptr<HintDouble> hint;
    std::shared_ptr<SceneDouble> scene;
    std::shared_ptr<PictureSet> pictures;
    std::vector<std::shared_ptr<Marker>> markers;
    std::vector<std::string> titles;
    talvo::kiln::Input input;

private:
    kv::HintMarkerMaker previous_;
    std::unique_ptr<logic::PacketActionRegistrator> titles_;
};

// Two draws for two differences, no more. The veil is plain and takes no part in the draw.
TEST_F(Differences, TheSpotsAndTheDifferencesInPlay)
{
    Settings(R"(diff_count="2")");
    ScriptedRandom draws({1, 0});
    auto diff = Play();
    EXPECT_EQ(draws.calls, 2);
    // Candidates in list order: cup, vase, clock; draw 1 takes the vase,
    // then draw 0 the cup; the clock never appears. Ascending levels.
    EXPECT_EQ(Spots(*diff), (std::vector<std::string>{"vase", "cup", "veil"}));
    // The total counts the drawn differences, not the spots: the list has three names with the
    // veil.
    EXPECT_EQ(diff->total_count(), 2u);
    // The scene has the plain spot first and then the differences as they were drawn, while the
    // game's list goes by level: vase 1, cup 5, veil 9.
    EXPECT_EQ(SceneSpots(), (std::vector<std::string>{"veil", "vase", "cup"})) << "no shadow, no spot of the game \"diffx\"";
}

// Zero, a negative count and a count above the three candidates give the full three; 1 is taken as
// it stands.
TEST_F(Differences, TheCountInPlay)
{
    const struct {
        const char* count;
        std::uint32_t total;
    } counts[] = {{"0", 3}, {"-1", 3}, {"7", 3}, {"1", 1}};
    std::map<std::string, std::string> scenes;
    // The scenes are written into one set of properties before the start, one per count, since the
    // game is started once and then goes from room to room.
    for (const auto& c : counts)
        scenes[std::string("hall") + c.count] = SceneXml(std::string("diff_count=\"") + c.count + "\"", c.count);
    Properties("<root/>", "<root/>", scenes);
    Start(game);
    ScriptedRandom draws({});
    for (const auto& c : counts) {
        // A new room under the scene's own name, so that the new game finds its settings there.
        // The total is known as soon as the game is added.
        auto room = std::make_shared<SceneDouble>(std::string("hall") + c.count);
        room->resources = pictures;
        game->enter(room);
        auto diff = std::make_shared<kv::FindDifferenciesMiniGameSceneObject>("diff");
        room->add(diff);
        EXPECT_EQ(diff->total_count(), c.total) << c.count;
    }
}

// Three draws of 0 take cup, vase and clock in list order. The cup is at (20, 30), so a press at
// (22, 35) meets its pixel (2, 5) in the transparent half. At (65, 35) vase and veil overlap, and
// the higher level 9 takes the click.
TEST_F(Differences, ClicksByPixelOnEitherBoard)
{
    ScriptedRandom draws({0, 0, 0});
    auto diff = Play();
    diff->update(0.0f);
    const auto control = diff->control();
    ASSERT_NE(control, nullptr);
    control->update(0.0f);
    EXPECT_EQ(diff->total_count(), 3u);

    Press(*control, 22, 35);
    EXPECT_EQ(diff->found_count(), 0u) << "a transparent pixel of the cup: nothing below";
    Press(*control, 65, 35);
    EXPECT_EQ(diff->found_count(), 0u) << "the plain veil above shields the vase";
    // The second board begins at x 200, so 227 is 27 on the picture: pixel (7, 5) of the cup, in
    // its opaque half.
    Press(*control, 227, 35);
    EXPECT_EQ(diff->found_count(), 1u) << "the cup's place on the second board";
    EXPECT_EQ(Spots(*diff), (std::vector<std::string>{"clock", "vase", "veil"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"diff"})) << "no task entry of the spot's name: the game's entry";
    EXPECT_EQ(SceneSpots(), (std::vector<std::string>{"veil", "vase", "clock"})) << "the found cup leaves the scene";
    // The same place on the first board: a find counts for both boards, so the cup can't be found
    // a second time here.
    Press(*control, 27, 35);
    EXPECT_EQ(diff->found_count(), 1u) << "found once only";
}

// The cursor is placed at the same point of the other board plus the offset of 1 and 2. From (10,
// 20) that is 10 + 200 + 1 = 211 and 22; from (250, 60) on the second board it is 50 + 1 = 51 and
// 62. Between the boards there is nothing to mirror.
TEST_F(Differences, TheSecondCursorMirrorsTheMouse)
{
    Settings(R"(second_cursor_offset="1; 2")");
    // The cursor's picture has to be there before the control is built.
    Images({{"cursors/find_differencies_second_cursor", solid_image(3, 3)}});
    auto diff = Play();
    diff->update(0.0f);
    const auto control = diff->control();
    ASSERT_NE(control, nullptr);
    const auto& cursor = control->second_cursor();
    ASSERT_NE(cursor, nullptr);
    const struct {
        int x, y;
        bool shown;
        int cx, cy;
    } moves[] = {{10, 20, true, 211, 22}, {250, 60, true, 51, 62}, {150, 50, false, 0, 0}, {99, 99, true, 300, 101}};
    for (const auto& m : moves) {
        Move(*control, m.x, m.y);
        control->place_second_cursor();
        EXPECT_EQ(cursor->is_visible(), m.shown) << m.x << "," << m.y;
        if (m.shown) {
            EXPECT_EQ(cursor->position(), (talvo::kiln_game::PointI{m.cx, m.cy})) << m.x << "," << m.y;
        }
    }
    // The same point as in the first move, where the cursor was shown, so only the handled event
    // can be what hides it.
    talvo::kiln::Control button;
    Move(*control, 10, 20, &button);
    control->place_second_cursor();
    EXPECT_FALSE(cursor->is_visible()) << "over a control in front";
}

// The first three draws choose the differences, the last two one hint each. The second hint falls
// on the vase again on purpose, to show that a spot has one marker at most.
TEST_F(Differences, HintsMarkADifferenceAndFadeWhenItIsFound)
{
    ScriptedRandom draws({0, 0, 0, 1, 1});
    auto diff = Play();
    diff->update(0.0f);
    diff->control()->update(0.0f);
    ASSERT_TRUE(hint->handler);
    // Differences in play by level: clock, vase, cup; draw 1 is the vase.
    EXPECT_FLOAT_EQ(hint->handler({}), 0.5f);
    ASSERT_EQ(markers.size(), 1u);
    // The vase is at (60, 30) and 10 by 10, so its centre is (65, 35).
    EXPECT_EQ(markers[0]->at, (talvo::math::Point2<int>{65, 35})) << "the picture's centre";
    EXPECT_FLOAT_EQ(hint->handler({}), 0.5f);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_TRUE(markers[0]->is_removed()) << "the vase's marker replaced";
    // The maker has made two markers by now, but the game keeps one, because the second took the
    // place of the first.
    EXPECT_EQ(diff->hints().size(), 1u);
    diff->spot_found("vase");
    // Finding the spot lets its marker fade instead of removing it at once.
    EXPECT_TRUE(markers[1]->finished);
}

// Completion takes two updates. The first marks the game complete, drops the control and adds a
// second fade; the next one after that fade has ended sends the actions and takes the game out of
// the scene.
TEST_F(Differences, TheLastDifferenceEndsTheGameAfterItsFade)
{
    Settings(R"(diff_count="1")");
    ScriptedRandom draws({0});
    auto diff = Play();
    diff->update(0.0f);
    ASSERT_NE(diff->control(), nullptr);
    EXPECT_FALSE(diff->control()->visible()) << "behind its fade-in";
    ASSERT_EQ(screen->added.size(), 1u);
    EXPECT_EQ(screen->added[0].layer, 0);
    EXPECT_EQ(screen->added[0].sub_layer, 2);
    // Picks the one spot that isn't the plain veil, whichever way the two are sorted.
    diff->spot_found(Spots(*diff)[0] == "veil" ? Spots(*diff)[1] : Spots(*diff)[0]);
    screen->packets.clear();
    diff->update(0.0f);
    EXPECT_TRUE(diff->is_complete());
    EXPECT_EQ(diff->control(), nullptr) << "no more clicks";
    ASSERT_EQ(screen->added.size(), 2u);
    EXPECT_TRUE(screen->packets.empty()) << "the actions wait for the fade";
    // The fade is moved on by hand with a step long enough to finish it; nothing else updates it
    // here.
    screen->added[1].renderable->update(2.0f);
    diff->update(0.0f);
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"execute"}));
    EXPECT_FALSE(InScene(diff.get()));
    EXPECT_EQ(SceneSpots(), (std::vector<std::string>{"veil"})) << "plain spots stay";
    // The handler is withdrawn, so a hint asked for later can't reach a finished game.
    EXPECT_FALSE(hint->handler);
}

// With the veil as the only picture there is no candidate to draw. The set is also marked as not
// loaded, and the game ends on its first update all the same, without waiting for the pictures.
TEST_F(Differences, NoDifferenceInPlayEndsAtOnceWithoutAFade)
{
    pictures->pictures = {{"mini_games/diff/veil", solid_image(10, 10)}};
    pictures->ready = false;
    auto diff = Play();
    diff->update(0.0f);
    EXPECT_TRUE(diff->is_complete());
    EXPECT_FALSE(InScene(diff.get()));
    EXPECT_TRUE(screen->added.empty());
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"execute"}));
}

// The engine's saved classes, bound and registered for the program.
::testing::Environment* const engine_classes = enginetest::engine_classes_environment();

// Draw 2 takes the clock, then draw 0 the cup from cup and vase. The clock is found before saving,
// so the record has to keep the two counts apart from the list of spots.
TEST_F(Differences, ASavedGameKeepsTheDifferencesInPlay)
{
    ScriptedRandom draws({2, 0});
    Settings(R"(diff_count="2")");
    auto diff = Play();
    diff->spot_found("clock");
    EXPECT_EQ(Spots(*diff), (std::vector<std::string>{"cup", "veil"}));

    std::stringbuf out(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    // Written and read through the same base type, BaseSceneObject. The reader creates the object
    // from the class in the record, which is why the engine's classes have to be registered.
    talvo::io::write_shared_ref(stream, std::static_pointer_cast<logic::BaseSceneObject>(diff));
    const std::string bytes = out.str();
    // The name as it is stored: a length of 4 in four bytes, lowest byte first, and then the
    // letters. The explicit 8 is needed because the text contains zero bytes.
    EXPECT_NE(bytes.find(std::string("\4\0\0\0diff", 8)), std::string::npos);

    std::stringbuf in(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream input_stream(&in, nullptr);
    std::shared_ptr<logic::BaseSceneObject> object;
    talvo::io::read_shared_ref(input_stream, object);
    const auto loaded = std::dynamic_pointer_cast<kv::FindDifferenciesMiniGameSceneObject>(object);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->is_loaded());
    EXPECT_EQ(Spots(*loaded), (std::vector<std::string>{"cup", "veil"}));
    EXPECT_TRUE(loaded->spot_at(0)->is_difference());
    EXPECT_FALSE(loaded->spot_at(1)->is_difference());
    // The total is still 2 although one difference is left in the list, because it is restored
    // from the record and not counted anew.
    EXPECT_EQ(loaded->total_count(), 2u);
    EXPECT_EQ(loaded->found_count(), 1u);
    // Two spots are left, so index 2 is the first one past the end.
    EXPECT_THROW(loaded->spot_at(2), std::out_of_range);

    // A spot record of its own.
    std::stringbuf spot_out(std::ios::out | std::ios::binary);
    talvo::io::OStream spot_stream(&spot_out, nullptr);
    loaded->spot_at(0)->save(spot_stream);
    // Twenty bytes: a version of 4, the spot's name in 4 + 3, the game's name in 4 + 4, and 1 for
    // being a difference.
    EXPECT_EQ(spot_out.str(), std::string("\0\0\0\0\3\0\0\0cup\4\0\0\0diff\1", 20));
}

TEST_F(Differences, ADamagedRecordIsRefusedWholeAndChangesNothing)
{
    ScriptedRandom draws({2, 0});
    Settings(R"(diff_count="2")");
    auto diff = Play();
    diff->spot_found("clock");
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    diff->save(stream);
    const std::string bytes = out.str(); // ... uint8 complete, uint32 total 2, uint32 found 1
    // Overwrites the last four bytes, the found count, lowest byte first, and leaves the rest of
    // the record as it was.
    const auto counted = [&](std::uint32_t found) {
        std::string changed = bytes;
        for (int i = 0; i < 4; ++i)
            changed[changed.size() - 4 + i] = static_cast<char>(found >> (8 * i));
        return changed;
    };
    const auto load = [](kv::FindDifferenciesMiniGameSceneObject& into, const std::string& record) {
        std::stringbuf in(record, std::ios::in | std::ios::binary);
        talvo::io::IStream input(&in, nullptr);
        into.load(input);
    };

    // The tail behind the spots is 1 + 4 + 4 = 9 bytes. Cutting 9 removes it whole, cutting 2 ends
    // the record inside the found count. In both cases the name and the spots can still be read
    // before the failure.
    const struct {
        const char* what;
        std::string record;
    } refused[] = {
        {"more found than in play", counted(3)},
        {"cut after the spots", bytes.substr(0, bytes.size() - 9)},
        {"cut inside the counts", bytes.substr(0, bytes.size() - 2)},
    };
    for (const auto& c : refused) {
        // A named object shows what a failed load leaves behind. The name and the spots come
        // before the damage, so load may take them over only after the whole record has been read
        // and tested.
        kv::FindDifferenciesMiniGameSceneObject kept("kept");
        EXPECT_THROW(load(kept, c.record), talvo::io::Failure) << c.what;
        EXPECT_EQ(kept.name(), "kept") << c.what;
        EXPECT_EQ(kept.spot_count(), 0u) << c.what;
        EXPECT_EQ(kept.found_count(), 0u) << c.what;
        EXPECT_EQ(kept.total_count(), 0u) << c.what;
        EXPECT_FALSE(kept.is_loaded()) << c.what;
    }

    kv::FindDifferenciesMiniGameSceneObject all_found;
    // As many found as in play is the highest count that loads, which marks the border to the
    // refused 3.
    load(all_found, counted(2));
    EXPECT_EQ(all_found.found_count(), 2u);
    EXPECT_EQ(all_found.total_count(), 2u);
    EXPECT_EQ(Spots(all_found), (std::vector<std::string>{"cup", "veil"}));
}

} // namespace

namespace {

// The plain entry is made from the same name and number, so its record serves as the expected
// text. Four zero bytes of version in front are the whole difference between the two.
TEST(DifferencesEntry, ItsRecordIsTheByNameRecordAfterAVersionAndItIsMadeForItsType)
{
    kv::ItemByNameSceneObject plain("cup", 3);
    std::stringbuf plain_out(std::ios::out | std::ios::binary);
    talvo::io::OStream plain_stream(&plain_out, nullptr);
    plain.save(plain_stream);

    kv::FindDifferenciesSceneObject entry("cup", 3);
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    entry.save(stream);
    EXPECT_EQ(out.str(), std::string("\0\0\0\0", 4) + plain_out.str());

    std::stringbuf in(out.str(), std::ios::in | std::ios::binary);
    talvo::io::IStream input(&in, nullptr);
    kv::FindDifferenciesSceneObject loaded;
    loaded.load(input);
    // The stream is still good after loading, so the entry didn't try to read past the end of its
    // record.
    EXPECT_TRUE(input);
    EXPECT_EQ(loaded.name(), "cup");

    // The creators are bound first, because create looks the type up by its name. The cast then
    // shows that the name leads to this class and not just to some scene object.
    kv::bind_mini_game_scene_objects(kv::SceneObjectCreators::instance());
    const auto made = kv::SceneObjectCreators::instance().create("FindDifferenciesSceneObject", "diff", 4);
    EXPECT_NE(std::dynamic_pointer_cast<kv::FindDifferenciesSceneObject>(made), nullptr);
}

} // namespace

} // namespace find_differencies_test
