/*
 * Gives images their pixel access, colour key and operation dispatch, and implements the image
 * held in one memory block. Pixel reads go through a Lock, whose pointer and pitch come from the
 * image's virtual lock. fill and copy_from take an operation from the context, set its images and
 * rectangles and hand it to apply, which calls one hook chosen by palette or format id. reset must
 * run before a memory image has pixels; until then its locks come back empty and callers do
 * nothing.
 */
#include "raster/Image.h"

#include <algorithm>
#include <cstring>

#include "raster/Assign.h"
#include "raster/Fill.h"
#include "raster/Op.h"
#include "talvo/Exception.h"

namespace talvo::g {

// ---------------------------------------------------------------------------
// Lock

Image::Lock::Lock(Image& image, const Rect* rect, std::int32_t mode)
    : image(&image), rect{}, mode(mode) {
  // If this call throws, the Lock was never constructed, so its destructor does not run and unlock
  // is not called.
  image.lock(*this, rect, mode);
}

Image::Lock::~Lock() {
  if (pixels) image->unlock(*this);
}

void Image::Lock::unlock() {
  if (pixels) {
    image->unlock(*this);
    // The null pointer marks the lock as given back, so a second unlock or the destructor does not
    // unlock twice.
    pixels = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Image

Image::~Image() = default;

void Image::set_color_key(std::uint32_t key) {
  key_on_ = 1;
  key_ = key;
}

void Image::clear_color_key() { key_on_ = 0; }

void Image::set_color_key_rgba(Rgba8888 colour) { set_color_key(format_.from_rgba(colour)); }

std::uint32_t Image::get_pixel(std::int32_t x, std::int32_t y) {
  const std::int32_t id = format_.id();
  if (id < 1 || id > 9) return 0;
  // The additions are unsigned because x + 1 would overflow a signed integer at the largest
  // coordinate. For a memory image a pixel just outside, such as x = width, raises the lock's
  // logic error instead of returning 0.
  const Rect r{x, y, std::int32_t(std::uint32_t(x) + 1u), std::int32_t(std::uint32_t(y) + 1u)};
  Lock lock(*this, &r, lock_read);
  const std::uint8_t* p = lock.pixels;
  if (!p) return 0;
  switch (id) {
    case fmt_rgb888:
    case fmt_rgbx8888:
      // Both formats read three bytes, so the x byte of a 32-bit pixel never reaches the result.
      return load_pixel<Rgb888>(p);
    case fmt_rgba8888:
      return load_pixel<Rgba8888>(p);
    case fmt_index8:
      return p[0];
    default:
      return load_pixel<Rgb565>(p);
  }
}

Rect Image::bounds() const { return Rect{0, 0, width_, height_}; }

namespace {

// Bounding box of the pixels for which background(value) is false.
template <int N, class Background>
Rect scan_opaque(const Image::Lock& lock, std::int32_t width, std::int32_t height,
                 Background background) {
  // The start values are inverted, so the first hit replaces them all; bottom still being -1 at
  // the end means that no pixel was found.
  std::int32_t left = width, right = -1, top = height, bottom = -1;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = lock.pixels + std::ptrdiff_t(y) * lock.pitch;
    std::int32_t first = -1, last = -1;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t v = 0;
      // Only N bytes are copied, so v is zeroed for each pixel to keep its upper bytes clear.
      std::memcpy(&v, row + std::ptrdiff_t(x) * N, N);
      if (!background(v)) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first >= 0) {
      left = std::min(left, first);
      right = std::max(right, last);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (bottom < 0) return Rect{};
  // The hits are inclusive and the rectangle is half-open: pixels at (3, 2) and (5, 4) give {3, 2,
  // 6, 5}.
  return Rect{left, top, right + 1, bottom + 1};
}

}  // namespace

void Image::opaque_bounds(Rect& out) {
  const std::int32_t id = format_.id();
  if (id < 1 || id > 12) return;
  out = Rect{};
  Lock lock(*this, nullptr, lock_read);
  if (!lock.pixels) return;
  // The stored key is compared even while the key is switched off; with the initial key 0, pixels
  // of value 0 count as background.
  const std::uint32_t k = key_;
  const auto equal_under = [k](std::uint32_t mask) {
    // The exclusive or leaves the differing bits and the mask drops those that do not count: under
    // 0xFFFFFF the pixel 0xFF112233 equals the key 0x00112233.
    return [k, mask](std::uint32_t v) { return ((v ^ k) & mask) == 0; };
  };
  const std::int32_t w = width_, h = height_;
  switch (id) {
    case fmt_rgb888:
      out = scan_opaque<3>(lock, w, h, equal_under(0xFFFFFF));
      break;
    case fmt_rgbx8888:
      out = scan_opaque<4>(lock, w, h, equal_under(0xFFFFFF));
      break;
    case fmt_rgba8888:
      // Here alpha 0 alone decides what is background; the key is not consulted.
      out = scan_opaque<4>(lock, w, h, [](std::uint32_t v) { return (v >> 24) == 0; });
      break;
    case fmt_rgbx5551:
      out = scan_opaque<2>(lock, w, h, equal_under(0x7FFF));
      break;
    case fmt_rgbx4444:
      out = scan_opaque<2>(lock, w, h, equal_under(0x0FFF));
      break;
    case fmt_index8:
      out = scan_opaque<1>(lock, w, h, equal_under(0xFF));
      break;
    case fmt_raw32:
      out = scan_opaque<4>(lock, w, h, equal_under(0xFFFFFFFF));
      break;
    default:
      // All 16 bits are compared, so in Rgba5551 and Rgba4444 a pixel with the key's colour but
      // another alpha is not background.
      out = scan_opaque<2>(lock, w, h, equal_under(0xFFFF));
      break;  // 4, 6, 8, 10, 12
  }
}

ImageContext& Image::context() const { return image_context(); }

void Image::reset(std::int32_t width, std::int32_t height, const PelFmt& format) {
  release();
  width_ = width;
  height_ = height;
  format_ = format;
  try {
    allocate();
  } catch (...) {
    // The old storage is already gone, so a size of 0 x 0 keeps bounds from describing pixels that
    // do not exist.
    width_ = height_ = 0;
    throw;
  }
}

namespace {

// Restores a null target rectangle when an application ends.
class TargetScope {
 public:
  // The destructor also runs when a hook throws, so the operation does not keep a pointer into an
  // image that it may outlive.
  TargetScope(Op& op, const Rect& whole) noexcept : op_(op), was_null_(op.target == nullptr) {
    if (was_null_) op.target = &whole;
  }
  ~TargetScope() {
    if (was_null_) op_.target = nullptr;
  }
  TargetScope(const TargetScope&) = delete;
  TargetScope& operator=(const TargetScope&) = delete;

 private:
  Op& op_;
  bool was_null_;
};

}  // namespace

void Image::apply(Op& op) {
  whole_ = Rect{0, 0, width_, height_};
  TargetScope scope(op, whole_);
  // The palette is tested before the id, so an image with a palette reaches on_palette whatever
  // its format id is.
  if (format_.palette()) {
    op.on_palette();
    return;
  }
  switch (format_.id()) {
    case fmt_raw16b:
      op.on_id12();
      break;
    case fmt_index8:
      op.on_id9();
      break;
    case fmt_raw16:
      op.on_id10();
      break;
    case fmt_raw32:
      op.on_id11();
      break;
    case fmt_rgbx4444:
      op.on_rgbx4444();
      break;
    case fmt_rgba4444:
      op.on_rgba4444();
      break;
    case fmt_rgbx5551:
      op.on_rgbx5551();
      break;
    case fmt_rgba5551:
      op.on_rgba5551();
      break;
    case fmt_rgb565:
      op.on_rgb565();
      break;
    case fmt_rgb888:
      op.on_rgb888();
      break;
    case fmt_rgba8888:
      op.on_rgba8888();
      break;
    case fmt_rgbx8888:
      op.on_rgbx8888();
      break;
    default:
      break;  // no format: the operation is ignored
  }
}

void Image::apply_from(const Rect* target, Image& source, const Rect* source_rect, BOp& op) {
  // A local copy gives the operation a real rectangle to point to even when the caller passed
  // null.
  const Rect from = source_rect ? *source_rect : source.bounds();
  op.target = target;
  op.destination = this;
  op.source = &source;
  op.source_rect = &from;
  apply(op);
  op.source_rect = nullptr;  // do not leave a pointer to this frame behind
}

namespace {

// Gives an operation back to its context when the application ends.
class OpHolder {
 public:
  OpHolder(ImageContext& context, Op* op) noexcept : context_(context), op_(op) {}
  // Releasing in the destructor returns the operation even when applying it raises, as a fill does
  // for an image with a palette.
  ~OpHolder() { context_.release(op_); }
  OpHolder(const OpHolder&) = delete;
  OpHolder& operator=(const OpHolder&) = delete;

 private:
  ImageContext& context_;
  Op* op_;
};

}  // namespace

void Image::fill(std::uint32_t colour, const Rect* rect) {
  ImageContext& ctx = context();
  UOpFillStd* op = ctx.new_fill(colour);
  OpHolder holder(ctx, op);
  op->destination = this;
  // A null rect may be passed on as it is, since apply replaces it with the whole image.
  op->target = rect;
  apply(*op);
}

void Image::copy_from(std::int32_t x, std::int32_t y, Image& source, const Rect* source_rect) {
  ImageContext& ctx = context();
  OpAssignStd* op = ctx.new_assign();
  OpHolder holder(ctx, op);
  const Rect from = source_rect ? *source_rect : source.bounds();
  // The target takes its size from the source rectangle, so nothing is scaled: {2, 3, 6, 8} copied
  // to (10, 20) gives {10, 20, 14, 25}. The sums are unsigned to avoid signed overflow.
  const Rect target{x, y, std::int32_t(std::uint32_t(x) + std::uint32_t(from.width())),
                    std::int32_t(std::uint32_t(y) + std::uint32_t(from.height()))};
  apply_from(&target, source, &from, *op);
}

// ---------------------------------------------------------------------------
// ImageRow

ImageRow::~ImageRow() { ImageRow::release(); }

void ImageRow::allocate() {
  const std::int64_t pitch = std::int64_t(bytes_per_pixel(format_.id())) * width_;
  // The pitch is tested before the multiplication, so both factors fit 31 bits and the product
  // cannot overflow 64. It is also tested for height 0, because pitch_ has only 32 bits.
  if (width_ < 0 || height_ < 0 || pitch > max_block_bytes || pitch * height_ > max_block_bytes) {
    throw_runtime_error(TALVO_SOURCE_LOCATION, "image too large");
  }
  const std::size_t size = std::size_t(pitch * height_);
  // The new block is obtained before the old one is deleted, so a failed allocation leaves the old
  // block in place. An image without pixels still gets one byte, which keeps block_ non-null.
  std::uint8_t* block = new std::uint8_t[size == 0 ? 1 : size]();
  if (owns_block_) delete[] block_;
  block_ = block;
  pitch_ = std::int32_t(pitch);
  owns_block_ = true;
}

void ImageRow::release() {
  if (owns_block_) delete[] block_;
  block_ = nullptr;
  owns_block_ = false;
  // Releasing also switches the key off, and so does reset; a key has to be set after them.
  key_on_ = 0;
}

void ImageRow::lock(Lock& lock, const Rect* rect, std::int32_t /*mode*/) {
  const Rect r = rect ? *rect : bounds();
  lock.rect = r;
  lock.pitch = pitch_;
  lock.pixels = nullptr;
  if (!block_) return;
  if (!r.empty() && (r.left < 0 || r.top < 0 || r.right > width_ || r.bottom > height_)) {
    throw_logic_error(TALVO_SOURCE_LOCATION, "rectangle outside the image");
  }
  if (r.empty() && (r.left < 0 || r.top < 0 || r.left > width_ || r.top > height_)) {
    // An offset from an origin outside the image could form a pointer outside the block, so the
    // block's start stands in.
    lock.pixels = block_;  // nothing will be touched through an empty lock
    return;
  }
  // With a pitch of 300 and 3 bytes per pixel, the top-left pixel (2, 3) lies at offset 3 * 300 +
  // 2 * 3 = 906.
  lock.pixels = block_ + std::ptrdiff_t(r.top) * pitch_ +
                std::ptrdiff_t(r.left) * bytes_per_pixel(format_.id());
}

// The block stays addressable all the time, so there is nothing to give back.
void ImageRow::unlock(Lock& /*lock*/) {}

std::unique_ptr<Image> ImageRow::clone() {
  auto copy = std::make_unique<ImageRow>();
  copy->reset(width_, height_, format_);
  if (format_.palette() || !is_direct_format(format_.id())) {
    // Indices are copied as they are, keyed or not, and the formats without
    // channels are left alone by the copy operation: take the bytes.
    if (block_ && copy->block_)
      std::memcpy(copy->block_, block_, std::size_t(pitch_) * std::size_t(height_));
    if (key_on_) copy->set_color_key(key_);
    return copy;
  }
  if (key_on_) {
    // The key value is laid down first, so any pixel that a keyed copy leaves out still reads as
    // the key in the clone. Filling after the copy would erase it.
    copy->fill(key_);
    copy->set_color_key(key_);
  }
  copy->copy_from(0, 0, *this);
  return copy;
}

}  // namespace talvo::g
