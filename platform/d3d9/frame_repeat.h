// What a device keeps to repeat a still frame without drawing it: the calls
// of the last frame that showed the same picture as the one before it, and
// the calls of the frame being made, as far as they repeat them.
//
// A frame that makes the same calls as the last still frame, from the same
// states, with the same texels in every texture it samples, ends with the
// same pixels in every surface it draws into, since the still frame left
// each of them as it found it. While the calls repeat, the device lets the
// drawing ones wait; the present then shows the frame as unchanged. The
// first call that differs, and every use of a surface that a waiting call
// draws into or samples, makes the device draw the waiting calls first.
// Textures are told apart by their texels, not by the objects holding them,
// so a picture remade into a new texture every frame still repeats.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/d3d9/device.h"

namespace platform::d3d9::detail {

enum class call_kind : std::uint8_t {
    render_state,
    stage_state,
    sampler_state,
    texture,
    stream,
    transform,
    viewport,
    scissor,
    fvf,
    software_vertex_processing,
    render_target,
    depth_stencil,
    texture_palette,
    begin_scene,
    end_scene,
    draw,
    draw_up,
    clear,
};

// Calls that write texels; the others change states.
constexpr bool draws(call_kind k) { return k == call_kind::draw || k == call_kind::draw_up || k == call_kind::clear; }

// One call of a frame: its numbers, the object it names and its bytes (a
// matrix, a rectangle, the vertices and the fingerprints of the bound
// textures, the rectangles of a clear). Calls match by everything but the
// object, which only a replay uses; `identity` stands for it: the serial
// number of a render target or depth surface (never its address, which a
// surface made later may have), whether a texture or buffer is bound.
struct logged_call {
    call_kind kind{};
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    std::uint32_t d = 0;
    const void* object = nullptr;
    std::uint64_t identity = 0;
    std::uint32_t offset = 0; // of the bytes in the log
    std::uint32_t size = 0;
};

// The serial numbers of the surfaces a state draws into (0 for none).
struct surface_serials {
    std::uint64_t render_target = 0;
    std::uint64_t depth_stencil = 0;
};

using byte_pieces = std::initializer_list<std::span<const std::uint8_t>>;

template <class T>
std::span<const std::uint8_t> bytes_of(const T* data, std::size_t count = 1)
{
    return {reinterpret_cast<const std::uint8_t*>(data), sizeof(T) * count};
}

class frame_log {
public:
    void clear()
    {
        calls_.clear();
        bytes_.clear();
        drawing_end_ = 0;
    }
    std::size_t size() const { return calls_.size(); }
    // One past the last call that draws.
    std::size_t drawing_end() const { return drawing_end_; }
    std::size_t byte_count() const { return bytes_.size(); }
    const logged_call& operator[](std::size_t i) const { return calls_[i]; }
    const std::uint8_t* bytes(const logged_call& call) const { return bytes_.data() + call.offset; }
    // Appends the call with the pieces, in order, as its bytes.
    void append(const logged_call& call, byte_pieces pieces);
    // Call i is the call given, with those pieces as its bytes.
    bool matches(std::size_t i, const logged_call& call, byte_pieces pieces) const;
    void swap(frame_log& other)
    {
        calls_.swap(other.calls_);
        bytes_.swap(other.bytes_);
        std::swap(drawing_end_, other.drawing_end_);
    }

private:
    std::vector<logged_call> calls_;
    std::vector<std::uint8_t> bytes_;
    std::size_t drawing_end_ = 0;
};

struct frame_repeat {
    enum class mode : std::uint8_t {
        // Frames are drawn as they come.
        normal,
        // The present before showed an unchanged picture: this frame's calls
        // are logged, and the surfaces they draw into kept as they were
        // before the first.
        recording,
        // The calls so far are those of `reference`; the drawing ones wait.
        repeating,
    };

    mode now = mode::normal;
    bool enabled = true;
    // The recording frame did something the log does not hold.
    bool spoiled = false;
    frame_log reference;
    // This frame's calls, and the states it began with.
    frame_log frame;
    device_state frame_start;
    surface_serials frame_start_serials;
    // Surfaces the recording frame draws into, as they were before.
    std::vector<std::pair<surface*, std::vector<std::uint8_t>>> kept;
    // Calls of `reference` the frame has repeated so far.
    std::size_t matched = 0;
    // What the waiting calls use, held until they are drawn or dropped.
    std::vector<texture*> held_textures;
    std::vector<surface*> held_surfaces;
    // Depth of the device's own calls, whose uses of texels are its own.
    std::uint32_t inside = 0;
    std::uint32_t repeated = 0;
    // After a repeat fails, still presents to wait before recording again
    // (doubling with each failure in a row).
    std::uint32_t failures = 0;
    std::uint32_t pause = 0;

    void wait_after_failure()
    {
        failures = failures < 6 ? failures + 1 : 6;
        pause = 1u << failures;
    }
};

// The device's own calls use texels as they please.
class own_calls {
public:
    explicit own_calls(frame_repeat& r) : repeat_(r) { ++repeat_.inside; }
    ~own_calls() { --repeat_.inside; }
    own_calls(const own_calls&) = delete;
    own_calls& operator=(const own_calls&) = delete;

private:
    frame_repeat& repeat_;
};

// The log grows no larger than this; a frame with more stays unrepeated.
constexpr std::size_t max_logged_bytes = 64u << 20;

// The states equal for the calls of a frame: their versions, the bound
// textures (each draw logs their fingerprints) and the stream sources (each
// draw logs its vertices) aside. The surfaces are compared by their serial
// numbers, `b`'s as `b_serials` gives them (its surfaces may be gone).
surface_serials serials_of(const device_state& s);
bool same_state(const device_state& a, const device_state& b, surface_serials b_serials);

// A 64-bit fingerprint of bytes, continuing from `seed`.
std::uint64_t fingerprint(const std::uint8_t* bytes, std::size_t size, std::uint64_t seed);

} // namespace platform::d3d9::detail
