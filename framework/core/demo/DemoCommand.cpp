#include "framework/core/demo/DemoCommand.h"

#include <algorithm>
#include <limits>

namespace Kiln {

namespace {

std::size_t BoundedLength(Buffer& buffer, std::int32_t length)
{
    if (length <= 0)
        return 0;
    return std::min(static_cast<std::size_t>(length), buffer.GetBytesLeft());
}

void ReadByteArray(Buffer& buffer, std::int32_t length, std::vector<std::uint8_t>& out)
{
    out.resize(BoundedLength(buffer, length));
    buffer.ReadBytes(out.data(), out.size());
}

void WriteByteArray(Buffer& buffer, const std::vector<std::uint8_t>& data)
{
    buffer.WriteInt32(static_cast<std::int32_t>(data.size()));
    buffer.WriteBytes(data.data(), data.size());
}

} // namespace

void WriteDemoStepDelta(Buffer& buffer, std::int32_t& lastStep, std::int32_t step)
{
    std::int64_t gap = static_cast<std::int64_t>(step) - lastStep;
    if (gap < 0)
        gap = 0;
    else
        lastStep = step;
    while (gap > kDemoMaxStepDelta) {
        buffer.WriteBits(kDemoMaxStepDelta, 4);
        WriteDemoCommandCode(buffer, false, DemoNoOp);
        gap -= kDemoMaxStepDelta;
    }
    buffer.WriteBits(static_cast<std::uint32_t>(gap), 4);
}

void WriteDemoCommandCode(Buffer& buffer, bool isShort, int code)
{
    buffer.WriteBits(isShort ? 1 : 0, 1);
    buffer.WriteBits(static_cast<std::uint32_t>(code), isShort ? 1 : 5);
}

void WriteDemoCommandPayload(Buffer& buffer, const DemoCommand& c)
{
    if (c.isShort) {
        if (c.code == DemoShortMouseDelta) {
            buffer.WriteBits(static_cast<std::uint32_t>(c.x), 6);
            buffer.WriteBits(static_cast<std::uint32_t>(c.y), 6);
        } else {
            buffer.WriteBits(c.flag ? 1 : 0, 1);
            buffer.WriteBits(static_cast<std::uint32_t>(c.button), 3);
        }
        return;
    }
    switch (c.code) {
    case DemoMouseMove:
    case DemoMouseHover:
        buffer.WriteBits(static_cast<std::uint32_t>(c.x), 12);
        buffer.WriteBits(static_cast<std::uint32_t>(c.y), 12);
        break;
    case DemoActivate:
        buffer.WriteBits(c.flag ? 1 : 0, 1);
        break;
    case DemoMinimize:
        buffer.WriteBool(c.flag);
        break;
    case DemoKeyDown:
    case DemoKeyUp:
        buffer.WriteBits(static_cast<std::uint32_t>(c.key), 8);
        break;
    case DemoKeyChar:
        buffer.WriteBits(1, 1);
        buffer.WriteBits(static_cast<std::uint32_t>(c.key), 16);
        break;
    case DemoRegistryRead:
        buffer.WriteBits(c.flag ? 1 : 0, 1);
        if (c.flag) {
            buffer.WriteInt32(c.value);
            WriteByteArray(buffer, c.data);
        }
        break;
    case DemoRegistryWrite:
        buffer.WriteBits(c.flag ? 1 : 0, 1);
        break;
    case DemoHttpResult:
        buffer.WriteInt32(c.value);
        buffer.WriteByte(c.result);
        buffer.WriteString16(c.text);
        break;
    case DemoRoundTrip:
        WriteByteArray(buffer, c.data);
        break;
    case DemoMouseWheel:
        buffer.WriteBits(static_cast<std::uint32_t>(c.value), 8);
        break;
    case DemoScreenSetup:
        buffer.WriteBool(c.flag);
        buffer.WriteByte(c.result);
        buffer.WriteInt32(c.logicalWidth);
        buffer.WriteInt32(c.logicalHeight);
        buffer.WriteInt32(c.width);
        buffer.WriteInt32(c.height);
        buffer.WriteInt32(c.offsetX);
        buffer.WriteInt32(c.offsetY);
        buffer.WriteBool(c.alternateSize);
        break;
    case DemoUnfixedStep:
        buffer.WriteInt32(c.value);
        break;
    default: // no payload
        break;
    }
}

void WriteDemoCommand(Buffer& buffer, std::int32_t& lastStep, std::int32_t step, const DemoCommand& command)
{
    WriteDemoStepDelta(buffer, lastStep, step);
    WriteDemoCommandCode(buffer, command.isShort, command.code);
    WriteDemoCommandPayload(buffer, command);
}

bool ReadDemoCommandHeader(Buffer& buffer, std::int32_t& step, bool& isShort, int& code)
{
    if (buffer.ReadFinished())
        return false;
    // A damaged stream of many commands must not overflow the step.
    const std::int64_t next = static_cast<std::int64_t>(step) + buffer.ReadBits(4);
    step = static_cast<std::int32_t>(std::min<std::int64_t>(next, std::numeric_limits<std::int32_t>::max()));
    isShort = buffer.ReadBits(1) != 0;
    code = buffer.ReadBits(isShort ? 1 : 5);
    return true;
}

void ReadDemoCommandPayload(Buffer& buffer, DemoCommand& c)
{
    if (c.isShort) {
        if (c.code == DemoShortMouseDelta) {
            c.x = buffer.ReadBits(6, true);
            c.y = buffer.ReadBits(6, true);
        } else {
            c.flag = buffer.ReadBits(1) != 0;
            c.button = buffer.ReadBits(3, true);
        }
        return;
    }
    switch (c.code) {
    case DemoMouseMove:
    case DemoMouseHover:
        c.x = buffer.ReadBits(12);
        c.y = buffer.ReadBits(12);
        break;
    case DemoActivate:
        c.flag = buffer.ReadBits(1) != 0;
        break;
    case DemoMinimize:
        c.flag = buffer.ReadBool();
        break;
    case DemoKeyDown:
    case DemoKeyUp:
        c.key = buffer.ReadBits(8);
        break;
    case DemoKeyChar:
        c.flag = buffer.ReadBits(1) != 0;
        c.key = buffer.ReadBits(c.flag ? 16 : 8);
        break;
    case DemoRegistryRead:
        c.flag = buffer.ReadBits(1) != 0;
        c.data.clear();
        if (c.flag) {
            c.value = buffer.ReadInt32();
            ReadByteArray(buffer, buffer.ReadInt32(), c.data);
        }
        break;
    case DemoRegistryWrite:
        c.flag = buffer.ReadBits(1) != 0;
        break;
    case DemoHttpResult:
        c.value = buffer.ReadInt32();
        c.result = buffer.ReadByte();
        c.text = buffer.ReadString16();
        break;
    case DemoRoundTrip:
        ReadByteArray(buffer, buffer.ReadInt32(), c.data);
        break;
    case DemoMouseWheel:
        c.value = buffer.ReadBits(8, true);
        break;
    case DemoScreenSetup:
        c.flag = buffer.ReadBool();
        c.result = buffer.ReadByte();
        c.logicalWidth = buffer.ReadInt32();
        c.logicalHeight = buffer.ReadInt32();
        c.width = buffer.ReadInt32();
        c.height = buffer.ReadInt32();
        c.offsetX = buffer.ReadInt32();
        c.offsetY = buffer.ReadInt32();
        c.alternateSize = buffer.ReadBool();
        break;
    case DemoUnfixedStep:
        c.value = buffer.ReadInt32();
        break;
    default: // no payload, also for the codes never written
        break;
    }
}

bool ReadDemoCommand(Buffer& buffer, std::int32_t& step, DemoCommand& command)
{
    if (!ReadDemoCommandHeader(buffer, step, command.isShort, command.code))
        return false;
    ReadDemoCommandPayload(buffer, command);
    return true;
}

} // namespace Kiln
