// Spots: the rectangle and its hooks, the text spot's escapes, wrapping,
// sizes, alignment and letter-by-letter drawing with its line cache, the
// image spot's placing, clipping, scaling, mirroring and tint, and the
// spot property holder.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/ImageSpot.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"
#include "support/studio/kiln/skin_fixture.h"
#include "support/studio/kiln_gui/control_doubles.h"
#include "support/studio/kiln_gui/gui_probes.h"
#include "talvo/properties/PropertySet.h"

namespace spots_test {

namespace {

using namespace guitest;
using talvo::kiln::BasicSpot;
using talvo::kiln::ImageSpot;
using talvo::kiln::TextSpot;

// Checks spots at three levels: the hooks a BasicSpot calls, the lines and draw calls a TextSpot
// produces, and the pixels or stretched blits an ImageSpot leaves behind. HookSpot logs its hooks
// in order, a recording font keeps drawn text and counts measurements, and a stretch recorder
// notes rectangles in place of pixels. Text lines are cached, so several tests depend on which
// setter makes the spot build them again. The last part ties a spot to stored properties through a
// PropertySpotHolder, with values flowing from the store to the spot, or from the spot to an empty
// store.
class HookSpot : public BasicSpot {
 public:
  void on_draw(Kiln::Graphics*) override { log.push_back("draw"); }
  // The result depends on the argument so that the test can see update() hand it back: 2 gives
  // true, 0 gives false.
  bool on_update(float seconds) override {
    log.push_back("update");
    return seconds > 1;
  }
  void on_position_changed() override { log.push_back("position"); }
  void on_dimensions_changed() override { log.push_back("dimensions"); }
  Log log;
};

TEST(BasicSpot, TheRectangleMovesWithItsSizeAndCallsItsHooks) {
  HookSpot spot;
  EXPECT_TRUE(spot.visible());
  spot.set_dimensions({30, 20});
  spot.set_position({5, 6});
  EXPECT_EQ(spot.rect().right, 35);
  EXPECT_EQ(spot.rect().bottom, 26);
  spot.set_position({5, 6});      // the hook runs even so
  spot.set_dimensions({30, 20});  // the same size: nothing
  EXPECT_EQ(spot.log, (Log{"dimensions", "position", "position"}));

  spot.log.clear();
  // This equals the current rectangle, so neither hook runs. When both parts change, the position
  // hook comes before the dimensions hook.
  spot.set_rect(5, 6, 35, 26);
  spot.set_rect(7, 6, 37, 26);  // moved only
  spot.set_rect(7, 6, 40, 30);  // resized only
  spot.set_rect(0, 0, 1, 1);    // both
  EXPECT_EQ(spot.log, (Log{"position", "dimensions", "position", "dimensions"}));

  spot.log.clear();
  EXPECT_TRUE(spot.update(2));
  EXPECT_FALSE(spot.update(0));
  spot.draw(nullptr);
  spot.hide();
  // A hidden spot does not reach on_draw, so the log holds one "draw" for two calls.
  spot.draw(nullptr);
  EXPECT_EQ(spot.log, (Log{"update", "update", "draw"}));
  EXPECT_FALSE(spot.rect().visible);
}

TEST(BasicSpot, ExtremePositionsSaturateInsteadOfOverflowing) {
  BasicSpot spot;
  spot.set_dimensions({100, 100});
  spot.set_position({2147483600, -2147483600});
  // 2147483600 + 100 is past the largest int, so the right edge stops at 2147483647. The size is
  // read back from the edges, which leaves a width of 47; the bottom edge has room and keeps the
  // full 100.
  EXPECT_EQ(spot.rect().right, 2147483647);
  EXPECT_EQ(spot.rect().bottom, -2147483500);
  EXPECT_EQ(spot.dimensions(), Dimensions2<int>(47, 100));
}

// Text spots -----------------------------------------------------------------

class TextSpotTest : public ::testing::Test {
 protected:
  TextSpotTest() : font(std::make_shared<RecordingFont>()) { spot.set_font(font); }

