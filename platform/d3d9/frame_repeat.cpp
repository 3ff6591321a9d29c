#include "platform/d3d9/frame_repeat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/d3d9/core.h"
#include "platform/d3d9/formats.h"
#include "platform/d3d9/resources.h"

namespace platform::d3d9::detail {

void frame_log::append(const logged_call& call, byte_pieces pieces)
{
    logged_call c = call;
    c.offset = static_cast<std::uint32_t>(bytes_.size());
    for (const std::span<const std::uint8_t>& piece : pieces)
        bytes_.insert(bytes_.end(), piece.begin(), piece.end());
    c.size = static_cast<std::uint32_t>(bytes_.size() - c.offset);
    calls_.push_back(c);
    if (draws(c.kind))
        drawing_end_ = calls_.size();
}

bool frame_log::matches(std::size_t i, const logged_call& call, byte_pieces pieces) const
{
    if (i >= calls_.size())
        return false;
    const logged_call& c = calls_[i];
    if (c.kind != call.kind || c.a != call.a || c.b != call.b || c.c != call.c || c.d != call.d ||
        c.identity != call.identity)
        return false;
    std::size_t at = c.offset;
    const std::size_t end = std::size_t(c.offset) + c.size;
    for (const std::span<const std::uint8_t>& piece : pieces) {
        if (piece.size() > end - at || (!piece.empty() && std::memcmp(bytes_.data() + at, piece.data(), piece.size()) != 0))
            return false;
        at += piece.size();
    }
    return at == end;
}

namespace {

bool same_viewport(const viewport& a, const viewport& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           std::memcmp(&a.min_z, &b.min_z, sizeof a.min_z) == 0 && std::memcmp(&a.max_z, &b.max_z, sizeof a.max_z) == 0;
}

template <class T, std::size_t N>
bool same_bytes(const std::array<T, N>& a, const std::array<T, N>& b)
{
    return std::memcmp(a.data(), b.data(), sizeof(T) * N) == 0;
}

} // namespace

surface_serials serials_of(const device_state& s)
{
    return {s.render_target ? s.render_target->serial() : 0, s.depth_stencil ? s.depth_stencil->serial() : 0};
}

bool same_state(const device_state& a, const device_state& b, surface_serials b_serials)
{
    const surface_serials a_serials = serials_of(a);
    if (a_serials.render_target != b_serials.render_target || a_serials.depth_stencil != b_serials.depth_stencil)
        return false;
    if (!same_bytes(a.render, b.render) || !same_bytes(a.stage, b.stage) || !same_bytes(a.sampler, b.sampler) ||
        !same_bytes(a.transforms, b.transforms))
        return false;
    return same_viewport(a.view, b.view) && a.scissor.left == b.scissor.left && a.scissor.top == b.scissor.top &&
           a.scissor.right == b.scissor.right && a.scissor.bottom == b.scissor.bottom && a.fvf == b.fvf &&
           a.software_vertex_processing == b.software_vertex_processing && a.current_palette == b.current_palette &&
           a.in_scene == b.in_scene;
}

std::uint64_t fingerprint(const std::uint8_t* bytes, std::size_t size, std::uint64_t seed)
{
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull;
    constexpr std::uint64_t k2 = 0xC2B2AE3D27D4EB4Full;
    std::uint64_t h = seed ^ (size * k2);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        h = std::rotl(h ^ (w * k2), 31) * k1;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes + i, size - i);
    h = std::rotl(h ^ (tail * k2), 31) * k1;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

} // namespace platform::d3d9::detail

