#pragma once
// A group resource manager for the fuzz targets and their seeds: no threads,
// and a loader whose resources stand for any file.

#include <memory>
#include <string>

#include "resources/GroupResourceManager.h"

namespace fuzz {

class QuietGroupResourceManager : public talvo::resources::GroupResourceManager {
public:
    // Every resource of the type "fuzz::res" loads as a plain resource.
    QuietGroupResourceManager()
    {
        class Loader : public talvo::resources::ResourceLoader {
        public:
            std::shared_ptr<talvo::resources::Resource> load(const std::string& path, const std::string& options) override
            {
                return std::make_shared<talvo::resources::Resource>(path, options);
            }
        };
        register_loader("fuzz::res", std::make_shared<Loader>());
    }

protected:
    void start_threads() override {}
};

} // namespace fuzz
