/*
 * Copies a rectangle of one image into another, converting between direct formats, looking up
 * palette entries or moving index bytes unchanged. A case routine takes the source, rectangle,
 * position and key mode from the operation and calls a thin rect function, which forwards to one
 * of three templates in the unnamed namespace. Those do the work in a lambda handed to walk_rows,
 * which supplies the row pointers and width. The key mode is a template argument there, so the
 * unkeyed loops carry no key test. The explicit instantiations at the end supply the format pairs
 * that other source files can link to.
 */
#include "raster/Assign.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "raster/RowWalk.h"

namespace talvo::g {

namespace {

// Copies n bytes as a pixel-by-pixel walk from the left would: overlapping
// ranges with the destination ahead of the source repeat the source's start.
void copy_row_forward(std::uint8_t* d, const std::uint8_t* s, std::size_t n) noexcept {
  // Compared as integers, because relational comparison of pointers into different arrays has no
  // specified result and the two rows may belong to separate images.
  const auto di = reinterpret_cast<std::uintptr_t>(d);
  const auto si = reinterpret_cast<std::uintptr_t>(s);
  // With d two bytes ahead of s and n = 6, a row starting A B becomes A B A B A B, since later
  // reads see bytes already written; memmove would carry over the old bytes instead. When d is at
  // or before s, or the ranges are apart, both ways give the same result.
  if (di > si && di < si + n) {
    for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
  } else {
    std::memmove(d, s, n);
  }
}

template <class D, class S, bool Keyed>
void copy_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
               const Rect& source_rect) {
  const std::uint32_t key = source.color_key();
  walk_rows(destination, x, y, source, source_rect,
            [=](std::uint8_t* d, const std::uint8_t* s, std::int32_t w) {
              // A keyed copy can't move whole rows, since single pixels may have to stay. The
              // length counts D::bytes for both sides, so this shortcut relies on S being as wide
              // as D.
              if constexpr (!Keyed && copies_whole_pixel<D, S>) {
                copy_row_forward(d, s, std::size_t(w) * D::bytes);
              } else {
                for (std::int32_t i = 0; i < w; ++i, d += D::bytes, s += S::bytes) {
                  const std::uint32_t v = load_pixel<S>(s);
                  if constexpr (Keyed) {
                    // The test uses the raw source value before conversion, so the key is in S's
                    // format. Both pointers still advance on a skip, because their steps stand in
                    // the loop header.
                    if (matches_key<S>(v, key)) continue;
                  }
                  // The old destination pixel is read only when D has x bits and the pair is no
                  // whole-pixel copy; otherwise 0 is passed and the read is saved.
                  if constexpr (copies_whole_pixel<D, S> || D::x_mask == 0) {
                    store_pixel<D>(d, assign_pixel<D, S>(0, v));
                  } else {
                    store_pixel<D>(d, assign_pixel<D, S>(load_pixel<D>(d), v));
                  }
                }
              }
            });
}

// N is the size of a converted entry in bytes, so destination formats of equal width share one
// instantiation and target_id tells them apart. A source without a palette leaves the destination
// untouched.
template <int N, bool Keyed>
void copy_palette_rect(Image& destination, std::int32_t target_id, std::int32_t x, std::int32_t y,
                       Image& source, const Rect& source_rect) {
  Palette* palette = source.format().palette();
  if (!palette) return;
  // At least 256 entries: every index byte has one.
  const std::uint8_t* table = palette->converted(target_id);
  const std::uint32_t key = source.color_key();
  walk_rows(destination, x, y, source, source_rect,
            [=](std::uint8_t* d, const std::uint8_t* s, std::int32_t w) {
              for (std::int32_t i = 0; i < w; ++i, d += N) {
                const std::uint32_t index = s[i];
                if constexpr (Keyed) {
                  if (index == key) continue;  // a key above 255 matches no index
                }
                // With N = 2, index 5 takes bytes 10 and 11 of the table. The entry replaces the
                // whole destination pixel, which therefore needs no load first.
                std::memcpy(d, table + std::size_t(index) * N, N);
              }
            });
}

template <bool Keyed>
void copy_index_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                     const Rect& source_rect) {
  // Only the low byte of the key counts here: a key of 0x105 skips index 5, whereas
  // copy_palette_rect compares the full key and would skip nothing.
  const std::uint32_t key = source.color_key() & 0xFFu;
  walk_rows(destination, x, y, source, source_rect,
            [=](std::uint8_t* d, const std::uint8_t* s, std::int32_t w) {
              if constexpr (Keyed) {
                for (std::int32_t i = 0; i < w; ++i) {
                  if (s[i] != key) d[i] = s[i];
                }
              } else {
                copy_row_forward(d, s, std::size_t(w));
              }
            });
}

// A null source_rect selects the whole source image.
Rect source_rect_of(const BOp& op) {
  return op.source_rect ? *op.source_rect : source_of(op).bounds();
}

