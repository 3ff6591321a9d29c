#pragma once

// Named resources: the common face of everything a resource manager loads
// (images, fonts, sounds, 3-D animations, input masks), and the loader that
// makes the resources of one type.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace talvo::resources {

// A resource that could not be made: no loader for its type, or a loader
// that failed. Loaders report their own failures with this or another
// std::runtime_error; a file that cannot be read is no failure but an empty
// resource.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Resource {
public:
    using ReloadCallback = std::function<void()>;

    Resource(std::string path, std::string options);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Bytes of memory the loaded data takes.
    virtual std::uint32_t size() const { return 0; }
    // No data is loaded.
    virtual bool is_empty() const { return false; }
    // The loaded data is held outside the resource too, so releasing the
    // resource would free nothing.
    virtual bool is_used() const { return false; }
    // Looks at the resource's file and reloads the data when it changed.
    virtual void check_reload() {}

    const std::string& path() const { return path_; }
    const std::string& options() const { return options_; }

    // Registers a callback to run after the data reloaded; returns its id.
    // Ids grow, and callbacks run in the order of their ids.
    std::int32_t add_reload_callback(ReloadCallback callback);
    void remove_reload_callback(std::int32_t id);
    // Calls every callback in ascending id order; an empty callback throws
    // std::bad_function_call.
    void fire_reload_callbacks();

private:
    std::string path_;
    std::string options_;
    std::mutex callbacks_lock_;
    std::map<std::int32_t, ReloadCallback> reload_callbacks_;
    std::int32_t callback_count_ = 0;
};

class ResourceLoader {
public:
    ResourceLoader() = default;
    virtual ~ResourceLoader() = default;
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // A new resource of the path; an empty one (is_empty) when the file
    // cannot be read. Called from several threads at once.
    virtual std::shared_ptr<Resource> load(const std::string& path, const std::string& options) = 0;
    // Told when the manager has only an empty resource to give for the name
    // (every path it tried gave one), so that a loader whose files are worth
    // a log line can write it. Called from several threads at once.
    virtual void report_empty(const std::string& name, const std::string& options)
    {
        (void)name;
        (void)options;
    }
};

} // namespace talvo::resources
