#pragma once
// The demo command stream: each command is a 4-bit step delta, a form bit
// (1 short, 0 long), a 1-bit or 5-bit code and the code's payload.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/util/Buffer.h"

namespace Kiln {

enum DemoShortCode : int {
    DemoShortMouseDelta = 0,  // dx sbits(6), dy sbits(6)
    DemoShortMouseButton = 1, // down bits(1), button sbits(3)
};

enum DemoLongCode : int {
    DemoMouseMove = 0, // x bits(12), y bits(12)
    DemoActivate = 1,  // active bits(1)
    DemoMinimize = 2,  // minimized bool8
    DemoKeyDown = 3,   // key bits(8)
    DemoKeyUp = 4,     // key bits(8)
    DemoKeyChar = 5,   // wide bits(1), char bits(16) or bits(8)
    DemoClose = 6,
    DemoMouseEnter = 7,
    DemoMouseLeave = 8,
    DemoUpdate = 9,
    DemoRegistryRead = 11,  // success bits(1) [type int32, length int32, bytes]
    DemoRegistryWrite = 12, // success bits(1)
    DemoHttpResult = 14,    // transfer int32, result byte, response text16
    DemoRoundTrip = 15,     // length int32, bytes
    DemoMouseWheel = 18,    // notches sbits(8)
    DemoScreenSetup = 20,   // windowed bool8, refresh byte, six int32, alternate bool8
    DemoMouseHover = 21,    // x bits(12), y bits(12)
    DemoMouseHoverEnd = 22,
    DemoUnfixedStep = 23, // step length in ms int32
    DemoNoOp = 31,
};

// Longest step delta one command header holds.
constexpr std::int32_t kDemoMaxStepDelta = 15;

// One decoded command; only the fields of its code are meaningful.
struct DemoCommand {
    bool isShort = false;
    int code = DemoNoOp;

    std::int32_t x = 0, y = 0;      // positions, or dx, dy of the short move
    bool flag = false;              // down, active, minimized, wide, success, windowed
    std::int32_t button = 0;        // short mouse button
    std::int32_t key = 0;           // virtual key or character
    std::int32_t value = 0;         // registry type, transfer number, step ms, wheel notches
    std::uint8_t result = 0;        // HTTP result or refresh rate
    std::string text;               // HTTP response
    std::vector<std::uint8_t> data; // registry data or round-trip bytes

    // Screen set-up.
    std::int32_t logicalWidth = 0, logicalHeight = 0;
    std::int32_t width = 0, height = 0;
    std::int32_t offsetX = 0, offsetY = 0;
    bool alternateSize = false;
};

// Writes the step delta that brings lastStep to step, filling gaps above 15
// with no-operation commands, and makes step the last step. A step before
// lastStep is written as delta 0.
void WriteDemoStepDelta(Buffer& buffer, std::int32_t& lastStep, std::int32_t step);
// The form bit and the code.
void WriteDemoCommandCode(Buffer& buffer, bool isShort, int code);
// The payload of the command's code.
void WriteDemoCommandPayload(Buffer& buffer, const DemoCommand& command);
// Step delta, form, code and payload.
void WriteDemoCommand(Buffer& buffer, std::int32_t& lastStep, std::int32_t step, const DemoCommand& command);

// Reads a header: adds its delta to step, and takes the form and code.
// False (nothing read) when the buffer is finished.
bool ReadDemoCommandHeader(Buffer& buffer, std::int32_t& step, bool& isShort, int& code);
// Reads the payload of the command whose form and code are set; lengths
// read from the stream are bounded by the bytes that are there. False when
// the payload did not lie whole within the stream or declared a negative
// length (what was there is read all the same).
bool ReadDemoCommandPayload(Buffer& buffer, DemoCommand& command);
// Header and payload; false (nothing read) when the buffer is finished.
bool ReadDemoCommand(Buffer& buffer, std::int32_t& step, DemoCommand& command);

// Checks a command stream read from a file, from its start: every command
// lies whole within the stream, no length is negative, no command belongs
// to a step after lastStep, and nothing but zero bits (fewer than eight)
// follows the last command. On success end is the bit position after the
// last command; otherwise it is where the first damaged command starts.
bool CheckDemoCommandStream(const Buffer& stream, std::int32_t lastStep, std::int64_t& end);

} // namespace Kiln
