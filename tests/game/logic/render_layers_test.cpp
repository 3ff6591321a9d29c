// Render layer lists: queueing, layers made on demand, deep-level order with
// equal levels kept in insertion order, re-sorting, removal and additions
// during a walk, minimum deep levels, hidden renderables and clearing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/RenderLayers.h"

namespace render_layers_test {

namespace {

using talvo::kiln_game::BaseRenderable;
using talvo::kiln_game::RenderLayerList;

// Writes its name into the shared journal on update, draw and removal.
class Probe : public BaseRenderable {
public:
    Probe(std::string name, int level, std::vector<std::string>& journal) : name(std::move(name)), journal(journal)
    {
        set_deep_level(level);
    }
    void update(float dt) override
    {
        journal.push_back("u:" + name);
        last_dt = dt;
        if (on_update)
            on_update();
    }
    void draw(Kiln::Graphics&) override { journal.push_back("d:" + name); }
    void on_remove() override { journal.push_back("r:" + name); }

    std::string name;
    std::vector<std::string>& journal;
    std::function<void()> on_update;
    float last_dt = 0;
};

class RenderLayers : public ::testing::Test {
protected:
    std::shared_ptr<Probe> make(const std::string& name, int level = 0)
    {
        return std::make_shared<Probe>(name, level, journal);
    }
    // The draw order of one frame.
    std::vector<std::string> drawn()
    {
        journal.clear();
        list.draw(graphics);
        return journal;
    }
    std::vector<std::string> updated(float dt = 0.5f)
    {
        journal.clear();
        list.update(dt);
        return journal;
    }
    using Names = std::vector<std::string>;

    std::vector<std::string> journal;
    Kiln::MemoryImage target;
    Kiln::ImageGraphics graphics{&target};
    RenderLayerList list;
};

TEST_F(RenderLayers, AnEmptyListDoesNothingAndAFirstAddMakesTheLayersUpToIt)
{
    list.update(1);
    EXPECT_TRUE(drawn().empty());
    EXPECT_TRUE(list.layers().empty());

    auto r = make("r");
    list.add(r, 2);
    EXPECT_EQ(list.pending_count(), 1u);
    EXPECT_EQ(r->owner(), nullptr);
    EXPECT_TRUE(drawn().empty()) << "nothing is inserted before the next update";

    EXPECT_EQ(updated(), Names{"u:r"});
    ASSERT_EQ(list.layers().size(), 3u);
    for (const auto& layer : list.layers()) {
        EXPECT_TRUE(layer.draw_enabled);
        EXPECT_TRUE(layer.update_enabled);
        EXPECT_EQ(layer.min_deep_level, INT_MIN);
    }
    EXPECT_EQ(list.layers()[2].renderables.size(), 1u);
    EXPECT_EQ(r->owner(), &list);
    EXPECT_EQ(r->last_dt, 0.5f);
}

TEST_F(RenderLayers, DrawsLayerByLayerAndByDeepLevelKeepingTheOrderOfEqualLevels)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> first;  // added, then updated
        std::vector<std::pair<std::string, int>> second; // added later
        Names order;
    };
    const Case cases[] = {
        {"equal levels in adding order", {{"a", 0}, {"b", 0}}, {}, {"d:a", "d:b"}},
        {"lower levels first", {{"a", 5}, {"b", 1}, {"c", 3}}, {}, {"d:b", "d:c", "d:a"}},
        {"a later one behind higher ones", {{"a", 5}, {"b", 7}}, {{"c", 1}}, {"d:c", "d:a", "d:b"}},
        {"a later one in front of its equals", {{"a", 2}, {"b", 2}}, {{"c", 2}}, {"d:a", "d:b", "d:c"}},
    };
    for (const Case& c : cases) {
        list.clear();
        std::vector<std::shared_ptr<Probe>> keep;
        for (const auto& [name, level] : c.first) {
            keep.push_back(make(name, level));
            list.add(keep.back(), 0);
        }
        list.update(0);
        for (const auto& [name, level] : c.second) {
            keep.push_back(make(name, level));
            list.add(keep.back(), 0);
        }
        list.update(0);
        EXPECT_EQ(drawn(), c.order) << c.what;
        // Another sort keeps the order.
        list.mark_for_sort();
        list.update(0);
        EXPECT_EQ(drawn(), c.order) << c.what << ", sorted again";
    }
}

TEST_F(RenderLayers, LayersDrawInIndexOrderWhateverTheLevels)
{
    auto front = make("front", -100);
    auto back = make("back", 100);
    list.add(front, 1);
    list.add(back, 0);
    list.update(0);
    EXPECT_EQ(drawn(), (Names{"d:back", "d:front"}));
}

