/*
 * Blends a rectangle of one image into another with a single factor for the whole operation, for
 * direct-colour and palette sources, with or without a colour key. The case functions take an
 * operation apart and test once for a key; the rectangle functions then cap the factor, settle the
 * per-pixel arithmetic and hand a row function to walk_rows. That function gets a destination
 * pointer, a source pointer and a width in pixels. Unkeyed pairs with the same byte layout can
 * take a vector path, while other pairs go pixel by pixel through the step that with_step picks.
 * The macros at the end instantiate the templates for each supported format pair.
 */
#include "raster/AlphaK.h"

#include <cstddef>
#include <cstring>

#include "raster/RowWalk.h"

namespace talvo::g {

namespace {

// Factors above the maximum act as the maximum. The weight 256 - a is unsigned and relies on this
// cap having been applied first.
std::uint32_t clamped(std::uint32_t factor) noexcept {
  return factor < max_alpha_factor ? factor : max_alpha_factor;
}

// Calls rows(step) with the per-pixel step for factor a, chosen once per
// application so that the inner loop holds no branch on the factor. A factor
// of 0 in the general pairs changes nothing: rows(nullptr) then.
template <class D, class S, class Rows>
void with_step(std::uint32_t a, Rows&& rows) {
  // These pairs use their own formula at every factor, so 0 and the maximum must not be short-cut
  // for them; the tests below are for the remaining pairs.
  if constexpr (alpha_k_split_always<D, S> || alpha_k_difference_always<D, S>) {
    rows([a](std::uint32_t d, std::uint32_t s) { return alpha_k_value<D, S>(d, s, a); });
  } else if (a == 0) {
    rows(nullptr);
  } else if (a == max_alpha_factor) {
    rows([](std::uint32_t d, std::uint32_t s) { return assign_pixel<D, S>(d, s); });
  } else {
    // The source is brought into the destination's channel layout first, so that split_blend works
    // on two values of format D.
    rows([a](std::uint32_t d, std::uint32_t s) {
      return split_blend<D>(d, convert_channels<D, S>(s), a);
    });
  }
}

// Pairs of 4-byte formats with 8-bit red, green and blue at the same places:
// the split blend is then the same arithmetic on each byte, with weights
// (256, 0) for the fourth byte so that it keeps its value.
template <class D, class S>
constexpr bool bytewise_split =
    D::bytes == 4 && S::bytes == 4 && D::red_bits == 8 && D::green_bits == 8 && D::blue_bits == 8 &&
    S::red_bits == 8 && S::green_bits == 8 && S::blue_bits == 8;

// One row of the split blend, four pixels at a time in 16-bit lanes.
void split_row_bytes(std::uint8_t* d, const std::uint8_t* s, std::int32_t w,
                     std::uint32_t a) noexcept {
  using bytes16 = std::uint8_t __attribute__((vector_size(16)));
  using words16 = std::uint16_t __attribute__((vector_size(32)));
  // Expects a capped factor and a width that is not negative, as the width is converted to an
  // unsigned size for the tail loop.
  const std::uint16_t k = std::uint16_t(256 - a), t = std::uint16_t(a);
  // The largest product is 255 * 256 = 65280, which still fits a 16-bit lane, so no wider type is
  // needed.
  const words16 keep = {k, k, k, 256, k, k, k, 256, k, k, k, 256, k, k, k, 256};
  const words16 take = {t, t, t, 0, t, t, t, 0, t, t, t, 0, t, t, t, 0};
  std::int32_t p = 0;
  for (; p + 4 <= w; p += 4) {
    bytes16 dv, sv;
    std::memcpy(&dv, d + std::size_t(p) * 4, 16);
    std::memcpy(&sv, s + std::size_t(p) * 4, 16);
    // Each product is shifted before the sum, not after it, to match the split blend. With a = 64,
    // a destination byte of 200 and a source byte of 100 give (200 * 192 >> 8) + (100 * 64 >> 8) =
    // 150 + 25 = 175. Both shifts round down, so two bytes of 255 at a = 128 give 127 + 127 = 254.
    // The sum never exceeds 255, so narrowing to bytes loses nothing.
    const words16 mixed = ((__builtin_convertvector(dv, words16) * keep) >> 8) +
                          ((__builtin_convertvector(sv, words16) * take) >> 8);
    const bytes16 out = __builtin_convertvector(mixed, bytes16);
    std::memcpy(d + std::size_t(p) * 4, &out, 16);
  }
  // Finishes the last one to three pixels bytewise. For w = 7 the vector loop covers pixels 0 to 3
  // and this one bytes 16 to 27. It starts on a multiple of 4, so (i & 3) == 3 picks out the
  // fourth byte.
  for (std::size_t i = std::size_t(p) * 4; i < std::size_t(w) * 4; ++i) {
    const std::uint16_t kw = (i & 3) == 3 ? 256 : k, tw = (i & 3) == 3 ? 0 : t;
    d[i] = std::uint8_t((std::uint16_t(d[i] * kw) >> 8) + (std::uint16_t(s[i] * tw) >> 8));
  }
}

template <class D, class S, bool Keyed>
void blend_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                const Rect& source_rect, std::uint32_t factor) {
  const std::uint32_t key = source.color_key();
  const std::uint32_t a = clamped(factor);
  // The vector row has no key test, so keyed blends stay out of this path. Factors 0 and maximum
  // also fall through to with_step, except for pairs that split at every factor.
  if constexpr (!Keyed && bytewise_split<D, S>) {
    if (alpha_k_split_always<D, S> || (a != 0 && a != max_alpha_factor)) {
      walk_rows(destination, x, y, source, source_rect,
                [a](std::uint8_t* d, const std::uint8_t* s, std::int32_t w) {
                  // A destination ahead of its source in the same row reads pixels
                  // already blended, one at a time from the left.
                  const auto di = reinterpret_cast<std::uintptr_t>(d),
                             si = reinterpret_cast<std::uintptr_t>(s);
                  // With the destination one pixel to the right and w = 10, the distance is 4
                  // bytes, below 40, so the slow loop runs; a block would read four source pixels
                  // before the first store. Equal pointers, or a destination behind its source,
                  // may use blocks, because each block is read in full before it is written.
                  if (di > si && di < si + std::uintptr_t(w) * 4) {
                    for (std::int32_t i = 0; i < w; ++i, d += 4, s += 4) {
                      store_pixel<D>(d, split_blend<D>(load_pixel<D>(d), load_pixel<S>(s), a));
                    }
                  } else {
                    split_row_bytes(d, s, w, a);
                  }
                });
      return;
    }
  }
  with_step<D, S>(a, [&](auto step) {
    walk_rows(destination, x, y, source, source_rect,
              [=](std::uint8_t* d, const std::uint8_t* s, std::int32_t w) {
                // The enclosing lambda is generic, so for a null step this branch is discarded and
                // the call to step need not compile.
                if constexpr (!std::is_null_pointer_v<decltype(step)>) {
                  for (std::int32_t i = 0; i < w; ++i, d += D::bytes, s += S::bytes) {
                    const std::uint32_t v = load_pixel<S>(s);
                    if constexpr (Keyed) {
                      // The key is compared with the raw source pixel, before any conversion.
                      // Skipping leaves the destination pixel alone, and the loop header still
                      // advances both pointers.
                      if (matches_key<S>(v, key)) continue;
                    }
                    store_pixel<D>(d, step(load_pixel<D>(d), v));
                  }
                } else {
                  (void)key, (void)d, (void)s, (void)w;
                }
              });
  });
}

template <class D, bool Keyed>
void blend_palette_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                        const Rect& source_rect, std::uint32_t factor) {
  // Without a palette the indices have no colours, and the destination is left as it was.
  Palette* palette = source.format().palette();
  if (!palette) return;
  // At least 256 entries: every index byte has one.
  const std::uint8_t* table = palette->converted(D::id);
  const std::uint32_t key = source.color_key();
  // The table already holds colours in the destination's format, hence the pair D, D.
  with_step<D, D>(clamped(factor), [&](auto step) {
    walk_rows(destination, x, y, source, source_rect,
              [=](std::uint8_t* d, const std::uint8_t* s, std::int32_t w) {
                if constexpr (!std::is_null_pointer_v<decltype(step)>) {
                  for (std::int32_t i = 0; i < w; ++i, d += D::bytes) {
                    const std::uint32_t index = s[i];
                    if constexpr (Keyed) {
                      // The key is an index here, not a colour: two entries of the same colour are
                      // told apart.
                      if (index == key) continue;  // a key above 255 matches no index
                    }
                    // Source pixels are one byte each, table entries D::bytes: with 2-byte
                    // entries, index 5 is read from byte 10.
                    store_pixel<D>(d, step(load_pixel<D>(d),
                                           load_pixel<D>(table + std::size_t(index) * D::bytes)));
                  }
                } else {
                  (void)table, (void)key, (void)d, (void)s, (void)w;
                }
              });
  });
}

}  // namespace

