// The scroll bar over a content it does not own (thumb placement, clamped
// steps, held arrows, dragging and the wheel) and the static markup
// control's placement of its text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "studio/kiln_gui/controls/ScrollBarControl.h"
#include "studio/kiln_gui/controls/StaticTextMarkup.h"
#include "support/studio/kiln/skin_fixture.h"
#include "support/studio/kiln_gui/text_fonts.h"

namespace scroll_bar_markup_control_test {

namespace {

using talvo::kiln::ScrollBarControl;
using talvo::kiln::StaticTextMarkup;
using talvo::math::Dimensions2;
using talvo::math::Point2;

// A content of a size in a view of a size; the area is hit where told.
struct Content : ScrollBarControl::ScrollCallback {
  Point2<int> at{0, 0};
  Dimensions2<int> size{100, 300};
  Dimensions2<int> view{100, 100};
  bool over = false;
  int sets = 0;

  void offset(Point2<int>& out) override { out = at; }
  void content_dimensions(Dimensions2<int>& out) override { out = size; }
  void view_dimensions(Dimensions2<int>& out) override { out = view; }
  void set_offset(const Point2<int>& offset) override {
    at = offset;
    ++sets;
  }
  bool inside(const Point2<int>&) override { return over; }
};

class ScrollBarTest : public ::testing::Test {
 protected:
  // A vertical bar 16 x 200 at (500, 0) with 16-pixel arrows and thumb.
  std::unique_ptr<ScrollBarControl> MakeBar(int orientation = 1) {
    auto bar = std::make_unique<ScrollBarControl>(orientation);
    bar->use_default_images();
    bar->set_position({500, 0});
    bar->set_dimensions(orientation == 1 ? Dimensions2<int>{16, 200} : Dimensions2<int>{200, 16});
    bar->set_callback(&content);
    return bar;
  }

