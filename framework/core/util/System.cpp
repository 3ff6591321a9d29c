/*
 * Supplies fixed answers to system queries: the Windows 9x test is constant, and result codes are
 * looked up in a table of names.
 */
#include "framework/core/util/System.h"

namespace Kiln {

bool IsWindows9x() { return false; }

std::string GetDXErrorText(std::int32_t code)
{
    struct Entry {
        std::uint32_t code;
        const char* name;
    };
    // Base for the Direct3D errors, to which the decimal code is added: 2156 is 0x86C, so
    // D3DERR_INVALIDCALL is 0x8876086C.
    constexpr std::uint32_t d3d = 0x88760000u; // facility 0x876, severity error
    // The codes are distinct, so the order of the rows does not affect the result. D3DOK_NOAUTOGEN
    // is written in full because it is a success code: its severity bit is clear, and the base
    // above would set it.
    static const Entry entries[] = {
        {0x00000000u, "S_OK"},
        {0x00000001u, "S_FALSE"},
        {0x80004001u, "E_NOTIMPL"},
        {0x80004002u, "E_NOINTERFACE"},
        {0x80004003u, "E_POINTER"},
        {0x80004004u, "E_ABORT"},
        {0x80004005u, "E_FAIL"},
        {0x8000FFFFu, "E_UNEXPECTED"},
        {0x80070005u, "E_ACCESSDENIED"},
        {0x80070006u, "E_HANDLE"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "E_INVALIDARG"},
        {0x0876086Fu, "D3DOK_NOAUTOGEN"},
        {d3d + 380, "D3DERR_OUTOFVIDEOMEMORY"},
        {d3d + 540, "D3DERR_WASSTILLDRAWING"},
        {d3d + 2072, "D3DERR_WRONGTEXTUREFORMAT"},
        {d3d + 2073, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
        {d3d + 2074, "D3DERR_UNSUPPORTEDCOLORARG"},
        {d3d + 2075, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
        {d3d + 2076, "D3DERR_UNSUPPORTEDALPHAARG"},
        {d3d + 2077, "D3DERR_TOOMANYOPERATIONS"},
        {d3d + 2078, "D3DERR_CONFLICTINGTEXTUREFILTER"},
        {d3d + 2079, "D3DERR_UNSUPPORTEDFACTORVALUE"},
        {d3d + 2081, "D3DERR_CONFLICTINGRENDERSTATE"},
        {d3d + 2082, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
        {d3d + 2086, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
        {d3d + 2087, "D3DERR_DRIVERINTERNALERROR"},
        {d3d + 2150, "D3DERR_NOTFOUND"},
        {d3d + 2151, "D3DERR_MOREDATA"},
        {d3d + 2152, "D3DERR_DEVICELOST"},
        {d3d + 2153, "D3DERR_DEVICENOTRESET"},
        {d3d + 2154, "D3DERR_NOTAVAILABLE"},
        {d3d + 2155, "D3DERR_INVALIDDEVICE"},
        {d3d + 2156, "D3DERR_INVALIDCALL"},
        {d3d + 2157, "D3DERR_DRIVERINVALIDCALL"},
        {d3d + 2160, "D3DERR_DEVICEREMOVED"},
        {d3d + 2164, "D3DERR_DEVICEHUNG"},
    };
    // Failure codes are negative as signed integers. The cast restores the bit pattern the table
    // holds: -2147467259 becomes 0x80004005, "E_FAIL".
    const auto value = static_cast<std::uint32_t>(code);
    for (const Entry& e : entries)
        if (e.code == value)
            return e.name;
    // An unlisted code still gives printable text, though the number itself is lost, so a caller
    // that needs it must report it separately.
    return "Unknown";
}

} // namespace Kiln
