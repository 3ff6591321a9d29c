#pragma once
// Test doubles of the parts the application object makes (3-D interface,
// widget manager, sound, music, resource managers) and a fixture that gives
// every test a clean, headless, deterministic world: a manual clock, a fixed
// display, temporary user-data and runtime folders, a scripted command line,
// scripted message boxes and an exit hook that throws.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/app/D3DInterface.h"
#include "framework/core/resources/ResourceManager.h"
#include "framework/core/sound/MusicInterface.h"
#include "framework/core/sound/SoundManager.h"
#include "framework/core/util/Paths.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/win/win_dialogs.h"
#include "platform/win/win_instance.h"
#include "platform/win/win_time.h"
#include "platform/win/win_window.h"

namespace apptest {

// What the doubles saw, in order.
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

class FakeWidgetManager : public Kiln::WidgetManager {
public:
    void SetMouseMapping(const Kiln::IntRect& game, const Kiln::IntRect& window) override
    {
        gameRect = game;
        windowRect = window;
    }
    // Identity mapping without clamping, so tests can produce any position.
    void MapMouseCoords(int&, int&) override {}
    bool HandleMouseMove(int x, int y) override
    {
        moves.push_back({x, y});
        return true;
    }
    bool HandleMouseDown(int x, int y, int code) override
    {
        downs.push_back({x, y, code});
        heldButtons |= Bit(code);
        return true;
    }
    bool HandleMouseUp(int x, int y, int code) override
    {
        ups.push_back({x, y, code});
        heldButtons &= ~Bit(code);
        return true;
    }
    void HandleMouseWheel(int delta) override { wheels.push_back(delta); }
    void HandleMouseHover(int x, int y) override { hovers.push_back({x, y}); }
    void HandleMouseLeftWindow() override { ++leftWindow; }
    bool HandleMouseExit(int x, int y) override
    {
        exits.push_back({x, y});
        return true;
    }
    bool HandleKeyDown(int key) override
    {
        keysDown.push_back(key);
        if (key >= 0 && key < 255)
            keyDown[key] = true;
        return true;
    }
    bool HandleKeyUp(int key) override
    {
        keysUp.push_back(key);
        if (key >= 0 && key < 255)
            keyDown[key] = false;
        return true;
    }
    bool HandleKeyChar(wchar_t ch) override
    {
        chars.push_back(ch);
        return true;
    }
    void OnAppGotFocus() override { Events().push_back("widgets.gotFocus"); }
    void OnAppLostFocus() override { Events().push_back("widgets.lostFocus"); }
    void ReleaseCapturedButtons() override { ++releasedCaptures; }
    bool UpdateFrame() override
    {
        ++updates;
        if (onUpdate)
            onUpdate();
        return true;
    }
    bool DrawScreen() override
    {
        ++draws;
        if (onDraw)
            onDraw();
        return drawResult;
    }
    void InvalidateAll() override { ++invalidations; }
    void SysColorsChangedTree() override { ++colourChanges; }

    static int Bit(int code) { return code == 1 || code == 2 ? 1 : code == -1 || code == -2 ? 2 : 4; }

    struct Point {
        int x, y;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct Click {
        int x, y, code;
        friend bool operator==(const Click&, const Click&) = default;
    };
    std::vector<Point> moves, hovers, exits;
    std::vector<Click> downs, ups;
    std::vector<int> wheels, keysDown, keysUp;
    std::vector<wchar_t> chars;
    int leftWindow = 0, releasedCaptures = 0, updates = 0, draws = 0, invalidations = 0, colourChanges = 0;
    bool drawResult = true; // what DrawScreen reports
    std::function<void()> onUpdate;
    std::function<void()> onDraw;
};

class FakeD3DInterface : public Kiln::D3DInterface {
public:
    bool Init(platform::hwnd window, bool windowed) override
    {
        inits.push_back(windowed);
        Events().push_back(std::string("d3d.init(") + (windowed ? "windowed" : "fullscreen") + ")");
        this->window = window;
        bool ok = windowed ? windowedWorks : fullscreenWorks;
        if (!results.empty()) {
            ok = results.front();
            results.erase(results.begin());
        }
        return ok;
    }
    void FreeDevice() override { ++frees; }
    Kiln::Image* GetScreenImage() override { return reinterpret_cast<Kiln::Image*>(&screen); }
    bool Redraw() override
    {
        ++presents;
        return true;
    }
    void RemoveImageTextures(Kiln::MemoryImage*) override { ++removedTextures; }
    void SetCursorPos(int x, int y) override
    {
        cursorX = x;
        cursorY = y;
    }
    void GetCursorPos(int& x, int& y) override
    {
        x = cursorX;
        y = cursorY;
    }
    int GetLogicalWidth() override { return logicalWidth; }
    int GetLogicalHeight() override { return logicalHeight; }
    int GetClientWidth() override { return clientWidth; }
    int GetClientHeight() override { return clientHeight; }
    int GetRefreshRate() override { return refreshRate; }
    Kiln::IntRect GetPresentationRect() override { return {0, 0, clientWidth, clientHeight}; }
    Kiln::DeviceFrameStatistics GetFrameStatistics() override { return frameStatistics; }
    bool LastFrameChanged() override { return frameChanged; }
    std::string GetInitFailure() override { return initFailure; }
    std::string initFailure;
    bool frameChanged = true; // what the last present showed

