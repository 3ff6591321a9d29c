// A scripted headless run of the application is recorded, saved, and
// replayed from its file by a second application started with "-play":
// every update step of the replay sees the same input, the same random
// numbers, the same registry answers, file bytes and clipboard text and the
// same step lengths as the recorded run, through both schedulers and a
// suspension, although the replay's clock, registry, files, clipboard and
// live input all differ. A damaged copy of the file ends the program with
// an error before any update runs.

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "framework/core/util/Random.h"
#include "support/AppTestDoubles.h"
#include "support/FakeRegistry.h"

namespace demo_replay_test {

using namespace apptest;
using namespace platform;

namespace {

constexpr char kKey[] = "SOFTWARE\\Studio\\Product";
constexpr int kSuspendAt = 14;
constexpr int kCloseAt = 30;

// What one update step saw.
struct StepSeen {
    int count = 0;
    int stepLength = 0;
    bool unfixed = false;
    std::vector<std::string> input;
    std::vector<int> draws;
    std::string registry;
    std::string file;
    std::string clipboard;
    friend bool operator==(const StepSeen&, const StepSeen&) = default;
};

void PrintTo(const StepSeen& s, std::ostream* out)
{
    *out << "{update " << s.count << ", " << s.stepLength << " ms" << (s.unfixed ? " unfixed" : " fixed") << ", input";
    for (const auto& i : s.input)
        *out << " [" << i << "]";
    *out << ", draws";
    for (int d : s.draws)
        *out << " " << d;
    *out << ", registry '" << s.registry << "', file '" << s.file << "', clipboard '" << s.clipboard << "'}";
}

// What differs between the two runs.
struct RunWorld {
    bool replay = false;
    std::uint32_t level = 0;     // the registry's "Level"
    std::string clipboard;       // the live clipboard text
    int suspendedUpdates = 0;    // how long "loading" takes
    std::uint64_t clockStep = 0; // ms the clock moves in each update, besides the loop's sleeps
};

class ScriptedApp : public TestApp {
public:
    // The settings live in the fake registry; the start-up reads none.
    void ReadSettingsFromRegistry() override { mSettingsRead = true; }
};

// Notes every input call in order; a move to where the mouse already is
// is left out (a recording holds changes of position only).
class LoggingWidgets : public FakeWidgetManager {
public:
    bool HandleMouseMove(int x, int y) override
    {
        if (x != lastX_ || y != lastY_)
            log.push_back("move " + Pos(x, y));
        lastX_ = x;
        lastY_ = y;
        return FakeWidgetManager::HandleMouseMove(x, y);
    }
    bool HandleMouseDown(int x, int y, int code) override
    {
        log.push_back("down " + Pos(x, y) + " " + std::to_string(code));
        return FakeWidgetManager::HandleMouseDown(x, y, code);
    }
    bool HandleMouseUp(int x, int y, int code) override
    {
        log.push_back("up " + Pos(x, y) + " " + std::to_string(code));
        return FakeWidgetManager::HandleMouseUp(x, y, code);
    }
    void HandleMouseWheel(int delta) override
    {
        log.push_back("wheel " + std::to_string(delta));
        FakeWidgetManager::HandleMouseWheel(delta);
    }
    bool HandleMouseExit(int x, int y) override
    {
        log.push_back("exit " + Pos(x, y));
        return FakeWidgetManager::HandleMouseExit(x, y);
    }
    bool HandleKeyDown(int key) override
    {
        log.push_back("key " + std::to_string(key));
        return FakeWidgetManager::HandleKeyDown(key);
    }
    bool HandleKeyUp(int key) override
    {
        log.push_back("key up " + std::to_string(key));
        return FakeWidgetManager::HandleKeyUp(key);
    }
    bool HandleKeyChar(wchar_t ch) override
    {
        log.push_back("char " + std::to_string(ch));
        return FakeWidgetManager::HandleKeyChar(ch);
    }

    // The calls since the last take.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out(log.begin() + static_cast<std::ptrdiff_t>(taken_), log.end());
        taken_ = log.size();
        return out;
    }

