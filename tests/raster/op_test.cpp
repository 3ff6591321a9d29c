/*
 * Checks that an operation applied to an image is routed by pixel format, first by the format of
 * the image it runs on and then, for a two-image operation, by the format of the source. The
 * recording operations append a string to the global g_seen when a direct case runs, so tests that
 * read it clear it before applying. The fill tests run the library's own fill and compare the
 * pixels, or the lock log of a spy image, with expected values.
 */
#include "raster/Op.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "raster/Assign.h"
#include "raster/Fill.h"
#include "support/raster/reference.h"
#include "support/raster/spy_image.h"
#include "talvo/Exception.h"

namespace op_test {

using namespace talvo::g;
namespace rt = raster_test;

namespace {

using rt::raises_not_implemented;

// A one-image operation that records the format its direct case saw, the way
// the library's operations are built.
std::vector<std::string> g_seen;

class RecordingOp : public DirectCases<RecordingOp, UOp> {
 public:
  template <class F>
  void on_direct() {
    // The target is read without a null check, so the application must supply a rectangle even
    // when the caller left the pointer null.
    g_seen.push_back("direct " + std::to_string(F::id) + " target " +
                     std::to_string(target->right));
  }
};

// A two-image operation with an implementation per destination format.
class RecordingBOp : public DirectCases<RecordingBOp, BOp> {
 public:
  void on_palette() override { g_seen.push_back("destination palette"); }
  // Only declared here, because the body names RecordingBOpImplementation, which derives from this
  // class and so has to come after it.
  template <class F>
  void on_direct();
};

// Second stage of the dispatch: F is already fixed by the destination, and applying this object to
// the source image selects S.
template <class F>
class RecordingBOpImplementation : public DirectCases<RecordingBOpImplementation<F>, RecordingBOp> {
 public:
  explicit RecordingBOpImplementation(const RecordingBOp& op)
      : DirectCases<RecordingBOpImplementation<F>, RecordingBOp>(op) {}
  template <class S>
  void on_direct() {
    g_seen.push_back(std::to_string(F::id) + " from " + std::to_string(S::id));
  }
};

template <class F>
void RecordingBOp::on_direct() {
  // Hands the operation over to the second stage, which is applied to the source. An rgbx8888
  // destination with an rgb565 source therefore records "2 from 4".
  apply_implementation<RecordingBOpImplementation<F>>(*this, source_of(*this));
}

}  // namespace

TEST(OpDispatch, FirstCaseByFormatIdSecondBySourceFormat) {
  g_seen.clear();
  // Ids 1 to 8 are the formats that reach the direct case. The target recorded is the image width,
  // 3, since no rectangle was given.
  for (std::int32_t id = 1; id <= 8; ++id) {
    ImageRow image;
    image.reset(3, 2, PelFmt(id));
    RecordingOp op;
    image.apply(op);
  }
  std::vector<std::string> expected;
  for (std::int32_t id = 1; id <= 8; ++id)
    expected.push_back("direct " + std::to_string(id) + " target 3");
  EXPECT_EQ(g_seen, expected);

  g_seen.clear();
  ImageRow destination, source;
  destination.reset(2, 2, PelFmt(fmt_rgbx8888));
  source.reset(2, 2, PelFmt(fmt_rgb565));
  RecordingBOp op;
  destination.apply_from(nullptr, source, nullptr, op);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"2 from 4"}));
}

TEST(OpDispatch, UnservedCasesRaiseNotImplemented) {
  // A palette takes even an rgb565 image away from the direct case, and RecordingOp has no
  // implementation for the palette case.
  Palette palette(fmt_rgb888, 2);
  for (const PelFmt& format : {PelFmt(fmt_index8), PelFmt(fmt_raw16), PelFmt(fmt_raw32),
                               PelFmt(fmt_raw16b), PelFmt(fmt_rgb565, &palette)}) {
    ImageRow image;
    image.reset(2, 2, format);
    RecordingOp op;
    EXPECT_TRUE(raises_not_implemented([&] { image.apply(op); })) << format.id();
  }
  // A source of id 9..12 reaches the implementation's unserved case.
  for (std::int32_t id : {fmt_index8, fmt_raw16, fmt_raw32, fmt_raw16b}) {
    // The rgb888 destination passes the first stage, so the exception has to come from the second
    // one, out of the source's format.
    ImageRow destination, source;
    destination.reset(2, 2, PelFmt(fmt_rgb888));
    source.reset(2, 2, PelFmt(id));
    RecordingBOp op;
    EXPECT_TRUE(raises_not_implemented([&] {
      destination.apply_from(nullptr, source, nullptr, op);
    })) << id;
  }
}

