#pragma once

// Raster images: the abstract image with its colour key and locks, and the
// memory image that keeps its pixels in one block.

#include <cstdint>
#include <memory>

#include "raster/PelFmt.h"
#include "raster/Rect.h"

namespace talvo::g {

class ImageContext;
class Op;
class BOp;

// Lock modes.
enum : std::int32_t {
  lock_read_write = 0,
  lock_read = 1,
  lock_write = 3,  // the previous content may be discarded
};

class Image {
 public:
  // Scoped access to a rectangle of pixels. The constructor locks; the
  // destructor unlocks when the lock produced a pixel pointer. A lock may
  // come back without pixels (a lost device); callers then touch nothing.
  class Lock {
   public:
    // Locks rect (null: the whole image) of image in mode.
    Lock(Image& image, const Rect* rect, std::int32_t mode);
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    virtual ~Lock();

    // Unlocks now; the destructor then does nothing.
    void unlock();

    // Filled by Image::lock.
    Image* image;
    Rect rect;
    std::int32_t mode;
    std::uint8_t* pixels = nullptr;  // the rectangle's top-left pixel
    std::int32_t pitch = 0;          // bytes from one row to the next
  };

  Image() noexcept = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  virtual ~Image();

  // A new memory image with the same size, format, key and pixels.
  virtual std::unique_ptr<Image> clone() = 0;
  // Creates the pixel storage for the current size and format.
  virtual void allocate() = 0;
  // Frees the pixel storage.
  virtual void release() = 0;
  // Fills lock with the pixel pointer and pitch of rect (null: whole image).
  virtual void lock(Lock& lock, const Rect* rect, std::int32_t mode) = 0;
  virtual void unlock(Lock& lock) = 0;
  // Switches the colour key on with a raw value in the image's own format.
  virtual void set_color_key(std::uint32_t key);
  // Switches the key off; the stored value stays.
  virtual void clear_color_key();
  // Raw pixel at (x, y): ids 1 and 2 three bytes, 3 four, 4..8 two, 9 one;
  // 0 for other ids.
  virtual std::uint32_t get_pixel(std::int32_t x, std::int32_t y);
  virtual Rect bounds() const;
  // Smallest rectangle holding every pixel that is not background; (0,0,0,0)
  // when there is none. Left unchanged for format ids outside 1..12.
  virtual void opaque_bounds(Rect& out);
  // The library's image context.
  virtual ImageContext& context() const;

  // Releases the storage, takes the size and a deep copy of the format, and
  // allocates. A failed allocation leaves the image 0 x 0.
  void reset(std::int32_t width, std::int32_t height, const PelFmt& format);
  // Sets the key to the colour converted into the image's format (the
  // nearest entry's index for an image with a palette).
  void set_color_key_rgba(Rgba8888 colour);

  // Applies op to this image: first dispatch by palette or format id. A null
  // target rectangle stands for the whole image during the call.
  void apply(Op& op);
  // Applies a two-image operation with this image as destination; a null
  // source rectangle stands for the whole source.
  void apply_from(const Rect* target, Image& source, const Rect* source_rect, BOp& op);
  // Fills rect (null: whole image) with a raw pixel value of this format.
  void fill(std::uint32_t colour, const Rect* rect = nullptr);
  // Copies source_rect of source (null: all of it) to (x, y) with conversion.
  void copy_from(std::int32_t x, std::int32_t y, Image& source, const Rect* source_rect = nullptr);

  std::int32_t width() const noexcept { return width_; }
  std::int32_t height() const noexcept { return height_; }
  const PelFmt& format() const noexcept { return format_; }
  bool has_color_key() const noexcept { return key_on_ != 0; }
  std::uint32_t color_key() const noexcept { return key_; }

 protected:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  PelFmt format_;
  std::int32_t key_on_ = 0;
  std::uint32_t key_ = 0;
  // The clip is never switched on; operations are not limited by it.
  std::int32_t clip_on_ = 0;
  Rect clip_{};

 private:
  // The target of an operation applied without one, during the application.
  Rect whole_{};
};

// A memory image: rows follow each other without gaps in one block.
class ImageRow : public Image {
 public:
  // Largest pixel block an image may have, in bytes.
  static constexpr std::int64_t max_block_bytes = INT32_MAX;

  ImageRow() noexcept = default;
  ~ImageRow() override;

  std::unique_ptr<Image> clone() override;
  // Allocates a zeroed block; a size that is negative or whose block would
  // exceed max_block_bytes is refused with a runtime error.
  void allocate() override;
  void release() override;
  // A non-empty rectangle outside the image raises a logic error.
  void lock(Lock& lock, const Rect* rect, std::int32_t mode) override;
  void unlock(Lock& lock) override;

  std::uint8_t* block() const noexcept { return block_; }
  std::int32_t pitch() const noexcept { return pitch_; }

 protected:
  std::uint8_t* block_ = nullptr;
  std::int32_t pitch_ = 0;
  bool owns_block_ = false;
};

}  // namespace talvo::g
