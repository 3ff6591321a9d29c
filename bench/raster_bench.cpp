// Raster copy and fill on 1024 x 768 images, each against pixman doing the
// same operation in the same run. Every benchmark reports "pixman_ns" (pixman's
// time per operation, measured beside ours) and "vs_pixman" (our time divided
// by pixman's: below 1 is faster).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

#include "tv/g/Image.h"

using namespace talvo::g;

namespace {

constexpr int width = 1024;
constexpr int height = 768;

std::uint32_t scramble(std::uint32_t i) {
  std::uint32_t x = i * 2654435761u + 0x9E3779B9u;
  x ^= x >> 15;
  x *= 0x85EBCA6Bu;
  return x ^ (x >> 13);
}

void scribble(ImageRow& image) {
  std::uint8_t* p = image.block();
  for (std::int32_t i = 0; i < image.pitch() * image.height(); ++i) p[i] = std::uint8_t(scramble(i));
}

struct PixmanImage {
  explicit PixmanImage(pixman_format_code_t format, ImageRow& image)
      : handle(pixman_image_create_bits(format, image.width(), image.height(),
                                        reinterpret_cast<std::uint32_t*>(image.block()), image.pitch())) {
    if (!handle) throw std::runtime_error("pixman image");
  }
  ~PixmanImage() { pixman_image_unref(handle); }
  pixman_image_t* handle;
};

// Runs ours under the benchmark's clock and pixman beside it, paused.
void run_against_pixman(benchmark::State& state, const std::function<void()>& ours,
                        const std::function<void()>& theirs) {
  using clock = std::chrono::steady_clock;
  clock::duration ours_total{}, theirs_total{};
  for (auto _ : state) {
    const auto t0 = clock::now();
    ours();
    benchmark::ClobberMemory();
    const auto t1 = clock::now();
    ours_total += t1 - t0;
    state.PauseTiming();
    const auto t2 = clock::now();
    theirs();
    benchmark::ClobberMemory();
    theirs_total += clock::now() - t2;
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["pixman_ns"] = std::chrono::duration<double, std::nano>(theirs_total).count() / n;
  state.counters["vs_pixman"] = double(ours_total.count()) / double(theirs_total.count());
  state.SetItemsProcessed(std::int64_t(state.iterations()) * width * height);
}

void BM_CopyRgb565ToRgbx8888(benchmark::State& state) {
  ImageRow source, ours, theirs;
  source.reset(width, height, PelFmt(fmt_rgb565));
  ours.reset(width, height, PelFmt(fmt_rgbx8888));
  theirs.reset(width, height, PelFmt(fmt_rgbx8888));
  scribble(source);
  PixmanImage src(PIXMAN_r5g6b5, source), dst(PIXMAN_x8r8g8b8, theirs);
  run_against_pixman(
      state, [&] { ours.copy_from(0, 0, source); },
      [&] { pixman_image_composite32(PIXMAN_OP_SRC, src.handle, nullptr, dst.handle, 0, 0, 0, 0, 0, 0, width, height); });
  // Same colours within one step: pixman widens by bit replication, we round
  // (5-bit 3 gives 24 there, 25 here).
  for (std::int32_t i = 0; i < width * height; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int a = ours.block()[4 * i + c], b = theirs.block()[4 * i + c];
      if (a - b > 1 || b - a > 1) {
        state.SkipWithError("results differ from pixman's");
        return;
      }
    }
  }
}
BENCHMARK(BM_CopyRgb565ToRgbx8888)->Unit(benchmark::kMicrosecond);

void BM_CopyPaletteToRgbx8888(benchmark::State& state) {
  Palette palette(fmt_rgbx8888, 256);
  auto indexed = std::make_unique<pixman_indexed_t>();
  std::memset(indexed.get(), 0, sizeof(pixman_indexed_t));
  indexed->color = 1;
  for (std::uint32_t i = 0; i < 256; ++i) {
    const std::uint32_t c = scramble(i) & 0xFFFFFF;
    palette.set_entry(i, c);
    indexed->rgba[i] = 0xFF000000u | c;
  }
  ImageRow source, ours, theirs;
  source.reset(width, height, PelFmt(fmt_index8, &palette));
  ours.reset(width, height, PelFmt(fmt_rgbx8888));
  theirs.reset(width, height, PelFmt(fmt_rgbx8888));
  scribble(source);
  PixmanImage src(PIXMAN_c8, source), dst(PIXMAN_x8r8g8b8, theirs);
  pixman_image_set_indexed(src.handle, indexed.get());
  run_against_pixman(
      state, [&] { ours.copy_from(0, 0, source); },
      [&] { pixman_image_composite32(PIXMAN_OP_SRC, src.handle, nullptr, dst.handle, 0, 0, 0, 0, 0, 0, width, height); });
  if (std::memcmp(ours.block(), theirs.block(), std::size_t(ours.pitch()) * height) != 0) {
    // The x byte may differ (pixman writes its alpha); compare colours only.
    for (std::int32_t i = 0; i < width * height; ++i) {
      if ((ours.block()[4 * i] != theirs.block()[4 * i]) || (ours.block()[4 * i + 1] != theirs.block()[4 * i + 1]) ||
          (ours.block()[4 * i + 2] != theirs.block()[4 * i + 2])) {
        state.SkipWithError("results differ from pixman's");
        break;
      }
    }
  }
}
BENCHMARK(BM_CopyPaletteToRgbx8888)->Unit(benchmark::kMicrosecond);

void fill_against_pixman(benchmark::State& state, std::int32_t format, int bpp, std::uint32_t colour) {
  ImageRow ours, theirs;
  ours.reset(width, height, PelFmt(format));
  theirs.reset(width, height, PelFmt(format));
  run_against_pixman(
      state, [&] { ours.fill(colour); },
      [&] {
        pixman_fill(reinterpret_cast<std::uint32_t*>(theirs.block()), theirs.pitch() / 4, bpp, 0, 0, width, height,
                    colour);
      });
  if (std::memcmp(ours.block(), theirs.block(), std::size_t(ours.pitch()) * height) != 0) {
    state.SkipWithError("results differ from pixman's");
  }
}

void BM_FillRgbx8888(benchmark::State& state) { fill_against_pixman(state, fmt_rgbx8888, 32, 0x00336699u); }
BENCHMARK(BM_FillRgbx8888)->Unit(benchmark::kMicrosecond);

void BM_FillRgb565(benchmark::State& state) { fill_against_pixman(state, fmt_rgb565, 16, 0x3366u); }
BENCHMARK(BM_FillRgb565)->Unit(benchmark::kMicrosecond);

}  // namespace
