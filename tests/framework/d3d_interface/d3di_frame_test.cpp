// Start-up of the 3-D interface, frames, the present with its bar clears,
// device loss and the report outlets.

#include <thread>

#include "framework/d3d_interface/CursorDrawer.h"
#include "support/framework/d3d_interface/d3di_fixture.h"

namespace d3di_frame_test {

using namespace d3di_test;

namespace {

using Kiln::GetTextureLimits;

class D3DInterfaceStart : public D3diTest {};
class D3DInterfaceFrame : public D3diTest {};
class D3DInterfaceLoss : public D3diTest {};

TEST_F(D3DInterfaceStart, StartsTheDeviceForTheWindowAndTakesTheDeviceLimits)
{
    Kiln::D3DInterfaceImpl& i = Start(1024, 768, 800, 600);
    ASSERT_TRUE(started);
    EXPECT_TRUE(i.HasDevice());
    EXPECT_EQ(i.GetClientWidth(), 1024);
    EXPECT_EQ(i.GetClientHeight(), 768);
    EXPECT_EQ(i.GetLogicalWidth(), 800);
    EXPECT_EQ(i.GetLogicalHeight(), 600);
    EXPECT_EQ(i.GetRefreshRate(), 60);
    EXPECT_EQ(i.GetMillisecondsPerRefresh(), 16);
    EXPECT_EQ(i.GetViewport().width, 1024u);
    EXPECT_EQ(i.GetViewport().height, 768u);
    EXPECT_EQ(Direct3DDevice().behavior_flags() & d3d9::create_multithreaded, d3d9::create_multithreaded);
    EXPECT_EQ(Direct3DDevice().parameters().back_buffer_width, 1024u);

    // The standard device takes 4096 texels and no aspect limit.
    const Kiln::TextureLimits& limits = GetTextureLimits();
    EXPECT_EQ(limits.minWidth, 2);
    EXPECT_EQ(limits.maxWidth, 2048);
    EXPECT_EQ(limits.maxHeight, 2048);
    EXPECT_EQ(limits.maxAspectRatio, 65536);
    EXPECT_FALSE(limits.powerOfTwoRequired);
    EXPECT_EQ(limits.supportedFormats, 7);

    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(i.GetScreenImage(), screen);
    EXPECT_EQ(screen->creates, 1);
    EXPECT_EQ(screen->GetWidth(), 800);
    EXPECT_EQ(i.GetPresentationRect(), Kiln::IntRect(0, 0, 800, 600));
}

TEST(TextureLimits, FollowTheCaps)
{
    struct Case {
        std::uint32_t maxWidth, ratio, textureCaps;
        int minimum, maximum, expectedRatio;
        bool powerOfTwo;
    };
    const Case cases[] = {
        {0, 0, 0, 64, 64, 1, false},
        {4096, 0, 0, 2, 2048, 65536, false},
        {1024, 4, d3d9::ptexturecaps_pow2, 2, 1024, 4, true},
        {2048, 8, d3d9::ptexturecaps_nonpow2_conditional, 2, 2048, 8, true},
    };
    for (const Case& c : cases) {
        d3d9::caps caps;
        caps.max_texture_width = caps.max_texture_height = c.maxWidth;
        caps.max_texture_aspect_ratio = c.ratio;
        caps.texture_caps = c.textureCaps;
        Kiln::SetTextureLimitsFromCaps(caps);
        const Kiln::TextureLimits& limits = GetTextureLimits();
        EXPECT_EQ(limits.minWidth, c.minimum) << c.maxWidth;
        EXPECT_EQ(limits.maxWidth, c.maximum) << c.maxWidth;
        EXPECT_EQ(limits.maxHeight, c.maximum) << c.maxWidth;
        EXPECT_EQ(limits.maxAspectRatio, c.expectedRatio) << c.maxWidth;
        EXPECT_EQ(limits.powerOfTwoRequired, c.powerOfTwo) << c.maxWidth;
        EXPECT_EQ(limits.supportedFormats, 7);
    }
    GetTextureLimits() = Kiln::TextureLimits{};
}

TEST_F(D3DInterfaceStart, AStartTakesTheLimitsOfTheDevice)
{
    d3d9::configure(PowerOfTwoMachine(1024, 4));
    Start();
    ASSERT_TRUE(started);
    EXPECT_EQ(GetTextureLimits().maxWidth, 1024);
    EXPECT_EQ(GetTextureLimits().maxAspectRatio, 4);
    EXPECT_TRUE(GetTextureLimits().powerOfTwoRequired);
}

TEST_F(D3DInterfaceStart, APerfHudAdapterIsChosenWithTheReferenceDevice)
{
    d3d9::machine m = d3d9::machine::standard();
    m.adapters.push_back(d3d9::standard_adapter());
    d3d9::set_identifier_text(m.adapters[1].identifier.description, "NVIDIA PerfHUD");
    d3d9::configure(m);
    Kiln::D3DInterfaceImpl& i = Start();
    ASSERT_TRUE(started);
    EXPECT_EQ(Direct3DDevice().adapter(), 1u);
    EXPECT_EQ(Direct3DDevice().type(), d3d9::devtype_ref);
    EXPECT_EQ(i.GetDevice().kind(), talvo::g::d3d::kind_ref);
}

TEST_F(D3DInterfaceStart, FailsWithoutDirect3DOrADeviceOrAScreenImage)
{
    // The wrapper cannot start.
    d3d9::fail_next("create_direct3d", d3d9::e_fail);
    Start();
    EXPECT_FALSE(started);
    EXPECT_EQ(d3d->GetDirect3D(), nullptr);
    app.reset();
    platform::destroy_window(window);

    // The device cannot be made (both tries fail).
    d3d9::fail_next("create_device", d3d9::err_not_available, 2);
    Start();
    EXPECT_FALSE(started);
    EXPECT_FALSE(d3d->HasDevice());
    app.reset();
    platform::destroy_window(window);

    // Nobody makes the screen image.
    screenMaker = {};
    Start();
    EXPECT_FALSE(started);
    EXPECT_EQ(LogCount("", "The 3-D interface has no screen image to draw on"), 1u);
    window = nullptr;
}

TEST_F(D3DInterfaceStart, TheApplicationStartsOnItAndPresentsThroughIt)
{
    app = std::make_unique<apptest::TestApp>();
    app->mWidth = 800;
    app->mHeight = 600;
    auto* i = static_cast<Kiln::D3DInterfaceImpl*>(app->mD3DInterface.get());
    app->Init();
    ASSERT_TRUE(i->HasDevice());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(i->GetWindow(), app->mMainWindow.load());
    EXPECT_EQ(i->GetLogicalWidth(), 800);
    EXPECT_EQ(app->mRefreshRate, 60);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(app->mWidgetManager->screenImage, screen);

    Record();
    app->Redraw(nullptr);
    EXPECT_EQ(Journal().count("present"), 1u);
}

// A wide application shown through its narrow window draws at the window's
// size, one to one: the screen is not shrunk into the window, and a point of
// the window is the same point for the mouse.
TEST_F(D3DInterfaceStart, TheNarrowWindowIsDrawnAndClickedOneToOne)
{
    app = std::make_unique<apptest::TestApp>();
    app->mWidth = 1280;
    app->mHeight = 768;
    app->mNarrowWidth = 1024;
    app->mNarrowHeight = 768;
    app->mUseNarrowSize = true;
    presentation = {0, 0, 1024, 768};
    auto* i = static_cast<Kiln::D3DInterfaceImpl*>(app->mD3DInterface.get());
    app->Init();
    ASSERT_TRUE(i->HasDevice());
    EXPECT_EQ(app->GetWidth(), 1280);
    EXPECT_EQ(app->GetScreenOffset(), std::make_pair(128, 0));
    EXPECT_EQ(i->GetClientWidth(), 1024);
    EXPECT_EQ(i->GetLogicalWidth(), 1024);
    EXPECT_EQ(i->GetLogicalHeight(), 768);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetWidth(), 1024);
    for (const auto& [x, y] : {std::pair{0, 0}, {412, 300}, {1023, 767}}) {
        int mx = x, my = y;
        app->mWidgetManager->MapMouseCoords(mx, my);
        EXPECT_EQ(std::make_pair(mx, my), std::make_pair(x, y));
    }
}

TEST(D3DInterfaceHelpers, RectFromPointAndSize)
{
    EXPECT_EQ(Kiln::RectFromPointAndSize(10, 20, 30, 40), (platform::rect{10, 20, 40, 60}));
}

TEST_F(D3DInterfaceStart, CheckDXErrorReportsFailuresOnly)
{
    EXPECT_FALSE(Kiln::CheckDXError(d3d9::ok, "Lock Texture"));
    EXPECT_FALSE(Kiln::CheckDXError(d3d9::s_false, "Lock Texture"));
    EXPECT_TRUE(registryWrites.empty());
    EXPECT_TRUE(logLines.empty());

    EXPECT_TRUE(Kiln::CheckDXError(d3d9::err_invalid_call, "Lock Texture"));
    ASSERT_EQ(registryWrites.size(), 1u);
    EXPECT_EQ(registryWrites[0].first, "Test3D\\RuntimeError");
    EXPECT_EQ(registryWrites[0].second, "Lock Texture: D3DERR_INVALIDCALL");
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], std::make_pair(std::string("CheckDXError"), std::string("Lock Texture: D3DERR_INVALIDCALL")));
}

