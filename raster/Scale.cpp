#include "tv/g/Scale.h"

#include <cstddef>
#include <cstring>

#include "tv/Exception.h"
#include "tv/g/Collectors.h"

namespace talvo::g {

namespace {

// Boundary k of an axis: the start, in 16.16 source units, of the area of
// destination pixel k, with effective source size e and destination size d.
inline std::int64_t boundary(std::int64_t k, std::int64_t e, std::int64_t d) noexcept {
  return std::int64_t(std::uint64_t(k * e * 65536) / std::uint64_t(d));
}

// Step of an axis in 16.16: source size over destination size, truncated.
inline std::int64_t step(std::int32_t s, std::int32_t d) noexcept { return (std::int64_t(s) << 16) / d; }

template <class F>
inline F read(const std::uint8_t* row, std::int64_t column) noexcept {
  F p;
  std::memcpy(&p, row + column * F::bytes, sizeof(F));
  return p;
}

template <class F>
inline void write(std::uint8_t* p, const F& v) noexcept {
  std::memcpy(p, &v, sizeof(F));
}

constexpr bool wraps_x(int kind) noexcept { return kind == scale_kind_wrap_x || kind == scale_kind_wrap; }
constexpr bool wraps_y(int kind) noexcept { return kind == scale_kind_wrap_y || kind == scale_kind_wrap; }

// The neighbour after index i on an axis of size n: wrapped to 0, or, where
// the axis is clamped, the last index (reached only by a source one pixel
// wide or high, whose neighbour always has weight 0).
template <bool Wrap>
inline std::int64_t next_index(std::int64_t i, std::int64_t n) noexcept {
  const std::int64_t j = i + 1;
  if (j < n) return j;
  return Wrap ? j - n : n - 1;
}

template <class F, int Kind, class Collector>
void average(Collector& collector, std::uint8_t* destination, std::int32_t destination_pitch, std::int32_t width,
             std::int32_t height, const std::uint8_t* source, std::int32_t source_pitch, std::int32_t source_width,
             std::int32_t source_height) {
  const std::int64_t sx = step(source_width, width);
  const std::int64_t sy = step(source_height, height);
  const std::int64_t w = source_width, h = source_height;
  const auto row_at = [&](std::int64_t r) { return source + r * source_pitch; };

  // Integral ratios: whole pixels of each box, no interpolation. A step of 0
  // (a destination over 65536 times larger) has empty boxes and takes the
  // general way.
  if ((sx & 0xFFFF) == 0 && (sy & 0xFFFF) == 0 && sx != 0 && sy != 0 && w >= 2 && h >= 2) {
    std::int64_t y0 = 0;
    for (std::int32_t i = 0; i < height; ++i) {
      const std::int64_t y1 = boundary(i + 1, h, height);
      const std::int64_t r_begin = y0 >> 16, r_end = y1 >> 16;
      std::uint8_t* out = destination + std::ptrdiff_t(i) * destination_pitch;
      std::int64_t x0 = 0;
      for (std::int32_t j = 0; j < width; ++j, out += F::bytes) {
        const std::int64_t x1 = boundary(j + 1, w, width);
        const std::int64_t c_begin = x0 >> 16, c_end = x1 >> 16;
        for (std::int64_t r = r_begin; r < r_end; ++r) {
          const std::uint8_t* row = row_at(r);
          for (std::int64_t c = c_begin; c < c_end; ++c) collector.add(read<F>(row, c));
        }
        F pixel = F::from_value(read<F>(row_at(r_begin), c_begin).value() & F::x_mask);
        collector.take(pixel);
        write(out, pixel);
        x0 = x1;
      }
      y0 = y1;
    }
    return;
  }

  constexpr bool clamp_x = !wraps_x(Kind), clamp_y = !wraps_y(Kind);
  const std::int64_t ex = clamp_x && sx <= 65536 ? w - 1 : w;
  const std::int64_t ey = clamp_y && sy <= 65536 ? h - 1 : h;

  std::int64_t y0 = 0;
  for (std::int32_t i = 0; i < height; ++i) {
    const std::int64_t y1 = boundary(i + 1, ey, height);
    const std::int64_t r0 = y0 >> 16, rl = (y1 - 1) >> 16;
    const std::uint32_t fy = std::uint32_t(y0 & 0xFFFF);
    const std::uint8_t* top = row_at(r0);
    const std::uint8_t* below = row_at(next_index<!clamp_y>(r0, h));
    std::uint8_t* out = destination + std::ptrdiff_t(i) * destination_pitch;
    std::int64_t x0 = 0;
    for (std::int32_t j = 0; j < width; ++j, out += F::bytes) {
      const std::int64_t x1 = boundary(j + 1, ex, width);
      const std::int64_t c0 = x0 >> 16, cl = (x1 - 1) >> 16;
      const std::int64_t cn = next_index<!clamp_x>(c0, w);
      const std::uint32_t fx = std::uint32_t(x0 & 0xFFFF);

      // The corner, then the top edge, then per row the left edge and the
      // whole pixels; the far edges are never sampled.
      collector.add_quad(read<F>(top, c0), read<F>(top, cn), read<F>(below, c0), read<F>(below, cn), fx, fy);
      for (std::int64_t c = c0 + 1; c <= cl; ++c) collector.add_pair(read<F>(top, c), read<F>(below, c), fy);
      for (std::int64_t r = r0 + 1; r <= rl; ++r) {
        const std::uint8_t* row = row_at(r);
        collector.add_pair(read<F>(row, c0), read<F>(row, cn), fx);
        for (std::int64_t c = c0 + 1; c <= cl; ++c) collector.add(read<F>(row, c));
      }
      F pixel = F::from_value(read<F>(top, c0).value() & F::x_mask);
      collector.take(pixel);
      write(out, pixel);
      x0 = x1;
    }
    y0 = y1;
  }
}

// Fills to from the whole of from at the same size: a keyed direct image is
// first filled with its key, then copied over with conversion; indices and
// the formats without channels are taken byte for byte.
void copy_whole(Image& to, Image& from) {
  to.reset(from.width(), from.height(), from.format());
  const PelFmt& format = from.format();
  if (!format.palette() && is_direct_format(format.id())) {
    if (from.has_color_key()) {
      to.fill(from.color_key());
      to.set_color_key(from.color_key());
    }
    to.copy_from(0, 0, from);
    return;
  }
  {
    Image::Lock out(to, nullptr, lock_write);
    Image::Lock in(from, nullptr, lock_read);
    if (out.pixels && in.pixels) {
      const std::size_t row_bytes = std::size_t(bytes_per_pixel(format.id())) * std::size_t(from.width());
      for (std::int32_t y = 0; y < from.height(); ++y) {
        std::memcpy(out.pixels + std::ptrdiff_t(y) * out.pitch, in.pixels + std::ptrdiff_t(y) * in.pitch, row_bytes);
      }
    }
  }
  if (from.has_color_key()) to.set_color_key(from.color_key());
}

template <int Kind>
void average_by_format(std::int32_t id, bool keyed, std::uint32_t key, const Image::Lock& out, std::int32_t width,
                       std::int32_t height, const Image::Lock& in, std::int32_t source_width,
                       std::int32_t source_height) {
  visit_direct_format(id, [&](auto format) {
    using F = decltype(format);
    using Plain = std::conditional_t<F::has_alpha, RGBACollector<F>, RGBCollector<F>>;
    using Void = std::conditional_t<F::has_alpha, RGBACollectorVoid<F>, RGBCollectorVoid<F>>;
    if (keyed) {
      scale_average<F, Void, Kind>(out.pixels, out.pitch, width, height, in.pixels, in.pitch, source_width,
                                   source_height, key);
    } else {
      scale_average<F, Plain, Kind>(out.pixels, out.pitch, width, height, in.pixels, in.pitch, source_width,
                                    source_height);
    }
  });
}

}  // namespace

template <int N>
void scale_nearest(std::uint8_t* destination, std::int32_t destination_pitch, std::int32_t width, std::int32_t height,
                   const std::uint8_t* source, std::int32_t source_pitch, std::int32_t source_width,
                   std::int32_t source_height) {
  const std::int64_t sx = step(source_width, width);
  const std::int64_t sy = step(source_height, height);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = source + ((y * sy + sy / 2) >> 16) * source_pitch;
    std::uint8_t* out = destination + std::ptrdiff_t(y) * destination_pitch;
    std::int64_t position = sx / 2;
    for (std::int32_t x = 0; x < width; ++x, out += N, position += sx) {
      std::memcpy(out, row + (position >> 16) * N, N);
    }
  }
}

