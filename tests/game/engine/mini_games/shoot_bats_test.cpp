// Shoot the bats in a live scene with the engine's input handler and a
// by-name task list without a panel: the handler taken out and given back,
// names that can never be taken dropped, shots top-down, flights landing
// and struck out, the hint marker, the record, and a load with flights in
// progress.

#include <gtest/gtest.h>

#include "framework/graphics/Image.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/engine/mini_games/ShootBatsMiniGame.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/logic/EngineAccess.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/renderables/TakeItemByNameRenderables.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "support/game/engine/engine_objects_fixture.h"
#include "talvo/io/SharedPtr.h"

namespace shoot_bats_test {

namespace {

using namespace objectstest;

// The list without its word panel: flights land where they start.
class PanelessList : public kv::NecessaryObjectsByNameSceneObject {
public:
    std::shared_ptr<kv::NecessaryObjectsByNameControlFace> create_control() override { return nullptr; }
};

// Takes the place of the engine's hint object. The game installs a callback through
// set_hint_handler, and the double keeps it so that a test can call it as a hint would, or check
// that it was emptied when the game left. Saving and loading do nothing, so it adds no bytes to a
// record.
class HintDouble : public logic::BaseGameObject, public kv::HintGameObjectFace, public kv::HintHandlerFace {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    float charge() const override { return 1.0f; }
    void set_hint_handler(HintHandler h) override { handler = std::move(h); }
    // Differs from the charge of 1.0, so a handler that returned the charge instead of the price
    // would be noticed.
    float direct_hint_price() const override { return 0.75f; }
    HintHandler handler;
};

class ShootBats : public EngineObjectsFixture {
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp so that the choice is already in place when the base
        // prepares the scene.
        services.engine_handler = true;
        EngineObjectsFixture::SetUp();
        Kiln::InstallSoftwareRasterizer();
        // The setter hands back the probe it replaces. The new one captures this fixture, so
        // TearDown has to put the old one back before the fixture dies.
        previous_sounds_ = kv::testing::set_play_sound_probe([this](const std::string& name) { sounds.push_back(name); });
        hint = std::make_shared<HintDouble>();
        // Has to be in the game before Start, since the tests expect the game object to have
        // installed its handler as soon as it is added.
        game->add_game_object(hint);
    }
    void TearDown() override
    {
        bats.reset();
        kv::testing::set_play_sound_probe(previous_sounds_);
        EngineObjectsFixture::TearDown();
    }
    // A bat whose 10 x 10 frame lies at the point.
    std::shared_ptr<kv::ItemByNameSceneObject> Bat(const std::string& name, int level, const std::string& position)
    {
        talvo::kiln::a3d::Animation made;
        made.objects.push_back(a3d_scene::pixel_quad("q", 0, 0, 10, 0, solid(2, 2)));
        std::shared_ptr<talvo::kiln::a3d::Animation> animation = a3d_scene::round_trip(made);
        for (auto& part : animation->objects)
            part->material.map.texture = solid(2, 2);
        // The animation and the position are stored under the bat's name before the object of that
        // name is made and added.
        pictures->animations[name] = animation;
        set_value(path_of(name), "position", position);
        return add(std::make_shared<kv::ItemByNameSceneObject>(name, level));
    }
    void Start(const std::string& names)
    {
        // The names form one string separated by semicolons. It is written before the game is
        // constructed and added, because the tests read the resulting set right after Start.
        set_value("root/scenes/hall/mini_games/bats", "bats", names);
        bats = add(std::make_shared<kv::ShootBatsMiniGameSceneObject>("bats"));
    }
    // Null when no object in the hall offers this interface, which is also the case while the mini
    // game holds the handler.
    std::shared_ptr<kv::KelvaneSceneInputHandlerFace> SceneHandler() { return kv::find_scene_input_handler(*hall); }
    void Shoot(int x, int y)
    {
        // The button call carries no coordinates, so the shot goes to wherever the last move left
        // the cursor.
        bats->mouse_move(x, y, false);
        bats->on_lb_down(false);
    }
    // Compares addresses only. The fixture's own pointer keeps the game alive after it leaves the
    // scene, so the address stays valid to look for.
    bool InScene(const logic::BaseSceneObject* object) const
    {
        for (std::size_t i = 0; i < hall->object_count(); ++i)
            if (hall->object_at(i).get() == object)
                return true;
        return false;
    }
    std::vector<std::string> Takes()
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The order of sending is kept.
        for (const std::string& s : sent)
            if (s.rfind("take_object", 0) == 0)
                out.push_back(s);
        return out;
    }

    std::shared_ptr<HintDouble> hint;
    std::shared_ptr<kv::ShootBatsMiniGameSceneObject> bats;
    std::vector<std::string> sounds;

private:
    std::function<void(const std::string&)> previous_sounds_;
};