template <class D, class S>
void alpha_k_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                  const Rect& source_rect, std::uint32_t factor) {
  blend_rect<D, S, false>(destination, x, y, source, source_rect, factor);
}

template <class D, class S>
void alpha_k_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                        const Rect& source_rect, std::uint32_t factor) {
  blend_rect<D, S, true>(destination, x, y, source, source_rect, factor);
}

template <class D>
void alpha_k_palette_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                          const Rect& source_rect, std::uint32_t factor) {
  blend_palette_rect<D, false>(destination, x, y, source, source_rect, factor);
}

template <class D>
void alpha_k_palette_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                                const Rect& source_rect, std::uint32_t factor) {
  blend_palette_rect<D, true>(destination, x, y, source, source_rect, factor);
}

template <class D, class S>
void alpha_k_case(const BOpAlphaK& op) {
  Image& source = source_of(op);
  const Rect from = operation_source_rect(op);
  const Point at = operation_position(op);
  // Choosing here keeps the key test out of the unkeyed pixel loop.
  if (source.has_color_key()) {
    alpha_k_rect_keyed<D, S>(*op.destination, at.x, at.y, source, from, op.alpha);
  } else {
    alpha_k_rect<D, S>(*op.destination, at.x, at.y, source, from, op.alpha);
  }
}

