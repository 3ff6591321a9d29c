#pragma once
// The demo file (".dmo"): header fields, markers, recorded files and values,
// and the command stream of a recording.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/core/util/Buffer.h"

namespace Kiln {

constexpr std::uint32_t kDemoFileMagic = 0x42BEEF78u;
constexpr std::uint32_t kDemoFileVersion = 3;

struct DemoMarker {
    std::string name;
    std::uint32_t step = 0;
};

// Everything of a demo file but the command stream.
struct DemoFileContents {
    std::uint32_t seed = 0;
    std::string productVersion;
    std::vector<DemoMarker> markers;
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::map<std::string, std::string> values;
    std::int32_t demoLength = 0; // update steps of the recorded run
};

// Writes the recording to fileName. The file is written beside its final
// name first and moved into place only when every byte was written; the
// file it replaces is kept as "prev_" + its name (one older copy). Missing
// folders are created. False (and the old files untouched) on failure.
bool SaveDemoFile(const std::string& fileName, const DemoFileContents& contents, const Buffer& recording);

// Reads fileName. The product version must equal productVersion. On success
// fills contents, appends the command stream to recording, rewinds its read
// position, seeds the framework's and the C library's random generators with
// the file's seed and returns true. Otherwise returns false with message set
// to "Demo file not found: " + name, "Invalid demo file." (also for a short
// or damaged file), "Invalid demo file version." or "This demo file appears
// to be for '" + version + "'"; contents and recording stay as they were.
bool LoadDemoFile(const std::string& fileName, const std::string& productVersion, DemoFileContents& contents,
                  Buffer& recording, std::string& message);

// The byte form of a demo file, and its parser (same rules as above, without
// touching files or generators).
std::vector<std::uint8_t> EncodeDemoFile(const DemoFileContents& contents, const Buffer& recording);
bool DecodeDemoFile(const std::uint8_t* data, std::size_t size, const std::string& productVersion,
                    DemoFileContents& contents, std::vector<std::uint8_t>& stream, std::string& message);

} // namespace Kiln
