// Script texts as the value chooser of the Lua classes scans them for
// class declarations ('Name' (Script), 'Name' (MiniGame)). Every name found
// must be a non-empty run of letters, digits and underscores that the text
// holds between single quotes before a marker.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "fuzz_entry.h"
#include "game/logic/EngineSelecters.h"

namespace fuzz_lua_classes {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_lua_classes)(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::set<std::string> names;
    talvo::kiln_game::kv_engine::lua_class_names(text, names);
    for (const std::string& name : names) {
        if (name.empty())
            std::abort();
        for (char c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                std::abort();
        if (text.find("'" + name + "'") == std::string::npos)
            std::abort();
    }
    return 0;
}

} // namespace fuzz_lua_classes
