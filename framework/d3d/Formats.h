#pragma once

// Pixel formats of the Direct3D wrapper: printable names, bytes per pixel,
// the matching raster pixel-format id, and the substitution maps that turn a
// requested texture format into one the device accepts.

#include <cstdint>

#include "framework/d3d/D3d.h"

namespace talvo::g::d3d {

// "D3DFMT_" and the format's name ("D3DFMT_A8 ", "D3DFMT_P8 " and
// "D3DFMT_L8 " end with a blank); the decimal value for anything else, in a
// per-thread buffer that the next such call overwrites.
const char* format_name(D3dFormat format);

// Bytes per pixel, as the device stores it (d3d9::storage_bytes); the
// compressed DXT formats count 1. Throws talvo::Exception
// "d3d::n_bytes(unknown format)" for a format without a size, and for the
// formats only the device sizes (A8B8G8R8, X8B8G8R8, A2R10G10B10,
// A16B16G16R16, L16, Q16W16V16U16).
std::uint32_t n_bytes(D3dFormat format);

// The raster library's pixel-format id of a format; 0 when there is none.
std::int32_t pel_fmt_id(D3dFormat format);

// Builds one substitution map for a resource type and usage, checking the
// candidates with the adapter, device kind and format of the record.
FormatMap build_format_map(const BackBufferCaps& caps, d3d9::resource_type resource,
                           std::uint32_t usage);

// Fills the seven substitution maps of the record.
void update_pel_equs(BackBufferCaps& caps);

// The substitute of a plain 2-D texture format: fmt_unknown for dynamic
// usage; the render-target, depth-stencil or plain texture map otherwise
// (a format the map lacks is entered as fmt_unknown).
D3dFormat find_texture_format(BackBufferCaps& caps, D3dFormat requested, std::uint32_t usage);

}  // namespace talvo::g::d3d
