/*
 * Keeps the lifetime, the locking rules and the change tracking of surfaces, textures and vertex
 * buffers. A texture owns its level surfaces, and these forward their reference counts to it, so
 * the whole mip chain lives and dies together. Texel locks made through a texture or a surface
 * meet in one pair of surface methods, which check the request, settle a pending fill and record
 * what changed. Each recorded change takes a fresh version that is also copied to the texture,
 * whose cached fingerprint depends on it. The device core's mutex guards the locks and the set of
 * default-pool resources.
 */
#include "platform/d3d9/resources.h"

#include <algorithm>

#include "platform/d3d9/core.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/environment.h"
#include "platform/d3d9/formats.h"
#include "platform/d3d9/frame_repeat.h"
#include "platform/d3d9/pipeline.h"

namespace platform::d3d9 {

using detail::done;

object::~object() = default;

std::uint32_t object::add_ref() { return ++refs_; }

std::uint32_t object::release()
{
    // The count is kept in a local because the object may be gone by the time it is returned.
    const std::uint32_t n = --refs_;
    if (n == 0)
        delete this;
    return n;
}

std::uint32_t object::ref_count() const { return refs_; }

// Only default-pool resources created with counted_in_pool enter the core's set. Texture levels
// pass false, so a default-pool texture with five levels has one entry, not six.
resource::resource(std::shared_ptr<detail::device_core> core, resource_type type, pool p, std::uint32_t usage, format fmt,
                   bool counted_in_pool)
    : core_(std::move(core)), type_(type), pool_(p), usage_(usage), format_(fmt),
      counted_(counted_in_pool && p == pool_default), serial_(detail::next_serial())
{
    if (counted_) {
        std::lock_guard lock(core_->mutex);
        core_->default_pool.insert(this);
    }
}

// texture::release deletes while it holds this same mutex, so the mutex has to allow the owning
// thread to take it again.
resource::~resource()
{
    if (counted_) {
        std::lock_guard lock(core_->mutex);
        core_->default_pool.erase(this);
    }
}

hresult resource::get_device(device** out)
{
    std::lock_guard lock(core_->mutex);
    if (!out || !core_->owner)
        return done(this, "resource.get_device", err_invalid_call);
    // The reference added here belongs to the caller, who has to release the device.
    core_->owner->add_ref();
    *out = core_->owner;
    return done(this, "resource.get_device", ok);
}

namespace detail {

// Versions come from one counter shared by all surfaces and textures, so no two changes get the
// same number. The first one handed out is 1.
std::uint64_t next_version()
{
    static std::atomic<std::uint64_t> versions{0};
    return ++versions;
}

std::uint64_t next_serial()
{
    static std::atomic<std::uint64_t> serials{0};
    return ++serials;
}

texels make_texels(std::uint32_t width, std::uint32_t height, format fmt, std::uint32_t alignment)
{
    texels t;
    t.width = width;
    t.height = height;
    t.fmt = fmt;
    t.bytes_per_texel = storage_bytes(fmt);
    const std::uint64_t row = std::uint64_t(width) * t.bytes_per_texel;
    // Rounds the row up to a multiple of the alignment, which must not be zero: 5 texels of 4
    // bytes with alignment 16 give a row of 20 and a pitch of (20 + 15) / 16 * 16 = 32.
    const std::uint64_t pitch = (row + alignment - 1) / alignment * alignment;
    t.pitch = static_cast<std::int32_t>(pitch);
    t.bytes.assign(static_cast<std::size_t>(pitch * height), 0);
    return t;
}

} // namespace detail

// Surfaces.

surface::surface(std::shared_ptr<detail::device_core> core, kind k, texture* container, std::uint32_t level,
                 std::uint32_t width, std::uint32_t height, format fmt, pool p, std::uint32_t usage, multisample_type ms,
                 bool counted_in_pool)
    : resource(core, rtype_surface, p, usage, fmt, counted_in_pool), kind_(k), container_(container), level_(level),
      multisample_(ms), texels_(detail::make_texels(width, height, fmt, core->pitch_alignment)), watched_(&core->watching),
      version_(detail::next_version())
{
}

// Holding a level holds its whole texture: the count changed and returned is the texture's. Only a
// surface without a container counts for itself.
std::uint32_t surface::add_ref() { return container_ ? container_->add_ref() : object::add_ref(); }

std::uint32_t surface::release() { return container_ ? container_->release() : object::release(); }

std::uint32_t surface::ref_count() const { return container_ ? container_->ref_count() : object::ref_count(); }

hresult surface::get_desc(surface_desc* out)
{
    if (!out)
        return done(this, "surface.get_desc", err_invalid_call);
    out->fmt = fmt();
    out->type = rtype_surface;
    out->usage = usage();
    out->pool_kind = pool_kind();
    out->multisample = multisample_;
    out->multisample_quality = 0;
    out->width = texels_.width;
    out->height = texels_.height;
    return done(this, "surface.get_desc", ok);
}

// Records a fill of the whole surface without touching the texels. It counts as a change at once,
// and a second call before the texels are needed just replaces the colour.
void surface::defer_fill(std::uint32_t argb)
{
    mark_changed(nullptr);
    fill_deferred_ = true;
    fill_color_ = argb;
}

// Takes no new version, because defer_fill already did when the fill was requested.
void surface::write_deferred_fill() const
{
    fill_deferred_ = false;
    fill_texels(texels_, rect{0, 0, std::int32_t(texels_.width), std::int32_t(texels_.height)}, fill_color_);
}

// A position outside the surface reads as 0.
std::uint32_t surface::read_pixel(std::uint32_t x, std::uint32_t y) const
{
    used(false);
    settle_fill();
    std::uint32_t argb = 0;
    if (x < texels_.width && y < texels_.height)
        decode_texel(texels_.fmt, texels_.at(x, y), argb);
    return argb;
}

hresult surface::lock_texels(const char* call, locked_rect* out, const rect* area, std::uint32_t flags)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, call, flags);
    if (hresult hr; finish.injected(hr))
        return hr;
    // A surface holds one lock at a time; a second request fails until the first is unlocked.
    if (!out || locked_)
        return finish(err_invalid_call);

    bool lockable = true;
    // A render target texture level is lockable only if it also has depth-stencil usage and a
    // lockable depth format. Other default-pool levels need dynamic usage, while levels in other
    // pools and offscreen surfaces have no restriction here.
    switch (kind_) {
    case kind::texture_level:
        if ((usage() & (usage_render_target | usage_depth_stencil)) != 0)
            lockable = (usage() & usage_depth_stencil) && is_lockable_depth_format(fmt());
        else if (pool_kind() == pool_default)
            lockable = (usage() & usage_dynamic) != 0;
        break;
    case kind::back_buffer:
        lockable = core_->owner && (core_->owner->parameters().flags & present_flag_lockable_back_buffer) != 0 &&
                   multisample_ == multisample_none;
        break;
    case kind::depth_stencil:
        lockable = is_lockable_depth_format(fmt());
        break;
    case kind::offscreen:
        break;
    }
    if (!lockable)
        return finish(err_invalid_call);
    // Discarding needs dynamic usage and contradicts a read-only lock.
    if ((flags & lock_discard) && ((usage() & usage_dynamic) == 0 || (flags & lock_read_only)))
        return finish(err_invalid_call);

    // Right and bottom are exclusive: on a 64 x 64 surface {0, 0, 64, 64} is accepted, while {0,
    // 0, 65, 64} and the empty {8, 8, 8, 16} are refused.
    rect r{0, 0, static_cast<std::int32_t>(texels_.width), static_cast<std::int32_t>(texels_.height)};
    if (area) {
        if (area->left < 0 || area->top < 0 || area->left >= area->right || area->top >= area->bottom ||
            area->right > r.right || area->bottom > r.bottom)
            return finish(err_invalid_call);
        r = *area;
    }
    // A lock with lock_no_dirty_update leaves the texture's dirty region alone, but still takes a
    // new version below if it can write.
    if (container_ && !(flags & (lock_read_only | lock_no_dirty_update)))
        container_->mark_dirty(level_, r);

    used((flags & lock_read_only) == 0);
    // The fill has to reach the texels before the caller gets the pointer; written later, it would
    // erase what the caller wrote.
    settle_fill();
    locked_ = true;
    locked_for_writing_ = (flags & lock_read_only) == 0;
    locked_area_ = r;
    // Marked here and again at unlock, since the caller writes in between and a copy converted
    // during the lock would miss the later writes.
    if (locked_for_writing_)
        mark_changed(&r);
    out->pitch = texels_.pitch;
    // Points at the top left texel of the locked area, while the pitch stays that of the whole
    // surface.
    out->bits = texels_.at(static_cast<std::uint32_t>(r.left), static_cast<std::uint32_t>(r.top));
    // Reported through done rather than finish, so that the resolved rectangle goes along with the
    // flags.
    return done(this, call, ok, flags, r.left, r.top, r.right, r.bottom);
}

