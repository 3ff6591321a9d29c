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

bool ReadDemoCommandPayload(Buffer& buffer, DemoCommand& c)
{
    const std::int64_t left = buffer.GetBitSize() - buffer.GetReadPosition();
    std::int64_t need = 0; // bits the payload declares
    bool lengthsOk = true;
    // A byte count read from the stream: negative counts are damage.
    auto counted = [&](std::int32_t length) {
        if (length < 0)
            lengthsOk = false;
        else
            need += 8 * static_cast<std::int64_t>(length);
    };

    if (c.isShort) {
        if (c.code == DemoShortMouseDelta) {
            c.x = buffer.ReadBits(6, true);
            c.y = buffer.ReadBits(6, true);
            need = 12;
        } else {
            c.flag = buffer.ReadBits(1) != 0;
            c.button = buffer.ReadBits(3, true);
            need = 4;
        }
        return need <= left;
    }
    switch (c.code) {
    case DemoMouseMove:
    case DemoMouseHover:
        c.x = buffer.ReadBits(12);
        c.y = buffer.ReadBits(12);
        need = 24;
        break;
    case DemoActivate:
        c.flag = buffer.ReadBits(1) != 0;
        need = 1;
        break;
    case DemoMinimize:
        c.flag = buffer.ReadBool();
        need = 8;
        break;
    case DemoKeyDown:
    case DemoKeyUp:
        c.key = buffer.ReadBits(8);
        need = 8;
        break;
    case DemoKeyChar:
        c.flag = buffer.ReadBits(1) != 0;
        c.key = buffer.ReadBits(c.flag ? 16 : 8);
        need = c.flag ? 17 : 9;
        break;
    case DemoRegistryRead:
        c.flag = buffer.ReadBits(1) != 0;
        c.data.clear();
        need = 1;
        if (c.flag) {
            c.value = buffer.ReadInt32();
            const std::int32_t length = buffer.ReadInt32();
            need += 64;
            counted(length);
            ReadByteArray(buffer, length, c.data);
        }
        break;
    case DemoRegistryWrite:
        c.flag = buffer.ReadBits(1) != 0;
        need = 1;
        break;
    case DemoHttpResult: {
        c.value = buffer.ReadInt32();
        c.result = buffer.ReadByte();
        // The text's declared length, before the bounded read takes it.
        const std::int64_t textStart = buffer.GetReadPosition();
        std::int32_t length = buffer.ReadByte();
        length |= static_cast<std::int32_t>(buffer.ReadByte()) << 8;
        need = 32 + 8 + 16;
        if (length == 0xFFFF) {
            length = buffer.ReadInt32();
            need += 32;
        }
        counted(length);
        buffer.SetReadPosition(textStart);
        c.text = buffer.ReadString16();
        break;
    }
    case DemoRoundTrip: {
        const std::int32_t length = buffer.ReadInt32();
        need = 32;
        counted(length);
        ReadByteArray(buffer, length, c.data);
        break;
    }
    case DemoMouseWheel:
        c.value = buffer.ReadBits(8, true);
        need = 8;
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
        need = 8 + 8 + 6 * 32 + 8;
        break;
    case DemoUnfixedStep:
        c.value = buffer.ReadInt32();
        need = 32;
        break;
    default: // no payload, also for the codes never written
        break;
    }
    return lengthsOk && need <= left;
}

bool ReadDemoCommand(Buffer& buffer, std::int32_t& step, DemoCommand& command)
{
    if (!ReadDemoCommandHeader(buffer, step, command.isShort, command.code))
        return false;
    ReadDemoCommandPayload(buffer, command);
    return true;
}

namespace {

// Whether the bits from the read position to the end of the stream are all 0.
bool RestIsZero(Buffer& buffer)
{
    while (!buffer.ReadFinished())
        if (buffer.ReadBits(1) != 0)
            return false;
    return true;
}

} // namespace

bool CheckDemoCommandStream(const Buffer& stream, std::int32_t lastStep, std::int64_t& end)
{
    Buffer in = stream;
    in.RewindRead();
    end = 0;
    std::int32_t step = 0;
    DemoCommand command;
    while (!in.ReadFinished()) {
        const std::int64_t start = in.GetReadPosition();
        const std::int64_t left = in.GetBitSize() - start;
        // The stream ends on a byte: fewer than eight zero bits are padding.
        if (left < 8 && RestIsZero(in))
            return true;
        in.SetReadPosition(start);
        ReadDemoCommandHeader(in, step, command.isShort, command.code);
        const std::int64_t headerBits = command.isShort ? 6 : 10;
        if (headerBits > left || !ReadDemoCommandPayload(in, command) || step > lastStep)
            return false;
        end = in.GetReadPosition();
    }
    return true;
}

} // namespace Kiln
