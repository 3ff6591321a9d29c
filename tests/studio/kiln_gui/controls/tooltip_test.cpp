// Tooltips: the frame's nine pieces and their placing, sizes around the
// content with paddings and borders from the property files, live edits,
// mirroring, placing at an anchor and the widget manager's tooltip slot.

#include "studio/kiln_gui/controls/Tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "studio/a3d/Animation.h"
#include "support/studio/kiln_gui/gui_probes.h"
#include "support/studio/kiln_gui/raster_skin_fixture.h"

namespace tooltip_test {

namespace {

using namespace guitest;
using talvo::kiln::Tooltip;

// Builds tooltips over property strings registered by the fixture, then checks their sizes,
// paddings, source rectangles and matrices as numbers rather than comparing pixels. The properties
// are read through the language manager, so a test can change one with SetValue and watch the
// tooltip follow. Paddings follow an edit at once, while the frame's pieces wait for the next
// draw. That is why most checks of piece transformations come after a call to Draw.
constexpr const char* kLang = talvo::kiln::lang_property_manager_id;

class TooltipTest : public RasterSkinFixture {
 protected:
  // Takes whole numbers for all four sides; a test that needs a fraction or a missing side writes
  // its element by hand.
  static std::string Border(int left, int top, int right, int bottom) {
    return "<border left=\"" + std::to_string(left) + "\" top=\"" + std::to_string(top) +
           "\" right=\"" + std::to_string(right) + "\" bottom=\"" + std::to_string(bottom) + "\"/>";
  }
  // The picture is thrown away: the draw is run for what it does to the tooltip, such as
  // rebuilding the frame and placing its pieces.
  void Draw(Tooltip& tooltip) {
    auto picture = BlankImage(200, 200);
    Kiln::ImageGraphics g(picture.get());
    tooltip.draw_at(&g, 0, 0);
  }
  // Returns a reference into an object of the frame animation, so it must not be used after the
  // frame is rebuilt or the picture removed. Fetch it after the draw whose result is checked.
  static talvo::g::TransformationController& Piece(Tooltip& tooltip, const char* name) {
    std::vector<std::shared_ptr<talvo::kiln::a3d::Object>> found;
    tooltip.frame_animation()->find_objects(name, found);
    EXPECT_EQ(found.size(), 1u) << name;
    return found.front()->transformation;
  }
  // Goes through the manager and not through the tooltip, so the tooltip learns of the edit only
  // by listening to its properties.
  void SetValue(const std::string& id, const std::string& name, const std::string& value) {
    talvo::kiln::lang_property_manager()->find(id)->property(name)->set_value(value);
  }