hresult surface::unlock_texels(const char* call)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, call);
    if (hresult hr; finish.injected(hr))
        return hr;
    if (!locked_)
        return finish(err_invalid_call);
    locked_ = false;
    // What was written through the lock is converted afresh.
    if (locked_for_writing_)
        mark_changed(&locked_area_);
    return finish(ok);
}

void surface::used_outside(bool write) const
{
    std::lock_guard lock(core_->mutex);
    if (core_->owner)
        core_->owner->texels_used(*this, write);
}

// Takes a new version for the surface and its texture and widens the area of the converted copy
// that is out of date. A null area means the whole surface.
void surface::mark_changed(const rect* area)
{
    version_ = detail::next_version();
    if (container_)
        container_->version_ = version_;
    argb_copy& c = copy_;
    const rect whole{0, 0, static_cast<std::int32_t>(texels_.width), static_cast<std::int32_t>(texels_.height)};
    if (!area) {
        c.stale = true;
        c.stale_area = whole;
        return;
    }
    const rect r = *area;
    // With an up-to-date copy the stored area is a leftover, so it is replaced and not joined.
    if (!c.stale) {
        c.stale = true;
        c.stale_area = r;
        return;
    }
    // Changes join into one bounding box: {0, 0, 4, 4} and {8, 8, 12, 12} become {0, 0, 12, 12}.
    c.stale_area.left = std::min(c.stale_area.left, r.left);
    c.stale_area.top = std::min(c.stale_area.top, r.top);
    c.stale_area.right = std::max(c.stale_area.right, r.right);
    c.stale_area.bottom = std::max(c.stale_area.bottom, r.bottom);
}

