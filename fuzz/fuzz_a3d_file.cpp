// ".a3d" animation files: the whole animation body read from a stream under
// the two exception masks the system uses, then walked and posed.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "talvo/a3d/Animation.h"
#include "talvo/a3d/Registry.h"
#include "tv/Exception.h"
#include "tv/io/Stream.h"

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quiet_log();
    register_animation_classes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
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
    }
    return 0;
}
