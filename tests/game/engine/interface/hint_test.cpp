// The hint object over a live scene: the charge refilled by fixed steps,
// the wanted hint at and below full, the scripted charge, the record; the
// markers' fades and the controller that slides one onto its object; the
// scripted hints of names, containers and the inventory; groups and the
// press that clears them; the hint data kinds; and one search through a
// scripted chooser, paid once.

#include <gtest/gtest.h>

#include <cmath>

#include "game/engine/interface/HintGameObject.h"
#include "game/engine/interface/HintRenderables.h"
#include "game/world/common/GameDifficultRules.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/AddedRenderables.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "support/game/engine/engine_objects_fixture.h"

namespace hint_test {

namespace {

using namespace objectstest;
using talvo::kiln_game::NamedProperties;

// A container of the scene that holds the names it is given.
class ContainerDouble : public kv::MaterialSceneObject, public kv::ContainerSceneObjectFace {
public:
    using MaterialSceneObject::MaterialSceneObject;
    bool contains_item(const std::string& name) const override { return items.count(name) != 0; }
    bool is_hidden_item(const std::string& name) const override { return hidden.count(name) != 0; }
    // Names put here count as contained. Names in hidden are kept in a separate set, so a test may
    // list one name in both, as the container test does with the ring.
    std::set<std::string> items;
    std::set<std::string> hidden;
};

// A chooser that hands back what the test gave it.
class HinterDouble : public kv::Hinter {
public:
    // Ignores the scene and inventory it is given and counts the call. A null result from here is
    // what sends a search on to the nearest other scene.
    std::shared_ptr<kv::BaseHintData> find_hint(kv::KelvaneSceneFace&, kv::InventoryGameObject*) override
    {
        ++searches;
        return here;
    }
    std::shared_ptr<kv::BaseHintData> find_hint_in_nearest_scene(kv::KelvaneSceneFace&, kv::InventoryGameObject*,
                                                                 std::string& scene) override
    {
        // The scene name is written even when there is null, so the caller must judge success by
        // the returned pointer.
        scene = "cellar";
        return there;
    }
    std::shared_ptr<kv::BaseHintData> here;
    std::shared_ptr<kv::BaseHintData> there;
    int searches = 0;
};

// A marker that is not a HintRenderable. Rings() therefore skips it, and a press removes it
// without a fade.
class Renderable : public talvo::kiln_game::BaseRenderable {
public:
    void draw(Kiln::Graphics&) override {}
};

// Live engine scene with one hint object already in the game. The hinter maker and the sound probe
// are process-wide hooks whose lambdas capture this fixture, so they must be put back before the
// fixture goes away. Tests that need another charge_time change the setting and then build a new
// hint object.
class Hints : public EngineObjectsFixture {
protected:
    void SetUp() override
    {
        EngineObjectsFixture::SetUp();
        set_common("root/gui/interface/hint/indicator", "dummy_control", "true");
        hinter = std::make_shared<HinterDouble>();
        // The lambda reads hinter when it is called, so hint objects made later in a test get the
        // same double and can be steered through it.
        previous_maker_ = kv::set_hinter_maker([this](const std::string&) { return hinter; });
        previous_probe_ = kv::testing::set_play_sound_probe([this](const std::string& name) { sounds.push_back(name); });
        game->current_scene_ = hall;
        hint = std::make_shared<kv::HintGameObject>();
        game->add_game_object(hint);
    }
    void TearDown() override
    {
        // A test may have swapped the hint object, so this one is taken out of the game just when
        // it still belongs to one. It goes before the hooks it was made under are restored.
        if (hint && hint->game())
            game->remove_game_object(hint.get());
        hint.reset();
        kv::testing::set_play_sound_probe(previous_probe_);
        kv::set_hinter_maker(previous_maker_);
        EngineObjectsFixture::TearDown();
    }
    // Adds a 10 by 10 object and registers its picture first under the same name. The position is
    // the top left corner, so its centre lies 5 further on both axes: an item at 20, 40 gets its
    // marker at 25, 45.
    template <class T>
    std::shared_ptr<T> item(const std::string& name, int x = 0, int y = 0)
    {
        pictures->images[name] = solid(10, 10);
        auto object = add(std::make_shared<T>(name, 1));
        object->set_position({float(x), float(y)});
        object->set_dimensions({10, 10});
        return object;
    }
    // Parameters travel as strings, even for numbers and flags; the receiver has to parse "0.5" or
    // "true" itself.
    void Dispatch(const std::string& kind, const std::map<std::string, std::string>& parameters = {})
    {
        NamedProperties message(kind);
        for (const auto& [key, value] : parameters)
            message.set_string(key, value);
        session.dispatcher().dispatch(kv::ActionPacket(message));
    }
    void Want(const std::shared_ptr<talvo::io::Object>& object)
    {
        session.dispatcher().dispatch(logic::ObjectAction(actions::want_hint, object));
    }
    // Filters the fixture's list of added renderables in the order they were added. A removed or
    // finished marker stays in that list, so indexes keep their meaning through a test until
    // added.clear() is called.
    std::vector<std::shared_ptr<kv::HintRenderable>> Rings() const
    {
        std::vector<std::shared_ptr<kv::HintRenderable>> out;
        for (const auto& shown : added)
            if (auto ring = std::dynamic_pointer_cast<kv::HintRenderable>(shown.renderable))
                out.push_back(ring);
        return out;
    }
    std::vector<int> RingLayers() const
    {
        std::vector<int> out;
        for (const auto& shown : added)
            if (std::dynamic_pointer_cast<kv::HintRenderable>(shown.renderable))
                out.push_back(shown.layer);
        return out;
    }
    // Reaches the value through add_charge with the difference, as the tests have no direct
    // setter. The subtraction can round, so results are compared with a float tolerance.
    void SetCharge(float value) { hint->add_charge(value - hint->charge()); }

