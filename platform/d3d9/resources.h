// Reference-counted objects of the Direct3D 9 stand-in: textures, surfaces
// and vertex buffers. Texels are stored in their format with a row pitch, as
// a video driver keeps them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/results.h"
#include "platform/d3d9/types.h"

namespace platform::d3d9 {

class device;
class texture;

namespace detail {
struct device_core;
class frame_repeat;
} // namespace detail

// Base of every object of the stand-in. A new object holds one reference;
// the last release deletes it.
class object {
public:
    object(const object&) = delete;
    object& operator=(const object&) = delete;

    virtual std::uint32_t add_ref();
    virtual std::uint32_t release();
    // References held now (for tests).
    virtual std::uint32_t ref_count() const;

protected:
    object() = default;
    virtual ~object();

    // The reference count moved by one, without deleting anything.
    std::uint32_t count_up() { return ++refs_; }
    std::uint32_t count_down() { return --refs_; }
    std::uint32_t count() const { return refs_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint32_t> refs_{1};
};

class resource : public object {
public:
    // The device that created the resource, with a reference added; fails
    // once that device is gone.
    hresult get_device(device** out);

    resource_type type() const { return type_; }
    pool pool_kind() const { return pool_; }
    std::uint32_t usage() const { return usage_; }
    format fmt() const { return format_; }
    // Given at creation and never again in the process: names the resource
    // where an address, reused once it is deleted, would not.
    std::uint64_t serial() const { return serial_; }

protected:
    friend class device;
    resource(std::shared_ptr<detail::device_core> core, resource_type type, pool p, std::uint32_t usage, format fmt,
             bool counted_in_pool);
    ~resource() override;

    std::shared_ptr<detail::device_core> core_;

private:
    resource_type type_;
    pool pool_;
    std::uint32_t usage_;
    format format_;
    bool counted_;
    std::uint64_t serial_;
};

// Stored texels of one surface.
struct texels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    format fmt = fmt_unknown;
    std::int32_t pitch = 0;
    std::uint32_t bytes_per_texel = 0;
    std::vector<std::uint8_t> bytes;

    std::uint8_t* at(std::uint32_t x, std::uint32_t y)
    {
        return bytes.data() + std::size_t(y) * std::size_t(pitch) + std::size_t(x) * bytes_per_texel;
    }
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const
    {
        return bytes.data() + std::size_t(y) * std::size_t(pitch) + std::size_t(x) * bytes_per_texel;
    }
};

// The rasteriser's copy of a surface's texels as rows of 0xAARRGGBB, kept
// for surfaces stored in another format so that sampling reads them as they
// are. A change to the texels marks the part it touched stale; the
// rasteriser converts that part again before it next samples.
struct argb_copy {
    std::vector<std::uint32_t> pixels; // width x height, empty until first made
    bool stale = true;
    rect stale_area; // the part to convert again when stale
};

class surface : public resource {
public:
    enum class kind { texture_level, back_buffer, depth_stencil, offscreen };

    // A level of a texture shares the reference count of its texture, so a
    // held level keeps the texture alive.
    std::uint32_t add_ref() override;
    std::uint32_t release() override;
    std::uint32_t ref_count() const override;

    hresult get_desc(surface_desc* out);
    hresult lock_rect(locked_rect* out, const rect* area, std::uint32_t flags);
    hresult unlock_rect();

    // Stand-in access for tests, the rasteriser and the presenting window.
    kind surface_kind() const { return kind_; }
    texture* container() const { return container_; }
    std::uint32_t level_index() const { return level_; }
    std::uint32_t width() const { return texels_.width; }
    std::uint32_t height() const { return texels_.height; }
    bool locked() const { return locked_; }
    const texels& pixels() const
    {
        used(false);
        settle_fill();
        return texels_;
    }
    // Writable texels: the rasteriser's copy counts them as changed.
    texels& pixels()
    {
        used(true);
        settle_fill();
        mark_changed(nullptr);
        return texels_;
    }
    // Changes with every change of the texels; unique in the process.
    std::uint64_t version() const { return version_; }
    // A fill of every texel with one colour (0xAARRGGBB), written when the
    // texels are next read or written; a draw that replaces every texel
    // drops it instead.
    void defer_fill(std::uint32_t argb);
    bool fill_deferred() const { return fill_deferred_; }
    // Writes a deferred fill now.
    void settle_fill() const
    {
        if (fill_deferred_)
            write_deferred_fill();
    }
    // Forgets a deferred fill: the caller is about to write every texel.
    void drop_deferred_fill() { fill_deferred_ = false; }
    // Writable texels as they are stored, a deferred fill not yet written
    // (for the rasteriser, which settles or drops it before it writes).
    texels& stored_pixels()
    {
        used(true);
        mark_changed(nullptr);
        return texels_;
    }
    // The rasteriser's converted copy (see argb_copy).
    argb_copy& sampling_copy() const
    {
        used(false);
        return copy_;
    }
    // The texel at (x, y) as 0xAARRGGBB; 0 outside the surface or for a
    // format that has no colour conversion.
    std::uint32_t read_pixel(std::uint32_t x, std::uint32_t y) const;

private:
    friend class device;
    friend class texture;
    friend class detail::frame_repeat;
    surface(std::shared_ptr<detail::device_core> core, kind k, texture* container, std::uint32_t level, std::uint32_t width,
            std::uint32_t height, format fmt, pool p, std::uint32_t usage, multisample_type ms, bool counted_in_pool);

