// The device state each draw sets: per Graphics, per draw mode, per frame,
// and only where the cached value differs.

#include "support/framework/d3d_interface/d3di_fixture.h"

namespace d3di_render_state_test {

using namespace d3di_test;

namespace {

// The getters below read what the device holds now, while the journal counts the calls that
// reached it. Tests use both, since a value can be right although it was written twice.
class RenderState : public D3diTest {
protected:
    void SetUp() override
    {
        D3diTest::SetUp();
        Start();
        // A failed assertion leaves SetUp early and gtest skips the test body, so tests can rely
        // on a started device. TearDown still runs, and resetting the empty pointers does nothing.
        ASSERT_TRUE(started);
        dest = MakeImage(64, 64, 0xFF000000u);
        graphics = std::make_unique<Kiln::ImageGraphics>(dest.get());
    }
    void TearDown() override
    {
        // The Graphics was built on a raw pointer to dest, so it goes first.
        graphics.reset();
        dest.reset();
        D3diTest::TearDown();
    }

    std::uint32_t Rs(d3d9::render_state s) { return Device().render_state(s); }
    std::uint32_t Ss(std::uint32_t sampler, d3d9::sampler_state s) { return Device().sampler_state(sampler, s); }
    std::uint32_t Ts(std::uint32_t stage, d3d9::texture_stage_state s) { return Device().texture_stage_state(stage, s); }

