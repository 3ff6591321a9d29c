#pragma once
// The process's one Lua 5.1 interpreter: made before the application object
// exists, with luabind, the standard libraries and a module loader that reads
// scripts through the pak archives or from the disk, and handed to the Lua
// debug window. Main thread only.

struct lua_State;

namespace talvo::kiln_game::kv_engine {

// Creates the state once (a second call leaves the existing one).
void create_lua_state();
// Takes the state from the debug window, closes it and forgets it.
void close_lua_state();
// The state between the two calls above, null outside them.
lua_State* lua_state();

// Message handler of luabind's protected calls (a Lua C function): shows the
// "Lua Error" box with the message on top of the stack and leaves the message
// as the error value.
int lua_error_message_box(lua_State* state);

// Puts pak_lua_loader in the place of Lua's file loader (package.loaders[2]).
void install_pak_lua_loader(lua_State* state);
// The loader "require" calls with the module name, which is the file's path
// as it stands: no search path, no added extension. Pushes the loaded chunk,
// or raises "error loading module ..." when the file does not open, read or
// compile.
int pak_lua_loader(lua_State* state);
// Loads the file as a chunk named "@" + name; 0 with the chunk pushed, or a
// Lua error status with the message pushed.
int load_pak_lua_file(lua_State* state, const char* name);

} // namespace talvo::kiln_game::kv_engine
