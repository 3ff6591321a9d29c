/*
 * Translates result codes into a name or a description through one constant table. Both public
 * functions go through the same lookup, so a code without a row gives the same fallback word from
 * either. Nothing here changes at run time, so calls need no order and no setup.
 */
#include "platform/d3d9/results.h"

namespace platform::d3d9 {

namespace {

// One row of the table. Both strings are literals, so the pointers handed out stay valid for the
// life of the program and the caller frees nothing.
struct result_info {
    hresult value;
    const char* name;
    const char* description;
};

// Each code has one row, so the order affects only how long a search takes. The length is deduced
// from the rows; a code added to the header without a row here is reported as unknown.
constexpr result_info results[] = {
    {ok, "S_OK", "The operation succeeded."},
    {s_false, "S_FALSE", "The operation succeeded with a false result."},
    {e_not_impl, "E_NOTIMPL", "Not implemented."},
    {e_no_interface, "E_NOINTERFACE", "No such interface supported."},
    {e_pointer, "E_POINTER", "Invalid pointer."},
    {e_fail, "E_FAIL", "Unspecified error."},
    {e_out_of_memory, "E_OUTOFMEMORY", "Ran out of memory."},
    {e_invalid_arg, "E_INVALIDARG", "One or more arguments are invalid."},
    {err_wrong_texture_format, "D3DERR_WRONGTEXTUREFORMAT", "Wrong texture format."},
    {err_unsupported_color_operation, "D3DERR_UNSUPPORTEDCOLOROPERATION", "Unsupported color operation."},
    {err_unsupported_color_arg, "D3DERR_UNSUPPORTEDCOLORARG", "Unsupported color argument."},
    {err_unsupported_alpha_operation, "D3DERR_UNSUPPORTEDALPHAOPERATION", "Unsupported alpha operation."},
    {err_unsupported_alpha_arg, "D3DERR_UNSUPPORTEDALPHAARG", "Unsupported alpha argument."},
    {err_too_many_operations, "D3DERR_TOOMANYOPERATIONS", "Too many operations."},
    {err_conflicting_texture_filter, "D3DERR_CONFLICTINGTEXTUREFILTER", "Conflicting texture filter."},
    {err_unsupported_factor_value, "D3DERR_UNSUPPORTEDFACTORVALUE", "Unsupported factor value."},
    {err_conflicting_render_state, "D3DERR_CONFLICTINGRENDERSTATE", "Conflicting render state."},
    {err_unsupported_texture_filter, "D3DERR_UNSUPPORTEDTEXTUREFILTER", "Unsupported texture filter."},
    {err_conflicting_texture_palette, "D3DERR_CONFLICTINGTEXTUREPALETTE", "Conflicting texture palette."},
    {err_driver_internal_error, "D3DERR_DRIVERINTERNALERROR", "Driver internal error."},
    {err_not_found, "D3DERR_NOTFOUND", "Not found."},
    {err_more_data, "D3DERR_MOREDATA", "More data."},
    {err_device_lost, "D3DERR_DEVICELOST", "Device lost."},
    {err_device_not_reset, "D3DERR_DEVICENOTRESET", "Device not reset."},
    {err_not_available, "D3DERR_NOTAVAILABLE", "Not available."},
    {err_out_of_video_memory, "D3DERR_OUTOFVIDEOMEMORY", "Out of video memory."},
    {err_invalid_device, "D3DERR_INVALIDDEVICE", "Invalid device."},
    {err_invalid_call, "D3DERR_INVALIDCALL", "Invalid call."},
    {err_driver_invalid_call, "D3DERR_DRIVERINVALIDCALL", "Driver invalid call."},
    {err_was_still_drawing, "D3DERR_WASSTILLDRAWING", "Was still drawing."},
    {ok_no_autogen, "D3DOK_NOAUTOGEN", "Mipmaps are not generated automatically."},
};

// Compares the full 32-bit value, prefix included: 0x8876086C finds err_invalid_call, while its
// bare code 2156 finds nothing.
const result_info* find(hresult hr)
{
    // The reference matters: the address returned must be that of the table row, not of a copy
    // that ends with the loop.
    for (const auto& r : results)
        if (r.value == hr)
            return &r;
    return nullptr;
}

} // namespace

const char* result_name(hresult hr)
{
    const result_info* r = find(hr);
    // A missing row arrives as null and becomes a fixed word, so callers can print the result
    // without a check.
    return r ? r->name : "Unknown";
}

const char* result_description(hresult hr)
{
    const result_info* r = find(hr);
    return r ? r->description : "Unknown";
}

} // namespace platform::d3d9
