// The open journal: the spread it opens on and the paging by spreads, sides
// built from their spots only when first drawn, picture and text spots with
// their settings, and the exit rectangle's cursor, which never stays on
// after the journal has gone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "game/engine/interface/DiaryControl.h"
#include "game/engine/interface/DiaryGameObject.h"
#include "game/engine/interface/DiarySpots.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/world/interface_harness.h"

namespace journal_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using namespace guidetest;

// Holds a game with one scene and the diary object. The diary exists before the journal control,
// so a test can set its records and reading positions and then call Open().
class Journal : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        game = std::make_shared<GameDouble>();
        game->enter(std::make_shared<SceneDouble>("hall"));
        game->add_game_object(diary);
    }
    void TearDown() override
    {
        // The journal is dropped while the harness still stands, because a journal that goes away
        // under its exit cursor sends the normal cursor to the screen.
        journal.reset();
        InterfaceHarness::TearDown();
    }

    // Puts the two property documents in place and starts the game before the control is built.
    // Records must be set before this call, since the control makes its side entries from the
    // records present at that moment.
    void Open(const std::string& common = "<root/>", const std::string& lang = "<root/>")
    {
        Properties(common, lang);
        Start(game);
        journal = std::make_shared<kv::DiaryControl>(*diary);
    }
    // Gives the record index of the left and right side. The right one is the left plus one even
    // when no such record exists, as in {4, 5} with five records.
    std::vector<int> Shown() const
    {
        return {journal->sides().at(0)->record_index(), journal->sides().at(1)->record_index()};
    }
    // Drawing is more than output here: the first draw of a side builds its spots.
    void Draw(int side, Kiln::MemoryImage& target)
    {
        Kiln::ImageGraphics graphics(&target);
        // Without linear blending, neighbouring pixels are not mixed, so pixels beside a picture
        // can be expected to stay 0.
        graphics.SetLinearBlend(false);
        journal->sides().at(side)->on_draw(&graphics);
    }
    talvo::kiln::EventProcessResult Move(int x, int y)
    {
        // The tested position travels in the input; the pair given to the event stays zero.
        input.set_cursor_position({x, y});
        return journal->process_event(talvo::kiln::PositionEvent(&input, {0, 0}));
    }
    talvo::kiln::EventProcessResult Press(int x, int y)
    {
        input.set_cursor_position({x, y});
        return journal->process_event(talvo::kiln::SelectPressEvent(&input));
    }
    // The spots of a record's side, as built.
    const kv::DiaryControl::SpotList& Spots(std::size_t record) { return *journal->side_data().at(record)->spots; }

    std::shared_ptr<GameDouble> game;
    std::shared_ptr<kv::DiaryGameObject> diary = std::make_shared<kv::DiaryGameObject>();
    std::shared_ptr<kv::DiaryControl> journal;
    talvo::kiln::Input input;
};

// Records(3) gives r0, r1 and r2. With the default "<root/>" documents these names have no
// settings.
std::vector<std::string> Records(int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back("r" + std::to_string(i));
    return out;
}

TEST_F(Journal, ItOpensOnTheSpreadItsReadingPositionChooses)
{
    // Reading positions are the index of a spread's left side, so valid ones are even; -1 stands
    // for a journal not opened before.
    struct Case {
        int records, furthest, current; // before opening
        int shown, furthest_after, current_after;
    };
    // The last spread starts at the last index rounded down to even: 5 records give 4, 9 give 8.
    // If a spread lies beyond the furthest one, the journal opens on furthest + 2 (9 records,
    // furthest 2: shown 4). Otherwise it returns to the current position (4 records, furthest 2,
    // current 0: shown 0).
    const Case cases[] = {
        {5, -1, -1, 0, 0, 0}, // never opened
        {0, -1, -1, 0, 0, 0}, // nothing to read yet
        {5, 4, 4, 4, 4, 4},   // the last spread reached: a single record on it
        {6, 2, 0, 4, 4, 4},   // records added beyond the furthest spread
        {9, 2, 2, 4, 4, 4},   // one spread beyond the furthest, not the last
        {4, 2, 0, 0, 2, 0},   // back where it was left
        {2, 0, -4, 0, 0, 0},  // a negative position is mended
    };
    // Called once, for the properties and the started game. The cases then build their own
    // controls on the same diary.
    Open();
    for (const Case& c : cases) {
        diary->records() = Records(c.records);
        diary->set_furthest_side(c.furthest);
        diary->set_current_side(c.current);
        // The constructor picks the spread and writes both positions back to the diary, so the
        // checks below read the diary as well as the control.
        kv::DiaryControl opened(*diary);
        const std::string label = std::to_string(c.records) + " records, furthest " + std::to_string(c.furthest);
        EXPECT_EQ(opened.current(), c.shown) << label;
        EXPECT_EQ(opened.sides().at(1)->record_index(), c.shown + 1) << label;
        EXPECT_EQ(diary->furthest_side(), c.furthest_after) << label;
        EXPECT_EQ(diary->current_side(), c.current_after) << label;
        // There is one entry per record from the start, although no side has been built yet.
        EXPECT_EQ(opened.side_data().size(), std::size_t(c.records)) << label;
    }
}

