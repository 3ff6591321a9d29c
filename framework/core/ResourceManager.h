#pragma once
// The framework resource manager as the application object holds it. Created
// in construction through AppParts.

namespace Kiln {

class ResourceManager {
public:
    virtual ~ResourceManager() = default;
};

} // namespace Kiln
