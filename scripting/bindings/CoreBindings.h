#pragma once
// The studio layer as scripts see it: "print" (the host's message box), the
// value types, geometry, property reads, control handles, packets,
// interpolators and object streams, and the value serializers. Registered
// once per state, after the host made it.

struct lua_State;

namespace talvo::kiln_game::kv_engine {

void register_core_lua_bindings(lua_State* state);

// The six serializers of the boolean, number and string values and of the
// "Position", "Dimensions" and "Vector" records, each under the type name of
// a sample value made in the state (the last step of the core bindings),
// and the full-precision number form.
void register_lua_serializers(lua_State* state);

} // namespace talvo::kiln_game::kv_engine
