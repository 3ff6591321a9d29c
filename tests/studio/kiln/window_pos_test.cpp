// The saved window position (per screen shape, in the registry file) and
// fitting the window into the work area.

#include <gtest/gtest.h>

#include <string>

#include "platform/win/win_registry.h"
#include "platform/win/win_window.h"
#include "studio/kiln/WindowPos.h"
#include "support/AppTestDoubles.h"

namespace window_pos_test {

namespace {

using namespace platform;
namespace kiln = talvo::kiln;

// A style with border and caption, so that the outer and the client size differ.
constexpr std::uint32_t framed = WS_POPUPWINDOW | WS_CAPTION | WS_MINIMIZEBOX;

class WindowPosTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    // The base fixture is set up first; the window class must then exist before Make can create a
    // window of it.
    AppFixture::SetUp();
    ASSERT_TRUE(register_class("PosWindow", 0, &def_window_proc));
  }
  // Takes the client size but the outer corner: only the width and height of the adjusted
  // rectangle are used, and x and y go to the window unchanged.
  hwnd Make(std::uint32_t style, int clientWidth, int clientHeight, int x = 10, int y = 20) {
    const rect outer = adjust_window_rect({0, 0, clientWidth, clientHeight}, style, 0);
    return create_window(0, "PosWindow", u"", style, x, y, outer.width(), outer.height());
  }
  static rect Outer(hwnd w) {
    rect r;
    EXPECT_TRUE(get_window_rect(w, r));
    return r;
  }
};

TEST_F(WindowPosTest, EachScreenShapeHasItsOwnKey) {
  EXPECT_EQ(kiln::window_pos_registry_key(true),
            "Software\\Talvorin\\CommonParam\\AppPos\\widescreen");
  EXPECT_EQ(kiln::window_pos_registry_key(false), "Software\\Talvorin\\CommonParam\\AppPos\\3x4");
  EXPECT_EQ(kiln::window_pos_registry_key(),
            kiln::window_pos_registry_key(false));  // no application

  apptest::TestApp app;
  // 1024x768 is 4:3 and uses the 3x4 key; 1366x768 is about 1.78:1 and uses the widescreen one.
  // The key follows the application's size at the time of the call.
  app.mWidth = 1024;
  app.mHeight = 768;
  EXPECT_EQ(kiln::window_pos_registry_key(), kiln::window_pos_registry_key(false));
  app.mWidth = 1366;
  EXPECT_EQ(kiln::window_pos_registry_key(), kiln::window_pos_registry_key(true));
}

TEST_F(WindowPosTest, APositionIsSavedAsLeftAndTopAndRestoredKeepingTheSize) {
  apptest::TestApp app;
  app.mWidth = 1366;
  app.mHeight = 768;
  hwnd w = Make(framed, 640, 480, 120, 64);
  kiln::save_window_pos(w);
  std::string text;
  ASSERT_TRUE(registry_read_string(kiln::window_pos_registry_key(true), "", text));
  EXPECT_EQ(text, "120; 64");

  const rect before = Outer(w);
  // Moves the window away, so that restoring has something to undo.
  ASSERT_TRUE(set_window_pos(w, 0, 0, before.width(), before.height()));
  kiln::restore_window_pos(w);
  EXPECT_EQ(Outer(w), before);

  // The 4:3 shape remembers its own place.
  app.mWidth = 1024;
  // Nothing is stored for 4:3 yet, so the window stays where the other shape put it.
  kiln::restore_window_pos(w);
  EXPECT_EQ(Outer(w), before);
  // Reading also takes a text without the blank that saving writes, and a negative coordinate, as
  // on a screen left of the main one.
  ASSERT_TRUE(registry_write_string(kiln::window_pos_registry_key(false), "", "-5;7"));
  kiln::restore_window_pos(w);
  EXPECT_EQ(Outer(w), (rect{-5, 7, -5 + before.width(), 7 + before.height()}));
}