template <class F, class Collector, int Kind>
void scale_average(std::uint8_t* destination, std::int32_t destination_pitch, std::int32_t width,
                   std::int32_t height, const std::uint8_t* source, std::int32_t source_pitch,
                   std::int32_t source_width, std::int32_t source_height) {
  Collector collector;
  average<F, Kind>(collector, destination, destination_pitch, width, height, source, source_pitch, source_width,
                   source_height);
}

template <class F, class Collector, int Kind>
void scale_average(std::uint8_t* destination, std::int32_t destination_pitch, std::int32_t width,
                   std::int32_t height, const std::uint8_t* source, std::int32_t source_pitch,
                   std::int32_t source_width, std::int32_t source_height, std::uint32_t key) {
  Collector collector(key);
  average<F, Kind>(collector, destination, destination_pitch, width, height, source, source_pitch, source_width,
                   source_height);
}

void scale_image(Image& destination, Image& source, std::int32_t width, std::int32_t height, std::int32_t kind) {
  if (source.width() == width && source.height() == height) {
    if (&source != &destination) copy_whole(destination, source);
    return;
  }
  if (width < 1 || height < 1) throw_domain_error(TALVO_SOURCE_LOCATION, "scale_image: size below 1 x 1");
  if (source.width() < 1 || source.height() < 1 || source.width() > max_scale_source ||
      source.height() > max_scale_source) {
    throw_domain_error(TALVO_SOURCE_LOCATION, "scale_image: source size outside 1 x 1 to 32767 x 32767");
  }

  // In place: scale from a private copy.
  ImageRow copy;
  Image* from = &source;
  if (&source == &destination) {
    copy_whole(copy, source);
    from = &copy;
  }
  destination.reset(width, height, from->format());

  Image::Lock out(destination, nullptr, lock_write);
  Image::Lock in(*from, nullptr, lock_read);
  if (!out.pixels || !in.pixels) return;  // a lost device: nothing to write
  const std::int32_t id = destination.format().id();
  const std::int32_t sw = from->width(), sh = from->height();

  if (id == fmt_index8 && kind >= scale_kind_nearest && kind <= scale_kind_wrap) {
    scale_nearest<1>(out.pixels, out.pitch, width, height, in.pixels, in.pitch, sw, sh);
    return;
  }
  if (!is_direct_format(id)) return;
  if (kind == scale_kind_nearest) {
    switch (bytes_per_pixel(id)) {
      case 2: scale_nearest<2>(out.pixels, out.pitch, width, height, in.pixels, in.pitch, sw, sh); break;
      case 3: scale_nearest<3>(out.pixels, out.pitch, width, height, in.pixels, in.pitch, sw, sh); break;
      default: scale_nearest<4>(out.pixels, out.pitch, width, height, in.pixels, in.pitch, sw, sh); break;
    }
    return;
  }

  const bool keyed = from->has_color_key();
  std::uint32_t key = from->color_key();
  if (kind == scale_kind_wrap && id == fmt_rgba8888) key |= 0xFF000000u;
  switch (kind) {
    case scale_kind_clamp: average_by_format<scale_kind_clamp>(id, keyed, key, out, width, height, in, sw, sh); break;
    case scale_kind_wrap_x: average_by_format<scale_kind_wrap_x>(id, keyed, key, out, width, height, in, sw, sh); break;
    case scale_kind_wrap_y: average_by_format<scale_kind_wrap_y>(id, keyed, key, out, width, height, in, sw, sh); break;
    case scale_kind_wrap: average_by_format<scale_kind_wrap>(id, keyed, key, out, width, height, in, sw, sh); break;
    default: break;  // no routine for this kind
  }
}