// Only the left and top of the target are used; the size of the copy comes from the source
// rectangle, so nothing is scaled.
Point target_of(const BOp& op) {
  return op.target ? Point{op.target->left, op.target->top} : Point{};
}

}  // namespace

template <class D, class S>
void assign_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                 const Rect& source_rect) {
  copy_rect<D, S, false>(destination, x, y, source, source_rect);
}

template <class D, class S>
void assign_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                       const Rect& source_rect) {
  copy_rect<D, S, true>(destination, x, y, source, source_rect);
}

template <class D>
void assign_palette_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                         const Rect& source_rect) {
  copy_palette_rect<D::bytes, false>(destination, D::id, x, y, source, source_rect);
}

template <class D>
void assign_palette_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                               const Rect& source_rect) {
  copy_palette_rect<D::bytes, true>(destination, D::id, x, y, source, source_rect);
}

void assign_index_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                       const Rect& source_rect) {
  copy_index_rect<false>(destination, x, y, source, source_rect);
}

void assign_index_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                             const Rect& source_rect) {
  copy_index_rect<true>(destination, x, y, source, source_rect);
}

// Requires op.destination to be set, as it is dereferenced without a test. The rectangle and
// position go on unclipped, so they must already fit both images.
template <class D, class S>
void assign_case(const BOp& op) {
  Image& source = source_of(op);
  const Rect from = source_rect_of(op);
  const Point at = target_of(op);
  if (source.has_color_key()) {
    assign_rect_keyed<D, S>(*op.destination, at.x, at.y, source, from);
  } else {
    assign_rect<D, S>(*op.destination, at.x, at.y, source, from);
  }
}

template <class D>
void assign_palette_case(const BOp& op) {
  Image& source = source_of(op);
  const Rect from = source_rect_of(op);
  const Point at = target_of(op);
  if (source.has_color_key()) {
    assign_palette_rect_keyed<D>(*op.destination, at.x, at.y, source, from);
  } else {
    assign_palette_rect<D>(*op.destination, at.x, at.y, source, from);
  }
}

// No palette is consulted: the bytes keep their numbers, and the colours they show depend on the
// palette the destination is viewed with.
void assign_index_case(const BOp& op) {
  Image& source = source_of(op);
  if (source.format().id() != fmt_index8) return;
  const Rect from = source_rect_of(op);
  const Point at = target_of(op);
  if (source.has_color_key()) {
    assign_index_rect_keyed(*op.destination, at.x, at.y, source, from);
  } else {
    assign_index_rect(*op.destination, at.x, at.y, source, from);
  }
}

// Every pair of direct formats, both key modes, and the palette members.
#define TALVO_G_ASSIGN_PAIR(D, S)                                                                 \
  template void assign_rect<D, S>(Image&, std::int32_t, std::int32_t, Image&, const Rect&);       \
  template void assign_rect_keyed<D, S>(Image&, std::int32_t, std::int32_t, Image&, const Rect&); \
  template void assign_case<D, S>(const BOp&);
// The template bodies are visible only in this source file, so a new direct format needs a line
// here as a source and another in the list below as a destination.
#define TALVO_G_ASSIGN_DEST(D)                                                                   \
  TALVO_G_ASSIGN_PAIR(D, Rgb888)                                                                 \
  TALVO_G_ASSIGN_PAIR(D, Rgbx8888)                                                               \
  TALVO_G_ASSIGN_PAIR(D, Rgba8888)                                                               \
  TALVO_G_ASSIGN_PAIR(D, Rgb565)                                                                 \
  TALVO_G_ASSIGN_PAIR(D, Rgbx5551)                                                               \
  TALVO_G_ASSIGN_PAIR(D, Rgba5551)                                                               \
  TALVO_G_ASSIGN_PAIR(D, Rgbx4444)                                                               \
  TALVO_G_ASSIGN_PAIR(D, Rgba4444)                                                               \
  template void assign_palette_rect<D>(Image&, std::int32_t, std::int32_t, Image&, const Rect&); \
  template void assign_palette_rect_keyed<D>(Image&, std::int32_t, std::int32_t, Image&,         \
                                             const Rect&);                                       \
  template void assign_palette_case<D>(const BOp&);

// Eight destinations times eight sources give 64 pairs, while the palette members are instantiated
// once per destination.
TALVO_G_ASSIGN_DEST(Rgb888)
TALVO_G_ASSIGN_DEST(Rgbx8888)
TALVO_G_ASSIGN_DEST(Rgba8888)
TALVO_G_ASSIGN_DEST(Rgb565)
TALVO_G_ASSIGN_DEST(Rgbx5551)
TALVO_G_ASSIGN_DEST(Rgba5551)
TALVO_G_ASSIGN_DEST(Rgbx4444)
TALVO_G_ASSIGN_DEST(Rgba4444)

#undef TALVO_G_ASSIGN_DEST
#undef TALVO_G_ASSIGN_PAIR

}  // namespace talvo::g
