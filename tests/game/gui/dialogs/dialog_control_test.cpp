// Dialog pages, the dialog control and the dialog manager over dialog
// nodes of one to four pages, with doubles of the resources, the action
// dispatcher, the sounds and a probe spot kind, driven by explicit steps.

#include <gtest/gtest.h>

#include <sstream>

#include "game/gui/dialogs/DialogManager.h"
#include "game/gui/dialogs/DialogPage.h"
#include "game/gui/dialogs/DialogPageBaloonSpot.h"
#include "game/gui/dialogs/DialogPageImageSpot.h"
#include "game/gui/dialogs/DialogPageTextSpot.h"
#include "game/gui/dialogs/DialogResources.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "studio/kiln_gui/controls/TextSpotProp.h"
#include "support/SoundDoubles.h"
#include "support/game/gui/game_gui_fixture.h"
#include "support/studio/kiln_gui/control_doubles.h"
#include "support/studio/kiln_gui/gui_probes.h"
#include "talvo/Factory.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace dialog_control_test {

using namespace gamegui;

namespace {

using talvo::kiln_game::NamedProperties;
using talvo::kiln_game::kv_engine::ActionPackets;

std::vector<std::string>& Deaths()
{
    static std::vector<std::string> log;
    return log;
}

// The kind "animation" in these tests: lives to its node's "die_on_page"
// and logs its death by path.
class ProbeSpot : public gui::DialogPageSpot {
public:
    explicit ProbeSpot(const std::string& path) : path_(path)
    {
        talvo::kiln::KilnPropertyHolder holder(path, talvo::kiln::common_property_manager_id);
        die_on_page_ = static_cast<unsigned>(holder.get_int("die_on_page", 1));
        position_ = talvo::properties::get_position(holder, "position", {0, 0});
    }
    void draw(Kiln::Graphics&) override {}
    unsigned die_on_page() override { return die_on_page_; }
    bool inside(const Point2<int>& p) override
    {
        return p.x >= position_.x && p.x < position_.x + 10 && p.y >= position_.y && p.y < position_.y + 10;
    }
    void on_die() override { Deaths().push_back(path_); }
    bool on_lb_down(const Point2<int>& p) override { return inside(p); }

private:
    std::string path_;
    unsigned die_on_page_ = 1;
    Point2<int> position_;
};

class TestResources : public gui::DialogResources {
public:
    void save(talvo::io::OStream& s) const override { s.write_string(name); }
    void load(talvo::io::IStream& s) override { s.read_string(name); }
    std::shared_ptr<Kiln::Image> image(const std::string& n, bool) override
    {
        auto found = images.find(n);
        return found == images.end() ? nullptr : found->second;
    }
    std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string&, bool) override { return nullptr; }
    std::shared_ptr<Kiln::Font> font(const std::string& n, bool) override
    {
        auto found = fonts.find(n);
        return found == fonts.end() ? nullptr : found->second;
    }
    std::map<std::string, std::shared_ptr<Kiln::Font>> fonts;
    void release(const std::string& n, bool common) override { released.push_back(n + (common ? " common" : "")); }
    std::string name = "scene";
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
    std::vector<std::string> released;
};

// Logs "execute <names> leaving=<0|1>".
class TestDispatcher : public gui::DialogPageActionDispatcher {
public:
    void save(talvo::io::OStream& s) const override { s.write_value(static_cast<std::int32_t>(runs)); }
    void load(talvo::io::IStream& s) override
    {
        std::int32_t value = 0;
        s.read_value(value);
        runs = value;
    }
    void execute(const ActionPackets& actions) override
    {
        std::string names;
        for (const auto& packet : actions)
            names += packet->name() + ",";
        log.push_back("execute " + names + " leaving=" + (leaving_page() ? "1" : "0"));
        ++runs;
    }
    std::vector<std::string> log;
    int runs = 0;
};

const talvo::PersistentClass<TestResources> resources_class("class gamegui::TestResources");
const talvo::PersistentClass<TestDispatcher> dispatcher_class("class gamegui::TestDispatcher");

// Packets named after the listed nodes.
void ReadList(const std::string& list, const std::string&, const std::string&, ActionPackets& out)
{
    out.clear();
    std::vector<std::string> names;
    talvo::kiln::split_list(names, list);
    for (const std::string& name : names)
        out.push_back(std::make_shared<NamedProperties>(name));
}

