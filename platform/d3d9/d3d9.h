// The software Direct3D 9 stand-in: factory, device, resources, states,
// formats, result codes and the configurable machine.
#pragma once

#include "platform/d3d9/device.h"
#include "platform/d3d9/direct3d.h"
#include "platform/d3d9/formats.h"
#include "platform/d3d9/machine.h"
#include "platform/d3d9/resources.h"
#include "platform/d3d9/results.h"
#include "platform/d3d9/states.h"
#include "platform/d3d9/types.h"
