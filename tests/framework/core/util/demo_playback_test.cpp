// The player of a recording: input commands at their steps, the update
// gate, the end of playback, registry answers and data round trips from the
// recording, suspension, and the stream checks of a loaded recording.

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "framework/core/util/Random.h"
#include "platform/posix/crand.h"
#include "support/AppTestDoubles.h"
#include "support/FakeRegistry.h"

namespace demo_playback_test {

using namespace apptest;
using Kiln::DemoCommand;

namespace {

constexpr char kKey[] = "SOFTWARE\\Studio\\Product";

DemoCommand Long(int code)
{
    DemoCommand c;
    c.code = code;
    return c;
}

DemoCommand Short(int code)
{
    DemoCommand c;
    c.isShort = true;
    c.code = code;
    return c;
}

DemoCommand Registry(bool ok, std::vector<std::uint8_t> data = {})
{
    DemoCommand c = Long(Kiln::DemoRegistryRead);
    c.flag = ok;
    c.value = Kiln::REGISTRY_DWORD;
    c.data = std::move(data);
    return c;
}

class Playback : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app = std::make_unique<TestApp>();
        app->Demo().SetFileName(Folder() + "/unused.dmo");
        app->Init();
        app->mRegKey = "Studio\\Product";
        widgets = parts.widgets;
    }
    void TearDown() override
    {
        app->Demo().StopRecording();
        app->Demo().EndPlayback();
        app.reset();
        AppFixture::TearDown();
    }

    // Plays these commands from update count 0.
    void Play(const std::vector<std::pair<std::int32_t, DemoCommand>>& commands)
    {
        Kiln::Buffer stream;
        std::int32_t last = 0;
        for (const auto& [step, c] : commands)
            Kiln::WriteDemoCommand(stream, last, step, c);
        PlayStream(stream);
    }
    void PlayStream(const Kiln::Buffer& stream)
    {
        app->Demo().StartPlaying(stream);
        app->mUpdateCount = 0;
    }
    void Record()
    {
        app->Demo().StartRecording();
        app->mUpdateCount = 0;
    }
    // Plays what was just recorded.
    void Replay() { PlayStream(Kiln::Buffer(app->Demo().Commands())); }

    std::string ReadDword(const std::string& name)
    {
        std::uint32_t type = 0;
        std::uint8_t data[4] = {};
        std::uint32_t length = sizeof data;
        if (!app->RegistryRead(name, type, data, length))
            return "fail";
        std::uint32_t v = 0;
        std::memcpy(&v, data, 4);
        return std::to_string(type) + ":" + std::to_string(length) + ":" + std::to_string(v);
    }

    platform::manual_clock clock{5000};
    FakeRegistry registry;
    std::unique_ptr<TestApp> app;
    FakeWidgetManager* widgets = nullptr;
};

} // namespace