TEST_F(RenderLayers, ADeepLevelChangeIsSortedAtTheNextUpdateAndTheSameLevelMarksNothing)
{
    auto a = make("a", 1);
    auto b = make("b", 2);
    list.add(a, 0);
    list.add(b, 0);
    list.update(0);

    // Equal value: no sort is asked for, so a forced order stays.
    a->set_deep_level(1);
    b->set_deep_level(2);
    EXPECT_EQ(drawn(), (Names{"d:a", "d:b"}));

    a->set_deep_level(3);
    EXPECT_EQ(drawn(), (Names{"d:a", "d:b"})) << "not before the update";
    list.update(0);
    EXPECT_EQ(drawn(), (Names{"d:b", "d:a"}));

    // A change made during an update is sorted by the one after it.
    b->on_update = [&] { b->set_deep_level(10); };
    list.update(0);
    b->on_update = nullptr;
    EXPECT_EQ(drawn(), (Names{"d:b", "d:a"}));
    list.update(0);
    EXPECT_EQ(drawn(), (Names{"d:a", "d:b"}));
}

TEST_F(RenderLayers, ARemovedRenderableIsSkippedAtOnceAndDroppedByTheNextUpdate)
{
    auto a = make("a");
    auto b = make("b");
    list.add(a, 0);
    list.add(b, 0);
    list.update(0);

    journal.clear();
    a->remove();
    a->remove();
    EXPECT_EQ(journal, Names{"r:a"}) << "on_remove runs once";
    EXPECT_EQ(drawn(), Names{"d:b"});
    EXPECT_EQ(a->owner(), &list);
    EXPECT_EQ(updated(), Names{"u:b"});
    EXPECT_EQ(a->owner(), nullptr);
    EXPECT_EQ(list.layers()[0].renderables.size(), 1u);
    EXPECT_EQ(a.use_count(), 1) << "the list let it go";

    // A renderable removed while pending is inserted and dropped unseen.
    auto p = make("p");
    list.add(p, 0);
    p->remove();
    EXPECT_EQ(updated(), Names{"u:b"});
    EXPECT_EQ(p->owner(), nullptr);
    EXPECT_EQ(p.use_count(), 1);

    // Cleared again, it can be added once more.
    p->clear_removed();
    list.add(p, 0);
    list.update(0);
    EXPECT_EQ(drawn(), (Names{"d:b", "d:p"}));
}

TEST_F(RenderLayers, RemovalsAndAdditionsDuringTheWalk)
{
    auto a = make("a", 0);
    auto b = make("b", 1);
    auto c = make("c", 2);
    auto late = make("late", 3);
    for (auto& r : {a, b, c})
        list.add(r, 0);
    list.update(0);

    // a removes itself and c (ahead in the walk); b adds a renderable.
    a->on_update = [&] {
        a->remove();
        c->remove();
    };
    b->on_update = [&] { list.add(late, 0); };
    EXPECT_EQ(updated(), (Names{"u:a", "r:a", "r:c", "u:b"}));
    EXPECT_EQ(a->owner(), &list) << "a was passed before it removed itself";
    EXPECT_EQ(c->owner(), nullptr) << "c is dropped when the walk reaches it";
    EXPECT_EQ(late->owner(), nullptr) << "an addition waits for the next update";
    b->on_update = nullptr;

    EXPECT_EQ(updated(), (Names{"u:b", "u:late"}));
    EXPECT_EQ(a->owner(), nullptr);
    EXPECT_EQ(drawn(), (Names{"d:b", "d:late"}));
}

TEST_F(RenderLayers, AClearOrANewLayerDuringTheWalkIsSafe)
{
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    list.add(a, 0);
    list.add(b, 0);
    list.add(c, 1);
    list.update(0);

    // A renderable's update that makes far layers moves the layer vector.
    a->on_update = [&] { list.set_min_deep_level(40, 0); };
    EXPECT_EQ(updated(), (Names{"u:a", "u:b", "u:c"}));
    EXPECT_EQ(list.layers().size(), 41u);

    // A renderable's update that clears the whole list ends the walk.
    a->on_update = [&] { list.clear(); };
    EXPECT_EQ(updated(), (Names{"u:a", "r:a", "r:b", "r:c"}));
    EXPECT_TRUE(list.layers().empty());
    for (const std::shared_ptr<Probe>* r : {&a, &b, &c}) {
        EXPECT_EQ((*r)->owner(), nullptr);
        EXPECT_EQ(r->use_count(), 1);
    }
}