  // Asks for the lines through the public accessors, so the spot has to have them built for its
  // current text, font and size.
  std::vector<std::wstring> Lines() {
    std::vector<std::wstring> out;
    for (int i = 0; i < spot.line_count(); ++i)
      out.push_back(spot.line_text(static_cast<unsigned>(i)));
    return out;
  }
  // The small picture only gives the graphics something to draw on; the tests look at the calls
  // the font recorded, and earlier ones are dropped first.
  void Draw() {
    font->drawn.clear();
    auto picture = BlankImage(8, 8);
    Kiln::ImageGraphics g(picture.get());
    spot.draw(&g);
  }

  std::shared_ptr<RecordingFont> font;
  TextSpot spot;
};

TEST_F(TextSpotTest, EscapesAreReplacedAndTheSameTextIsNotSetTwice) {
  int changes = 0;
  spot.set_text_changed_callback([&] { ++changes; });
  spot.set_text(L"plain");
  spot.set_text(L"plain");
  EXPECT_EQ(changes, 1);

  // Setting a text makes all of it visible again: the count of 2 is replaced by 6, the length
  // after the tab escape has become four blanks. Callers that want a partial text have to set the
  // count after the text.
  spot.set_visible_chars(2);
  spot.set_text(L"a\\tb");
  EXPECT_EQ(spot.text(), L"a    b");
  EXPECT_EQ(spot.visible_chars(), 6);
  // The escaped form never equals the stored one, so it is set again.
  spot.set_text(L"a\\tb");
  EXPECT_EQ(changes, 3);

  // A backslash cannot itself be escaped: in the last three characters, two backslashes and an n,
  // the first backslash stays and the rest becomes a line break.
  spot.set_text(L"&quot;x&quot;\\ny\\\\n");
  EXPECT_EQ(spot.text(), L"\"x\"\ny\\\n");

  spot.set_dimensions({1000, 100});
  spot.set_text(L"a\\tb");
  Draw();
  ASSERT_EQ(font->drawn.size(), 1u);
  EXPECT_EQ(font->drawn[0].text, L"a    b");
}

TEST_F(TextSpotTest, LinesWrapAtBlanksBreakLongWordsAndKeepExplicitBreaks) {
  // Other letters are 10 wide, so at a width of 30 this one does not fit even on a line of its
  // own.
  font->widths[L'W'] = 40;
  struct Case {
    const wchar_t* text;
    int width;
    bool break_words;
    std::vector<std::wstring> lines;
  };
  // A line breaks when the next letter would pass the width. In 30, "ab " fits exactly and "c"
  // would reach 40, so the line ends at the blank, which is dropped; of two blanks only the last
  // one is. Without a blank, 25 holds two letters of 10. A letter too wide for an empty line first
  // closes that empty line and then stands alone, which explains the leading "" entries.
  const Case cases[] = {
      {L"ab cd", 30, true, {L"ab", L"cd"}},
      {L"ab cd", 20, true, {L"ab", L"cd"}},  // the blank belongs to neither line
      {L"ab cd ef", 60, true, {L"ab cd", L"ef"}},
      {L"a\n\nb", 100, true, {L"a", L"", L"b"}},
      {L"ab\n", 100, true, {L"ab"}},  // no empty last line
      {L"abcdef", 25, true, {L"ab", L"cd", L"ef"}},
      {L"abcdef gh", 25, false, {L"abcdef", L"gh"}},  // grows past the width until a blank
      {L"abcdef", 25, false, {L"abcdef"}},
      {L"Wa", 30, true, {L"", L"W", L"a"}},  // alone wider than an empty line
      {L"aW", 30, true, {L"a", L"W"}},
      {L"abc", 0, true, {L"", L"a", L"b", L"c"}},
      {L"ab  cd", 30, true, {L"ab ", L"cd"}},
  };
  for (const Case& c : cases) {
    spot.set_text(c.text);
    // Changing this flag does not rebuild the lines, so it has to be set before the size changes
    // that do.
    spot.set_break_words(c.break_words);
    spot.set_dimensions({c.width, 100});
    spot.set_dimensions({c.width + 1, 100});  // empties the cache whatever the last size was
    spot.set_dimensions({c.width, 100});
    EXPECT_EQ(Lines(), c.lines) << testing::PrintToString(std::wstring(c.text)) << " in "
                                << c.width;
  }
}

TEST_F(TextSpotTest, ParagraphsIndentTheirFirstLineAndSpaceAfterExplicitBreaks) {
  // The first number indents the first line of a paragraph, the second adds space above a line
  // that follows an explicit break. The very first line is indented but gets no space, and a
  // wrapped line gets neither.
  spot.set_paragraph_offset({5, 7});
  spot.set_text(L"ab cd\n\nef");
  spot.set_dimensions({40, 100});
  // "ab" then (wrapped) "cd", "" and "ef" after explicit breaks.
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"ab", L"cd", L"", L"ef"}));
  EXPECT_EQ(spot.line_offset(0), Point2<int>(5, 0));
  EXPECT_EQ(spot.line_offset(1), Point2<int>(0, 0));
  EXPECT_EQ(spot.line_offset(2), Point2<int>(5, 7));
  EXPECT_EQ(spot.line_offset(3), Point2<int>(5, 7));
  // An index past the last line is answered with a zero offset and an empty text.
  EXPECT_EQ(spot.line_offset(4), Point2<int>(0, 0));
  EXPECT_EQ(spot.line_text(4), L"");
  // Widest: 5 + 20; height: 4 x (13 + 2) + 14 - 2.
  EXPECT_EQ(spot.text_dimensions(), Dimensions2<int>(25, 72));

  // The fitted width still holds the indented first line exactly, 5 + 20 = 25, so the text keeps
  // its four lines.
  spot.fit_to_text();
  EXPECT_EQ(spot.dimensions(), Dimensions2<int>(25, 72));
}