TEST_F(D3DInterfaceFrame, TheFirstDrawOpensTheSceneAndFlushClosesAndPresentsIt)
{
    Kiln::D3DInterfaceImpl& i = Start();
    ASSERT_TRUE(started);
    Kiln::ImageGraphics graphics(nullptr);
    Record();
    ASSERT_TRUE(i.PreDraw(&graphics));
    ASSERT_TRUE(i.PreDraw(&graphics));
    EXPECT_TRUE(i.IsFrameBegun());
    EXPECT_EQ(Journal().count("begin_scene"), 1u);
    EXPECT_EQ(i.GetSceneDepth(), 1);
    // The screen rectangle of the Graphics is the logical screen.
    EXPECT_EQ(graphics.GetViewport()[2], 800.0f);
    EXPECT_EQ(graphics.GetViewport()[3], 600.0f);

    app->mDrawAttempts = 1;
    EXPECT_TRUE(i.Flush());
    EXPECT_FALSE(i.IsFrameBegun());
    EXPECT_EQ(screen->presents, 1);
    EXPECT_EQ(Journal().count("end_scene"), 1u);
    EXPECT_EQ(Journal().count("present"), 1u);
    EXPECT_EQ(Direct3DDevice().present_count(), 1u);
    EXPECT_EQ(app->mDrawAttempts, 0);
    EXPECT_EQ(LogCount("", "Flush without drawing"), 0u);

    // A frame without drawing presents without a scene, and says so.
    EXPECT_TRUE(i.Flush());
    EXPECT_TRUE(i.Flush());
    EXPECT_EQ(screen->presents, 1);
    EXPECT_EQ(Journal().count("end_scene"), 1u);
    EXPECT_EQ(Journal().count("present"), 3u);
    EXPECT_EQ(LogCount("", "Flush without drawing"), 2u);
}

