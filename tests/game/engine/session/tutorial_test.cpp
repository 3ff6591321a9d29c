// The tutorial profile object: its saved bytes, its completion and release,
// and the hole it punches into the darkened screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "game/engine/session/TutorialProfileObject.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/User.h"
#include "game/world/objects/SceneObjectEffects.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "support/game/engine/engine_fixture.h"
#include "support/game/engine/scene_kinds_fixture.h"
#include "support/held_session.h"

namespace tutorial_test {

namespace {

using enginetest::Bytes;
using enginetest::hex;
using enginetest::memory;
namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

std::string saved(const kv::TutorialProfileObject& tutorial)
{
    auto buffer = memory();
    talvo::io::OStream out(buffer.get(), nullptr);
    tutorial.save(out);
    return buffer->str();
}

// The bytes are compared for a new object, then a finished record is loaded and saved again and
// must come back unchanged. A field moved in save or load alone fails here.
TEST(Tutorial, ANewPlayersTutorialStartsAtTheFirstStepsAndKeepsItsBytes)
{
    kv::TutorialProfileObject tutorial;
    EXPECT_EQ(tutorial.key_name(), "tutorial");
    // The layout is a 32-bit integer, five one-byte values and a second 32-bit integer, 4 + 5 + 4
    // = 13 bytes. A new object already has the third byte at 1 and ends with 3.
    EXPECT_EQ(hex(saved(tutorial)), hex(Bytes().i32(0).u8(0).u8(0).u8(1).u8(0).u8(0).i32(3)));
    EXPECT_FALSE(tutorial.is_complete());

    const std::string done = Bytes().i32(0).u8(1).u8(1).u8(1).u8(1).u8(1).i32(0);
    kv::TutorialProfileObject loaded;
    auto buffer = memory(done);
    talvo::io::IStream in(buffer.get(), nullptr);
    loaded.load(in);
    EXPECT_TRUE(loaded.is_complete()) << "a completed profile's bytes";
    EXPECT_EQ(hex(saved(loaded)), hex(done));
    // Set after the bytes were compared, so the hold is the one change between the two answers of
    // is_complete().
    loaded.inventory_holds = 1;
    EXPECT_FALSE(loaded.is_complete()) << "a hold still to release";
}

// A finished tutorial is recorded as a key with a null pointer in the player's profile objects.
// The update that finds it complete drops the object but leaves the key, and a later add under
// that key changes nothing. Code that walks the map must therefore allow for null entries.
TEST(Tutorial, ACompletedTutorialReleasesItselfAndIsNotOfferedAgain)
{
    testsupport::HeldSession session;
    auto game = std::make_shared<enginetest::GameDouble>();
    auto hall = std::make_shared<enginetest::Scene>("hall");
    game->current_scene_ = hall;
    auto player = std::make_shared<logic::User>(L"Ann", "ann");
    auto tutorial = std::make_shared<kv::TutorialProfileObject>();
    for (bool* flag : {&tutorial->dialog_seen, &tutorial->task_panel_done, &tutorial->inventory_done,
                       &tutorial->container_hint_done, &tutorial->battery_done})
        *flag = true;
    tutorial->item_hints_left = 0;
    player->add_profile_object(tutorial);
    session.set_user(player);
    session.attach_game(game, true);
    player->update_profile_objects(0.01f);
    ASSERT_EQ(player->profile_objects().count("tutorial"), 1u) << "the key stays";
    EXPECT_EQ(player->profile_objects().at("tutorial"), nullptr) << "without an object";
    player->add_profile_object(std::make_shared<kv::TutorialProfileObject>());
    EXPECT_EQ(player->profile_objects().at("tutorial"), nullptr) << "and no new tutorial takes its place";
    // Detached while the game, hall and player are still held here: locals go in reverse order, so
    // session, declared first, outlives them.
    session.detach_game();
}

// Each row lays a 2x2 dodger over a 4x4 picture at x, y and gives the number of pixels it reaches.
// At 1, 1 the whole dodger fits, 4 pixels; at -1, -1 its last pixel alone falls on 0, 0; at 3, 3
// its first falls on the picture's last; at -2, 0 and 4, 4 it misses.
TEST(CutAlphaHole, ScalesTheAlphaUnderTheDodgerAndSkipsWhatLiesOutside)
{
    const struct {
        int x, y;
        int changed;
    } cases[] = {{1, 1, 4}, {-1, -1, 1}, {3, 3, 1}, {-2, 0, 0}, {4, 4, 0}};
    for (const auto& c : cases) {
        Kiln::MemoryImage image;
        image.Create(4, 4);
        std::uint32_t* bits = image.GetBits();
        for (int i = 0; i < 16; ++i)
            bits[i] = 0xC8102030; // alpha 200
        Kiln::MemoryImage dodger;
        dodger.Create(2, 2);
        for (int i = 0; i < 4; ++i)
            dodger.GetBits()[i] = 0x40FFFFFF; // alpha 64
        // The dodger's alpha of 64 leaves 255 - 64 = 191 parts of 255: 200 * 191 / 255 = 149.8,
        // which rounds to 150. Cutting the fraction off would give 149, so the check below also
        // fixes the rounding.
        kv::cut_alpha_hole(image, dodger, c.x, c.y);
        int changed = 0;
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(bits[i] & 0x00FFFFFFu, 0x102030u) << "colours stay";
            if ((bits[i] >> 24) != 200) {
                ++changed;
                EXPECT_EQ(bits[i] >> 24, 150u) << "round(200 * 191 / 255)";
            }
        }
        EXPECT_EQ(changed, c.changed) << c.x << "," << c.y;
    }
}

} // namespace