  Content content;
  talvo::kiln::Input input;
};

TEST_F(ScrollBarTest, TheThumbStandsAtTheOffsetsShareOfTheTrack) {
  auto bar = MakeBar();
  EXPECT_EQ(bar->first_arrow().dimensions(), (Dimensions2<int>{16, 16}));
  EXPECT_EQ(bar->second_arrow().position(), (Point2<int>{0, 184}));
  EXPECT_EQ(bar->minimum_size(), (Dimensions2<int>{16, 48}));
  content.at = {0, -100};
  bar->update_layout();
  // Track 200 - 3 x 16 = 152: 16 + (int)(152 x 0.5 + 0.5).
  EXPECT_EQ(bar->thumb().position().y, 92);
  bar->scroll_to(200);
  EXPECT_EQ(content.at.y, -200);
  EXPECT_EQ(bar->thumb().position().y, 168);
  bar->scroll_to(-30);
  EXPECT_EQ(content.at.y, 0);
  EXPECT_EQ(bar->thumb().position().y, 16);
  EXPECT_TRUE(bar->before_view_end(99));
  EXPECT_FALSE(bar->before_view_end(100));
}

TEST_F(ScrollBarTest, StepsStayInsideTheContent) {
  auto bar = MakeBar();
  struct Case {
    int from;
    int dy;
    int to;
  };
  const Case cases[] = {{-190, -1, -200}, {-10, 1, 0}, {-100, -2, -140}, {-100, 1, -80}};
  for (const Case& c : cases) {
    content.at = {0, c.from};
    bar->scroll_by(0, c.dy, false);
    EXPECT_EQ(content.at.y, c.to) << c.from << " by " << c.dy;
  }
  // A content smaller than the view stays at 0, and the next update puts
  // a stray offset back.
  content.size = {100, 60};
  bar->scroll_by(0, -3, true);
  EXPECT_EQ(content.at.y, 0);
  content.at = {0, -7};
  bar->on_update(0.01f);
  EXPECT_EQ(content.at.y, 0);
  // A shrunken content is pulled back to its end.
  content.size = {100, 150};
  content.at = {0, -120};
  bar->on_update(0.01f);
  EXPECT_EQ(content.at.y, -50);
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsAfterADelay) {
  content.size = {100, 100000};
  content.at = {0, -50000};
  auto bar = MakeBar();
  bar->first_arrow().set_selected(true);
  std::vector<int> steps;  // update index of each step
  int last = content.at.y;
  for (int i = 1; i <= 75; ++i) {
    bar->on_update(0.01f);
    for (; last < content.at.y; last += 20) steps.push_back(i);
  }
  ASSERT_EQ(steps.size(), 7u) << testing::PrintToString(steps);
  EXPECT_EQ(steps[0], 1);
  EXPECT_EQ(steps[1], steps[2]);
  EXPECT_NEAR(steps[1], 51, 1);
  EXPECT_EQ(steps[3], steps[4]);
  EXPECT_EQ(steps[5], steps[6]);
  // Every 0.1 s after that: ten updates, or eleven when the float sum of
  // the steps falls just short of the interval.
  EXPECT_GE(steps[3] - steps[1], 10);
  EXPECT_LE(steps[3] - steps[1], 11);
  EXPECT_GE(steps[5] - steps[3], 10);
  EXPECT_LE(steps[5] - steps[3], 11);

  // Released: the repetition stops; the second arrow scrolls the other way.
  bar->first_arrow().set_selected(false);
  bar->on_update(0.01f);
  const int stopped = content.at.y;
  bar->on_update(1.0f);
  EXPECT_EQ(content.at.y, stopped);
  bar->second_arrow().set_selected(true);
  bar->on_update(0.01f);
  EXPECT_EQ(content.at.y, stopped - 20);
}

TEST_F(ScrollBarTest, TheWheelScrollsTheVerticalOffsetOverTheContentOrTheBar) {
  content.size = {300, 300};
  content.at = {-50, -100};
  auto bar = MakeBar(0);  // horizontal
  bar->on_update(0.01f);

  content.over = true;
  input.set_cursor_position({10, 10});
  talvo::kiln::WheelEvent wheel(&input, 240);
  EXPECT_TRUE(bar->filter_event(wheel));
  EXPECT_TRUE(bar->process_event(wheel));
  EXPECT_EQ(content.at, (Point2<int>{-50, -60}));

  content.over = false;
  EXPECT_FALSE(bar->process_event(wheel));
  EXPECT_EQ(content.at.y, -60);

  input.set_cursor_position({510, 5});  // over the bar itself
  talvo::kiln::WheelEvent back(&input, -120);
  EXPECT_TRUE(bar->process_event(back));
  EXPECT_EQ(content.at.y, -80);
}

TEST_F(ScrollBarTest, DraggingTheThumbSetsTheOffset) {
  auto bar = MakeBar();
  bar->on_update(0.01f);
  ASSERT_EQ(bar->thumb().position().y, 16);
  input.set_cursor_position({505, 20});  // 4 below the thumb's top
  EXPECT_FALSE(bar->process_event(talvo::kiln::SelectPressEvent(&input)));
  input.set_cursor_position({505, 20 + 76});
  EXPECT_FALSE(bar->process_event(talvo::kiln::PositionEvent(&input, {0, 76})));
  EXPECT_EQ(bar->thumb().position().y, 92);
  EXPECT_EQ(content.at.y, -100);
  // Past the end the thumb stops at the second arrow.
  input.set_cursor_position({505, 900});
  bar->process_event(talvo::kiln::PositionEvent(&input, {0, 1}));
  EXPECT_EQ(bar->thumb().position().y, 168);
  EXPECT_EQ(content.at.y, -200);
  // After the release moves do nothing.
  bar->process_event(talvo::kiln::SelectReleaseEvent(&input));
  input.set_cursor_position({505, 20});
  bar->process_event(talvo::kiln::PositionEvent(&input, {0, -1}));
  EXPECT_EQ(content.at.y, -200);

  // Without a callback nothing scrolls and nothing is handled.
  ScrollBarControl idle(1);
  talvo::kiln::WheelEvent wheel(&input, 120);
  EXPECT_FALSE(idle.process_event(wheel));
  idle.scroll_by(0, 1, true);
  idle.on_update(0.01f);
}

class StaticTextMarkupTest : public kilntest::SkinFixture {
 protected:
  std::shared_ptr<guitest::TestFont> font = std::make_shared<guitest::TestFont>(20, 15, 10);
};

TEST_F(StaticTextMarkupTest, TheTextIsPlacedByTheAlignments) {
  RegisterManagers("<root/>", "<root><label dimensions=\"100; 60\"/></root>");
  Write("xml_en/properties_en.xml", "<root/>");
  talvo::kiln::set_language_properties_path("xml_en/properties_en.xml");
  talvo::kiln::create_main_skin(nullptr);
  StaticTextMarkup label("root/label", nullptr, nullptr, talvo::kiln::lang_property_manager_id);
  EXPECT_EQ(label.dimensions(), (Dimensions2<int>{100, 60}));
  EXPECT_TRUE(label.editable());
  label.set_font(font);
  label.set_text(L"abcd");
  struct Case {
    int hor;
    int ver;
    Point2<int> at;
  };
  const Case cases[] = {{0, 0, {0, 0}}, {1, 1, {30, 20}}, {2, 2, {60, 40}}, {7, 7, {0, 0}}};
  for (const Case& c : cases) {
    label.set_rect_alignment_hor(c.hor);
    label.set_rect_alignment_ver(c.ver);
    EXPECT_EQ(label.markup().position(), c.at) << c.hor;
  }

  // Wider than the control: centred and right-aligned go negative.
  label.set_rect_alignment_hor(1);
  label.set_text(L"abcdefghijklmn");
  EXPECT_EQ(label.markup().position().x, -20);
  label.set_rect_alignment_hor(2);
  EXPECT_EQ(label.markup().position().x, -40);

  // A colour neither lays out again nor moves the text.
  label.markup().dimensions();
  const int measures = font->measures;
  label.set_color(Kiln::Color(1, 2, 3));
  EXPECT_EQ(label.markup().position().x, -40);
  EXPECT_EQ(label.markup().color(), Kiln::Color(1, 2, 3));
  EXPECT_EQ(label.text(), L"abcdefghijklmn");
  EXPECT_EQ(font->measures, measures);

  // Fitted, every placement is (0, 0).
  label.fit_to_text();
  label.update_layout();
  EXPECT_EQ(label.dimensions(), (Dimensions2<int>{140, 20}));
  EXPECT_EQ(label.markup().position(), (Point2<int>{0, 0}));
}

TEST_F(StaticTextMarkupTest, WithoutAPathTheControlStartsEmptyAndMovesOnlyWhenAsked) {
  talvo::kiln::Control parent;
  StaticTextMarkup label(&parent);
  EXPECT_EQ(label.parent(), &parent);
  label.set_font(font);
  label.set_rect_alignment_hor(2);
  label.set_text(L"ab");
  EXPECT_EQ(label.dimensions(), (Dimensions2<int>{0, 0}));
  EXPECT_EQ(label.markup().position().x, -20);
  label.set_dimensions({100, 20});
  EXPECT_EQ(label.markup().position().x, -20);
  label.update_layout();
  EXPECT_EQ(label.markup().position().x, 80);

  EXPECT_THROW(
      StaticTextMarkup("root/none", nullptr, nullptr, talvo::kiln::lang_property_manager_id),
      std::logic_error);
}

}  // namespace

}  // namespace scroll_bar_markup_control_test
