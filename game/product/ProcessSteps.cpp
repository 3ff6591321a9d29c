/*
 * Runs the process-wide setup before the program's main body and the teardown after it. The two
 * functions are a pair: start_process installs the handlers and the network library, and
 * end_process gives them back. A handler that cannot be installed is logged and does not stop the
 * start.
 */
#include "game/product/ProcessSteps.h"

#include "framework/core/app/CloseSignals.h"
#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/util/Random.h"
#include "framework/d3d/D3d.h"
#include "game/logic/DeveloperModules.h"
#include "platform/d3d9/machine.h"
#include "platform/win/win_x11.h"
#include "scripting/debug/DebugLuaWndCallback.h"
#include "scripting/wrappers/LuaProfileBlocks.h"
#include "studio/kiln/NetworkLibrary.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::orvelle {

namespace {

void log_x_error(std::string_view line) { talvo::log_error << line << std::endl; }

} // namespace

bool start_process()
{
    talvo::register_library_log_channels();
    // An error the X server reports goes to the log and the game goes on.
    platform::set_x_error_reporter(&log_x_error);
    Kiln::InitProgramRandoms();
    const bool catching = Kiln::InstallCrashFilter();
    // The result is kept until the end instead of returned here, so the later steps run with or
    // without the catcher.
    if (!catching)
        talvo::log_error << "The crash catcher cannot be installed" << std::endl;
    // This failure is only logged; the return value speaks for the crash catcher alone.
    if (!Kiln::InstallCloseSignals())
        talvo::log_error << "SIGTERM, SIGHUP and SIGINT cannot be taken as a close: they end the program at once"
                         << std::endl;
    talvo::kiln::init_network_library();
    talvo::g::d3d::log_channel();
    talvo::g::d3d::texture_log_channel();
    talvo::g::d3d::texture_error_log_channel();
    platform::d3d9::configure(platform::d3d9::display_machine());
    return catching;
}

void end_process()
{
    talvo::lua_debug_wnd::DebugLuaWndCallback::destroy_instance();
    kv_engine::ActionsDebugger::destroy();
    kv_engine::close_profile_blocks();
    talvo::kiln::cleanup_network_library();
    Kiln::RestoreCloseSignals();
    Kiln::RestoreCrashFilter();
    // Cleared last, so an X error raised during the teardown steps above still reaches the log.
    platform::set_x_error_reporter(nullptr);
}

} // namespace talvo::kiln_game::orvelle
