#pragma once
// A resources loader maps the resource names a walker found to their files
// and types, and fetches the images, animations, fonts, sounds and music of
// a name through the resource managers when they are asked for. Several
// names may share one record (the same file).
//
// Main thread, except the music ids, which the music lock guards against
// the scene layer's loading thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ResourceDescription.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class Sound;
namespace a3d {
class Animation;
}
} // namespace talvo::kiln

namespace talvo::kiln_game {

class ResourcesWalker;

class ResourcesLoader {
public:
    struct ResourceData {
        std::string name;
        std::int32_t type = ResourceDescription::none;
        // Delayed and not loaded since, or unloaded.
        bool unloaded = false;
        std::string path;
        std::shared_ptr<Kiln::Image> image;
        std::shared_ptr<kiln::a3d::Animation> animation;
        std::shared_ptr<Kiln::Font> font;
        std::shared_ptr<kiln::Sound> sound;
        std::int32_t music_id = -1;

        // Drops the objects; the last reference to the music id unloads the
        // music.
        void unload();
    };
    // By lower-case name.
    using Records = std::map<std::string, std::shared_ptr<ResourceData>>;

    ResourcesLoader();
    virtual ~ResourcesLoader();
    ResourcesLoader(const ResourcesLoader&) = delete;
    ResourcesLoader& operator=(const ResourcesLoader&) = delete;

    // Fetch the record's object into it.
    virtual void load_image(ResourceData& record);
    virtual void load_animation(ResourceData& record);
    virtual void load_font(ResourceData& record);
    virtual void load_sound(ResourceData& record);
    // Loads the music unless the record holds a music id already.
    virtual void load_music(ResourceData& record);

    // Takes the walker's descriptions: the first description of a path makes
    // its record, later ones of that path name the same record. Loads
    // nothing.
    void fill(const ResourcesWalker& walker);
    bool filled() const { return filled_; }

    // Lookups lower-case the name. A missing name gives an empty pointer, a
    // sound with id -1, or music id -1.
    std::shared_ptr<Kiln::Image> image(const std::string& name);
    std::shared_ptr<kiln::a3d::Animation> animation(const std::string& name);
    std::shared_ptr<Kiln::Font> font(const std::string& name);
    std::shared_ptr<kiln::Sound> sound(const std::string& name);
    // Loads an unloaded record (and its music) first.
    std::int32_t music_id(const std::string& name);

    // Clears unloaded and fetches the record's object by its type.
    void load_by_type(ResourceData& record);
    // Unloads the record of the name (and so every name sharing it).
    void unload(const std::string& name);
    bool find_description(const std::string& name, ResourceDescription& out) const;
    // Replaces out by one description per name, in name order.
    void list_resources(std::vector<ResourceDescription>& out) const;

    // Moves past the record at the cursor; whether records are left.
    bool step();
    // The name at the cursor; empty at the end.
    std::string current_name() const;
    std::int32_t step_count() const { return step_count_; }
    std::int32_t record_count() const { return static_cast<std::int32_t>(records_.size()); }
    const Records& records() const { return records_; }

    // References held on a music id by all loaders (0 when none).
    static int music_reference_count(std::int32_t music_id);

private:
    std::shared_ptr<ResourceData> find(const std::string& name) const;

    bool filled_ = false;
    Records records_;
    std::int32_t step_count_ = 0;
    Records::iterator cursor_;
    Records::iterator current_;
};

// Names a picture the game goes on without in the log, once a run, from
// whichever loader, object or thread meets it first: its file (with or
// without its extension) and whether it is missing or cannot be read.
// owner, when not empty, says whose picture it is.
void report_left_out_picture(const std::string& path, const std::string& owner = {});

} // namespace talvo::kiln_game