template <class D>
void alpha_k_palette_case(const BOpAlphaK& op) {
  Image& source = source_of(op);
  const Rect from = operation_source_rect(op);
  const Point at = operation_position(op);
  if (source.has_color_key()) {
    alpha_k_palette_rect_keyed<D>(*op.destination, at.x, at.y, source, from, op.alpha);
  } else {
    alpha_k_palette_rect<D>(*op.destination, at.x, at.y, source, from, op.alpha);
  }
}

// The factor is passed on as given; the cap is applied when a rectangle is blended.
BOpAlphaK* ImageContext::new_alpha_k(std::uint32_t alpha) { return new BOpAlphaK(alpha); }

// The template bodies live in this source, so other sources can link only to the combinations
// instantiated here.
#define TALVO_G_ALPHA_K_PAIR(D, S)                                                                \
  template void alpha_k_rect<D, S>(Image&, std::int32_t, std::int32_t, Image&, const Rect&,       \
                                   std::uint32_t);                                                \
  template void alpha_k_rect_keyed<D, S>(Image&, std::int32_t, std::int32_t, Image&, const Rect&, \
                                         std::uint32_t);                                          \
  template void alpha_k_case<D, S>(const BOpAlphaK&);
// A new source format needs a line here; a new destination format needs its own use of this macro
// below.
#define TALVO_G_ALPHA_K_DEST(D)                                                                  \
  TALVO_G_ALPHA_K_PAIR(D, Rgb888)                                                                \
  TALVO_G_ALPHA_K_PAIR(D, Rgbx8888)                                                              \
  TALVO_G_ALPHA_K_PAIR(D, Rgba8888)                                                              \
  TALVO_G_ALPHA_K_PAIR(D, Rgb565)                                                                \
  TALVO_G_ALPHA_K_PAIR(D, Rgbx5551)                                                              \
  TALVO_G_ALPHA_K_PAIR(D, Rgba5551)                                                              \
  TALVO_G_ALPHA_K_PAIR(D, Rgbx4444)                                                              \
  TALVO_G_ALPHA_K_PAIR(D, Rgba4444)                                                              \
  template void alpha_k_palette_rect<D>(Image&, std::int32_t, std::int32_t, Image&, const Rect&, \
                                        std::uint32_t);                                          \
  template void alpha_k_palette_rect_keyed<D>(Image&, std::int32_t, std::int32_t, Image&,        \
                                              const Rect&, std::uint32_t);                       \
  template void alpha_k_palette_case<D>(const BOpAlphaK&);

TALVO_G_ALPHA_K_DEST(Rgb888)
TALVO_G_ALPHA_K_DEST(Rgbx8888)
TALVO_G_ALPHA_K_DEST(Rgba8888)
TALVO_G_ALPHA_K_DEST(Rgb565)
TALVO_G_ALPHA_K_DEST(Rgbx5551)
TALVO_G_ALPHA_K_DEST(Rgba5551)
TALVO_G_ALPHA_K_DEST(Rgbx4444)
TALVO_G_ALPHA_K_DEST(Rgba4444)

#undef TALVO_G_ALPHA_K_DEST
#undef TALVO_G_ALPHA_K_PAIR

}  // namespace talvo::g