class DialogTest : public GameGuiFixture {
protected:
    void SetUp() override
    {
        GameGuiFixture::SetUp();
        Deaths().clear();
        gui::register_dialog_page_spot_kind(
            "animation", [](const gui::DialogPageSpotArgs& args) { return std::make_shared<ProbeSpot>(args.path); });
    }
    void TearDown() override
    {
        gui::register_dialog_page_spot_kind("animation", {});
        talvo::kiln::sound_testing::reset();
        resources.reset(); // memory images go before the application
        GameGuiFixture::TearDown();
    }
    std::shared_ptr<gui::DialogControl> Control(const std::string& xml, int start_page = 0)
    {
        RegisterManagers(xml);
        auto control = std::make_shared<gui::DialogControl>(nullptr, resources, dispatcher, "root/d",
                                                            talvo::kiln::common_property_manager_id, ReadList, Player(),
                                                            false, start_page);
        control->set_finished_callback([this] { ++finished; });
        return control;
    }
    gui::DialogSoundPlayer Player()
    {
        return [this](const std::string& name, bool common) {
            played.push_back(name + (common ? " common" : ""));
            return name == "missing" ? 0 : 7;
        };
    }
    static gui::DialogPage& Page(gui::DialogControl& control) { return *control.pages().front(); }

    std::shared_ptr<TestResources> resources = std::make_shared<TestResources>();
    std::shared_ptr<TestDispatcher> dispatcher = std::make_shared<TestDispatcher>();
    std::vector<std::string> played;
    int finished = 0;
};

// Pages. ---------------------------------------------------------------------------

TEST_F(DialogTest, APageCompletesByItsDurationOnlyWhenItHasOne)
{
    auto control = Control("<root><d pages_count=\"2\"><page_1 duration=\"3\"/><page_2/></d></root>");
    gui::DialogPage& first = Page(*control);
    gui::DialogPage& second = *control->pages().back();
    for (int i = 0; i < 5; ++i) {
        first.update(0.5f);
        second.update(0.5f);
    }
    EXPECT_FALSE(first.is_complete()) << "2.5 s";
    first.update(0.5f);
    EXPECT_TRUE(first.is_complete()) << "3 s";
    for (int i = 0; i < 100; ++i)
        second.update(1);
    EXPECT_FALSE(second.is_complete()) << "no duration";
}

TEST_F(DialogTest, TimedActionsFireAtTheirStartAndFadeTheSpot)
{
    auto control = Control(R"(<root><d><page_1 spots="color_1; color_2">
        <color_1 actions="show_1"><show_1 start_time="0.5" show_time="1"/></color_1>
        <color_2 actions="show_1; hide_1"><show_1/><hide_1 start_time="0.2" hide_time="0" alpha="0.25"/></color_2>
        </page_1></d></root>)");
    gui::DialogPage& page = Page(*control);
    auto one = page.spots().at("color_1");
    auto two = page.spots().at("color_2");
    EXPECT_EQ(one->alpha(), 0.0f) << "made invisible";
    page.update(0.1f);
    EXPECT_EQ(two->alpha(), 1.0f) << "start 0 fires on the first update";
    page.update(0.3f);
    EXPECT_EQ(one->alpha(), 0.0f);
    EXPECT_EQ(two->alpha(), 0.25f);
    page.update(0.1f);
    EXPECT_EQ(one->alpha(), 0.0f) << "fired at 0.5, fades from the next update";
    page.update(0.5f);
    EXPECT_FLOAT_EQ(one->alpha(), 0.5f);
    page.update(0.5f);
    EXPECT_EQ(one->alpha(), 1.0f);
}

TEST_F(DialogTest, SoundsStartAtTheirTimeAndACompletingOneEndsThePage)
{
    auto control = Control(R"(<root><d pages_count="3">
        <page_1><sounds sounds="voice; missing"><voice start_time="0.25" page_complete_on_play_over="true" common="true"/>
          <missing/></sounds></page_1>
        <page_2><sounds sounds="early"><early start_time="-1" page_complete_on_play_over="true"/></sounds></page_2>
        <page_3/></d></root>)");
    gui::DialogPage& page = Page(*control);
    page.update(0.1f);
    EXPECT_EQ(played, (std::vector<std::string>{"missing"}));
    ASSERT_EQ(page.sounds().size(), 1u) << "a sound that does not start is dropped";
    page.update(0.2f);
    EXPECT_EQ(played.back(), "voice common");
    EXPECT_FALSE(page.is_complete());
    page.update(0.1f); // no sound system: the sound is over
    EXPECT_TRUE(page.is_complete());

    gui::DialogPage& second = **std::next(control->pages().begin());
    second.update(0.1f);
    EXPECT_TRUE(second.is_complete()) << "a negative start is never played, yet completes the page";
    EXPECT_EQ(played.size(), 2u);
}

