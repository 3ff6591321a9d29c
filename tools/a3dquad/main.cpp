// Writes a ".a3d" animation of one textured quad for content that has no
// modelling tool: the quad covers WIDTH x HEIGHT pixels from the
// animation's origin and shows TEXTURE (a file name beside the animation).
// With SECONDS the quad swings down and back by a tenth of its height over
// that many seconds, looping, so the animation has a length. With NAME,
// X and Y the quad is the part NAME, centred on the pixel (X, Y): its
// position is that point, where others find the part, and it swings down
// and back once.
//
// With "centred" after SECONDS the quad's centre, not its top-left corner,
// lies on the origin. With "still" after SECONDS the quad stays where it is
// for that many seconds: a cover that must not leave an edge bare.
//
//     a3dquad OUT.a3d TEXTURE WIDTH HEIGHT [SECONDS [NAME X Y | centred | still]]
//
// With --path it writes instead a motion without a picture: a named
// transformation NAME that goes in a straight line from the origin to
// DX, DY (pixels, y down) over SECONDS, once.
//
//     a3dquad --path OUT.a3d NAME DX DY SECONDS

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "A3dFixtureWriter.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/Interpolator.h"

namespace {

using namespace talvo::kiln::a3d;
using Keys = talvo::g::LinearInterpolator<talvo::g::LinearKey<Vector3f>>;

int usage()
{
    std::fprintf(stderr, "usage: a3dquad OUT.a3d TEXTURE WIDTH HEIGHT [SECONDS [NAME X Y | centred | still]]\n"
                         "       a3dquad --path OUT.a3d NAME DX DY SECONDS\n");
    return 2;
}

// A motion from the origin to (dx, dy) on the screen (y up in the model).
talvo::g::TransformationController path(float dx, float dy, float seconds)
{
    talvo::g::TransformationController t;
    talvo::RefPtr<Keys> keys(new Keys());
    keys->add_key({Vector3f{0, 0, 0}, 0});
    keys->add_key({Vector3f{dx, -dy, 0}, seconds});
    t.position = keys;
    t.min_time = 0;
    t.max_time = seconds;
    t.loop_mode = talvo::g::Controller::clamp;
    return t;
}

int write(const char* file, const Animation& animation)
{
    std::ofstream out(file, std::ios::binary);
    out << a3d_fixture::write_a3d(animation);
    if (!out) {
        std::fprintf(stderr, "a3dquad: cannot write %s\n", file);
        return 1;
    }
    return 0;
}

// The quad's model corners lie half a pixel off the pixel grid, y up, so
// that its projected top-left corner lands on the origin's pixel.
// Centred, the corners lie half the size off the position.
std::shared_ptr<Object> quad(const std::string& texture, float width, float height, bool centred)
{
    const float left = centred ? -width / 2 : 0.0f, top = centred ? height / 2 : 0.0f;
    const float x0 = left + 0.5f, x1 = left + 0.5f + width, y0 = top - 0.5f - height, y1 = top - 0.5f;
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
    if (argc == 7 && std::string(argv[1]) == "--path") {
        const float dx = std::strtof(argv[4], nullptr);
        const float dy = std::strtof(argv[5], nullptr);
        const float seconds = std::strtof(argv[6], nullptr);
        if (!(seconds > 0))
            return usage();
        Animation animation;
        animation.named_transformations.insert_or_assign(argv[3], path(dx, dy, seconds));
        return write(argv[2], animation);
    }
    const bool centred = argc == 7 && std::string(argv[6]) == "centred";
    const bool still = argc == 7 && std::string(argv[6]) == "still";
    if (argc != 5 && argc != 6 && argc != 9 && !centred && !still)
        return usage();
    const float width = std::strtof(argv[3], nullptr);
    const float height = std::strtof(argv[4], nullptr);
    const float seconds = argc >= 6 ? std::strtof(argv[5], nullptr) : 0.0f;
    if (width <= 0 || height <= 0 || seconds < 0)
        return usage();
    const bool placed = argc == 9;
    // The position in model space, y up.
    const float x = placed ? std::strtof(argv[7], nullptr) : 0.0f;
    const float y = placed ? -std::strtof(argv[8], nullptr) : 0.0f;
    Animation animation;
    std::shared_ptr<Object> o = quad(argv[2], width, height, placed || centred);
    if (placed) {
        o->name = argv[6];
        talvo::RefPtr<Keys> keys(new Keys());
        keys->add_key({Vector3f{x, y, 0}, 0});
        o->transformation.position = keys;
    }
    if (seconds > 0) {
        talvo::RefPtr<Keys> keys(new Keys());
        keys->add_key({Vector3f{x, y, 0}, 0});
        keys->add_key({Vector3f{x, still ? y : y - height / 10, 0}, seconds / 2});
        keys->add_key({Vector3f{x, y, 0}, seconds});
        o->transformation.position = keys;
        o->transformation.max_time = seconds;
        // A placed part moves once and stays; the others swing on.
        o->transformation.loop_mode = placed ? talvo::g::Controller::clamp : talvo::g::Controller::repeat;
    }
    animation.objects.push_back(o);
    // Others find a part's place by the transformation of its name.
    if (placed)
        animation.named_transformations[o->name] = o->transformation;
    return write(argv[1], animation);
}
