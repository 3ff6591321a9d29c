// Runs a script of device calls read from the bytes on a device that repeats
// still frames and then on one that draws every frame: every result, every
// presented picture and every texel read back must be the same on both. The
// script makes, writes, draws, samples, copies, reads back, lets go and makes
// again textures, render targets and vertex buffers, changes states and
// presents; an op plays the last frame again a few times, so that the repeat
// sets in. The repeating device runs alone first, so that what it lets go the
// allocator hands back to it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "fuzz_entry.h"
#include "platform/d3d9/d3d9.h"

namespace fuzz_frame_repeat {
namespace {

using namespace platform::d3d9;

// Two limits, because ops read and steps played differ: one repeat op counts once against max_ops
// but can play a long frame up to eight times. A 100-op frame repeated eight times adds 800 steps.
// play() tests max_steps before each round and not inside it, so the total can pass 3000 by part
// of a frame.
constexpr std::size_t max_ops = 200;
constexpr std::size_t max_steps = 3000;
constexpr std::uint32_t slots = 8;
// The power-of-two sizes in op_make reach 1 << 5 = 32 as well, so both ways of choosing a size
// share this limit.
constexpr std::uint32_t max_side = 32;
constexpr std::uint32_t screen = 32;
constexpr std::uint32_t buffer_vertices = 16;
// Screen-space vertices with a colour, a specular colour and two coordinate
// pairs.
constexpr std::uint32_t tl_fvf = 0x2C4;

// The device reads these fields by offset, so their order and types must agree with tl_fvf: 16
// bytes of position, 8 of colours, 16 of coordinates.
struct tl_vertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    std::uint32_t diffuse = 0xFFFFFFFF;
    std::uint32_t specular = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
};
// The size is also the stride given to both draw calls and the unit of the vertex buffer's
// offsets, so padding would shift every vertex after the first.
static_assert(sizeof(tl_vertex) == 40);

// Reads the script's bytes; zeros past the end.
class reader {
public:
    reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Past the end the position stays put, so at() never exceeds the size and the spans play()
    // cuts from it stay inside the data. An op whose arguments are cut short still runs, with
    // zeros for the rest.
    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    // Lowest byte first, whatever the host's order: 01 02 03 04 gives 0x04030201.
    std::uint32_t u32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(u8()) << (8 * i);
        return v;
    }
    bool done() const { return at_ >= size_; }
    std::size_t at() const { return at_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// What the first run saw, which the second must see again.
class witness {
public:
    // Turns recording into comparing, from the first entry on. Call it between the two runs, once
    // the first has played to its end.
    void start_checking()
    {
        checking_ = true;
        next_ = 0;
    }
    // Records a copy of the bytes in the first run and compares with the entry at the same place
    // in the second, so callers may pass locals. The label and op number are not kept; they only
    // word the message.
    void see(std::size_t op, const char* what, const void* bytes, std::size_t size)
    {
        const auto* b = static_cast<const std::uint8_t*>(bytes);
        if (!checking_) {
            seen_.emplace_back(b, b + size);
            return;
        }
        // The tests go in this order for a reason: an entry must exist before its size is read,
        // and sizes must match before memcmp, which would otherwise read too far. Empty entries
        // skip memcmp, as their pointers may be null.
        if (next_ >= seen_.size() || seen_[next_].size() != size || (size && std::memcmp(seen_[next_].data(), b, size))) {
            std::fprintf(stderr, "op %zu: %s differs between the repeating device and the drawing one\n", op, what);
            // Ends the process, so that the fuzzer keeps the input as a crash.
            __builtin_trap();
        }
        ++next_;
    }
    // Catches a second run that saw less than the first: each of its entries could match and still
    // leave some unread. In the recording run it does nothing.
    void finish(std::size_t op)
    {
        if (checking_ && next_ != seen_.size()) {
            std::fprintf(stderr, "op %zu: the repeating device saw more than the drawing one\n", op);
            __builtin_trap();
        }
    }

private:
    std::vector<std::vector<std::uint8_t>> seen_;
    std::size_t next_ = 0;
    bool checking_ = false;
};

struct slot_kind {
    std::uint32_t usage;
    format fmt;
    pool where;
};
// A script byte modulo kind_count picks the row, so adding, removing or moving rows changes what
// existing inputs do.
constexpr slot_kind kinds[] = {
    {0, fmt_a8r8g8b8, pool_managed},
    {usage_render_target, fmt_x8r8g8b8, pool_default},
    {usage_render_target, fmt_a8r8g8b8, pool_default},
    {0, fmt_a8r8g8b8, pool_system_mem},
    {usage_dynamic, fmt_a8r8g8b8, pool_default},
    {0, fmt_r5g6b5, pool_managed},
    {usage_render_target, fmt_r5g6b5, pool_default},
};
constexpr std::uint32_t kind_count = sizeof(kinds) / sizeof(kinds[0]);

// Holds one reference to its texture, or null when empty. The other fields keep the arguments of
// the last creation so that remake() can ask for the same again.
struct slot {
    texture* tex = nullptr;
    std::uint32_t kind = 0, width = 1, height = 1, levels = 1;
};

// Picked by a byte modulo the table's size. Lighting is left out, so it stays off as the
// constructor set it.
constexpr render_state render_states[] = {
    rs_alpha_blend_enable,
    rs_src_blend,
    rs_dest_blend,
    rs_alpha_test_enable,
    rs_alpha_ref,
    rs_alpha_func,
    rs_cull_mode,
    rs_fill_mode,
    rs_zenable,
    rs_zwrite_enable,
    rs_zfunc,
    rs_shade_mode,
    rs_texture_factor,
    rs_scissor_test_enable,
    rs_blend_op,
    rs_color_write_enable,
    rs_stencil_enable,
    rs_stencil_func,
    rs_stencil_pass,
    rs_stencil_ref,
    rs_specular_enable,
    rs_fog_enable,
    rs_separate_alpha_blend_enable,
};
// For this table and the next, the low bit of the script byte is the sampler or stage and the rest
// is the index. Byte 5 means sampler 1 and entry 2, the mip filter.
constexpr sampler_state sampler_states[] = {samp_min_filter, samp_mag_filter,   samp_mip_filter,   samp_address_u,
                                            samp_address_v,  samp_border_color, samp_max_mip_level};
constexpr texture_stage_state stage_states[] = {tss_color_op,        tss_color_arg1, tss_color_arg2,
                                                tss_alpha_op,        tss_alpha_arg1, tss_alpha_arg2,
                                                tss_tex_coord_index, tss_constant,   tss_result_arg};

// An op byte is taken modulo op_codes, so the order here is the script's encoding: with 19 codes,
// byte 34 gives 15, op_repeat. play() and step() must decode it alike.
enum op_code : std::uint8_t {
    op_make,
    op_release,
    op_remake,
    op_write,
    op_read,
    op_target,
    op_depth,
    op_texture,
    op_render_state,
    op_sampler_state,
    op_stage_state,
    op_clear,
    op_draw_up,
    op_draw_buffer,
    op_present,
    op_repeat,
    op_stretch,
    op_update,
    op_viewport,
    op_codes
};

// One device running the script.
class run {
public:
    // Sets up a device with the same parameters and starting states in both runs. None of these
    // calls goes to the witness; what the script does later is what gets compared.
    run(direct3d* factory, bool repeat, witness& w) : seen_(w)
    {
        present_parameters p;
        p.back_buffer_width = screen;
        p.back_buffer_height = screen;
        p.back_buffer_count = 1;
        p.swap = swap_effect_discard;
        // Just a non-null handle value; no window is made for it.
        p.device_window = reinterpret_cast<window_handle>(std::uintptr_t{0x1000});
        p.windowed = true;
        p.enable_auto_depth_stencil = true;
        p.auto_depth_stencil_format = fmt_d24s8;
        // write() locks the back buffer directly when the script picks it, which Direct3D 9
        // refuses without this flag.
        p.flags = present_flag_lockable_back_buffer;
        if (factory->create_device(0, devtype_hal, p.device_window, create_hardware_vertex_processing, &p, &dev_) != ok)
            __builtin_trap();
        // The only setting in which the two devices differ.
        dev_->set_frame_repeat(repeat);
        dev_->get_back_buffer(0, 0, back_buffer_mono, &back_);
        dev_->get_depth_stencil_surface(&depth_);
        // States to start from, with textures modulating the vertex colour and blended by alpha.
        // The script can change all of them but lighting and the vertex format.
        dev_->set_render_state(rs_alpha_blend_enable, 1);
        dev_->set_render_state(rs_lighting, 0);
        dev_->set_render_state(rs_src_blend, blend_src_alpha);
        dev_->set_render_state(rs_dest_blend, blend_inv_src_alpha);
        dev_->set_render_state(rs_cull_mode, cull_none);
        dev_->set_texture_stage_state(0, tss_color_op, top_modulate);
        dev_->set_texture_stage_state(0, tss_alpha_op, top_modulate);
        dev_->set_fvf(tl_fvf);
    }
    // The members are plain pointers that own references, so a copy would release each of them
    // twice.
    run(const run&) = delete;
    run& operator=(const run&) = delete;
    // Everything got from the device goes back before the device itself.
    ~run()
    {
        for (slot& s : slots_)
            if (s.tex)
                s.tex->release();
        if (buffer_)
            buffer_->release();
        if (depth_)
            depth_->release();
        back_->release();
        dev_->release();
    }

    // Runs the script op by op. Ops other than repeats go through step() and are noted in frame; a
    // present closes that frame and makes it the one a repeat plays.
    void play(const std::uint8_t* data, std::size_t size)
    {
        reader in(data, size);
        // The ops of the frame being made and of the last one presented, as
        // spans of the bytes.
        std::vector<std::pair<std::size_t, std::size_t>> frame, last_frame;
        for (std::size_t n = 0; n < max_ops && !in.done() && steps_ < max_steps; ++n) {
            const std::size_t begin = in.at();
            // Only peeked at, as step() reads the op byte itself. The loop's done() test
            // guarantees that begin lies inside the data.
            const std::uint8_t code = data[begin] % op_codes;
            if (code == op_repeat) {
                in.u8();
                // Played 1-8 times, a slot's texture made again first
                // when bit 3 is set.
                const std::uint8_t how = in.u8();
                // The new texture has the old one's measures but not its contents, and may take
                // its address, so the frame played next uses the same calls on a different object.
                // This happens even before the first present, when there is no frame to play.
                if (how & 8)
                    remake(std::uint32_t(how >> 4) % slots);
                // With how = 0x2B, bit 3 is set and the high half is 2, so slot 2 is made again;
                // 0x2B % 8 is 3, so the frame plays four times.
                const std::uint32_t times = 1 + how % 8;
                for (std::uint32_t t = 0; t < times && steps_ < max_steps; ++t)
                    for (const auto& [from, to] : last_frame) {
                        // A reader of its own for each op's span. A replayed op may want more
                        // bytes than it took at first, for example a stretch whose slot was empty
                        // then and is filled now; it gets zeros instead of eating into the next
                        // op.
                        reader again(data + from, to - from);
                        step(again);
                    }
                // Leaves frame as it is: ops noted before the repeat still belong to the frame
                // being made, and the replayed ones are not added.
                continue;
            }
            step(in);
            // Noted after the step, since only then is it known how many bytes the op took.
            frame.emplace_back(begin, in.at());
            // The present is already in the frame, so each replay ends by presenting too.
            if (code == op_present)
                last_frame = std::exchange(frame, {});
        }
        seen_.finish(steps_);
    }

private:
    // A failing call is not an error here; both devices must only fail with the same code at the
    // same step.
    void see_result(const char* call, hresult hr) { seen_.see(steps_, call, &hr, sizeof hr); }

    // Gives null for an empty slot. The pointer stays good only while the slot keeps its texture,
    // so use it within the step and don't store it.
    surface* level(std::uint32_t index)
    {
        if (index >= slots || !slots_[index].tex)
            return nullptr;
        surface* s = nullptr;
        slots_[index].tex->get_surface_level(0, &s);
        // The texture holds the level; the reference taken here goes back
        // at once.
        if (s)
            s->release();
        return s;
    }
    // A slot's top level, or the back buffer past the slots.
    surface* surface_at(std::uint8_t b) { return b % (slots + 1) == slots ? back_ : level(b % (slots + 1)); }

    // The old texture is let go before the new one is made; the other way round, the new one could
    // never take its address.
    void make(std::uint32_t index, std::uint32_t kind, std::uint32_t width, std::uint32_t height, std::uint32_t levels)
    {
        slot& s = slots_[index];
        if (s.tex)
            s.tex->release();
        // Cleared before the call so that the slot no longer points to the released texture,
        // whatever create_texture answers.
        s = {nullptr, kind, width, height, levels};
        const slot_kind& k = kinds[kind];
        see_result("create_texture", dev_->create_texture(width, height, levels, k.usage, k.fmt, k.where, &s.tex, nullptr));
    }

    // Lets a slot's texture go and makes one like it.
    void remake(std::uint32_t index)
    {
        // A released slot still remembers its measures but stays empty here; only op_make fills it
        // again.
        const slot s = slots_[index];
        if (s.tex)
            make(index, s.kind, s.width, s.height, s.levels);
    }

    // The buffer has a fixed size, 16 vertices of 40 bytes or 640 in all. As with textures, the
    // old one goes first so its address can come back.
    void make_buffer()
    {
        if (buffer_)
            buffer_->release();
        buffer_ = nullptr;
        see_result("create_vertex_buffer", dev_->create_vertex_buffer(buffer_vertices * sizeof(tl_vertex), usage_write_only,
                                                                      tl_fvf, pool_managed, &buffer_, nullptr));
    }

    // A rectangle inside w x h from four bytes, or the whole of it.
    static rect area(reader& in, std::uint32_t w, std::uint32_t h)
    {
        // Needs w and h above zero, and never gives an empty rectangle: x0 is at most w - 1 and x1
        // lies from x0 + 1 to w. With w = 32 and x bytes 30 and 5, x0 is 30 and x1 is 31 + 5 % 2 =
        // 32.
        const std::uint32_t x0 = in.u8() % w, y0 = in.u8() % h;
        const std::uint32_t x1 = x0 + 1 + in.u8() % (w - x0), y1 = y0 + 1 + in.u8() % (h - y0);
        return rect{std::int32_t(x0), std::int32_t(y0), std::int32_t(x1), std::int32_t(y1)};
    }

    // A state's value: mostly small, now and then any.
    static std::uint32_t value(reader& in)
    {
        // 0x25 gives 37 % 32 = 5. Only the top sixteen byte values read four more bytes for an
        // unrestricted value.
        const std::uint8_t b = in.u8();
        return b < 0xF0 ? b % 32u : in.u32();
    }

    // Mode 0 gives -4 to just under 4 in steps of 1/32, so 0x40 is 2.0 and textures repeat a few
    // times. The other modes give any bit pattern, huge multiples, or NaN, infinities and values
    // near the float limit. Mode 1 takes four bytes, the others one.
    static float coordinate(reader& in, std::uint32_t mode)
    {
        switch (mode) {
        case 0:
            return float(std::int8_t(in.u8())) / 32.0f;
        case 1:
            return std::bit_cast<float>(in.u32());
        case 2:
            return float(std::int8_t(in.u8())) * 1.0e8f;
        default: {
            constexpr float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     6.0e8f,
                                     -6.0e8f,
                                     3.0e38f};
            return odd[in.u8() % 6];
        }
        }
    }

    // Vertices from the bytes: a shape byte, then a screen-aligned quad or
    // free vertices.
    static std::vector<tl_vertex> vertices(reader& in, primitive_type& type, std::uint32_t& count)
    {
        // Bits 0-1 choose the shape, bits 2-4 guard the odd modes and bit 5 gives free vertices
        // their own colours. type and count are set on every path, so callers may pass them
        // uninitialised.
        const std::uint8_t shape = in.u8();
        const bool own_colours = shape & 0x20;
        // Coordinates out of the ordinary under a pattern of six bits over
        // two bytes, which a flipped bit or a boundary byte seldom makes.
        std::uint32_t uv_mode = 0;
        bool raw_position = false;
        // Shape 0x15 passes this test, and a next byte of 0xB1 passes the second: 0xB1 % 3 is 0,
        // so uv_mode is 1, and bit 4 turns raw positions on. The second byte is used up even when
        // it fails its test.
        if ((shape & 0x1C) == 0x14) {
            const std::uint8_t odd = in.u8();
            if ((odd & 0xE0) == 0xA0) {
                uv_mode = 1 + odd % 3;
                raw_position = odd & 0x10;
            }
        }
        const std::uint32_t colour = in.u32();
        std::vector<tl_vertex> v;
        if ((shape & 3) == 0) {
            // Each read is its own declarator, which fixes the byte order. As arguments of one
            // function call their order would be up to the compiler, and so would the meaning of
            // an input.
            const float x = float(std::int8_t(in.u8())) * 0.5f, y = float(std::int8_t(in.u8())) * 0.5f;
            const float w = float(in.u8()) * 0.25f, h = float(in.u8()) * 0.25f;
            const float u0 = coordinate(in, uv_mode), v0 = coordinate(in, uv_mode);
            const float u1 = coordinate(in, uv_mode), v1 = coordinate(in, uv_mode);
            // Top left, top right, bottom left, bottom right: the order in which a strip's two
            // triangles cover the quad.
            v = {{x, y, 0, 1, colour, 0, u0, v0, u0, v0},
                 {x + w, y, 0, 1, colour, 0, u1, v0, u1, v0},
                 {x, y + h, 0, 1, colour, 0, u0, v1, u0, v1},
                 {x + w, y + h, 0, 1, colour, 0, u1, v1, u1, v1}};
            type = pt_triangle_strip;
            count = 2;
            return v;
        }
        // Three to six vertices, enough for at least one triangle of any type. The counts below
        // never ask for more than were made: five vertices give one list triangle, with two left
        // over, or three in a strip or fan.
        const std::uint32_t n = 3 + in.u8() % 4;
        for (std::uint32_t i = 0; i < n; ++i) {
            tl_vertex t;
            t.x = raw_position ? std::bit_cast<float>(in.u32()) : float(std::int8_t(in.u8())) * 0.5f;
            t.y = raw_position ? std::bit_cast<float>(in.u32()) : float(std::int8_t(in.u8())) * 0.5f;
            t.z = float(in.u8()) / 255.0f;
            t.diffuse = own_colours ? in.u32() : colour;
            t.u = t.u2 = coordinate(in, uv_mode);
            t.v = t.v2 = coordinate(in, uv_mode);
            v.push_back(t);
        }
        switch (shape & 3) {
        case 1:
            type = pt_triangle_list;
            count = n / 3;
            break;
        case 2:
            type = pt_triangle_fan;
            count = n - 2;
            break;
        default:
            type = pt_triangle_strip;
            count = n - 2;
            break;
        }
        return v;
    }

    // Shows the witness a surface's pixels. Direct3D 9 doesn't lock an ordinary render target, so
    // one is first copied to a system memory surface of the same size and format; other surfaces
    // are locked directly.
    void read_back(std::uint8_t which)
    {
        surface* s = surface_at(which);
        if (!s)
            return;
        surface_desc desc;
        s->get_desc(&desc);
        surface* from = s;
        surface* copy = nullptr;
        if (desc.usage & usage_render_target) {
            see_result(
                "create_offscreen_plain_surface",
                dev_->create_offscreen_plain_surface(desc.width, desc.height, desc.fmt, pool_system_mem, &copy, nullptr));
            if (!copy)
                return;
            see_result("get_render_target_data", dev_->get_render_target_data(s, copy));
            from = copy;
        }
        locked_rect locked;
        const hresult hr = from->lock_rect(&locked, nullptr, lock_read_only);
        see_result("lock_rect", hr);
        if (hr == ok) {
            // Only the texels of a row are compared. The pitch may be wider, and the bytes between
            // rows are no part of the picture.
            const std::size_t row = std::size_t(desc.width) * storage_bytes(desc.fmt);
            for (std::uint32_t y = 0; y < desc.height; ++y)
                seen_.see(steps_, "a texel read back", static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch,
                          row);
            from->unlock_rect();
        }
        if (copy)
            copy->release();
    }

    // Fills a rectangle of the surface with one value. The value is read before the null test, so
    // the op takes its bytes either way.
    void write(std::uint8_t which, reader& in)
    {
        surface* s = surface_at(which);
        const std::uint32_t argb = in.u32();
        if (!s) {
            // Reads and drops the four bytes of the rectangle, so that the next op starts at the
            // same place whether or not the slot is empty.
            area(in, 1, 1);
            return;
        }
        surface_desc desc;
        s->get_desc(&desc);
        const rect r = area(in, desc.width, desc.height);
        locked_rect locked;
        const hresult hr = s->lock_rect(&locked, &r, 0);
        see_result("lock_rect", hr);
        if (hr != ok)
            return;
        const std::uint32_t bytes = storage_bytes(desc.fmt);
        // The locked pointer is already at the rectangle's corner, so x and y count from zero and
        // not from r.left and r.top.
        for (std::int32_t y = 0; y < r.bottom - r.top; ++y)
            for (std::int32_t x = 0; x < r.right - r.left; ++x)
                std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + x * bytes, &argb,
                            std::min<std::uint32_t>(bytes, 4));
        s->unlock_rect();
    }

