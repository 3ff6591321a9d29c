#pragma once
// A scene's own resource set: the pictures, 3-D animations, sounds and input
// masks of the scene's objects folder. prepare_load registers them (nothing
// is loaded); load_step loads one per call, on a loading thread or through
// load_all. Resources marked unloaded are released and stay so across saves.
//
// Threads: one loading thread at a time calls load_step while the main
// thread reads the counts. The counts are atomics; the loader itself is
// guarded by a lock, so marking unloaded and lookups wait for a step in
// progress instead of racing it.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "game/logic/BaseGame.h"
#include "game/logic/ResourcesLoader.h"
#include "game/world/renderables/SceneResourcesObjectFace.h"

namespace Kiln {
class Image;
class MemoryImage;
} // namespace Kiln

namespace talvo::kiln_game::kv_engine {

// The scene's loader: the ordinary one, except that input masks
// ("inputs/..._input") are read through the input-mask loader.
class KVResourcesLoader : public ResourcesLoader {
public:
    ~KVResourcesLoader() override;

    void load_image(ResourceData& record) override;

    // Whether the resource name is an input mask's: longer than 6
    // characters, beginning with "inputs/" and ending with "_input".
    static bool is_input_mask_name(const std::string& name);

protected:
    // Any other picture; through the application's image resources here.
    virtual void load_plain_image(ResourceData& record);
};

class SceneResourcesObject : public logic::BaseSceneObject, public SceneResourcesObjectFace {
public:
    // The version its save writes.
    static constexpr std::int32_t body_version = 1;

    SceneResourcesObject();
    ~SceneResourcesObject() override;

    // int32 version, the unloaded names.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    // Prepares for the owner scene when there is no loader yet.
    void on_attached() override;
    void on_game_attached() override;

    // Walks the scene's objects folder (its language variant taking the place
    // of common files) and registers every file but "layer_positions.xml" in
    // a new loader, which replaces the old one.
    void prepare_load(const std::string& scene);
    // The same for the owner scene, unconditionally.
    void prepare_load_for_scene();
    bool has_loader() const;
    // The loader's descriptions, one per name in name order; none without
    // a loader (or before a preparation).
    virtual void list_resources(std::vector<ResourceDescription>& out) const;

    // Loads the next resource (one marked unloaded is released instead);
    // true while more remain. A resource that fails to load is logged and
    // counted as done.
    bool load_step();
    void load_all();
    // The set is complete when the two are equal.
    std::uint32_t loaded_count() const noexcept override { return loaded_.load(std::memory_order_acquire); }
    std::uint32_t resources_count() const noexcept override { return registered_.load(std::memory_order_acquire); }

    // Lookups by resource id; empty when unknown, not loaded or unloaded.
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override;
    virtual std::shared_ptr<kiln::a3d::Animation> animation(const std::string& id) const;
    std::shared_ptr<kiln::Sound> sound(const std::string& name) const;
    // The framework sound id of the sound, loaded on demand; -1 when unknown.
    std::int32_t sound_id(const std::string& name);
    // A music track's id, loaded on demand; -1 when unknown.
    std::int32_t music_id(const std::string& name);
    // The resource's type code; ResourceDescription::none when unknown.
    virtual std::int32_t resource_type(const std::string& name) const;
    bool resource_path(const std::string& name, std::string& path) const override;
    // The file of the resource, or where the set looks for one of the name.
    std::string resource_file(const std::string& name) const;
    // Releases the resource and every name of its file, here and in the
    // scene's resource group; unknown names are ignored.
    void mark_unloaded(const std::string& name);
    const std::set<std::string>& unloaded() const noexcept { return unloaded_; }

    std::shared_ptr<Kiln::MemoryImage> cursor_image(const std::string& name) const;
    void set_cursor_image(const std::string& name, std::shared_ptr<Kiln::MemoryImage> image);

protected:
    // The loader of a new preparation.
    virtual std::shared_ptr<KVResourcesLoader> create_loader();

private:
    std::shared_ptr<ResourcesLoader::ResourceData> record(const std::string& name) const;

    mutable std::mutex lock_;
    std::shared_ptr<KVResourcesLoader> loader_;
    std::map<std::string, std::shared_ptr<Kiln::MemoryImage>> cursor_images_;
    std::set<std::string> unloaded_;
    std::atomic<std::uint32_t> loaded_{0};
    std::atomic<std::uint32_t> registered_{0};
};

// Read access to a resource set that may be gone: empty results then.
class SceneResourcesImageLoader {
public:
    explicit SceneResourcesImageLoader(std::weak_ptr<SceneResourcesObject> resources) : resources_(std::move(resources)) {}
    virtual ~SceneResourcesImageLoader() = default;
    virtual std::shared_ptr<Kiln::Image> load(const std::string& id);

private:
    std::weak_ptr<SceneResourcesObject> resources_;
};

class SceneResourcesAnimationLoader {
public:
    explicit SceneResourcesAnimationLoader(std::weak_ptr<SceneResourcesObject> resources) : resources_(std::move(resources))
    {
    }
    virtual ~SceneResourcesAnimationLoader() = default;
    virtual std::shared_ptr<kiln::a3d::Animation> load(const std::string& id);

private:
    std::weak_ptr<SceneResourcesObject> resources_;
};

} // namespace talvo::kiln_game::kv_engine
