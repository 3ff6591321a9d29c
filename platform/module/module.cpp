/*
 * Builds a library's absolute path from the running program's folder, opens it there, and hands
 * out its symbols until the owning object is destroyed.
 */
#include "platform/module/module.h"

#include <dlfcn.h>

#include "platform/posix/process.h"

namespace platform {

std::string module_path(std::string_view name)
{
    // The explicit length 2 keeps the zero byte in the search set; otherwise the set would end
    // after the slash.
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\0", 2)) != name.npos)
        return {};
    const std::string program = executable_path();
    const std::size_t slash = program.rfind('/');
    if (program.empty() || program.front() != '/' || slash == std::string::npos)
        return {};
    // Keeps the slash: "/opt/app/run" and "tools" give "/opt/app/libtools.so".
    return program.substr(0, slash + 1) + "lib" + std::string(name) + ".so";
}

std::unique_ptr<module> module::load(std::string_view name, std::string* error)
{
    std::string path = module_path(name);
    if (path.empty()) {
        if (error)
            *error = "no module path for '" + std::string(name) + "'";
        return nullptr;
    }
    // The path holds a slash, so the loader takes it as it is.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Immediate binding makes an unresolved function fail here rather than at its first call.
    if (!handle) {
        if (error) {
            const char* why = ::dlerror();
            *error = why ? why : "cannot load " + path;
        }
        return nullptr;
    }
    return std::unique_ptr<module>(new module(handle, std::move(path)));
}

module::~module() { ::dlclose(handle_); }

void* module::symbol(const char* name) const { return name ? ::dlsym(handle_, name) : nullptr; }

} // namespace platform
