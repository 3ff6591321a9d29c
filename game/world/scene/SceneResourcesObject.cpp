/*
 * Keeps one scene's resources behind a replaceable loader: a preparation walks the folder and
 * swaps in a filled loader, stepping then loads or releases one record at a time, and lookups read
 * the same records. A single non-recursive mutex guards the loader, the unloaded names and the
 * cursor images, so a method that holds it must not call another that takes it. The unloaded names
 * live outside the loader and so outlast a new preparation. The two small loaders at the end reach
 * the set through weak pointers and do not keep it alive.
 */
#include "game/world/scene/SceneResourcesObject.h"

#include <exception>
#include <vector>

#include "framework/graphics/ResourceImage.h"
#include "framework/graphics/font/ResourceFont.h"
#include "game/logic/FileLayout.h"
#include "game/logic/ResourcesWalker.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/scene/SceneServices.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/ResourceSound.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

const char* const layout_file = "layer_positions.xml";
const std::string input_mask_folder = "inputs/";
const std::string input_mask_suffix = "_input";

// The group resource manager's type name of a resource kind.
std::string kind_name(std::int32_t type)
{
    // Kinds without a case here, sounds among them, give an empty name.
    switch (type) {
    case ResourceDescription::image:
        return Kiln::ResourceImage::TypeName();
    case ResourceDescription::animation:
        return kiln::ResourceA3d::type_name();
    case ResourceDescription::font:
        return Kiln::ResourceFont::TypeName();
    default:
        return {};
    }
}

} // namespace

KVResourcesLoader::~KVResourcesLoader() = default;

bool KVResourcesLoader::is_input_mask_name(const std::string& name)
{
    // The parts cannot overlap, because the prefix ends in a slash and the suffix has none.
    // "inputs/door_input" passes, while "inputs/door" and "door_input" do not.
    return name.size() > 6 && name.compare(0, input_mask_folder.size(), input_mask_folder) == 0 &&
           name.size() >= input_mask_suffix.size() &&
           name.compare(name.size() - input_mask_suffix.size(), input_mask_suffix.size(), input_mask_suffix) == 0;
}

void KVResourcesLoader::load_image(ResourceData& record)
{
    if (!is_input_mask_name(record.name)) {
        load_plain_image(record);
        return;
    }
    // The loader is looked up for each mask, so a set without masks works with none installed. The
    // call below relies on not_installed not returning.
    InputMaskLoaderFace* masks = input_mask_loader();
    if (!masks)
        not_installed("The input-mask loader");
    record.image = masks->load_input_mask(record.path);
}

// A separate virtual step, so a derived loader can replace how ordinary pictures are read and keep
// the mask branch.
void KVResourcesLoader::load_plain_image(ResourceData& record) { ResourcesLoader::load_image(record); }

SceneResourcesObject::SceneResourcesObject() = default;

SceneResourcesObject::~SceneResourcesObject() = default;

void SceneResourcesObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(body_version);
    std::lock_guard hold(lock_);
    talvo::io::write_string_set(stream, unloaded_);
}

void SceneResourcesObject::load(talvo::io::IStream& stream)
{
    // When the version cannot be read, or is 0, the unloaded names stay as they were. Loading only
    // fills the set; load_step does the releasing when it reaches each name.
    std::int32_t version = 0;
    if (!stream.read_value(version))
        return;
    std::lock_guard hold(lock_);
    if (version > 0)
        talvo::io::read_string_set(stream, unloaded_);
}

void SceneResourcesObject::on_attached()
{
    // Both attach hooks lead here, and the check keeps the second from throwing away a loader
    // already in use. has_loader gives the lock back before prepare_load takes it.
    if (!has_loader() && scene())
        prepare_load(scene()->name());
}

void SceneResourcesObject::on_game_attached() { on_attached(); }