TEST_F(TextSpotTest, WithoutAFontThereAreNoLinesAndNothingIsDrawn) {
  TextSpot bare;
  bare.set_text(L"some text");
  bare.set_dimensions({100, 100});
  EXPECT_EQ(bare.line_count(), 0);
  EXPECT_EQ(bare.text_dimensions(), Dimensions2<int>(0, 0));
  auto picture = BlankImage(8, 8);
  Kiln::ImageGraphics g(picture.get());
  bare.draw(&g);  // nothing to draw with
  // The fixture's spot does have a font; here it is the empty text that leaves nothing to draw.
  spot.set_text(L"");
  Draw();
  EXPECT_TRUE(font->drawn.empty());
}

TEST_F(TextSpotTest, LinesArePlacedByTheAlignments) {
  // Lines "abcd" (40) and "ab" (20) in a 100 x 80 spot at (10, 5); the
  // text block is 40 x 28.
  spot.set_text(L"abcd\nab");
  spot.set_rect(10, 5, 110, 85);
  struct Case {
    int align, hor, ver;
    int x0, x1, y0;
  };
  // With align 0 the block of 40 is placed as a whole: centred at 10 + (100 - 40) / 2 = 40, right
  // at 10 + 60 = 70. With align 1 or 2 each line is placed in the spot by its own width and the
  // horizontal block setting has no effect, so "ab" centres at 10 + 80 / 2 = 50. Vertically the
  // free 80 - 28 = 52 is added in full or by half, and the recorded y lies 10 below the top of the
  // line.
  const Case cases[] = {
      {0, 0, 0, 10, 10, 15}, {0, 1, 0, 40, 40, 15}, {0, 2, 0, 70, 70, 15}, {1, 2, 0, 40, 50, 15},
      {2, 1, 0, 70, 90, 15}, {0, 0, 1, 10, 10, 41}, {0, 0, 2, 10, 10, 67},
  };
  for (const Case& c : cases) {
    spot.set_align(c.align);
    spot.set_rect_alignment_hor(c.hor);
    spot.set_rect_alignment_ver(c.ver);
    Draw();
    ASSERT_EQ(font->drawn.size(), 2u);
    EXPECT_EQ(font->drawn[0].x, c.x0) << c.align << c.hor << c.ver;
    EXPECT_EQ(font->drawn[1].x, c.x1) << c.align << c.hor << c.ver;
    EXPECT_EQ(font->drawn[0].y, c.y0) << c.align << c.hor << c.ver;
    EXPECT_EQ(font->drawn[1].y, c.y0 + 15) << c.align << c.hor << c.ver;
  }
}