    bool windowedWorks = true;
    bool fullscreenWorks = true;
    std::vector<bool> results; // overrides, one per Init
    std::vector<bool> inits;
    platform::hwnd window = nullptr;
    int screen = 0;
    int frees = 0, presents = 0, removedTextures = 0;
    std::atomic<int> cursorX{0}, cursorY{0};
    int logicalWidth = 640, logicalHeight = 480, clientWidth = 640, clientHeight = 480, refreshRate = 100;
    Kiln::DeviceFrameStatistics frameStatistics;
};

class FakeSoundManager : public Kiln::SoundManager {
public:
    bool IsInitialized() override { return true; }
    std::int32_t LoadSoundByPath(const std::string&) override { return -1; }
    bool LoadSound(std::int32_t, const std::string&) override { return false; }
    void ReleaseSound(std::int32_t) override {}
    float GetSoundSeconds(std::int32_t) override { return 0.0f; }
    std::uint32_t GetSoundByteLength(std::int32_t) override { return 0; }
    bool SetBaseVolume(std::int32_t, double) override { return true; }
    bool SetBasePan(std::int32_t, std::int32_t) override { return true; }
    Kiln::SoundInstance* CreateInstance(std::int32_t) override { return nullptr; }
    void ReleaseAllSounds() override {}
    void ReleaseAllInstances() override {}
    std::int32_t GetFreeSoundId() override { return 0; }
    void SetCooperativeWindow(platform::hwnd window, bool) override { this->window = window; }
    void Update() override { ++updates; }
    void StopAllSounds() override { ++stops; }
    void SetVolume(double v) override { volume = v; }
    void SetSystemVolume(double v) override { systemVolume = v; }
    double GetSystemVolume() override { return systemVolume; }
    std::int32_t GetLoadedSoundCount() override { return loadedSounds; }
    void GetChannelStats(std::int32_t& total, std::int32_t& free, std::int32_t& playing) override
    {
        total = channels;
        free = freeChannels;
        playing = playingChannels;
    }
    platform::hwnd window = nullptr;
    int loadedSounds = 0, channels = 32, freeChannels = 32, playingChannels = 0;
    int updates = 0, stops = 0;
    double volume = -1, systemVolume = 0.5;
};

class FakeMusicInterface : public Kiln::MusicInterface {
public:
    void Update() override { ++updates; }
    void StopAllMusic() override { Events().push_back("music.stopAll"); }
    void SetVolume(double v) override { volume = v; }
    int updates = 0;
    double volume = -1;
};

// The parts, registered for the lifetime of the object.
class FakeParts {
public:
    FakeParts()
    {
        Kiln::AppParts& parts = Kiln::GetAppParts();
        saved_ = parts;
        parts.makeD3DInterface = [this](Kiln::KilnAppBase&) {
            auto d3d = std::make_unique<FakeD3DInterface>();
            d3d->windowedWorks = windowedWorks;
            d3d->fullscreenWorks = fullscreenWorks;
            d3d->results = results;
            d3d->initFailure = initFailure;
            d3d3 = d3d.get();
            return d3d;
        };
        parts.makeWidgetManager = [this](Kiln::KilnAppBase&) {
            auto w = std::make_unique<FakeWidgetManager>();
            widgets = w.get();
            return w;
        };
        parts.makeResourceRegistry = [] {
            Events().push_back("registry.make");
            return std::shared_ptr<talvo::resources::ResourceManager>();
        };
        parts.registerResourceLoaders = [](Kiln::KilnAppBase&) { Events().push_back("registry.loaders"); };
        parts.makeSoundManager = [this](Kiln::KilnAppBase&, platform::hwnd window, bool) {
            Events().push_back("sound.make");
            auto s = std::make_unique<FakeSoundManager>();
            s->window = window;
            sound = s.get();
            return s;
        };
        parts.makeMusicInterface = [this](Kiln::KilnAppBase&, Kiln::MusicKind kind, platform::hwnd) {
            Events().push_back(kind == Kiln::MusicKind::Silent ? "music.make(silent)" : "music.make");
            auto m = std::make_unique<FakeMusicInterface>();
            music = m.get();
            return m;
        };
    }
    ~FakeParts() { Kiln::GetAppParts() = saved_; }
    FakeParts(const FakeParts&) = delete;
    FakeParts& operator=(const FakeParts&) = delete;