// The steps in the first scene, over a scene with services, a task list and
// an input handler that the test drives.

namespace {

class SceneObjectDouble : public logic::BaseSceneObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};

// The panel's state is plain fields here, and the empty on_update() leaves them alone, so a test
// decides at which update the list counts as settled. As built it is not settled: 3 items, 0
// entries and nothing in place.
class TaskListDouble : public kv::NecessaryObjectsByNameSceneObject {
public:
    void on_game_attached() override {}
    void on_game_detached() override {}
    void on_update(float) override {}
    std::size_t task_objects_count() const override { return items; }
    std::string task_object_name(std::size_t) const override { return "item"; }
    std::size_t items_count() const override { return items; }
    std::size_t panel_entries_count() const override { return entries; }
    bool entries_in_place() const override { return in_place; }
    std::size_t items = 3;
    std::size_t entries = 0;
    bool in_place = false;
};

// Keeps a balance instead of a switch: each disable adds 1 and each enable takes 1 away. A lock
// taken twice shows as 2 and one given back without being taken as -1, both of which a plain flag
// would hide.
class LockDouble : public SceneObjectDouble, public kv::KelvaneSceneInputHandlerFace, public kv::SceneInputLockFace {
public:
    std::shared_ptr<kv::InventorySlotGameObjectFace> item_in_hand() const override { return nullptr; }
    void enable_input(bool enable, int counter) override
    {
        EXPECT_EQ(counter, 0);
        locks += enable ? -1 : 1;
    }
    int locks = 0;
};

class ItemDouble : public kv::InventorySlotGameObjectFace {
public:
    explicit ItemDouble(std::string name) : name(std::move(name)) {}
    std::string item_name() const override { return name; }
    std::string slot_name() const override { return name; }
    std::string name;
};

// contains_item() answers false whatever the list holds, so the battery can be found only by going
// through the slots. The list owns the items while item_at() hands out weak pointers, and a slot
// past the end throws.
class SlotsDouble : public enginetest::GameObjectDouble, public kv::InventoryGameObjectFace {
public:
    bool contains_item(const std::string&) const override { return false; }
    std::size_t slots_count() const override { return items.size(); }
    std::weak_ptr<kv::InventorySlotGameObjectFace> item_at(std::size_t slot) const override { return items.at(slot); }
    std::size_t slot_size(std::size_t) const override { return 1; }
    std::vector<std::shared_ptr<ItemDouble>> items;
};

