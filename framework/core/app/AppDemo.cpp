// What a played recording does to the application (its commands on the
// widget manager and the window state), suspension around work of varying
// length, and the operations whose answers are recorded and replayed:
// registry values and data round trips.

#include <algorithm>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/win/win_time.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"

namespace Kiln {

using namespace platform;

namespace {

// "SOFTWARE\" + the registry key; the part of a value name before its last
// backslash names a sub-key.
void SplitRegistryName(const std::string& regKey, const std::string& name, std::string& keyPath, std::string& valueName)
{
    keyPath = "SOFTWARE\\" + regKey;
    // Splitting at the last backslash lets the sub-key be several levels deep: with key "K", the
    // name "A\B\Size" gives the path "SOFTWARE\K\A\B" and the value "Size". A name without a
    // backslash is a value of the key itself.
    const std::size_t slash = name.rfind('\\');
    if (slash == std::string::npos) {
        valueName = name;
        return;
    }
    keyPath += "\\" + name.substr(0, slash);
    valueName = name.substr(slash + 1);
}

// Does not return, so callers can use the store's function directly after testing that it is set.
[[noreturn]] void NoRegistry() { TALVO_THROW(talvo::Exception("The registry is not available in this build")); }

} // namespace

bool KilnAppBase::ReadDemoCommandHeader() { return mDemo.ReadCommandHeader(mUpdateCount); }

void KilnAppBase::NoteDemoAnswerWait() { mDemo.NoteAnswerWait(mUpdateCount); }

// Runs once the update count is set, since that count decides which commands are due. The end is
// tested before any command is taken, so a call that executes the last command leaves the ending
// of playback to the next call.
void KilnAppBase::PlayDemoCommands()
{
    if (!IsPlayingDemo())
        return;
    // A header read but not yet due is a command still to come.
    if (mDemo.PlayedToEnd()) {
        mDemo.EndPlayback();
        talvo::log_info.write("The recording has been played to its end at update ") << mUpdateCount << '\n';
        return;
    }
    DemoCommand c;
    // The state is tested again before each command because the one just executed may have shut
    // the application down or suspended the demo. TakeDueCommand comes last in the condition, so
    // no command is taken and then dropped.
    while (!mShutdown && IsPlayingDemo() && mDemo.TakeDueCommand(mUpdateCount, c))
        ExecuteDemoCommand(c);
}

void KilnAppBase::ExecuteDemoCommand(const DemoCommand& c)
{
    // Short button commands carry no position and act where the last replayed move left the mouse.
    // From (100, 50), a delta of (3, -2) stores (103, 48), and a following press lands there.
    auto [x, y] = mDemo.Mouse();

    if (c.isShort) {
        if (c.code == DemoShortMouseDelta) {
            x += c.x;
            y += c.y;
            mDemo.SetMouse(x, y);
            mWidgetManager->HandleMouseMove(x, y);
        } else if (c.flag) {
            mWidgetManager->HandleMouseDown(x, y, c.button);
        } else {
            mWidgetManager->HandleMouseUp(x, y, c.button);
        }
        return;
    }
    switch (c.code) {
    case DemoMouseMove:
        // The absolute position is stored as well as passed on, because later short deltas are
        // added to it.
        mDemo.SetMouse(c.x, c.y);
        mWidgetManager->HandleMouseMove(c.x, c.y);
        break;
    case DemoActivate:
        mActive = c.flag;
        RehupFocus();
        if (mActive && !mWindowed)
            mWidgetManager->InvalidateAll();
        // Losing activation while a URL is being opened is taken as the sign that it has opened.
        if (mOpeningURL && !mActive)
            OnUrlOpened(mOpeningURLName);
        break;
    case DemoMinimize:
        // Only a real change of state counts, so a repeated command cannot mute a second time and
        // each automatic mute here is matched by one unmute.
        if (!mShutdown && c.flag != mMinimized) {
            mMinimized = c.flag;
            if (mMinimized) {
                Mute(true);
            } else {
                Unmute(true);
                mWidgetManager->InvalidateAll();
            }
        }
        RehupFocus();
        break;
    case DemoKeyDown:
        // Ctrl+Alt+Enter swaps between the normal and the narrow size. The windowed state passed
        // on is the current one, so the switch is forced. The key still reaches the widgets
        // afterwards.
        if (c.key == VK_RETURN && mWidgetManager->keyDown[VK_CONTROL] && mWidgetManager->keyDown[VK_MENU]) {
            mUseNarrowSize = !mUseNarrowSize;
            SwitchScreenMode(mWindowed, true, true);
        }
        mWidgetManager->HandleKeyDown(c.key);
        break;
    case DemoKeyUp:
        mWidgetManager->HandleKeyUp(c.key);
        break;
    case DemoKeyChar:
        mWidgetManager->HandleKeyChar(static_cast<wchar_t>(c.key));
        break;
    case DemoClose:
        Shutdown();
        break;
    case DemoMouseEnter:
        // The flag changes before ApplyCursor is called, so the cursor is chosen with the new
        // state; the leave case keeps the same order.
        mMouseIn = true;
        ApplyCursor();
        break;
    case DemoMouseLeave:
        mWidgetManager->HandleMouseExit(x, y);
        mMouseIn = false;
        ApplyCursor();
        break;
    case DemoMouseWheel:
        mWidgetManager->HandleMouseWheel(c.value);
        break;
    case DemoScreenSetup:
        // Kept for the next device set-up; nothing changes now.
        mWindowed = c.flag;
        mRefreshRate = c.result;
        // A recorded logical size of 0 is valid: GetWidth() and GetHeight() then fall back to
        // mWidth and mHeight.
        mAppWidth = c.logicalWidth;
        mAppHeight = c.logicalHeight;
        mWidth = c.width;
        mHeight = c.height;
        mScreenOffsetX = c.offsetX;
        mScreenOffsetY = c.offsetY;
        mUseNarrowSize = c.alternateSize;
        break;
    case DemoMouseHover:
        mWidgetManager->HandleMouseHover(c.x, c.y);
        break;
    case DemoMouseHoverEnd:
        mWidgetManager->HandleMouseLeftWindow();
        break;
    case DemoUnfixedStep:
        mClock.SetUpdateStep(c.value);
        break;
    default: // update markers, no-operations and codes never written
        break;
    }
}

void KilnAppBase::SetDemoSuspended(bool suspended) { SetDemoSuspended(suspended, nullptr); }

void KilnAppBase::SetDemoSuspended(bool suspended, const void* holder)
{
    // Whenever the demo stops or goes on, the timer starts again: the time
    // spent meanwhile is not caught up.
    if (!(suspended ? mDemo.Suspend(holder, mUpdateCount) : mDemo.Resume(holder, mUpdateCount)))
        return;
    mClock.ResetTimer();
}

void KilnAppBase::RestartDemoSuspensionRandoms() { mDemo.RestartSuspensionRandoms(); }

void KilnAppBase::KeepDemoSuspensionRandoms() { mDemo.KeepSuspensionRandoms(); }

// Has to be reached at the same points while recording and while playing, since each recorded call
// leaves one answer for playback to take.
void KilnAppBase::RoundTripDemoBuffer(Buffer& buffer)
{
    if (IsRecordingDemo()) {
        DemoCommand c;
        c.code = DemoRoundTrip;
        // An empty buffer still records a command, without bytes, so that playback finds its
        // answer.
        if (const std::uint8_t* data = buffer.GetData())
            c.data.assign(data, data + buffer.GetByteLength());
        RecordDemoCommand(c);
        return;
    }
    DemoCommand c;
    // TakeAnswer is tested last, so nothing is taken outside playback or once a close was
    // requested; the buffer then keeps the caller's bytes.
    if (!IsPlayingDemo() || mCloseRequested || !mDemo.TakeAnswer(DemoRoundTrip, mUpdateCount, c))
        return;
    buffer.Clear();
    buffer.WriteBytes(c.data.data(), c.data.size());
}

void KilnAppBase::RoundTripDemoText(std::string& text)
{
    Buffer packed;
    packed.WriteString16(text);
    RoundTripDemoBuffer(packed);
    // Unpacking starts from the front of the buffer, whether its bytes are the caller's own or the
    // recorded ones.
    packed.RewindRead();
    text = packed.ReadString16();
}

void KilnAppBase::HandleToolInput(WidgetManager& tool)
{
    // Works in two passes: dispatching lets the window procedure queue the input, then the loop
    // below empties the queue into the tool's widgets.
    msg pumped;
    while (!mShutdown && peek_message(pumped)) {
        translate_message(pumped);
        dispatch_message(pumped);
    }
    while (!mDeferredMessages.empty()) {
        // Copied and removed before it is handled, so a handler that changes the queue cannot
        // invalidate the message in use.
        const QueuedMessage m = mDeferredMessages.front();
        mDeferredMessages.pop_front();
        const bool own = m.window == mMainWindow.load() || m.window == mInvisWindow;
        switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            tool.HandleKeyDown(static_cast<int>(m.wparam));
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            tool.HandleKeyUp(static_cast<int>(m.wparam));
            break;
        case WM_CHAR:
            tool.HandleKeyChar(static_cast<wchar_t>(m.wparam & 0xFFFF));
            break;
        case WM_MOUSEWHEEL:
            // Converts the signed wheel distance to notches: -240 becomes -2.
            tool.HandleMouseWheel(get_wheel_delta_wparam(m.wparam) / wheel_delta);
            break;
        case WM_CLOSE:
            if (own) {
                // Set along with the shutdown so that registry calls and round trips during
                // playback stop taking recorded answers.
                mCloseRequested = true;
                Shutdown();
            }
            break;
        default: {
            if (m.message < WM_MOUSEMOVE || m.message > WM_MBUTTONUP)
                break; // window state belongs to the replayed run
            const auto [x, y] = MouseGamePosition(m.lparam);
            // The move goes first, so the tool's widgets know the position before a press or
            // release arrives there.
            tool.HandleMouseMove(x, y);
            const MouseButtonOf button = MouseButtonOfMessage(m.message);
            if (!button.isButton)
                break;
            if (button.down)
                tool.HandleMouseDown(x, y, button.code);
            else
                tool.HandleMouseUp(x, y, button.code);
            break;
        }
        }
    }
}