TEST_F(Playback, InputCommandsReachTheWidgetsAtTheirSteps)
{
    DemoCommand move = Long(Kiln::DemoMouseMove);
    move.x = 100;
    move.y = 50;
    DemoCommand delta = Short(Kiln::DemoShortMouseDelta);
    delta.x = 3;
    delta.y = -2;
    DemoCommand down = Short(Kiln::DemoShortMouseButton);
    down.flag = true;
    down.button = -1;
    DemoCommand up = down;
    up.flag = false;
    DemoCommand key = Long(Kiln::DemoKeyDown);
    key.key = 'A';
    DemoCommand keyUp = Long(Kiln::DemoKeyUp);
    keyUp.key = 'A';
    DemoCommand ch = Long(Kiln::DemoKeyChar);
    ch.flag = true;
    ch.key = 0x0436;
    DemoCommand wheel = Long(Kiln::DemoMouseWheel);
    wheel.value = -2;
    DemoCommand hover = Long(Kiln::DemoMouseHover);
    hover.x = 5;
    hover.y = 6;
    DemoCommand step = Long(Kiln::DemoUnfixedStep);
    step.value = 17;
    Play({{0, move},
          {0, delta},
          {0, down},
          {1, up},
          {1, key},
          {1, ch},
          {1, keyUp},
          {1, step},
          {2, wheel},
          {2, hover},
          {2, Long(Kiln::DemoMouseHoverEnd)},
          {2, Long(Kiln::DemoMouseEnter)},
          {2, Long(Kiln::DemoMouseLeave)},
          {3, Long(Kiln::DemoClose)}});

    using Point = FakeWidgetManager::Point;
    using Click = FakeWidgetManager::Click;
    app->PlayDemoCommands();
    EXPECT_EQ(widgets->moves, (std::vector<Point>{{100, 50}, {103, 48}}));
    EXPECT_EQ(widgets->downs, (std::vector<Click>{{103, 48, -1}}));
    EXPECT_TRUE(widgets->ups.empty()); // a step later
    app->PlayDemoCommands();           // nothing more is due at step 0
    EXPECT_TRUE(widgets->keysDown.empty());

    app->mUpdateCount = 1;
    app->PlayDemoCommands();
    EXPECT_EQ(widgets->ups, (std::vector<Click>{{103, 48, -1}}));
    EXPECT_EQ(widgets->keysDown, std::vector<int>{'A'});
    EXPECT_EQ(widgets->chars, std::vector<wchar_t>{0x0436});
    EXPECT_EQ(widgets->keysUp, std::vector<int>{'A'});
    EXPECT_EQ(app->Clock().UpdateStep(), 17);

    app->mUpdateCount = 2;
    app->PlayDemoCommands();
    EXPECT_EQ(widgets->wheels, std::vector<int>{-2});
    EXPECT_EQ(widgets->hovers, (std::vector<Point>{{5, 6}}));
    EXPECT_EQ(widgets->leftWindow, 1);
    EXPECT_EQ(widgets->exits, (std::vector<Point>{{103, 48}}));
    EXPECT_FALSE(app->mMouseIn);
    EXPECT_FALSE(app->mShutdown);

    app->mUpdateCount = 3;
    app->PlayDemoCommands();
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(Playback, TheLastCommandIsPlayedEvenWhenItsHeaderWasReadEarly)
{
    DemoCommand key = Long(Kiln::DemoKeyDown);
    key.key = 'K';
    Play({{0, key}, {5, Long(Kiln::DemoClose)}});
    app->PlayDemoCommands();
    // The close has no payload: its header ends the stream, but it is yet to come.
    EXPECT_TRUE(app->Demo().Commands().ReadFinished());
    for (int count = 1; count < 5; ++count) {
        app->mUpdateCount = count;
        app->PlayDemoCommands();
        EXPECT_TRUE(app->Demo().IsPlaying());
    }
    app->mUpdateCount = 5;
    app->PlayDemoCommands();
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(Playback, AfterTheLastCommandLiveInputTakesOver)
{
    DemoCommand key = Long(Kiln::DemoKeyDown);
    key.key = 'K';
    Play({{0, key}});
    app->Demo().RunToEnd();
    app->Demo().FastForwardTo(100);
    app->PlayDemoCommands();
    EXPECT_TRUE(app->Demo().IsPlaying());
    app->mUpdateCount = 1;
    app->PlayDemoCommands();
    EXPECT_FALSE(app->Demo().IsPlaying());
    // Fast-forwarding ends with the recording.
    EXPECT_FALSE(app->Demo().RunsToEnd());
    EXPECT_EQ(app->Demo().FastForwardTarget(), 0);

    platform::post_message(app->mMainWindow.load(), platform::WM_KEYDOWN, 'L', 0);
    Pump(*app);
    EXPECT_EQ(widgets->keysDown, (std::vector<int>{'K', 'L'}));
}

TEST_F(Playback, UpdatesWaitUntilTheCommandsOfTheirStepAreTaken)
{
    Play({{0, Registry(true, {7, 0, 0, 0})}, {0, Long(Kiln::DemoUpdate)}});
    app->PlayDemoCommands(); // stops at the registry answer, which its read takes
    EXPECT_FALSE(app->DoUpdateFrames());
    EXPECT_EQ(widgets->updates, 0);
    EXPECT_EQ(ReadDword("Level"), "4:4:7");
    app->PlayDemoCommands();
    EXPECT_TRUE(app->DoUpdateFrames());
    EXPECT_EQ(widgets->updates, 1);
}

// How the loop runs a playback: the fixed-step scheduler, its fast-forward
// to the end, or the unfixed scheduler.
enum class Scheduler { fixed, fastForward, unfixed };

void PrintTo(Scheduler s, std::ostream* out)
{
    *out << (s == Scheduler::fixed ? "fixed" : s == Scheduler::fastForward ? "fast-forward" : "unfixed");
}

class PlaybackLoop : public Playback, public ::testing::WithParamInterface<Scheduler> {
protected:
    // The recording's next command is a registry answer due after update 2;
    // a key follows at 4 and another at 8.
    void PlayAnswerAfterUpdateTwo()
    {
        DemoCommand step = Long(Kiln::DemoUnfixedStep);
        step.value = 10;
        DemoCommand k = Long(Kiln::DemoKeyDown);
        k.key = 'K';
        DemoCommand l = k;
        l.key = 'L';
        Play({{0, step}, {2, Registry(true, {9, 0, 0, 0})}, {4, k}, {8, l}});
        app->Clock().SetFrameTime(10);
        app->Clock().SetUnfixed(GetParam() == Scheduler::unfixed);
        app->mRefreshRate = 100;
        if (GetParam() == Scheduler::fastForward)
            app->Demo().RunToEnd();
        widgets->onUpdate = [this] { sleepsAtUpdate.push_back(clock.sleep_count()); };
    }
    // Runs loop passes until n updates ran; false when they never do.
    bool RunUntilUpdates(int n)
    {
        for (int guard = 0; guard < 20000; ++guard) {
            if (widgets->updates >= n)
                return true;
            app->UpdateAppStep();
        }
        return false;
    }
    std::vector<std::uint64_t> sleepsAtUpdate; // the clock's sleeps before each update
};

// An answer recorded between two updates, that an operation of the drawing
// takes: the update waits for it over a pass that draws, and playback goes
// on in step.
// (The unfixed scheduler draws right after each update.)
class PlaybackFixedLoop : public PlaybackLoop {};

TEST_P(PlaybackFixedLoop, AnAnswerTakenBetweenUpdatesIsWaitedFor)
{
    PlayAnswerAfterUpdateTwo();
    std::string answer;
    widgets->onDraw = [&] {
        if (widgets->updates == 2 && answer.empty())
            answer = ReadDword("Level");
    };
    ASSERT_TRUE(RunUntilUpdates(9)) << "the loop stopped updating";
    EXPECT_EQ(answer, "4:4:9");
    EXPECT_EQ(widgets->keysDown, (std::vector<int>{'K', 'L'}));
}

// An answer nothing in the replayed run asks for: the loop does not spin
// waiting for it (each waiting pass sleeps) and does not wait for ever:
// playback ends with an error and the run goes on live.
TEST_P(PlaybackLoop, AnAnswerNothingTakesEndsPlaybackWithoutSpinning)
{
    PlayAnswerAfterUpdateTwo();
    ASSERT_TRUE(RunUntilUpdates(6)) << "the loop stopped updating";
    EXPECT_FALSE(app->Demo().IsPlaying());
    EXPECT_TRUE(widgets->keysDown.empty()) << "input behind the lost answer is not played";
    ASSERT_GE(sleepsAtUpdate.size(), 3u);
    EXPECT_GE(sleepsAtUpdate[2] - sleepsAtUpdate[1], static_cast<std::uint64_t>(Kiln::kDemoAnswerWaitPasses) / 2)
        << "the waiting passes do not sleep";
    EXPECT_FALSE(app->Demo().RunsToEnd());
}

INSTANTIATE_TEST_SUITE_P(Schedulers, PlaybackLoop,
                         ::testing::Values(Scheduler::fixed, Scheduler::fastForward, Scheduler::unfixed));
INSTANTIATE_TEST_SUITE_P(Schedulers, PlaybackFixedLoop, ::testing::Values(Scheduler::fixed, Scheduler::fastForward));

TEST_F(Playback, RegistryAnswersComeFromTheRecordingInTheirOrder)
{
    registry.SetDword(kKey, "Level", 7);
    registry.SetDword(kKey, "Lives", 3);
    Record();
    app->mUpdateCount = 1;
    EXPECT_EQ(ReadDword("Level"), "4:4:7");
    EXPECT_EQ(ReadDword("Lives"), "4:4:3");
    EXPECT_EQ(ReadDword("Missing"), "fail");
    const std::uint8_t score[4] = {9, 0, 0, 0};
    EXPECT_TRUE(app->RegistryWrite("Score", Kiln::REGISTRY_DWORD, score, 4));

    const auto recorded = DecodeCommands(app->Demo().Commands());
    ASSERT_EQ(recorded.size(), 4u);
    for (const auto& [step, c] : recorded)
        EXPECT_EQ(step, 1); // one step: deltas 1, 0, 0, 0
    EXPECT_EQ(recorded[0].second.code, Kiln::DemoRegistryRead);
    EXPECT_FALSE(recorded[2].second.flag);
    EXPECT_EQ(recorded[3].second.code, Kiln::DemoRegistryWrite);

    // The registry has changed and cannot be written; the replay does not
    // touch it.
    registry.SetDword(kKey, "Level", 1234);
    registry.values.erase({kKey, "Lives"});
    registry.SetDword(kKey, "Missing", 5);
    registry.writable = false;
    registry.log.clear();
    Replay();
    app->mUpdateCount = 1;
    EXPECT_EQ(ReadDword("Level"), "4:4:7");
    EXPECT_EQ(ReadDword("Lives"), "4:4:3");
    EXPECT_EQ(ReadDword("Missing"), "fail");
    EXPECT_TRUE(app->RegistryWrite("Score", Kiln::REGISTRY_DWORD, score, 4));
    EXPECT_TRUE(registry.log.empty());
    EXPECT_TRUE(app->Demo().Commands().ReadFinished());
}

TEST_F(Playback, ARecordedValueIsCutToTheCallersBuffer)
{
    std::vector<std::uint8_t> big(16);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(0xA0 + i);
    DemoCommand write = Long(Kiln::DemoRegistryWrite);
    write.flag = true;
    Play({{0, Registry(true, big)}, {0, Registry(true, big)}, {0, write}});

    std::uint8_t data[8];
    std::fill(std::begin(data), std::end(data), 0xEE);
    std::uint32_t type = 0;
    std::uint32_t length = 4;
    ASSERT_TRUE(app->RegistryRead("Level", type, data, length));
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + 8),
              (std::vector<std::uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0xEE, 0xEE, 0xEE, 0xEE}));
    // Without a buffer the call asks for the size.
    length = 0;
    ASSERT_TRUE(app->RegistryRead("Level", type, nullptr, length));
    EXPECT_EQ(length, 16u);
    // The rest of the stream is still in step.
    EXPECT_TRUE(app->RegistryWrite("Level", Kiln::REGISTRY_DWORD, data, 4));
    EXPECT_TRUE(app->Demo().IsPlaying());
    EXPECT_TRUE(app->Demo().Commands().ReadFinished());
}

