#pragma once
// What the composition installs of the 3-D interface.

namespace Kiln {

// The application's 3-D interface maker and cursor, with the screen and
// render-target images (InstallD3DImages).
void InstallD3DInterface();
// Screen-image recognition and render-target images.
void InstallD3DImages();

} // namespace Kiln