    bool windowedWorks = true;
    bool fullscreenWorks = true;
    std::vector<bool> results;
    std::string initFailure; // what a failed Init reports
    FakeD3DInterface* d3d3 = nullptr;
    FakeWidgetManager* widgets = nullptr;
    FakeSoundManager* sound = nullptr;
    FakeMusicInterface* music = nullptr;

private:
    Kiln::AppParts saved_;
};

struct ExitCalled : std::runtime_error {
    explicit ExitCalled(int c) : std::runtime_error("exit_process"), code(c) {}
    int code;
};

[[noreturn]] inline void ThrowingExit(int code) { throw ExitCalled(code); }

// An application that keeps the working folder and notes its virtual calls.
class TestApp : public Kiln::KilnAppBase {
public:
    using KilnAppBase::ShowFatalError;
    bool OverrideWorkingFolder(const std::string&) override
    {
        Events().push_back("OverrideWorkingFolder");
        return true;
    }
    void CreateResourceManager() override
    {
        Events().push_back("CreateResourceManager");
        KilnAppBase::CreateResourceManager();
    }
    void RegisterResourceLoaders() override
    {
        Events().push_back("RegisterResourceLoaders");
        KilnAppBase::RegisterResourceLoaders();
    }
    void ReadSettingsFromRegistry() override
    {
        Events().push_back("ReadSettingsFromRegistry");
        KilnAppBase::ReadSettingsFromRegistry();
    }
    void WriteSettingsToRegistry() override { Events().push_back("WriteSettingsToRegistry"); }
    void OnBeforeWindow() override { Events().push_back("OnBeforeWindow"); }
    void MakeWindow() override
    {
        Events().push_back("MakeWindow");
        KilnAppBase::MakeWindow();
    }
    void CreateMusicInterface(platform::hwnd window) override
    {
        Events().push_back("CreateMusicInterface");
        KilnAppBase::CreateMusicInterface(window);
    }
    void OnInitDone() override { Events().push_back("OnInitDone"); }
    void OnShutdownStarted() override { Events().push_back("OnShutdownStarted"); }
    void OnMainLoopDone() override { Events().push_back("OnMainLoopDone"); }
    void OnAlreadyRunning() override
    {
        Events().push_back("OnAlreadyRunning");
        KilnAppBase::OnAlreadyRunning();
    }
    void OnNotifyMessage(platform::wparam_t wparam, platform::lparam_t lparam) override
    {
        Events().push_back("OnNotifyMessage");
        KilnAppBase::OnNotifyMessage(wparam, lparam);
    }
    void OnCloseRequest() override { Events().push_back("OnCloseRequest"); }
    void OnGotFocus() override { Events().push_back("OnGotFocus"); }
    void OnLostFocus() override { Events().push_back("OnLostFocus"); }
    void OnButtonPress(int id) override { pressed.push_back(id); }
    void OnButtonClick(int id) override { clicked.push_back(id); }
    void HandleCmdLineParam(const std::string& name, const std::string& value) override
    {
        params.emplace_back(name, value);
        if (forwardParams)
            KilnAppBase::HandleCmdLineParam(name, value);
    }
    void ShowFatalError(const std::wstring& text) override
    {
        fatalErrors.push_back(text);
        KilnAppBase::ShowFatalError(text);
    }

