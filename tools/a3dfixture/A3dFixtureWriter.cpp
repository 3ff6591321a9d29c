/*
 * Turns animations, their objects and sound track lists into binary data laid out as a chosen
 * version. The model supplies the values, while the form structures supply version numbers and the
 * fields that just older layouts have. The layout carries no field names, so the order of the
 * writes is the format, and each version test adds, drops or swaps a field at its place. write_a3d
 * and write_snd build a whole file in memory and return its bytes; write_object appends one object
 * to the caller's stream.
 */
#include "A3dFixtureWriter.h"

#include <sstream>

#include "studio/a3d/Registry.h"
#include "studio/a3d/TextureControllers.h"
#include "talvo/Factory.h"

namespace a3d_fixture {
namespace {

using namespace talvo::kiln::a3d;
using talvo::io::OStream;

// Keeps a reference to the stream and buffers nothing itself, so its calls can be mixed with
// direct writes to the same stream without changing the order. It must not outlive that stream.
class Out {
public:
    Out(OStream& s, bool escape) : s(s), escape(escape) {}
    void u8(std::uint8_t v) { s.write_value(v); }
    void u32(std::uint32_t v) { s.write_uint32(v); }
    void i32(std::int32_t v) { s.write_value(v); }
    void f32(float v) { s.write_value(v); }
    void str(const std::string& v) { s.write_string(v); }
    // With escape set, the marker 0xFFFFFFFE goes before the real count: three elements give
    // 0xFFFFFFFE, 3 instead of just 3. Lists whose size is written with u32 directly do not get
    // the marker.
    void count(std::size_t n)
    {
        if (escape)
            u32(0xFFFFFFFE);
        u32(static_cast<std::uint32_t>(n));
    }
    OStream& s;
    bool escape;
};

void write_vertices(Out& o, const std::vector<Vertex>& vertices)
{
    o.count(vertices.size());
    for (const Vertex& v : vertices) {
        o.u32(0);
        for (float f : {v.x, v.y, v.z, v.u, v.v})
            o.f32(f);
        o.u32(v.color);
    }
}

// The values are held in 16 bits, and wide selects 32 bits for each one in the output. The callers
// derive it from the version, as older meshes and morphs use the wide form.
void write_indices(Out& o, const std::vector<std::uint16_t>& indices, bool wide,
                   const std::vector<std::uint32_t>* wide_values = nullptr)
{
    if (wide && wide_values) {
        o.count(wide_values->size());
        for (std::uint32_t v : *wide_values)
            o.u32(v);
        return;
    }
    o.count(indices.size());
    for (std::uint16_t v : indices) {
        if (wide)
            o.u32(v);
        else
            o.s.write_value(v);
    }
}

void write_point(Out& o, const Vector3f& p)
{
    o.f32(p.x);
    o.f32(p.y);
    o.f32(p.z);
}

// typeid on the dereferenced pointer gives the controller's actual class, so the name written is
// that of the derived type. Entries must not be null, which list_of sees to.
void write_list(Out& o, const std::vector<const talvo::g::Controller*>& list)
{
    o.u32(static_cast<std::uint32_t>(list.size()));
    for (const talvo::g::Controller* c : list)
        o.s.write_object(c, talvo::persistent_type_name(typeid(*c)), true);
}

// Empty slots are dropped, so the count written by write_list matches the records that follow. The
// pointers are borrowed and hold while the object's controllers stay as they are.
std::vector<const talvo::g::Controller*> list_of(const talvo::g::ControlledObj& object)
{
    std::vector<const talvo::g::Controller*> list;
    for (const auto& c : object.controllers)
        if (c)
            list.push_back(c.get());
    return list;
}

// From version 2 a frame is a record with its own version, rectangle, size and offset; before that
// just its name is kept. The wrap flags come with version 1, so version 0 consists of file name,
// frame names and controllers.
void write_map(Out& o, const Map& map, const ObjectForm& form)
{
    o.u32(form.map_version);
    o.str(map.file_name);
    if (form.map_version >= 2) {
        o.count(map.frames.size());
        for (const MapFrame& f : map.frames) {
            o.u32(form.frame_version);
            o.str(f.name);
            for (float v : f.uv_rect)
                o.f32(v);
            o.i32(f.size[0]);
            o.i32(f.size[1]);
            o.i32(f.offset[0]);
            o.i32(f.offset[1]);
            // Frame version 1 alone has four more words at the end of the record, written as
            // zeros.
            if (form.frame_version == 1)
                for (int i = 0; i < 4; ++i)
                    o.u32(0);
        }
    } else {
        o.count(map.frames.size());
        for (const MapFrame& f : map.frames)
            o.str(f.name);
    }
    if (form.map_version >= 1) {
        o.u8(map.wrap_u);
        o.u8(map.wrap_v);
    }
    write_list(o, list_of(map));
}

// Up to version 5 the map has no record of its own: its file name and, from version 2, its frame
// names lie between the material's fields. From version 6 two full map records stand at the end
// instead. Version 3, for example, gives version, file name, alpha, draw mode, frame names and
// controllers.
void write_material(Out& o, const Material& m, const ObjectForm& form)
{
    const std::uint32_t tv = form.material_version;
    o.u32(tv);
    if (tv <= 5)
        o.str(m.map.file_name);
    o.f32(m.alpha);
    if (tv >= 1)
        o.i32(m.draw_mode);
    if (tv >= 2 && tv <= 5) {
        o.count(m.map.frames.size());
        for (const MapFrame& f : m.map.frames)
            o.str(f.name);
    }
    std::vector<const talvo::g::Controller*> list = list_of(m);
    // From version 6 write_map stores these controllers with the map, so adding them here as well
    // would write them twice.
    if (tv <= 5)
        for (const talvo::g::Controller* c : list_of(m.map))
            list.push_back(c); // older bodies keep the map's controllers here
    write_list(o, list);
    if (tv >= 4) {
        o.u32(0);
        o.i32(m.diffuse_color.mRed);
        o.i32(m.diffuse_color.mGreen);
        o.i32(m.diffuse_color.mBlue);
    }
    if (tv >= 5)
        o.u8(m.no_culling);
    if (tv >= 6) {
        write_map(o, m.map, form);
        write_map(o, m.second_map, form);
    }
}

} // namespace

// Mesh, morph, material and object each have a version of their own in the form, so old and new
// layouts can be combined in one object. Changes to the object version itself affect just the part
// after the transformation.
void write_object(OStream& s, const Object& object, const ObjectForm& form, bool escape_counts)
{
    Out o(s, escape_counts);
    const std::uint32_t v = form.version;
    o.u32(v);

    const Mesh& mesh = object.mesh;
    o.u32(form.mesh_version);
    write_indices(o, mesh.indices, form.mesh_version < 2);
    write_vertices(o, mesh.vertices);
    if (form.mesh_version >= 1)
        write_point(o, mesh.centre);

    const MeshMorph& morph = object.morph;
    // At zero or below, the version number is all that is written for the morph, even if the
    // object has morph frames.
    o.i32(form.morph_version);
    if (form.morph_version > 0) {
        o.count(morph.frames.size());
        for (const auto& frame : morph.frames)
            write_vertices(o, frame);
        morph.keys.save(s);
        // The change to 16-bit indices comes at version 3 here, but at version 2 for the mesh
        // above.
        write_indices(o, morph.indices, form.morph_version < 3);
        if (form.morph_version >= 2) {
            o.count(morph.centres.size());
            for (const Vector3f& c : morph.centres)
                write_point(o, c);
        }
        write_list(o, list_of(morph));
    }

    write_material(o, object.material, form);
    object.transformation.save(s);

    if (v >= 1 && v <= 6) {
        // Versions 1 to 6 have this record in a fixed place, so a default controller fills it when
        // the form gives none. Leaving it out would shift every later field.
        const talvo::g::DiscreteTransformationController none;
        (form.legacy ? *form.legacy : none).save(s);
        o.u8(form.legacy_sprite);
    }
    // Versions 2 to 5 keep visibility as this one object. From version 6 a number and a controller
    // list at the end take over, so no version has both.
    if (v >= 2 && v <= 5)
        s.write_object(form.visibility_record);
    if (v >= 3) {
        o.i32(object.depth_bias);
        o.str(object.transformation_name);
    }
    if (v >= 4)
        o.str(object.name);
    if (v >= 5)
        o.i32(object.render_kind);
    if (v >= 6) {
        o.f32(object.visibility);
        write_list(o, list_of(object));
    }
}

std::string write_a3d(const Animation& a, const AnimationForm& form)
{
    register_animation_classes();
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    OStream s(&buffer, nullptr);
    s.clear();
    s.write_header();
    Out o(s, form.escape_counts);
    const std::uint32_t v = form.version;
    o.u32(v);
    o.u32(static_cast<std::uint32_t>(a.objects.size()));
    for (std::size_t i = 0; i < a.objects.size(); ++i) {
        // Objects beyond the end of the form list reuse its last form: three objects with two
        // forms get forms 0, 1 and 1. An empty list gives default forms.
        ObjectForm f;
        if (!form.objects.empty())
            f = form.objects[std::min(i, form.objects.size() - 1)];
        write_object(s, *a.objects[i], f, form.escape_counts);
    }
    if (v >= 1) {
        o.u32(static_cast<std::uint32_t>(a.named_transformations.size()));
        for (const auto& [name, t] : a.named_transformations) {
            o.str(name);
            t.save(s);
        }
    }
    // Version 2 alone stores a single unnamed camera, with a byte before it that tells whether it
    // is there. From version 3 a list of named cameras and the camera switch take its place.
    if (v == 2) {
        o.u8(form.single_camera != nullptr);
        if (form.single_camera)
            form.single_camera->save(s);
    }
    if (v >= 3) {
        std::vector<std::pair<std::string, std::shared_ptr<Camera>>> entries = form.camera_entries;
        // The choice hangs on the flag and not on whether the list is empty, so a form can ask for
        // zero cameras although the animation has some.
        if (!form.use_camera_entries)
            entries.assign(a.cameras.begin(), a.cameras.end());
        o.u32(static_cast<std::uint32_t>(entries.size()));
        for (const auto& [name, camera] : entries) {
            o.str(name);
            s.write_object(camera.get());
        }
        s.write_object(a.camera_switch.get());
    }
    if (v >= 4)
        o.u8(a.use_ut);
    // Version 5 adds nothing at this level and differs from version 4 just in its number.
    if (v >= 6) {
        o.i32(a.reserved_pair[0]);
        o.i32(a.reserved_pair[1]);
    }
    if (v >= 7) {
        o.u32(0);
        write_list(o, list_of(a.fog));
        o.u8(a.fog.enabled);
        o.f32(a.fog.density);
        o.u32(static_cast<std::uint32_t>(a.fog.color.ToInt()));
    }
    // The data may contain zero bytes, so callers must go by the string's length and not treat it
    // as C text.
    return buffer.str();
}

// The version decides what stands before each track: up to 0 it is time and name, at 1 time and a
// full record, and above that the record without t.time. The loop flag ends the file in each case.
std::string write_snd(std::int32_t version, const std::vector<TrackForm>& tracks, bool loop_sounds, bool escape_count)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    OStream s(&buffer, nullptr);
    s.clear();
    s.write_header();
    Out o(s, false);
    o.i32(version);
    // Record version 1 holds just the name, version 2 adds start, loop and fade-in, and version 3
    // adds stop. It is set per track, so one file can mix them.
    const auto record = [&](const TrackForm& t) {
        o.u32(t.record_version);
        o.str(t.track.name);
        if (t.record_version >= 2) {
            o.f32(t.track.start);
            o.u8(t.track.loop);
            o.u8(t.track.fade_in);
        }
        if (t.record_version >= 3)
            o.f32(t.track.stop);
    };
    // Written by hand because the marker applies to version 2 alone; Out is therefore created with
    // escape off.
    if (version == 2 && escape_count)
        o.u32(0xFFFFFFFE);
    o.u32(static_cast<std::uint32_t>(tracks.size()));
    for (const TrackForm& t : tracks) {
        if (version <= 0) {
            o.f32(t.time);
            o.str(t.track.name);
        } else if (version == 1) {
            o.f32(t.time);
            record(t);
        } else {
            record(t);
        }
    }
    o.u8(loop_sounds);
    return buffer.str();
}

} // namespace a3d_fixture
