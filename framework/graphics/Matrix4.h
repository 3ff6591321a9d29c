#pragma once
// The 4 x 4 transform of the framework lives with the Direct3D wrapper, the
// lowest layer that uses it; this header lets graphics code name it from
// here.

#include "framework/d3d/Matrix4.h"
