// The widget tree: ordering, the update iterator rule, destruction,
// invalidation, the traversals and their flags, colours, click codes, tab
// navigation and the text helpers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/framework/core/widget_test_support.h"

namespace widget_tree_test {

using namespace widgettest;
using Kiln::Widget;
using Kiln::WidgetManager;

namespace {

// The z-order is set in the constructor, so AddChild already sees the final key when it picks the
// position. orderChanges counts the notifications a widget has received.
struct Keyed : Widget {
    Keyed(std::string n, int z) : name(std::move(n)) { zOrder = z; }
    void OnOrderChanged() override { ++orderChanges; }
    std::string name;
    int orderChanges = 0;
};

// Lists the children from bottom to top. The static_cast is unchecked, so the container may hold
// nothing but Keyed widgets.
std::vector<std::string> Names(const Kiln::WidgetContainer& c)
{
    std::vector<std::string> out;
    for (Widget* w : c.children)
        out.push_back(static_cast<Keyed*>(w)->name);
    return out;
}

class Tree : public ::testing::Test {
protected:
    // Both rectangles are the same, so mouse positions in these tests equal manager coordinates
    // without scaling or offset.
    Tree() { manager.SetMouseMapping({0, 0, 200, 200}, {0, 0, 200, 200}); }

    // The caller owns the widget, because containers keep plain pointers to their children. Each
    // widget made here writes to the fixture's shared log.
    std::unique_ptr<LogWidget> Make(const std::string& name, int x, int y, int w, int h)
    {
        auto widget = std::make_unique<LogWidget>(log, name);
        widget->Resize(x, y, w, h);
        return widget;
    }
    // Walks the whole subtree and resets the flags, so that a flag found set afterwards must come
    // from the step being tested. Start it at the manager to cover every attached widget.
    void ClearDirty(Kiln::WidgetContainer& c)
    {
        c.dirty = false;
        for (Widget* w : c.children)
            ClearDirty(*w);
    }