TEST_F(DialogTest, SpotsLiveOnLaterPagesUnderCarriedNamesAndDieOnce)
{
    auto control = Control(R"(<root><d pages_count="4" deny_skip="0">
        <page_1 spots="animation_1; animation_2; animation_3" duration="1">
          <animation_1 die_on_page="3"><page_3_actions actions="hide_1"><hide_1 alpha="0.25"/></page_3_actions></animation_1>
          <animation_2 die_on_page="1"/>
          <animation_3 die_on_page="0"/>
        </page_1>
        <page_2 duration="1"/><page_3 duration="1"/><page_4 duration="1"/></d></root>)");
    auto first = Page(*control).spots().at("animation_1");
    control->update(1);
    control->update(0.5f);
    EXPECT_EQ(Deaths(), (std::vector<std::string>{"root/d/page_1/animation_2"}));
    EXPECT_EQ(Page(*control).spots().count("page_1_animation_1"), 1u);
    EXPECT_EQ(Page(*control).spots().count("page_1_animation_3"), 1u);
    control->update(0.5f);
    control->update(0.5f);
    EXPECT_EQ(Page(*control).path(), "root/d/page_3");
    EXPECT_EQ(Page(*control).spots().at("page_1_animation_1"), first) << "the name stays on page 3";
    EXPECT_EQ(first->alpha(), 0.25f) << "actions of page 3 under the spot's own node on page 1";
    control->update(0.5f);
    control->update(0.5f);
    EXPECT_EQ(Deaths().back(), "root/d/page_1/animation_1") << "dies when page 3 ends";
    EXPECT_EQ(Deaths().size(), 2u);
    control->update(0.5f);
    control->update(0.5f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Deaths().back(), "root/d/page_1/animation_3") << "die_on_page 0 lives to the end";
}

TEST_F(DialogTest, InputGoesToTheVisibleSpotOfTheLowestDeepLevelFirst)
{
    auto control = Control(R"(<root><d><page_1 spots="animation_1; animation_2"/></d></root>)");
    gui::DialogPage& page = Page(*control);
    auto high = page.spots().at("animation_1");
    auto low = page.spots().at("animation_2");
    high->set_deep_level(5);
    low->set_deep_level(1);
    EXPECT_EQ(page.spot_at({3, 3}), nullptr) << "both at alpha 0";
    high->set_alpha(1);
    low->set_alpha(1);
    EXPECT_EQ(page.spot_at({3, 3}), low);
    low->set_alpha(0);
    EXPECT_EQ(page.spot_at({3, 3}), high) << "an invisible spot is passed over";
    EXPECT_TRUE(page.on_lb_down({50, 50})) << "a press always answers true";
}

TEST_F(DialogTest, EditingTheSpotsListKeepsRemovesAndMakesSpots)
{
    auto control = Control(R"(<root><d><page_1 spots="animation_1; animation_2"/></d></root>)");
    gui::DialogPage& page = Page(*control);
    auto kept = page.spots().at("animation_1");
    auto dropped = page.spots().at("animation_2");
    kept->set_alpha(1);
    talvo::kiln::common_property_manager()->find("root/d/page_1")->property("spots")->set_value("animation_1; animation_4");
    EXPECT_EQ(page.spots().at("animation_1"), kept);
    EXPECT_EQ(kept->alpha(), 1.0f);
    EXPECT_TRUE(dropped->is_removed());
    EXPECT_TRUE(Deaths().empty()) << "no death for a removed name";
    EXPECT_EQ(page.spots().at("animation_4")->alpha(), 0.0f);
}

// The control. ---------------------------------------------------------------------

TEST_F(DialogTest, PressesSkipOnlyOnceTheDenyTimeHasRunOut)
{
    auto control = Control(R"(<root><d pages_count="2"><page_1/><page_2/></d></root>)");
    control->update(0.3f);
    EXPECT_FALSE(control->try_skip());
    control->update(0.3f);
    EXPECT_TRUE(control->try_skip());
    EXPECT_EQ(control->current_page_index(), 1);
}