TEST_F(WindowPosTest, AStoredTextThatIsNotTwoIntegersLeavesTheWindowWhereItIs) {
  hwnd w = Make(framed, 320, 240, 30, 40);
  const rect before = Outer(w);
  kiln::restore_window_pos(w);  // nothing stored
  EXPECT_EQ(Outer(w), before);
  for (const char* text : {"", "12", "12;", "a; 5", "12; b"}) {
    // Without an application the key is the 3x4 one, for writing here as well as for restoring.
    ASSERT_TRUE(registry_write_string(kiln::window_pos_registry_key(), "", text));
    kiln::restore_window_pos(w);
    // A valid first number is not applied alone: "12; b" moves nothing.
    EXPECT_EQ(Outer(w), before) << text;
  }
}

// A window that fits keeps its size and is only centred: 800x600 goes to left (1600-800)/2 = 400
// and top (860-600)/2 = 130. One that does not is scaled by the tighter side: 1000x1200 gets
// height 860 and width 1000*860/1200 = 716, rounded down, so left is 442. The work area's own
// origin is added, as in the last two cases.
TEST_F(WindowPosTest, FittingShrinksToTheWorkAreaKeepingTheAspectAndCentres) {
  const struct {
    rect work;
    int clientWidth, clientHeight;
    rect expected;
  } cases[] = {
      {{0, 0, 1600, 860}, 800, 600, {400, 130, 1200, 730}},
      {{0, 0, 1600, 860}, 2000, 1000, {0, 30, 1600, 830}},
      {{0, 0, 1600, 860}, 1000, 1200, {442, 0, 1158, 860}},
      {{0, 0, 1600, 860}, 3200, 2000, {112, 0, 1488, 860}},
      {{100, 40, 1100, 840}, 500, 400, {350, 240, 850, 640}},
      {{100, 40, 1100, 840}, 2000, 1000, {100, 190, 1100, 690}},
  };
  for (const auto& c : cases) {
    set_display_override(1600, 900, c.work);
    // A bare popup has no frame, so its outer rectangle is the client size and can be compared
    // exactly.
    hwnd w = Make(WS_POPUP, c.clientWidth, c.clientHeight);
    kiln::fit_window_to_work_area(w);
    EXPECT_EQ(Outer(w), c.expected) << c.clientWidth << "x" << c.clientHeight;
    destroy_window(w);
  }
}

TEST_F(WindowPosTest, AFramedWindowKeepsItsClientAspectWhenShrunk) {
  set_display_override(1600, 900, {0, 0, 1600, 860});
  hwnd w = Make(framed, 3200, 1600);
  kiln::fit_window_to_work_area(w);
  const rect outer = Outer(w);
  EXPECT_EQ(outer.width(), 1600);
  rect client;
  ASSERT_TRUE(get_client_rect(w, client));
  // The 2:1 shape holds for the client area, not for the outer rectangle, so the frame has to be
  // taken off before scaling and put back after. The outer height depends on the frame, hence the
  // computed top below.
  EXPECT_EQ(client.height(), client.width() / 2);
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, (860 - outer.height()) / 2);
}

TEST_F(WindowPosTest, RegistryValuesKeepTheirTextAndIgnoreCase) {
  ASSERT_TRUE(registry_write_string("Software\\A\\B", "Name", "tab\there\nline \\ end"));
  ASSERT_TRUE(registry_write_string("Software\\A\\B", "", "default"));
  std::string text;
  ASSERT_TRUE(registry_read_string("SOFTWARE\\a\\b", "name", text));
  EXPECT_EQ(text, "tab\there\nline \\ end");
  ASSERT_TRUE(registry_read_string("software\\a\\b", "", text));
  EXPECT_EQ(text, "default");
  // A value belongs to its exact key and is not found through the parent.
  EXPECT_FALSE(registry_read_string("Software\\A", "Name", text));
  ASSERT_TRUE(registry_write_string("software\\A\\b", "NAME", "replaced"));
  ASSERT_TRUE(registry_read_string("Software\\A\\B", "Name", text));
  // Writing under another spelling replaces the value instead of adding a second one.
  EXPECT_EQ(text, "replaced");
  EXPECT_EQ(registry_file_path(), Folder() + "/data/kiln/registry.txt");
}

}  // namespace

}  // namespace window_pos_test
