#pragma once
// Helpers for benchmarks that run each operation of ours against pixman doing
// the same one in the same run. They report "pixman_ns" (pixman's time per
// operation, measured beside ours) and "vs_pixman" (our time divided by
// pixman's: below 1 is faster).

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace bench {

// A well-mixed 32-bit value for each index: test pixels without a pattern.
inline std::uint32_t scramble(std::uint32_t i)
{
    std::uint32_t x = i * 2654435761u + 0x9E3779B9u;
    x ^= x >> 15;
    x *= 0x85EBCA6Bu;
    return x ^ (x >> 13);
}

// Fills every byte of a raster image (rows and padding) with scrambled values.
template <class Image>
void scribble(Image& image)
{
    std::uint8_t* p = image.block();
    for (std::int32_t i = 0; i < image.pitch() * image.height(); ++i)
        p[i] = std::uint8_t(scramble(std::uint32_t(i)));
}

// Whether two 32-bit raster images agree within tolerance in every byte
// that mask selects.
template <class Image>
bool within_tolerance(const Image& a, const Image& b, int tolerance, std::uint32_t mask)
{
    const std::int32_t n = a.width() * a.height();
    for (std::int32_t i = 0; i < n; ++i) {
        for (int c = 0; c < 4; ++c) {
            if (!((mask >> (8 * c)) & 0xFF))
                continue;
            const int x = a.block()[4 * i + c], y = b.block()[4 * i + c];
            if (x - y > tolerance || y - x > tolerance)
                return false;
        }
    }
    return true;
}

// A pixman image over pixels that the caller keeps.
struct PixmanImage {
    PixmanImage(pixman_format_code_t format, int width, int height, void* bits, int pitch)
        : handle(pixman_image_create_bits(format, width, height, static_cast<std::uint32_t*>(bits), pitch))
    {
        if (!handle)
            throw std::runtime_error("pixman image");
    }
    // Over a raster image's pixels.
    template <class Image>
    PixmanImage(pixman_format_code_t format, Image& image)
        : PixmanImage(format, image.width(), image.height(), image.block(), image.pitch())
    {
    }
    ~PixmanImage() { pixman_image_unref(handle); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    pixman_image_t* handle;
};

// Runs ours under the benchmark's clock and pixman beside it, paused; pixels
// is the count one operation handles.
inline void run_against_pixman(benchmark::State& state, std::int64_t pixels, const std::function<void()>& ours,
                               const std::function<void()>& theirs)
{
    using clock = std::chrono::steady_clock;
    clock::duration ours_total{}, theirs_total{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        ours();
        benchmark::ClobberMemory();
        ours_total += clock::now() - t0;
        state.PauseTiming();
        const auto t1 = clock::now();
        theirs();
        benchmark::ClobberMemory();
        theirs_total += clock::now() - t1;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["pixman_ns"] = std::chrono::duration<double, std::nano>(theirs_total).count() / n;
    state.counters["vs_pixman"] = double(ours_total.count()) / double(theirs_total.count());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * pixels);
}

} // namespace bench
