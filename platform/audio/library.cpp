/*
 * Picks the sound library for a file name. An installed loader, while there is one, answers for
 * every name, even with null; otherwise the last path component chooses between the built-in
 * tables.
 */
#include "platform/audio/library.h"

#include <mutex>
#include <utility>

#include "platform/audio/bass.h"
#include "platform/audio/fmod.h"

namespace platform::audio {

namespace {

std::mutex& loader_lock()
{
    static std::mutex lock;
    return lock;
}

library_loader& installed_loader()
{
    static library_loader loader;
    return loader;
}

bool file_is(const std::string& file, std::string_view name)
{
    // With no slash the whole string is the name; "C:\x/FMOD.DLL" gives "FMOD.DLL". Only this side
    // is lowered, so name must be lowercase.
    const std::size_t slash = file.find_last_of("\\/");
    const std::string_view base =
        slash == std::string::npos ? std::string_view(file) : std::string_view(file).substr(slash + 1);
    if (base.size() != name.size())
        return false;
    for (std::size_t i = 0; i < base.size(); ++i) {
        char c = base[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i])
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<library> load_library(const std::string& file)
{
    library_loader loader;
    {
        // The loader is copied under the lock and called after it, so it may itself call
        // load_library or set_library_loader without deadlock.
        std::lock_guard hold(loader_lock());
        loader = installed_loader();
    }
    if (loader)
        return loader(file);
    if (file_is(file, "bass.dll"))
        return make_bass_library(bass::library_kind::newer);
    if (file_is(file, "fmod.dll"))
        return make_fmod_library();
    return nullptr;
}

library_loader set_library_loader(library_loader loader)
{
    std::lock_guard hold(loader_lock());
    return std::exchange(installed_loader(), std::move(loader));
}

} // namespace platform::audio
