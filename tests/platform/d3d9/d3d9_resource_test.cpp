// Textures, surfaces and vertex buffers of the Direct3D 9 stand-in: creation
// limits, storage and locks, reference counts, and the copies between them.

#include <cstring>

#include "support/platform/d3d9/d3d9_fixture.h"

namespace d3d9_resource_test {

using namespace d3d9_test;

namespace {

using namespace platform::d3d9;

// Writes one 0xAARRGGBB colour into every texel of a level.
void fill_level(texture* t, std::uint32_t level, std::uint32_t argb)
{
    // A failed lock returns from this helper and the calling test goes on, so the level must be
    // lockable and not locked already. Without a no-dirty flag the lock also marks the level as
    // changed, which the update test relies on.
    locked_rect lr;
    ASSERT_EQ(t->lock_rect(level, &lr, nullptr, 0), ok);
    surface_desc desc;
    t->get_level_desc(level, &desc);
    const std::uint32_t bytes = storage_bytes(desc.fmt);
    // Rows are stepped by the pitch, which may be larger than width times the texel size.
    for (std::uint32_t y = 0; y < desc.height; ++y)
        for (std::uint32_t x = 0; x < desc.width; ++x)
            encode_texel(desc.fmt, argb, static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * bytes);
    t->unlock_rect(level);
}

TEST_F(D3d9Test, TextureCreationFollowsTheCaps)
{
    machine m = machine::standard();
    // c refers into m, so later changes to it reach the device just after m is handed to configure
    // again.
    caps& c = m.adapters[0].hal.device_caps;
    c.max_texture_width = 256;
    c.max_texture_height = 128;
    c.max_texture_aspect_ratio = 4;
    c.texture_caps |= ptexturecaps_pow2;
    configure(m);
    device* d = the_device();
    struct Case {
        std::uint32_t w, h, levels;
        pool p;
        hresult expected;
    };
    // Sizes equal to a limit pass: 256 x 128 is the maximum itself, and 64 x 16 has aspect 4. A
    // side of 64 halves through 32, 16, 8, 4 and 2 to 1, which makes the 7 levels.
    const Case cases[] = {
        {256, 128, 1, pool_managed, ok},
        {512, 128, 1, pool_managed, err_invalid_call}, // wider than the maximum
        {100, 64, 1, pool_managed, err_invalid_call},  // not a power of two
        {128, 16, 1, pool_managed, err_invalid_call},  // aspect 8 above 4
        {64, 16, 1, pool_managed, ok},
        {0, 16, 1, pool_managed, err_invalid_call},
        {64, 64, 8, pool_managed, err_invalid_call}, // the chain has 7 levels
        {100, 64, 1, pool_scratch, ok},              // scratch ignores the caps
    };
    for (const Case& k : cases) {
        held<texture> t;
        EXPECT_EQ(d->create_texture(k.w, k.h, k.levels, 0, fmt_a8r8g8b8, k.p, t.out(), nullptr), k.expected)
            << k.w << "x" << k.h << " levels " << k.levels;
    }

    c.texture_caps |= ptexturecaps_nonpow2_conditional;
    c.texture_caps |= ptexturecaps_square_only;
    // The new flags join the power-of-two one. The factory is dropped and a second device made, so
    // that the checks below run against the changed caps and not the first device's.
    configure(m);
    factory_.reset();
    d = make_device();
    held<texture> t;
    // 64 x 32 has two powers of two and fails for its shape alone, which keeps the square rule
    // apart from the conditional one tested next.
    EXPECT_EQ(d->create_texture(64, 32, 1, 0, fmt_a8r8g8b8, pool_managed, t.out(), nullptr), err_invalid_call);
    EXPECT_EQ(d->create_texture(96, 96, 1, 0, fmt_a8r8g8b8, pool_managed, t.out(), nullptr), ok)
        << "conditional non-power-of-two with one level";
    EXPECT_EQ(d->create_texture(96, 96, 2, 0, fmt_a8r8g8b8, pool_managed, t.out(), nullptr), err_invalid_call);
}

TEST_F(D3d9Test, TextureCreationChecksFormatUsageAndPool)
{
    device* d = the_device();
    struct Case {
        std::uint32_t usage;
        format fmt;
        pool p;
        hresult expected;
    };
    // Some rows differ in a single column, so they show which part is refused: fmt_a8r8g8b8 as a
    // render target works in the default pool and not in the managed one, and so does dynamic use
    // of fmt_r5g6b5.
    const Case cases[] = {
        {0, fmt_a4r4g4b4, pool_managed, ok},
        {0, fmt_l16, pool_managed, err_invalid_call},
        {0, fmt_unknown, pool_managed, err_invalid_call},
        {usage_render_target, fmt_a4r4g4b4, pool_default, err_invalid_call},
        {usage_render_target, fmt_a8r8g8b8, pool_managed, err_invalid_call},
        {usage_render_target, fmt_a8r8g8b8, pool_default, ok},
        {usage_dynamic, fmt_r5g6b5, pool_default, ok},
        {usage_dynamic, fmt_r5g6b5, pool_managed, err_invalid_call},
        {usage_autogen_mipmap, fmt_a8r8g8b8, pool_managed, err_invalid_call},
    };
    for (const Case& k : cases) {
        held<texture> t;
        EXPECT_EQ(d->create_texture(32, 32, 1, k.usage, k.fmt, k.p, t.out(), nullptr), k.expected)
            << k.usage << " " << k.fmt << " " << k.p;
    }
    held<texture> chain;
    // A level count of 0 asks for the full chain, whose length follows the longer side: 256 down
    // to 1 is 9 levels.
    ASSERT_EQ(d->create_texture(256, 64, 0, 0, fmt_a8r8g8b8, pool_managed, chain.out(), nullptr), ok);
    EXPECT_EQ(chain->get_level_count(), 9u);
    surface_desc desc;
    chain->get_level_desc(8, &desc);
    EXPECT_EQ(desc.width, 1u);
    EXPECT_EQ(desc.height, 1u);
    // At level 6 the sides are 256 >> 6 = 4 and 64 >> 6 = 1. From there the height stays at 1
    // while the width goes on halving.
    chain->get_level_desc(6, &desc);
    EXPECT_EQ(desc.width, 4u);
    EXPECT_EQ(desc.height, 1u);
}

TEST_F(D3d9Test, TexelsAreStoredInFormatWithPitch)
{
    machine m = machine::standard();
    m.pitch_alignment = 64;
    configure(m);
    device* d = the_device();
    held<texture> t;
    ASSERT_EQ(d->create_texture(10, 3, 1, 0, fmt_a4r4g4b4, pool_managed, t.out(), nullptr), ok);
    locked_rect lr;
    ASSERT_EQ(t->lock_rect(0, &lr, nullptr, 0), ok);
    EXPECT_EQ(lr.pitch, 64) << "20 bytes of texels rounded to the alignment";
    // Row 1 starts 64 bytes in, not 20, so a reader that ignored the pitch would miss this texel.
    auto* row1 = static_cast<std::uint8_t*>(lr.bits) + lr.pitch;
    row1[2] = 0x4F; // texel (1, 1) = 0xF84F, low byte first
    row1[3] = 0xF8;
    t->unlock_rect(0);
    // Each four-bit channel is widened by repeating its digit: F, 8, 4, F become FF, 88, 44, FF.
    EXPECT_EQ(t->level(0)->read_pixel(1, 1), 0xFF8844FFu);

    rect r{2, 1, 4, 3};
    ASSERT_EQ(t->lock_rect(0, &lr, &r, lock_read_only), ok);
    // The pointer of a partial lock is that of the rectangle's own corner, here 1 * 64 + 2 * 2 =
    // 68 bytes into the level. Rows below it are still one full pitch apart.
    EXPECT_EQ(static_cast<std::uint8_t*>(lr.bits), t->level(0)->pixels().at(2, 1));
    t->unlock_rect(0);
}

TEST_F(D3d9Test, LocksFollowPoolAndUsage)
{
    device* d = the_device();
    held<texture> managed, video, dynamic, target;
    d->create_texture(8, 8, 1, 0, fmt_a8r8g8b8, pool_managed, managed.out(), nullptr);
    d->create_texture(8, 8, 1, 0, fmt_a8r8g8b8, pool_default, video.out(), nullptr);
    d->create_texture(8, 8, 1, usage_dynamic, fmt_a8r8g8b8, pool_default, dynamic.out(), nullptr);
    d->create_texture(8, 8, 1, usage_render_target, fmt_a8r8g8b8, pool_default, target.out(), nullptr);
    locked_rect lr;
    // In the default pool a texture without dynamic usage refuses the lock, and so does a render
    // target.
    EXPECT_EQ(video->lock_rect(0, &lr, nullptr, 0), err_invalid_call);
    EXPECT_EQ(target->lock_rect(0, &lr, nullptr, 0), err_invalid_call);
    EXPECT_EQ(managed->lock_rect(0, &lr, nullptr, lock_discard), err_invalid_call) << "discard needs dynamic";
    EXPECT_EQ(dynamic->lock_rect(0, &lr, nullptr, lock_discard), ok);
    // A texture level takes one lock at a time, unlike the vertex buffers, whose locks nest.
    EXPECT_EQ(dynamic->lock_rect(0, &lr, nullptr, 0), err_invalid_call) << "already locked";
    EXPECT_EQ(dynamic->unlock_rect(0), ok);
    EXPECT_EQ(dynamic->unlock_rect(0), err_invalid_call);
    // The right edge of 9 passes the width of 8. An empty rectangle is refused as well, although
    // it lies inside.
    rect outside{4, 4, 9, 8};
    EXPECT_EQ(managed->lock_rect(0, &lr, &outside, 0), err_invalid_call);
    rect empty{4, 4, 4, 8};
    EXPECT_EQ(managed->lock_rect(0, &lr, &empty, 0), err_invalid_call);

    held<surface> back;
    d->get_back_buffer(0, 0, back_buffer_mono, back.out());
    EXPECT_EQ(back->lock_rect(&lr, nullptr, 0), err_invalid_call) << "not lockable without the flag";
    present_parameters p = windowed();
    p.flags = present_flag_lockable_back_buffer;
    // The surface and textures came from the first device, so their references are given up before
    // make_device replaces it.
    back.reset();
    managed.reset();
    video.reset();
    dynamic.reset();
    target.reset();
    d = make_device(p);
    d->get_back_buffer(0, 0, back_buffer_mono, back.out());
    EXPECT_EQ(back->lock_rect(&lr, nullptr, lock_read_only), ok);
    back->unlock_rect();
}

TEST_F(D3d9Test, HeldLevelKeepsItsTextureAlive)
{
    device* d = the_device();
    // Plain pointers are used in place of held, because the test counts and gives up the
    // references by hand.
    texture* t = nullptr;
    d->create_texture(16, 16, 2, 0, fmt_r5g6b5, pool_managed, &t, nullptr);
    surface* level = nullptr;
    EXPECT_EQ(t->get_surface_level(2, &level), err_invalid_call);
    // A level has no count of its own to keep it alive: taking it raises the texture's count to 2,
    // and releasing the texture then leaves the 1 that the level stands for.
    ASSERT_EQ(t->get_surface_level(1, &level), ok);
    EXPECT_EQ(t->ref_count(), 2u);
    EXPECT_EQ(t->release(), 1u);
    EXPECT_EQ(level->container(), t);
    EXPECT_EQ(level->width(), 8u);
    locked_rect lr;
    EXPECT_EQ(level->lock_rect(&lr, nullptr, 0), ok) << "the texture lives on through its level";
    level->unlock_rect();
    // This gives up the last reference, so neither level nor t may be used after it.
    EXPECT_EQ(level->release(), 0u);
}

TEST_F(D3d9Test, VertexBufferLocksNestAndStayInRange)
{
    device* d = the_device();
    held<vertex_buffer> plain, dynamic;
    ASSERT_EQ(d->create_vertex_buffer(128, 0, 0, pool_managed, plain.out(), nullptr), ok);
    ASSERT_EQ(d->create_vertex_buffer(128, usage_dynamic | usage_write_only, 0x2C4, pool_default, dynamic.out(), nullptr),
              ok);
    void* data = nullptr;
    EXPECT_EQ(plain->lock(0, 0, &data, lock_no_overwrite), err_invalid_call);
    // 64 + 65 = 129 runs one byte past the end, while 64 + 64 = 128 below just fits.
    EXPECT_EQ(plain->lock(64, 65, &data, 0), err_invalid_call);
    EXPECT_EQ(plain->lock(128, 0, &data, 0), ok) << "an empty lock at the end";
    EXPECT_EQ(plain->lock(64, 64, &data, 0), ok);
    EXPECT_EQ(data, plain->data() + 64);
    // The two refused locks left no trace in the count; the empty one counts like any other and
    // needs its own unlock.
    EXPECT_EQ(plain->lock_count(), 2u);
    EXPECT_EQ(plain->unlock(), ok);
    EXPECT_EQ(plain->unlock(), ok);
    EXPECT_EQ(plain->unlock(), err_invalid_call);
    // The usual way to fill a dynamic buffer in pieces: the first lock discards the old contents,
    // and the next promises to leave bytes 0 to 39 alone and takes 40 to 79. The second lock is
    // taken while the first is open.
    EXPECT_EQ(dynamic->lock(0, 40, &data, lock_discard), ok);
    EXPECT_EQ(dynamic->lock(40, 40, &data, lock_no_overwrite), ok);
    dynamic->unlock();
    dynamic->unlock();
    vertex_buffer_desc desc;
    dynamic->get_desc(&desc);
    EXPECT_EQ(desc.size, 128u);
    EXPECT_EQ(desc.fvf, 0x2C4u);
    EXPECT_EQ(desc.pool_kind, pool_default);

    held<vertex_buffer> bad;
    EXPECT_EQ(d->create_vertex_buffer(0, 0, 0, pool_managed, bad.out(), nullptr), err_invalid_call);
    EXPECT_EQ(d->create_vertex_buffer(20, 0, 0x2C4, pool_managed, bad.out(), nullptr), err_invalid_call)
        << "shorter than one vertex";
    EXPECT_EQ(d->create_vertex_buffer(64, usage_dynamic, 0, pool_managed, bad.out(), nullptr), err_invalid_call);
}

TEST_F(D3d9Test, UpdateTextureCopiesTheDirtyRegionOnly)
{
    device* d = the_device();
    held<texture> system, video;
    ASSERT_EQ(d->create_texture(8, 8, 1, 0, fmt_a8r8g8b8, pool_system_mem, system.out(), nullptr), ok);
    ASSERT_EQ(d->create_texture(8, 8, 1, 0, fmt_a8r8g8b8, pool_default, video.out(), nullptr), ok);
    // Filling through a normal lock leaves the whole level marked, so the first update copies up
    // to the corner (7, 7) and then clears the mark.
    fill_level(system.get(), 0, 0xFF0000FF);
    ASSERT_EQ(d->update_texture(system.get(), video.get()), ok);
    EXPECT_EQ(video->level(0)->read_pixel(7, 7), 0xFF0000FFu);
    EXPECT_FALSE(system->has_dirty_region());

    // Written without marking: the next update does not see it.
    locked_rect lr;
    system->lock_rect(0, &lr, nullptr, lock_no_dirty_update);
    // Four bytes are one texel of this format, so just (0, 0) turns white in system memory, and
    // the video copy stays blue until that texel is marked.
    std::memset(lr.bits, 0xFF, 4);
    system->unlock_rect(0);
    d->update_texture(system.get(), video.get());
    EXPECT_EQ(video->level(0)->read_pixel(0, 0), 0xFF0000FFu);
    rect corner{0, 0, 1, 1};
    // The mark alone makes the earlier write visible to the next update; the texel is not written
    // again.
    system->add_dirty_rect(&corner);
    d->update_texture(system.get(), video.get());
    EXPECT_EQ(video->level(0)->read_pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(video->level(0)->read_pixel(1, 0), 0xFF0000FFu);

    held<texture> other_format;
    d->create_texture(8, 8, 1, 0, fmt_r5g6b5, pool_default, other_format.out(), nullptr);
    EXPECT_EQ(d->update_texture(system.get(), other_format.get()), err_invalid_call);
    // The direction is fixed: the source has to be the system memory texture and the destination
    // the one in the default pool.
    EXPECT_EQ(d->update_texture(video.get(), system.get()), err_invalid_call);
}

TEST_F(D3d9Test, RenderTargetDataReadsBackInTheTargetsFormat)
{
    device* d = the_device();
    held<texture> target, readback;
    d->create_texture(4, 4, 1, usage_render_target, fmt_r5g6b5, pool_default, target.out(), nullptr);
    d->create_texture(4, 4, 1, 0, fmt_r5g6b5, pool_system_mem, readback.out(), nullptr);
    held<surface> rt, copy;
    target->get_surface_level(0, rt.out());
    readback->get_surface_level(0, copy.out());
    // The clear works on the bound target, so the texture's surface has to be bound before it can
    // be painted.
    d->set_render_target(0, rt.get());
    d->clear(0, nullptr, clear_target, 0xFF123456, 1.0f, 0);
    ASSERT_EQ(d->get_render_target_data(rt.get(), copy.get()), ok);
    // 0x12 = 18 keeps its top five bits, 2, which widen to 16 = 0x10. 0x34 keeps six bits and
    // comes back unchanged. 0x56 = 86 becomes 10 and widens to 82 = 0x52.
    EXPECT_EQ(copy->read_pixel(3, 3), 0xFF103452u) << "quantised to 5-6-5";

    held<surface> wrong_size;
    d->create_offscreen_plain_surface(2, 2, fmt_r5g6b5, pool_system_mem, wrong_size.out(), nullptr);
    EXPECT_EQ(d->get_render_target_data(rt.get(), wrong_size.get()), err_invalid_call);
    // The same call with the same surfaces worked above, so the error comes from the simulated
    // loss alone.
    d->simulate_loss(1);
    EXPECT_EQ(d->get_render_target_data(rt.get(), copy.get()), err_device_lost);
}

TEST_F(D3d9Test, StretchRectScalesAndConvertsBetweenTargets)
{
    device* d = the_device();
    held<texture> source;
    d->create_texture(2, 1, 1, usage_render_target, fmt_a8r8g8b8, pool_default, source.out(), nullptr);
    held<surface> src, back;
    source->get_surface_level(0, src.out());
    d->get_back_buffer(0, 0, back_buffer_mono, back.out());
    // The source is painted by clearing it one texel at a time, black on the left and white on the
    // right. The back buffer is then bound again, or the blue clear would wipe the source.
    d->set_render_target(0, src.get());
    clear_rect left{0, 0, 1, 1}, right{1, 0, 2, 1};
    d->clear(1, &left, clear_target, 0xFF000000, 1.0f, 0);
    d->clear(1, &right, clear_target, 0xFFFFFFFF, 1.0f, 0);
    d->set_render_target(0, back.get());
    d->clear(0, nullptr, clear_target, 0xFF0000FF, 1.0f, 0);

    // Two texels over eight columns give four columns each, so the colour changes between x 3 and
    // x 4.
    rect dest{0, 0, 8, 2};
    ASSERT_EQ(d->stretch_rect(src.get(), nullptr, back.get(), &dest, texf_point), ok);
    EXPECT_EQ(back->read_pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(back->read_pixel(3, 1), 0xFF000000u);
    EXPECT_EQ(back->read_pixel(4, 0), 0xFFFFFFFFu);
    EXPECT_EQ(back->read_pixel(8, 0), 0xFF0000FFu) << "outside the rectangle";

    ASSERT_EQ(d->stretch_rect(src.get(), nullptr, back.get(), &dest, texf_linear), ok);
    EXPECT_EQ(back->read_pixel(0, 0), 0xFF000000u) << "clamped at the edge";
    EXPECT_EQ(back->read_pixel(7, 0), 0xFFFFFFFFu);
    // Sampling at pixel centres puts x 4 at 4.5 * 2 / 8 - 0.5 = 0.625 between the texels, about
    // 0x9F. The wide bounds ask for a true blend and leave its exact weight open. At x 0 the
    // position is -0.375, which is where the clamp comes in.
    const std::uint32_t middle = back->read_pixel(4, 0) & 0xFF;
    EXPECT_GT(middle, 0x40u);
    EXPECT_LT(middle, 0xC0u);

    held<texture> plain;
    d->create_texture(2, 1, 1, 0, fmt_a8r8g8b8, pool_default, plain.out(), nullptr);
    held<surface> plain_level;
    plain->get_surface_level(0, plain_level.out());
    EXPECT_EQ(d->stretch_rect(plain_level.get(), nullptr, back.get(), nullptr, texf_point), err_invalid_call)
        << "a plain texture is no stretch source";
    rect outside{0, 0, 3, 1};
    // The source is 2 texels wide, so a right edge of 3 is refused and not cut down. A copy from a
    // surface to itself is refused too.
    EXPECT_EQ(d->stretch_rect(src.get(), &outside, back.get(), nullptr, texf_point), err_invalid_call);
    EXPECT_EQ(d->stretch_rect(back.get(), nullptr, back.get(), nullptr, texf_point), err_invalid_call);
}

TEST_F(D3d9Test, UpdateSurfaceCopiesARectangle)
{
    device* d = the_device();
    held<surface> source;
    ASSERT_EQ(d->create_offscreen_plain_surface(4, 4, fmt_x8r8g8b8, pool_system_mem, source.out(), nullptr), ok);
    locked_rect lr;
    source->lock_rect(&lr, nullptr, 0);
    // The blue byte holds the texel's number, y * 4 + x, so a copied texel tells where it came
    // from.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            encode_texel(fmt_x8r8g8b8, 0xFF000000u | std::uint32_t(y * 4 + x),
                         static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4);
    source->unlock_rect();
    held<texture> dest;
    d->create_texture(8, 8, 1, 0, fmt_x8r8g8b8, pool_default, dest.out(), nullptr);
    held<surface> level;
    dest->get_surface_level(0, level.out());
    rect part{1, 1, 3, 3};
    point at{5, 6};
    // The 2 x 2 part moves from (1, 1) to (5, 6), and its last row ends exactly at the height of
    // 8. Texel (1, 1) has number 5 and (2, 2) has number 10 = 0x0A.
    ASSERT_EQ(d->update_surface(source.get(), &part, level.get(), &at), ok);
    EXPECT_EQ(level->read_pixel(5, 6), 0xFF000005u);
    EXPECT_EQ(level->read_pixel(6, 7), 0xFF00000Au);
    // From (7, 7) the part would reach 9 in both directions, and the copy is refused as a whole.
    point too_far{7, 7};
    EXPECT_EQ(d->update_surface(source.get(), &part, level.get(), &too_far), err_invalid_call);
}

} // namespace

} // namespace d3d9_resource_test
