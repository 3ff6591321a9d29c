// The machine of the display the program runs on: the standard device
// kinds over the display's own desktop and mode list.

#include <algorithm>

#include "platform/d3d9/machine.h"
#include "platform/win/win_window.h"

namespace platform::d3d9 {

namespace {

format display_format(int bits_per_pixel)
{
    if (bits_per_pixel == 16)
        return fmt_r5g6b5;
    if (bits_per_pixel == 15)
        return fmt_x1r5g5b5;
    return fmt_x8r8g8b8;
}

display_mode mode_of(const display_mode_info& m, format fmt)
{
    return {static_cast<std::uint32_t>(m.width), static_cast<std::uint32_t>(m.height),
            static_cast<std::uint32_t>(std::max(m.refresh_rate, 0)), fmt};
}

} // namespace

machine display_machine()
{
    display_mode_info desktop;
    std::vector<display_mode_info> modes;
    get_display_modes(desktop, modes);
    return display_machine(desktop, modes);
}

machine display_machine(const display_mode_info& desktop, const std::vector<display_mode_info>& modes)
{
    machine m = machine::standard();
    adapter_config& a = m.adapters.front();
    a.desktop = mode_of(desktop, display_format(desktop.bits_per_pixel));
    a.modes.clear();
    // Every size the display offers, in each format a back buffer may have:
    // the pipeline converts to the display's format when it presents.
    for (format fmt : a.hal.back_buffer_formats) {
        for (const display_mode_info& d : modes)
            a.modes.push_back(mode_of(d, fmt));
        const display_mode own = mode_of(desktop, fmt);
        if (std::find_if(a.modes.begin(), a.modes.end(), [&](const display_mode& x) {
                return x.width == own.width && x.height == own.height && x.refresh_rate == own.refresh_rate &&
                       x.fmt == own.fmt;
            }) == a.modes.end())
            a.modes.push_back(own);
    }
    return m;
}

} // namespace platform::d3d9