    std::unique_ptr<Kiln::MemoryImage> dest;
    std::unique_ptr<Kiln::ImageGraphics> graphics;
};

TEST_F(RenderState, RepeatingADrawWithTheSameGraphicsWritesNoState)
{
    // A Graphics that asks for the frame's alpha test: the second draw of
    // the frame repeats the first.
    graphics->mAlphaTest = true;
    // Reference 0 with a greater-than comparison is what the first draw of a frame sets by itself,
    // so this Graphics asks for nothing the device does not already hold.
    graphics->mAlphaRef = 0;
    graphics->mAlphaFunc = static_cast<int>(d3d9::cmp_greater);
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    d3d->SetBlendAndAddress(0, Kiln::Color::White, dest.get(), graphics.get());
    Record();
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    d3d->SetBlendAndAddress(0, Kiln::Color::White, dest.get(), graphics.get());
    EXPECT_EQ(StateCalls(), 0u);
    EXPECT_EQ(Journal().count("set_scissor_rect"), 0u);

    // With the default Graphics only the second draw turns the alpha test
    // off; the third writes nothing.
    Kiln::ImageGraphics plain(dest.get());
    ASSERT_TRUE(d3d->PreDraw(&plain));
    // The journal is not cleared between these draws, so this is a running total: 1 after the draw
    // that turns the test off, still 1 after the repeat.
    EXPECT_EQ(StateCalls(), 1u);
    EXPECT_EQ(Journal().count("set_render_state", {d3d9::rs_alpha_test_enable, 0}), 1u);
    ASSERT_TRUE(d3d->PreDraw(&plain));
    EXPECT_EQ(StateCalls(), 1u);
}

TEST_F(RenderState, TheFirstDrawOfAFrameSetsTheFrameStatesOverTheGraphics)
{
    // The first draw treats these two flags differently: the alpha test comes on although the
    // Graphics declines it, while the cull mode already follows mNoCulling and becomes cull_ccw.
    graphics->mAlphaTest = false;
    graphics->mNoCulling = false;
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    EXPECT_EQ(Rs(d3d9::rs_alpha_test_enable), 1u);
    EXPECT_EQ(Rs(d3d9::rs_alpha_ref), 0u);
    EXPECT_EQ(Rs(d3d9::rs_alpha_func), d3d9::cmp_greater);
    EXPECT_EQ(Rs(d3d9::rs_alpha_blend_enable), 1u);
    EXPECT_EQ(Rs(d3d9::rs_lighting), 0u);
    EXPECT_EQ(Rs(d3d9::rs_zenable), 0u);
    EXPECT_EQ(Rs(d3d9::rs_zwrite_enable), 0u);
    EXPECT_EQ(Rs(d3d9::rs_fill_mode), d3d9::fill_solid);
    EXPECT_EQ(Rs(d3d9::rs_dither_enable), 1u);
    EXPECT_EQ(Rs(d3d9::rs_cull_mode), d3d9::cull_ccw);
    EXPECT_EQ(Rs(d3d9::rs_clipping), 1u);
    EXPECT_EQ(Rs(d3d9::rs_scissor_test_enable), 1u);
    EXPECT_EQ(Ts(0, d3d9::tss_color_arg2), d3d9::ta_diffuse);
    EXPECT_EQ(Ts(0, d3d9::tss_alpha_arg1), d3d9::ta_texture);
    EXPECT_EQ(Ss(0, d3d9::samp_mip_filter), d3d9::texf_point);
    EXPECT_EQ(Device().scissor_rect().right, 64);

    // Later draws of the frame follow the Graphics alone.
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    EXPECT_EQ(Rs(d3d9::rs_alpha_test_enable), 0u);

    // The next frame sets them again.
    d3d->Flush();
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    EXPECT_EQ(Rs(d3d9::rs_alpha_test_enable), 1u);
}

TEST_F(RenderState, BlendFactorsFollowTheDrawMode)
{
    // One and zero differ in both factors from modes 1 and 2, so a change to either mode shows up
    // as two writes.
    graphics->mSrcBlend = d3d9::blend_one;
    graphics->mDestBlend = d3d9::blend_zero;
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    struct Case {
        int mode;
        std::uint32_t src, dest;
        std::size_t calls; // render-state calls after a draw in mode 0
    };
    const Case cases[] = {
        {0, d3d9::blend_one, d3d9::blend_zero, 0},
        {1, d3d9::blend_src_alpha, d3d9::blend_one, 2},
        {2, d3d9::blend_zero, d3d9::blend_src_color, 2},
        {7, d3d9::blend_one, d3d9::blend_zero, 0},
    };
    for (const Case& c : cases) {
        // Each row starts again from mode 0, so its count does not depend on the row before.
        // Otherwise mode 7 would follow mode 2 and write two factors instead of none.
        d3d->SetBlendAndAddress(0, Kiln::Color::White, nullptr, graphics.get());
        Record();
        d3d->SetBlendAndAddress(c.mode, Kiln::Color::White, nullptr, graphics.get());
        EXPECT_EQ(Rs(d3d9::rs_src_blend), c.src) << c.mode;
        EXPECT_EQ(Rs(d3d9::rs_dest_blend), c.dest) << c.mode;
        EXPECT_EQ(Journal().count("set_render_state"), c.calls) << c.mode;
        EXPECT_EQ(StateCalls(), c.calls) << c.mode;
    }

    // Without a Graphics the normal mode blends by source alpha.
    d3d->SetBlendAndAddress(0, Kiln::Color::White, nullptr, nullptr);
    EXPECT_EQ(Rs(d3d9::rs_src_blend), d3d9::blend_src_alpha);
    EXPECT_EQ(Rs(d3d9::rs_dest_blend), d3d9::blend_inv_src_alpha);
}

TEST_F(RenderState, WrappingNeedsAPowerOfTwoImage)
{
    // The flags are separate per axis and per sampler: mWrapU acts on u of sampler 0, mWrapV2 on v
    // of sampler 1. That is why v of sampler 0 stays clamped.
    graphics->mWrapU = true;
    graphics->mWrapV2 = true;
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    auto square = MakeImage(256, 128, 0xFFFFFFFFu);
    // Only the width fails to be a power of two. The height of 128 would qualify, yet v is clamped
    // as well: one unsuitable side rules out wrapping on both axes.
    auto odd = MakeImage(100, 128, 0xFFFFFFFFu);

    d3d->SetBlendAndAddress(0, Kiln::Color::White, square.get(), graphics.get());
    EXPECT_EQ(Ss(0, d3d9::samp_address_u), d3d9::taddress_wrap);
    EXPECT_EQ(Ss(0, d3d9::samp_address_v), d3d9::taddress_clamp);
    EXPECT_EQ(Ss(1, d3d9::samp_address_v), d3d9::taddress_wrap);

    d3d->SetBlendAndAddress(0, Kiln::Color::White, odd.get(), graphics.get());
    for (std::uint32_t sampler : {0u, 1u}) {
        EXPECT_EQ(Ss(sampler, d3d9::samp_address_u), d3d9::taddress_clamp);
        EXPECT_EQ(Ss(sampler, d3d9::samp_address_v), d3d9::taddress_clamp);
    }
    d3d->SetBlendAndAddress(0, Kiln::Color::White, square.get(), nullptr);
    EXPECT_EQ(Ss(0, d3d9::samp_address_u), d3d9::taddress_clamp);
}

TEST_F(RenderState, LinearFilteringIsSetOnceAndResetEachFrame)
{
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    EXPECT_FALSE(Kiln::D3DInterfaceImpl::GetLinearFilter());
    Record();
    // The first call makes all three sampler writes; the second finds the filter already linear
    // and makes none.
    Kiln::D3DInterfaceImpl::SetLinearFilter(Device(), true);
    Kiln::D3DInterfaceImpl::SetLinearFilter(Device(), true);
    EXPECT_EQ(Journal().count("set_sampler_state"), 3u);
    EXPECT_EQ(Journal().count("set_sampler_state", {0, d3d9::samp_min_filter, d3d9::texf_linear}), 1u);
    EXPECT_EQ(Ss(0, d3d9::samp_mag_filter), d3d9::texf_linear);

    d3d->Flush();
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    // The first draw of a new frame puts back both the class-wide flag and the sampler state, so
    // linear filtering has to be asked for again in each frame.
    EXPECT_FALSE(Kiln::D3DInterfaceImpl::GetLinearFilter());
    EXPECT_EQ(Ss(0, d3d9::samp_min_filter), d3d9::texf_point);
}

TEST_F(RenderState, FogAndTheMaskStageFollowTheGraphics)
{
    graphics->mFogEnabled = true;
    graphics->mFogDensity = 0.5f;
    graphics->mSecondColor = Kiln::Color(1, 2, 3, 4);
    auto mask = MakeImage(32, 32, 0x80FFFFFFu);
    graphics->mMaskImage = mask.get();
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    EXPECT_EQ(Rs(d3d9::rs_fog_enable), 1u);
    EXPECT_EQ(Rs(d3d9::rs_fog_table_mode), d3d9::fog_exp);
    // Red 1, green 2, blue 3 and alpha 4 are packed with alpha in the top byte.
    EXPECT_EQ(Rs(d3d9::rs_fog_color), 0x04010203u);
    // Render states are 32-bit integers, so the density travels as the bit pattern of the float,
    // not as a converted number.
    EXPECT_EQ(Rs(d3d9::rs_fog_density), d3d9::float_bits(0.5f));
    EXPECT_EQ(Rs(d3d9::rs_range_fog_enable), 1u);
    // Nothing made textures for the mask beforehand; PreDraw does it while setting up stage 1.
    ASSERT_NE(mask->GetTextureData(), nullptr);
    EXPECT_EQ(Device().texture(1), Data(*mask)->GetPieces().at(0).texture);
    // The colour operation selects a single argument and only the alpha operation multiplies, so
    // the mask acts on transparency.
    EXPECT_EQ(Ts(1, d3d9::tss_color_op), d3d9::top_select_arg2);
    EXPECT_EQ(Ts(1, d3d9::tss_alpha_op), d3d9::top_modulate);
    EXPECT_EQ(Ts(1, d3d9::tss_alpha_arg2), d3d9::ta_texture);
    EXPECT_EQ(Ts(1, d3d9::tss_tex_coord_index), 1u);

    graphics->mFogEnabled = false;
    graphics->mMaskImage = nullptr;
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    EXPECT_EQ(Rs(d3d9::rs_fog_enable), 0u);
    EXPECT_EQ(Device().texture(1), nullptr);
    EXPECT_EQ(Ts(1, d3d9::tss_color_op), d3d9::top_disable);
    EXPECT_EQ(Ts(1, d3d9::tss_alpha_op), d3d9::top_disable);
}

TEST_F(RenderState, AMaskWithoutTexturesDrawsNothing)
{
    auto mask = MakeImage(32, 32, 0x80FFFFFFu);
    graphics->mMaskImage = mask.get();
    // The mask's texture is the one whose creation fails. PreDraw then gives up before a frame is
    // begun.
    d3d9::fail_next("create_texture", d3d9::err_out_of_video_memory);
    EXPECT_FALSE(d3d->PreDraw(graphics.get()));
    EXPECT_FALSE(d3d->IsFrameBegun());
}

TEST_F(RenderState, WithoutAGraphicsTheDefaultsAreSet)
{
    // This draw first brings the device to cull_ccw, with scissor and alpha test on, so the
    // defaults checked below are real changes.
    graphics->mNoCulling = false;
    ASSERT_TRUE(d3d->PreDraw(graphics.get()));
    ASSERT_TRUE(d3d->SetupDrawMode(nullptr));
    EXPECT_EQ(Rs(d3d9::rs_cull_mode), d3d9::cull_none);
    EXPECT_EQ(Rs(d3d9::rs_scissor_test_enable), 0u);
    EXPECT_EQ(Rs(d3d9::rs_alpha_test_enable), 0u);
    EXPECT_EQ(Ts(0, d3d9::tss_alpha_op), d3d9::top_modulate);
}

TEST_F(RenderState, AMinimizedWindowDrawsNothing)
{
    // Both entry points refuse before they touch the device, which is why the journal stays empty.
    app->mMinimized = true;
    Record();
    EXPECT_FALSE(d3d->PreDraw(graphics.get()));
    EXPECT_FALSE(d3d->SetupDrawMode(graphics.get()));
    EXPECT_EQ(Journal().size(), 0u);
    EXPECT_FALSE(d3d->IsFrameBegun());
}

} // namespace

} // namespace d3di_render_state_test
