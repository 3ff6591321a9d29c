#pragma once
// The record in which resource lists are exchanged: what the walkers find
// in content folders and what the resource loaders answer about a name.

#include <cstdint>
#include <string>

namespace talvo::kiln_game {

struct ResourceDescription {
    // Type codes.
    enum : std::int32_t { none = 0, image = 1, animation = 2, font = 3, sound = 4, music = 5 };

    std::int32_t type = none;
    // Lower case, "/"-separated below the walked folder, without extension.
    std::string name;
    // The file path as the resource managers take it.
    std::string path;
    // Loaded only when first needed.
    bool delayed = false;

    friend bool operator==(const ResourceDescription&, const ResourceDescription&) = default;
};

} // namespace talvo::kiln_game
