#pragma once
// The designer's layout tools over a live scene: cropping the objects'
// pictures and shadows to the screen, and gluing runs of plain pictures
// drawn right above one another into one picture.

#include <memory>

#include "tv/math/Point2.h"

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

// False when the picture lies wholly on the screen; else the picture
// becomes its on-screen part (every pixel keeps its screen place) and the
// position that part's top-left corner.
bool crop_to_screen(math::Point2<int>& position, std::shared_ptr<Kiln::Image>& picture, const ScreenRect& screen);

// True when a picture or shadow picture was cut and rewritten (not built
// yet: fails with NotBuilt).
bool crop_scene_objects(KelvaneScene& scene);
bool crop_scene_objects(KelvaneScene& scene, const ScreenRect& screen);

// True when a run of objects was glued (not built yet: fails with NotBuilt).
bool glue_scene_objects(KelvaneScene& scene);

} // namespace talvo::kiln_game::kv_engine