class BalloonDouble : public kv::TutorialItemInTaskHintFace {
public:
    void set_showings(std::int32_t count) override { left = count; }
    std::int32_t showings() const override { return left; }
    bool is_shown() const override { return false; }
    void hide() override {}
    void restart_timer() override {}
    void on_object_clicked(const std::shared_ptr<logic::BaseSceneObject>&) override {}
    void update(float) override {}
    std::int32_t left = 0;
};

class BalloonParts : public kv::TutorialParts {
public:
    std::shared_ptr<kv::TutorialItemInTaskHintFace> make_item_in_task_hint(logic::BaseGameSession&,
                                                                           const std::string& path) override
    {
        EXPECT_EQ(path, "root/common/tutorial/item_in_task");
        return std::make_shared<BalloonDouble>();
    }
};

// A test alters a double or dispatches an action, runs Update() for one tick, then compares the
// dialogs logged in that tick and the balance of input locks.
class TutorialSteps : public enginetest::SceneKindsFixture {
protected:
    void SetUp() override
    {
        SceneKindsFixture::SetUp();
        // Installed before the tutorial joins the player, because its balloon is already there
        // when a test body starts. The old pointer is kept for TearDown().
        previous_parts_ = kv::set_tutorial_parts(&balloons);
        ASSERT_TRUE(game->init("root/kv_engine/scenario"));
        game->current_scene_ = hall;
        add(tasks);
        add(lock);
        // The test's inventory in place of the game's own double.
        if (const auto inventory = kv::find_inventory_game_object(*game))
            game->remove_game_object(dynamic_cast<logic::BaseGameObject*>(inventory.get()));
        game->add_game_object(slots);
        player->add_profile_object(tutorial);
        session.set_user(player);
    }
    // The player leaves first, while the doubles and the game still stand. The parts pointer must
    // be put back before the fixture dies, as it points at the member balloons.
    void TearDown() override
    {
        session.set_user(nullptr);
        kv::set_tutorial_parts(previous_parts_);
        SceneKindsFixture::TearDown();
    }
    // The dialogs the update showed.
    std::vector<std::string> Update()
    {
        log().clear();
        player->update_profile_objects(0.1f);
        std::vector<std::string> shown;
        // The exchange also empties the log, so no line is counted by two updates. rfind() from
        // position 0 can match at the start alone, which makes it a prefix test.
        for (const std::string& line : std::exchange(log(), {}))
            if (line.rfind("dialog ", 0) == 0)
                shown.push_back(line);
        return shown;
    }
    static std::string Dialog(const std::string& name) { return "dialog root/scenes/hall/dialogs/" + name + " in hall"; }

    BalloonParts balloons;
    std::shared_ptr<TaskListDouble> tasks = std::make_shared<TaskListDouble>();
    std::shared_ptr<LockDouble> lock = std::make_shared<LockDouble>();
    std::shared_ptr<SlotsDouble> slots = std::make_shared<SlotsDouble>();
    std::shared_ptr<logic::User> player = std::make_shared<logic::User>(L"Ann", "ann");
    std::shared_ptr<kv::TutorialProfileObject> tutorial = std::make_shared<kv::TutorialProfileObject>();

private:
    kv::TutorialParts* previous_parts_ = nullptr;
};

// The rows build on each other: a change stays in force for the rows after it, so their order
// matters. Rows that change nothing run a further update to show that the step just done stays
// silent.
TEST_F(TutorialSteps, TheFirstSceneRunsEachStepOnceInItsTurn)
{
    ASSERT_NE(tutorial->item_in_task_hint(), nullptr) << "three balloons to show";
    session.dispatcher().dispatch(logic::ObjectAction(talvo::kiln_game::actions::take_camera, nullptr));
    EXPECT_EQ(lock->locks, 1) << "the camera before the task panel locks the input";

    const struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> dialogs;
        int locks;
    } steps[] = {
        {"nothing settled yet", [] {}, {}, 1},
        {"the panel fills but is not in place", [&] { tasks->entries = 3; }, {}, 1},
        {"the panel settles", [&] { tasks->in_place = true; }, {Dialog("tutorial_task_panel")}, 0},
        {"the task panel runs once", [] {}, {}, 0},
        {"an item that is not the battery", [&] { slots->items.push_back(std::make_shared<ItemDouble>("rope")); }, {}, 0},
        {"the battery in the second slot",
         [&] { slots->items.push_back(std::make_shared<ItemDouble>("battery")); },
         {Dialog("tutorial_battery")},
         0},
        {"the battery runs once", [] {}, {}, 0},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(Update(), step.dialogs) << step.what;
        EXPECT_EQ(lock->locks, step.locks) << step.what;
    }
    EXPECT_TRUE(tutorial->task_panel_done);
    EXPECT_TRUE(tutorial->battery_done);
    EXPECT_FALSE(tutorial->container_hint_done);
    EXPECT_FALSE(tutorial->is_complete());
}

