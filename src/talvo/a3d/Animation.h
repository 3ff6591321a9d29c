#pragma once

// A loaded 3-D animation: its objects, cameras and camera switch, named
// transformations, fog and sound tracks, read from ".a3d" streams.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Matrix4.h"
#include "talvo/a3d/AnimationParts.h"
#include "talvo/a3d/Controllers.h"
#include "talvo/a3d/Interpolator.h"

namespace talvo::kiln::a3d {

class AnimationLoaderBase;

class Animation {
 public:
  // Versions above this read as this one.
  static constexpr std::uint32_t newest_version = 7;

  struct SoundInfo {
    std::string name;
    std::vector<std::int32_t> sound_ids;  // the loaded sound of each variant
    bool fade_in = false;
    bool loop = false;
    float start = 0;
    float stop = 0;  // 0: none
  };

  using CameraSwitch = g::DiscreteInterpolator<g::DiscreteKey<std::string>>;

  Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // Replaces the content with the animation body of the stream (its header
  // already read). A failure raised by the stream passes to the caller;
  // what was read before it stays.
  void read(io::IStream& s);
  // Empties the content and the render caches, and forgets the current
  // camera and its name.
  void clear();
  // Invalidates the cached render data.
  void reset_cache();

  // Reads the ".snd" companion body into the sound tracks.
  void read_sounds(io::IStream& s);
  // Loads the textures of every object's maps from the folder (empty or
  // ending in "/").
  void load_textures(AnimationLoaderBase& loader, const std::string& folder, int report_mode);

  // The size an animation resource reports.
  std::size_t memory_size() const;
  // Appends every object of the name, in object order.
  void find_objects(const std::string& name, std::vector<std::shared_ptr<Object>>& list) const;
  bool loop_sounds() const { return loop_sounds_; }

  Camera* current_camera = nullptr;  // not owned
  std::map<std::string, std::shared_ptr<Camera>> cameras;
  std::shared_ptr<CameraSwitch> camera_switch;
  std::string current_camera_name;
  std::vector<std::shared_ptr<Object>> objects;
  std::map<std::string, g::TransformationController> named_transformations;
  float chunks_time = -1;
  float chunks_ut_time = -1;
  float posed_time = -1;
  Kiln::Matrix4 chunks_ut_camera;
  bool use_ut = false;
  Fog fog;
  std::int32_t reserved_pair[2] = {-1, -1};
  std::vector<std::shared_ptr<SoundInfo>> sounds;
  bool loop_sounds_ = false;

 private:
  void read_cameras(io::IStream& s);
};

}  // namespace talvo::kiln::a3d
