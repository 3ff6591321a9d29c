#pragma once
// How the 3-D interface reports: DirectX failures go to the registry value
// "Test3D\RuntimeError" and to the log channel "CheckDXError"; notes such as
// "Flush without drawing" go to the program log. Both outlets are
// replaceable, so tests can read them and the application can plug in its
// registry.

#include <functional>
#include <string>

#include "platform/d3d9/results.h"

namespace Kiln {

struct D3DReportHooks {
    // Writes a string value under the application's registry key. Unset
    // until the application installs its registry writer.
    std::function<void(const std::string& name, const std::string& value)> writeRegistryString;
    // Writes one line to a log channel; the empty channel is the program
    // log. The default writes to the studio log.
    std::function<void(const std::string& channel, const std::string& line)> writeLog;
};

D3DReportHooks& GetD3DReportHooks();

// One line to the channel through the hooks.
void WriteD3DLog(const std::string& channel, const std::string& line);

// False for a success code. For a failure: the text, ": " and the result's
// name go to the registry value and the log; true.
bool CheckDXError(platform::d3d9::hresult result, const std::string& text);

} // namespace Kiln
