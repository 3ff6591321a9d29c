#include "studio/a3d/Animation.h"

#include <algorithm>
#include <unordered_map>

#include "studio/a3d/StreamRead.h"
#include "talvo/io/Registry.h"

namespace talvo::kiln::a3d {
namespace {

// The fewest bytes of an object body: its version and those of its mesh
// (with two empty vectors), morph, material and transformation head.
constexpr std::uint32_t min_object_size = 24;

}  // namespace

Animation::Animation() = default;

void Animation::reset_cache() {
  chunks.clear();
  chunks_ut.clear();
  chunks_time = -1;
  chunks_ut_time = -1;
  posed_time = -1;
}

void Animation::clear() {
  cameras.clear();
  camera_switch.reset();
  objects.clear();
  named_transformations.clear();
  sounds.clear();
  loop_sounds_ = false;
  current_camera = nullptr;
  // A name kept from an earlier read would leave a re-read animation
  // looking for a camera that may not exist.
  current_camera_name.clear();
  // What older file versions lack takes its default, not the last file's.
  use_ut = false;
  reserved_pair[0] = reserved_pair[1] = -1;
  fog = Fog();
  reset_cache();
}

void Animation::read(io::IStream& s) {
  const a3d_io::ReadKeeper keeper(s);
  clear();
  std::uint32_t version = 0;
  if (!s.read_uint32(version)) return;
  version = std::min(version, newest_version);

  std::uint32_t count = 0;
  if (!a3d_io::read_count(s, count, min_object_size)) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto object = std::make_shared<Object>();
    objects.push_back(object);
    object->read(s);
    if (!s) return;
  }

  if (version >= 1) {
    named_transformations.clear();
    if (!a3d_io::read_count(s, count, 4)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string name;
      if (!s.read_string(name)) return;
      g::TransformationController t;
      t.load(s);
      if (!s) return;
      named_transformations.insert_or_assign(std::move(name), std::move(t));
    }
  }

  current_camera = nullptr;
  if (version == 2) {
    std::uint8_t has_camera = 0;
    if (!s.read_value(has_camera)) return;
    if (has_camera) {
      auto camera = std::make_shared<Camera>();
      camera->load(s);
      cameras["camera_1"] = camera;
      if (!camera_switch) camera_switch = std::make_shared<CameraSwitch>();
      camera_switch->keys.insert({"camera_1", 0});
      camera_switch->begin_time = camera_switch->keys.front().time;
      camera_switch->end_time = 0;
      if (!s) return;
    }
  }
  if (version >= 3) {
    read_cameras(s);
    if (!s) return;
    if (auto* sw = a3d_io::read_owned_object<CameraSwitch>(s)) camera_switch.reset(sw);
    if (!s) return;
  }
  if (version >= 4) {
    std::uint8_t flag = 0;
    if (!s.read_value(flag)) return;
    use_ut = flag != 0;
  }
  chunks_time = -1;
  if (version >= 6 && !s.read_bytes(reserved_pair, sizeof reserved_pair)) return;
  if (version >= 7) fog.read(s);
}

void Animation::read_cameras(io::IStream& s) {
  cameras.clear();
  std::uint32_t count = 0;
  if (!a3d_io::read_count(s, count, 8)) return;
  // Cameras read in this body by identity: a later record of the same
  // identity shares the camera.
  std::unordered_map<std::uint32_t, std::shared_ptr<Camera>> read_here;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (!s.read_string(name)) return;
    const io::RecordRead r = s.read_object_record_(nullptr);
    std::shared_ptr<Camera> camera;
    if (r.ptr) {
      Camera* typed = io::object_cast<Camera>(static_cast<io::Object*>(r.ptr));
      if (r.fresh && typed && s) {
        a3d_io::mark_owned(s, r.identity);
        camera.reset(typed);
        if (r.identity > io::untracked_identity) read_here[r.identity] = camera;
      } else if (!r.fresh && typed && read_here.count(r.identity)) {
        camera = read_here[r.identity];
      } else {
        a3d_io::drop_fresh(s, r);
        if (s) s.fail_();
        return;
      }
    }
    if (!s) return;
    // A camera replaced by a later one of its name stays known to the
    // stream until the read ends.
    a3d_io::ReadKeeper::keep(s, camera);
    cameras.insert_or_assign(std::move(name), std::move(camera));
  }
}

std::size_t Animation::memory_size() const {
  std::size_t size = 272;
  for (const auto& object : objects) {
    if (!object) continue;
    size += 1030 + object->transformation_name.size() + object->name.size() + 480;
    for (const Map* map : {&object->material.map, &object->material.second_map})
      size += 218 + map->file_name.size() + map->video_name.size();
  }
  return size;
}

void Animation::find_objects(const std::string& name,
                             std::vector<std::shared_ptr<Object>>& list) const {
  for (const auto& object : objects)
    if (object && object->name == name) list.push_back(object);
}

}  // namespace talvo::kiln::a3d
