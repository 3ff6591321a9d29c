/*
 * Logs the calls of a frame and, once a recorded frame has left its surfaces as it found them,
 * makes later drawing calls wait while they match it. after_present moves from normal to recording
 * and from recording to repeating; catch_up and stop go back to normal. While repeating, log
 * checks each call against reference_ and also appends it to frame_, from which catch_up replays
 * the waiting calls, starting at frame_start_. A present must reach at_present first, because
 * after_present changes the mode without drawing what still waits.
 */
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
    // Without this, a call with fewer bytes than the logged one would match as a prefix.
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
    // The size goes into the start value because the tail is padded with zeros: three bytes, and
    // the same three followed by a zero, would otherwise hash alike.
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

frame_repeat::frame_repeat(replay_calls replay, std::atomic<bool>& watching)
    : replay_(std::move(replay)), watching_(watching)
{
}

frame_repeat::~frame_repeat() { stop(false); }

void frame_repeat::watch(bool on) { watching_.store(on, std::memory_order_relaxed); }

void frame_repeat::wait_after_failure()
{
    // Pauses run 2, 4, 8, 16, 32 and then stay at 64 still presents, as failures_ stops at 6.
    failures_ = failures_ < 6 ? failures_ + 1 : 6;
    pause_ = 1u << failures_;
}

void frame_repeat::start_frame(const device_state& state)
{
    frame_start_ = state;
    // Read now, while the surfaces exist; same_state uses these numbers and does not follow the
    // saved surface pointers.
    frame_start_serials_ = serials_of(state);
}

bool frame_repeat::same_as_start(const device_state& state) const
{
    return same_state(state, frame_start_, frame_start_serials_);
}

bool frame_repeat::log(const logged_call& call, byte_pieces pieces, const device_state& state)
{
    switch (now_) {
    case mode::normal:
        return false;
    case mode::recording: {
        if (spoiled_)
            return false;
        std::size_t size = 0;
        for (const std::span<const std::uint8_t>& piece : pieces)
            size += piece.size();
        if (frame_.byte_count() + size > max_logged_bytes) {
            spoiled_ = true;
            return false;
        }
        frame_.append(call, pieces);
        if (draws(call.kind)) {
            keep_before_drawing(state.render_target);
            if (state.depth_stencil)
                keep_before_drawing(state.depth_stencil);
        }
        return false;
    }
    case mode::repeating:
        if (!reference_.matches(matched_, call, pieces)) {
            // The waiting calls are drawn first, and the call that differs, not yet in frame_,
            // then runs after them in its proper order.
            catch_up();
            return false;
        }
        // Logged anew since a matching call may name another object than the reference did, and a
        // replay needs the one in use now.
        frame_.append(call, pieces);
        ++matched_;
        hold_what_waits(call, state);
        return draws(call.kind);
    }
    return false;
}

bool frame_repeat::log_drawing(const logged_call& call, const std::uint8_t* vertices, std::uint32_t vertex_size,
                               const device_state& state)
{
    if (now_ == mode::normal)
        return false;
    // The last vertex counts without its stride padding: 3 vertices, stride 32 and vertex_size 24
    // give 2 * 32 + 24 = 88 bytes. A count of 0 is caught before d - 1 can wrap.
    const std::size_t size = call.d == 0 ? 0 : std::size_t(call.d - 1) * call.c + vertex_size;
    std::array<std::uint64_t, device_state::sampler_slots> textures{};
    {
        // Without this guard, a report of these texel reads could reach catch_up through
        // texels_used and end the repeat.
        const own_calls own(*this);
        for (std::size_t i = 0; i < textures.size(); ++i)
            if (const texture* t = state.textures[i])
                textures[i] = t->fingerprint();
    }
    return log(call, {std::span(vertices, size), bytes_of(textures.data(), textures.size())}, state);
}

void frame_repeat::hold_what_waits(const logged_call& call, const device_state& state)
{
    const auto hold_surface = [&](surface* s) {
        // awaited_ also marks a surface as already held, so each list entry has one reference to
        // give back.
        if (!s || s->awaited_)
            return;
        s->awaited_ = true;
        s->add_ref();
        held_surfaces_.push_back(s);
    };
    if (call.kind == call_kind::render_target) {
        // A replay asks it for its size before anything draws into it.
        hold_surface(static_cast<surface*>(const_cast<void*>(call.object)));
        return;
    }
    if (!draws(call.kind))
        return;
    hold_surface(state.render_target);
    hold_surface(state.depth_stencil);
    if (call.kind == call_kind::clear)
        return;
    // Every bound texture, sampled or not: a replayed draw reads their levels.
    for (texture* t : state.textures) {
        if (!t || t->level(0)->awaited_)
            continue;
        for (std::uint32_t i = 0; i < t->get_level_count(); ++i)
            t->level(i)->awaited_ = true;
        t->bind();
        held_textures_.push_back(t);
    }
}

