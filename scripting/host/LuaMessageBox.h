#pragma once
// The Lua function "print": one value shown in the "Lua Message" box.
// Includes luabind: for binding sources only.

#include <luabind/object.hpp>

namespace talvo::kiln_game::kv_engine {

// Strings and numbers show as text, any other value as an empty box.
void lua_message_box(const luabind::object& value);

} // namespace talvo::kiln_game::kv_engine