// Registry.

bool KilnAppBase::ReadRegistryValue(const std::string& name, RegistryValue& value, RegistryRoot root)
{
    const auto& read = GetAppParts().readRegistryValue;
    if (!read)
        NoRegistry();
    std::string keyPath;
    std::string valueName;
    SplitRegistryName(mRegKey, name, keyPath, valueName);
    return read(root, keyPath, valueName, value);
}

bool KilnAppBase::WriteRegistryValue(const std::string& name, std::uint32_t type, const std::uint8_t* data,
                                     std::size_t length)
{
    const auto& write = GetAppParts().writeRegistryValue;
    if (!write)
        NoRegistry();
    std::string keyPath;
    std::string valueName;
    SplitRegistryName(mRegKey, name, keyPath, valueName);
    return write(keyPath, valueName, type, data, length);
}

bool KilnAppBase::RegistryRead(const std::string& name, std::uint32_t& type, void* buffer, std::uint32_t& length,
                               RegistryRoot root)
{
    auto* data = static_cast<std::uint8_t*>(buffer);
    // Tested before the demo is consulted, so a call without a key neither records nor takes an
    // answer.
    if (mRegKey.empty())
        return false;
    if (IsPlayingDemo()) {
        if (mCloseRequested)
            return false;
        // When no answer is taken, the read goes on to the registry itself.
        if (DemoCommand c; mDemo.TakeAnswer(DemoRegistryRead, mUpdateCount, c)) {
            if (!c.flag)
                return false;
            type = static_cast<std::uint32_t>(c.value);
            // Never more than the caller's buffer holds, whatever the
            // recording says.
            const std::size_t copied = data ? std::min<std::size_t>(c.data.size(), length) : 0;
            // With 12 recorded bytes and a 4-byte buffer, 4 are copied and length becomes 4. With
            // null data nothing is copied and length becomes 12.
            std::copy_n(c.data.begin(), copied, data);
            length = static_cast<std::uint32_t>(data ? copied : c.data.size());
            return true;
        }
    }

    RegistryValue value;
    bool ok = ReadRegistryValue(name, value, root);
    // A buffer too small for the value gets nothing, as the system does.
    if (ok && data && value.data.size() > length)
        ok = false;
    // On failure type and length keep the caller's values.
    if (ok) {
        type = value.type;
        if (data)
            std::copy(value.data.begin(), value.data.end(), data);
        length = static_cast<std::uint32_t>(value.data.size());
    }
    // Failed reads are recorded too, so playback fails at the same point. The bytes are moved out
    // of value here, so its size must be read before this.
    if (IsRecordingDemo()) {
        DemoCommand c;
        c.code = DemoRegistryRead;
        c.flag = ok;
        if (ok) {
            c.value = static_cast<std::int32_t>(value.type);
            c.data = std::move(value.data);
        }
        RecordDemoCommand(c);
    }
    return ok;
}

bool KilnAppBase::RegistryWrite(const std::string& name, std::uint32_t type, const void* buffer, std::uint32_t length)
{
    const auto* data = static_cast<const std::uint8_t*>(buffer);
    if (mRegKey.empty())
        return false;
    // A replayed write returns the recorded result and leaves the registry untouched; after a
    // close request it reports success without writing.
    if (IsPlayingDemo()) {
        if (mCloseRequested)
            return true;
        if (DemoCommand c; mDemo.TakeAnswer(DemoRegistryWrite, mUpdateCount, c))
            return c.flag;
    }
    // The write comes before the recording because its result is the answer being stored.
    const bool ok = WriteRegistryValue(name, type, data, length);
    if (IsRecordingDemo()) {
        DemoCommand c;
        c.code = DemoRegistryWrite;
        c.flag = ok;
        RecordDemoCommand(c);
    }
    return ok;
}

bool KilnAppBase::RegistryWriteString(const std::string& name, const std::string& text)
{
    // Going through RegistryWrite gives string writes the same recording and replay as other
    // values.
    return RegistryWrite(name, REGISTRY_SZ, reinterpret_cast<const std::uint8_t*>(text.data()),
                         static_cast<std::uint32_t>(text.size()));
}

} // namespace Kiln
