// Data that passes through a recording: a buffer or a text read during the
// run (the clipboard's, say) is kept while recording and handed back while
// a recording plays. And the jump dialog of playback, which this build does
// not have yet.

#include "framework/core/app/App.h"
#include "tv/Log.h"

namespace Kiln {

void KilnAppBase::RoundTripDemoBuffer(Buffer& buffer)
{
    if (IsRecordingDemo()) {
        DemoCommand command;
        command.code = DemoRoundTrip;
        const std::uint8_t* bytes = buffer.GetData();
        command.data.assign(bytes, bytes + (bytes ? buffer.GetByteLength() : 0));
        RecordDemoCommand(command);
    } else if (IsPlayingDemo() && !mCloseRequested) {
        // The next command is this one's, whatever its code.
        ReadDemoCommandHeader();
        mDemoCommandPending = true;
        DemoCommand command;
        command.code = DemoRoundTrip;
        ReadDemoCommandPayload(mDemoBuffer, command);
        buffer.Clear();
        if (!command.data.empty())
            buffer.SetData(command.data.data(), command.data.size());
    }
}

void KilnAppBase::RoundTripDemoText(std::string& text)
{
    Buffer buffer;
    buffer.WriteString16(text);
    RoundTripDemoBuffer(buffer);
    buffer.RewindRead();
    text = buffer.ReadString16();
}

int ShowDemoJumpDialog()
{
    talvo::log_error.write("The jump dialog of playback is not available in this build\n");
    return -1;
}

} // namespace Kiln
