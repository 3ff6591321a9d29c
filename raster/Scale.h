#pragma once

// Re-creating an image at a new size from a source image: nearest pixel or
// the area average of interpolated samples, with clamped or wrapped edges.
// All arithmetic is 16.16 fixed point; results are truncated.

#include <cstdint>

#include "raster/Image.h"

namespace talvo::g {

// Kinds of scale_image.
enum : std::int32_t {
  scale_kind_nearest = 0,  // nearest source pixel
  scale_kind_clamp = 1,    // area average, both axes clamped
  scale_kind_wrap_x = 2,   // area average, horizontal edges wrapped, vertical clamped
  scale_kind_wrap_y = 3,   // area average, horizontal edges clamped, vertical wrapped
  scale_kind_wrap = 4,     // area average, both axes wrapped
};

// Largest source width or height scale_image accepts: 16.16 positions of
// the source must fit a signed 32-bit integer.
inline constexpr std::int32_t max_scale_source = 32767;

// Re-creates destination with width x height and the source's format and
// fills it from source (which may be destination itself) by kind 0 to 4.
// At the source's own size destination becomes a copy of it, colour key
// included. Kinds 1 to 4 average formats 1 to 8 and take the nearest pixel
// for format 9; another kind or format leaves the re-created destination
// unwritten. A width or height below 1, or a source outside 1 x 1 to
// 32767 x 32767, raises a domain error before anything is changed.
void scale_image(Image& destination, Image& source, std::int32_t width, std::int32_t height,
                 std::int32_t kind);

// The routines behind scale_image, on locked pixels. Pitches are the bytes
// from the start of one row to the next. Sizes must be at least 1, the
// source's at most max_scale_source.

// Copies the nearest source pixel of N bytes, unchanged.
template <int N>
void scale_nearest(std::uint8_t* destination, std::int32_t destination_pitch, std::int32_t width,
                   std::int32_t height, const std::uint8_t* source, std::int32_t source_pitch,
                   std::int32_t source_width, std::int32_t source_height);

// Area average of pixel struct F through Collector (RGBCollector<F> or
// RGBACollector<F>) with the edges of Kind (1 to 4).
template <class F, class Collector, int Kind>
void scale_average(std::uint8_t* destination, std::int32_t destination_pitch, std::int32_t width,
                   std::int32_t height, const std::uint8_t* source, std::int32_t source_pitch,
                   std::int32_t source_width, std::int32_t source_height);

// The same with a Void collector, which leaves out pixels equal to key (the
// raw key in F's encoding); a pixel without samples receives key.
template <class F, class Collector, int Kind>
void scale_average(std::uint8_t* destination, std::int32_t destination_pitch, std::int32_t width,
                   std::int32_t height, const std::uint8_t* source, std::int32_t source_pitch,
                   std::int32_t source_width, std::int32_t source_height, std::uint32_t key);

}  // namespace talvo::g
