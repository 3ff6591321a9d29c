#pragma once

// Colour collectors of the area-average scaling: each sums weighted 16.16
// samples of source pixels for one destination pixel and writes their
// truncated mean. Channels keep their stored widths; the x field of the Rgbx
// formats is no channel. The Void collectors leave out every pixel that
// equals the source's colour key.

#include <cstdint>
#include <type_traits>

#include "raster/Pixel.h"

namespace talvo::g {

namespace detail {

// floor(n / d) for n >= 0, d >= 1 through a cached reciprocal: exact while
// n < 2^64 / d, which holds for every sum of a collector with d < 2^20.
class Divider {
 public:
  std::uint64_t divide(std::uint64_t n, std::uint32_t d) noexcept {
    if (d != divisor_) {
      divisor_ = d;
      reciprocal_ = d < (1u << 20) && d > 1 ? ~std::uint64_t(0) / d + 1 : 0;
    }
    if (d == 1) return n;
    if (reciprocal_ == 0 || n >= (std::uint64_t(1) << 44)) return n / d;
    __extension__ using u128 = unsigned __int128;
    return std::uint64_t((u128(n) * reciprocal_) >> 64);
  }

 private:
  std::uint32_t divisor_ = 0;
  std::uint64_t reciprocal_ = 0;
};

// Sums of the channels of F: red, green, blue and, when Alpha, alpha.
template <class F, bool Alpha, bool Keyed>
class CollectorBase {
 public:
  static constexpr int channels = Alpha ? 4 : 3;
  static constexpr bool keyed = Keyed;

  CollectorBase() noexcept = default;
  explicit CollectorBase(std::uint32_t key) noexcept : key_(F::from_value(key)) {}
  CollectorBase(const CollectorBase&) noexcept = default;
  CollectorBase& operator=(const CollectorBase&) noexcept = default;
  virtual ~CollectorBase() = default;

  // One whole pixel.
  void add(F p) noexcept {
    const std::uint32_t v = p.value();
    if constexpr (Keyed) {
      if (is_key(v)) return;
    }
    for (int c = 0; c < channels; ++c) sum_[c] += std::int64_t(field(v, c)) << 16;
    ++count_;
  }

  // The blend of two pixels; f (0..65536) is p1's share.
  void add_pair(F p0, F p1, std::uint32_t f) noexcept {
    const std::uint32_t v0 = p0.value(), v1 = p1.value();
    if constexpr (Keyed) {
      const bool k0 = is_key(v0), k1 = is_key(v1);
      if (k0 && k1) return;
      if (k0) f = 65536;
      if (k1) f = 0;
    }
    const std::int32_t g = std::int32_t(65536 - f), fi = std::int32_t(f);
    for (int c = 0; c < channels; ++c) {
      sum_[c] += std::int32_t(field(v0, c)) * g + std::int32_t(field(v1, c)) * fi;
    }
    ++count_;
  }

  // The bilinear blend of a 2 x 2 block; fx is the right column's share, fy
  // the bottom row's.
  void add_quad(F tl, F tr, F bl, F br, std::uint32_t fx, std::uint32_t fy) noexcept {
    const std::uint32_t vtl = tl.value(), vtr = tr.value(), vbl = bl.value(), vbr = br.value();
    std::uint32_t fx_top = fx, fx_bottom = fx;
    if constexpr (Keyed) {
      const bool ktl = is_key(vtl), ktr = is_key(vtr), kbl = is_key(vbl), kbr = is_key(vbr);
      const bool top_void = ktl && ktr;
      if (top_void) {
        fy = 65536;
      } else if (ktl) {
        fx_top = 65536;
      } else if (ktr) {
        fx_top = 0;
      }
      if (kbl && kbr) {
        if (top_void) return;
        fy = 0;
      } else if (kbl) {
        fx_bottom = 65536;
      } else if (kbr) {
        fx_bottom = 0;
      }
    }
    const std::int64_t gt = 65536 - std::int64_t(fx_top), gb = 65536 - std::int64_t(fx_bottom);
    const std::int64_t gy = 65536 - std::int64_t(fy);
    for (int c = 0; c < channels; ++c) {
      const std::int64_t top = field(vtl, c) * gt + field(vtr, c) * std::int64_t(fx_top);
      const std::int64_t bottom = field(vbl, c) * gb + field(vbr, c) * std::int64_t(fx_bottom);
      sum_[c] += (top * gy + bottom * std::int64_t(fy)) >> 16;
    }
    ++count_;
  }

