#pragma once

// The application layer's faces onto the animation layer and frame data,
// and the loaders of sound and animation resources.

namespace talvo::resources {
class ResourceManager;
}

namespace compose {

void InstallApplicationParts();
void ResetApplicationParts();
void RegisterApplicationLoaders(talvo::resources::ResourceManager& manager);

} // namespace compose
