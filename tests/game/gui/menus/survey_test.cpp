// Survey mode: the link file read as outside input and opened beside the
// program, the queue of survey pictures and animations, and the survey
// screen that replaces every screen and ends by itself or on a click.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/gui/menus/SurveyScreen.h"
#include "game/logic/SurveyMode.h"
#include "platform/posix/shell.h"
#include "support/core_fixture.h"
#include "support/game/gui/game_gui_fixture.h"

namespace survey_test {

namespace {

using namespace gamegui;

TEST(SurveyLink, AcceptsOnlyHttpAndHttpsLinks)
{
    const struct {
        const char* text;
        std::optional<std::string> link;
    } cases[] = {
        {"[InternetShortcut]\r\nURL=https://example.org/survey?a=1\r\n", "https://example.org/survey?a=1"},
        {"URL=http://example.org/", "http://example.org/"},
        {"  URL=HTTPS://Example.org  \n", "HTTPS://Example.org"},
        {"[InternetShortcut]\nIconFile=x\nURL=http://a\nURL=file:///bin/sh", "http://a"},
        {"URL=file:///usr/bin/xterm", std::nullopt},
        {"URL=/usr/bin/xterm", std::nullopt},
        {"URL=-e http://a", std::nullopt},
        {"URL=http://a b", std::nullopt},
        {"URL=http://", std::nullopt},
        {"URL=http:///etc/passwd", std::nullopt},
        {"URL=javascript:alert(1)", std::nullopt},
        {"url=http://a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gui::parse_survey_link(c.text), c.link) << c.text;
    EXPECT_EQ(gui::parse_survey_link(std::string_view("URL=http://a\x01z", 14)), std::nullopt);
    EXPECT_EQ(gui::parse_survey_link(std::string_view("URL=http://a\0b", 14)), std::nullopt) << "a NUL inside";
}

// Swaps the shell's open call for a recorder, so a test can see which links would be opened
// without starting anything. The recorder reports success each time, so a false from
// open_survey_url() cannot come from it.
class SurveyLinkFile : public core_test::LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        previous_ = platform::set_shell_open_hook([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so the former one has to be back before the fixture is
        // destroyed.
        platform::set_shell_open_hook(previous_);
        LogFixture::TearDown();
    }
    std::vector<std::string> opened;

private:
    platform::shell_open_hook previous_;
};

TEST_F(SurveyLinkFile, OpensTheLinkOfTheFileBesideTheProgramOnly)
{
    EXPECT_EQ(gui::survey_link_path(), folder / "survey.url");
    EXPECT_FALSE(gui::open_survey_url()) << "no file";
    core_test::write_file(folder / "survey.url", "URL=file:///bin/sh\n");
    EXPECT_FALSE(gui::open_survey_url());
    // Shows that the refused link never got as far as the shell hook.
    EXPECT_TRUE(opened.empty());
    core_test::write_file(folder / "survey.url", "[InternetShortcut]\r\nURL=https://example.org/s\r\n");
    EXPECT_TRUE(gui::open_survey_url());
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/s"});
}

// A renderable that removes itself after a number of updates.
class CountedRenderable : public talvo::kiln_game::BaseRenderable {
public:
    // The log is kept by reference and must outlive the renderable; in these tests it is a member
    // of the fixture.
    CountedRenderable(std::string name, int updates, std::vector<std::string>& log)
        : name_(std::move(name)), left_(updates), log_(log)
    {
    }
    void update(float) override
    {
        log_.push_back(name_);
        // The count drops before the test, so 2 logs two updates and removes itself in the second,
        // and 0 behaves like 1.
        if (--left_ <= 0)
            remove();
    }
    void draw(Kiln::Graphics&) override {}

private:
    std::string name_;
    int left_;
    std::vector<std::string>& log_;
};

class SurveyScreenTest : public GameGuiFixture {
protected:
    void SetUp() override
    {
        GameGuiFixture::SetUp();
        previous_ = gui::set_survey_renderable_maker(
            [this](const std::string& name) -> std::shared_ptr<talvo::kiln_game::BaseRenderable> {
                // Names are noted before the lookup, so the list also shows the ones that yielded
                // nothing. The lookup reads resources at the time of the call, which lets a test
                // fill it after SetUp.
                asked.push_back(name);
                for (const auto& [known, updates] : resources)
                    if (known == name)
                        return std::make_shared<CountedRenderable>(name, updates, updated);
                return nullptr;
            });
        gui::set_survey_mode(true);
        Session().dispatcher().add_listener(actions::survey_screen_pushing, [this](const logic::BaseAction&) { ++pushing; });
    }
    void TearDown() override
    {
        // The held screen may carry renderables that write into the fixture's updated list, so it
        // is let go while that list still exists.
        gui::release_survey_screen();
        gui::set_survey_mode(false);
        gui::set_survey_renderable_maker(previous_);
        GameGuiFixture::TearDown();
    }

    std::vector<std::pair<std::string, int>> resources;
    std::vector<std::string> asked;
    std::vector<std::string> updated;
    int pushing = 0;

private:
    gui::SurveyRenderableMaker previous_;
};

TEST_F(SurveyScreenTest, PlaysTheNumberedAnimationsUpToTheFirstGapThenEmptiesTheStack)
{
    // There is no survey_3, so survey_4 must stay unasked although it exists.
    resources = {{"survey/survey.a3d", 2}, {"survey/survey_2.a3d", 1}, {"survey/survey_4.a3d", 1}};
    games->push(std::make_shared<talvo::kiln::BasicScreen>());
    games->calculate();
    ASSERT_TRUE(gui::push_survey_screen(*games));
    // Two plain names are tried before the numbered files. The first null among the numbered ones
    // ends the search, which is why survey_3 is the last name asked.
    EXPECT_EQ(asked, (std::vector<std::string>{"survey", "survey/survey", "survey/survey.a3d", "survey/survey_2.a3d",
                                               "survey/survey_3.a3d"}));
    EXPECT_EQ(pushing, 1);
    EXPECT_FALSE(gui::push_survey_screen(*games)) << "once per run";
    // The stack is looked at after a calculate; by then the BasicScreen pushed earlier must be
    // gone.
    games->calculate();
    EXPECT_EQ(games->top(), gui::held_survey_screen()) << "alone on the stack";
    // The bound keeps a screen that never ends from hanging the test; it leaves room beyond the
    // three updates expected.
    for (int i = 0; i < 6 && games->top(); ++i)
        games->calculate();
    // The animations play one after the other: two updates of the first, then one of the second.
    // Played together, their names would be interleaved.
    EXPECT_EQ(updated, (std::vector<std::string>{"survey/survey.a3d", "survey/survey.a3d", "survey/survey_2.a3d"}));
    EXPECT_EQ(games->top(), nullptr);
}

TEST_F(SurveyScreenTest, NothingHappensWithoutSurveyModeOrResources)
{
    // Here a picture exists and the mode is off; further down the mode is on and nothing can be
    // made. Either one alone must stop the push, with no screen held and no action sent.
    gui::set_survey_mode(false);
    resources = {{"survey", 1}};
    EXPECT_FALSE(gui::push_survey_screen(*games));
    gui::set_survey_mode(true);
    resources.clear();
    EXPECT_FALSE(gui::push_survey_screen(*games));
    EXPECT_EQ(gui::held_survey_screen(), nullptr);
    EXPECT_EQ(pushing, 0);
    resources = {{"survey", 1}};
    // A push that found nothing does not use up the one allowed per run.
    EXPECT_TRUE(gui::push_survey_screen(*games)) << "a later call tries again";
    EXPECT_EQ(asked.back(), "survey") << "the first rule that yields ends the filling";
}

} // namespace

} // namespace survey_test
