#include "studio/a3d/Controller.h"

#include <cmath>

#include "studio/a3d/StreamRead.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace talvo::g {

Controller::Controller(const Controller& other)
    : io::Object(other),
      enabled(other.enabled),
      expired(other.expired),
      loop_mode(other.loop_mode),
      min_time(other.min_time),
      max_time(other.max_time),
      time_offset(other.time_offset),
      speed(other.speed),
      start_time(other.start_time),
      current_time(other.current_time) {}

Controller& Controller::operator=(const Controller& other) {
  enabled = other.enabled;
  expired = other.expired;
  loop_mode = other.loop_mode;
  min_time = other.min_time;
  max_time = other.max_time;
  time_offset = other.time_offset;
  speed = other.speed;
  start_time = other.start_time;
  current_time = other.current_time;
  return *this;
}

float Controller::local_time(float time) {
  if (!enabled) return current_time;
  const float a = (time - start_time) * speed + time_offset;
  current_time = a;
  float result;
  if (loop_mode != clamp && max_time != std::numeric_limits<float>::infinity()) {
    const float range = max_time - min_time;
    if (!(range > 0)) {
      result = min_time;
    } else {
      const float u = (a - min_time) / range;
      const float f = std::floor(u);
      const float frac = u - f;
      // fmod keeps the parity test defined for any float.
      const bool odd = std::fmod(f, 2.0f) != 0.0f;
      if (loop_mode == repeat || !odd) {
        result = min_time + frac * range;
      } else {
        result = max_time - frac * range;
      }
    }
  } else {
    result = a < min_time ? min_time : a;
    if (result > max_time) result = max_time;
  }
  current_time = result;
  return result;
}

void Controller::save(io::OStream& s) const {
  s.write_value(marker_current);
  s.write_value(static_cast<std::uint8_t>(enabled ? 1 : 0));
  s.write_value(static_cast<std::uint8_t>(expired ? 1 : 0));
  s.write_uint32(0);  // the target: a null reference
  s.write_value(loop_mode);
  s.write_value(min_time);
  s.write_value(max_time);
  s.write_value(time_offset);
  s.write_value(speed);
}

void Controller::load(io::IStream& s) {
  target = nullptr;
  std::uint16_t marker = 0;
  if (!s.read_value(marker)) return;
  if (marker < marker_first) {
    a3d_io::step_back(s, 2);
    marker = marker_first;
  }
  if (marker == marker_first) {
    std::uint32_t on = 0;
    if (s.read_uint32(on)) enabled = on != 0;
    a3d_io::skip_object_record(s);
    return;
  }
  std::uint8_t byte = 0;
  if (s.read_value(byte)) enabled = byte != 0;
  if (marker >= marker_current) {
    if (s.read_value(byte)) expired = byte != 0;
  } else {
    expired = false;
  }
  a3d_io::skip_object_record(s);
  s.read_value(loop_mode);
  s.read_value(min_time);
  s.read_value(max_time);
  s.read_value(time_offset);
  s.read_value(speed);
}

void ControlledObjMixin::detach(Controller* controller) {
  for (auto it = controllers.begin(); it != controllers.end(); ++it) {
    if (it->get() == controller) {
      controllers.erase(it);
      return;
    }
  }
}

ControlledObj::ControlledObj(const ControlledObj& other) : io::Object(other), ControlledObjMixin() {
  for (const RefPtr<Controller>& entry : other.controllers) {
    if (!entry) {
      controllers.emplace_back();
      continue;
    }
    attach(clone_controller(*entry));
  }
}

ControlledObj& ControlledObj::operator=(const ControlledObj& other) {
  controllers = other.controllers;
  return *this;
}

ControllerList::iterator ControlledObj::attach(const RefPtr<Controller>& controller) {
  if (controller) controller->target = this;
  return controllers.insert(controllers.end(), controller);
}

void ControlledObj::update(float time) {
  for (auto it = controllers.begin(); it != controllers.end();) {
    Controller* c = it->get();
    if (!c) {
      ++it;
      continue;
    }
    if (c->expired) {
      it = controllers.erase(it);
      continue;
    }
    c->target = this;
    c->apply(time);
    ++it;
  }
}

void ControlledObj::save(io::OStream& s) const {
  s.write_uint32(static_cast<std::uint32_t>(controllers.size()));
  // Every entry is written in full: a list that holds one controller twice
  // reads back as two controllers, never as one object with two owners.
  for (const RefPtr<Controller>& entry : controllers) {
    if (!s) return;
    if (!entry) {
      s.write_object(nullptr, {});
      continue;
    }
    const Controller& controller = *entry;
    s.write_object(&controller, persistent_type_name(typeid(controller)), true);
  }
}

void ControlledObj::load(io::IStream& s) {
  std::uint32_t count = 0;
  // A record is at least its identity word.
  if (!a3d_io::read_count(s, count, 4)) return;
  for (std::uint32_t i = 0; i < count && s; ++i) {
    const io::RecordRead r = s.read_object_record_(nullptr);
    if (!s) {
      a3d_io::drop_fresh(s, r);
      return;
    }
    if (!r.ptr) continue;  // a null or skipped record
    Controller* c = io::object_cast<Controller>(static_cast<io::Object*>(r.ptr));
    if (!r.fresh || !c) {
      a3d_io::drop_fresh(s, r);
      s.fail_();
      return;
    }
    a3d_io::mark_owned(s, r.identity);
    controllers.emplace_back(c);
  }
}

RefPtr<Controller> clone_controller(const Controller& source) {
  const std::string& name = persistent_type_name(typeid(source));
  AbstractFactory* factory = find_factory(name);
  if (!factory) throw_factory_exception(name);
  void* storage = factory->allocate();
  try {
    factory->uninitialized_copy(storage, &source);
  } catch (...) {
    ::operator delete(storage);
    throw;
  }
  io::Object* object = factory->as_object(storage);
  Controller* copy = object ? dynamic_cast<Controller*>(object) : nullptr;
  if (!copy) {
    factory->destroy(storage);
    throw_factory_exception(name);
  }
  return RefPtr<Controller>(copy);
}

}  // namespace talvo::g
