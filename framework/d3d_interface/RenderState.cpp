// The device state each draw asks for: fog, the mask stage, texture
// operations, blending, scissor, culling, addressing and alpha test, and the
// states that stay fixed for a frame.

#include <atomic>

#include "framework/core/app/App.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace Kiln {

namespace d3d9 = platform::d3d9;

namespace {

std::atomic<bool> gLinearFilter{false};

constexpr std::uint32_t kTrue = 1;
constexpr std::uint32_t kFalse = 0;

std::uint32_t Address(bool wrap) { return wrap ? d3d9::taddress_wrap : d3d9::taddress_clamp; }

} // namespace

// Writes only when the device reports a different value, which spares redundant calls; the three
// setters below work the same way. mDevice is used without a test, so the caller makes sure of
// HasDevice first.
void D3DInterfaceImpl::SetRenderState(d3d9::render_state state, std::uint32_t value)
{
    if (mDevice->render_state(state) != value)
        mDevice->set_render_state(state, value);
}

void D3DInterfaceImpl::SetTextureStageState(std::uint32_t stage, d3d9::texture_stage_state type, std::uint32_t value)
{
    if (mDevice->texture_stage_state(stage, type) != value)
        mDevice->set_texture_stage_state(stage, type, value);
}

void D3DInterfaceImpl::SetSamplerState(std::uint32_t sampler, d3d9::sampler_state type, std::uint32_t value)
{
    if (mDevice->sampler_state(sampler, type) != value)
        mDevice->set_sampler_state(sampler, type, value);
}

void D3DInterfaceImpl::SetTexture(std::uint32_t stage, d3d9::texture* texture)
{
    if (mDevice->texture(stage) != texture)
        mDevice->set_texture(stage, texture);
}

