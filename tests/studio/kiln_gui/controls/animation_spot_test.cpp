// The flip-book animation spot: frame timing forward, backward and in a
// loop, the grid cells of a sheet (the grid kept by the spot, part of the
// frame cache's key, the shared image untouched), alpha and the copy.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "studio/kiln/AnimationData.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/gui/SkinParts.h"
#include "studio/kiln_gui/controls/AnimationSpot.h"
#include "support/studio/kiln/skin_fixture.h"
#include "talvo/Exception.h"

namespace animation_spot_test {

namespace {

using talvo::kiln::AnimationSpot;

// Only the size and the path of the sheet matter to these tests, so no pixels are written.
std::shared_ptr<Kiln::MemoryImage> Sheet(int width, int height, const std::string& path = "") {
  auto image = std::make_shared<Kiln::MemoryImage>();
  image->Create(width, height);
  image->SetFilePath(path);
  return image;
}

// A 1000 x 100 sheet of 8 cells in one row: 125 ms per frame over 1 s.
std::shared_ptr<AnimationSpot> EightFrames(bool loop) {
  auto spot = std::make_shared<AnimationSpot>();
  spot->set_grid(8, 1);
  spot->set_image(Sheet(1000, 100));
  spot->set_loop(loop);
  // The play time comes after the grid and the image because the time per frame is worked out from
  // the number of frames: 1000 ms / 8 = 125 ms.
  spot->set_play_time(1.0f);
  spot->start();
  return spot;
}

// Walks one whole play in steps of 10 ms and compares each step with the frame worked out from the
// elapsed time.
TEST(AnimationSpot, FramesFollowThePlayTimeAndTheEndStopsIt) {
  auto spot = EightFrames(false);
  EXPECT_EQ(spot->frame_time_ms(), 125);
  // The spot takes the size of one cell, 1000 / 8 by 100, and not that of the sheet.
  EXPECT_EQ(spot->dimensions(), (talvo::math::Dimensions2<int>{125, 100}));
  int expected_frame = 0;
  for (int step = 1; step <= 100; ++step) {
    spot->update(0.01f);
    // Step 13 is 130 ms and gives frame 1. Step 100 is 1000 ms, which would give 8 and is held at
    // the last frame, 7: reaching the play time exactly does not end the play yet.
    expected_frame = std::min(step * 10 / 125, 7);
    ASSERT_EQ(spot->frame_index(), expected_frame) << step;
    ASSERT_TRUE(spot->is_playing()) << step;
  }
  // Frame 7 starts at 7 * 125 = 875.
  EXPECT_EQ(spot->frame_rect(), (AnimationSpot::FrameRect{875, 0, 125, 100}));
  EXPECT_TRUE(spot->update(0.01f));  // 1010 ms: the play ends
  EXPECT_FALSE(spot->is_playing());
  // Time and frame are back at 0 after the end, just as before a start, so finished() is what
  // tells the two apart.
  EXPECT_TRUE(spot->finished());
  EXPECT_EQ(spot->time_ms(), 0);
  EXPECT_EQ(spot->frame_index(), 0);
}

TEST(AnimationSpot, LoopRestartsAtZeroAndBackwardRunsDown) {
  auto spot = EightFrames(true);
  // 995 ms plus the next 10 ms passes the play time by 5. The loop drops that rest and starts
  // again at exactly 0.
  spot->set_time(0.995f);
  EXPECT_EQ(spot->frame_index(), 7);
  spot->update(0.01f);
  EXPECT_EQ(spot->time_ms(), 0);
  EXPECT_EQ(spot->frame_index(), 0);
  EXPECT_TRUE(spot->is_playing());

  auto back = EightFrames(false);
  // Direction 1 counts the time down: 300 ms is frame 2, 200 ms later 100 ms are left in frame 0,
  // and the next 200 ms go below zero and finish the play.
  back->set_direction(1);
  back->set_time(0.3f);
  EXPECT_EQ(back->frame_index(), 2);
  back->update(0.2f);
  EXPECT_EQ(back->frame_index(), 0);
  back->update(0.2f);
  EXPECT_TRUE(back->finished());

  auto odd = EightFrames(false);
  // An unknown direction is accepted when it is set and throws only at the next update.
  odd->set_direction(2);
  EXPECT_THROW(odd->update(0.01f), talvo::Exception);
}

TEST(AnimationSpot, PlayTimeRoundsEachFrame) {
  struct Case {
    float seconds;
    int frames;
    int frame_time;
  };
  // 1000 / 8 = 125, and 50 / 8 = 6.25 becomes 6. A play time of 0 and a spot without frames both
  // fall back to 100 ms, so the frame time is never 0 in these cases.
  const Case cases[] = {{1.0f, 8, 125}, {0.05f, 8, 6}, {0.0f, 8, 100}, {1.0f, 0, 100}};
  for (const Case& c : cases) {
    AnimationSpot spot;
    // A case with 0 frames gets neither grid nor image, which leaves the spot without frames to
    // divide by.
    if (c.frames > 0) {
      spot.set_grid(c.frames, 1);
      spot.set_image(Sheet(800, 10));
    }
    spot.set_play_time(c.seconds);
    EXPECT_EQ(spot.frame_time_ms(), c.frame_time) << c.seconds << " " << c.frames;
  }
}

// Frame i sits in column i / 2 and row i % 2 of this sheet of 4 columns and 2 rows, with cells of
// 64 x 64. At 800 ms / 8 = 100 ms per frame, 0.1 s shows frame 1 below frame 0, and 0.2 s shows
// frame 2 at the top of the next column.
TEST(AnimationSpot, GridCellsRunDownEachColumn) {
  AnimationSpot spot;
  spot.set_grid(4, 2);
  spot.set_image(Sheet(256, 128));
  spot.set_play_time(0.8f);
  spot.start();
  EXPECT_EQ(spot.frame_count(), 8u);
  EXPECT_EQ(spot.frame_rect(), (AnimationSpot::FrameRect{0, 0, 64, 64}));
  spot.set_time(0.1f);
  EXPECT_EQ(spot.frame_rect(), (AnimationSpot::FrameRect{0, 64, 64, 64}));
  spot.set_time(0.2f);
  EXPECT_EQ(spot.frame_rect(), (AnimationSpot::FrameRect{64, 0, 64, 64}));

  // A count of 0 or less is one cell.
  AnimationSpot whole;
  whole.set_grid(0, -3);
  whole.set_image(Sheet(256, 128));
  EXPECT_EQ(whole.frame_count(), 1u);
  EXPECT_EQ(whole.frame_size().width, 256);
}

// The factor is scaled to 255 and rounded, 0.5 * 255 = 127.5 giving 128; values outside 0 to 1 are
// clamped before they reach the tint.
TEST(AnimationSpot, AlphaIsTheTintsAlpha) {
  AnimationSpot spot;
  EXPECT_FLOAT_EQ(spot.alpha(), 1.0f);
  spot.set_alpha(0.5f);
  EXPECT_EQ(spot.color().GetAlpha(), 128);
  spot.set_alpha(2.0f);
  EXPECT_EQ(spot.color().GetAlpha(), 255);
  spot.set_alpha(-1.0f);
  EXPECT_EQ(spot.color().GetAlpha(), 0);
}

TEST(AnimationSpot, CloneTakesThePlayButIsNotPlaying) {
  auto spot = EightFrames(true);
  spot->set_alpha(0.5f);
  // The current alpha is passed along so that this call changes red, green and blue only.
  spot->set_color(Kiln::Color(10, 20, 30, spot->color().GetAlpha()));
  spot->set_float_position(10.75f, -2.5f);
  std::shared_ptr<AnimationSpot> copy = spot->clone();
  EXPECT_FALSE(copy->is_playing());
  EXPECT_TRUE(copy->loop());
  // The copy keeps the alpha but not the tint, so its colour is white at alpha 128.
  EXPECT_EQ(copy->color(), Kiln::Color(255, 255, 255, 128));
  EXPECT_EQ(copy->play_time_ms(), 1000);
  EXPECT_FLOAT_EQ(copy->float_position().x, 10.75f);
  EXPECT_FLOAT_EQ(copy->float_position().y, -2.5f);
  EXPECT_EQ(copy->rect().left, 10);
  // The integer rectangle cuts the fraction off towards zero: 10.75 gives 10 and -2.5 gives -2,
  // not -3. The float position keeps the exact values.
  EXPECT_EQ(copy->rect().top, -2);
}

// The skin's frame cache over the program's frame data.
class FrameData : public talvo::kiln::FrameDataParts {
 public:
  // Null means there is no optimized data, which leaves the frames to the two regular functions
  // below.
  std::shared_ptr<talvo::kiln::AnimationData> load_optimized(const std::string&) override {
    return nullptr;
  }
  // Takes the grid from the image, whereas regular() is handed the size and the grid by its caller
  // and never sees an image.
  std::shared_ptr<talvo::kiln::AnimationData> regular_of_image(const Kiln::Image& image) override {
    return std::make_shared<talvo::kiln::AnimationRegularData>(image);
  }
  std::shared_ptr<talvo::kiln::AnimationData> regular(
      const talvo::math::Dimensions2<int>& size,
      const talvo::math::Dimensions2<int>& grid) override {
    return std::make_shared<talvo::kiln::AnimationRegularData>(
        talvo::kiln::FrameSize{size.width, size.height},
        talvo::kiln::FrameGrid{grid.width, grid.height});
  }
};

// Installs the frame data before the skin is created and puts the former parts back before the
// base class tears down, since they are shared beyond this fixture.
class AnimationSpotSkinTest : public kilntest::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    previous_ = talvo::kiln::set_frame_data_parts(std::make_shared<FrameData>());
    RegisterManagers();
    // The language file is written before its path is set and the skin is created, so that it is
    // there when the skin looks for it.
    Write("xml_en/properties_en.xml", "<root/>");
    talvo::kiln::set_language_properties_path("xml_en/properties_en.xml");
    talvo::kiln::create_main_skin(nullptr);
    ASSERT_NE(talvo::kiln::skin(), nullptr);
  }
  void TearDown() override {
    talvo::kiln::set_frame_data_parts(previous_);
    SkinFixture::TearDown();
  }

