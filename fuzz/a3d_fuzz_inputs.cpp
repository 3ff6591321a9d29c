/*
 * Feeds arbitrary bytes to one chosen animation reader and then uses the resulting objects, and
 * also builds well-formed streams for the same readers to start from. The reader enum selects the
 * same case in run_a3d_reader and a3d_reader_seed, so a new reader needs a branch in both. Both
 * register the animation classes before they touch a stream. Results are folded into one double,
 * so that the values computed are really read. A separate pair of functions packs two binary parts
 * and a list of text lines into one flat string and takes them apart again.
 */
#include "a3d_fuzz_inputs.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/Controllers.h"
#include "studio/a3d/Interpolator.h"
#include "studio/a3d/Registry.h"
#include "studio/a3d/TextureControllers.h"
#include "talvo/Exception.h"
#include "talvo/io/Stream.h"

namespace fuzz {

namespace a3d_fuzz_inputs {
namespace {

using namespace talvo::g;
using namespace talvo::kiln::a3d;

double sum(const Kiln::Matrix4& m)
{
    double s = 0;
    for (const auto& row : m.m)
        for (float v : row)
            s += v;
    return s;
}

// Saves the object behind a stream header, which run_a3d_reader consumes with read_header before
// it loads the body.
std::string written(const talvo::io::Object& object)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    out.clear();
    out.write_header();
    object.save(out);
    return buffer.str();
}

// Exercises a controlled object: updates, a deep copy, a write.
double exercise(ControlledObj& object)
{
    double s = 0;
    // The times lie before the start, at zero, between keys and far past the end.
    for (float t : {-1.0f, 0.0f, 0.5f, 3.25f, 1e6f}) {
        object.update(t);
        for (const auto& c : object.controllers)
            if (c)
                s += c->current_time;
    }
    // The object must really be a Map for this downcast, as it is in the only call. The copy is
    // made after the updates, so it starts from controllers that have already run.
    Map copy(static_cast<const Map&>(static_cast<const ControlledObj&>(object)));
    s += static_cast<double>(copy.controllers.size());
    s += static_cast<double>(written(object).size());
    return s;
}

// T has to offer apply, transformation, base_inverse, a copy constructor and save; both
// transformation controllers are passed through it.
template <class T>
double exercise_transformation(T& t)
{
    double s = 0;
    for (float time : {-1.0f, 0.0f, 0.5f, 1e6f}) {
        t.apply(time);
        s += sum(t.transformation);
    }
    T copy(t);
    s += sum(copy.base_inverse) + static_cast<double>(written(t).size());
    return s;
}

} // namespace
} // namespace a3d_fuzz_inputs

