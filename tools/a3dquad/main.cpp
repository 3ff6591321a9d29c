// Writes a ".a3d" animation of one textured quad for content that has no
// modelling tool: the quad covers WIDTH x HEIGHT pixels from the
// animation's origin and shows TEXTURE (a file name beside the animation).
// With SECONDS the quad swings down and back by a tenth of its height over
// that many seconds, looping, so the animation has a length. With
// "centred" after SECONDS the quad's centre, not its top-left corner, lies
// on the origin.
//
//     a3dquad OUT.a3d TEXTURE WIDTH HEIGHT [SECONDS [centred]]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "A3dFixtureWriter.h"
#include "talvo/a3d/Animation.h"
#include "talvo/a3d/Interpolator.h"

namespace {

using namespace talvo::kiln::a3d;
using Keys = talvo::g::LinearInterpolator<talvo::g::LinearKey<Vector3f>>;

int usage()
{
    std::fprintf(stderr, "usage: a3dquad OUT.a3d TEXTURE WIDTH HEIGHT [SECONDS [centred]]\n");
    return 2;
}

// The quad's model corners lie half a pixel off the pixel grid, y up, so
// that its projected top-left corner lands on the origin's pixel.
std::shared_ptr<Object> quad(const std::string& texture, float width, float height, bool centred)
{
    const float dx = centred ? -width / 2 : 0.0f, dy = centred ? height / 2 : 0.0f;
    const float x0 = 0.5f + dx, x1 = x0 + width, y1 = -0.5f + dy, y0 = y1 - height;
    auto o = std::make_shared<Object>();
    o->name = "quad";
    o->render_kind = Object::static_mesh;
    o->mesh.vertices = {{x0, y1, 0, 0, 0, 0}, {x1, y1, 0, 1, 0, 0}, {x0, y0, 0, 0, 1, 0}, {x1, y0, 0, 1, 1, 0}};
    o->mesh.indices = {0, 1, 2, 3, 2, 1};
    o->mesh.centre = {(x0 + x1) / 2, (y0 + y1) / 2, 0};
    o->material.alpha = 1;
    o->material.diffuse_color = Kiln::Color(255, 255, 255);
    o->material.map.file_name = texture;
    o->transformation.min_time = 0;
    o->transformation.max_time = 0;
    o->transformation.loop_mode = talvo::g::Controller::clamp;
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || argc > 7)
        return usage();
    const bool centred = argc == 7 && std::string(argv[6]) == "centred";
    if (argc == 7 && !centred)
        return usage();
    const float width = std::strtof(argv[3], nullptr);
    const float height = std::strtof(argv[4], nullptr);
    const float seconds = argc == 6 ? std::strtof(argv[5], nullptr) : 0.0f;
    if (width <= 0 || height <= 0 || seconds < 0)
        return usage();
    Animation animation;
    std::shared_ptr<Object> o = quad(argv[2], width, height, centred);
    if (seconds > 0) {
        talvo::RefPtr<Keys> keys(new Keys());
        keys->add_key({Vector3f{0, 0, 0}, 0});
        keys->add_key({Vector3f{0, -height / 10, 0}, seconds / 2});
        keys->add_key({Vector3f{0, 0, 0}, seconds});
        o->transformation.position = keys;
        o->transformation.max_time = seconds;
        o->transformation.loop_mode = talvo::g::Controller::repeat;
    }
    animation.objects.push_back(o);
    std::ofstream out(argv[1], std::ios::binary);
    out << a3d_fixture::write_a3d(animation);
    if (!out) {
        std::fprintf(stderr, "a3dquad: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