TEST(OpDispatch, ImageWithoutAFormatIgnoresEveryOperation) {
  // These ids lie outside 1 to 12. Unlike ids 9 to 12, which raise, they run no case and report no
  // error, for fill as well.
  for (std::int32_t id : {0, 13, -4}) {
    ImageRow image;
    image.reset(2, 2, PelFmt(id));
    g_seen.clear();
    RecordingOp op;
    EXPECT_NO_THROW(image.apply(op));
    EXPECT_NO_THROW(image.fill(0x1234));
    EXPECT_TRUE(g_seen.empty());
  }
}

TEST(OpDispatch, NullTargetMeansTheWholeImageForOneApplication) {
  ImageRow image;
  image.reset(5, 4, PelFmt(fmt_rgb565));
  g_seen.clear();
  RecordingOp op;
  image.apply(op);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"direct 4 target 5"}));
  // The rectangle recorded above was 5 wide, so the null pointer was replaced during the call.
  // Putting it back lets the same operation be applied later to an image of another size.
  EXPECT_EQ(op.target, nullptr) << "no pointer to the application's frame is left behind";

  const Rect given{1, 1, 2, 2};
  op.target = &given;
  image.apply(op);
  EXPECT_EQ(op.target, &given);
}

TEST(ImageContext, CreatesOperationsWithTheirParameters) {
  ImageContext& context = image_context();
  ImageRow image;
  EXPECT_EQ(&image.context(), &context);

  UOpFillStd* fill = context.new_fill(0xABCD);
  EXPECT_EQ(fill->colour, 0xABCDu);
  EXPECT_EQ(fill->target, nullptr);
  EXPECT_EQ(fill->destination, nullptr);
  // What the context creates goes back through release, which also accepts null.
  context.release(fill);

  OpAssignStd* assign = context.new_assign();
  EXPECT_EQ(assign->source, nullptr);
  EXPECT_EQ(assign->source_rect, nullptr);
  context.release(assign);
  context.release(nullptr);
}

// ---------------------------------------------------------------------------
// Fill

TEST(Fill, StoresTheRawValueAtEachFormatsSize) {
  // The colour is cut to the pixel size without conversion: 0x1FFFF is stored as 0xFFFF in two
  // bytes and 0x10000 as 0. Bits in an x field are stored as given, such as the 0xAB of the
  // rgbx8888 row.
  struct Case {
    std::int32_t id;
    std::uint32_t colour;
    std::uint32_t stored;
  };
  for (const Case& c :
       {Case{fmt_rgb888, 0xAA123456u, 0x123456}, Case{fmt_rgbx8888, 0xAB123456u, 0xAB123456u},
        Case{fmt_rgba8888, 0x01020304u, 0x01020304u}, Case{fmt_rgb565, 0x1FFFFu, 0xFFFF},
        Case{fmt_rgbx5551, 0x12348001u, 0x8001}, Case{fmt_rgba5551, 0xFFFF, 0xFFFF},
        Case{fmt_rgbx4444, 0xF00F, 0xF00F}, Case{fmt_rgba4444, 0x10000, 0}}) {
    ImageRow image;
    image.reset(6, 4, PelFmt(c.id));
    std::uint8_t* p = image.block();
    for (std::int32_t i = 0; i < image.pitch() * 4; ++i) p[i] = 0xEE;
    // An untouched pixel reads back as 0xEE repeated over its own size, so 0xEEEE for a two-byte
    // format.
    const std::uint32_t sentinel = 0xEEEEEEEEu & rt::size_mask(rt::format(c.id));
    // Right and bottom are exclusive: this covers x 1 to 3 and y 1 to 2.
    const Rect r{1, 1, 4, 3};
    image.fill(c.colour, &r);
    for (std::int32_t y = 0; y < 4; ++y) {
      for (std::int32_t x = 0; x < 6; ++x) {
        const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
        ASSERT_EQ(rt::at(image, x, y), inside ? c.stored : sentinel)
            << c.id << " at " << x << "," << y;
      }
    }
  }
}

