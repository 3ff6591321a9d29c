/*
 * Resizes an image, either by copying the nearest source pixel or by averaging the source area
 * behind each destination pixel. scale_image checks the sizes, takes a private copy when both
 * images are the same, re-creates and locks the destination, and hands over to run_routine, which
 * turns the runtime kind and format into template arguments. scale_nearest then copies raw bytes,
 * while scale_average makes a collector for average, which sums whole boxes when both ratios are
 * integral and otherwise follows fractional boundaries. A private copy must be made before the
 * destination is re-created, because that step replaces the pixels still to be read.
 */
#include "raster/Scale.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "raster/Collectors.h"
#include "talvo/Exception.h"

namespace talvo::g {

namespace {

// The boundaries of an axis: b(k) = k * e * 65536 / d, the start in 16.16
// source units of the area of destination pixel k, for k = 0, 1, 2, ...;
// kept as quotient and remainder so that no pixel needs a division.
class Boundaries {
 public:
  // d must be at least 1. For e = 4 and d = 3 the step is 87381 with remainder 1.
  Boundaries(std::int64_t e, std::int64_t d) noexcept
      : d_(d), step_q_((e << 16) / d), step_r_((e << 16) % d) {}
  std::int64_t next() noexcept {
    q_ += step_q_;
    r_ += step_r_;
    // Both remainders are below d_, so their sum is below 2 * d_ and one correction is enough.
    // With e = 4 and d = 3 the results are 87381, 174762 and then 262144, exactly 4 << 16, so the
    // last area ends on the edge without drift.
    if (r_ >= d_) r_ -= d_, ++q_;
    return q_;
  }
  void restart() noexcept { q_ = r_ = 0; }

