// The visual holders editor driven through its widget: hover and wheel,
// grabbing, Shift-drags and Shift-arrows of the selection, alignment,
// undo and redo, and the frames and labels it draws into a memory image.
// The selection comes from the test build of the property window module.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/Widget.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/SysFont.h"
#include "platform/posix/process.h"
#include "platform/win/win_constants.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln/properties/PropertyWnd.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "support/AppTestDoubles.h"
#include "support/core_fixture.h"

namespace visual_holders_test {

namespace {

using talvo::kiln::KilnVisualHoldersEventListener;
using talvo::kiln::KilnVisualHoldersManager;
using talvo::kiln::PropertyWnd;
using talvo::kiln::RectanglePropertyHolder;
using talvo::kiln::RectanglePropertyHolderBase;
using Point = talvo::math::Point2<int>;
using Size = talvo::math::Dimensions2<int>;

constexpr int left_button = 0;
constexpr int right_button = 1;
// Ctrl with a letter arrives as the letter's place in the alphabet, so Z is 26. The editor tells
// redo from undo by Shift being held, not by another character.
constexpr wchar_t ctrl_z = 26;

// Writes each notification as a line of text, so a test can compare both the order and the
// holder's id. Keys are logged by their decimal code.
class Listener : public KilnVisualHoldersEventListener {
 public:
  void on_key_down(RectanglePropertyHolderBase*, int key) override {
    log.push_back("key " + std::to_string(key));
  }
  void on_selected(RectanglePropertyHolderBase* holder) override {
    log.push_back("selected " + holder->id());
  }
  void on_deselected(RectanglePropertyHolderBase* holder) override {
    log.push_back("deselected " + holder->id());
  }
  std::vector<std::string> log;
};

// Builds a 320 by 240 application, a "level" manager and the editor. Holders register themselves
// with the current editor when they are built and leave it when they are destroyed, so the editor
// must be installed before the first holder and outlive the last one. The selection is kept by the
// property window module, not by the editor.
class VisualHolders : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app = std::make_unique<apptest::TestApp>();
    app->mWidth = 320;
    app->mHeight = 240;
    PropertyWnd::destroy_instance();
    platform::set_executable_path_override(std::string(ORVELLE_PROPERTY_WND_WINDOW) + "/program");
    talvo::kiln::PropertyManagerSelecter::set_instance(&selecter);
    core_test::write_file(Folder() + "/level.xml", "<root/>");
    selecter.register_property_manager("level", Folder() + "/level.xml");
    KilnVisualHoldersManager::set_instance(&editor);
  }
  void TearDown() override {
    // Holders go before the editor is uninstalled, because their destruction takes them out of its
    // list and its history.
    holders.clear();
    editor.hide();
    KilnVisualHoldersManager::set_instance(nullptr);
    PropertyWnd::destroy_instance();
    platform::set_executable_path_override({});
    selecter.close_all();
    talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
    talvo::kiln::SysFontCache::instance().clear();
    app.reset();
    AppFixture::TearDown();
  }

  RectanglePropertyHolder& Holder(const std::string& id, Point at, Size size) {
    // Each holder sits behind its own pointer, so references returned earlier stay valid when the
    // vector grows.
    holders.push_back(
        std::make_unique<RectanglePropertyHolder>(id, at, size, std::string("level")));
    return *holders.back();
  }
  // The order given here is the order of the selection, and its first holder is the one that
  // alignment keeps in place.
  void Select(std::initializer_list<RectanglePropertyHolder*> chosen) {
    PropertyWnd::instance()->clear_selection();
    for (RectanglePropertyHolder* holder : chosen)
      PropertyWnd::instance()->add_to_selection(holder->properties());
  }
  // Sets the state that the editor reads for Shift and Ctrl during mouse and character events. It
  // sends no event; OnKeyDown and OnKeyUp are separate calls.
  void Hold(int key, bool down) { app->mWidgetManager->keyDown[key] = down; }
  Kiln::Widget& W() { return *editor.widget(); }