// Runs on each PreDraw call, even within a begun frame, and at the start of an RTImage pass. False
// means the draw cannot go ahead: minimized, no device, or a mask without a texture; fog states
// may already have changed by then. A null graphics gets plain alpha blending without scissor.
bool D3DInterfaceImpl::SetupDrawMode(ImageGraphics* graphics)
{
    if (mApp.mMinimized || !HasDevice())
        return false;

    SetRenderState(d3d9::rs_clipping, kTrue);

    if (graphics && graphics->GetFogEnabled()) {
        SetRenderState(d3d9::rs_fog_enable, kTrue);
        SetRenderState(d3d9::rs_fog_vertex_mode, d3d9::fog_exp);
        SetRenderState(d3d9::rs_fog_table_mode, d3d9::fog_exp);
        SetRenderState(d3d9::rs_fog_color, graphics->GetSecondColor().ToInt());
        // Render states are 32-bit integers, so the density travels as its raw float bits: 1.0f is
        // passed as 0x3F800000, not as 1.
        SetRenderState(d3d9::rs_fog_density, d3d9::float_bits(graphics->GetFogDensity()));
        SetRenderState(d3d9::rs_range_fog_enable, kTrue);
    } else {
        SetRenderState(d3d9::rs_fog_enable, kFalse);
    }

    if (graphics && graphics->GetMaskImage()) {
        auto* mask = dynamic_cast<MemoryImage*>(graphics->GetMaskImage());
        // Makes or refills the mask's texture first. This fails off the main thread, for example,
        // and then the draw is refused instead of appearing unmasked.
        if (!mask || !CreateImageTexture(mask))
            return false;
        const auto* data = static_cast<const TextureData*>(mask->GetTextureData());
        if (!data || data->GetPieces().empty())
            return false;
        SetTexture(1, data->GetPieces().front().texture);
        SetTextureStageState(1, d3d9::tss_tex_coord_index, 1);
        SetTextureStageState(1, d3d9::tss_color_arg1, d3d9::ta_texture);
        SetTextureStageState(1, d3d9::tss_color_arg2, d3d9::ta_current);
        // Colour passes through unchanged from stage 0, while alpha is multiplied by the mask's:
        // alpha 0.5 under a mask alpha of 0.5 leaves 0.25.
        SetTextureStageState(1, d3d9::tss_color_op, d3d9::top_select_arg2);
        SetTextureStageState(1, d3d9::tss_alpha_arg1, d3d9::ta_current);
        SetTextureStageState(1, d3d9::tss_alpha_arg2, d3d9::ta_texture);
        SetTextureStageState(1, d3d9::tss_alpha_op, d3d9::top_modulate);
    } else {
        // Stage 1 keeps its settings between draws; without this, the mask of an earlier draw
        // would also cut this one.
        SetTextureStageState(1, d3d9::tss_alpha_op, d3d9::top_disable);
        SetTextureStageState(1, d3d9::tss_color_op, d3d9::top_disable);
        SetTexture(1, nullptr);
    }

    if (graphics) {
        SetTextureStageState(0, d3d9::tss_color_op, static_cast<std::uint32_t>(graphics->GetColorOp()));
        SetTextureStageState(0, d3d9::tss_alpha_op, static_cast<std::uint32_t>(graphics->GetAlphaOp()));
        SetRenderState(d3d9::rs_src_blend, static_cast<std::uint32_t>(graphics->GetSrcBlend()));
        SetRenderState(d3d9::rs_dest_blend, static_cast<std::uint32_t>(graphics->GetDestBlend()));
        SetRenderState(d3d9::rs_scissor_test_enable, kTrue);
        const IntRect& clip = graphics->GetClipRect();
        // IntRect holds a size, the device wants edges: a clip at 10, 20 sized 100 by 50 becomes
        // left 10, top 20, right 110, bottom 70.
        const d3d9::rect& scissor = mDevice->scissor_rect();
        if (scissor.left != clip.x || scissor.top != clip.y || scissor.right != clip.x + clip.width ||
            scissor.bottom != clip.y + clip.height)
            mDevice->set_scissor_rect(clip.x, clip.y, clip.x + clip.width, clip.y + clip.height);
        SetRenderState(d3d9::rs_cull_mode, graphics->GetNoCulling() ? d3d9::cull_none : d3d9::cull_ccw);
        SetSamplerState(0, d3d9::samp_address_u, Address(graphics->GetWrapU()));
        SetSamplerState(0, d3d9::samp_address_v, Address(graphics->GetWrapV()));
        SetSamplerState(1, d3d9::samp_address_u, Address(graphics->GetWrapU2()));
        SetSamplerState(1, d3d9::samp_address_v, Address(graphics->GetWrapV2()));
        if (graphics->GetAlphaTest()) {
            SetRenderState(d3d9::rs_alpha_test_enable, kTrue);
            SetRenderState(d3d9::rs_alpha_ref, static_cast<std::uint32_t>(graphics->GetAlphaRef()));
            SetRenderState(d3d9::rs_alpha_func, static_cast<std::uint32_t>(graphics->GetAlphaFunc()));
        } else {
            SetRenderState(d3d9::rs_alpha_test_enable, kFalse);
        }
    } else {
        // States outlive a draw, so this branch sets its own values or it would inherit those of
        // the last Graphics. The scissor rectangle, alpha reference and alpha function can stay as
        // they are, because the tests that use them are switched off.
        SetRenderState(d3d9::rs_cull_mode, d3d9::cull_none);
        SetTextureStageState(0, d3d9::tss_color_op, d3d9::top_modulate);
        SetTextureStageState(0, d3d9::tss_alpha_op, d3d9::top_modulate);
        SetRenderState(d3d9::rs_src_blend, d3d9::blend_src_alpha);
        SetRenderState(d3d9::rs_dest_blend, d3d9::blend_inv_src_alpha);
        SetRenderState(d3d9::rs_alpha_test_enable, kFalse);
        SetSamplerState(0, d3d9::samp_address_u, d3d9::taddress_clamp);
        SetSamplerState(0, d3d9::samp_address_v, d3d9::taddress_clamp);
        SetSamplerState(1, d3d9::samp_address_u, d3d9::taddress_clamp);
        SetSamplerState(1, d3d9::samp_address_v, d3d9::taddress_clamp);
        SetRenderState(d3d9::rs_scissor_test_enable, kFalse);
    }
    return true;
}