 private:
  std::shared_ptr<talvo::kiln::FrameDataParts> previous_;
};

// The sheet has a file path here, and all four spots share the one image, so what differs between
// them can only come from the grid each spot was given.
TEST_F(AnimationSpotSkinTest, TwoGridsOverOneSheetEachKeepTheirFrames) {
  auto sheet = Sheet(256, 128, "gui/sheet.png");
  AnimationSpot wide;
  wide.set_grid(4, 2);
  wide.set_image(sheet);
  AnimationSpot tall;
  tall.set_grid(1, 2);
  tall.set_image(sheet);
  EXPECT_EQ(wide.frame_count(), 8u);
  EXPECT_EQ(wide.frame_size().width, 64);
  EXPECT_EQ(tall.frame_count(), 2u);
  EXPECT_EQ(tall.frame_size().width, 256);
  // The shared image keeps its own grid; a spot without a grid uses it.
  EXPECT_EQ(sheet->GetColumns(), 1);
  EXPECT_EQ(sheet->GetRows(), 1);
  AnimationSpot plain;
  plain.set_image(sheet);
  EXPECT_EQ(plain.frame_count(), 1u);
  // Cached per grid: the same grid gives the same frames.
  AnimationSpot again;
  again.set_grid(4, 2);
  again.set_image(sheet);
  // Compares the frames themselves, not just their count: both spots must hold the same cached
  // result.
  EXPECT_EQ(again.frames(), wide.frames());
  EXPECT_NE(again.frames(), tall.frames());
}

}  // namespace

}  // namespace animation_spot_test