// A logical picture equal to the one before, after a present that showed no
// change, is in the back buffer already: it is not stretched there again,
// and the present shows it as unchanged. A picture drawn straight into the
// back buffer that fills the window is cleared with the whole target after
// each present (as is a target with no picture), so it is drawn again; one
// drawn off screen is copied over the whole target and needs no clear.
TEST_F(D3DInterfaceFrame, AnUnchangedLogicalFrameStaysInTheBackBuffer)
{
    struct Case {
        d3d9::rect presentation;
        bool offScreen;
        bool kept;
    };
    const Case cases[] = {
        {{100, 0, 700, 600}, false, true}, // borders beside the picture
        {{0, 0, 800, 600}, true, true},    // an off-screen picture fills the window
        {{0, 0, 800, 600}, false, false},  // the back buffer's own picture fills it
        {{0, 0, 0, 0}, true, false},       // no picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.presentation.right << (c.offScreen ? " off screen" : ""));
        app.reset(); // the device of the case before goes first
        presentation = c.presentation;
        Kiln::D3DInterfaceImpl& i = Start();
        ASSERT_TRUE(started);
        screen->offScreen = c.offScreen;
        Kiln::ImageGraphics graphics(nullptr);
        const auto frame = [&](bool same) {
            screen->same = same;
            ASSERT_TRUE(i.PreDraw(&graphics));
            app->mDrawAttempts = 1;
            EXPECT_TRUE(i.Flush());
        };
        frame(true); // the device's first present: a change
        frame(true); // shown as unchanged by comparing
        EXPECT_EQ(screen->presents, 2);
        EXPECT_FALSE(i.LastFrameChanged());
        frame(true);
        frame(true);
        EXPECT_EQ(screen->presents, c.kept ? 2 : 4);
        EXPECT_EQ(Direct3DDevice().present_count(), 4u);
        EXPECT_FALSE(i.LastFrameChanged());
        frame(false);
        EXPECT_EQ(screen->presents, c.kept ? 3 : 5);
    }
}

