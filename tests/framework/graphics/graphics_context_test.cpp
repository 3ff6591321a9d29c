/*
 * Checks what ImageGraphics passes on to its destination image. Most tests draw on a
 * RecordingImage, which writes each call down as text with coordinates, colour and draw mode, and
 * compare that list; a few draw on a memory image and compare pixels. The context applies
 * translation and clipping before the image sees a shape, so the expected text holds final
 * coordinates. Contexts also tell the image when drawing begins and ends and which of them is
 * drawing, and several tests depend on the order in which contexts are created and destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/GraphicsTestUtil.h"
#include "support/framework/graphics/graphics_recording.h"

namespace graphics_context_test {

using graphics_recording::RecordingFont;
using graphics_recording::RecordingImage;
using Kiln::Color;
using Kiln::ImageGraphics;
using Kiln::IntPoint;
using Kiln::IntRect;

namespace {

// Opaque black, the colour of a new context, in the form RecordingImage writes it.
const std::string kBlack = "[0,0,0,255]";

// Lets a check name its expected calls in place. A bare braced list would be split at its commas
// by the test macros.
std::vector<std::string> Calls(std::initializer_list<std::string> list) { return list; }

} // namespace

// ---------------------------------------------------------------------------
// Construction, lifetime and the state stack

TEST(GraphicsContext, NewContextStartsWithTheDocumentedState)
{
    RecordingImage image(64, 48);
    // Construction alone starts drawing on the image, which the counts at the end of this test
    // rely on.
    ImageGraphics g(&image);

    EXPECT_EQ(g.GetDestImage(), &image);
    EXPECT_EQ(image.GetDrawingGraphics(), &g);
    EXPECT_EQ(g.GetClipRect(), IntRect(0, 0, 64, 48));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.GetSecondColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.GetTranslateX(), 0.0f);
    EXPECT_EQ(g.GetTranslateY(), 0.0f);
    EXPECT_EQ(g.mScaleX, 1.0f);
    EXPECT_EQ(g.mScaleY, 1.0f);
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_FALSE(g.GetFastStretch());
    EXPECT_TRUE(g.GetColorMarks());
    EXPECT_TRUE(g.GetLinearBlend());
    EXPECT_FALSE(g.IsDrawingToScreen());
    EXPECT_EQ(g.GetColorOp(), 4);
    EXPECT_EQ(g.GetAlphaOp(), 4);
    EXPECT_EQ(g.GetSrcBlend(), 5);
    EXPECT_EQ(g.GetDestBlend(), 6);
    EXPECT_TRUE(g.GetNoCulling());
    EXPECT_FALSE(g.GetFogEnabled());
    EXPECT_FALSE(g.GetWrapU() || g.GetWrapV() || g.GetWrapU2() || g.GetWrapV2());
    EXPECT_FALSE(g.GetAlphaTest());
    EXPECT_EQ(g.GetFontHandle(), nullptr);
    EXPECT_EQ(g.GetMaskImage(), nullptr);
    // Four floats: x, y, width and height, taken from the image's size.
    const float* viewport = g.GetViewport();
    EXPECT_EQ(viewport[0], 0.0f);
    EXPECT_EQ(viewport[1], 0.0f);
    EXPECT_EQ(viewport[2], 64.0f);
    EXPECT_EQ(viewport[3], 48.0f);
    EXPECT_EQ(g.GetWorldMatrix(), Kiln::Matrix4::Identity());
    EXPECT_TRUE(g.IsDrawing());
    EXPECT_EQ(image.beginDraws, 1);
    EXPECT_EQ(image.endDraws, 0);
}

TEST(GraphicsContext, OnlyTheContextThatBeganDrawingEndsIt)
{
    RecordingImage image(8, 8);
    {
        ImageGraphics g(&image);
        {
            // The copy becomes the image's drawing graphics but does not begin a drawing period,
            // so its destructor must not end the one that g began.
            ImageGraphics copy(g);
            EXPECT_FALSE(copy.IsDrawing());
            EXPECT_EQ(image.GetDrawingGraphics(), &copy);
            std::unique_ptr<Kiln::Graphics> heap = g.CreateCopy();
            EXPECT_EQ(image.GetDrawingGraphics(), heap.get());
        }
        EXPECT_EQ(image.beginDraws, 1);
        EXPECT_EQ(image.endDraws, 0);

        // A second drawing period on the same context.
        g.EndImageDraw();
        // The second call has no effect, since the period is already over; the same goes for the
        // second begin below.
        g.EndImageDraw();
        EXPECT_EQ(image.endDraws, 1);
        g.BeginImageDraw();
        g.BeginImageDraw();
        EXPECT_EQ(image.beginDraws, 2);
    }
    // One end was asked for above, and the destructor of g adds the other for the period begun
    // again.
    EXPECT_EQ(image.endDraws, 2);
}

TEST(GraphicsContext, ContextsThatAreGoneDoNotStayTheDrawingGraphics)
{
    RecordingImage image(8, 8);
    ImageGraphics g(&image);
    {
        ImageGraphics copy(g);
        copy.FillRect(0, 0, 1, 1);
        EXPECT_EQ(image.drawingGraphics.back(), &copy);
    }
    // The image drops its pointer when the copy goes, instead of keeping one to a destroyed
    // object. It does not fall back to g by itself; the next drawing call of g puts g in place.
    EXPECT_EQ(image.GetDrawingGraphics(), nullptr);
    g.FillRect(0, 0, 1, 1);
    EXPECT_EQ(image.drawingGraphics.back(), &g);
}

TEST(GraphicsContext, CopyTakesTheWholeStateAndSharesTheFont)
{
    RecordingImage image(20, 20);
    ImageGraphics g(&image);
    auto font = std::make_shared<RecordingFont>();
    g.SetFont(font);
    g.SetColor(Color(1, 2, 3, 4));
    g.TranslateF(1.5f, 2.5f);
    g.ClipRect(2, 2, 5, 5);
    // Puts an entry on g's stack so that the last check can tell whether the stack is copied
    // along: it is not, and the copy starts at depth 0.
    g.PushState();

    ImageGraphics copy(g);
    EXPECT_EQ(copy.GetColor(), Color(1, 2, 3, 4));
    EXPECT_EQ(copy.GetClipRect(), g.GetClipRect());
    EXPECT_EQ(copy.GetTranslateX(), 1.5f);
    EXPECT_EQ(copy.GetFontHandle(), font);
    EXPECT_EQ(font.use_count(), 4); // here, g, g's stack and the copy
    EXPECT_EQ(copy.GetStateDepth(), 0u);
}

TEST(GraphicsContext, ContextWithoutImageDrawsIntoTheEmptyImage)
{
    ImageGraphics g(nullptr);
    EXPECT_EQ(g.GetDestImage(), Kiln::GetEmptyImage());
    // An empty clip is what turns the drawing calls below into calls without effect.
    EXPECT_EQ(g.GetClipRect(), IntRect(0, 0, 0, 0));

    auto image = std::make_shared<RecordingImage>(4, 4);
    const IntPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    g.SetColor(Color(255, 0, 0));
    g.FillRect(0, 0, 10, 10);
    g.DrawRect(0, 0, 10, 10);
    g.DrawLine(0, 0, 10, 10);
    g.FillPolygon(square, 4);
    g.DrawImage(image.get(), 0, 0);
    g.DrawImageBox(IntRect(0, 0, 30, 30), image.get());
    g.DrawString(L"text", 0, 0);
    EXPECT_EQ(g.DrawWrappedString(IntRect(0, 0, 10, 10), L"text"), 0);
    // The recording image is only a source here, so nothing may be drawn onto it.
    EXPECT_TRUE(image->calls.empty());
}

TEST(GraphicsContext, PopRestoresColourFontClipAndDestination)
{
    RecordingImage first(40, 40);
    RecordingImage second(10, 10);
    ImageGraphics g(&first);
    auto font = std::make_shared<RecordingFont>();
    g.SetFont(font);
    g.SetColor(Color(9, 8, 7));
    g.ClipRect(5, 5, 10, 10);

    g.PopState(); // empty stack: nothing changes
    EXPECT_EQ(g.GetColor(), Color(9, 8, 7));
    EXPECT_EQ(g.GetClipRect(), IntRect(5, 5, 10, 10));

    g.PushState();
    g.SetColor(Color(1, 1, 1));
    g.SetFont(nullptr);
    g.ClearClipRect();
    // Set on the field directly, to show that the destination is part of the saved state along
    // with colour, font and clip.
    g.mDestImage = &second;
    g.PopState();

    EXPECT_EQ(g.GetColor(), Color(9, 8, 7));
    EXPECT_EQ(g.GetFontHandle(), font);
    EXPECT_EQ(g.GetClipRect(), IntRect(5, 5, 10, 10));
    EXPECT_EQ(g.GetDestImage(), &first);
    EXPECT_EQ(g.GetStateDepth(), 0u);
}

TEST(GraphicsContext, ScreenImagesAreRecognisedThroughTheInstalledTest)
{
    RecordingImage screen(8, 8);
    RecordingImage other(8, 8);
    // Static, so that the lambda below can read it without a capture.
    static const Kiln::Image* theScreen = nullptr;
    theScreen = &screen;
    Kiln::SetScreenImageTest([](const Kiln::Image* image) { return image == theScreen; });
    {
        ImageGraphics onScreen(&screen);
        ImageGraphics offScreen(&other);
        EXPECT_TRUE(onScreen.IsDrawingToScreen());
        EXPECT_FALSE(offScreen.IsDrawingToScreen());
    }
    // The installed function would otherwise stay in place after this test, comparing with an
    // image that no longer exists.
    Kiln::SetScreenImageTest(nullptr);
}

TEST(GraphicsContext, TheCoreMakesImageContexts)
{
    // Has to run before MakeGraphics, which is expected to deliver an ImageGraphics behind the
    // base pointer.
    Kiln::InstallGraphicsParts();
    RecordingImage image(8, 8);
    std::unique_ptr<Kiln::Graphics> g = Kiln::MakeGraphics(&image);
    ASSERT_NE(dynamic_cast<ImageGraphics*>(g.get()), nullptr);
    EXPECT_EQ(image.beginDraws, 1);
    g->FillRect(1, 1, 2, 2);
    EXPECT_EQ(image.calls, Calls({"FillRectangle (1,1,2,2) " + kBlack + " m0"}));
    // Destroying the context through the base pointer must still end the drawing period.
    g.reset();
    EXPECT_EQ(image.endDraws, 1);
}

// ---------------------------------------------------------------------------
// Clipping and fills

TEST(GraphicsClip, ClipRectIsTranslatedAndOnlyShrinks)
{
    RecordingImage image(100, 100);
    ImageGraphics g(&image);
    g.TranslateF(10.7f, -3.2f);
    g.ClipRect(0, 10, 50, 50);
    // The origin is translated and then cut off: 0 + 10.7 gives 10, and 10 - 3.2 = 6.8 gives 6.
    // The size stays as given.
    EXPECT_EQ(g.GetClipRect(), IntRect(10, 6, 50, 50));
    g.ClipRect(-100, -100, 1000, 1000);
    EXPECT_EQ(g.GetClipRect(), IntRect(10, 6, 50, 50));
    // Moved to x = 110, this lies to the right of the current clip, which ends at 60, so nothing
    // is left.
    g.ClipRect(100, 0, 10, 10);
    EXPECT_EQ(g.GetClipRect().width, 0);
    // ClipRect only narrows, so going back to the full image takes this call.
    g.ClearClipRect();
    EXPECT_EQ(g.GetClipRect(), IntRect(0, 0, 100, 100));
}

TEST(GraphicsFill, FillRectTranslatesTruncatedClipsAndAlwaysCallsTheImage)
{
    RecordingImage image(100, 100);
    ImageGraphics g(&image);
    g.SetColor(Color(10, 20, 30, 40));
    g.SetDrawMode(1);

    g.TranslateF(2.5f, -1.5f);
    // 5 + 2.5 = 7.5 is cut to 7 and 5 - 1.5 = 3.5 to 3.
    g.FillRect(5, 5, 10, 10);
    g.SetTranslation(0.5f, 0.0f);
    g.FillRect(-1, 0, 3, 3); // trunc(-0.5) = 0
    // Wholly outside the image, yet the image still gets a call, with an empty rectangle.
    g.FillRect(-50, -50, 10, 10);
    g.FillRect(95, 98, 10, 10);

    const std::string tail = " [10,20,30,40] m1";
    EXPECT_EQ(image.calls, Calls({"FillRectangle (7,3,10,10)" + tail, "FillRectangle (0,0,3,3)" + tail,
                                  "FillRectangle (0,0,0,0)" + tail, "FillRectangle (95,98,5,2)" + tail}));
    for (Kiln::Graphics* seen : image.drawingGraphics)
        EXPECT_EQ(seen, &g);

    image.Clear();
    // With alpha 0 fills and outlines stop before reaching the image, unlike the clipped-away fill
    // above.
    g.SetColor(Color(1, 2, 3, 0));
    g.FillRect(0, 0, 5, 5);
    g.DrawRect(0, 0, 5, 5);
    EXPECT_TRUE(image.calls.empty());
}

TEST(GraphicsFill, DrawRectOutlinesInsideTheClipOrFallsBackToFourFills)
{
    RecordingImage image(100, 100);
    ImageGraphics g(&image);

    // An outline reaches one pixel past its width and height: this one takes columns 0 to 10 and
    // rows 0 to 5.
    g.DrawRect(0, 0, 10, 5);
    EXPECT_EQ(image.calls, Calls({"OutlineRectangle (0,0,10,5) " + kBlack + " m0"}));

    image.Clear();
    // The clip ends at column 9, so column 10 with the right edge falls outside and the outline
    // cannot be passed on whole.
    g.ClipRect(0, 0, 10, 100); // one column narrower than the outline
    // Top and bottom run the full width, and the sides start one row lower with height 4, so no
    // corner is painted twice. The right side is clipped to width 0 but still sent.
    g.DrawRect(0, 0, 10, 5);
    EXPECT_EQ(image.calls,
              Calls({"FillRectangle (0,0,10,1) " + kBlack + " m0", "FillRectangle (0,5,10,1) " + kBlack + " m0",
                     "FillRectangle (0,1,1,4) " + kBlack + " m0", "FillRectangle (10,1,0,4) " + kBlack + " m0"}));
}

TEST(GraphicsFill, FillsAndOutlinesLandOnMemoryImagePixels)
{
    auto image = graphics_test::MakeFilled(8, 6, 0xFF000000u);
    {
        ImageGraphics g(image.get());
        g.SetColor(Color(255, 0, 0));
        g.FillRect(1, 1, 2, 2);
        g.SetColor(Color(0, 0, 255));
        // Width and height 3 cover a square of 4 x 4 pixels, columns 4 to 7 and rows 1 to 4, with
        // the inside left alone.
        g.DrawRect(4, 1, 3, 3);
    }
    const std::uint32_t K = 0xFF000000u, R = 0xFFFF0000u, B = 0xFF0000FFu;
    const std::vector<std::uint32_t> expected = {
        K, K, K, K, K, K, K, K, //
        K, R, R, K, B, B, B, B, //
        K, R, R, K, B, K, K, B, //
        K, K, K, K, B, K, K, B, //
        K, K, K, K, B, B, B, B, //
        K, K, K, K, K, K, K, K,
    };
    EXPECT_EQ(graphics_test::Pixels(*image), expected);
}

// ---------------------------------------------------------------------------
// Lines

TEST(GraphicsLine, LinesAreClippedAndRunFromTopToBottom)
{
    struct Case {
        IntRect clip;
        int x1, y1, x2, y2;
        std::string expected; // empty: nothing drawn
    };
    // Lines are handed on with the upper end first, and level ones with the left end first,
    // whichever way they were given. Clipped ends are the last pixel inside: a clip 10 wide ends
    // at 9, so a line along x = 10 is dropped.
    const Case cases[] = {
        {{0, 0, 5, 10}, 10, 5, 0, 5, "0,5-4,5"},   {{0, 0, 10, 10}, 3, -5, 3, 20, "3,0-3,9"},
        {{0, 0, 10, 10}, 3, 20, 3, -5, "3,0-3,9"}, {{10, 0, 10, 10}, 0, 0, 5, 9, ""},
        {{0, 0, 10, 10}, 0, 20, 9, 30, ""},        {{0, 0, 10, 10}, -10, -10, 20, 20, "0,0-9,9"},
        {{0, 0, 10, 10}, 2, 8, 6, 2, "6,2-2,8"},   {{0, 0, 10, 10}, 10, 0, 10, 5, ""}, // on the right boundary
        {{0, 0, 10, 10}, 0, 0, 0, 5, "0,0-0,5"},
    };
    for (const Case& c : cases) {
        // A new image and context for each case, because the clip could only shrink from one case
        // to the next.
        RecordingImage image(100, 100);
        ImageGraphics g(&image);
        g.ClipRect(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
        g.DrawLine(c.x1, c.y1, c.x2, c.y2);
        if (c.expected.empty())
            EXPECT_TRUE(image.calls.empty()) << c.x1 << "," << c.y1;
        else
            EXPECT_EQ(image.calls, Calls({"DrawLineSegment " + c.expected + " " + kBlack + " m0"})) << c.x1 << "," << c.y1;
    }
}

TEST(GraphicsLine, LinesUseTheFloatTranslationAndNoAlphaTest)
{
    RecordingImage image(100, 100);
    ImageGraphics g(&image);
    g.SetColor(Color(1, 2, 3, 0));
    g.TranslateF(0.5f, 1.25f);
    // The ends keep their fractions, 1 + 0.5 = 1.5 and 1 + 1.25 = 2.25, where rectangles are cut
    // to whole pixels. Alpha 0 does not stop a line.
    g.DrawLine(1, 1, 3, 1);
    EXPECT_EQ(image.calls, Calls({"DrawLineSegment 1.5,2.25-3.5,2.25 [1,2,3,0] m0"}));
}

// ---------------------------------------------------------------------------
// Polygons

TEST(GraphicsPolygon, SquareFillsExactlyItsPixels)
{
    RecordingImage image(20, 20);
    ImageGraphics g(&image);
    const IntPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // Not marked as convex, so the polygon goes straight to spans without being offered to the
    // image.
    g.FillPolygon(square, 4, false);
    ASSERT_EQ(image.calls, Calls({"FillSpans 4 " + kBlack + " m0"}));
    // The right and bottom edges are not filled: corners at 0 and 4 give rows 0 to 3, each 4
    // pixels wide.
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(image.spans[y].y, y);
        EXPECT_EQ(image.spans[y].x, 0);
        EXPECT_EQ(image.spans[y].width, 4);
    }
}

TEST(GraphicsPolygon, ConvexPolygonsAreOfferedToTheImageFirst)
{
    RecordingImage image(20, 20);
    image.acceptPolygons = true;
    ImageGraphics g(&image);
    g.TranslateF(2.7f, -1.2f);
    const IntPoint triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    // The points go out unmoved, with the translation beside them cut to whole numbers: 2.7 to 2
    // and -1.2 to -1.
    g.FillPolygon(triangle, 3, true);
    EXPECT_EQ(image.calls, Calls({"FillPolygon 3 clip(0,0,20,20) " + kBlack + " m0 t2,-1 convex"}));

    image.Clear();
    // When the image declines, the offer is still recorded as the first call and the spans follow
    // as the second.
    image.acceptPolygons = false;
    g.FillPolygon(triangle, 3, true);
    ASSERT_EQ(image.calls.size(), 2u);
    EXPECT_EQ(image.calls[1].rfind("FillSpans", 0), 0u);

    image.Clear();
    // No points, or no point array, ends the call before anything is offered or filled.
    g.FillPolygon(triangle, 0, true);
    g.FillPolygon(nullptr, 3, false);
    EXPECT_TRUE(image.calls.empty());
}

TEST(GraphicsPolygon, EvenOddRuleLeavesTheHoleOfAPentagramAndClips)
{
    auto image = graphics_test::MakeFilled(40, 40, 0xFF000000u);
    {
        ImageGraphics g(image.get());
        g.SetColor(Color(255, 255, 255));
        // A pentagram drawn point to point: its centre is crossed twice.
        const IntPoint star[] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
        // Cuts off the lower part of the star, so that the last check below can look under row 30.
        g.ClipRect(0, 0, 40, 30);
        g.FillPolygon(star, 5);
    }
    EXPECT_EQ(graphics_test::PixelAt(*image, 20, 20), 0xFF000000u); // the hole
    EXPECT_EQ(graphics_test::PixelAt(*image, 20, 5), 0xFFFFFFFFu);  // the top point
    EXPECT_EQ(graphics_test::PixelAt(*image, 3, 15), 0xFFFFFFFFu);  // the left point
    EXPECT_EQ(graphics_test::PixelAt(*image, 30, 33), 0xFF000000u); // below the clip
}

TEST(GraphicsPolygon, TranslationShiftsTheSpansAndAtMost8192AreHandedOn)
{
    RecordingImage image(10, 9000);
    ImageGraphics g(&image);
    g.Translate(1, 2);
    // Moved down by 2, the shape still covers rows 2 to 8999 of the image, 8998 of them and so
    // more than one call hands on.
    const IntPoint tall[] = {{0, 0}, {2, 0}, {2, 9000}, {0, 9000}};
    g.FillPolygon(tall, 4);
    ASSERT_EQ(image.calls, Calls({"FillSpans 8192 " + kBlack + " m0"}));
    EXPECT_EQ(image.spans.front().y, 2);
    EXPECT_EQ(image.spans.front().x, 1);
    EXPECT_EQ(image.spans.front().width, 2);
    // 8192 rows starting at 2 end at 2 + 8191 = 8193; the rows below that are not drawn.
    EXPECT_EQ(image.spans.back().y, 8193);
}

} // namespace graphics_context_test