TEST_F(TextSpotTest, TheClipIsTheSpotOneLargerInTranslatedPixels) {
  spot.set_text(L"ab");
  spot.set_rect(10, 5, 110, 85);
  auto picture = BlankImage(8, 8);
  Kiln::ImageGraphics g(picture.get());
  // The fractions are dropped after the translation: 10 + 3.75 gives 13 and 5 - 2.5 gives 2. The
  // size is 100 + 1 by 80 + 1.
  g.TranslateF(3.75f, -2.5f);
  spot.draw(&g);
  ASSERT_EQ(font->drawn.size(), 1u);
  const Kiln::IntRect clip = font->drawn[0].clip;
  EXPECT_EQ(clip.x, 13);
  EXPECT_EQ(clip.y, 2);
  EXPECT_EQ(clip.width, 101);
  EXPECT_EQ(clip.height, 81);
}

TEST_F(TextSpotTest, VisibleLettersAreFollowedByFadingOnesAtTheKernedPlace) {
  font->kerning[{L'c', L'd'}] = -3;
  spot.set_text(L"abcde");
  spot.set_color(Kiln::Color(200, 100, 50, 255));
  spot.set_dimensions({200, 50});
  // This comes after set_text, which would otherwise reset the count to the whole text.
  spot.set_visible_chars(3);
  spot.set_fading_chars(2, 0.5f);
  Draw();
  ASSERT_EQ(font->drawn.size(), 2u);
  EXPECT_EQ(font->drawn[0].text, L"abc");
  EXPECT_EQ(font->drawn[0].color, Kiln::Color(200, 100, 50, 255));
  EXPECT_EQ(font->drawn[1].text, L"de");
  // 30 + CharWidthKern(d, c) - CharWidth(d) = 30 + 7 - 10.
  EXPECT_EQ(font->drawn[1].x, 27);
  // The fading factor scales the alpha and the fraction is cut off: 255 x 0.5 = 127.5 becomes 127.
  EXPECT_EQ(font->drawn[1].color, Kiln::Color(200, 100, 50, 127));
  // Drawing keeps the counts.
  EXPECT_EQ(spot.visible_chars(), 3);
  EXPECT_EQ(spot.fading_chars(), 2);
}

TEST_F(TextSpotTest, FadingLettersContinueOnTheNextLineAndCountsEndTheDrawing) {
  spot.set_text(L"abc\ndef\nghi");
  spot.set_dimensions({200, 100});
  // The three visible letters use up the first line, so the three fading ones fall on the second,
  // with alpha 255 x 0.25 cut to 63.
  spot.set_visible_chars(3);
  spot.set_fading_chars(3, 0.25f);
  Draw();
  ASSERT_EQ(font->drawn.size(), 2u) << "the third line is not reached";
  EXPECT_EQ(font->drawn[0].text, L"abc");
  EXPECT_EQ(font->drawn[1].text, L"def");
  EXPECT_EQ(font->drawn[1].color.mAlpha, 63);

  // A negative count stops the drawing altogether, even though three fading letters are still set.
  spot.set_visible_chars(-1);
  Draw();
  EXPECT_TRUE(font->drawn.empty());

  spot.set_visible_chars(0);
  spot.set_fading_chars(0, 1);
  Draw();
  EXPECT_TRUE(font->drawn.empty());
}

TEST_F(TextSpotTest, MovingKeepsTheLinesAndResizingOrANewFontRebuildsThem) {
  spot.set_text(L"one two three four");
  spot.set_dimensions({60, 100});
  Draw();
  // The font's counter stands in for the cache: while it does not move, the lines have not been
  // measured again.
  const int built = font->measured;
  spot.set_position({30, 40});
  spot.set_color(Kiln::Color(1, 2, 3));
  spot.set_align(0);
  // More than the text's length, so every line is fully visible and no width is needed to place
  // fading letters.
  spot.set_visible_chars(100);
  spot.set_break_words(false);
  spot.set_paragraph_offset({4, 4});
  Draw();
  EXPECT_EQ(font->measured, built) << "a fully visible left-aligned line measures nothing";
  EXPECT_EQ(spot.line_offset(0), Point2<int>(0, 0)) << "new paragraph settings wait for a rebuild";

  // One pixel more is a real size change, so the lines are rebuilt and pick up the paragraph
  // offset set earlier.
  spot.set_dimensions({61, 100});
  EXPECT_EQ(spot.line_offset(0), Point2<int>(4, 0));
  const int rebuilt = font->measured;
  EXPECT_GT(rebuilt, built);
  // Setting the very same font still discards the lines. line_count() needs them, so they have
  // been measured again by the time the counter is read.
  spot.set_font(font);
  spot.line_count();
  EXPECT_GT(font->measured, rebuilt);
}

