// The `orvelle` program.

#include "compose/Compose.h"
#include "game/product/ProcessSteps.h"
#include "game/product/ProgramEntry.h"
#include "talvo/DefaultLog.h"
#include "talvo/Log.h"

int main()
{
    // The log from the first moment: what goes wrong before the player's
    // folder is known waits for its file there.
    talvo::register_library_log_channels();
    talvo::log_init(talvo::log_all_flags, -2147483647);
    talvo::start_default_log();
    talvo::kiln_game::orvelle::start_process();
    compose::InstallParts();
    const int result = talvo::kiln_game::orvelle::main(nullptr);
    compose::ResetScriptParts();
    talvo::kiln_game::orvelle::end_process();
    return result;
}