    std::shared_ptr<HinterDouble> hinter;
    std::shared_ptr<kv::HintGameObject> hint;
    std::vector<std::string> sounds;

private:
    kv::HinterMaker previous_maker_;
    std::function<void(const std::string&)> previous_probe_;
};

TEST_F(Hints, TheEditorOffersTheTwoHinterTypes)
{
    // The registry is created before another hint object is made, since the one from SetUp was
    // built before this call. The made object stays alive while its selecter is looked up.
    talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::create();
    auto made = std::make_shared<kv::HintGameObject>();
    auto* types = dynamic_cast<talvo::properties::StringListPropertyValueSelecter*>(
        registry->find("root/gui/interface/hint/indicator", "hinter_type"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2u);
    EXPECT_STREQ(types->value(0), "default");
    EXPECT_STREQ(types->value(1), "lua");
    talvo::kiln::PropertyValueSelecterRegistry::destroy();
}

TEST_F(Hints, TheChargeRefillsByFixedStepsAndSoundsOnceWhenFull)
{
    EXPECT_FLOAT_EQ(hint->charge(), 1.0f) << "full when made";
    // No charge time: full again at the first update.
    SetCharge(0.0f);
    // With no charge time a hundredth of a second is enough to go from 0 to 1, and the refill
    // still sounds.
    hint->update(0.01f);
    EXPECT_EQ(hint->charge(), 1.0f);
    EXPECT_EQ(sounds, (std::vector<std::string>{"recharged"}));

    set_common("root/gui/interface/hint/indicator", "charge_time", "60");
    struct Case {
        int mode;
        float seconds;
    } cases[] = {{0, 60.0f}, {1, 120.0f}};
    // Mode 0 takes 60 seconds, which is 120 steps of 0.5; mode 1 doubles that to 120 seconds and
    // 240 steps. The tolerance is one step, as float sums may reach the top a step early or late.
    for (const Case& c : cases) {
        sounds.clear();
        // The rules and the charge time are in place before the object is made, and a fresh one is
        // used per mode so that no charge carries over.
        game->set_difficulty_rules(std::make_shared<kv::KVGameDifficultRules>(c.mode));
        auto timed = std::make_shared<kv::HintGameObject>();
        timed->add_charge(-1.0f);
        game->add_game_object(timed);
        int steps = 0;
        // The cap of 1000 steps ends the loop if the charge stops growing, so a failure shows as a
        // wrong time and not as a hang.
        while (timed->charge() < 1.0f && steps < 1000) {
            timed->update(0.5f);
            ++steps;
        }
        EXPECT_NEAR(steps * 0.5f, c.seconds, 0.5f) << "mode " << c.mode;
        // Compared without tolerance: the last step must be held at 1, because summed float steps
        // could end slightly beside it.
        EXPECT_EQ(timed->charge(), 1.0f) << "exactly full";
        timed->update(0.5f);
        EXPECT_EQ(sounds, (std::vector<std::string>{"recharged"})) << "once, on the step that fills it";
        game->remove_game_object(timed.get());
    }
    game->set_difficulty_rules(nullptr);
}

TEST_F(Hints, AWantedHintNeedsAFullChargeAndTheHandlerSetsItsPrice)
{
    auto cup = item<kv::ItemByNameSceneObject>("cup", 20, 40);
    std::vector<logic::BaseSceneObject*> asked;
    // The handler's return value is the price: 1.0 less 0.25 leaves 0.75. It receives a weak
    // pointer, so it has to lock it before use.
    hint->set_hint_handler([&](std::weak_ptr<logic::BaseSceneObject> object) {
        asked.push_back(object.lock().get());
        return 0.25f;
    });
    Want(cup);
    EXPECT_EQ(asked, (std::vector<logic::BaseSceneObject*>{cup.get()}));
    EXPECT_FLOAT_EQ(hint->charge(), 0.75f);
    EXPECT_TRUE(Rings().empty()) << "the handler shows its own hint";

    // An empty handler brings back the hint object's own marker, which the rest of the test looks
    // at.
    hint->set_hint_handler({});
    SetCharge(1.0f);
    Want(cup);
    ASSERT_EQ(Rings().size(), 1u);
    EXPECT_EQ(Rings()[0]->position(), (talvo::math::Point2<int>{25, 45})) << "the centre of its rectangle";
    EXPECT_FLOAT_EQ(hint->charge(), 0.0f) << "a direct hint costs the direct price";
    hint->update(0.0f);
    // Just the "hint" entries are counted, because the update may also refill the charge and add
    // "recharged". The two wanted hints together leave one such sound.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "hint"), 1);
}

// An open zoomed view that forbids hints takes the markers away on every
// update and sends wanted hints to "item in other scene".
TEST_F(Hints, AZoomedViewThatForbidsHintsClearsMarkersAndTurnsWantedHintsAway)
{
    auto cup = item<kv::ItemByNameSceneObject>("cup", 20, 40);
    SetCharge(1.0f);
    Want(cup);
    ASSERT_EQ(Rings().size(), 1u);
    // The cast is to a reference, so a zoom manager of another type throws here and does not leave
    // a null pointer for later lines.
    auto& zoom = dynamic_cast<enginetest::ZoomDouble&>(hall->zoom_manager());
    zoom.allow_hints = false;
    // A step of zero seconds is enough: the markers go because of the zoom's state, not because
    // time has passed.
    hint->update(0.0f);
    EXPECT_TRUE(Rings()[0]->is_removed());

    // The scene shows that text as a dialog, which this fixture's scene
    // does not have: reaching it is the proof.
    added.clear();
    // The first hint spent the charge, so it is filled again; the second request must be turned
    // away by the zoom and not by a low charge.
    SetCharge(1.0f);
    EXPECT_THROW(Want(cup), kv::NotInstalled);
    EXPECT_TRUE(Rings().empty());
    zoom.allow_hints = true;
}

TEST_F(Hints, AContainerHintCostsTheIndirectPriceThenTheRestWhenTheObjectShows)
{
    // A long charge time keeps refilling out of the sums. With none, the first update would fill
    // the charge and hide what was paid.
    set_common("root/gui/interface/hint/indicator", "charge_time", "1000");
    game->remove_game_object(hint.get());
    hint = std::make_shared<kv::HintGameObject>();
    game->add_game_object(hint);
    auto chest = item<ContainerDouble>("chest", 100, 100);
    auto ring = item<kv::ItemByNameSceneObject>("ring", 0, 0);
    chest->items = {"ring"};
    // The ring is hidden while the chest lists it, and this is what makes the marker go to the
    // chest.
    ring->renderable()->hide();
    Want(ring);
    ASSERT_EQ(Rings().size(), 1u);
    EXPECT_EQ(Rings()[0]->position(), (talvo::math::Point2<int>{105, 105})) << "on the container";
    // The indirect price is 0.33, so 1.0 falls to 0.67. The hint stays pending until the ring
    // shows, when the other 0.67 is taken and the total comes to 1.0.
    EXPECT_NEAR(hint->charge(), 0.67f, 1e-5f);
    EXPECT_EQ(hint->pending_container_hints(), 1u);

    ring->renderable()->set_visible(true);
    hint->update(0.0f);
    EXPECT_EQ(hint->pending_container_hints(), 0u);
    EXPECT_NEAR(hint->charge(), 0.0f, 1e-5f) << "the whole hint costs the direct price";
    // The marker slides onto the object in half a second.
    Rings()[0]->update(0.25f);
    // Halfway from the chest's centre 105, 105 to the ring's centre 5, 5 is 55, 55. The slide is
    // driven by the marker's own updates, and the same marker is moved, not a new one.
    EXPECT_EQ(Rings()[0]->position(), (talvo::math::Point2<int>{55, 55}));
    Rings()[0]->update(0.25f);
    EXPECT_EQ(Rings()[0]->position(), (talvo::math::Point2<int>{5, 5}));

    // A hidden item of the container falls back on the scene's actions,
    // and with none there it costs nothing.
    chest->hidden = {"ring"};
    ring->renderable()->hide();
    SetCharge(1.0f);
    Want(ring);
    EXPECT_FLOAT_EQ(hint->charge(), 1.0f);
}

TEST_F(Hints, ChargeHintAddsAFractionAndSoundsOnlyWhenItFills)
{
    struct Case {
        float start;
        const char* percent;
        float result;
        bool sound;
    } cases[] = {
        {0.7f, "0.5", 1.0f, true}, {1.0f, "0.5", 1.0f, false}, {0.2f, "0.5", 0.7f, false}, {0.5f, "-2", 0.0f, false}};
    for (const Case& c : cases) {
        sounds.clear();
        SetCharge(c.start);
        Dispatch("charge_hint", {{"percent", c.percent}});
        EXPECT_FLOAT_EQ(hint->charge(), c.result) << c.start << " + " << c.percent;
        EXPECT_EQ(!sounds.empty(), c.sound) << c.start << " + " << c.percent;
    }
}

TEST_F(Hints, TheRecordHoldsTheChargeAndTheHiddenButton)
{
    SetCharge(0.5f);
    Dispatch("show_hint_button", {{"show", "false"}});
    EXPECT_TRUE(hint->hint_button_hidden());
    const std::string bytes = saved(*hint);
    // The length is given because the record contains zero bytes, and a string built from the
    // literal alone would end at the first of them. The ninth byte holds the hidden button, which
    // the eight-byte version 0 record lacks.
    EXPECT_EQ(bytes, std::string("\1\0\0\0\0\0\0\x3f\1", 9));

    kv::HintGameObject loaded;
    EXPECT_TRUE(load(loaded, bytes));
    EXPECT_FLOAT_EQ(loaded.charge(), 0.5f);
    EXPECT_TRUE(loaded.hint_button_hidden());

    // A version 0 record ends after the charge; a charge outside 0..1 is
    // held to the range.
    kv::HintGameObject old;
    EXPECT_TRUE(load(old, std::string("\0\0\0\0\0\0\0\x40", 8)));
    EXPECT_FLOAT_EQ(old.charge(), 1.0f);
    EXPECT_FALSE(old.hint_button_hidden());
    // Six bytes end inside the charge. The load reports failure and the object keeps the full
    // charge it was made with.
    kv::HintGameObject cut;
    EXPECT_FALSE(load(cut, std::string("\1\0\0\0\0\0", 6)));
    EXPECT_FLOAT_EQ(cut.charge(), 1.0f);
}

TEST(HintRing, FadesByTimeHoldsWhenInfiniteAndFadesOnFinish)
{
    struct Case {
        float at;
        float alpha;
    } cases[] = {{1.0f, 0.5f}, {2.0f, 1.0f}, {10.5f, 1.0f}, {17.0f, 0.6f}};
    for (const Case& c : cases) {
        kv::HintRenderable ring;
        ring.update(c.at);
        EXPECT_NEAR(ring.alpha(), c.alpha, 1e-4f) << "at " << c.at;
        EXPECT_FALSE(ring.is_removed());
    }
    kv::HintRenderable timed;
    for (int i = 0; i < 40; ++i)
        timed.update(0.5f);
    EXPECT_TRUE(timed.is_removed()) << "gone after 20 seconds";

    kv::HintRenderable infinite;
    infinite.set_infinite(true);
    // 200 steps of 0.5 are 100 seconds, five times the life of a timed ring.
    for (int i = 0; i < 200; ++i)
        infinite.update(0.5f);
    EXPECT_FALSE(infinite.is_removed());
    EXPECT_FLOAT_EQ(infinite.alpha(), 1.0f);
    // The end fade lasts one second: 0.25 leaves an alpha of 0.75, and the next 0.75 uses up the
    // rest and removes the ring.
    infinite.finish();
    infinite.update(0.25f);
    EXPECT_FLOAT_EQ(infinite.alpha(), 0.75f);
    infinite.update(0.75f);
    EXPECT_TRUE(infinite.is_removed());
}

TEST_F(Hints, ScriptedHintsShowNamesAsOneGroupAndAPressClearsThem)
{
    auto cup = item<kv::ItemByNameSceneObject>("cup", 0, 0);
    auto lamp = item<kv::ItemByNameSceneObject>("lamp", 50, 0);
    lamp->set_render_layer("above_interface");
    const float before = hint->charge();
    // The list is split at the semicolons, and a name that matches no object is skipped without
    // stopping the others, so three names give two rings.
    Dispatch("hint_object", {{"name", "cup; lamp; nothing"}, {"infinite", "true"}});
    ASSERT_EQ(Rings().size(), 2u);
    EXPECT_EQ(RingLayers(), (std::vector<int>{1, 2})) << "the lamp above the interface";
    // The lamp's marker takes the largest 32-bit int as its depth, on top of being put on layer 2.
    EXPECT_EQ(Rings()[1]->deep_level(), 2147483647);
    EXPECT_TRUE(Rings()[0]->infinite());
    EXPECT_EQ(hint->hint_groups().size(), 2u);
    EXPECT_FLOAT_EQ(hint->charge(), before) << "no charge of its own";

    // One member finishing takes its group along.
    Rings()[0]->finish();
    // The groups are cleared on update, not inside finish(). Two groups become one, so the lamp's
    // marker is still tracked for the press below.
    hint->update(0.0f);
    EXPECT_EQ(hint->hint_groups().size(), 1u);

    auto other = std::make_shared<Renderable>();
    hint->add_hint_renderable(other, 1, false, false);
    session.dispatcher().dispatch(logic::BaseAction(actions::lb_down));
    EXPECT_TRUE(Rings()[1]->is_finishing()) << "markers fade";
    EXPECT_FALSE(Rings()[1]->is_removed());
    EXPECT_TRUE(other->is_removed()) << "others go at once";
    EXPECT_TRUE(hint->hint_groups().empty());
}

TEST_F(Hints, ARingOnAnObjectFinishesWhenTheObjectIsHidden)
{
    auto cup = item<kv::ItemByNameSceneObject>("cup", 0, 0);
    cup->set_hint_offset({3, -4});
    kv::RenderableSceneObjectHintRenderable ring(cup);
    // The hint point is the centre 5, 5 moved by the offset 3, -4, which gives 8, 1.
    EXPECT_EQ(ring.position(), (talvo::math::Point2<int>{8, 1})) << "the hint point";
    ring.update(0.1f);
    EXPECT_FALSE(ring.is_finishing());
    cup->renderable()->hide();
    ring.update(0.1f);
    EXPECT_TRUE(ring.is_finishing());

    // The slide stops at once when its object is hidden.
    auto marker = std::make_shared<kv::HintRenderable>();
    marker->set_position(talvo::math::Point2<int>{100, 100});
    // The cup is still hidden from the step above, so the first update ends the slide and leaves
    // the marker at 100, 100.
    kv::MoveHintRenderableToObject move(marker, cup);
    move.update(0.1f);
    EXPECT_TRUE(move.finished());
    EXPECT_EQ(marker->position(), (talvo::math::Point2<int>{100, 100}));
}

TEST_F(Hints, TheHintDataDescribeThemselvesAndReportWhatTheyShowed)
{
    auto alpha = item<kv::ItemByNameSceneObject>("alpha", 0, 0);
    kv::SimpleHintData names;
    names.add_name("alpha");
    names.add_name("beta");
    EXPECT_EQ(names.describe(), "alpha; beta");
    // One match is enough for success. A packet is still sent for each of the two names, beta
    // included, so the sent list alone does not tell what was shown.
    EXPECT_TRUE(names.apply(*hall));
    EXPECT_EQ(sent, (std::vector<std::string>{"hint_object:alpha", "hint_object:beta"}));

    kv::SimpleHintData nothing;
    nothing.add_name("beta");
    EXPECT_FALSE(nothing.apply(*hall)) << "a name that matched nothing showed nothing";
    EXPECT_FALSE(kv::SimpleHintData().apply(*hall));

    kv::ItemInContainerHintData contained;
    EXPECT_EQ(contained.describe(), "");
    contained.add_name("chest");
    contained.set_item_name("ring");
    EXPECT_EQ(contained.describe(), "chest [ring]");

    kv::DispatchActionsHintData actions;
    actions.set_text("on_hint_actions");
    // Having a text is not enough: without packets there is nothing to dispatch and apply reports
    // false. The text is what describe returns.
    EXPECT_FALSE(actions.apply(*hall));
    actions.set_packets({std::make_shared<NamedProperties>("set_mark")});
    EXPECT_EQ(actions.describe(), "on_hint_actions");
}

TEST_F(Hints, ASearchPaysForAHintInThisSceneOnceAndOnlyWhenItShowedSomething)
{
    set_common("root/gui/interface/hint/indicator", "charge_time", "1000");
    game->remove_game_object(hint.get());
    hint = std::make_shared<kv::HintGameObject>();
    game->add_game_object(hint);
    auto chest = item<ContainerDouble>("chest", 100, 100);
    auto ring = item<kv::ItemByNameSceneObject>("ring", 0, 0);
    chest->items = {"ring"};
    ring->renderable()->hide();

    // Nothing to show: no charge.
    auto missing = std::make_shared<kv::SimpleHintData>();
    missing->add_name("nowhere");
    hinter->here = missing;
    session.dispatcher().dispatch(logic::BaseAction(actions::hint_button_pressed));
    EXPECT_FLOAT_EQ(hint->charge(), 1.0f);
    // The search is bracketed by setting and resetting the in_hint mark, and the reset comes even
    // when the hint showed nothing.
    EXPECT_EQ(sent,
              (std::vector<std::string>{"set_global_mark:in_hint", "hint_object:nowhere", "reset_global_mark:in_hint"}));

    // An object in a closed container: its container shows, the price is
    // taken once, and nothing more when the object shows.
    auto contained = std::make_shared<kv::SimpleHintData>();
    contained->add_name("ring");
    hinter->here = contained;
    session.dispatcher().dispatch(logic::BaseAction(actions::hint_button_pressed));
    // A search pays the full price at once, unlike a wanted hint on a container, which would leave
    // 0.67 here.
    EXPECT_FLOAT_EQ(hint->charge(), 0.0f);
    // Half a charge makes a late payment visible. If the shown ring still had a remainder to pay,
    // the 0.5 would drop.
    SetCharge(0.5f);
    ring->renderable()->set_visible(true);
    hint->update(0.0f);
    EXPECT_FLOAT_EQ(hint->charge(), 0.5f);

    // A hint of another scene costs nothing here.
    SetCharge(1.0f);
    // With no hint here, the search falls through to the nearest other scene, where the double
    // answers with the hint in there.
    hinter->here = nullptr;
    auto far = std::make_shared<kv::SimpleHintData>();
    far->add_name("ring");
    hinter->there = far;
    session.dispatcher().dispatch(logic::BaseAction(actions::hint_button_pressed));
    EXPECT_FLOAT_EQ(hint->charge(), 1.0f);
}

TEST(HintStar, FliesASecondShowsFiveSecondsThenFadesOut)
{
    kv::Ambrith3HintRenderable star;
    star.set_position(talvo::math::Point2<int>{40, 40});
    star.set_start({40.0f, 40.0f});
    // Fixed steps of a quarter second: the step that ends one phase also
    // counts towards the next.
    float landed = -1.0f, finishing = -1.0f, removed = -1.0f;
    // Flight lasts 1 second and lands on step 4, which also counts as the first of the 20 quarter
    // steps shown. Those end on step 23, at 5.75. That step is the first of the 4 fade steps too,
    // so removal comes on step 26, at 6.5. The limit of 40 steps stops a star that never goes.
    for (int i = 1; i <= 40 && removed < 0.0f; ++i) {
        star.update(0.25f);
        const float at = 0.25f * static_cast<float>(i);
        if (landed < 0.0f && !star.flying())
            landed = at;
        if (finishing < 0.0f && star.is_finishing())
            finishing = at;
        if (star.is_removed())
            removed = at;
    }
    EXPECT_FLOAT_EQ(landed, 1.0f) << "a start on the point still flies";
    EXPECT_FLOAT_EQ(finishing, 5.75f);
    EXPECT_FLOAT_EQ(removed, 6.5f);
    EXPECT_EQ(star.track_size(), 0u) << "no track without its animation";
}

TEST_F(Hints, AnExitMarkerWithoutAnimationsIsARingAtThePoint)
{
    // Without animations the maker falls back on a plain ring and uses the given point as its
    // position, with no offset added.
    const auto marker = kv::make_exit_marker(*game, {100, 100}, "text(a, b)");
    ASSERT_NE(std::dynamic_pointer_cast<kv::HintRenderable>(marker), nullptr);
    EXPECT_EQ(marker->position(), (talvo::math::Point2<int>{100, 100}));
}

TEST_F(Hints, TheTwoPointHintsDescribeThemselvesAndJoinTheirPoints)
{
    kv::UseObjectInHandHintData empty_use;
    // Missing ends get placeholder names, so describing a half-filled hint works although applying
    // it fails.
    EXPECT_EQ(empty_use.describe(), "<unknown_object> -> <unknown_target>");
    EXPECT_FALSE(empty_use.apply(*hall)) << "no marker without its points";
    kv::InventoryItemOnTargetHintData empty_target;
    EXPECT_EQ(empty_target.describe(), "<unknown_item> -> <unknown_target>");

    auto key = item<kv::ItemByNameSceneObject>("key", 0, 0);
    auto door = item<kv::ItemByNameSceneObject>("door", 100, 50);
    kv::UseObjectInHandHintData use;
    use.set_object(key);
    use.set_target(door);
    EXPECT_EQ(use.describe(), "key -> door");
    EXPECT_TRUE(use.apply(*hall));
    std::shared_ptr<kv::Ambrith3DoubleHintRenderable> marker;
    for (const auto& shown : added)
        if (auto two = std::dynamic_pointer_cast<kv::Ambrith3DoubleHintRenderable>(shown.renderable))
            marker = two;
    ASSERT_NE(marker, nullptr);
    // The marker sits on the door's centre, 100 + 5 and 50 + 5, while its start is the key's
    // centre at 5, 5.
    EXPECT_EQ(marker->position(), (talvo::math::Point2<int>{105, 55}));
    EXPECT_EQ(marker->start(), (talvo::math::Point2<float>{5.0f, 5.0f}));
    EXPECT_EQ(hint->inventory_hint_markers(), 0u) << "the panel is not opened";
}

} // namespace

} // namespace hint_test