    void present()
    {
        see_result("present", dev_->present(nullptr, nullptr, nullptr, nullptr));
        const frame f = dev_->last_presented();
        seen_.see(steps_, "the presented picture", f.pixels.data(), f.pixels.size() * sizeof(std::uint32_t));
        // Compared like the pixels, so the repeating device must also be right about whether a
        // frame it did not draw again changed anything.
        const bool changed = dev_->last_present_changed();
        seen_.see(steps_, "whether the picture changed", &changed, sizeof changed);
    }

    // Plays one op, from the script or from a replayed span. The reads in each case define the
    // op's encoding.
    void step(reader& in)
    {
        ++steps_;
        switch (in.u8() % op_codes) {
        case op_make: {
            const std::uint32_t index = in.u8() % slots, kind = in.u8() % kind_count;
            const std::uint8_t size = in.u8();
            const std::uint32_t levels = size & 0x80 ? 0 : 1;
            // Size 0x9D gives width 1 << 5 = 32, height 1 << 3 = 8 and, from bit 7, zero levels,
            // which in Direct3D 9 asks for the full mip chain. Exponents 6 and 7 wrap to 0 and 1.
            // Bit 6 reads exact sides instead, which need not be powers of two.
            std::uint32_t w = 1u << (size & 7) % 6, h = 1u << ((size >> 3) & 7) % 6;
            if (size & 0x40) {
                w = 1 + in.u8() % max_side;
                h = 1 + in.u8() % max_side;
            }
            make(index, kind, w, h, levels);
            break;
        }
        case op_release: {
            slot& s = slots_[in.u8() % slots];
            if (s.tex)
                s.tex->release();
            // Null makes a second release of the slot do nothing and lets the other ops see it as
            // empty.
            s.tex = nullptr;
            break;
        }
        case op_remake:
            remake(in.u8() % slots);
            break;
        case op_write: {
            const std::uint8_t which = in.u8();
            write(which, in);
            break;
        }
        case op_read:
            read_back(in.u8());
            break;
        case op_target: {
            const std::uint8_t which = in.u8();
            surface* s = surface_at(which);
            // An empty slot leaves the current target in place; target 0 is never set to null.
            if (s)
                see_result("set_render_target", dev_->set_render_target(0, s));
            break;
        }
        case op_depth: {
            const std::uint8_t which = in.u8();
            // Byte 11 gives 11 % 3 = 2 and so slot 11 >> 2 = 2. The kinds hold no depth format, so
            // this offers the device a colour surface, and both must answer alike.
            surface* s = which % 3 == 0 ? nullptr : which % 3 == 1 ? depth_ : level((which >> 2) % slots);
            see_result("set_depth_stencil_surface", dev_->set_depth_stencil_surface(s));
            break;
        }
        case op_texture: {
            const std::uint8_t which = in.u8();
            const std::uint32_t index = (which >> 1) % (slots + 1);
            // Byte 17 means stage 1 and index 8, which unbinds, as an empty slot does. The texture
            // of the current render target may be bound as well.
            see_result("set_texture", dev_->set_texture(which & 1, index < slots ? slots_[index].tex : nullptr));
            break;
        }
        case op_render_state: {
            const render_state state = render_states[in.u8() % std::size(render_states)];
            see_result("set_render_state", dev_->set_render_state(state, value(in)));
            break;
        }
        case op_sampler_state: {
            const std::uint8_t which = in.u8();
            const sampler_state state = sampler_states[(which >> 1) % std::size(sampler_states)];
            see_result("set_sampler_state", dev_->set_sampler_state(which & 1, state, value(in)));
            break;
        }
        case op_stage_state: {
            const std::uint8_t which = in.u8();
            const texture_stage_state state = stage_states[(which >> 1) % std::size(stage_states)];
            see_result("set_texture_stage_state", dev_->set_texture_stage_state(which & 1, state, value(in)));
            break;
        }
        case op_clear: {
            // One to seven, so at least one of the target, depth and stencil bits is set.
            const std::uint32_t flags = 1 + in.u8() % 7;
            const std::uint32_t argb = in.u32();
            const float z = float(in.u8()) / 255.0f;
            const std::uint32_t count = in.u8() % 3;
            clear_rect rects[2];
            // Signed bytes let a rectangle lie outside the target or have its corners swapped.
            // With a count of zero, null is passed and no rectangles are read.
            for (std::uint32_t i = 0; i < count; ++i)
                rects[i] = {std::int8_t(in.u8()), std::int8_t(in.u8()), std::int8_t(in.u8()), std::int8_t(in.u8())};
            see_result("clear", dev_->clear(count, count ? rects : nullptr, flags, argb, z, in.u8()));
            break;
        }
        case op_draw_up: {
            primitive_type type;
            std::uint32_t count;
            const std::vector<tl_vertex> v = vertices(in, type, count);
            see_result("begin_scene", dev_->begin_scene());
            see_result("draw_primitive_up", dev_->draw_primitive_up(type, count, v.data(), sizeof(tl_vertex)));
            see_result("end_scene", dev_->end_scene());
            break;
        }
        case op_draw_buffer: {
            const std::uint8_t how = in.u8();
            // Bit 0 forces a new buffer, which may take the old one's address; bit 1 writes
            // vertices into whichever buffer is there.
            if (!buffer_ || (how & 1))
                make_buffer();
            if (how & 2) {
                primitive_type type;
                std::uint32_t count;
                const std::vector<tl_vertex> v = vertices(in, type, count);
                const std::uint32_t first = in.u8() % buffer_vertices;
                // Cuts the write at the buffer's end: four vertices from position 14 become two.
                const std::uint32_t n = std::min<std::uint32_t>(std::uint32_t(v.size()), buffer_vertices - first);
                void* bytes = nullptr;
                if (buffer_) {
                    const hresult hr =
                        buffer_->lock(first * sizeof(tl_vertex), n * std::uint32_t(sizeof(tl_vertex)), &bytes, 0);
                    see_result("lock", hr);
                    if (hr == ok) {
                        std::memcpy(bytes, v.data(), n * sizeof(tl_vertex));
                        buffer_->unlock();
                    }
                }
            }
            const std::uint8_t kind = in.u8();
            const primitive_type type = kind % 3 == 0   ? pt_triangle_strip
                                        : kind % 3 == 1 ? pt_triangle_list
                                                        : pt_triangle_fan;
            // Not held to the sixteen vertices: start 15 with eight strip triangles would need ten
            // from there on. The results are compared for such ranges too.
            const std::uint32_t start = in.u8() % buffer_vertices;
            const std::uint32_t count = 1 + in.u8() % 8;
            see_result("set_stream_source", dev_->set_stream_source(0, buffer_, 0, sizeof(tl_vertex)));
            see_result("begin_scene", dev_->begin_scene());
            see_result("draw_primitive", dev_->draw_primitive(type, start, count));
            see_result("end_scene", dev_->end_scene());
            break;
        }
        case op_present:
            present();
            break;
        case op_repeat:
            // Played by play(); inside a repeated frame it does nothing.
            in.u8();
            break;
        case op_stretch: {
            surface* from = surface_at(in.u8());
            surface* to = surface_at(in.u8());
            const std::uint8_t how = in.u8();
            rect sr, dr;
            // Rectangles are read only when both surfaces exist, as area() needs their sides. The
            // op's length thus depends on the slots.
            if (from && to && (how & 4)) {
                sr = area(in, from->width(), from->height());
                dr = area(in, to->width(), to->height());
            }
            if (from && to)
                see_result("stretch_rect", dev_->stretch_rect(from, how & 4 ? &sr : nullptr, to, how & 4 ? &dr : nullptr,
                                                              texture_filter(how % 3)));
            break;
        }
        case op_update: {
            surface* from = surface_at(in.u8());
            surface* to = surface_at(in.u8());
            const std::uint8_t how = in.u8();
            if (!from || !to)
                break;
            // Both the rectangle and the point are read whichever bits of how are set, so the bits
            // alone don't change the op's length. The point may place the rectangle over the
            // target's edge.
            rect sr = area(in, from->width(), from->height());
            const point at{std::int32_t(in.u8() % to->width()), std::int32_t(in.u8() % to->height())};
            see_result("update_surface", dev_->update_surface(from, how & 1 ? &sr : nullptr, to, how & 2 ? &at : nullptr));
            break;
        }
        case op_viewport: {
            const std::uint8_t which = in.u8();
            if (which & 1) {
                viewport vp;
                // Offset and size are drawn separately, so the viewport may reach past the
                // 32-pixel screen, up to 31 + 32 = 63.
                vp.x = in.u8() % screen;
                vp.y = in.u8() % screen;
                vp.width = 1 + in.u8() % screen;
                vp.height = 1 + in.u8() % screen;
                vp.min_z = float(in.u8()) / 255.0f;
                vp.max_z = 1.0f;
                see_result("set_viewport", dev_->set_viewport(&vp));
            } else {
                rect r{std::int8_t(in.u8()), std::int8_t(in.u8()), std::int8_t(in.u8()), std::int8_t(in.u8())};
                see_result("set_scissor_rect", dev_->set_scissor_rect(&r));
            }
            break;
        }
        default:
            break;
        }
    }

