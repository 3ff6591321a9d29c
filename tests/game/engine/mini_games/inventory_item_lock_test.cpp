// The inventory item lock: places are the named parts of the lock
// animation, an item fits inside its picture's rectangle centred on its
// place (edges included on the left and top only), the last item completes
// the game and the lock then opens in place of the fade-out; a placed item
// leaves the inventory and runs its actions; the record keeps the places.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "framework/graphics/Graphics.h"
#include "game/engine/mini_games/InventoryItemLockMiniGame.h"
#include "game/engine/mini_games/MiniGameResources.h"
#include "game/world/inventory/InventoryFaces.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/renderables/ImageEffects.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/AnimationRender.h"
#include "support/game/world/interface_harness.h"
#include "support/studio/a3d/a3d_scene.h"
#include "talvo/io/Stream.h"

namespace inventory_item_lock_test {

namespace {

namespace mg = talvo::kiln::mini_games;
namespace a3d = talvo::kiln::a3d;
using namespace guidetest;
using LockControl = mg::InventoryItemLockMiniGameControl;

// A part of the lock; a named transformation of the same name puts it at
// (x, y) in pixels, over a play time of one second.
void add_place(a3d::Animation& animation, const std::string& name, float x, float y)
{
    // The part draws nothing and serves only as a name with a track, so the pixels a drawing test
    // finds come from item pictures and not from the lock.
    auto part = std::make_shared<a3d::Object>();
    part->name = name;
    part->render_kind = a3d::Object::nothing;
    // Its own track gives the animation its one second of play.
    a3d_scene::move(*part, {{0, {x, -y, 0}}, {1, {x, -y, 0}}}, 0, 1);
    animation.objects.push_back(part);
    // An unnamed part still joins the animation but gets no named transformation, which lets the
    // tests check that such a part does not become a place.
    if (name.empty())
        return;
    talvo::g::TransformationController anchor;
    // The y is negated because places are given in pixels running down while the animation's y
    // runs up: "gear" at (100, 200) is keyed at (100, -200, 0). Both keys are equal, so the place
    // stands still at whatever time it is read.
    anchor.position = a3d_scene::keys<a3d_scene::VectorKeys>({{0, {x, -y, 0}}, {1, {x, -y, 0}}});
    anchor.min_time = 0;
    anchor.max_time = 1;
    anchor.loop_mode = talvo::g::Controller::clamp;
    animation.named_transformations.emplace(name, anchor);
}

// Serves pictures from a map and a single animation. Both fields are public because tests swap
// them before a control is built.
class Resources : public mg::BaseMiniGameResources {
public:
    std::shared_ptr<Kiln::Font> font(const std::string&) override { return nullptr; }
    std::shared_ptr<Kiln::Image> image(const std::string& name) override
    {
        // A lookup by find leaves the map as it is and gives null for an unknown name; the
        // "pictureless" refusal depends on that null.
        const auto found = images.find(name);
        return found == images.end() ? nullptr : found->second;
    }
    std::shared_ptr<a3d::Animation> animation(const std::string& name) override
    {
        return name == "open_lock" ? lock : nullptr;
    }
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
    std::shared_ptr<a3d::Animation> lock;
};

// Forwards the flags to the game, when there is one, and serves the
// resources.
class Callback : public mg::BaseMiniGameCallback {
public:
    // The game is a plain pointer that is not owned, so it must outlive its use here. The game
    // holds the control that is given this callback, and a shared pointer back would close a ring
    // that is never freed.
    explicit Callback(std::shared_ptr<Resources> resources, kv::BaseMiniGameSceneObject* game = nullptr)
        : resources_(std::move(resources)), game_(game)
    {
    }
    void set_complete(bool value) override
    {
        // The flag is kept here as well as forwarded, so tests of a bare control can read
        // completion without any game.
        complete = value;
        if (game_)
            game_->set_complete(value);
    }
    // Leave requests are dropped, so the leaving that a later test sees on the game has not come
    // through this callback.
    void set_leave(bool) override {}
    void set_ready(bool) override {}
    void set_cursor(const std::string&) override {}
    void play_sound(const std::string&) override {}
    std::shared_ptr<mg::BaseMiniGameResources> resources() override { return resources_; }
    std::shared_ptr<talvo::properties::PropertyHolder> properties() override { return nullptr; }
    std::string name() override { return "lock"; }
    bool is_complete() override { return complete; }
    bool is_leaving() override { return false; }
    bool is_ready() override { return true; }
    bool design_mode() override { return false; }
    talvo::kiln::EventProcessResult on_event(const talvo::kiln::events::Event&) override { return {}; }
    bool complete = false;

private:
    std::shared_ptr<Resources> resources_;
    kv::BaseMiniGameSceneObject* game_;
};

// One string answers for both the item and its slot, so the name that picks the place is also the
// one looked up in the inventory.
class Item : public kv::InventorySlotGameObjectFace {
public:
    explicit Item(std::string name) : name_(std::move(name)) {}
    std::string item_name() const override { return name_; }
    std::string slot_name() const override { return name_; }

private:
    std::string name_;
};

// A scene's inventory item, enough for an entry of the inventory.
class SceneItem : public logic::BaseSceneObject, public virtual kv::InventoryItemSceneObjectInterface {
public:
    // The name, state and slot are one string too, so an entry made from "gear" is the one that
    // using the item "gear" takes out.
    explicit SceneItem(std::string name) : name_(std::move(name)) {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    const std::string& name() const override { return name_; }
    std::int32_t deep_level() const override { return 0; }
    int render_layer() const override { return 0; }
    bool visible() const override { return true; }
    bool shown() const override { return true; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    Kiln::IntPoint rounded_position() const override { return {}; }
    const std::string& state_name() const override { return name_; }
    bool can_take() const override { return true; }
    std::string slot_name() const override { return name_; }
    std::string sub_scene_name() const override { return {}; }

private:
    std::string name_;
};

// Sets up a lock with two named parts and one unnamed, and a picture for each named one. Tests
// that need other resources change them after this and before calling Control, since a control
// reads its places when it gets its callback.
class Lock : public InterfaceHarness {
protected:
    void SetUp() override
    {
        // The harness comes first because the pictures made below need its device, the reverse of
        // the order in TearDown.
        InterfaceHarness::SetUp();
        resources = std::make_shared<Resources>();
        resources->lock = std::make_shared<a3d::Animation>();
        add_place(*resources->lock, "gear", 100, 200);
        add_place(*resources->lock, "", 0, 0);
        add_place(*resources->lock, "star", 300, 50);
        resources->images["gear"] = solid_image(10, 20);
        resources->images["star"] = solid_image(7, 7);
    }
    void TearDown() override
    {
        // Pictures go before the device.
        callback.reset();
        resources.reset();
        InterfaceHarness::TearDown();
    }
    std::shared_ptr<LockControl> Control(std::shared_ptr<LockControl::SaveableData> data = nullptr)
    {
        auto control = std::make_shared<LockControl>();
        // Saved data must be in before set_callback: the callback brings the resources, and places
        // are taken from the animation only if the data has none yet. Without data the control
        // provides its own.
        if (data)
            control->set_saveable_data(data);
        // Each call replaces the fixture's callback, so callback->complete speaks for the latest
        // control only.
        callback = std::make_shared<Callback>(resources);
        control->set_callback(callback);
        return control;
    }
    std::shared_ptr<Resources> resources;
    std::shared_ptr<Callback> callback;
};

TEST_F(Lock, PlacesAreTheNamedPartsOfTheLock)
{
    const auto control = Control();
    EXPECT_EQ(control->saveable_data()->places, (std::set<std::string>{"gear", "star"}))
        << "an unnamed part is no place: it could never be filled";
    EXPECT_NE(control->lock_render(), nullptr);
    // The two items are "gear" and "star"; the unnamed part adds none.
    EXPECT_EQ(control->items().size(), 2u);
    EXPECT_FALSE(control->place_item("", {100, 200}));

    // Places kept from a save are not read again from the animation.
    auto kept = std::make_shared<LockControl::SaveableData>();
    // The animation also has "gear", so a second reading would show up here as an extra place.
    kept->places = {"star"};
    kept->placed = {"star"};
    EXPECT_EQ(Control(kept)->saveable_data()->places, (std::set<std::string>{"star"}));
}

TEST_F(Lock, AnItemFitsInsideItsPictureCentredOnThePlace)
{
    // "gear" at (100, 200) with a 10 x 20 picture: x from 95 to 104, y from
    // 190 to 209.
    const struct {
        int x, y;
        bool fits;
    } presses[] = {{94, 200, false}, {105, 200, false}, {100, 189, false}, {100, 210, false},
                   {95, 190, true},  {104, 209, true},  {100, 200, true}};
    for (const auto& p : presses) {
        // Every press gets a new control, because once "gear" is placed a second try would be
        // refused whatever its position.
        const auto control = Control();
        EXPECT_EQ(control->place_item("gear", {p.x, p.y}), p.fits) << p.x << "," << p.y;
    }
}

TEST_F(Lock, RefusedItemsAndTheLastOneCompletes)
{
    resources->images["ghost"] = solid_image(5, 5);
    auto data = std::make_shared<LockControl::SaveableData>();
    // Each extra name lacks one thing: "ghost" has a picture but no named transformation, and
    // "pictureless" has no picture. "ring", tried below, is not in the set at all.
    data->places = {"gear", "star", "ghost", "pictureless"};
    const auto control = Control(data);
    EXPECT_FALSE(control->place_item("pictureless", {0, 0})) << "no picture";
    EXPECT_FALSE(control->place_item("ghost", {0, 0})) << "not a part of the lock";
    EXPECT_FALSE(control->place_item("ring", {0, 0})) << "no place";
    // The control works on the very object it was given, so shortening the set here takes effect
    // at once. With "ghost" and "pictureless" still listed, placing the gear and the star would
    // leave places unfilled and the game incomplete.
    data->places = {"gear", "star"};
    EXPECT_TRUE(control->place_item("gear", {100, 200}));
    EXPECT_FALSE(control->place_item("gear", {100, 200})) << "placed already";
    EXPECT_FALSE(callback->complete);
    EXPECT_TRUE(control->place_item("star", {300, 50}));
    EXPECT_TRUE(callback->complete);
}

TEST_F(Lock, WithoutTheLockAnimationNothingFits)
{
    // The animation has to go before the control is built, since that is when the places are read.
    // The gear's picture stays, so the refusal below comes from the missing place.
    resources->lock.reset();
    const auto control = Control();
    EXPECT_EQ(control->lock_render(), nullptr);
    EXPECT_TRUE(control->saveable_data()->places.empty());
    EXPECT_FALSE(control->place_item("gear", {100, 200}));
}

TEST_F(Lock, PlacedItemsAreDrawnOnTheirPlaces)
{
    // Opaque red on a cleared target makes each drawn pixel easy to tell. A 4 x 4 picture centred
    // on (300, 50) starts at 300 - 2 = 298 and 50 - 2 = 48 and ends at 301 and 51.
    auto picture = solid_image(4, 4, 0xFFFF0000);
    resources->images["star"] = picture;
    const auto control = Control();
    ASSERT_TRUE(control->place_item("star", {300, 50}));
    auto target = std::make_shared<Kiln::MemoryImage>();
    target->Create(400, 100);
    target->ClearBits();
    Kiln::ImageGraphics graphics(target.get());
    // Without linear blending the picture's edges stay sharp, so the pixels just outside it keep
    // their cleared value of 0.
    graphics.SetLinearBlend(false);
    control->draw(graphics);
    const auto pixel = [&](int x, int y) { return target->GetBits()[y * 400 + x]; };
    // The alpha must be full, but the red may lose a little in drawing: anything above 0xF0
    // counts.
    const auto drawn = [&](int x, int y) { return (pixel(x, y) >> 24) == 0xFF && ((pixel(x, y) >> 16) & 0xFF) > 0xF0; };
    EXPECT_TRUE(drawn(298, 48)) << "top-left: the place less half the picture";
    EXPECT_TRUE(drawn(301, 51));
    EXPECT_EQ(pixel(302, 52), 0u);
    EXPECT_EQ(pixel(297, 48), 0u);
}

// Plays the lock as a real scene object in the scene "hall", with an inventory beside it. The
// game's own control is kept and only its callback is exchanged, so the tests go through the
// game's own path from a used item to its actions.
class LockGame : public Lock {
protected:
    void SetUp() override
    {
        Lock::SetUp();
        // Actions are looked up under on_place_item by the item's name. Only "gear" has any, which
        // lets a test show that placing the star sends nothing.
        Properties(
            "<root/>", "<root/>",
            {{"hall", R"(<root><scenes><hall><mini_games><lock><on_place_item><gear actions="execute_1">)"
                      R"(<execute_1 name="gear_in"/></gear></on_place_item></lock></mini_games></hall></scenes></root>)"}});
        game = std::make_shared<GameDouble>();
        scene = std::make_shared<SceneDouble>("hall");
        game->enter(scene);
        inventory = std::make_shared<kv::InventoryGameObject>();
        game->add_game_object(inventory);
        lock = std::make_shared<kv::InventoryItemLockMiniGameSceneObject>("lock");
        // The lock is named as the scene's mini game before it is added and started, so it starts
        // as the active game and not as one waiting beneath.
        scene->mini_game = lock;
        scene->add(lock);
        Start(game);
        lock->update(0.0f); // the scene's resources are in: the control is built
        ASSERT_NE(lock->control(), nullptr);
        // The same control over the test's resources.
        lock->control()->set_callback(std::make_shared<Callback>(resources, lock.get()));
        // Packets sent while the game started are dropped, so the tests count only what they cause
        // themselves.
        screen->packets.clear();
    }
    void TearDown() override
    {
        // The control holds the callback and, through it, the pictures. The lock, scene and game
        // must therefore be let go before the base TearDown can free the pictures ahead of the
        // device.
        lock.reset();
        inventory.reset();
        scene.reset();
        game.reset();
        Lock::TearDown();
    }
    std::shared_ptr<GameDouble> game;
    std::shared_ptr<SceneDouble> scene;
    std::shared_ptr<kv::InventoryGameObject> inventory;
    std::shared_ptr<kv::InventoryItemLockMiniGameSceneObject> lock;
};

TEST_F(LockGame, APlacedItemLeavesTheInventoryAndRunsItsActions)
{
    inventory->add_item(std::make_shared<kv::InventoryItemGameObject>(std::make_shared<SceneItem>("gear")));
    ASSERT_TRUE(inventory->contains_item("gear"));
    // The result is true for a refused item as well as for a placed one, so it does not tell
    // whether the item fitted; the inventory and the packets do.
    EXPECT_TRUE(lock->use_inventory_item(std::make_shared<Item>("gear"), {0, 0})) << "refused: given back";
    EXPECT_TRUE(inventory->contains_item("gear"));
    EXPECT_TRUE(screen->packets.empty());
    EXPECT_TRUE(lock->use_inventory_item(std::make_shared<Item>("gear"), {100, 200}));
    EXPECT_FALSE(inventory->contains_item("gear"));
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"execute"}));
    // The star was never put in the inventory, and it is placed all the same: the place and the
    // picture decide, not the inventory's contents.
    EXPECT_TRUE(lock->use_inventory_item(std::make_shared<Item>("star"), {300, 50}));
    EXPECT_EQ(screen->packets.size(), 1u) << "no actions for the star";
    EXPECT_TRUE(lock->is_complete());
}

TEST_F(LockGame, TheLastItemOpensTheLockInPlaceOfTheFade)
{
    lock->use_inventory_item(std::make_shared<Item>("gear"), {100, 200});
    lock->use_inventory_item(std::make_shared<Item>("star"), {300, 50});
    // The fade-in of the first showing ends first.
    while (lock->is_fading()) {
        // The fade keeps its own clock, so time is given to the fade control, and the game's
        // update with zero seconds merely notices that the fade is over.
        lock->fade_control()->on_update(0.25f);
        lock->update(0.0f);
    }
    // With the fade-in gone, this update turns the completed game into a leaving one and starts
    // the opening.
    lock->update(0.0f);
    ASSERT_TRUE(lock->is_leaving());
    ASSERT_TRUE(lock->is_fading());
    const auto& opening = lock->fade_control()->renderable();
    EXPECT_EQ(dynamic_cast<kv::AlphaFaderImageRenderable*>(opening.get()), nullptr);
    const auto& render = lock->control()->lock_render();
    EXPECT_EQ(render->time(), 0.0f) << "the lock stays at its first frame while played";
    // The steps add up to 0.6 + 0.5 = 1.1 seconds, past the one second that the parts' tracks give
    // the animation; the first step alone stays inside it.
    lock->fade_control()->on_update(0.6f);
    EXPECT_FALSE(opening->is_removed());
    EXPECT_FLOAT_EQ(render->time(), 0.6f);
    lock->fade_control()->on_update(0.5f);
    EXPECT_TRUE(opening->is_removed()) << "gone at the animation's end";
    // The renderable is already removed, but the game lets go of the fade only in its own update.
    lock->update(0.0f);
    EXPECT_FALSE(lock->is_fading());
}

TEST_F(LockGame, TheRecordKeepsThePlacesAndWhatIsPlaced)
{
    lock->use_inventory_item(std::make_shared<Item>("gear"), {100, 200});
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    lock->save(stream);
    const std::string bytes = out.str();
    // Writes a number as four bytes, lowest first: word(4) is 4, 0, 0, 0.
    const auto word = [](std::uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return s;
    };
    // After the lock's own leading word comes the base record: version 4, a zero word, the name
    // with its length, and the flags leaving, complete, ready and shown. Then come a zero word,
    // the placed set and the places, each as a count followed by names with lengths, in the sorted
    // order of std::set. The flags need the explicit length 4, as a plain literal would end at its
    // first zero byte.
    const std::string expected = word(0) + word(4) + word(0) + word(4) + "lock" + std::string("\0\0\1\1", 4) + word(0) +
                                 word(1) + word(4) + "gear" + word(2) + word(4) + "gear" + word(4) + "star";
    EXPECT_EQ(bytes, expected);

    kv::InventoryItemLockMiniGameSceneObject loaded;
    std::stringbuf in(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream input(&in, nullptr);
    loaded.load(input);
    EXPECT_EQ(loaded.name(), "lock");
    // The sets can be read straight after loading, before any scene or control exists for the
    // game.
    EXPECT_EQ(loaded.state()->placed, (std::set<std::string>{"gear"}));
    EXPECT_EQ(loaded.state()->places, (std::set<std::string>{"gear", "star"}));

    // The record is 60 bytes long. A cut at 3 ends inside the first word, and one at 58 leaves
    // "st" of the last name; both must fail and not yield a partly read game.
    for (std::size_t cut : {std::size_t{3}, bytes.size() - 2}) {
        kv::InventoryItemLockMiniGameSceneObject broken;
        std::stringbuf short_in(bytes.substr(0, cut), std::ios::in | std::ios::binary);
        talvo::io::IStream s(&short_in, nullptr);
        EXPECT_THROW(broken.load(s), talvo::io::Failure) << cut;
    }
}

} // namespace

} // namespace inventory_item_lock_test
