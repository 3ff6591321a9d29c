/*
 * Drives the window layer's caret through its whole life, using two popup windows of one class.
 * The calls share one caret, so get_caret_state is read between steps to see who owns it and
 * whether it shows. Teardown destroys a caret a test may have left before the base class tears the
 * layer down.
 */
#include "platform/win/win_caret.h"
#include "support/platform/win/win_test_support.h"

namespace win_caret_test {

using namespace platform;

namespace {

class WinCaret : public wintest::WindowLayer {
protected:
    void TearDown() override
    {
        destroy_caret();
        WindowLayer::TearDown();
    }
    hwnd Make()
    {
        register_class("CaretWindow", 0, &def_window_proc);
        return create_window(0, "CaretWindow", u"caret", WS_POPUP, 0, 0, 200, 100);
    }
};

} // namespace

TEST_F(WinCaret, TheOwnerShowsMovesHidesAndDestroysItsCaret)
{
    hwnd owner = Make();
    hwnd other = Make();
    EXPECT_FALSE(set_caret_pos(1, 1));
    EXPECT_FALSE(create_caret(nullptr, 0, 0));
    ASSERT_TRUE(create_caret(owner, 0, 0));
    // The caret exists but belongs to owner, so showing it through another window must fail.
    EXPECT_FALSE(show_caret(other));
    EXPECT_TRUE(show_caret(owner));
    EXPECT_TRUE(set_caret_pos(30, 40));
    caret_state c = get_caret_state();
    EXPECT_EQ(c.owner, owner);
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(c.position, (point{30, 40}));
    EXPECT_TRUE(hide_caret(owner));
    EXPECT_FALSE(get_caret_state().visible);
    EXPECT_TRUE(destroy_caret());
    EXPECT_EQ(get_caret_state().owner, nullptr);
    EXPECT_FALSE(destroy_caret());

    // A second window's caret replaces the first; destroying the window
    // takes its caret along.
    ASSERT_TRUE(create_caret(owner, 0, 0));
    ASSERT_TRUE(create_caret(other, 2, 10));
    // owner lost its caret when other created one, so its handle no longer works here.
    EXPECT_FALSE(show_caret(owner));
    EXPECT_EQ(get_caret_state().height, 10);
    destroy_window(other);
    EXPECT_EQ(get_caret_state().owner, nullptr);
    EXPECT_FALSE(set_caret_pos(1, 1));
}

} // namespace win_caret_test
