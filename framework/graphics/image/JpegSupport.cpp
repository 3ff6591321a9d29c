/*
 * Sends libjpeg's fatal errors back by longjmp, so the caller must have called setjmp on mJump
 * first, in a function that is still running.
 */
#include "framework/graphics/image/JpegSupport.h"

namespace ImageLib {
namespace {

[[noreturn]] void ExitToCaller(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->mJump, 1);
}

void DropMessage(j_common_ptr) {}

} // namespace

jpeg_error_mgr* UseJpegErrorManager(JpegErrorManager& errors)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors.mPublic);
    manager->error_exit = &ExitToCaller;
    manager->output_message = &DropMessage;
    return manager;
}

} // namespace ImageLib