  // Probes write here; as a member it outlives the contents that the tests create as locals.
  Log log;
};

// Width is 10 + 50 + 10 = 70 and height 10 + 20 + 10 = 40. The picture's size plays no part in
// this, it only fixes the source rectangles: the center takes 100 - 10 - 10 = 80 by 60 - 10 - 10 =
// 40 pixels.
TEST_F(TooltipTest, TheFrameFitsAroundTheContentAndStretchesTheMiddle) {
  RegisterManagers("<root/>", "<root><tip>" + Border(10, 10, 10, 10) +
                                  "<padding left=\"10\" top=\"10\" right=\"10\" "
                                  "bottom=\"10\"/></tip></root>");
  auto content = std::make_shared<Probe>("content", log, Point2<int>{}, Dimensions2<int>{50, 20});
  Tooltip tooltip("root/tip", content, kLang);
  tooltip.set_content_image(BlankImage(100, 60));
  EXPECT_EQ(tooltip.dimensions(), Dimensions2<int>(70, 40));
  EXPECT_EQ(content->position(), Point2<int>(10, 10));
  EXPECT_EQ(content->parent(), &tooltip);
  ASSERT_TRUE(tooltip.frame_animation());
  EXPECT_EQ(tooltip.frame_animation()->objects.size(), 9u);
  EXPECT_TRUE(tooltip.widget()->hasAlpha);

  // Source rectangles of the 100 x 60 picture.
  const auto& rects = tooltip.piece_rects();
  EXPECT_EQ(rects[4].x, 10);  // center
  EXPECT_EQ(rects[4].width, 80);
  EXPECT_EQ(rects[4].height, 40);
  EXPECT_EQ(rects[8].x, 90);  // right_bottom
  EXPECT_EQ(rects[8].y, 50);

  Draw(tooltip);
  const auto& center = Piece(tooltip, "center");
  // The middle of the tooltip is 70 - 20 = 50 wide and 40 - 20 = 20 high, stretched from 80 x 40
  // source pixels. The y scale and the y positions are negative because the frame's y axis runs
  // opposite to the tooltip's.
  EXPECT_FLOAT_EQ(center.default_scale.x, 50.0f / 80.0f);
  EXPECT_FLOAT_EQ(center.default_scale.y, -20.0f / 40.0f);
  // Positions are the centres of the pieces: 10 + 50 / 2 = 35 across and 10 + 20 / 2 = 20 down.
  EXPECT_FLOAT_EQ(center.default_position.x, 35);
  EXPECT_FLOAT_EQ(center.default_position.y, -20);
  const auto& corner = Piece(tooltip, "right_bottom");
  // The corner starts at (60, 30) and is 10 x 10, so its centre is (65, 35); corners keep their
  // size.
  EXPECT_FLOAT_EQ(corner.default_position.x, 65);
  EXPECT_FLOAT_EQ(corner.default_position.y, -35);
  EXPECT_FLOAT_EQ(corner.default_scale.x, 1);
  const auto& left = Piece(tooltip, "left");
  // A side piece stretches along its edge only: 20 / 40 in height, unchanged in width.
  EXPECT_FLOAT_EQ(left.default_scale.x, 1);
  EXPECT_FLOAT_EQ(left.default_scale.y, -0.5f);
}

// Without a padding element, 7.5 becomes 8 and 2.4 becomes 2, and a border that is not given
// counts as 0. The default is also written back to the properties, so later reads find "8" there.
TEST_F(TooltipTest, PaddingsDefaultToTheBordersRoundedHalfUp) {
  RegisterManagers("<root/>", "<root><tip><border left=\"7.5\" top=\"2.4\"/></tip></root>");
  Tooltip tooltip("root/tip", kLang);
  EXPECT_FLOAT_EQ(tooltip.border_left(), 7.5f);
  EXPECT_EQ(tooltip.padding_left(), 8);
  EXPECT_EQ(tooltip.padding_top(), 2);
  EXPECT_EQ(tooltip.padding_right(), 0);
  EXPECT_EQ(Stored("root/tip/padding", "left"), "8");
  // With no content the size is just the paddings: 8 + 0 by 2 + 0.
  EXPECT_EQ(tooltip.size_for_content(), Dimensions2<int>(8, 2));
}

// Each axis takes the larger of content with paddings and the two borders: max(5, 20) = 20 across
// and max(30, 24) = 30 down.
TEST_F(TooltipTest, AContentSmallerThanTheBordersLeavesTheBordersSize) {
  RegisterManagers("<root/>",
                   "<root><tip>" + Border(10, 12, 10, 12) +
                       "<padding left=\"0\" top=\"0\" right=\"0\" bottom=\"0\"/></tip></root>");
  auto content = std::make_shared<Probe>("content", log, Point2<int>{}, Dimensions2<int>{5, 30});
  Tooltip tooltip("root/tip", content, kLang);
  EXPECT_EQ(tooltip.dimensions(), Dimensions2<int>(20, 30));
}

TEST_F(TooltipTest, APaddingEditedWhileMirroredLandsOnTheOtherSide) {
  RegisterManagers(
      "<root/>",
      "<root><tip><padding left=\"3\" top=\"4\" right=\"5\" bottom=\"6\"/></tip></root>");
  auto content = std::make_shared<Probe>("content", log, Point2<int>{}, Dimensions2<int>{10, 10});
  Tooltip tooltip("root/tip", content, kLang);
  // Flipping swaps the left and right paddings and moves the content at once, with no draw in
  // between.
  tooltip.flip_horizontal();
  EXPECT_EQ(tooltip.padding_left(), 5);
  EXPECT_EQ(tooltip.padding_right(), 3);
  EXPECT_EQ(content->position(), Point2<int>(5, 4));
  // The property keeps its unmirrored meaning, so "left" sets what is now the right padding. The
  // top is not affected, since only the horizontal flip is on.
  SetValue("root/tip/padding", "left", "9");
  EXPECT_EQ(tooltip.padding_right(), 9);
  EXPECT_EQ(tooltip.padding_left(), 5);
  SetValue("root/tip/padding", "top", "1");
  EXPECT_EQ(tooltip.padding_top(), 1);
}

TEST_F(TooltipTest, FlippingTwiceRestoresThePaddingsAndTheIdentity) {
  RegisterManagers(
      "<root/>",
      "<root><tip><padding left=\"3\" top=\"4\" right=\"5\" bottom=\"6\"/></tip></root>");
  auto content = std::make_shared<Probe>("content", log, Point2<int>{}, Dimensions2<int>{10, 10});
  Tooltip tooltip("root/tip", content, kLang);
  tooltip.set_content_image(BlankImage(20, 20));
  tooltip.flip_horizontal();
  tooltip.flip_vertical();
  Draw(tooltip);
  // Mirrored about the centre of the 18 x 20 tooltip.
  EXPECT_FLOAT_EQ(tooltip.transformation().m[0][0], -1);
  EXPECT_FLOAT_EQ(tooltip.transformation().m[1][1], -1);
  // The size is 3 + 10 + 5 = 18 by 4 + 10 + 6 = 20. Mirroring maps x to 18 - x and y to 20 - y,
  // hence the translation in the last row.
  EXPECT_FLOAT_EQ(tooltip.transformation().m[3][0], 18);
  EXPECT_FLOAT_EQ(tooltip.transformation().m[3][1], 20);

  tooltip.flip_horizontal();
  tooltip.flip_vertical();
  Draw(tooltip);
  EXPECT_EQ(tooltip.padding_left(), 3);
  EXPECT_EQ(tooltip.padding_top(), 4);
  EXPECT_EQ(tooltip.padding_right(), 5);
  EXPECT_EQ(tooltip.padding_bottom(), 6);
  const Kiln::Matrix4 identity = Kiln::Matrix4::Identity();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(tooltip.transformation().m[r][c], identity.m[r][c]);
}

TEST_F(TooltipTest, PlacingPutsTheFlipsCornerNearTheAnchor) {
  RegisterManagers();
  Tooltip tooltip("root/tip", kLang);
  tooltip.set_dimensions({30, 20});
  tooltip.place_at({100, 100}, 5);
  // Unflipped, the tooltip lies up and left of the anchor: x = 100 - 30 + 5 = 75, y = 100 - 20 =
  // 80.
  EXPECT_EQ(tooltip.position(), Point2<int>(75, 80));
  tooltip.flip_horizontal();
  tooltip.place_at({100, 100}, 5);
  // Flipped, it extends to the right from 100 - 5 = 95. The offset is applied to x only; the
  // vertical flip puts the top edge at y = 100.
  EXPECT_EQ(tooltip.position(), Point2<int>(95, 80));
  tooltip.flip_vertical();
  tooltip.place_at({100, 100}, 5);
  EXPECT_EQ(tooltip.position(), Point2<int>(95, 100));
}

TEST_F(TooltipTest, WithoutAPictureOnlyTheContentDraws) {
  RegisterManagers();
  auto content = std::make_shared<Probe>("content", log, Point2<int>{}, Dimensions2<int>{4, 4});
  Tooltip tooltip("root/tip", content, kLang);
  EXPECT_FALSE(tooltip.frame_animation());
  Draw(tooltip);
  EXPECT_EQ(Only(log, "content.draw"), Log{"content.draw"});
  tooltip.set_content_image(BlankImage(8, 8));
  EXPECT_TRUE(tooltip.frame_animation());
  // Removing the picture drops the frame again, and doing so is allowed at any time.
  tooltip.set_content_image(nullptr);
  EXPECT_FALSE(tooltip.frame_animation());
}

TEST_F(TooltipTest, AnEditedBorderRebuildsTheFrameAtTheNextDraw) {
  RegisterManagers("<root/>", "<root><tip>" + Border(4, 4, 4, 4) + "</tip></root>");
  Tooltip tooltip("root/tip", kLang);
  tooltip.set_content_image(BlankImage(40, 40));
  EXPECT_EQ(tooltip.piece_rects()[0].width, 4);
  SetValue("root/tip/border", "left", "6");
  // The edit alone leaves the old rectangles in place; only the draw brings in the new width.
  EXPECT_EQ(tooltip.piece_rects()[0].width, 4);
  Draw(tooltip);
  EXPECT_EQ(tooltip.piece_rects()[0].width, 6);
}

TEST_F(TooltipTest, BordersBeyondThePictureLeaveEmptyPieces) {
  RegisterManagers("<root/>", "<root><tip>" + Border(30, 0, 30, 0) + "</tip></root>");
  Tooltip tooltip("root/tip", kLang);
  tooltip.set_content_image(BlankImage(40, 10));
  // 40 - 30 - 30 would be -20, so the width is held at 0.
  EXPECT_EQ(tooltip.piece_rects()[4].width, 0);  // center
  Draw(tooltip);
  // A piece with an empty source gets scale 0, which avoids a division by its zero size.
  EXPECT_FLOAT_EQ(Piece(tooltip, "center").default_scale.x, 0);
  EXPECT_FLOAT_EQ(Piece(tooltip, "top").default_scale.y, 0);
}

TEST_F(TooltipTest, ADestroyedShownTooltipLeavesTheManagersSlot) {
  RegisterManagers();
  // Declared before the tooltips so that it is still there when they are destroyed and take
  // themselves out.
  Kiln::WidgetManager manager;
  auto tooltip = std::make_unique<Tooltip>("root/tip", kLang);
  auto other = std::make_unique<Tooltip>("root/other", kLang);
  manager.ShowTooltipWidget(tooltip->widget());
  EXPECT_TRUE(tooltip->is_shown());
  other.reset();  // not the shown one: the slot stays
  EXPECT_EQ(manager.tooltipWidget, tooltip->widget());
  tooltip.reset();
  EXPECT_EQ(manager.tooltipWidget, nullptr);
  EXPECT_TRUE(manager.children.empty());
}

}  // namespace

}  // namespace tooltip_test
