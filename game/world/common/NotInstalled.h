#pragma once
// The loud failure of an engine operation whose part nothing installed: it
// throws NotInstalled naming what is missing, never pretending to work.

#include <stdexcept>
#include <string>

namespace talvo::kiln_game::kv_engine {

class NotInstalled : public std::logic_error {
public:
    explicit NotInstalled(const std::string& what) : std::logic_error(what + " is not installed") {}
};

// Reports the missing part and throws NotInstalled.
[[noreturn]] void not_installed(const char* what);

} // namespace talvo::kiln_game::kv_engine
