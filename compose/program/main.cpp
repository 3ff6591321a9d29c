// The `orvelle` program.

#include "compose/Compose.h"
#include "game/product/ProcessSteps.h"
#include "game/product/ProgramEntry.h"

int main()
{
    talvo::kiln_game::orvelle::start_process();
    compose::InstallParts();
    const int result = talvo::kiln_game::orvelle::main(nullptr);
    compose::ResetScriptParts();
    talvo::kiln_game::orvelle::end_process();
    return result;
}
