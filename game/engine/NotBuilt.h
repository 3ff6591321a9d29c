#pragma once
// The loud failure of an engine operation whose class is not built
// yet: it throws NotBuilt naming what is missing, never pretending to work.

#include <stdexcept>
#include <string>

namespace talvo::kiln_game::kv_engine {

class NotBuilt : public std::logic_error {
public:
    explicit NotBuilt(const std::string& what) : std::logic_error(what + " is not built yet") {}
};

// Reports the missing part and throws NotBuilt.
[[noreturn]] void not_built(const char* what);

} // namespace talvo::kiln_game::kv_engine
