// The 3-D interface on the software Direct3D device, headless:
// - what a video image costs: a 1280 x 720 memory image whose pixels change
//   every frame, uploaded into its textures (refilled in place, converted to
//   the texture format);
// - a game frame at 1280 x 720 (an opaque full-screen background and 300
//   alpha-blended 64 x 64 sprites, then the end of the frame and present),
//   the background alone and the cost of one small draw, each against
//   pixman compositing the same pictures in the same run (and the background
//   against a plain copy of the frame's pixels).

#include <benchmark/benchmark.h>

#include <pixman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/app/AppParts.h"
#include "framework/d3d/D3d.h"
#include "framework/d3d/Device.h"
#include "framework/d3d/DeviceMode.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"
#include "framework/d3d_interface/ScreenImage.h"
#include "framework/d3d_interface/TextureData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "peer_support.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/pipeline.h"
#include "platform/win/win_window.h"

namespace {

namespace d3d9 = platform::d3d9;

constexpr int kWidth = 1280, kHeight = 720;

// The wrapper started on the stand-in with a windowed device.
struct Stage {
    explicit Stage(bool powerOfTwo)
    {
        d3d9::machine m = d3d9::machine::standard();
        if (powerOfTwo)
            for (auto& adapter : m.adapters)
                adapter.hal.device_caps.texture_caps |= d3d9::ptexturecaps_pow2;
        d3d9::configure(m);
        talvo::g::d3d::init();
        talvo::g::d3d::DeviceModeRequest request;
        request.m_window = reinterpret_cast<d3d9::window_handle>(std::uintptr_t{0x1000});
        request.m_full_screen = 0;
        request.m_depth_class = 0;
        request.m_format_class = 3;
        request.m_width = kWidth;
        request.m_height = kHeight;
        talvo::g::d3d::DeviceMode mode;
        mode.create(request);
        mode.m_adapter = 0;
        mode.m_multithreaded = 1;
        device = std::make_unique<talvo::g::d3d::Device>();
        device->create(mode);
        d3d9::caps caps;
        device->d3d_device()->get_device_caps(&caps);
        Kiln::SetTextureLimitsFromCaps(caps);
    }
    ~Stage()
    {
        device.reset();
        talvo::g::d3d::exit();
        d3d9::reset_environment();
    }

