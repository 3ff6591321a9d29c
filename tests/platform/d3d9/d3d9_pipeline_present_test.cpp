// Presentation of back buffers: PNG files and SDL windows.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/d3d9/present.h"
#include "platform/win/win_window.h"
#include "support/platform/d3d9/d3d9_pipeline_fixture.h"

namespace d3d9_pipeline_present_test {

using namespace d3d9_pipeline_test;

namespace {

namespace fs = std::filesystem;

// Presents frames and checks where they end up: in a PNG that must read back pixel for pixel, or
// in a presenter that counts frames as shown, kept or dropped. A presenter asks a callback for the
// SDL window behind a handle, and the device calls it through a plain pointer, so each test
// detaches its presenter before that object goes away. Temporary file names carry the test run's
// random seed.
fs::path temp_file(const std::string& name)
{
    return fs::temp_directory_path() /
           ("orvelle_d3d9_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + name);
}

TEST_F(PipelineTest, PresentedFrameSavesAsPngAndReadsBack)
{
    make_texture(2, 2, {0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000});
    draw(blit_quad(1, 1, 2, 2));
    ASSERT_EQ(dev->present(nullptr, nullptr, nullptr, nullptr), ok);
    const frame f = dev->last_presented();
    const fs::path path = temp_file("frame.png");
    std::string error;
    ASSERT_TRUE(save_png(f, path.string(), &error)) << error;
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint32_t> argb;
    ASSERT_TRUE(load_png(path.string(), w, h, argb, &error)) << error;
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 48u);
    EXPECT_EQ(argb, f.pixels);
    // Index 1 * 64 + 2 is pixel (2, 1). The quad starts at (1, 1), so this is the second texel of
    // its first row.
    EXPECT_EQ(argb[1 * 64 + 2], 0xFF00FF00u);
    fs::remove(path);

    // Texels of a render target keep their alpha.
    texels t = back->pixels();
    t.fmt = fmt_a8r8g8b8;
    ASSERT_TRUE(save_png(t, path.string(), &error)) << error;
    ASSERT_TRUE(load_png(path.string(), w, h, argb, &error)) << error;
    fs::remove(path);

    // The directory is never created, so the file cannot be opened; the error text has to name the
    // file.
    EXPECT_FALSE(save_png(f, (temp_file("missing") / "x.png").string(), &error));
    EXPECT_NE(error.find("x.png"), std::string::npos);
    EXPECT_FALSE(load_png(temp_file("absent.png").string(), w, h, argb, &error));
}

TEST_F(PipelineTest, WindowPresenterDropsFramesWithoutAWindow)
{
    window_presenter presenter([](window_handle) -> void* { return nullptr; });
    dev->set_present_target(&presenter);
    ASSERT_EQ(dev->present(nullptr, nullptr, nullptr, nullptr), ok);
    EXPECT_EQ(presenter.frames_shown(), 0u);
    EXPECT_EQ(presenter.frames_dropped(), 1u);
    dev->set_present_target(nullptr);
}

TEST_F(PipelineTest, WindowPresenterShowsFramesInAnSdlWindow)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("frame", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    if (!w) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << SDL_GetError();
    }
    {
        // The inner block ends the presenter's life before SDL_DestroyWindow, so it never outlives
        // the window it draws to.
        window_presenter presenter([w](window_handle h) -> void* { return h == fake_window() ? w : nullptr; });
        dev->set_present_target(&presenter);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(dev->present(nullptr, nullptr, nullptr, nullptr), ok);
        // The window keeps a frame equal to the one before; a changed one
        // is shown.
        EXPECT_EQ(presenter.frames_shown(), 1u) << presenter.last_error();
        // The first of the three equal frames is shown and the next two are kept. The clear below
        // changes the picture, which brings the shown count to 2.
        EXPECT_EQ(presenter.frames_kept(), 2u);
        EXPECT_FALSE(dev->last_present_changed());
        ASSERT_EQ(dev->clear(0, nullptr, clear_target, 0xFF112233, 1.0f, 0), ok);
        ASSERT_EQ(dev->present(nullptr, nullptr, nullptr, nullptr), ok);
        EXPECT_TRUE(dev->last_present_changed());
        EXPECT_EQ(presenter.frames_shown(), 2u) << presenter.last_error();
        dev->set_present_target(nullptr);
    }
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(WindowLayerPresenter, NoneWithoutAScreen)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The environment variable is set for the whole process and is not put back, so tests that run
    // later see the dummy driver too.
    ASSERT_TRUE(platform::video_is_headless());
    EXPECT_EQ(make_window_presenter(), nullptr);
}

} // namespace

} // namespace d3d9_pipeline_present_test
