/*
 * Logs the missing part before throwing, so a caught exception still leaves a trace.
 */
#include "game/world/common/NotInstalled.h"

#include "talvo/Log.h"

namespace talvo::kiln_game::kv_engine {

void not_installed(const char* what)
{
    talvo::log_error << what << " is not installed" << std::endl;
    throw NotInstalled(what);
}

} // namespace talvo::kiln_game::kv_engine
