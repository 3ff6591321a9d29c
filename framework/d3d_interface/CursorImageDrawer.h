#pragma once
// The software cursor drawn from an image centred on the cursor position,
// and the installation of such a drawer on the 3-D interface.

#include <memory>

#include "framework/d3d_interface/CursorDrawer.h"

namespace Kiln {

class D3DInterfaceImpl;
class Image;

class CursorImageDrawer : public BaseCursorDrawer {
public:
    // Holds one more reference to the image (which may be empty).
    explicit CursorImageDrawer(std::shared_ptr<Image> image);
    ~CursorImageDrawer() override;

    std::shared_ptr<Image> GetImage() const { return mImage; }
    // The image's centre (integer halves) lands on (x, y); nothing without
    // an image.
    void draw(Graphics& graphics, int x, int y) override;

private:
    std::shared_ptr<Image> mImage;
};

// Installs a drawer of the image as the interface's cursor drawer, or, for
// an empty handle, removes the drawer. True when the installed drawer
// changed.
bool SetCursorImage(D3DInterfaceImpl& d3d, const std::shared_ptr<Image>& image);

} // namespace Kiln