    hresult lock_texels(const char* call, locked_rect* out, const rect* area, std::uint32_t flags);
    hresult unlock_texels(const char* call);
    // Marks a part of the texels (all of them for null) changed.
    void mark_changed(const rect* area);
    void write_deferred_fill() const;
    // The texels are read or written from outside the device's calls: a
    // device that repeats frames hears of it while it watches.
    void used(bool write) const
    {
        if (watched_->load(std::memory_order_relaxed))
            used_outside(write);
    }
    void used_outside(bool write) const;

    kind kind_;
    texture* container_;
    std::uint32_t level_;
    multisample_type multisample_;
    // Written by a deferred fill when it is read (mutable for that alone).
    mutable texels texels_;
    mutable bool fill_deferred_ = false;
    std::uint32_t fill_color_ = 0;
    bool locked_ = false;
    bool locked_for_writing_ = false;
    rect locked_area_;
    mutable argb_copy copy_;
    const std::atomic<bool>* watched_;
    std::uint64_t version_;
    // A call the device let wait uses the texels.
    bool awaited_ = false;
};

class texture : public resource {
public:
    // A device's binding of the texture counts as a reference (and keeps it
    // alive) without touching the shared count: bindings change under the
    // device's lock, and so does a release.
    std::uint32_t add_ref() override;
    std::uint32_t release() override;
    std::uint32_t ref_count() const override;

    std::uint32_t get_level_count() const;
    hresult get_level_desc(std::uint32_t level, surface_desc* out);
    hresult get_surface_level(std::uint32_t level, surface** out);
    hresult lock_rect(std::uint32_t level, locked_rect* out, const rect* area, std::uint32_t flags);
    hresult unlock_rect(std::uint32_t level);
    // Marks a region of level 0 (everything for null) for the next
    // update_texture from this texture.
    hresult add_dirty_rect(const rect* area);

    // Stand-in access.
    surface* level(std::uint32_t i) const { return i < levels_.size() ? levels_[i] : nullptr; }
    std::uint32_t width() const { return levels_.front()->width(); }
    std::uint32_t height() const { return levels_.front()->height(); }
    bool has_dirty_region() const { return dirty_; }
    rect dirty_region() const { return dirty_rect_; }
    // Changes with every change of a level's texels; unique in the process.
    std::uint64_t version() const { return version_; }
    // Of the size, the format and the texels of every level: equal for
    // textures that hold the same picture.
    std::uint64_t fingerprint() const;

private:
    friend class device;
    friend class surface;
    friend class detail::frame_repeat;
    texture(std::shared_ptr<detail::device_core> core, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
            std::uint32_t usage, format fmt, pool p);
    ~texture() override;

    // Binding and unbinding by a device, under its lock; the last unbinding
    // of a texture without references deletes it.
    void bind() { bindings_.store(bindings_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    void unbind();

    void mark_dirty(std::uint32_t level, const rect& area);
    void clear_dirty()
    {
        dirty_ = false;
        dirty_rect_ = {};
    }

    std::vector<surface*> levels_;
    // Stages of devices the texture is bound to; written under the lock,
    // read anywhere.
    std::atomic<std::uint32_t> bindings_{0};
    bool dirty_ = true;
    rect dirty_rect_;
    std::uint64_t version_;
    mutable std::uint64_t fingerprint_ = 0;
    mutable std::uint64_t fingerprint_version_ = 0;
};

class vertex_buffer : public resource {
public:
    // A size of 0 locks from the offset to the end. Locks nest; every lock
    // needs its unlock.
    hresult lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
    hresult unlock();
    hresult get_desc(vertex_buffer_desc* out);

    // Stand-in access.
    std::uint32_t length() const { return static_cast<std::uint32_t>(bytes_.size()); }
    std::uint32_t lock_count() const { return locks_; }
    std::uint32_t fvf() const { return fvf_; }
    const std::uint8_t* data() const { return bytes_.data(); }

private:
    friend class device;
    vertex_buffer(std::shared_ptr<detail::device_core> core, std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                  pool p);

    std::vector<std::uint8_t> bytes_;
    std::uint32_t fvf_;
    std::uint32_t locks_ = 0;
};

// Shaders cannot be created on the software device; only null shaders are
// set.
class vertex_shader;
class pixel_shader;

} // namespace platform::d3d9