  // Writes the mean into out (x bits kept) and empties the collector. Without
  // samples, out receives the key value whole (keyed collectors) or black.
  void take(F& out) noexcept {
    std::uint32_t v = out.value() & F::x_mask;
    if (count_ == 0) {
      if constexpr (Keyed) v = key_.value();
    } else {
      const std::uint32_t n = std::uint32_t(count_);
      for (int c = 0; c < channels; ++c) {
        // sums are never negative: channels and weights are not
        const std::uint32_t mean = std::uint32_t(divider_.divide(std::uint64_t(sum_[c]), n)) >> 16;
        v |= (mean & mask(c)) << shift(c);
      }
    }
    out.set_value(v);
    for (auto& s : sum_) s = 0;
    count_ = 0;
  }

  std::int64_t sum(int c) const noexcept { return sum_[c]; }
  std::int32_t count() const noexcept { return count_; }

  // Whether raw pixel value v counts as the key (x bits not compared).
  bool is_key(std::uint32_t v) const noexcept {
    if constexpr (Keyed) {
      return matches_key<F>(v, key_.value());
    } else {
      (void)v;
      return false;
    }
  }

 private:
  static constexpr int shift(int c) noexcept {
    return c == 0   ? F::red_shift
           : c == 1 ? F::green_shift
           : c == 2 ? F::blue_shift
                    : F::alpha_shift;
  }
  static constexpr int bits(int c) noexcept {
    return c == 0 ? F::red_bits : c == 1 ? F::green_bits : c == 2 ? F::blue_bits : F::alpha_bits;
  }
  static constexpr std::uint32_t mask(int c) noexcept { return (1u << bits(c)) - 1; }
  static constexpr std::uint32_t field(std::uint32_t v, int c) noexcept {
    return (v >> shift(c)) & mask(c);
  }

  std::int64_t sum_[channels] = {};
  std::int32_t count_ = 0;
  [[no_unique_address]] std::conditional_t<Keyed, F, char> key_{};
  Divider divider_;
};

}  // namespace detail

// Red, green and blue of Rgb888, Rgbx8888, Rgb565, Rgbx5551 or Rgbx4444.
template <class F>
class RGBCollector : public detail::CollectorBase<F, false, false> {
  static_assert(!F::has_alpha, "RGBCollector serves the formats without alpha");
};

// Red, green, blue and alpha of Rgba8888, Rgba5551 or Rgba4444.
template <class F>
class RGBACollector : public detail::CollectorBase<F, true, false> {
  static_assert(F::has_alpha, "RGBACollector serves the formats with alpha");
};

// As RGBCollector, leaving out pixels equal to the key (x bits ignored).
template <class F>
class RGBCollectorVoid : public detail::CollectorBase<F, false, true> {
  static_assert(!F::has_alpha, "RGBCollectorVoid serves the formats without alpha");

 public:
  explicit RGBCollectorVoid(std::uint32_t key) noexcept
      : detail::CollectorBase<F, false, true>(key) {}
};

// As RGBACollector, leaving out pixels equal to the key in all bits.
template <class F>
class RGBACollectorVoid : public detail::CollectorBase<F, true, true> {
  static_assert(F::has_alpha, "RGBACollectorVoid serves the formats with alpha");

 public:
  explicit RGBACollectorVoid(std::uint32_t key) noexcept
      : detail::CollectorBase<F, true, true>(key) {}
};

}  // namespace talvo::g
