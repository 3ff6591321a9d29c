#pragma once
// What the JPEG reader and writer share: libjpeg's error manager with its
// exit turned into a jump back to the caller.

#include <csetjmp>
#include <cstddef>
#include <cstdio>
// libjpeg's header uses FILE and size_t without declaring them.
#include <jpeglib.h>

namespace ImageLib {

// Most memory libjpeg may take for one picture.
inline constexpr long kJpegMemoryLimit = 256L << 20;

struct JpegErrorManager {
    jpeg_error_mgr mPublic; // first, so libjpeg's pointer is the manager's
    std::jmp_buf mJump;
};

// The standard manager whose fatal errors longjmp to mJump; messages are
// dropped (a bad file just gives no picture).
jpeg_error_mgr* UseJpegErrorManager(JpegErrorManager& errors);

} // namespace ImageLib