    std::unique_ptr<talvo::g::d3d::Device> device;
};

// One frame of video: some pixels change, the textures are refilled.
void UploadChangingImage(benchmark::State& state, bool powerOfTwo, std::uint32_t alpha)
{
    Stage stage(powerOfTwo);
    Kiln::MemoryImage image(nullptr);
    std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = alpha << 24 | static_cast<std::uint32_t>(i * 2654435761u) >> 8;
    image.SetBits(pixels.data(), kWidth, kHeight);
    Kiln::TextureData data(stage.device.get());
    data.create_direct3d_textures(&image, *stage.device);
    if (data.GetFormat() == Kiln::kTextureFormatNone) {
        state.SkipWithError("no textures");
        return;
    }

    std::uint32_t frame = 0;
    for (auto _ : state) {
        std::uint32_t* bits = image.GetBits();
        bits[(frame * 7919u) % pixels.size()] ^= 0x00010101u;
        ++frame;
        image.MarkBitsChanged();
        data.create_direct3d_textures(&image, *stage.device);
        benchmark::DoNotOptimize(data.GetChangeCount());
    }
    state.counters["pieces"] = static_cast<double>(data.GetPieces().size());
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
}

// Opaque video: R5G6B5 conversion, one texture.
void BM_UploadVideoFrameOpaque(benchmark::State& state) { UploadChangingImage(state, false, 0xFF); }
// Video with alpha: A8R8G8B8 row copies, one texture.
void BM_UploadVideoFrameAlpha(benchmark::State& state) { UploadChangingImage(state, false, 0x80); }
// Opaque video on a device that needs powers of two: cut into pieces.
void BM_UploadVideoFrameOpaquePieces(benchmark::State& state) { UploadChangingImage(state, true, 0xFF); }

BENCHMARK(BM_UploadVideoFrameOpaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadVideoFrameAlpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadVideoFrameOpaquePieces)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// A game frame through the 3-D interface

constexpr int kSprites = 300;
constexpr int kSpriteSize = 64;
constexpr int kSpriteKinds = 8;
constexpr int kSmallDraws = 2000;
constexpr int kSmallSize = 4;

// Well-mixed bits for picture contents and positions.
std::uint32_t Mix(std::uint32_t i)
{
    std::uint32_t x = i * 2654435761u + 0x9E3779B9u;
    x ^= x >> 15;
    x *= 0x85EBCA6Bu;
    return x ^ (x >> 13);
}

// An opaque painted background.
std::vector<std::uint32_t> Background()
{
    std::vector<std::uint32_t> p(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t noise = Mix(std::uint32_t(y * kWidth + x)) & 0x0F;
            const std::uint32_t r = std::uint32_t(x * 255 / kWidth) ^ noise;
            const std::uint32_t g = std::uint32_t(y * 255 / kHeight) ^ noise;
            const std::uint32_t b = std::uint32_t((x + y) & 0xFF);
            p[std::size_t(y) * kWidth + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return p;
}

// A sprite in straight alpha: an opaque disc with a soft rim on a clear
// square, coloured by its kind.
std::vector<std::uint32_t> Sprite(int size, int kind)
{
    std::vector<std::uint32_t> p(std::size_t(size) * size);
    const float c = (size - 1) / 2.0f, radius = size / 2.0f - 1.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - c, dy = y - c;
            const float d = radius - std::sqrt(dx * dx + dy * dy);
            const std::uint32_t a = d >= 4 ? 255u : d <= 0 ? 0u : std::uint32_t(d * 255 / 4);
            const std::uint32_t rgb = (Mix(std::uint32_t(kind)) | 0x404040u) & 0xFFFFFFu;
            p[std::size_t(y) * size + x] = a << 24 | (a ? rgb ^ std::uint32_t(x * 3) : 0u);
        }
    return p;
}

std::vector<std::uint32_t> Premultiplied(const std::vector<std::uint32_t>& p)
{
    std::vector<std::uint32_t> out(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        const std::uint32_t a = p[i] >> 24;
        std::uint32_t v = a << 24;
        for (int k = 0; k < 24; k += 8)
            v |= (((p[i] >> k) & 0xFF) * a + 127) / 255 << k;
        out[i] = v;
    }
    return out;
}

struct Placement {
    int x, y, kind;
};

std::vector<Placement> Placements(int count, int size, int kinds)
{
    std::vector<Placement> out;
    for (int i = 0; i < count; ++i)
        out.push_back({int(Mix(std::uint32_t(3 * i)) % std::uint32_t(kWidth - size)),
                       int(Mix(std::uint32_t(3 * i + 1)) % std::uint32_t(kHeight - size)), i % kinds});
    return out;
}

// The application with its real 3-D interface started headless in a window
// of the frame's size, drawing straight into the back buffer.
class FrameStage {
public:
    FrameStage()
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        mFolder = std::filesystem::temp_directory_path() / ("d3di_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "run");
        ::setenv("XDG_DATA_HOME", (mFolder / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (mFolder / "run").c_str(), 1);
        platform::reset_window_system();
        platform::set_display_override(1920, 1080, {0, 0, 1920, 1040});
        d3d9::reset_environment();
        Kiln::GetAppParts().makeD3DInterface = [](Kiln::KilnAppBase& app) -> std::unique_ptr<Kiln::D3DInterface> {
            return std::make_unique<Kiln::D3DInterfaceImpl>(app);
        };
        Kiln::InstallD3DImages();
        mApp = std::make_unique<Kiln::KilnAppBase>();
        mApp->mWidth = kWidth;
        mApp->mHeight = kHeight;
        d3d = static_cast<Kiln::D3DInterfaceImpl*>(mApp->mD3DInterface.get());
        platform::register_class("BenchWindow", 0, &platform::def_window_proc);
        mWindow = platform::create_window(0, "BenchWindow", u"bench", platform::WS_POPUP, 0, 0, kWidth, kHeight);
        started = d3d->Init(mWindow, true);
    }
    ~FrameStage()
    {
        mApp.reset();
        if (mWindow)
            platform::destroy_window(mWindow);
        talvo::g::d3d::exit();
        d3d9::reset_environment();
        platform::reset_window_system();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    // Draws through a Graphics on the screen.
    template <class Fn>
    void Draw(Fn&& fn)
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        fn(g);
    }
    // Ends the frame and presents, as the main loop does after drawing.
    void EndFrame()
    {
        mApp->mDrawAttempts = 1;
        d3d->Flush();
    }
    // Ends the frame and writes out the clear that follows present, which
    // the device otherwise writes as the next frame starts to draw.
    void EndFrameAndClear()
    {
        EndFrame();
        d3d9::surface* back = nullptr;
        if (d3d->GetDevice().d3d_device()->get_back_buffer(0, 0, d3d9::back_buffer_mono, &back) == d3d9::ok) {
            back->settle_fill();
            back->release();
        }
    }
    void UseBaselineKernels(bool on)
    {
        auto* pipe = dynamic_cast<d3d9::pipeline*>(d3d->GetDevice().d3d_device()->default_rasterizer());
        if (pipe)
            pipe->use_baseline_kernels(on);
    }
    const char* KernelSet()
    {
        auto* pipe = dynamic_cast<d3d9::pipeline*>(d3d->GetDevice().d3d_device()->default_rasterizer());
        return pipe ? pipe->kernel_set() : "none";
    }

    Kiln::D3DInterfaceImpl* d3d = nullptr;
    bool started = false;

private:
    std::filesystem::path mFolder;
    std::unique_ptr<Kiln::KilnAppBase> mApp;
    platform::hwnd mWindow = nullptr;
};

std::unique_ptr<Kiln::MemoryImage> MakeImage(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    auto image = std::make_unique<Kiln::MemoryImage>();
    image->SetBits(pixels.data(), width, height);
    return image;
}

// The pictures of a frame, ours and pixman's.
struct FramePictures {
    FramePictures()
        : backgroundPixels(Background()), placements(Placements(kSprites, kSpriteSize, kSpriteKinds)),
          smallPlacements(Placements(kSmallDraws, kSmallSize, kSpriteKinds)), frame(std::size_t(kWidth) * kHeight),
          copy(std::size_t(kWidth) * kHeight)
    {
        background = MakeImage(backgroundPixels, kWidth, kHeight);
        pixBackground = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, backgroundPixels.data(), kWidth * 4);
        pixFrame = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, frame.data(), kWidth * 4);
        for (int k = 0; k < kSpriteKinds; ++k) {
            const std::vector<std::uint32_t> s = Sprite(kSpriteSize, k);
            sprites.push_back(MakeImage(s, kSpriteSize, kSpriteSize));
            spritePixels.push_back(Premultiplied(s));
            pixSprites.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteSize, kSpriteSize,
                                                          spritePixels.back().data(), kSpriteSize * 4));
            const std::vector<std::uint32_t> t = Sprite(kSmallSize, k);
            small.push_back(MakeImage(t, kSmallSize, kSmallSize));
            smallPixels.push_back(Premultiplied(t));
            pixSmall.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kSmallSize, kSmallSize, smallPixels.back().data(),
                                                        kSmallSize * 4));
        }
    }
    ~FramePictures()
    {
        for (auto* i : pixSprites)
            pixman_image_unref(i);
        for (auto* i : pixSmall)
            pixman_image_unref(i);
        pixman_image_unref(pixBackground);
        pixman_image_unref(pixFrame);
    }

    void OursBackground(Kiln::ImageGraphics& g) { g.DrawImage(background.get(), 0, 0); }
    void OursSprites(Kiln::ImageGraphics& g)
    {
        for (const Placement& p : placements)
            g.DrawImage(sprites[std::size_t(p.kind)].get(), p.x, p.y);
    }
    void OursSmall(Kiln::ImageGraphics& g)
    {
        for (const Placement& p : smallPlacements)
            g.DrawImage(small[std::size_t(p.kind)].get(), p.x, p.y);
    }
    void PixmanBackground()
    {
        pixman_image_composite32(PIXMAN_OP_SRC, pixBackground, nullptr, pixFrame, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }
    void PixmanSprites()
    {
        for (const Placement& p : placements)
            pixman_image_composite32(PIXMAN_OP_OVER, pixSprites[std::size_t(p.kind)], nullptr, pixFrame, 0, 0, 0, 0, p.x,
                                     p.y, kSpriteSize, kSpriteSize);
    }
    void PixmanSmall()
    {
        for (const Placement& p : smallPlacements)
            pixman_image_composite32(PIXMAN_OP_OVER, pixSmall[std::size_t(p.kind)], nullptr, pixFrame, 0, 0, 0, 0, p.x, p.y,
                                     kSmallSize, kSmallSize);
    }

    std::vector<std::uint32_t> backgroundPixels;
    std::vector<Placement> placements, smallPlacements;
    std::vector<std::uint32_t> frame, copy;
    std::unique_ptr<Kiln::MemoryImage> background;
    std::vector<std::unique_ptr<Kiln::MemoryImage>> sprites, small;
    std::vector<std::vector<std::uint32_t>> spritePixels, smallPixels;
    pixman_image_t* pixBackground = nullptr;
    pixman_image_t* pixFrame = nullptr;
    std::vector<pixman_image_t*> pixSprites, pixSmall;
};

