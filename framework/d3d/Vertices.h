#pragma once

// The two vertex layouts of the renderer: screen-space vertices for all 2-D
// drawing and untransformed vertices for triangles placed by 3-D transforms.
// Both carry two sets of texture coordinates (image and mask).

#include <cstdint>

// Transformed and lit: x, y in screen pixels.
struct _D3DTLVERTEX {
  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2
  static constexpr std::uint32_t fvf = 0x2C4;

  float x = 0.0f, y = 0.0f;
  float z = 0.0f;
  float rhw = 1.0f;
  std::uint32_t diffuse = 0;  // 0xAARRGGBB
  std::uint32_t specular = 0;
  float tu = 0.0f, tv = 0.0f;    // stage 0
  float tu2 = 0.0f, tv2 = 0.0f;  // stage 1
};

// Untransformed: the device applies the world, view and projection.
struct _D3DVERTEX {
  // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2
  static constexpr std::uint32_t fvf = 0x2C2;

  float x = 0.0f, y = 0.0f, z = 0.0f;
  std::uint32_t diffuse = 0;
  std::uint32_t specular = 0;
  float tu = 0.0f, tv = 0.0f;
  float tu2 = 0.0f, tv2 = 0.0f;
};

static_assert(sizeof(_D3DTLVERTEX) == 40, "the screen-space vertex is 40 bytes");
static_assert(sizeof(_D3DVERTEX) == 36, "the untransformed vertex is 36 bytes");
