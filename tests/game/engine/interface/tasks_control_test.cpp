// The text task list: lines in the order of activation with their texts
// from the language document (a missing one written there as the bare
// name), kept texts across rebuilds, the hover colour and the edges of a
// line's box.

#include <gtest/gtest.h>

#include "framework/graphics/Font.h"
#include "game/engine/interface/TasksControl.h"
#include "game/engine/interface/TasksGameObject.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/Actions.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/core_fixture.h"

namespace tasks_control_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;

// Measures without drawing: 10 pixels per letter and 10 high, so "Find the key" with its 12
// letters is 120 wide.
class LetterFont : public Kiln::Font {
public:
    int GetAscent() override { return 8; }
    int GetHeight() override { return 10; }
    int StringWidth(const std::wstring& text) override { return int(text.size()) * 10; }
    void DrawString(Kiln::Graphics&, int, int, const std::wstring&, const Kiln::Color&, const Kiln::IntRect&) override {}
    std::unique_ptr<Kiln::Font> Duplicate() override { return std::make_unique<LetterFont>(); }
};

class TaskLines : public ::testing::Test {
protected:
    // The level and language files live here, not in the working folder.
    core_test::TempFolder folder;

    void SetUp() override
    {
        // Texts are looked up by task name under root/tasks. "ghost" has no entry here.
        core_test::write_file(folder / "task_texts.xml",
                              R"(<root><tasks key="Find the key" lamp="Light the lamp"/></root>)");
        core_test::write_file(folder / "task_properties.xml", "<root/>");
        // The language files are named before the skin is created from them, and the panel comes
        // after the skin it takes its texts from.
        talvo::kiln::set_language_properties_path(folder / "task_properties.xml");
        talvo::kiln::set_language_texts_path(folder / "task_texts.xml");
        talvo::kiln::create_main_skin(nullptr);
        panel = std::make_unique<kv::TasksControl>(tasks);
        // Lines get their width and height from the font, so it is set before the first update.
        panel->set_font(std::make_shared<LetterFont>());
    }
    void TearDown() override
    {
        panel.reset();
        talvo::kiln::destroy_main_skin();
    }
    // Sends one action, with kind as its name, then tells the panel of the change itself and
    // updates it. The lines are current when this returns.
    void task(const std::string& kind, const std::string& name)
    {
        talvo::kiln_game::NamedProperties packet(kind);
        packet.set_string("name", name);
        tasks.on_action(kv::ActionPacket(packet));
        panel->tasks_changed();
        panel->on_update(0.01f);
    }
    std::vector<std::wstring> texts() const
    {
        std::vector<std::wstring> out;
        for (const auto& line : panel->lines())
            out.push_back(line.text);
        return out;
    }
    // The result converts to true when the panel took the move, that is, when a line lies under
    // the cursor.
    talvo::kiln::EventProcessResult move_to(talvo::math::Point2<int> at)
    {
        input.set_cursor_position(at);
        return panel->process_event(talvo::kiln::PositionEvent(&input, {0, 0}));
    }

    // Declared before the panel, which is built on it and so must be destroyed first.
    kv::TasksGameObject tasks;
    std::unique_ptr<kv::TasksControl> panel;
    talvo::kiln::Input input;
};

TEST_F(TaskLines, LinesFollowTheActiveTasksWithTextsFromTheLanguageDocument)
{
    panel->on_update(0.01f);
    EXPECT_TRUE(panel->lines().empty()) << "no active tasks";
    task("activate_task", "lamp");
    task("activate_task", "ghost");
    task("activate_task", "key");
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"Light the lamp", L"ghost", L"Find the key"}));
    // Looking up a missing text also changes the document: the name is stored there as the text.
    EXPECT_TRUE(talvo::kiln::skin()->has_path("root/tasks/@ghost")) << "the missing text is written as the name";
    ASSERT_EQ(panel->lines().size(), 3u);
    // Lines are 20 apart, twice the font's height, so the third one starts at 2 * 20 = 40.
    EXPECT_EQ(panel->lines()[2].y, 40);
    EXPECT_EQ(panel->lines()[2].width, 120);
    EXPECT_EQ(panel->lines()[2].height, 10);

    // A kept line keeps its text even when the document changes.
    talvo::kiln::skin()->write_text("root/tasks/@lamp", L"Changed");
    // Completing "ghost" rebuilds the lines. "lamp" was there before and carries its old text over
    // instead of reading "Changed".
    task("set_task_complete", "ghost");
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"Light the lamp", L"Find the key"}));
    // "key" moves up from the third place to the second, from y 40 to 20.
    EXPECT_EQ(panel->lines()[1].y, 20);
}

TEST_F(TaskLines, HoverTakesTheLineUnderTheCursorUpToItsEdges)
{
    task("activate_task", "key");  // 120 x 10 at (0, 0)
    task("activate_task", "lamp"); // at (0, 20)
    struct Case {
        talvo::math::Point2<int> at;
        std::string hovered;
    };
    // A box includes its left and top edge but not its right and bottom one: x 119 hits, x 120
    // misses. Between the lines, y 10 to 19 belongs to neither, and the second box begins at y 20.
    const Case cases[] = {{{0, 0}, "key"}, {{119, 9}, "key"}, {{120, 5}, ""}, {{5, 10}, ""}, {{5, 25}, "lamp"}};
    for (const Case& c : cases) {
        EXPECT_EQ(bool(move_to(c.at)), !c.hovered.empty()) << c.at.x << "," << c.at.y;
        EXPECT_EQ(panel->hovered_name(), c.hovered) << c.at.x << "," << c.at.y;
    }
    // Puts the hover on "key" first, so the next event has something to clear.
    move_to({5, 5});
    talvo::kiln::PositionEvent handled(&input, {0, 0});
    // A move that was already handled clears the hover even though the cursor is still over the
    // line.
    handled.set_handled_by(panel.get());
    EXPECT_FALSE(panel->process_event(handled));
    EXPECT_EQ(panel->hovered_name(), "") << "a front control took the event";

    input.set_cursor_position({5, 25});
    // The press finds its line from the cursor position. The hover was cleared just before, so it
    // plays no part.
    EXPECT_TRUE(panel->process_event(talvo::kiln::SelectPressEvent(&input))) << "a click on a line is taken";
    input.set_cursor_position({500, 500});
    EXPECT_FALSE(panel->process_event(talvo::kiln::SelectPressEvent(&input)));
}

} // namespace

} // namespace tasks_control_test
