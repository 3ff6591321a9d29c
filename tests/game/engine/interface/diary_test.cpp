// The journal game object: its saved record at both versions, records added
// once by "add_diary_record", the button attached only with its normal
// animation, and the journal opened on a click and dropped once closed.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/interface/DiaryControl.h"
#include "game/engine/interface/DiaryGameObject.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "support/game/world/interface_harness.h"
#include "support/stream_bytes.h"
#include "talvo/io/Stream.h"

namespace diary_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using namespace guidetest;
using Bytes = testsupport::StreamBytes;

using testsupport::load;
using testsupport::saved;

// Puts the object into a game that is already in a scene. The interface session starts only when a
// test calls Start, so the record test can work on the object without one.
class Diary : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        game = std::make_shared<GameDouble>();
        game->enter(std::make_shared<SceneDouble>("hall"));
        game->add_game_object(diary);
    }
    std::shared_ptr<GameDouble> game;
    std::shared_ptr<kv::DiaryGameObject> diary = std::make_shared<kv::DiaryGameObject>();
};

TEST_F(Diary, ItsRecordIsWrittenAtVersionOneAndAnOldOneTakesTheFurthestSide)
{
    // The layout is the version, the count of names, the names, then the furthest and the current
    // side. A new object has no names and -1 for both sides.
    EXPECT_EQ(saved(*diary), std::string(Bytes().i32(1).u32(0).i32(-1).i32(-1)));
    // The two sides differ, 4 and 2, so a swap of the fields in loading or saving would show.
    load(*diary, Bytes().i32(1).u32(2).str("map").str("letter").i32(4).i32(2));
    EXPECT_EQ(diary->records(), (std::vector<std::string>{"map", "letter"}));
    EXPECT_EQ(diary->furthest_side(), 4);
    EXPECT_EQ(diary->current_side(), 2);
    EXPECT_EQ(saved(*diary), std::string(Bytes().i32(1).u32(2).str("map").str("letter").i32(4).i32(2)));

    kv::DiaryGameObject old;
    // The version-0 record ends one number earlier, and its only side, 6, serves as the current
    // side too.
    load(old, Bytes().i32(0).u32(1).str("map").i32(6));
    EXPECT_EQ(old.current_side(), 6) << "a version-0 record has no current side";
}

TEST_F(Diary, RecordsAreAddedOnceByName)
{
    Properties("<root/>");
    Start(game);
    // The repeated name, the empty one and the missing one must add nothing, and the two sends of
    // "letter" under different actions leave one record between them. Five of the six sends carry
    // the plain action name, and the order of the first arrivals is kept.
    Send("add_diary_record", {{"name", "map"}});
    Send("add_diary_record", {{"name", "map"}});
    Send("add_diary_record", {{"name", ""}});
    Send("add_diary_record");
    Send("add_diary_record_2", {{"name", "letter"}});
    Send("add_diary_record", {{"name", "letter"}});
    EXPECT_EQ(diary->records(), (std::vector<std::string>{"map", "letter"}));
    EXPECT_EQ(diary->effect_control(), nullptr) << "no effect animation, no effect";
}

TEST_F(Diary, TheButtonNeedsItsNormalAnimationAndEachScreenKindHasItsNode)
{
    Properties("<root/>");
    Start(game);
    // The button object exists even without its animation; only the attaching to the screen is
    // held back.
    ASSERT_NE(diary->button(), nullptr);
    EXPECT_EQ(diary->button()->holder().id(), "root/gui/interface/diary/button");
    EXPECT_TRUE(screen->attached.empty()) << "a skin without the button's animation shows no button";
    Wide();
    EXPECT_EQ(kv::DiaryGameObject::button_path(), "root/gui/interface/diary/button_wide");
    // The path follows the screen kind at once, but the button's own node is checked only after
    // this action, which announces the new window.
    session->dispatcher().dispatch(logic::BaseAction(talvo::kiln_game::actions::make_app_window));
    EXPECT_EQ(diary->button()->holder().id(), "root/gui/interface/diary/button_wide");
    // Detaching the game drops the button, so a pointer from button() must not be kept across it.
    session->detach_game();
    EXPECT_EQ(diary->button(), nullptr);
}

TEST_F(Diary, TheJournalOpensOnAClickAndGoesOnceClosed)
{
    Properties("<root/>");
    Start(game);
    // Called directly, since under this bare skin the button is not on the screen. That also
    // leaves the journal as the only attached control, at index 0.
    diary->button()->on_click();
    // A shared copy keeps the control alive for the comparison and for close(), whatever the
    // object does with its own pointer.
    const std::shared_ptr<kv::DiaryControl> journal = diary->journal();
    ASSERT_NE(journal, nullptr);
    ASSERT_EQ(screen->attached.size(), 1u);
    EXPECT_EQ(screen->attached[0].control, journal.get());
    EXPECT_EQ(screen->attached[0].layer, 1);
    EXPECT_EQ(screen->attached[0].order, 3);
    diary->update(0.1f);
    EXPECT_EQ(diary->journal(), journal) << "still open";
    // The drop is checked after an update, since the object looks at the state of its journal
    // there; the update before the close must keep it.
    journal->close();
    diary->update(0.1f);
    EXPECT_EQ(diary->journal(), nullptr);
}

} // namespace

} // namespace diary_test
