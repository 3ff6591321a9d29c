#pragma once

// A loaded 3-D animation: its objects, cameras and camera switch, named
// transformations, fog and sound tracks, read from ".a3d" streams; posed
// for a time, turned into cached render chunks, drawn on the textured or
// the hardware path, and asked for its covered rectangle, its colour at a
// point and the object under a ray.
//
// Posing, drawing and the queries run on the main thread only: the chunk
// caches and the draw batch are shared.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "framework/graphics/Matrix4.h"
#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/Controllers.h"
#include "studio/a3d/Interpolator.h"
#include "studio/a3d/RayPick.h"
#include "studio/a3d/RenderChunks.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Graphics;
class ImageGraphics;
}  // namespace Kiln

namespace talvo::kiln {
class Sound;
}

namespace talvo::kiln::a3d {

using Point2f = math::Point2<float>;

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
    float stop = 0;                                   // 0: none
    std::vector<std::shared_ptr<Sound>> held_sounds;  // keeps the ids loaded
  };

  using CameraSwitch = g::DiscreteInterpolator<g::DiscreteKey<std::string>>;

  // The triangles of one object projected into the animation's pixel space
  // (textured path).
  struct RenderChunk {
    std::vector<RenderVertex> vertices;
    Material* material = nullptr;  // not owned
    float depth = -1000000;        // the largest projected z
    float alpha = 0;               // material alpha x object visibility
  };

  // The triangles of one object in its own space, with the matrices that
  // place them (hardware path and ray picks).
  struct RenderChunkUT {
    std::vector<RenderVertex> vertices;
    Material* material = nullptr;  // not owned
    Kiln::Matrix4 world;
    const Kiln::Matrix4* texture_matrix0 = nullptr;  // of the map
    const Kiln::Matrix4* texture_matrix1 = nullptr;  // of the second map
    float depth = 0;
    float alpha = 0;
    Object* object = nullptr;  // not owned
  };

  using ChunkList = std::vector<std::shared_ptr<RenderChunk>>;
  using ChunkListUT = std::vector<std::shared_ptr<RenderChunkUT>>;
  // Decides whether a picked object counts, given the texel hit.
  using ObjectFilter = std::function<bool(Object*, const Kiln::Color&)>;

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
  // Empties both chunk lists and forgets their times and the posed time.
  void reset_cache();

  // Posing. set_time applies every controller that matters for the time and
  // chooses and updates the camera in effect; nothing happens when the time
  // is the one last posed.
  void set_time(float time);
  // The latest end of the controllers that span a time; 0 without any.
  float play_time() const;
  // Whether any controller repeats.
  bool is_looped() const;
  bool has_transformation(const std::string& name) const;
  // The named transformation's local space to the animation's pixel space
  // (through the camera last posed); the identity for an absent name.
  Kiln::Matrix4 object_transformation(const std::string& name, float time);
  // The origin of the named transformation in pixels; (0, 0) when absent.
  Point2f point_position(const std::string& name, float time);

  // Render chunks, rebuilt when their time (and camera matrix) changes.
  void get_render_chunks(float time);
  void get_render_chunks_ut(float time, const Kiln::Matrix4& camera);
  // Adds the chunk of one drawable object as entry count of the list,
  // reusing an entry nobody else holds.
  void create_chunks(Object& object, ChunkList& list, std::size_t& count);
  // The sort key of a hardware chunk: the reference point (or the named
  // transformation's origin) seen through the chunk camera, plus the bias.
  float chunk_depth(const Object& object, const Vector3f& point, float time,
                    const Kiln::Matrix4& world);

  // Drawing. placement maps the animation's pixels to the graphics'
  // pixels; a draw mode override of -1 keeps each material's mode, a
  // filter of -1 draws every material. The graphics must be an image
  // graphics (every context of the program is one).
  void render(Kiln::Graphics* g, const Kiln::Matrix4* placement, float time, Kiln::Color tint,
              int draw_mode_override, int draw_mode_filter);
  // Placed by S(scale) x T(x, y).
  void render_at(Kiln::Graphics* g, float x, float y, float time, float scale, Kiln::Color tint,
                 int draw_mode_override);
  void render_at(Kiln::Graphics* g, const Point2f& at, float time, float scale, Kiln::Color tint,
                 int draw_mode_override);
  void render_t(Kiln::Graphics* g, const Kiln::Matrix4* placement, float time, Kiln::Color tint,
                int draw_mode_override, int draw_mode_filter);
  void render_ut(Kiln::Graphics* g, const Kiln::Matrix4* placement, float time, Kiln::Color tint,
                 int draw_mode_override, int draw_mode_filter);
  void draw_chunks_ut(const ChunkListUT& list, Kiln::Graphics* g, const Kiln::Matrix4* placement,
                      Kiln::Color tint, int draw_mode_override, int draw_mode_filter);

  // Queries. The rectangle the textured chunks cover, (0, 0, 0, 0) without
  // chunks.
  FloatRect dimensions(float time);
  // The 0xAARRGGBB colour drawn at the point (taken in the space scaled by
  // scale), 0 outside the covered rectangle: drawn in software into a
  // memory image, or through the device into a shared render target.
  std::uint32_t get_pixel(const Point2f& point, float time, bool software, float scale);
  // The object whose visible texture lies under the ray, nearest chunk
  // first; with a filter, the first object it accepts.
  Object* object_at(float time, const Ray& ray, const ObjectFilter& filter = {});
  // Gives the image to the first map of every object whose map has no
  // frames and whose file name, without its extension, is the name (both
  // in lower case); true when one took it.
  bool set_texture(const std::string& name, const std::shared_ptr<Kiln::Image>& image);
  // Releases the render target the device variant of get_pixel shares;
  // the application calls it when it shuts down.
  static void release_pixel_target();

  // Reads the ".snd" companion body into the sound tracks.
  void read_sounds(io::IStream& s);
  // Loads the textures of every object's maps from the folder (empty or
  // ending in "/"); a file left out is named as the owner's when one is
  // given.
  void load_textures(AnimationLoaderBase& loader, const std::string& folder, int report_mode,
                     const std::string& owner = {});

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
  ChunkList chunks;
  ChunkListUT chunks_ut;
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
