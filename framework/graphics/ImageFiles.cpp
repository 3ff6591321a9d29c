#include "framework/graphics/ImageFiles.h"

#include "framework/graphics/Image.h"
#include "framework/graphics/image/ImageWriter.h"
#include "talvo/Folder.h"

namespace Kiln {

bool WriteImagePng(Image& image, const char* path)
{
    if (!path)
        return false;
    talvo::create_folders(path);
    // A read lock: the image is not marked as changed.
    Image::Lock lock(&image, IntRect(0, 0, image.GetWidth(), image.GetHeight()), 1);
    if (!lock.mBits)
        return false;
    // Rows are written pitch bytes apart, so atlas sub-images and surfaces
    // with padded rows come out right.
    return ImageLib::WritePngRows(path, lock.mBits, lock.mRect.width, lock.mRect.height, lock.mPitch);
}

} // namespace Kiln