TEST_F(DialogTest, ANegativeDenyTimeCountsAsNoneAndAPagelessDialogEndsAtOnce)
{
    auto control = Control(R"(<root><d pages_count="2" deny_skip="-1"><page_1/><page_2/></d></root>)");
    EXPECT_EQ(control->deny_skip(), 0.0f);
    EXPECT_TRUE(control->try_skip());

    auto empty = Control(R"(<root><d pages_count="0"/></root>)");
    EXPECT_TRUE(empty->pages().empty());
    empty->update(0.1f);
    EXPECT_EQ(finished, 1) << "would otherwise hold the scene's input for good";
    empty->update(0.1f);
    EXPECT_EQ(finished, 1);

    auto started_late = Control(R"(<root><d pages_count="2"/></root>)", 3);
    gui::DialogControl& no_callback = *started_late;
    no_callback.set_finished_callback({});
    no_callback.update(0.1f); // an empty callback is not called
    EXPECT_TRUE(no_callback.finished());
}

TEST_F(DialogTest, ARightPressLeavesPagesUpToOneThatCannotBeSkipped)
{
    auto control = Control(R"(<root><d pages_count="4" deny_skip="0">
        <page_1/><page_2/><page_3 can_skip="false"/><page_4/></d></root>)");
    EXPECT_FALSE(control->skip_all());
    EXPECT_EQ(Page(*control).path(), "root/d/page_3");
    EXPECT_EQ(finished, 0);
    auto all = Control(R"(<root><d pages_count="4" deny_skip="0"/></root>)");
    EXPECT_TRUE(all->skip_all());
    EXPECT_EQ(finished, 1);
}

TEST_F(DialogTest, LeavingAPageRunsItsActionsBeforeDeathsAndTheEnd)
{
    auto control = Control(R"(<root><d deny_skip="0"><page_1 spots="animation_1">
        <actions actions="give_1; say_2"/></page_1></d></root>)");
    control->set_finished_callback([this] {
        ++finished;
        dispatcher->log.push_back("finished deaths=" + std::to_string(Deaths().size()));
    });
    control->next_page();
    EXPECT_EQ(dispatcher->log, (std::vector<std::string>{"execute give_1,say_2, leaving=1", "finished deaths=1"}));
    EXPECT_FALSE(dispatcher->leaving_page());
    EXPECT_EQ(control->pages().size(), 1u) << "the last page stays until the control goes";
}

TEST_F(DialogTest, APageWithoutDurationSkipOrCompletingSoundCanNeverEnd)
{
    auto control = Control(R"(<root><d pages_count="4">
        <page_1 can_skip="false"/>
        <page_2 can_skip="false" duration="2"/>
        <page_3/>
        <page_4 can_skip="false"><sounds sounds="s"><s page_complete_on_play_over="true"/></sounds></page_4>
        </d></root>)");
    std::vector<bool> ends;
    for (const auto& page : control->pages())
        ends.push_back(page->can_end());
    EXPECT_EQ(ends, (std::vector<bool>{false, true, true, true}));
}

TEST_F(DialogTest, PagesAreCappedAndALaterStartShowsTheRest)
{
    EXPECT_EQ(Control(R"(<root><d pages_count="30"/></root>)")->pages().size(), 25u);
    auto late = Control(R"(<root><d pages_count="6"/></root>)", 3);
    EXPECT_EQ(late->pages().size(), 3u);
    EXPECT_EQ(Page(*late).path(), "root/d/page_4");
}

struct TransparencyCase {
    const char* page;
    const char* dialog;
    bool over_spot;
    bool taken;
};

TEST_F(DialogTest, InputTransparencyDecidesWhichCursorEventsTheDialogTakes)
{
    const TransparencyCase cases[] = {
        {"non_transparent", "true", false, true}, {"unset", "false", false, true},
        {"unset", "true", false, false},          {"unset", "true", true, true},
        {"transparent", "false", false, false},   {"transparent", "false", true, true},
        {"Transparent", "false", false, true},
    };
    for (const TransparencyCase& c : cases) {
        auto control = Control(std::string("<root><d input_transparancy=\"") + c.dialog +
                               "\" non_transparent_spots=\"true\"><page_1 input_transparancy=\"" + c.page +
                               "\" spots=\"animation_1\"><animation_1 position=\"100; 100\"/></page_1></d></root>");
        Page(*control).spots().at("animation_1")->set_alpha(1);
        talvo::kiln::Input input;
        input.set_cursor_position(c.over_spot ? Point2<int>{105, 105} : Point2<int>{300, 300});
        const bool taken = control->process_event(talvo::kiln::PositionEvent(&input, {1, 1})).get();
        EXPECT_EQ(taken, c.taken) << c.page << " " << c.dialog << " " << c.over_spot;
    }
}

// The manager. ---------------------------------------------------------------------

class DialogManagerTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        statistics().set_enabled(true);
        statistics().set_service_url("http://127.0.0.1:9/ws/ws.php");
    }
    void TearDown() override
    {
        statistics().set_enabled(false);
        DialogTest::TearDown();
    }
    static talvo::kiln::WebStatistics& statistics() { return talvo::kiln::WebStatistics::instance(); }
    // The dialog events queued since the last call.
    std::vector<std::string> Events()
    {
        std::vector<std::string> out;
        std::size_t index = 0;
        for (const std::string& line : statistics().queue())
            if (index++ >= seen && line.find("dialog&base=") != std::string::npos)
                out.push_back(line.substr(line.find("dialog&base=")));
        seen = index;
        return out;
    }
    std::unique_ptr<gui::DialogManager> Manager()
    {
        auto manager = std::make_unique<gui::DialogManager>([this] { ++started; }, ReadList, Player(), false);
        Events();
        return manager;
    }
    std::size_t seen = 0;
    int started = 0;
};

const char* const two_dialogs = R"(<root>
    <a pages_count="3" deny_skip="0"><page_1 duration="1"/><page_2 duration="1"/><page_3 duration="1"/></a>
    <b deny_skip="0"><page_1 duration="1" spots="text; image; baloon"><text/><image/></page_1></b></root>)";

TEST_F(DialogManagerTest, DialogsShowOneAfterAnotherWithEventsOnlyWithoutChanges)
{
    RegisterManagers(two_dialogs);
    gui::register_dialog_page_spot_kind(
        "baloon", [](const gui::DialogPageSpotArgs& args) { return std::make_shared<ProbeSpot>(args.path); });
    auto manager = Manager();
    const std::string id = talvo::kiln::common_property_manager_id;
    manager->push_dialog(resources, dispatcher, "root/a", id, nullptr);
    gui::DialogManager::SpotChanges changes;
    changes.set_image("image", "portrait");
    manager->push_dialog(resources, nullptr, "root/b", id, &changes);
    EXPECT_EQ(Events(), (std::vector<std::string>{"dialog&base=root/a&action=begin"}));
    manager->update(0.5f);
    ASSERT_NE(manager->current_control(), nullptr);
    EXPECT_EQ(manager->current_control()->path(), "root/a");
    EXPECT_EQ(started, 1);
    for (int i = 0; i < 6; ++i)
        manager->update(0.5f);
    EXPECT_EQ(manager->current_control()->path(), "root/a");
    manager->update(0.5f);
    EXPECT_EQ(manager->current_control()->path(), "root/b") << "the next starts in the step the first ends";
    EXPECT_EQ(Events(), (std::vector<std::string>{"dialog&base=root/a&action=end"}));
    auto& page = *manager->current_control()->pages().front();
    EXPECT_EQ(dynamic_cast<gui::DialogPageImageSpot&>(*page.spots().at("image")).image_name(), "portrait");
    for (int i = 0; i < 4; ++i)
        manager->update(0.5f);
    EXPECT_EQ(manager->current_control(), nullptr);
    EXPECT_TRUE(Events().empty()) << "a dialog with changes sends no events";
    gui::register_dialog_page_spot_kind("baloon", {});
}

TEST_F(DialogManagerTest, ATextHintGivesItsKeyToTheTextSpotOnEveryPage)
{
    RegisterManagers(R"(<root><h pages_count="2"><page_1 spots="text"/><page_2 spots="text; image"/></h></root>)");
    auto manager = Manager();
    manager->push_dialog_with_texts(resources, "root/h", talvo::kiln::common_property_manager_id, "root/hints/@a");
    manager->update(0.1f);
    for (const auto& page : manager->current_control()->pages())
        EXPECT_EQ(dynamic_cast<gui::DialogPageTextSpot&>(*page->spots().at("text")).text_key(), "root/hints/@a");
    EXPECT_EQ(manager->current()->dispatcher, nullptr);
}

std::string Save(gui::DialogManager& manager)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    gui::write_dialog_manager(s, manager);
    EXPECT_TRUE(s.good());
    return buffer.str();
}

bool Load(gui::DialogManager& manager, const std::string& bytes)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&buffer, nullptr);
    gui::read_dialog_manager(s, manager);
    return bool(s);
}

std::string U32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Str(const std::string& text) { return U32(static_cast<std::uint32_t>(text.size())) + text; }

