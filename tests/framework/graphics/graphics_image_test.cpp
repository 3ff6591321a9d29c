/*
 * Checks which blit calls a graphics context makes on its destination for each image draw, and
 * what those calls leave in real pixels. Most tests draw through g, which applies translation,
 * scale, clip and sub-image offsets, then calls dest, which records the call as a line of text;
 * the test compares the whole list, so order and count matter as well as the numbers. State set on
 * g, such as colour, draw mode or clip, lasts for the rest of a test, while gtest builds a new
 * fixture for the next one. The last tests draw on memory images instead and compare pixel values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/util/AffineTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/GraphicsTestUtil.h"
#include "support/framework/graphics/graphics_recording.h"

namespace graphics_image_test {

using graphics_recording::RecordingImage;
using graphics_recording::SizedImage;
using Kiln::AffineTransform;
using Kiln::Color;
using Kiln::ImageGraphics;
using Kiln::IntRect;

namespace {

// The colour recorded for a blit that is not tinted, whatever colour the context holds.
const std::string kWhite = "[255,255,255,255]";
// The clip of a context on which none was set: the whole 100 x 100 destination.
const std::string kClip = "clip(0,0,100,100)";

// Gives the expected list a type that EXPECT_EQ can compare. The parentheses of the call also keep
// the commas of the braced list from being read as further macro arguments.
std::vector<std::string> Calls(std::initializer_list<std::string> list) { return list; }

// A 100 x 100 recording destination, a 10 x 10 source "src", a 256 x 256
// atlas "atlas" and its 10 x 10 sub-image "sub" at (64, 32).
class GraphicsImageTest : public ::testing::Test {
protected:
    // The names are keyed by image address, so a recorded call shows which object reached the
    // destination: the atlas, or the sub-image that links to it.
    GraphicsImageTest()
    {
        // Pixel (x, y) of sub is pixel (64 + x, 32 + y) of the atlas, which is where the 64s and
        // 32s in the expected source rectangles come from.
        sub->LinkTo(atlas, IntRect(64, 32, 10, 10));
        dest.names[src.get()] = "src";
        dest.names[atlas.get()] = "atlas";
        dest.names[sub.get()] = "sub";
    }

    RecordingImage dest{100, 100};
    std::shared_ptr<SizedImage> src = std::make_shared<SizedImage>(10, 10);
    std::shared_ptr<SizedImage> atlas = std::make_shared<SizedImage>(256, 256);
    std::shared_ptr<SizedImage> sub = std::make_shared<SizedImage>(10, 10);
    // Declared after dest because it holds its address: members are destroyed in reverse order, so
    // the context goes first.
    ImageGraphics g{&dest};
};

} // namespace

// ---------------------------------------------------------------------------
// Whole images and source rectangles

TEST_F(GraphicsImageTest, DrawImageClipsAndDrawsSubImagesFromTheirAtlas)
{
    // Three columns fall left of the destination, so the blit starts at column 0 and takes the
    // source from column 3, 7 wide.
    g.DrawImage(src.get(), -3, 0);
    // The same cut on a sub-image moves the source inside the atlas: 64 + 3 = 67, with row 32
    // unchanged.
    g.DrawImage(sub.get(), -3, 0);
    // Only 100 - 95 = 5 columns and 100 - 98 = 2 rows are left, so the source shrinks to 5 x 2.
    g.DrawSharedImage(src, 95, 98);
    g.DrawImage(src.get(), 100, 0); // wholly outside: no call
    g.DrawImage(nullptr, 0, 0);
    EXPECT_EQ(dest.calls, Calls({"BltImage src at 0,0 src(3,0,7,10) " + kWhite + " m0",
                                 "BltImage atlas at 0,0 src(67,32,7,10) " + kWhite + " m0",
                                 "BltImage src at 95,98 src(0,0,5,2) " + kWhite + " m0"}));
    // While it draws, the destination must be handed the very context the call came from.
    for (Kiln::Graphics* seen : dest.drawingGraphics)
        EXPECT_EQ(seen, &g);
}

TEST_F(GraphicsImageTest, ImagesUseTheIntegerSumOfTheTranslation)
{
    // FillRect at x = -1 starts at column 0 (trunc(-0.5)); DrawImage at
    // column -1 (-1 + trunc(0.5)).
    g.TranslateF(0.5f, 0.0f);
    // The column stays -1, so one source column is cut and 9 are drawn. Truncating the sum -0.5
    // instead would put the whole image at column 0.
    g.DrawImage(src.get(), -1, 0);
    EXPECT_EQ(dest.calls, Calls({"BltImage src at 0,0 src(1,0,9,10) " + kWhite + " m0"}));
}

TEST_F(GraphicsImageTest, BlitsAreTintedOnlyWhenColorizing)
{
    // The colour alone must not tint an image: the first blit is still white and the second, after
    // SetColorizeImages, carries the colour. The draw mode reaches both.
    g.SetColor(Color(10, 20, 30, 40));
    g.SetDrawMode(1);
    g.DrawImage(src.get(), 0, 0);
    g.SetColorizeImages(true);
    g.DrawImage(src.get(), 0, 0);
    EXPECT_EQ(dest.calls, Calls({"BltImage src at 0,0 src(0,0,10,10) " + kWhite + " m1",
                                 "BltImage src at 0,0 src(0,0,10,10) [10,20,30,40] m1"}));
}

TEST_F(GraphicsImageTest, ScaledImagesBecomeOneStretchedBlit)
{
    // Scaling by 2 about the origin moves (3,4) to (6,8) and doubles the size to 20 x 20. The
    // destination rectangle is passed uncut, with the clip beside it.
    g.SetScale(2.0f, 2.0f, 0.0f, 0.0f);
    g.DrawImage(src.get(), 3, 4);
    g.SetFastStretch(true);
    // This replaces the first scale and works about (10,10): x is 10 + (3 - 10) / 2 = 6.5,
    // recorded as 6, and y is 10 + (4 - 10) / 2 = 7. The size of 2.5 is recorded as 3.
    g.SetScale(0.5f, 0.5f, 10.0f, 10.0f);
    g.DrawImageSrcRect(sub.get(), 3, 4, IntRect(1, 1, 5, 5));
    EXPECT_EQ(dest.calls,
              Calls({"BltImageStretched src dest(6,8,20,20) src(0,0,10,10) " + kClip + " " + kWhite + " m0",
                     "BltImageStretched atlas dest(6,7,3,3) src(65,33,5,5) " + kClip + " " + kWhite + " m0 fast"}));
}

TEST_F(GraphicsImageTest, SourceRectanglesOutsideTheImageDrawNothing)
{
    // Each call up to the check breaks the rule that a source rectangle must lie inside the image
    // and not be empty. Such a draw is dropped whole, not trimmed to the part that exists.
    g.DrawImageSrcRect(src.get(), 0, 0, IntRect(0, 0, 11, 10)); // one pixel too wide
    g.DrawImageSrcRect(src.get(), 0, 0, IntRect(5, 0, 5, 11));  // too high
    g.DrawImageSrcRect(src.get(), 0, 0, IntRect(-2, 0, 5, 5));  // before the image
    g.DrawImageSrcRect(src.get(), 0, 0, IntRect(0, -1, 5, 5));
    g.DrawImageSrcRect(src.get(), 0, 0, IntRect(0, 0, 0, 5));
    // Starts inside the image but ends at column 1 + 10 = 11, one past the width.
    g.DrawImageMirror(src.get(), 0, 0, IntRect(1, 0, 10, 10), true);
    g.DrawImageMirror(src.get(), 0, 0, IntRect(-1, 0, 5, 10), true);
    g.DrawImageToRect(src.get(), IntRect(0, 0, 50, 50), IntRect(0, 0, 10, 20));
    // Here only the far corner is out of range: 8 + 4 = 12 is more than 10.
    g.DrawImageF(src.get(), 0.0f, 0.0f, IntRect(8, 8, 4, 4));
    const IntRect outside(-1, 0, 3, 3);
    // The source rectangle is passed by pointer, and leaving it out draws the whole image, as
    // other tests do; one that is given is checked like the rest.
    g.DrawImageRotatedF(src.get(), 0.0f, 0.0f, 1.0, 0.0f, 0.0f, &outside);
    AffineTransform t;
    g.DrawImageMatrix(src.get(), t, IntRect(0, 0, 10, 11), 0.0f, 0.0f);
    EXPECT_TRUE(dest.calls.empty());

    // This rectangle ends exactly at 2 + 8 = 10, so it is accepted, and then the destination edge
    // cuts it to 5 x 5. It also shows that the empty list above is not due to a recorder that
    // misses calls.
    g.DrawImageSrcRect(src.get(), 95, 95, IntRect(2, 2, 8, 8));
    EXPECT_EQ(dest.calls, Calls({"BltImage src at 95,95 src(2,2,5,5) " + kWhite + " m0"}));
}

// ---------------------------------------------------------------------------
// Stretched and mirrored

TEST_F(GraphicsImageTest, StretchedBlitsGetTheTruncatedSumAndTheClip)
{
    // Stretched draws add first and truncate after: -1 + 0.5 = -0.5 becomes column 0 and 2.5
    // becomes row 2. A plain DrawImage at -1 would stay in column -1.
    g.TranslateF(0.5f, 0.5f);
    // The clip travels with the call and does not shorten the 30 x 40 rectangle, since cutting it
    // here would change the stretch ratio.
    g.ClipRect(0, 0, 50, 50);
    g.DrawImageStretched(src.get(), -1, 2, 30, 40);
    g.DrawImageStretched(sub.get(), 0, 0, 20, 20);
    // The part (1,1,5,5) is relative to sub, so it becomes (65,33,5,5) in the atlas.
    g.DrawImageToRect(sub.get(), IntRect(1, 1, 20, 20), IntRect(1, 1, 5, 5));
    g.DrawImageStretched(src.get(), 0, 0, 0, 20); // nothing to fill
    const std::string tail = " clip(0,0,50,50) " + kWhite + " m0";
    EXPECT_EQ(dest.calls, Calls({"BltImageStretched src dest(0,2,30,40) src(0,0,10,10)" + tail,
                                 "BltImageStretched atlas dest(0,0,20,20) src(64,32,10,10)" + tail,
                                 "BltImageStretched atlas dest(1,1,20,20) src(65,33,5,5)" + tail}));
}

TEST_F(GraphicsImageTest, MirroredBlitsTakeCutColumnsFromTheOtherSide)
{
    g.ClipRect(0, 0, 50, 100);
    // Only columns 45 to 49 are visible. A mirrored image shows its last source columns first, 9
    // down to 5, so the source starts at column 5, where a plain blit would keep column 0.
    g.DrawImageMirror(src.get(), 45, 0, IntRect(0, 0, 10, 10), true);
    // The three columns cut on the left show source columns 9, 8 and 7, so columns 0 to 6 remain
    // and the source still starts at 0.
    g.DrawImageMirror(src.get(), -3, 2, IntRect(0, 0, 10, 10), true);
    // The offset of the part adds to that of the sub-image: 64 + 2 = 66.
    g.DrawImageMirror(sub.get(), 0, 0, IntRect(2, 0, 8, 10), true);
    // With the mirror flag off, the call becomes the ordinary blit.
    g.DrawImageMirror(src.get(), 0, 0, IntRect(0, 0, 4, 4), false);
    g.DrawImageMirror(src.get(), 60, 0, IntRect(0, 0, 10, 10), true); // outside the clip
    EXPECT_EQ(dest.calls, Calls({"BltImageMirror src at 45,0 src(5,0,5,10) " + kWhite + " m0",
                                 "BltImageMirror src at 0,2 src(0,0,7,10) " + kWhite + " m0",
                                 "BltImageMirror atlas at 0,0 src(66,32,8,10) " + kWhite + " m0",
                                 "BltImage src at 0,0 src(0,0,4,4) " + kWhite + " m0"}));
}

TEST_F(GraphicsImageTest, MirrorToRectPicksThePlainMirroredOrStretchedBlit)
{
    g.SetFastStretch(true);
    // Equal source and destination sizes need no stretching, so the cheaper mirrored blit is used,
    // and the fast stretch flag has no part in the call.
    g.DrawImageMirrorToRect(src.get(), IntRect(5, 5, 10, 10), IntRect(0, 0, 10, 10), true);
    // The width doubles from 10 to 20, which forces a stretched blit. The mirror flag in this call
    // and the next picks between its two forms, and both carry the fast flag.
    g.DrawImageMirrorToRect(sub.get(), IntRect(5, 5, 20, 10), IntRect(0, 0, 10, 10), true);
    g.DrawImageMirrorToRect(sub.get(), IntRect(5, 5, 20, 10), IntRect(0, 0, 10, 10), false);
    EXPECT_EQ(dest.calls,
              Calls({"BltImageMirror src at 5,5 src(0,0,10,10) " + kWhite + " m0",
                     "BltImageStretchedMirror atlas dest(5,5,20,10) src(64,32,10,10) " + kClip + " " + kWhite + " m0 fast",
                     "BltImageStretched atlas dest(5,5,20,10) src(64,32,10,10) " + kClip + " " + kWhite + " m0 fast"}));
}

// ---------------------------------------------------------------------------
// Float, rotated, matrix and triangle blits

TEST_F(GraphicsImageTest, FloatAndRotatedBlitsGetTheFloatTranslation)
{
    // These blits keep the fraction: 0.25 + 1.5 = 1.75 and 0.5 + 2.5 = 3, where integer blits
    // would truncate.
    g.TranslateF(1.5f, 2.5f);
    g.DrawImageF(src.get(), 0.25f, 0.5f, IntRect(1, 1, 4, 4));
    g.DrawImageF(sub.get(), 0.0f, 0.0f);
    // Only the position is translated, to (2.5, 4.5). The rotation centre (3,4) is relative to the
    // image and is passed on as given.
    g.DrawImageRotatedF(src.get(), 1.0f, 2.0f, 0.5, 3.0f, 4.0f);
    const IntRect part(2, 2, 3, 3);
    // The integer form takes the float translation too, so 1 + 1.5 stays 2.5. The part starts at
    // 64 + 2 = 66 and 32 + 2 = 34 in the atlas.
    g.DrawImageRotated(sub.get(), 1, 2, -1.0, 3, 4, &part);
    const std::string tail = " " + kClip + " " + kWhite + " m0";
    EXPECT_EQ(dest.calls,
              Calls({"BltImageF src at 1.75,3 src(1,1,4,4)" + tail, "BltImageF atlas at 1.5,2.5 src(64,32,10,10)" + tail,
                     "BltImageRotated src at 2.5,4.5 src(0,0,10,10)" + tail + " a0.5 c3,4",
                     "BltImageRotated atlas at 2.5,4.5 src(66,34,3,3)" + tail + " a-1 c3,4"}));
}

TEST_F(GraphicsImageTest, MatrixBlitsPassTheImageAndTheUpToDateMatrix)
{
    AffineTransform t;
    t.Rotate(0.5f);
    t.Translate(3.0f, 4.0f);
    g.TranslateF(1.0f, 2.0f);
    // Unlike the other blits, this one names sub and not the atlas, with a source rectangle in the
    // coordinates of sub. The translation is added to the position only: (11, 22).
    g.DrawImageMatrix(sub.get(), t, IntRect(0, 0, 10, 10), 10.0f, 20.0f);
    // Linear blending is on until it is switched off, as the first recorded call shows.
    g.SetLinearBlend(false);
    g.DrawImageMatrix(sub.get(), t, IntRect(0, 0, 10, 10), 10.0f, 20.0f);
    EXPECT_EQ(dest.calls, Calls({"BltImageMatrix sub at 11,22 " + kClip + " " + kWhite + " m0 src(0,0,10,10) linear",
                                 "BltImageMatrix sub at 11,22 " + kClip + " " + kWhite + " m0 src(0,0,10,10)"}));
    // The matrix received must equal that of the transform alone. If the translation of the
    // context were in it as well, the image would be moved twice.
    AffineTransform expected = t;
    const Kiln::Matrix3x3& m = expected.GetMatrix();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(dest.lastMatrix.m[i][j], m.m[i][j]);
}

TEST_F(GraphicsImageTest, TrianglesGoToTheImageWithTheTranslation)
{
    Kiln::TexturedTriangle triangles[2] = {};
    const Kiln::TexturedTriangle* list[2] = {&triangles[0], &triangles[1]};
    // The translation is handed over as a separate pair and not added to the vertices, so the
    // triangles of the caller stay unchanged.
    g.TranslateF(1.5f, -2.0f);
    g.SetColorizeImages(true);
    g.SetColor(Color(1, 2, 3, 4));
    g.DrawTrianglesTex(sub.get(), triangles, 2);
    g.SetLinearBlend(false);
    g.DrawTrianglesTexList(src.get(), list, 2);
    // A count of zero makes no call at all.
    g.DrawTrianglesTex(src.get(), triangles, 0);
    EXPECT_EQ(dest.calls, Calls({"BltTexturedTriangles sub 2 " + kClip + " [1,2,3,4] m0 t1.5,-2 linear",
                                 "BltTexturedTriangleList src 2 " + kClip + " [1,2,3,4] m0 t1.5,-2"}));
    // Compares addresses, not contents: the array and the pointer list must be passed through
    // without being copied.
    EXPECT_EQ(dest.triangles, triangles);
    EXPECT_EQ(dest.triangleList, list);
}

// ---------------------------------------------------------------------------
// Transforms

TEST_F(GraphicsImageTest, SimpleTransformsUseThePlainBlits)
{
    // The plain and plain mirrored blits are cut to the clip beforehand and record none. The
    // others receive the clip as an argument, hence two endings.
    const std::string tail = " " + kWhite + " m0";
    const std::string clipTail = " " + kClip + tail;
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*build)(AffineTransform&);
        std::string whole;    // DrawImageTransform
        std::string subPixel; // DrawImageTransformF
    };
    // The position given to a transform draw is the centre of the image, so half the drawn size
    // comes off: the translation gives 50 + 5 - 5 = 50 and 60 + 6 - 5 = 61, and the doubled image
    // starts at 50 - 10 = 40. The sub-pixel form expects half a pixel more for the translated and
    // rotated blits, but the same whole numbers for the mirrored and stretched ones. The matrix
    // blit gets the centre itself, (50, 60).
    const Case cases[] = {
        {"translation", [](AffineTransform& t) { t.Translate(5.0f, 6.0f); }, "BltImage src at 50,61 src(0,0,10,10)" + tail,
         "BltImageF src at 50.5,61.5 src(0,0,10,10)" + clipTail},
        {"rotation", [](AffineTransform& t) { t.Rotate(0.25f); },
         "BltImageRotated src at 45,55 src(0,0,10,10)" + clipTail + " a0.25 c5,5",
         "BltImageRotated src at 45.5,55.5 src(0,0,10,10)" + clipTail + " a0.25 c5,5"},
        {"mirror", [](AffineTransform& t) { t.Scale(-1.0f, 1.0f); }, "BltImageMirror src at 45,55 src(0,0,10,10)" + tail,
         "BltImageMirror src at 45,55 src(0,0,10,10)" + tail},
        {"scale", [](AffineTransform& t) { t.Scale(2.0f, 2.0f); },
         "BltImageStretched src dest(40,50,20,20) src(0,0,10,10)" + clipTail,
         "BltImageStretched src dest(40,50,20,20) src(0,0,10,10)" + clipTail},
        // A mirror with a vertical scale is a mirrored rectangle of positive width.
        {"mirror and scale", [](AffineTransform& t) { t.Scale(-1.0f, 2.0f); },
         "BltImageStretchedMirror src dest(45,50,10,20) src(0,0,10,10)" + clipTail,
         "BltImageStretchedMirror src dest(45,50,10,20) src(0,0,10,10)" + clipTail},
        {"general",
         [](AffineTransform& t) {
             // Rotation together with scale fits none of the simple blits, so the matrix blit has
             // to take over.
             t.Rotate(0.5f);
             t.Scale(2.0f, 2.0f);
         },
         "BltImageMatrix src at 50,60" + clipTail + " src(0,0,10,10) linear",
         "BltImageMatrix src at 50,60" + clipTail + " src(0,0,10,10) linear"},
    };
    for (const Case& c : cases) {
        AffineTransform t;
        c.build(t);
        // Without this, the calls of the earlier cases would still be in the list and the
        // comparison would fail from the second case on.
        dest.Clear();
        g.DrawImageTransform(src.get(), t, 50.0f, 60.0f);
        g.DrawImageTransformF(src.get(), t, 50.0f, 60.0f);
        EXPECT_EQ(dest.calls, Calls({c.whole, c.subPixel})) << c.name;
    }
}

TEST_F(GraphicsImageTest, AVerticallyFlippedScaleUsesTheMatrixBlit)
{
    AffineTransform t;
    // A negative vertical scale cannot be expressed by the horizontal mirror blits, so it must go
    // to the matrix blit.
    t.mHasScale = true;
    t.mSx = 2.0f;
    t.mSy = -1.0f;
    g.DrawImageTransform(src.get(), t, 50.0f, 60.0f);
    ASSERT_EQ(dest.calls.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the record open.
    EXPECT_EQ(dest.calls[0].rfind("BltImageMatrix src at 50,60", 0), 0u);
    // The diagonal must hold both factors with their signs, which shows that the matrix was built
    // from the fields set above.
    EXPECT_FLOAT_EQ(dest.lastMatrix.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(dest.lastMatrix.m[1][1], -1.0f);
}

TEST(GraphicsTransform, OnTheScreenFractionalTransformsUseTheMatrixBlit)
{
    RecordingImage screen(100, 100);
    auto image = std::make_shared<SizedImage>(10, 10);
    // Static, so that the lambda below can read it without a capture.
    static const Kiln::Image* theScreen = nullptr;
    theScreen = &screen;
    // Replaces a process-wide test for the screen image, so the context takes this recording image
    // for the screen.
    Kiln::SetScreenImageTest([](const Kiln::Image* i) { return i == theScreen; });
    {
        ImageGraphics g(&screen);
        AffineTransform t;
        t.Translate(5.0f, 6.0f);
        g.DrawImageTransformF(image.get(), t, 50.0f, 60.0f);
        // The last argument chooses between fractional and whole-pixel drawing. A plain
        // translation goes to the matrix blit on the screen only when fractions are wanted.
        g.DrawImageTransformSrc(image.get(), t, IntRect(0, 0, 10, 10), 50.0f, 60.0f, true);
        g.DrawImageTransformSrc(image.get(), t, IntRect(0, 0, 10, 10), 50.0f, 60.0f, false);
        ASSERT_EQ(screen.calls.size(), 3u);
        EXPECT_EQ(screen.calls[0].rfind("BltImageMatrix", 0), 0u);
        EXPECT_EQ(screen.calls[1].rfind("BltImageMatrix", 0), 0u);
        // The space after the name matters: without it the prefix would also match BltImageF and
        // BltImageMatrix.
        EXPECT_EQ(screen.calls[2].rfind("BltImage ", 0), 0u);
    }
    // theScreen keeps its address after the local image is gone, so the test must not stay
    // installed for later tests.
    Kiln::SetScreenImageTest(nullptr);
}

// ---------------------------------------------------------------------------
// Nine-slice boxes

TEST_F(GraphicsImageTest, BoxesKeepCornersAndTileEdgesAndCentre)
{
    // Not a multiple of three: 31 / 3 gives corners of 10 and leaves 31 - 20 = 11 for the middle
    // column, while 30 splits evenly.
    auto box = std::make_shared<SizedImage>(31, 30);
    dest.names[box.get()] = "box";
    g.DrawImageBox(IntRect(0, 0, 100, 40), box.get());

    // Corners 10 x 10, middle column 11 wide: 8 tiles across the inner
    // width of 80 and 2 down the inner height of 20.
    EXPECT_EQ(dest.calls.size(), 4u + 16u + 4u + 16u);
    // Looks anywhere in the list, so the tests below fix which tiles are drawn but not their
    // order. Only the four corners are checked by index.
    auto has = [&](const std::string& call) {
        return std::find(dest.calls.begin(), dest.calls.end(), call + " " + kWhite + " m0") != dest.calls.end();
    };
    EXPECT_EQ(dest.calls[0], "BltImage box at 0,0 src(0,0,10,10) " + kWhite + " m0");
    EXPECT_EQ(dest.calls[1], "BltImage box at 90,0 src(21,0,10,10) " + kWhite + " m0");
    EXPECT_EQ(dest.calls[2], "BltImage box at 0,30 src(0,20,10,10) " + kWhite + " m0");
    EXPECT_EQ(dest.calls[3], "BltImage box at 90,30 src(21,20,10,10) " + kWhite + " m0");
    EXPECT_TRUE(has("BltImage box at 10,0 src(10,0,11,10)"));
    // The eighth tile starts at 10 + 7 * 11 = 87, and the inner area ends at 90, so 3 of its 11
    // columns remain.
    EXPECT_TRUE(has("BltImage box at 87,0 src(10,0,3,10)")); // last tile cut by the clip
    EXPECT_TRUE(has("BltImage box at 87,30 src(10,20,3,10)"));
    EXPECT_TRUE(has("BltImage box at 0,20 src(0,10,10,10)"));
    EXPECT_TRUE(has("BltImage box at 90,10 src(21,10,10,10)"));
    EXPECT_TRUE(has("BltImage box at 87,20 src(10,10,3,10)"));
    // A ninth tile would start at 10 + 8 * 11 = 98, on top of the right corner.
    EXPECT_FALSE(has("BltImage box at 98,0 src(10,0,2,10)"));
    EXPECT_EQ(g.GetClipRect(), IntRect(0, 0, 100, 100)); // the context's own clip is kept

    dest.Clear();
    // A source without width and a missing image each draw nothing.
    g.DrawImageBox(IntRect(0, 0, 0, 30), IntRect(0, 0, 100, 40), box.get());
    g.DrawImageBox(IntRect(0, 0, 100, 40), nullptr);
    EXPECT_TRUE(dest.calls.empty());
}

TEST_F(GraphicsImageTest, BoxesWithPiecesBeyondTheIntegerRangeDrawNothingOfThem)
{
    auto box = std::make_shared<SizedImage>(31, 30);
    dest.names[box.get()] = "box";
    // The first rectangle is the source, so its pieces start near the largest int, and adding a
    // piece size of 10 would pass it. All of them lie outside the image and must be refused.
    const int big = std::numeric_limits<int>::max() - 5;
    g.DrawImageBox(IntRect(big, big, 31, 30), IntRect(0, 0, 100, 40), box.get());
    // A destination width near the smallest int puts the right and bottom pieces at small - 10,
    // which is below the int range. The inner area is negative, so no tiles are due either.
    const int small = std::numeric_limits<int>::min() + 3;
    g.DrawImageBox(IntRect(0, 0, 31, 30), IntRect(0, 0, small, small), box.get());
    // Only the top-left corner of the second box lies in the destination.
    EXPECT_EQ(dest.calls, Calls({"BltImage box at 0,0 src(0,0,10,10) " + kWhite + " m0"}));
}

TEST_F(GraphicsImageTest, HugeBoxesOnlyVisitTheVisibleTiles)
{
    auto box = std::make_shared<SizedImage>(31, 30);
    dest.names[box.get()] = "box";
    // The inner width holds some 90 million tiles per row. Only columns 10 to 99 are visible,
    // which takes 9 tiles of 11, so the loop must stop at the clip and not at the edge of the box.
    g.DrawImageBox(IntRect(0, 0, 1000000000, 40), box.get());
    // Two visible corners, 9 tiles each along the top and bottom, 2 left
    // edge tiles and 9 x 2 centre tiles.
    EXPECT_EQ(dest.calls.size(), 2u + 18u + 2u + 18u);
}

// ---------------------------------------------------------------------------
// Pixels

TEST(GraphicsImagePixels, PlainMirroredAndAtlasBlitsOnMemoryImages)
{
    const std::uint32_t K = 0xFF000000u, R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, W = 0xFFFFFFFFu;
    auto target = graphics_test::MakeFilled(4, 3, K);
    auto source = graphics_test::MakeImage(2, 1, {R, G});
    std::shared_ptr<Kiln::MemoryImage> atlas = graphics_test::MakeImage(4, 1, {R, G, B, W});
    Kiln::MemoryImage sub(nullptr);
    // The sub-image covers the blue and white half of the atlas.
    sub.SetLink(atlas, IntRect(2, 0, 2, 1));
    {
        ImageGraphics g(target.get());
        g.DrawImage(source.get(), 1, 0);
        g.DrawImageMirror(source.get(), 1, 1, IntRect(0, 0, 2, 1), true);
        // Column -1 cuts off the blue pixel, so only white lands in column 0 of the last row.
        g.DrawImage(&sub, -1, 2);
    }
    EXPECT_EQ(graphics_test::Pixels(*target), (std::vector<std::uint32_t>{K, R, G, K, K, G, R, K, W, K, K, K}));
}

TEST(GraphicsImagePixels, FractionalAndRotatedDrawsOnMemoryImages)
{
    std::vector<std::uint32_t> pixels;
    // Gives all 20 pixels a different colour, so a draw shifted by one pixel shows up. The largest
    // index, 19, gives 228, 29 and 95, so no channel spills into its neighbour.
    for (std::uint32_t i = 0; i < 20; ++i)
        pixels.push_back(0xFF000000u | (i * 12) << 16 | (200 - i * 9) << 8 | (i * 5));
    std::shared_ptr<Kiln::MemoryImage> atlas = graphics_test::MakeImage(5, 4, pixels);
    Kiln::MemoryImage sub(nullptr);
    sub.SetLink(atlas, IntRect(1, 0, 4, 4));

    // Through the context: translated, a sub-image, then rotated.
    auto target = graphics_test::MakeFilled(16, 12, 0xFF000000u);
    {
        ImageGraphics g(target.get());
        g.TranslateF(1.5f, 0.25f);
        g.DrawImageF(&sub, 2.0f, 3.0f);
        g.DrawImageRotatedF(atlas.get(), 8.0f, 2.0f, 0.6, 2.0f, 1.5f);
    }
    // The same calls on the image directly.
    auto direct = graphics_test::MakeFilled(16, 12, 0xFF000000u);
    // Does by hand what the context should do: 2 + 1.5 = 3.5, 3 + 0.25 = 3.25, and the sub-image
    // written as its rectangle in the atlas.
    direct->BltImageF(atlas.get(), 3.5f, 3.25f, IntRect(1, 0, 4, 4), IntRect(0, 0, 16, 12), Color::White, 0);
    direct->BltImageRotated(atlas.get(), 9.5f, 2.25f, IntRect(0, 0, 5, 4), IntRect(0, 0, 16, 12), Color::White, 0, 0.6, 2.0f,
                            1.5f);
    // Equality alone would also hold if neither side had drawn anything, which is why single
    // pixels are checked after it.
    EXPECT_EQ(graphics_test::Pixels(*target), graphics_test::Pixels(*direct));
    // Both drew: the fractional draw from (4, 4) on, the rotated one round
    // its centre (11.5, 3.75).
    EXPECT_NE(graphics_test::PixelAt(*target, 5, 4), 0xFF000000u);
    EXPECT_NE(graphics_test::PixelAt(*target, 11, 4), 0xFF000000u);
}

TEST(GraphicsImagePixels, StretchedDrawsOnMemoryImages)
{
    const std::uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, W = 0xFFFFFFFFu;
    auto source = graphics_test::MakeImage(2, 2, {R, G, B, W});
    auto target = graphics_test::MakeFilled(6, 6, 0u);
    {
        // The block ends the life of the context, which leaves the name g free for the green value
        // below.
        ImageGraphics g(target.get());
        g.SetFastStretch(true);
        // Each source pixel becomes a 2 x 2 block, and a border of one pixel stays untouched.
        g.DrawImageStretched(source.get(), 1, 1, 4, 4);
        g.SetFastStretch(false);
        g.SetDrawMode(3);
        // Limits the second draw, which is two rows high, to row 0, so the rows of the first draw
        // stay intact for the comparison.
        g.ClipRect(0, 0, 6, 1);
        g.DrawImageStretched(source.get(), 0, 0, 6, 2);
    }
    // The white composite of an opaque pixel keeps 255/256 of each channel.
    auto over = [](std::uint32_t p) { return 0xFF000000u | (p & 0x00FEFEFE); };
    const std::uint32_t K = 0, r = over(R), g = over(G), b = over(B), w = over(W);
    const std::vector<std::uint32_t> body = {K, r, r, g, g, K, K, r, r, g, g, K, K, b, b,
                                             w, w, K, K, b, b, w, w, K, K, K, K, K, K, K};
    const std::vector<std::uint32_t> pixels = graphics_test::Pixels(*target);
    // Skips the six pixels of row 0, which belong to the filtered draw.
    EXPECT_EQ(std::vector<std::uint32_t>(pixels.begin() + 6, pixels.end()), body);
    // The filtered draw replaced the top row: red fading into green.
    EXPECT_EQ(pixels[0], R);
    EXPECT_EQ(pixels[5], G);
    // Green and red are both present in column 2, so the row is blended and not made of two flat
    // halves.
    EXPECT_GT((pixels[2] >> 8) & 0xFF, 0u);
    EXPECT_GT((pixels[2] >> 16) & 0xFF, 0u);
}

} // namespace graphics_image_test
