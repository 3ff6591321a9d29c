/*
 * Plays small generated IVF files through VP8VideoImage and checks the timing, the frames decoded
 * and the exact pixels. Flat grey frames are encoded as VP8, wrapped in an IVF header that a test
 * may falsify, and opened from a temporary folder; setting the time then drives the decoding, and
 * the grey found tells which frame is shown. A second file with an underscore before its name
 * supplies the alpha channel. The conversion tests leave out files and decoder and hand planes
 * straight to the copy functions. With the default header a frame lasts 1/15 s, on which most of
 * the times used here rest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/app/VideoDecodeTime.h"
#include "framework/graphics/video/VP8VideoImage.h"
#include "platform/posix/clock.h"
#include "support/core_fixture.h"
#include "support/video_fixtures.h"

namespace vp8_video_image_test {

using namespace video_test;

namespace {

// Studio-range luma as the conversion gives it (chroma 128 adds nothing).
int Grey(int y)
{
    // Fixed-point arithmetic with 16 fraction bits, where adding 32768 rounds to the nearest whole
    // number. Luma 16 gives 0, 126 gives 128 and 235 gives 255; values outside 16 to 235 are held
    // at the ends by the clamp.
    const long long v = (76283LL * (y - 16) + 32768) >> 16;
    return static_cast<int>(std::clamp<long long>(v, 0, 255));
}

std::uint32_t GreyPixel(int y, std::uint32_t alpha = 0xFF)
{
    const auto g = static_cast<std::uint32_t>(Grey(y));
    return alpha << 24 | g << 16 | g << 8 | g;
}

std::uint32_t PixelAt(Kiln::MemoryImage& image, int x, int y)
{
    return image.GetBits()[static_cast<std::size_t>(y) * image.GetWidth() + x];
}

// The word after the last pixel, which nothing may overwrite.
std::uint32_t EndMarker(Kiln::MemoryImage& image)
{
    // Reads one word past width times height, which relies on MemoryImage keeping an extra word
    // there with kEndMarker in it.
    return image.GetBits()[static_cast<std::size_t>(image.GetWidth()) * image.GetHeight()];
}

class VP8Video : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = mFolder / name;
        WriteBytes(path, bytes);
        return path;
    }

    // count numbered 16x16 frames.
    std::string WriteNumbered(const std::string& name, int count, IvfHeader header = {})
    {
        // The frames are encoded in the size the header states, so the two agree. Tests that need
        // them to differ call MakeIvf themselves.
        return Write(name, MakeIvf(header, EncodeVp8(NumberedFrames(count, header.width, header.height))));
    }

    // Both modes are set before the opening, because that is when it is decided which streams
    // exist: in alpha mode there is no colour stream. A VideoError from OpenVideo passes through
    // to the test.
    std::unique_ptr<Kiln::VP8VideoImage> Open(const std::string& path, int playMode = 1, bool alphaMode = false)
    {
        auto image = std::make_unique<Kiln::VP8VideoImage>(nullptr);
        image->SetPlayMode(playMode);
        image->SetAlphaMode(alphaMode);
        image->OpenVideo(path);
        return image;
    }

    // The test framework builds a new fixture for each test, so tests may use the same file names
    // without meeting each other's files.
    core_test::TempFolder mFolder{"orvelle-video-"};
};

TEST(IvfTiming, FrameRateIsHalfTheStoredRateExceptForLargeOrZeroRates)
{
    // A frame lasts twice the scale divided by the rate: 30 and 1 give 2/30 s, and 90 such frames
    // 6 s. From a rate of 1000 on, the stored values are set aside for 1/30 s; 999 still follows
    // the rule. In the last case twice 0x80000000 is 4294967296, which in 32 bits would become 0.
    struct Case {
        std::uint32_t rate, scale, count;
        float frameDuration, duration;
    } cases[] = {
        {30, 1, 90, 1.0f / 15.0f, 6.0f},
        {25, 1, 10, 2.0f / 25.0f, 0.8f},
        {1000, 7, 30, 1.0f / 30.0f, 1.0f},
        {1000, 0, 30, 1.0f / 30.0f, 1.0f},
        {48000, 1001, 0, 1.0f / 30.0f, 0.0f},
        {60, 2, 3, 2.0f / 30.0f, 0.2f},
        {999, 1, 999, 2.0f / 999.0f, 2.0f},
        // No rate or scale: 30 frames a second rather than no time at all.
        {0, 1, 30, 1.0f / 30.0f, 1.0f},
        {30, 0, 30, 1.0f / 30.0f, 1.0f},
        {0, 0, 30, 1.0f / 30.0f, 1.0f},
        // Doubling the scale does not wrap around.
        {1, 0x80000000u, 1, 4294967296.0f, 4294967296.0f},
    };
    for (const Case& c : cases) {
        const Kiln::IvfTiming t = Kiln::ComputeIvfTiming(c.rate, c.scale, c.count);
        EXPECT_FLOAT_EQ(t.frameDuration, c.frameDuration) << c.rate << "/" << c.scale;
        EXPECT_FLOAT_EQ(t.duration, c.duration) << c.rate << "/" << c.scale;
    }
}

TEST(IvfTiming, CompanionPathPutsAnUnderscoreBeforeTheFileName)
{
    // Slash and backslash both count as separators, and the last of either kind marks where the
    // file name begins.
    EXPECT_EQ(Kiln::VideoCompanionPath("movies/intro.ivf"), "movies/_intro.ivf");
    EXPECT_EQ(Kiln::VideoCompanionPath("a\\b/c\\intro.ivf"), "a\\b/c\\_intro.ivf");
    EXPECT_EQ(Kiln::VideoCompanionPath("intro.ivf"), "_intro.ivf");
}

TEST(VideoImage, NewImageCountsAsOpaqueAndKeepsThePreviousTime)
{
    Kiln::VP8VideoImage image(nullptr);
    EXPECT_TRUE(image.IsAlphaFixed());
    EXPECT_FALSE(image.HasTransparentPixels());
    EXPECT_FALSE(image.HasTranslucentPixels());
    EXPECT_EQ(image.GetPlayMode(), 1);
    EXPECT_FALSE(image.GetAlphaMode());
    // Without a video the time still moves; nothing is decoded.
    image.SetTime(1.5f);
    // Setting the same time again is no change, so the previous time stays 0 and does not become
    // 1.5.
    image.SetTime(1.5f);
    EXPECT_EQ(image.GetPreviousTime(), 0.0f);
    image.SetTime(2.5f);
    EXPECT_EQ(image.GetPreviousTime(), 1.5f);
    EXPECT_EQ(image.GetTime(), 2.5f);
}

TEST_F(VP8Video, HeaderWithoutFrameCountIsTimedByCountingFrames)
{
    IvfHeader header;
    // A count of 0 makes the reader go through the file and count for itself: 90 frames of 1/15 s
    // are 6 s.
    header.frameCount = 0;
    const std::string path = WriteNumbered("count.ivf", 90, header);
    auto image = Open(path);
    EXPECT_FLOAT_EQ(image->GetDuration(), 6.0f);
    EXPECT_FLOAT_EQ(image->GetColourStream()->GetDuration(), 6.0f);
    // The file stands at the first frame again.
    image->SetTime(0.01f);
    // One decoded frame with the first grey shows that the counting did not use up any frames.
    EXPECT_EQ(image->GetFramesDecoded(), 1);
    EXPECT_EQ(PixelAt(*image, 0, 0), GreyPixel(LumaOfFrame(0)));

    // A last frame whose data runs past the end still counts.
    Bytes cut = MakeIvf(header, EncodeVp8(NumberedFrames(3)));
    // The frame claims 1000000 bytes but has 5. Counted with the three whole ones it makes 4/15 s.
    // The stream is built directly here, since opening a video image refuses such a file.
    AppendIvfFrame(cut, Bytes(5, 0), 3, 1000000);
    Kiln::VP8Stream stream(Write("cut.ivf", cut));
    EXPECT_FLOAT_EQ(stream.GetDuration(), 4.0f / 15.0f);
}

// A writer that cannot seek back to the header (one writing to a pipe)
// leaves 0 or all ones in its frame count: the film plays every frame it
// holds, and one that ends inside a frame is still refused.
TEST_F(VP8Video, StreamedFilmsPlayEveryFrameTheyHold)
{
    for (const std::uint32_t count : {0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        IvfHeader header;
        header.frameCount = count;
        const Bytes whole = MakeIvf(header, EncodeVp8(NumberedFrames(6)));
        auto image = Open(Write("streamed.ivf", whole));
        EXPECT_FLOAT_EQ(image->GetDuration(), 6.0f / 15.0f);
        // Six frames end at 0.4 s, so 0.5 s lies past the end: all six are decoded, the last stays
        // visible and play mode 1 drops to 0. Taking 0xFFFFFFFF for a real count would make the
        // film seem almost endless.
        image->SetTime(0.5f);
        EXPECT_EQ(image->GetFramesDecoded(), 6);
        EXPECT_EQ(PixelAt(*image, 0, 0), GreyPixel(LumaOfFrame(5)));
        EXPECT_EQ(image->GetPlayMode(), 0) << "played to its end";

        // Three bytes less leave the last frame's data incomplete, which is found while opening
        // and not in the middle of playing.
        const std::string cut = Write("cut.ivf", Bytes(whole.begin(), whole.end() - 3));
        try {
            Open(cut);
            ADD_FAILURE() << "a film cut inside a frame opened";
        } catch (const Kiln::VideoError& e) {
            EXPECT_EQ(std::string(e.what()), cut + " ends before its last frame.");
        }
    }
}

TEST_F(VP8Video, UnknownVersionWarnsAtEveryOpenAndPlays)
{
    IvfHeader header;
    header.version = 1;
    const std::string path = WriteNumbered("v1_loop.ivf", 3, header);
    const std::string warning = "Error: Unrecognized IVF version! This file may not decode properly.";
    auto count = [&](const std::string& text) {
        int n = 0;
        // Moving on by one character after a match lets the search find the next occurrence
        // instead of the same one.
        for (std::size_t at = text.find(warning); at != std::string::npos; at = text.find(warning, at + 1))
            ++n;
        return n;
    };

    // The capture has to start before the opening, which is when the warning is printed. The loop
    // further down opens the file again and gets a capture of its own, so one warning is expected
    // in each.
    testing::internal::CaptureStderr();
    auto image = Open(path, 3);
    EXPECT_EQ(count(testing::internal::GetCapturedStderr()), 1);

    testing::internal::CaptureStderr();
    image->SetTime(0.25f); // past the third frame: the loop opens the file again
    EXPECT_EQ(count(testing::internal::GetCapturedStderr()), 1);
    // Three frames end at 0.2 s. The count of decoded frames begins again with the reopening, so
    // it is 1 and not 4.
    EXPECT_EQ(image->GetFramesDecoded(), 1);
    EXPECT_EQ(PixelAt(*image, 5, 5), GreyPixel(LumaOfFrame(0)));
}

TEST_F(VP8Video, FilesThatCannotBeReadThrowTheirPath)
{
    Bytes notIvf = MakeIvf({}, EncodeVp8(NumberedFrames(1)));
    // A wrong first letter spoils the signature. The other file has the right signature but stops
    // after 6 of the header's 32 bytes; both are reported in the same words.
    notIvf[0] = 'R';
    const Bytes shortHeader(Bytes{'D', 'K', 'I', 'F', 0, 0});
    for (const auto& [name, bytes] : {std::pair{"riff.ivf", notIvf}, std::pair{"short.ivf", shortHeader}}) {
        const std::string path = Write(name, bytes);
        try {
            Open(path);
            ADD_FAILURE() << name;
        } catch (const Kiln::VideoError& e) {
            EXPECT_EQ(std::string(e.what()), path + " is not an IVF file.");
        }
    }
    // Cut short: inside a frame, or between frames before the header's
    // count; the stream alone still plays what is there.
    const Bytes whole = MakeIvf({}, EncodeVp8(NumberedFrames(3)));
    const Bytes insideAFrame(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 3));
    IvfHeader threeFrames;
    threeFrames.frameCount = 3;
    // The data ends neatly between two frames, so only the comparison with the promised count of 3
    // can tell that one is missing.
    const Bytes oneFrameLess = MakeIvf(threeFrames, EncodeVp8(NumberedFrames(2)));
    for (const auto& [name, bytes] : {std::pair{"cut.ivf", insideAFrame}, std::pair{"fewer.ivf", oneFrameLess}}) {
        const std::string path = Write(name, bytes);
        try {
            Open(path);
            ADD_FAILURE() << name;
        } catch (const Kiln::VideoError& e) {
            EXPECT_EQ(std::string(e.what()), path + " ends before its last frame.");
        }
        // The check for completeness belongs to opening a video image. A stream made on its own
        // accepts the same file.
        EXPECT_NO_THROW(Kiln::VP8Stream stream(path)) << name;
    }
    const std::string missing = mFolder / "missing.ivf";
    try {
        Open(missing);
        ADD_FAILURE();
    } catch (const Kiln::VideoError& e) {
        EXPECT_EQ(std::string(e.what()), "Can't open video file: " + missing);
    }
}

TEST_F(VP8Video, SameTimeTwiceDecodesNothing)
{
    auto image = Open(WriteNumbered("same.ivf", 10));
    image->SetTime(0.2f);
    const int decoded = image->GetFramesDecoded();
    const int changes = image->GetChangeCount();
    image->SetTime(0.2f);
    // Called directly, OnTimeChanged gets past any comparison in SetTime, so the video itself must
    // notice that no new frame is due.
    image->OnTimeChanged(0.2f);
    EXPECT_EQ(image->GetFramesDecoded(), decoded);
    EXPECT_EQ(image->GetChangeCount(), changes);
}

// The clock hook is a plain function and has no object to keep a count in, hence a variable at
// namespace scope.
std::atomic<std::uint64_t> gSteppingTicks{0};

// A clock that moves on by a millisecond at every reading.
std::uint64_t SteppingClock() { return gSteppingTicks.fetch_add(platform::ticks_per_second / 1000); }

TEST_F(VP8Video, JumpForwardDecodesEveryFrameButConvertsAndTimesOnlyTheLast)
{
    auto image = Open(WriteNumbered("jump.ivf", 20));
    const float frame = image->GetFrameDuration();
    // The first frame is decoded before the clock is replaced and the time reset, so only the jump
    // is measured.
    image->SetTime(0.01f);
    ASSERT_EQ(image->GetFramesDecoded(), 1);

    const platform::clock_hook previous = platform::set_clock_hook(&SteppingClock);
    Kiln::ResetVideoDecodeTime();
    const int changes = image->GetChangeCount();
    // Frames 1 to 10 are decoded in one step, because each may be predicted from the one before,
    // but only frame 10 is turned into pixels. That makes 11 decoded frames in all and a single
    // change.
    image->SetTime(0.01f + 10 * frame);
    // The hook belongs to the whole process, so the former one is put back as soon as the measured
    // call is over.
    platform::set_clock_hook(previous);

    EXPECT_EQ(image->GetFramesDecoded(), 11);
    EXPECT_EQ(image->GetChangeCount(), changes + 1);
    EXPECT_EQ(PixelAt(*image, 0, 0), GreyPixel(LumaOfFrame(10)));
    // The frames already past are decoded without timing: only the last
    // one's millisecond counts.
    EXPECT_EQ(Kiln::GetVideoDecodeTime(), 1);
}

TEST_F(VP8Video, GoingBackReopensAndDecodesFromTheFirstFrame)
{
    auto image = Open(WriteNumbered("back.ivf", 20));
    image->SetTime(1.0f);
    // At 15 frames a second 1.0 s is frame 15, which takes 16 decoded frames.
    EXPECT_EQ(image->GetFramesDecoded(), 16);
    // Frames are decoded from the first one on, as later ones build on earlier ones; nothing
    // allows stepping back. The time 0.5 s is 7.5 frames in, so frame 7 is shown.
    image->SetTime(0.5f);
    EXPECT_FLOAT_EQ(image->GetPosition(), 0.5f);
    EXPECT_FLOAT_EQ(image->GetLastUpdateTime(), 0.5f);
    EXPECT_EQ(image->GetFramesDecoded(), 8); // frames 0 to 7
    EXPECT_EQ(PixelAt(*image, 15, 15), GreyPixel(LumaOfFrame(7)));

    // Below 0: the position becomes the time.
    image->SetTime(-0.5f);
    EXPECT_FLOAT_EQ(image->GetPosition(), -0.5f);
    EXPECT_EQ(image->GetFramesDecoded(), 0);
    // Coming from -0.5, the position reaches 0.1 s, which is 1.5 frames in, so frames 0 and 1 are
    // decoded.
    image->SetTime(0.1f);
    EXPECT_EQ(image->GetFramesDecoded(), 2);
}

TEST_F(VP8Video, PlayOnceStaysOnTheLastFrameAndLoopedStartsAgain)
{
    const std::string path = WriteNumbered("five.ivf", 5); // 1/3 s
    auto once = Open(path, 1);
    once->SetTime(1.0f);
    // Reaching the end turns play mode 1 into 0, the stopped state, in which later times leave the
    // last picture alone.
    EXPECT_EQ(once->GetPlayMode(), 0);
    EXPECT_EQ(once->GetFramesDecoded(), 5);
    EXPECT_EQ(PixelAt(*once, 3, 3), GreyPixel(LumaOfFrame(4)));
    once->SetTime(2.0f);
    EXPECT_EQ(PixelAt(*once, 3, 3), GreyPixel(LumaOfFrame(4)));

    auto looped = Open(path, 3);
    looped->SetTime(0.3f);
    EXPECT_EQ(PixelAt(*looped, 3, 3), GreyPixel(LumaOfFrame(4)));
    // The end is at 1/3 s. The loop starts again at position 0 and does not carry over the time by
    // which the end was passed.
    looped->SetTime(0.4f); // past the end: the first frame again
    EXPECT_EQ(looped->GetPlayMode(), 3);
    EXPECT_EQ(looped->GetFramesDecoded(), 1);
    EXPECT_FLOAT_EQ(looped->GetPosition(), 0.0f);
    EXPECT_EQ(PixelAt(*looped, 3, 3), GreyPixel(LumaOfFrame(0)));
    // The position has moved 0.1 s since the restart, which is 1.5 frames, so frame 1 is shown
    // although the time set is 0.5 s.
    looped->SetTime(0.5f);
    EXPECT_EQ(PixelAt(*looped, 3, 3), GreyPixel(LumaOfFrame(1)));
}

TEST_F(VP8Video, CompanionPicturesBecomeTheAlphaChannel)
{
    const Bytes colour = MakeIvf({}, EncodeVp8({FlatYuv(16, 16, 126), FlatYuv(16, 16, 126)}));
    // The colour stays the same in both frames while the companion goes from black to white, so a
    // change in the pixels can come only from the alpha: luma 16 becomes 0 and 235 becomes 255.
    const Bytes alpha = MakeIvf({}, EncodeVp8({FlatYuv(16, 16, 16), FlatYuv(16, 16, 235)}));
    const std::string path = Write("clip.ivf", colour);
    // The companion has to exist before the film is opened, as it is looked for then, by its name
    // alone.
    Write("_clip.ivf", alpha);
    auto image = Open(path);
    ASSERT_NE(image->GetAlphaStream(), nullptr);
    EXPECT_TRUE(image->GetAlphaStream()->GetAlphaFlag());
    EXPECT_FALSE(image->GetColourStream()->GetAlphaFlag());
    EXPECT_EQ(PixelAt(*image, 0, 0), 0xFFFFFFFFu); // opened: opaque white
    // The alpha flags are fixed: sizing the image set them, and the
    // pictures copied in never change them.
    EXPECT_TRUE(image->IsAlphaFixed());
    EXPECT_TRUE(image->HasTranslucentPixels());

    image->SetTime(0.01f);
    EXPECT_EQ(PixelAt(*image, 7, 7), GreyPixel(126, 0));
    // Just past 1/15 s, so the second frame of both streams is due.
    image->SetTime(0.07f);
    EXPECT_EQ(PixelAt(*image, 7, 7), GreyPixel(126, 255));
}

// The companion is checked as the film is: one cut short (inside a frame,
// or before the frames its header promises) or holding fewer frames than
// the film leaves the video out, naming the companion; one of as many
// frames or more plays, and past the film's last frame the alpha stays
// that frame's.
TEST_F(VP8Video, ACompanionCutShortOrShorterThanTheFilmLeavesTheVideoOut)
{
    const std::vector<Bytes> frames = EncodeVp8(NumberedFrames(6));
    const std::vector<Bytes> first3(frames.begin(), frames.begin() + 3);
    const Bytes whole = MakeIvf({}, frames);
    IvfHeader six;
    six.frameCount = 6;
    IvfHeader three;
    three.frameCount = 3;
    IvfHeader unknown;
    unknown.frameCount = 0;
    // Two frames more: its key frame again.
    std::vector<Bytes> eight = frames;
    // A key frame can be decoded without any frame before it, so it may follow the others without
    // upsetting the decoder.
    eight.insert(eight.end(), 2, frames.front());
    struct Case {
        const char* what;
        Bytes companion;
        const char* fault; // after the companion's path; empty: it plays
    };
    const Case cases[] = {
        {"cut inside its last frame", Bytes(whole.begin(), whole.end() - 3), " ends before its last frame."},
        {"half its promised frames", MakeIvf(six, first3), " ends before its last frame."},
        {"fewer frames, as promised", MakeIvf(three, first3), " holds 3 frames, fewer than the 6 of "},
        {"fewer frames, none promised", MakeIvf(unknown, first3), " holds 3 frames, fewer than the 6 of "},
        {"as many frames", whole, ""},
        {"more frames", MakeIvf({}, eight), ""},
    };
    const std::string path = Write("film.ivf", MakeIvf(six, frames));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The film is written once, while its companion is overwritten for each case under the
        // name the film looks for.
        const std::string companion = Write("_film.ivf", c.companion);
        if (!*c.fault) {
            auto image = Open(path);
            ASSERT_NE(image->GetAlphaStream(), nullptr);
            image->SetTime(1.0f);
            EXPECT_EQ(image->GetFramesDecoded(), 6);
            // Film and companion hold the same frames, so colour and alpha must both be the grey
            // of frame 5. For the companion of eight frames this shows that frames 6 and 7 never
            // reach the alpha.
            EXPECT_EQ(PixelAt(*image, 3, 3), GreyPixel(LumaOfFrame(5), Grey(LumaOfFrame(5))));
            continue;
        }
        try {
            Open(path);
            ADD_FAILURE() << "the video opened";
        } catch (const Kiln::VideoError& e) {
            std::string expected = companion + c.fault;
            // A fault text ending in a full stop is a whole message. The others break off where
            // the film's path belongs, so the path and a full stop are added.
            if (expected.back() != '.')
                expected += path + ".";
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}

TEST_F(VP8Video, AlphaModeShowsWhiteWithTheVideosAlpha)
{
    const std::string path = Write("mask.ivf", MakeIvf({}, EncodeVp8({FlatYuv(16, 16, 235), FlatYuv(16, 16, 16)})));
    auto image = Open(path, 1, true);
    // In alpha mode the file itself is the source of the alpha, so no colour stream is made.
    EXPECT_EQ(image->GetColourStream(), nullptr);
    image->SetTime(0.01f);
    EXPECT_EQ(PixelAt(*image, 1, 1), 0xFFFFFFFFu);
    image->SetTime(0.1f);
    // Luma 16 gives alpha 0, while the colour stays white and does not turn black with the
    // picture.
    EXPECT_EQ(PixelAt(*image, 1, 1), 0x00FFFFFFu);
}

TEST_F(VP8Video, StudioBlackAndWhiteConvertExactly)
{
    auto image = Open(Write("bw.ivf", MakeIvf({}, EncodeVp8({FlatYuv(16, 16, 16), FlatYuv(16, 16, 235)}))));
    image->SetTime(0.01f);
    EXPECT_EQ(PixelAt(*image, 0, 0), 0xFF000000u);
    image->SetTime(0.1f);
    EXPECT_EQ(PixelAt(*image, 0, 0), 0xFFFFFFFFu);
}

// A 4:2:0 picture over caller-held planes.
struct Planes {
    int width, height;
    Bytes y, u, v;
    // The picture only borrows the planes, so these must live as long as it is used. The chroma
    // strides are rounded up: a width of 3 needs 2 chroma samples in a row.
    Kiln::YuvPicture Picture() const
    {
        Kiln::YuvPicture p;
        p.width = width;
        p.height = height;
        p.planes[0] = y.data();
        p.planes[1] = u.data();
        p.planes[2] = v.data();
        p.strides[0] = width;
        p.strides[1] = p.strides[2] = (width + 1) / 2;
        return p;
    }
};

// Works out the expected colour one pixel at a time. Chroma becomes an offset that is added to the
// luma before scaling, and only the scaled result is clamped. For u and v of 128 each of the three
// sums is 32768, which the shift turns into 0, so neutral chroma leaves a pure grey.
std::uint32_t Convert(int y, int u, int v)
{
    auto clamp = [](long long value) { return static_cast<std::uint32_t>(std::clamp<long long>(value, 0, 255)); };
    auto lum = [&](long long j) { return clamp((76283LL * (j - 16) + 32768) >> 16); };
    const long long red = (89858LL * v - 11469056) >> 16;
    const long long blue = (113618LL * u - 14510336) >> 16;
    const long long green = ((2850560LL - 22014 * u) + (5858944LL - 45773 * v)) >> 16;
    return lum(y + red) << 16 | lum(y + green) << 8 | lum(y + blue);
}

TEST(VP8Conversion, PairsShareChromaAndOddRowsEndWithOnePixel)
{
    // 3 x 3: two chroma columns and rows, the last of each for one pixel.
    Planes p{3, 3, {16, 235, 126, 60, 90, 200, 81, 82, 83}, {128, 240, 90, 20}, {128, 110, 250, 0}};
    auto image = std::make_unique<Kiln::MemoryImage>(nullptr);
    // The starting alpha of 0x7F differs from both 0 and 0xFF, so it shows whether the colour copy
    // leaves the alpha byte alone.
    image->SetBits(std::vector<std::uint32_t>(9, 0x7F000000u).data(), 3, 3);
    Kiln::VP8VideoImage::copy_to_texture(p.Picture(), image.get());
    // Gives the chroma sample for each pixel. Columns 0 and 1 share one and column 2 has the next
    // to itself, and the same holds for rows, so the bottom right pixel uses sample 3.
    const int uv[3][3] = {{0, 0, 1}, {0, 0, 1}, {2, 2, 3}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const int c = uv[y][x];
            EXPECT_EQ(PixelAt(*image, x, y), 0x7F000000u | Convert(p.y[y * 3 + x], p.u[c], p.v[c])) << x << "," << y;
        }

    // Alpha mode writes the alpha byte alone, with the value the blue channel would get. The
    // colours expected below are those left by the copy above, so the two calls must stay in this
    // order.
    Kiln::VP8VideoImage::copy_to_texture_alpha_mode(p.Picture(), image.get());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const std::uint32_t rgb = Convert(p.y[y * 3 + x], p.u[uv[y][x]], p.v[uv[y][x]]);
            EXPECT_EQ(PixelAt(*image, x, y), (rgb & 0xFF) << 24 | rgb) << x << "," << y;
        }
}

TEST(VP8Conversion, PicturesOfAnotherSizeWriteOnlyWhereTheyOverlap)
{
    struct Case {
        // The pairs cover a picture larger both ways, one narrower but taller, one smaller both
        // ways, and an image of a single pixel.
        int pictureWidth, pictureHeight, imageWidth, imageHeight;
    } cases[] = {{8, 6, 4, 4}, {3, 9, 5, 5}, {2, 2, 5, 3}, {16, 16, 1, 1}};
    for (const Case& c : cases) {
        Planes p = {c.pictureWidth,
                    c.pictureHeight,
                    Bytes(static_cast<std::size_t>(c.pictureWidth) * c.pictureHeight, 235),
                    Bytes(static_cast<std::size_t>((c.pictureWidth + 1) / 2) * ((c.pictureHeight + 1) / 2), 128),
                    {}};
        p.v = p.u;
        for (const bool alpha : {false, true}) {
            auto image = std::make_unique<Kiln::MemoryImage>(nullptr);
            // The vector is a temporary that is gone after this statement, so the test relies on
            // SetBits copying the pixels.
            image->SetBits(
                std::vector<std::uint32_t>(static_cast<std::size_t>(c.imageWidth) * c.imageHeight, 0x11223344u).data(),
                c.imageWidth, c.imageHeight);
            if (alpha)
                Kiln::VP8VideoImage::copy_to_texture_alpha_mode(p.Picture(), image.get());
            else
                Kiln::VP8VideoImage::copy_to_texture(p.Picture(), image.get());
            for (int y = 0; y < c.imageHeight; ++y)
                for (int x = 0; x < c.imageWidth; ++x) {
                    const bool inside = x < c.pictureWidth && y < c.pictureHeight;
                    // Luma 235 with neutral chroma is white. Inside the overlap the colour copy
                    // keeps the alpha 0x11 and alpha mode keeps the colour 0x223344; outside it
                    // the old word must remain whole.
                    const std::uint32_t want = !inside ? 0x11223344u : (alpha ? 0xFF223344u : 0x11FFFFFFu);
                    EXPECT_EQ(PixelAt(*image, x, y), want)
                        << c.pictureWidth << "x" << c.pictureHeight << " " << x << "," << y << (alpha ? " alpha" : "");
                }
            EXPECT_EQ(EndMarker(*image), Kiln::MemoryImage::kEndMarker);
        }
    }
}

TEST_F(VP8Video, KeyFramesLargerThanTheHeaderAreNotDecoded)
{
    IvfHeader small;
    small.width = 8;
    small.height = 8;
    // The header says 8 x 8 while the frames are 16 x 16. The image takes its size from the
    // header, so writing such a picture in full would run past its pixels.
    const std::string path = Write("big.ivf", MakeIvf(small, EncodeVp8({FlatYuv(16, 16, 16), FlatYuv(16, 16, 16)})));
    auto image = Open(path);
    ASSERT_EQ(image->GetWidth(), 8);
    image->SetTime(0.1f);
    // The frames still count as gone through, so the clock keeps its step with the film although
    // no picture is copied.
    EXPECT_EQ(image->GetFramesDecoded(), 2);
    EXPECT_EQ(PixelAt(*image, 7, 7), 0xFFFFFFFFu); // still the white of opening
    EXPECT_EQ(EndMarker(*image), Kiln::MemoryImage::kEndMarker);
}

TEST_F(VP8Video, CompanionLargerThanTheVideoIsClipped)
{
    const std::string path = Write("wide.ivf", MakeIvf({}, EncodeVp8({FlatYuv(16, 16, 235), FlatYuv(16, 16, 16)})));
    IvfHeader larger;
    larger.width = 32;
    larger.height = 32;
    // The companion's pictures are four times the film's area and run opposite to it, black while
    // the film is white. Pixel 15, 15 is the last one inside the image, and the end marker shows
    // that nothing was written after it.
    Write("_wide.ivf", MakeIvf(larger, EncodeVp8({FlatYuv(32, 32, 16), FlatYuv(32, 32, 235)})));
    auto image = Open(path);
    ASSERT_EQ(image->GetWidth(), 16);
    image->SetTime(0.01f);
    EXPECT_EQ(PixelAt(*image, 15, 15), 0x00FFFFFFu);
    image->SetTime(0.1f);
    EXPECT_EQ(PixelAt(*image, 15, 15), 0xFF000000u);
    EXPECT_EQ(EndMarker(*image), Kiln::MemoryImage::kEndMarker);
}

TEST_F(VP8Video, CompanionSmallerThanTheVideoLeavesTheRestOpaque)
{
    const std::string path = Write("part.ivf", MakeIvf({}, EncodeVp8({FlatYuv(16, 16, 235)})));
    IvfHeader small;
    small.width = 8;
    small.height = 8;
    Write("_part.ivf", MakeIvf(small, EncodeVp8({FlatYuv(8, 8, 16)})));
    auto image = Open(path);
    image->SetTime(0.01f);
    EXPECT_EQ(PixelAt(*image, 7, 7), 0x00FFFFFFu);
    // The companion covers the pixels 0 to 7 each way. Those beyond keep the opaque alpha that the
    // image was given when it was opened.
    EXPECT_EQ(PixelAt(*image, 8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(*image, 15, 0), 0xFFFFFFFFu);
}

TEST_F(VP8Video, FrameBufferNeverOutgrowsTheFile)
{
    Bytes file = MakeIvf({}, EncodeVp8(NumberedFrames(1)));
    // The frame header claims almost 4 GiB while 40 bytes follow. A buffer allocated by the
    // claimed size would be enormous, so its capacity is compared with the size of the file.
    AppendIvfFrame(file, Bytes(40, 0x55), 1, 0xFFFFFFF0u);
    Kiln::VP8Stream stream(Write("huge.ivf", file));
    EXPECT_TRUE(stream.DecodeNextFrame());
    EXPECT_TRUE(stream.DecodeNextFrame()); // the claimed size is cut to what is left
    EXPECT_LE(stream.GetFrameBufferCapacity(), file.size());
    EXPECT_FALSE(stream.DecodeNextFrame());
}

TEST_F(VP8Video, VideosWithoutFramesOrTimeNeverHang)
{
    // A header with no frames behind it, so the video has a duration of 0. Looping must not reopen
    // it again and again in search of a frame.
    const std::string empty = Write("empty.ivf", IvfHeaderBytes({}, 0));
    auto looped = Open(empty, 3);
    looped->SetTime(1.0f);
    EXPECT_EQ(looped->GetFramesDecoded(), 0);
    looped->Update();

    // Ending at position 0: forwards, then back to 0.
    auto once = Open(empty, 1);
    once->SetTime(1.0f);
    once->SetTime(0.0f);
    EXPECT_EQ(once->GetPlayMode(), 0);

    // A rate or a scale of 0 gives no usable frame time, so 1/30 s is used. Then 0.05 s is 1.5
    // frames in, which makes 2 decoded frames, and 5 s lies far beyond the end at 0.1 s, where the
    // loop has to come to rest.
    for (const auto& [rate, scale] : {std::pair{0u, 1u}, std::pair{30u, 0u}}) {
        IvfHeader header;
        header.rate = rate;
        header.scale = scale;
        auto image = Open(WriteNumbered("untimed.ivf", 3, header), 3);
        EXPECT_FLOAT_EQ(image->GetFrameDuration(), 1.0f / 30.0f);
        image->SetTime(0.05f);
        EXPECT_EQ(image->GetFramesDecoded(), 2);
        image->SetTime(5.0f);
        EXPECT_EQ(image->GetPlayMode(), 3);
    }
}

TEST_F(VP8Video, CreateVideoImageChoosesTheoraFirstAndLoopsByName)
{
    const Bytes ivf = MakeIvf({}, EncodeVp8(NumberedFrames(2)));
    Write("walk_loop.ivf", ivf);
    auto image = Kiln::CreateVideoImage(mFolder / "walk_loop.png", true);
    ASSERT_NE(image, nullptr);
    // No .ogv lies beside the .ivf here, so the choice falls to VP8. The extension of the path
    // given is replaced, whichever picture format it names.
    EXPECT_NE(dynamic_cast<Kiln::VP8VideoImage*>(image.get()), nullptr);
    EXPECT_EQ(image->GetPlayMode(), 3);
    EXPECT_TRUE(image->GetAlphaMode());
    EXPECT_EQ(image->GetFilePath(), mFolder / "walk_loop.ivf");

    Write("plain.ivf", ivf);
    image = Kiln::CreateVideoImage(mFolder / "plain.dds", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPlayMode(), 1);

    // With neither kind of video there, the result is null and no exception, so a caller can tell
    // a missing video from one that fails to open.
    EXPECT_EQ(Kiln::CreateVideoImage(mFolder / "nothing.png", false), nullptr);
}

} // namespace

TEST_F(VP8Video, FramesLargerThanTheLargestTextureAreRefusedBeforeAnyPixelIsMade)
{
    // The limits are shared by the whole process, so they are read first and put back at the end.
    // A failed EXPECT does not leave the test, so the last line is still reached.
    const int maxWidth = Kiln::GetVideoFrameMaximumWidth();
    const int maxHeight = Kiln::GetVideoFrameMaximumHeight();
    EXPECT_EQ(maxWidth, 4096) << "the software device's until a device starts";
    struct Case {
        int width, height;       // of the header
        int maxWidth, maxHeight; // reported by the device
        bool opens;
    };
    // Width and height are checked separately, and the limit itself is allowed: 16 of 16 opens,
    // while 17 on either side is refused.
    const Case cases[] = {
        {65535, 65535, maxWidth, maxHeight, false},
        {4097, 16, maxWidth, maxHeight, false},
        {16, 4097, maxWidth, maxHeight, false},
        {16, 16, 16, 16, true},
        {17, 16, 16, 16, false},
        {16, 17, 16, 16, false},
    };
    for (const Case& c : cases) {
        Kiln::SetVideoFrameMaximum(c.maxWidth, c.maxHeight);
        IvfHeader header;
        header.width = c.width;
        header.height = c.height;
        // The encoded frame stays 16 x 16 whatever the header says, so the refusal can rest on the
        // header's size alone.
        const std::string path = Write("sized.ivf", MakeIvf(header, EncodeVp8({FlatYuv(16, 16, 16)})));
        auto image = std::make_unique<Kiln::VP8VideoImage>(nullptr);
        try {
            image->OpenVideo(path);
            // Each case is checked both ways: getting here means the video opened, and the handler
            // below means it was refused, so neither outcome can pass unnoticed.
            EXPECT_TRUE(c.opens) << c.width << "x" << c.height;
            EXPECT_EQ(image->GetWidth(), c.width);
        } catch (const Kiln::VideoError& e) {
            EXPECT_FALSE(c.opens) << c.width << "x" << c.height;
            EXPECT_EQ(std::string(e.what()),
                      "The video's frames (" + std::to_string(c.width) + " x " + std::to_string(c.height) +
                          ") are larger than the largest texture of the device (" + std::to_string(c.maxWidth) + " x " +
                          std::to_string(c.maxHeight) + "): " + path);
            // A width of 0 shows that the refusal came before the image was given any pixels.
            EXPECT_EQ(image->GetWidth(), 0);
        }
    }
    Kiln::SetVideoFrameMaximum(maxWidth, maxHeight);
}

} // namespace vp8_video_image_test