// Image spots ----------------------------------------------------------------

class ImageSpotTest : public ::testing::Test {
 protected:
  // The picture's pixels differ by position, which lets a test tell which source pixel landed
  // where. The target is larger than the picture, so drawing outside the spot would show.
  ImageSpotTest() : picture(CoordinateImage(100, 50)), target(BlankImage(200, 120)) {
    spot.set_image(picture);
  }

  void Draw(Kiln::ImageGraphics& g) { spot.draw(&g); }
  // Builds the graphics over whatever target is current at the call, so a test may replace the
  // target between draws.
  void Draw() {
    Kiln::ImageGraphics g(target.get());
    Draw(g);
  }
  std::uint32_t At(int x, int y) { return PixelAt(*target, x, y); }

  std::shared_ptr<Kiln::MemoryImage> picture;
  std::shared_ptr<Kiln::MemoryImage> target;
  ImageSpot spot;
};

TEST_F(ImageSpotTest, UnscaledTheTopLeftPartThatFitsTheSpotIsDrawn) {
  // The spot is 60 x 40 and the picture 100 x 50, so source pixels (0, 0) to (59, 39) are copied
  // and the right and bottom edges stay untouched.
  spot.set_rect(10, 20, 70, 60);
  Draw();
  EXPECT_EQ(At(10, 20), Blitted(Coordinate(0, 0)));
  EXPECT_EQ(At(69, 59), Blitted(Coordinate(59, 39)));
  EXPECT_EQ(At(70, 20), 0u);
  EXPECT_EQ(At(10, 60), 0u);
  EXPECT_EQ(At(9, 20), 0u);
}

TEST_F(ImageSpotTest, CentringUsesTheWholeImageAndClippingTheSpot) {
  spot.set_rect(10, 20, 70, 60);
  // The offset comes from the full picture: 10 + (60 - 100) / 2 = -10 and 20 + (40 - 50) / 2 = 15.
  // The part copied still has the spot's size, so it ends before x = 50 and y = 55, and target
  // column 0 shows source column 10.
  spot.set_centered(true);
  Draw();  // the top-left 60 x 40 part at (-10, 15)
  EXPECT_EQ(At(0, 15), Blitted(Coordinate(10, 0)));
  EXPECT_EQ(At(49, 54), Blitted(Coordinate(59, 39)));
  EXPECT_EQ(At(50, 15), 0u);
  EXPECT_EQ(At(0, 55), 0u);
}

TEST_F(ImageSpotTest, AScaleDrawsTheWholeImageIntoARectangleAboutItsCentre) {
  spot.set_rect(0, 0, 100, 50);
  // Half size is 50 x 25 about the centre (50, 25). The top edge of 12.5 rounds to 13, so the
  // drawn area ends before x = 75 and y = 38.
  spot.set_scale(0.5f);
  Draw();  // into (25, 13, 50, 25)
  EXPECT_NE(At(25, 13), 0u);
  EXPECT_NE(At(74, 37), 0u);
  EXPECT_EQ(At(24, 13), 0u);
  EXPECT_EQ(At(25, 12), 0u);
  EXPECT_EQ(At(75, 37), 0u);
  EXPECT_EQ(At(74, 38), 0u);
  EXPECT_EQ(spot.scale(), 0.5f);
}

TEST_F(ImageSpotTest, AMirroredImageShowsItsRightEdgeFirst) {
  spot.set_rect(10, 20, 70, 60);
  spot.set_mirror(true);
  Draw();
  // The 60 x 40 part is chosen first and then flipped, so the first column is source column 59 and
  // not the picture's last, 99.
  EXPECT_EQ(At(10, 20), Blitted(Coordinate(59, 0)));
  EXPECT_EQ(At(69, 59), Blitted(Coordinate(0, 39)));
}

// A destination that notes its stretched blits as "dest <- src" rectangles.
class StretchRecorder : public Kiln::Image {
 public:
  // Only a size is given and no pixels; the overridden blits below write nothing but text.
  StretchRecorder() {
    mWidth = 400;
    mHeight = 400;
  }
  void BltImageStretched(Kiln::Image*, const Kiln::IntRect& dest, const Kiln::IntRect& src,
                         const Kiln::IntRect&, const Kiln::Color&, int, bool) override {
    blits.push_back(Text(dest) + " <- " + Text(src));
  }
  void BltImageStretchedMirror(Kiln::Image*, const Kiln::IntRect& dest, const Kiln::IntRect& src,
                               const Kiln::IntRect&, const Kiln::Color&, int, bool) override {
    blits.push_back("mirrored " + Text(dest) + " <- " + Text(src));
  }
  static std::string Text(const Kiln::IntRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
  }
  std::vector<std::string> blits;
};

