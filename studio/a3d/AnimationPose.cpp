// Posing an animation for a time, its length and looping, and its named
// transformations.

#include <algorithm>
#include <cfloat>

#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationDrawing.h"
#include "talvo/Profiler.h"

namespace talvo::kiln::a3d {
namespace {

// The camera switch's value at a time, without copying it; the empty name
// without keys.
const std::string& switch_value(const Animation::CameraSwitch& sw, float time) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  if (sw.keys.empty()) return none;
  // Takes the last key not later than the time, or the first key when the time precedes them all:
  // with keys at 2 and 10, the times 1 and 5 both give the key at 2.
  auto later = sw.keys.upper_bound(time);
  if (later == sw.keys.begin()) return later->value;
  return (later - 1)->value;
}

// Visits every controller the length and looping of an animation depend
// on: objects (transformation, material, maps, own, morph), fog, named
// transformations and the camera the switch names last. The switch's own
// key span goes to on_switch.
template <class OnController, class OnSwitch>
void visit_controllers(const Animation& a, OnController on_controller, OnSwitch on_switch) {
  const auto list = [&](const g::ControlledObj& o) {
    for (const RefPtr<g::Controller>& c : o.controllers)
      if (c) on_controller(*c);
  };
  for (const auto& object : a.objects) {
    if (!object) continue;
    on_controller(object->transformation);
    list(object->material);
    list(object->material.map);
    list(object->material.second_map);
    list(*object);
    list(object->morph);
  }
  list(a.fog);
  for (const auto& [name, t] : a.named_transformations) on_controller(t);
  if (a.camera_switch) {
    on_switch(*a.camera_switch);
    // Only the camera of the last key counts here; a name without a camera adds nothing.
    if (!a.camera_switch->keys.empty()) {
      auto it = a.cameras.find(a.camera_switch->keys.back().value);
      if (it != a.cameras.end() && it->second) {
        on_controller(it->second->transformation);
        list(*it->second);
      }
    }
  }
}

}  // namespace

// Points are row vectors, so the factors act in the order written: view, y flip, projection,
// viewport. The camera stores viewport corners while the last factor takes a size, hence the
// differences.
Kiln::Matrix4 camera_pixel_matrix(const Camera& camera) {
  const float* v = camera.viewport;
  Kiln::Matrix4 m = Kiln::Matrix4::Identity();
  m *= camera.view;
  m.Scale(1, -1, 1, 1);
  m *= camera.projection;
  m *= matrix_viewport(v[0], v[1], v[2] - v[0], v[3] - v[1], 0, 1);
  return m;
}

void Animation::set_time(float time) {
  ProfileBlock block("a3d::Animation::set_time");
  // A repeated time returns at once, so a controller changed after posing has no effect here until
  // the time differs from posed_time.
  if (time == posed_time) return;
  for (const auto& object : objects) {
    if (!object) continue;
    // Controllers can drive visibility and alpha, so each update has to run before the test that
    // reads its value.
    object->update(time);
    if (!(object->visibility > 0)) continue;
    Material& material = object->material;
    material.update(time);
    // Hidden, transparent and untextured objects keep their last pose.
    if (material.alpha > 0 && material.map.texture) {
      object->transformation.apply(time);
      object->morph.update(time);
    }
  }
  if (camera_switch) {
    const std::string& name = switch_value(*camera_switch, time);
    // The map is searched only when the name changes. An unknown name clears the current camera
    // and is remembered as well, so it is not looked up again on the next call.
    if (name != current_camera_name) {
      auto it = cameras.find(name);
      current_camera = it != cameras.end() ? it->second.get() : nullptr;
      current_camera_name = name;
    }
  }
  // Runs after the switch, so that a camera chosen just now is posed for this same time.
  if (current_camera) current_camera->update(time);
  if (fog.enabled) fog.update(time);
  posed_time = time;
}

// The result is the latest end, not the distance from the earliest begin: spans 2 to 5 and 1 to 8
// give 8. Without a span that ends above 0 it is 0.
float Animation::play_time() const {
  ProfileBlock block("Animation::play_time()");
  float lo = FLT_MAX;
  float hi = FLT_MIN;
  const auto span = [&](float begin, float end) {
    // A controller whose keys span no time is constant and does not lengthen the animation.
    if (begin == end) return;
    lo = std::min(lo, begin);
    hi = std::max(hi, end);
  };
  visit_controllers(
      *this, [&](const g::Controller& c) { span(c.min_time, c.max_time); },
      [&](const CameraSwitch& sw) { span(sw.begin_time, sw.end_time); });
  if (hi == FLT_MIN || lo == FLT_MAX) return 0;
  return hi;
}

bool Animation::is_looped() const {
  bool looped = false;
  visit_controllers(
      *this,
      [&](const g::Controller& c) { looped = looped || c.loop_mode != g::Controller::clamp; },
      [](const CameraSwitch&) {});
  return looped;
}

bool Animation::has_transformation(const std::string& name) const {
  return named_transformations.count(name) != 0;
}

// Only the named transformation is evaluated at the time given. The camera matrices are used as
// the last camera update left them, so call set_time first when both must agree.
Kiln::Matrix4 Animation::object_transformation(const std::string& name, float time) {
  auto it = named_transformations.find(name);
  if (it == named_transformations.end()) return Kiln::Matrix4::Identity();
  Kiln::Matrix4 m = named_pose(it->second, time);
  if (current_camera) {
    m *= camera_pixel_matrix(*current_camera);
  } else {
    m.Scale(1, -1, 1, 1);
  }
  return m;
}

Point2f Animation::point_position(const std::string& name, float time) {
  if (!has_transformation(name)) return {};
  const Kiln::Matrix4 m = object_transformation(name, time);
  // (0, 0, 0, 1) x m is its last row.
  const float w = m.m[3][3];
  // The division by w undoes the perspective: a last row of (200, 100, 0, 2) is the point (100,
  // 50).
  return {m.m[3][0] / w, m.m[3][1] / w};
}

Kiln::Matrix4 named_pose(g::TransformationController& c, float time) {
  Kiln::Matrix4 m = c.base;
  m *= c.transformation_at_local(c.local_time(time));
  return m;
}

}  // namespace talvo::kiln::a3d
