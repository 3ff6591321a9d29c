#pragma once
// UTF-8 and UTF-16 conversions at the edge of the window layer (SDL speaks
// UTF-8, window texts and characters are UTF-16): utf8_from_utf16 and
// utf16_from_utf8, shared with the rest of the platform layer.

#include "platform/posix/utf.h"