TEST_F(Journal, SpreadsTurnTwoSidesAtATimeUpToTheLastRecord)
{
    diary->records() = Records(5);
    Open();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1}));
    journal->prev_button().on_click();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1})) << "nothing before the first spread";
    // Two clicks go from 0 to 2 to 4. With five records, 4 is the last index and its right side
    // stays without a record.
    journal->next_button().on_click();
    journal->next_button().on_click();
    EXPECT_EQ(Shown(), (std::vector<int>{4, 5}));
    journal->next_button().on_click();
    EXPECT_EQ(Shown(), (std::vector<int>{4, 5})) << "no spread after the last record";
    EXPECT_EQ(diary->furthest_side(), 4);
    journal->prev_button().on_click();
    EXPECT_EQ(Shown(), (std::vector<int>{2, 3}));
    EXPECT_EQ(diary->current_side(), 2);
    EXPECT_EQ(diary->furthest_side(), 4) << "paging back keeps the furthest spread";

    // Records added while it is open are reached by paging but get no side.
    diary->records().push_back("late");
    // From spread 2, the first click reaches 4, which now holds the fifth and sixth record. The
    // second would need a record 6 and changes nothing.
    journal->next_button().on_click();
    journal->next_button().on_click();
    EXPECT_EQ(Shown(), (std::vector<int>{4, 5}));
    auto target = solid_image(40, 40, 0);
    // The right side has index 5, past the five entries made at opening. Drawing has to check the
    // index against the entries, not against the records.
    Draw(1, *target);
    EXPECT_EQ(journal->side_data().size(), 5u);

    // Closing sets a flag; the control itself lives until its owner lets go of it.
    journal->close_button().on_click();
    EXPECT_TRUE(journal->closed());
    // The reading position is kept in the diary, not in the control. Six records end on spread 4
    // and the furthest is 4, so the current position decides.
    journal = std::make_shared<kv::DiaryControl>(*diary);
    EXPECT_EQ(Shown(), (std::vector<int>{4, 5})) << "reopened where it was left";
}

TEST_F(Journal, WithoutRecordsBothSidesDrawNothingAndPagingDoesNothing)
{
    Open();
    auto target = solid_image(40, 40, 0);
    Draw(0, *target);
    Draw(1, *target);
    EXPECT_TRUE(journal->side_data().empty());
    journal->next_spread();
    journal->prev_spread();
    // The sides keep the indices 0 and 1 without any records, so drawing and paging must cope with
    // indices that have no entry.
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1}));
    // Asking directly for a side without a record throws, unlike drawing it; a caller has to check
    // the index first.
    EXPECT_THROW(journal->create_side(0), std::out_of_range);
}

TEST_F(Journal, ASideIsBuiltFromItsSpotsWhenFirstDrawn)
{
    diary->records() = {"letter_1", "map"};
    Open(R"(<root><gui><diary><records>
              <letter_1 spots="image_1; text_1; text_2; sound_1"/>
              <map spots="text_1"/>
            </records></diary></gui></root>)");
    // Both entries exist at opening but are null until their side is drawn.
    EXPECT_EQ(journal->side_data().at(0), nullptr);
    EXPECT_EQ(journal->side_data().at(1), nullptr);
    auto target = solid_image(40, 40, 0);
    Draw(0, *target);
    // Holding the pointer keeps the built side alive, so the later comparison truly shows that the
    // second draw built nothing new.
    const auto built = journal->side_data().at(0);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->name, "letter_1");
    EXPECT_EQ(journal->side_data().at(1), nullptr) << "the right side is not drawn yet";
    // The part of the name before the number picks the kind of spot. An unknown kind is left out
    // without losing the others.
    ASSERT_EQ(Spots(0).size(), 3u) << "sound_1 is no spot kind";
    // The spots keep the order of the list: image_1, text_1, text_2.
    auto spot = Spots(0).begin();
    EXPECT_NE(std::dynamic_pointer_cast<kv::ImageDiarySpot>((*spot++)->spot), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::TextDiarySpot>((*spot++)->spot), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::TextDiarySpot>((*spot++)->spot), nullptr);
    Draw(0, *target);
    EXPECT_EQ(journal->side_data().at(0), built) << "built once per opening";

    // A live edit of the list rebuilds the record.
    talvo::kiln::common_property_manager()
        ->find("root/gui/diary/records/letter_1")
        ->own_property("spots")
        ->set_value("text_5");
    // No draw comes between the edit and this check, so the change itself rebuilds the side. The
    // new list replaces the old one: three spots become one.
    ASSERT_EQ(Spots(0).size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<kv::TextDiarySpot>(Spots(0).front()->spot), nullptr);
}

