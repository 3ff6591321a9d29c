/*
 * Draws a rectangle of a source with alpha onto a direct-format destination, combining each source
 * pixel with the one already there. draw_case reads the operation and picks the keyed or unkeyed
 * rect function; both lead to draw_rows, whose lambda handles one row at a time for walk_rows. The
 * combining itself is left to draw_value, which works on packed values.
 */
#include "raster/Draw.h"

#include "raster/RowWalk.h"

namespace talvo::g {

namespace {

template <class D, class S, bool Keyed>
void draw_rows(Image& destination, std::int32_t x, std::int32_t y, Image& source,
               const Rect& source_rect) {
  const std::uint32_t key = source.color_key();
  walk_rows(destination, x, y, source, source_rect,
            [=](std::uint8_t* d, const std::uint8_t* s, std::int32_t w) {
              for (std::int32_t i = 0; i < w; ++i, d += D::bytes, s += S::bytes) {
                const std::uint32_t v = load_pixel<S>(s);
                if constexpr (Keyed) {
                  // every bit of the pixel, alpha included; key bits above it play no part
                  if (matches_key<S>(v, key)) continue;
                }
                // The destination is loaded for each drawn pixel because the result depends on it.
                // If the rows overlap with d ahead of s, later pixels read what earlier ones
                // stored.
                store_pixel<D>(d, draw_value<D, S>(load_pixel<D>(d), v));
              }
            });
}

}  // namespace

template <class D, class S>
void draw_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
               const Rect& source_rect) {
  draw_rows<D, S, false>(destination, x, y, source, source_rect);
}

template <class D, class S>
void draw_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                     const Rect& source_rect) {
  draw_rows<D, S, true>(destination, x, y, source, source_rect);
}

// The key mode is chosen once per operation, outside the pixel loop. op.destination must be set,
// since it is dereferenced untested.
template <class D, class S>
void draw_case(const BOp& op) {
  Image& source = source_of(op);
  const Rect from = operation_source_rect(op);
  const Point at = operation_position(op);
  if (source.has_color_key()) {
    draw_rect_keyed<D, S>(*op.destination, at.x, at.y, source, from);
  } else {
    draw_rect<D, S>(*op.destination, at.x, at.y, source, from);
  }
}

// The object comes from plain new and no pointer to it is kept here, so releasing it falls to the
// receiver.
OpDrawStd* ImageContext::new_draw() { return new OpDrawStd(); }

#define TALVO_G_DRAW_PAIR(D, S)                                                                 \
  template void draw_rect<D, S>(Image&, std::int32_t, std::int32_t, Image&, const Rect&);       \
  template void draw_rect_keyed<D, S>(Image&, std::int32_t, std::int32_t, Image&, const Rect&); \
  template void draw_case<D, S>(const BOp&);
// Sources are limited to the three formats with an alpha field, which gives 24 pairs with the
// eight destinations below.
#define TALVO_G_DRAW_DEST(D)     \
  TALVO_G_DRAW_PAIR(D, Rgba8888) \
  TALVO_G_DRAW_PAIR(D, Rgba5551) \
  TALVO_G_DRAW_PAIR(D, Rgba4444)

TALVO_G_DRAW_DEST(Rgb888)
TALVO_G_DRAW_DEST(Rgbx8888)
TALVO_G_DRAW_DEST(Rgba8888)
TALVO_G_DRAW_DEST(Rgb565)
TALVO_G_DRAW_DEST(Rgbx5551)
TALVO_G_DRAW_DEST(Rgba5551)
TALVO_G_DRAW_DEST(Rgbx4444)
TALVO_G_DRAW_DEST(Rgba4444)

#undef TALVO_G_DRAW_DEST
#undef TALVO_G_DRAW_PAIR

}  // namespace talvo::g
