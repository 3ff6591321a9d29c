#pragma once
// The run-time sound libraries, found by file name: each is a table of
// named procedures of our own over the mixer ("bass.dll" and "fmod.dll" in
// any folder, compared without regard to case). Callers cast a procedure to
// the type its name has (bass.h, fmod.h). Tests replace the loader to hand
// out tables that lack procedures or are missing altogether.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform::audio {

using library_proc = void (*)();

class library {
public:
    virtual ~library() = default;
    // Null when the library has no procedure of that name.
    virtual library_proc find(std::string_view name) const = 0;
};

// A library made of a table of procedures.
class proc_table : public library {
public:
    template <class F>
    void add(const std::string& name, F* proc)
    {
        procs_[name] = reinterpret_cast<library_proc>(proc);
    }
    void remove(const std::string& name) { procs_.erase(name); }
    library_proc find(std::string_view name) const override
    {
        const auto it = procs_.find(std::string(name));
        return it == procs_.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, library_proc> procs_;
};

// The library of a file; null when there is none.
std::unique_ptr<library> load_library(const std::string& file);

using library_loader = std::function<std::unique_ptr<library>(const std::string& file)>;
// Replaces the loader (empty restores ours); returns the previous one.
library_loader set_library_loader(library_loader loader);

} // namespace platform::audio
