#pragma once
// Program-wide texts of the engine that change at run time.

#include <string>

namespace talvo::kiln_game::kv_engine {

// The name of the inventory item that the hint search treats as held while
// it tests whether the item can be used; empty at every other time. The
// "item_in_hand" condition compares with it when it is not empty. Main
// thread only.
std::string& assumed_item_in_hand();

} // namespace talvo::kiln_game::kv_engine