    // Declared ahead of the manager and therefore destroyed after it. The widgets are locals of
    // the test bodies, so they go first and unlink from a manager that is still alive.
    std::vector<std::string> log;
    RecordingParts graphics;
    WidgetManager manager;
};

} // namespace

// Each case adds its widgets in turn, applies one operation and compares the resulting order from
// bottom to top. The key decides first, and the move and place calls shift a widget just among
// those with an equal key.
TEST(WidgetOrder, ChildrenStaySortedByZOrderWithTheDocumentedTies)
{
    struct Case {
        const char* what;
        std::vector<int> keys; // widgets a, b, c... added in this order
        std::function<void(Kiln::WidgetContainer&, std::vector<std::unique_ptr<Keyed>>&)> op;
        std::vector<std::string> expected;
    };
    using Ws = std::vector<std::unique_ptr<Keyed>>;
    // In the "move to top" case, keys 0, 5, 0 first give a, c, b. Moving a up takes it past c,
    // which has the same key, but not past b with 5, so the result is c, a, b. In the "lower key"
    // case the order is a, b, c; placing c in front of a puts it directly after a and ahead of b,
    // which is still sorted because b and c both have 5.
    const std::vector<Case> cases = {
        {"later equal key goes after", {0, 5, 0}, [](auto&, Ws&) {}, {"a", "c", "b"}},
        {"negative key goes first", {0, -3}, [](auto&, Ws&) {}, {"b", "a"}},
        {"adding twice keeps one", {0, 0}, [](auto& c, Ws& w) { c.AddChild(w[0].get()); }, {"a", "b"}},
        {"move to top stays below a higher key",
         {0, 5, 0},
         [](auto& c, Ws& w) { c.MoveToTop(w[0].get()); },
         {"c", "a", "b"}},
        {"move to bottom goes before its equals",
         {0, 0, 0},
         [](auto& c, Ws& w) { c.MoveToBottom(w[2].get()); },
         {"c", "a", "b"}},
        {"place behind an equal", {0, 0, 0}, [](auto& c, Ws& w) { c.PlaceBehind(w[2].get(), w[1].get()); }, {"a", "c", "b"}},
        {"place in front of an equal",
         {0, 0, 0},
         [](auto& c, Ws& w) { c.PlaceInFront(w[0].get(), w[1].get()); },
         {"b", "a", "c"}},
        {"place in front of a lower key keeps the order",
         {0, 5, 5},
         [](auto& c, Ws& w) { c.PlaceInFront(w[2].get(), w[0].get()); },
         {"a", "c", "b"}},
        {"place behind a stranger goes to the top",
         {0, 0, 0},
         [](auto& c, Ws& w) {
             // The stranger is never added to the container, so the reference widget cannot be
             // found among the children. The moved widget then ends above its equals instead of
             // staying where it was.
             Keyed stranger("x", 0);
             c.PlaceBehind(w[0].get(), &stranger);
         },
         {"b", "c", "a"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Kiln::WidgetContainer parent;
        Ws widgets;
        for (std::size_t i = 0; i < k.keys.size(); ++i) {
            // The index gives the name, so 0 becomes "a" and 1 becomes "b". The vector keeps
            // ownership while the parent gets the plain pointer.
            widgets.push_back(std::make_unique<Keyed>(std::string(1, static_cast<char>('a' + i)), k.keys[i]));
            parent.AddChild(widgets.back().get());
        }
        k.op(parent, widgets);
        EXPECT_EQ(Names(parent), k.expected);
        // The widgets vector is declared after the parent and is destroyed before it. Emptying the
        // parent here ends the links while both sides still exist.
        parent.RemoveAllChildren();
    }
}

// A widget that is not a child must be neither notified nor adopted by the reordering calls.
TEST(WidgetOrder, ReorderingNotifiesOnlyChildren)
{
    Kiln::WidgetContainer parent;
    Keyed a("a", 0), stranger("s", 0);
    parent.AddChild(&a);
    parent.MoveToTop(&stranger);
    parent.PlaceInFront(&stranger, &a);
    EXPECT_EQ(stranger.orderChanges, 0);
    parent.MoveToBottom(&a);
    // The count is exactly 1: AddChild did not notify, while MoveToBottom did, even though an only
    // child cannot change its position.
    EXPECT_EQ(a.orderChanges, 1);
    EXPECT_FALSE(parent.HasChild(&stranger));
    parent.RemoveChild(&stranger); // ignored
    EXPECT_EQ(Names(parent), std::vector<std::string>{"a"});
}

// The drawing order here is a, a1, a2, b, so a parent lies behind its own children and a whole
// subtree lies behind the next sibling.
TEST(WidgetOrder, IsBehindFollowsTheDepthFirstDrawingOrder)
{
    Kiln::WidgetContainer root;
    Keyed a("a", 0), a1("a1", 0), a2("a2", 0), b("b", 0), none("n", 0);
    root.AddChild(&a);
    root.AddChild(&b);
    a.AddChild(&a1);
    a.AddChild(&a2);
    EXPECT_TRUE(root.IsBehind(&a1, &b));
    EXPECT_TRUE(root.IsBehind(&a, &a1));
    EXPECT_FALSE(root.IsBehind(&b, &a2));
    EXPECT_FALSE(root.IsBehind(&a2, &a1));
    // A widget in the tree counts as behind one that is not in it, while two unknown widgets give
    // false.
    EXPECT_TRUE(root.IsBehind(&a2, &none));
    EXPECT_FALSE(root.IsBehind(&none, &none));
}

// The child list changes while the manager is walking it. The walk must neither touch a removed
// widget, nor skip one that is still there, nor update one twice.
TEST_F(Tree, AWidgetMayRemoveItselfOrASiblingDuringItsUpdate)
{
    struct Case {
        const char* what;
        std::function<void(LogWidget& parent, std::vector<std::unique_ptr<LogWidget>>& kids)> arm;
        std::vector<std::string> updates;
    };
    using Kids = std::vector<std::unique_ptr<LogWidget>>;
    // The hooks capture the addresses of the parent and the vector and look up the widget when
    // they run, so both must outlive the update. In the last case b moves behind d during its own
    // update and must not be met again at its new place. In the "earlier sibling" case a has
    // already been updated when c destroys it, so its entry is still expected.
    const std::vector<Case> cases = {
        {"removes itself",
         [](LogWidget& p, Kids& k) { k[1]->onUpdate = [pp = &p, kk = &k] { pp->RemoveChild((*kk)[1].get()); }; },
         {"p.Update", "a.Update", "b.Update", "c.Update", "d.Update"}},
        {"removes its next sibling",
         [](LogWidget& p, Kids& k) { k[1]->onUpdate = [pp = &p, kk = &k] { pp->RemoveChild((*kk)[2].get()); }; },
         {"p.Update", "a.Update", "b.Update", "d.Update"}},
        {"destroys its next sibling",
         [](LogWidget&, Kids& k) { k[1]->onUpdate = [kk = &k] { (*kk)[2].reset(); }; },
         {"p.Update", "a.Update", "b.Update", "d.Update"}},
        {"destroys an earlier sibling",
         [](LogWidget&, Kids& k) { k[2]->onUpdate = [kk = &k] { (*kk)[0].reset(); }; },
         {"p.Update", "a.Update", "b.Update", "c.Update", "d.Update"}},
        {"moves itself to the top",
         [](LogWidget& p, Kids& k) { k[1]->onUpdate = [pp = &p, kk = &k] { pp->MoveToTop((*kk)[1].get()); }; },
         {"p.Update", "a.Update", "b.Update", "c.Update", "d.Update"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        log.clear();
        // The parent is created before the children's vector, so at the end of the round the
        // children are destroyed first.
        auto parent = Make("p", 0, 0, 100, 100);
        Kids kids;
        for (const char* name : {"a", "b", "c", "d"}) {
            kids.push_back(Make(name, 0, 0, 10, 10));
            parent->AddChild(kids.back().get());
        }
        manager.AddChild(parent.get());
        // The hooks are armed after all four children are in place, since they index into the
        // vector.
        k.arm(*parent, kids);
        manager.UpdateFrame();
        EXPECT_EQ(Ending(log, ".Update"), k.updates);
        // Every widget still there is updated exactly once more next frame.
        log.clear();
        // Without this the hooks would change the tree again in the second frame and spoil the
        // count.
        for (auto& kid : kids)
            if (kid)
                kid->onUpdate = nullptr;
        manager.UpdateFrame();
        // Starts at 1 for the parent, which is updated too. A destroyed child is a null pointer
        // and is skipped before HasChild; one that was merely removed still exists but is no
        // longer a child. After "removes itself" the sum is 1 + 3 = 4, after "moves itself to the
        // top" 1 + 4 = 5.
        std::size_t alive = 1;
        for (auto& kid : kids)
            alive += kid && parent->HasChild(kid.get()) ? 1 : 0;
        EXPECT_EQ(Ending(log, ".Update").size(), alive);
        manager.RemoveChild(parent.get());
    }
}

// The child is made modal, hovered, captured and focused at once, so that its destructor has every
// one of these manager pointers to clear.
TEST_F(Tree, DestroyingAWidgetUnlinksItAndDropsTheManagersReferences)
{
    auto parent = Make("p", 0, 0, 100, 100);
    auto child = Make("c", 10, 10, 20, 20);
    // Set before the press below, which is what gives the child the focus.
    child->wantsFocus = true;
    parent->AddChild(child.get());
    manager.AddChild(parent.get());
    manager.PushModalWidget(child.get());
    manager.HandleMouseMove(15, 15);
    manager.HandleMouseDown(15, 15, 1);
    // These are preconditions. If one of the pointers were not set, the null checks after the
    // destruction would prove nothing.
    ASSERT_EQ(manager.overWidget, child.get());
    ASSERT_EQ(manager.capturedWidget, child.get());
    ASSERT_EQ(manager.focusWidget, child.get());

    child.reset();
    EXPECT_TRUE(parent->children.empty());
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_EQ(manager.capturedWidget, nullptr);
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_EQ(manager.baseModalWidget, nullptr);
    // The stack entry itself stays and just loses its widget pointer, so code that reads the stack
    // must expect a null widget.
    EXPECT_EQ(manager.modalStack.front().widget, nullptr);
    // Traversals and input meet no dangling child.
    manager.UpdateFrame();
    manager.DrawDirtyWidgets(std::make_unique<RecordingGraphics>(graphics.screen, nullptr, 200, 200).get());
    manager.HandleMouseUp(15, 15, 1);
    // The point 15,15 also lies inside the parent's 100 by 100 area, so the hover falls to the
    // parent once the child is gone.
    EXPECT_EQ(manager.overWidget, parent.get());
}

// Containers do not own their children. Their destruction has to reset the back pointers, or the
// surviving children would refer to freed memory.
TEST_F(Tree, DestroyingAContainerOrTheManagerLeavesTheChildrenSafe)
{
    auto child = Make("c", 0, 0, 10, 10);
    {
        auto container = Make("p", 0, 0, 50, 50);
        container->AddChild(child.get());
        EXPECT_EQ(child->parent, container.get());
    }
    EXPECT_EQ(child->parent, nullptr);

    auto top = Make("t", 0, 0, 10, 10);
    auto inner = Make("i", 0, 0, 5, 5);
    top->AddChild(inner.get());
    {
        WidgetManager other;
        other.AddChild(top.get());
        // The inner widget was attached to top before top had a manager, so adding top must pass
        // the manager down the subtree. The destruction of the manager has to clear it at the same
        // depth.
        EXPECT_EQ(inner->manager, &other);
    }
    EXPECT_EQ(top->parent, nullptr);
    EXPECT_EQ(top->manager, nullptr);
    EXPECT_EQ(inner->manager, nullptr);
    top->SetVisible(false); // no manager to call
    // Destroyed explicitly ahead of inner, because the reverse order of declaration would destroy
    // inner first.
    top.reset();
    EXPECT_EQ(inner->parent, nullptr);
}

TEST_F(Tree, AddingToAnotherParentMovesTheWidget)
{
    auto first = Make("p1", 0, 0, 50, 50);
    auto second = Make("p2", 0, 0, 50, 50);
    auto child = Make("c", 0, 0, 5, 5);
    first->AddChild(child.get());
    // No RemoveChild is needed before this. AddChild takes the widget out of its old parent, so it
    // is never listed in two containers.
    second->AddChild(child.get());
    EXPECT_TRUE(first->children.empty());
    EXPECT_EQ(child->parent, second.get());
    child->AddChild(second.get()); // would make a cycle: ignored
    EXPECT_TRUE(child->children.empty());
}

// Middle covers 10 to 30 on both axes, top lies inside it at 15 to 20, bottom surrounds both and
// apart touches none of them. Hiding exposes what lies below, so bottom must be redrawn; showing
// covers it again, so just middle and the overlapping widget above it are marked.
TEST_F(Tree, HidingInvalidatesWhatWasUnderneathShowingOnlyItself)
{
    auto bottom = Make("bottom", 0, 0, 100, 100);
    auto middle = Make("middle", 10, 10, 20, 20);
    auto top = Make("top", 15, 15, 5, 5);
    auto apart = Make("apart", 150, 150, 5, 5);
    for (auto* w : {bottom.get(), middle.get(), top.get(), apart.get()})
        manager.AddChild(w);

    ClearDirty(manager);
    middle->SetVisible(false);
    EXPECT_TRUE(middle->dirty);
    EXPECT_TRUE(bottom->dirty);
    EXPECT_TRUE(top->dirty);
    EXPECT_FALSE(apart->dirty);

    ClearDirty(manager);
    middle->SetVisible(true);
    EXPECT_TRUE(middle->dirty);
    EXPECT_TRUE(top->dirty);
    EXPECT_FALSE(bottom->dirty);

    ClearDirty(manager);
    middle->SetVisible(true); // unchanged
    // Resizing to the current rectangle counts as no change and leaves the flags alone, just like
    // repeating the visibility.
    middle->Resize(10, 10, 20, 20);
    EXPECT_FALSE(middle->dirty);
    EXPECT_FALSE(manager.dirty);
}

// A widget with alpha shows what is behind it, so its invalidation travels down through the
// widgets underneath until an opaque one covers it. Glass at 10 to 20 lies fully within cover at 5
// to 55, so floor can stay as it is.
TEST_F(Tree, AnAlphaChildRedrawsTheOpaqueWidgetCoveringItAndStops)
{
    auto floor = Make("floor", 0, 0, 200, 200);
    auto cover = Make("cover", 5, 5, 50, 50);
    auto glass = Make("glass", 10, 10, 10, 10);
    glass->hasAlpha = true;
    for (auto* w : {floor.get(), cover.get(), glass.get()})
        manager.AddChild(w);
    ClearDirty(manager);
    glass->Invalidate();
    EXPECT_TRUE(glass->dirty);
    EXPECT_TRUE(cover->dirty);
    EXPECT_FALSE(floor->dirty);

    // A cover with transparencies does not stop the walk.
    ClearDirty(manager);
    cover->hasTransparencies = true;
    glass->Invalidate();
    EXPECT_TRUE(cover->dirty);
    EXPECT_TRUE(floor->dirty);
}

// Visibility stops drawing but not updating. Activation comes with whichever happens first, so a
// hidden widget is activated by its first update instead of its first draw.
TEST_F(Tree, HiddenWidgetsAreUpdatedButNeitherDrawnNorActivatedByDrawing)
{
    auto shown = Make("shown", 0, 0, 10, 10);
    auto hidden = Make("hidden", 0, 0, 10, 10);
    auto inner = Make("inner", 0, 0, 5, 5);
    hidden->AddChild(inner.get());
    hidden->SetVisible(false);
    manager.AddChild(shown.get());
    manager.AddChild(hidden.get());

    RecordingGraphics g(graphics.screen, nullptr, 200, 200);
    manager.DrawDirtyWidgets(&g);
    EXPECT_EQ(log, (std::vector<std::string>{"shown.Activated", "shown.Draw"}));
    EXPECT_FALSE(hidden->activated);

    log.clear();
    manager.UpdateFrame();
    EXPECT_EQ(Only(log, "hidden"), (std::vector<std::string>{"hidden.Activated", "hidden.Update"}));
    // The nested widget hears Activated twice before its first update, so a handler for it must
    // tolerate being called again.
    EXPECT_EQ(Only(log, "inner"), (std::vector<std::string>{"inner.Activated", "inner.Activated", "inner.Update"}));
}

TEST_F(Tree, EachChildDrawsOnItsOwnTranslatedAndClippedCopy)
{
    // Fills 10 pixels more than its own width, so that the recorded clip shows whether the excess
    // would be cut off. A painter that is not red leaves the colour alone and so reveals what it
    // was handed.
    struct Painter : Widget {
        Painter(bool setRed) : red(setRed) {}
        void Draw(Kiln::Graphics* g) override
        {
            if (red)
                g->SetColor(Kiln::Color(255, 0, 0));
            g->FillRect(0, 0, width + 10, height);
        }
        bool red;
    };
    Painter outer(true), inner(false), sibling(false);
    outer.Resize(10, 20, 50, 50);
    inner.Resize(5, 5, 3, 3);
    sibling.Resize(100, 0, 4, 4);
    // Without clipping the overhang is allowed, and the clip stays at the full 200 by 200 surface.
    sibling.clip = false;
    outer.AddChild(&inner);
    manager.AddChild(&outer);
    manager.AddChild(&sibling);

    RecordingGraphics g(graphics.screen, nullptr, 200, 200);
    manager.DrawDirtyWidgets(&g);
    // Inner lands at 10 + 5, 20 + 5 and asks for 3 + 10 = 13 pixels, of which its clip keeps 3. It
    // paints black although outer had set red, so colour changes do not pass from a parent to its
    // children. Sibling starts at 100,0, so outer's offset does not leak sideways either.
    EXPECT_EQ(graphics.screen->ops, (std::vector<std::string>{
                                        "fill 10,20,60,50 255,0,0,255 clip 10,20,50,50",
                                        "fill 15,25,13,3 0,0,0,255 clip 15,25,3,3",
                                        "fill 100,0,14,4 0,0,0,255 clip 0,0,200,200",
                                    }));
    // Drawing resets the flag, for nested widgets too.
    EXPECT_FALSE(inner.dirty);
    manager.RemoveAllChildren();
}

TEST_F(Tree, FlagWordsSteerTheSubtreeAndTheModalCutOff)
{
    auto below = Make("below", 0, 0, 10, 10);
    auto modal = Make("modal", 0, 0, 10, 10);
    auto above = Make("above", 0, 0, 10, 10);
    auto quiet = Make("quiet", 0, 0, 10, 10);
    auto quietChild = Make("quietChild", 0, 0, 5, 5);
    quiet->AddChild(quietChild.get());
    // Clearing the draw flag acts on the whole subtree: neither quiet nor quietChild appears in
    // the draw log below.
    quiet->flagsClear = Kiln::WIDGETFLAGS_DRAW;
    for (auto* w : {below.get(), modal.get(), above.get(), quiet.get()})
        manager.AddChild(w);
    // The second entry holds the flags to take away. They are withheld from what lies below the
    // modal widget, while the modal widget itself and those above it keep updating.
    const int noUpdate[2] = {0, Kiln::WIDGETFLAGS_UPDATE};
    manager.SetModalWidget(modal.get(), noUpdate);

    manager.UpdateFrame();
    EXPECT_EQ(Only(log, "below.Update"), std::vector<std::string>{});
    EXPECT_EQ(Only(log, "modal.Update").size(), 1u);
    EXPECT_EQ(Only(log, "above.Update").size(), 1u);

    log.clear();
    RecordingGraphics g(graphics.screen, nullptr, 200, 200);
    manager.DrawDirtyWidgets(&g);
    // Below is still drawn, because the modal pair removes updating and nothing else.
    EXPECT_EQ(Ending(log, ".Draw"), (std::vector<std::string>{"below.Draw", "modal.Draw", "above.Draw"}));

    // Bit 2 invalidates on every update.
    above->flagsSet = Kiln::WIDGETFLAGS_MARK_DIRTY;
    // Clears by hand so that a flag set on above can come from the update alone.
    ClearDirty(manager);
    EXPECT_TRUE(manager.UpdateFrame());
    EXPECT_TRUE(above->dirty);
}

// Reading past the end gives opaque black or the caller's fallback and leaves the size at 3.
// Writing index 7 grows the table to 8 entries and fills the gap from 3 to 6 with opaque black.
TEST(WidgetColors, OutOfRangeReadsFallBackAndWritesGrowTheTable)
{
    Widget w;
    const int rows[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    w.SetColorsRGB(rows, 3);
    EXPECT_EQ(w.GetColorAt(7), Kiln::Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColorOr(7, Kiln::Color(9, 9, 9, 9)), Kiln::Color(9, 9, 9, 9));
    EXPECT_EQ(w.GetColorAt(-1), Kiln::Color(0, 0, 0, 255));
    EXPECT_EQ(w.colors.size(), 3u);
    w.SetColorAt(7, Kiln::Color(10, 20, 30, 40));
    ASSERT_EQ(w.colors.size(), 8u);
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(w.colors[static_cast<std::size_t>(i)], Kiln::Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColorAt(7), Kiln::Color(10, 20, 30, 40));
    // Rows without an alpha value are stored with alpha 255.
    EXPECT_EQ(w.GetColorAt(1), Kiln::Color(4, 5, 6, 255));
    w.SetColorAt(-2, Kiln::Color(1, 1, 1)); // ignored
    EXPECT_EQ(w.colors.size(), 8u);
    const int rgba[1][4] = {{1, 2, 3, 4}};
    // Replaces the table instead of overwriting its start, so the size drops from 8 to 1.
    w.SetColorsRGBA(rgba, 1);
    EXPECT_EQ(w.colors, std::vector<Kiln::Color>{Kiln::Color(1, 2, 3, 4)});
}

// Codes 1 and 2 are single and double clicks of button 0, the negative codes the same for button
// 1, and 3 is a single click of button 2.
TEST(WidgetInput, ClickCodesDecodeToButtonAndCount)
{
    struct Case {
        int code;
        const char* down;
    };
    const Case cases[] = {
        {1, "w.Down 3,4 b0 n1"},  {2, "w.Down 3,4 b0 n2"}, {-1, "w.Down 3,4 b1 n1"},
        {-2, "w.Down 3,4 b1 n2"}, {3, "w.Down 3,4 b2 n1"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        LogWidget w(log, "w");
        w.OnMouseDownCount(3, 4, c.code);
        w.OnMouseUpCount(3, 4, c.code);
        std::string up = c.down;
        // Swaps the four letters of "Down" at position 2, turning "w.Down 3,4 b0 n1" into "w.Up
        // 3,4 b0 n1". A release logs two calls, first the one without button and count.
        up.replace(2, 4, "Up");
        EXPECT_EQ(log, (std::vector<std::string>{c.down, "w.UpAt 3,4", up})) << c.code;
    }
}

TEST(WidgetText, DigitCountsAndNumbersFromAStrip)
{
    Widget w;
    // Zero still has one digit, a minus sign is not counted, and the largest int must not overflow
    // the calculation.
    const std::pair<int, int> counts[] = {{0, 1}, {-5, 1}, {7, 1}, {10, 2}, {1000, 4}, {2147483647, 10}};
    for (const auto& [number, digits] : counts)
        EXPECT_EQ(w.GetDigitCount(number), digits) << number;

    auto log = std::make_shared<DrawLog>();
    RecordingGraphics g(log, nullptr, 500, 500);
    // The strip holds ten digits side by side, so a width of 100 makes each cell 10 wide.
    auto strip = std::make_shared<TestImage>(TestImage{"digits", 100, 12});
    Kiln::Image* image = ImageHandle(strip).get();
    // With a gap of 2 the digits of 305 start at 0, 12 and 24. For each one the whole strip is
    // shifted left by digit times 10 and clipped to one cell, so the 5 is drawn at 24 - 50 = -26
    // with the clip at 24.
    w.WriteNumberFromStrip(&g, 305, 0, 0, image, 2);
    w.WriteNumberFromStrip(&g, 0, 50, 5, image, 0);
    EXPECT_EQ(log->ops, (std::vector<std::string>{
                            "image digits at -30,0 clip 0,0,10,12",
                            "image digits at 12,0 clip 12,0,10,12",
                            "image digits at -26,0 clip 24,0,10,12",
                            "image digits at 50,5 clip 50,5,10,12",
                        }));
}

TEST(WidgetText, HelpersMeasureWithTheCurrentFontAndSwitchColourMarksOnForTheCall)
{
    Widget w;
    w.Resize(0, 0, 100, 40);
    auto log = std::make_shared<DrawLog>();
    RecordingGraphics g(log, nullptr, 500, 500);
    g.SetFont(FontHandle(std::make_shared<TestFont>()));
    // Off beforehand, so that the check after the calls can tell restoring the old state from
    // simply leaving the marks on.
    g.SetColorMarks(false);

    // Four characters measure 24, so the line starts at (100 - 24) / 2 = 38. The given y of 30 is
    // the baseline, and the returned box begins 10 above it.
    EXPECT_EQ(w.WriteCenteredLine(&g, 30, L"abcd"), Kiln::IntRect(38, 20, 24, 14));
    // The result encloses text and shadow. The shadow box is 36,23,24,14, and its union with
    // 38,20,24,14 gives 36,20,26,17. The shadow is drawn first so that the text covers it.
    EXPECT_EQ(w.WriteCenteredLineShadowed(&g, 30, L"abcd", Kiln::Color(1, 1, 1), Kiln::Color(2, 2, 2), {-2, 3}),
              Kiln::IntRect(36, 20, 26, 17));
    EXPECT_EQ(w.WriteString(&g, L"ab", 5, 6, 50, 1, true, 0, -1), 12);
    EXPECT_EQ(w.WriteWordWrapped(&g, {1, 2, 30, 40}, L"xy", -1, 0), 42);
    EXPECT_EQ(w.GetWordWrappedHeight(&g, 30, L"xy", 3), 24);
    EXPECT_FALSE(g.GetColorMarks());
    EXPECT_EQ(log->ops, (std::vector<std::string>{
                            "text \"abcd\" at 38,30 0,0,0,255",
                            "text \"abcd\" at 36,33 2,2,2,255",
                            "text \"abcd\" at 38,30 1,1,1,255",
                            "marked \"ab\" at 5,6 w50 j1 draw o0 l-1 c-1 marks",
                            "wrapped \"xy\" in 1,2,30,40 s-1 j0 l-1 marks",
                            "measure \"xy\" w30 s3",
                        }));
}

TEST_F(Tree, TabMovesTheFocusAlongTheTabLinks)
{
    auto a = Make("a", 0, 0, 10, 10);
    auto b = Make("b", 20, 0, 10, 10);
    for (auto* w : {a.get(), b.get()})
        manager.AddChild(w);
    // The links are set separately for each direction, and neither end wraps around.
    a->tabNext = b.get();
    b->tabPrev = a.get();
    manager.SetFocusTo(a.get());
    manager.HandleKeyDown(9);
    EXPECT_EQ(manager.focusWidget, b.get());
    manager.HandleKeyUp(9);
    // Never released in this test, so Shift stays held for both of the following Tab presses and
    // they go backwards.
    manager.HandleKeyDown(16);
    manager.HandleKeyDown(9);
    EXPECT_EQ(manager.focusWidget, a.get());
    manager.HandleKeyDown(9); // Shift held, a has no tabPrev
    EXPECT_EQ(manager.focusWidget, a.get());
}

} // namespace widget_tree_test
