// Writes a still textured quad as a ".a3d" animation, for the sample game's
// generator:
//
//     samplea3d OUT.a3d WIDTH HEIGHT TEXTURE
//
// The quad, an object named TEXTURE, covers WIDTH x HEIGHT pixels from the
// animation's origin and shows the picture TEXTURE (a file name without
// extension beside the animation), stretched over it.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "A3dFixtureWriter.h"
#include "talvo/a3d/Animation.h"

namespace {

using namespace talvo::kiln::a3d;

void still(talvo::g::Controller& c)
{
    c.min_time = 0;
    c.max_time = 0;
    c.loop_mode = talvo::g::Controller::clamp;
}

bool number(const char* text, float& out)
{
    char* end = nullptr;
    out = std::strtof(text, &end);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    float width = 0, height = 0;
    if (argc != 5 || !number(argv[2], width) || !number(argv[3], height) || width <= 0 || height <= 0) {
        std::fprintf(stderr, "usage: samplea3d OUT.a3d WIDTH HEIGHT TEXTURE\n");
        return 2;
    }
    Animation animation;
    // Model space is y up; the pixels of the animation run down from its
    // origin.
    auto quad = std::make_shared<Object>();
    quad->name = argv[4];
    quad->render_kind = Object::static_mesh;
    quad->mesh.vertices = {
        {0, 0, 0, 0, 0, 0}, {width, 0, 0, 1, 0, 0}, {0, -height, 0, 0, 1, 0}, {width, -height, 0, 1, 1, 0}};
    quad->mesh.indices = {0, 1, 2, 3, 2, 1};
    quad->mesh.centre = {width / 2, -height / 2, 0};
    quad->material.alpha = 1;
    quad->material.diffuse_color = Kiln::Color(255, 255, 255);
    quad->material.map.file_name = argv[4];
    still(quad->transformation);
    animation.objects.push_back(quad);
    std::ofstream out(argv[1], std::ios::binary);
    out << a3d_fixture::write_a3d(animation);
    if (!out) {
        std::fprintf(stderr, "samplea3d: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
