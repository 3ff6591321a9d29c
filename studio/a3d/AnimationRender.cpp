// The animation player: time, placement, sound tracks, drawing and hit
// tests of one playing instance.

#include "studio/a3d/AnimationRender.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/core/util/Strings.h"
#include "framework/graphics/Graphics.h"
#include "platform/posix/crand.h"
#include "studio/a3d/SoundFunctions.h"
#include "talvo/Profiler.h"

namespace talvo::kiln::a3d {
namespace {

constexpr float fade_speed = 0.008f;

// [lo, hi): the lower bound included, the upper excluded.
struct Window {
  float lo;
  float hi;
  // Half-open, so consecutive steps that share a border do not both hold it: a track starting at
  // 0.5 belongs to the step 0.5..0.6 and not to 0.4..0.5.
  bool holds(float t) const { return lo <= t && t < hi; }
};

// A variant of the track, chosen by the C library's generator.
std::int32_t pick_variant(const Animation::SoundInfo& track) {
  // The list must not be empty, or the remainder divides by zero; both callers test that first.
  return track.sound_ids[static_cast<std::size_t>(platform::crand()) % track.sound_ids.size()];
}

}  // namespace

AnimationRender::AnimationRender() = default;

// Each sound has its own try block: a failure on one does not keep the others from fading, and no
// exception leaves the destructor, which would end the program.
AnimationRender::~AnimationRender() {
  for (const PlayingSound& p : playing_) {
    try {
      fade_out_sound(p.handle, true, fade_speed);
    } catch (...) {
      // The sound functions are gone; so are their sounds.
    }
  }
}

void AnimationRender::set_animation(std::shared_ptr<Animation> animation) {
  animation_ = std::move(animation);
}

void AnimationRender::set_rotation(float angle, const Point2f& centre) {
  rotation_ = angle;
  rotation_centre_ = centre;
}

float AnimationRender::play_time() const { return animation_ ? animation_->play_time() : 0.0f; }

bool AnimationRender::is_looped() const { return animation_ && animation_->is_looped(); }

// The comparison is strict, so a player standing exactly at the play time is not finished yet.
bool AnimationRender::finished() const { return !animation_ || play_time() < time_; }

void AnimationRender::update(float dt) {
  ProfileBlock block("AnimationRender::update()");
  const float p = time_;
  // The time advances even without an animation.
  time_ = p + dt;
  if (!animation_) return;
  // Two windows, since a step may cross the end of a lap. They are the same unless sounds loop and
  // the time is past the first lap.
  Window a{p, p + dt};
  Window b = a;
  if (animation_->loop_sounds()) {
    const float length = animation_->play_time();
    if (length < time_) {
      // With length 10, a step from 9.9 to 10.2 gives a = 9.9..10.2 and b = -0.1..0.2: a catches
      // tracks at the end of the old lap, b those at the start of the new one.
      a.lo = std::fmod(p, length);
      a.hi = a.lo + dt;
      b.hi = std::fmod(p + dt, length);
      b.lo = b.hi - dt;
    }
  }

  for (const auto& track : animation_->sounds) {
    if (!track || !(a.holds(track->start) || b.holds(track->start))) continue;
    // A looping track that this player already runs goes on as it is.
    const bool running = std::any_of(playing_.begin(), playing_.end(), [&](const PlayingSound& e) {
      // The track is held weakly, so an entry whose track is gone locks to null and does not count
      // as running.
      const auto t = e.track.lock();
      return t && t->name == track->name && t->start == track->start && t->loop;
    });
    // The empty list has to be ruled out before pick_variant.
    if (running || track->sound_ids.empty()) continue;
    const std::int32_t handle = play_sound(pick_variant(*track), track->loop);
    if (track->fade_in) fade_in_sound(handle, fade_speed);
    playing_.push_back({track, handle});
  }
  // Stops are handled after starts, so a track whose start and stop fall into the same step is
  // started and then stopped. A stop of 0 means the track has none.
  for (const PlayingSound& e : playing_) {
    const auto track = e.track.lock();
    if (track && track->stop != 0 && (a.holds(track->stop) || b.holds(track->stop)))
      stop_sound(e.handle);
  }
}

void AnimationRender::set_time(float t) {
  time_ = t;
  std::vector<PlayingSound> stopped;
  // The list is emptied before the sounds are stopped, so an exception from stop_sound leaves no
  // old handles in playing_.
  stopped.swap(playing_);
  for (const PlayingSound& p : stopped) stop_sound(p.handle);
  if (!animation_ || !restart_sounds) return;
  for (const auto& track : animation_->sounds) {
    // A track starting exactly at t is left out here, because the window of the next update
    // includes t and will start it.
    if (!track || !(track->start < t) || track->sound_ids.empty()) continue;
    const std::int32_t id = pick_variant(*track);
    // The variant is picked first because its length decides: a 3 long sound started at 2 is still
    // audible at 4, where it resumes at position 2, but not at 6 unless it loops.
    if (!(t < track->start + sound_length(id)) && !track->loop) continue;
    const std::int32_t handle = play_sound(id, track->loop);
    set_sound_position(handle, t - track->start);
    // Faded in whatever the track's fade_in says, since playback begins in the middle of the
    // sound.
    fade_in_sound(handle, fade_speed);
    playing_.push_back({track, handle});
  }
}

Kiln::Matrix4 AnimationRender::get_transformation() const {
  ProfileBlock block("AnimationRender::get_transformation");
  Kiln::Matrix4 m = Kiln::Matrix4::Identity();
  // Mirroring negates x before anything else, so the flip is about the animation's own x = 0.
  m.Scale(mirror ? -scale : scale, scale, scale, 1);
  if (rotation_ != 0) {
    Kiln::Matrix4 r = Kiln::Matrix4::Identity();
    const float c = std::cos(rotation_);
    const float s = std::sin(rotation_);
    // With row vectors and y pointing down, a positive angle turns clockwise: around (10, 0), a
    // quarter turn takes (15, 0) to (10, 5). The centre is in scaled units, before the position is
    // added.
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    m.Translate(-rotation_centre_.x, -rotation_centre_.y, 0);
    m *= r;
    m.Translate(rotation_centre_.x, rotation_centre_.y, 0);
  }
  m.Translate(position_.x, position_.y, 0);
  // A chain that comes back to a player stops there.
  std::vector<const AnimationRender*> seen{this};
  // Each name refers to a transformation in the next player up, so it is replaced by the parent's
  // own attach_name at the end of each pass.
  std::string name = attach_name;
  for (const AnimationRender* p = parent; p; p = p->parent) {
    if (std::find(seen.begin(), seen.end(), p) != seen.end()) break;
    seen.push_back(p);
    // The named point is taken at the parent's own time. A parent without animation still adds its
    // scale and position.
    if (p->animation_) m *= p->animation_->object_transformation(name, p->time_);
    m.Scale(p->scale, p->scale, p->scale, 1);
    m.Translate(p->position_.x, p->position_.y, 0);
    name = p->attach_name;
  }
  return m;
}

void AnimationRender::render(Kiln::Graphics& g) {
  if (!animation_) return;
  // Repeated on each draw because the animation is shared: another player may have put its own
  // images into the same maps since.
  for (const auto& [name, image] : texture_overrides_) animation_->set_texture(name, image);
  const Kiln::Matrix4 placement = get_transformation();
  animation_->render(&g, &placement, time_, color_, draw_mode_override, draw_mode_filter);
}

FloatRect AnimationRender::out_box() const {
  ProfileBlock block("a3d::AnimationRender::out_box()");
  if (!animation_) return {};
  const FloatRect d = animation_->dimensions(time_);
  const Kiln::Matrix4 m = get_transformation();
  FloatRect box{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  // All four corners are needed because rotation changes which of them are outermost: a 10 x 4 box
  // turned by a quarter becomes 4 x 10.
  for (const auto& [x, y] : {std::pair{d.min_x, d.min_y}, std::pair{d.min_x, d.max_y},
                             std::pair{d.max_x, d.min_y}, std::pair{d.max_x, d.max_y}}) {
    Vector3f p(x, y, 0);
    Kiln::Matrix4::TransformPoint(p, m);
    box.min_x = std::min(box.min_x, p.x);
    box.min_y = std::min(box.min_y, p.y);
    box.max_x = std::max(box.max_x, p.x);
    box.max_y = std::max(box.max_y, p.y);
  }
  return box;
}

// The player's position, rotation and scale play no part; the point is sampled in software at
// scale 1.
std::uint32_t AnimationRender::pixel_at(const math::Point2<int>& point) const {
  if (!animation_) return 0;
  const float x = static_cast<float>(point.x);
  return animation_->get_pixel({mirror ? -x : x, static_cast<float>(point.y)}, time_, true, 1);
}

Object* AnimationRender::object_at(const Point2f& point,
                                   const Animation::ObjectFilter& filter) const {
  if (!animation_) return nullptr;
  Vector3f q(point.x, point.y, 0);
  // Brings the screen point back to the animation's pixel coordinates, which both kinds of ray
  // below start from.
  Kiln::Matrix4::TransformPoint(q, Kiln::Matrix4::Inverse(get_transformation()));
  Ray ray;
  if (const Camera* camera = animation_->current_camera) {
    const Ray through = camera_ray(*camera, q.x, q.y);
    const Vector3f& o = through.origin;
    const Vector3f& e = through.end;
    ray.origin = o;
    // camera_ray goes a single step from the origin; its direction is kept and the end moved 10000
    // times as far.
    ray.end = {o.x + 10000 * (e.x - o.x), o.y + 10000 * (e.y - o.y), o.z + 10000 * (e.z - o.z)};
  } else {
    // Without a camera the view is flat, so the ray runs parallel to z through the point.
    ray = {{q.x, q.y, -10000}, {q.x, q.y, 10000}};
  }
  return animation_->object_at(time_, ray, filter);
}

void AnimationRender::set_texture(const std::string& name,
                                  const std::shared_ptr<Kiln::Image>& image) {
  // Only stored here; render puts it into the animation, so pixel_at before the next draw still
  // sees the earlier texture.
  texture_overrides_[name] = image;
}

Ray camera_ray(const Camera& camera, float x, float y) {
  const float* v = camera.viewport;
  const float w = v[2] - v[0];
  const float h = v[3] - v[1];
  // The rows of the inverse view are the camera's axes in the world, with its position in row 3.
  const Kiln::Matrix4 vi = Kiln::Matrix4::Inverse(camera.view);
  const auto& i = vi.m;
  Ray ray;
  if (!camera.orthographic) {
    // Turns the pixel into -1..1 and divides by the projection's scale, which gives the sideways
    // offset at one unit of depth: x = 600 at width 800 is 0.5 before the division. y is negated
    // because pixels count downwards.
    const float nx = (2 * x / w - 1) / camera.projection.m[0][0];
    const float ny = -((2 * y / h - 1) / camera.projection.m[1][1]);
    ray.origin = {i[3][0], -i[3][1], i[3][2]};
    // The direction is the view axis plus the offsets along the camera's other two axes, with the
    // resulting y negated into the pixel sense.
    const Vector3f d{ny * i[1][0] + nx * i[0][0] + i[2][0],
                     -(ny * i[1][1] + nx * i[0][1] + i[2][1]),
                     ny * i[1][2] + nx * i[0][2] + i[2][2]};
    ray.end = {ray.origin.x + d.x, ray.origin.y + d.y, ray.origin.z + d.z};
    return ray;
  }
  Kiln::Matrix4 s;
  // Maps -1..1 to viewport pixels: with x0 = 0 and w = 800, -1 goes to 0 and 1 to 800. The
  // negative y factor turns the axis downwards.
  s.m[0][0] = w / 2;
  s.m[1][1] = -h / 2;
  s.m[2][2] = 1;
  s.m[3][3] = 1;
  s.m[3][0] = v[0] + w / 2;
  s.m[3][1] = v[1] + h / 2;
  Kiln::Matrix4 m = camera.view;
  m *= camera.projection;
  m *= s;
  Vector3f p(x, y, 0);
  Kiln::Matrix4::TransformPoint(p, Kiln::Matrix4::Inverse(m));
  ray.origin = {p.x, -p.y, p.z};
  // Orthographic rays are parallel, so the origin varies with the point while the direction is the
  // view axis.
  ray.end = {p.x + i[2][0], -p.y - i[2][1], p.z + i[2][2]};
  return ray;
}

// Compares without regard to case, with or without the extension: "Leaf" and "leaf.png" both match
// a map of "Leaf.png". All matching objects take the image, in their first map only.
bool Animation::set_texture(const std::string& name, const std::shared_ptr<Kiln::Image>& image) {
  ProfileBlock block("Animation::set_texture()");
  const std::string wanted = Kiln::StringToLower(name);
  bool taken = false;
  for (const auto& object : objects) {
    if (!object) continue;
    Map& map = object->material.map;
    // Maps with frames are left alone, whatever their file name.
    if (!map.frames.empty()) continue;
    const std::string file = Kiln::StringToLower(map.file_name);
    const std::size_t dot = file.rfind('.');
    // Only the part after the last dot counts as extension, so "a.b.png" also answers to "a.b" but
    // not to "a".
    if (file == wanted || (dot != std::string::npos && file.substr(0, dot) == wanted)) {
      map.texture = image;
      taken = true;
    }
  }
  return taken;
}

}  // namespace talvo::kiln::a3d
