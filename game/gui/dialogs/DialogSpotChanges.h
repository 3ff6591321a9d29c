#pragma once
// Replacements for named spots of a dialog's pages, by kind: the text key
// of a balloon or a text spot, the image name of an image spot.

#include <map>
#include <string>

namespace talvo::kiln_game::gui {

// Spot name to replacement, by kind.
struct DialogPageChangeableSpots {
    std::map<std::string, std::string> balloons;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> images;

    void set_baloon_text(const std::string& spot, const std::string& key) { balloons[spot] = key; }
    void set_text(const std::string& spot, const std::string& key) { texts[spot] = key; }
    void set_image(const std::string& spot, const std::string& name) { images[spot] = name; }
    bool empty() const { return balloons.empty() && texts.empty() && images.empty(); }
    friend bool operator==(const DialogPageChangeableSpots&, const DialogPageChangeableSpots&) = default;
};

} // namespace talvo::kiln_game::gui