    std::vector<std::string> log;

private:
    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    int lastX_ = -1;
    int lastY_ = -1;
    std::size_t taken_ = 0;
};

class DemoReplay : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Kiln::GetAppParts().makeWidgetManager = [this](Kiln::KilnAppBase&) {
            auto w = std::make_unique<LoggingWidgets>();
            parts.widgets = w.get();
            return w;
        };
    }
    void TearDown() override
    {
        app.reset();
        registry.reset();
        AppFixture::TearDown();
    }

    std::string DemoPath() const { return Folder() + "/run.dmo"; }
    std::string FilePath() const { return Folder() + "/save.dat"; }

    // Runs the application until it shuts down, following the script.
    std::vector<StepSeen> Run(const RunWorld& world)
    {
        registry = std::make_unique<FakeRegistry>();
        registry->SetDword(kKey, "Level", world.level);
        registry->writable = !world.replay;
        platform::set_command_line_override(world.replay ? "game.exe -play -demofile=" + DemoPath()
                                                         : "game.exe -record -demofile=" + DemoPath());

        app = std::make_unique<ScriptedApp>();
        app->mCompanyName = "Studio";
        app->mProductName = "Product";
        app->mRegKey = "Studio\\Product";
        app->Init();
        EXPECT_EQ(app->IsPlayingDemo(), world.replay);
        EXPECT_EQ(app->IsRecordingDemo(), !world.replay);
        world_ = world;
        seen_.clear();
        loading_ = 0;
        loadedOnce_ = false;
        widgets_ = static_cast<LoggingWidgets*>(parts.widgets);
        widgets_->onUpdate = [this] { OnUpdate(); };

        // The cursor rests inside the window, so the timer finds the mouse in.
        const hwnd main = app->mMainWindow.load();
        show_window(main, SW_SHOW);
        point corner{0, 0};
        client_to_screen(main, corner);
        set_cursor_pos({corner.x + 50, corner.y + 50});

        app->mRunning = true;
        for (int guard = 0; !app->mShutdown; ++guard) {
            if (guard > 200000) {
                ADD_FAILURE() << "the run does not end";
                break;
            }
            app->UpdateAppStep();
        }
        app->mRunning = false;
        return seen_;
    }

    // A file read the way the application layer's recorded files are: from
    // the disk (kept in the recording) while recording, from the recording
    // alone while playing.
    std::string ReadRecordedFile(const std::string& path)
    {
        auto& entry = app->RegisterDemoFile(path);
        if (app->IsPlayingDemo())
            return std::string(entry.second.begin(), entry.second.end());
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        entry.second.insert(entry.second.end(), bytes.begin(), bytes.end());
        return bytes;
    }

    std::string RegistryAnswer(const std::string& name)
    {
        std::uint32_t type = 0;
        std::uint8_t data[4] = {};
        std::uint32_t length = sizeof data;
        if (!app->RegistryRead(name, type, data, length))
            return name + "=fail";
        std::uint32_t v = 0;
        std::memcpy(&v, data, sizeof v);
        return name + "=" + std::to_string(v) + "/" + std::to_string(type) + "/" + std::to_string(length);
    }

    void Post(std::uint32_t message, wparam_t wparam = 0, lparam_t lparam = 0)
    {
        post_message(app->mMainWindow.load(), message, wparam, lparam);
    }
    void Mouse(std::uint32_t message, int x, int y) { Post(message, 0, make_lparam(x, y)); }

    // Input of the recorded run, posted for the next step. The replay posts
    // other input, which must come to nothing.
    void PostInput(int count)
    {
        if (world_.replay) {
            if (count == 3 || count == 17) {
                Mouse(WM_LBUTTONDOWN, 7, 7);
                Post(WM_KEYDOWN, 'Z');
            }
            return;
        }
        switch (count) {
        case 1:
            Mouse(WM_MOUSEMOVE, 200, 150);
            break;
        case 2:
            Mouse(WM_MOUSEMOVE, 210, 140);
            Mouse(WM_LBUTTONDOWN, 210, 140);
            Mouse(WM_LBUTTONUP, 210, 140);
            break;
        case 5:
            Post(WM_KEYDOWN, 'A');
            Post(WM_CHAR, 'a');
            Post(WM_KEYUP, 'A');
            break;
        case 7:
            Post(WM_MOUSEWHEEL, static_cast<wparam_t>(240) << 16);
            Mouse(WM_RBUTTONDOWN, 205, 145);
            Mouse(WM_RBUTTONUP, 205, 145);
            break;
        case 12:
            Mouse(WM_MOUSEMOVE, 4000, 10);
            break;
        case 16:
            Post(WM_KEYDOWN, 'B');
            Post(WM_KEYUP, 'B');
            Mouse(WM_MBUTTONDOWN, 3990, 20);
            Mouse(WM_MBUTTONUP, 3990, 20);
            break;
        case 22:
            Mouse(WM_MOUSEMOVE, 300, 300);
            break;
        case kCloseAt:
            Post(WM_CLOSE);
            break;
        default:
            break;
        }
    }

    void OnUpdate()
    {
        clock_.advance_ms(world_.clockStep * static_cast<std::uint64_t>(app->mUpdateCount % 5 + 1));
        StepSeen s;
        s.count = app->mUpdateCount;
        s.stepLength = app->Clock().UpdateStep();
        s.unfixed = app->Clock().Unfixed();
        s.input = widgets_->Take();

        if (app->Demo().IsSuspended()) {
            // Loading: its length differs between the runs, and so do the
            // random numbers it draws in side scopes.
            Kiln::RandomSideScope side;
            Kiln::NextRandomInt();
            if (++loading_ == world_.suspendedUpdates)
                app->SetDemoSuspended(false);
            return;
        }

        s.draws = {Kiln::NextRandomInt(), Kiln::NextRandomInt()};
        {
            Kiln::RandomSideScope side;
            s.draws.push_back(Kiln::NextRandomInt());
        }
        switch (s.count) {
        case 3:
            s.registry = RegistryAnswer("Level") + " " + RegistryAnswer("Missing");
            break;
        case 4: {
            const std::uint8_t score[4] = {42};
            s.registry = app->RegistryWrite("Score", Kiln::REGISTRY_DWORD, score, 4) ? "written" : "not written";
            break;
        }
        case 6:
            s.file = ReadRecordedFile(FilePath());
            break;
        case 8:
            s.clipboard = world_.clipboard;
            app->RoundTripDemoText(s.clipboard);
            break;
        case 10:
            app->Clock().SetUnfixed(false);
            break;
        case 20:
            app->Clock().SetUnfixed(true);
            if (!world_.replay)
                registry->SetDword(kKey, "Level", world_.level + 1);
            break;
        case 26:
            s.registry = RegistryAnswer("Level");
            break;
        default:
            break;
        }
        seen_.push_back(s);
        if (s.count == kSuspendAt && !loadedOnce_) {
            loadedOnce_ = true;
            app->SetDemoSuspended(true);
        }
        PostInput(s.count);
    }

    platform::manual_clock clock_{5000};
    std::unique_ptr<FakeRegistry> registry;
    std::unique_ptr<ScriptedApp> app;