TEST_F(DialogManagerTest, ASaveWhileALaterPageShowsResumesThatPageFirstAfterLoading)
{
    RegisterManagers(two_dialogs);
    auto manager = Manager();
    const std::string id = talvo::kiln::common_property_manager_id;
    manager->push_dialog(resources, dispatcher, "root/a", id, nullptr);
    manager->push_dialog(resources, dispatcher, "root/a", id, nullptr);
    manager->push_dialog(resources, nullptr, "root/b", id, nullptr);
    manager->update(0.5f);
    for (int i = 0; i < 3; ++i)
        manager->update(1); // a completed page is left at the next step
    ASSERT_EQ(manager->current_control()->current_page_index(), 2);
    Events();
    const std::string bytes = Save(*manager);

    auto loaded = Manager();
    ASSERT_TRUE(Load(*loaded, bytes));
    ASSERT_EQ(loaded->queue().size(), 3u);
    EXPECT_EQ(loaded->queue()[0].start_page, 2);
    EXPECT_EQ(loaded->queue()[1].start_page, 0);
    EXPECT_EQ(loaded->queue()[2].base, "root/b");
    EXPECT_EQ(loaded->queue()[0].resources, loaded->queue()[1].resources) << "one object, shared again";
    EXPECT_EQ(loaded->queue()[2].dispatcher, nullptr);
    loaded->update(0.1f);
    EXPECT_EQ(loaded->current_control()->pages().front()->path(), "root/a/page_3");
    EXPECT_TRUE(Events().empty()) << "no begin events again";
    EXPECT_EQ(Save(*loaded).size(), bytes.size() - 0) << "the loaded state saves to the same length";
}

TEST_F(DialogManagerTest, RecordsOfBothVersionsAndTheLongCountAreRead)
{
    // The version-0 record: empty pointers, base, id, a dropped string, page.
    const std::string null_ref = [] {
        std::stringbuf buffer(std::ios::out | std::ios::binary);
        talvo::io::OStream s(&buffer, nullptr);
        talvo::io::write_shared_ref(s, std::shared_ptr<TestResources>());
        return buffer.str();
    }();
    const std::string v0 = U32(0) + null_ref + null_ref + Str("root/a") + Str("m") + Str("old changes") + U32(1);
    const std::string bytes = U32(0) + U32(0xFFFFFFFE) + U32(1) + v0 + std::string(1, '\0');
    auto manager = Manager();
    ASSERT_TRUE(Load(*manager, bytes));
    ASSERT_EQ(manager->queue().size(), 1u);
    EXPECT_EQ(manager->queue()[0].base, "root/a");
    EXPECT_TRUE(manager->queue()[0].changes.empty());
    EXPECT_EQ(manager->queue()[0].start_page, 1);
    EXPECT_TRUE(manager->finished());

    // The version-1 record as written.
    gui::DialogManager::PushedDialog record;
    record.base = "root/b";
    record.property_manager_id = "m";
    record.changes.set_text("text", "k");
    record.start_page = 2;
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    gui::write_pushed_dialog(s, record);
    const std::string expected = U32(1) + null_ref + null_ref + Str("root/b") + Str("m") + U32(0) + U32(0) + U32(1) +
                                 Str("text") + Str("k") + U32(0) + U32(2);
    EXPECT_EQ(buffer.str(), expected);
}

TEST_F(DialogManagerTest, ADamagedSaveFailsTheStreamWithoutACrash)
{
    const std::string bytes = U32(0) + U32(5) + U32(1);
    auto manager = Manager();
    EXPECT_FALSE(Load(*manager, bytes));
    EXPECT_TRUE(manager->queue().empty());
}

// Spots on the software device. ----------------------------------------------------

TEST_F(DialogTest, AnImageSpotIsAlignedInItsAreaAndHitOnItsPixels)
{
    resources->images["pic"] = Solid(50, 20, 0xFFFF0000);
    auto control = Control(R"(<root><d><page_1 spots="image_1; image_2">
        <image_1 image="pic" position="100; 10" dimensions="200; 40" h_align="right" v_align="center"/>
        <image_2 image="pic" position="0; 0" dimensions="60; 60" fit_in_rect="true" unload_resource_on_die="true"/>
        </page_1></d></root>)");
    auto& one = dynamic_cast<gui::DialogPageImageSpot&>(*Page(*control).spots().at("image_1"));
    auto& two = dynamic_cast<gui::DialogPageImageSpot&>(*Page(*control).spots().at("image_2"));
    ASSERT_NE(one.image(), nullptr);
    EXPECT_EQ(one.draw_position(), (Point2<int>{250, 20}));
    EXPECT_TRUE(one.inside({260, 25}));
    EXPECT_FALSE(one.inside({110, 25}));
    ASSERT_NE(two.image(), nullptr);
    EXPECT_EQ(two.image()->GetWidth(), 60);
    EXPECT_EQ(two.image()->GetHeight(), 60);
    EXPECT_FALSE(two.inside({30, 5})) << "fitted to 60 x 24, centred";
    EXPECT_TRUE(two.inside({30, 30}));
    one.set_alpha(1);
    auto picture = guitest::BlankImage(400, 100);
    Kiln::ImageGraphics g(picture.get());
    one.draw(g);
    EXPECT_NE(guitest::PixelAt(*picture, 260, 25), 0u);
    EXPECT_EQ(guitest::PixelAt(*picture, 240, 25), 0u);
    control->next_page();
    EXPECT_EQ(resources->released, (std::vector<std::string>{"pic"}));
}