TEST_F(ShootBats, NamesThatCanNeverBeTakenAreDroppedAndAnEmptyGameGivesTheHandlerBackAtOnce)
{
    add(std::make_shared<PanelessList>());
    Bat("bat_1", 1, "100; 50");
    add(std::make_shared<kv::MaterialSceneObject>("lamp", 2));
    const auto handler = SceneHandler();
    ASSERT_NE(handler, nullptr);
    Start("bat_1; lamp; ghost");
    EXPECT_EQ(SceneHandler(), nullptr) << "the game is the scene's input handler now";
    // The two pointers have different interface types, so the cast brings them to the same one
    // before the addresses are compared.
    EXPECT_EQ(bats->saved_input_handler().get(), dynamic_cast<logic::BaseInputHandler*>(handler.get()));
    EXPECT_EQ(bats->bats(), (std::set<std::string>{"bat_1"})) << "not a by-name object, no such object";
    ASSERT_TRUE(hint->handler);
    // Leaving the scene is what returns the input handler and empties the hint callback; no
    // separate call is made for either.
    hall->remove_object(bats.get());
    EXPECT_EQ(SceneHandler(), handler) << "given back";
    EXPECT_FALSE(hint->handler);

    Start("");
    bats->on_update(0.0f);
    EXPECT_FALSE(InScene(bats.get()));
    EXPECT_EQ(SceneHandler(), handler);
}

TEST_F(ShootBats, WithoutATaskListNoBatCanBeTakenAndWithoutAHandlerNoneIsGivenBack)
{
    Bat("bat_1", 1, "100; 50");
    const auto handler = SceneHandler();
    // The local pointer still owns the handler, so removing it from the hall does not destroy it.
    hall->remove_object(dynamic_cast<logic::BaseSceneObject*>(handler.get()));
    Start("bat_1");
    // The same bat is kept in the test above; here it is dropped only because no task list is in
    // the scene.
    EXPECT_TRUE(bats->bats().empty());
    bats->on_update(0.0f);
    EXPECT_FALSE(InScene(bats.get()));
    EXPECT_EQ(SceneHandler(), nullptr) << "the scene had none";
}

TEST_F(ShootBats, AShotTakesTheTopBatWhichFliesAndIsStruckOutWhenItLands)
{
    const auto list = add(std::make_shared<PanelessList>());
    const auto low = Bat("bat_1", 1, "100; 50");
    // The frames span 100 to 110 by 50 to 60 and 105 to 115 by 55 to 65. They share the square
    // from (105, 55) to (110, 60), where the higher level must win.
    const auto high = Bat("bat_2", 2, "105; 55");
    Start("bat_1; bat_2");
    // The list is checked for its two entries only after the hall has had an update.
    hall->on_update(0.0f);
    ASSERT_EQ(list->entries_count(), 2u);
    Shoot(300, 300);
    EXPECT_TRUE(bats->flights().empty()) << "a miss does nothing";
    EXPECT_TRUE(sounds.empty());

    Shoot(107, 57); // both bats lie under the cursor
    ASSERT_EQ(bats->flights().size(), 1u);
    EXPECT_EQ(bats->flights()[0].first, high);
    EXPECT_FALSE(high->shown());
    EXPECT_TRUE(low->shown());
    EXPECT_EQ(sounds, (std::vector<std::string>{"take_item_by_name"}));
    // A bat leaves the set when it is shot, not when its flight lands.
    EXPECT_EQ(bats->bats(), (std::set<std::string>{"bat_1"}));
    std::list<std::shared_ptr<talvo::kiln_game::BaseRenderable>> held;
    bats->added_renderables()->collect(held);
    ASSERT_EQ(held.size(), 1u);
    const auto flight = std::dynamic_pointer_cast<kv::TakeObjectRenderable>(held.front());
    ASSERT_NE(flight, nullptr);
    ASSERT_NE(flight->picture()->image(), nullptr);
    EXPECT_EQ(flight->picture()->image()->GetWidth(), 10) << "the frame in a picture of its box";
    EXPECT_EQ(flight->target_size().width, 10) << "without a panel it lands where it starts";
    // Lies in the first frame only, left of and above the second.
    Shoot(102, 52);
    ASSERT_EQ(bats->flights().size(), 2u);
    EXPECT_EQ(bats->flights()[1].first, low);

    bats->on_update(0.0f);
    EXPECT_TRUE(Takes().empty()) << "still flying";
    // The landing is reported by hand instead of letting the animation run. The report only marks
    // the flight; the next update sends the message and drops that flight, while the other one
    // stays.
    bats->on_flight_landed(high);
    bats->on_update(0.0f);
    EXPECT_EQ(Takes(), (std::vector<std::string>{"take_object:bat_2"}));
    ASSERT_EQ(bats->flights().size(), 1u);
    bats->on_flight_landed(low);
    bats->on_update(0.0f);
    EXPECT_TRUE(bats->flights().empty());
    // The update that strikes out the last flight does not remove the game; that takes one more.
    EXPECT_TRUE(InScene(bats.get()));
    bats->on_update(0.0f);
    EXPECT_FALSE(InScene(bats.get())) << "every bat taken: the game leaves";
    EXPECT_NE(SceneHandler(), nullptr);
}

