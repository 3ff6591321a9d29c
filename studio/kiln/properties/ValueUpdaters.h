#pragma once

// Value updaters: a property passes its value text to them when read and on
// every later change; they turn it into a typed value and store it into a
// variable of an object (ValueUpdater) or call a setter (PropertyValueUpdater).
// Pairs and colours are read with parse_ints and applied only when the text
// holds the right count of numbers.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "framework/core/types/Color.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"
#include "talvo/math/Vector2.h"
#include "talvo/properties/PropertyValueUpdaterBase.h"

namespace talvo::properties {

namespace detail {

// The typed value of a text; false when nothing is to be applied.
bool convert_value(const std::string& text, float& out);
bool convert_value(const std::string& text, bool& out);
bool convert_value(const std::string& text, std::string& out);
bool convert_value(const std::string& text, int& out);
bool convert_value(const std::string& text, unsigned int& out);
// Exactly two numbers.
bool convert_value(const std::string& text, math::Point2<int>& out);
bool convert_value(const std::string& text, math::Vector2<int>& out);
bool convert_value(const std::string& text, math::Dimensions2<int>& out);
// Exactly three or four numbers, each taken to its low eight bits.
bool convert_value(const std::string& text, Kiln::Color& out);
// Three or more numbers, the first four used, each to its low eight bits.
bool convert_setter_color(const std::string& text, Kiln::Color& out);

}  // namespace detail

// Stores the converted value into a variable of its object, then calls the
// change callback when there is one.
template <class T>
class ValueUpdater : public PropertyValueUpdaterBase {
 public:
  ValueUpdater(T* target, std::function<void()> on_change)
      : target_(target), on_change_(std::move(on_change)) {}

  void update(const std::string& value) override {
    T converted{};
    if (!detail::convert_value(value, converted)) return;
    *target_ = converted;
    if (on_change_) on_change_();
  }

 private:
  T* target_;
  std::function<void()> on_change_;
};

// Calls a setter with the converted value. Arg is the setter's parameter
// type (a value or a constant reference). An empty setter throws
// std::bad_function_call when applied.
template <class Arg>
class PropertyValueUpdater : public PropertyValueUpdaterBase {
 public:
  using Value = std::remove_cvref_t<Arg>;
  using Setter = std::function<void(Arg)>;

  explicit PropertyValueUpdater(Setter setter) : setter_(std::move(setter)) {}

  void update(const std::string& value) override {
    Value converted{};
    bool apply = false;
    if constexpr (std::is_same_v<Value, Kiln::Color>)
      apply = detail::convert_setter_color(value, converted);
    else
      apply = detail::convert_value(value, converted);
    if (apply) setter_(converted);
  }

 private:
  Setter setter_;
};

PropertyValueUpdaterPtr make_float_value_updater(float* target,
                                                 std::function<void()> on_change = {});
PropertyValueUpdaterPtr make_bool_value_updater(bool* target, std::function<void()> on_change = {});
PropertyValueUpdaterPtr make_string_value_updater(std::string* target,
                                                  std::function<void()> on_change = {});
PropertyValueUpdaterPtr make_int_value_updater(int* target, std::function<void()> on_change = {});
PropertyValueUpdaterPtr make_uint_value_updater(unsigned int* target,
                                                std::function<void()> on_change = {});
PropertyValueUpdaterPtr make_point_value_updater(math::Point2<int>* target,
                                                 std::function<void()> on_change = {});
PropertyValueUpdaterPtr make_dimensions_value_updater(math::Dimensions2<int>* target,
                                                      std::function<void()> on_change = {});
PropertyValueUpdaterPtr make_color_value_updater(Kiln::Color* target,
                                                 std::function<void()> on_change = {});

PropertyValueUpdaterPtr make_float_property_value_updater(std::function<void(float)> setter);
PropertyValueUpdaterPtr make_string_property_value_updater(
    std::function<void(const std::string&)> setter);
PropertyValueUpdaterPtr make_color_property_value_updater(
    std::function<void(const Kiln::Color&)> setter);

}  // namespace talvo::properties

namespace talvo::kiln {

properties::PropertyValueUpdaterPtr make_vector_value_updater(math::Vector2<int>* target,
                                                              std::function<void()> on_change = {});
properties::PropertyValueUpdaterPtr make_int_value_updater(std::function<void(int)> setter);
properties::PropertyValueUpdaterPtr make_point_value_updater(
    std::function<void(const math::Point2<int>&)> setter);
properties::PropertyValueUpdaterPtr make_dimensions_value_updater(
    std::function<void(const math::Dimensions2<int>&)> setter);

// The one-flag results of a control's event filter (the control wants the
// event) and event handler (the control handled it); false when made.
class EventFilterResult {
 public:
  void set(bool value = true) { value_ = value; }
  bool get() const { return value_; }
  explicit operator bool() const { return value_; }

 private:
  bool value_ = false;
};

class EventProcessResult {
 public:
  void set(bool value = true) { value_ = value; }
  bool get() const { return value_; }
  explicit operator bool() const { return value_; }

 private:
  bool value_ = false;
};

}  // namespace talvo::kiln