TEST_F(DialogTest, ATextSpotCentresItsTextInItsPictureAndIsHitOnItsPixels)
{
    auto font = std::make_shared<guitest::RecordingFont>(10, 13, 0, 10);
    font->fillWhenDrawn = true;
    resources->fonts["f"] = font;
    RegisterManagers(R"(<root><d><page_1 spots="text"><text text_key="abcdefghijkl" position="10; 20"
        dimensions="300; 100"/></page_1></d></root>)",
                     R"(<root><d><page_1><text font="f" color="255; 0; 0"/></page_1></d></root>)");
    auto control = std::make_shared<gui::DialogControl>(
        nullptr, resources, dispatcher, "root/d", talvo::kiln::common_property_manager_id, ReadList, Player(), false, 0);
    auto& text = dynamic_cast<gui::DialogPageTextSpot&>(*Page(*control).spots().at("text"));
    auto picture = text.render();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 300);
    EXPECT_EQ(picture->GetHeight(), 100);
    // 120 pixels of text: from 90 to 210, opaque red (three numbers).
    EXPECT_EQ(guitest::PixelAt(*picture, 89, 50), 0u);
    EXPECT_EQ(guitest::PixelAt(*picture, 90, 50), 0xFFFF0000u);
    EXPECT_EQ(guitest::PixelAt(*picture, 209, 50), 0xFFFF0000u);
    EXPECT_EQ(guitest::PixelAt(*picture, 210, 50), 0u);
    EXPECT_TRUE(text.inside({10 + 150, 20 + 50}));
    EXPECT_FALSE(text.inside({10 + 50, 20 + 50})) << "beside the text";
    text.set_text_key("ab");
    EXPECT_EQ(text.picture(), nullptr) << "a new key drops the picture";
    EXPECT_FALSE(text.inside({10 + 100, 20 + 50}));
    EXPECT_TRUE(text.inside({10 + 150, 20 + 50}));
}

TEST_F(DialogTest, ADesignModeTextSpotDrawsItsEditorsTextAndSitsTheEditorOnIt)
{
    auto font = std::make_shared<guitest::RecordingFont>(10, 13, 0, 10);
    font->fillWhenDrawn = true;
    resources->fonts["f"] = font;
    RegisterManagers(R"(<root><d><page_1 spots="text"><text text_key="root/hello" position="10; 20"
        dimensions="300; 100"/></page_1></d></root>)",
                     R"(<root><d><page_1><text font="f"/></page_1></d></root>)");
    MakeTexts("<root><hello>Hello</hello><bye>Bye</bye></root>");
    auto control = std::make_shared<gui::DialogControl>(
        nullptr, resources, dispatcher, "root/d", talvo::kiln::common_property_manager_id, ReadList, Player(), true, 0);
    auto& text = dynamic_cast<gui::DialogPageTextSpot&>(*Page(*control).spots().at("text"));
    ASSERT_NE(text.text_editor(), nullptr);
    EXPECT_EQ(text.text_editor()->spot()->text(), L"Hello");
    // The editor's own node is never written to the language file.
    EXPECT_TRUE(talvo::kiln::lang_property_manager()->find("for_remove/root/d/page_1/text/text_fake")->is_changed());

    auto target = guitest::BlankImage(400, 200);
    Kiln::ImageGraphics graphics(target.get());
    text.set_alpha(1);
    text.draw(graphics);
    ASSERT_NE(text.picture(), nullptr);
    // Five letters, 50 pixels, centred in 300.
    EXPECT_EQ(guitest::PixelAt(*text.picture(), 124, 50), 0u);
    EXPECT_NE(guitest::PixelAt(*text.picture(), 125, 50), 0u);
    EXPECT_EQ(guitest::PixelAt(*text.picture(), 175, 50), 0u);
    const talvo::kiln::SpotRect& editor = text.text_editor()->spot()->rect();
    EXPECT_EQ(editor.left, 10);
    EXPECT_EQ(editor.top, 20);
    EXPECT_EQ(editor.right, 310);
    EXPECT_EQ(editor.bottom, 120);

    // Typing in the editor drops the picture; the next one shows the new text.
    text.text_editor()->spot()->set_text(L"Hi");
    EXPECT_EQ(text.picture(), nullptr);
    auto picture = text.render();
    EXPECT_EQ(guitest::PixelAt(*picture, 139, 50), 0u);
    EXPECT_NE(guitest::PixelAt(*picture, 140, 50), 0u);
    // A new key reaches the editor.
    text.set_text_key("root/bye");
    EXPECT_EQ(text.text_editor()->spot()->text(), L"Bye");

    auto played = std::make_shared<gui::DialogControl>(
        nullptr, resources, dispatcher, "root/d", talvo::kiln::common_property_manager_id, ReadList, Player(), false, 0);
    EXPECT_EQ(dynamic_cast<gui::DialogPageTextSpot&>(*Page(*played).spots().at("text")).text_editor(), nullptr)
        << "no editor outside design mode";
}