  std::unique_ptr<apptest::TestApp> app;
  talvo::kiln::PropertyManagerSelecter selecter;
  KilnVisualHoldersManager editor;
  std::vector<std::unique_ptr<RectanglePropertyHolder>> holders;
};

TEST_F(VisualHolders, ShowCoversTheScreenTakesTheFocusAndHideGivesItBack) {
  EXPECT_FALSE(KilnVisualHoldersManager::is_shown());
  editor.show();
  EXPECT_TRUE(KilnVisualHoldersManager::is_shown());
  EXPECT_EQ(W().width, 320);
  EXPECT_EQ(W().height, 240);
  EXPECT_EQ(app->mWidgetManager->focusWidget, &W());
  EXPECT_EQ(app->mCursorNum, 0);
  EXPECT_FALSE(app->mCustomCursorsEnabled);
  editor.hide();
  EXPECT_FALSE(KilnVisualHoldersManager::is_shown());
  EXPECT_FALSE(app->mWidgetManager->HasChild(&W()));
}

// The point 30, 30 lies in both rectangles, so the later holder wins until the wheel moves on to
// the one below. The point 12, 12 lies only in the first.
TEST_F(VisualHolders, TheLastRegisteredOfOverlappingHoldersIsHoveredAndTheWheelCyclesThem) {
  RectanglePropertyHolder& first = Holder("root/first", {10, 10}, {40, 40});
  RectanglePropertyHolder& second = Holder("root/second", {20, 20}, {40, 40});
  W().OnMouseMove(30, 30);
  EXPECT_EQ(editor.hovered(), &second);
  W().OnMouseWheel(120);
  EXPECT_EQ(editor.hovered(), &first);
  W().OnMouseWheel(-120);
  EXPECT_EQ(editor.hovered(), &second);
  W().OnMouseMove(12, 12);
  EXPECT_EQ(editor.hovered(), &first);
  W().OnMouseMove(100, 100);
  EXPECT_EQ(editor.hovered(), nullptr);
  // Half-open rectangles.
  EXPECT_EQ(editor.holder_at(59, 59), &second);
  // The second holder starts at 20 and is 40 wide, so it covers 20 to 59 and 60 is already
  // outside.
  EXPECT_EQ(editor.holder_at(60, 60), nullptr);
}

// From the press at 15, 15 to the last drag at 25, 18 the pointer moves by 10, 3, which takes the
// box from 10, 10 to 20, 13.
TEST_F(VisualHolders, AGrabMoveIsUndoneAndRedone) {
  RectanglePropertyHolder& box = Holder("root/box", {10, 10}, {20, 20});
  W().OnMouseDown(15, 15, left_button, 1);
  EXPECT_EQ(editor.grabbed(), &box);
  W().OnMouseDrag(20, 17);
  W().OnMouseDrag(25, 18);
  EXPECT_EQ(box.position(), (Point{20, 13}));
  // The holder's property is rewritten during the drag, not only at the release.
  EXPECT_EQ(box.get_string("position", ""), "20; 13");
  W().OnMouseUp(25, 18, left_button, 1);
  EXPECT_EQ(editor.grabbed(), nullptr);
  // The two drags make one step in the history, added when the button goes up.
  EXPECT_EQ(editor.undo_count(), 1u);

  W().OnKeyChar(ctrl_z);
  EXPECT_EQ(box.position(), (Point{10, 10}));
  EXPECT_EQ(editor.undo_count(), 0u);
  EXPECT_EQ(editor.redo_count(), 1u);
  Hold(platform::VK_SHIFT, true);
  W().OnKeyChar(ctrl_z);
  Hold(platform::VK_SHIFT, false);
  EXPECT_EQ(box.position(), (Point{20, 13}));
  // Puts the box back at 10, 10, so that the presses at 15, 15 below hit it, and leaves one redo
  // step for them to keep or discard.
  W().OnKeyChar(ctrl_z);
  EXPECT_EQ(editor.redo_count(), 1u);

  // A press and release at one point records nothing and keeps the redo.
  W().OnMouseDown(15, 15, left_button, 1);
  W().OnMouseUp(15, 15, left_button, 1);
  EXPECT_EQ(editor.undo_count(), 0u);
  EXPECT_EQ(editor.redo_count(), 1u);
  // A new move empties the redo history.
  W().OnMouseDown(15, 15, left_button, 1);
  W().OnMouseDrag(16, 15);
  W().OnMouseUp(16, 15, left_button, 1);
  EXPECT_EQ(editor.undo_count(), 1u);
  EXPECT_EQ(editor.redo_count(), 0u);
}