// With every frame drawn, a still picture is stretched and presented each
// time, without asking the screen image, and the device repeats nothing.
TEST_F(D3DInterfaceFrame, DrawingEveryFrameTakesNoShortcut)
{
    for (const bool every : {false, true}) {
        for (const bool offScreen : {false, true}) {
            SCOPED_TRACE(testing::Message() << (every ? "every frame" : "shortcuts") << (offScreen ? " off screen" : ""));
            app.reset();
            settings.drawEveryFrame = every;
            Kiln::D3DInterfaceImpl& i = Start();
            ASSERT_TRUE(started);
            screen->offScreen = offScreen;
            screen->same = true;
            Kiln::ImageGraphics graphics(nullptr);
            for (int f = 0; f < 12; ++f) {
                ASSERT_TRUE(i.PreDraw(&graphics));
                app->mDrawAttempts = 1;
                EXPECT_TRUE(i.Flush());
            }
            EXPECT_EQ(screen->presents, every || !offScreen ? 12 : 2);
            EXPECT_FALSE(i.LastFrameChanged());
            if (every) {
                EXPECT_EQ(Direct3DDevice().repeated_presents(), 0u);
            } else if (!offScreen) {
                EXPECT_GT(Direct3DDevice().repeated_presents(), 0u);
            }
        }
    }
}

TEST_F(D3DInterfaceFrame, NestedScenesReachTheDeviceOnce)
{
    Kiln::D3DInterfaceImpl& i = Start();
    Record();
    i.BeginScene();
    i.BeginScene();
    i.EndScene();
    EXPECT_EQ(Journal().count("end_scene"), 0u);
    i.EndScene();
    i.EndScene(); // unbalanced: ignored
    EXPECT_EQ(Journal().count("begin_scene"), 1u);
    EXPECT_EQ(Journal().count("end_scene"), 1u);
    EXPECT_EQ(i.GetSceneDepth(), 0);
}

