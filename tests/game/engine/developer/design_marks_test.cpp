/*
 * Checks the list of marks, tasks and counters that design_marks_lines builds from a running game,
 * and the way DesignMarksRenderable draws it. The fixture makes a fresh RunningGame for each test;
 * the tests fill fields of the game or its scene and then compare the lines' texts, gap flags and
 * colours. The last test draws into a memory image instead and looks for non-zero pixels band by
 * band, so it depends on the font's height and not on the glyphs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/SysFont.h"
#include "game/engine/developer/DesignMarks.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "support/game/logic/tool_doubles.h"
#include "support/game/logic/tool_fixture.h"

namespace design_marks_test {

namespace {

using namespace tooltest;
using Line = kv::DesignMarksLine;

std::vector<std::wstring> texts(const std::vector<Line>& lines)
{
    std::vector<std::wstring> out;
    for (const Line& line : lines)
        out.push_back(line.text);
    return out;
}

class DesignMarks : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        // The world is built after the base set-up and released before the base teardown.
        world = std::make_unique<RunningGame>();
        world->app.mWidth = 320;
        world->app.mHeight = 240;
    }
    void TearDown() override
    {
        world.reset();
        ToolFixture::TearDown();
    }
    std::unique_ptr<RunningGame> world;
};

TEST_F(DesignMarks, WithoutMarksTheFirstLineSaysSo)
{
    EXPECT_EQ(texts(kv::design_marks_lines(*world->game)), (std::vector<std::wstring>{L"нет меток"}));
    // The marks are given as b, a and expected as a, b. With one section to show, the "no marks"
    // line is gone.
    world->game->marks = {"b_mark", "a_mark"};
    EXPECT_EQ(texts(kv::design_marks_lines(*world->game)),
              (std::vector<std::wstring>{L"Глобальные метки", L"a_mark", L"b_mark"}));
}

TEST_F(DesignMarks, SectionsFollowInTheirOrderWithGapsAndColours)
{
    world->scene->keys = std::make_shared<KeyHolder>();
    world->scene->keys->marks = {"door_open"};
    auto tasks = std::make_shared<Tasks>();
    world->game->add(tasks);
    world->game->counter_values = {{"coins", 3}, {"apples", -1}};
    std::vector<Line> lines = kv::design_marks_lines(*world->game);
    // The indices used below follow this list: 0 is the local marks' heading, 2 the "no active
    // tasks" line, 3 the counters' heading and 4 the first counter.
    EXPECT_EQ(texts(lines), (std::vector<std::wstring>{L"Локальные метки", L"door_open", L"нет активных тасков", L"Счетчики",
                                                       L"apples: -1", L"coins: 3"}));
    EXPECT_TRUE(lines[0].gap);
    EXPECT_FALSE(lines[2].gap);
    EXPECT_TRUE(lines[3].gap);
    EXPECT_EQ(kv::design_marks_color(lines[0].kind), Kiln::Color(200, 255, 200));
    EXPECT_EQ(kv::design_marks_color(lines[2].kind), Kiln::Color(255, 200, 200));
    EXPECT_EQ(kv::design_marks_color(lines[4].kind), Kiln::Color(255, 255, 255));

    tasks->active = {"find_key", "open_box"};
    lines = kv::design_marks_lines(*world->game);
    EXPECT_EQ(texts(lines)[2], L"Активные таски");
    // The tasks' heading has a gap before it, unlike the "no active tasks" line that stood at the
    // same index.
    EXPECT_TRUE(lines[2].gap);
    EXPECT_EQ(texts(lines)[3], L"find_key");
    EXPECT_EQ(texts(lines)[4], L"open_box");
}

TEST_F(DesignMarks, WithoutATasksObjectNeitherTaskLineIsShown)
{
    world->game->marks = {"g"};
    const std::vector<std::wstring> lines = texts(kv::design_marks_lines(*world->game));
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"Глобальные метки", L"g"})); // no "нет меток" either
}

TEST_F(DesignMarks, LinesAreDrawnOneFontHeightApartFromThePlayAreasCorner)
{
    world->game->marks = {"g"};
    world->game->counter_values = {{"c", 1}};
    std::shared_ptr<Kiln::SysFont> font = talvo::kiln::SysFontCache::get("Courier New", 12);
    const int H = font->GetHeight();
    Kiln::MemoryImage image;
    image.Create(320, 240);
    // row_drawn takes a non-zero pixel as drawn, so the image must start out empty.
    image.ClearBits();
    Kiln::ImageGraphics g(&image);
    kv::DesignMarksRenderable().draw(g);
    // Looks at the rows from top up to but not including bottom, so neighbouring bands share no
    // row.
    auto row_drawn = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 320; ++x)
                if (image.GetBits()[y * 320 + x] != 0)
                    return true;
        return false;
    };
    EXPECT_TRUE(row_drawn(0, H));              // "Глобальные метки"
    EXPECT_TRUE(row_drawn(H, 2 * H));          // g
    EXPECT_FALSE(row_drawn(2 * H, 2 * H + 5)); // the gap before the counters
    // With H = 15 the four lines would start at 0, 15, 35 and 50 and the last would end at 65: the
    // 5 pixel gap moves down both counter lines.
    EXPECT_TRUE(row_drawn(2 * H + 5, 3 * H + 5));
    EXPECT_TRUE(row_drawn(3 * H + 5, 4 * H + 5));
    EXPECT_FALSE(row_drawn(4 * H + 5, 240));
}

} // namespace

} // namespace design_marks_test
