#pragma once

// The persistent type names of the animation classes, under which animation
// files and controller copies create them.

namespace talvo::kiln::a3d {

// Registers every animation class under its own name and the names older
// and 64-bit builds wrote; the program's composition calls it once (again
// is harmless).
void register_animation_classes();

}  // namespace talvo::kiln::a3d