    // Shared by both runs, so it has to outlive them.
    witness& seen_;
    device* dev_ = nullptr;
    surface* back_ = nullptr;
    surface* depth_ = nullptr;
    vertex_buffer* buffer_ = nullptr;
    slot slots_[slots];
    // Counts replayed steps too, so the op number in a message is a place in the played sequence
    // and not in the script.
    std::size_t steps_ = 0;
};

} // namespace

#ifndef ORVELLE_FUZZ_REPLAY
// Freed memory is handed out again at once, as the program's allocator does,
// so that an object made anew may take the address of one let go. Options
// given in ASAN_OPTIONS come after these.
extern "C" __attribute__((used)) const char* __asan_default_options()
{
    // With a quarantine, AddressSanitizer would hold freed blocks back and the reuse of addresses
    // would hardly occur.
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}
#endif

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_frame_repeat)(const std::uint8_t* data, std::size_t size)
{
    reset_environment();
    direct3d* factory = create_direct3d(sdk_version);
    witness seen;
    {
        // The scope destroys the first run, with its device and textures, before the second is
        // made. Both must get the same bytes, as the witness matches entries purely by their
        // order.
        run repeating(factory, true, seen);
        repeating.play(data, size);
    }
    seen.start_checking();
    {
        run drawing(factory, false, seen);
        drawing.play(data, size);
    }
    factory->release();
    return 0;
}

} // namespace fuzz_frame_repeat
