// The record of renderables handed to the game screen: the "add_renderable"
// dispatch before recording, purging, removing all, collecting and the
// destructor; a recording listener stands for the game screen.

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/RenderLayers.h"
#include "game/world/renderables/AddedRenderables.h"

namespace added_renderables_test {

namespace {

using talvo::kiln_game::ActionDispatcher;
using talvo::kiln_game::AddedRenderables;
using talvo::kiln_game::AddRenderableAction;
using talvo::kiln_game::BaseRenderable;
using talvo::kiln_game::RenderLayerList;

// Draws nothing and counts its on_remove calls, so a test can tell one removal from a repeated
// one.
struct Plain : BaseRenderable {
    void draw(Kiln::Graphics&) override {}
    void on_remove() override { ++removals; }
    int removals = 0;
};

// The game screen's listener: three controls' lists; other numbers are
// ignored.
class RecordingScreen {
public:
    // The listener captures this, so the screen must stay at the same address for as long as the
    // dispatcher may call it.
    explicit RecordingScreen(ActionDispatcher& dispatcher)
    {
        dispatcher.add_listener(talvo::kiln_game::actions::add_renderable, [this](const auto& action) {
            const auto& add = static_cast<const AddRenderableAction&>(action);
            // The names shift here: the action's layer is the number of the control, and its
            // priority is the layer within that control. An add with 1 and 3 is thus seen as
            // control 1, layer 3.
            seen.push_back({add.renderable, add.layer, add.priority});
            // Keeps the index inside the array of three; other numbers are still noted in seen.
            if (add.layer >= 0 && add.layer <= 2)
                controls[add.layer].add(add.renderable, add.priority);
        });
    }
    struct Seen {
        std::shared_ptr<BaseRenderable> renderable;
        int control;
        int layer;
    };
    std::vector<Seen> seen;
    RenderLayerList controls[3];
};

class Added : public ::testing::Test {
protected:
    // Must be declared before the screen, whose initializer registers a listener on it.
    ActionDispatcher dispatcher;
    RecordingScreen screen{dispatcher};
};

TEST_F(Added, AddDispatchesFirstThenRecordsUnderTheKey)
{
    AddedRenderables record(&dispatcher);
    auto r = std::make_shared<Plain>();
    // Starts as true so that the check below also fails if the listener is never called.
    bool recorded_when_dispatched = true;
    dispatcher.add_listener(talvo::kiln_game::actions::add_renderable,
                            [&](const auto&) { recorded_when_dispatched = !record.empty(); });
    record.add(r, 1, 3, "fly");
    EXPECT_FALSE(recorded_when_dispatched);
    ASSERT_EQ(screen.seen.size(), 1u);
    EXPECT_EQ(screen.seen[0].renderable, r);
    EXPECT_EQ(screen.seen[0].control, 1);
    EXPECT_EQ(screen.seen[0].layer, 3);
    screen.controls[1].update(0);
    // Layer 3 is an index, so the list grows to hold layers 0 to 3. The update comes first because
    // an added renderable reaches its layer only then.
    EXPECT_EQ(screen.controls[1].layers().size(), 4u);
    ASSERT_EQ(record.renderables().count("fly"), 1u);
    EXPECT_EQ(record.renderables().at("fly").front(), r);
}

TEST_F(Added, PurgeKeepsTheLiveOnesAndErasesEmptiedKeys)
{
    AddedRenderables record(&dispatcher);
    auto a1 = std::make_shared<Plain>();
    auto a2 = std::make_shared<Plain>();
    auto b = std::make_shared<Plain>();
    record.add(a1, 0, 0, "a");
    record.add(a2, 0, 0, "a");
    record.add(b, 0, 0, "b");

    // Removing only marks the renderable; it stays in the record until the purge.
    a1->remove();
    record.purge_removed();
    ASSERT_EQ(record.renderables().count("a"), 1u);
    EXPECT_EQ(record.renderables().at("a"), (std::list<std::shared_ptr<BaseRenderable>>{a2}));

    a2->remove();
    record.purge_removed();
    // The key itself must go along with its last renderable, not stay behind with an empty list.
    EXPECT_EQ(record.renderables().count("a"), 0u);
    EXPECT_EQ(record.renderables().count("b"), 1u);

    AddedRenderables empty(&dispatcher);
    // Purging and removing must both accept a record that has never held anything.
    empty.purge_removed();
    empty.remove_all();
    EXPECT_TRUE(empty.empty());
}

TEST_F(Added, RemoveAllMarksEverythingAndTheLayersDropItNextUpdate)
{
    AddedRenderables record(&dispatcher);
    auto a = std::make_shared<Plain>();
    auto b = std::make_shared<Plain>();
    record.add(a, 0, 0, "a");
    record.add(b, 2, 1, "b");
    // Moves the renderables from waiting into the layers, so that the later updates have something
    // to drop.
    screen.controls[0].update(0);
    screen.controls[2].update(0);

    // The recorded actions hold shared pointers too, and would keep the use counts below above 1.
    screen.seen.clear();
    record.remove_all();
    EXPECT_TRUE(record.empty());
    EXPECT_TRUE(a->is_removed());
    EXPECT_TRUE(b->is_removed());
    EXPECT_EQ(a->removals, 1);
    screen.controls[0].update(0);
    screen.controls[2].update(0);
    // A count of 1 leaves the local variable as the only owner, so both the record and the layers
    // have let go.
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(b.use_count(), 1);
}

TEST_F(Added, AControlNumberTheScreenIgnoresIsStillRecorded)
{
    AddedRenderables record(&dispatcher);
    auto r = std::make_shared<Plain>();
    // Control 3 is just past the screen's range of 0 to 2. Recording does not depend on whether a
    // listener took the renderable.
    record.add(r, 3, 0, "x");
    EXPECT_FALSE(record.empty());
    for (auto& control : screen.controls) {
        control.update(0);
        EXPECT_TRUE(control.layers().empty());
    }
}

TEST_F(Added, CollectGoesKeyByKeyInAddingOrder)
{
    AddedRenderables record(&dispatcher);
    auto b1 = std::make_shared<Plain>();
    auto a1 = std::make_shared<Plain>();
    auto b2 = std::make_shared<Plain>();
    record.add(b1, 0, 0, "b");
    record.add(a1, 0, 0, "a");
    record.add(b2, 0, 0, "b");
    // Begins with an unrelated element, which must be gone afterwards: collecting replaces the
    // list's contents and does not append to them.
    std::list<std::shared_ptr<BaseRenderable>> out{std::make_shared<Plain>()};
    record.collect(out);
    // Key "a" comes before "b" although b1 was added first; within "b" the order of adding is
    // kept.
    EXPECT_EQ(out, (std::list<std::shared_ptr<BaseRenderable>>{a1, b1, b2}));
}

TEST_F(Added, TheDestructorRemovesWhatIsStillHeld)
{
    auto a = std::make_shared<Plain>();
    auto gone = std::make_shared<Plain>();
    {
        // The inner scope ends the record's life while the local pointers still allow the
        // renderables to be inspected.
        AddedRenderables record(&dispatcher);
        record.add(a, 0, 0, "a");
        record.add(gone, 0, 0, "a");
        // Already removed but not purged, so the destructor meets it in the list and must not run
        // its on_remove a second time.
        gone->remove();
    }
    EXPECT_TRUE(a->is_removed());
    EXPECT_EQ(a->removals, 1);
    EXPECT_EQ(gone->removals, 1);
}

TEST_F(Added, ARecordWithoutADispatcherRefusesToAdd)
{
    AddedRenderables record(nullptr);
    // The refusal comes before anything is stored, so the record is still empty after the
    // exception.
    EXPECT_THROW(record.add(std::make_shared<Plain>(), 0, 0, ""), std::logic_error);
    EXPECT_TRUE(record.empty());
}

} // namespace

} // namespace added_renderables_test
