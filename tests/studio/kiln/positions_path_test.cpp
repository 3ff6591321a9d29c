// Positions paths: tracing from pictures, transformations, the stored form
// and the mover.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "studio/kiln/PositionsPath.h"
#include "talvo/Exception.h"
#include "talvo/io/Stream.h"

namespace positions_path_test {

namespace {

using talvo::kiln::PositionsPath;
using talvo::kiln::PositionsPathMover;
using Position = PositionsPath::Position;
using Positions = std::vector<Position>;

// The pixels are given row by row from the top. They are copied without a size check, so the
// vector must not hold more than width * height values. Writing through GetBits() goes past the
// image's own methods, hence the explicit notice that the bits changed.
std::unique_ptr<Kiln::MemoryImage> Picture(int width, int height,
                                           const std::vector<std::uint32_t>& pixels) {
  auto image = std::make_unique<Kiln::MemoryImage>();
  image->Create(width, height);
  std::copy(pixels.begin(), pixels.end(), image->GetBits());
  image->MarkBitsChanged();
  return image;
}

// Builds a path without a picture, so it has no picture size. The flips depend on that size, which
// is why their test starts from Picture() instead.
PositionsPath PathOf(const Positions& positions) {
  PositionsPath path;
  for (const Position& p : positions) path.add(p);
  return path;
}

// Each pixel that is not zero becomes a position, and positions are ordered by rising pixel value.
// In {0, 3, 0, 1} the value 1 at x = 3 therefore comes before the 3 at x = 1. The sort must be
// stable for equal values to keep their scan order, and unsigned, or 0x80000000 would count as
// negative and come first.
TEST(PositionsPathTrace, ColourValuesGiveTheOrderAndOneValueKeepsScanOrder) {
  struct Case {
    std::vector<std::uint32_t> pixels;
    Positions expected;
  };
  const Case cases[] = {
      {{0, 3, 0, 1}, {{3, 0}, {1, 0}}},
      {{0, 5, 0, 5}, {{1, 0}, {3, 0}}},
      {{0, 0, 0, 0}, {}},
      // The whole ARGB value counts, unsigned: an opaque pixel goes last.
      {{0xFF000001, 0x00000002, 0x80000000, 0}, {{1, 0}, {2, 0}, {0, 0}}},
      // Equal values keep scan order among themselves.
      {{7, 2, 7, 2}, {{1, 0}, {3, 0}, {0, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    auto picture = Picture(4, 1, c.pixels);
    PositionsPath path(picture.get());
    EXPECT_EQ(path.positions(), c.expected);
    // The size is taken from the picture even when no pixel is set, as in the case of four zeros.
    EXPECT_EQ(path.width(), 4);
    EXPECT_EQ(path.height(), 1);
  }
}

TEST(PositionsPathTrace, RowsAreScannedFromTheTopAndAComparatorCanReverse) {
  auto picture = Picture(2, 2, {0, 1, 2, 0});
  EXPECT_EQ(PositionsPath(picture.get()).positions(), (Positions{{1, 0}, {0, 1}}));
  // The comparator replaces the rising order by value: 2 at (0, 1) now comes before 1 at (1, 0).
  PositionsPath reversed(picture.get(),
                         [](const auto& a, const auto& b) { return a.value > b.value; });
  EXPECT_EQ(reversed.positions(), (Positions{{0, 1}, {1, 0}}));
  EXPECT_TRUE(PositionsPath(nullptr).empty());
}

TEST(PositionsPathEdit, PositionOutsideThePathThrows) {
  PositionsPath path = PathOf({{1, 2}});
  EXPECT_EQ(path.position(0), (Position{1, 2}));
  EXPECT_THROW(path.position(1), talvo::Exception);
  try {
    path.position(5);
  } catch (const talvo::Exception& e) {
    EXPECT_STREQ(e.what(), "Attempt to take non-existent positions-path's position");
  }
}

TEST(PositionsPathEdit, TransformsMoveEveryPosition) {
  // All pixels are zero, so the picture adds no position and only lends the path its size of 10 by
  // 5.
  auto picture = Picture(10, 5, std::vector<std::uint32_t>(50, 0));
  PositionsPath path(picture.get());
  path.add({0, 0});
  path.add({3, 1});
  path.push_front({9, 4});
  EXPECT_EQ(path.positions(), (Positions{{9, 4}, {0, 0}, {3, 1}}));

  PositionsPath flipped = path;
  // A flip mirrors within the picture: x becomes 9 - x, so 9, 0, 3 turn into 0, 9, 6. The vertical
  // flip below uses 4 - y in the same way.
  flipped.flip_horizontal();
  EXPECT_EQ(flipped.positions(), (Positions{{0, 4}, {9, 0}, {6, 1}}));
  flipped.flip_vertical();
  EXPECT_EQ(flipped.positions(), (Positions{{0, 0}, {9, 4}, {6, 3}}));

  PositionsPath moved = path;
  // Moving does not clip to the picture: x = 0 becomes -1 and stays in the path.
  moved.translate({-1, 2});
  EXPECT_EQ(moved.positions(), (Positions{{8, 6}, {-1, 2}, {2, 3}}));

  PositionsPath turned = PathOf({{2, 0}, {1, 1}});
  turned.rotate(3.14159265f / 2, {0, 0});
  EXPECT_EQ(turned.positions(), (Positions{{0, 2}, {0, 1}}));  // -1 + 0.5 truncates to 0
  // Rounding adds a half and truncates toward zero.
  PositionsPath scaled = PathOf({{3, 3}, {-3, -3}});
  // Halves therefore move upwards on both sides of zero. 3 * 1.5 is 4.5 and gives 5, while -3 *
  // 1.5 is -4.5, becomes -4.0 with the half added and gives -4.
  scaled.scale(0.5f, 1.5f, {0, 0});
  EXPECT_EQ(scaled.positions(), (Positions{{2, 5}, {-1, -4}}));

  // Appending a position of the path itself.
  PositionsPath self = PathOf({{4, 4}});
  self.add(self.position(0));
  EXPECT_EQ(self.size(), 2);
}

TEST(PositionsPathEdit, InsideCountsBothBounds) {
  const PositionsPath path = PathOf({{0, 0}, {10, 5}});
  EXPECT_TRUE(path.inside({0, 0}, {10, 5}));
  EXPECT_FALSE(path.inside({0, 0}, {9, 5}));
  EXPECT_FALSE(path.inside({1, 0}, {20, 5}));
  // With no position to test, an empty path is inside any bounds, even these, whose minimum lies
  // above their maximum.
  EXPECT_TRUE(PositionsPath().inside({100, 100}, {0, 0}));
}

std::string Written(const PositionsPath& path) {
  std::stringbuf bytes;
  talvo::io::OStream out(&bytes, nullptr);
  path.write(out);
  return bytes.str();
}

// The path starts with a position of its own, so a read that fails without clearing it shows up as
// a path that is not empty. The stream's state is handed out only when a caller asks for it.
PositionsPath ReadBack(const std::string& bytes, unsigned* state = nullptr) {
  std::stringbuf buffer(bytes);
  talvo::io::IStream in(&buffer, nullptr);
  PositionsPath path = PathOf({{99, 99}});
  path.read(in);
  if (state) *state = in.rdstate();
  return path;
}

TEST(PositionsPathStream, AWrittenPathReadsBackTheSame) {
  auto picture = Picture(3, 2, {0, 2, 0, 1, 0, 3});
  const PositionsPath path(picture.get());
  const std::string bytes = Written(path);
  // The head takes 16 bytes, with the count in the last four, and each position takes 8.
  EXPECT_EQ(bytes.size(), 16u + 3 * 8u);
  EXPECT_EQ(ReadBack(bytes), path);
}

TEST(PositionsPathStream, TheLongCountFormIsRead) {
  std::string bytes = Written(PathOf({{1, 2}}));
  // The marker FE FF FF FF goes in where the count normally starts, which pushes the real count of
  // 1 from offset 12 to offset 16. The reader must take the marker as a sign that the count
  // follows, not as a count.
  bytes.insert(12, std::string("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(ReadBack(bytes).positions(), (Positions{{1, 2}}));
}

TEST(PositionsPathStream, ACountBeyondTheBytesLeftFailsWithoutReading) {
  std::string bytes = Written(PathOf({{1, 2}, {3, 4}}));
  bytes[12] = '\x03';  // three announced, two there
  unsigned state = 0;
  EXPECT_TRUE(ReadBack(bytes, &state).empty());
  EXPECT_NE(state & talvo::io::Stream::badbit, 0u);

  // The count becomes 0x7FFFFFFF. Multiplied by 8 bytes it no longer fits 32 bits, so a check done
  // in that width could wrap around and let it through.
  bytes[12] = bytes[13] = bytes[14] = '\xFF';
  bytes[15] = '\x7F';
  EXPECT_TRUE(ReadBack(bytes, &state).empty());
  EXPECT_NE(state & talvo::io::Stream::badbit, 0u);

  // A stream cut inside its head reads as an empty path.
  EXPECT_TRUE(ReadBack(bytes.substr(0, 6), &state).empty());
}

TEST(PositionsPathMoverTest, MovesAtItsSpeedAndFinishesAfterTheLastPoint) {
  const PositionsPath path = PathOf({{0, 0}, {100, 0}});
  PositionsPathMover mover(&path);
  // A mover that has not been started counts as finished.
  EXPECT_TRUE(mover.finished());
  mover.set_speed(400);
  mover.start(false);
  // 400 units a second for 0.125 seconds is 50 units, half of the segment.
  mover.update(0.125f);
  EXPECT_FLOAT_EQ(mover.position().x, 50);
  mover.update(0.125f);
  EXPECT_FLOAT_EQ(mover.position().x, 100);
  // Arriving exactly at the last point does not finish the move. It takes a further update with
  // time left over, so a caller sees the end position once before finished() turns true.
  EXPECT_FALSE(mover.finished());
  mover.update(0.125f);
  EXPECT_TRUE(mover.finished());
  EXPECT_FLOAT_EQ(mover.progress(), 1);
}

TEST(PositionsPathMoverTest, CarriesLeftOverTimeIntoTheNextSegment) {
  const PositionsPath path = PathOf({{0, 0}, {3, 4}, {3, 10}});
  PositionsPathMover mover(&path);
  // No speed is set, and the checks show a default of one unit a second: the first segment is 5
  // long (3, 4, 5) and takes 5 seconds, the second is 6 long and takes 6.
  mover.start(false);
  mover.update(5);
  EXPECT_FLOAT_EQ(mover.position().x, 3);
  EXPECT_FLOAT_EQ(mover.position().y, 4);
  mover.update(6);
  EXPECT_FLOAT_EQ(mover.position().y, 10);
  // Full progress and being finished are separate states; a caller that waits for the end must ask
  // finished().
  EXPECT_FLOAT_EQ(mover.progress(), 1);
  EXPECT_FALSE(mover.finished());
  mover.update(0.01f);
  EXPECT_TRUE(mover.finished());
}

TEST(PositionsPathMoverTest, ReverseAndLoop) {
  const PositionsPath path = PathOf({{0, 0}, {10, 0}, {10, 10}});
  PositionsPathMover mover(&path);
  mover.set_speed(1);
  mover.start(true);
  EXPECT_TRUE(mover.reversed());
  EXPECT_FLOAT_EQ(mover.position().y, 10);
  // A reversed run starts on the last point, index 2, and heads for index 1. The 15 units that
  // follow use 10 to reach (10, 0) and 5 more to reach (5, 0).
  EXPECT_EQ(mover.next_index(), 1);
  mover.update(15);
  EXPECT_FLOAT_EQ(mover.position().x, 5);
  EXPECT_FLOAT_EQ(mover.position().y, 0);

  mover.set_loop(true);
  mover.start(false);
  mover.update(25);  // past the end: on the way back to the start
  EXPECT_FALSE(mover.finished());
  // The two segments use up 20 of the 25 units. The other 5 run along the diagonal from (10, 10)
  // back to (0, 0), so each coordinate loses 5 / sqrt(2), about 3.54.
  EXPECT_NEAR(mover.position().x, 10 - 5 / std::sqrt(2.0f), 1e-4);
  EXPECT_NEAR(mover.position().y, 10 - 5 / std::sqrt(2.0f), 1e-4);
  // Whole laps (the way back included) change nothing.
  const float lap = 20 + 10 * std::sqrt(2.0f);
  // The tolerance below is wider than before because rounding errors of the three laps add up in
  // float.
  mover.update(3 * lap);
  EXPECT_NEAR(mover.position().x, 10 - 5 / std::sqrt(2.0f), 1e-2);
  // A huge step on a looping path ends at once, somewhere on the path.
  mover.update(1e9f);
  // Near 1e9 neighbouring floats are 64 apart, more than a lap of about 34.1, so the exact place
  // means nothing and only the range is checked. Going round lap by lap would take some 29 million
  // rounds.
  EXPECT_FALSE(mover.finished());
  EXPECT_GE(mover.position().x, 0);
  EXPECT_LE(mover.position().x, 10);
}

TEST(PositionsPathMoverTest, DegeneratePaths) {
  const PositionsPath one = PathOf({{7, 7}});
  PositionsPathMover single(&one);
  single.start(false);
  // A single point has no length to divide by, so progress is 0 after the start and jumps to 1
  // with the update that finishes the move.
  EXPECT_FLOAT_EQ(single.progress(), 0);
  single.update(1);
  EXPECT_TRUE(single.finished());
  EXPECT_FLOAT_EQ(single.progress(), 1);

  // A looping path without length stays on its point.
  const PositionsPath still = PathOf({{2, 2}, {2, 2}});
  PositionsPathMover looping(&still);
  // A lap of length zero uses up no time, so a mover that subtracts laps until the time is gone
  // would never return.
  looping.set_loop(true);
  looping.start(false);
  looping.update(3);
  EXPECT_FALSE(looping.finished());
  EXPECT_FLOAT_EQ(looping.position().x, 2);

  const PositionsPath empty;
  PositionsPathMover none(&empty);
  // An empty path is accepted when the mover is built; the error comes only with the start, as
  // there is no point to stand on.
  EXPECT_THROW(none.start(false), talvo::Exception);

  PositionsPathMover stopped(&one);
  // The same single point finished after one update at the default speed. At speed 0 it never
  // does, so time alone does not end a move.
  stopped.set_speed(0);
  stopped.start(false);
  stopped.update(1);
  EXPECT_FALSE(stopped.finished());
}

}  // namespace

}  // namespace positions_path_test