double run_a3d_reader(A3dReader reader, const std::string& stream_bytes, unsigned exception_mask)
{
    using namespace a3d_fuzz_inputs;
    register_animation_classes();
    std::stringbuf buffer(stream_bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    double s = 0;
    // The objects live outside the try block, so whatever a failed load left in them can still be
    // used afterwards.
    Map map;
    TransformationController transformation;
    DiscreteTransformationController discrete;
    CubicInterpolator cubic;
    LinearInterpolator<LinearKey<Quaternionf>> rotation;
    DiscreteInterpolator<DiscreteKey<std::string>> names;
    Camera camera;
    // Only talvo::Exception is absorbed here; an exception of another type leaves the function.
    try {
        in.clear();
        // The mask is set before the header is read, so it already applies to a damaged header.
        in.exceptions(exception_mask);
        in.read_header();
        switch (reader) {
        case A3dReader::controller_list:
            map.load(in);
            break;
        case A3dReader::transformation:
            transformation.load(in);
            break;
        case A3dReader::discrete_transformation:
            discrete.load(in);
            break;
        case A3dReader::cubic:
            cubic.load(in);
            break;
        case A3dReader::linear_quaternion:
            rotation.load(in);
            break;
        case A3dReader::discrete_string:
            names.load(in);
            break;
        case A3dReader::camera:
            camera.load(in);
            break;
        // Not a reader: nothing is loaded, and the steps below run on default objects.
        case A3dReader::count:
            break;
        }
    } catch (const talvo::Exception&) {
        // A damaged stream: what was read so far stays usable.
    }
    // All the objects are used whichever reader ran. Those that were not loaded show how updates,
    // lookups and writes behave without keys.
    s += exercise(map);
    s += exercise_transformation(transformation);
    s += exercise_transformation(discrete);
    for (float t : {-1.0f, 0.0f, 0.5f, 2.0f, 1e9f}) {
        s += cubic.value(t);
        const Quaternionf q = rotation.value(t);
        s += q.x + q.w;
        s += static_cast<double>(names.value(t).size());
    }
    camera.update(0.5f);
    s += sum(camera.combined);
    // The copy is written rather than the original, so the save depends on what the copy
    // constructor carried over.
    CubicInterpolator cubic_copy(cubic);
    s += static_cast<double>(written(cubic_copy).size() + written(camera).size());
    return s;
}

std::string a3d_reader_seed(A3dReader reader)
{
    using namespace a3d_fuzz_inputs;
    register_animation_classes();
    using talvo::RefPtr;
    // These tracks are shared by several cases below; each key is a value followed by its time.
    auto vectors = RefPtr<LinearInterpolator<LinearKey<Vector3f>>>(new LinearInterpolator<LinearKey<Vector3f>>());
    vectors->add_key({{0, 0, 0}, 0});
    vectors->add_key({{1, 2, 3}, 2});
    auto rotations = RefPtr<LinearInterpolator<LinearKey<Quaternionf>>>(new LinearInterpolator<LinearKey<Quaternionf>>());
    rotations->add_key({{0, 0, 0, 1}, 0});
    rotations->add_key({{0, 0, 1, 0}, 1});
    switch (reader) {
    // Gathers many controller kinds in one list, so that a single seed reaches many load paths.
    case A3dReader::controller_list: {
        Map map;
        // The raw pointer serves only to fill in the fields; attach then receives it in a RefPtr.
        // The other controllers here follow the same pattern.
        auto colour = new MaterialColorController();
        colour->interpolator = RefPtr<LinearInterpolator<LinearKey<RgbaF>>>(new LinearInterpolator<LinearKey<RgbaF>>());
        colour->interpolator->add_key({{1, 0.5f, 0, 1}, 1});
        map.attach(RefPtr<Controller>(colour));
        auto alpha = new MaterialAlphaController();
        alpha->interpolator = RefPtr<LinearInterpolator<LinearKey<float>>>(new LinearInterpolator<LinearKey<float>>());
        alpha->interpolator->add_key({0.5f, 1});
        map.attach(RefPtr<Controller>(alpha));
        auto visibility = new VisibilityController();
        visibility->interpolator = RefPtr<LinearInterpolator<LinearFloatKey>>(new LinearInterpolator<LinearFloatKey>());
        visibility->interpolator->add_key({1, 0});
        map.attach(RefPtr<Controller>(visibility));
        auto steps = new DiscreteVisibilityController();
        steps->interpolator = RefPtr<DiscreteInterpolator<DiscreteFloatKey>>(new DiscreteInterpolator<DiscreteFloatKey>());
        steps->interpolator->add_key({0, 2});
        map.attach(RefPtr<Controller>(steps));
        auto texture = new TextureTransformationController();
        texture->angle.add_key({1, 1});
        map.attach(RefPtr<Controller>(texture));
        auto discrete_texture = new DiscreteTextureTransformationController();
        discrete_texture->offset_u.add_key({0.5f, 1});
        map.attach(RefPtr<Controller>(discrete_texture));
        auto sequence = new TextureAnimationController();
        auto seq = std::make_shared<TextureSequence>();
        seq->count = 4;
        sequence->animation = seq;
        map.attach(RefPtr<Controller>(sequence));
        // The same controller class as the one before, but holding a switcher instead of a
        // sequence, so both kinds of animation are in the stream.
        auto switcher = new TextureAnimationController();
        auto sw = std::make_shared<TextureSwitcher>();
        sw->names = {"a", "b"};
        // Kept equal to the number of names.
        sw->count = 2;
        sw->add_key(0, 1);
        switcher->animation = sw;
        map.attach(RefPtr<Controller>(switcher));
        // From here on the controllers are written in their default state, without keys added.
        map.attach(RefPtr<Controller>(new MapVideoTextureController()));
        map.attach(RefPtr<Controller>(new FogColorController()));
        map.attach(RefPtr<Controller>(new FogDensityController()));
        map.attach(RefPtr<Controller>(new CameraFovController()));
        map.attach(RefPtr<Controller>(new MorphTimeController()));
        return written(map);
    }
    case A3dReader::transformation: {
        TransformationController t;
        // Position and scale refer to the same interpolator object, so the seed includes a shared
        // reference.
        t.position = vectors;
        t.scale = vectors;
        t.rotation = rotations;
        return written(t);
    }
    case A3dReader::discrete_transformation: {
        DiscreteTransformationController d;
        d.position = RefPtr<DiscreteInterpolator<DiscreteKey<Vector3f>>>(new DiscreteInterpolator<DiscreteKey<Vector3f>>());
        d.position->add_key({{1, 1, 1}, 1});
        return written(d);
    }
    case A3dReader::cubic: {
        CubicInterpolator c;
        c.add_key(1, 0);
        c.add_key(3, 1);
        c.add_key(2, 2);
        // Called once the last key is in, and before the interpolator is written.
        c.prepare();
        return written(c);
    }
    case A3dReader::linear_quaternion:
        return written(*rotations);
    case A3dReader::discrete_string: {
        DiscreteInterpolator<DiscreteKey<std::string>> names;
        names.add_key({"camera_1", 0});
        names.add_key({"camera_2", 1.5f});
        return written(names);
    }
    case A3dReader::camera: {
        Camera camera;
        camera.viewport[2] = 800;
        camera.viewport[3] = 600;
        camera.near = 1;
        camera.far = 100;
        camera.set_fov(1);
        camera.transformation.rotation = rotations;
        camera.attach(RefPtr<Controller>(new CameraFovController()));
        return written(camera);
    }
    case A3dReader::count:
        break;
    }
    return {};
}

// Each of the first two parts is a 16-bit length, low byte first, followed by its bytes; the rest
// is split at newlines. The bytes 3, 0, "abc", 0, 0, "x\ny" give a3d "abc", an empty snd and the
// lines "x" and "y".
A3dWithTracks split_a3d_with_tracks(const std::string& input)
{
    A3dWithTracks parts;
    std::size_t at = 0;
    const auto part = [&](std::string& out) {
        std::size_t length = 0;
        // A length cut off by the end of the input counts its absent bytes as 0. The cast to
        // unsigned char keeps bytes from 0x80 up from being sign-extended into the length.
        for (int i = 0; i < 2 && at < input.size(); ++i, ++at)
            length |= static_cast<std::size_t>(static_cast<unsigned char>(input[at])) << (8 * i);
        // substr shortens a length that runs past the end, and the position moves by what was
        // really taken. It therefore never passes the input's size, where substr would throw.
        out = input.substr(at, length);
        at += out.size();
    };
    part(parts.a3d);
    part(parts.snd);
    while (at < input.size()) {
        // Without a further newline, find gives npos and the minimum turns it into the end of the
        // input. Empty lines in the middle are kept, but a final newline adds no empty entry.
        const std::size_t end = std::min(input.find('\n', at), input.size());
        parts.beside.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// Split restores the parts if the first two are at most 65535 bytes long, and the lines contain no
// newline and do not end with an empty one: "x" and "" are joined as "x\n", which splits into "x"
// alone.
std::string join_a3d_with_tracks(const A3dWithTracks& parts)
{
    std::string out;
    for (const std::string* part : {&parts.a3d, &parts.snd}) {
        // Longer parts are cut, so that the length written always matches the bytes that follow
        // it.
        const std::size_t length = std::min<std::size_t>(part->size(), 0xFFFF);
        out += static_cast<char>(length & 0xFF);
        out += static_cast<char>(length >> 8);
        out.append(*part, 0, length);
    }
    for (std::size_t i = 0; i < parts.beside.size(); ++i)
        out += (i ? "\n" : "") + parts.beside[i];
    return out;
}

} // namespace fuzz
