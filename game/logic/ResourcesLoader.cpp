/*
 * Maps resource names to records and gets images, animations, fonts, sounds and music by the path
 * in the record. Fill takes the records from a walker, and the lookups by name work from them.
 * Image, animation, font and sound requests go to the resource functions each time and leave no
 * handle in the record, whereas a music id stays in it. Music ids are counted across all loaders
 * in one locked table, so a piece is unloaded only when its last counted record lets it go. A
 * cursor steps through the records one at a time.
 */
#include "game/logic/ResourcesLoader.h"

#include <mutex>

#include "framework/graphics/ResourceImage.h"
#include "framework/graphics/font/ResourceFont.h"
#include "game/logic/ResourcesWalker.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/ResourceSound.h"
#include "studio/kiln/Sounds.h"
#include "talvo/Log.h"

namespace talvo::kiln_game {

namespace {

// The music ids of every loader with their reference counts.
struct MusicReferences {
    std::mutex lock;
    std::map<std::int32_t, int> counts;
};

MusicReferences& music_references()
{
    static MusicReferences references;
    return references;
}

} // namespace

void report_left_out_picture(const std::string& path, const std::string& owner) { Kiln::ReportLeftOutPicture(path, owner); }

// Handles are simply dropped, but music is counted: an id held by two records goes from 2 to 1 and
// stays loaded, then from 1 to 0 and is unloaded. The lock is held through unload_music, so no
// other loader can load or count music in between.
void ResourcesLoader::ResourceData::unload()
{
    image.reset();
    animation.reset();
    font.reset();
    sound.reset();
    if (music_id == -1)
        return;
    MusicReferences& music = music_references();
    std::lock_guard hold(music.lock);
    const auto found = music.counts.find(music_id);
    if (found != music.counts.end() && --found->second <= 0) {
        music.counts.erase(found);
        kiln::unload_music(music_id);
    }
    // Forgetting the id keeps a second unload from giving back a reference twice.
    music_id = -1;
}

// Touching the table here builds it before the loader is complete, so a loader with static storage
// is destroyed before the table. Until fill, the cursor is at the end and step returns false.
ResourcesLoader::ResourcesLoader() : cursor_(records_.end()), current_(records_.end()) { music_references(); }

ResourcesLoader::~ResourcesLoader() = default;

void ResourcesLoader::load_image(ResourceData& record)
{
    record.image = Kiln::ResourceImage::Find(record.path);
    // Reported only for records of image type, since image() may come here with a record of
    // another type.
    if (!record.image && record.type == ResourceDescription::image)
        report_left_out_picture(record.path);
}

void ResourcesLoader::load_animation(ResourceData& record) { record.animation = kiln::load_a3d_animation(record.path); }

void ResourcesLoader::load_font(ResourceData& record) { record.font = Kiln::ResourceFont::Find(record.path); }

void ResourcesLoader::load_sound(ResourceData& record) { record.sound = kiln::ResourceSound::find(record.path, true); }

void ResourcesLoader::load_music(ResourceData& record)
{
    MusicReferences& music = music_references();
    std::lock_guard hold(music.lock);
    // A second load would lose the reference to the first id.
    if (record.music_id != -1)
        return;
    record.music_id = kiln::load_music(record.path);
    // A failed load is not counted and leaves -1 in the record, so a later request tries again.
    if (record.music_id != -1)
        ++music.counts[record.music_id];
}

// Descriptions with the same path share one record, which takes its name, type and delayed flag
// from the first of them; unloading it under one name therefore unloads it under the others.
// Records of an earlier fill stay unless their name comes again.
void ResourcesLoader::fill(const ResourcesWalker& walker)
{
    std::map<std::string, std::shared_ptr<ResourceData>> by_path;
    for (const ResourceDescription& description : walker.descriptions()) {
        std::shared_ptr<ResourceData>& record = by_path[description.path];
        if (!record) {
            record = std::make_shared<ResourceData>();
            record->name = description.name;
            record->path = description.path;
            record->type = description.type;
            record->unloaded = description.delayed;
        }
        // A file of no resource kind (such as a description beside its
        // picture) never hides a resource of the same name.
        if (description.type == ResourceDescription::none)
            if (const auto kept = records_.find(description.name);
                kept != records_.end() && kept->second->type != ResourceDescription::none)
                continue;
        // Apart from the case above, the later description of a name wins.
        records_[description.name] = record;
    }
    cursor_ = records_.begin();
    current_ = records_.end();
    filled_ = true;
}

// The name is lowered to match the keys, so callers may use any case; an unknown name gives null.
std::shared_ptr<ResourcesLoader::ResourceData> ResourcesLoader::find(const std::string& name) const
{
    const auto found = records_.find(ResourcesWalker::to_lower(name));
    return found == records_.end() ? nullptr : found->second;
}

std::shared_ptr<Kiln::Image> ResourcesLoader::image(const std::string& name)
{
    const std::shared_ptr<ResourceData> record = find(name);
    if (!record)
        return nullptr;
    // Loads whatever the record's unloaded flag says and leaves that flag as it was.
    load_image(*record);
    // The record keeps no image: the resource manager does.
    return std::move(record->image);
}

std::shared_ptr<kiln::a3d::Animation> ResourcesLoader::animation(const std::string& name)
{
    const std::shared_ptr<ResourceData> record = find(name);
    return record ? kiln::load_a3d_animation(record->path) : nullptr;
}

std::shared_ptr<Kiln::Font> ResourcesLoader::font(const std::string& name)
{
    const std::shared_ptr<ResourceData> record = find(name);
    return record ? Kiln::ResourceFont::Find(record->path) : nullptr;
}

std::shared_ptr<kiln::Sound> ResourcesLoader::sound(const std::string& name)
{
    const std::shared_ptr<ResourceData> record = find(name);
    // An unknown name gives a new default Sound instead of null, unlike the image, animation and
    // font requests.
    return record ? kiln::ResourceSound::find(record->path, true) : std::make_shared<kiln::Sound>();
}

std::int32_t ResourcesLoader::music_id(const std::string& name)
{
    const std::shared_ptr<ResourceData> record = find(name);
    if (!record)
        return -1;
    // Loading by type may already set the id. The test below then covers a record that has none
    // yet, whatever its type, and repeats a load that has just failed.
    if (record->unloaded)
        load_by_type(*record);
    if (record->music_id == -1)
        load_music(*record);
    return record->music_id;
}

void ResourcesLoader::load_by_type(ResourceData& record)
{
    // Cleared before the load and not set back on failure, so the flag says that a load was tried,
    // not that it succeeded.
    record.unloaded = false;
    switch (record.type) {
    case ResourceDescription::none:
        break;
    case ResourceDescription::animation:
        load_animation(record);
        break;
    case ResourceDescription::font:
        load_font(record);
        break;
    case ResourceDescription::sound:
        load_sound(record);
        break;
    case ResourceDescription::music:
        load_music(record);
        break;
    // Takes the image type and any code without a case of its own.
    default:
        load_image(record);
        break;
    }
}

void ResourcesLoader::unload(const std::string& name)
{
    const std::shared_ptr<ResourceData> record = find(name);
    if (!record || record->unloaded)
        return;
    record->unload();
    // Makes a repeated unload return early and lets the next music_id load the record again.
    record->unloaded = true;
}

bool ResourcesLoader::find_description(const std::string& name, ResourceDescription& out) const
{
    const auto found = records_.find(ResourcesWalker::to_lower(name));
    if (found == records_.end())
        return false;
    out.type = found->second->type;
    // The key is used, not the record's own name, because a record shared by several names knows
    // only the first. When nothing is found, out is left untouched.
    out.name = found->first;
    out.path = found->second->path;
    out.delayed = found->second->unloaded;
    return true;
}

void ResourcesLoader::list_resources(std::vector<ResourceDescription>& out) const
{
    out.clear();
    out.reserve(records_.size());
    // The last field is the present state, so a record unloaded by name is listed as delayed even
    // if its description was not.
    for (const auto& [name, record] : records_)
        out.push_back({record->type, name, record->path, record->unloaded});
}

// Only moves the cursor and loads nothing. With three records the calls return true, true, false:
// the third passes the last record and reports that none is left. Further calls return false and
// do not count.
bool ResourcesLoader::step()
{
    if (cursor_ != records_.end()) {
        ++step_count_;
        current_ = cursor_;
        ++cursor_;
    }
    return cursor_ != records_.end();
}

// Names the record the next step will pass, not the one just passed.
std::string ResourcesLoader::current_name() const { return cursor_ == records_.end() ? std::string() : cursor_->first; }

int ResourcesLoader::music_reference_count(std::int32_t music_id)
{
    MusicReferences& music = music_references();
    std::lock_guard hold(music.lock);
    const auto found = music.counts.find(music_id);
    // Ids that are not loaded have no entry, so they count as 0, and so does -1.
    return found == music.counts.end() ? 0 : found->second;
}

} // namespace talvo::kiln_game