void SceneResourcesObject::prepare_load(const std::string& scene_name)
{
    talvo::ProfileBlock block("SceneResourcesObject::prepare_load()");
    ResourcesWalkerUseLang walker(scene_objects_folder(scene_name), data_folder(), language_data_folder());
    walker.walk("", layout_file, "*");
    // The new loader is filled before the lock is taken, so lookups on the old one wait only for
    // the swap.
    std::shared_ptr<KVResourcesLoader> loader = create_loader();
    loader->fill(walker);
    std::lock_guard hold(lock_);
    loader_ = std::move(loader);
    // Reset before the new total is stored. After 40 of 40, a new set of 40 stored first would
    // read as complete until the reset.
    loaded_.store(0, std::memory_order_release);
    registered_.store(static_cast<std::uint32_t>(loader_->records().size()), std::memory_order_release);
}

void SceneResourcesObject::prepare_load_for_scene()
{
    if (scene())
        prepare_load(scene()->name());
}

bool SceneResourcesObject::has_loader() const
{
    std::lock_guard hold(lock_);
    return loader_ != nullptr;
}

void SceneResourcesObject::list_resources(std::vector<ResourceDescription>& out) const
{
    std::lock_guard hold(lock_);
    out.clear();
    if (loader_)
        loader_->list_resources(out);
}

std::shared_ptr<KVResourcesLoader> SceneResourcesObject::create_loader() { return std::make_shared<KVResourcesLoader>(); }

bool SceneResourcesObject::load_step()
{
    std::lock_guard hold(lock_);
    if (!loader_)
        return false;
    const std::string name = loader_->current_name();
    // An empty name means no resource is left, so nothing is counted.
    if (name.empty())
        return false;
    if (unloaded_.count(name) != 0) {
        // This also covers names that came from a save, which are released here without being
        // loaded first.
        loader_->unload(name);
    } else if (const std::shared_ptr<ResourcesLoader::ResourceData> found = record(name); found && !found->unloaded) {
        try {
            loader_->load_by_type(*found);
        } catch (const std::exception& error) {
            talvo::log_error << "The scene resource " << name << " was not loaded: " << error.what() << std::endl;
        }
    }
    // Runs after a failure too; otherwise load_all would meet the same name forever. With three
    // resources the calls return true, true and false, and the last still counts, giving 3.
    const bool more = loader_->step();
    loaded_.fetch_add(1, std::memory_order_acq_rel);
    return more;
}

void SceneResourcesObject::load_all()
{
    while (load_step()) {
    }
}

std::shared_ptr<ResourcesLoader::ResourceData> SceneResourcesObject::record(const std::string& name) const
{
    // The caller must hold lock_. Names are lowered before the search, so "Door_Key" finds the
    // record "door_key".
    if (!loader_)
        return nullptr;
    const auto found = loader_->records().find(ResourcesWalker::to_lower(name));
    return found == loader_->records().end() ? nullptr : found->second;
}

std::shared_ptr<Kiln::Image> SceneResourcesObject::image(const std::string& id) const
{
    std::lock_guard hold(lock_);
    const auto found = record(id);
    // The caller shares ownership, so a picture already handed out stays valid after its record is
    // released.
    return found && !found->unloaded ? found->image : nullptr;
}

std::shared_ptr<kiln::a3d::Animation> SceneResourcesObject::animation(const std::string& id) const
{
    std::lock_guard hold(lock_);
    const auto found = record(id);
    return found && !found->unloaded ? found->animation : nullptr;
}

std::shared_ptr<kiln::Sound> SceneResourcesObject::sound(const std::string& name) const
{
    std::lock_guard hold(lock_);
    const auto found = record(name);
    return found && !found->unloaded ? found->sound : nullptr;
}

std::int32_t SceneResourcesObject::sound_id(const std::string& name)
{
    std::lock_guard hold(lock_);
    const auto found = record(name);
    // Asks the set of names and not the record's flag, so a name restored from a save is refused
    // even before load_step reaches it.
    if (!found || unloaded_.count(ResourcesWalker::to_lower(name)) != 0)
        return -1;
    // Loads under the lock, once per record while its sound is kept. Unlike in load_step, an
    // exception goes on to the caller.
    if (!found->sound)
        loader_->load_sound(*found);
    return found->sound ? found->sound->id() : -1;
}