template void scale_nearest<1>(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t, const std::uint8_t*,
                               std::int32_t, std::int32_t, std::int32_t);
template void scale_nearest<2>(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t, const std::uint8_t*,
                               std::int32_t, std::int32_t, std::int32_t);
template void scale_nearest<3>(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t, const std::uint8_t*,
                               std::int32_t, std::int32_t, std::int32_t);
template void scale_nearest<4>(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t, const std::uint8_t*,
                               std::int32_t, std::int32_t, std::int32_t);

// The averaging routines: every kind, format and use of the key.
#define TALVO_G_SCALE_AVERAGE(F, Plain, Void, Kind)                                                             \
  template void scale_average<F, Plain<F>, Kind>(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t,       \
                                                 const std::uint8_t*, std::int32_t, std::int32_t, std::int32_t); \
  template void scale_average<F, Void<F>, Kind>(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t,        \
                                                const std::uint8_t*, std::int32_t, std::int32_t, std::int32_t,   \
                                                std::uint32_t);
#define TALVO_G_SCALE_KINDS(F, Plain, Void) \
  TALVO_G_SCALE_AVERAGE(F, Plain, Void, 1)  \
  TALVO_G_SCALE_AVERAGE(F, Plain, Void, 2)  \
  TALVO_G_SCALE_AVERAGE(F, Plain, Void, 3)  \
  TALVO_G_SCALE_AVERAGE(F, Plain, Void, 4)

TALVO_G_SCALE_KINDS(Rgb888, RGBCollector, RGBCollectorVoid)
TALVO_G_SCALE_KINDS(Rgbx8888, RGBCollector, RGBCollectorVoid)
TALVO_G_SCALE_KINDS(Rgba8888, RGBACollector, RGBACollectorVoid)
TALVO_G_SCALE_KINDS(Rgb565, RGBCollector, RGBCollectorVoid)
TALVO_G_SCALE_KINDS(Rgbx5551, RGBCollector, RGBCollectorVoid)
TALVO_G_SCALE_KINDS(Rgba5551, RGBACollector, RGBACollectorVoid)
TALVO_G_SCALE_KINDS(Rgbx4444, RGBCollector, RGBCollectorVoid)
TALVO_G_SCALE_KINDS(Rgba4444, RGBACollector, RGBACollectorVoid)

#undef TALVO_G_SCALE_KINDS
#undef TALVO_G_SCALE_AVERAGE

}  // namespace talvo::g
