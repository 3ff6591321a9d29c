// Frame data: even grids cut column by column, "_anim.dat" files written
// and read back (from archives too), the long-count marker, and damaged
// files that must not take the program down.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "studio/kiln/AnimationData.h"
#include "support/studio/kiln/kiln_fixture.h"
#include "talvo/io/Stream.h"

namespace animation_data_test {

namespace {

using talvo::kiln::AnimationFrame;
using talvo::kiln::AnimationOptimizedData;
using talvo::kiln::AnimationRegularData;
using talvo::kiln::FrameGrid;
using talvo::kiln::FrameSize;

// What frame() returns for an index past the end; the tests compare with it to show that such an
// index is answered and not a fault.
const AnimationFrame kZero{};

TEST(AnimationRegularData, FramesRunDownEachColumnFirst) {
  const AnimationRegularData data(FrameSize{100, 50}, FrameGrid{4, 2});
  EXPECT_EQ(data.frame_size(), (FrameSize{25, 25}));
  ASSERT_EQ(data.frame_count(), 8u);
  EXPECT_EQ(data.frame(0), (AnimationFrame{0, 0, 0, 0, 25, 25}));
  EXPECT_EQ(data.frame(1), (AnimationFrame{0, 0, 0, 25, 25, 50}));  // below the first
  EXPECT_EQ(data.frame(2), (AnimationFrame{0, 0, 25, 0, 50, 25}));
  // Frame 7 in a grid of 2 rows is column 7 / 2 = 3, row 7 % 2 = 1, so its left is 3 x 25 = 75 and
  // its top is 25.
  EXPECT_EQ(data.frame(7), (AnimationFrame{0, 0, 75, 25, 100, 50}));
  EXPECT_EQ(data.frame(8), kZero);
  EXPECT_EQ(data.frame(std::numeric_limits<unsigned>::max()), kZero);
}

TEST(AnimationRegularData, LeftOverPixelsBelongToNoFrame) {
  // 101 / 4 is cut to 25, so the last column ends at 100 and the pixel column left over is not
  // spread over the frames.
  const AnimationRegularData data(FrameSize{101, 50}, FrameGrid{4, 1});
  EXPECT_EQ(data.frame_size(), (FrameSize{25, 50}));
  EXPECT_EQ(data.frame(3), (AnimationFrame{0, 0, 75, 0, 100, 50}));
}

TEST(AnimationRegularData, BrokenGridsGiveNoFramesInsteadOfFaults) {
  struct Case {
    FrameSize size;
    FrameGrid grid;
    std::uint32_t frames;
  };
  // The product of 100000 x 100000 does not fit 32 bits and would wrap to a believable count, so
  // it must be checked before it is used. The last case is the finest grid allowed here, one pixel
  // per cell, and still gives 64 x 64 = 4096 frames.
  const Case cases[] = {
      {{64, 64}, {1, 1}, 1},      {{0, 0}, {1, 1}, 1},  // an empty image still has its one frame
      {{64, 64}, {0, 1}, 0},                            // no columns: no division by zero
      {{64, 64}, {1, -3}, 0},     {{4, 4}, {100000, 100000}, 0},  // far more cells than pixels
      {{64, 64}, {64, 64}, 4096},
  };
  for (const Case& c : cases) {
    const AnimationRegularData data(c.size, c.grid);
    EXPECT_EQ(data.frame_count(), c.frames) << c.grid.columns << " x " << c.grid.rows;
  }
}

TEST(AnimationRegularData, AnImageGivesItsSizeAndCellGrid) {
  Kiln::MemoryImage image(nullptr);
  image.Create(60, 40);
  // SetGrid takes rows first while FrameGrid takes columns first. Here the cells are 60 / 3 by 40
  // / 2; with the two mixed up they would be 30 x 13.
  image.SetGrid(2, 3);  // rows, columns
  const AnimationRegularData data(image);
  EXPECT_EQ(data.frame_size(), (FrameSize{20, 20}));
  EXPECT_EQ(data.frame_count(), 6u);
  EXPECT_EQ(data.frame(1), (AnimationFrame{0, 0, 0, 20, 20, 40}));
}

TEST(AnimationOptimizedData, TheCompanionFileReplacesTheExtension) {
  struct Case {
    const char* image;
    const char* companion;
  };
  // The last dot counts, and just when it comes after the last slash: the dot in v1.2 belongs to a
  // folder, so that name gets the ending appended. Slashes are kept as they were given.
  const Case cases[] = {
      {"images/fire.png", "images/fire_anim.dat"},
      {"data\\gui\\a.b.jpg", "data\\gui\\a.b_anim.dat"},
      {"noext", "noext_anim.dat"},
      {"v1.2/noext", "v1.2/noext_anim.dat"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnimationOptimizedData::file_name_for(c.image), c.companion);
}

// An "_anim.dat" stream: format byte, count (or the marker and the count),
// the entries and the frame size; entries_written may differ from count.
std::string AnimBytes(std::uint32_t count, bool marker, std::uint32_t entries_written,
                      bool frame_size = true) {
  std::stringbuf bytes;
  talvo::io::OStream out(&bytes, nullptr);
  out.write_header();
  out.write_value(std::uint8_t{0});
  // The marker takes the place of the count and says that the real count follows as another 32-bit
  // value.
  if (marker) out.write_uint32(0xFFFFFFFE);
  out.write_uint32(count);
  for (std::uint32_t i = 0; i < entries_written; ++i) {
    out.write_value(std::uint8_t{0});
    // Entry i holds the values i to i + 5, so every field differs from its neighbours and a
    // swapped reading order shows up. Each entry takes 25 bytes: one byte and six 32-bit integers.
    const std::int32_t n = static_cast<std::int32_t>(i);
    for (std::int32_t v : {n, n + 1, n + 2, n + 3, n + 4, n + 5}) out.write_value(v);
  }
  if (frame_size) {
    out.write_value(std::int32_t{64});
    out.write_value(std::int32_t{48});
  }
  return bytes.str();
}

class AnimationFileTest : public kilntest::KilnFixture {};

TEST_F(AnimationFileTest, SavedDataLoadsBackTheSame) {
  AnimationOptimizedData data;
  data.set_frame_size({64, 48});
  data.add_frame({3, 4, 10, 20, 30, 40});
  // The negative offset checks that offsets keep their sign in the file.
  data.add_frame({-1, 0, 0, 0, 5, 5});
  ASSERT_TRUE(data.save("fire_anim.dat"));

  AnimationOptimizedData read;
  ASSERT_TRUE(read.load("fire_anim.dat"));
  EXPECT_EQ(read.frame_size(), (FrameSize{64, 48}));
  ASSERT_EQ(read.frame_count(), 2u);
  EXPECT_EQ(read.frame(0), (AnimationFrame{3, 4, 10, 20, 30, 40}));
  EXPECT_EQ(read.frame(1), (AnimationFrame{-1, 0, 0, 0, 5, 5}));
  EXPECT_EQ(read.frame(2), kZero);
}

TEST_F(AnimationFileTest, TheRectangleComesBeforeTheOffsetInTheFile) {
  Write("a_anim.dat", AnimBytes(1, false, 1));
  AnimationOptimizedData data;
  ASSERT_TRUE(data.load("a_anim.dat"));
  // Written as left 0, top 1, right 2, bottom 3, offset 4, 5.
  EXPECT_EQ(data.frame(0), (AnimationFrame{4, 5, 0, 1, 2, 3}));
}

TEST_F(AnimationFileTest, TheMarkerIsFollowedByTheRealCount) {
  Write("a_anim.dat", AnimBytes(3, true, 3));
  AnimationOptimizedData data;
  ASSERT_TRUE(data.load("a_anim.dat"));
  EXPECT_EQ(data.frame_count(), 3u);
  // Entry 2 was written as 2 to 7: the rectangle takes 2, 3, 4, 5 and the offset 6, 7.
  EXPECT_EQ(data.frame(2), (AnimationFrame{6, 7, 2, 3, 4, 5}));
  EXPECT_EQ(data.frame_size(), (FrameSize{64, 48}));
}

TEST_F(AnimationFileTest, ACountOfZeroStillReadsTheFrameSize) {
  // The frame size directly follows the count here, so a loader that returns early on zero would
  // leave it unread.
  Write("a_anim.dat", AnimBytes(0, false, 0));
  AnimationOptimizedData data;
  ASSERT_TRUE(data.load("a_anim.dat"));
  EXPECT_EQ(data.frame_count(), 0u);
  EXPECT_EQ(data.frame_size(), (FrameSize{64, 48}));
}

TEST_F(AnimationFileTest, ACountBeyondTheFileIsRefused) {
  struct Case {
    std::uint32_t count;
    bool marker;
    std::uint32_t written;
  };
  // 0xFFFFFFFF is one above the marker and must be taken as an ordinary, impossible count. The
  // second case puts a huge count behind the marker, where it needs the same check. The third is
  // short by a single entry, so the count has to be compared with the bytes really left.
  const Case cases[] = {
      {0xFFFFFFFF, false, 1},
      {0x7FFFFFFF, true, 0},
      {5, false, 4},
  };
  for (const Case& c : cases) {
    Write("a_anim.dat", AnimBytes(c.count, c.marker, c.written, false));
    AnimationOptimizedData data;
    // A frame from before the load must be gone afterwards, so a refused file leaves no old data
    // behind.
    data.add_frame({1, 1, 1, 1, 1, 1});
    EXPECT_FALSE(data.load("a_anim.dat")) << c.count;
    EXPECT_EQ(data.frame_count(), 0u);
  }
  EXPECT_NE(log_text().find("frames do not fit in the file"), std::string::npos);
}

TEST_F(AnimationFileTest, AFileEndingBeforeTheFrameSizeLeavesItZero) {
  Write("a_anim.dat", AnimBytes(2, false, 2, false));
  AnimationOptimizedData data;
  // A missing frame size is not an error, unlike missing entries: the frames are kept and the load
  // succeeds.
  ASSERT_TRUE(data.load("a_anim.dat"));
  EXPECT_EQ(data.frame_count(), 2u);
  EXPECT_EQ(data.frame_size(), (FrameSize{0, 0}));
}

TEST_F(AnimationFileTest, MissingFilesAndUnwritablePlacesFail) {
  AnimationOptimizedData data;
  EXPECT_FALSE(data.load("none_anim.dat"));
  // This makes taken/file a plain file, so a save below it would need a folder where a file
  // already stands and has to fail.
  Write("taken/file", "x");
  EXPECT_FALSE(data.save("taken/file/a_anim.dat"));
}

TEST_F(AnimationFileTest, FilesAreReadFromTheArchivesFirst) {
  Write("gui/fire_anim.dat", AnimBytes(1, false, 1));
  // The loose file has one frame and the archived one two, so the count tells which was read. The
  // backslash and the capitals in the requested name show that archive lookup ignores slash style
  // and case.
  kilntest::MountedPak pak(folder / "data.pak", {{"gui/fire_anim.dat", AnimBytes(2, false, 2)}});
  AnimationOptimizedData data;
  ASSERT_TRUE(data.load("gui\\FIRE_anim.dat"));
  EXPECT_EQ(data.frame_count(), 2u);
}

}  // namespace

}  // namespace animation_data_test