void RunFrame(benchmark::State& state, bool baseline)
{
    FrameStage stage;
    if (!stage.started) {
        state.SkipWithError("no device");
        return;
    }
    stage.UseBaselineKernels(baseline);
    FramePictures pictures;
    // A first frame makes the textures.
    stage.Draw([&](Kiln::ImageGraphics& g) {
        pictures.OursBackground(g);
        pictures.OursSprites(g);
    });
    stage.EndFrame();
    bench::run_against_peer(state, {[&] {
                                        stage.Draw([&](Kiln::ImageGraphics& g) {
                                            pictures.OursBackground(g);
                                            pictures.OursSprites(g);
                                        });
                                        stage.EndFrame();
                                    },
                                    [&] {
                                        pictures.PixmanBackground();
                                        pictures.PixmanSprites();
                                    },
                                    {}});
    state.SetLabel(stage.KernelSet());
}

void BM_Frame1280x720(benchmark::State& state) { RunFrame(state, false); }
void BM_Frame1280x720Baseline(benchmark::State& state) { RunFrame(state, true); }

// The frame with the baseline x86-64 kernels against the same frame with
// the AVX2 ones, one after the other in each iteration.
void BM_Frame1280x720BaselineVsAvx2(benchmark::State& state)
{
    FrameStage stage;
    if (!stage.started) {
        state.SkipWithError("no device");
        return;
    }
    stage.UseBaselineKernels(false);
    if (std::string(stage.KernelSet()) != "avx2") {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    FramePictures pictures;
    const auto frame = [&](bool baseline) {
        stage.UseBaselineKernels(baseline);
        stage.Draw([&](Kiln::ImageGraphics& g) {
            pictures.OursBackground(g);
            pictures.OursSprites(g);
        });
        stage.EndFrame();
    };
    frame(false);
    frame(true);
    bench::run_against_peer(state, {[&] { frame(true); }, [&] { frame(false); }, {}});
    state.SetLabel("baseline vs avx2");
}

// The background drawn alone (the end of the frame is not counted), against
// pixman and against a plain copy of the frame's pixels.
void RunBackground(benchmark::State& state, bool againstCopy)
{
    FrameStage stage;
    if (!stage.started) {
        state.SkipWithError("no device");
        return;
    }
    FramePictures pictures;
    stage.Draw([&](Kiln::ImageGraphics& g) { pictures.OursBackground(g); });
    stage.EndFrame();
    const auto copy = [&] { std::memcpy(pictures.copy.data(), pictures.backgroundPixels.data(), pictures.copy.size() * 4); };
    const auto pix = [&] { pictures.PixmanBackground(); };
    bench::run_against_peer(state, {[&] { stage.Draw([&](Kiln::ImageGraphics& g) { pictures.OursBackground(g); }); },
                                    againstCopy ? std::function<void()>(copy) : std::function<void()>(pix),
                                    [&] { stage.EndFrame(); }});
    state.SetLabel(againstCopy ? "vs memcpy" : "vs pixman");
}

void BM_Background1280x720(benchmark::State& state) { RunBackground(state, false); }
void BM_Background1280x720VsCopy(benchmark::State& state) { RunBackground(state, true); }

// 2,000 draws of 4 x 4 sprites: the cost of one draw call (the end of the
// frame, its clear included, is not counted).
void BM_SmallDraws(benchmark::State& state)
{
    FrameStage stage;
    if (!stage.started) {
        state.SkipWithError("no device");
        return;
    }
    FramePictures pictures;
    stage.Draw([&](Kiln::ImageGraphics& g) { pictures.OursSmall(g); });
    // (The clear is written here, not by the first timed draw.)
    stage.EndFrameAndClear();
    bench::run_against_peer(state, {[&] { stage.Draw([&](Kiln::ImageGraphics& g) { pictures.OursSmall(g); }); },
                                    [&] { pictures.PixmanSmall(); }, [&] { stage.EndFrameAndClear(); }});
    state.counters["draws"] = kSmallDraws;
    state.SetItemsProcessed(state.iterations() * kSmallDraws);
}

// The same draws, both frames cleared between iterations: the clear of ours
// evicts its frame's rows from the nearer caches, so pixman's frame is
// cleared as well (after ours) and neither side draws into rows the other
// left warm.
void BM_SmallDrawsBothCleared(benchmark::State& state)
{
    FrameStage stage;
    if (!stage.started) {
        state.SkipWithError("no device");
        return;
    }
    FramePictures pictures;
    stage.Draw([&](Kiln::ImageGraphics& g) { pictures.OursSmall(g); });
    // (The clear is written here, not by the first timed draw.)
    stage.EndFrameAndClear();
    bench::run_against_peer(state, {[&] { stage.Draw([&](Kiln::ImageGraphics& g) { pictures.OursSmall(g); }); },
                                    [&] { pictures.PixmanSmall(); },
                                    [&] {
                                        stage.EndFrameAndClear();
                                        std::memset(pictures.frame.data(), 0, pictures.frame.size() * 4);
                                    }});
    state.counters["draws"] = kSmallDraws;
    state.SetItemsProcessed(state.iterations() * kSmallDraws);
}

BENCHMARK(BM_Frame1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame1280x720Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame1280x720BaselineVsAvx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Background1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Background1280x720VsCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallDraws)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallDrawsBothCleared)->Unit(benchmark::kMicrosecond);

} // namespace
