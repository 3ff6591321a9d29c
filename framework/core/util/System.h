#pragma once

#include <cstdint>
#include <string>

namespace Kiln {

// Whether the program runs on the Windows 9x family; never here.
bool IsWindows9x();

// The symbolic name of a DirectX result code.
std::string GetDXErrorText(std::int32_t code);

} // namespace Kiln