private:
    RunWorld world_;
    std::vector<StepSeen> seen_;
    int loading_ = 0;
    bool loadedOnce_ = false;
    LoggingWidgets* widgets_ = nullptr;
};

} // namespace

TEST_F(DemoReplay, TheReplayedRunSeesWhatTheRecordedRunSaw)
{
    std::ofstream(FilePath(), std::ios::binary) << "level 3 saved";
    const std::vector<StepSeen> recorded =
        Run({.replay = false, .level = 7, .clipboard = "copied words", .suspendedUpdates = 3, .clockStep = 3});
    EXPECT_TRUE(app->mCloseRequested);
    app.reset(); // saves the recording
    registry.reset();

    // Everything outside the program is different now.
    std::ofstream(FilePath(), std::ios::binary) << "tampered";
    const std::vector<StepSeen> replayed =
        Run({.replay = true, .level = 1234, .clipboard = "other text", .suspendedUpdates = 6, .clockStep = 1});

    ASSERT_EQ(recorded.size(), static_cast<std::size_t>(kCloseAt));
    EXPECT_EQ(replayed, recorded);
    // Playback ended with the recorded close, every command taken.
    EXPECT_TRUE(app->mShutdown);
    EXPECT_FALSE(app->mCloseRequested);
    EXPECT_TRUE(app->Demo().Commands().ReadFinished());
    EXPECT_TRUE(app->Demo().PlayedToEnd()) << "no command waits";
    // The replay never touched the registry.
    EXPECT_TRUE(registry->log.empty());

    // The script did what it meant to: input, answers, both schedulers.
    auto at = [&](int count) -> const StepSeen& { return recorded[static_cast<std::size_t>(count - 1)]; };
    EXPECT_EQ(at(3).input, (std::vector<std::string>{"move 210,140", "down 210,140 1", "up 210,140 1"}));
    EXPECT_EQ(at(6).input, (std::vector<std::string>{"key 65", "char 97", "key up 65"}));
    EXPECT_EQ(at(13).input, std::vector<std::string>{"move 4000,10"});
    EXPECT_EQ(at(17).input,
              (std::vector<std::string>{"key 66", "key up 66", "move 3990,20", "down 3990,20 3", "up 3990,20 3"}));
    EXPECT_EQ(at(3).registry, "Level=7/4/4 Missing=fail");
    EXPECT_EQ(at(4).registry, "written");
    EXPECT_EQ(at(26).registry, "Level=8/4/4");
    EXPECT_EQ(at(6).file, "level 3 saved");
    EXPECT_EQ(at(8).clipboard, "copied words");
    EXPECT_TRUE(at(5).unfixed);
    EXPECT_FALSE(at(15).unfixed);
    EXPECT_EQ(at(15).stepLength, 10);
    std::set<int> unfixedLengths;
    for (const StepSeen& s : recorded)
        if (s.unfixed)
            unfixedLengths.insert(s.stepLength);
    EXPECT_GT(unfixedLengths.size(), 2u) << "the recorded clock should give steps of several lengths";
    // The updates after the suspension count on from where it began.
    EXPECT_EQ(at(kSuspendAt + 1).count, kSuspendAt + 1);
}