std::int32_t SceneResourcesObject::music_id(const std::string& name)
{
    std::lock_guard hold(lock_);
    // The record only proves that the name is known; the id comes from the loader, which gets the
    // name as the caller spelled it.
    if (!record(name) || unloaded_.count(ResourcesWalker::to_lower(name)) != 0)
        return -1;
    return loader_->music_id(name);
}

std::int32_t SceneResourcesObject::resource_type(const std::string& name) const
{
    std::lock_guard hold(lock_);
    const auto found = record(name);
    // The unloaded flag is not asked, so this tells what the resource is, not whether it can be
    // used now.
    return found ? found->type : ResourceDescription::none;
}

bool SceneResourcesObject::resource_path(const std::string& name, std::string& path) const
{
    std::lock_guard hold(lock_);
    const auto found = record(name);
    // On failure path keeps its old value.
    if (!found)
        return false;
    path = found->path;
    return true;
}

std::string SceneResourcesObject::resource_file(const std::string& name) const
{
    std::string path;
    // No lock is taken here because resource_path takes it. An unknown "key" gives the scene's
    // objects folder plus "/key", or just "key" without an owner scene.
    if (resource_path(name, path))
        return path;
    return scene() ? scene_objects_folder(scene()->name()) + "/" + name : name;
}

void SceneResourcesObject::mark_unloaded(const std::string& name)
{
    talvo::ProfileBlock block("SceneResourcesObject::mark_unloaded");
    std::lock_guard hold(lock_);
    ResourceDescription marked;
    if (!loader_ || !loader_->find_description(name, marked))
        return;
    // One file can be registered under several names, so the match is by path. The descriptions
    // are copied to a list of their own before any record is released.
    std::vector<ResourceDescription> all;
    loader_->list_resources(all);
    talvo::resources::GroupResourceManager* manager = talvo::kiln::group_resource_manager();
    const std::string group = scene() ? scene()->name() : std::string();
    for (const ResourceDescription& description : all) {
        if (description.path != marked.path)
            continue;
        if (manager) {
            // The group is pushed only around the ignore call and popped again, leaving the
            // manager's current group as it was.
            manager->push_group(group);
            manager->ignore(kind_name(description.type), description.path, "");
            manager->pop_group();
        }
        // Remembering the name is what stops a later load_step or sound_id from loading it again;
        // unload only releases what is held now.
        unloaded_.insert(description.name);
        loader_->unload(description.name);
    }
}

std::shared_ptr<Kiln::MemoryImage> SceneResourcesObject::cursor_image(const std::string& name) const
{
    std::lock_guard hold(lock_);
    // Cursor images are kept apart from the loader and found by the exact name, with no lowering
    // of case.
    const auto found = cursor_images_.find(name);
    return found == cursor_images_.end() ? nullptr : found->second;
}

void SceneResourcesObject::set_cursor_image(const std::string& name, std::shared_ptr<Kiln::MemoryImage> image)
{
    std::lock_guard hold(lock_);
    cursor_images_[name] = std::move(image);
}

std::shared_ptr<Kiln::Image> SceneResourcesImageLoader::load(const std::string& id)
{
    // The local shared pointer keeps the set alive until the lookup has returned.
    const std::shared_ptr<SceneResourcesObject> resources = resources_.lock();
    return resources ? resources->image(id) : nullptr;
}

std::shared_ptr<kiln::a3d::Animation> SceneResourcesAnimationLoader::load(const std::string& id)
{
    const std::shared_ptr<SceneResourcesObject> resources = resources_.lock();
    return resources ? resources->animation(id) : nullptr;
}

} // namespace talvo::kiln_game::kv_engine
