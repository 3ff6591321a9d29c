// ".a3d" animation files: the whole animation body read from a stream under
// the two exception masks the system uses, then walked and posed, given
// textures, drawn on both paths and queried.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/Registry.h"
#include "talvo/Exception.h"
#include "talvo/io/Stream.h"

namespace fuzz_a3d_file {
namespace {

using namespace talvo::kiln::a3d;

// Touches what was read, as posing and drawing would.
double walk(Animation& a)
{
    double s = 0;
    for (const auto& object : a.objects) {
        if (!object)
            continue;
        object->update(0.5f);
        object->material.update(0.5f);
        object->morph.update(0.5f);
        object->transformation.apply(0.5f);
        for (std::uint16_t i : object->mesh.indices)
            s += object->mesh.vertices.at(i).x;
        for (const auto& frame : object->morph.frames)
            for (std::uint16_t i : object->morph.indices)
                s += frame.at(i).y;
        s += static_cast<double>(object->material.map.frames.size());
    }
    for (auto& [name, camera] : a.cameras)
        if (camera) {
            camera->update(1);
            s += camera->combined.m[0][0];
        }
    if (a.camera_switch)
        s += static_cast<double>(a.camera_switch->value(1).size());
    a.fog.update(1);
    return s + static_cast<double>(a.memory_size());
}

// Gives every map a texture (and every frame an image), then poses, builds
// the chunks, draws and asks the queries at a few times.
void draw(Animation& a)
{
    static const std::shared_ptr<Kiln::MemoryImage> texture = [] {
        auto image = std::make_shared<Kiln::MemoryImage>();
        image->Create(4, 4);
        std::uint32_t* bits = image->GetBits();
        for (int i = 0; i < 16; ++i)
            bits[i] = i % 3 ? 0xFF8040C0u : 0u;
        image->MarkBitsChanged();
        return image;
    }();
    for (const auto& object : a.objects) {
        if (!object)
            continue;
        for (Map* map : {&object->material.map, &object->material.second_map}) {
            map->texture = texture;
            map->images.assign(map->frames.size(), texture);
        }
    }
    const std::string anchor = a.named_transformations.empty() ? "" : a.named_transformations.begin()->first;
    for (const float t : {0.0f, 0.5f, 2.0f}) {
        try {
            a.dimensions(t);
            a.get_pixel({1, 1}, t, true, 1);
            a.get_pixel({2, 3}, t, true, 2);
            a.object_at(t, {{1, 1, -1000}, {1, 1, 1000}});
            a.point_position(anchor, t);
            Kiln::MemoryImage dest;
            dest.Create(8, 8);
            Kiln::ImageGraphics g(&dest);
            a.render_at(&g, 1, 1, t, 1, Kiln::Color(255, 255, 255, 200), -1);
            a.render_t(&g, nullptr, t, Kiln::Color(255, 255, 255, 255), 1, -1);
            a.render_ut(&g, nullptr, t, Kiln::Color(255, 255, 255, 255), -1, 0);
        } catch (const std::out_of_range&) {
            // A billboard frame past the map's frames.
        }
    }
    a.play_time();
    a.is_looped();
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_a3d_file)(int*, char***)
{
    fuzz::quiet_log();
    register_animation_classes();
    Kiln::InstallGraphicsParts();
    Kiln::InstallSoftwareRasterizer();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_a3d_file)(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const unsigned mask : {0u, 0xDu}) {
        std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
        Animation animation;
        {
            talvo::io::IStream in(&buffer, nullptr);
            try {
                in.clear();
                in.exceptions(mask);
                in.read_header();
                animation.read(in);
            } catch (const talvo::Exception&) {
                // A damaged file: what was read stays valid.
            }
        }
        walk(animation);
        draw(animation);
    }
    return 0;
}

} // namespace fuzz_a3d_file
