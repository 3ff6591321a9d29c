#pragma once
// The field order of a demo file, shared by the ordinary writer and the one
// that saves the recording from the crash handler. The sink takes U32
// (little-endian) and Bytes; EmitDemoFile allocates nothing itself, so a
// sink that allocates nothing keeps the whole write free of allocation.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/core/demo/DemoFile.h"

namespace Kiln {

// Counts of this value or more are written as it, followed by the count.
inline constexpr std::uint32_t kDemoLongCount = 0xFFFFFFFEu;

template <class Sink>
void EmitDemoText(Sink& out, const std::string& text)
{
    out.U32(static_cast<std::uint32_t>(text.size()));
    out.Bytes(text.data(), text.size());
}

template <class Sink>
void EmitDemoCount(Sink& out, std::size_t n)
{
    if (n >= kDemoLongCount)
        out.U32(kDemoLongCount);
    out.U32(static_cast<std::uint32_t>(n));
}

// Everything up to the command stream's length; the caller then writes
// streamLength bytes of the stream.
template <class Sink>
void EmitDemoFileHead(Sink& out, std::uint32_t seed, const std::string& productVersion,
                      const std::vector<DemoMarker>& markers, const std::map<std::string, std::vector<std::uint8_t>>& files,
                      const std::map<std::string, std::string>& values, std::int32_t demoLength, std::size_t streamLength)
{
    out.U32(kDemoFileMagic);
    out.U32(kDemoFileVersion);
    out.U32(seed);
    EmitDemoText(out, productVersion);
    EmitDemoCount(out, markers.size());
    for (const DemoMarker& marker : markers) {
        EmitDemoText(out, marker.name);
        out.U32(marker.step);
    }
    out.U32(static_cast<std::uint32_t>(files.size()));
    for (const auto& [key, bytes] : files) {
        EmitDemoText(out, key);
        EmitDemoCount(out, bytes.size());
        out.Bytes(bytes.data(), bytes.size());
    }
    out.U32(static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        EmitDemoText(out, key);
        EmitDemoText(out, value);
    }
    out.U32(static_cast<std::uint32_t>(demoLength));
    out.U32(static_cast<std::uint32_t>(streamLength));
}

} // namespace Kiln