TEST_F(Playback, AValueLargerThanTheBufferIsRecordedAsAFailedRead)
{
    registry.SetString(kKey, "Name", "longer than four");
    Record();
    std::uint8_t data[4];
    std::uint32_t type = 0;
    std::uint32_t length = sizeof data;
    EXPECT_FALSE(app->RegistryRead("Name", type, data, length));
    const auto recorded = DecodeCommands(app->Demo().Commands());
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_FALSE(recorded[0].second.flag);
}

TEST_F(Playback, AfterACloseRequestTheRecordedAnswersStayUnread)
{
    Play({{0, Registry(true, {1, 0, 0, 0})}});
    app->mCloseRequested = true;
    EXPECT_EQ(ReadDword("Level"), "fail");
    const std::uint8_t one[4] = {1};
    EXPECT_TRUE(app->RegistryWrite("Level", Kiln::REGISTRY_DWORD, one, 4));
    std::string text = "live";
    app->RoundTripDemoText(text);
    EXPECT_EQ(text, "live");
    EXPECT_EQ(app->Demo().Commands().GetReadPosition(), 0);
    EXPECT_TRUE(registry.log.empty());
}

TEST_F(Playback, AnAnswerTheRecordingDoesNotHoldEndsPlaybackInsteadOfMisreadingIt)
{
    registry.SetDword(kKey, "Level", 7);
    DemoCommand key = Long(Kiln::DemoKeyDown);
    key.key = 'A';
    Play({{0, key}});
    EXPECT_EQ(ReadDword("Level"), "4:4:7"); // the registry's own answer
    EXPECT_FALSE(app->Demo().IsPlaying());
    EXPECT_EQ(registry.log, std::vector<std::string>{"read " + std::string(kKey) + "|Level"});
}