// SetupDrawMode runs on each call; the rest runs on the first successful call while mFrameBegun is
// false, opening the scene and setting the frame-long states. A false return leaves mFrameBegun as
// it was, so the next draw tries again.
bool D3DInterfaceImpl::PreDraw(ImageGraphics* graphics)
{
    if (!SetupDrawMode(graphics))
        return false;
    if (mFrameBegun)
        return true;

    BeginScene();
    SetRenderState(d3d9::rs_alpha_blend_enable, kTrue);
    SetRenderState(d3d9::rs_lighting, kFalse);
    SetSamplerState(0, d3d9::samp_min_filter, d3d9::texf_point);
    SetSamplerState(0, d3d9::samp_mag_filter, d3d9::texf_point);
    SetSamplerState(0, d3d9::samp_mip_filter, d3d9::texf_point);
    // With modulate, these arguments make a pixel the texture times the vertex colour: a texture
    // value of 0.8 with diffuse 0.5 gives 0.4.
    SetTextureStageState(0, d3d9::tss_color_arg2, d3d9::ta_diffuse);
    SetTextureStageState(0, d3d9::tss_alpha_arg2, d3d9::ta_diffuse);
    SetTextureStageState(0, d3d9::tss_color_arg1, d3d9::ta_texture);
    SetTextureStageState(0, d3d9::tss_alpha_arg1, d3d9::ta_texture);
    SetTextureStageState(0, d3d9::tss_alpha_op, d3d9::top_modulate);
    SetSamplerState(0, d3d9::samp_address_u, d3d9::taddress_clamp);
    SetSamplerState(0, d3d9::samp_address_v, d3d9::taddress_clamp);
    SetRenderState(d3d9::rs_dither_enable, kTrue);
    SetRenderState(d3d9::rs_specular_enable, kFalse);
    SetRenderState(d3d9::rs_zwrite_enable, kFalse);
    SetRenderState(d3d9::rs_zenable, kFalse);
    SetRenderState(d3d9::rs_fill_mode, d3d9::fill_solid);
    SetRenderState(d3d9::rs_alpha_test_enable, kTrue);
    SetRenderState(d3d9::rs_alpha_ref, 0);
    SetRenderState(d3d9::rs_alpha_func, d3d9::cmp_greater);

    // Without a Graphics there is no screen rectangle to set.
    if (graphics) {
        graphics->mViewport[0] = 0.0f;
        graphics->mViewport[1] = 0.0f;
        graphics->mViewport[2] = static_cast<float>(mLogicalWidth);
        graphics->mViewport[3] = static_cast<float>(mLogicalHeight);
    }
    mFrameBegun = true;
    // Brings the flag into line with the point filters set above. Left at true, it would make
    // SetLinearFilter(true) return early, and the frame would stay point filtered.
    ResetLinearFilter();
    return true;
}

void D3DInterfaceImpl::SetBlendAndAddress(int drawMode, const Color&, Image* source, ImageGraphics* graphics)
{
    switch (drawMode) {
    case 0:
        SetRenderState(d3d9::rs_src_blend,
                       graphics ? static_cast<std::uint32_t>(graphics->GetSrcBlend()) : d3d9::blend_src_alpha);
        SetRenderState(d3d9::rs_dest_blend,
                       graphics ? static_cast<std::uint32_t>(graphics->GetDestBlend()) : d3d9::blend_inv_src_alpha);
        break;
    case 1:
        // Additive: the source times its alpha is added to the target. Target 100 and source 200
        // at alpha 0.5 give 200; sums above 255 saturate.
        SetRenderState(d3d9::rs_src_blend, d3d9::blend_src_alpha);
        SetRenderState(d3d9::rs_dest_blend, d3d9::blend_one);
        break;
    case 2:
        // Multiplies: target 200 under a source value of 0.5 becomes 100, and white leaves the
        // target's colour unchanged. Source alpha has no say in the colour.
        SetRenderState(d3d9::rs_src_blend, d3d9::blend_zero);
        SetRenderState(d3d9::rs_dest_blend, d3d9::blend_src_color);
        break;
    default:
        break;
    }
    if (!source)
        return;
    // The source's size only matters when the Graphics asks for wrapping.
    const bool wrapAsked =
        graphics && (graphics->GetWrapU() || graphics->GetWrapV() || graphics->GetWrapU2() || graphics->GetWrapV2());
    // Both sides must be powers of two: 256 by 64 may wrap, while 256 by 100 clamps in both
    // directions. Sampler 1, the mask's, is judged by the source's size too.
    const bool wrapAllowed = wrapAsked && IsPowerOfTwo(source->GetWidth()) && IsPowerOfTwo(source->GetHeight());
    SetSamplerState(0, d3d9::samp_address_u, Address(wrapAllowed && graphics->GetWrapU()));
    SetSamplerState(0, d3d9::samp_address_v, Address(wrapAllowed && graphics->GetWrapV()));
    SetSamplerState(1, d3d9::samp_address_u, Address(wrapAllowed && graphics->GetWrapU2()));
    SetSamplerState(1, d3d9::samp_address_v, Address(wrapAllowed && graphics->GetWrapV2()));
}

// Changes sampler 0 only, and goes by the flag rather than the device: other code that changes
// these filters must bring the flag into line, as PreDraw does with ResetLinearFilter.
void D3DInterfaceImpl::SetLinearFilter(talvo::g::d3d::Device& device, bool on)
{
    if (gLinearFilter.load() == on)
        return;
    const std::uint32_t filter = on ? d3d9::texf_linear : d3d9::texf_point;
    device.set_sampler_state(0, d3d9::samp_min_filter, filter);
    device.set_sampler_state(0, d3d9::samp_mag_filter, filter);
    device.set_sampler_state(0, d3d9::samp_mip_filter, filter);
    gLinearFilter = on;
}

bool D3DInterfaceImpl::GetLinearFilter() { return gLinearFilter.load(); }

void D3DInterfaceImpl::ResetLinearFilter() { gLinearFilter = false; }

} // namespace Kiln
