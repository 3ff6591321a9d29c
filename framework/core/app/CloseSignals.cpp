/*
 * Switches the platform layer's close signals on and off and logs those received; the observer is
 * set only after the handlers are installed.
 */
#include "framework/core/app/CloseSignals.h"

#include "platform/posix/close_signals.h"
#include "platform/win/win_window.h"
#include "talvo/Log.h"

namespace Kiln {
namespace {

void LogCloseSignal(int signal)
{
    talvo::log_warning << platform::close_signal_name(signal) << " received: the program closes as when its window is closed"
                       << std::endl;
}

} // namespace

bool InstallCloseSignals()
{
    if (!platform::install_close_signals())
        return false;
    platform::set_close_signal_observer(&LogCloseSignal);
    return true;
}

void RestoreCloseSignals()
{
    // The observer goes first, so none remains once the handlers are removed.
    platform::set_close_signal_observer(nullptr);
    platform::remove_close_signals();
}

} // namespace Kiln