TEST_F(Playback, RegistryNamesWithABackslashNameASubKey)
{
    const std::uint8_t one[4] = {1};
    EXPECT_TRUE(app->RegistryWrite("Test3D\\RuntimeError", Kiln::REGISTRY_DWORD, one, 4));
    EXPECT_TRUE(app->RegistryWriteString("Title", "abc"));
    ASSERT_EQ(registry.values.count({std::string(kKey) + "\\Test3D", "RuntimeError"}), 1u);
    const Kiln::RegistryValue& title = registry.values[std::make_pair(std::string(kKey), std::string("Title"))];
    EXPECT_EQ(title.type, Kiln::REGISTRY_SZ);
    EXPECT_EQ(title.data, (std::vector<std::uint8_t>{'a', 'b', 'c'}));

    // Without a registry key nothing is read, written or recorded.
    app->mRegKey.clear();
    Record();
    registry.log.clear();
    EXPECT_FALSE(app->RegistryWrite("Title", Kiln::REGISTRY_DWORD, one, 4));
    EXPECT_EQ(ReadDword("Title"), "fail");
    EXPECT_TRUE(registry.log.empty());
    EXPECT_EQ(app->Demo().Commands().GetBitSize(), 0);
}

TEST_F(Playback, RoundTripsCarryTheRecordedText)
{
    const std::string longText(40000, 'x');
    Record();
    for (std::string text : {std::string("copied words"), std::string(), longText}) {
        const std::string before = text;
        app->RoundTripDemoText(text);
        EXPECT_EQ(text, before);
    }
    Replay();
    for (const std::string& expected : {std::string("copied words"), std::string(), longText}) {
        std::string text = "clipboard now";
        app->RoundTripDemoText(text);
        EXPECT_EQ(text, expected);
    }
    // Neither recording nor playing: nothing changes.
    app->Demo().EndPlayback();
    std::string text = "as is";
    app->RoundTripDemoText(text);
    EXPECT_EQ(text, "as is");
}

