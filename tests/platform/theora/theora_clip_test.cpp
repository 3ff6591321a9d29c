/*
 * Plays small Theora films, encoded in memory by the fixtures, through the clip manager and checks
 * frames, timing, seeking, pixel layout and error reports. A test opens a clip, has frames decoded
 * into its queue, advances the clock with Update, takes the frame that is due with GetNextFrame
 * and returns it with PopFrame. Most tests use a manager without worker threads, so decoding
 * happens only inside calls they make and the frame counts are exact. The log function is shared
 * by the whole process; the fixture sets it before a test and clears it after.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/theora/theora_video.h"
#include "support/video_fixtures.h"

namespace theora_clip_test {

using namespace video_test;

namespace {

// Log lines of the kit, kept for the test that reads them.
std::vector<std::string>& LogLines()
{
    // The log hook is a plain function without an object of its own, so the lines go to this one
    // shared list.
    static std::vector<std::string> lines;
    return lines;
}

void KeepLine(const std::string& line) { LogLines().push_back(line); }

class TheoraClip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives the tests, so lines of an earlier one must go first.
        LogLines().clear();
        TheoraVideoManager::SetLogFunction(&KeepLine);
    }
    void TearDown() override { TheoraVideoManager::SetLogFunction(nullptr); }

    TheoraVideoClip* Open(TheoraVideoManager& manager, const Bytes& file, int mode = kTheoraOutputBGRX, int ahead = 0,
                          bool powerOfTwo = false)
    {
        // The data source goes over as a bare pointer and is not deleted by the tests, not even
        // when no clip comes back.
        return manager.CreateVideoClip(new TheoraMemoryDataSource(file, "clip.ogv"), mode, ahead, powerOfTwo);
    }
};

// Counts the bytes read through it.
class CountingSource : public TheoraMemoryDataSource {
public:
    // The counter belongs to the caller, who can set it back to zero between seeks while the clip
    // owns the source.
    CountingSource(const Bytes& bytes, long long& counter) : TheoraMemoryDataSource(bytes, "counted"), mCounter(counter) {}
    int Read(void* buffer, int count) override
    {
        const int n = TheoraMemoryDataSource::Read(buffer, count);
        // Counts what was delivered, which near the end of the file can be less than what was
        // asked for.
        mCounter += n;
        return n;
    }

private:
    long long& mCounter;
};

// The grey of a BGRX or XRGB pixel, or -1 when its colour bytes differ.
int GreyAt(TheoraVideoFrame& frame, int x, int y)
{
    // The stride is in bytes and can exceed the picture's width times four, so rows are found by
    // it and not by the width.
    const std::uint8_t* p = frame.GetBuffer() + static_cast<std::size_t>(y) * frame.GetStride() + x * 4;
    const int a = p[0], b = p[1], c = p[2], d = p[3];
    // One of the outer bytes is the 0xFF fill.
    const int g0 = d == 0xFF ? a : b;
    // With 0xFF last the colours are the first three bytes, otherwise the last three: 80 80 80 FF
    // and FF 80 80 80 both give 0x80. White has four 0xFF bytes and gives 255 whichever way it is
    // read.
    const int g1 = d == 0xFF ? b : c;
    const int g2 = d == 0xFF ? c : d;
    return g0 == g1 && g1 == g2 ? g0 : -1;
}

TEST_F(TheoraClip, ReadsSizeRateAndLengthFromTheFile)
{
    TheoraVideoManager manager(0);
    TheoraOptions options;
    options.fpsNumerator = 30000;
    options.fpsDenominator = 1001;
    TheoraVideoClip* clip = Open(manager, EncodeTheora(NumberedFrames(12), options));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetWidth(), 16);
    EXPECT_EQ(clip->GetHeight(), 16);
    EXPECT_EQ(clip->GetFpsNumerator(), 30000u);
    EXPECT_EQ(clip->GetFpsDenominator(), 1001u);
    EXPECT_EQ(clip->GetFrameCount(), 12);
    // Twelve frames at 30000/1001 a second last 0.4004 s; a rate rounded to 30 would give 0.4 and
    // fail.
    EXPECT_DOUBLE_EQ(clip->GetDuration(), 12 * 1001.0 / 30000.0);
    // Open passes 0 frames ahead, which selects the default.
    EXPECT_EQ(clip->GetNumPrecachedFrames(), TheoraVideoManager::kDefaultFramesAhead);
    EXPECT_EQ(TheoraVideoManager::GetInstance(), &manager);
}

// Without a log given, the kit's lines go nowhere: not to the error output.
TEST_F(TheoraClip, WithoutALogTheKitSaysNothing)
{
    // Undoes the fixture's log function, which would otherwise catch the lines.
    TheoraVideoManager::SetLogFunction(nullptr);
    TheoraVideoManager manager(0);
    testing::internal::CaptureStderr();
    TheoraVideoClip* clip = Open(manager, EncodeTheora(NumberedFrames(3)));
    // A file that cannot be played is a case that gets logged, so this call would show a stray
    // line.
    EXPECT_EQ(manager.CreateVideoClip(new TheoraMemoryDataSource(Bytes(100, 'x'), "text.ogv")), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(TheoraVideoManager::GetLogFunction(), nullptr);
}

// A film cut anywhere, at a page's start too, lacks the stream's last page;
// bytes after that page, or damage that stops the index early, say nothing
// of a cut.
TEST_F(TheoraClip, FilmsWithoutTheStreamsLastPageAreCutShort)
{
    TheoraVideoManager manager(0);
    TheoraOptions options;
    // Gives many pages, so the film can be cut exactly between two of them.
    options.pagePerFrame = true;
    const Bytes whole = EncodeTheora(NumberedFrames(90), options);
    std::vector<std::size_t> pages;
    // Ogg pages begin with "OggS". The bound keeps the four-byte comparison inside the file.
    for (std::size_t at = 0; at + 4 <= whole.size(); ++at)
        if (std::memcmp(whole.data() + at, "OggS", 4) == 0)
            pages.push_back(at);
    // The cases below index the third page from the end and the middle one, so the list must be
    // long enough.
    ASSERT_GT(pages.size(), 10u);
    const auto cut = [&](std::size_t size) { return Bytes(whole.begin(), whole.begin() + size); };
    Bytes trailing = whole;
    trailing.insert(trailing.end(), 300, 0x41);
    Bytes damaged = whole;
    // Breaks the page's opening mark, so that page is no longer recognised while the last page
    // stays intact.
    damaged[pages[pages.size() / 2]] = 'X';
    // The cut at a page's start leaves a file made of whole pages, so being cut short cannot be
    // told from a broken page alone. Losing just the final byte must be noticed as well.
    struct Case {
        const char* what;
        Bytes file;
        bool cutShort;
    } cases[] = {
        {"whole", whole, false},
        {"cut at two thirds", cut(whole.size() * 2 / 3), true},
        {"cut at a page's start", cut(pages[pages.size() - 3]), true},
        {"cut inside its last page", cut(whole.size() - 1), true},
        {"bytes after its last page", trailing, false},
        {"a damaged page in the middle", damaged, false},
    };
    for (const Case& c : cases) {
        TheoraVideoClip* clip = Open(manager, c.file);
        ASSERT_NE(clip, nullptr) << c.what;
        EXPECT_EQ(clip->IsCutShort(), c.cutShort) << c.what;
        if (c.cutShort) {
            EXPECT_LT(clip->GetFrameCount(), 90) << c.what;
        }
        manager.DestroyVideoClip(clip);
    }
}

TEST_F(TheoraClip, WithoutWorkersNothingDecodesUntilAsked)
{
    TheoraVideoManager manager(0);
    TheoraVideoClip* clip = Open(manager, EncodeTheora(NumberedFrames(20)), kTheoraOutputBGRX, 4);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetNumReadyFrames(), 0);
    // The result is the number of frames decoded, not the number asked for.
    EXPECT_EQ(manager.DecodeFrames(3), 3);
    EXPECT_EQ(clip->GetNumReadyFrames(), 3);
    // The queue holds four frames; a full queue needs no work.
    EXPECT_EQ(manager.DecodeFrames(10), 1);
    EXPECT_EQ(clip->GetNumReadyFrames(), 4);
}

TEST_F(TheoraClip, NextFrameIsTheLatestDueAndDropsTheOnesBefore)
{
    TheoraVideoManager manager(0);
    TheoraOptions options;
    options.fpsNumerator = 10;
    TheoraVideoClip* clip = Open(manager, EncodeTheora(NumberedFrames(20), options), kTheoraOutputBGRX, 8);
    ASSERT_NE(clip, nullptr);
    // No worker exists, so the wait has to do the decoding itself; it fills the queue with frames
    // 0 to 7.
    ASSERT_TRUE(clip->WaitForReadyFrames(8));

    TheoraVideoFrame* frame = clip->GetNextFrame();
    ASSERT_NE(frame, nullptr); // frame 0 is due at once
    EXPECT_EQ(frame->GetFrameNumber(), 0);
    EXPECT_EQ(GreyAt(*frame, 0, 0), GreyOfLuma(LumaOfFrame(0)));
    clip->PopFrame(frame);
    EXPECT_EQ(clip->GetNextFrame(), nullptr); // frame 1 is due at 0.1 s

    // At 0.35 s frames 1, 2 and 3 are due, at 0.1, 0.2 and 0.3 s. Frame 3 is shown, and the two
    // before it leave the queue without being popped.
    clip->Update(0.35);
    frame = clip->GetNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFrameNumber(), 3);
    EXPECT_DOUBLE_EQ(frame->GetTimeToDisplay(), 0.3);
    EXPECT_EQ(GreyAt(*frame, 15, 15), GreyOfLuma(LumaOfFrame(3)));
    clip->PopFrame(frame);
    EXPECT_EQ(clip->GetNumReadyFrames(), 4); // frames 4 to 7
}

TEST_F(TheoraClip, PausedClockStandsStill)
{
    TheoraVideoManager manager(0);
    TheoraVideoClip* clip = Open(manager, EncodeTheora(NumberedFrames(5)));
    ASSERT_NE(clip, nullptr);
    clip->Pause();
    // Time passed in while paused is lost, not saved up: after Play the clock reads 0.1 and not
    // 0.2.
    clip->Update(0.1);
    EXPECT_EQ(clip->GetTime(), 0.0);
    clip->Play();
    clip->Update(0.1);
    EXPECT_DOUBLE_EQ(clip->GetTime(), 0.1);
}

TEST_F(TheoraClip, SeekDecodesFromAKeyFrameBeforeTheTarget)
{
    TheoraVideoManager manager(0);
    TheoraOptions options;
    options.fpsNumerator = 10;
    options.keyframeInterval = 8;
    options.pagePerFrame = true;
    const Bytes file = EncodeTheora(NumberedFrames(40), options);
    // The pictures as decoding from the start gives them.
    std::vector<Bytes> pictures;
    // A queue of one frame with a clock step per frame gives the pictures in order with none
    // dropped.
    TheoraVideoClip* straight = Open(manager, file, kTheoraOutputBGRX, 1);
    ASSERT_NE(straight, nullptr);
    for (int k = 0; k < 40; ++k) {
        ASSERT_TRUE(straight->WaitForReadyFrames(1));
        TheoraVideoFrame* frame = straight->GetNextFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->GetFrameNumber(), k);
        // Copied out before PopFrame returns the frame to the clip. The size is 16 x 16 pixels of
        // 4 bytes.
        pictures.emplace_back(frame->GetBuffer(), frame->GetBuffer() + 16 * 16 * 4);
        straight->PopFrame(frame);
        straight->Update(0.1);
    }
    manager.DestroyVideoClip(straight);

    long long bytesRead = 0;
    TheoraVideoClip* clip = manager.CreateVideoClip(new CountingSource(file, bytesRead), kTheoraOutputBGRX, 4);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->GetFrameCount(), 40);

    // The order goes forwards and backwards, and 1.75 lies between two frames, where the earlier
    // one, 17, is expected.
    for (const double seconds : {2.9, 1.0, 3.95, 0.0, 1.75}) {
        bytesRead = 0;
        clip->Seek(seconds);
        // Frames queued for the old position must be gone at once, or the next one taken would
        // come from there.
        EXPECT_EQ(clip->GetNumReadyFrames(), 0) << seconds;
        ASSERT_TRUE(clip->WaitForReadyFrames(1)) << seconds;
        TheoraVideoFrame* frame = clip->GetNextFrame();
        ASSERT_NE(frame, nullptr) << seconds;
        // The small addition guards against a product that falls just below a whole number and
        // would be cut to the frame before.
        const int expected = static_cast<int>(seconds * 10 + 1e-9);
        EXPECT_EQ(frame->GetFrameNumber(), expected) << seconds;
        EXPECT_NEAR(GreyAt(*frame, 8, 8), GreyOfLuma(LumaOfFrame(expected)), 2) << seconds;
        // Byte equality is the strict check: starting from a frame that is not a key frame would
        // leave traces of the wrong reference picture.
        EXPECT_EQ(Bytes(frame->GetBuffer(), frame->GetBuffer() + 16 * 16 * 4), pictures[expected]) << seconds;
        clip->PopFrame(frame);
        // From the page before the last key frame, not from the start.
        if (seconds >= 2.0) {
            // Checked for the late targets, 2.9 and 3.95 s, where decoding from the start would
            // have to read most of the file.
            EXPECT_LT(bytesRead, static_cast<long long>(file.size()) / 2) << seconds;
        }
    }
}

TEST_F(TheoraClip, SeekPastTheEndShowsTheLastFrame)
{
    TheoraVideoManager manager(0);
    TheoraVideoClip* clip = Open(manager, EncodeTheora(NumberedFrames(6)));
    ASSERT_NE(clip, nullptr);
    clip->Seek(100.0);
    // The clock is held at the duration, at which no frame begins; the last one, 5, is shown
    // instead of none.
    EXPECT_DOUBLE_EQ(clip->GetTime(), clip->GetDuration());
    ASSERT_TRUE(clip->WaitForReadyFrames(1));
    TheoraVideoFrame* frame = clip->GetNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFrameNumber(), 5);
    clip->PopFrame(frame);
    // Nothing follows the last frame, so the wait must give up with false and not block.
    EXPECT_FALSE(clip->WaitForReadyFrames(2));
    EXPECT_TRUE(clip->IsDecodingFinished());
}

TEST_F(TheoraClip, AutoRestartDecodesTheNextPassAndTheClockWraps)
{
    TheoraVideoManager manager(0);
    TheoraOptions options;
    options.fpsNumerator = 10;
    TheoraVideoClip* clip = Open(manager, EncodeTheora(NumberedFrames(3), options), kTheoraOutputBGRX, 8);
    ASSERT_NE(clip, nullptr);
    clip->SetAutoRestart(true);
    // One pass has three frames, so eight ready frames are two whole passes and two frames of the
    // third.
    ASSERT_TRUE(clip->WaitForReadyFrames(8));
    EXPECT_FALSE(clip->IsDecodingFinished());

    clip->Update(0.42); // 0.3 s a pass: the second pass, 0.12 s in
    EXPECT_NEAR(clip->GetTime(), 0.12, 1e-9);
    TheoraVideoFrame* frame = clip->GetNextFrame();
    ASSERT_NE(frame, nullptr);
    // Passes count from 0. At 0.12 s into the second pass frame 1, due at 0.1 s, is the latest;
    // all of the first pass is dropped.
    EXPECT_EQ(frame->GetIteration(), 1);
    EXPECT_EQ(frame->GetFrameNumber(), 1);
    clip->PopFrame(frame);

    // Without the restart the decoder ends after the pass it is in.
    clip->SetAutoRestart(false);
    // The third pass still lacks its last frame; it is decoded here, and then DecodeFrames returns
    // 0 and ends the loop.
    while (manager.DecodeFrames(1) > 0) {
    }
    EXPECT_TRUE(clip->IsDecodingFinished());
}

TEST_F(TheoraClip, OutputModeChangeKeepsTheFramesInTheNewLayout)
{
    TheoraVideoManager manager(0);
    // Pure blue in studio range.
    TheoraVideoClip* clip = Open(manager, EncodeTheora({FlatYuv(16, 16, 41, 240, 110)}), kTheoraOutputBGRX, 2, true);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->WaitForReadyFrames(1));
    // The waiting frame was decoded as BGRX, so the change must also reach frames already in the
    // queue.
    clip->SetOutputMode(kTheoraOutputXRGB);
    clip->SetOutputMode(kTheoraOutputXRGB); // the same mode: nothing to do
    TheoraVideoFrame* frame = clip->GetNextFrame();
    ASSERT_NE(frame, nullptr);
    // Powers of two were asked for, but 16 already is one, so no padding is added.
    EXPECT_EQ(frame->GetStride(), 16 * 4);
    const std::uint8_t* p = frame->GetBuffer();
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_LE(p[1], 2);   // red
    EXPECT_LE(p[2], 2);   // green
    EXPECT_GE(p[3], 253); // blue
    clip->PopFrame(frame);
    // An unknown mode throws and is not quietly replaced by another.
    EXPECT_THROW(clip->SetOutputMode(static_cast<TheoraOutputMode>(4)), std::invalid_argument);
}

TEST_F(TheoraClip, PowerOfTwoStrideLeavesThePaddingFilled)
{
    TheoraVideoManager manager(0);
    TheoraOptions options;
    options.pictureWidth = 20;
    options.pictureHeight = 12;
    TheoraVideoClip* clip = Open(manager, EncodeTheora({FlatYuv(20, 12, 16)}, options), kTheoraOutputBGRX, 1, true);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->WaitForReadyFrames(1));
    TheoraVideoFrame* frame = clip->GetNextFrame();
    ASSERT_NE(frame, nullptr);
    // A width of 20 is rounded up to 32 pixels, which makes 128 bytes a row.
    EXPECT_EQ(frame->GetStride(), 32 * 4);
    const std::uint8_t* p = frame->GetBuffer();
    EXPECT_EQ(p[19 * 4], 0);    // last picture pixel: black
    EXPECT_EQ(p[20 * 4], 0xFF); // padding
    // Row 15 lies below the 12 picture rows and still belongs to the buffer, since the height is
    // rounded up to 16.
    EXPECT_EQ(p[15 * 32 * 4], 0xFF);
    clip->PopFrame(frame);
}

TEST_F(TheoraClip, PictureOffsetAndRowOrderArePreserved)
{
    TheoraVideoManager manager(0);
    TheoraOptions options;
    options.pictureWidth = 20;
    options.pictureHeight = 12;
    // Theora codes whole 16 x 16 blocks, so the picture is a window in a larger coded frame. An
    // offset that was ignored or counted from the wrong edge would move the border between white
    // and black or bring in pixels from outside.
    options.pictureX = 4;
    options.pictureY = 2;
    // Top half white, bottom half black, left column grey.
    YuvImage picture = FlatYuv(20, 12, 16);
    // Rows 0 to 5 get 235, white in studio range; the rows below keep 16, which is black.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x)
            picture.y[static_cast<std::size_t>(y) * 20 + x] = 235;
    TheoraVideoClip* clip = Open(manager, EncodeTheora({picture}, options), kTheoraOutputBGRX, 1);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetWidth(), 20);
    EXPECT_EQ(clip->GetHeight(), 12);
    ASSERT_TRUE(clip->WaitForReadyFrames(1));
    TheoraVideoFrame* frame = clip->GetNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetStride(), 20 * 4);
    // White in the upper rows and black in the lower ones shows that the rows are not upside down;
    // the corners show that no edge is lost.
    EXPECT_GE(GreyAt(*frame, 10, 1), 250);
    EXPECT_GE(GreyAt(*frame, 0, 0), 250);
    EXPECT_LE(GreyAt(*frame, 10, 10), 5);
    EXPECT_LE(GreyAt(*frame, 19, 11), 5);
    clip->PopFrame(frame);
}

TEST_F(TheoraClip, FilesThatAreNoTheoraGiveNoClip)
{
    TheoraVideoManager manager(0);
    const Bytes theora = EncodeTheora(NumberedFrames(2));
    const std::vector<Bytes> bad = {
        {}, Bytes(100, 0x41), Bytes(theora.begin(), theora.begin() + 60), // headers cut short
    };
    for (const Bytes& file : bad)
        EXPECT_EQ(Open(manager, file), nullptr) << file.size();
    // back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(LogLines().empty());
    EXPECT_NE(LogLines().back().find("cannot play clip.ogv"), std::string::npos);
    // Asked for, why goes to the caller and not to the log.
    LogLines().clear();
    std::string why;
    EXPECT_EQ(manager.CreateVideoClip(new TheoraMemoryDataSource(bad[1], "clip.ogv"), kTheoraOutputBGRX, 0, false, &why),
              nullptr);
    EXPECT_EQ(why, "no Theora stream");
    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(manager.CreateVideoClip(nullptr), nullptr);
    // Bad arguments are treated apart from bad files: an unknown mode throws even though the film
    // is good, while a missing source just gives no clip.
    EXPECT_THROW(manager.CreateVideoClip(new TheoraMemoryDataSource(theora, "x"), 7), std::invalid_argument);
}

TEST_F(TheoraClip, WorkerThreadFillsTheQueueAndClipsGoWhileItRuns)
{
    // From here on a second thread decodes, so counts of ready frames can change between two calls
    // and the test waits for them instead of stepping.
    TheoraVideoManager manager(1);
    EXPECT_EQ(manager.GetWorkerThreadCount(), 1);
    const Bytes file = EncodeTheora(NumberedFrames(30));
    TheoraVideoClip* first = Open(manager, file);
    TheoraVideoClip* second = Open(manager, file);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    second->SetAutoRestart(true);
    EXPECT_TRUE(first->WaitForReadyFrames(16));
    // The second clip loops for ever; it is destroyed while being decoded.
    second->Seek(0.5);
    // The worker can be in the middle of this clip, so destroying it has to be coordinated with
    // the decoding.
    manager.DestroyVideoClip(second);
    // Changes the layout while the worker may still be adding frames to this clip, so old and new
    // frames must agree on it.
    first->SetOutputMode(kTheoraOutputXRGB);
    first->Update(0.2);
    TheoraVideoFrame* frame = first->GetNextFrame();
    ASSERT_NE(frame, nullptr);
    // Frame 6 is due at 0.2 s at the fixture's default rate, which makes that 30 frames a second.
    EXPECT_EQ(frame->GetFrameNumber(), 6);
    EXPECT_EQ(GreyAt(*frame, 3, 3), GreyOfLuma(LumaOfFrame(6)));
    first->PopFrame(frame);
}

} // namespace

} // namespace theora_clip_test