TEST_F(Journal, PicturesAreDrawnAtTheirPlaceFittedIntoTheirBoxWhenAsked)
{
    Images({{"wide", solid_image(200, 100, 0xFFFF0000)}, {"small", solid_image(4, 4, 0xFF00FF00)}});
    diary->records() = {"map"};
    // The common document names the spots and their pictures; the language document places them
    // and gives their boxes.
    Open(R"(<root><gui><diary><records><map spots="image_1; image_2; image_3; image_4">
              <image_1 image="wide"/><image_2 image="wide"/><image_3 image="small"/><image_4 image="missing"/>
            </map></records></diary></gui></root>)",
         R"(<root><gui><diary><records><map>
              <image_1 fit_in_rect="true" position="10; 20" dimensions="100; 100"/>
              <image_2 fit_in_rect="true" dimensions="0; 0"/>
              <image_3 position="150; 5"/>
              <image_4 fit_in_rect="true" dimensions="30; 30"/>
            </map></records></diary></gui></root>)");
    auto target = solid_image(200, 150, 0);
    Draw(0, *target);
    std::vector<talvo::math::Dimensions2<int>> sizes;
    for (const auto& data : Spots(0))
        sizes.push_back(data->spot->dimensions());
    // A fitted spot reports its whole box, 100 x 100, although the picture fills half of it. An
    // unfitted one reports the picture's own size. A missing picture gives 0 x 0 even with a box
    // of 30 x 30.
    EXPECT_EQ(sizes, (std::vector<talvo::math::Dimensions2<int>>{{100, 100}, {0, 0}, {4, 4}, {0, 0}}));

    // The row length of 200 is the target's width and has to change with it.
    const auto pixel = [&](int x, int y) { return target->GetBits()[y * 200 + x]; };
    // Opaque and mostly of the one channel (the blits may round a step).
    const auto red = [&](int x, int y) { return (pixel(x, y) >> 24) == 0xFF && ((pixel(x, y) >> 16) & 0xFF) > 0xF0; };
    const auto green = [&](int x, int y) { return (pixel(x, y) >> 24) == 0xFF && ((pixel(x, y) >> 8) & 0xFF) > 0xF0; };
    // The box starts at (10, 20), so the fitted picture covers x 10 to 109 and y 45 to 94. This
    // point and the next lie just inside opposite corners.
    EXPECT_TRUE(red(12, 47)) << "200 x 100 fitted into 100 x 100: 100 x 50 at offset (0, 25)";
    EXPECT_TRUE(red(108, 93));
    // Rows 43 and 96 are inside the box, which spans y 20 to 119, but outside the picture, so the
    // box itself paints nothing.
    EXPECT_EQ(pixel(60, 43), 0u) << "above the fitted picture";
    EXPECT_EQ(pixel(60, 96), 0u) << "below it";
    EXPECT_EQ(pixel(112, 60), 0u) << "right of it";
    // The 4 x 4 picture covers x 150 to 153 and y 5 to 8, so x 155 below is already clear.
    EXPECT_TRUE(green(151, 6)) << "an unfitted picture at its position";
    EXPECT_EQ(pixel(155, 6), 0u);
    EXPECT_EQ(pixel(0, 0), 0u) << "an empty box draws nothing";
}

