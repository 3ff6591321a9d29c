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

#include <atomic>
#include <cstdint>
#include <functional>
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

// The repeat of one device. The device tells it of every call that changes
// a frame (`log`, `log_drawing`), of its presents (`at_present`,
// `after_present`) and of uses of texels from outside its calls
// (`texels_used`); the repeat answers whether a drawing call waits, and
// draws the waiting calls through the replay it was given.
class frame_repeat {
public:
    // Draws the calls of a log (its drawing calls executed, every call's
    // states applied) from the states given, then takes back the device's
    // own states.
    using replay_calls = std::function<void(const frame_log& calls, const device_state& from)>;

    // `watching` tells the device's surfaces to report uses of their texels.
    frame_repeat(replay_calls replay, std::atomic<bool>& watching);
    frame_repeat(const frame_repeat&) = delete;
    frame_repeat& operator=(const frame_repeat&) = delete;
    ~frame_repeat();

    // A call that changes a frame, after its checks and before it acts, in
    // the states it finds; true when it is a drawing call that repeats and
    // waits.
    bool log(const logged_call& call, byte_pieces pieces, const device_state& state);
    // log of a draw: its vertices (`vertex_size` bytes for the last one)
    // and the fingerprints of the bound textures.
    bool log_drawing(const logged_call& call, const std::uint8_t* vertices, std::uint32_t vertex_size,
                     const device_state& state);
    // At a present: true when the frame repeated the last still one (its
    // waiting calls are dropped).
    bool at_present(const device_state& state);
    // After a present that did not repeat: `same` when it showed the picture
    // of the one before, `may_record` when the device draws with its own
    // rasteriser and is not lost.
    void after_present(bool same, bool may_record, const device_state& state);
    // The texels of a surface are used from outside the device's calls.
    void texels_used(const surface& s, bool write);
    // A call the log cannot hold: the frame is drawn and not repeated.
    void unrepeatable();
    // Ends the repeat: the waiting calls are drawn or dropped, nothing is
    // logged until a later still present.
    void stop(bool draw_waiting);
    // Off ends the repeat (the waiting calls drawn) until it is on again.
    void enable(bool on);
    // Every call since the present repeats, and none of the still frame's
    // drawing calls is still to come.
    bool repeats_so_far() const;
    // Presents that showed a repeated frame without drawing it.
    std::uint32_t repeated() const { return repeated_; }

private:
    friend class own_calls;

    enum class mode : std::uint8_t {
        // Frames are drawn as they come.
        normal,
        // The present before showed an unchanged picture: this frame's calls
        // are logged, and the surfaces they draw into kept as they were
        // before the first.
        recording,
        // The calls so far are those of `reference_`; the drawing ones wait.
        repeating,
    };

    // Draws the calls that wait, and lets the rest of the frame be drawn as
    // it comes.
    void catch_up();
    void hold_what_waits(const logged_call& call, const device_state& state);
    void let_go_held();
    void keep_before_drawing(surface* s);
    void start_frame(const device_state& state);
    bool same_as_start(const device_state& state) const;
    void wait_after_failure();
    void watch(bool on);

    replay_calls replay_;
    std::atomic<bool>& watching_;
    mode now_ = mode::normal;
    bool enabled_ = true;
    // The recording frame did something the log does not hold.
    bool spoiled_ = false;
    frame_log reference_;
    // This frame's calls, and the states it began with.
    frame_log frame_;
    device_state frame_start_;
    surface_serials frame_start_serials_;
    // Surfaces the recording frame draws into, as they were before.
    std::vector<std::pair<surface*, std::vector<std::uint8_t>>> kept_;
    // Calls of `reference_` the frame has repeated so far.
    std::size_t matched_ = 0;
    // What the waiting calls use, held until they are drawn or dropped.
    std::vector<texture*> held_textures_;
    std::vector<surface*> held_surfaces_;
    // Depth of the device's own calls, whose uses of texels are its own.
    std::uint32_t inside_ = 0;
    std::uint32_t repeated_ = 0;
    // After a repeat fails, still presents to wait before recording again
    // (doubling with each failure in a row).
    std::uint32_t failures_ = 0;
    std::uint32_t pause_ = 0;
};

// The device's own calls use texels as they please.
class own_calls {
public:
    explicit own_calls(frame_repeat& r) : repeat_(r) { ++repeat_.inside_; }
    ~own_calls() { --repeat_.inside_; }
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