TEST_F(ImageSpotTest, ScaledDrawsStretchTheWholeImageRoundingHalvesUp) {
  struct Case {
    float scale;
    bool mirror;
    const char* blit;
  };
  // The centre is that of the picture at the spot's corner, (50, 25), and not of the 10 x 10 spot.
  // Half is added to each edge and the sum is cut toward zero: at scale 2 the left edge is 50 -
  // 100 = -50, then -49.5, then -49. The source is the full picture although the spot is far
  // smaller.
  const Case cases[] = {
      {0.5f, false, "25,13,50,25 <- 0,0,100,50"},
      {2.0f, true, "mirrored -49,-24,200,100 <- 0,0,100,50"},
      {1.5f, false, "-24,-12,150,75 <- 0,0,100,50"},
  };
  for (const Case& c : cases) {
    StretchRecorder destination;
    Kiln::ImageGraphics g(&destination);
    spot.set_rect(0, 0, 10, 10);
    spot.set_scale(c.scale);
    spot.set_mirror(c.mirror);
    spot.draw(&g);
    EXPECT_EQ(destination.blits, std::vector<std::string>{c.blit}) << c.scale;
  }
}

TEST_F(ImageSpotTest, ATintDifferentFromWhiteColorizesAndIsPutBack) {
  picture = SolidImage(10, 10, 0xFFFFFFFF);
  // The spot was given the old picture by the constructor, so replacing the fixture's pointer is
  // not enough.
  spot.set_image(picture);
  spot.set_rect(0, 0, 10, 10);
  {
    Kiln::ImageGraphics g(target.get());
    g.SetColor(Kiln::Color(1, 2, 3, 4));
    spot.set_color(Kiln::Color(255, 255, 255, 128));
    Draw(g);
    // The draw switches to the spot's tint and turns colorizing on, and both have to be as before
    // when it returns, or later draws with the same graphics would be tinted.
    EXPECT_EQ(g.GetColor(), Kiln::Color(1, 2, 3, 4));
    EXPECT_FALSE(g.GetColorizeImages());
  }
  EXPECT_NEAR(static_cast<int>(At(0, 0) >> 24), 128, 2);

  // A fresh target keeps the first draw's alpha out of the second result.
  target = BlankImage(200, 120);
  {
    Kiln::ImageGraphics plain(target.get());
    plain.SetColor(Kiln::Color(0, 0, 0, 10));
    plain.SetColorizeImages(true);
    spot.set_color(Kiln::Color(255, 255, 255, 255));
    Draw(plain);  // white: the graphics' own colour and flag stay in force
    EXPECT_TRUE(plain.GetColorizeImages());
  }
  EXPECT_NEAR(static_cast<int>(At(0, 0) >> 24), 10, 2);
}

TEST(ImageSpot, SizesAndFrames) {
  ImageSpot spot;
  EXPECT_EQ(spot.image_size(), Dimensions2<int>(0, 0));
  EXPECT_EQ(spot.frame().width, 0);
  auto target = BlankImage(4, 4);
  Kiln::ImageGraphics g(target.get());
  spot.set_dimensions({4, 4});
  spot.draw(&g);  // no image: nothing
  EXPECT_EQ(PixelAt(*target, 0, 0), 0u);

  spot.set_image(BlankImage(30, 20));
  EXPECT_EQ(spot.image_size(), Dimensions2<int>(30, 20));
  // Until a frame is set, the frame is the whole picture; clearing a set frame goes back to that.
  EXPECT_EQ(spot.frame().width, 30);
  spot.set_frame(1, 2, 3, 4);
  EXPECT_EQ(spot.frame().x, 1);
  EXPECT_EQ(spot.frame().height, 4);
  spot.clear_frame();
  EXPECT_EQ(spot.frame().height, 20);
}

// The spot property holder ---------------------------------------------------

constexpr const char* kLang = talvo::kiln::lang_property_manager_id;

