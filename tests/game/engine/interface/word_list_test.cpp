// The find-by-name word list: the centred row, the small-font switch, slot
// reuse and the queue of new names past the right edge, sliding and
// snapping over fixed steps, hover colours, the hint request of a click and
// the right-click take cheat with and without Ctrl.

#include <gtest/gtest.h>

#include "framework/graphics/Font.h"
#include "game/engine/interface/NecessaryObjectsByNameControl.h"
#include "game/engine/screen/KelvaneGameScreen.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/ConfigSwitches.h"
#include "game/world/common/NotInstalled.h"
#include "platform/win/win_constants.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/engine/engine_fixture.h"
#include "support/game/world/task_list_doubles.h"

namespace word_list_test {

namespace {

using namespace tasktest;
// The live scene held by the engine's game.
using EngineTaskScene = TaskSceneOf<enginetest::GameDouble>;
using Control = kv::NecessaryObjectsByNameControl;
using talvo::math::Point2;

// Every letter is `letter` pixels wide.
class WideFont : public Kiln::Font {
public:
    // The letter width is a parameter, so the normal and the small font differ in width alone.
    explicit WideFont(int letter) : letter_(letter) {}
    int GetAscent() override { return 8; }
    int GetHeight() override { return 10; }
    int StringWidth(const std::wstring& text) override { return int(text.size()) * letter_; }
    void DrawString(Kiln::Graphics&, int, int, const std::wstring&, const Kiln::Color&, const Kiln::IntRect&) override {}
    // The copy keeps the letter width, so texts measure the same with it.
    std::unique_ptr<Kiln::Font> Duplicate() override { return std::make_unique<WideFont>(letter_); }

private:
    int letter_;
};

// A picture large enough to be taken at once.
class BigPicture : public Picture {
public:
    kv::IntSize dimensions() const override { return {20, 20}; }
};

// Hooks the test into places shared by the whole program: the panel maker, the object finder and
// the key query. Hints sent by clicks are collected by name.
class WordList : public EngineTaskScene {
protected:
    void SetUp() override
    {
        EngineTaskScene::SetUp();
        // Runs when a list object makes its panel and reads width, fonts and distance at that
        // moment. A test therefore changes these members before show() attaches a list.
        kv::NecessaryObjectsByNameSceneObject::set_panel_maker([this](kv::NecessaryObjectsByNameSceneObject& owner) {
            auto made = std::make_shared<Control>(owner);
            made->set_dimensions({width, 30});
            made->set_font(font);
            made->set_small_font(small_font);
            made->set_slot_distance(distance);
            // A plain pointer that owns nothing. It follows the newest panel and is valid as long
            // as that panel lives.
            word_list = made.get();
            return made;
        });
        // Finding nothing makes the cheat take the name's own object. The former finder is kept
        // for TearDown().
        previous_finder_ = Control::set_hint_object_finder([](logic::BaseScene&, const std::string&) { return nullptr; });
        previous_keys_ = kv::KelvaneGameScreen::InputHandler::key_held();
        // key_held() gives access to the stored function itself, so assigning replaces it. Ctrl
        // then follows the ctrl member and other keys count as released.
        kv::KelvaneGameScreen::InputHandler::key_held() = [this](int key) { return key == platform::VK_CONTROL && ctrl; };
        session.dispatcher().add_listener(actions::want_hint, [this](const logic::BaseAction& action) {
            const auto& record = static_cast<const logic::ObjectAction&>(action);
            hints.push_back(kv::item_name(dynamic_cast<const logic::BaseSceneObject&>(*record.object)));
        });
    }
    void TearDown() override
    {
        // The replaced functions go back before the scene is torn down; the key query captures
        // this object and must not outlive it.
        kv::KelvaneGameScreen::InputHandler::key_held() = std::move(previous_keys_);
        Control::set_hint_object_finder(std::move(previous_finder_));
        EngineTaskScene::TearDown();
    }

    // The list shows the names in order; the panel is rebuilt.
    void show(const Lines& names)
    {
        // Adds objects just for names the scene lacks, so a test can add its own, with picture or
        // group, before calling show().
        for (const auto& name : names)
            if (!kv::find_findable_object(*scene, name))
                add(name);
        // A list already attached is used again, which lets its slots survive from one call to the
        // next. A test that wants a new panel resets the list first.
        if (!list)
            attach_list();
        // The old names are cleared, the new ones pushed in order, and the size is sent last, once
        // the names are there.
        send("clear_task_list");
        for (const auto& name : names)
            send("push_item_in_task", {{"name", name}});
        send("task_list_size", {{"size", std::to_string(names.size())}});
        // Zero time lets the change be taken in without sliding any slot, so the starting
        // positions can still be checked.
        scene->on_update(0.0f);
        word_list->rebuild_slots();
    }
    // Where the slots are now, as opposed to target_xs(), which gives where they are heading.
    std::vector<int> xs() const
    {
        std::vector<int> out;
        for (const auto& slot : word_list->slots())
            out.push_back(slot->position().x);
        return out;
    }
    std::vector<int> target_xs() const
    {
        std::vector<int> out;
        for (const auto& target : word_list->targets())
            out.push_back(target.x);
        return out;
    }
    void set_cheats(bool on)
    {
        talvo::kiln::app_config().set_value<std::string>("debug/@cheat_enabled", on ? "true" : "false");
        talvo::kiln::app_config().sync_values();
    }
    // Enough 10 ms steps for every slot to reach its target.
    void settle()
    {
        // 400 steps of 0.01 add up to 4 seconds of sliding.
        for (int step = 0; step < 400; ++step)
            word_list->update_slots(0.01f);
    }
    talvo::kiln::EventProcessResult move_to(Point2<int> at)
    {
        input.set_cursor_position(at);
        return word_list->process_event(talvo::kiln::PositionEvent(&input, {0, 0}));
    }

