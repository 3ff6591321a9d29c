#pragma once

// Time-driven controllers and the objects they drive. A controller maps the
// global time of an animation to its own local time (offset, speed, range,
// loop mode) and applies its value for that time to its target; a controlled
// object owns a list of controller handles and hands them the time once per
// frame.

#include <cstdint>
#include <limits>
#include <list>

#include "talvo/RefPtr.h"
#include "talvo/io/Object.h"

namespace talvo::g {

class ControlledObj;

class Controller : public io::Object {
 public:
  enum LoopMode : std::int32_t { clamp = 0, repeat = 1, ping_pong = 2 };

  // Head markers of the stream forms.
  static constexpr std::uint16_t marker_first = 0xFF00;
  static constexpr std::uint16_t marker_current = 0xFF02;

  Controller() = default;
  // Copies every field but the target.
  Controller(const Controller& other);
  // Copies every field but the target, which stays.
  Controller& operator=(const Controller& other);
  ~Controller() override = default;

  // The controller head.
  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;

  // Computes the value for the time and applies it to the target.
  virtual void apply(float time) = 0;
  // Answers false in every controller class.
  virtual bool is_exclusive() const { return false; }

  // The local time of a global time; also kept in current_time. A disabled
  // controller returns current_time unchanged.
  float local_time(float time);

  void set_min_time(float t) { min_time = t; }
  void set_max_time(float t) { max_time = t; }
  void set_loop_mode(std::int32_t mode) { loop_mode = mode; }

  ControlledObj* target = nullptr;  // not owned
  bool enabled = true;
  bool expired = false;
  std::int32_t loop_mode = repeat;
  float min_time = 0;
  float max_time = std::numeric_limits<float>::infinity();
  float time_offset = 0;
  float speed = 1;
  float start_time = 0;
  float current_time = 0;
};

using ControllerList = std::list<RefPtr<Controller>>;

class ControlledObjMixin {
 public:
  ControlledObjMixin() = default;
  ControlledObjMixin(const ControlledObjMixin&) = default;
  ControlledObjMixin& operator=(const ControlledObjMixin&) = default;
  virtual ~ControlledObjMixin() = default;

  // Removes the first entry holding the controller.
  virtual void detach(Controller* controller);

  ControllerList controllers;
};

class ControlledObj : public io::Object, public ControlledObjMixin {
 public:
  ControlledObj() = default;
  // A deep copy: every controller is cloned through its factory.
  ControlledObj(const ControlledObj& other);
  // Takes the source's controller handles (shared, not cloned).
  ControlledObj& operator=(const ControlledObj& other);
  ~ControlledObj() override = default;

  // The controller list: a count, then one object record per entry.
  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;

  // Targets the controller at this object and appends it.
  virtual ControllerList::iterator attach(const RefPtr<Controller>& controller);
  // Drops expired controllers and applies the others.
  virtual void update(float time);
};

// A copy of the controller made through the factory registered under its
// persistent type name; throws FactoryExc when there is none.
RefPtr<Controller> clone_controller(const Controller& source);

}  // namespace talvo::g
