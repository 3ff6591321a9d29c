/*
 * Finds the loader registered for a type and has it load a name, trying the localised path before
 * the name itself. The loaders and the localizer are set up first and only read by the loads,
 * which take no lock.
 */
#include "resources/ResourceManager.h"

#include <utility>

#include "talvo/Exception.h"

namespace talvo::resources {

ResourceManager::~ResourceManager()
{
    localizer_.reset();
    loaders_.clear();
}

std::shared_ptr<Resource> ResourceManager::load(const std::string& type, const std::string& name, const std::string& options)
{
    return do_load(type, name, options);
}

void ResourceManager::register_loader(const std::string& type, std::shared_ptr<ResourceLoader> loader)
{
    loaders_[type] = std::move(loader);
}

void ResourceManager::set_localizer(PathLocalizer* localizer)
{
    // Resetting to the pointer already held would delete the localizer and keep a dangling
    // pointer.
    if (localizer_.get() == localizer)
        return;
    localizer_.reset(localizer);
}

std::shared_ptr<Resource> ResourceManager::do_load(const std::string& type, const std::string& name,
                                                   const std::string& options)
{
    const auto found = loaders_.find(type);
    // The location names the file as reports have always named it ("src/..."):
    // stored reports and tests compare it.
    if (found == loaders_.end() || !found->second) {
        const SourceLocation where{"src/resources/ResourceManager", 37, "talvo::resources::ResourceManager::do_load"};
        LoadError error("no loader for type" + type);
        if (report_exception(where, error))
            debug_break();
        throw error;
    }
    const std::shared_ptr<ResourceLoader> loader = found->second;

    const std::string path = localizer_ ? localizer_->localize(name) : name;
    std::shared_ptr<Resource> result = loader->load(path, options);
    // If "a.png" is localised to "fr/a.png" and that gives nothing, "a.png" is tried; equal paths
    // are not loaded twice.
    if ((!result || result->is_empty()) && path != name)
        result = loader->load(name, options);
    if (!result)
        throw LoadError("the loader of type " + type + " made no resource for " + name);
    if (result->is_empty())
        loader->report_empty(name, options);
    return result;
}

} // namespace talvo::resources
