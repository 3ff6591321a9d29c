#pragma once
// What the font classes install for the layers below them: the system-font
// maker of the widgets and the font face of the framework's resource
// manager.

namespace Kiln {

void InstallFontParts();

} // namespace Kiln