void frame_repeat::let_go_held()
{
    // Flags are reset while everything is still held, because unbind or release may end an
    // object's life.
    for (texture* t : held_textures_)
        for (std::uint32_t i = 0; i < t->get_level_count(); ++i)
            t->level(i)->awaited_ = false;
    for (surface* s : held_surfaces_)
        s->awaited_ = false;
    const std::vector<texture*> textures = std::exchange(held_textures_, {});
    const std::vector<surface*> surfaces = std::exchange(held_surfaces_, {});
    for (texture* t : textures)
        t->unbind();
    for (surface* s : surfaces)
        s->release();
}

void frame_repeat::keep_before_drawing(surface* s)
{
    // Only the first draw into a surface keeps a copy; a later copy would already contain this
    // frame's pixels.
    for (const auto& kept : kept_)
        if (kept.first == s)
            return;
    const own_calls own(*this);
    s->add_ref();
    s->settle_fill();
    kept_.emplace_back(s, s->texels_.bytes);
}

void frame_repeat::catch_up()
{
    if (now_ != mode::repeating)
        return;
    // Set before the replay, so that calls or texel uses it causes find normal mode and cannot
    // enter catch_up again.
    now_ = mode::normal;
    watch(false);
    wait_after_failure();
    if (matched_ > 0) {
        // The waiting calls, from the states the frame began with.
        const own_calls own(*this);
        replay_(frame_, frame_start_);
    }
    matched_ = 0;
    frame_.clear();
    let_go_held();
}

void frame_repeat::stop(bool draw_waiting)
{
    if (draw_waiting)
        catch_up();
    now_ = mode::normal;
    watch(false);
    matched_ = 0;
    let_go_held();
    for (auto& kept : kept_)
        kept.first->release();
    kept_.clear();
    reference_.clear();
    frame_.clear();
}

void frame_repeat::unrepeatable()
{
    if (now_ == mode::repeating)
        catch_up();
    else if (now_ == mode::recording)
        spoiled_ = true;
}

bool frame_repeat::at_present(const device_state& state)
{
    if (now_ != mode::repeating)
        return false;
    // A frame with too many calls has already failed in log; this catches one that ends early,
    // such as 119 calls against 120, or that ends in other states than it began with.
    if (matched_ != reference_.size() || !same_as_start(state)) {
        catch_up();
        return false;
    }
    // The waiting calls would leave every surface as it is.
    matched_ = 0;
    frame_.clear();
    // Taken again though the states match, because same_state ignores textures and stream sources,
    // which a later replay needs as they are now.
    start_frame(state);
    let_go_held();
    failures_ = 0;
    ++repeated_;
    return true;
}

void frame_repeat::after_present(bool same, bool may_record, const device_state& state)
{
    if (now_ == mode::recording) {
        bool still = same && !spoiled_ && frame_.size() > 0 && same_as_start(state);
        {
            const own_calls own(*this);
            for (auto& [s, before] : kept_) {
                if (still) {
                    s->settle_fill();
                    // The shown picture may be equal while a depth surface or another target
                    // changed, so every kept surface has to match its copy.
                    still = s->texels_.bytes == before;
                }
                s->release();
            }
        }
        kept_.clear();
        if (still) {
            reference_.swap(frame_);
            frame_.clear();
            start_frame(state);
            now_ = mode::repeating;
            matched_ = 0;
            watch(true);
            return;
        }
        wait_after_failure();
    }
    bool record = enabled_ && same && may_record;
    // Only still presents count down. After a first failure pause_ is 2: this present, if still,
    // and the next still one use it up, and the third starts recording.
    if (record && pause_ > 0) {
        --pause_;
        record = false;
    }
    now_ = record ? mode::recording : mode::normal;
    if (record) {
        frame_.clear();
        start_frame(state);
        spoiled_ = false;
    }
    watch(record);
}

void frame_repeat::texels_used(const surface& s, bool write)
{
    if (inside_ > 0 || now_ == mode::normal)
        return;
    const bool target = (s.usage() & (usage_render_target | usage_depth_stencil)) != 0 ||
                        s.surface_kind() == surface::kind::back_buffer || s.surface_kind() == surface::kind::depth_stencil;
    if (now_ == mode::recording) {
        // While recording, calls are drawn at once, so reads do not matter; a write into a target
        // from outside is not in the log and spoils the frame.
        if (write && target)
            spoiled_ = true;
        return;
    }
    // A reader must find the waiting draws done, and a writer must not change a texture before the
    // draws that sample it. A write into a target also undoes what the still frame left there.
    if (s.awaited_ || (write && target))
        catch_up();
}

void frame_repeat::enable(bool on)
{
    if (!on)
        stop(true);
    enabled_ = on;
}

// State calls may still follow: with the last draw at index 46, drawing_end is 47 and this holds
// from the 47th matched call on.
bool frame_repeat::repeats_so_far() const { return now_ == mode::repeating && matched_ >= reference_.drawing_end(); }

} // namespace platform::d3d9::detail