    int width = 200;
    int distance = 10;
    std::shared_ptr<Kiln::Font> font = std::make_shared<WideFont>(10);
    std::shared_ptr<Kiln::Font> small_font = std::make_shared<WideFont>(5);
    Control* word_list = nullptr;
    bool ctrl = false;
    Lines hints;
    talvo::kiln::Input input;

private:
    Control::HintObjectFinder previous_finder_;
    std::function<bool(int)> previous_keys_;
};

TEST_F(WordList, TheRowIsCentredAndSwitchesToTheSmallFontOnlyWhenItDoesNotFit)
{
    // Names are measured by their raw names, slots show "name!".
    struct Case {
        const char* what;
        int width;
        bool small_font;
        bool small_used;
        std::vector<int> targets;
    };
    // First row: slots of 30 and 40 plus 10 make 80, so it starts at (200 - 80) / 2 = 60 and the
    // second slot is at 100. With the small font the slots are 15 and 20, 45 in all: (59 - 45) / 2
    // gives 7, then 32. A row wider than the panel starts left of it: (60 - 80) / 2 = -10.
    const Case cases[] = {
        // "ab" + 10 + "cde" = 60 measured; slots 30 and 40 wide.
        {"fits", 200, true, false, {60, 100}},
        {"exactly the width keeps the font", 60, true, false, {-10, 30}},
        {"one pixel over takes the small font", 59, true, true, {7, 32}},
        {"over without a small font: wider than the panel", 59, false, false, {-10, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        width = c.width;
        small_font = c.small_font ? std::make_shared<WideFont>(5) : nullptr;
        show({"ab", "cde"});
        ASSERT_EQ(word_list->slot_count(), 2u);
        EXPECT_EQ(target_xs(), c.targets);
        // In the last case small_font is null; the second condition keeps a missing font from
        // counting as used.
        EXPECT_EQ(word_list->slot(0)->font() == small_font && small_font, c.small_used);
        EXPECT_EQ(word_list->slot_size(1).height, 30) << "as high as the panel";
        // The first new slot starts at the panel's width and the next follows after its width and
        // the distance: 200 and 240 in the first case.
        EXPECT_EQ(xs(), (std::vector<int>{c.width, c.width + word_list->slot_size(0).width + 10}))
            << "new names queue past the edge";
        // Without a list, the next show() attaches a new one, and its maker reads the next case's
        // width and fonts.
        scene->remove_object(list.get());
        list.reset();
    }
}

TEST_F(WordList, KeptNamesKeepTheirSlotsAndNewOnesSlideInFromTheRightEdge)
{
    show({"ab", "cde"});
    const auto first = word_list->slot(0);
    settle();
    EXPECT_EQ(xs(), target_xs());

    show({"ab", "cde", "f", "gh"});
    EXPECT_EQ(word_list->slot(0), first) << "a kept name keeps its slot";
    // 30 + 10 + 40 + 10 + 20 + 10 + 30 = 150: start 25.
    EXPECT_EQ(target_xs(), (std::vector<int>{25, 65, 115, 145}));
    // "f!" is 20 wide, so with the distance of 10 the name behind it waits at 230.
    EXPECT_EQ(xs(), (std::vector<int>{60, 100, 200, 230})) << "old ones where they were, new ones queued";

    word_list->update_slots(0.0f);
    EXPECT_EQ(xs(), (std::vector<int>{60, 100, 200, 230})) << "no time, no movement";
    word_list->update_slots(0.032f); // a tenth of the way
    // The first slot has 35 to go, from 60 to 25, and moves 3.5 to 56.5. The new ones have 85 to
    // go and move 8.5, from 200 to 191.5. Positions are whole pixels, so 56 and 191 are shown.
    EXPECT_EQ(xs(), (std::vector<int>{56, 96, 191, 221}));
    // The half pixel cut from 56.5 is kept here, so the fractions of small steps are not lost.
    EXPECT_NEAR(word_list->targets()[0].carry_x, 0.5f, 1e-4f);
    settle();
    EXPECT_EQ(xs(), target_xs()) << "within a pixel they snap";
    // Snapping clears the kept fraction too, so nothing of it carries into the next slide.
    EXPECT_EQ(word_list->targets()[2].carry_x, 0.0f);

    show({});
    EXPECT_EQ(word_list->slot_count(), 0u);
    EXPECT_TRUE(word_list->targets().empty());
    // The slot pointer held by the test outlives the row, but its object no longer has a place in
    // the list.
    EXPECT_EQ(word_list->slot_index(first->object().lock().get()), Control::no_slot);
}

TEST_F(WordList, WithoutAFontThereAreNoSlots)
{
    // A null font leaves nothing to measure the names with, so the names in the list get no slots.
    font = nullptr;
    show({"ab"});
    EXPECT_EQ(word_list->slot_count(), 0u);
    word_list->refresh_title("nobody");
    EXPECT_TRUE(word_list->dirty()) << "a title nobody shows still marks the panel";
}

TEST_F(WordList, HoverColoursTheNameAndAClickAsksForAHint)
{
    show({"ab", "cde"});
    settle();
    const auto ab = word_list->slot(0);
    // No move has reached the panel yet, so the press has no name to act on.
    EXPECT_FALSE(word_list->process_event(talvo::kiln::SelectPressEvent(&input))) << "no name hovered";

    // The slot of "ab" covers x 60 to 89 once the row has settled.
    EXPECT_TRUE(move_to({65, 5}));
    EXPECT_EQ(word_list->hovered(), ab);
    EXPECT_EQ(ab->color(), word_list->active_color());

    talvo::kiln::PositionEvent handled(&input, {0, 0});
    input.set_cursor_position({0, 0});
    // The cursor is at (0, 0), off the name, but a handled move is ignored and the hover stays.
    // The text task list clears its hover in the same situation.
    handled.set_handled_by(word_list);
    EXPECT_FALSE(word_list->process_event(handled));
    EXPECT_EQ(word_list->hovered(), ab) << "a move another control took changes nothing";

    // The click goes by the hovered name, not by the cursor, which is still at (0, 0).
    EXPECT_TRUE(word_list->process_event(talvo::kiln::SelectPressEvent(&input)));
    EXPECT_EQ(hints, (Lines{"ab"}));

    EXPECT_FALSE(move_to({5, 5}));
    EXPECT_EQ(word_list->hovered(), nullptr);
    EXPECT_EQ(ab->color(), word_list->color());
}

TEST_F(WordList, TheRightClickCheatTakesTheNameOrItsGroupWithCtrl)
{
    struct Case {
        const char* what;
        bool cheats;
        bool ctrl;
        Lines taken;
    };
    // With Ctrl the listed names come first, then "xyz", which is in the scene but not in the
    // list. "other" belongs to another group and is left alone.
    const Case cases[] = {
        {"cheats off", false, false, {}},
        {"the clicked name", true, false, {"take_object:ab"}},
        {"the listed then the other names of its group",
         true,
         true,
         {"take_object:ab", "take_object:cde", "take_object:xyz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_cheats(c.cheats);
        ctrl = c.ctrl;
        for (const char* name : {"ab", "cde", "xyz", "other"}) {
            auto item = add(name);
            item->picture = std::make_shared<BigPicture>();
            // The remaining three keep the group they were made with and so form one group.
            if (std::string(name) == "other")
                item->group_name = "elsewhere";
        }
        // The objects are already in the scene, so show() finds them and adds none without a
        // picture.
        show({"ab", "cde"});
        settle();
        // Empties the record, so that what the click takes is compared by itself.
        taken();
        input.set_cursor_position({65, 5});
        // A right click on a name is reported as handled even with the cheats off.
        EXPECT_TRUE(word_list->process_event(talvo::kiln::ContextPressEvent(&input))) << "inside: handled";
        EXPECT_EQ(taken(), c.taken);
        scene->remove_object(list.get());
        list.reset();
        // Repeats until the name is no longer found, so leftovers cannot be picked in place of the
        // next case's objects.
        for (const char* name : {"ab", "cde", "xyz", "other"})
            while (auto found = kv::find_findable_object(*scene, name))
                scene->remove_object(found.get());
    }
}

TEST_F(WordList, TheCheatAsksTheEnginesPickByTypeByDefault)
{
    // An empty finder brings the engine's own lookup back in place of the one from SetUp().
    Control::set_hint_object_finder({});
    set_cheats(true);
    add("ab")->picture = std::make_shared<BigPicture>();
    show({"ab"});
    settle();
    taken();
    // A single slot of 30 is centred at (200 - 30) / 2 = 85, so this is its first pixel.
    input.set_cursor_position({85, 5});
    EXPECT_NO_THROW(word_list->process_event(talvo::kiln::ContextPressEvent(&input)));
    EXPECT_EQ(taken(), (Lines{"take_object:ab"})) << "no object of that type: the name's own object";
}

TEST_F(WordList, TheInstalledMakerBuildsTheWordList)
{
    kv::install_task_panels();
    // This object is made on its own, outside the scene, and is asked for its control directly.
    kv::NecessaryObjectsByNameSceneObject lone;
    EXPECT_NE(dynamic_cast<Control*>(lone.create_control().get()), nullptr);
}

} // namespace

} // namespace word_list_test
