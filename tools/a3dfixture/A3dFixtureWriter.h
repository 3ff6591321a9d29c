#pragma once
// Writes ".a3d" and ".snd" bytes of every version from animations built in
// memory, for tests, fuzz seeds and benchmarks. The bodies that the system
// only reads are written here by hand; controllers, cameras and
// interpolators are written by their own save.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "studio/a3d/Animation.h"
#include "talvo/io/Stream.h"

namespace a3d_fixture {

using talvo::kiln::a3d::Animation;
using talvo::kiln::a3d::Camera;
using talvo::kiln::a3d::Object;

// The versions and options of one object body.
struct ObjectForm {
    std::uint32_t version = 7;
    std::uint32_t mesh_version = 2;
    std::int32_t morph_version = 3;
    std::uint32_t material_version = 6;
    std::uint32_t map_version = 2;
    std::uint32_t frame_version = 2;
    // Versions 1 to 6: the legacy controller (a default one when null) and
    // the sprite flag.
    const talvo::g::DiscreteTransformationController* legacy = nullptr;
    bool legacy_sprite = false;
    // Versions 2 to 5: the visibility controller record (null: a null record).
    const talvo::kiln::a3d::VisibilityController* visibility_record = nullptr;
};

struct AnimationForm {
    std::uint32_t version = 7;
    // Vector counts written with the 0xFFFFFFFE escape.
    bool escape_counts = false;
    // The form of every object (one entry serves all when shorter).
    std::vector<ObjectForm> objects;
    // Version 2: the single camera (null: the byte 0).
    const Camera* single_camera = nullptr;
    // Versions 3 and later: camera entries in file order (the animation's
    // cameras when empty).
    std::vector<std::pair<std::string, std::shared_ptr<Camera>>> camera_entries;
    bool use_camera_entries = false;
};

// The body of one object into a stream.
void write_object(talvo::io::OStream& s, const Object& object, const ObjectForm& form, bool escape_counts = false);
// A whole ".a3d" file: header and animation body.
std::string write_a3d(const Animation& animation, const AnimationForm& form = {});

// One track of a ".snd" file.
struct TrackForm {
    Animation::SoundInfo track;
    std::uint32_t record_version = 3;
    float time = 0; // versions 0 and 1: the entry's time
};

// A whole ".snd" file of the version, with the loop byte.
std::string write_snd(std::int32_t version, const std::vector<TrackForm>& tracks, bool loop_sounds,
                      bool escape_count = false);

} // namespace a3d_fixture
