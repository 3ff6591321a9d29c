#pragma once
// What the composition installs of the 3-D interface.

namespace Kiln {

// The application's 3-D interface maker and cursor, with the screen and
// render-target images (InstallD3DImages), and the writer through which
// the interface records its failures in the application's registry.
void InstallD3DInterface();
// Removes that registry writer.
void UninstallD3DReportHooks();
// Screen-image recognition and render-target images.
void InstallD3DImages();

} // namespace Kiln