class SpotHolderTest : public kilntest::SkinFixture {
 protected:
  // Writes through the property manager, as an edit from outside the holder would. The id and the
  // property must already exist, since neither lookup is checked.
  void SetValue(const std::string& id, const std::string& name, const std::string& value) {
    talvo::kiln::lang_property_manager()->find(id)->property(name)->set_value(value);
  }
  Log log;
};

TEST_F(SpotHolderTest, StoredValuesPlaceTheSpotAndEditsMoveIt) {
  RegisterManagers("<root/>", "<root><s position=\"10; 20\" dimensions=\"30; 40\"/></root>");
  Probe owner("owner", log, {100, 50}, {300, 300});
  HookSpot spot;
  talvo::kiln::PropertySpotHolder holder(&spot, &owner, "root/s", kLang);
  EXPECT_EQ(spot.rect().left, 10);
  EXPECT_EQ(spot.dimensions(), Dimensions2<int>(30, 40));
  // The owner's position is added to the spot's: (100 + 10, 50 + 20).
  EXPECT_EQ(holder.absolute_position(), Point2<int>(110, 70));
  SetValue("root/s", "position", "1; 2");
  SetValue("root/s", "dimensions", "3; 4");
  EXPECT_EQ(spot.rect().top, 2);
  EXPECT_EQ(spot.dimensions(), Dimensions2<int>(3, 4));
}

TEST_F(SpotHolderTest, APathWithoutValuesTakesTheSpotsRectangle) {
  RegisterManagers();
  Probe owner("owner", log);
  BasicSpot spot;
  spot.set_rect(7, 8, 27, 38);
  // With nothing stored under the path, the spot's rectangle is written to the store: 27 - 7 = 20
  // wide and 38 - 8 = 30 high. The spot itself stays as it was.
  talvo::kiln::PropertySpotHolder holder(&spot, &owner, "root/fresh", false);
  EXPECT_EQ(Stored("root/fresh", "position"), "7; 8");
  EXPECT_EQ(Stored("root/fresh", "dimensions"), "20; 30");
  EXPECT_EQ(spot.rect().left, 7);
  EXPECT_EQ(spot.dimensions(), Dimensions2<int>(20, 30));
}

TEST_F(SpotHolderTest, PositionOnlyLeavesTheSizeAlone) {
  RegisterManagers("<root/>", "<root><s position=\"10; 20\" dimensions=\"30; 40\"/></root>");
  Probe owner("owner", log);
  BasicSpot spot;
  spot.set_dimensions({5, 6});
  // The last argument limits the holder to the position. The stored 30 x 40 is ignored at the
  // start, and the later edit of the dimensions does not reach the spot either.
  talvo::kiln::PropertySpotHolder holder(&spot, &owner, "root/s", std::string(kLang), true);
  EXPECT_EQ(spot.rect().left, 10);
  EXPECT_EQ(spot.dimensions(), Dimensions2<int>(5, 6));
  SetValue("root/s", "dimensions", "70; 80");
  EXPECT_EQ(spot.dimensions(), Dimensions2<int>(5, 6));
  holder.set_position({3, 3});
  EXPECT_EQ(spot.rect().left, 3);
}

TEST_F(SpotHolderTest, TheEditorOffersTheSpotOnlyWhileItsScreenIsOnTop) {
  RegisterManagers();
  Kiln::WidgetManager manager;
  talvo::kiln::ScreenSystem system(&manager, 0);
  auto lower = std::make_shared<ProbeScreen>("lower", log);
  auto upper = std::make_shared<ProbeScreen>("upper", log);
  Probe owner("owner", log);
  // The spot belongs to no screen itself; the holder can judge by its owner, which sits on the
  // lower screen.
  lower->control().add_control(&owner);
  BasicSpot spot;
  talvo::kiln::PropertySpotHolder holder(&spot, &owner, "root/s", kLang);
  system.push(lower);
  system.calculate();
  EXPECT_TRUE(holder.visible_in_editor());
  system.push(upper);
  // The pushed screen takes its place on top during this call, and the lower one then no longer
  // counts.
  system.calculate();
  EXPECT_FALSE(holder.visible_in_editor());
  // The owner is a local that the lower screen knows by a raw pointer, so it is taken out while
  // both still exist.
  owner.detach();
}

}  // namespace

}  // namespace spots_test