// Pixels of the presented back buffer inside and outside the presentation
// rectangle after a frame whose back buffer was red.
TEST_F(D3DInterfaceFrame, BarsAroundThePresentationRectangleAreCleared)
{
    struct Case {
        d3d9::rect presentation;
        std::uint64_t rects;
    };
    const Case cases[] = {
        {{100, 0, 700, 600}, 2}, // full height, narrower: left and right
        {{0, 50, 800, 550}, 2},  // full width, lower: top and bottom
        {{10, 20, 790, 590}, 4}, // all four
    };
    for (const Case& c : cases) {
        presentation = c.presentation;
        Kiln::D3DInterfaceImpl& i = Start();
        ASSERT_TRUE(started);
        Direct3DDevice().clear(0, nullptr, d3d9::clear_target, 0xFFFF0000u, 1.0f, 0);
        Record();
        app->mDrawAttempts = 1;
        i.Flush();
        const auto clears = Journal().entries();
        std::vector<std::uint64_t> counts;
        for (const auto& e : clears)
            if (std::string(e.call) == "clear")
                counts.push_back(e.args[0]);
        ASSERT_EQ(counts.size(), 1u);
        EXPECT_EQ(counts[0], c.rects) << c.presentation.left << "," << c.presentation.top;

        // Present again to see what the clears left.
        i.GetDevice().present();
        const d3d9::frame f = Direct3DDevice().last_presented();
        const d3d9::rect& p = c.presentation;
        EXPECT_EQ(f.at(400, 300) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(f.at(p.left, p.top) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(f.at(p.right - 1, p.bottom - 1) & 0xFFFFFF, 0xFF0000u);
        if (p.left > 0) {
            EXPECT_EQ(f.at(p.left - 1, 300) & 0xFFFFFF, 0u);
        }
        if (p.right < 800) {
            EXPECT_EQ(f.at(p.right, 300) & 0xFFFFFF, 0u);
        }
        if (p.top > 0) {
            EXPECT_EQ(f.at(400, p.top - 1) & 0xFFFFFF, 0u);
        }
        if (p.bottom < 600) {
            EXPECT_EQ(f.at(400, p.bottom) & 0xFFFFFF, 0u);
        }
        app.reset();
        platform::destroy_window(window);
        window = nullptr;
    }
}

TEST_F(D3DInterfaceFrame, AnExactFitClearsWithoutRectangles)
{
    Kiln::D3DInterfaceImpl& i = Start();
    Record();
    app->mDrawAttempts = 1;
    i.Flush();
    EXPECT_EQ(Journal().count("clear", {0, d3d9::clear_target, 0}), 1u);
}

class CountingDrawer : public Kiln::BaseCursorDrawer {
public:
    void update(float seconds) override { updates.push_back(seconds); }
    void draw(Kiln::Graphics&, int x, int y) override { draws.emplace_back(x, y); }
    std::vector<float> updates;
    std::vector<std::pair<int, int>> draws;
};

TEST_F(D3DInterfaceFrame, RedrawDrawsTheCursorThenPresents)
{
    Kiln::D3DInterfaceImpl& i = Start();
    auto drawer = std::make_shared<CountingDrawer>();
    EXPECT_TRUE(i.SetCursorDrawer(drawer));
    EXPECT_FALSE(i.SetCursorDrawer(drawer));
    i.SetCursorPos(100, 120);
    Record();
    EXPECT_TRUE(i.Redraw());
    ASSERT_EQ(drawer->draws.size(), 1u);
    EXPECT_EQ(drawer->draws[0], std::make_pair(100, 120));
    ASSERT_EQ(drawer->updates.size(), 1u);
    EXPECT_GE(drawer->updates[0], 0.0f);
    EXPECT_EQ(Journal().count("present"), 1u);

    // The cursor thread moves the cursor without the lock.
    std::thread([&] { i.SetCursorPos(5, 6); }).join();
    i.Redraw();
    EXPECT_EQ(drawer->draws.back(), std::make_pair(5, 6));

    EXPECT_TRUE(i.SetCursorDrawer(nullptr));
    i.Redraw();
    EXPECT_EQ(drawer->draws.size(), 2u);
}

TEST_F(D3DInterfaceLoss, ALostDeviceDropsTexturesThatComeBackOnTheNextDraw)
{
    Kiln::D3DInterfaceImpl& i = Start();
    ASSERT_TRUE(started);
    auto image = MakeImage(100, 50, 0xFF336699u);
    ASSERT_TRUE(i.CreateImageTexture(image.get()));
    ASSERT_NE(image->GetTextureData(), nullptr);
    EXPECT_EQ(i.GetImageSet().size(), 1u);

    int cleanups = 0;
    FakeTargetImage target(nullptr);
    i.AddRTImage(&target, [&] { ++cleanups; });

    Record();
    Direct3DDevice().simulate_loss(1);
    i.Flush(); // lost: nothing can be reset yet
    EXPECT_NE(image->GetTextureData(), nullptr);
    i.Flush(); // resettable: video memory is released, the device reset
    EXPECT_EQ(Journal().count("reset"), 1u);
    EXPECT_FALSE(Direct3DDevice().is_lost());
    EXPECT_EQ(image->GetTextureData(), nullptr);
    EXPECT_TRUE(i.GetImageSet().empty());
    EXPECT_TRUE(i.GetRTImageSet().empty());
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(screen->releases, 1);

    // Drawing goes on: the texture is made again on demand.
    Journal().clear();
    ASSERT_TRUE(i.CreateImageTexture(image.get()));
    EXPECT_EQ(Journal().count("create_texture"), 1u);
    EXPECT_EQ(i.GetImageSet().size(), 1u);
}

TEST_F(D3DInterfaceLoss, FreeingAndDestroyingReleaseEveryTexture)
{
    Kiln::D3DInterfaceImpl& i = Start();
    auto image = MakeImage(64, 64, 0xFF000000u);
    ASSERT_TRUE(i.CreateImageTexture(image.get()));
    d3d9::texture* texture = Data(*image)->GetPieces().at(0).texture;
    texture->add_ref();
    i.FreeDevice();
    EXPECT_EQ(image->GetTextureData(), nullptr);
    EXPECT_EQ(texture->release(), 0u);
    image.reset();

    // Restarted; the interface goes before an image of no application.
    i.Init(window, true);
    Kiln::MemoryImage loose(nullptr);
    const std::vector<std::uint32_t> pixels(16, 0xFF00FF00u);
    loose.SetBits(pixels.data(), 4, 4);
    ASSERT_TRUE(i.CreateImageTexture(&loose));
    app->mD3DInterface.reset();
    EXPECT_EQ(loose.GetTextureData(), nullptr);
}

} // namespace

} // namespace d3di_frame_test
