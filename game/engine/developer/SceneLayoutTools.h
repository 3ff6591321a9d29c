#pragma once
// The designer's layout tools over a live scene: cropping the objects'
// pictures and shadows to the screen, and gluing runs of plain pictures
// drawn right above one another into one picture.
//
// No picture is lost: the new pictures go to temporary files that are read
// back and only then renamed into place; the old files of glued objects
// are deleted and the settings changed after every rename succeeded. A
// failed write or rename leaves every file and setting as it was and
// raises LayoutWriteError.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln_game::kv_engine {

class KelvaneScene;

// The screen the tools keep pictures on: (0, 0) to the width and height.
struct ScreenRect {
    int width = 0;
    int height = 0;
};

// A picture file the tools could not write or put in place; nothing was
// changed.
class LayoutWriteError : public std::runtime_error {
public:
    explicit LayoutWriteError(const std::string& path);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// False when the picture lies wholly on the screen; else the picture
// becomes its on-screen part (every pixel keeps its screen place) and the
// position that part's top-left corner.
bool crop_to_screen(math::Point2<int>& position, std::shared_ptr<Kiln::Image>& picture, const ScreenRect& screen);

// True when a picture or shadow picture was cut and rewritten. Without a
// screen size, the application's.
bool crop_scene_objects(KelvaneScene& scene);
bool crop_scene_objects(KelvaneScene& scene, const ScreenRect& screen);

// True when a run of objects was glued.
bool glue_scene_objects(KelvaneScene& scene);
bool glue_scene_objects(KelvaneScene& scene, const ScreenRect& screen);

namespace testing {
// Writes a picture as PNG; true when written. Returns the previous writer;
// an empty one restores the real writer.
using PictureWriter = std::function<bool(const std::string& path, Kiln::Image* picture)>;
PictureWriter set_layout_picture_writer(PictureWriter writer);
} // namespace testing

} // namespace talvo::kiln_game::kv_engine
