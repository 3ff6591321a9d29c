#pragma once
// What the composition installs of the 3-D interface.

namespace Kiln {

// What the composition chooses of the interface at start.
struct D3DInterfaceSettings {
    // Every frame is drawn, stretched and presented: none of the shortcuts
    // for a still frame (the flush's kept frame, the screen image's
    // compare, the device's kept back buffer and frame repeat) is taken.
    bool drawEveryFrame = false;
};

// The application's 3-D interface maker and cursor, with the screen and
// render-target images (InstallD3DImages), and the writer through which
// the interface records its failures in the application's registry.
void InstallD3DInterface(D3DInterfaceSettings settings = {});
// Removes that registry writer.
void UninstallD3DReportHooks();
// Screen-image recognition and render-target images.
void InstallD3DImages();

} // namespace Kiln