namespace platform::d3d9 {

using detail::call_kind;
using detail::frame_repeat;
using detail::logged_call;

void device::change(const logged_call& call, std::span<const std::uint8_t> bytes)
{
    log_call(call, {bytes});
    apply(call, bytes.data());
}

bool device::log_call(const logged_call& call, detail::byte_pieces pieces)
{
    frame_repeat& r = *repeat_;
    switch (r.now) {
    case frame_repeat::mode::normal:
        return false;
    case frame_repeat::mode::recording: {
        if (r.spoiled)
            return false;
        std::size_t size = 0;
        for (const std::span<const std::uint8_t>& piece : pieces)
            size += piece.size();
        if (r.frame.byte_count() + size > detail::max_logged_bytes) {
            r.spoiled = true;
            return false;
        }
        r.frame.append(call, pieces);
        if (detail::draws(call.kind)) {
            keep_before_drawing(state_.render_target);
            if (state_.depth_stencil)
                keep_before_drawing(state_.depth_stencil);
        }
        return false;
    }
    case frame_repeat::mode::repeating:
        if (!r.reference.matches(r.matched, call, pieces)) {
            catch_up();
            return false;
        }
        r.frame.append(call, pieces);
        ++r.matched;
        hold_what_waits(call);
        return detail::draws(call.kind);
    }
    return false;
}

bool device::log_drawing(const logged_call& call, const std::uint8_t* vertices)
{
    if (repeat_->now == frame_repeat::mode::normal)
        return false;
    const std::size_t size = call.d == 0 ? 0 : std::size_t(call.d - 1) * call.c + fvf_size_;
    std::array<std::uint64_t, device_state::sampler_slots> textures{};
    {
        const detail::own_calls own(*repeat_);
        for (std::size_t i = 0; i < textures.size(); ++i)
            if (const texture* t = state_.textures[i])
                textures[i] = t->fingerprint();
    }
    return log_call(call, {std::span(vertices, size), detail::bytes_of(textures.data(), textures.size())});
}

void device::apply(const logged_call& c, const std::uint8_t* bytes)
{
    switch (c.kind) {
    case call_kind::render_state:
        state_.render[c.a] = c.b;
        break;
    case call_kind::stage_state:
        state_.stage[c.a][c.b] = c.c;
        break;
    case call_kind::sampler_state:
        state_.sampler[c.a][c.b] = c.c;
        break;
    case call_kind::texture:
        // Bindings are not part of the version.
        state_.textures[c.a] = static_cast<texture*>(const_cast<void*>(c.object));
        return;
    case call_kind::stream:
        state_.streams[c.a] = {static_cast<vertex_buffer*>(const_cast<void*>(c.object)), c.b, c.c};
        return;
    case call_kind::transform:
        std::memcpy(&state_.transforms[c.a], bytes, sizeof(matrix));
        break;
    case call_kind::viewport:
        std::memcpy(&state_.view, bytes, sizeof(viewport));
        break;
    case call_kind::scissor:
        std::memcpy(&state_.scissor, bytes, sizeof(rect));
        break;
    case call_kind::fvf:
        state_.fvf = c.a;
        fvf_size_ = fvf_vertex_size(c.a);
        break;
    case call_kind::software_vertex_processing:
        state_.software_vertex_processing = c.a != 0;
        break;
    case call_kind::render_target: {
        // A new render target resets the viewport and the scissor rectangle
        // to its whole size.
        surface* target = static_cast<surface*>(const_cast<void*>(c.object));
        state_.render_target = target;
        state_.view = {0, 0, target->width(), target->height(), 0.0f, 1.0f};
        state_.scissor = {0, 0, static_cast<std::int32_t>(target->width()), static_cast<std::int32_t>(target->height())};
        break;
    }
    case call_kind::depth_stencil:
        state_.depth_stencil = static_cast<surface*>(const_cast<void*>(c.object));
        break;
    case call_kind::texture_palette:
        state_.current_palette = c.a;
        break;
    case call_kind::begin_scene:
        state_.in_scene = true;
        return;
    case call_kind::end_scene:
        state_.in_scene = false;
        return;
    case call_kind::draw_up:
        state_.streams[0] = {};
        return;
    case call_kind::draw:
    case call_kind::clear:
        return;
    }
    state_changed();
}

void device::execute(const logged_call& c, const std::uint8_t* bytes)
{
    if (c.kind == call_kind::clear) {
        float z = 0.0f;
        std::memcpy(&z, bytes, sizeof z);
        std::vector<clear_rect> rects(c.a);
        if (c.a > 0)
            std::memcpy(rects.data(), bytes + sizeof z, sizeof(clear_rect) * c.a);
        execute_clear(c.a, rects.data(), c.b, c.c, z, c.d);
        return;
    }
    draw_call call;
    call.type = static_cast<primitive_type>(c.a);
    call.primitive_count = c.b;
    call.vertices = bytes;
    call.vertex_count = c.d;
    call.stride = c.c;
    call.fvf = state_.fvf;
    call.state = &state_;
    call.render_target = state_.render_target;
    call.depth_stencil = state_.depth_stencil;
    draw(call);
}

void device::hold_what_waits(const logged_call& call)
{
    frame_repeat& r = *repeat_;
    const auto hold_surface = [&](surface* s) {
        if (!s || s->awaited_)
            return;
        s->awaited_ = true;
        s->add_ref();
        r.held_surfaces.push_back(s);
    };
    if (call.kind == call_kind::render_target) {
        // A replay asks it for its size before anything draws into it.
        hold_surface(static_cast<surface*>(const_cast<void*>(call.object)));
        return;
    }
    if (!detail::draws(call.kind))
        return;
    hold_surface(state_.render_target);
    hold_surface(state_.depth_stencil);
    if (call.kind == call_kind::clear)
        return;
    // Every bound texture, sampled or not: a replayed draw reads their levels.
    for (texture* t : state_.textures) {
        if (!t || t->level(0)->awaited_)
            continue;
        for (std::uint32_t i = 0; i < t->get_level_count(); ++i)
            t->level(i)->awaited_ = true;
        t->bind();
        r.held_textures.push_back(t);
    }
}

void device::let_go_held()
{
    frame_repeat& r = *repeat_;
    for (texture* t : r.held_textures)
        for (std::uint32_t i = 0; i < t->get_level_count(); ++i)
            t->level(i)->awaited_ = false;
    for (surface* s : r.held_surfaces)
        s->awaited_ = false;
    const std::vector<texture*> textures = std::exchange(r.held_textures, {});
    const std::vector<surface*> surfaces = std::exchange(r.held_surfaces, {});
    for (texture* t : textures)
        t->unbind();
    for (surface* s : surfaces)
        s->release();
}

void device::keep_before_drawing(surface* s)
{
    frame_repeat& r = *repeat_;
    for (const auto& kept : r.kept)
        if (kept.first == s)
            return;
    const detail::own_calls own(r);
    s->add_ref();
    s->settle_fill();
    r.kept.emplace_back(s, s->texels_.bytes);
}

void device::catch_up()
{
    frame_repeat& r = *repeat_;
    if (r.now != frame_repeat::mode::repeating)
        return;
    r.now = frame_repeat::mode::normal;
    core_->watching.store(false, std::memory_order_relaxed);
    r.wait_after_failure();
    if (r.matched > 0) {
        // The waiting calls, from the states the frame began with.
        const detail::own_calls own(r);
        const device_state live = state_;
        state_ = r.frame_start;
        state_changed();
        for (std::size_t i = 0; i < r.frame.size(); ++i) {
            const logged_call& c = r.frame[i];
            const std::uint8_t* bytes = r.frame.bytes(c);
            if (detail::draws(c.kind))
                execute(c, bytes);
            apply(c, bytes);
        }
        state_ = live;
        fvf_size_ = fvf_vertex_size(state_.fvf);
        state_changed();
    }
    r.matched = 0;
    r.frame.clear();
    let_go_held();
}

void device::stop_repeat(bool draw_waiting)
{
    frame_repeat& r = *repeat_;
    if (draw_waiting)
        catch_up();
    r.now = frame_repeat::mode::normal;
    core_->watching.store(false, std::memory_order_relaxed);
    r.matched = 0;
    let_go_held();
    for (auto& kept : r.kept)
        kept.first->release();
    r.kept.clear();
    r.reference.clear();
    r.frame.clear();
}

void device::unrepeatable_call()
{
    frame_repeat& r = *repeat_;
    if (r.now == frame_repeat::mode::repeating)
        catch_up();
    else if (r.now == frame_repeat::mode::recording)
        r.spoiled = true;
}

bool device::repeat_at_present()
{
    frame_repeat& r = *repeat_;
    if (r.now != frame_repeat::mode::repeating)
        return false;
    if (r.matched != r.reference.size() || !detail::same_state(state_, r.frame_start, r.frame_start_serials)) {
        catch_up();
        return false;
    }
    // The waiting calls would leave every surface as it is.
    r.matched = 0;
    r.frame.clear();
    r.frame_start = state_;
    r.frame_start_serials = detail::serials_of(state_);
    let_go_held();
    r.failures = 0;
    ++r.repeated;
    return true;
}

void device::repeat_after_present(bool same)
{
    frame_repeat& r = *repeat_;
    if (r.now == frame_repeat::mode::recording) {
        bool still =
            same && !r.spoiled && r.frame.size() > 0 && detail::same_state(state_, r.frame_start, r.frame_start_serials);
        {
            const detail::own_calls own(r);
            for (auto& [s, before] : r.kept) {
                if (still) {
                    s->settle_fill();
                    still = s->texels_.bytes == before;
                }
                s->release();
            }
        }
        r.kept.clear();
        if (still) {
            r.reference.swap(r.frame);
            r.frame.clear();
            r.frame_start = state_;
            r.frame_start_serials = detail::serials_of(state_);
            r.now = frame_repeat::mode::repeating;
            r.matched = 0;
            core_->watching.store(true, std::memory_order_relaxed);
            return;
        }
        r.wait_after_failure();
    }
    bool record = r.enabled && same && rasterizer_ == own_rasterizer_.get() && loss_ == loss::none;
    if (record && r.pause > 0) {
        --r.pause;
        record = false;
    }
    r.now = record ? frame_repeat::mode::recording : frame_repeat::mode::normal;
    if (record) {
        r.frame.clear();
        r.frame_start = state_;
        r.frame_start_serials = detail::serials_of(state_);
        r.spoiled = false;
    }
    core_->watching.store(record, std::memory_order_relaxed);
}

void device::texels_used(const surface& s, bool write)
{
    frame_repeat& r = *repeat_;
    if (r.inside > 0 || r.now == frame_repeat::mode::normal)
        return;
    const bool target = (s.usage() & (usage_render_target | usage_depth_stencil)) != 0 ||
                        s.surface_kind() == surface::kind::back_buffer || s.surface_kind() == surface::kind::depth_stencil;
    if (r.now == frame_repeat::mode::recording) {
        if (write && target)
            r.spoiled = true;
        return;
    }
    if (s.awaited_ || (write && target))
        catch_up();
}

void device::set_frame_repeat(bool on)
{
    std::lock_guard lock(core_->mutex);
    if (!on)
        stop_repeat(true);
    repeat_->enabled = on;
}

bool device::repeats_so_far() const
{
    std::lock_guard lock(core_->mutex);
    return repeat_->now == frame_repeat::mode::repeating && repeat_->matched >= repeat_->reference.drawing_end();
}

std::uint32_t device::repeated_presents() const
{
    std::lock_guard lock(core_->mutex);
    return repeat_->repeated;
}

} // namespace platform::d3d9
