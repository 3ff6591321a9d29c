/*
 * Checks what the Image base class does by itself, mostly through a subclass that records the
 * calls reaching it. Outlines and spans arrive there as plain rectangle fills, while pixel reads
 * and locks on a sub-image are cut, shifted and passed up to the image that owns the pixels. Calls
 * written as Image::ReadPixel go to the base version directly. The tests also cover the frame
 * tables of ImageAnimation and the release of a linked atlas, whose releaser is shared by the
 * whole process and must be set back to null after use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/graphics/Image.h"

namespace image_test {

using Kiln::Color;
using Kiln::Image;
using Kiln::IntRect;

namespace {

// An image that records its fills, locks and unlocks and serves locks from a
// small pixel array of its own.
class RecordingImage : public Image {
public:
    RecordingImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
        // Rows follow each other without padding, so pixel (x, y) is at y * width + x; do_lock
        // relies on this layout.
        pixels.assign(static_cast<std::size_t>(width) * height, 0);
    }

    // Sets the parent and the offset only. The image is not linked by this, so its destruction
    // reports nothing unless SetLinked is called too.
    void MakeSubImageOf(const std::shared_ptr<Image>& parent, int x, int y)
    {
        mParent = parent;
        mAtlasX = x;
        mAtlasY = y;
        mAtlasWidth = mWidth;
        mAtlasHeight = mHeight;
    }
    void SetPath(const std::string& path) { mFilePath = path; }

    void FillRectangle(const IntRect& rect, const Color&, int) override { fills.push_back(rect); }
    void do_lock(Lock& lock, const IntRect& rect, int) override
    {
        // Recorded before the refusal check, so a lock that gets no bits is still counted.
        locks.push_back(rect);
        // The pointer is that of the rectangle's first pixel and the pitch is in bytes, 4 per
        // pixel. The index is not checked here: the rectangle must already be cut to this image.
        if (givesBits)
            lock.Set(rect, &pixels[static_cast<std::size_t>(rect.y) * mWidth + rect.x], mWidth * 4);
    }
    void do_unlock(Lock&) override { ++unlocks; }

    std::vector<IntRect> fills;
    std::vector<IntRect> locks;
    int unlocks = 0;
    bool givesBits = true;
    std::vector<std::uint32_t> pixels;
};

} // namespace

TEST(Image, OutlineRectangleFillsFourEdges)
{
    RecordingImage image(50, 50);
    // The right and bottom edges lie at x + width and y + height, so a 5 by 3 rectangle covers 6
    // by 4 pixels. The sides start below the top row and are 3 - 1 = 2 high, so no corner is
    // filled twice.
    image.OutlineRectangle(IntRect(10, 20, 5, 3), Color(), 0);
    const std::vector<IntRect> want = {IntRect(10, 20, 6, 1), IntRect(10, 23, 6, 1), IntRect(10, 21, 1, 2),
                                       IntRect(15, 21, 1, 2)};
    EXPECT_EQ(image.fills, want);

    image.fills.clear();
    // With height 0 the top and bottom edges fall on the same row, and the sides are passed on
    // with height -1 rather than left out.
    image.OutlineRectangle(IntRect(10, 20, 5, 0), Color(), 0);
    const std::vector<IntRect> flat = {IntRect(10, 20, 6, 1), IntRect(10, 20, 6, 1), IntRect(10, 21, 1, -1),
                                       IntRect(15, 21, 1, -1)};
    EXPECT_EQ(image.fills, flat);
}

TEST(Image, FillSpansFillsOneRowPerSpan)
{
    RecordingImage image(50, 50);
    // A span is given as row, start, width: {3, 4, 5} becomes the rectangle (4, 3, 5, 1).
    const Kiln::Span spans[] = {{3, 4, 5}, {7, 1, 2}};
    image.FillSpans(spans, 2, Color(), 0);
    const std::vector<IntRect> want = {IntRect(4, 3, 5, 1), IntRect(1, 7, 2, 1)};
    EXPECT_EQ(image.fills, want);

    image.fills.clear();
    image.FillSpans(spans, 0, Color(), 0);
    image.FillSpans(spans, -1, Color(), 0);
    EXPECT_TRUE(image.fills.empty());
}

TEST(Image, ReadPixelOfSubImagesLocksTheOwnerWithSummedOffsets)
{
    auto atlas = std::make_shared<RecordingImage>(200, 100);
    // The atlas pixel (102, 53) is the sub-image's (2, 3) plus its offset (100, 50). The top byte
    // of the value is alpha, which Color takes last.
    atlas->pixels[53 * 200 + 102] = 0x80102030u;
    auto sub = std::make_shared<RecordingImage>(20, 20);
    sub->MakeSubImageOf(atlas, 100, 50);

    EXPECT_EQ(sub->Image::ReadPixel(2, 3), Color(0x10, 0x20, 0x30, 0x80));
    ASSERT_EQ(atlas->locks.size(), 1u);
    EXPECT_EQ(atlas->locks[0], IntRect(102, 53, 1, 1));
    EXPECT_TRUE(sub->locks.empty());
    EXPECT_EQ(atlas->unlocks, 1);

    RecordingImage subSub(5, 5);
    subSub.MakeSubImageOf(sub, 1, 2);
    // The offsets of both levels add up: 1 + 1 + 100 = 102 and 1 + 2 + 50 = 53. The lock goes
    // straight to the atlas.
    subSub.Image::ReadPixel(1, 1);
    ASSERT_EQ(atlas->locks.size(), 2u);
    EXPECT_EQ(atlas->locks[1], IntRect(102, 53, 1, 1));
}

TEST(Image, ReadPixelWithoutBitsIsTransparentBlackAndNotUnlocked)
{
    Image plain;
    EXPECT_EQ(plain.ReadPixel(0, 0), Color(0, 0, 0, 0));

    RecordingImage refusing(4, 4);
    refusing.givesBits = false;
    EXPECT_EQ(refusing.Image::ReadPixel(1, 1), Color(0, 0, 0, 0));
    EXPECT_EQ(refusing.locks.size(), 1u);
    // An unlock belongs only to a lock that got bits.
    EXPECT_EQ(refusing.unlocks, 0);
}

TEST(Image, LocksAreCutToEveryImageOnTheWay)
{
    auto atlas = std::make_shared<RecordingImage>(100, 100);
    RecordingImage sub(10, 10);
    sub.MakeSubImageOf(atlas, 95, 20);

    {
        // Cut to the sub-image first, then to the atlas.
        Image::Lock lock(&sub, IntRect(-3, 2, 20, 4), 0);
        ASSERT_EQ(atlas->locks.size(), 1u);
        // Cut to the 10 by 10 sub-image the request is (0, 2, 10, 4). Shifted by (95, 20) it
        // starts at x = 95, and the atlas ends at 100, so 5 columns remain.
        EXPECT_EQ(atlas->locks[0], IntRect(95, 22, 5, 4));
        EXPECT_EQ(lock.mRect, IntRect(95, 22, 5, 4));
    }
    {
        // Nothing left: the owner is never asked and nothing is unlocked.
        Image::Lock outside(&sub, IntRect(50, 50, 2, 2), 0);
        EXPECT_EQ(outside.mBits, nullptr);
        // This one lies inside the sub-image, but 95 + 6 = 101 is past the atlas's right edge.
        Image::Lock pastAtlas(&sub, IntRect(6, 0, 2, 2), 0);
        EXPECT_EQ(pastAtlas.mBits, nullptr);
    }
    EXPECT_EQ(atlas->locks.size(), 1u);
    // The single unlock comes from the first lock, whose destructor ran at the end of its block.
    EXPECT_EQ(atlas->unlocks, 1);
    EXPECT_EQ(sub.Image::ReadPixel(-1, 0), Color(0, 0, 0, 0));
}

TEST(Image, MemorySizeCountsPathAndPixels)
{
    auto image = std::make_shared<RecordingImage>(4, 4);
    image->SetPath("a.png");
    EXPECT_EQ(image->Image::GetMemorySize(), 158);
    RecordingImage sub(2, 2);
    sub.MakeSubImageOf(image, 0, 0);
    EXPECT_EQ(sub.Image::GetMemorySize(), 88);
}

TEST(Image, BaseOperationsDoNothing)
{
    Image image;
    EXPECT_FALSE(image.FillPolygon(nullptr, 0, IntRect(), Color(), 0, 0, 0, true));
    EXPECT_TRUE(image.IsUsable());
    EXPECT_EQ(image.GetRenderTexture(), nullptr);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    Image* empty = Kiln::GetEmptyImage();
    ASSERT_NE(empty, nullptr);
    // The empty image is one shared object, the same at every call.
    EXPECT_EQ(empty, Kiln::GetEmptyImage());
    EXPECT_EQ(empty->GetWidth(), 0);
    empty->FillRectangle(IntRect(0, 0, 10, 10), Color(), 0);
    EXPECT_EQ(empty->ReadPixel(0, 0), Color(0, 0, 0, 0));
}

TEST(ImageAnimation, ComputeBuildsFrameMapsDelaysAndTotals)
{
    Kiln::ImageAnimation pingPong;
    pingPong.mAnimType = Kiln::AnimInfo::AnimType_PingPong;
    pingPong.mFrameDelay = 10;
    // The way back leaves out both end frames, so 4 frames make 4 + 2 = 6 cels, and 6 * 10 = 60.
    pingPong.Compute(4, 0, 0);
    EXPECT_EQ(pingPong.mFrameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(pingPong.mNumCels, 6);
    EXPECT_EQ(pingPong.mTotalAnimTime, 60);

    Kiln::ImageAnimation delayed;
    delayed.mFrameDelay = 10;
    // The second argument replaces the delay of the first frame only: 50 + 10 + 10 = 70.
    delayed.Compute(3, 50, 0);
    EXPECT_EQ(delayed.mPerFrameDelay, (std::vector<int>{50, 10, 10}));
    EXPECT_EQ(delayed.mTotalAnimTime, 70);

    Kiln::ImageAnimation ends;
    ends.mFrameDelay = 0;
    // Zero cels and a zero delay are both raised to 1. The third argument sets the last frame's
    // delay, here that of the only frame.
    ends.Compute(0, 0, 7);
    EXPECT_EQ(ends.mNumCels, 1);
    EXPECT_EQ(ends.mFrameDelay, 1);
    EXPECT_EQ(ends.mPerFrameDelay, (std::vector<int>{7}));
    EXPECT_EQ(ends.mTotalAnimTime, 7);

    Kiln::ImageAnimation cut;
    cut.mFrameDelay = 5;
    // Delays set beforehand are kept and cut to the number of cels, so the total is 1 + 2 + 3 and
    // the general delay of 5 is not used.
    cut.mPerFrameDelay = {1, 2, 3, 4, 5};
    cut.Compute(3, 0, 0);
    EXPECT_EQ(cut.mPerFrameDelay, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(cut.mTotalAnimTime, 6);
}

namespace {
// RecordRelease has no state of its own, so the released atlases are kept here and the test clears
// the list first.
std::vector<Image*> gReleased;
void RecordRelease(Image* atlas) { gReleased.push_back(atlas); }
} // namespace

TEST(Image, LinkedSubImageReleasesItsAtlasOnceAndCopiesDoNot)
{
    gReleased.clear();
    Kiln::SetImageLinkReleaser(&RecordRelease);
    auto atlas = std::make_shared<RecordingImage>(64, 64);
    {
        auto link = std::make_unique<RecordingImage>(8, 8);
        link->MakeSubImageOf(atlas, 16, 8);
        link->SetLinked(true);
        Kiln::ImageAnimation anim;
        anim.mFrameMap = {3, 1};
        link->SetAnimation(&anim);

        // A copy keeps the parent but neither the offset nor the link mark, and it gets an
        // animation object of its own. Were it still linked, its destruction would release the
        // atlas a second time.
        RecordingImage copy(*link);
        EXPECT_EQ(copy.GetParent(), atlas);
        EXPECT_EQ(copy.GetAtlasX(), 0);
        EXPECT_EQ(copy.GetAtlasY(), 0);
        EXPECT_FALSE(copy.IsLinked());
        ASSERT_NE(copy.GetAnimation(), nullptr);
        EXPECT_NE(copy.GetAnimation(), link->GetAnimation());
        EXPECT_EQ(copy.GetAnimation()->mFrameMap, anim.mFrameMap);
    }
    // Set back after the block, so that the link's destruction is recorded, and before the ASSERT,
    // which on failure would return and leave the recorder installed.
    Kiln::SetImageLinkReleaser(nullptr);
    ASSERT_EQ(gReleased.size(), 1u);
    EXPECT_EQ(gReleased[0], atlas.get());
}

} // namespace image_test
