/*
 * Flushes the message to the log before throwing, so it is written even if the exception is
 * swallowed.
 */
#include "game/engine/NotBuilt.h"

#include "talvo/Log.h"

namespace talvo::kiln_game::kv_engine {

void not_built(const char* what)
{
    talvo::log_error << what << " is not built yet" << std::endl;
    throw NotBuilt(what);
}

} // namespace talvo::kiln_game::kv_engine
