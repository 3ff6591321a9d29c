/*
 * Turns failed DirectX results into text and sends them to replaceable outlets. CheckDXError
 * builds the message, hands it to the registry hook when one is installed, then logs it through
 * WriteD3DLog. All of them share one process-wide set of hooks, so a replaced hook takes effect on
 * the next report.
 */
#include "framework/d3d_interface/DXError.h"

#include "talvo/Log.h"

namespace Kiln {

namespace {

void DefaultLog(const std::string& channel, const std::string& line)
{
    if (channel.empty()) {
        talvo::log_info << line << '\n';
        return;
    }
    if (talvo::LogEntry entry = talvo::log_error.open_entry(channel); entry.stream)
        *entry.stream << line << '\n';
}

} // namespace

D3DReportHooks& GetD3DReportHooks()
{
    static D3DReportHooks hooks{{}, &DefaultLog};
    return hooks;
}

void WriteD3DLog(const std::string& channel, const std::string& line)
{
    const D3DReportHooks& hooks = GetD3DReportHooks();
    // Invoking an emptied std::function would throw std::bad_function_call, so the default steps
    // in.
    if (hooks.writeLog)
        hooks.writeLog(channel, line);
    else
        DefaultLog(channel, line);
}

bool CheckDXError(platform::d3d9::hresult result, const std::string& text)
{
    if (platform::d3d9::succeeded(result))
        return false;
    const std::string message = text + ": " + platform::d3d9::result_name(result);
    const D3DReportHooks& hooks = GetD3DReportHooks();
    if (hooks.writeRegistryString)
        hooks.writeRegistryString("Test3D\\RuntimeError", message);
    WriteD3DLog("CheckDXError", message);
    return true;
}

} // namespace Kiln