TEST_F(Playback, SuspensionGoesBackToItsCountAndLeavesNoTraceInTheTwister)
{
    Record();
    app->mUpdateCount = 5;
    app->Clock().SetPendingTime(30);
    Kiln::SaveRandomState();
    int next;
    {
        Kiln::RandomSideScope side;
        next = Kiln::NextRandomInt();
    }
    Kiln::RestoreRandomState();

    app->SetDemoSuspended(true);
    app->SetDemoSuspended(true); // nested suspends are one
    EXPECT_FALSE(app->IsRecordingDemo());
    EXPECT_EQ(app->Clock().PendingTime(), 0.0);
    {
        Kiln::RandomSideScope side;
        for (int i = 0; i < 5; ++i)
            Kiln::NextRandomInt();
    }
    app->mUpdateCount = 12; // updates run while suspended
    app->SetDemoSuspended(false);
    EXPECT_TRUE(app->IsRecordingDemo());
    EXPECT_EQ(app->mUpdateCount, 5);
    Kiln::RandomSideScope side;
    EXPECT_EQ(Kiln::NextRandomInt(), next);
}

// Two pieces of work of unrelated lengths overlap (a fade and a scene's
// loading): whichever ends first, the demo resumes only when both have, and
// then goes back to the count at which the first began.
TEST_F(Playback, OverlappingHoldersResumeOnlyWhenTheLastLetsGo)
{
    Record();
    const char fade = 0;
    const char loading = 0;
    for (const bool fade_first : {true, false}) {
        SCOPED_TRACE(fade_first ? "the fade ends first" : "the loading ends first");
        app->mUpdateCount = 5;
        app->SetDemoSuspended(true, &fade);
        app->mUpdateCount = 7;
        app->SetDemoSuspended(true, &loading);
        app->SetDemoSuspended(true, &loading); // a holder's suspends are one
        app->mUpdateCount = 9;
        app->SetDemoSuspended(false, fade_first ? &fade : &loading);
        EXPECT_FALSE(app->IsRecordingDemo());
        EXPECT_TRUE(app->IsDemoSuspendedOnlyBy(fade_first ? &loading : &fade));
        EXPECT_EQ(app->mUpdateCount, 9);
        app->mUpdateCount = 14;
        app->SetDemoSuspended(false, fade_first ? &loading : &fade);
        EXPECT_TRUE(app->IsRecordingDemo());
        EXPECT_EQ(app->mUpdateCount, 5);
    }
    // A holder that lets go twice, or one that never held, changes nothing.
    app->SetDemoSuspended(true, &fade);
    app->SetDemoSuspended(false, &loading);
    EXPECT_FALSE(app->IsRecordingDemo());
    app->SetDemoSuspended(false, &fade);
    app->SetDemoSuspended(false, &fade);
    EXPECT_TRUE(app->IsRecordingDemo());
    // The callers that name no holder share one.
    app->SetDemoSuspended(true);
    app->SetDemoSuspended(true, nullptr);
    app->SetDemoSuspended(false);
    EXPECT_TRUE(app->IsRecordingDemo());
}

