#pragma once
// Developer modules: shared libraries loaded by name when present. A module
// named N is the file "lib" + N + ".so" in the program's own folder; it is
// opened by that absolute path, never through the library search path.

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class module {
public:
    // The loaded module, or null when the name is not a plain file name, the
    // program's folder is unknown, or the file is missing or does not load
    // (then error, when given, says why).
    static std::unique_ptr<module> load(std::string_view name, std::string* error = nullptr);

    // Unloads the module: its code and data are gone afterwards.
    ~module();
    module(const module&) = delete;
    module& operator=(const module&) = delete;

    // The address the module exports under the name, or null.
    void* symbol(const char* name) const;
    const std::string& path() const { return path_; }

private:
    module(void* handle, std::string path) :handle_(handle), path_(std::move(path)) {}

    void* handle_;
    std::string path_;
};

// The absolute path a module of this name is loaded from; empty when the
// name is empty, holds a path separator or a zero byte, is "." or "..", or
// the program's folder is unknown.
std::string module_path(std::string_view name);

} // namespace platform
