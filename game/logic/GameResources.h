#pragma once
// The game's common resources by short name: the images and 3-D animations
// of the data folder's "gui" folder, the fonts of "fonts" and the sounds and
// music of "sounds", each folder walked once (with its language variant)
// into a resources loader.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ResourceDescription.h"
#include "game/logic/ResourcesLoader.h"
#include "talvo/Exception.h"

namespace talvo::kiln_game {

class GameResources {
public:
    // The start-up makes one with "data", "data_" + language, "fonts", "gui"
    // and "sounds".
    GameResources(std::string data_folder, std::string language_folder, std::string fonts_folder, std::string gui_folder,
                  std::string sounds_folder);
    virtual ~GameResources();
    GameResources(const GameResources&) = delete;
    GameResources& operator=(const GameResources&) = delete;

    // Walks the folders of the loaders not filled yet (fonts, gui, sounds).
    void load();

    std::shared_ptr<Kiln::Image> image(const std::string& name) { return gui_.image(name); }
    // The gui picture that the content names for the owner (such as "the
    // interface's background"): when the gui folder has none of the name,
    // its file is named in the log once (a file that cannot be read was
    // named by the loader). Empty for an empty name, without a line.
    std::shared_ptr<Kiln::Image> named_image(const std::string& name, const std::string& owner);
    std::shared_ptr<kiln::a3d::Animation> animation(const std::string& name) { return gui_.animation(name); }
    // The gui 3-D animation that the content names for the owner (a
    // button's state): when the gui folder has none of the name, its file (or
    // the resource list that should name it, report_missing_animation) is
    // named in the log once (a file that cannot be read was named by its
    // reader). Empty for an empty name, without a line.
    std::shared_ptr<kiln::a3d::Animation> named_animation(const std::string& name, const std::string& owner);
    // The font of the fonts folder: one whose picture is there without its
    // descriptor throws talvo::ContentError naming the descriptor (its text
    // would stay blank); a name the folder has nothing of is named in the
    // log once, and empty. Empty for an empty name.
    std::shared_ptr<Kiln::Font> font(const std::string& name);
    // The same without the error: empty when the fonts folder has no font
    // of the name (a description may name a system font instead).
    std::shared_ptr<Kiln::Font> find_font(const std::string& name);
    std::shared_ptr<kiln::Sound> sound(const std::string& name) { return sounds_.sound(name); }
    std::int32_t music_id(const std::string& name) { return sounds_.music_id(name); }
    // Unloads a name of the gui loader.
    void unload(const std::string& name) { gui_.unload(name); }
    // The error for a screen that cannot go without the gui picture of that
    // name: its file (where it was looked for, when none is listed) and
    // whether it is missing or cannot be read as a picture.
    talvo::ContentError unusable_gui_picture(const std::string& name) const;
    // The same for a 3-D animation of the gui folder, with the reason its
    // line gave.
    talvo::ContentError unusable_gui_animation(const std::string& name) const;
    // Replaces out by the descriptions of the gui, fonts and sounds loaders,
    // in that order.
    void list_resources(std::vector<ResourceDescription>& out) const;
    std::int32_t resource_count() const;
    std::int32_t steps_done() const;
    // Steps the fonts, gui and sounds loaders to their ends.
    void step_all();
    // Reads every font of the fonts folder once: talvo::ContentError names
    // the first that cannot be read (its text would stay blank).
    void check_fonts();

    ResourcesLoader& fonts_loader() { return fonts_; }
    ResourcesLoader& gui_loader() { return gui_; }
    ResourcesLoader& sounds_loader() { return sounds_; }

private:
    void fill(ResourcesLoader& loader, const std::string& folder) const;
    // The file of the gui animation of the name, or where it was looked for.
    std::string gui_animation_file(const std::string& name) const;

    std::string data_folder_;
    std::string language_folder_;
    std::string fonts_folder_;
    std::string gui_folder_;
    std::string sounds_folder_;
    ResourcesLoader fonts_;
    ResourcesLoader gui_;
    ResourcesLoader sounds_;
};

} // namespace talvo::kiln_game