 private:
  std::int64_t d_, step_q_, step_r_;
  std::int64_t q_ = 0, r_ = 0;
};

// Step of an axis in 16.16: source size over destination size, truncated.
inline std::int64_t step(std::int32_t s, std::int32_t d) noexcept {
  return (std::int64_t(s) << 16) / d;
}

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

constexpr bool wraps_x(int kind) noexcept {
  return kind == scale_kind_wrap_x || kind == scale_kind_wrap;
}
constexpr bool wraps_y(int kind) noexcept {
  return kind == scale_kind_wrap_y || kind == scale_kind_wrap;
}

// The neighbour after index i on an axis of size n: wrapped to 0, or, where
// the axis is clamped, the last index (reached only by a source one pixel
// wide or high, whose neighbour always has weight 0).
template <bool Wrap>
inline std::int64_t next_index(std::int64_t i, std::int64_t n) noexcept {
  // i is at most n - 1, so j - n is 0 on a wrapped axis. On a clamped axis with n = 1, index 0
  // becomes its own neighbour.
  const std::int64_t j = i + 1;
  if (j < n) return j;
  return Wrap ? j - n : n - 1;
}

// Whole boxes of nx x ny source pixels without key: the collectors' mean of
// whole pixels, (sum * 65536 / n) >> 16, is the truncated channel mean. The
// x bits come from the box's top-left pixel, as in the collector path.
template <class F, int NX, int NY>
void boxes_8888(std::uint8_t* destination, std::int32_t destination_pitch, std::int32_t width,
                std::int32_t height, const std::uint8_t* source, std::int32_t source_pitch,
                std::int32_t nx, std::int32_t ny, int shift) {
  // A nonzero template size replaces the argument and gives the compiler constant loop counts; 0
  // keeps the argument.
  if constexpr (NX != 0) nx = NX;
  if constexpr (NY != 0) ny = NY;
  for (std::int32_t i = 0; i < height; ++i) {
    const std::uint8_t* top = source + std::ptrdiff_t(i) * ny * source_pitch;
    std::uint8_t* out = destination + std::ptrdiff_t(i) * destination_pitch;
    for (std::int32_t j = 0; j < width; ++j) {
      const std::uint8_t* box = top + std::ptrdiff_t(j) * nx * F::bytes;
      // red and blue, green and the top byte, in 16-bit lanes
      std::uint32_t rb = 0, ag = 0;
      // A lane gathers at most 256 bytes, and 256 * 255 = 65280 still fits in 16 bits, so no sum
      // carries into its neighbour.
      for (std::int32_t r = 0; r < ny; ++r) {
        for (std::int32_t c = 0; c < nx; ++c) {
          const std::uint32_t v =
              load_pixel<F>(box + std::ptrdiff_t(r) * source_pitch + std::ptrdiff_t(c) * F::bytes);
          rb += v & 0x00FF00FFu;
          ag += (v >> 8) & 0x00FF00FFu;
        }
      }
      // The shift pushes low bits of the upper lane into the top of the lower one, and the mask
      // drops them. Four bytes summing to 47 with shift 2 give 11.
      std::uint32_t v = ((rb >> shift) & 0x00FF00FFu) | ((ag >> shift) & 0x00FF00FFu) << 8;
      if constexpr (F::x_mask != 0) v = (v & ~F::x_mask) | (load_pixel<F>(box) & F::x_mask);
      store_pixel<F>(out + std::ptrdiff_t(j) * F::bytes, v);
    }
  }
}

// 2 x 2 boxes of 4-byte pixels, the halving of a mip-map level: one row of
// destination pixels from two source rows, written to vectorise.
template <class F>
void halve_row_8888(std::uint8_t* __restrict out, const std::uint8_t* __restrict top,
                    const std::uint8_t* __restrict bottom, std::int32_t width) {
  constexpr std::uint32_t m = 0x00FF00FFu;
  // Pixel j covers bytes 8 * j to 8 * j + 7 of both source rows, so each must hold 2 * width
  // pixels, and __restrict requires that out overlaps neither.
  for (std::int32_t j = 0; j < width; ++j) {
    std::uint32_t p[4];
    std::memcpy(&p[0], top + 8 * std::ptrdiff_t(j), 4);
    std::memcpy(&p[1], top + 8 * std::ptrdiff_t(j) + 4, 4);
    std::memcpy(&p[2], bottom + 8 * std::ptrdiff_t(j), 4);
    std::memcpy(&p[3], bottom + 8 * std::ptrdiff_t(j) + 4, 4);
    const std::uint32_t rb = (p[0] & m) + (p[1] & m) + (p[2] & m) + (p[3] & m);
    const std::uint32_t ag =
        ((p[0] >> 8) & m) + ((p[1] >> 8) & m) + ((p[2] >> 8) & m) + ((p[3] >> 8) & m);
    std::uint32_t v = ((rb >> 2) & m) | ((ag >> 2) & m) << 8;
    if constexpr (F::x_mask != 0) v = (v & ~F::x_mask) | (p[0] & F::x_mask);
    std::memcpy(out + 4 * std::ptrdiff_t(j), &v, 4);
  }
}

template <class F>
void boxes(std::uint8_t* destination, std::int32_t destination_pitch, std::int32_t width,
           std::int32_t height, const std::uint8_t* source, std::int32_t source_pitch,
           std::int32_t nx, std::int32_t ny) {
  // Both factors are at most 32767, so the product stays below 2^30. It is at least 1, because
  // average comes here only with nonzero steps.
  const std::uint32_t n = std::uint32_t(nx) * std::uint32_t(ny);
  constexpr bool bytes_8 = F::red_bits == 8 && F::green_bits == 8 && F::blue_bits == 8;
  if constexpr (bytes_8) {
    // 16-bit lanes hold sums of up to 257 bytes; a power of two divides by a shift
    if (n <= 256 && (n & (n - 1)) == 0) {
      const int shift = std::countr_zero(n);
      // 4-byte pixels halve through the vectorised row, 3-byte pixels through loops of fixed size;
      // other shapes, such as 4 x 2, use the runtime counts.
      if (nx == 2 && ny == 2 && F::bytes == 4) {
        for (std::int32_t i = 0; i < height; ++i) {
          const std::uint8_t* top = source + std::ptrdiff_t(2 * i) * source_pitch;
          halve_row_8888<F>(destination + std::ptrdiff_t(i) * destination_pitch, top,
                            top + source_pitch, width);
        }
      } else if (nx == 2 && ny == 2) {
        boxes_8888<F, 2, 2>(destination, destination_pitch, width, height, source, source_pitch, nx,
                            ny, shift);
      } else {
        boxes_8888<F, 0, 0>(destination, destination_pitch, width, height, source, source_pitch, nx,
                            ny, shift);
      }
      return;
    }
  }
  constexpr int channels = F::has_alpha ? 4 : 3;
  constexpr int shifts[4] = {F::red_shift, F::green_shift, F::blue_shift, F::alpha_shift};
  constexpr int bits[4] = {F::red_bits, F::green_bits, F::blue_bits, F::alpha_bits};
  detail::Divider divider;
  for (std::int32_t i = 0; i < height; ++i) {
    const std::uint8_t* top = source + std::ptrdiff_t(i) * ny * source_pitch;
    std::uint8_t* out = destination + std::ptrdiff_t(i) * destination_pitch;
    for (std::int32_t j = 0; j < width; ++j) {
      const std::uint8_t* box = top + std::ptrdiff_t(j) * nx * F::bytes;
      std::uint64_t sum[channels] = {};
      for (std::int32_t r = 0; r < ny; ++r) {
        for (std::int32_t c = 0; c < nx; ++c) {
          const std::uint32_t v =
              load_pixel<F>(box + std::ptrdiff_t(r) * source_pitch + std::ptrdiff_t(c) * F::bytes);
          for (int k = 0; k < channels; ++k) sum[k] += (v >> shifts[k]) & ((1u << bits[k]) - 1);
        }
      }
      // The x bits are copied from the top-left pixel and the means are added by OR. A mean cannot
      // exceed its channel's maximum, so no bit spills into a neighbouring channel.
      std::uint32_t v = load_pixel<F>(box) & F::x_mask;
      for (int k = 0; k < channels; ++k) v |= std::uint32_t(divider.divide(sum[k], n)) << shifts[k];
      store_pixel<F>(out + std::ptrdiff_t(j) * F::bytes, v);
    }
  }
}

// One collector serves all the pixels in turn: the add calls gather the samples of one pixel and
// take ends it. All samples of a pixel must therefore be added before its take, and none of the
// next pixel's.
template <class F, int Kind, class Collector>
void average(Collector& collector, std::uint8_t* destination, std::int32_t destination_pitch,
             std::int32_t width, std::int32_t height, const std::uint8_t* source,
             std::int32_t source_pitch, std::int32_t source_width, std::int32_t source_height) {
  const std::int64_t sx = step(source_width, width);
  const std::int64_t sy = step(source_height, height);
  const std::int64_t w = source_width, h = source_height;
  const auto row_at = [&](std::int64_t r) { return source + r * source_pitch; };

  // Integral ratios: whole pixels of each box, no interpolation. The sizes
  // are then exact multiples. A step of 0 (a destination over 65536 times
  // larger) has empty boxes and takes the general way.
  if ((sx & 0xFFFF) == 0 && (sy & 0xFFFF) == 0 && sx != 0 && sy != 0 && w >= 2 && h >= 2) {
    // A nonzero integral step means that the destination is no larger than the source, so at most
    // 32767. One leftover source pixel would then add at least 2 to the low 16 bits, which is why
    // the sizes divide exactly. Going from 6 to 2 gives 196608, so nx is 3.
    const std::int32_t nx = std::int32_t(sx >> 16), ny = std::int32_t(sy >> 16);
    if constexpr (!Collector::keyed) {
      boxes<F>(destination, destination_pitch, width, height, source, source_pitch, nx, ny);
    } else {
      // Key pixels are left out, so the number of samples differs from box to box and no common
      // divisor serves; each box goes through the collector.
      for (std::int32_t i = 0; i < height; ++i) {
        const std::uint8_t* top = row_at(std::int64_t(i) * ny);
        std::uint8_t* out = destination + std::ptrdiff_t(i) * destination_pitch;
        for (std::int32_t j = 0; j < width; ++j, out += F::bytes) {
          const std::int64_t left = std::int64_t(j) * nx;
          for (std::int32_t r = 0; r < ny; ++r) {
            const std::uint8_t* row = top + std::ptrdiff_t(r) * source_pitch;
            for (std::int64_t c = left; c < left + nx; ++c) collector.add(read<F>(row, c));
          }
          F pixel = F::from_value(read<F>(top, left).value() & F::x_mask);
          collector.take(pixel);
          write(out, pixel);
        }
      }
    }
    return;
  }

  constexpr bool clamp_x = !wraps_x(Kind), clamp_y = !wraps_y(Kind);
  // On a clamped axis that is not shrunk, the last neighbour would lie beyond the edge, so the
  // axis spans w - 1: 4 to 8 pixels starts the last area at 7 * 24576 = 172032, between columns 2
  // and 3. When shrinking, the full w is within bounds: 5 to 3 starts the last area at 218453, in
  // column 3 with neighbour 4. A wrapped axis keeps w, so the last area of 4 to 8 blends columns 3
  // and 0.
  const std::int64_t ex = clamp_x && sx <= 65536 ? w - 1 : w;
  const std::int64_t ey = clamp_y && sy <= 65536 ? h - 1 : h;

  Boundaries bx(ex, width), by(ey, height);
  std::int64_t y0 = 0;
  for (std::int32_t i = 0; i < height; ++i) {
    const std::int64_t y1 = by.next();
    // y1 is excluded, hence y1 - 1: an area from 0 to 131072 ends in row 1, not 2. A clamped
    // source one pixel high has y1 = 0, so rl is -1 and the loop over further rows does not run.
    const std::int64_t r0 = y0 >> 16, rl = (y1 - 1) >> 16;
    const std::uint32_t fy = std::uint32_t(y0 & 0xFFFF);
    const std::uint8_t* top = row_at(r0);
    const std::uint8_t* below = row_at(next_index<!clamp_y>(r0, h));
    std::uint8_t* out = destination + std::ptrdiff_t(i) * destination_pitch;
    std::int64_t x0 = 0;
    // The horizontal boundaries repeat for each row; without the restart the second row would
    // begin at the right edge.
    bx.restart();
    for (std::int32_t j = 0; j < width; ++j, out += F::bytes) {
      const std::int64_t x1 = bx.next();
      const std::int64_t c0 = x0 >> 16, cl = (x1 - 1) >> 16;
      const std::int64_t cn = next_index<!clamp_x>(c0, w);
      const std::uint32_t fx = std::uint32_t(x0 & 0xFFFF);

      // The corner, then the top edge, then per row the left edge and the
      // whole pixels; the far edges are never sampled.
      collector.add_quad(read<F>(top, c0), read<F>(top, cn), read<F>(below, c0), read<F>(below, cn),
                         fx, fy);
      // For 5 to 3 the second pixel runs from 109226 to 218453: the corner blends columns 1 and 2
      // with fx = 43690, then columns 2 and 3 follow, which makes three samples across.
      for (std::int64_t c = c0 + 1; c <= cl; ++c)
        collector.add_pair(read<F>(top, c), read<F>(below, c), fy);
      for (std::int64_t r = r0 + 1; r <= rl; ++r) {
        const std::uint8_t* row = row_at(r);
        collector.add_pair(read<F>(row, c0), read<F>(row, cn), fx);
        for (std::int64_t c = c0 + 1; c <= cl; ++c) collector.add(read<F>(row, c));
      }
      F pixel = F::from_value(read<F>(top, c0).value() & F::x_mask);
      collector.take(pixel);
      write(out, pixel);
      // The end of one area is the start of the next, so areas neither overlap nor leave gaps.
      x0 = x1;
    }
    y0 = y1;
  }
}

// Fills to from the whole of from at the same size: a keyed direct image is
// first filled with its key, then copied over with conversion; indices and
// the formats without channels are taken byte for byte.
void copy_whole(Image& to, Image& from) {
  // to and from must be different images, since reset comes before from is read.
  to.reset(from.width(), from.height(), from.format());
  const PelFmt& format = from.format();
  if (!format.palette() && is_direct_format(format.id())) {
    if (from.has_color_key()) {
      // Filled first, so that a pixel copy_from leaves unwritten shows the key.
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
      const std::size_t row_bytes =
          std::size_t(bytes_per_pixel(format.id())) * std::size_t(from.width());
      for (std::int32_t y = 0; y < from.height(); ++y) {
        std::memcpy(out.pixels + std::ptrdiff_t(y) * out.pitch,
                    in.pixels + std::ptrdiff_t(y) * in.pitch, row_bytes);
      }
    }
  }
  if (from.has_color_key()) to.set_color_key(from.color_key());
}

// Turns the format id into the pixel struct F and picks the collector: formats with alpha average
// four channels, the others three, and the Void variants take the key. key is ignored unless keyed
// is true.
template <int Kind>
void average_by_format(std::int32_t id, bool keyed, std::uint32_t key, const Image::Lock& out,
                       std::int32_t width, std::int32_t height, const Image::Lock& in,
                       std::int32_t source_width, std::int32_t source_height) {
  visit_direct_format(id, [&](auto format) {
    using F = decltype(format);
    using Plain = std::conditional_t<F::has_alpha, RGBACollector<F>, RGBCollector<F>>;
    using Void = std::conditional_t<F::has_alpha, RGBACollectorVoid<F>, RGBCollectorVoid<F>>;
    if (keyed) {
      scale_average<F, Void, Kind>(out.pixels, out.pitch, width, height, in.pixels, in.pitch,
                                   source_width, source_height, key);
    } else {
      scale_average<F, Plain, Kind>(out.pixels, out.pitch, width, height, in.pixels, in.pitch,
                                    source_width, source_height);
    }
  });
}

}  // namespace

template <int N>
void scale_nearest(std::uint8_t* destination, std::int32_t destination_pitch, std::int32_t width,
                   std::int32_t height, const std::uint8_t* source, std::int32_t source_pitch,
                   std::int32_t source_width, std::int32_t source_height) {
  const std::int64_t sx = step(source_width, width);
  const std::int64_t sy = step(source_height, height);
  for (std::int32_t y = 0; y < height; ++y) {
    // Half a step is added to aim at the middle of the destination pixel: 4 to 2 picks rows 1 and
    // 3, 2 to 4 picks 0, 0, 1 and 1. The step is truncated, so the last position stays below
    // source_height << 16 and the row exists.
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
  average<F, Kind>(collector, destination, destination_pitch, width, height, source, source_pitch,
                   source_width, source_height);
}

template <class F, class Collector, int Kind>
void scale_average(std::uint8_t* destination, std::int32_t destination_pitch, std::int32_t width,
                   std::int32_t height, const std::uint8_t* source, std::int32_t source_pitch,
                   std::int32_t source_width, std::int32_t source_height, std::uint32_t key) {
  Collector collector(key);
  average<F, Kind>(collector, destination, destination_pitch, width, height, source, source_pitch,
                   source_width, source_height);
}

namespace {

// Selects and runs the routine for the kind and the destination's format
// (the source's); formats and kinds without one write nothing.
void run_routine(std::int32_t kind, const Image& from, const Image::Lock& out,
                 const Image::Lock& in, std::int32_t width, std::int32_t height) {
  const std::int32_t id = from.format().id();
  const std::int32_t sw = from.width(), sh = from.height();
  // Indices are not colours: a mean of two would name an unrelated palette entry, so the averaging
  // kinds take the nearest pixel as well.
  if (id == fmt_index8 && kind >= scale_kind_nearest && kind <= scale_kind_wrap) {
    scale_nearest<1>(out.pixels, out.pitch, width, height, in.pixels, in.pitch, sw, sh);
    return;
  }
  if (!is_direct_format(id)) return;
  if (kind == scale_kind_nearest) {
    switch (bytes_per_pixel(id)) {
      case 2:
        scale_nearest<2>(out.pixels, out.pitch, width, height, in.pixels, in.pitch, sw, sh);
        break;
      case 3:
        scale_nearest<3>(out.pixels, out.pitch, width, height, in.pixels, in.pitch, sw, sh);
        break;
      default:
        scale_nearest<4>(out.pixels, out.pitch, width, height, in.pixels, in.pitch, sw, sh);
        break;
    }
    return;
  }
  const bool keyed = from.has_color_key();
  std::uint32_t key = from.color_key();
  // With both axes wrapped, an Rgba8888 key has its top byte set to 255, so 0x00102030 is compared
  // as 0xFF102030; the other kinds pass the key as stored.
  if (kind == scale_kind_wrap && id == fmt_rgba8888) key |= 0xFF000000u;
  switch (kind) {
    case scale_kind_clamp:
      average_by_format<scale_kind_clamp>(id, keyed, key, out, width, height, in, sw, sh);
      break;
    case scale_kind_wrap_x:
      average_by_format<scale_kind_wrap_x>(id, keyed, key, out, width, height, in, sw, sh);
      break;
    case scale_kind_wrap_y:
      average_by_format<scale_kind_wrap_y>(id, keyed, key, out, width, height, in, sw, sh);
      break;
    case scale_kind_wrap:
      average_by_format<scale_kind_wrap>(id, keyed, key, out, width, height, in, sw, sh);
      break;
    default:
      break;
  }
}

}  // namespace

void scale_image(Image& destination, Image& source, std::int32_t width, std::int32_t height,
                 std::int32_t kind) {
  // Equal sizes need no scaling, so kind plays no part, and an image given as its own destination
  // stays untouched.
  if (source.width() == width && source.height() == height) {
    if (&source != &destination) copy_whole(destination, source);
    return;
  }
  if (width < 1 || height < 1)
    throw_domain_error(TALVO_SOURCE_LOCATION, "scale_image: size below 1 x 1");
  // 32767 << 16 is 2147418112, just inside a signed 32-bit integer.
  if (source.width() < 1 || source.height() < 1 || source.width() > max_scale_source ||
      source.height() > max_scale_source) {
    throw_domain_error(TALVO_SOURCE_LOCATION,
                       "scale_image: source size outside 1 x 1 to 32767 x 32767");
  }

  // In place: scale from a private copy.
  ImageRow copy;
  Image* from = &source;
  // The reset below would discard the pixels of a shared image, so from is pointed at the copy for
  // the rest of the call.
  if (&source == &destination) {
    copy_whole(copy, source);
    from = &copy;
  }
  destination.reset(width, height, from->format());

  Image::Lock out(destination, nullptr, lock_write);
  Image::Lock in(*from, nullptr, lock_read);
  if (out.pixels && in.pixels) run_routine(kind, *from, out, in, width, height);
  // Unlocked by hand to let the destination go first; the destructors would run in reverse order
  // and release the source first.
  out.unlock();
  in.unlock();
}

// The templates are defined in this source file, so other source files can link only against the
// instances listed from here on.
template void scale_nearest<1>(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t,
                               const std::uint8_t*, std::int32_t, std::int32_t, std::int32_t);
template void scale_nearest<2>(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t,
                               const std::uint8_t*, std::int32_t, std::int32_t, std::int32_t);
template void scale_nearest<3>(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t,
                               const std::uint8_t*, std::int32_t, std::int32_t, std::int32_t);
template void scale_nearest<4>(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t,
                               const std::uint8_t*, std::int32_t, std::int32_t, std::int32_t);

// The averaging routines: every kind, format and use of the key.
#define TALVO_G_SCALE_AVERAGE(F, Plain, Void, Kind)                                               \
  template void scale_average<F, Plain<F>, Kind>(std::uint8_t*, std::int32_t, std::int32_t,       \
                                                 std::int32_t, const std::uint8_t*, std::int32_t, \
                                                 std::int32_t, std::int32_t);                     \
  template void scale_average<F, Void<F>, Kind>(std::uint8_t*, std::int32_t, std::int32_t,        \
                                                std::int32_t, const std::uint8_t*, std::int32_t,  \
                                                std::int32_t, std::int32_t, std::uint32_t);
#define TALVO_G_SCALE_KINDS(F, Plain, Void) \
  TALVO_G_SCALE_AVERAGE(F, Plain, Void, 1)  \
  TALVO_G_SCALE_AVERAGE(F, Plain, Void, 2)  \
  TALVO_G_SCALE_AVERAGE(F, Plain, Void, 3)  \
  TALVO_G_SCALE_AVERAGE(F, Plain, Void, 4)

// Formats with alpha pair with the RGBA collectors, in agreement with the choice in
// average_by_format. A further pixel format needs its own entry here before its averaging routines
// can be used elsewhere.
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
