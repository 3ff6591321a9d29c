// Result codes of the Direct3D 9 stand-in: the numeric values of Direct3D 9,
// with a name table of our own.
#pragma once

#include <cstdint>

namespace platform::d3d9 {

using hresult = std::int32_t;

// Builds a failure code: the top bit of the prefix makes the signed value negative, which is what
// failed() tests. For example 2156 is 0x86C and gives 0x8876086C. The code must fit in 16 bits, or
// the OR would alter the prefix.
constexpr hresult make_d3d_error(std::uint32_t code) { return static_cast<hresult>(0x88760000u | code); }
// The same layout with the top bit clear, so the value stays positive and counts as success: 2159
// is 0x86F and gives 0x0876086F.
constexpr hresult make_d3d_status(std::uint32_t code) { return static_cast<hresult>(0x08760000u | code); }

inline constexpr hresult ok = 0;
// Also a success: succeeded(s_false) is true although the value differs from ok, so a comparison
// with ok is a stricter test than succeeded().
inline constexpr hresult s_false = 1;
inline constexpr hresult e_not_impl = static_cast<hresult>(0x80004001u);
inline constexpr hresult e_no_interface = static_cast<hresult>(0x80004002u);
inline constexpr hresult e_pointer = static_cast<hresult>(0x80004003u);
inline constexpr hresult e_fail = static_cast<hresult>(0x80004005u);
// This and e_invalid_arg carry Win32 error numbers in their low 16 bits, 14 and 87, under the
// prefix 0x8007.
inline constexpr hresult e_out_of_memory = static_cast<hresult>(0x8007000Eu);
inline constexpr hresult e_invalid_arg = static_cast<hresult>(0x80070057u);

inline constexpr hresult err_wrong_texture_format = make_d3d_error(2072);
inline constexpr hresult err_unsupported_color_operation = make_d3d_error(2073);
inline constexpr hresult err_unsupported_color_arg = make_d3d_error(2074);
inline constexpr hresult err_unsupported_alpha_operation = make_d3d_error(2075);
inline constexpr hresult err_unsupported_alpha_arg = make_d3d_error(2076);
inline constexpr hresult err_too_many_operations = make_d3d_error(2077);
inline constexpr hresult err_conflicting_texture_filter = make_d3d_error(2078);
inline constexpr hresult err_unsupported_factor_value = make_d3d_error(2079);
inline constexpr hresult err_conflicting_render_state = make_d3d_error(2081);
inline constexpr hresult err_unsupported_texture_filter = make_d3d_error(2082);
inline constexpr hresult err_conflicting_texture_palette = make_d3d_error(2086);
inline constexpr hresult err_driver_internal_error = make_d3d_error(2087);
inline constexpr hresult err_not_found = make_d3d_error(2150);
inline constexpr hresult err_more_data = make_d3d_error(2151);
inline constexpr hresult err_device_lost = make_d3d_error(2152);
inline constexpr hresult err_device_not_reset = make_d3d_error(2153);
inline constexpr hresult err_not_available = make_d3d_error(2154);
// The codes are not one continuous run: this one (0x8876017C) and err_was_still_drawing
// (0x8876021C) lie far below the others, so a range test would miss them.
inline constexpr hresult err_out_of_video_memory = make_d3d_error(380);
inline constexpr hresult err_invalid_device = make_d3d_error(2155);
inline constexpr hresult err_invalid_call = make_d3d_error(2156);
inline constexpr hresult err_driver_invalid_call = make_d3d_error(2157);
inline constexpr hresult err_was_still_drawing = make_d3d_error(540);
// A status, not an error: failed() is false for it, so only a direct comparison tells it from ok.
inline constexpr hresult ok_no_autogen = make_d3d_status(2159);

// Only the sign decides, so zero and every positive status pass.
constexpr bool succeeded(hresult hr) { return hr >= 0; }
constexpr bool failed(hresult hr) { return hr < 0; }

// The printable name of a result ("D3DERR_INVALIDCALL"); "Unknown" for a
// value the table does not hold.
const char* result_name(hresult hr);

// A short description of a result; "Unknown" for other values.
const char* result_description(hresult hr);

} // namespace platform::d3d9