// Updates run while suspended draw from the C library's sequence as often
// as the run happens to update; the replay must go on from where the
// suspension began in both runs.
TEST_F(Playback, SuspensionLeavesNoTraceInTheCLibrarySequence)
{
    Record();
    platform::csrand(99);
    Kiln::NextRandomInt();
    const std::uint32_t state = platform::crand_state();
    const int next = platform::crand();
    platform::csrand(state);

    app->SetDemoSuspended(true);
    for (int i = 0; i < 7; ++i)
        Kiln::NextRandomInt();
    app->SetDemoSuspended(false);
    EXPECT_EQ(Kiln::NextRandomInt(), next);

    // A resume without a suspension before it changes nothing.
    const std::uint32_t now = platform::crand_state();
    app->SetDemoSuspended(false);
    EXPECT_EQ(platform::crand_state(), now);
}

// Work that starts inside a suspension at a point every run reaches draws
// the same numbers however many updates ran in the suspension before it.
TEST_F(Playback, ARestartInsideASuspensionDrawsAsAtItsStart)
{
    Record();
    platform::csrand(7);
    const std::uint32_t state = platform::crand_state();
    const int first = platform::crand();
    platform::csrand(state);

    app->SetDemoSuspended(true);
    for (int i = 0; i < 5; ++i)
        Kiln::NextRandomInt();
    app->RestartDemoSuspensionRandoms();
    EXPECT_EQ(Kiln::NextRandomInt(), first);
    app->SetDemoSuspended(false);
    EXPECT_EQ(Kiln::NextRandomInt(), first);

    // Outside a suspension it changes nothing.
    const std::uint32_t now = platform::crand_state();
    app->RestartDemoSuspensionRandoms();
    EXPECT_EQ(platform::crand_state(), now);
}

TEST_F(Playback, PaddingAfterTheLastCommandIsNotReplayed)
{
    Record();
    DemoCommand key = Long(Kiln::DemoKeyDown);
    key.key = 'P';
    app->RecordDemoCommand(key); // 18 bits: six bits of padding follow
    app->SaveDemoFile();
    app->Demo().StopRecording();

    std::string message;
    ASSERT_TRUE(app->LoadDemoFile(message)) << message;
    EXPECT_EQ(app->Demo().Commands().GetBitSize(), 18);
    ASSERT_TRUE(app->Demo().IsPlaying()) << "the loaded recording plays";
    app->mUpdateCount = 0;
    app->PlayDemoCommands();
    app->PlayDemoCommands();
    app->mUpdateCount = 1;
    app->PlayDemoCommands();
    EXPECT_FALSE(app->Demo().IsPlaying());
    EXPECT_EQ(widgets->keysDown, std::vector<int>{'P'});
    EXPECT_TRUE(widgets->moves.empty());
}

TEST_F(Playback, ADamagedStreamIsRefusedWhole)
{
    Record();
    app->RecordDemoCommand(Registry(true, {1, 2, 3, 4}));
    const Kiln::Buffer whole = app->Demo().Commands();
    app->Demo().StopRecording();
    // The container is sound; the stream ends inside the registry answer.
    Kiln::DemoFileContents contents;
    contents.productVersion = app->mProductVersion;
    Kiln::Buffer cut;
    cut.WriteBytes(whole.GetData(), whole.GetByteLength() - 2);
    ASSERT_TRUE(Kiln::SaveDemoFile(app->Demo().FileName(), contents, cut));

    std::string message;
    EXPECT_FALSE(app->LoadDemoFile(message));
    EXPECT_EQ(message, "Invalid demo file.");
    EXPECT_EQ(app->Demo().Commands().GetBitSize(), whole.GetBitSize()) << "the recording stays as it was";
    EXPECT_FALSE(app->Demo().IsPlaying());
}

} // namespace demo_playback_test
