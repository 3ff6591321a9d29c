/*
 * Plays small generated Theora clips through a TheoraVideoImage and checks which frame its pixels
 * show. A test encodes numbered grey frames into a temporary folder, opens the file, has the
 * manager decode a chosen number of frames and then sets the time; the grey found tells which
 * frame was copied. The fixture's manager has no worker threads, so decoding happens at known
 * points, and one test at the end uses a real worker instead. Lines logged by the kit are gathered
 * in one shared list, which is how the tests tell a seek from a reopening.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/video/TheoraVideoImage.h"
#include "support/ErrorLogCapture.h"
#include "support/core_fixture.h"
#include "support/video_fixtures.h"

namespace theora_video_image_test {

using namespace video_test;

namespace {

// The log function is a plain function pointer and carries no context, so the lines live in a
// static list. It outlasts a single test, which is why SetUp empties it.
std::vector<std::string>& LogLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void KeepLine(const std::string& line) { LogLines().push_back(line); }

int CountOpened()
{
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test and a line with the word further on is not counted.
    for (const std::string& line : LogLines())
        n += line.rfind("opened ", 0) == 0 ? 1 : 0;
    return n;
}

std::uint32_t PixelAt(Kiln::MemoryImage& image, int x, int y)
{
    return image.GetBits()[static_cast<std::size_t>(y) * image.GetWidth() + x];
}

// An opaque grey within 2 of the grey of luma: the encoder is not exact on
// predicted frames.
testing::AssertionResult IsGreyOf(std::uint32_t pixel, int luma)
{
    // The alpha must be exactly 0xFF, while the three colour bytes may each be off by 2. For a
    // wanted grey of 130, bytes from 128 to 132 pass.
    const int want = GreyOfLuma(luma);
    bool ok = pixel >> 24 == 0xFF;
    for (int shift = 0; shift < 24; shift += 8) {
        const int channel = static_cast<int>(pixel >> shift & 0xFF);
        ok = ok && channel >= want - 2 && channel <= want + 2;
    }
    if (ok)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hex << pixel << " is not the grey " << std::dec << want;
}

// Images on a manager without worker threads: frames decode only when the
// test says so.
class TheoraImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogLines().clear();
        TheoraVideoManager::SetLogFunction(&KeepLine);
    }
    // The fixture's members are destroyed after TearDown, so whatever the manager logs while it
    // goes away no longer reaches the list.
    void TearDown() override { TheoraVideoManager::SetLogFunction(nullptr); }

    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = mFolder / name;
        WriteBytes(path, bytes);
        return path;
    }

    // count numbered frames at fps frames a second.
    std::string WriteNumbered(const std::string& name, int count, std::uint32_t fps = 10)
    {
        TheoraOptions options;
        options.fpsNumerator = fps;
        return Write(name, EncodeTheora(NumberedFrames(count), options));
    }

    // The modes are set before the file is opened, and the tests then find them in the new clip:
    // play mode 3 as auto restart, alpha mode as the XRGB output. The image belongs to the caller.
    std::unique_ptr<Kiln::TheoraVideoImage> Open(const std::string& path, int playMode = 1, bool alpha = false)
    {
        auto image = std::make_unique<Kiln::TheoraVideoImage>(nullptr);
        image->SetPlayMode(playMode);
        image->SetAlphaMode(alpha);
        image->OpenVideo(path);
        return image;
    }

    // Members are destroyed in reverse order, so the folder with the clips outlives the manager
    // that reads them.
    core_test::TempFolder mFolder{"orvelle-theora-"};
    TheoraVideoManager mManager{0}; // destroyed after the images of a test
};

TEST_F(TheoraImage, OpensAtTheClipsSizeOnTheProcessManager)
{
    auto image = Open(WriteNumbered("clip.ogv", 30));
    ASSERT_NE(image->GetClip(), nullptr);
    EXPECT_EQ(image->GetManager(), &mManager);
    EXPECT_EQ(image->GetWidth(), 16);
    EXPECT_EQ(image->GetHeight(), 16);
    EXPECT_FLOAT_EQ(image->GetDuration(), 3.0f);
    EXPECT_EQ(image->GetClip()->GetOutputMode(), kTheoraOutputBGRX);
    EXPECT_FALSE(image->GetClip()->GetAutoRestart());
    EXPECT_TRUE(Open(WriteNumbered("clip_loop.ogv", 3), 3)->GetClip()->GetAutoRestart());
}

TEST_F(TheoraImage, NothingShowsUntilHalfTheLookAheadIsReady)
{
    auto image = Open(WriteNumbered("wait.ogv", 30));
    // The look-ahead is 16 frames, so playing may start at 8 ready ones. Seven are one too few,
    // and setting the time must then leave the pixels and the change count alone.
    EXPECT_EQ(mManager.DecodeFrames(7), 7);
    const int changes = image->GetChangeCount();
    image->SetTime(0.1f);
    EXPECT_FALSE(image->IsStarted());
    EXPECT_EQ(image->GetChangeCount(), changes);
    EXPECT_EQ(PixelAt(*image, 0, 0), 0u);

    EXPECT_EQ(mManager.DecodeFrames(1), 1);
    // At 10 frames a second, 0.2 s is the time of frame 2; frames 0 and 1 are passed over without
    // being shown.
    image->SetTime(0.2f);
    EXPECT_TRUE(image->IsStarted());
    EXPECT_TRUE(IsGreyOf(PixelAt(*image, 0, 0), LumaOfFrame(2)));

    // Every later change copies the frame that is due.
    image->SetTime(0.5f);
    EXPECT_TRUE(IsGreyOf(PixelAt(*image, 9, 9), LumaOfFrame(5)));
}

TEST_F(TheoraImage, UpdateCatchesUpOnceStarted)
{
    auto image = Open(WriteNumbered("late.ogv", 30));
    image->SetTime(0.3f); // nothing ready: ignored
    EXPECT_EQ(image->GetLastTime(), 0.0f);
    image->Update();
    EXPECT_FALSE(image->IsStarted());
    mManager.DecodeFrames(16);
    // Update takes up the time set earlier, which had been passed over while nothing was ready:
    // 0.3 s, and so frame 3.
    image->Update();
    EXPECT_TRUE(image->IsStarted());
    EXPECT_EQ(image->GetLastTime(), 0.3f);
    EXPECT_TRUE(IsGreyOf(PixelAt(*image, 0, 0), LumaOfFrame(3)));
    const int changes = image->GetChangeCount();
    // The picture for 0.3 s is already shown, so neither another Update nor the same time again
    // may count as a change.
    image->Update();
    image->SetTime(0.3f);
    EXPECT_EQ(image->GetChangeCount(), changes);
}

TEST_F(TheoraImage, ShortClipStartsOnceItIsDecoded)
{
    auto image = Open(WriteNumbered("short.ogv", 5));
    // Decodes until the manager has nothing more to do. The clip has 5 frames and can never reach
    // the 8 that a longer one waits for, so being fully decoded has to be enough. The time 0.25 s
    // falls within frame 2.
    while (mManager.DecodeFrames(1) > 0) {
    }
    ASSERT_EQ(image->GetClip()->GetNumReadyFrames(), 5);
    image->SetTime(0.25f);
    EXPECT_TRUE(image->IsStarted());
    EXPECT_TRUE(IsGreyOf(PixelAt(*image, 0, 0), LumaOfFrame(2)));
}

TEST_F(TheoraImage, SeekDecisionComparesSecondsWithSeconds)
{
    // Sixteen frames ahead at 10 frames a second cover 1.6 s.
    auto image = Open(WriteNumbered("jump.ogv", 60));
    mManager.DecodeFrames(16);
    // Frames 0 to 10 are used up by this step, which leaves 5 of the 16 decoded ones.
    image->SetTime(1.0f); // within the look-ahead: the clock advances
    EXPECT_TRUE(IsGreyOf(PixelAt(*image, 0, 0), LumaOfFrame(10)));
    EXPECT_EQ(image->GetClip()->GetNumReadyFrames(), 5); // frames 11 to 15
    EXPECT_DOUBLE_EQ(image->GetClip()->GetTime(), 1.0);

    // The jump of 1.7 s is longer than the 1.6 s the look-ahead covers. A comparison of seconds
    // with a count of 16 frames would take it for a short step. The seek drops the frames decoded
    // so far, so 16 new ones are decoded before the picture is checked.
    image->SetTime(2.7f); // 1.7 s ahead: the clip seeks instead
    EXPECT_EQ(image->GetClip()->GetNumReadyFrames(), 0);
    // The time was given as a float, and 2.7f is not exactly 2.7 as a double, hence the tolerance.
    // The 1.0 above is exact in both.
    EXPECT_NEAR(image->GetClip()->GetTime(), 2.7, 1e-6);
    mManager.DecodeFrames(16);
    image->SetTime(2.8f);
    EXPECT_TRUE(IsGreyOf(PixelAt(*image, 0, 0), LumaOfFrame(28)));
}

TEST_F(TheoraImage, GoingBackSeeksAndNearTheStartReopens)
{
    const std::string path = WriteNumbered("back.ogv", 60);
    auto image = Open(path);
    mManager.DecodeFrames(16);
    image->SetTime(5.0f);
    EXPECT_EQ(CountOpened(), 1);
    TheoraVideoClip* clip = image->GetClip();

    // Going back from 5 s to 2 s keeps the clip object and logs no second opening, so it is a seek
    // within the open file.
    image->SetTime(2.0f);
    EXPECT_EQ(image->GetClip(), clip);
    EXPECT_EQ(CountOpened(), 1);
    EXPECT_DOUBLE_EQ(clip->GetTime(), 2.0);
    EXPECT_EQ(image->GetLastTime(), 2.0f);

    // This close to the start the file is opened anew, and playing has to wait for decoded frames
    // again. The clip is fetched afresh from here on, as the reopening may have replaced the one
    // kept in the local pointer.
    image->SetTime(0.005f);
    EXPECT_EQ(CountOpened(), 2);
    EXPECT_FALSE(image->IsStarted());
    EXPECT_NEAR(image->GetClip()->GetTime(), 0.005, 1e-6);
    EXPECT_EQ(image->GetLastTime(), 0.005f);
    EXPECT_EQ(mManager.DecodeFrames(16), 16);
    image->SetTime(0.1f);
    EXPECT_TRUE(IsGreyOf(PixelAt(*image, 0, 0), LumaOfFrame(1)));
}

TEST_F(TheoraImage, AlphaModeTakesAlphaFromBlue)
{
    // Pure blue, then black, in studio range.
    TheoraOptions options;
    options.fpsNumerator = 10;
    const std::string path = Write("mask.ogv", EncodeTheora({FlatYuv(16, 16, 41, 240, 110), FlatYuv(16, 16, 16)}, options));
    auto image = Open(path, 1, true);
    while (mManager.DecodeFrames(1) > 0) {
    }
    // Each frame lasts 0.1 s, so 0.05 s shows the blue picture and 0.15 s the black one.
    image->SetTime(0.05f);
    EXPECT_EQ(image->GetClip()->GetOutputMode(), kTheoraOutputXRGB);
    const std::uint32_t blue = PixelAt(*image, 4, 4);
    EXPECT_EQ(blue >> 24, 0xFFu);     // alpha: the picture's blue
    EXPECT_EQ(blue & 0xFF, 0xFFu);    // blue channel: the fill byte
    EXPECT_LE(blue >> 16 & 0xFF, 2u); // red channel: the picture's green
    EXPECT_LE(blue >> 8 & 0xFF, 2u);  // green channel: the picture's red
    image->SetTime(0.15f);
    // Black has no blue, so the alpha is 0, while the blue channel still holds the fill byte 0xFF.
    EXPECT_EQ(PixelAt(*image, 4, 4), 0x000000FFu);
}

TEST_F(TheoraImage, PlayStatesDriveTheClipsClock)
{
    auto image = Open(WriteNumbered("states.ogv", 30));
    TheoraVideoClip* clip = image->GetClip();
    image->SetPlayState(3);
    EXPECT_TRUE(clip->GetAutoRestart());
    EXPECT_FALSE(clip->IsPaused());
    image->SetPlayState(2);
    EXPECT_TRUE(clip->IsPaused());
    image->SetPlayState(1);
    EXPECT_FALSE(clip->GetAutoRestart());
    EXPECT_FALSE(clip->IsPaused());
    // Moves the clock off zero first, so that state 0 can be seen to rewind the clip as well as
    // pause it.
    clip->Update(1.0);
    image->SetPlayState(0);
    EXPECT_TRUE(clip->IsPaused());
    EXPECT_EQ(clip->GetTime(), 0.0);
    // A number that is none of the states leaves the clip paused, as state 0 left it.
    image->SetPlayState(7);
    EXPECT_TRUE(clip->IsPaused());
}

TEST_F(TheoraImage, MissingDamagedAndCutFilesThrowAndLeaveNoClip)
{
    const std::string missing = mFolder / "missing.ogv";
    const std::string text = Write("text.ogv", Bytes(200, 'x'));
    TheoraOptions options;
    // With a page for each frame, the file cut at two thirds still has its headers and is known as
    // Theora, but lacks its last frames.
    options.pagePerFrame = true;
    const Bytes whole = EncodeTheora(NumberedFrames(90), options);
    const std::string cut = Write("cut.ogv", Bytes(whole.begin(), whole.begin() + whole.size() * 2 / 3));
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {missing, "Can't open video file: " + missing},
        {text, text + " cannot be played: no Theora stream."},
        {cut, cut + " ends before its last frame."},
    };
    for (const auto& c : cases) {
        auto image = std::make_unique<Kiln::TheoraVideoImage>(nullptr);
        try {
            image->OpenVideo(c.path);
            ADD_FAILURE() << c.path;
        } catch (const Kiln::VideoError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        EXPECT_EQ(image->GetClip(), nullptr);
        EXPECT_EQ(image->GetDuration(), 0.0f);
        // After a failed opening the image has no clip, and the calls of normal playing must pass
        // without effect instead of reaching for one.
        image->SetTime(1.0f);
        image->Update();
        image->SetPlayState(0);
        image->CopyFrame();
        EXPECT_EQ(image->GetWidth(), 0);
    }
    // The reason is the caller's to tell: the kit's log has no line of it.
    EXPECT_EQ(CountOpened(), 1) << "only the cut film opened";
    for (const std::string& line : LogLines())
        EXPECT_EQ(line.find("cannot play"), std::string::npos) << line;
}

TEST_F(TheoraImage, OpeningAgainReplacesTheClip)
{
    const std::string path = WriteNumbered("twice.ogv", 4);
    auto image = Open(path);
    image->OpenVideo(path);
    image->CloseVideo();
    EXPECT_EQ(image->GetClip(), nullptr);
    // Closing a second time finds no clip and must do nothing, and so must setting the time
    // afterwards.
    image->CloseVideo();
    image->SetTime(1.0f);
}

TEST_F(TheoraImage, CreateVideoImagePrefersTheTheoraFile)
{
    const std::string path = WriteNumbered("door_loop.ogv", 3);
    Write("door_loop.ivf", MakeIvf({}, EncodeVp8(NumberedFrames(1))));
    // The path names a picture that does not exist. Its extension is replaced to look for a video,
    // and with both an .ogv and an .ivf there the Theora file wins. The _loop in the name selects
    // play mode 3.
    auto image = Kiln::CreateVideoImage(mFolder / "door_loop.tga", false);
    auto* theora = dynamic_cast<Kiln::TheoraVideoImage*>(image.get());
    ASSERT_NE(theora, nullptr);
    EXPECT_EQ(theora->GetPlayMode(), 3);
    ASSERT_NE(theora->GetClip(), nullptr);
    EXPECT_TRUE(theora->GetClip()->GetAutoRestart());
}

// What the kit says of a film goes to the log, never to the error output.
TEST_F(TheoraImage, TheKitsLinesGoToTheLogNotTheErrorOutput)
{
    const std::string path = WriteNumbered("quiet.ogv", 3);
    // Takes away the function installed by SetUp, so that the kit's lines go their usual way to
    // TheoraLog. Both captures have to start before the clip is opened, since the line looked for
    // is written then.
    TheoraVideoManager::SetLogFunction(nullptr);
    testsupport::ErrorLogCapture log(Kiln::TheoraLog());
    testing::internal::CaptureStderr();
    auto image = Open(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(image->GetClip(), nullptr);
    EXPECT_NE(log.Text().find("opened " + path + " (16x16, 3 frames)"), std::string::npos) << log.Text();
}

// A plain TEST, because the fixture would bring its own manager without workers and the image
// would use that one.
TEST(TheoraImageThreads, WithoutAManagerTheImageMakesOneWithAWorker)
{
    core_test::TempFolder folder("orvelle-theora-");
    // (Run alone, no manager exists yet; after other tests in one process,
    // the one made the first time serves again.)
    TheoraOptions options;
    options.fpsNumerator = 10;
    const std::string path = folder / "worker.ogv";
    WriteBytes(path, EncodeTheora(NumberedFrames(40), options));
    auto image = std::make_unique<Kiln::TheoraVideoImage>(nullptr);
    image->OpenVideo(path);
    ASSERT_NE(image->GetManager(), nullptr);
    EXPECT_EQ(image->GetManager()->GetWorkerThreadCount(), 1);

    // Blocks until the worker has 16 frames ready. Without the wait the time might be set before 8
    // were there, and the picture would not change.
    ASSERT_TRUE(image->GetClip()->WaitForReadyFrames(16));
    image->SetTime(0.7f);
    EXPECT_TRUE(IsGreyOf(PixelAt(*image, 0, 0), LumaOfFrame(7)));
    image->SetTime(3.5f); // a seek while the worker runs
    // The image is destroyed right after the seek, when the worker may still be decoding for its
    // clip. The folder was declared earlier and is removed later.
    image.reset();
}

} // namespace

} // namespace theora_video_image_test