// The press falls on an empty spot and grabs nothing; with Shift held, the drags move the selected
// holders instead. They add up to 5, 2, so a goes from 10, 10 to 15, 12.
TEST_F(VisualHolders, ShiftDragsAndShiftArrowsMoveTheSelectionAsOneUndoableMove) {
  RectanglePropertyHolder& a = Holder("root/a", {10, 10}, {20, 20});
  RectanglePropertyHolder& b = Holder("root/b", {100, 50}, {20, 20});
  Holder("root/c", {200, 50}, {20, 20});
  Select({&a, &b});
  Hold(platform::VK_SHIFT, true);
  W().OnMouseDown(150, 150, left_button, 1);
  EXPECT_EQ(editor.grabbed(), nullptr);
  W().OnMouseDrag(153, 152);
  W().OnMouseDrag(155, 152);
  W().OnMouseUp(155, 152, left_button, 1);
  EXPECT_EQ(a.position(), (Point{15, 12}));
  EXPECT_EQ(b.position(), (Point{105, 52}));
  EXPECT_EQ(editor.undo_count(), 0u);  // recorded until a key goes up
  // The arrow codes follow one another as left, up, right, down. One step left and one up take a
  // from 15, 12 to 14, 11.
  W().OnKeyDown(platform::VK_LEFT);
  W().OnKeyDown(platform::VK_LEFT + 1);
  EXPECT_EQ(a.position(), (Point{14, 11}));
  // Releasing the key closes the move. The drags and the arrows became a single step, so one undo
  // brings both holders back to where they started.
  W().OnKeyUp(platform::VK_SHIFT);
  Hold(platform::VK_SHIFT, false);
  EXPECT_EQ(editor.undo_count(), 1u);
  W().OnKeyChar(ctrl_z);
  EXPECT_EQ(a.position(), (Point{10, 10}));
  EXPECT_EQ(b.position(), (Point{100, 50}));
}

// The first holder spans 10 to 50 across and 10 to 40 down. Aligning right puts b at 50 - 20 = 30
// and c at 50 - 10 = 40; aligning down puts them at 40 - 10 = 30 and 40 - 20 = 20.
TEST_F(VisualHolders, CtrlArrowsAlignTheSelectionOnItsFirstHolderAndAreNotUndone) {
  RectanglePropertyHolder& a = Holder("root/a", {10, 10}, {40, 30});
  RectanglePropertyHolder& b = Holder("root/b", {100, 50}, {20, 10});
  RectanglePropertyHolder& c = Holder("root/c", {200, 70}, {10, 20});
  Select({&a, &b, &c});
  struct Case {
    int key;
    Point b, c;
  };
  // The rows run in sequence on the same holders, so each expected position includes the
  // coordinate left by the rows before it.
  const Case cases[] = {
      {platform::VK_LEFT, {10, 50}, {10, 70}},
      {platform::VK_LEFT + 1, {10, 10}, {10, 10}},
      {platform::VK_LEFT + 2, {30, 10}, {40, 10}},
      {platform::VK_LEFT + 3, {30, 30}, {40, 20}},
  };
  Hold(platform::VK_CONTROL, true);
  for (const Case& test : cases) {
    W().OnKeyDown(test.key);
    W().OnKeyUp(test.key);
    EXPECT_EQ(b.position(), test.b) << test.key;
    EXPECT_EQ(c.position(), test.c) << test.key;
  }
  EXPECT_EQ(a.position(), (Point{10, 10}));
  EXPECT_EQ(editor.undo_count(), 0u);
}