TEST_F(DialogTest, InDesignModeASoundNamedAfterABalloonPlaysTheBalloonsTextKey)
{
    gui::register_dialog_page_spot_kind("baloon", [](const gui::DialogPageSpotArgs& args) {
        return std::make_shared<gui::DialogPageBaloonSpot>(args.resources, args.control, args.path, args.property_manager_id,
                                                           args.design_mode);
    });
    const std::string xml = R"(<root><d><page_1 spots="baloon; baloon_2; animation_1">
        <baloon text_key="@root/voices/root/hello"/><baloon_2 text_key="root/bye"/><animation_1/>
        <sounds sounds="baloon; baloon_2; animation_1; other"><baloon/><baloon_2 res_id="own"/><animation_1/><other/>
        </sounds></page_1></d></root>)";
    struct Case {
        bool design_mode;
        std::vector<std::string> res_ids;
    };
    const Case cases[] = {
        {true, {"voices/hello", "own", "animation_1", "other"}},
        {false, {"baloon", "own", "animation_1", "other"}},
    };
    for (const Case& c : cases) {
        RegisterManagers(xml);
        auto control = std::make_shared<gui::DialogControl>(nullptr, resources, dispatcher, "root/d",
                                                            talvo::kiln::common_property_manager_id, ReadList, Player(),
                                                            c.design_mode, 0);
        std::vector<std::string> res_ids;
        for (const auto& sound : Page(*control).sounds())
            res_ids.push_back(sound.res_id);
        EXPECT_EQ(res_ids, c.res_ids) << "design mode " << c.design_mode;
    }
    gui::register_dialog_page_spot_kind("baloon", {});
}

TEST_F(DialogTest, RebuildingTheSoundsInDesignModeStopsThoseThatStopWithThePage)
{
    talvo::kiln::sound_testing::reset();
    app->mSoundManager = std::make_unique<sounddouble::SoundManager>();
    Write("data/loop.wav", "x");
    gui::DialogSoundPlayer player = [](const std::string& name, bool) {
        return talvo::kiln::play_sound_by_name("data/" + name, true, false);
    };
    const std::string xml = R"(<root><d><page_1><sounds sounds="loop; kept">
        <loop/><kept res_id="loop" stop_on_page_complete="false"/></sounds></page_1></d></root>)";
    for (const bool design_mode : {true, false}) {
        RegisterManagers(xml);
        auto control =
            std::make_shared<gui::DialogControl>(nullptr, resources, dispatcher, "root/d",
                                                 talvo::kiln::common_property_manager_id, ReadList, player, design_mode, 0);
        gui::DialogPage& page = Page(*control);
        page.update(0.1f);
        ASSERT_EQ(page.sounds().size(), 2u);
        const std::int32_t owned = page.sounds()[0].handle;
        const std::int32_t kept = page.sounds()[1].handle;
        ASSERT_TRUE(talvo::kiln::is_sound_playing(owned));
        ASSERT_TRUE(talvo::kiln::is_sound_playing(kept));

        talvo::kiln::common_property_manager()->find("root/d/page_1/sounds")->property("sounds")->set_value("kept");
        EXPECT_EQ(talvo::kiln::is_sound_playing(owned), !design_mode) << "design mode " << design_mode;
        EXPECT_TRUE(talvo::kiln::is_sound_playing(kept)) << "design mode " << design_mode;
        ASSERT_EQ(page.sounds().size(), 1u);
        EXPECT_EQ(page.sounds()[0].handle, 0) << "the rebuilt list starts again";
        talvo::kiln::stop_sound(owned);
        talvo::kiln::stop_sound(kept);
    }
}

} // namespace
} // namespace dialog_control_test