TEST_F(DemoReplay, ADamagedRecordingEndsTheProgramBeforeAnyUpdate)
{
    Run({.replay = false, .level = 7, .clipboard = "x", .suspendedUpdates = 2, .clockStep = 2});
    app.reset();
    registry.reset();

    std::ifstream in(DemoPath(), std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    Kiln::DemoFileContents contents;
    std::vector<std::uint8_t> stream;
    std::string message;
    ASSERT_TRUE(Kiln::DecodeDemoFile(file.data(), file.size(), "1.0.0.0", contents, stream, message)) << message;

    struct Damage {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The file cut short; the command stream cut inside the registry answer
    // of update 3, in a file that is otherwise whole; the recording claimed
    // to be shorter than its commands.
    std::vector<Damage> damages;
    damages.push_back({"truncated file", std::vector<std::uint8_t>(file.begin(), file.end() - 5)});
    {
        Kiln::Buffer whole;
        whole.WriteBytes(stream.data(), stream.size());
        std::int32_t step = 0;
        Kiln::DemoCommand c;
        std::int64_t inside = -1;
        while (inside < 0 && Kiln::ReadDemoCommand(whole, step, c))
            if (!c.isShort && c.code == Kiln::DemoRegistryRead && c.flag)
                inside = whole.GetReadPosition() - 8;
        ASSERT_GE(inside, 0);
        Kiln::Buffer cut;
        cut.WriteBytes(stream.data(), static_cast<std::size_t>(inside / 8));
        damages.push_back({"stream cut inside a command", Kiln::EncodeDemoFile(contents, cut)});
    }
    {
        Kiln::DemoFileContents shorter = contents;
        shorter.demoLength = 5;
        Kiln::Buffer whole;
        whole.WriteBytes(stream.data(), stream.size());
        damages.push_back({"commands beyond the length", Kiln::EncodeDemoFile(shorter, whole)});
    }

    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::ofstream(DemoPath(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(damage.bytes.data()), static_cast<std::streamsize>(damage.bytes.size()));
        set_command_line_override("game.exe -play -demofile=" + DemoPath());
        auto player = std::make_unique<ScriptedApp>();
        player->mCompanyName = "Studio";
        player->mProductName = "Product";
        boxes.clear();
        try {
            player->Init();
            ADD_FAILURE() << "the damaged recording was accepted";
        } catch (const ExitCalled& e) {
            EXPECT_NE(e.code, 0);
        }
        EXPECT_FALSE(player->Demo().IsPlaying());
        EXPECT_EQ(player->mUpdateCount, 0);
        EXPECT_EQ(parts.widgets->updates, 0);
        ASSERT_EQ(player->fatalErrors.size(), 1u);
        EXPECT_EQ(player->fatalErrors[0], L"Invalid demo file.");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"Invalid demo file.");
    }
}

} // namespace demo_replay_test