// The history and the hover refer to holders owned elsewhere. Destroying one must remove it from
// both, or a later undo would reach a dead object.
TEST_F(VisualHolders, AHolderLeavesTheHistoryWhenItIsDestroyed) {
  RectanglePropertyHolder& a = Holder("root/a", {10, 10}, {20, 20});
  W().OnMouseDown(15, 15, left_button, 1);
  W().OnMouseDrag(18, 15);
  W().OnMouseUp(18, 15, left_button, 1);
  ASSERT_EQ(editor.undo_count(), 1u);
  // The drag moved the box to 13, 10, so 15, 15 is still inside it.
  W().OnMouseMove(15, 15);
  EXPECT_EQ(editor.hovered(), &a);
  holders.clear();
  EXPECT_EQ(editor.undo_count(), 0u);
  EXPECT_EQ(editor.hovered(), nullptr);
  EXPECT_TRUE(editor.holders().empty());
}

TEST_F(VisualHolders, TheRightButtonSelectsAndListenersHearSelectionAndKeys) {
  RectanglePropertyHolder& a = Holder("root/a", {10, 10}, {20, 20});
  RectanglePropertyHolder& b = Holder("root/b", {50, 10}, {20, 20});
  Listener la, lb;
  editor.add_listener(&a, &la);
  editor.add_listener(&b, &lb);
  W().OnMouseDown(15, 15, right_button, 1);
  EXPECT_EQ(la.log, (std::vector<std::string>{"selected root/a"}));
  Hold(platform::VK_CONTROL, true);
  W().OnMouseDown(55, 15, right_button, 1);
  Hold(platform::VK_CONTROL, false);
  // With Ctrl held the second holder is added to the selection, so the first hears neither a
  // deselection nor a second selection.
  EXPECT_EQ(la.log.back(), "selected root/a");
  EXPECT_EQ(lb.log, (std::vector<std::string>{"selected root/b"}));
  W().OnKeyDown('X');
  EXPECT_EQ(lb.log.back(), "key 88");
  // A right press on an empty spot without Ctrl clears the whole selection.
  W().OnMouseDown(300, 200, right_button, 1);
  EXPECT_EQ(la.log.back(), "deselected root/a");
  std::vector<talvo::properties::Properties*> sets;
  EXPECT_FALSE(PropertyWnd::instance()->selection(sets));
  // Nothing is selected any more, yet the listener's Ctrl state still follows the key events.
  W().OnKeyDown(platform::VK_CONTROL);
  EXPECT_TRUE(la.control_pressed());
  W().OnKeyUp(platform::VK_CONTROL);
  EXPECT_FALSE(la.control_pressed());
}

// Whether the pixel has been drawn on.
bool drawn(Kiln::MemoryImage& image, int x, int y) {
  // Rows are stored one after another, so the index is y times the width plus x. The test for zero
  // needs an image that was cleared before drawing.
  return image.GetBits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.GetWidth()) +
                         static_cast<std::size_t>(x)] != 0;
}

// Whether a label's dark background covers the pixel (the frames' fills
// are nearly transparent).
bool label_at(Kiln::MemoryImage& image, int x, int y) {
  const std::uint32_t pixel =
      image.GetBits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.GetWidth()) +
                      static_cast<std::size_t>(x)];
  // The top byte is the alpha. Pure red is excluded, so a solid red frame line is not taken for a
  // label.
  return (pixel >> 24) >= 150 && (pixel & 0x00FFFFFFu) != 0x00FF0000u;
}