    std::vector<int> pressed, clicked;
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<std::wstring> fatalErrors;
    bool forwardParams = true;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        char pattern[] = "/tmp/app_test_XXXXXX";
        folder_ = ::mkdtemp(pattern);
        SaveEnv("XDG_DATA_HOME", folder_ + "/data");
        SaveEnv("XDG_RUNTIME_DIR", folder_ + "/run");
        std::filesystem::create_directories(folder_ + "/run");
        platform::reset_window_system();
        platform::set_display_override(1600, 900, {0, 0, 1600, 860});
        platform::set_command_line_override("framework_tests");
        oldExit_ = platform::set_exit_hook(&ThrowingExit);
        oldBox_ = platform::set_message_box_hook([this](const platform::message_box_request& r) {
            boxes.push_back(r);
            return platform::message_box_default_answer(r.flags);
        });
        Events().clear();
        Kiln::SetAppDataFolder("");
        // Files the application writes by relative name (its recording, for
        // one) land in the test's folder.
        oldFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }

    void TearDown() override
    {
        platform::set_message_box_hook(oldBox_);
        platform::set_exit_hook(oldExit_);
        platform::set_command_line_override("");
        platform::set_display_override(0, 0, {});
        platform::reset_window_system();
        Kiln::SetAppDataFolder("");
        for (auto it = env_.rbegin(); it != env_.rend(); ++it) {
            if (it->had)
                ::setenv(it->name.c_str(), it->old.c_str(), 1);
            else
                ::unsetenv(it->name.c_str());
        }
        std::error_code ignored;
        std::filesystem::current_path(oldFolder_, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }

    // Pumps and handles messages the way an update step does.
    void Pump(Kiln::KilnAppBase& app)
    {
        platform::msg m;
        while (platform::peek_message(m)) {
            platform::translate_message(m);
            platform::dispatch_message(m);
        }
        app.HandleQueuedMessages(false);
    }

    const std::string& Folder() const { return folder_; }

    std::vector<platform::message_box_request> boxes;
    FakeParts parts;

private:
    struct SavedEnv {
        std::string name, old;
        bool had;
    };
    void SaveEnv(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        env_.push_back({name, old ? old : "", old != nullptr});
        ::setenv(name, value.c_str(), 1);
    }

    std::string folder_;
    std::filesystem::path oldFolder_;
    std::vector<SavedEnv> env_;
    platform::exit_hook oldExit_ = nullptr;
    platform::message_box_hook oldBox_;
};

// Every command of a recording buffer, from its start.
inline std::vector<std::pair<std::int32_t, Kiln::DemoCommand>> DecodeCommands(Kiln::Buffer buffer)
{
    std::vector<std::pair<std::int32_t, Kiln::DemoCommand>> out;
    buffer.RewindRead();
    std::int32_t step = 0;
    Kiln::DemoCommand c;
    while (!buffer.ReadFinished() && Kiln::ReadDemoCommand(buffer, step, c))
        out.emplace_back(step, c);
    return out;
}

// The commands without the update and no-operation markers.
inline std::vector<Kiln::DemoCommand> InputCommands(const Kiln::Buffer& buffer)
{
    std::vector<Kiln::DemoCommand> out;
    for (const auto& [step, c] : DecodeCommands(buffer))
        if (c.isShort || (c.code != Kiln::DemoUpdate && c.code != Kiln::DemoNoOp && c.code != Kiln::DemoScreenSetup &&
                          c.code != Kiln::DemoUnfixedStep))
            out.push_back(c);
    return out;
}

// A recording that carries these recorded files, or values, and no
// commands: for StartPlaying.
inline Kiln::DemoFileContents RecordingOfFiles(std::map<std::string, std::vector<std::uint8_t>> files)
{
    Kiln::DemoFileContents contents;
    contents.files = std::move(files);
    return contents;
}
inline Kiln::DemoFileContents RecordingOfValues(std::map<std::string, std::string> values)
{
    Kiln::DemoFileContents contents;
    contents.values = std::move(values);
    return contents;
}

} // namespace apptest
