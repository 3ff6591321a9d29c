// What a video image costs: a 1280 x 720 memory image whose pixels change
// every frame, uploaded into its textures (refilled in place, converted to
// the texture format) on the Direct3D stand-in.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "d3d/interface/TextureData.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/d3d9/d3d9.h"
#include "tv/g/d3d/D3d.h"
#include "tv/g/d3d/Device.h"
#include "tv/g/d3d/DeviceMode.h"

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

} // namespace
