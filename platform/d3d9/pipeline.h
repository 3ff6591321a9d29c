// The software rasteriser of the Direct3D 9 stand-in. It draws the device's
// draw calls with Direct3D 9's fixed-function rules:
// - vertices pre-transformed (screen position and rhw) or transformed by the
//   world, view and projection matrices, clipped to the view volume and
//   mapped through the viewport; texture coordinate sets chosen per stage,
//   with texture transforms for transformed vertices;
// - triangle lists, strips and fans, line lists and strips, point lists;
//   solid, wireframe and point fill; culling;
// - pixel centres at integer coordinates and the top-left fill rule;
// - texture stages with their colour and alpha operations, point and
//   bilinear sampling with wrap, mirror, clamp and border addressing;
// - specular, fog (per vertex, exponential, squared or linear), alpha test,
//   depth test, blending with separate alpha, colour write mask, viewport
//   and scissor clipping.
// Not modelled: lighting (vertices keep their own colours), vertex blending,
// texture coordinate generation, mipmaps (level 0 is sampled), stencil,
// dithering and shaders; palette and block-compressed textures read as
// transparent black.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d9/device.h"

namespace platform::d3d9 {

class pipeline final : public rasterizer {
public:
    pipeline();
    ~pipeline() override;
    pipeline(const pipeline&) = delete;
    pipeline& operator=(const pipeline&) = delete;

    void draw(const draw_call& call) override;

    // Uses the baseline x86-64 row kernels even where AVX2 is available.
    void use_baseline_kernels(bool on);
    // The row kernels draws use: "baseline" or "avx2".
    const char* kernel_set() const;

private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

// Fills the part of a rectangle that lies inside the texels with a colour
// (0xAARRGGBB, quantised to the texels' format).
void fill_texels(texels& target, const rect& area, std::uint32_t argb);

// Copies a rectangle of texels into a rectangle of others, scaling with
// point sampling or, for texf_linear, bilinear filtering (pixel centres map
// onto each other; texels outside the source rectangle are not read).
// False, with nothing copied, when a rectangle is empty or does not lie
// inside its texels, or a format has no colour conversion.
bool stretch_texels(const texels& source, const rect& source_rect, texels& dest, const rect& dest_rect,
                    texture_filter filter);

} // namespace platform::d3d9
