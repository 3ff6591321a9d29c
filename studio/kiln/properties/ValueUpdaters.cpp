/*
 * Turns a property's text into a typed value and hands it to a variable or a setter. The factories
 * choose only the value type; from it, update() picks the convert_value overload, or
 * convert_setter_color for a colour setter. A conversion that returns false ends the update there,
 * with the target unwritten and neither callback nor setter called. Target pointers are raw, so
 * the variable must stay alive as long as text can still arrive.
 */
#include "studio/kiln/properties/ValueUpdaters.h"

#include <vector>

#include "studio/kiln/properties/ValueText.h"
#include "talvo/properties/Holder.h"

namespace talvo::properties {

namespace detail {

namespace {

template <class Pair>
bool convert_pair(const std::string& text, Pair& out) {
  const std::vector<int> numbers = kiln::parse_ints(text);
  // Stricter than parse_int_pair: "1; 2; 3" is refused here, while that one takes 1 and 2.
  if (numbers.size() != 2) return false;
  out = Pair(numbers[0], numbers[1]);
  return true;
}

Kiln::Color low_bytes_color(const std::vector<int>& numbers) {
  // Going through unsigned makes negative numbers wrap by a fixed rule: 300 becomes 44 and -1
  // becomes 255.
  const auto byte = [](int value) { return static_cast<int>(static_cast<unsigned>(value) & 0xFF); };
  return Kiln::Color(byte(numbers[0]), byte(numbers[1]), byte(numbers[2]),
                     numbers.size() > 3 ? byte(numbers[3]) : 255);
}

}  // namespace

bool convert_value(const std::string& text, float& out) {
  out = text_to_float(text);
  return true;
}

bool convert_value(const std::string& text, bool& out) {
  // Other text, such as "True" or "1", is applied as false rather than refused.
  out = text == "true";
  return true;
}

bool convert_value(const std::string& text, std::string& out) {
  out = text;
  return true;
}

bool convert_value(const std::string& text, int& out) {
  out = text_to_int(text);
  return true;
}

bool convert_value(const std::string& text, unsigned int& out) {
  // A negative number wraps: -1 becomes the largest unsigned value.
  out = static_cast<unsigned int>(text_to_int(text));
  return true;
}

bool convert_value(const std::string& text, math::Point2<int>& out) {
  return convert_pair(text, out);
}

bool convert_value(const std::string& text, math::Vector2<int>& out) {
  return convert_pair(text, out);
}

bool convert_value(const std::string& text, math::Dimensions2<int>& out) {
  return convert_pair(text, out);
}

bool convert_value(const std::string& text, Kiln::Color& out) {
  const std::vector<int> numbers = kiln::parse_ints(text);
  // Five numbers are refused here, so the target keeps its old colour; convert_setter_color
  // accepts them.
  if (numbers.size() != 3 && numbers.size() != 4) return false;
  out = low_bytes_color(numbers);
  return true;
}

bool convert_setter_color(const std::string& text, Kiln::Color& out) {
  const std::vector<int> numbers = kiln::parse_ints(text);
  // No upper limit: of "1; 2; 3; 4; 5" the first four are used and 5 is ignored.
  if (numbers.size() < 3) return false;
  out = low_bytes_color(numbers);
  return true;
}

}  // namespace detail

namespace {

// T follows from the pointer's type and selects the conversion. The old value is not compared, so
// on_change runs even when the same value is stored again.
template <class T>
PropertyValueUpdaterPtr target_updater(T* target, std::function<void()> on_change) {
  return std::make_shared<ValueUpdater<T>>(target, std::move(on_change));
}

}  // namespace

PropertyValueUpdaterPtr make_float_value_updater(float* target, std::function<void()> on_change) {
  return target_updater(target, std::move(on_change));
}

PropertyValueUpdaterPtr make_bool_value_updater(bool* target, std::function<void()> on_change) {
  return target_updater(target, std::move(on_change));
}

PropertyValueUpdaterPtr make_string_value_updater(std::string* target,
                                                  std::function<void()> on_change) {
  return target_updater(target, std::move(on_change));
}

PropertyValueUpdaterPtr make_int_value_updater(int* target, std::function<void()> on_change) {
  return target_updater(target, std::move(on_change));
}

PropertyValueUpdaterPtr make_uint_value_updater(unsigned int* target,
                                                std::function<void()> on_change) {
  return target_updater(target, std::move(on_change));
}

PropertyValueUpdaterPtr make_point_value_updater(math::Point2<int>* target,
                                                 std::function<void()> on_change) {
  return target_updater(target, std::move(on_change));
}

PropertyValueUpdaterPtr make_dimensions_value_updater(math::Dimensions2<int>* target,
                                                      std::function<void()> on_change) {
  return target_updater(target, std::move(on_change));
}

PropertyValueUpdaterPtr make_color_value_updater(Kiln::Color* target,
                                                 std::function<void()> on_change) {
  return target_updater(target, std::move(on_change));
}

PropertyValueUpdaterPtr make_float_property_value_updater(std::function<void(float)> setter) {
  return std::make_shared<PropertyValueUpdater<float>>(std::move(setter));
}

PropertyValueUpdaterPtr make_string_property_value_updater(
    std::function<void(const std::string&)> setter) {
  // The setter gets a reference to a local of update(), valid only during the call, so it must
  // copy what it keeps.
  return std::make_shared<PropertyValueUpdater<const std::string&>>(std::move(setter));
}

PropertyValueUpdaterPtr make_color_property_value_updater(
    std::function<void(const Kiln::Color&)> setter) {
  return std::make_shared<PropertyValueUpdater<const Kiln::Color&>>(std::move(setter));
}

}  // namespace talvo::properties

namespace talvo::kiln {

properties::PropertyValueUpdaterPtr make_vector_value_updater(math::Vector2<int>* target,
                                                              std::function<void()> on_change) {
  return std::make_shared<properties::ValueUpdater<math::Vector2<int>>>(target,
                                                                        std::move(on_change));
}

// Shares its name with the talvo::properties function that writes through a pointer; this one
// takes a setter, and the int conversion refuses no text, so each update calls it.
properties::PropertyValueUpdaterPtr make_int_value_updater(std::function<void(int)> setter) {
  return std::make_shared<properties::PropertyValueUpdater<int>>(std::move(setter));
}

properties::PropertyValueUpdaterPtr make_point_value_updater(
    std::function<void(const math::Point2<int>&)> setter) {
  // The reference is stripped to find the value type, so the two-number rule for targets holds
  // here too and the setter is skipped for other counts.
  return std::make_shared<properties::PropertyValueUpdater<const math::Point2<int>&>>(
      std::move(setter));
}

properties::PropertyValueUpdaterPtr make_dimensions_value_updater(
    std::function<void(const math::Dimensions2<int>&)> setter) {
  return std::make_shared<properties::PropertyValueUpdater<const math::Dimensions2<int>&>>(
      std::move(setter));
}

}  // namespace talvo::kiln