hresult surface::lock_rect(locked_rect* out, const rect* area, std::uint32_t flags)
{
    return lock_texels("surface.lock_rect", out, area, flags);
}

hresult surface::unlock_rect() { return unlock_texels("surface.unlock_rect"); }

// Textures.

texture::texture(std::shared_ptr<detail::device_core> core, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                 std::uint32_t usage, format fmt, pool p)
    : resource(core, rtype_texture, p, usage, fmt, true), version_(detail::next_version())
{
    for (std::uint32_t i = 0; i < levels; ++i) {
        // Each level halves the one before, but no side drops below 1: 64 x 16 goes 32 x 8, 16 x
        // 4, 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        const std::uint32_t w = std::max(1u, width >> i);
        const std::uint32_t h = std::max(1u, height >> i);
        levels_.push_back(
            new surface(core, surface::kind::texture_level, this, i, w, h, fmt, p, usage, multisample_none, false));
    }
    dirty_rect_ = {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

texture::~texture()
{
    // Levels are deleted directly, because their release would count down this texture instead.
    for (surface* s : levels_)
        delete s;
}

std::uint32_t texture::add_ref() { return count_up() + bindings_.load(std::memory_order_relaxed); }

// The texture goes only when both outside references and bindings are gone. With one of each, this
// returns 1 and the later unbind deletes it.
std::uint32_t texture::release()
{
    // The core, and with it the lock, outlives a delete of the texture.
    const std::shared_ptr<detail::device_core> core = core_;
    std::lock_guard lock(core->mutex);
    const std::uint32_t n = count_down();
    const std::uint32_t bound = bindings_.load(std::memory_order_relaxed);
    if (n == 0 && bound == 0)
        delete this;
    return n + bound;
}

std::uint32_t texture::ref_count() const { return count() + bindings_.load(std::memory_order_relaxed); }

// May delete the texture, so the caller must not touch it afterwards. The load and the store are
// separate steps, so changes to the binding count must not run at the same time.
void texture::unbind()
{
    const std::uint32_t bound = bindings_.load(std::memory_order_relaxed) - 1;
    bindings_.store(bound, std::memory_order_relaxed);
    if (bound == 0 && count() == 0)
        delete this;
}

std::uint64_t texture::fingerprint() const
{
    if (fingerprint_version_ == version_)
        return fingerprint_;
    // Size, format and level count are hashed first, so a 2 x 8 and a 4 x 4 texture with the same
    // bytes feed different input to the hash.
    const std::uint32_t head[] = {width(), height(), static_cast<std::uint32_t>(fmt()),
                                  static_cast<std::uint32_t>(levels_.size())};
    std::uint64_t h = detail::fingerprint(reinterpret_cast<const std::uint8_t*>(head), sizeof head, 0);
    for (const surface* level : levels_) {
        const texels& t = level->pixels();
        // Only the texels of a row are hashed, not the padding up to the pitch, so the pitch
        // alignment does not affect the result.
        const std::size_t row = std::size_t(t.width) * t.bytes_per_texel;
        for (std::uint32_t y = 0; y < t.height; ++y)
            h = detail::fingerprint(t.at(0, y), row, h);
    }
    // Reading may write a deferred fill, which keeps the version.
    fingerprint_ = h;
    fingerprint_version_ = version_;
    return h;
}

std::uint32_t texture::get_level_count() const { return static_cast<std::uint32_t>(levels_.size()); }

hresult texture::get_level_desc(std::uint32_t level, surface_desc* out)
{
    if (level >= levels_.size() || !out)
        return done(this, "texture.get_level_desc", err_invalid_call, level);
    levels_[level]->get_desc(out);
    return done(this, "texture.get_level_desc", ok, level);
}

hresult texture::get_surface_level(std::uint32_t level, surface** out)
{
    const detail::journaled_call finish(this, "texture.get_surface_level", level);
    if (hresult hr; finish.injected(hr))
        return hr;
    if (level >= levels_.size() || !out)
        return finish(err_invalid_call);
    // Counts on the texture, which is where releasing the returned surface counts down.
    add_ref();
    *out = levels_[level];
    return finish(ok);
}

hresult texture::lock_rect(std::uint32_t level, locked_rect* out, const rect* area, std::uint32_t flags)
{
    if (level >= levels_.size())
        return done(this, "texture.lock_rect", err_invalid_call, flags);
    return levels_[level]->lock_texels("texture.lock_rect", out, area, flags);
}

hresult texture::unlock_rect(std::uint32_t level)
{
    if (level >= levels_.size())
        return done(this, "texture.unlock_rect", err_invalid_call);
    return levels_[level]->unlock_texels("texture.unlock_rect");
}

hresult texture::add_dirty_rect(const rect* area)
{
    std::lock_guard lock(core_->mutex);
    const rect whole{0, 0, static_cast<std::int32_t>(width()), static_cast<std::int32_t>(height())};
    if (!area) {
        dirty_ = true;
        dirty_rect_ = whole;
        return done(this, "texture.add_dirty_rect", ok, 0);
    }
    if (area->left < 0 || area->top < 0 || area->left >= area->right || area->top >= area->bottom ||
        area->right > whole.right || area->bottom > whole.bottom)
        return done(this, "texture.add_dirty_rect", err_invalid_call, 1);
    mark_dirty(0, *area);
    return done(this, "texture.add_dirty_rect", ok, 1);
}

void texture::mark_dirty(std::uint32_t level, const rect& area)
{
    // Scale the region up to level 0, covering every texel it touches.
    rect r{area.left << level, area.top << level, area.right << level, area.bottom << level};
    // Clamping matters for levels whose side was held at 1: level 5 of a 64 x 16 texture is 2 x 1,
    // and its bottom of 1 scales to 32, beyond the 16 rows there are.
    r.right = std::min<std::int32_t>(r.right, static_cast<std::int32_t>(width()));
    r.bottom = std::min<std::int32_t>(r.bottom, static_cast<std::int32_t>(height()));
    if (!dirty_) {
        dirty_rect_ = r;
        dirty_ = true;
        return;
    }
    dirty_rect_.left = std::min(dirty_rect_.left, r.left);
    dirty_rect_.top = std::min(dirty_rect_.top, r.top);
    dirty_rect_.right = std::max(dirty_rect_.right, r.right);
    dirty_rect_.bottom = std::max(dirty_rect_.bottom, r.bottom);
}

// Vertex buffers.

vertex_buffer::vertex_buffer(std::shared_ptr<detail::device_core> core, std::uint32_t length, std::uint32_t usage,
                             std::uint32_t fvf, pool p)
    : resource(std::move(core), rtype_vertex_buffer, p, usage, fmt_vertexdata, true), bytes_(length, 0), fvf_(fvf)
{
}

hresult vertex_buffer::lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "vertex_buffer.lock", offset, size, flags);
    if (hresult hr; finish.injected(hr))
        return hr;
    if (!data)
        return finish(err_invalid_call);
    // Size 0 means up to the end of the buffer. The sum is made in 64 bits, so a large offset plus
    // size cannot wrap round and pass the test.
    const std::uint64_t end = size == 0 ? bytes_.size() : std::uint64_t(offset) + size;
    // The offset needs its own test, since with size 0 the end does not depend on it.
    if (offset > bytes_.size() || end > bytes_.size())
        return finish(err_invalid_call);
    if ((flags & (lock_discard | lock_no_overwrite)) && (usage() & usage_dynamic) == 0)
        return finish(err_invalid_call);
    if ((flags & lock_discard) && (flags & lock_read_only))
        return finish(err_invalid_call);
    // Unlike surfaces, vertex buffers allow several locks at once, each needing its own unlock.
    // They share one storage, so even a discarding lock still sees the old bytes.
    ++locks_;
    *data = bytes_.data() + offset;
    return finish(ok);
}

hresult vertex_buffer::unlock()
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "vertex_buffer.unlock");
    if (hresult hr; finish.injected(hr))
        return hr;
    if (locks_ == 0)
        return finish(err_invalid_call);
    --locks_;
    return finish(ok);
}

hresult vertex_buffer::get_desc(vertex_buffer_desc* out)
{
    if (!out)
        return done(this, "vertex_buffer.get_desc", err_invalid_call);
    out->fmt = fmt_vertexdata;
    out->type = rtype_vertex_buffer;
    out->usage = usage();
    out->pool_kind = pool_kind();
    out->size = length();
    out->fvf = fvf_;
    return done(this, "vertex_buffer.get_desc", ok);
}

} // namespace platform::d3d9