TEST_F(RenderLayers, BelowTheMinimumNeitherUpdatedNorDrawnButStillDropped)
{
    auto low = make("low", 5);
    auto high = make("high", 10);
    list.add(low, 0);
    list.add(high, 0);
    list.set_min_deep_level(0, 10);
    EXPECT_EQ(updated(), Names{"u:high"});
    EXPECT_EQ(drawn(), Names{"d:high"});

    low->remove();
    list.update(0);
    EXPECT_EQ(list.layers()[0].renderables.size(), 1u);

    list.set_min_deep_level(0, INT_MIN);
    auto back = make("back", -1);
    list.add(back, 0);
    list.update(0);
    EXPECT_EQ(drawn(), (Names{"d:back", "d:high"}));

    // Setting a minimum makes its layer.
    list.set_min_deep_level(3, 0);
    EXPECT_EQ(list.layers().size(), 4u);
}

TEST_F(RenderLayers, HiddenRenderablesAreUpdatedButNotDrawn)
{
    auto r = make("r");
    list.add(r, 0);
    r->hide();
    EXPECT_EQ(updated(), Names{"u:r"});
    EXPECT_TRUE(drawn().empty());
    r->set_visible(true);
    EXPECT_EQ(drawn(), Names{"d:r"});
}

TEST_F(RenderLayers, ClearRemovesHeldRenderablesOnceAndReleasesPendingOnes)
{
    auto held = make("held");
    auto gone = make("gone");
    auto pending = make("pending");
    list.add(held, 0);
    list.add(gone, 2);
    list.update(0);
    gone->remove();
    list.add(pending, 0);

    journal.clear();
    list.clear();
    EXPECT_EQ(journal, Names{"r:held"});
    EXPECT_TRUE(list.layers().empty());
    EXPECT_EQ(list.pending_count(), 0u);
    EXPECT_FALSE(pending->is_removed());
    for (const std::shared_ptr<Probe>* r : {&held, &gone, &pending}) {
        EXPECT_EQ((*r)->owner(), nullptr);
        EXPECT_EQ(r->use_count(), 1);
    }
}

TEST_F(RenderLayers, TheDestructorClearsAndANegativeLayerIsRefused)
{
    auto r = make("r");
    {
        RenderLayerList own;
        own.add(r, 0);
        own.update(0);
        EXPECT_THROW(own.add(r, -1), std::out_of_range);
        EXPECT_THROW(own.set_min_deep_level(-1, 0), std::out_of_range);
        journal.clear();
    }
    EXPECT_EQ(journal, Names{"r:r"});
    EXPECT_EQ(r->owner(), nullptr);
}

TEST_F(RenderLayers, VisibilityHooksRunOnlyOnAChange)
{
    struct Counting : BaseRenderable {
        void draw(Kiln::Graphics&) override {}
        void on_visibility_changed() override { ++changes; }
        int changes = 0;
    } r;
    r.set_visible(true);
    r.hide();
    r.hide();
    r.set_visible(false);
    r.set_visible(true);
    EXPECT_EQ(r.changes, 2);
}

} // namespace

namespace {

// A renderable whose destruction clears the list that dropped it.
class ClearsOnDestruction : public BaseRenderable {
public:
    explicit ClearsOnDestruction(RenderLayerList& list) : list(list) {}
    ~ClearsOnDestruction() override { list.clear(); }
    void draw(Kiln::Graphics&) override {}
    RenderLayerList& list;
};

TEST_F(RenderLayers, AClearFromTheMiddleOfAPackedWalkSkipsTheEmptiedSlots)
{
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    auto d = make("d");
    list.add(a, 0);
    list.add(b, 0);
    list.add(c, 0);
    list.add(d, 0);
    list.update(0);
    // a is dropped (its slot emptied), b moves forward, then c clears.
    a->remove();
    c->on_update = [&] { list.clear(); };
    journal.clear();
    list.update(0);
    EXPECT_EQ(journal, (Names{"u:b", "u:c", "r:b", "r:c", "r:d"}));
    EXPECT_TRUE(list.layers().empty());

    // The last reference of a dropped renderable clears the list as it goes.
    {
        auto e = std::make_shared<ClearsOnDestruction>(list);
        list.add(e, 0);
        list.add(b, 1);
        b->clear_removed();
        list.update(0);
        e->remove();
    }
    journal.clear();
    list.update(0);
    EXPECT_EQ(journal, Names{"r:b"});
    EXPECT_TRUE(list.layers().empty());
    EXPECT_EQ(b->owner(), nullptr);
}

} // namespace

} // namespace render_layers_test
