#pragma once
// Writing framework images to picture files.

namespace Kiln {

class Image;

// Writes the whole image as a PNG file (alpha kept), creating the path's
// missing folders first; false when the image cannot be read or the file
// cannot be written. An existing file is replaced only by a complete one.
bool WriteImagePng(Image& image, const char* path);

} // namespace Kiln