TEST_F(Journal, TextsComeFromTheLanguageKeyOfTheirSpotAndFollowTheirSettings)
{
    Fonts({{"plain", 6}});
    diary->records() = {"letter_1"};
    // text_2 replaces its key and width in the common document, while text_1 takes font, colour
    // and line distance from the language document. Each spot leaves the other settings at their
    // defaults.
    Open(R"(<root><gui><diary><records><letter_1 spots="text_1; text_2">
              <text_2 text_key="root/notes/@other" max_width="50"/>
            </letter_1></records></diary></gui></root>)",
         R"(<root><gui><diary><records><letter_1>
              <text_1 font_id="plain" color="1; 2; 3" lines_offset="4"/>
            </letter_1></records></diary></gui></root>)");
    auto target = solid_image(40, 40, 0);
    Draw(0, *target);
    const auto first = std::dynamic_pointer_cast<kv::TextDiarySpot>(Spots(0).front()->spot);
    const auto second = std::dynamic_pointer_cast<kv::TextDiarySpot>(Spots(0).back()->spot);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Without a skin a text is its own key.
    EXPECT_EQ(first->markup().text(), L"root/diary/letter_1/@text_1");
    // A text_key replaces the key otherwise put together from the record's and the spot's name.
    EXPECT_EQ(second->markup().text(), L"root/notes/@other");
    EXPECT_NE(first->markup().font(), nullptr);
    // A colour is written as red; green; blue, so the third number of "1; 2; 3" is the blue one.
    EXPECT_EQ(first->markup().color().mBlue, 3);
    EXPECT_EQ(first->markup().line_offset(), 4);
    // Neither document gives text_1 a max_width, so this is the default.
    EXPECT_EQ(first->markup().max_width(), 1024);
    EXPECT_EQ(second->markup().max_width(), 50);
    EXPECT_EQ(second->markup().color().mRed, 255) << "white by default";

    talvo::kiln::lang_property_manager()
        ->find("root/gui/diary/records/letter_1/text_1")
        ->own_property("color")
        ->set_value("9; 8; 7");
    // The spot was fetched before the edit and still shows the change: a colour is updated in
    // place, whereas a change of the spots list rebuilds the side.
    EXPECT_EQ(first->markup().color().mRed, 9) << "recoloured at once";
}

TEST_F(Journal, TheExitCursorFollowsTheCursorAcrossTheExitRectangle)
{
    // The rectangle covers x 0 to 159 and y 100 to 119. Its far edges are left out, which the
    // moves to (159, 119) and (160, 110) check.
    Open(R"(<root><gui><diary exit_rect_pos="0; 100" exit_rect_dim="160; 20" exit_rect_cursor="leave"/></gui></root>)");
    EXPECT_TRUE(Move(10, 50)) << "every event is taken";
    EXPECT_TRUE(screen->cursors.empty());
    Move(10, 100);
    Move(159, 119);
    EXPECT_EQ(screen->cursors, (std::vector<std::string>{"leave"})) << "moves inside send nothing more";
    Move(160, 110);
    EXPECT_EQ(screen->cursors, (std::vector<std::string>{"leave", "normal"}));
    // Already outside, so no second "normal" is sent: the cursor changes on crossing the edge, not
    // on each move.
    Move(5, 99);
    EXPECT_EQ(screen->cursors.size(), 2u);

    EXPECT_TRUE(Press(10, 50));
    EXPECT_FALSE(journal->closed()) << "a press outside the exit rectangle";
    talvo::kiln::SelectPressEvent taken(&input);
    input.set_cursor_position({10, 110});
    // The position is inside the exit rectangle, so it is the mark of another handler alone that
    // keeps the journal open.
    taken.set_handled_by(journal.get());
    EXPECT_FALSE(journal->process_event(taken));
    EXPECT_FALSE(journal->closed()) << "a press another control took";
    // Moving back in sets the exit cursor again, so that closing has a cursor to put back.
    Move(10, 110);
    EXPECT_TRUE(Press(10, 110));
    EXPECT_TRUE(journal->closed());
    EXPECT_EQ(screen->cursors, (std::vector<std::string>{"leave", "normal", "leave", "normal"}))
        << "closing puts the normal cursor back";
    // Closing has already restored the cursor, so the destructor must not send it a second time.
    journal.reset();
    EXPECT_EQ(screen->cursors.size(), 4u) << "and only once";
}

TEST_F(Journal, DroppingTheJournalUnderTheExitCursorPutsTheNormalCursorBack)
{
    Open(R"(<root><gui><diary exit_rect_pos="0; 100" exit_rect_dim="160; 20" exit_rect_cursor="leave"/></gui></root>)");
    Move(10, 110);
    // Not closed first: the destructor alone has to restore the cursor.
    journal.reset();
    EXPECT_EQ(screen->cursors, (std::vector<std::string>{"leave", "normal"}));

    // Through the game object: closed by the button, dropped at its update.
    diary->open_journal();
    input.set_cursor_position({10, 110});
    // The journal opened by the game object is a separate control, as the one from Open() is gone.
    diary->journal()->process_event(talvo::kiln::PositionEvent(&input, {0, 0}));
    diary->journal()->close_button().on_click();
    // The click marks the journal closed; the object releases it in its update, after the click
    // has been dealt with.
    diary->update(0.1f);
    EXPECT_EQ(diary->journal(), nullptr);
    // One pair for each journal: closing and then dropping the second one adds no further
    // "normal".
    EXPECT_EQ(screen->cursors, (std::vector<std::string>{"leave", "normal", "leave", "normal"}));
}

} // namespace

} // namespace journal_test
