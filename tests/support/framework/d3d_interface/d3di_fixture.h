#pragma once
// Fixture of the 3-D interface tests: the application test doubles with the
// real 3-D interface, the Direct3D stand-in (machine chosen by the test)
// with its journal, a screen image double, a borderless window of a chosen
// client size, and the interface's report outlets captured.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/d3d/D3d.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"
#include "framework/d3d_interface/DXError.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/d3d9/d3d9.h"
#include "platform/posix/process.h"
#include "support/AppTestDoubles.h"
#include "talvo/LogTesting.h"

namespace d3di_test {

namespace d3d9 = platform::d3d9;

// The screen image as the interface sees it: a presentation rectangle the
// test chooses and counters of what the interface asked of it.
class FakeScreen : public Kiln::ScreenImageBase {
public:
    d3d9::rect GetPresentationRect() const override { return presentation; }
    void PresentToBackBuffer() override { ++presents; }
    bool SameAsLastFrame() override { return same; }
    bool DrawsOffScreen() const override { return offScreen; }
    void ReleaseTextures() override { ++releases; }
    void Create(int width, int height) override
    {
        mWidth = width;
        mHeight = height;
        ++creates;
    }

    d3d9::rect presentation;
    bool same = false;      // what SameAsLastFrame answers
    bool offScreen = false; // what DrawsOffScreen answers
    int presents = 0, releases = 0, creates = 0;
};

// A memory image whose pixels live in a render texture.
class FakeTargetImage : public Kiln::MemoryImage {
public:
    explicit FakeTargetImage(d3d9::texture* texture) : mTexture(texture) {}
    d3d9::texture* GetRenderTexture() override { return mTexture; }

private:
    d3d9::texture* mTexture;
};

class D3diTest : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        d3d9::reset_environment();
        talvo::log_testing::reset_log();
        talvo::log_testing::mark_log_settings_read();
        platform::set_executable_path_override(Folder() + "/game");
        talvo::g::d3d::reopen_log_files();

        Kiln::InstallGraphicsParts();
        Kiln::GetAppParts().makeD3DInterface = [this](Kiln::KilnAppBase& app) -> std::unique_ptr<Kiln::D3DInterface> {
            return std::make_unique<Kiln::D3DInterfaceImpl>(app, screenMaker, settings);
        };
        Kiln::D3DReportHooks& hooks = Kiln::GetD3DReportHooks();
        savedHooks_ = hooks;
        hooks.writeLog = [this](const std::string& channel, const std::string& line) {
            logLines.emplace_back(channel, line);
        };
        hooks.writeRegistryString = [this](const std::string& name, const std::string& value) {
            registryWrites.emplace_back(name, value);
        };
    }

    void TearDown() override
    {
        app.reset();
        if (window)
            platform::destroy_window(window);
        Kiln::GetD3DReportHooks() = savedHooks_;
        talvo::g::d3d::exit();
        platform::set_executable_path_override("");
        talvo::g::d3d::reopen_log_files();
        d3d9::reset_environment();
        AppFixture::TearDown();
    }

    // A machine whose HAL device needs powers of two up to the size, with
    // the aspect ratio given.
    static d3d9::machine PowerOfTwoMachine(std::uint32_t maxSize = 2048, std::uint32_t ratio = 8)
    {
        d3d9::machine m = d3d9::machine::standard();
        for (auto& adapter : m.adapters) {
            for (d3d9::device_kind_config* kind : {&adapter.hal, &adapter.ref}) {
                kind->device_caps.texture_caps |= d3d9::ptexturecaps_pow2;
                kind->device_caps.max_texture_width = maxSize;
                kind->device_caps.max_texture_height = maxSize;
                kind->device_caps.max_texture_aspect_ratio = ratio;
            }
        }
        return m;
    }

    // A borderless window with the client size.
    platform::hwnd MakeWindow(int width, int height)
    {
        platform::register_class("D3diWindow", 0, &platform::def_window_proc);
        return platform::create_window(0, "D3diWindow", u"d3di", platform::WS_POPUP, 0, 0, width, height);
    }

    // The application with the real 3-D interface started in a window of
    // the client size (logical size = the application's size).
    Kiln::D3DInterfaceImpl& Start(int clientWidth = 800, int clientHeight = 600, int appWidth = 800, int appHeight = 600)
    {
        app = std::make_unique<apptest::TestApp>();
        app->mWidth = appWidth;
        app->mHeight = appHeight;
        d3d = static_cast<Kiln::D3DInterfaceImpl*>(app->mD3DInterface.get());
        window = MakeWindow(clientWidth, clientHeight);
        started = d3d->Init(window, true);
        return *d3d;
    }

    talvo::g::d3d::Device& Device() { return d3d->GetDevice(); }
    d3d9::device& Direct3DDevice() { return *d3d->GetDevice().d3d_device(); }

    static d3d9::journal& Journal() { return d3d9::the_journal(); }
    static void Record()
    {
        Journal().clear();
        Journal().enable(true);
    }
    // Calls of the state setters that reach the device.
    static std::size_t StateCalls()
    {
        return Journal().count("set_render_state") + Journal().count("set_texture_stage_state") +
               Journal().count("set_sampler_state") + Journal().count("set_texture");
    }
    std::size_t LogCount(const std::string& channel, const std::string& line) const
    {
        std::size_t n = 0;
        for (const auto& [c, l] : logLines)
            n += c == channel && l == line ? 1 : 0;
        return n;
    }

    // An image of w x h pixels of one colour.
    static std::unique_ptr<Kiln::MemoryImage> MakeImage(int width, int height, std::uint32_t color)
    {
        auto image = std::make_unique<Kiln::MemoryImage>();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, color);
        image->SetBits(pixels.data(), width, height);
        return image;
    }

    static Kiln::TextureData* Data(Kiln::MemoryImage& image)
    {
        return static_cast<Kiln::TextureData*>(image.GetTextureData());
    }

    d3d9::rect presentation{0, 0, 800, 600};
    // What the interfaces the application makes are started with.
    Kiln::D3DInterfaceSettings settings;
    // What the interfaces the application makes draw the screen with.
    Kiln::ScreenImageMaker screenMaker = [this](Kiln::D3DInterfaceImpl&) {
        auto made = std::make_unique<FakeScreen>();
        made->presentation = presentation;
        screen = made.get();
        return made;
    };
    FakeScreen* screen = nullptr;
    std::unique_ptr<apptest::TestApp> app;
    Kiln::D3DInterfaceImpl* d3d = nullptr;
    platform::hwnd window = nullptr;
    bool started = false;
    std::vector<std::pair<std::string, std::string>> logLines;
    std::vector<std::pair<std::string, std::string>> registryWrites;

private:
    Kiln::D3DReportHooks savedHooks_;
};

} // namespace d3di_test
