// The device of the Direct3D 9 stand-in: states and their defaults, render
// targets, scenes and validated draw calls, presentation, loss and reset.

#include <array>
#include <cstring>
#include <thread>
#include <vector>

#include "support/platform/d3d9/d3d9_fixture.h"

namespace d3d9_device_test {

using namespace d3d9_test;

namespace {

using namespace platform::d3d9;

// A vertex already in screen space, with two colours and two sets of texture coordinates. The
// device reads it as raw bytes laid out by the vertex format, so the order of the fields has to
// follow the one Direct3D 9 fixes for these elements.
struct tl_vertex {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u, v, u2, v2;
};
// Ten fields of 4 bytes without padding. The tests pass 40 as the stride, so the two must change
// together.
static_assert(sizeof(tl_vertex) == 40);
// Position with rhw (0x004), diffuse (0x040), specular (0x080) and two texture coordinate sets
// (0x200).
constexpr std::uint32_t tl_fvf = 0x2C4;

// Records the draw calls it is handed.
class recording_rasterizer : public rasterizer {
public:
    // Copies the call but not its vertices, so the first x is read here, while the pointer is
    // good. It takes the vertices to be tl_vertex, so tests using this class have to draw with
    // that layout.
    void draw(const draw_call& call) override
    {
        calls.push_back(call);
        first_x.push_back(reinterpret_cast<const tl_vertex*>(call.vertices)->x);
    }
    // Runs in step with first_x: entry i of both belongs to the same draw.
    std::vector<draw_call> calls;
    std::vector<float> first_x;
};

TEST_F(D3d9Test, NewDeviceStartsWithDocumentedStates)
{
    device* d = the_device();
    std::uint32_t v = 0;
    d->get_render_state(rs_zenable, &v);
    EXPECT_EQ(v, zb_false) << "no depth buffer";
    d->get_render_state(rs_src_blend, &v);
    EXPECT_EQ(v, blend_one);
    // Render states are 32-bit words, so a float state travels as the bit pattern of its value.
    d->get_render_state(rs_fog_density, &v);
    EXPECT_EQ(v, float_bits(1.0f));
    // Stage 0 starts enabled, while a later stage such as 3 starts disabled.
    d->get_texture_stage_state(0, tss_color_op, &v);
    EXPECT_EQ(v, top_modulate);
    d->get_texture_stage_state(3, tss_color_op, &v);
    EXPECT_EQ(v, top_disable);
    d->get_texture_stage_state(3, tss_tex_coord_index, &v);
    EXPECT_EQ(v, 3u) << "the stage number";
    d->get_sampler_state(5, samp_address_u, &v);
    EXPECT_EQ(v, taddress_wrap);
    d->get_sampler_state(vertex_sampler0 + 1, samp_mag_filter, &v);
    EXPECT_EQ(v, texf_point);

    // Starts out covering the whole back buffer of the fixture's device, 320 by 240.
    viewport vp;
    d->get_viewport(&vp);
    EXPECT_EQ(vp.width, 320u);
    EXPECT_EQ(vp.height, 240u);
    matrix m;
    d->get_transform(ts_world, &m);
    EXPECT_EQ(m, matrix::identity());
    // Pins the size of the defaults table together with its first and last entry, so a state added
    // or lost shows up here.
    EXPECT_EQ(render_state_defaults().size(), 103u);
    EXPECT_EQ(render_state_defaults().front().state, rs_zenable);
    EXPECT_EQ(render_state_defaults().back().state, rs_blend_op_alpha);
}

TEST_F(D3d9Test, AutoDepthBufferTurnsDepthTestingOn)
{
    present_parameters p = windowed();
    p.enable_auto_depth_stencil = true;
    p.auto_depth_stencil_format = fmt_d24s8;
    device* d = make_device(p);
    std::uint32_t v = 0;
    d->get_render_state(rs_zenable, &v);
    // Differs from the default of a device made without a depth buffer, which starts with testing
    // off.
    EXPECT_EQ(v, zb_true);
    held<surface> depth;
    ASSERT_EQ(d->get_depth_stencil_surface(depth.out()), ok);
    EXPECT_EQ(depth->fmt(), fmt_d24s8);
}

TEST_F(D3d9Test, StateSettersRejectUnknownStatesAndSlots)
{
    device* d = the_device();
    // 10 is a gap in the numbering of the states and 210 lies just past the last one,
    // rs_blend_op_alpha.
    EXPECT_EQ(d->set_render_state(static_cast<render_state>(10), 1), err_invalid_call);
    EXPECT_EQ(d->set_render_state(static_cast<render_state>(210), 1), err_invalid_call);
    EXPECT_EQ(d->set_render_state(rs_lighting, 0), ok);
    // The stages are 0 to 7, so 8 is the first one out of range.
    EXPECT_EQ(d->set_texture_stage_state(8, tss_color_op, 1), err_invalid_call);
    EXPECT_EQ(d->set_texture_stage_state(0, static_cast<texture_stage_state>(12), 1), err_invalid_call);
    // The ordinary samplers end at 15. The displacement map sampler has a number of its own
    // outside that run and is still accepted.
    EXPECT_EQ(d->set_sampler_state(16, samp_address_u, 1), err_invalid_call);
    EXPECT_EQ(d->set_sampler_state(dmap_sampler, samp_address_u, 1), ok);
    EXPECT_EQ(d->set_sampler_state(0, static_cast<sampler_state>(14), 1), err_invalid_call);
    matrix m = matrix::identity();
    // World matrices are numbered upward from ts_world, so the next number is valid too, while 4
    // names no transform.
    EXPECT_EQ(d->set_transform(ts_world + 1, &m), ok);
    EXPECT_EQ(d->set_transform(4, &m), err_invalid_call);
    EXPECT_EQ(d->set_stream_source(16, nullptr, 0, 0), err_invalid_call);
    EXPECT_EQ(d->set_vertex_shader(nullptr), ok);
    EXPECT_EQ(d->set_pixel_shader(nullptr), ok);
    // Calls are recorded whether they succeed or not: the two refused above count along with the
    // accepted one.
    EXPECT_EQ(recorded().count("set_render_state"), 3u);
    EXPECT_EQ(recorded().count("set_render_state", {rs_lighting, 0}), 1u);
}

TEST_F(D3d9Test, SoftwareVertexProcessingFollowsTheCreationFlags)
{
    // A mixed device can switch either way, a hardware one cannot turn software processing on, and
    // a software one cannot turn it off. Each make_device replaces the device that the_device()
    // returns.
    EXPECT_EQ(make_device(windowed(), create_mixed_vertex_processing)->set_software_vertex_processing(true), ok);
    EXPECT_TRUE(the_device()->get_software_vertex_processing());
    EXPECT_EQ(the_device()->set_software_vertex_processing(false), ok);
    EXPECT_EQ(make_device(windowed(), create_hardware_vertex_processing)->set_software_vertex_processing(true),
              err_invalid_call);
    EXPECT_EQ(make_device(windowed(), create_software_vertex_processing)->set_software_vertex_processing(false),
              err_invalid_call);
    EXPECT_TRUE(the_device()->get_software_vertex_processing());
}

TEST_F(D3d9Test, NewRenderTargetResetsViewportAndScissor)
{
    device* d = the_device();
    held<texture> t;
    ASSERT_EQ(d->create_texture(64, 32, 1, usage_render_target, fmt_a8r8g8b8, pool_default, t.out(), nullptr), ok);
    held<surface> level;
    t->get_surface_level(0, level.out());
    held<surface> back;
    d->get_render_target(0, back.out());

    // Smaller than both targets, so that the sizes read after each change of target can only come
    // from the reset.
    viewport small{10, 10, 20, 20, 0.0f, 1.0f};
    ASSERT_EQ(d->set_viewport(&small), ok);
    ASSERT_EQ(d->set_render_target(0, level.get()), ok);
    viewport vp;
    d->get_viewport(&vp);
    EXPECT_EQ(vp.width, 64u);
    EXPECT_EQ(vp.height, 32u);
    rect sc;
    d->get_scissor_rect(&sc);
    EXPECT_EQ(sc.right, 64);

    // One pixel wider than the 64 of the current target. A viewport has to lie inside the target.
    viewport too_big{0, 0, 65, 32, 0.0f, 1.0f};
    EXPECT_EQ(d->set_viewport(&too_big), err_invalid_call);
    // Target 0 cannot be left empty.
    EXPECT_EQ(d->set_render_target(0, nullptr), err_invalid_call);
    EXPECT_EQ(d->set_render_target(1, level.get()), err_invalid_call);
    // Going back to the first target resets the viewport as well, to the size of the back buffer.
    ASSERT_EQ(d->set_render_target(0, back.get()), ok);
    d->get_viewport(&vp);
    EXPECT_EQ(vp.width, 320u);
}

TEST_F(D3d9Test, ClearFillsTheViewportAndScissorOfTheTarget)
{
    device* d = the_device();
    held<surface> back;
    d->get_back_buffer(0, 0, back_buffer_mono, back.out());
    // With no rectangles given, the clear covers the whole viewport, here the full back buffer.
    ASSERT_EQ(d->clear(0, nullptr, clear_target, 0xFF102030, 1.0f, 0), ok);
    EXPECT_EQ(back->read_pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(back->read_pixel(319, 239), 0xFF102030u);

    // The right and bottom edges are excluded: pixel 9 is filled, pixel 10 keeps the colour from
    // before.
    clear_rect r{5, 5, 10, 10};
    ASSERT_EQ(d->clear(1, &r, clear_target, 0xFFFF0000, 1.0f, 0), ok);
    EXPECT_EQ(back->read_pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(back->read_pixel(9, 9), 0xFFFF0000u);
    EXPECT_EQ(back->read_pixel(10, 10), 0xFF102030u);

    // A clear honours the scissor once the test is enabled, so only pixels 0 and 1 in each
    // direction change.
    d->set_render_state(rs_scissor_test_enable, 1);
    rect scissor{0, 0, 2, 2};
    d->set_scissor_rect(&scissor);
    d->clear(0, nullptr, clear_target, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(back->read_pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(back->read_pixel(2, 2), 0xFF102030u);

    // A count of 1 needs a rectangle to go with it.
    EXPECT_EQ(d->clear(1, nullptr, clear_target, 0, 1.0f, 0), err_invalid_call);
    EXPECT_EQ(d->clear(0, nullptr, clear_zbuffer, 0, 1.0f, 0), err_invalid_call) << "no depth buffer";
    EXPECT_EQ(d->clear(0, nullptr, 0, 0, 1.0f, 0), err_invalid_call);
}

TEST_F(D3d9Test, ClearWritesDepthAndStencilInTheirFormat)
{
    present_parameters p = windowed(4, 4);
    p.enable_auto_depth_stencil = true;
    p.auto_depth_stencil_format = fmt_d24s8;
    device* d = make_device(p);
    ASSERT_EQ(d->clear(0, nullptr, clear_zbuffer | clear_stencil, 0, 1.0f, 0x5A), ok);
    held<surface> depth;
    d->get_depth_stencil_surface(depth.out());
    std::uint32_t word;
    // Copies the raw word, to check the layout itself: depth in the upper 24 bits, stencil in the
    // lower 8. Depth 1.0 becomes FFFFFF and stencil 0x5A the last byte.
    std::memcpy(&word, depth->pixels().at(3, 3), 4);
    EXPECT_EQ(word, 0xFFFFFF5Au);
    // Depth and stencil share a word, so clearing depth alone has to leave the low byte as it was,
    // although a stencil value of 0 is passed.
    d->clear(0, nullptr, clear_zbuffer, 0, 0.0f, 0);
    std::memcpy(&word, depth->pixels().at(0, 0), 4);
    EXPECT_EQ(word, 0x0000005Au) << "stencil kept";

    // A 16-bit depth format has no stencil bits, so asking to clear them is an error.
    present_parameters q = windowed(4, 4);
    q.enable_auto_depth_stencil = true;
    q.auto_depth_stencil_format = fmt_d16;
    EXPECT_EQ(make_device(q)->clear(0, nullptr, clear_stencil, 0, 1.0f, 1), err_invalid_call);
}

TEST_F(D3d9Test, ScenesDoNotNest)
{
    device* d = the_device();
    EXPECT_EQ(d->end_scene(), err_invalid_call);
    EXPECT_EQ(d->begin_scene(), ok);
    EXPECT_EQ(d->begin_scene(), err_invalid_call);
    EXPECT_EQ(d->end_scene(), ok);
}

TEST_F(D3d9Test, DrawCallsAreValidatedAndHandedToTheRasteriser)
{
    device* d = the_device();
    recording_rasterizer r;
    // The device keeps the pointer to this local object, so it is taken away again before the test
    // returns.
    d->set_rasterizer(&r);
    std::array<tl_vertex, 4> quad{};
    for (std::size_t i = 0; i < quad.size(); ++i)
        quad[i].x = float(i);

    // The very call that succeeds further down, so the refusal comes from the missing scene. The
    // next calls lift or break one condition at a time.
    EXPECT_EQ(d->draw_primitive_up(pt_triangle_strip, 2, quad.data(), 40), err_invalid_call) << "outside a scene";
    d->begin_scene();
    EXPECT_EQ(d->draw_primitive_up(pt_triangle_strip, 2, quad.data(), 40), err_invalid_call) << "no vertex format";
    d->set_fvf(tl_fvf);
    // The vertex format needs 40 bytes a vertex, so a stride of 36 would make vertices overlap.
    EXPECT_EQ(d->draw_primitive_up(pt_triangle_strip, 2, quad.data(), 36), err_invalid_call) << "stride too short";
    EXPECT_EQ(d->draw_primitive_up(pt_triangle_strip, 0, quad.data(), 40), err_invalid_call) << "no primitives";
    // The primitive types are numbered 1 to 6.
    EXPECT_EQ(d->draw_primitive_up(static_cast<primitive_type>(7), 1, quad.data(), 40), err_invalid_call);
    EXPECT_TRUE(r.calls.empty());
    ASSERT_EQ(d->draw_primitive_up(pt_triangle_strip, 2, quad.data(), 40), ok);
    ASSERT_EQ(r.calls.size(), 1u);
    // A strip needs two vertices more than it has triangles: 2 + 2 = 4.
    EXPECT_EQ(r.calls[0].vertex_count, 4u);
    EXPECT_EQ(r.calls[0].fvf, tl_fvf);
    // The call points at the device's own state and does not copy it, so a rasteriser that keeps a
    // call would see later state changes through it.
    EXPECT_EQ(r.calls[0].state, &d->state());
    held<surface> back;
    d->get_render_target(0, back.out());
    EXPECT_EQ(r.calls[0].render_target, back.get());
    d->end_scene();
    d->set_rasterizer(nullptr);
}

TEST_F(D3d9Test, DrawPrimitiveReadsBoundStreamInRange)
{
    device* d = the_device();
    recording_rasterizer r;
    d->set_rasterizer(&r);
    held<vertex_buffer> vb;
    // Room for ten vertices of 40 bytes, which sets the limits tested below.
    ASSERT_EQ(d->create_vertex_buffer(10 * 40, usage_dynamic | usage_write_only, 0, pool_default, vb.out(), nullptr), ok);
    void* data = nullptr;
    ASSERT_EQ(vb->lock(0, 0, &data, lock_discard), ok);
    auto* v = static_cast<tl_vertex*>(data);
    // Each x is the vertex's own index, so first_x tells where a draw began.
    for (int i = 0; i < 10; ++i)
        v[i].x = float(i);
    d->set_fvf(tl_fvf);
    d->begin_scene();
    EXPECT_EQ(d->draw_primitive(pt_triangle_list, 0, 1), err_invalid_call) << "no stream";
    d->set_stream_source(0, vb.get(), 0, 40);
    EXPECT_EQ(d->draw_primitive(pt_triangle_list, 0, 1), err_invalid_call) << "buffer still locked";
    vb->unlock();
    // Two triangles need six vertices: from 6 they would end at 12, past the ten in the buffer.
    // From 4 they end exactly at 10, which is allowed.
    EXPECT_EQ(d->draw_primitive(pt_triangle_list, 6, 2), err_invalid_call) << "past the end";
    ASSERT_EQ(d->draw_primitive(pt_triangle_list, 4, 2), ok);
    ASSERT_EQ(r.first_x.size(), 1u);
    // The start vertex is already applied to the pointer the rasteriser gets, so it reads from the
    // first vertex of the draw.
    EXPECT_EQ(r.first_x[0], 4.0f);
    EXPECT_EQ(r.calls[0].vertex_count, 6u);

    // Drawing from user memory unbinds stream 0.
    tl_vertex tri[3]{};
    d->draw_primitive_up(pt_triangle_list, 1, tri, 40);
    held<vertex_buffer> bound;
    // Starts at 1 so that the stride of 0 below is seen to be written.
    std::uint32_t offset = 1, stride = 1;
    d->get_stream_source(0, bound.out(), &offset, &stride);
    EXPECT_FALSE(bound);
    EXPECT_EQ(stride, 0u);
    d->end_scene();
    d->set_rasterizer(nullptr);
}

TEST_F(D3d9Test, BindingsHoldReferences)
{
    device* d = the_device();
    texture* t = nullptr;
    ASSERT_EQ(d->create_texture(8, 8, 1, 0, fmt_a8r8g8b8, pool_managed, &t, nullptr), ok);
    d->set_texture(0, t);
    // One reference from the creation and one for the binding.
    EXPECT_EQ(t->ref_count(), 2u);
    EXPECT_EQ(t->release(), 1u) << "the device still holds it";
    held<texture> got;
    d->get_texture(0, got.out());
    EXPECT_EQ(got.get(), t);
    // get_texture added a reference, which has to go back first; otherwise clearing the stage
    // would not free the texture.
    got.reset();
    d->set_texture(0, nullptr); // the last reference goes

    held<texture> system;
    d->create_texture(8, 8, 1, 0, fmt_a8r8g8b8, pool_system_mem, system.out(), nullptr);
    EXPECT_EQ(d->set_texture(0, system.get()), err_invalid_call) << "system-memory textures cannot be sampled";
}

// A binding keeps the texture alive without a reference of its own in the
// count the application moves: the application's last release, on any
// thread, leaves a bound texture in place, and the last unbinding frees it.
TEST_F(D3d9Test, BoundTextureOutlivesItsLastReleaseUntilUnbound)
{
    device* d = the_device();
    texture* t = nullptr;
    ASSERT_EQ(d->create_texture(8, 8, 1, 0, fmt_a8r8g8b8, pool_default, &t, nullptr), ok);
    d->set_texture(0, t);
    d->set_texture(1, t);
    // The creator's reference plus one for each of the two stages.
    EXPECT_EQ(t->ref_count(), 3u);
    // Joined at once, so the release is over before the device is looked at. From here on t is
    // valid only through the bindings.
    std::thread([t] { EXPECT_EQ(t->release(), 2u) << "two bindings remain"; }).join();
    EXPECT_EQ(d->default_pool_resources(), 1u);
    held<texture> got;
    d->get_texture(1, got.out());
    // Two bindings and the reference got holds.
    EXPECT_EQ(got->ref_count(), 3u);
    got.reset();
    d->set_texture(0, nullptr);
    EXPECT_EQ(d->default_pool_resources(), 1u) << "stage 1 still holds it";
    // Stage 1 holds the only reference now. Letting the old binding go before taking the new one
    // would free the texture in the middle of the call.
    d->set_texture(1, t);
    EXPECT_EQ(d->default_pool_resources(), 1u) << "binding it again where it is bound changes nothing";
    d->set_texture(1, nullptr);
    EXPECT_EQ(d->default_pool_resources(), 0u) << "the last unbinding frees it";
}

// A hold takes the device's lock once for a run of calls; holds nest, null
// holds nothing, and other threads' calls go through once it ends.
TEST_F(D3d9Test, HeldCallsNestAndLetOtherThreadsInAfterwards)
{
    device* d = the_device();
    {
        // The same thread takes the hold twice, and its own calls still go through. The block ends
        // before the other thread starts: joining it under the hold would wait forever, as its
        // call needs the lock.
        const call_hold outer(d);
        const call_hold inner(d);
        const call_hold none(nullptr);
        EXPECT_EQ(d->set_render_state(rs_lighting, 0), ok);
        EXPECT_EQ(d->set_texture(0, nullptr), ok);
    }
    std::thread([d] { EXPECT_EQ(d->set_render_state(rs_lighting, 1), ok); }).join();
    std::uint32_t lighting = 0;
    // The 1 written by the other thread has replaced the 0 set under the hold.
    d->get_render_state(rs_lighting, &lighting);
    EXPECT_EQ(lighting, 1u);
}

TEST_F(D3d9Test, PresentKeepsTheBackBufferReadable)
{
    device* d = the_device();
    // Reads its pixel inside present, while the surface it is handed holds the frame being shown.
    struct target : present_target {
        void present(const surface& back, window_handle window) override
        {
            pixel = back.read_pixel(0, 0);
            shown_in = window;
        }
        std::uint32_t pixel = 0;
        window_handle shown_in = nullptr;
    } shown;
    // The device keeps this pointer to a local object, so it is cleared at the end of the test.
    d->set_present_target(&shown);
    d->clear(0, nullptr, clear_target, 0xFF336699, 1.0f, 0);
    ASSERT_EQ(d->present(nullptr, nullptr, nullptr, nullptr), ok);
    EXPECT_EQ(d->present_count(), 1u);
    const frame f = d->last_presented();
    EXPECT_EQ(f.width, 320u);
    EXPECT_EQ(f.at(100, 100), 0xFF336699u);
    EXPECT_EQ(shown.pixel, 0xFF336699u);
    // With no window given to present, the target is told the device's own window and not null.
    EXPECT_EQ(shown.shown_in, fake_window());
    rect r{0, 0, 1, 1};
    EXPECT_EQ(d->present(&r, nullptr, nullptr, nullptr), err_invalid_call) << "rectangles need the copy swap effect";
    d->set_present_target(nullptr);
}

// Flipping and discarding swap the back buffer with the presented frame
// (the back buffer then holds the frame shown before); the copy swap effect
// copies, so the back buffer keeps what was drawn. Each present shows the
// frame drawn for it.
TEST_F(D3d9Test, PresentShowsEachFrameAndFlipsOrCopiesTheBackBuffer)
{
    struct Case {
        swap_effect swap;
        bool keeps;
    };
    // Follows three frames per swap effect. With flip or discard, after the second present the
    // back buffer holds 0xFF102030, the first frame; with copy it holds 0xFF405060, the one just
    // shown.
    for (const Case c : {Case{swap_effect_discard, false}, Case{swap_effect_flip, false}, Case{swap_effect_copy, true}}) {
        SCOPED_TRACE(int(c.swap));
        present_parameters p = windowed(16, 8);
        p.swap = c.swap;
        p.flags = c.swap == swap_effect_discard ? 0 : present_flag_lockable_back_buffer;
        device* d = make_device(p);
        ASSERT_TRUE(d);
        // Released at the end of the pass, before the next device is made.
        held<surface> back;
        ASSERT_EQ(d->get_back_buffer(0, 0, back_buffer_mono, back.out()), ok);
        // 0 means that nothing has been shown yet, so the first present skips the comparison with
        // an earlier frame.
        std::uint32_t previous = 0;
        for (std::uint32_t color : {0xFF102030u, 0xFF405060u, 0xFF708090u}) {
            d->clear(0, nullptr, clear_target, color, 1.0f, 0);
            ASSERT_EQ(d->present(nullptr, nullptr, nullptr, nullptr), ok);
            const frame f = d->last_presented();
            EXPECT_EQ(f.at(3, 3), color);
            EXPECT_EQ(f.at(15, 7), color);
            if (c.keeps) {
                EXPECT_EQ(back->read_pixel(3, 3), color);
            } else if (previous) {
                EXPECT_EQ(back->read_pixel(3, 3), previous);
            }
            previous = color;
        }
    }
}

TEST_F(D3d9Test, LostDeviceReportsLostThenNotReset)
{
    device* d = the_device();
    // Two polls of test_cooperative_level report the loss, and the third says the device can be
    // reset. Neither present nor reset uses up a poll, so the failed reset between them does not
    // shorten the wait.
    d->simulate_loss(2);
    EXPECT_EQ(d->present(nullptr, nullptr, nullptr, nullptr), err_device_lost);
    EXPECT_EQ(d->test_cooperative_level(), err_device_lost);
    present_parameters p = windowed();
    EXPECT_EQ(d->reset(&p), err_device_lost) << "still lost";
    EXPECT_EQ(d->test_cooperative_level(), err_device_lost);
    EXPECT_EQ(d->test_cooperative_level(), err_device_not_reset);
    // Present goes on reporting the loss even when a reset is already possible; only the poll
    // tells the two stages apart.
    EXPECT_EQ(d->present(nullptr, nullptr, nullptr, nullptr), err_device_lost);
    EXPECT_EQ(d->test_cooperative_level(), err_device_not_reset);
    ASSERT_EQ(d->reset(&p), ok);
    EXPECT_EQ(d->test_cooperative_level(), ok);
    EXPECT_EQ(d->present(nullptr, nullptr, nullptr, nullptr), ok);
    // The failed presents were not counted.
    EXPECT_EQ(d->present_count(), 1u);
}

TEST_F(D3d9Test, LostDeviceDoesNotDraw)
{
    device* d = the_device();
    recording_rasterizer r;
    d->set_rasterizer(&r);
    // Lost from the start, with no polls to wait through. Vertex format and scene are set as
    // usual, so the draw passes validation and only the loss keeps it from the rasteriser.
    d->simulate_loss(0);
    tl_vertex tri[3]{};
    d->set_fvf(tl_fvf);
    d->begin_scene();
    EXPECT_EQ(d->draw_primitive_up(pt_triangle_list, 1, tri, 40), ok) << "draws succeed quietly";
    d->end_scene();
    EXPECT_TRUE(r.calls.empty());
    d->set_rasterizer(nullptr);
}

TEST_F(D3d9Test, ResetFailsWhileDefaultPoolResourcesLive)
{
    device* d = the_device();
    held<texture> managed, video;
    held<vertex_buffer> buffer;
    d->create_texture(16, 16, 1, 0, fmt_a8r8g8b8, pool_managed, managed.out(), nullptr);
    d->create_texture(16, 16, 1, usage_render_target, fmt_a8r8g8b8, pool_default, video.out(), nullptr);
    d->create_vertex_buffer(64, usage_dynamic, 0, pool_default, buffer.out(), nullptr);
    // The texture and the vertex buffer in the default pool count; the managed texture does not.
    EXPECT_EQ(d->default_pool_resources(), 2u);

    present_parameters p = windowed();
    EXPECT_EQ(d->reset(&p), err_invalid_call);
    EXPECT_EQ(d->test_cooperative_level(), err_device_not_reset) << "a failed reset leaves the device lost";
    // One of the two is gone, but a single one left is enough to refuse the reset.
    video.reset();
    EXPECT_EQ(d->reset(&p), err_invalid_call);
    buffer.reset();
    // The same call succeeds once the last is released, which also shows that the earlier failures
    // left the device able to recover.
    EXPECT_EQ(d->reset(&p), ok);
    locked_rect lr;
    EXPECT_EQ(managed->lock_rect(0, &lr, nullptr, 0), ok) << "managed textures survive";
    managed->unlock_rect(0);
}

TEST_F(D3d9Test, ResetFailsWhileTheBackBufferIsHeld)
{
    // The reset replaces the back buffer with one of the new size, so a reference held from
    // outside blocks it, just as a default pool resource does.
    device* d = the_device();
    held<surface> back;
    d->get_back_buffer(0, 0, back_buffer_mono, back.out());
    present_parameters p = windowed(200, 100);
    EXPECT_EQ(d->reset(&p), err_invalid_call);
    back.reset();
    ASSERT_EQ(d->reset(&p), ok);
    // The new back buffer is bound as render target by the reset itself; the test sets none.
    d->get_render_target(0, back.out());
    EXPECT_EQ(back->width(), 200u);
}

TEST_F(D3d9Test, ResetRestoresDefaultStatesAndDropsPalettes)
{
    device* d = the_device();
    d->set_render_state(rs_lighting, 0);
    d->set_fvf(tl_fvf);
    std::array<palette_entry, 256> entries{};
    d->set_palette_entries(3, entries.data());
    // Can be selected only because its entries were set just before. After the reset the same call
    // fails, which shows that the palette is gone.
    ASSERT_EQ(d->set_current_texture_palette(3), ok);
    present_parameters p = windowed();
    ASSERT_EQ(d->reset(&p), ok);
    std::uint32_t v = 0;
    d->get_render_state(rs_lighting, &v);
    EXPECT_EQ(v, 1u);
    // v still holds 1 from the check above, so the 0 is really written.
    d->get_fvf(&v);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(d->set_current_texture_palette(3), err_invalid_call);
}

TEST_F(D3d9Test, PalettesWithAlphaNeedTheCap)
{
    // The entries are zeroed, so their flags, which carry the alpha, are 0. That counts as using
    // alpha and needs the capability.
    std::array<palette_entry, 256> entries{};
    EXPECT_EQ(the_device()->set_palette_entries(0, entries.data()), ok);
    machine m = machine::standard();
    m.adapters[0].hal.device_caps.texture_caps &= ~ptexturecaps_alpha_palette;
    configure(m);
    // The old factory is dropped so that the next device is built from the changed machine.
    factory_.reset();
    device* d = make_device();
    EXPECT_EQ(d->set_palette_entries(0, entries.data()), err_invalid_call);
    // Alpha 0xFF is fully opaque, and such a palette is accepted without the capability.
    for (auto& e : entries)
        e.flags = 0xFF;
    EXPECT_EQ(d->set_palette_entries(0, entries.data()), ok);
    std::array<palette_entry, 256> back{};
    ASSERT_EQ(d->get_palette_entries(0, back.data()), ok);
    EXPECT_EQ(back[255].flags, 0xFF);
    // Palette numbers end at 0xFFFF, so this is the first one out of range.
    EXPECT_EQ(d->set_palette_entries(0x10000, entries.data()), err_invalid_call);
}

TEST_F(D3d9Test, ReleasedDeviceLeavesItsResourcesUsable)
{
    device* d = the_device();
    held<texture> t;
    d->create_texture(4, 4, 1, 0, fmt_a8r8g8b8, pool_managed, t.out(), nullptr);
    d->set_texture(0, t.get());
    // Destroys the device while the texture is still bound and still held by the test.
    device_.reset();
    EXPECT_EQ(t->ref_count(), 1u) << "the device let go of its binding";
    held<device> owner;
    // The texture no longer knows a device, so it reports an error and does not hand out a dead
    // pointer.
    EXPECT_EQ(t->get_device(owner.out()), err_invalid_call);
    locked_rect lr;
    EXPECT_EQ(t->lock_rect(0, &lr, nullptr, 0), ok);
    t->unlock_rect(0);
}

} // namespace

} // namespace d3d9_device_test