// The lock has two ways out, the task panel's step and the leaving of the hall, and whichever
// comes first must be the one that gives it back. A balance above 0 means input still locked, one
// below 0 a release too many.
TEST_F(TutorialSteps, TheCameraTakesOneLockThatEndsWithItsSceneAndNoOtherIsGivenBack)
{
    using talvo::kiln_game::actions::detach_scene;
    using talvo::kiln_game::actions::take_camera;
    const auto dispatch = [&](const logic::ActionKey& key, std::shared_ptr<talvo::io::Object> object) {
        session.dispatcher().dispatch(logic::ObjectAction(key, std::move(object)));
    };
    // No camera: the task panel's step has no lock to give back.
    tasks->entries = 3;
    // Entries equal items and stand in place, so the step runs at the next update with no camera
    // before it; an unconditional enable would leave the balance at -1.
    tasks->in_place = true;
    EXPECT_EQ(Update(), std::vector<std::string>{Dialog("tutorial_task_panel")});
    EXPECT_EQ(lock->locks, 0) << "a lock given back that was never taken";

    tutorial->task_panel_done = false;
    tasks->in_place = false;
    dispatch(take_camera, nullptr);
    dispatch(take_camera, nullptr);
    EXPECT_EQ(lock->locks, 1) << "one lock, however often the camera is taken";
    // The action carries the scene being left. The attic must not end a lock taken in the hall,
    // while the hall itself does, two lines down.
    dispatch(detach_scene, std::make_shared<enginetest::TestScene>("attic"));
    EXPECT_EQ(lock->locks, 1) << "another scene left";
    dispatch(detach_scene, hall);
    EXPECT_EQ(lock->locks, 0) << "the hall left before its task panel settled keeps its lock";
    // Settling now still completes the step, but its lock went with the detach, so a second enable
    // would show as -1.
    tasks->in_place = true;
    Update();
    EXPECT_TRUE(tutorial->task_panel_done);
    EXPECT_EQ(lock->locks, 0) << "the lock given back twice";
}

TEST_F(TutorialSteps, AContainerFoundAloneNeedsNoHintAndALaterSceneDropsTheBalloon)
{
    auto box = object<enginetest::ContainerDouble>("box");
    ASSERT_NE(box, nullptr);
    session.dispatcher().dispatch(logic::ObjectAction(talvo::kiln_game::actions::click_material_object, box));
    EXPECT_TRUE(tutorial->container_hint_done) << "the player opened a container alone";

    auto attic = std::make_shared<enginetest::TestScene>("attic");
    attic->push_back_object(std::make_shared<TaskListDouble>());
    game->add_game_object(attic);
    // The scene changes by this field alone, with no action dispatched, so the tutorial has to
    // notice it in its update.
    game->current_scene_ = attic;
    Update();
    EXPECT_NE(tutorial->item_in_task_hint(), nullptr) << "the second scene keeps the balloon";

    auto cellar = std::make_shared<enginetest::TestScene>("cellar");
    cellar->push_back_object(std::make_shared<TaskListDouble>());
    game->add_game_object(cellar);
    game->current_scene_ = cellar;
    Update();
    EXPECT_EQ(tutorial->item_in_task_hint(), nullptr) << "the third scene drops it for good";
    // Dropping the balloon also clears the count that a new tutorial starts at 3, so unused hints
    // cannot hold up completion.
    EXPECT_EQ(tutorial->item_hints_left, 0);
}

} // namespace

} // namespace tutorial_test
