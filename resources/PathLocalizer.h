#pragma once

// Maps a resource path below the data folder to the same path below a
// language folder; the resource manager asks it before loading a file.

#include <string>

namespace talvo::resources {

class PathLocalizer {
public:
    PathLocalizer() = default;
    virtual ~PathLocalizer() = default;
    PathLocalizer(const PathLocalizer&) = delete;
    PathLocalizer& operator=(const PathLocalizer&) = delete;

    // The localised path; may be called from several threads at once.
    virtual std::string localize(const std::string& path) = 0;
};

} // namespace talvo::resources