TEST(Fill, NullRectangleFillsTheWholeImage) {
  ImageRow image;
  image.reset(3, 3, PelFmt(fmt_rgb888));
  image.fill(0x010203);
  for (std::int32_t y = 0; y < 3; ++y)
    for (std::int32_t x = 0; x < 3; ++x) EXPECT_EQ(rt::at(image, x, y), 0x010203u);
}

TEST(Fill, EmptyRectangleWritesNothing) {
  std::vector<std::string> log;
  rt::SpyImage image("i", log);
  image.reset(4, 4, PelFmt(fmt_rgbx8888));
  // The three rectangles have no width, no height and reversed edges.
  for (const Rect& r : {Rect{1, 1, 1, 3}, Rect{1, 1, 3, 1}, Rect{3, 3, 1, 1}}) {
    image.fill(0xFFFFFFFFu, &r);
  }
  for (std::uint8_t b : rt::bytes_of(image)) ASSERT_EQ(b, 0);
  EXPECT_EQ(log.size(), 6u) << "each fill still locks once";
}

TEST(Fill, LocksTheRectangleReadWriteOnce) {
  std::vector<std::string> log;
  rt::SpyImage image("i", log);
  image.reset(4, 4, PelFmt(fmt_rgb565));
  log.clear();
  const Rect r{0, 1, 4, 3};
  image.fill(0x1234, &r);
  EXPECT_EQ(log, (std::vector<std::string>{"i lock 0 0,1,4,3", "i unlock"}));

  image.lost = true;
  log.clear();
  image.fill(0xFFFF);
  EXPECT_EQ(log, (std::vector<std::string>{"i lock 0 0,0,4,4"}))
      << "a lock without pixels is not unlocked";
  // The earlier fill began at row 1, so this pixel is still zero unless the fill on the lost image
  // wrote something.
  EXPECT_EQ(rt::at(image, 0, 0), 0u);
}

TEST(Fill, IndexedAndRawImagesRaiseBeforeAnyLock) {
  Palette palette(fmt_rgbx8888, 4);
  for (const PelFmt& format :
       {PelFmt(fmt_index8, &palette), PelFmt(fmt_rgb565, &palette), PelFmt(fmt_index8),
        PelFmt(fmt_raw16), PelFmt(fmt_raw32), PelFmt(fmt_raw16b)}) {
    std::vector<std::string> log;
    rt::SpyImage image("i", log);
    image.reset(2, 2, format);
    // With the log emptied after reset, an entry would mean that the fill locked the image before
    // its format was refused.
    log.clear();
    EXPECT_TRUE(raises_not_implemented([&] { image.fill(0x01); })) << format.id();
    EXPECT_TRUE(log.empty());
    for (std::uint8_t b : rt::bytes_of(image)) ASSERT_EQ(b, 0);
  }
}

TEST(Fill, RoutineFollowsThePixelSizeNotTheLayout) {
  // The implementation's case depends only on the size of the format.
  ImageRow image;
  image.reset(2, 1, PelFmt(fmt_rgba4444));
  UOpFillStd op(0xBEEF);
  // The destination is set before the implementation is built from op.
  op.destination = &image;
  UOpFillStdImplementation<Rgb888> impl(op);  // built for another format
  image.apply(impl);
  // The second pixel shows the step used: three-byte writes of 0x00BEEF would leave 0xEF00 here.
  EXPECT_EQ(rt::at(image, 1, 0), 0xBEEFu);
}

}  // namespace op_test
