#pragma once

#include <cstdint>
#include <string>

namespace Kiln {

// Number parsing: see ParseInt for the accepted forms. On failure the out
// value is 0 and the result false.
bool ParseInt(std::string text, std::int32_t& out);
bool ParseIntW(std::wstring text, std::int32_t& out);
bool ParseDoubleW(std::wstring text, double& out);

// Other names of the same operations.
inline bool ParseInt(const std::wstring& text, std::int32_t& out) { return ParseIntW(text, out); }
inline bool ParseNumber(const std::wstring& text, double& out) { return ParseDoubleW(text, out); }

} // namespace Kiln