TEST_F(ShootBats, TheHintMarksTheBatAndCostsTheDirectPrice)
{
    add(std::make_shared<PanelessList>());
    const auto bat = Bat("bat_1", 1, "100; 50");
    Start("bat_1");
    ASSERT_TRUE(hint->handler);
    EXPECT_FLOAT_EQ(hint->handler(bat), 0.75f);
    std::list<std::shared_ptr<talvo::kiln_game::BaseRenderable>> held;
    bats->added_renderables()->collect(held);
    ASSERT_EQ(held.size(), 1u);
    const auto marker = std::dynamic_pointer_cast<kv::BatsHintRenderable>(held.front());
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(marker->animation(), nullptr);
    EXPECT_FALSE(marker->is_removed());

    const auto lamp = add(std::make_shared<kv::MaterialSceneObject>("lamp", 2));
    // Built directly on an object that is not a bat, so the marker counts as removed from the
    // start.
    kv::BatsHintRenderable plain(lamp);
    EXPECT_TRUE(plain.is_removed()) << "no animation to follow";
}

TEST_F(ShootBats, TheRecordKeepsFlightsInStartingOrderAndALoadStrikesThemOut)
{
    const auto list = add(std::make_shared<PanelessList>());
    Bat("bat_1", 1, "100; 50");
    Bat("bat_2", 2, "200; 50");
    Bat("bat_3", 3, "300; 50");
    Start("bat_1; bat_2; bat_3");
    hall->on_update(0.0f);
    // The second bat is shot before the first, so starting order differs from name order and a
    // record sorted by name would fail below.
    Shoot(205, 55);
    Shoot(105, 55);
    ASSERT_EQ(bats->flights().size(), 2u);

    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    talvo::io::write_shared_ref(stream, std::static_pointer_cast<logic::BaseSceneObject>(bats));
    const std::string bytes = out.str();
    // Its own record: version, name, the handler, one bat, two flights.
    const std::string head = std::string("\0\0\0\0", 4) + std::string("\4\0\0\0bats", 8);
    // Twelve bytes: a version of 0, then the length 4 with its low byte first, then the four
    // letters. The explicit sizes are needed because a plain literal would end at its first zero
    // byte.
    EXPECT_NE(bytes.find(head), std::string::npos);
    // Seventeen bytes: the count 1, the length 5, the five letters of the name, and the count 2.
    EXPECT_NE(bytes.find(std::string("\1\0\0\0\5\0\0\0bat_3\2\0\0\0", 17)), std::string::npos)
        << "one bat left, then two flights";
    // The same play writes the same bytes.
    std::stringbuf again(std::ios::out | std::ios::binary);
    talvo::io::OStream stream2(&again, nullptr);
    talvo::io::write_shared_ref(stream2, std::static_pointer_cast<logic::BaseSceneObject>(bats));
    EXPECT_EQ(again.str(), bytes);

    std::stringbuf in(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream input(&in, nullptr);
    std::shared_ptr<logic::BaseSceneObject> read;
    // Read through the same base type that it was written with, then cast down.
    talvo::io::read_shared_ref(input, read);
    const auto loaded = std::dynamic_pointer_cast<kv::ShootBatsMiniGameSceneObject>(read);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->flights().size(), 2u);
    EXPECT_EQ(loaded->flights()[0].first->name(), "bat_2");
    EXPECT_EQ(loaded->flights()[1].first->name(), "bat_1");
    // The flag beside each bat says that its flight has landed. Neither flight had landed when
    // saved, yet both are marked after the load.
    EXPECT_TRUE(loaded->flights()[0].second && loaded->flights()[1].second) << "flights cut short land at once";
    EXPECT_EQ(loaded->bats(), (std::set<std::string>{"bat_3"}));
    EXPECT_NE(loaded->saved_input_handler(), nullptr);

    // Put in the scene in place of the game it was saved from, it strikes
    // the flights out at its first update, in the order they started.
    hall->remove_object(bats.get());
    // Leaves only what the loaded game sends for the check below.
    sent.clear();
    hall->push_back_object(loaded);
    loaded->on_update(0.0f);
    EXPECT_EQ(Takes(), (std::vector<std::string>{"take_object:bat_2", "take_object:bat_1"}));
    EXPECT_TRUE(loaded->flights().empty());

    // One cut loses just the last byte, the other keeps only six. Either a false result or a
    // failed stream counts as refusal.
    for (std::size_t cut : {bytes.size() - 1, std::size_t{6}}) {
        std::stringbuf part(bytes.substr(0, cut), std::ios::in | std::ios::binary);
        talvo::io::IStream s(&part, nullptr);
        std::shared_ptr<logic::BaseSceneObject> broken;
        EXPECT_FALSE(talvo::io::read_shared_ref(s, broken) && s) << cut;
    }
    (void)list;
}

} // namespace

} // namespace shoot_bats_test
