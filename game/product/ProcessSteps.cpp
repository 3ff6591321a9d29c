#include "game/product/ProcessSteps.h"

#include "framework/core/app/CloseSignals.h"
#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/util/Random.h"
#include "framework/d3d/D3d.h"
#include "game/logic/DeveloperModules.h"
#include "platform/d3d9/machine.h"
#include "scripting/debug/DebugLuaWndCallback.h"
#include "scripting/wrappers/LuaProfileBlocks.h"
#include "studio/kiln/NetworkLibrary.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::orvelle {

bool start_process()
{
    talvo::register_library_log_channels();
    Kiln::InitProgramRandoms();
    const bool catching = Kiln::InstallCrashFilter();
    if (!catching)
        talvo::log_error << "The crash catcher cannot be installed" << std::endl;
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
}

} // namespace talvo::kiln_game::orvelle