TEST_F(VisualHolders, LabelsStayOnTheScreenAndNameTheLastStepOfTheId) {
  std::shared_ptr<Kiln::SysFont> font = talvo::kiln::SysFontCache::get("Courier New", 8);
  // The labels' size depends on the font in use, so the expected places are computed from its
  // height instead of being fixed numbers.
  const int H = font->GetHeight();
  struct Case {
    const char* id;
    Point at;
    Size size;
    Point position_label;  // the top-left corner of its background
    bool size_inside;
    bool name_label;
  };
  // The first holder has room for its labels around it. The second touches the top of the screen,
  // so its position label moves inside by one pixel. The third ends at 220 + 20 = 240, the bottom
  // of the screen, so its size label moves inside, and its id ends in a slash, which leaves no
  // last step to show.
  const Case cases[] = {
      {"root/a/b/c", {40, 100}, {200, 40}, {40, 100 - H - 2}, false, true},
      {"root/top", {40, 0}, {200, 40}, {41, 1}, false, true},
      {"root/bottom/", {40, 220}, {200, 20}, {40, 220 - H - 2}, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.id);
    // Without this the holder of the previous row would still be registered and drawn.
    holders.clear();
    Holder(test.id, test.at, test.size);
    Kiln::MemoryImage image;
    image.Create(320, 240);
    image.ClearBits();
    Kiln::ImageGraphics g(&image);
    // Hovers the holder before drawing; the point lies 5 pixels inside its corner.
    W().OnMouseMove(test.at.x + 5, test.at.y + 5);
    W().Draw(&g);
    EXPECT_TRUE(label_at(image, test.position_label.x, test.position_label.y));
    // The neighbour to the left must be free, which pins the label's left edge to the exact pixel.
    EXPECT_FALSE(label_at(image, test.position_label.x - 1, test.position_label.y));
    const int right = test.at.x + test.size.width;
    const int bottom = test.at.y + test.size.height;
    if (test.size_inside)
      EXPECT_TRUE(label_at(image, right - 3, bottom - H - 3));
    else
      EXPECT_TRUE(label_at(image, right - 2, bottom + 1));
    // The name label sits over the middle of the top edge, or below it.
    const int middle = test.at.x + test.size.width / 2;
    // Samples a row inside the name label: 2 pixels above the top edge when a label fits there,
    // otherwise 2 pixels below it. For the holder at the top of the screen that is row 2.
    const int label_y = test.at.y - H - 2 >= 0 ? test.at.y - 2 : test.at.y + 2;
    EXPECT_EQ(label_at(image, middle, label_y), test.name_label);
  }
}

// The holder is 10 pixels wide, so a name centred on 45 would run into the position label, which
// starts at 40.
TEST_F(VisualHolders, ANameLabelThatWouldOverlapThePositionLabelStartsAfterIt) {
  std::shared_ptr<Kiln::SysFont> font = talvo::kiln::SysFontCache::get("Courier New", 8);
  const int H = font->GetHeight();
  Holder("root/narrow", {40, 100}, {10, 30});
  Kiln::MemoryImage image;
  image.Create(320, 240);
  image.ClearBits();
  Kiln::ImageGraphics g(&image);
  W().OnMouseMove(45, 105);
  W().Draw(&g);
  // The position label covers the text width plus 4 pixels, up to but not including this column.
  // This column stays free as a gap, and the name label starts one pixel further on.
  const int right_end = 40 + font->StringWidth(L"40; 100") + 4;  // R1
  EXPECT_TRUE(label_at(image, right_end - 1, 100 - H - 2));
  EXPECT_FALSE(label_at(image, right_end, 100 - H - 2));
  EXPECT_TRUE(label_at(image, right_end + 1, 100 - H - 2));
}

TEST_F(VisualHolders, SelectedHoldersGetABlueFrame) {
  RectanglePropertyHolder& a = Holder("root/a", {10, 10}, {20, 20});
  Select({&a});
  Kiln::MemoryImage image;
  image.Create(320, 240);
  image.ClearBits();
  Kiln::ImageGraphics g(&image);
  // The pointer was never moved over the holder, so the frame comes from the selection alone.
  W().Draw(&g);
  const std::uint32_t corner = image.GetBits()[10 * 320 + 10];
  // The alpha is masked off because only the frame's colour matters here.
  EXPECT_EQ(corner & 0x00FFFFFFu, 0x0000FFu);
  EXPECT_FALSE(drawn(image, 40, 40));
}

}  // namespace

}  // namespace visual_holders_test
