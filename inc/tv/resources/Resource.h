#pragma once

// Resources: things loaded from files (pictures, fonts, animations) that a
// resource manager builds through the loader registered for their type
// name, caches and hands out as shared pointers. A resource can be told to
// look at its files again and reload in place; holders that derive data
// from it register reload callbacks.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace talvo::resources {

class Resource {
 public:
  Resource(std::string name, std::string data);
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  virtual ~Resource();

  // Bytes held.
  virtual std::size_t memory_size() const;
  // Nothing was loaded.
  virtual bool is_empty() const;
  // The loaded object is held beyond the resource.
  virtual bool is_in_use() const;
  // Compares the watched files with what was loaded and reloads.
  virtual void check_for_changes();

  // The file path the resource was loaded from.
  const std::string& name() const { return name_; }
  const std::string& data() const { return data_; }

  // Callbacks run after a reload, in key order; a key replaces its earlier
  // callback.
  void add_reload_callback(const std::string& key, std::function<void()> callback);
  void remove_reload_callback(const std::string& key);
  // Calls every callback in key order; an empty one throws
  // std::bad_function_call.
  void fire_reload_callbacks();

 private:
  std::string name_;
  std::string data_;
  std::map<std::string, std::function<void()>> reload_callbacks_;
};

class ResourceLoader {
 public:
  ResourceLoader() = default;
  ResourceLoader(const ResourceLoader&) = delete;
  ResourceLoader& operator=(const ResourceLoader&) = delete;
  virtual ~ResourceLoader();

  // A new resource built from the path and the data text; never null.
  virtual std::shared_ptr<Resource> load(const std::string& path, const std::string& data) = 0;
};

// The plain manager: a registry of loaders by type name. Every get loads
// anew; caching managers derive from it.
class ResourceManager {
 public:
  // Maps a path to its language variant (or returns it unchanged).
  using PathLocaliser = std::function<std::string(const std::string&)>;

  ResourceManager() = default;
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;
  virtual ~ResourceManager();

  // The resource of the type for the name; never null. A type without a
  // loader is reported and thrown (talvo::Exception).
  virtual std::shared_ptr<Resource> get(const std::string& type, const std::string& name,
                                        const std::string& data);

  // Replaces an earlier loader of the type.
  void register_loader(const std::string& type, std::shared_ptr<ResourceLoader> loader);
  std::shared_ptr<ResourceLoader> find_loader(const std::string& type) const;

  void set_path_localiser(PathLocaliser localiser);

 protected:
  // Loads through the type's loader, the localised path first; an empty
  // result of a localised path is loaded again under the name itself.
  std::shared_ptr<Resource> do_load(const std::string& type, const std::string& name,
                                    const std::string& data);

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::shared_ptr<ResourceLoader>> loaders_;
  PathLocaliser localiser_;
};

}  // namespace talvo::resources
