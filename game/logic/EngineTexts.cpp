/*
 * Holds one mutable string, built at its first use and shared by reference.
 */
#include "game/logic/EngineTexts.h"

namespace talvo::kiln_game::kv_engine {

std::string& assumed_item_in_hand()
{
    static std::string name;
    return name;
}

} // namespace talvo::kiln_game::kv_engine
