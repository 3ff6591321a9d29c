#pragma once
// Loads the game's Lua modules into the host's state: the main script of a
// folder first, then every other Lua file of the folder tree, listed through
// the pak archives and the disk. Loading a module runs "require" on its
// relative path; the list is kept so the same set can be dropped and loaded
// again. Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace talvo::kiln_game::kv_engine {

class LuaScriptsLoader {
public:
    // Called with the module name after a module failed to load, while the
    // Lua error message is on top of the stack: true goes on with the next
    // module, false stops. Empty counts as true.
    using ErrorFilter = std::function<bool(const std::string& module)>;

    // The one loader, made on first use.
    static LuaScriptsLoader& instance();

    ErrorFilter error_filter;

    // Drops the modules of the last list, lists the folder anew and requires
    // the list; false when the filter stopped it (or there is no Lua state).
    bool load(const std::string& folder, const std::string& main_file);
    // Drops and requires the last list again without listing the folder.
    bool reload();

    // The main module (folder + "/" + main file), then scan_folder.
    void collect(const std::string& folder, const std::string& main_file);
    // Appends the ".lua" files below the folder in listing order, depth
    // first, with lower-cased names; hidden entries (dot-files) and the main
    // file are left out.
    void scan_folder(const std::string& folder, const std::string& main_file);
    // Clears package.loaded[name] for every listed module; errors are ignored.
    void unload_modules();
    // Requires every listed module in order, asking the filter after each
    // failure.
    bool require_modules();

    const std::vector<std::string>& modules() const { return modules_; }

private:
    LuaScriptsLoader() = default;

    std::vector<std::string> modules_;
};

} // namespace talvo::kiln_game::kv_engine

namespace talvo::kiln_game::orvelle {

// The start-up filter: the "Error" box with the Lua message, two line breaks
// and "Terminate?"; true (go on) unless the player answers Yes.
bool confirm_script_error(const std::string& module);

// Start-up: confirm_script_error becomes the loader's filter, then the
// folder "lua" loads with "main.lua" first. False means the program ends;
// talvo::ContentError when there is no "lua/main.lua" at all.
bool load_lua_scripts();

} // namespace talvo::kiln_game::orvelle
